/*
 * Gives the list windows of a catalogue their common body: a client area that paints and takes
 * input, two scroll bars, a size box and the link to the frame's menus. Mouse, key and wheel
 * events arrive at the client area and are passed to the window's handlers; the scroll bars'
 * signals are turned into scroll codes and all go through dispatchScroll. The bars do not decide
 * where the view goes: the window does, and sets them back through setScrollRange and
 * setScrollPos. Help mode is checked along the way, so that a press can show help instead of
 * acting. The functions at the end create windows through one registered factory per kind and take
 * them down again.
 */
#include "shell/CatalogueWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScrollBar>
#include <QSizeGrip>
#include <QTimer>
#include <QWheelEvent>
#include <cstdlib>
#include <utility>

#include "platform/Assert.h"

#include "platform/qt/Cp1252Text.h"
#include "platform/qt/FocusReturn.h"
#include "resources/CommandIds.h"
#include "resources/HelpContexts.h"
#include "resources/Menus.h"
#include "shell/Application.h"
#include "shell/Frame.h"
#include "shell/Help.h"
#include "shell/Icons.h"
#include "shell/OpenCatalogue.h"
#include "shell/Texts.h"

namespace shell {

// The client area: paints and takes the mouse and the keys for its window.
class ClientArea : public QWidget {
  public:
    explicit ClientArea(CatalogueWindow* window) : QWidget(window), window_(window) {
        setObjectName(QStringLiteral("clientArea"));
        // Qt does not clear the background before a paint, so paintClient has to fill the whole
        // exposed rectangle or old pixels stay on the screen.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
        setAutoFillBackground(false);
        // While a menu holds the keys the window still counts as focused, so
        // its selection stays drawn; once the focus goes elsewhere (the
        // dialog of the command chosen) it is drawn without.
        focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this] {
            if (menuHolds_)
                update();
        });
    }
    // The focus moves while QWidget's destructor takes the children away.
    ~ClientArea() override { disconnect(focusWatch_); }

    // Whether the window has the keys, or a menu opened from it has them.
    bool keysHere() const {
        if (hasFocus())
            return true;
        // menuHolds_ remains true after the menu has closed, until the focus returns or moves on.
        // The flag alone is therefore not enough: a popup must be open or the menu bar must have
        // the focus at this moment.
        return menuHolds_ && (QApplication::activePopupWidget() != nullptr ||
                              qobject_cast<QMenuBar*>(QApplication::focusWidget()) != nullptr);
    }

  protected:
    void focusInEvent(QFocusEvent* event) override {
        menuHolds_ = false;
        QWidget::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override {
        // Alt or F10 gives the menu bar the focus, a popup takes the keys.
        menuHolds_ =
            event->reason() == Qt::MenuBarFocusReason || event->reason() == Qt::PopupFocusReason;
        QWidget::focusOutEvent(event);
    }
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        window_->paintClient(painter, event->rect());
    }
    void resizeEvent(QResizeEvent*) override { window_->sizeClient(size()); }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            window_->clientPress(event->position().toPoint(), event->modifiers());
            NotifyListChanged(window_);
        }
    }
    // The right button (a window may take the event before, with a filter).
    void contextMenuEvent(QContextMenuEvent* event) override {
        // In help mode the right button opens no menu and leaves the mode as it is.
        if (!HelpMode()) {
            window_->clientContextPress(event->pos());
        }
    }
    void wheelEvent(QWheelEvent* event) override {
        window_->wheel(event->angleDelta(), event->pixelDelta());
        event->accept();
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) {
            return;
        }
        if (window_->kind() == WindowKind::Article) {
            window_->clientDoubleClick(event->position().toPoint(), event->modifiers());
        } else {
            // Only the article window's class takes double clicks; elsewhere
            // the second click is one more single click.
            window_->clientPress(event->position().toPoint(), event->modifiers());
        }
    }
    void keyPressEvent(QKeyEvent* event) override {
        const QString text = event->text();
        // Typed text is offered to textTyped first, and a key it refuses goes on to keyDown. A
        // plain "a" takes that path; Ctrl+A is not counted as printable and goes to keyDown
        // directly. Space is printable, so it too reaches keyDown only when textTyped returns
        // false.
        const bool printable =
            !text.isEmpty() && text.at(0).isPrint() &&
            !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (!(printable && window_->textTyped(text))) {
            window_->keyDown(event->key(), event->modifiers());
        }
        NotifyListChanged(window_);
    }
    // Tab and Shift+Tab stay with the window's keys instead of moving the
    // focus out of the list.
    bool focusNextPrevChild(bool) override { return false; }

  private:
    CatalogueWindow* window_;
    bool menuHolds_ = false;
    // Kept for the destructor. The automatic disconnect happens in QObject's destructor, after
    // this class's members are gone, and the lambda reads menuHolds_.
    QMetaObject::Connection focusWatch_;
};

