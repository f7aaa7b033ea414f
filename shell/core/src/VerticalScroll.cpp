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

void MoveTop(ScrollView& view, ScrollSequence& sequence, int steps, bool forward) {
    for (int i = 0; i < steps; ++i) {
        const std::uint32_t next = sequence.step(view.topRecord, forward);
        if (next == 0)
            break;
        view.topRecord = next;
        if (forward)
            ++view.topIndex;
        else if (view.topIndex > 0)
            --view.topIndex;
    }
}

void ScrollVertically(ListWndHost& host, ScrollView& view, ScrollSequence& sequence,
                      ScrollCode code, int thumb, int pageSteps) {
    if (host.helpMode()) {
        ListWndVScrollHelp(host, code);
        return;
    }
    const std::uint32_t n = sequence.size();
    ChooseTop(view, sequence, n);

    int position = 0;
    switch (code) {
        case ScrollCode::LineUp:
        case ScrollCode::PageUp:
        case ScrollCode::LineDown:
        case ScrollCode::PageDown: {
            const bool forward = code == ScrollCode::LineDown || code == ScrollCode::PageDown;
            const bool byPage = code == ScrollCode::PageUp || code == ScrollCode::PageDown;
            if (n > 0 && view.topRecord != 0)
                MoveTop(view, sequence, byPage ? std::max(pageSteps, 1) : 1, forward);
            position = !forward && view.topIndex == 1
                           ? 0
                           : static_cast<int>(ListWndThumbPos(view.topIndex, n));
            break;
        }
        case ScrollCode::ThumbPosition: {
            const int percent = std::clamp(thumb, 0, 100);
            if (n > 0) {
                const std::uint32_t r = sequence.atPercent(percent);
                if (r != 0) {
                    view.topRecord = r;
                    view.topIndex = static_cast<std::uint32_t>(percent) * n / 100;
                }
            }
            position = percent;
            break;
        }
        case ScrollCode::Top:
            if (n > 0) {
                const std::uint32_t r = sequence.first();
                if (r != 0) {
                    view.topRecord = r;
                    view.topIndex = 1;
                }
            }
            position = 0;
            break;
        case ScrollCode::Bottom:
            if (n > 0) {
                const std::uint32_t r = sequence.last();
                if (r != 0) {
                    view.topRecord = r;
                    view.topIndex = n;
                }
            }
            position = 100;
            break;
        case ScrollCode::ThumbTrack:
        case ScrollCode::EndScroll:
            return;
    }
    host.setScrollPos(ScrollBar::Vertical, position, false);
    host.invalidate();
}

}  // namespace shell
