/*
 * Builds the main window around a workspace of catalogue windows and sends each menu item,
 * shortcut and recent file through one place, command. It carries out the command itself, passes
 * it to a registered module handler or hands it to the active window, then refreshes the menus and
 * the status bar. The menu bars are built once and swapped by setFrameMenu as windows come and go.
 * Item states come from the active window's menuState, and the shortcuts copy them. Closing the
 * frame first closes the catalogues, and a refusal by one of them keeps the frame open.
 */
#include "shell/Frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTimer>
#include <algorithm>

#include "platform/qt/Cp1252Text.h"
#include "platform/qt/ShellDrop.h"
#include "resources/CommandIds.h"
#include "resources/HelpContexts.h"
#include "resources/Menus.h"
#include "resources/StringIds.h"
#include "shell/Application.h"
#include "shell/Database.h"
#include "shell/Dialogs.h"
#include "shell/Help.h"
#include "shell/Icons.h"
#include "shell/Modules.h"
#include "shell/OpenCatalogue.h"
#include "shell/Settings.h"
#include "shell/StatusLine.h"
#include "shell/Texts.h"
#include "shell/Workspace.h"
#include "store/Catalogue.h"
#include "store/FileHandler.h"
#include "store/History.h"

namespace shell {

namespace {

// A local static is built on first use, so a handler can be registered at any time, even before
// there is a frame.
std::map<int, std::function<void()>>& FrameHandlers() {
    static std::map<int, std::function<void()>> handlers;
    return handlers;
}

// Joins the menu's name and the title without its mnemonic mark: a menu named "Main" with the
// title "&File" gives "Main_File".
QString MenuObjectName(const resources::Menu& menu, const char* title) {
    QString name = QString::fromLatin1(menu.name) + QLatin1Char('_');
    for (const char* p = title; *p; ++p) {
        if (*p != '&') {
            name += QLatin1Char(*p);
        }
    }
    return name;
}

}  // namespace

// An empty function removes the entry instead of being stored: Uncarried takes a present entry as
// a working command, and command calls it without a further test. The menus show the change at the
// next applyFrameCommands.
void SetFrameCommandHandler(int id, std::function<void()> handler) {
    if (handler) {
        FrameHandlers()[id] = std::move(handler);
    } else {
        FrameHandlers().erase(id);
    }
}

// The order matters. The workspace comes first because setFrameMenu lists its windows; createMenus
// fills menus_ before setFrameMenu and updateRecentFiles look things up in it; and the activation
// signal is connected only once the menus and status labels that its slot uses exist.
FrameWindow::FrameWindow() {
    setObjectName(QStringLiteral("TabrixFrameWnd"));
    setWindowTitle(platform::qt::FromAnsi(App().programName));
    setWindowIcon(ShellIcon(IconName::Tabrix));
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("mdiClient"));
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    mdi_->setFocusPolicy(Qt::StrongFocus);  // F1 and Shift+F1 with no window open
    setCentralWidget(mdi_);
    mdi_->installEventFilter(this);
    // Mouse presses and drops arrive at the viewport, keys at the area itself, so eventFilter has
    // to watch both.
    mdi_->viewport()->installEventFilter(this);
    menuBar()->setObjectName(QStringLiteral("menuBar"));
    menuBar()->installEventFilter(this);
    App().frame = this;
    createMenus();
    setFrameMenu(resources::kMenuInit);
    createAccelerators();
    createStatusBar();
    updateRecentFiles();
    connect(mdi_, &QMdiArea::subWindowActivated, this, &FrameWindow::subWindowActivated);
    if (App().shellLibrary) {
        acceptDroppedFiles(true);
    }
    resize(800, 600);
}

namespace {

// The status bar shows a long task's progress, painted at once, since the
// task holds the loop until it ends.
class StatusBarProgress : public TaskProgress {
  public:
    StatusBarProgress(QStatusBar* bar, QLabel* label, QProgressBar* progress)
        : bar_(bar), label_(label), progress_(progress) {}
    void begin(const std::string& what, std::uint64_t total) override {
        label_->setText(platform::qt::FromAnsi(what));
        progress_->setRange(0, 1000);
        total_ = total;
        progress_->setValue(0);
        label_->show();
        progress_->show();
        bar_->repaint();
    }
    // Scales to the bar's 0 to 1000, since a 64-bit total may not fit its int range: 500 done of
    // 2000 gives 500 * 1000 / 2000 = 250, a quarter. Work beyond the total stays at 1000, and a
    // total of 0 leaves the bar at 0 instead of dividing by it.
    void step(std::uint64_t done) override {
        if (total_ > 0) {
            progress_->setValue(
                static_cast<int>(std::min<std::uint64_t>(done, total_) * 1000 / total_));
        }
        bar_->repaint();
    }
    void end() override {
        label_->clear();
        label_->hide();
        progress_->hide();
        bar_->repaint();
    }

