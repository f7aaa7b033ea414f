// The windows of an open catalogue: MDI children of the frame's workspace.
//
// CatalogueWindow is the one base of the three kinds. It knows its kind
// (0 article, 1 location, 2 keyword) and its catalogue, has a client area,
// both scroll bars and the size box between them, and is itself the window
// host that the window logic talks to (shell::WindowHost). The article and
// list modules derive their windows from it and register a factory for each
// kind (SetWindowFactory); the shell knows no kind's state or logic.
//
// The hooks a kind overrides:
//   command(id)             a command the frame forwards; true if handled
//   menuState(program)      the state of the window's menu (one pure function
//                           of the window's logic); the frame applies it
//   activate(active)        activation; the default puts the kind's menu on
//                           the frame and takes the focus
//   queryClose()            may the window close (the frame's Close asks)
//   catalogueChanged()      another window of the catalogue added articles
//   noteBeforeChange(), followChange(outcome)
//                           a change through the catalogue's undo history:
//                           what the window shows is noted by key before it,
//                           and followed to where it went after it
//   placementOptions()      the text of "WinOptions%d" and its reading back
//   listPrinter(selected)   the window's list printer for a print job, with
//                           what it prints taken now; none by default
//   paintClient, sizeClient, vScroll, hScroll, clientPress,
//   clientDoubleClick, clientContextPress, keyDown: the client area's events
//   wheelStepsPerNotch, wheelPixelsPerStep: how far the wheel scrolls
//   cursorPoint: where the keyboard's context menu opens
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "resources/StringIds.h"
#include "shell/Accessibility.h"
#include "shell/KeyboardCursor.h"
#include "shell/ListPrinter.h"
#include "shell/MenuState.h"
#include "shell/StatusLine.h"
#include "shell/Wheel.h"
#include "shell/WindowHost.h"
#include "shell/WindowKind.h"
#include "store/Changes.h"

class QMdiSubWindow;
class QMenu;
class QScrollBar;
class QPainter;

namespace resources {
struct Menu;
}

namespace shell {

class ClientArea;
class SizeBox;
class OpenCatalogue;

class CatalogueWindow : public QWidget, public WindowHost {
    Q_OBJECT
  public:
    ~CatalogueWindow() override;

    // Window word 0.
    WindowKind kind() const { return kind_; }
    OpenCatalogue& catalogue() const { return catalogue_; }
    // The menu this kind of window puts on the frame.
    const resources::Menu& menu() const;

    QMdiSubWindow* subWindow() const;
    QWidget* clientArea() const;
    QScrollBar* verticalBar() const { return vBar_; }
    QScrollBar* horizontalBar() const { return hBar_; }
    QSize sizeHint() const override;

    // The frame forwards every command it does not carry out itself here.
    virtual bool command(int id);
    virtual MenuState menuState(const ProgramState& program) const;
    // What the frame's status bar shows of this window: the number selected,
    // a search result.
    virtual WindowStatus windowStatus() const;
    // What a screen reader reads: the list's name ("Articles of ...") and
    // the rows in view.
    virtual QString accessibleListName() const;
    virtual std::vector<AccessibleRow> accessibleRows() const;
    virtual bool queryClose();
    virtual void catalogueChanged();
    virtual void noteBeforeChange();
    virtual void followChange(const store::ChangeOutcome& outcome);
    virtual void activate(bool active);
    // The window's options as "WinOptions%d" keeps them, and the text read
    // back from there when the window is placed as it was.
    virtual std::string placementOptions() const;
    virtual void applyPlacementOptions(const std::string& text);
    // The printer of the window's list (only the selection when asked), or
    // nullptr for a window that prints nothing.
    virtual std::unique_ptr<ListPrinter> listPrinter(bool onlySelected);

    // The state of a menu item of this window's menu (tests).
    bool menuItemEnabled(int id) const;
    bool menuItemChecked(int id) const;

    // For tests: a window that refuses to close (queryClose answers false).
    void setRefuseClose(bool refuse) { refuseClose_ = refuse; }

    // ListWndHost.
    ScrollRange scrollRange(ScrollBar bar) const override;
    void setScrollRange(ScrollBar bar, int min, int max, bool redraw) override;
    void setScrollPos(ScrollBar bar, int pos, bool redraw) override;
    void postScroll(ScrollBar bar, ScrollCode code) override;
    int charWidth() const override;
    int clientWidth() const override;
    void scrollClient(int dx) override;
    void invalidate() override;
    bool isMaximized() const override;
    void maximize() override;
    void restore() override;
    void startCornerDrag() override;
    bool helpMode() const override;
    void setHelpMode(bool on) override;
    void showHelpContext(int context) override;
    void showHelpContents() override;

