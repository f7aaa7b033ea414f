// What the article editor and the search dialog share as modeless dialogs of
// an article window: one of each kind in the program, registered with the
// Application while open; opened at the remembered position (kept on the
// screen) or over the frame; Esc, Cancel and the window's close button
// close them, remembering where they were and giving the keyboard back to
// their window; a message line at the bottom, which also says when a field
// did not take a character.
#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "resources/StringIds.h"
#include "shell/Application.h"
#include "shell/Dialogs.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace articles::qt {

class ArticleWindowWidget;

class ModelessDialog : public shell::HelpDialog {
  public:
    // `x` and `y` are the remembered position (shell::Settings).
    ModelessDialog(ArticleWindowWidget& owner, shell::ModelessKind kind, int helpContext, int* x,
                   int* y);

    // When a dialog of the kind is open already it comes to the front and
    // true is returned.
    static bool RaiseOpen(shell::ModelessKind kind);
    // Places, registers and shows a dialog that has been built.
    void open();

  protected:
    void reject() override { close(); }
    void closeEvent(QCloseEvent* event) override;
    // Where the dialog stands is remembered as it moves, so that leaving the
    // program with the dialog open keeps its position too.
    void moveEvent(QMoveEvent* event) override;

    ArticleWindowWidget* owner() const { return owner_; }
    void rememberPosition();
    QPushButton* button(const char* name, resources::StringId textId);
    // The column of OK (the default button, running `ok`), Cancel and Help,
    // with the texts `cancelId` and `helpId`.
    QVBoxLayout* buttonColumn(resources::StringId cancelId, resources::StringId helpId,
                              std::function<void()> ok);
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* helpButton() const { return help_; }
    QLabel* messageLine() const { return messageLine_; }
    // For MakeStorable: a field did not take `character`.
    std::function<void(const QString&)> refusedCharacter();
    // The message line after a change: the refusal of a character when the
    // change brought one, otherwise string `messageId` (none: empty).
    void showMessage(std::optional<resources::StringId> messageId);

  private:
    QPointer<ArticleWindowWidget> owner_;
    shell::ModelessKind kind_;
    int* x_;
    int* y_;
    QLabel* messageLine_;
    QString refusal_;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* help_ = nullptr;
};

}  // namespace articles::qt