  private:
    QStatusBar* bar_;
    QLabel* label_;
    QProgressBar* progress_;
    std::uint64_t total_ = 0;
};

}  // namespace

// The labels and the bar must exist before updateStatus writes to them, which is why it comes
// last.
void FrameWindow::createStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    countsLabel_ = new QLabel(bar);
    countsLabel_->setObjectName(QStringLiteral("statusCounts"));
    selectionLabel_ = new QLabel(bar);
    selectionLabel_->setObjectName(QStringLiteral("statusSelection"));
    taskLabel_ = new QLabel(bar);
    taskLabel_->setObjectName(QStringLiteral("statusTask"));
    taskBar_ = new QProgressBar(bar);
    taskBar_->setObjectName(QStringLiteral("statusProgress"));
    taskBar_->setMaximumWidth(200);
    taskBar_->setTextVisible(false);
    bar->addWidget(countsLabel_);
    // The stretch factor gives this label the width that the others leave free.
    bar->addWidget(selectionLabel_, 1);
    // Permanent widgets stay in sight while showNote's message covers the counts and the
    // selection.
    bar->addPermanentWidget(taskLabel_);
    bar->addPermanentWidget(taskBar_);
    taskLabel_->hide();
    taskBar_->hide();
    progress_ = std::make_unique<StatusBarProgress>(bar, taskLabel_, taskBar_);
    // The frame keeps the ownership; the destructor has to withdraw this pointer before progress_
    // goes.
    SetProgress(progress_.get());
    updateStatus();
}

void FrameWindow::updateStatus() {
    CatalogueWindow* w = activeCatalogueWindow();
    if (!w) {
        countsLabel_->setText(Text(resources::kTextStatusNoCatalogue));
        selectionLabel_->clear();
        return;
    }
    store::Catalogue& files = w->catalogue().files();
    auto count = [&files](store::RecordKind kind) {
        // A negative value is shown as 0; cast directly, -1 would turn into 4294967295.
        const std::int32_t n = files.recordCount(kind).value;
        return n > 0 ? static_cast<std::uint32_t>(n) : 0u;
    };
    const CatalogueCounts counts{count(store::RecordKind::Article),
                                 count(store::RecordKind::Keyword),
                                 count(store::RecordKind::Location)};
    countsLabel_->setText(platform::qt::FromAnsi(CountsText(counts)));
    selectionLabel_->setText(
        platform::qt::FromAnsi(WindowStatusText(w->windowStatus(), counts.articles)));
}

void FrameWindow::showNote(const QString& text) {
    statusBar()->showMessage(text, kNoteMs);
}

QString FrameWindow::statusNote() const {
    return statusBar()->currentMessage();
}

QString FrameWindow::statusCounts() const {
    return countsLabel_->text();
}

QString FrameWindow::statusSelection() const {
    return selectionLabel_->text();
}

// Visibility is asked relative to the status bar, so a running task is reported even while the
// frame itself is not on the screen.
QString FrameWindow::statusTask() const {
    return taskLabel_->isVisibleTo(statusBar()) ? taskLabel_->text() : QString();
}

// The bar counts in thousandths, so 250 gives 25 percent; -1 means that no task is shown.
int FrameWindow::statusTaskPercent() const {
    return taskBar_->isVisibleTo(statusBar()) ? taskBar_->value() / 10 : -1;
}

FrameWindow::~FrameWindow() {
    // Withdrawn only if it is still the registered one, so that a progress display set by someone
    // else stays.
    if (&Progress() == progress_.get()) {
        SetProgress(nullptr);
    }
    // The catalogues go before the frame: they own the windows in its
    // workspace.
    if (HasApp()) {
        App().closeAll();
        if (App().frame == this) {
            App().frame = nullptr;
        }
    }
}

// Builds the popups of every menu bar up front, each bar with its own actions for the same command
// ids. menus_ is keyed by the address of the resource, so look-ups need the very objects in
// kMenus, not copies.
void FrameWindow::createMenus() {
    for (const resources::Menu* menu : resources::kMenus) {
        BuiltMenu built;
        int index = 0;
        for (const resources::MenuPopup& popup : menu->popups) {
            auto* m = new QMenu(platform::qt::FromAnsi(popup.title), this);
            m->setObjectName(MenuObjectName(*menu, popup.title));
            // For F1 on an open menu, which eventFilter handles.
            m->installEventFilter(this);
            for (const resources::MenuItem& item : popup.items) {
                if (item.IsSeparator()) {
                    m->addSeparator();
                    continue;
                }
                QAction* a = m->addAction(platform::qt::FromAnsi(item.text));
                a->setObjectName(QStringLiteral("action%1").arg(item.id));
                a->setEnabled((item.flags & resources::kMenuGrayed) == 0);
                // An item with either flag gets a check mark column; the others become checkable
                // only if a window's state asks for it in updateMenus.
                if (item.flags & (resources::kMenuCheckable | resources::kMenuChecked)) {
                    a->setCheckable(true);
                    a->setChecked((item.flags & resources::kMenuChecked) != 0);
                }
                const int id = item.id;
                connect(a, &QAction::triggered, this, [this, id] { command(id); });
                built.actions.emplace(id, a);
            }
            // Window titles may change while the menu is closed, so its list is made again just
            // before it opens.
            if (index == menu->windowPopup) {
                connect(m, &QMenu::aboutToShow, this, &FrameWindow::updateWindowList);
            }
            built.popups.push_back(m);
            ++index;
        }
        menus_.emplace(menu, std::move(built));
    }
    applyFrameCommands();
}

