#include "lists/ListWindow.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "platform/MessageBox.h"
#include "resources/CommandIds.h"
#include "display/Format.h"
#include "shell/ListWnd.h"
#include "recordlists/RecordList.h"

namespace lists {

namespace {

using platform::SystemColor;
using platform::TextAlign;
using shell::ScrollBar;
using shell::ScrollCode;

// Largest clipboard text, terminating NUL included.
constexpr std::size_t kCopyBlockSize = 64512;

int VisibleLines(const WindowHost& host, int lh) {
    return lh > 0 ? host.clientHeight() / lh : 0;
}

std::uint32_t RecordCount(const ListWindowState& state, ListCatalogue& catalogue) {
    return state.nBaseFile == -1 ? 0 : catalogue.count();
}

// When every row fits below the blank top line, the view returns to the
// first record.
void ResetWhenAllFit(ListWindowState& state, WindowHost& host, std::uint32_t n, int lines) {
    if (n < static_cast<std::uint32_t>(std::max(lines, 0))) {
        host.setScrollPos(ScrollBar::Vertical, 0, false);
        state.topIndex = 0;
        state.topRecord = 0;
    }
}

void ChooseTop(ListWindowState& state, ListCatalogue& catalogue, std::uint32_t n) {
    if (state.nBaseFile == -1 || n == 0 || state.topRecord != 0)
        return;
    state.topRecord = catalogue.first(state.sortType);
    if (state.topRecord != 0)
        state.topIndex = 1;
}

std::uint32_t Step(const ListWindowState& state, ListCatalogue& catalogue, std::uint32_t current,
                   bool forward) {
    ListRow row;
    if (current == 0 || !catalogue.read(current, &row))
        return 0;
    return forward ? catalogue.next(state.sortType, current, row)
                   : catalogue.previous(state.sortType, current, row);
}

void ApplyMenuState(const ListWindowState& state, WindowHost& host) {
    host.enableMenuItem(resources::kCmdCopy, state.selection != 0);
}

void Copy(const ListKind& kind, const ListWindowState& state, ListCatalogue& catalogue,
          WindowHost& host) {
    host.showWaitCursor();
    if (state.selection == 0)
        return;
    host.setClipboardText(ListCopyText(kind, state, catalogue));
}

void SelectAll(ListWindowState& state, ListCatalogue& catalogue, WindowHost& host) {
    host.showWaitCursor();
    recordlists::ListFree(&state.selection);
    if (state.nBaseFile != -1)
        catalogue.walk(state.sortType, [&](std::uint32_t position) {
            return recordlists::ListAdd(&state.selection, position);
        });
    ApplyMenuState(state, host);
    host.invalidate(false);
}

void Sort(ListWindowState& state, WindowHost& host, int id) {
    host.checkMenuItem(resources::kCmdSortByName + state.sortType, false);
    state.sortType = static_cast<std::uint16_t>(id - resources::kCmdSortByName);
    host.checkMenuItem(id, true);
    state.topIndex = 0;
    state.topRecord = 0;
    host.invalidate(false);
}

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
    ResetWhenAllFit(state, host, n, lines);
    shell::ListWndSetScrollRanges(host, n, kind.rowWidth, cw, lh, width, host.clientHeight(), true);
    if (state.topIndex <= 1)
        host.setScrollPos(ScrollBar::Vertical, 0, false);
    if (state.nBaseFile == -1 || n == 0)
        return;
    ChooseTop(state, catalogue, n);
    if (state.topRecord == 0)
        return;

    const int h = host.scrollRange(ScrollBar::Horizontal).pos;
    auto x = [&](int column) { return (column - h) * cw; };
    const bool focus = host.hasFocus();
    std::uint32_t current = state.topRecord;
    ListRow row;
    for (int k = 1; k <= lines; ++k) {
        if (current != 0 && !catalogue.read(current, &row))
            current = 0;
        const bool inverted = current != 0 && focus && recordlists::ListCheck(&state.selection, current);
        const SystemColor fill = inverted ? SystemColor::WindowText : SystemColor::Window;
        dc.fillRect({0, k * lh, width, (k + 1) * lh}, fill);
        dc.setTextColor(inverted ? SystemColor::Window : SystemColor::WindowText);
        dc.setBackgroundColor(fill);
        dc.setBackgroundOpaque(true);
        if (current == 0)
            continue;
        const int y = k * lh;
        dc.textOut(x(1), y, TextAlign::Left, row.name);
        if (kind.locations) {
            dc.textOut(x(66), y, TextAlign::Left, display::MonthName(row.month));
            dc.textOut(x(66 + display::DateColumnWidth), y, TextAlign::Right,
                       display::FormatDayYear(row.day, row.year));
            dc.textOut(x(85), y, TextAlign::Left,
                       display::FormatVolume(row.volumeMajor, row.volumeMinor));
        }
        dc.textOut(x(kind.rowWidth - 1), y, TextAlign::Right, display::FormatCount(row.count));
        current = catalogue.next(state.sortType, current, row);
    }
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
    if (host.helpMode()) {
        shell::ListWndVScrollHelp(host, code);
        return;
    }
    const int lines = VisibleLines(host, host.lineHeight());
    const std::uint32_t n = RecordCount(state, catalogue);
    ChooseTop(state, catalogue, n);
    const bool attached = state.nBaseFile != -1 && n > 0;

