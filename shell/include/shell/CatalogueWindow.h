// The three windows of an open catalogue: the article, location and keyword
// windows, MDI children of the frame's workspace.
//
// Every window is a CatalogueWindow inside a QMdiSubWindow. It answers its
// kind (0 article, 1 location, 2 keyword), owns its state block
// (articles::ArticleWindowState or lists::ListWindowState), has a client
// area, both scroll bars and the size box between them, and reaches the
// list-window helpers through ListWndHost.
//
// Extending a window: the shell creates its windows through a factory
// (SetWindowFactory), so the article and list modules register subclasses of
// ArticleWindow, KeywordWindow and LocationWindow that override the hooks
// below. The shell's own classes paint only the background and handle no
// commands of their own; what they do besides (links, menus, closing,
// destruction) the subclasses inherit.
//
//   command(id)           a command the frame forwards; return true if handled
//   paintClient(...)      paint the client area (QPainter over the client)
//   sizeClient(size)      the client area changed size
//   vScroll(code, thumb)  vertical scroll code (also posted by the keys)
//   hScroll(code, thumb)  horizontal scroll code; default: ListWndHScroll
//   clientPress(...)      left button in the client area; the default shows
//                         the window's client help in help mode
//   clientDoubleClick     double click (the article window's class takes them)
//   keyDown(key, mods)    a key in the client area; default: ListWndKeyDown
//   activate(active)      activation; the default switches the frame menu and
//                         grays the commands the shell's class does not carry
//   queryClose()          may the window close (the frame's Close asks)
//   catalogueChanged()    the catalogue-changed notification
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <span>
#include <string>

#include "articles/ArticleWindowState.h"
#include "lists/ListWindowState.h"
#include "shell/ListWnd.h"

class QMdiSubWindow;
class QScrollBar;
class QPainter;

namespace resources {
struct Menu;
}

namespace shell {

enum class WindowKind { Article = 0, Location = 1, Keyword = 2 };

class ArticleWindow;
class LocationWindow;
class KeywordWindow;
class ClientArea;
class SizeBox;

class CatalogueWindow : public QWidget, public ListWndHost {
    Q_OBJECT
  public:
    ~CatalogueWindow() override;

    // Window word 0.
    WindowKind kind() const { return kind_; }
    // The catalogue's article window (this window for the article window);
    // nullptr before the windows are tied together.
    virtual ArticleWindow* articleWindow() = 0;
    // The catalogue's first file number; -1 while not attached.
    virtual int nBaseFile() const = 0;
    // The menu this kind of window puts on the frame.
    const resources::Menu& menu() const;

    QMdiSubWindow* subWindow() const;
    QWidget* clientArea() const;
    QScrollBar* verticalBar() const { return vBar_; }
    QScrollBar* horizontalBar() const { return hBar_; }
    QSize sizeHint() const override;

    // The frame forwards every command it does not carry out itself here.
    virtual bool command(int id);
    virtual bool queryClose();
    virtual void catalogueChanged();
    virtual void activate(bool active);

    // Menu items of this window's menu.
    void enableMenuItem(int id, bool enabled);
    void checkMenuItem(int id, bool checked);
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

    // More of what the window logic needs.
    int clientHeight() const;
    int lineHeight() const;
    bool clientHasFocus() const;
    void invalidate(bool erase);
    void takeFocus();
    void showWaitCursor();
    bool setClipboardText(const std::string& text);  // code page 1252

    // The help context of a click in the client area in help mode.
    int clientHelpContext() const;

    // Entry points of the parts of the window (called by the client area,
    // the scroll bars, the size box and the sub-window frame).
    void dispatchScroll(ScrollBar bar, ScrollCode code, int thumb);
    void ncPress(HitTest hit);
    void ncDoubleClick(HitTest hit);
    bool takeCornerDrag();

  signals:
    // Every command that reached the window, and whether it was handled.
    void commandReceived(int id, bool handled);

  protected:
    explicit CatalogueWindow(WindowKind kind);

    friend class ClientArea;
    virtual void paintClient(QPainter& painter, const QRect& exposed);
    virtual void sizeClient(const QSize& size);
    virtual void vScroll(ScrollCode code, int thumb);
    virtual void hScroll(ScrollCode code, int thumb);
    virtual void clientPress(const QPoint& pos, Qt::KeyboardModifiers modifiers);
    virtual void clientDoubleClick(const QPoint& pos, Qt::KeyboardModifiers modifiers);
    virtual void keyDown(int key, Qt::KeyboardModifiers modifiers);

    void closeEvent(QCloseEvent* event) override;

    // The commands of this kind of window, grayed by the shell's own class
    // on activation because it carries none of them.
    virtual std::span<const int> ownCommands() const = 0;

  private:
    void onScrollAction(ScrollBar bar, int action);
    void updateSizeBox();

    WindowKind kind_;
    ClientArea* client_ = nullptr;
    QScrollBar* vBar_ = nullptr;
    QScrollBar* hBar_ = nullptr;
    SizeBox* sizeBox_ = nullptr;
    bool refuseClose_ = false;
    bool cornerDrag_ = false;
};

class ArticleWindow : public CatalogueWindow {
    Q_OBJECT
  public:
    ArticleWindow();
    // Closes the catalogue's files, frees its slot and its record lists.
    ~ArticleWindow() override;

    articles::ArticleWindowState& state() { return state_; }
    const articles::ArticleWindowState& state() const { return state_; }
    ArticleWindow* articleWindow() override { return this; }
    int nBaseFile() const override { return state_.nBaseFile; }
    LocationWindow* locationWindow() const;
    KeywordWindow* keywordWindow() const;

  protected:
    std::span<const int> ownCommands() const override;

  private:
    articles::ArticleWindowState state_;
};

class ListWindow : public CatalogueWindow {
    Q_OBJECT
  public:
    // Frees the selection.
    ~ListWindow() override;

    lists::ListWindowState& state() { return state_; }
    const lists::ListWindowState& state() const { return state_; }
    ArticleWindow* articleWindow() override;
    int nBaseFile() const override { return state_.nBaseFile; }
    void activate(bool active) override;

  protected:
    ListWindow(WindowKind kind, int defaultSortType);
    std::span<const int> ownCommands() const override;

  private:
    lists::ListWindowState state_;
};

class LocationWindow : public ListWindow {
    Q_OBJECT
  public:
    LocationWindow();
};

class KeywordWindow : public ListWindow {
    Q_OBJECT
  public:
    KeywordWindow();
};

// Makes the windows of a kind; an empty factory restores the shell's own
// class. The article and list modules register theirs at start (app/main.cpp).
using WindowFactory = std::function<CatalogueWindow*()>;
void SetWindowFactory(WindowKind kind, WindowFactory factory);
CatalogueWindow* CreateCatalogueWindow(WindowKind kind);

// The catalogue window inside an MDI sub-window, or nullptr.
CatalogueWindow* CatalogueWindowOf(QMdiSubWindow* subWindow);

// Destroys a catalogue window and the MDI sub-window around it (the window
// first, while it is still in its sub-window; an article window's
// destruction closes its catalogue's files).
void DestroyCatalogueWindow(CatalogueWindow* window);

// Converts between Qt keys and the helpers' keys.
ListKey ListKeyOf(int qtKey);

}  // namespace shell