namespace {

// The frame's commands that other modules carry out.
constexpr int kModuleCommands[] = {resources::kCmdPageSetup, resources::kCmdPrint,
                                   resources::kCmdPrintPreview, resources::kCmdMagazineRuns,
                                   resources::kCmdShowRun};

// Whether a command is one of them with no module to carry it out.
bool Uncarried(int id) {
    // True only for an id in kModuleCommands that has no handler; commands outside the list are
    // never held back here.
    return std::find(std::begin(kModuleCommands), std::end(kModuleCommands), id) !=
               std::end(kModuleCommands) &&
           FrameHandlers().count(id) == 0;
}

}  // namespace

// Sets these commands in all menu bars, not just the one shown. It also enables those with a
// handler, so a window's own state has to be applied after it, as updateMenus does.
void FrameWindow::applyFrameCommands() {
    // Page Setup, Print, Print Preview and the magazine runs stay grayed
    // until a module carries them (Show Run then follows the location
    // window's selection).
    for (const resources::Menu* menu : resources::kMenus) {
        for (int id : kModuleCommands) {
            if (QAction* a = menuAction(*menu, id)) {
                a->setEnabled(!Uncarried(id));
            }
        }
    }
}

void FrameWindow::updateAccelerators() {
    // A key whose item is grayed in the menu shown is no accelerator: it
    // goes on to the window that has the focus (Delete, grayed as Clear,
    // reaches the list window's keyboard cursor).
    for (const auto& [id, shortcut] : accelerators_) {
        // A command that the shown menu does not have keeps its key enabled.
        QAction* a = current_ ? menuAction(*current_, id) : nullptr;
        shortcut->setEnabled(!a || a->isEnabled());
    }
}

// Each step builds on the one before: the module commands get their basic state, the active
// window's state goes over it, nameUndoSteps reads whether Undo and Redo ended up enabled, and the
// shortcuts copy the final result.
void FrameWindow::updateMenus() {
    applyFrameCommands();
    updateStatus();
    CatalogueWindow* w = activeCatalogueWindow();
    if (!w) {
        updateAccelerators();
        return;
    }
    const MenuState state = w->menuState(App().programState(&w->catalogue()));
    for (const MenuState::Item& item : state.items()) {
        QAction* a = menuAction(w->menu(), item.id);
        if (!a) {
            continue;
        }
        // An unset enabled or checked value means the window has no say in it, and the action
        // keeps what it had.
        if (item.enabled) {
            // A window cannot enable a module command that nobody carries out.
            a->setEnabled(*item.enabled && !Uncarried(item.id));
        }
        if (item.checked) {
            a->setCheckable(true);
            a->setChecked(*item.checked);
        }
    }
    nameUndoSteps(w);
    updateAccelerators();
}

void FrameWindow::nameUndoSteps(CatalogueWindow* w) {
    // "&Undo Rename Keyword\tCtrl+Z": the step that Undo takes back, or Redo
    // makes again, while it can; the plain text of the menu otherwise.
    const store::History& history = w->catalogue().history();
    const std::pair<int, std::string> steps[] = {{resources::kCmdUndo, history.undoName()},
                                                 {resources::kCmdRedo, history.redoName()}};
    for (const auto& [id, step] : steps) {
        QAction* a = menuAction(w->menu(), id);
        const resources::MenuItem* item = resources::FindMenuItem(w->menu(), id);
        if (!a || !item) {
            continue;
        }
        // Taken from the resource, because the action's own text may still name an earlier step.
        const QString plain = QString::fromLatin1(item->text);
        const qsizetype tab = plain.indexOf(QLatin1Char('\t'));
        // The tab goes along with the key: in "&Undo\tCtrl+Z" it is at 5, and mid(5) gives
        // "\tCtrl+Z", which keeps the key in the menu's shortcut column. A text without a tab adds
        // nothing.
        const QString shortcut = tab < 0 ? QString() : plain.mid(tab);
        a->setText(a->isEnabled() && !step.empty()
                       ? Text(id == resources::kCmdUndo ? resources::kTextUndoNamed
                                                        : resources::kTextRedoNamed,
                              {step}) +
                             shortcut
                       : plain);
    }
}

