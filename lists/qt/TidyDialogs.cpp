/*
 * Runs the modal dialogs that rename or merge keywords and rename locations, and the message box
 * that deletes a keyword. The dialogs share one pattern: an update lambda copies the widgets into
 * the form, has the matching Update function renew the plan, and shows the preview and whether OK
 * may be pressed. Only when the dialog was accepted with a ready form does Make back up the files
 * and carry out the planned changes through the history. The row returned then names the record
 * the change led to.
 */
#include "TidyDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>
#include <algorithm>

#include "display/Format.h"
#include "platform/Cp1252.h"
#include "platform/MessageBox.h"
#include "platform/qt/Cp1252Text.h"
#include "resources/HelpContexts.h"
#include "resources/StringIds.h"
#include "shell/Dialogs.h"
#include "shell/OpenCatalogue.h"
#include "shell/Texts.h"
#include "store/History.h"

namespace lists::qt {

namespace {

using platform::qt::FromAnsi;
using platform::qt::ToAnsi;
using shell::Text;

// A name field takes only what a catalogue text may hold: characters of code
// page 1252, no TAB, at most 63 of them.
class NameValidator : public QValidator {
  public:
    using QValidator::QValidator;
    // Invalid, unlike Intermediate, makes the line edit refuse the input outright, so a bad
    // character typed or pasted does not get into the field. The length is left to setMaxLength,
    // and an empty text is Acceptable here.
    State validate(QString& input, int&) const override {
        return input.contains(QLatin1Char('\t')) ||
                       !platform::FitsCp1252(input.toUtf8().toStdString())
                   ? Invalid
                   : Acceptable;
    }
};

QLineEdit* NameField(QWidget* parent, const std::string& text) {
    auto* edit = new QLineEdit(FromAnsi(text), parent);
    edit->setObjectName(QStringLiteral("nameEdit"));
    edit->setMaxLength(static_cast<int>(store::kKeyTextWidth));
    // The validator is a child of the field and is deleted with it.
    edit->setValidator(new NameValidator(edit));
    // With the whole name selected, the first character typed replaces it.
    edit->selectAll();
    return edit;
}

QLabel* PreviewLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("previewLabel"));
    label->setWordWrap(true);
    // Room for the longest preview, so that the dialog keeps its size as
    // the preview changes.
    label->setMinimumWidth(420);
    label->setMinimumHeight(label->fontMetrics().lineSpacing() * 5);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// OK, Cancel and Help, as every dialog of the program has them.
QPushButton* Buttons(shell::HelpDialog& dialog, QVBoxLayout* layout) {
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("okButton"));
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    QPushButton* help = buttons->addButton(QDialogButtonBox::Help);
    help->setObjectName(QStringLiteral("helpButton"));
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(help, &QPushButton::clicked, &dialog, &shell::HelpDialog::showHelp);
    layout->addWidget(buttons);
    // Given back so that the caller can turn OK off while its form is not ready.
    return ok;
}

// Keeps a copy of the catalogue as it was (NAME.DAT.bak) and makes the
// planned change; the catalogue's windows follow it. When the copy cannot be
// kept nothing is changed; the store has said why. True when the change was
// made.
bool Make(shell::OpenCatalogue& catalogue, store::ChangeSet& change, resources::StringId step) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool kept = catalogue.files().backUp().ok();
    // The && keeps the order: after a failed backup make is not called and `change` is left whole.
    // Once make has been called `change` is moved from, so a caller may then read only the other
    // parts of its plan, such as the target.
    const bool made =
        kept && catalogue.history().make(std::move(change), platform::LoadText(step)).done();
    // Override cursors stack in Qt, so this must run once for the one set above, on failure as
    // well; hence the results are kept in variables instead of returning early.
    QApplication::restoreOverrideCursor();
    return made;
}

// A keyword of that name (the record a keyword change made).
ListRow KeywordRow(const std::string& name) {
    // The count keeps its default, so the row tells which keyword it is and not how often it is
    // used.
    ListRow row;
    row.name = name;
    return row;
}

}  // namespace

