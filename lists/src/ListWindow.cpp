#include "lists/ListWindow.h"

#include <algorithm>
#include <new>
#include <vector>

#include "display/Format.h"
#include "platform/Cp1252.h"
#include "platform/MessageBox.h"
#include "platform/TextFormat.h"
#include "recordlists/RecordList.h"
#include "resources/CommandIds.h"
#include "resources/StringIds.h"
#include "shell/ListWnd.h"
#include "shell/Progress.h"

namespace lists {

namespace {

using platform::SystemColor;
using platform::TextAlign;
using shell::ScrollBar;
using shell::ScrollCode;

// Counts the blank top line too: a height of 100 with lines of 16 gives 6. A line height of 0
// gives 0 and not a division by zero.
int VisibleLines(const WindowHost& host, int lh) {
    return lh > 0 ? host.clientHeight() / lh : 0;
}

// Without a base file the catalogue is not asked at all.
std::uint32_t RecordCount(const ListWindowState& state, ListCatalogue& catalogue) {
    return state.nBaseFile == -1 ? 0 : catalogue.count();
}

// When every row fits below the blank top line, the view returns to the
// first record.
void ResetWhenAllFit(ListWindowState& state, WindowHost& host, std::uint32_t n, int lines) {
    if (n < static_cast<std::uint32_t>(std::max(lines, 0))) {
        host.setScrollPos(ScrollBar::Vertical, 0, false);
        state.resetTop();  // the keyboard cursor stays where it is
    }
}

void ChooseTop(ListWindowState& state, ListCatalogue& catalogue, std::uint32_t n) {
    // A top already chosen is kept. If `first` gives 0 the top stays unset, and PaintList then
    // stops before drawing rows.
    if (state.nBaseFile == -1 || n == 0 || state.topRecord != 0)
        return;
    state.topRecord = catalogue.first(state.sortType);
    if (state.topRecord != 0)
        state.topIndex = 1;
}

std::uint32_t Step(const ListWindowState& state, ListCatalogue& catalogue, std::uint32_t current,
                   bool forward) {
    // The neighbour is looked up from the row's contents as well as its position, so the record is
    // read first. A failed read and the end of the order both give 0, which ends a caller's walk.
    ListRow row;
    if (current == 0 || !catalogue.read(current, &row))
        return 0;
    return forward ? catalogue.next(state.sortType, current, row)
                   : catalogue.previous(state.sortType, current, row);
}

// The records in the order in force, as the scrolling helpers walk them.
class ListSequence : public shell::ScrollSequence {
  public:
    ListSequence(const ListWindowState& state, ListCatalogue& catalogue)
        : state_(state), catalogue_(catalogue) {}
    std::uint32_t size() override { return RecordCount(state_, catalogue_); }
    std::uint32_t first() override { return catalogue_.first(state_.sortType); }
    std::uint32_t last() override { return catalogue_.last(state_.sortType); }
    std::uint32_t step(std::uint32_t from, bool forward) override {
        return Step(state_, catalogue_, from, forward);
    }
    std::uint32_t atPercent(int percent) override {
        return catalogue_.fraction(state_.sortType, percent);
    }
    std::uint32_t ordinalOf(std::uint32_t entry) override {
        ListRow row;
        if (entry == 0 || !catalogue_.read(entry, &row))
            return 0;
        return catalogue_.ordinal(state_.sortType, entry, row);
    }

  private:
    const ListWindowState& state_;
    ListCatalogue& catalogue_;
};

// One line per record; the lines below the blank top line that end within
// the client area are wholly visible.
class ListRows : public shell::RowLayout {
  public:
    explicit ListRows(const WindowHost& host) : host_(host) {}
    int linesOf(std::uint32_t) override { return 1; }
    // One line is taken off for the blank top; the floor of 1 leaves a row to work with in a very
    // low window.
    int visibleLines() override { return std::max(VisibleLines(host_, host_.lineHeight()) - 1, 1); }

