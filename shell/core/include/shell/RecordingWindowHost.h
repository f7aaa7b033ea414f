// A window host for tests and benchmarks: a client area of a given size,
// fixed line metrics, scroll bars as plain numbers, and a record of menu
// states, help requests, invalidations, clipboard texts and notifications.
// Menu states come from `menuSource`, the window's own menu-state function,
// each time the window logic asks for the menus to be updated.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "shell/MenuState.h"
#include "shell/WindowHost.h"

namespace shell {

class RecordingWindowHost : public WindowHost {
  public:
    RecordingWindowHost(int clientWidth, int clientHeight, int charWidth, int lineHeight)
        : width_(clientWidth), height_(clientHeight), cw_(charWidth), lh_(lineHeight) {}

    // ListWndHost
    ScrollRange scrollRange(ScrollBar bar) const override { return bars_[index(bar)]; }
    void setScrollRange(ScrollBar bar, int min, int max, bool) override {
        bars_[index(bar)].min = min;
        bars_[index(bar)].max = max;
    }
    void setScrollPos(ScrollBar bar, int pos, bool) override { bars_[index(bar)].pos = pos; }
    void postScroll(ScrollBar bar, ScrollCode code) override { posted.push_back({bar, code}); }
    int charWidth() const override { return cw_; }
    int clientWidth() const override { return width_; }
    void scrollClient(int) override {}
    void invalidate() override { invalidate(false); }
    bool isMaximized() const override { return false; }
    void maximize() override {}
    void restore() override {}
    void startCornerDrag() override {}
    bool helpMode() const override { return helpModeOn; }
    void setHelpMode(bool on) override { helpModeOn = on; }
    void showHelpContext(int context) override { helpShown.push_back(context); }
    void showHelpContents() override { helpShown.push_back(-1); }

    // WindowHost
    int clientHeight() const override { return height_; }
    int lineHeight() const override { return lh_; }
    bool clientHasFocus() const override { return focus; }
    void invalidate(bool erase) override { ++(erase ? erasures : invalidations); }
    void setFrameMenu(bool active) override {
        frameMenuActive = active;
        updateMenus();
    }
    void updateMenus() override {
        ++menuUpdates;
        if (!menuSource)
            return;
        const MenuState state = menuSource();
        for (const MenuState::Item& item : state.items()) {
            if (item.enabled)
                menuEnabled[item.id] = *item.enabled;
            if (item.checked)
                menuChecked[item.id] = *item.checked;
        }
    }
    void takeFocus() override { focus = true; }
    void showWaitCursor() override {}
    bool setClipboardText(const std::string& text) override {
        if (!clipboardAvailable)
            return false;
        clipboard = text;
        ++clipboardWrites;
        return true;
    }
    void notifyCatalogueChanged() override { ++notifications; }
    void showNote(const std::string& text) override { notes.push_back(text); }

    void resize(int clientWidth, int clientHeight) {
        width_ = clientWidth;
        height_ = clientHeight;
    }

    struct Posted {
        ScrollBar bar;
        ScrollCode code;
    };
    std::vector<Posted> posted;
    bool helpModeOn = false;
    std::vector<int> helpShown;
    bool focus = true;
    int invalidations = 0;
    int erasures = 0;
    // The window's menu-state function; the last state applied is recorded.
    std::function<MenuState()> menuSource;
    int menuUpdates = 0;
    std::map<int, bool> menuEnabled;
    std::map<int, bool> menuChecked;
    bool frameMenuActive = false;
    bool clipboardAvailable = true;
    std::string clipboard;
    int clipboardWrites = 0;
    int notifications = 0;
    std::vector<std::string> notes;

  private:
    static int index(ScrollBar bar) { return bar == ScrollBar::Vertical ? 1 : 0; }
    int width_;
    int height_;
    int cw_;
    int lh_;
    ScrollRange bars_[2];
};

}  // namespace shell