// The size box in the corner between the two scroll bars.
class SizeBox : public QSizeGrip {
  public:
    explicit SizeBox(CatalogueWindow* window) : QSizeGrip(window), window_(window) {
        setObjectName(QStringLiteral("sizeBox"));
    }

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        // The window hears of the press first, and may call startCornerDrag while it handles it.
        // Only then does the grip get the event; otherwise QSizeGrip never sees the press and no
        // resizing starts.
        window_->ncPress(HitTest::SizeBox);
        if (window_->takeCornerDrag()) {
            QSizeGrip::mousePressEvent(event);
        }
    }
    // The grip's own double click handling is left out; the window alone decides what happens.
    void mouseDoubleClickEvent(QMouseEvent*) override { window_->ncDoubleClick(HitTest::SizeBox); }

  private:
    CatalogueWindow* window_;
};

namespace {

// Presses on the scroll bars in help mode show the bar's help and do not
// scroll.
class ScrollBarHelpFilter : public QObject {
  public:
    ScrollBarHelpFilter(CatalogueWindow* window, ScrollBar bar)
        : QObject(window), window_(window), bar_(bar) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress && HelpMode()) {
            // The code does not depend on which part of the bar was pressed: arrow, trough and
            // thumb all send LineDown with thumb 0. Returning true keeps the press from the bar,
            // so its slider never goes down.
            window_->dispatchScroll(bar_, ScrollCode::LineDown, 0);
            return true;
        }
        // The second press of a double click comes as an event type of its own. It is swallowed
        // without a further call for help.
        if (event->type() == QEvent::MouseButtonDblClick && HelpMode()) {
            return true;
        }
        return false;
    }

  private:
    CatalogueWindow* window_;
    ScrollBar bar_;
};

WindowFactory& Factory(WindowKind kind) {
    // One entry per kind, indexed by the enum's value, so the kinds must be numbered 0 to 2. The
    // entry is handed out by reference because SetWindowFactory writes through it.
    static WindowFactory factories[3];
    return factories[static_cast<int>(kind)];
}

const resources::Menu& MenuOfKind(WindowKind kind) {
    switch (kind) {
        case WindowKind::Article:
            return resources::kMenuArticle;
        case WindowKind::Location:
            return resources::kMenuLocation;
        case WindowKind::Keyword:
            return resources::kMenuKeyword;
    }
    // Reached only with a value outside the enum; it gives the menu that is also shown when no
    // list window is active.
    return resources::kMenuInit;
}

}  // namespace