  private:
    const WindowHost& host_;
};

// A page is L - 2 records: L counts the blank top line, and one row stays in
// view.
int PageSteps(const WindowHost& host) {
    // A client area of 20 lines shows 19 rows and pages by 18. The floor of 1 keeps paging from
    // standing still in a window of one or two lines.
    return std::max(VisibleLines(host, host.lineHeight()) - 2, 1);
}

void Copy(const ListKind& kind, const ListWindowState& state, ListCatalogue& catalogue,
          WindowHost& host) {
    host.showWaitCursor();
    // With nothing selected the clipboard keeps what it had.
    if (state.selection.empty())
        return;
    host.setClipboardText(ListCopyText(kind, state, catalogue));
}

void SelectAll(ListWindowState& state, ListCatalogue& catalogue, WindowHost& host) {
    host.showWaitCursor();
    state.selection.clear();
    if (state.nBaseFile != -1) {
        // Memory that runs out ends it there (the record list's box has
        // said so) with the entries added so far.
        shell::ProgressScope progress(platform::LoadText(resources::kTextTaskSelecting),
                                      catalogue.count());
        // The result of `add` goes back to the walk, which is how running out of memory ends it.
        catalogue.walk(state.sortType, [&](std::uint32_t position) {
            progress.advance();
            return state.selection.add(position);
        });
    }
    host.updateMenus();
    host.invalidate(false);
}

void Sort(ListWindowState& state, WindowHost& host, int id) {
    // The order is the command's distance from kCmdSortByName. This relies on kCmdSortByUsage
    // being the very next id, since the menu and FindTyped take 1 to mean the order by usage.
    state.sortType = static_cast<std::uint16_t>(id - resources::kCmdSortByName);
    // Ordinals taken in the old order mean nothing in the new one.
    state.reset();
    host.updateMenus();
    host.invalidate(false);
}

// Tabs part the fields and CR LF ends the line. A keyword gives name and count; a location has its
// date and volume between them.
std::string CopyLine(const ListKind& kind, const ListRow& row) {
    std::string line = row.name;
    line += '\t';
    if (kind.locations) {
        line += display::FormatShortDate(row.month, row.day, row.year);
        line += '\t';
        line += display::FormatVolume(row.volumeMajor, row.volumeMinor);
        line += '\t';
    }
    line += display::FormatCount(row.count);
    line += "\r\n";
    return line;
}

}  // namespace

void PaintList(const ListKind& kind, ListWindowState& state, ListCatalogue& catalogue,
               platform::DeviceContext& dc, WindowHost& host) {
    const int cw = dc.averageCharWidth();
    const int lh = dc.lineHeight();
    const int width = host.clientWidth();
    const int lines = lh > 0 ? host.clientHeight() / lh : 0;
    const std::uint32_t n = RecordCount(state, catalogue);
    // The view is reset and the ranges are set before the horizontal position is read further
    // down, so the rows are drawn with the position as it stands after both.
    ResetWhenAllFit(state, host, n, lines);
    shell::ListWndSetScrollRanges(host, n, kind.rowWidth, cw, lh, width, host.clientHeight(), true);
    if (state.topIndex <= 1)
        host.setScrollPos(ScrollBar::Vertical, 0, false);
    if (state.nBaseFile == -1 || n == 0)
        return;
    ChooseTop(state, catalogue, n);
    if (state.topRecord == 0)
        return;

    // The horizontal position counts characters: at 5, with characters 8 wide, rows start at -40.
    const int h = host.scrollRange(ScrollBar::Horizontal).pos;
    // Without the focus neither the selection nor the cursor's frame is shown, though the state
    // keeps both.
    const bool focus = host.clientHasFocus();
    std::uint32_t current = state.topRecord;
    ListRow row;
    for (int k = 1; k <= lines; ++k) {
        // Once `current` is 0, at the end or after a failed read, it stays 0: the lines below are
        // only blanked and no further read is tried.
        if (current != 0 && !catalogue.read(current, &row))
            current = 0;
        if (current == 0) {
            dc.fillRect({0, k * lh, width, (k + 1) * lh}, SystemColor::Window);
            dc.setTextColor(SystemColor::WindowText);
            dc.setBackgroundColor(SystemColor::Window);
            dc.setBackgroundOpaque(true);
            continue;
        }
        const bool inverted = focus && state.selection.contains(current);
        DrawListRow(kind, dc, {-h * cw, k * lh, width, cw, lh}, row,
                    inverted ? SystemColor::HighlightText : SystemColor::WindowText,
                    inverted ? SystemColor::Highlight : SystemColor::Window);
        if (focus && current == state.cursorRecord)
            dc.drawFocusRect({0, k * lh, width, (k + 1) * lh});
        // Needs the contents of the record just drawn, which `row` still holds.
        current = catalogue.next(state.sortType, current, row);
    }
}

namespace {

// The texts of a location row after its name.
struct IssueTexts {
    std::string month, dayYear, volume;
    explicit IssueTexts(const ListRow& row)
        : month(display::MonthName(row.month)),
          dayYear(display::FormatDayYear(row.day, row.year)),
          volume(display::FormatVolume(row.volumeMajor, row.volumeMinor)) {}
};

// A row on paper (see RowForm); with draw false only counted.
int PaperRow(const ListKind& kind, platform::DeviceContext& dc, const RowPlace& place,
             const ListRow& row, const RowForm& form, bool draw) {
    auto x = [&](int column) { return place.left + column * place.charWidth; };
    auto put = [&](int line, int at, TextAlign align, std::string_view text) {
        // Measuring and drawing go through the same code and differ only in this test, so a row
        // cannot take more lines than were counted for it.
        if (draw && line >= form.firstLine && line - form.firstLine < form.lineCount)
            dc.textOut(at, place.top + (line - form.firstLine) * place.lineHeight, align, text);
    };
    const std::string count = display::FormatCount(row.count);
    // The room for the name: the full width when the issue has its own line, up to column 65 for a
    // location on one line, and for a keyword up to one character before the count. With the count
    // ending at 770, 40 wide, and characters of 10, that is 720.
    int nameRight = form.right;
    if (!form.issueOwnLine)
        nameRight =
            kind.locations ? x(65) : form.countRight - dc.textWidth(count) - place.charWidth;
    // In a very narrow area the difference could be zero or negative, so at least 1 is passed.
    const auto names = dc.wrapLines(row.name, std::max(1, nameRight - x(0)), true);
    for (std::size_t i = 0; i < names.size(); ++i)
        put(static_cast<int>(i), x(0), TextAlign::Left, names[i]);
    int lines = static_cast<int>(names.size());
    if (form.issueOwnLine) {
        const IssueTexts issue(row);
        put(lines, x(5), TextAlign::Left, issue.month);
        put(lines, x(5 + 1 + display::DateColumnWidth), TextAlign::Right, issue.dayYear);
        put(lines, x(6 + 1 + display::DateColumnWidth), TextAlign::Left, issue.volume);
        put(lines, x(kLocationIssueLineEnd), TextAlign::Right, count);
        return lines + 1;
    }
    // The issue and the count stand beside the first line of the name, however many lines the name
    // takes.
    if (kind.locations) {
        const IssueTexts issue(row);
        put(0, x(66), TextAlign::Left, issue.month);
        put(0, x(66 + display::DateColumnWidth), TextAlign::Right, issue.dayYear);
        put(0, x(85), TextAlign::Left, issue.volume);
    }
    put(0, form.countRight, TextAlign::Right, count);
    return lines;
}

}  // namespace

int DrawListRow(const ListKind& kind, platform::DeviceContext& dc, const RowPlace& place,
                const ListRow& row, SystemColor text, SystemColor fill, const RowForm& form) {
    // On paper the background is left transparent and `fill` is not used.
    if (form.paper) {
        dc.setTextColor(text);
        dc.setBackgroundOpaque(false);
        return PaperRow(kind, dc, place, row, form, true);
    }
    auto x = [&](int column) { return place.left + column * place.charWidth; };
    const int y = place.top;
    // Filled from 0 and not from place.left, which is negative when the list is scrolled sideways,
    // so a highlight spans the whole window.
    dc.fillRect({0, y, place.right, y + place.lineHeight}, fill);
    dc.setTextColor(text);
    dc.setBackgroundColor(fill);
    dc.setBackgroundOpaque(true);
    // Every text ends a blank before the next column begins: with a
    // proportional font a long name would otherwise run into the month or
    // the count. The keyword count's column and the location's month begin
    // at column 66.
    const int blank = dc.textWidth(" ");
    constexpr int kNextAfterName = 66;
    const std::string count = display::FormatCount(row.count);
    // In a window narrower than the row (tiled, say) the count keeps to the
    // window's right edge, a column's margin inside it, so that it shows;
    // the texts before it give way to it.
    const int countRight = std::max(std::min(x(kind.rowWidth - 1), place.right - place.charWidth),
                                    x(1) + dc.textWidth(count));
    const int countLeft = countRight - dc.textWidth(count) - blank;
    // The name ends at the month's column or at the count, whichever comes first.
    platform::TextOutWithin(dc, x(1), y, TextAlign::Left, row.name,
                            std::min(x(kNextAfterName) - blank, countLeft));
    if (kind.locations) {
        const IssueTexts issue(row);
        constexpr int kMonthColumn = 66;
        constexpr int kDateEnd = kMonthColumn + display::DateColumnWidth;
        constexpr int kVolumeColumn = kDateEnd + 1;
        // Day and year are drawn whole or not at all. When their column would run into the count
        // they are left out, and the month may then use the room up to the count.
        const bool dateFits = x(kDateEnd) <= countLeft;
        const int monthLimit =
            dateFits
                ? x(kDateEnd) - (issue.dayYear.empty() ? 0 : dc.textWidth(issue.dayYear) + blank)
                : countLeft;
        platform::TextOutWithin(dc, x(kMonthColumn), y, TextAlign::Left, issue.month, monthLimit);
        if (dateFits)
            dc.textOut(x(kDateEnd), y, TextAlign::Right, issue.dayYear);
        // The volume's fixed form ("V03-01") may be wider than its six
        // columns in a proportional font: it may take the room up to the
        // count, which stands right-aligned in its column.
        platform::TextOutWithin(dc, x(kVolumeColumn), y, TextAlign::Left, issue.volume, countLeft);
    }
    // Drawn last, so the count lies over anything that still reaches into its place.
    dc.textOut(countRight, y, TextAlign::Right, count);
    return 1;
}

int MeasureListRow(const ListKind& kind, platform::DeviceContext& dc, const RowPlace& place,
                   const ListRow& row, const RowForm& form) {
    // Only paper wraps names, so on the screen a row is one line and nothing has to be measured.
    return form.paper ? PaperRow(kind, dc, place, row, form, false) : 1;
}

void SizeList(const ListKind& kind, ListWindowState& state, ListCatalogue& catalogue,
              WindowHost& host) {
    const int lh = host.lineHeight();
    const std::uint32_t n = RecordCount(state, catalogue);
    ResetWhenAllFit(state, host, n, VisibleLines(host, lh));
    shell::ListWndSetScrollRanges(host, n, kind.rowWidth, host.charWidth(), lh, host.clientWidth(),
                                  host.clientHeight(), false);
}

void VScrollList(ListWindowState& state, ListCatalogue& catalogue, WindowHost& host,
                 ScrollCode code, int thumb) {
    ListSequence sequence(state, catalogue);
    shell::ScrollVertically(host, state, sequence, code, thumb, PageSteps(host));
}

shell::KeyOutcome ListKeyDown(ListWindowState& state, ListCatalogue& catalogue, WindowHost& host,
                              shell::ListKey key, bool shift) {
    shell::CursorKey cursorKey;
    // In help mode CursorKeyOf is not called and cursorKey stays unset, so the cursor keys also go
    // to the switch and end in its default case.
    if (host.helpMode() || !shell::CursorKeyOf(key, &cursorKey)) {
        switch (key) {
            case shell::ListKey::Space:
                if (!host.helpMode())
                    shell::ToggleAtCursor(host, state, state.selection);
                return shell::KeyOutcome::Handled;
            case shell::ListKey::Enter:
            case shell::ListKey::Delete:
                return shell::KeyOutcome::Handled;  // nothing to open or delete here
            case shell::ListKey::Menu:
                return shell::KeyOutcome::ContextMenu;
            default:
                shell::ListWndKeyDown(host, key, shift);
                return shell::KeyOutcome::Handled;
        }
    }
    // Moving the cursor needs records; the keys handled above do not depend on them.
    if (state.nBaseFile == -1)
        return shell::KeyOutcome::Handled;
    ListSequence sequence(state, catalogue);
    ListRows rows(host);
    shell::MoveCursor(host, state, sequence, rows, state.selection, cursorKey, shift,
                      PageSteps(host));
    return shell::KeyOutcome::Handled;
}

namespace {

// The record on client line y and the rows between it and the top one.
std::uint32_t RecordAtLine(const ListWindowState& state, ListCatalogue& catalogue,
                           const WindowHost& host, int y, std::uint32_t* steps) {
    const int lh = host.lineHeight();
    // This return leaves *steps untouched, so a caller that uses it must set it to 0 beforehand.
    if (lh <= 0 || y < 0)
        return 0;
    std::int64_t j = y / lh - 1;
    std::uint32_t r = state.topRecord;
    *steps = 0;
    // Below the last record Step gives 0, which ends the loop and is returned as no record.
    while (j > 0 && r != 0) {
        r = Step(state, catalogue, r, true);
        --j;
        ++*steps;
    }
    return r;
}

}  // namespace

std::uint32_t ListRecordAtY(const ListWindowState& state, ListCatalogue& catalogue,
                            const WindowHost& host, int y) {
    std::uint32_t steps = 0;
    return RecordAtLine(state, catalogue, host, y, &steps);
}

void ClickList(const ListKind& kind, ListWindowState& state, ListCatalogue& catalogue,
               WindowHost& host, int y, shell::ClickKeys keys) {
    // In help mode the click is used up: it ends the mode and shows the help, and the selection
    // stays as it was.
    if (host.helpMode()) {
        host.setHelpMode(false);
        host.showHelpContext(kind.clickHelp);
        return;
    }
    std::uint32_t steps = 0;
    const std::uint32_t r = RecordAtLine(state, catalogue, host, y, &steps);
    ListSequence sequence(state, catalogue);
    // The ordinal follows from the rows walked: a top of 5 and two steps give 7. No record goes
    // with ordinal 0.
    shell::ClickSelect(state, sequence, state.selection, r, r != 0 ? state.topIndex + steps : 0,
                       keys);
    host.updateMenus();
    host.invalidate(false);
}

bool ListCommand(const ListKind& kind, ListWindowState& state, ListCatalogue& catalogue,
                 WindowHost& host, int id) {
    // The help table also serves as the list of commands this window takes. A new command needs an
    // entry there besides its case below, or it is reported as not handled.
    const int help = resources::FindCommandHelp(kind.commandHelp, id);
    if (help == 0)
        return false;
    if (host.helpMode()) {
        host.setHelpMode(false);
        host.showHelpContext(help);
        return true;
    }
    switch (id) {
        case resources::kCmdCopy:
            Copy(kind, state, catalogue, host);
            break;
        case resources::kCmdSelectAll:
            SelectAll(state, catalogue, host);
            break;
        case resources::kCmdSortByName:
        case resources::kCmdSortByUsage:
            Sort(state, host, id);
            break;
        // A command with a help entry but no case here does nothing, yet counts as handled.
        default:
            break;
    }
    return true;
}

void ActivateList(ListWindowState&, WindowHost& host, bool active) {
    host.setFrameMenu(active);
    if (active)
        host.takeFocus();
    // Repainted both on gaining and on losing the window's turn, since selection and cursor frame
    // depend on the focus.
    host.invalidate(false);
}

shell::MenuState ListMenuState(const ListWindowState& state, const shell::ProgramState& program) {
    shell::MenuState menu;
    menu.enable(resources::kCmdCopy, !state.selection.empty());
    // Changes of the catalogue wait while the editor holds an article, and a
    // catalogue open for reading only takes none.
    const bool changes = !program.editorOpen && !program.readOnly;
    const std::size_t selected = state.selection.size();
    menu.enable(resources::kCmdUndo, changes && program.canUndo);
    menu.enable(resources::kCmdRedo, changes && program.canRedo);
    // The kind of the window is not known here, so keyword and location commands are enabled
    // alike, by the number of records selected.
    for (int id : {resources::kCmdRenameKeyword, resources::kCmdDeleteKeyword,
                   resources::kCmdRenameLocation})
        menu.enable(id, changes && selected == 1);
    menu.enable(resources::kCmdMergeKeywords, changes && selected >= 2);
    // The run of the first selected location's magazine; it changes nothing.
    menu.enable(resources::kCmdShowRun, selected >= 1);
    for (int id : {resources::kCmdSelectAll, resources::kCmdSortByName, resources::kCmdSortByUsage})
        menu.enable(id, true);
    menu.check(resources::kCmdSortByName, state.sortType == 0);
    menu.check(resources::kCmdSortByUsage, state.sortType == 1);
    return menu;
}

namespace {

// The place of the record in the order in force; 0 when it cannot be had.
std::uint32_t OrdinalOf(const ListWindowState& state, ListCatalogue& catalogue,
                        std::uint32_t position) {
    ListRow row;
    if (position == 0 || !catalogue.read(position, &row))
        return 0;
    return catalogue.ordinal(state.sortType, position, row);
}

// The top and the cursor as they now stand: their places taken again, the
// thumb placed and the window repainted with its menu.
void Settle(ListWindowState& state, ListCatalogue& catalogue, WindowHost& host) {
    // The ordinals may have shifted even where the positions still hold, so they are taken anew
    // before the thumb is worked out. A top without an ordinal resets the view; a cursor without
    // one is dropped.
    state.topIndex = OrdinalOf(state, catalogue, state.topRecord);
    if (state.topIndex == 0)
        state.resetTop();
    state.cursorIndex = OrdinalOf(state, catalogue, state.cursorRecord);
    if (state.cursorIndex == 0)
        state.cursorRecord = 0;
    // The old anchor may name a record that is gone, so the next range starts from the cursor.
    state.anchorRecord = state.cursorRecord;
    state.anchorOffset = 0;
    host.setScrollPos(ScrollBar::Vertical, shell::ThumbOf(state, RecordCount(state, catalogue)),
                      false);
    host.updateMenus();
    host.invalidate(false);
}

}  // namespace

void CatalogueChangedList(ListWindowState& state, ListCatalogue& catalogue, WindowHost& host) {
    // From here the positions are taken as they stand and only their ordinals are renewed. Where
    // records may have moved, FollowListChange looks them up again by their contents.
    if (state.nBaseFile == -1)
        return;
    Settle(state, catalogue, host);
}

ListPlace NoteListPlace(const ListWindowState& state, ListCatalogue& catalogue) {
    ListPlace place;
    if (state.nBaseFile == -1)
        return place;
    // Whole rows are noted, because a change can give a record another position. One that cannot
    // be read is left out and is later treated as not selected, or as no top or cursor.
    ListRow row;
    if (state.topRecord != 0 && catalogue.read(state.topRecord, &row))
        place.top = row;
    if (state.cursorRecord != 0 && catalogue.read(state.cursorRecord, &row))
        place.cursor = row;
    for (std::uint32_t position : state.selection)
        if (catalogue.read(position, &row))
            place.selected.push_back(row);
    return place;
}

void FollowListChange(ListWindowState& state, ListCatalogue& catalogue, WindowHost& host,
                      const ListPlace& place) {
    if (state.nBaseFile == -1)
        return;
    state.selection.clear();
    // A row no longer found drops out of the selection. addUnique keeps a record from being
    // entered twice should two noted rows lead to it.
    for (const ListRow& row : place.selected)
        if (const std::uint32_t position = catalogue.find(row))
            state.selection.addUnique(position);
    // Unlike the top, a cursor whose record is gone does not pass to a neighbour; there is then no
    // cursor.
    state.cursorRecord = place.cursor ? catalogue.find(*place.cursor) : 0;
    state.topRecord = 0;
    if (place.top) {
        // The top's record, or the one that now follows where it stood.
        state.topRecord = catalogue.find(*place.top);
        if (state.topRecord == 0)
            state.topRecord = catalogue.seek(state.sortType, *place.top);
        // Nothing follows when the old top stood past the present end, so the last record is shown
        // instead. In an empty list this gives 0 too, and Settle resets the view.
        if (state.topRecord == 0)
            state.topRecord = catalogue.last(state.sortType);
    }
    Settle(state, catalogue, host);
}

namespace {

// The keyboard cursor on the record (the ordinal-th of the order shown),
// scrolled into view with the thumb following.
void CursorInView(ListWindowState& state, ListCatalogue& catalogue, WindowHost& host,
                  std::uint32_t position, std::uint32_t ordinal) {
    // The cursor is placed first because ShowCursor works from the state, and the thumb comes
    // last, when the top row is settled.
    shell::PlaceCursor(state, position, ordinal);
    ListSequence sequence(state, catalogue);
    ListRows rows(host);
    shell::ShowCursor(host, state, sequence, rows);
    host.setScrollPos(ScrollBar::Vertical, shell::ThumbOf(state, RecordCount(state, catalogue)),
                      false);
}

}  // namespace

bool FindTyped(ListWindowState& state, ListCatalogue& catalogue, WindowHost& host,
               const std::string& typed) {
    if (state.nBaseFile == -1 || typed.empty())
        return false;
    // Both sides are compared in upper case, so "ch" finds "Chess". A name shorter than the typed
    // text does not match.
    const std::string wanted = platform::AnsiUpper(typed);
    auto begins = [&wanted](const ListRow& row) {
        return platform::AnsiUpper(row.name).compare(0, wanted.size(), wanted) == 0;
    };
    ListRow from;
    from.name = typed;
    ListRow row;
    // Searched in the name order whatever order is shown. Names with the same beginning stand
    // together there, so if the first one from the typed text on does not match, none does.
    std::uint32_t found = catalogue.seek(0, from);
    if (found == 0 || !catalogue.read(found, &row) || !begins(row))
        return false;
    if (state.sortType == 1) {
        // The first by usage among the names of that beginning: the least
        // used, equal counts in the name order (which the walk follows).
        std::uint32_t least = row.count;
        // Walks on through the names with this beginning and stops at the first that lacks it.
        // Counts of 5, 2 and 2 end with the second record, as an equal count does not replace an
        // earlier one.
        for (std::uint32_t r = catalogue.next(0, found, row); r != 0;) {
            ListRow next;
            if (!catalogue.read(r, &next) || !begins(next))
                break;
            if (next.count < least) {
                least = next.count;
                found = r;
            }
            r = catalogue.next(0, r, next);
        }
    }
    // The record was found in the name order, but the cursor needs its place in the order shown.
    const std::uint32_t ordinal = OrdinalOf(state, catalogue, found);
    if (ordinal == 0)
        return false;
    CursorInView(state, catalogue, host, found, ordinal);
    host.invalidate(false);
    return true;
}

void ShowListRecord(ListWindowState& state, ListCatalogue& catalogue, WindowHost& host,
                    std::uint32_t position) {
    // Taken before anything is altered, so a position that cannot be read leaves selection, cursor
    // and view as they were.
    const std::uint32_t ordinal = OrdinalOf(state, catalogue, position);
    if (ordinal == 0)
        return;
    state.selection.clear();
    state.selection.add(position);
    CursorInView(state, catalogue, host, position, ordinal);
    host.updateMenus();
    host.invalidate(false);
}

std::string ListSpokenText(const ListKind& kind, const ListRow& row) {
    std::string text = row.name;
    if (kind.locations) {
        auto join = [&text](const std::string& part) {
            // An empty part is passed over, so a location without a volume text gets no dangling
            // joiner.
            if (!part.empty())
                text = platform::FormatTextId(resources::kTextAccessibleJoin, {text, part});
        };
        std::string date = display::MonthName(row.month);
        const std::string dayYear = display::FormatDayYear(row.day, row.year);
        // The blank goes in only between two texts that are both there; a month alone, or a day
        // and year alone, stays without one.
        if (!date.empty() && !dayYear.empty())
            date += ' ';
        join(date + dayYear);
        join(display::FormatVolume(row.volumeMajor, row.volumeMinor));
    }
    return platform::FormatTextId(resources::kTextAccessibleUsage,
                                  {text, display::FormatCount(row.count)});
}

std::string ListCopyText(const ListKind& kind, const ListWindowState& state,
                         ListCatalogue& catalogue) {
    // Declared outside the try block, so that the lines gathered before a failure are still
    // returned.
    std::string text;
    ListRow row;
    try {
        shell::ProgressScope progress(platform::LoadText(resources::kTextTaskCopying),
                                      state.selection.size());
        for (std::uint32_t position : state.selection) {
            // A failed read ends the copy at that record, and the records after it in the
            // selection are not tried.
            if (!catalogue.read(position, &row))
                break;
            text += CopyLine(kind, row);
            progress.advance();
        }
    } catch (const std::bad_alloc&) {
        platform::OutOfMemoryBox();  // memory that really ran out
    }
    return text;
}

}  // namespace lists
