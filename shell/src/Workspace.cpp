#include "shell/Workspace.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVariant>
#include <algorithm>

#include "platform/qt/Cp1252Text.h"
#include "resources/StringIds.h"
#include "shell/Application.h"
#include "shell/Frame.h"
#include "shell/OnScreen.h"
#include "shell/Texts.h"

namespace shell {

namespace {

Box BoxOf(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

QRect RectOf(const Box& b) {
    return QRect(b.x, b.y, b.width, b.height);
}

// Lays the icons out again after the events that may have moved them.
class IconKeeper : public QObject {
  public:
    explicit IconKeeper(QMdiArea* area) : QObject(area), area_(area), viewport_(area->viewport()) {
        setObjectName(QStringLiteral("iconKeeper"));
        viewport_->installEventFilter(this);
        connect(area, &QMdiArea::subWindowActivated, this, &IconKeeper::later);
    }
    void watch(QMdiSubWindow* window) { window->installEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The viewport as kept: while the workspace goes, it is no longer
        // one to ask.
        if (event->type() == QEvent::Resize && watched == viewport_) {
            later();
        } else if (event->type() == QEvent::WindowStateChange ||
                   event->type() == QEvent::ZOrderChange) {
            later();  // a window was minimized, restored or raised
        }
        return false;
    }

  private:
    void later() {
        if (!pending_) {
            pending_ = true;
            QTimer::singleShot(0, this, [this] {
                pending_ = false;
                ArrangeIcons(area_);
            });
        }
    }
    QMdiArea* area_;
    QWidget* viewport_;
    bool pending_ = false;
};

}  // namespace

void KeepOnScreen(QWidget* window, const QWidget* near) {
    const QScreen* screen = near ? near->screen() : window->screen();
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    if (!screen || window->isMaximized() || window->isMinimized() || window->isFullScreen()) {
        return;
    }
    // The title bar and borders, once the window manager has added them;
    // before that, those the frame has (the same manager adds the same).
    auto marginsOf = [](const QWidget* w) {
        const QRect inner = w->geometry();
        const QRect outer = w->frameGeometry();
        return Margins{inner.left() - outer.left(), inner.top() - outer.top(),
                       outer.right() - inner.right(), outer.bottom() - inner.bottom()};
    };
    const QRect inner = window->geometry();
    Margins margins = marginsOf(window);
    const QWidget* frame = HasApp() ? App().frame : nullptr;
    if (window->frameGeometry() == inner && frame && frame != window && frame->isVisible()) {
        margins = marginsOf(frame);
    }
    const Box fitted = FitInside(BoxOf(inner), BoxOf(screen->availableGeometry()), margins);
    if (RectOf(fitted) != inner) {
        window->setGeometry(RectOf(fitted));
    }
}

namespace {

const char* const kWantedRect = "tabrixWantedRect";

// Fits a window from the rectangle it was placed with into the workspace as
// it is now; the rectangle stays wanted until the user moves or resizes the
// window, so that a workspace that grows later (a frame that the window
// manager maximizes after start-up) gives it its size back.
class WorkspaceFitter : public QObject {
  public:
    explicit WorkspaceFitter(QMdiArea* area)
        : QObject(area), area_(area), viewport_(area->viewport()) {
        setObjectName(QStringLiteral("workspaceFitter"));
        viewport_->installEventFilter(this);
    }
    // Found by name: the helper has no meta-object of its own.
    static WorkspaceFitter* of(QMdiArea* area) {
        auto* fitter = static_cast<WorkspaceFitter*>(area->findChild<QObject*>(
            QStringLiteral("workspaceFitter"), Qt::FindDirectChildrenOnly));
        return fitter ? fitter : new WorkspaceFitter(area);
    }
    void track(QMdiSubWindow* window) {
        window->setProperty(kWantedRect, window->geometry());
        window->installEventFilter(this);
        fit(window);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == viewport_) {
            if (event->type() == QEvent::Resize) {
                for (QMdiSubWindow* sw : area_->subWindowList()) {
                    fit(sw);
                }
            }
        } else if (!fitting_ &&
                   (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
            // The user (or the program's Tile, Cascade, maximize) placed it.
            if (auto* sw = qobject_cast<QMdiSubWindow*>(watched); sw && !sw->isMinimized()) {
                sw->setProperty(kWantedRect, QVariant());
                sw->removeEventFilter(this);
            }
        }
        return false;
    }