void FrameWindow::createAccelerators() {
    std::vector<resources::Accelerator> keys(std::begin(resources::kAccelerators),
                                             std::end(resources::kAccelerators));
    keys.insert(keys.end(), std::begin(resources::kStandardShortcuts),
                std::end(resources::kStandardShortcuts));
    for (const resources::Accelerator& acc : keys) {
        auto* shortcut =
            new QShortcut(QKeySequence::fromString(QString::fromLatin1(acc.portableText)), this);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setObjectName(QStringLiteral("accelerator%1").arg(acc.command));
        // Kept as a list of pairs rather than by command, so one command may have several keys.
        accelerators_.push_back({acc.command, shortcut});
        const int id = acc.command;
        connect(shortcut, &QShortcut::activated, this, [this, id] { accelerator(id); });
    }
    // The workspace's own keys: Ctrl+F4 closes the active window (and with it
    // its catalogue), Ctrl+F6 and Ctrl+Shift+F6 go to the next and the
    // previous window, beside Ctrl+Tab and Ctrl+Shift+Tab, which the
    // workspace knows already.
    auto* closeWindow = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4), this);
    closeWindow->setContext(Qt::WindowShortcut);
    closeWindow->setObjectName(QStringLiteral("closeWindowShortcut"));
    connect(closeWindow, &QShortcut::activated, this, [this] {
        // With no window open the key does nothing.
        if (QMdiSubWindow* sw = mdi_->activeSubWindow()) {
            sw->close();
        }
    });
    auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F6), this);
    next->setContext(Qt::WindowShortcut);
    connect(next, &QShortcut::activated, mdi_, &QMdiArea::activateNextSubWindow);
    auto* previous = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6), this);
    previous->setContext(Qt::WindowShortcut);
    connect(previous, &QShortcut::activated, mdi_, &QMdiArea::activatePreviousSubWindow);
}

// Rebuilds the recent entries in every menu bar from the settings. They stand just above Exit with
// a separator after them; an empty list leaves neither entries nor separator.
void FrameWindow::updateRecentFiles() {
    const std::vector<std::string>& recent = AppSettings().recent;
    for (const resources::Menu* menu : resources::kMenus) {
        std::vector<QAction*>& actions = recentActions_[menu];
        for (QAction* a : actions) {
            // Deleting an action also takes it out of its menu.
            delete a;
        }
        actions.clear();
        QMenu* file = popup(*menu, 0);
        QAction* exit = menuAction(*menu, resources::kCmdExit);
        if (!file || !exit || recent.empty()) {
            continue;
        }
        const QFontMetrics metrics(file->font());
        for (std::size_t i = 0; i < recent.size() && i < resources::kRecentCount; ++i) {
            // Limits the path to about 60 average characters and cuts in the middle, so that its
            // start and the file name stay readable.
            QString path = metrics.elidedText(platform::qt::FromPath(recent[i]), Qt::ElideMiddle,
                                              metrics.averageCharWidth() * 60);
            // A single ampersand would become a mnemonic. Doubling comes after the shortening, so
            // that no pair is cut apart and the width is measured on the text as shown.
            path.replace(QLatin1Char('&'), QStringLiteral("&&"));
            // "&1 /home/ann/books.DAT": the path as the file system has it.
            const QString text = Text(resources::kTextRecentEntry, {static_cast<int>(i + 1)}) +
                                 QLatin1Char(' ') + path;
            auto* a = new QAction(text, file);
            // The position is coded in the id; command subtracts kCmdRecentFirst to get it back.
            const int id = resources::kCmdRecentFirst + static_cast<int>(i);
            a->setObjectName(QStringLiteral("action%1").arg(id));
            a->setToolTip(platform::qt::FromPath(recent[i]));
            connect(a, &QAction::triggered, this, [this, id] { command(id); });
            file->insertAction(exit, a);
            actions.push_back(a);
        }
        // The separator is remembered with the entries so that the next rebuild deletes it too.
        actions.push_back(file->insertSeparator(exit));
    }
}

std::vector<QAction*> FrameWindow::recentFileActions() const {
    std::vector<QAction*> list;
    const auto it = recentActions_.find(current_);
    if (it != recentActions_.end()) {
        for (QAction* a : it->second) {
            if (!a->isSeparator()) {
                list.push_back(a);
            }
        }
    }
    return list;
}

// The menu must be one of kMenus, since menus_.at throws for one that createMenus did not build.
void FrameWindow::setFrameMenu(const resources::Menu& menu) {
    if (current_ == &menu) {
        return;
    }
    current_ = &menu;
    // Only empties the bar; the popups belong to the frame and are used again when their menu
    // returns.
    menuBar()->clear();
    for (QMenu* popup : menus_.at(&menu).popups) {
        menuBar()->addMenu(popup);
    }
    // Both depend on current_, so they run after it has changed.
    updateWindowList();
    updateAccelerators();
    menuBar()->update();
}

