// The keyboard focus given back when a dialog closes. A dialog takes the
// activation from the window it was opened over; when it goes, the window
// manager is to give it back, but not every one does (and a window that is
// shown and hidden again before the manager has seen it, such as a short
// status window, gets no focus event at all). Until the program's window is
// active again, the keys still reach it while its shortcuts and the focus
// frame of its list are off, and Enter acts on a list nobody sees.
//
// So every dialog of the program is run inside a FocusReturn: it notes the
// widget that has the focus when the dialog opens and, when the dialog has
// closed, makes that widget's window the active one and gives the widget the
// focus again (a list window then draws its selection as it did before).
#pragma once

#include <QPointer>
#include <QWidget>

namespace platform::qt {

class FocusReturn {
  public:
    // Notes the focus widget (that of the active window when the focus
    // widget itself is not known).
    FocusReturn();
    // Gives the focus back (ReturnFocusTo).
    ~FocusReturn();
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

    // The widget that will have the focus again.
    QWidget* widget() const { return widget_; }

  private:
    QPointer<QWidget> widget_;
};

// Makes `widget`'s window the active window and gives `widget` the focus,
// unless the widget is gone or hidden, another modal dialog is still open
// over it (that one keeps the focus until it closes in turn), or another
// window that is shown has become active meanwhile.
void ReturnFocusTo(QWidget* widget);

}  // namespace platform::qt
