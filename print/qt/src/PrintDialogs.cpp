/*
 * Builds the print dialogs in code and carries their results back to the caller. Page Setup loads
 * the stored margin texts, checks them against the given page geometry as they change, and writes
 * them only after OK. PrintSetup checks the copy count and fills the caller's variables only after
 * OK. Both run modally and return whether they were accepted, while the abort dialog is shown by
 * its caller and reports through a shared flag as the job goes on.
 */
#include "PrintDialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <limits>

#include "platform/qt/Cp1252Text.h"
#include "print/Margins.h"
#include "print/Printing.h"
#include "resources/HelpContexts.h"
#include "resources/StringIds.h"
#include "shell/Dialogs.h"
#include "shell/Settings.h"
#include "shell/Texts.h"

namespace print::qt {

namespace {

using shell::Text;

// OK, Cancel and Help, as every dialog of the program has them.
QDialogButtonBox* Buttons(shell::HelpDialog& dialog, QPushButton** ok) {
    // The dialog owns the box and its buttons, so the caller frees nothing. OK is handed out as
    // well because both callers disable it while their input is not valid.
    auto* buttons = new QDialogButtonBox(&dialog);
    *ok = buttons->addButton(QDialogButtonBox::Ok);
    (*ok)->setObjectName(QStringLiteral("okButton"));
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    QPushButton* help = buttons->addButton(QDialogButtonBox::Help);
    help->setObjectName(QStringLiteral("helpButton"));
    QObject::connect(*ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(help, &QPushButton::clicked, &dialog, &shell::HelpDialog::showHelp);
    return buttons;
}

QLabel* PrinterLabel(QWidget* parent, resources::StringId patternId) {
    // PrinterLine gives code page 1252 bytes, which have to be converted before Qt shows them.
    auto* label = new QLabel(platform::qt::FromAnsi(PrinterLine(patternId)), parent);
    label->setObjectName(QStringLiteral("printerLine"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

bool RunPageSetupDialog(QWidget* owner, const PrinterGeometry& geometry) {
    shell::HelpDialog dialog(owner, resources::kHelpPageSetupDialog);
    dialog.setObjectName(QStringLiteral("PageSetup"));
    dialog.setWindowTitle(Text(resources::kTextPageSetupTitle));
    // Taken once, so that OK writes the margins to the file they were read from.
    const std::string iniFile = shell::AppSettings().iniFile;
    const MarginTexts stored = ReadMarginTexts(iniFile);
    const Units units = ReadUnits();
    const QString unitsLabel = platform::qt::FromAnsi(UnitsLabel(units));

    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(PrinterLabel(&dialog, resources::kPageSetupPrinterLine));
    auto* group = new QGroupBox(Text(resources::kTextMarginsGroup), &dialog);
    auto* grid = new QGridLayout(group);
    // The order is that of kMarginKeys: one index, side, picks the label, the object name, the
    // stored text and the field of the same margin.
    const resources::StringId labels[4] = {resources::kTextTopMargin, resources::kTextBottomMargin,
                                           resources::kTextLeftMargin, resources::kTextRightMargin};
    const char* names[4] = {"top", "bottom", "left", "right"};
    QLineEdit* edits[4] = {};
    for (int side = 0; side < 4; ++side) {
        auto* label = new QLabel(Text(labels[side]), group);
        auto* edit =
            new QLineEdit(platform::qt::FromAnsi(stored[static_cast<std::size_t>(side)]), group);
        edit->setObjectName(QLatin1String(names[side]) + QStringLiteral("Edit"));
        // The buddy lets a shortcut in the label's text move the focus to the field.
        label->setBuddy(edit);
        auto* unit = new QLabel(unitsLabel, group);
        unit->setObjectName(QLatin1String(names[side]) + QStringLiteral("Units"));
        grid->addWidget(label, side, 0);
        grid->addWidget(edit, side, 1);
        grid->addWidget(unit, side, 2);
        edits[side] = edit;
    }
    layout->addWidget(group);
    auto* message = new QLabel(&dialog);
    message->setObjectName(QStringLiteral("messageLine"));
    message->setWordWrap(true);
    // Room for the longest message from the start, so that the fields keep
    // their size when one comes (a window manager may not let the dialog
    // grow then).
    message->setMinimumHeight(message->fontMetrics().lineSpacing() * 3);
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(message);
    QPushButton* ok = nullptr;
    layout->addWidget(Buttons(dialog, &ok));

    // Collects the fields in the form in which they are stored, so the texts that are checked are
    // the ones that get written.
    auto typed = [&] {
        MarginTexts texts;
        for (int side = 0; side < 4; ++side)
            texts[static_cast<std::size_t>(side)] = platform::qt::ToAnsi(edits[side]->text());
        return texts;
    };
    // Checks all four fields together, whichever one changed. The message line is set anew each
    // time, so the text of an earlier fault does not stay behind.
    auto check = [&] {
        const MarginCheck result =
            CheckMargins(typed(), units, geometry.caps, geometry.lineHeight, geometry.charWidth);
        message->setText(platform::qt::FromAnsi(MarginMessage(result)));
        ok->setEnabled(result.fault == MarginFault::None);
    };
    for (QLineEdit* edit : edits) QObject::connect(edit, &QLineEdit::textChanged, &dialog, check);
    // The stored texts were put in before the signals were connected, so they need this first
    // check. It has to follow Buttons, which fills in ok.
    check();
    shell::CenterOverFrame(&dialog);
    if (shell::RunModal(&dialog) != QDialog::Accepted)
        return false;
    WriteMarginTexts(iniFile, typed());
    return true;
}

bool RunPrintSetupDialog(QWidget* owner, int* copies, bool* onlySelected) {
    shell::HelpDialog dialog(owner, resources::kHelpPrintDialog);
    dialog.setObjectName(QStringLiteral("PrintSetup"));
    dialog.setWindowTitle(Text(resources::kTextPrintTitle));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(PrinterLabel(&dialog, resources::kPrintSetupPrinterLine));
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(Text(resources::kTextCopies), &dialog);
    // Starts at 1 on each call, whatever *copies holds. As 1 is valid, OK can be enabled without a
    // first check.
    auto* edit = new QLineEdit(QStringLiteral("1"), &dialog);
    edit->setObjectName(QStringLiteral("copiesEdit"));
    label->setBuddy(edit);
    row->addWidget(label);
    row->addWidget(edit);
    layout->addLayout(row);
    auto* selected = new QCheckBox(Text(resources::kTextPrintOnlySelected), &dialog);
    selected->setObjectName(QStringLiteral("onlySelectedCheck"));
    layout->addWidget(selected);
    QPushButton* ok = nullptr;
    layout->addWidget(Buttons(dialog, &ok));
    // A whole number above 0 that the copy count (16 bits, signed) holds.
    auto value = [edit](int* n) {
        bool read = false;
        // Empty text, "2.5" and "abc" fail to read, and "0" and "32768" fall outside the range; "
        // 12 " gives 12. *n is written only on success.
        const int v = edit->text().trimmed().toInt(&read);
        if (!read || v <= 0 || v > std::numeric_limits<std::int16_t>::max())
            return false;
        *n = v;
        return true;
    };
    QObject::connect(edit, &QLineEdit::textChanged, &dialog, [&] {
        int n = 0;
        ok->setEnabled(value(&n));
    });
    shell::CenterOverFrame(&dialog);
    if (shell::RunModal(&dialog) != QDialog::Accepted)
        return false;
    int n = 1;
    // The handler above only tested the text, so the number is read again here. The caller's
    // variables stay untouched until it has passed.
    if (!value(&n))
        return false;
    *copies = n;
    *onlySelected = selected->isChecked();
    return true;
}

// The flag is borrowed, so it has to outlive the dialog. The constructor does not clear it; the
// caller does that before each job. CustomizeWindowHint turns off the default window hints, so
// only the title is asked for.
AbortDialog::AbortDialog(QWidget* owner, bool* aborted)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      aborted_(aborted) {
    setObjectName(QStringLiteral("Printing"));
    setWindowTitle(Text(resources::kTextPrinting));
    // Nothing else of the program can be used while the job runs.
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(Text(resources::kTextPrinting), this);
    label->setAlignment(Qt::AlignHCenter);
    layout->addWidget(label);
    auto* cancel = new QPushButton(Text(resources::kTextCancel), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setDefault(true);
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
    connect(cancel, &QPushButton::clicked, this, &AbortDialog::reject);
    // Wide enough that the window manager can show the title beside the
    // buttons of its title bar.
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) +
                    6 * style()->pixelMetric(QStyle::PM_TitleBarHeight));
    shell::CenterOverFrame(this);
}

// Reached from the Cancel button and, through QDialog, from Esc. It only raises the flag and hides
// the dialog; the object belongs to the caller, who is still running the job and reads the flag.
void AbortDialog::reject() {
    *aborted_ = true;
    hide();
}

// This replaces QDialog's handler, which would have called reject(), so the flag has to be set
// here as well.
void AbortDialog::closeEvent(QCloseEvent* event) {
    *aborted_ = true;
    event->accept();
}

}  // namespace print::qt
