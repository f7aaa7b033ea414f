/*
 * Filters what is typed or pasted into catalogue fields and settles where dialogs stand and how
 * wide number fields are. Both kinds of field drop characters that fail the code page test and
 * report the first one. A line edit does this in its validator, before the text is shown, while a
 * multi-line field has no validator and is repaired after each change. Dialog placement works in
 * two steps that share one clamping helper: PlaceDialog before the dialog is shown, then
 * KeepOnScreen once its frame has a real size.
 */
#include "DialogFields.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <memory>

#include "articles/FieldText.h"
#include "platform/Cp1252.h"
#include "platform/qt/Cp1252Text.h"
#include "resources/StringIds.h"
#include "shell/Application.h"
#include "shell/Dialogs.h"
#include "shell/Frame.h"
#include "shell/Settings.h"
#include "shell/Texts.h"

namespace articles::qt {

namespace {

// Whether a catalogue can store the character (one code point, one or two
// UTF-16 units).
bool Storable(const QString& character) {
    return platform::FitsCp1252(character.toStdString());
}

// The length of the code point at `i`.
qsizetype CodePointLength(const QString& text, qsizetype i) {
    // A surrogate pair counts as 2 units; a surrogate without its partner counts as 1, so a walk
    // over broken text still advances. `i` must be below the text's size.
    return text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
               ? 2
               : 1;
}

bool IsLineBreak(QChar c) {
    return c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

}  // namespace

StorableLine::StorableLine(QObject* parent, std::function<void(const QString&)> refused)
    : QValidator(parent), refused_(std::move(refused)) {}

// Repairs the input instead of rejecting it, so the result is always Acceptable and good
// characters from a paste survive. With "aЖb" and the cursor at 2, "Ж" goes, the text becomes "ab"
// and the cursor moves to 1.
QValidator::State StorableLine::validate(QString& input, int& pos) const {
    QString kept;
    QString firstRefused;
    int keptBeforeCursor = 0;
    for (qsizetype i = 0; i < input.size();) {
        const qsizetype n = CodePointLength(input, i);
        const QString character = input.mid(i, n);
        if (Storable(character)) {
            kept += character;
            // Counts only kept units left of the cursor, since each one dropped there shifts the
            // cursor left.
            if (i < pos)
                keptBeforeCursor += static_cast<int>(n);
        } else if (firstRefused.isEmpty()) {
            // Later refused characters are dropped as well, but only the first is reported.
            firstRefused = character;
        }
        i += n;
    }
    // The break is looked for in the stored form, so the cut applies to what the catalogue would
    // receive.
    std::string ansi = platform::qt::ToAnsi(kept);
    if (CutAtBreak(ansi))
        kept = platform::qt::FromAnsi(ansi);
    if (kept != input) {
        input = kept;
        // The cut at a break may have left the text shorter than the cursor's count.
        pos = std::min(keptBeforeCursor, static_cast<int>(input.size()));
    }
    if (!firstRefused.isEmpty() && refused_)
        refused_(firstRefused);
    return Acceptable;
}

void MakeStorable(QLineEdit* edit, int limit, std::function<void(const QString&)> refused) {
    edit->setMaxLength(limit);
    // The edit is the validator's parent and deletes it.
    edit->setValidator(new StorableLine(edit, std::move(refused)));
}

void MakeStorable(QPlainTextEdit* edit, int limit, std::function<void(const QString&)> refused) {
    edit->setTabChangesFocus(true);
    QTextDocument* document = edit->document();
    // Removing text below changes the document and enters this handler again; the flag makes those
    // inner calls return. It is shared because the handler holds its captures as constants.
    auto fixing = std::make_shared<bool>(false);
    QObject::connect(document, &QTextDocument::contentsChange, edit,
                     [document, limit, refused, fixing](int position, int, int added) {
                         // Pure deletions bring nothing in that could be refused or exceed the
                         // limit.
                         if (*fixing || added <= 0)
                             return;
                         *fixing = true;
                         QString firstRefused;
                         QTextCursor cursor(document);
                         // Characters that cannot be stored go, from the last one back.
                         const QString inserted = document->toRawText().mid(position, added);
                         // Going backwards keeps the positions of characters still to be checked
                         // valid after a removal.
                         for (qsizetype i = inserted.size(); i > 0;) {
                             qsizetype start = i - 1;
                             if (inserted.at(start).isLowSurrogate() && start > 0 &&
                                 inserted.at(start - 1).isHighSurrogate())
                                 --start;
                             const QString character = inserted.mid(start, i - start);
                             if (!IsLineBreak(character.at(0)) && !Storable(character)) {
                                 // Overwritten on each find, so after the backward walk it holds
                                 // the first refused character in reading order.
                                 firstRefused = character;
                                 cursor.setPosition(position + static_cast<int>(start));
                                 cursor.setPosition(position + static_cast<int>(i),
                                                    QTextCursor::KeepAnchor);
                                 cursor.removeSelectedText();
                                 // Keeps `added` equal to what is left of this edit, which the
                                 // limit step below relies on.
                                 added -= static_cast<int>(i - start);
                             }
                             i = start;
                         }
                         // Beyond the limit: what this edit brought in is cut back.
                         const int length = document->characterCount() - 1;
                         if (length > limit) {
                             // Text that stood there before is never cut. With limit 10, 8
                             // characters present and 5 pasted at position 3, the length is 13 and
                             // the excess 3, so positions 5 to 8 go and 2 pasted characters stay.
                             const int excess = std::min(length - limit, added);
                             cursor.setPosition(position + added - excess);
                             cursor.setPosition(position + added, QTextCursor::KeepAnchor);
                             cursor.removeSelectedText();
                             QApplication::beep();
                         }
                         *fixing = false;
                         // Called after the flag is down, so a change the callback makes to this
                         // field is checked like any other.
                         if (!firstRefused.isEmpty() && refused)
                             refused(firstRefused);
                     });
}

QString PlainText(const QPlainTextEdit* edit) {
    // The raw text keeps no-break spaces, which toPlainText would turn into ordinary blanks.
    QString text = edit->document()->toRawText();
    for (QChar& c : text) {
        if (IsLineBreak(c))
            c = QLatin1Char('\n');
    }
    return text;
}

QString RefusalText(const QString& character) {
    QString text = shell::Text(resources::kCharacterRefused);
    text.replace(QStringLiteral("%s"), QLatin1Char('"') + character + QLatin1Char('"'));
    return text;
}

namespace {

// The top left that keeps a window of the size of `r` on the screen.
QPoint OnScreen(QRect r) {
    QWidget* frame = shell::App().frame;
    if (QScreen* screen = frame ? frame->screen() : QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // Right and bottom are clamped first, left and top last, so a window larger than the
        // screen keeps its top left corner visible. With a screen from 0 to 1919, a window 400
        // wide at 1800 ends at 2199 and is moved to 1520.
        r.moveRight(std::min(r.right(), available.right()));
        r.moveBottom(std::min(r.bottom(), available.bottom()));
        r.moveLeft(std::max(r.left(), available.left()));
        r.moveTop(std::max(r.top(), available.top()));
    }
    return r.topLeft();
}

}  // namespace

void PlaceDialog(QWidget* dialog, int x, int y) {
    if (x == shell::kNoPosition && y == shell::kNoPosition) {
        shell::CenterOverFrame(dialog);
        return;
    }
    // The size has to be settled first, because the clamping depends on it.
    dialog->adjustSize();
    dialog->move(OnScreen(QRect(QPoint(x, y), dialog->frameGeometry().size())));
}

void KeepOnScreen(QWidget* dialog) {
    // Measured with the title bar and borders, which the placement before showing could not yet
    // know.
    const QRect frame = dialog->frameGeometry();
    const QPoint at = OnScreen(frame);
    if (at != frame.topLeft())
        dialog->move(at);
}

void ShowYearAsRead(QLineEdit* yearEdit) {
    QObject::connect(yearEdit, &QLineEdit::editingFinished, yearEdit, [yearEdit] {
        const QString shown =
            platform::qt::FromAnsi(ShownYearField(platform::qt::ToAnsi(yearEdit->text())));
        // Setting the same text again would still move the cursor and clear the field's undo
        // steps.
        if (shown != yearEdit->text())
            yearEdit->setText(shown);
    });
}

QLabel* BuddyLabel(resources::StringId id, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(shell::Text(id), parent);
    label->setBuddy(buddy);
    return label;
}

void SizeForDigits(QLineEdit* edit, int digits) {
    // As QLineEdit measures its own size hint: the text, its margins, the
    // frame that the style draws around them.
    const QFontMetrics metrics = edit->fontMetrics();
    const QMargins margins = edit->textMargins();
    constexpr int kInnerMargin = 2;  // QLineEdit's own, on each side
    // One average character is added as slack. For 4 digits of 8 pixels, an average of 7 and no
    // text margins, this gives 32 + 4 + 7 = 43 before the style adds its frame.
    const QSize text(metrics.horizontalAdvance(QString(digits, QLatin1Char('0'))) +
                         2 * kInnerMargin + margins.left() + margins.right() +
                         metrics.averageCharWidth(),
                     metrics.height() + margins.top() + margins.bottom());
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame()
                           ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                           : 0;
    const int width =
        edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, edit).width();
    edit->setMinimumWidth(width);
    // The field may grow by three average characters at most, so a layout cannot stretch it across
    // the dialog.
    edit->setMaximumWidth(width + 3 * metrics.averageCharWidth());
}

}  // namespace articles::qt