// Null for an unknown menu or for a command that the menu lacks; callers use this to ask whether
// an item exists.
QAction* FrameWindow::menuAction(const resources::Menu& menu, int id) const {
    const auto it = menus_.find(&menu);
    if (it == menus_.end()) {
        return nullptr;
    }
    const auto action = it->second.actions.find(id);
    return action == it->second.actions.end() ? nullptr : action->second;
}

// An index out of range, a negative one included, gives null, so updateWindowList does nothing
// more for a menu without a window popup.
QMenu* FrameWindow::popup(const resources::Menu& menu, int index) const {
    const auto it = menus_.find(&menu);
    if (it == menus_.end() || index < 0 ||
        static_cast<std::size_t>(index) >= it->second.popups.size()) {
        return nullptr;
    }
    return it->second.popups[static_cast<std::size_t>(index)];
}

void FrameWindow::updateWindowList() {
    for (QAction* a : windowList_) {
        delete a;
    }
    // Emptied before the early return below, so that no pointer to a deleted action stays behind.
    windowList_.clear();
    QMenu* windowPopup = popup(*current_, current_->windowPopup);
    // Creation order is also what command uses to turn an entry's id back into a window; the two
    // must agree.
    const QList<QMdiSubWindow*> windows = mdi_->subWindowList(QMdiArea::CreationOrder);
    if (!windowPopup || windows.isEmpty()) {
        return;
    }
    windowList_.push_back(windowPopup->addSeparator());
    int i = 0;
    for (QMdiSubWindow* sw : windows) {
        const int id = resources::kFirstChildWindowId + i;
        QString text = sw->windowTitle();
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The first nine windows get their digit as mnemonic, "&1" to "&9"; the tenth is plain
        // "10" and its title.
        QAction* a = windowPopup->addAction(i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(text)
                                                  : QStringLiteral("%1 %2").arg(i + 1).arg(text));
        a->setObjectName(QStringLiteral("windowListAction%1").arg(id));
        // Only the active window carries a mark.
        a->setCheckable(sw == mdi_->activeSubWindow());
        a->setChecked(sw == mdi_->activeSubWindow());
        connect(a, &QAction::triggered, this, [this, id] { command(id); });
        windowList_.push_back(a);
        ++i;
    }
}

// Builds the list anew so that it matches the open windows. Actions returned by an earlier call
// are deleted by this and must not be kept.
std::vector<QAction*> FrameWindow::windowListActions() const {
    const_cast<FrameWindow*>(this)->updateWindowList();
    std::vector<QAction*> list;
    for (QAction* a : windowList_) {
        if (!a->isSeparator()) {
            list.push_back(a);
        }
    }
    return list;
}

CatalogueWindow* FrameWindow::activeCatalogueWindow() const {
    return CatalogueWindowOf(mdi_->activeSubWindow());
}

std::vector<CatalogueWindow*> FrameWindow::catalogueWindows() const {
    std::vector<CatalogueWindow*> list;
    const QList<QMdiSubWindow*> windows = mdi_->subWindowList(QMdiArea::ActivationHistoryOrder);
    // The history ends with the window activated last; walking it backwards puts the active window
    // first.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (CatalogueWindow* w = CatalogueWindowOf(*it)) {
            list.push_back(w);
        }
    }
    return list;
}

void FrameWindow::accelerator(int id) {
    // As with the menu, a grayed item's key does nothing.
    if (QAction* a = menuAction(*current_, id); a && !a->isEnabled()) {
        return;
    }
    command(id);
}

