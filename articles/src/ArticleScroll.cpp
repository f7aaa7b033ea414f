/*
 * Turns scroll bar events, keys and clicks in the article window into changes of its top article,
 * cursor and selection. The handlers look at help mode first, where input asks for help instead of
 * moving anything. Otherwise they build a display sequence over a record buffer and leave the
 * moving or selecting to the list functions in shell. A click finds its article through
 * state.lineTable, which gives for a screen line the distance from the top article, so the table,
 * topRecord and topIndex have to belong together.
 */
#include <algorithm>

#include "Sequence.h"
#include "articles/ArticleWindow.h"
#include "recordlists/RecordList.h"
#include "resources/CommandIds.h"
#include "resources/HelpContexts.h"

namespace articles {

namespace {

// The entries a page moves the top, by the blocks as they are laid out.
int PageSteps(const ArticleWindowState& state, detail::DisplaySequence& sequence,
              detail::ArticleRows& rows, bool forward) {
    // Pages are measured from the top article, so without one there is no distance to give.
    if (state.topRecord == 0)
        return 0;
    return forward ? shell::EntriesToNextPage(sequence, state.topRecord, rows)
                   : shell::EntriesToPreviousPage(sequence, state.topRecord, rows);
}

// The article on client line y and the number of articles between it and
// the top one; 0 when there is none.
std::uint32_t ArticleAtLine(const ArticleWindowState& state, ArticleCatalogue& catalogue,
                            const WindowHost& host, int y, std::int32_t* steps) {
    // The line height is a divisor below, and a negative y lies above the first line.
    const int lh = host.lineHeight();
    if (lh <= 0 || y < 0)
        return 0;
    const std::size_t line = static_cast<std::size_t>(y / lh);
    if (line >= state.lineTable.size())
        return 0;
    // A negative entry marks a line that belongs to no article.
    const std::int32_t j = state.lineTable[line];
    if (j < 0 || state.topRecord == 0)
        return 0;
    auto buffer = detail::AllocateRecord();
    if (!buffer)
        return 0;
    // The table holds a distance, not a position, so the article is reached by stepping from the
    // top one. If the list ends on the way, current becomes 0 and the caller gets "no article".
    // *steps is written only once this walk is done, which is why the callers set it to 0 first.
    std::uint32_t current = state.topRecord;
    for (std::int32_t i = 0; i < j && current != 0; ++i)
        current = detail::StepForward(state, catalogue, current, *buffer);
    *steps = j;
    return current;
}

}  // namespace

void VScrollArticles(ArticleWindowState& state, ArticleCatalogue& catalogue,
                     platform::DeviceContext& dc, WindowHost& host, shell::ScrollCode code,
                     int thumb) {
    if (host.helpMode()) {
        shell::ListWndVScrollHelp(host, code);
        return;
    }
    auto buffer = detail::AllocateRecord();
    if (!buffer)
        return;
    // The sequence reads through this buffer and the page rows use it too, so it has to outlive
    // both.
    detail::DisplaySequence sequence(state, catalogue, *buffer);
    int pageSteps = 0;
    // Only the page codes need the blocks laid out; the other codes go on with 0 page steps.
    if (code == shell::ScrollCode::PageDown || code == shell::ScrollCode::PageUp) {
        detail::ArticleRows rows(state, catalogue, dc, host, *buffer);
        // Has to come before PageSteps, which answers 0 as long as there is no top article.
        shell::ChooseTop(state, sequence, sequence.size());
        pageSteps = PageSteps(state, sequence, rows, code == shell::ScrollCode::PageDown);
    }
    shell::ScrollVertically(host, state, sequence, code, thumb, pageSteps);
}

// The outcome tells the caller what is left to do: open the editor, show the context menu, or
// nothing. Opening is not done here.
shell::KeyOutcome ArticleKeyDown(ArticleWindowState& state, ArticleCatalogue& catalogue,
                                 platform::DeviceContext& dc, WindowHost& host,
                                 const shell::ProgramState& program, shell::ListKey key,
                                 bool shift) {
    shell::CursorKey cursorKey;
    // In help mode the keys keep their help meaning (a scrolling key asks
    // for the scroll bar's help).
    if (host.helpMode() || !shell::CursorKeyOf(key, &cursorKey)) {
        switch (key) {
            case shell::ListKey::Space:
                // Does nothing in help mode or without a cursor, yet the key counts as handled.
                if (!host.helpMode() && state.cursorRecord != 0) {
                    state.selectionCommandsGrayed = false;
                    shell::ToggleAtCursor(host, state, state.selection);
                }
                return shell::KeyOutcome::Handled;
            case shell::ListKey::Enter:
                if (host.helpMode() || state.cursorRecord == 0)
                    return shell::KeyOutcome::Handled;
                // As a double click on the cursor's article: it alone is
                // selected, then edited.
                state.selection.clear();
                state.selection.add(state.cursorRecord);
                state.selectionCommandsGrayed = false;
                host.updateMenus();
                host.invalidate(false);
                // Asked after the selection was replaced, because the menu state is worked out
                // from the window's state. If editing is not enabled, the new selection stays all
                // the same.
                return ArticleMenuState(state, program).enabled(resources::kCmdEditArticle) == true
                           ? shell::KeyOutcome::OpenEntry
                           : shell::KeyOutcome::Handled;
            case shell::ListKey::Delete:
                // The key obeys the same enabling as the menu command.
                if (ArticleMenuState(state, program).enabled(resources::kCmdDeleteArticle) == true)
                    ArticleCommand(state, catalogue, host, resources::kCmdDeleteArticle);
                return shell::KeyOutcome::Handled;
            case shell::ListKey::Menu:
                return shell::KeyOutcome::ContextMenu;
            default:
                // In help mode the cursor keys arrive here too, because the test above lets them
                // into the switch.
                shell::ListWndKeyDown(host, key, shift);
                return shell::KeyOutcome::Handled;
        }
    }
    auto buffer = detail::AllocateRecord();
    if (!buffer)
        return shell::KeyOutcome::Handled;
    detail::DisplaySequence sequence(state, catalogue, *buffer);
    detail::ArticleRows rows(state, catalogue, dc, host, *buffer);
    shell::ChooseTop(state, sequence, sequence.size());
    // As with the scroll bar, only the page keys need a distance, and ChooseTop has to run first.
    const int pageSteps =
        cursorKey == shell::CursorKey::PageDown ? PageSteps(state, sequence, rows, true)
        : cursorKey == shell::CursorKey::PageUp ? PageSteps(state, sequence, rows, false)
                                                : 0;
    // A plain move leaves the flag as it was.
    if (shift)
        state.selectionCommandsGrayed = false;
    shell::MoveCursor(host, state, sequence, rows, state.selection, cursorKey, shift, pageSteps);
    return shell::KeyOutcome::Handled;
}

// For callers that need the article only, without its distance from the top; 0 when y meets none.
std::uint32_t ArticleAtY(const ArticleWindowState& state, ArticleCatalogue& catalogue,
                         const WindowHost& host, int y) {
    std::int32_t steps = 0;
    return ArticleAtLine(state, catalogue, host, y, &steps);
}

// In help mode the click ends that mode and shows the window's help, and the selection stays
// untouched.
void ClickArticles(ArticleWindowState& state, ArticleCatalogue& catalogue, WindowHost& host, int y,
                   shell::ClickKeys keys) {
    if (host.helpMode()) {
        host.setHelpMode(false);
        host.showHelpContext(resources::kHelpArticleWindow);
        return;
    }
    std::int32_t steps = 0;
    const std::uint32_t target = ArticleAtLine(state, catalogue, host, y, &steps);
    auto buffer = detail::AllocateRecord();
    if (!buffer)
        return;
    detail::DisplaySequence sequence(state, catalogue, *buffer);
    // The index in the list follows from the top one: with topIndex 40 and an article 3 steps
    // below, it is 43. A click that meets no article is passed on as well, with target and index
    // 0.
    shell::ClickSelect(state, sequence, state.selection, target,
                       target != 0 ? state.topIndex + static_cast<std::uint32_t>(steps) : 0, keys);
    state.selectionCommandsGrayed = false;
    host.updateMenus();
    host.invalidate(false);
}

}  // namespace articles