    int position = 0;
    switch (code) {
        case ScrollCode::LineUp:
        case ScrollCode::PageUp:
        case ScrollCode::LineDown:
        case ScrollCode::PageDown: {
            const bool forward = code == ScrollCode::LineDown || code == ScrollCode::PageDown;
            const bool byPage = code == ScrollCode::PageUp || code == ScrollCode::PageDown;
            const int steps = byPage ? std::max(lines - 2, 1) : 1;
            for (int i = 0; attached && i < steps; ++i) {
                const std::uint32_t next = Step(state, catalogue, state.topRecord, forward);
                if (next == 0)
                    break;
                state.topRecord = next;
                if (forward)
                    ++state.topIndex;
                else if (state.topIndex > 0)
                    --state.topIndex;
            }
            position = !forward && state.topIndex == 1
                           ? 0
                           : static_cast<int>(shell::ListWndThumbPos(state.topIndex, n));
            break;
        }
        case ScrollCode::ThumbPosition: {
            const int percent = std::clamp(thumb, 0, 100);
            if (attached) {
                const std::uint32_t r = catalogue.fraction(state.sortType, percent);
                if (r != 0) {
                    state.topRecord = r;
                    state.topIndex = static_cast<std::uint32_t>(percent) * n / 100;
                }
            }
            position = percent;
            break;
        }
        case ScrollCode::Top:
            if (attached) {
                const std::uint32_t r = catalogue.first(state.sortType);
                if (r != 0) {
                    state.topRecord = r;
                    state.topIndex = 1;
                }
            }
            position = 0;
            break;
        case ScrollCode::Bottom:
            if (attached) {
                const std::uint32_t r = catalogue.last(state.sortType);
                if (r != 0) {
                    state.topRecord = r;
                    state.topIndex = n;
                }
            }
            position = 100;
            break;
        case ScrollCode::ThumbTrack:
        case ScrollCode::EndScroll:
            return;
    }
    host.setScrollPos(ScrollBar::Vertical, position, false);
    host.invalidate(false);
}

std::uint32_t ListRecordAtY(const ListWindowState& state, ListCatalogue& catalogue,
                            const WindowHost& host, int y) {
    const int lh = host.lineHeight();
    if (lh <= 0 || y < 0)
        return 0;
    std::int64_t j = y / lh - 1;
    std::uint32_t r = state.topRecord;
    while (j > 0 && r != 0) {
        r = Step(state, catalogue, r, true);
        --j;
    }
    return r;
}

void ClickList(const ListKind& kind, ListWindowState& state, ListCatalogue& catalogue,
               WindowHost& host, int y, bool shift) {
    if (host.helpMode()) {
        host.setHelpMode(false);
        host.showHelpContext(kind.clickHelp);
        return;
    }
    const std::uint32_t r = ListRecordAtY(state, catalogue, host, y);
    if (shift) {
        if (r != 0) {
            if (recordlists::ListCheck(&state.selection, r))
                recordlists::ListRemove(&state.selection, r);
            else
                recordlists::ListAdd(&state.selection, r);
        }
    } else {
        recordlists::ListFree(&state.selection);
        if (r != 0)
            recordlists::ListAdd(&state.selection, r);
    }
    ApplyMenuState(state, host);
    host.invalidate(false);
}

bool ListCommand(const ListKind& kind, ListWindowState& state, ListCatalogue& catalogue,
                 WindowHost& host, int id) {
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
        default:
            break;
    }
    return true;
}

void ActivateList(ListWindowState& state, WindowHost& host, bool active) {
    if (active) {
        host.setFrameMenu(true);
        host.takeFocus();
    }
    for (int id : {resources::kCmdSelectAll, resources::kCmdSortByName, resources::kCmdSortByUsage})
        host.enableMenuItem(id, true);
    ApplyMenuState(state, host);
    host.checkMenuItem(resources::kCmdSortByName + state.sortType, active);
    if (!active)
        host.setFrameMenu(false);
    host.invalidate(false);
}

void CatalogueChangedList(ListWindowState& state, ListCatalogue& catalogue, WindowHost& host) {
    state.topIndex = 0;
    state.topRecord = 0;
    host.setScrollPos(ScrollBar::Vertical, 0, false);
    if (state.selection == 0 || state.nBaseFile == -1)
        return;
    std::unordered_set<std::uint32_t> existing;
    catalogue.walk(0, [&](std::uint32_t position) {
        existing.insert(position);
        return true;
    });
    std::vector<std::uint32_t> gone;
    for (recordlists::ListLink l = state.selection; l != 0; l = recordlists::ListNext(l))
        if (!existing.count(recordlists::ListData(l)))
            gone.push_back(recordlists::ListData(l));
    for (std::uint32_t position : gone) recordlists::ListRemove(&state.selection, position);
}

std::string ListCopyText(const ListKind& kind, const ListWindowState& state,
                         ListCatalogue& catalogue) {
    std::string text;
    ListRow row;
    for (recordlists::ListLink l = state.selection; l != 0; l = recordlists::ListNext(l)) {
        // The room kept free before each row; a row longer than that (long
        // separators or date pictures) must still end within the block.
        if (text.size() + kind.copyRoom > kCopyBlockSize) {
            platform::OutOfMemoryBox();
            break;
        }
        if (!catalogue.read(recordlists::ListData(l), &row))
            break;
        const std::string line = CopyLine(kind, row);
        if (text.size() + line.size() + 1 > kCopyBlockSize) {
            platform::OutOfMemoryBox();
            break;
        }
        text += line;
    }
    return text;
}

}  // namespace lists