// Takes ids from menus, shortcuts and the window list. Recent files are sorted out first, then
// help mode may turn the command into its topic, and only then is it carried out. Each way out
// emits commandDone once, so a listener can count on it for help topics as well.
void FrameWindow::command(int id) {
    const int recent = id - resources::kCmdRecentFirst;
    const bool isRecent = recent >= 0 && recent < resources::kRecentCount;
    if (HelpMode() && isRecent) {
        SetHelpMode(false);
        ShowHelpContext(resources::kHelpOpen);  // a recent catalogue opens as Open does
        emit commandDone(id);
        return;
    }
    if (isRecent) {
        // The menu may offer an entry that the settings no longer have; it then does nothing.
        if (static_cast<std::size_t>(recent) < AppSettings().recent.size()) {
            // A copy: opening the catalogue rewrites the list.
            const std::string path = AppSettings().recent[static_cast<std::size_t>(recent)];
            OpenDatabase(false, path, -1);
        }
        updateMenus();
        emit commandDone(id);
        return;
    }
    if (HelpMode()) {
        // In help mode a command with a topic shows it and does not run. One without a topic,
        // context 0, runs as usual and leaves help mode on.
        if (const int context = resources::FindCommandHelp(resources::kFrameCommandHelp, id)) {
            SetHelpMode(false);
            ShowHelpContext(context);
            emit commandDone(id);
            return;
        }
    }
    switch (id) {
        case resources::kCmdNew:
            OpenDatabase(true, std::string(), -1);
            break;
        case resources::kCmdOpen:
            OpenDatabase(false, std::string(), -1);
            break;
        case resources::kCmdClose:
            closeActiveCatalogue();
            break;
        case resources::kCmdPageSetup:
        case resources::kCmdPrint:
        case resources::kCmdPrintPreview:
        case resources::kCmdMagazineRuns:
        case resources::kCmdShowRun:
            // An accelerator may send the command although no module has registered for it; then
            // nothing happens.
            if (const auto it = FrameHandlers().find(id); it != FrameHandlers().end()) {
                it->second();
            }
            break;
        case resources::kCmdExit:
            // Leads to closeEvent, which calls command again for Close All, so this function must
            // bear being entered a second time.
            close();
            break;
        case resources::kCmdGetInfo:
            getInfo();
            break;
        case resources::kCmdPreferences:
            RunPreferencesDialog(this);
            break;
        case resources::kCmdUndo:
        case resources::kCmdRedo:
            // The active window's catalogue takes its newest step back or
            // makes the last one undone again.
            if (CatalogueWindow* w = activeCatalogueWindow()) {
                id == resources::kCmdUndo ? w->catalogue().undo() : w->catalogue().redo();
            }
            break;
        case resources::kCmdTile:
            mdi_->tileSubWindows();
            break;
        case resources::kCmdCascade:
            mdi_->cascadeSubWindows();
            break;
        case resources::kCmdArrangeIcons:
            ArrangeIcons(mdi_);
            break;
        case resources::kCmdCloseAll:
            closeAllCatalogues();
            break;
        case resources::kCmdHelpContents:
            ShowHelpContents();
            break;
        case resources::kCmdHelpKeyboard:
            ShowHelpContext(resources::kHelpKeyboard);
            break;
        case resources::kCmdHelpCommands:
            ShowHelpContext(resources::kHelpCommands);
            break;
        case resources::kCmdHelpProcedures:
            ShowHelpContext(resources::kHelpProcedures);
            break;
        case resources::kCmdHelpOnHelp:
            WinHelp(HelpCommand::HelpOnHelp);
            break;
        case resources::kCmdAbout:
            RunAboutDialog(this);
            break;
        default: {
            // Everything else goes unchanged to the active window, and a
            // window-list entry then activates its window.
            if (QPointer<CatalogueWindow> w = activeCatalogueWindow()) {
                const bool handled = w->command(id);
                if (w) {
                    emit w->commandReceived(id, handled);
                }
            }
            const int index = id - resources::kFirstChildWindowId;
            // Read after the window's own handling, which may have opened or closed windows. With
            // the first id plus 2 the third window created is activated; ids outside the range
            // fall through.
            const QList<QMdiSubWindow*> windows = mdi_->subWindowList(QMdiArea::CreationOrder);
            if (index >= 0 && index < windows.size()) {
                QMdiSubWindow* sw = windows.at(index);
                if (sw->isMinimized()) {
                    sw->showNormal();
                }
                mdi_->setActiveSubWindow(sw);
            }
            break;
        }
    }
    // Every command may have changed what the menu offers.
    updateMenus();
    emit commandDone(id);
}

void FrameWindow::getInfo() {
    if (CatalogueWindow* w = activeCatalogueWindow()) {
        RunGetInfoDialog(this, w->catalogue());
    }
}

void FrameWindow::closeActiveCatalogue() {
    CatalogueWindow* active = activeCatalogueWindow();
    if (!active) {
        return;
    }
    OpenCatalogue& catalogue = active->catalogue();
    // A refusal ends here, before anything has been taken down.
    if (!catalogue.mayClose()) {
        return;
    }
    // Its dialogs, its windows and then its files go.
    App().close(catalogue);
    // The catalogue is gone by now, so neither the reference nor active may be used below.
    RetitleCatalogues();
    windowsDestroyed();
}

// Does nothing while a window is left; only an empty workspace goes back to the initial menu.
void FrameWindow::windowsDestroyed() {
    if (!mdi_->subWindowList().isEmpty()) {
        return;
    }
    setFrameMenu(resources::kMenuInit);
    // The keys go to the workspace again, so that F1 and Shift+F1 work.
    mdi_->setFocus(Qt::OtherFocusReason);
}