std::optional<ListRow> RunRenameKeywordDialog(QWidget* owner, shell::OpenCatalogue& catalogue,
                                              RenameKeywordForm form) {
    shell::HelpDialog dialog(owner, resources::kHelpRenameKeywordDialog);
    dialog.setObjectName(QStringLiteral("RenameKeyword"));
    dialog.setWindowTitle(Text(resources::kTextRenameKeywordCaption));
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(Text(resources::kTextRenameKeywordLabel, {form.from}), &dialog);
    QLineEdit* name = NameField(&dialog, form.to);
    label->setBuddy(name);
    QLabel* preview = PreviewLabel(&dialog);
    layout->addWidget(label);
    layout->addWidget(name);
    layout->addWidget(preview);
    QPushButton* ok = Buttons(dialog, layout);
    // The lambda holds references to this function's locals. They stay valid because the dialog
    // runs and ends within this function.
    auto update = [&] {
        form.to = ToAnsi(name->text());
        UpdateRenameKeyword(catalogue.files(), form);
        preview->setText(FromAnsi(form.preview));
        ok->setEnabled(form.ready);
    };
    QObject::connect(name, &QLineEdit::textChanged, &dialog, update);
    // The field was filled before the signal was connected, so the first round is run by hand.
    // Without it the preview would start empty and OK enabled for a form not yet checked.
    update();
    shell::CenterOverFrame(&dialog);
    // Tested from left to right, so Make is reached only for an accepted and ready form. Cancel, a
    // form that is not ready and a failed change all give nullopt.
    if (shell::RunModal(&dialog) != QDialog::Accepted || !form.ready ||
        !Make(catalogue, form.plan.changes, kRenameKeywordStep))
        return std::nullopt;
    return KeywordRow(form.plan.target);
}

std::optional<ListRow> RunMergeKeywordsDialog(QWidget* owner, shell::OpenCatalogue& catalogue,
                                              MergeKeywordsForm form) {
    shell::HelpDialog dialog(owner, resources::kHelpMergeKeywordsDialog);
    dialog.setObjectName(QStringLiteral("MergeKeywords"));
    dialog.setWindowTitle(Text(resources::kTextMergeKeywordsCaption));
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(Text(resources::kTextKeepKeywordLabel), &dialog);
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("keywordList"));
    for (const ListRow& row : form.keywords)
        list->addItem(
            Text(resources::kTextKeywordAndCount, {row.name, display::FormatCount(row.count)}));
    label->setBuddy(list);
    // As high as its rows, up to ten of them.
    const int rows = std::min(static_cast<int>(form.keywords.size()), 10);
    // The hint comes from row 0, so the list has to be filled first. Three rows of 18 with a frame
    // of 1 give 54 + 2 + 4 = 60; beyond ten rows the list scrolls.
    list->setFixedHeight(list->sizeHintForRow(0) * rows + 2 * list->frameWidth() + 4);
    QLabel* preview = PreviewLabel(&dialog);
    layout->addWidget(label);
    layout->addWidget(list);
    layout->addWidget(preview);
    QPushButton* ok = Buttons(dialog, layout);
    auto update = [&] {
        // currentRow is -1 while no row is current; taking 0 instead keeps the cast from wrapping
        // to a huge index.
        form.keep = static_cast<std::size_t>(std::max(list->currentRow(), 0));
        UpdateMergeKeywords(catalogue.files(), form);
        preview->setText(FromAnsi(form.preview));
        ok->setEnabled(form.ready);
    };
    QObject::connect(list, &QListWidget::currentRowChanged, &dialog, update);
    // update overwrites form.keep with the list's row, so the form's choice must be set in the
    // list before update is called; otherwise it would be lost to row 0.
    list->setCurrentRow(static_cast<int>(form.keep));
    // The signal comes only when the current row really changes, so this call makes sure that the
    // preview and OK are set.
    update();
    shell::CenterOverFrame(&dialog);
    if (shell::RunModal(&dialog) != QDialog::Accepted || !form.ready ||
        !Make(catalogue, form.plan.changes, kMergeKeywordsStep))
        return std::nullopt;
    return KeywordRow(form.plan.target);
}

