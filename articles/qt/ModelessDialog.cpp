/*
 * Keeps a dialog's open life in step with the Application's register and with two remembered
 * coordinates. The constructor sets the window up, open() registers and shows it, and closing ends
 * in closeEvent(), which takes it out of the register. Moves in between write the coordinates
 * through the caller's pointers, so these must outlive the dialog. refusedCharacter() and
 * showMessage() share refusal_, which lets a refusal survive one refresh of the message line.
 */
#include "ModelessDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMoveEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "DialogFields.h"
#include "articles/ArticleWindowWidget.h"
#include "platform/qt/FocusReturn.h"
#include "resources/StringIds.h"
#include "shell/Frame.h"
#include "shell/Texts.h"

namespace articles::qt {

ModelessDialog::ModelessDialog(ArticleWindowWidget& owner, shell::ModelessKind kind,
                               int helpContext, int* x, int* y)
    : HelpDialog(&owner, helpContext), owner_(&owner), kind_(kind), x_(x), y_(y) {
    // Qt deletes the dialog once a close is accepted, so it must be created with new and not
    // deleted by its creator.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // Has no place yet: the derived class puts messageLine() into its layout.
    messageLine_ = new QLabel(this);
    messageLine_->setObjectName(QStringLiteral("messageLabel"));
    messageLine_->setMinimumHeight(fontMetrics().height() + 4);
}

bool ModelessDialog::RaiseOpen(shell::ModelessKind kind) {
    QWidget* open = shell::App().modeless(kind);
    if (!open)
        return false;
    open->raise();
    open->activateWindow();
    return true;
}

void ModelessDialog::open() {
    PlaceDialog(this, *x_, *y_);
    shell::App().setModeless(kind_, this, owner_);
    show();
    KeepOnScreen(this);
    raise();
    activateWindow();
}

void ModelessDialog::rememberPosition() {
    *x_ = pos().x();
    *y_ = pos().y();
}

void ModelessDialog::moveEvent(QMoveEvent* event) {
    HelpDialog::moveEvent(event);
    // Placing the dialog before show() must not overwrite the remembered position.
    if (isVisible())
        rememberPosition();
}

void ModelessDialog::closeEvent(QCloseEvent* event) {
    rememberPosition();
    // Not QDialog's own closeEvent, which would reject() (close again).
    QWidget::closeEvent(event);
    // Closed with its catalogue, the Application has let it go already.
    if (shell::App().modeless(kind_) == this) {
        // Unregistered before the deferred deletion, so that RaiseOpen() cannot raise a closing
        // dialog.
        shell::App().setModeless(kind_, nullptr, nullptr);
        if (owner_) {
            // Hidden now rather than after this event, so that the window
            // it belongs to has the keys again at once.
            hide();
            platform::qt::ReturnFocusTo(owner_->clientArea());
        }
    }
}

QPushButton* ModelessDialog::button(const char* name, resources::StringId textId) {
    auto* b = new QPushButton(shell::Text(textId), this);
    b->setObjectName(QLatin1String(name));
    // Qt makes buttons in a dialog auto-default, and one with the focus would then take Enter from
    // OK.
    b->setAutoDefault(false);
    return b;
}

QVBoxLayout* ModelessDialog::buttonColumn(resources::StringId cancelId, resources::StringId helpId,
                                          std::function<void()> ok) {
    ok_ = new QPushButton(shell::Text(resources::kTextOk), this);
    ok_->setObjectName(QStringLiteral("okButton"));
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, std::move(ok));
    cancel_ = button("cancelButton", cancelId);
    connect(cancel_, &QPushButton::clicked, this, [this] { close(); });
    help_ = button("helpButton", helpId);
    connect(help_, &QPushButton::clicked, this, &HelpDialog::showHelp);
    auto* column = new QVBoxLayout;
    column->addWidget(ok_);
    column->addWidget(cancel_);
    column->addWidget(help_);
    // The stretch stays last; a derived class inserts further buttons before it.
    column->addStretch(1);
    return column;
}

std::function<void(const QString&)> ModelessDialog::refusedCharacter() {
    return [this](const QString& character) {
        refusal_ = RefusalText(character);
        messageLine_->setText(refusal_);
        QApplication::beep();
    };
}

void ModelessDialog::showMessage(std::optional<resources::StringId> messageId) {
    // A refusal wins over messageId once: the first call shows and clears it, the next shows
    // messageId again.
    if (!refusal_.isEmpty()) {
        messageLine_->setText(refusal_);
        refusal_.clear();
    } else {
        messageLine_->setText(messageId ? shell::Text(*messageId) : QString());
    }
}

}  // namespace articles::qt