CatalogueWindow::CatalogueWindow(WindowKind kind, OpenCatalogue& catalogue)
    : kind_(kind), catalogue_(catalogue) {
    InstallListAccessibility();
    // Closing does not delete the window; DestroyCatalogueWindow does that, together with the sub
    // window around it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    client_ = new ClientArea(this);
    vBar_ = new QScrollBar(Qt::Vertical, this);
    vBar_->setObjectName(QStringLiteral("verticalScrollBar"));
    hBar_ = new QScrollBar(Qt::Horizontal, this);
    hBar_->setObjectName(QStringLiteral("horizontalScrollBar"));
    sizeBox_ = new SizeBox(this);
    for (QScrollBar* bar : {vBar_, hBar_}) {
        bar->setRange(0, 0);
        bar->setTracking(false);
        bar->setFocusPolicy(Qt::NoFocus);
        bar->hide();
    }
    vBar_->setPageStep(10);
    // The filters are children of the window and are deleted with it, so no pointer to them is
    // kept.
    vBar_->installEventFilter(new ScrollBarHelpFilter(this, ScrollBar::Vertical));
    hBar_->installEventFilter(new ScrollBarHelpFilter(this, ScrollBar::Horizontal));
    connect(vBar_, &QScrollBar::actionTriggered, this,
            [this](int action) { onScrollAction(ScrollBar::Vertical, action); });
    connect(hBar_, &QScrollBar::actionTriggered, this,
            [this](int action) { onScrollAction(ScrollBar::Horizontal, action); });
    // The view follows the vertical thumb while it is dragged (the thumb
    // follows the mouse until it is released); the bars do not track, so the
    // moves come as sliderMoved. Sideways the view moves on the drop.
    connect(vBar_, &QScrollBar::sliderMoved, this,
            [this](int position) { trackThumb(ScrollBar::Vertical, position); });
    connect(vBar_, &QScrollBar::sliderReleased, this, [this] {
        // Qt no longer counts the slider as down when it sends sliderReleased, so a setScrollPos
        // called from this dispatch takes effect again.
        dispatchScroll(ScrollBar::Vertical, ScrollCode::ThumbPosition, vBar_->sliderPosition());
    });
    connect(hBar_, &QScrollBar::sliderReleased, this, [this] {
        dispatchScroll(ScrollBar::Horizontal, ScrollCode::ThumbPosition, hBar_->sliderPosition());
    });

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Row 0 holds a kind's bar above the list (setTopBar), empty otherwise.
    layout->addWidget(client_, 1, 0);
    layout->addWidget(vBar_, 1, 1);
    layout->addWidget(hBar_, 2, 0);
    layout->addWidget(sizeBox_, 2, 1);
    updateSizeBox();
    // Focus given to the window itself lands on the client area, where the key events are handled.
    setFocusProxy(client_);
    setMinimumSize(120, 80);
    setWindowIcon(ShellIcon(kind == WindowKind::Article    ? IconName::Article
                            : kind == WindowKind::Location ? IconName::Location
                                                           : IconName::Keyword));
}

QSize CatalogueWindow::sizeHint() const {
    // A new or cascaded window takes about two thirds of the workspace.
    if (HasApp() && App().frame) {
        const QSize space = App().frame->mdiArea()->viewport()->size();
        // A workspace of 900 by 600 gives 600 by 400. One of 300 by 200 would give 200 by 133,
        // which the lower limits raise to 240 by 160.
        return QSize(std::max(space.width() * 2 / 3, 240), std::max(space.height() * 2 / 3, 160));
    }
    return QSize(360, 240);
}

CatalogueWindow::~CatalogueWindow() = default;

const resources::Menu& CatalogueWindow::menu() const {
    return MenuOfKind(kind_);
}

