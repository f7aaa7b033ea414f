// Vertical scrolling of the list windows, shared by the article, keyword and
// location windows: the view is the entry on the first row, the thumb a
// percentage of the sequence shown.
#pragma once

#include <cstdint>

#include "shell/ListWnd.h"

namespace shell {

// The first row of a window's view. A window's state block derives from it.
struct ScrollView {
    // 1-based ordinal of the top entry in the sequence shown; 0 = not set.
    // Only places the vertical thumb.
    std::uint32_t topIndex = 0;
    // Record position of the top entry; 0 = start at the first entry of the
    // sequence at the next paint or scroll.
    std::uint32_t topRecord = 0;

    void reset() { topIndex = topRecord = 0; }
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
    // The entry at about `percent` (0..100) of the sequence; 0 if none.
    virtual std::uint32_t atPercent(int percent) = 0;
};

// When the sequence has n > 0 entries and no top is set, its first entry
// becomes the top, with ordinal 1.
void ChooseTop(ScrollView& view, ScrollSequence& sequence, std::uint32_t n);

// Moves the top `steps` entries forward or back; stops at either end.
void MoveTop(ScrollView& view, ScrollSequence& sequence, int steps, bool forward);

// The vertical scroll bar of a list window. In help mode only the bar's help
// is shown. Line and page codes move the top one entry or pageSteps entries;
// Top and Bottom go to either end; ThumbPosition (thumb = percentage) goes to
// the entry at that percentage. The thumb is then placed and the client area
// invalidated. ThumbTrack and EndScroll change nothing.
void ScrollVertically(ListWndHost& host, ScrollView& view, ScrollSequence& sequence,
                      ScrollCode code, int thumb, int pageSteps);

}  // namespace shell
