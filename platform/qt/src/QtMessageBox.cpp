/*
 * Shows a message-box request as a modal QMessageBox and turns the button pressed into an Answer.
 * The show method decodes the texts, adds the buttons that ButtonsOf lists for the request and
 * blocks in exec until the box closes. It then looks up the clicked button by its position in that
 * list; when none matches, CancelAnswer decides.
 */
#include "platform/qt/QtMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <vector>

#include "platform/Cp1252.h"
#include "platform/qt/FocusReturn.h"

namespace platform::qt {

QtMessageBoxService::QtMessageBoxService(std::function<QWidget*(Owner)> ownerWidget,
                                         BoxText encoding)
    : ownerWidget_(std::move(ownerWidget)), encoding_(encoding) {}

QString QtMessageBoxService::text(const std::string& text) const {
    return encoding_ == BoxText::Utf8 ? QString::fromStdString(text) : FromAnsi(text);
}

namespace {

struct ButtonSpec {
    QMessageBox::StandardButton button;
    Answer answer;
};

// The order counts: a request's defaultButton is an index into this list, and DefaultAnswer keeps
// the same order. For YesNoCancel, 2 is Cancel in both.
std::vector<ButtonSpec> ButtonsOf(Buttons buttons) {
    switch (buttons) {
        case Buttons::Ok:
            return {{QMessageBox::Ok, Answer::Ok}};
        case Buttons::OkCancel:
            return {{QMessageBox::Ok, Answer::Ok}, {QMessageBox::Cancel, Answer::Cancel}};
        case Buttons::YesNo:
            return {{QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}};
        case Buttons::YesNoCancel:
            return {{QMessageBox::Yes, Answer::Yes},
                    {QMessageBox::No, Answer::No},
                    {QMessageBox::Cancel, Answer::Cancel}};
        case Buttons::RetryCancel:
            return {{QMessageBox::Retry, Answer::Retry}, {QMessageBox::Cancel, Answer::Cancel}};
        case Buttons::AbortRetryIgnore:
            return {{QMessageBox::Abort, Answer::Abort},
                    {QMessageBox::Retry, Answer::Retry},
                    {QMessageBox::Ignore, Answer::Ignore}};
    }
    // Reached only by a value outside the cases above; the box still gets a button to close it.
    return {{QMessageBox::Ok, Answer::Ok}};
}

QMessageBox::Icon IconOf(Icon icon) {
    switch (icon) {
        case Icon::Stop:
            return QMessageBox::Critical;
        case Icon::Question:
            return QMessageBox::Question;
        case Icon::Exclamation:
            return QMessageBox::Warning;
        case Icon::Information:
            return QMessageBox::Information;
        case Icon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

Answer QtMessageBoxService::show(const MessageBoxRequest& request) {
    // Declared first, so that the focus goes back once the box is gone.
    const FocusReturn focus;
    // Calling an empty std::function would throw, so without a mapping the box has no parent.
    QWidget* owner = ownerWidget_ ? ownerWidget_(request.owner) : nullptr;
    QMessageBox box(IconOf(request.icon), text(request.caption), text(request.text),
                    QMessageBox::NoButton, owner);
    box.setObjectName(QStringLiteral("messageBox"));
    box.setWindowModality(Qt::ApplicationModal);
    const std::vector<ButtonSpec> specs = ButtonsOf(request.buttons);
    // Runs parallel to specs: entry i is the button made for specs[i], which the lookup after exec
    // relies on. The box owns the buttons.
    std::vector<QPushButton*> pushButtons;
    for (const ButtonSpec& spec : specs) {
        pushButtons.push_back(box.addButton(spec.button));
    }
    // A negative index becomes a huge one in the cast, so the one comparison refuses it as well as
    // an index past the end; no default is set then.
    const auto defaultIndex = static_cast<std::size_t>(request.defaultButton);
    if (defaultIndex < pushButtons.size()) {
        box.setDefaultButton(pushButtons[defaultIndex]);
    }
    // A wait or help cursor of the caller does not stand over the box.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    // Override cursors are stacked, so this pops the arrow and brings the caller's cursor back.
    QApplication::restoreOverrideCursor();
    for (std::size_t i = 0; i < pushButtons.size(); ++i) {
        if (box.clickedButton() == pushButtons[i]) {
            return specs[i].answer;
        }
    }
    // Closed with Esc or the window manager, or cancelled as the program
    // ends: Cancel where there is one, else No (never a Yes nobody gave).
    return CancelAnswer(request);
}

}  // namespace platform::qt