QMdiSubWindow* CatalogueWindow::subWindow() const {
    // Null when the parent is not an MDI sub window, for example while the window has no parent
    // yet. Callers have to test for it.
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

QWidget* CatalogueWindow::clientArea() const {
    return client_;
}

bool CatalogueWindow::command(int id) {
    Q_UNUSED(id);
    return false;
}

MenuState CatalogueWindow::menuState(const ProgramState&) const {
    return {};
}

void CatalogueWindow::setTopBar(QWidget* bar) {
    // The cast relies on the grid the constructor installed; giving the window another kind of
    // layout would break it. The bar spans both columns, so it also covers the width of the
    // vertical scroll bar.
    auto* grid = static_cast<QGridLayout*>(layout());
    grid->addWidget(bar, 0, 0, 1, 2);
    // The client area takes the room the bar spans, also while the
    // scroll bars are hidden.
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(1, 1);
}

WindowStatus CatalogueWindow::windowStatus() const {
    return {};
}

QString CatalogueWindow::accessibleListName() const {
    return windowTitle();
}

std::vector<AccessibleRow> CatalogueWindow::accessibleRows() const {
    return {};
}

QString CatalogueWindow::accessibleName(resources::StringId id) const {
    // The title is "<name> - <kind>": the name is what comes before the last
    // " - ".
    QString name = windowTitle();
    const qsizetype dash = name.lastIndexOf(QStringLiteral(" - "));
    // Searching from the end keeps dashes inside the name: "A - B - Article" gives "A - B". A
    // title without the separator, or one that starts with it, is used whole.
    if (dash > 0) {
        name.truncate(dash);
    }
    // The argument is itself "%s", which leaves a mark to replace on the next line. The name is
    // thus put in as a QString and does not pass through a byte string, where characters could be
    // lost.
    const QString text = Text(id, {std::string("%s")});
    return QString(text).replace(QStringLiteral("%s"), name);
}

bool CatalogueWindow::queryClose() {
    return !refuseClose_;
}

void CatalogueWindow::catalogueChanged() {}

void CatalogueWindow::noteBeforeChange() {}

void CatalogueWindow::followChange(const store::ChangeOutcome&) {}

void CatalogueWindow::activate(bool active) {
    // The menu changes in both directions: an inactive window gives the menu bar back to
    // kMenuInit. Only an active one takes the focus, and both repaint.
    setFrameMenu(active);
    if (active) {
        takeFocus();
    }
    invalidate(false);
}

std::string CatalogueWindow::placementOptions() const {
    return {};
}

void CatalogueWindow::applyPlacementOptions(const std::string&) {}

std::unique_ptr<ListPrinter> CatalogueWindow::listPrinter(bool) {
    return nullptr;
}

void CatalogueWindow::setFrameMenu(bool active) {
    // There may be an application without a frame; the calls to the frame are then skipped. App()
    // itself still needs an Application to exist.
    if (FrameWindow* frame = App().frame) {
        frame->setFrameMenu(active ? menu() : resources::kMenuInit);
    }
}

void CatalogueWindow::updateMenus() {
    // Only the active window's state stands in the menu bar.
    if (FrameWindow* frame = App().frame; frame && frame->activeCatalogueWindow() == this) {
        frame->updateMenus();
    }
}

void CatalogueWindow::notifyCatalogueChanged() {
    catalogue_.catalogueChanged(this);
}

void CatalogueWindow::showNote(const std::string& text) {
    if (FrameWindow* frame = App().frame) {
        frame->showNote(platform::qt::FromAnsi(text));
    }
}

bool CatalogueWindow::menuItemEnabled(int id) const {
    QAction* a = App().frame ? App().frame->menuAction(menu(), id) : nullptr;
    // An item that has no action reads as disabled, so a caller cannot tell it from one that
    // exists but is greyed.
    return a && a->isEnabled();
}

bool CatalogueWindow::menuItemChecked(int id) const {
    QAction* a = App().frame ? App().frame->menuAction(menu(), id) : nullptr;
    return a && a->isChecked();
}

ScrollRange CatalogueWindow::scrollRange(ScrollBar bar) const {
    const QScrollBar* b = bar == ScrollBar::Vertical ? vBar_ : hBar_;
    return {b->minimum(), b->maximum(), b->value()};
}

void CatalogueWindow::setScrollRange(ScrollBar bar, int min, int max, bool redraw) {
    QScrollBar* b = bar == ScrollBar::Vertical ? vBar_ : hBar_;
    // The bar is being set from code here. Its signals are blocked so that the change is not heard
    // as a scroll by the user.
    const QSignalBlocker block(b);
    b->setRange(min, max);
    if (bar == ScrollBar::Horizontal) {
        // Horizontal positions count characters, so a page is the number that fit: 640 pixels at 8
        // per character give 80. The inner limit guards the division, the outer one keeps the step
        // above zero. The vertical bar keeps the page step of 10 from the constructor.
        b->setPageStep(std::max(1, clientWidth() / std::max(charWidth(), 1)));
    }
    // A bar with an empty range is hidden, as the desktop this program
    // comes from does it.
    b->setVisible(min != max);
    // Showing or hiding one bar can open or close the corner between the two.
    updateSizeBox();
    if (redraw) {
        b->update();
    }
}

void CatalogueWindow::setScrollPos(ScrollBar bar, int pos, bool redraw) {
    QScrollBar* b = bar == ScrollBar::Vertical ? vBar_ : hBar_;
    if (b->isSliderDown()) {
        return;  // the thumb is the mouse's until it is dropped
    }
    const QSignalBlocker block(b);
    b->setValue(pos);
    // setValue keeps the value inside the range, and the thumb is put on what was kept: position
    // 50 in a range of 0 to 40 leaves both at 40.
    b->setSliderPosition(b->value());
    if (redraw) {
        b->update();
    }
}

void CatalogueWindow::postScroll(ScrollBar bar, ScrollCode code) {
    // Runs once control is back in the event loop, after the current handler has finished. With
    // the window as context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this, bar, code] { dispatchScroll(bar, code, 0); });
}

int CatalogueWindow::charWidth() const {
    // At least 1, because the result is used as a divisor.
    return std::max(client_->fontMetrics().averageCharWidth(), 1);
}

int CatalogueWindow::lineHeight() const {
    const QFontMetrics fm = client_->fontMetrics();
    // A font may report a negative leading, which would make rows overlap; it counts as 0. Height
    // 16 with leading -1 gives 16, with leading 2 it gives 18.
    return std::max(fm.height() + std::max(fm.leading(), 0), 1);
}

int CatalogueWindow::clientWidth() const {
    return client_->width();
}

int CatalogueWindow::clientHeight() const {
    return client_->height();
}

void CatalogueWindow::scrollClient(int dx) {
    // Moves the pixels already drawn, to the right for a positive dx. Qt then asks for a paint of
    // the strip that was uncovered.
    client_->scroll(dx, 0);
}

void CatalogueWindow::invalidate() {
    client_->update();
}

void CatalogueWindow::invalidate(bool erase) {
    Q_UNUSED(erase);  // every paint fills its own background
    client_->update();
}

bool CatalogueWindow::isMaximized() const {
    return subWindow() && subWindow()->isMaximized();
}

void CatalogueWindow::maximize() {
    if (QMdiSubWindow* sw = subWindow()) {
        sw->showMaximized();
    }
}

void CatalogueWindow::restore() {
    if (QMdiSubWindow* sw = subWindow()) {
        sw->showNormal();
    }
}

void CatalogueWindow::startCornerDrag() {
    cornerDrag_ = true;
}

bool CatalogueWindow::takeCornerDrag() {
    // The flag serves one press: reading it clears it, so a later press on the size box needs a
    // new startCornerDrag.
    const bool drag = cornerDrag_;
    cornerDrag_ = false;
    return drag;
}

bool CatalogueWindow::helpMode() const {
    return HelpMode();
}

void CatalogueWindow::setHelpMode(bool on) {
    SetHelpMode(on);
}

void CatalogueWindow::showHelpContext(int context) {
    ShowHelpContext(context);
}

void CatalogueWindow::showHelpContents() {
    ShowHelpContents();
}

bool CatalogueWindow::clientHasFocus() const {
    return client_->keysHere();
}

void CatalogueWindow::takeFocus() {
    client_->setFocus(Qt::OtherFocusReason);
}

void CatalogueWindow::showWaitCursor() {
    // Shown until control returns to the loop.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors form a stack, and each call here adds one and queues one removal, so two
    // calls in a row still balance. The timer has no window as context, so the cursor comes back
    // even if this window is destroyed meanwhile.
    QTimer::singleShot(0, [] { QApplication::restoreOverrideCursor(); });
}

bool CatalogueWindow::setClipboardText(const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        return false;
    }
    clipboard->setText(platform::qt::FromAnsi(text));
    return true;
}