    // WindowHost.
    int clientHeight() const override;
    int lineHeight() const override;
    bool clientHasFocus() const override;
    void invalidate(bool erase) override;
    void setFrameMenu(bool active) override;
    void updateMenus() override;
    void takeFocus() override;
    void showWaitCursor() override;
    bool setClipboardText(const std::string& text) override;  // code page 1252
    void notifyCatalogueChanged() override;
    void showNote(const std::string& text) override;

    // The help context of a click in the client area in help mode.
    int clientHelpContext() const;

    // Entry points of the parts of the window (called by the client area,
    // the scroll bars, the size box and the sub-window frame).
    void dispatchScroll(ScrollBar bar, ScrollCode code, int thumb);
    // A wheel or touchpad event on the client area (Qt's deltas).
    void wheel(const QPoint& angleDelta, const QPoint& pixelDelta);
    // Shows the window's commands as a context menu at `pos` (client
    // coordinates): the frame's own actions of this kind's menu, so that
    // their state and routing are the menu's. The menu is the child named
    // "contextMenu" while it is open.
    void showContextMenu(const QPoint& pos);
    // Pops up a menu of the window at `global` (screen coordinates); once it
    // closes, the window has the keyboard again (a platform that activated
    // the popup does not give the activation back by itself).
    void popupMenu(QMenu* menu, const QPoint& global);
    void ncPress(HitTest hit);
    void ncDoubleClick(HitTest hit);
    bool takeCornerDrag();

  signals:
    // Every command that reached the window, and whether it was handled.
    void commandReceived(int id, bool handled);

  protected:
    CatalogueWindow(WindowKind kind, OpenCatalogue& catalogue);

    friend class ClientArea;
    virtual void paintClient(QPainter& painter, const QRect& exposed);
    virtual void sizeClient(const QSize& size);
    virtual void vScroll(ScrollCode code, int thumb);
    virtual void hScroll(ScrollCode code, int thumb);
    virtual void clientPress(const QPoint& pos, Qt::KeyboardModifiers modifiers);
    virtual void clientDoubleClick(const QPoint& pos, Qt::KeyboardModifiers modifiers);
    // The right button: the default shows the context menu there.
    virtual void clientContextPress(const QPoint& pos);
    virtual void keyDown(int key, Qt::KeyboardModifiers modifiers);
    // A printable character typed (no Ctrl or Alt held): true when the
    // window took it (type-to-find); otherwise it goes on as a key.
    virtual bool textTyped(const QString& text);
    // A wheel notch scrolls this many steps (the default: the desktop's
    // wheel lines), a touchpad a step per this many pixels (a line).
    virtual int wheelStepsPerNotch() const;
    virtual int wheelPixelsPerStep() const;
    // Where the context menu opens for the Menu key (client coordinates).
    virtual QPoint cursorPoint() const;

    void closeEvent(QCloseEvent* event) override;
    // Puts `bar` above the client area, across the window (the article
    // window's filter box).
    void setTopBar(QWidget* bar);
    // String `id` ("Articles of %s") with the catalogue's name in the
    // window's title.
    QString accessibleName(resources::StringId id) const;

  private:
    void onScrollAction(ScrollBar bar, int action);
    void trackThumb(ScrollBar bar, int position);
    void updateSizeBox();

    WindowKind kind_;
    OpenCatalogue& catalogue_;
    ClientArea* client_ = nullptr;
    QScrollBar* vBar_ = nullptr;
    QScrollBar* hBar_ = nullptr;
    SizeBox* sizeBox_ = nullptr;
    bool refuseClose_ = false;
    bool cornerDrag_ = false;
    WheelSteps wheelSteps_;
    // A thumb position waiting to be followed while the thumb is dragged (-1:
    // none); the moves of one pass of the loop come together in one.
    int pendingTrack_ = -1;
};

// Makes the windows of a kind for a catalogue. The article and list modules
// register theirs at start (app/); the previous factory comes back, so that
// a test can put it back.
using WindowFactory = std::function<CatalogueWindow*(OpenCatalogue&)>;
WindowFactory SetWindowFactory(WindowKind kind, WindowFactory factory);
// A window of that kind for the catalogue; nullptr when none could be made.
CatalogueWindow* CreateCatalogueWindow(WindowKind kind, OpenCatalogue& catalogue);

// The catalogue window inside an MDI sub-window, or nullptr.
CatalogueWindow* CatalogueWindowOf(QMdiSubWindow* subWindow);

// Destroys a catalogue window and the MDI sub-window around it.
void DestroyCatalogueWindow(CatalogueWindow* window);

// Converts between Qt keys and the helpers' keys (Shift+F10 is the Menu
// key).
ListKey ListKeyOf(int qtKey, Qt::KeyboardModifiers modifiers = {});
// The keys held with a click, as the window logic takes them.
ClickKeys ClickKeysOf(Qt::KeyboardModifiers modifiers);

}  // namespace shell
