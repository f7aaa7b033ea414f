// The window host of the window logic over one of the shell's catalogue
// windows: scroll bars, metrics, focus, menus, help and the clipboard are the
// window's own; the catalogue-changed notification goes to the catalogue's
// keyword and location windows.
#pragma once

#include "articles/WindowHost.h"
#include "shell/CatalogueWindow.h"

namespace articles::qt {

class ShellWindowHost : public WindowHost {
  public:
    explicit ShellWindowHost(shell::CatalogueWindow& window) : w_(window) {}

    shell::ScrollRange scrollRange(shell::ScrollBar bar) const override {
        return w_.scrollRange(bar);
    }
    void setScrollRange(shell::ScrollBar bar, int min, int max, bool redraw) override {
        w_.setScrollRange(bar, min, max, redraw);
    }
    void setScrollPos(shell::ScrollBar bar, int pos, bool redraw) override {
        w_.setScrollPos(bar, pos, redraw);
    }
    void postScroll(shell::ScrollBar bar, shell::ScrollCode code) override {
        w_.postScroll(bar, code);
    }
    int charWidth() const override { return w_.charWidth(); }
    int clientWidth() const override { return w_.clientWidth(); }
    void scrollClient(int dx) override { w_.scrollClient(dx); }
    void invalidate() override { w_.invalidate(); }
    bool isMaximized() const override { return w_.isMaximized(); }
    void maximize() override { w_.maximize(); }
    void restore() override { w_.restore(); }
    void startCornerDrag() override { w_.startCornerDrag(); }
    bool helpMode() const override { return w_.helpMode(); }
    void setHelpMode(bool on) override { w_.setHelpMode(on); }
    void showHelpContext(int context) override { w_.showHelpContext(context); }
    void showHelpContents() override { w_.showHelpContents(); }

    int clientHeight() const override { return w_.clientHeight(); }
    int lineHeight() const override { return w_.lineHeight(); }
    bool hasFocus() const override { return w_.clientHasFocus(); }
    void invalidate(bool erase) override { w_.invalidate(erase); }
    void enableMenuItem(int id, bool enabled) override { w_.enableMenuItem(id, enabled); }
    void checkMenuItem(int id, bool checked) override { w_.checkMenuItem(id, checked); }
    // The shell's activation has already put the window's menu on the frame.
    void setFrameMenu(bool) override {}
    void takeFocus() override { w_.takeFocus(); }
    void showWaitCursor() override { w_.showWaitCursor(); }
    bool setClipboardText(const std::string& text) override { return w_.setClipboardText(text); }
    void notifyCatalogueChanged() override;

  private:
    shell::CatalogueWindow& w_;
};

}  // namespace articles::qt
