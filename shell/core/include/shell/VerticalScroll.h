// Vertical scrolling of the list windows, shared by the article, keyword and
// location windows: the view is the entry on the first row, the thumb a
// percentage of the sequence shown (the place of the top entry in it).
#pragma once

#include <cstdint>

#include "shell/ListWnd.h"

namespace shell {

// The first row of a window's view, and the keyboard cursor. A window's
// state block derives from it.
struct ScrollView {
    // 1-based ordinal of the top entry in the sequence shown; 0 = not set.
    // Places the vertical thumb.
    std::uint32_t topIndex = 0;
    // Record position of the top entry; 0 = start at the first entry of the
    // sequence at the next paint or scroll.
    std::uint32_t topRecord = 0;
    // The keyboard cursor: the entry the keys act on and its 1-based
    // ordinal; 0 = no cursor yet.
    std::uint32_t cursorRecord = 0;
    std::uint32_t cursorIndex = 0;
    // Where a Shift+movement selection started, and how far the cursor has
    // gone from it (entries; negative: towards the start).
    std::uint32_t anchorRecord = 0;
    std::int64_t anchorOffset = 0;

    // The sequence changed: the view starts again at its first entry and
    // the cursor is gone.
    void reset() {
        resetTop();
        cursorRecord = cursorIndex = anchorRecord = 0;
        anchorOffset = 0;
    }
    // Only the view starts again (everything fits): the cursor stays.
    void resetTop() { topIndex = topRecord = 0; }
};

// The sequence a window scrolls through. Each call reports its own failures;
// 0 only ends what the caller was doing.
class ScrollSequence {
  public:
    virtual ~ScrollSequence() = default;
    virtual std::uint32_t size() = 0;
    virtual std::uint32_t first() = 0;
    virtual std::uint32_t last() = 0;
    // The neighbour of `from` in the sequence; 0 at either end.
    virtual std::uint32_t step(std::uint32_t from, bool forward) = 0;
    // The entry at `percent` (0..100) of the sequence; 0 if none.
    virtual std::uint32_t atPercent(int percent) = 0;
    // The 1-based ordinal of `entry` in the sequence; 0 when it cannot be had.
    virtual std::uint32_t ordinalOf(std::uint32_t entry) = 0;
};

// What paging and the keyboard cursor need to know of a window's rows.
class RowLayout {
  public:
    virtual ~RowLayout() = default;
    // The lines that `entry` takes (at least 1).
    virtual int linesOf(std::uint32_t entry) = 0;
    // The lines below the blank top line that are wholly visible (at least 1).
    virtual int visibleLines() = 0;
};

// The 1-based ordinal of the entry at `percent` (0 to 100) of n > 0
// entries: round((n - 1) * percent / 100) + 1, so 0 % is the first entry and
// 100 % the last. The file handler's fraction of an index counts the same
// way.
constexpr std::uint64_t OrdinalAtPercent(std::uint64_t n, int percent) {
    return (2 * (n - 1) * static_cast<std::uint64_t>(percent) + 100) / 200 + 1;
}

// When the sequence has n > 0 entries and no top is set, its first entry
// becomes the top, with ordinal 1.
void ChooseTop(ScrollView& view, ScrollSequence& sequence, std::uint32_t n);

// Moves the top `steps` entries forward or back; stops at either end.
// Returns the number of entries it moved.
int MoveTop(ScrollView& view, ScrollSequence& sequence, int steps, bool forward);

// The thumb position of the view: the top's ordinal as a percentage of n,
// 0 while the first entry is at the top.
int ThumbOf(const ScrollView& view, std::uint32_t n);

// Page Down: the entries from the top to the first that is not wholly
// visible, which becomes the top (at least 1); 0 when every entry from the
// top to the end is wholly visible.
int EntriesToNextPage(ScrollSequence& sequence, std::uint32_t top, RowLayout& rows);
// Page Up: the entries before the top that fit wholly above it, so that the
// old top becomes the first entry not wholly visible (at least 1); 0 at the
// first entry.
int EntriesToPreviousPage(ScrollSequence& sequence, std::uint32_t top, RowLayout& rows);

// The vertical scroll bar of a list window. In help mode only the bar's help
// is shown. Line codes move the top one entry, page codes pageSteps entries
// (the window's own page); Top and Bottom go to either end; ThumbPosition
// (thumb = percentage) goes to the entry at that percentage and places the
// thumb where that entry really is; ThumbTrack does the same while the thumb
// is dragged, leaving the thumb where the mouse holds it. The thumb is then
// placed and the client area invalidated. EndScroll changes nothing.
void ScrollVertically(ListWndHost& host, ScrollView& view, ScrollSequence& sequence,
                      ScrollCode code, int thumb, int pageSteps);

}  // namespace shell
