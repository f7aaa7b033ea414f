#include "platform/qt/FocusReturn.h"

#include <QApplication>
#include <QtGlobal>

namespace platform::qt {

FocusReturn::FocusReturn() : widget_(QApplication::focusWidget()) {
    if (!widget_) {
        if (QWidget* active = QApplication::activeWindow())
            widget_ = active->focusWidget() ? active->focusWidget() : active;
    }
}

FocusReturn::~FocusReturn() {
    ReturnFocusTo(widget_);
}

void ReturnFocusTo(QWidget* widget) {
    if (!widget || !widget->isVisible())
        return;
    QWidget* window = widget->window();
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window)
        return;
    // A window that has come up meanwhile (another dialog, the help viewer)
    // keeps the activation; the dialog that has just been hidden does not.
    const QWidget* active = QApplication::activeWindow();
    if (active && active != window && active->isVisible())
        return;
    if (active != window) {
        window->activateWindow();
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
        // No window of the program is active, or only the dialog that has
        // just been hidden: the keys that come go to this window, so it is
        // the active one until the window manager says otherwise.
        active = QApplication::activeWindow();
        if (!active || !active->isVisible())
            QApplication::setActiveWindow(window);
#endif
    }
    widget->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace platform::qt
