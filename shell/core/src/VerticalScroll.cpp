/*
 * Moves the top entry of a view through a sequence of records. ScrollVertically lets help mode go
 * first, has ChooseTop give a view without a top its first entry, moves the top, and then sets the
 * thumb and repaints. The top record and its ordinal, counted from 1, have to change together,
 * since ThumbOf works from the ordinal alone. The two page functions count in lines, as entries
 * can differ in height, and return a number of entries.
 */
#include "shell/VerticalScroll.h"

#include <algorithm>

namespace shell {

void ChooseTop(ScrollView& view, ScrollSequence& sequence, std::uint32_t n) {
    if (n == 0 || view.topRecord != 0)
        return;
    view.topRecord = sequence.first();
    if (view.topRecord != 0)
        view.topIndex = 1;
}

// Returns the steps really made, fewer than asked when the sequence ends first.
int MoveTop(ScrollView& view, ScrollSequence& sequence, int steps, bool forward) {
    int moved = 0;
    for (; moved < steps; ++moved) {
        const std::uint32_t next = sequence.step(view.topRecord, forward);
        if (next == 0)
            break;
        view.topRecord = next;
        if (forward)
            ++view.topIndex;
        else if (view.topIndex > 0)
            --view.topIndex;
    }
    return moved;
}

// The first entry is put at 0 outright; by the division alone, entry 1 of 2 would stand at 50.
int ThumbOf(const ScrollView& view, std::uint32_t n) {
    return view.topIndex <= 1 ? 0 : static_cast<int>(ListWndThumbPos(view.topIndex, n));
}

// With room for 10 lines and entries of 4, two fit and the third becomes the next top, so the
// result is 2. The result 0 means that the rest fits and no page follows; a top entry taller than
// the window still gives 1, so that paging gets past it.
int EntriesToNextPage(ScrollSequence& sequence, std::uint32_t top, RowLayout& rows) {
    const int capacity = std::max(rows.visibleLines(), 1);
    int used = 0;
    int entries = 0;
    for (std::uint32_t e = top; e != 0; e = sequence.step(e, true)) {
        used += std::max(rows.linesOf(e), 1);
        if (used > capacity)
            return std::max(entries, 1);
        ++entries;
    }
    return 0;
}

// Counts back from the entry before the top. Reaching the start returns what was counted so far,
// so the first entry can become the top; 0 means that nothing comes before.
int EntriesToPreviousPage(ScrollSequence& sequence, std::uint32_t top, RowLayout& rows) {
    const int capacity = std::max(rows.visibleLines(), 1);
    int used = 0;
    int entries = 0;
    for (std::uint32_t e = sequence.step(top, false); e != 0; e = sequence.step(e, false)) {
        used += std::max(rows.linesOf(e), 1);
        if (used > capacity)
            return std::max(entries, 1);
        ++entries;
    }
    return entries;
}

namespace {

// The view at the entry at `percent`, with its real ordinal.
void GoToPercent(ScrollView& view, ScrollSequence& sequence, std::uint32_t n, int percent) {
    if (n == 0)
        return;
    const std::uint32_t r = sequence.atPercent(percent);
    if (r == 0)
        return;
    view.topRecord = r;
    const std::uint32_t ordinal = sequence.ordinalOf(r);
    // Without an ordinal the thumb stands for the percentage asked.
    view.topIndex = ordinal != 0
                        ? ordinal
                        : std::max<std::uint32_t>(
                              static_cast<std::uint32_t>(std::uint64_t{n} * percent / 100), 1);
}

}  // namespace

void ScrollVertically(ListWndHost& host, ScrollView& view, ScrollSequence& sequence,
                      ScrollCode code, int thumb, int pageSteps) {
    if (host.helpMode()) {
        ListWndVScrollHelp(host, code);
        return;
    }
    const std::uint32_t n = sequence.size();
    ChooseTop(view, sequence, n);

    switch (code) {
        case ScrollCode::LineUp:
        case ScrollCode::PageUp:
        case ScrollCode::LineDown:
        case ScrollCode::PageDown: {
            const bool forward = code == ScrollCode::LineDown || code == ScrollCode::PageDown;
            const bool byPage = code == ScrollCode::PageUp || code == ScrollCode::PageDown;
            if (n > 0 && view.topRecord != 0)
                MoveTop(view, sequence, byPage ? pageSteps : 1, forward);
            break;
        }
        case ScrollCode::ThumbPosition:
            GoToPercent(view, sequence, n, std::clamp(thumb, 0, 100));
            break;
        case ScrollCode::ThumbTrack:
            // The view follows the thumb while it is dragged; the thumb stays
            // where the mouse holds it until it is dropped.
            GoToPercent(view, sequence, n, std::clamp(thumb, 0, 100));
            host.invalidate();
            return;
        case ScrollCode::Top:
            if (n > 0) {
                if (const std::uint32_t r = sequence.first()) {
                    view.topRecord = r;
                    view.topIndex = 1;
                }
            }
            break;
        case ScrollCode::Bottom:
            if (n > 0) {
                if (const std::uint32_t r = sequence.last()) {
                    view.topRecord = r;
                    view.topIndex = n;
                }
            }
            break;
        // The end of a scroll moves nothing, so the thumb and the view stay as they are.
        case ScrollCode::EndScroll:
            return;
    }
    host.setScrollPos(ScrollBar::Vertical, ThumbOf(view, n), false);
    host.invalidate();
}

}  // namespace shell
