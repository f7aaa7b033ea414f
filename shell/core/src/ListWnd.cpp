/*
 * Works out what scroll, key and mouse events do to a list window, acting on it through the
 * ListWndHost alone. The vertical bar runs in percent of the list, the horizontal one in
 * characters. ListWndSetScrollRanges sets both, and an empty vertical range is what makes
 * ListWndKeyDown drop the vertical keys. Keys do not scroll by themselves but post scroll codes to
 * the window. In help mode the scroll bars and a press on the window's frame ask for help topics
 * instead of doing their usual work.
 */
#include "shell/ListWnd.h"

#include <algorithm>

namespace shell {

// Rounds down: entry 50 of 200 gives 25, entry 1 of 200 gives 0, and the last entry gives 100.
std::uint16_t ListWndThumbPos(std::uint32_t top, std::uint32_t count) {
    if (count == 0) {
        return 0;
    }
    // In 64 bits: top * 100 does not fit 32 bits beyond 42 million entries.
    return static_cast<std::uint16_t>((std::uint64_t{top} * 100u) / count);
}

void ListWndSetScrollRanges(ListWndHost& w, std::uint32_t totalLines, int rowWidth, int charWidth,
                            int lineHeight, int clientWidth, int clientHeight, bool redraw) {
    const int visibleLines = lineHeight > 0 ? clientHeight / lineHeight : 0;
    // A list that fits the window gets the range 0 to 0, which also pulls its position back to 0.
    const int vMax = totalLines > static_cast<std::uint32_t>(std::max(visibleLines, 0)) ? 100 : 0;
    w.setScrollRange(ScrollBar::Vertical, 0, vMax, false);
    w.setScrollPos(ScrollBar::Vertical, std::min(w.scrollRange(ScrollBar::Vertical).pos, vMax),
                   redraw);

    const int visibleChars = charWidth > 0 ? clientWidth / charWidth : 0;
    int hMax = 0;
    int hPos = 0;
    if (totalLines != 0 && visibleChars < rowWidth) {
        // With rows of 120 characters, 8 pixels each, and a client width of 640, 80 characters
        // show and the bar runs from 0 to 40. A position beyond a range that shrank is pulled
        // back.
        hMax = rowWidth - visibleChars;
        hPos = std::min(w.scrollRange(ScrollBar::Horizontal).pos, hMax);
    }
    w.setScrollRange(ScrollBar::Horizontal, 0, hMax, false);
    w.setScrollPos(ScrollBar::Horizontal, hPos, redraw);
}

namespace {

// ThumbPosition and EndScroll are left out, so in help mode they neither open a topic nor end the
// mode.
bool IsMovingCode(ScrollCode code) {
    switch (code) {
        case ScrollCode::LineUp:
        case ScrollCode::LineDown:
        case ScrollCode::PageUp:
        case ScrollCode::PageDown:
        case ScrollCode::ThumbTrack:
        case ScrollCode::Top:
        case ScrollCode::Bottom:
            return true;
        default:
            return false;
    }
}

}  // namespace

void ListWndHScroll(ListWndHost& w, ScrollCode code, int thumb) {
    if (w.helpMode()) {
        if (IsMovingCode(code)) {
            w.setHelpMode(false);
            w.showHelpContext(kHelpHScroll);
        }
        return;
    }
    const ScrollRange range = w.scrollRange(ScrollBar::Horizontal);
    const int cw = std::max(w.charWidth(), 1);
    const int page = w.clientWidth() / cw;
    int step = 0;
    switch (code) {
        case ScrollCode::LineUp:
            step = -1;
            break;
        case ScrollCode::LineDown:
            step = 1;
            break;
        case ScrollCode::PageUp:
            step = std::min(-page, -1);
            break;
        case ScrollCode::PageDown:
            step = std::max(page, 1);
            break;
        case ScrollCode::ThumbPosition:
            w.setScrollPos(ScrollBar::Horizontal, thumb, true);
            w.invalidate();
            return;
        default:
            step = 0;
            break;
    }
    // Keeps the position inside the range: at 35 of 40, a page of 20 becomes a step of 5. At the
    // end of the range the step becomes 0 and nothing is redrawn.
    step = std::clamp(step, range.min - range.pos, range.max - range.pos);
    if (step == 0) {
        return;
    }
    // The content moves against the scroll direction, and in pixels, while the position counts
    // characters.
    w.scrollClient(-step * cw);
    w.setScrollPos(ScrollBar::Horizontal, range.pos + step, true);
    w.invalidate();
}

// Outside help mode nothing happens here; the scrolling is left to the caller.
void ListWndVScrollHelp(ListWndHost& w, ScrollCode code) {
    if (w.helpMode() && IsMovingCode(code)) {
        w.setHelpMode(false);
        w.showHelpContext(kHelpVScroll);
    }
}

void ListWndKeyDown(ListWndHost& w, ListKey key, bool shift) {
    const ScrollRange v = w.scrollRange(ScrollBar::Vertical);
    const bool vertical = v.min != v.max;
    auto postV = [&](ScrollCode code) {
        if (vertical) {
            w.postScroll(ScrollBar::Vertical, code);
        }
    };
    switch (key) {
        case ListKey::F1:
            if (shift) {
                w.setHelpMode(true);
            } else {
                w.showHelpContents();
            }
            break;
        case ListKey::Escape:
            if (w.helpMode()) {
                w.setHelpMode(false);
            }
            break;
        case ListKey::PageUp:
            postV(ScrollCode::PageUp);
            break;
        case ListKey::PageDown:
            postV(ScrollCode::PageDown);
            break;
        case ListKey::Home:
            postV(ScrollCode::Top);
            break;
        case ListKey::End:
            postV(ScrollCode::Bottom);
            break;
        case ListKey::Up:
            postV(ScrollCode::LineUp);
            break;
        case ListKey::Down:
            postV(ScrollCode::LineDown);
            break;
        case ListKey::Left:
            // Left and Right go by whole pages and are posted without a range check: the clamp in
            // ListWndHScroll makes an empty range a step of 0.
            w.postScroll(ScrollBar::Horizontal, ScrollCode::PageUp);
            break;
        case ListKey::Right:
            w.postScroll(ScrollBar::Horizontal, ScrollCode::PageDown);
            break;
        default:
            break;
    }
}

void ListWndNcDblClk(ListWndHost& w, HitTest hit) {
    if (hit != HitTest::SizeBox) {
        return;
    }
    if (w.isMaximized()) {
        w.restore();
    } else {
        w.maximize();
    }
}

// 0 means no topic. ListWndNcLButtonDown relies on it: in help mode such a press is swallowed and
// the mode stays on.
int ListWndHelpContext(HitTest hit) {
    switch (hit) {
        case HitTest::Caption:
            return kHelpCaption;
        case HitTest::SizeBox:
            return kHelpSizeBox;
        case HitTest::MinButton:
            return kHelpMinButton;
        case HitTest::MaxButton:
            return kHelpMaxButton;
        case HitTest::SystemMenu:
            return kHelpSystemMenu;
        case HitTest::Border:
            return kHelpBorder;
        default:
            return 0;
    }
}

void ListWndNcLButtonDown(ListWndHost& w, HitTest hit) {
    if (w.helpMode()) {
        if (const int context = ListWndHelpContext(hit)) {
            w.setHelpMode(false);
            w.showHelpContext(context);
        }
        return;
    }
    if (hit == HitTest::SizeBox) {
        w.startCornerDrag();
    }
}

}  // namespace shell