int CatalogueWindow::clientHelpContext() const {
    switch (kind_) {
        case WindowKind::Article:
            return resources::kHelpArticleWindow;
        case WindowKind::Location:
            return resources::kHelpLocationWindow;
        case WindowKind::Keyword:
            return resources::kHelpKeywordWindow;
    }
    // Reached only with a value outside the enum.
    return 0;
}

void CatalogueWindow::dispatchScroll(ScrollBar bar, ScrollCode code, int thumb) {
    if (bar == ScrollBar::Vertical) {
        vScroll(code, thumb);
    } else {
        hScroll(code, thumb);
    }
}

void CatalogueWindow::wheel(const QPoint& angleDelta, const QPoint& pixelDelta) {
    if (HelpMode()) {
        return;  // the wheel is no click: help mode waits for one
    }
    // Positive steps go down or right, negative ones up or left. They are sent one line at a time,
    // so the window's scroll handlers apply their own rules to each. A bar with an empty range
    // gets nothing.
    auto scrollBy = [this](ScrollBar bar, int steps) {
        const ScrollRange range = scrollRange(bar);
        if (range.min == range.max) {
            return;
        }
        const ScrollCode code = steps > 0 ? ScrollCode::LineDown : ScrollCode::LineUp;
        for (int i = 0; i < std::abs(steps); ++i) {
            dispatchScroll(bar, code, 0);
        }
    };
    // Touchpads report pixels (smooth scrolling), wheels their angle.
    if (!pixelDelta.isNull()) {
        scrollBy(ScrollBar::Vertical, wheelSteps_.move(pixelDelta.y(), wheelPixelsPerStep()));
        if (pixelDelta.x() != 0) {
            // Qt's positive horizontal delta means a move to the left, hence the sign. A delta of
            // -24 at 8 pixels per character gives 3 steps to the right.
            scrollBy(ScrollBar::Horizontal, -pixelDelta.x() / std::max(charWidth(), 1));
        }
        // An event may carry both deltas for the same movement; going on to the angle would scroll
        // twice.
        return;
    }
    if (angleDelta.y() != 0) {
        scrollBy(ScrollBar::Vertical, wheelSteps_.turn(angleDelta.y(), wheelStepsPerNotch()));
    }
    if (angleDelta.x() != 0) {
        // A full notch is three characters. Multiplying before dividing keeps parts of a notch: a
        // third of kWheelNotch gives one step, where dividing first would give none.
        scrollBy(ScrollBar::Horizontal, -angleDelta.x() * 3 / kWheelNotch);
    }
}

