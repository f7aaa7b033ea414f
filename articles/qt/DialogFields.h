// What the article editor and the search dialog share at the GUI's edge:
// fields that take only what a catalogue can store, the placement of a
// modeless dialog, and labels from the string table.
#pragma once

#include <QString>
#include <QValidator>
#include <functional>

#include "resources/StringIds.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace articles::qt {

// A single-line field's validator: characters that code page 1252 cannot
// hold are not taken (never stored as "?"), and the text is cut before its
// first TAB, CR, LF or NUL. `refused` hears of the first character not
// taken, so that the dialog can say so.
class StorableLine : public QValidator {
  public:
    StorableLine(QObject* parent, std::function<void(const QString& character)> refused);
    State validate(QString& input, int& pos) const override;

  private:
    std::function<void(const QString&)> refused_;
};

// Gives a line edit the limit and the validator of a catalogue field.
void MakeStorable(QLineEdit* edit, int limit, std::function<void(const QString&)> refused);

// Keeps a multi-line field to `limit` characters that code page 1252 can
// hold (line breaks and TABs are taken: they become blanks when stored),
// removing what an edit brings beyond that; `refused` hears of the first
// character not taken. Tab moves the focus on instead of typing a TAB.
void MakeStorable(QPlainTextEdit* edit, int limit, std::function<void(const QString&)> refused);

// The multi-line field's text as the user sees it: paragraph and line
// separators as "\n", every other character as it stands.
QString PlainText(const QPlainTextEdit* edit);

// "The character %s cannot be stored in a catalogue and was not taken."
QString RefusalText(const QString& character);

// Places a modeless dialog: at the remembered position (x, y), kept on the
// screen, or over the frame when none is remembered (kNoPosition).
void PlaceDialog(QWidget* dialog, int x, int y);
// Once the dialog is shown with its window frame: moves it back onto the
// screen when the frame sticks out.
void KeepOnScreen(QWidget* dialog);

// When the user leaves a Year field (the focus goes, or Return), it shows
// the four-digit year its text was read as (ShownYearField): "24" becomes
// "1924" before anything is stored.
void ShowYearAsRead(QLineEdit* yearEdit);

// Sizes a number field for `digits` digits in its own font and style (frame,
// margins), at any scale: wide enough for them all, not much wider.
void SizeForDigits(QLineEdit* edit, int digits);

// A label for `buddy` with the string-table text `id` (its "&" letter is the
// mnemonic that moves the focus to the buddy).
QLabel* BuddyLabel(resources::StringId id, QWidget* buddy, QWidget* parent);

}  // namespace articles::qt
