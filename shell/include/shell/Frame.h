// The frame window: the workspace (an MDI area) with the windows of every
// open catalogue, the menu bar that the active window chooses, the
// accelerators, the commands the frame carries out and the routing of all
// others to the active window, help mode for the parts the program draws,
// dropped files, and closing.
#pragma once

#include <QMainWindow>
#include <map>
#include <vector>

#include <memory>

#include "shell/CatalogueWindow.h"
#include "shell/Progress.h"

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QAction;
class QShortcut;
class QLabel;
class QProgressBar;

namespace resources {
struct Menu;
}

namespace shell {

class FrameWindow : public QMainWindow {
    Q_OBJECT
  public:
    FrameWindow();
    ~FrameWindow() override;

    QMdiArea* mdiArea() const { return mdi_; }

    // A command from a menu, an accelerator or another window.
    void command(int id);
    // An accelerator's command: like command(), but not when the item is
    // grayed in the menu shown.
    void accelerator(int id);

    // The menu on the menu bar, and one of the four menus' items.
    const resources::Menu& currentMenu() const { return *current_; }
    void setFrameMenu(const resources::Menu& menu);
    QAction* menuAction(const resources::Menu& menu, int id) const;
    QMenu* popup(const resources::Menu& menu, int index) const;

    // Puts the recent catalogues (Settings::recent) into every File menu,
    // numbered, above Exit.
    void updateRecentFiles();
    // The recent catalogues' entries of the menu shown (tests).
    std::vector<QAction*> recentFileActions() const;

    // Applies the active window's menu state (and the frame's own commands'
    // state) to the menu. Runs after activation and after every command.
    void updateMenus();

    // The status bar's texts as shown (tests): the counts, the active
    // window's selection or result, and the running task with its progress
    // (empty while none runs).
    QString statusCounts() const;
    QString statusSelection() const;
    QString statusTask() const;
    int statusTaskPercent() const;
    // A line that stands in the status bar for a while (kNoteMs), over the
    // counts and the selection, or until the next note; and the one shown.
    static constexpr int kNoteMs = 15000;
    void showNote(const QString& text);
    QString statusNote() const;

    // The active catalogue window, or nullptr.
    CatalogueWindow* activeCatalogueWindow() const;
    // All catalogue windows, from the top of the stacking order down.
    std::vector<CatalogueWindow*> catalogueWindows() const;

    // Closes the active catalogue's three windows (command 102).
    void closeActiveCatalogue();
    // Closes every catalogue (command 163).
    void closeAllCatalogues();
    // To be called after catalogue windows were destroyed: with none left,
    // the frame shows "MenuInit" and the workspace has the keyboard focus.
    void windowsDestroyed();

    // Saves the workspace, closes every catalogue, and reports whether none
    // is left (the frame may close, the session may end).
    bool prepareToClose();
    // The frame was closed for good: the program is ending.
    bool closedForGood() const { return closedForGood_; }

    // The window-list entries of the current menu's window popup (tests).
    std::vector<QAction*> windowListActions() const;

    // The drop module lets the workspace accept files.
    void acceptDroppedFiles(bool accept);

  signals:
    void commandDone(int id);
    // The frame was closed for good: the loop is to end.
    void closedForGoodSignal();

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    struct BuiltMenu {
        std::vector<QMenu*> popups;
        std::map<int, QAction*> actions;
    };
    void createMenus();
    void createAccelerators();
    void applyFrameCommands();
    void updateAccelerators();
    // Undo and Redo in the window's menu name the step they take back or make
    // again.
    void nameUndoSteps(CatalogueWindow* w);
    void createStatusBar();
    void updateStatus();
    void updateWindowList();
    void subWindowActivated(QMdiSubWindow* window);
    void dropFiles(void* drop);
    bool helpClickOnSubWindow(QMdiSubWindow* window, QMouseEvent* event);
    void getInfo();

    QMdiArea* mdi_ = nullptr;
    std::map<const resources::Menu*, BuiltMenu> menus_;
    const resources::Menu* current_ = nullptr;
    std::vector<QAction*> windowList_;
    std::map<const resources::Menu*, std::vector<QAction*>> recentActions_;
    std::vector<std::pair<int, QShortcut*>> accelerators_;
    QPointer<CatalogueWindow> active_;
    bool closedForGood_ = false;
    QLabel* countsLabel_ = nullptr;
    QLabel* selectionLabel_ = nullptr;
    QLabel* taskLabel_ = nullptr;
    QProgressBar* taskBar_ = nullptr;
    std::unique_ptr<TaskProgress> progress_;
};

// The hit-test part of a press at pos (sub-window coordinates) on an MDI
// sub-window's frame, as the program draws it.
HitTest SubWindowHitTest(QMdiSubWindow* window, const QPoint& pos);

// Handlers of the frame commands that other modules carry out (page setup,
// print, the magazine runs). Until one is set, its command stays grayed.
void SetFrameCommandHandler(int id, std::function<void()> handler);

}  // namespace shell