  private:
    void fit(QMdiSubWindow* window) {
        const QVariant wanted = window->property(kWantedRect);
        if (!wanted.isValid() || window->isMaximized() || window->isMinimized()) {
            return;
        }
        const QRect inside(QPoint(0, 0), area_->viewport()->size());
        const QRect fitted = RectOf(FitInside(BoxOf(wanted.toRect()), BoxOf(inside)));
        if (fitted != window->geometry()) {
            fitting_ = true;
            window->setGeometry(fitted);
            fitting_ = false;
        }
    }

    QMdiArea* area_;
    QWidget* viewport_;
    bool fitting_ = false;
};

}  // namespace

namespace {

// Watches a window just shown until the window manager has put its title bar
// and borders around it (which it reports some time after the window is
// mapped, as a move or resize), and keeps it on the screen meanwhile.
class DecorationWatcher : public QObject {
  public:
    explicit DecorationWatcher(QWidget* window) : QObject(window), window_(window) {
        window->installEventFilter(this);
        // The manager may report its frame without moving the window: look
        // again a few times as well.
        for (int ms : {100, 500, 1500}) {
            QTimer::singleShot(ms, this, [this] { KeepOnScreen(window_); });
        }
        QTimer::singleShot(3000, this, [this] { deleteLater(); });
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::WindowStateChange:
                if (!pending_) {
                    pending_ = true;
                    QTimer::singleShot(0, this, [this] {
                        pending_ = false;
                        KeepOnScreen(window_);
                    });
                }
                break;
            default:
                break;
        }
        return false;
    }

  private:
    QWidget* window_;
    bool pending_ = false;
};

}  // namespace

void KeepOnScreenWhenDecorated(QWidget* window) {
    KeepOnScreen(window);
    new DecorationWatcher(window);
}

void KeepInWorkspace(QMdiSubWindow* window) {
    QMdiArea* area = window->mdiArea();
    if (!area || window->isMaximized() || window->isMinimized()) {
        return;
    }
    // At start-up the frame may not have laid out its workspace yet.
    if (QLayout* layout = area->window()->layout()) {
        layout->activate();
    }
    WorkspaceFitter::of(area)->track(window);
}

namespace {

// Whether no window that is not minimized stands above `icon`.
bool AboveOpenWindows(QMdiArea* area, const QMdiSubWindow* icon) {
    const QObjectList& stack = area->viewport()->children();  // bottom to top
    const qsizetype at = stack.indexOf(const_cast<QMdiSubWindow*>(icon));
    for (qsizetype i = at + 1; i < stack.size(); ++i) {
        const auto* sw = qobject_cast<const QMdiSubWindow*>(stack.at(i));
        if (sw && sw->isVisible() && !sw->isMinimized()) {
            return false;
        }
    }
    return true;
}

}  // namespace

namespace {

// The windows of the workspace that are shown, not minimized, and not among
// `except`.
std::vector<QMdiSubWindow*> OtherOpenWindows(QMdiArea* area,
                                             const std::vector<QMdiSubWindow*>& except) {
    std::vector<QMdiSubWindow*> others;
    for (QMdiSubWindow* sw : area->subWindowList(QMdiArea::CreationOrder))
        if (sw->isVisible() && !sw->isMinimized() &&
            std::find(except.begin(), except.end(), sw) == except.end())
            others.push_back(sw);
    return others;
}

}  // namespace

void CascadeNewWindows(QMdiArea* area, const std::vector<QMdiSubWindow*>& windows) {
    const QSize space = area->viewport()->size();
    if (windows.empty() || space.isEmpty())
        return;
    // One title bar's height down and to the right for each window, going on
    // from those that stand there already, and back to the corner when a
    // window would leave the workspace.
    const int step =
        std::max(area->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.front()),
                 8) +
        4;
    int at = static_cast<int>(OtherOpenWindows(area, windows).size()) * step;
    for (QMdiSubWindow* sw : windows) {
        if (sw->isMinimized() || sw->isMaximized())
            continue;
        const QSize size(std::min(sw->sizeHint().width(), space.width()),
                         std::min(sw->sizeHint().height(), space.height()));
        if (at + size.width() > space.width() || at + size.height() > space.height())
            at = 0;
        sw->setGeometry(QRect(QPoint(at, at), size));
        at += step;
    }
}

