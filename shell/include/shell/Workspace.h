// The windows of the workspace as the desktop shows them: every window opens
// wholly on its screen, catalogue windows wholly inside the workspace;
// minimized catalogue windows stay visible along the workspace's bottom; a
// catalogue window's system menu holds what an MDI child's has.
#pragma once

#include <vector>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace shell {

// Moves, and shrinks where it must, a top-level window (with its title bar
// and borders) into the available area of its screen, or of the screen of
// `near` when given.
void KeepOnScreen(QWidget* window, const QWidget* near = nullptr);

// KeepOnScreen now, and again during the next seconds, as the window
// manager adds the title bar and borders of a window just shown.
void KeepOnScreenWhenDecorated(QWidget* window);

// The same for a catalogue window placed in the workspace: it is fitted
// into the workspace from the rectangle it was given, again whenever the
// workspace changes its size, until the user moves or resizes it.
void KeepInWorkspace(QMdiSubWindow* window);

// Places the windows of a catalogue just opened, leaving every other window
// where the user put it: cascaded from the place after the windows that
// stand there already, or, tiled, side by side across the workspace (Qt's
// own tile when they are the only windows). Minimized windows stay icons.
void CascadeNewWindows(QMdiArea* area, const std::vector<QMdiSubWindow*>& windows);
void TileNewWindows(QMdiArea* area, const std::vector<QMdiSubWindow*>& windows);

// Lays the minimized windows out along the bottom of the workspace, left to
// right, rows growing upwards, and brings them above the other windows
// (unless a window fills the workspace maximized).
void ArrangeIcons(QMdiArea* area);

// Keeps minimized windows visible: they are laid out again whenever a window
// is minimized or activated and when the workspace changes its size.
void KeepIconsVisible(QMdiArea* area);

// Gives a catalogue window's sub-window the system menu of an MDI child:
// Restore, Move, Size, Minimize, Maximize, Close (Ctrl+F4), Next (Ctrl+F6).
void SetChildSystemMenu(QMdiSubWindow* window);

}  // namespace shell