int CatalogueWindow::wheelStepsPerNotch() const {
    // At least one line, so a desktop setting of 0 does not stop the wheel.
    return std::max(QApplication::wheelScrollLines(), 1);
}

int CatalogueWindow::wheelPixelsPerStep() const {
    return lineHeight();
}

QPoint CatalogueWindow::cursorPoint() const {
    // Two characters in and halfway down the second line: with a width of 8 and a height of 16
    // this is the point (16, 24).
    return QPoint(2 * charWidth(), lineHeight() + lineHeight() / 2);
}

void CatalogueWindow::clientContextPress(const QPoint& pos) {
    showContextMenu(pos);
}

void CatalogueWindow::showContextMenu(const QPoint& pos) {
    FrameWindow* frame = App().frame;
    if (!frame) {
        return;
    }
    // The window's own commands: those of its menu but the File, Window and
    // Help popups, without the Edit items that never apply here and the
    // frame's Get Info and Preferences. Undo and Redo are the menu's own
    // actions, with their state and the name of the step.
    const resources::Menu& own = menu();
    auto* context = new QMenu(this);
    context->setObjectName(QStringLiteral("contextMenu"));
    context->setAttribute(Qt::WA_DeleteOnClose);
    // The loop runs from 1 to below last, which leaves out the first and the last popup: with six
    // popups it visits 1 to 4. An empty menu makes last -1 and the loop does not run.
    const int last = static_cast<int>(own.popups.size()) - 1;
    for (int index = 1; index < last; ++index) {
        if (index == own.windowPopup) {
            continue;
        }
        if (!context->isEmpty()) {
            context->addSeparator();
        }
        for (const resources::MenuItem& item : own.popups[static_cast<std::size_t>(index)].items) {
            switch (item.id) {
                case 0:  // a separator of the popup
                case resources::kCmdCut:
                case resources::kCmdPaste:
                case resources::kCmdClear:
                case resources::kCmdGetInfo:
                case resources::kCmdPreferences:
                    // This continues the loop over the items, not the switch, so the item is left
                    // out.
                    continue;
                default:
                    break;
            }
            // The same QAction stands in the menu bar and here, so both show one state and run one
            // command. Adding it does not pass ownership: deleting this menu leaves the action
            // alone.
            if (QAction* action = frame->menuAction(own, item.id)) {
                context->addAction(action);
            }
        }
    }
    popupMenu(context, client_->mapToGlobal(pos));
}

