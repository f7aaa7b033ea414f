// What the window logic of the article, keyword and location windows needs
// from the window that shows it. The shell's catalogue window implements it;
// tests use RecordingWindowHost. It extends the list-window helpers' host with
// the focus, the line metrics, the menu, the clipboard and the change
// notification.
#pragma once

#include <string>

#include "shell/ListWnd.h"

namespace shell {

class WindowHost : public ListWndHost {
  public:
    virtual int clientHeight() const = 0;
    virtual int lineHeight() const = 0;
    // Whether the window has the keyboard focus (the selection shows only
    // then).
    virtual bool clientHasFocus() const = 0;
    // Invalidates the whole client area, erasing the background first when
    // asked. ListWndHost::invalidate() is the same without erasing.
    using ListWndHost::invalidate;
    virtual void invalidate(bool erase) = 0;

    // On activation the window's own menu becomes the frame menu; on
    // deactivation the initial menu. The menu bar is then redrawn.
    virtual void setFrameMenu(bool active) = 0;
    // The window's menu state changed (its selection, a view, an order):
    // the frame applies the window's menu state again.
    virtual void updateMenus() = 0;
    // Gives the window the keyboard focus.
    virtual void takeFocus() = 0;

    virtual void showWaitCursor() = 0;
    // Replaces the clipboard's contents by the plain text (code page 1252,
    // CR LF line ends). Returns false when the clipboard cannot be had.
    virtual bool setClipboardText(const std::string& text) = 0;

    // Tells the catalogue's other windows that articles were added; each
    // keeps its place and is invalidated without erasing. (A change made
    // through the undo history tells every window itself.)
    virtual void notifyCatalogueChanged() = 0;

    // Shows a line in the frame's status bar for a while: what a command
    // did that the window does not show (code page 1252).
    virtual void showNote(const std::string& text) = 0;
};

}  // namespace shell