void FrameWindow::closeAllCatalogues() {
    // One Close per catalogue, each with one of that catalogue's windows
    // active, so that a catalogue that refuses does not keep the others open.
    // The catalogues are taken from the top of the stacking order down.
    std::vector<int> order;
    // Collects slot numbers, since pointers could not outlast the closing. Several windows may
    // share a catalogue: slots 2, 0, 2, 1 give the order 2, 0, 1, so each is asked once.
    for (CatalogueWindow* w : catalogueWindows()) {
        const int slot = w->catalogue().slot();
        if (std::find(order.begin(), order.end(), slot) == order.end()) {
            order.push_back(slot);
        }
    }
    for (int slot : order) {
        // Looked up afresh, because closing an earlier catalogue may have changed what is open.
        OpenCatalogue* catalogue = App().catalogue(slot);
        CatalogueWindow* article = catalogue ? catalogue->window(WindowKind::Article) : nullptr;
        if (!article || !article->subWindow()) {
            continue;
        }
        // closeActiveCatalogue works on whichever window is active, so the right one has to be
        // brought up first.
        mdi_->setActiveSubWindow(article->subWindow());
        closeActiveCatalogue();
    }
}

// The placement is saved first, while the windows are still there. Any window left afterwards
// means that a catalogue refused, and the frame must stay open.
bool FrameWindow::prepareToClose() {
    SaveWindowPlacement();
    command(resources::kCmdCloseAll);
    return mdi_->subWindowList().isEmpty();
}

void FrameWindow::closeEvent(QCloseEvent* event) {
    if (!prepareToClose()) {
        event->ignore();
        return;
    }
    event->accept();
    // Set only when no catalogue can refuse any more. Until then TryToEnd, which asks
    // closedForGood, goes on trying.
    closedForGood_ = true;
    WinHelp(HelpCommand::Quit);
    if (App().shellLibrary) {
        // Undoes the registration made in the constructor, under the same condition.
        acceptDroppedFiles(false);
    }
    emit closedForGoodSignal();
}

void FrameWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        store::ActivateCtreeGlobals();
    }
    QMainWindow::changeEvent(event);
}

// Moves the active state from one catalogue window to the next, the old one being told before the
// new one. Without a next window the initial menu comes back.
void FrameWindow::subWindowActivated(QMdiSubWindow* window) {
    CatalogueWindow* next = CatalogueWindowOf(window);
    // The signal may come again for the same window; going on would switch it off and on.
    if (active_ == next) {
        return;
    }
    if (active_) {
        active_->activate(false);
        // The menu of a window that is no longer active keeps no marks of
        // its own: the next window of that kind sets its own.
        const MenuState state = active_->menuState(App().programState(&active_->catalogue()));
        for (const MenuState::Item& item : state.items()) {
            if (item.checked) {
                if (QAction* a = menuAction(active_->menu(), item.id)) {
                    a->setChecked(false);
                }
            }
        }
    }
    active_ = next;
    if (next) {
        next->activate(true);
        updateMenus();
    } else {
        setFrameMenu(resources::kMenuInit);
        updateStatus();
    }
    // The mark in the window list follows the active window, so the list is rebuilt in either
    // case.
    updateWindowList();
}

void FrameWindow::acceptDroppedFiles(bool accept) {
    // A module may lack this entry point; drops are then simply not registered.
    if (Drop().dragAcceptFiles) {
        Drop().dragAcceptFiles(mdi_->viewport(), accept ? 1 : 0);
    }
}

// Copies all names out of the drop, releases it and only then opens the catalogues, so the drop is
// not held while opening takes its time or shows dialogs.
void FrameWindow::dropFiles(void* drop) {
    const DropModule& module = Drop();
    if (!module.dragQueryFile || !module.dragFinish) {
        return;
    }
    std::vector<std::string> names;
    // With this index the call returns the number of files instead of a name.
    const unsigned count = module.dragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0);
    for (unsigned i = 0; i < count; ++i) {
        const unsigned length = module.dragQueryFile(drop, i, nullptr, 0);
        // The length leaves out the closing zero, for which the buffer needs one more byte: a name
        // of 11 bytes gets 12, and resize cuts it back to 11.
        std::string name(length + 1, '\0');
        module.dragQueryFile(drop, i, name.data(), length + 1);
        name.resize(length);
        // The module hands over the file system's names as they are.
        names.push_back(name);
    }
    module.dragFinish(drop);
    for (const std::string& name : names) {
        OpenDatabase(false, name, -1);
    }
}