void CatalogueWindow::popupMenu(QMenu* menu, const QPoint& global) {
    // Guarded because the chosen command may destroy the window, and its client area with it,
    // before the queued step runs.
    QPointer<QWidget> client = client_;
    connect(menu, &QMenu::aboutToHide, this, [client] {
        // After the chosen command has run (it may have opened a dialog,
        // which then keeps the focus).
        QTimer::singleShot(0, client, [client] { platform::qt::ReturnFocusTo(client); });
    });
    // Returns at once while the menu is still open. The menu must therefore outlive this call, and
    // needs its own way of being deleted.
    menu->popup(global);
}

void CatalogueWindow::ncPress(HitTest hit) {
    ListWndNcLButtonDown(*this, hit);
}

void CatalogueWindow::ncDoubleClick(HitTest hit) {
    ListWndNcDblClk(*this, hit);
}

void CatalogueWindow::paintClient(QPainter& painter, const QRect& exposed) {
    painter.fillRect(exposed, palette().color(QPalette::Base));
}

void CatalogueWindow::sizeClient(const QSize&) {}

void CatalogueWindow::vScroll(ScrollCode code, int) {
    // Outside help mode a vertical scroll does nothing at this level, while hScroll passes its
    // codes on in both modes.
    if (HelpMode()) {
        ListWndVScrollHelp(*this, code);
    }
}

void CatalogueWindow::hScroll(ScrollCode code, int thumb) {
    ListWndHScroll(*this, code, thumb);
}

void CatalogueWindow::clientPress(const QPoint&, Qt::KeyboardModifiers) {
    if (HelpMode()) {
        // The mode ends with this press and before the help is shown, so one press explains one
        // thing and the next acts normally.
        SetHelpMode(false);
        ShowHelpContext(clientHelpContext());
    }
}

void CatalogueWindow::clientDoubleClick(const QPoint& pos, Qt::KeyboardModifiers modifiers) {
    clientPress(pos, modifiers);
}

bool CatalogueWindow::textTyped(const QString&) {
    return false;
}

void CatalogueWindow::keyDown(int key, Qt::KeyboardModifiers modifiers) {
    // Shift is passed apart from the key because ListKeyOf keeps it only for F10, where it decides
    // which key is meant.
    ListWndKeyDown(*this, ListKeyOf(key, modifiers), (modifiers & Qt::ShiftModifier) != 0);
}

void CatalogueWindow::closeEvent(QCloseEvent* event) {
    // Closing one window closes the whole catalogue, through the frame's
    // Close, once this event is over.
    event->ignore();
    // Closing the catalogue can delete this window, which must not happen while its own closeEvent
    // is still running. The lambda therefore does not capture the window, and looks the frame up
    // again when it runs.
    QTimer::singleShot(0, App().frame, [] {
        if (App().frame) {
            App().frame->command(resources::kCmdClose);
        }
    });
}

void CatalogueWindow::onScrollAction(ScrollBar bar, int action) {
    QScrollBar* b = bar == ScrollBar::Vertical ? vBar_ : hBar_;
    ScrollCode code;
    switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            code = ScrollCode::LineDown;
            break;
        case QAbstractSlider::SliderSingleStepSub:
            code = ScrollCode::LineUp;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            code = ScrollCode::PageDown;
            break;
        case QAbstractSlider::SliderPageStepSub:
            code = ScrollCode::PageUp;
            break;
        case QAbstractSlider::SliderToMinimum:
            code = ScrollCode::Top;
            break;
        case QAbstractSlider::SliderToMaximum:
            code = ScrollCode::Bottom;
            break;
        // SliderMove ends here: dragging is handled by the sliderMoved and sliderReleased
        // connections.
        default:
            return;
    }
    // The window decides where the thumb goes.
    b->setSliderPosition(b->value());
    dispatchScroll(bar, code, 0);
}