bool RunDeleteKeyword(shell::OpenCatalogue& catalogue, const std::string& name) {
    // The answer takes one of three shapes: an empty text after a failure, a text with `ask` false
    // that is only a notice, or a text with `ask` true, whose plan is carried out on Yes.
    DeleteKeywordQuestion question = AskDeleteKeyword(catalogue.files(), name);
    if (question.text.empty())
        return false;  // the store has told what failed
    platform::MessageBoxRequest box;
    box.owner = platform::Owner::ActiveWindow;
    box.caption = ToAnsi(Text(resources::kProgramName));
    box.text = question.text;
    if (!question.ask) {
        box.icon = platform::Icon::Information;
        box.buttons = platform::Buttons::Ok;
        platform::Messages().show(box);
        return false;
    }
    box.icon = platform::Icon::Question;
    box.buttons = platform::Buttons::YesNo;
    box.defaultButton = 1;  // No
    // Any answer other than Yes leaves the keyword as it is.
    if (platform::Messages().show(box) != platform::Answer::Yes)
        return false;
    return Make(catalogue, question.plan.changes, kDeleteKeywordStep);
}

std::optional<ListRow> RunRenameLocationDialog(QWidget* owner, shell::OpenCatalogue& catalogue,
                                               RenameLocationForm form) {
    shell::HelpDialog dialog(owner, resources::kHelpRenameLocationDialog);
    dialog.setObjectName(QStringLiteral("RenameLocation"));
    dialog.setWindowTitle(Text(resources::kTextRenameLocationCaption));
    auto* layout = new QVBoxLayout(&dialog);
    const std::string from(store::TextOf(form.issue.name));
    const std::string issue = IssueText(form.issue);
    // When IssueText gives nothing the label names the location alone, so that no gap is left
    // where the issue would stand.
    auto* label = new QLabel(issue.empty() ? Text(resources::kTextRenameLocationLabel, {from})
                                           : Text(resources::kTextRenameIssueLabel, {from, issue}),
                             &dialog);
    QLineEdit* name = NameField(&dialog, form.to);
    label->setBuddy(name);
    auto* every =
        new QCheckBox(Text(resources::kTextEveryIssue, {IssueCount(form.issues)}), &dialog);
    every->setObjectName(QStringLiteral("everyIssueCheck"));
    // Set before `toggled` is connected, so it starts no update; the call further down does the
    // first round with both widgets in place.
    every->setChecked(form.allIssues);
    QLabel* preview = PreviewLabel(&dialog);
    layout->addWidget(label);
    layout->addWidget(name);
    layout->addWidget(every);
    layout->addWidget(preview);
    QPushButton* ok = Buttons(dialog, layout);
    // The name and the check box feed the same update, since either one alters the plan and its
    // preview.
    auto update = [&] {
        form.to = ToAnsi(name->text());
        form.allIssues = every->isChecked();
        UpdateRenameLocation(catalogue.files(), form);
        preview->setText(FromAnsi(form.preview));
        ok->setEnabled(form.ready);
    };
    QObject::connect(name, &QLineEdit::textChanged, &dialog, update);
    QObject::connect(every, &QCheckBox::toggled, &dialog, update);
    update();
    shell::CenterOverFrame(&dialog);
    if (shell::RunModal(&dialog) != QDialog::Accepted || !form.ready ||
        !Make(catalogue, form.plan.changes, kRenameLocationStep))
        return std::nullopt;
    // The selected issue under its new name.
    ListRow row;
    // Even when every issue was renamed, the row stands for the one the dialog was opened on: the
    // new name comes from the plan, the date and volume from that issue.
    row.name = form.plan.target;
    row.month = form.issue.month;
    row.day = form.issue.day;
    row.year = form.issue.year;
    row.volumeMajor = form.issue.volumeMajor;
    row.volumeMinor = form.issue.volumeMinor;
    return row;
}

}  // namespace lists::qt
