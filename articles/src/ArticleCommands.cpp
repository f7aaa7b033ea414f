#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "Sequence.h"
#include "articles/ArticleWindow.h"
#include "display/Format.h"
#include "display/Year.h"
#include "platform/MessageBox.h"
#include "platform/TextFormat.h"
#include "recordlists/RecordList.h"
#include "resources/HelpContexts.h"
#include "resources/StringIds.h"
#include "shell/Progress.h"

namespace articles {

using namespace resources;

namespace {

// One article's clipboard line: name, then the location group, the
// description and the keywords as the view options ask, then CR LF.
std::string CopyLine(const ArticleWindowState& state, const store::ArticleRecord& a) {
    std::string line(store::TextOf(a.name));
    if (state.viewLocations) {
        char numbers[64];
        // The numbers as an exchange line holds them (the year too).
        std::snprintf(numbers, sizeof numbers, "%d\t%d\t%d\t%d\t%d\t%d", a.month, a.day,
                      display::WrittenYear(a.year), a.volumeMajor, a.volumeMinor, a.page);
        line += '\t';
        line += store::TextOf(a.location);
        line += '\t';
        line += numbers;
    }
    if (state.viewDescriptions) {
        std::string_view description = store::TextOf(a.description);
        line += '\t';
        line += description.empty() ? std::string_view(" ") : description;
    }
    if (state.viewKeywords) {
        line += '\t';
        for (const auto& slot : a.keywords) {
            std::string_view keyword = store::TextOf(slot);
            if (keyword.empty())
                continue;
            line += keyword;
            line += '\t';
        }
    }
    line += "\r\n";
    return line;
}

void Copy(const ArticleWindowState& state, ArticleCatalogue& catalogue, WindowHost& host) {
    host.showWaitCursor();
    // With nothing selected the clipboard keeps what it had.
    if (state.selection.empty())
        return;
    const std::string text = ArticleCopyText(state, catalogue);
    host.setClipboardText(text);
}

void SelectAll(ArticleWindowState& state, ArticleCatalogue& catalogue, WindowHost& host) {
    host.showWaitCursor();
    state.selection.clear();
    if (state.nBaseFile != -1) {
        // Every article shown, in the window's order; memory that runs out
        // ends it there (the record list's box has said so) with the articles
        // added so far.
        const store::ArticleCursor cursor = detail::CursorOf(state, catalogue);
        shell::ProgressScope progress(platform::LoadText(kTextTaskSelecting), cursor.size().value);
        auto add = [&](std::uint32_t position) {
            progress.advance();
            return state.selection.add(position);
        };
        if (!state.results.empty()) {
            for (std::uint32_t position : state.results)
                if (!add(position))
                    break;
        } else if (const store::ArticleSequence* sorted = cursor.sequence()) {
            for (std::uint32_t i = 0; i < sorted->size(); ++i)
                if (!add(sorted->at(i)))
                    break;
        } else {
            catalogue.walk(add);
        }
    }
    state.selectionCommandsGrayed = false;
    host.updateMenus();
    host.invalidate(false);
}

// "Delete article '%s'?" with the name put in place of %s.
std::string Question(const std::string& pattern, std::string_view name) {
    std::string text = pattern;
    const std::size_t at = text.find("%s");
    // A pattern without %s is shown as it stands, and only the first %s is replaced.
    if (at != std::string::npos)
        text.replace(at, 2, name);
    return text;
}

void Delete(ArticleWindowState& state, ArticleCatalogue& catalogue, WindowHost& host) {
    auto record = detail::AllocateRecord();
    if (!record)
        return;
    while (!state.selection.empty()) {
        const std::uint32_t position = state.selection.front();
        if (position == 0 || !catalogue.read(position, *record).ok())
            break;
        const std::string pattern = platform::LoadText(resources::kDeleteArticleQuestion);
        platform::MessageBoxRequest box;
        box.owner = platform::Owner::ActiveWindow;
        box.text = Question(pattern, store::TextOf(record->name));
        // A question, with the question's icon (not the stop sign of an error).
        box.icon = platform::Icon::Question;
        box.buttons = platform::Buttons::YesNoCancel;
        box.defaultButton = 1;  // No
        const platform::Answer answer = platform::Messages().show(box);
        if (answer == platform::Answer::Yes) {
            if (!catalogue.remove(position))
                break;
        } else if (answer != platform::Answer::No) {
            break;
        }
        state.selection.remove(position);
        state.results.remove(position);
    }
    state.reset();
    host.setScrollPos(shell::ScrollBar::Vertical, 0, false);
    // Copy and Delete Article follow what is left of the selection.
    state.selectionCommandsGrayed = false;
    host.updateMenus();
    host.invalidate(false);
    host.notifyCatalogueChanged();
}

void DisplayAll(ArticleWindowState& state, WindowHost& host) {
    state.reset();
    host.setScrollPos(shell::ScrollBar::Vertical, 0, false);
    host.invalidate(true);
    state.results.clear();
    state.emptyResult = false;
    state.selectionCommandsGrayed = true;
    host.updateMenus();
}

// The flag is a reference into the window state, so one helper serves all three view options and
// ArticleMenuState shows the new check mark.
void ToggleView(bool& flag, WindowHost& host) {
    flag = !flag;
    host.updateMenus();
    host.invalidate(true);
}

// View > By ...: the whole catalogue and the result in the new order, from
// the first article; the selection stays. An order that cannot be had (the
// store has said why) leaves the window as it was.
void Sort(ArticleWindowState& state, ArticleCatalogue& catalogue, WindowHost& host,
          store::ArticleSort sort) {
    host.showWaitCursor();
    store::ArticleSorter* sorter = catalogue.sorter();
    if (sorter == nullptr && sort != store::ArticleSort::ByName)
        return;
    if (sorter != nullptr && !sorter->prepare(sort).ok())
        return;
    state.sort = sort;
    if (!state.results.empty()) {
        const std::vector<store::RecPos> result(state.results.begin(), state.results.end());
        ShowArticleSet(state, sorter, host, result, false);
    } else {
        state.reset();
        host.setScrollPos(shell::ScrollBar::Vertical, 0, false);
        host.updateMenus();
        host.invalidate(true);
    }
}

}  // namespace

void ShowArticleSet(ArticleWindowState& state, store::ArticleSorter* sorter, WindowHost& host,
                    std::span<const store::RecPos> articles, bool newResult) {
    if (newResult) {
        state.selection.clear();
        state.emptyResult = false;
    }
    std::vector<store::RecPos> arranged =
        detail::InWindowOrder(state, sorter, {articles.begin(), articles.end()});
    state.results.clear();
    std::size_t appended = 0;
    if (!state.results.append(arranged, &appended))
        appended = arranged.size();  // the pool's box has been shown
    else if (appended < arranged.size())
        platform::OutOfMemoryBox();
    state.reset();
    state.selectionCommandsGrayed = !newResult && state.selectionCommandsGrayed;
    host.setScrollPos(shell::ScrollBar::Vertical, 0, false);
    host.invalidate(true);
    host.updateMenus();
}

std::string ArticleCopyText(const ArticleWindowState& state, ArticleCatalogue& catalogue) {
    std::string text;
    auto record = detail::AllocateRecord();
    if (!record)
        return text;
    try {
        const std::vector<store::RecPos> selected = detail::InWindowOrder(
            state, catalogue.sorter(), {state.selection.begin(), state.selection.end()});
        shell::ProgressScope progress(platform::LoadText(kTextTaskCopying), selected.size());
        for (std::uint32_t position : selected) {
            if (!catalogue.read(position, *record).ok())
                break;
            text += CopyLine(state, *record);
            progress.advance();
        }
    } catch (const std::bad_alloc&) {
        // Memory that really ran out; what was gathered is copied.
        platform::OutOfMemoryBox();
    }
    return text;
}

// Builds one sentence-like text from the name and the parts the view options ask for, keywords
// before description, unlike the clipboard line. The page number is left out.
std::string ArticleSpokenText(const ArticleWindowState& state, const store::ArticleRecord& a) {
    std::string text(store::TextOf(a.name));
    // Each part is folded into the text so far through the join pattern. Empty parts are skipped,
    // so no separator is left dangling.
    auto join = [&text](const std::string& part) {
        if (!part.empty())
            text = platform::FormatTextId(kTextAccessibleJoin, {text, part});
    };
    if (state.viewLocations) {
        join(std::string(store::TextOf(a.location)));
        std::string date = display::MonthName(a.month);
        const std::string dayYear = display::FormatDayYear(a.day, a.year);
        // The blank goes in only between two non-empty halves; a month name alone gets none after
        // it.
        if (!date.empty() && !dayYear.empty())
            date += ' ';
        join(date + dayYear);
        join(display::FormatVolume(a.volumeMajor, a.volumeMinor));
    }
    if (state.viewKeywords)
        join(platform::LoadText(kTextKeywordsLabel) + KeywordText(a));
    // join skips only a wholly empty part, and the label would make this one non-empty, so the
    // description is tested first.
    if (state.viewDescriptions && !store::TextOf(a.description).empty())
        join(platform::LoadText(kTextDescriptionLabel) + std::string(store::TextOf(a.description)));
    return text;
}

shell::MenuState ArticleMenuState(const ArticleWindowState& state,
                                  const shell::ProgramState& program) {
    shell::MenuState menu;
    // Undo and Redo wait while the editor holds an article.
    const bool readOnly = state.readOnly || program.readOnly;
    menu.enable(kCmdUndo, !program.editorOpen && !readOnly && program.canUndo);
    menu.enable(kCmdRedo, !program.editorOpen && !readOnly && program.canRedo);
    const bool selected = !state.selection.empty() && !state.selectionCommandsGrayed;
    for (int id : {kCmdExport, kCmdExportHtml, kCmdSelectAll, kCmdViewLocations, kCmdViewKeywords,
                   kCmdViewDescriptions})
        menu.enable(id, true);
    // A catalogue open for reading only cannot take an import. A window that
    // shows no article (the filter matched none) has nothing to export: its
    // exporter would take the whole catalogue for an empty list.
    menu.enable(kCmdImport, !readOnly);
    menu.enable(kCmdExport, !state.emptyResult);
    menu.enable(kCmdCopy, selected);
    // One editor and one search dialog in the whole program: while one is
    // open, every article window grays the commands that would open another
    // (and Delete Article, which could take the article being edited). A
    // catalogue open for reading only takes no add, edit or delete either.
    const bool editor = !program.editorOpen && !readOnly;
    menu.enable(kCmdAddArticle, editor);
    menu.enable(kCmdEditArticle, editor && selected && state.selection.size() == 1);
    menu.enable(kCmdDeleteArticle, editor && selected);
    for (int id : {kCmdSearchNew, kCmdSearchNarrow, kCmdDisplayAll})
        menu.enable(id, !program.searchDialogOpen);
    menu.enable(kCmdFilter, true);
    // Save Search keeps the search the window ran last.
    menu.enable(kCmdSaveSearch, state.lastSearch != ArticleWindowState::LastSearch::None);
    menu.check(kCmdViewLocations, state.viewLocations);
    menu.check(kCmdViewKeywords, state.viewKeywords);
    menu.check(kCmdViewDescriptions, state.viewDescriptions);
    for (int s = 0; s < store::kArticleSorts; ++s) {
        menu.enable(kCmdArticlesByName + s, true);
        menu.check(kCmdArticlesByName + s, static_cast<int>(state.sort) == s);
    }
    return menu;
}

bool ArticleCommand(ArticleWindowState& state, ArticleCatalogue& catalogue, WindowHost& host,
                    int id) {
    const int help = FindCommandHelp(kArticleCommandHelp, id);
    if (help == 0)
        return false;
    if (host.helpMode()) {
        host.setHelpMode(false);
        host.showHelpContext(help);
        return true;
    }
    switch (id) {
        case kCmdCopy:
            Copy(state, catalogue, host);
            break;
        case kCmdSelectAll:
            SelectAll(state, catalogue, host);
            break;
        case kCmdDeleteArticle:
            Delete(state, catalogue, host);
            break;
        case kCmdDisplayAll:
            DisplayAll(state, host);
            break;
        case kCmdViewLocations:
            ToggleView(state.viewLocations, host);
            break;
        case kCmdViewKeywords:
            ToggleView(state.viewKeywords, host);
            break;
        case kCmdViewDescriptions:
            ToggleView(state.viewDescriptions, host);
            break;
        case kCmdArticlesByName:
        case kCmdArticlesByIssue:
        case kCmdArticlesByDate:
        case kCmdArticlesByPage:
            Sort(state, catalogue, host, static_cast<store::ArticleSort>(id - kCmdArticlesByName));
            break;
        default:
            break;  // grayed until their dialogs exist
    }
    return true;
}

// Runs for losing activation as well as gaining it. Both repaint, since PaintArticles shows the
// selection and the focus rectangle only while the client has the focus.
void ActivateArticles(ArticleWindowState& state, WindowHost& host, bool active) {
    // Activation makes the selection's commands follow the selection again.
    state.selectionCommandsGrayed = false;
    host.setFrameMenu(active);
    if (active)
        host.takeFocus();
    host.invalidate(false);
}

}  // namespace articles