void TileNewWindows(QMdiArea* area, const std::vector<QMdiSubWindow*>& windows) {
    if (OtherOpenWindows(area, windows).empty()) {
        area->tileSubWindows();
        return;
    }
    std::vector<QMdiSubWindow*> shown;
    for (QMdiSubWindow* sw : windows)
        if (!sw->isMinimized() && !sw->isMaximized())
            shown.push_back(sw);
    const QSize space = area->viewport()->size();
    if (shown.empty() || space.isEmpty())
        return;
    const int columns = static_cast<int>(shown.size());
    for (int i = 0; i < columns; ++i) {
        const int left = space.width() * i / columns;
        const int right = space.width() * (i + 1) / columns;
        shown[static_cast<std::size_t>(i)]->setGeometry(
            QRect(left, 0, right - left, space.height()));
    }
}

void ArrangeIcons(QMdiArea* area) {
    const QSize space = area->viewport()->size();
    QMdiSubWindow* active = area->activeSubWindow();
    const bool covered = active && active->isMaximized();
    int x = 0;
    int y = -1;
    for (QMdiSubWindow* sw : area->subWindowList(QMdiArea::CreationOrder)) {
        if (!sw->isMinimized()) {
            continue;
        }
        const QSize size = sw->size();
        if (y < 0) {
            y = space.height() - size.height();
        }
        if (x > 0 && x + size.width() > space.width()) {
            x = 0;
            y -= size.height();
        }
        sw->move(x, y);
        if (!covered && !AboveOpenWindows(area, sw)) {
            sw->raise();
        }
        x += size.width();
    }
}

void KeepIconsVisible(QMdiArea* area) {
    // Found by name: the helper has no meta-object of its own.
    auto* keeper = static_cast<IconKeeper*>(
        area->findChild<QObject*>(QStringLiteral("iconKeeper"), Qt::FindDirectChildrenOnly));
    if (!keeper) {
        keeper = new IconKeeper(area);
    }
    for (QMdiSubWindow* sw : area->subWindowList()) {
        if (!sw->property("tabrixIconWatched").toBool()) {
            sw->setProperty("tabrixIconWatched", true);
            keeper->watch(sw);
        }
    }
}

void SetChildSystemMenu(QMdiSubWindow* window) {
    QMenu* menu = window->systemMenu();
    if (!menu) {
        return;
    }
    // Qt's own menu: Restore, Move, Size, Minimize, Maximize, Stay on Top, a
    // separator, Close. "Stay on Top" means nothing in a workspace and Close
    // is Ctrl+F4 here; Next (Ctrl+F6) is the workspace's key for the next
    // window.
    const resources::StringId texts[] = {resources::kTextSysRestore, resources::kTextSysMove,
                                         resources::kTextSysSize, resources::kTextSysMinimize,
                                         resources::kTextSysMaximize};
    int next = 0;
    QAction* close = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            continue;
        }
        if (action->isCheckable()) {
            menu->removeAction(action);  // Stay on Top
            continue;
        }
        if (next < 5) {
            action->setText(Text(texts[next++]));
        } else {
            close = action;
        }
    }
    if (close) {
        close->setText(Text(resources::kTextSysClose));
        close->setShortcut(QKeySequence());
        menu->addSeparator();
    }
    QAction* nextWindow = menu->addAction(Text(resources::kTextSysNext));
    nextWindow->setObjectName(QStringLiteral("nextWindowAction"));
    QObject::connect(nextWindow, &QAction::triggered, window, [window] {
        if (QMdiArea* area = window->mdiArea()) {
            area->activateNextSubWindow();
        }
    });
}

}  // namespace shell
