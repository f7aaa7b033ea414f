// The helpers that the article, keyword and location windows share: the
// vertical scroll bar as a percentage, the horizontal scroll bar in character
// columns, the scrolling and help keys, the size box and the help clicks on a
// window's frame and scroll bars. They keep no state; everything they touch
// goes through ListWndHost, which the Qt window implements and tests fake.
#pragma once

#include <cstdint>

#include "resources/HelpContexts.h"

namespace shell {

enum class ScrollBar { Horizontal, Vertical };

// Scroll-bar codes, as a window's scroll handler receives them. For the
// horizontal bar, LineUp/LineDown/PageUp/PageDown mean left and right.
enum class ScrollCode {
    LineUp,
    LineDown,
    PageUp,
    PageDown,
    ThumbPosition,
    ThumbTrack,
    Top,
    Bottom,
    EndScroll
};

// The part of a child window that a mouse press hit.
enum class HitTest {
    Client,
    Caption,
    SizeBox,
    MinButton,
    MaxButton,
    SystemMenu,
    Border,  // any sizing border or corner
    HScroll,
    VScroll,
    Menu,
    Nowhere,
};

// The keys the list windows know; every other key is Other. The helpers
// act on the first ten; Space, Enter, Delete and Menu (the context-menu key,
// or Shift+F10) belong to the windows' keyboard cursor.
enum class ListKey {
    F1,
    Escape,
    PageUp,
    PageDown,
    Home,
    End,
    Up,
    Down,
    Left,
    Right,
    Space,
    Enter,
    Delete,
    Menu,
    Other
};

// Help contexts of the window parts (the numbers are kept with all the
// others in resources/HelpContexts.h).
inline constexpr int kHelpCaption = resources::kHelpCaption;
inline constexpr int kHelpSizeBox = resources::kHelpSizeBox;
inline constexpr int kHelpMinButton = resources::kHelpMinimizeButton;
inline constexpr int kHelpMaxButton = resources::kHelpMaximizeButton;
inline constexpr int kHelpSystemMenu = resources::kHelpSystemMenu;
inline constexpr int kHelpBorder = resources::kHelpSizingBorder;
inline constexpr int kHelpMenuBar = resources::kHelpMenuBar;
inline constexpr int kHelpWorkspace = resources::kHelpWorkspace;
inline constexpr int kHelpHScroll = resources::kHelpHorizontalScrollBar;
inline constexpr int kHelpVScroll = resources::kHelpVerticalScrollBar;

struct ScrollRange {
    int min = 0;
    int max = 0;
    int pos = 0;
};

// What a list window offers the helpers.
class ListWndHost {
  public:
    virtual ~ListWndHost() = default;

    virtual ScrollRange scrollRange(ScrollBar bar) const = 0;
    virtual void setScrollRange(ScrollBar bar, int min, int max, bool redraw) = 0;
    virtual void setScrollPos(ScrollBar bar, int pos, bool redraw) = 0;
    // Queues a scroll code for the window's own scroll handler.
    virtual void postScroll(ScrollBar bar, ScrollCode code) = 0;

    virtual int charWidth() const = 0;
    virtual int clientWidth() const = 0;
    // Moves the client area's contents sideways by dx pixels.
    virtual void scrollClient(int dx) = 0;
    // Invalidates the whole client area without erasing.
    virtual void invalidate() = 0;

    virtual bool isMaximized() const = 0;
    virtual void maximize() = 0;
    virtual void restore() = 0;
    // Starts a drag of the lower right corner, as a press on the corner would.
    virtual void startCornerDrag() = 0;

    // The program-wide help mode and help requests.
    virtual bool helpMode() const = 0;
    virtual void setHelpMode(bool on) = 0;
    virtual void showHelpContext(int context) = 0;
    virtual void showHelpContents() = 0;
};

// Thumb position 0 to 100 for the top entry `top` of `count` entries.
std::uint16_t ListWndThumbPos(std::uint32_t top, std::uint32_t count);

// Sets both scroll ranges for a list of totalLines lines of rowWidth
// characters shown in a client area of clientWidth × clientHeight pixels,
// and clamps both positions.
void ListWndSetScrollRanges(ListWndHost& w, std::uint32_t totalLines, int rowWidth, int charWidth,
                            int lineHeight, int clientWidth, int clientHeight, bool redraw);

// Horizontal scroll bar: help in help mode, else scrolls by columns.
void ListWndHScroll(ListWndHost& w, ScrollCode code, int thumb);

// Vertical scroll bar in help mode: shows its help for the moving codes.
void ListWndVScrollHelp(ListWndHost& w, ScrollCode code);

// Help and scrolling keys.
void ListWndKeyDown(ListWndHost& w, ListKey key, bool shift);

// Double click on a part of the window frame: the size box toggles maximized.
void ListWndNcDblClk(ListWndHost& w, HitTest hit);

// Press on a part of the window frame. In help mode a part with a help
// context shows it and ends help mode; outside help mode a press on the size
// box drags the lower right corner. The caller then lets the press go on to
// the usual handling (a caption press still starts a move).
void ListWndNcLButtonDown(ListWndHost& w, HitTest hit);

// The help context of a frame part, 0 for parts without one.
int ListWndHelpContext(HitTest hit);

}  // namespace shell