// Tells which part of a workspace window a point lies on. The content is tested first; otherwise a
// title bar option is filled in by hand so that the style can say which button or area was hit.
HitTest SubWindowHitTest(QMdiSubWindow* window, const QPoint& pos) {
    if (QWidget* content = window->widget(); content && content->geometry().contains(pos)) {
        return HitTest::Client;
    }
    QStyleOptionTitleBar option;
    option.initFrom(window);
    option.text = window->windowTitle();
    option.titleBarFlags = window->windowFlags();
    // The style needs the state to know which buttons the title bar has, such as restore in place
    // of maximize.
    option.titleBarState = static_cast<int>(window->windowState());
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    QStyle* style = window->style();
    // A normal window has a 4 pixel border, a minimized one none. With a title height of 24 and a
    // width of 300, the normal title area starts at (4, 4) and is 292 by 20; minimized it starts
    // at (0, 0) and is 300 by 24.
    const int border = window->isMinimized() ? 0 : 4;
    int height = style->pixelMetric(QStyle::PM_TitleBarHeight, &option, window);
    height -= window->isMinimized() ? 2 * border : border;
    option.rect = QRect(border, border, window->width() - 2 * border, height);
    if (!option.rect.contains(pos)) {
        // Beside the title and the content but still inside the window is the border.
        return window->rect().contains(pos) ? HitTest::Border : HitTest::Nowhere;
    }
    switch (style->hitTestComplexControl(QStyle::CC_TitleBar, &option, pos, window)) {
        case QStyle::SC_TitleBarSysMenu:
            return HitTest::SystemMenu;
        case QStyle::SC_TitleBarMinButton:
            return HitTest::MinButton;
        case QStyle::SC_TitleBarMaxButton:
        case QStyle::SC_TitleBarNormalButton:
            return HitTest::MaxButton;
        case QStyle::SC_TitleBarCloseButton:
            return HitTest::Menu;  // no part of its own: see helpClickOnSubWindow
        default:
            return HitTest::Caption;
    }
}

// Returns true when the press is used up. A press on the content or outside the window is left
// alone.
bool FrameWindow::helpClickOnSubWindow(QMdiSubWindow* window, QMouseEvent* event) {
    CatalogueWindow* w = CatalogueWindowOf(window);
    if (!w) {
        return false;
    }
    const HitTest hit = SubWindowHitTest(window, event->position().toPoint());
    if (hit == HitTest::Client || hit == HitTest::Nowhere) {
        return false;
    }
    if (hit == HitTest::Menu) {
        // The close button: its topic is the system menu's, whose Close it
        // stands for; asking for help does not close the catalogue.
        if (HelpMode()) {
            SetHelpMode(false);
            ShowHelpContext(resources::kHelpSystemMenu);
            return true;
        }
        // Outside help mode the close button works as usual.
        return false;
    }
    w->ncPress(hit);
    // The press goes on: a caption press still starts a move.
    return false;
}

// Sorts events by the watched object, menus first. Returning true swallows the event, false lets
// the object handle it as well, so only events fully dealt with here return true.
bool FrameWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (auto* menu = qobject_cast<QMenu*>(watched)) {
        if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
            // F1 on an open menu: the highlighted command shows its topic.
            SetHelpMode(true);
            // Read before the menu closes, which would lose the highlighted item. The guarded
            // pointer covers an action deleted before the timer fires.
            QPointer<QAction> chosen = menu->activeAction();
            menuBar()->setActiveAction(nullptr);
            menu->close();
            // Waits for the next pass of the event loop, when the menu is down. The trigger
            // reaches command with help mode on, which shows the topic instead of running the
            // command.
            QTimer::singleShot(0, this, [chosen] {
                if (chosen && chosen->isEnabled() && !chosen->menu()) {
                    chosen->trigger();
                }
            });
            return true;
        }
        return false;
    }
    // The menu bar and the widgets on it: the controls of a maximized window
    // stand in the menu bar, and in help mode a press on them is one on the
    // menu bar.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (watched == menuBar() || (widget && widget->parentWidget() == menuBar())) {
        if (type == QEvent::ChildAdded && watched == menuBar()) {
            // The child may not be fully built when this event comes, so only its being a widget
            // is asked.
            if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType()) {
                child->installEventFilter(this);
            }
            return false;
        }
        if (type == QEvent::MouseButtonPress && HelpMode()) {
            SetHelpMode(false);
            ShowHelpContext(resources::kHelpMenuBar);
            return true;
        }
        return false;
    }
    if (watched == mdi_->viewport()) {
        if (type == platform::qt::kDropFilesEvent) {
            if (App().shellLibrary) {
                dropFiles(static_cast<platform::qt::DropFilesEvent*>(event)->drop());
            }
            // The drop event is used up even when no shell library is there to read it.
            return true;
        }
        if (type == QEvent::MouseButtonPress && HelpMode()) {
            SetHelpMode(false);
            ShowHelpContext(resources::kHelpWorkspace);
            return true;
        }
        return false;
    }
    if (watched == mdi_) {
        if (type == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_F1) {
                if (key->modifiers() & Qt::ShiftModifier) {
                    SetHelpMode(true);
                } else {
                    ShowHelpContents();
                }
                return true;
            }
            // Outside help mode Esc goes on to the workspace.
            if (key->key() == Qt::Key_Escape && HelpMode()) {
                SetHelpMode(false);
                return true;
            }
        }
        return false;
    }
    if (auto* sw = qobject_cast<QMdiSubWindow*>(watched)) {
        if (type == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            return helpClickOnSubWindow(sw, static_cast<QMouseEvent*>(event));
        }
        // Otherwise the second click on a title bar would maximize or restore the window while
        // help is being asked for.
        if (type == QEvent::MouseButtonDblClick && HelpMode()) {
            return true;
        }
    }
    return false;
}

}  // namespace shell