void CatalogueWindow::trackThumb(ScrollBar bar, int position) {
    // Moves that come faster than the window paints are taken together.
    if (pendingTrack_ < 0) {
        QTimer::singleShot(0, this, [this, bar] {
            const int latest = pendingTrack_;
            // Cleared before the dispatch, so a move that arrives during it queues a new one
            // instead of being lost.
            pendingTrack_ = -1;
            QScrollBar* dragged = bar == ScrollBar::Vertical ? vBar_ : hBar_;
            // If the thumb was released in the meantime, ThumbPosition has already been sent; a
            // late ThumbTrack would only move the view again.
            if (latest >= 0 && dragged->isSliderDown()) {
                dispatchScroll(bar, ScrollCode::ThumbTrack, latest);
            }
        });
    }
    pendingTrack_ = position;
}

void CatalogueWindow::updateSizeBox() {
    // isVisibleTo asks whether the bars would show if the window did. isVisible would be false for
    // both until the window is on screen, and the box would stay hidden.
    sizeBox_->setVisible(vBar_->isVisibleTo(this) && hBar_->isVisibleTo(this));
}

WindowFactory SetWindowFactory(WindowKind kind, WindowFactory factory) {
    // The earlier factory is returned, so a caller can replace one for a time and put it back.
    return std::exchange(Factory(kind), std::move(factory));
}

CatalogueWindow* CreateCatalogueWindow(WindowKind kind, OpenCatalogue& catalogue) {
    const WindowFactory& factory = Factory(kind);
    // The program registers every kind before it opens a catalogue.
    TABRIX_ASSERT(factory);
    return factory(catalogue);
}

CatalogueWindow* CatalogueWindowOf(QMdiSubWindow* subWindow) {
    // Null for no sub window and for one that holds some other widget.
    return subWindow ? qobject_cast<CatalogueWindow*>(subWindow->widget()) : nullptr;
}

void DestroyCatalogueWindow(CatalogueWindow* window) {
    if (!window) {
        return;
    }
    QMdiSubWindow* sw = window->subWindow();
    if (sw) {
        // The sub window lets go of its widget before the widget is deleted, and is itself deleted
        // last. It has to be looked up while the window still exists, since it is found as the
        // window's parent.
        sw->setWidget(nullptr);
    }
    delete window;
    delete sw;
}

ClickKeys ClickKeysOf(Qt::KeyboardModifiers modifiers) {
    return {(modifiers & Qt::ShiftModifier) != 0, (modifiers & Qt::ControlModifier) != 0};
}

ListKey ListKeyOf(int qtKey, Qt::KeyboardModifiers modifiers) {
    switch (qtKey) {
        case Qt::Key_Space:
            return ListKey::Space;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return ListKey::Enter;
        case Qt::Key_Delete:
            return ListKey::Delete;
        case Qt::Key_Menu:
            return ListKey::Menu;
        case Qt::Key_F10:
            // Shift+F10 stands for the menu key; F10 alone is no list key.
            return (modifiers & Qt::ShiftModifier) ? ListKey::Menu : ListKey::Other;
        case Qt::Key_F1:
            return ListKey::F1;
        case Qt::Key_Escape:
            return ListKey::Escape;
        case Qt::Key_PageUp:
            return ListKey::PageUp;
        case Qt::Key_PageDown:
            return ListKey::PageDown;
        case Qt::Key_Home:
            return ListKey::Home;
        case Qt::Key_End:
            return ListKey::End;
        case Qt::Key_Up:
            return ListKey::Up;
        case Qt::Key_Down:
            return ListKey::Down;
        case Qt::Key_Left:
            return ListKey::Left;
        case Qt::Key_Right:
            return ListKey::Right;
        default:
            return ListKey::Other;
    }
}

}  // namespace shell
