// The article editor dialog: the widgets of an ArticleEditor. Every change
// goes to the editor's logic, which decides what the dialog shows next.
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "DialogFields.h"
#include "ModelessDialog.h"
#include "NameCompleter.h"
#include "articles/ArticleDialogs.h"
#include "articles/ArticleEditor.h"
#include "articles/ArticleWindowWidget.h"
#include "platform/qt/Cp1252Text.h"
#include "resources/HelpContexts.h"
#include "resources/StringIds.h"
#include "shell/Application.h"
#include "shell/Dialogs.h"
#include "shell/Frame.h"
#include "shell/OpenCatalogue.h"
#include "shell/Settings.h"
#include "shell/Texts.h"

namespace articles::qt {

namespace {

using platform::qt::FromAnsi;
using platform::qt::ToAnsi;
using namespace resources;

// The widgets hold no rules of their own: each change copies them into editor_, and refresh() then
// takes the button states and the message from it. Rows of the keyword list and entries of
// editor_.keywords() stay in the same order, so a row number serves as an index into either. The
// dialog's own changes to the widgets are made with syncing_ set, so that their signals are not
// taken for the user's input.
class ArticleEditorDialog : public ModelessDialog {
  public:
    // The order counts: fill() writes into widgets that build() creates, and it holds back the
    // change handlers, so the buttons and the message line get their first state only from the
    // refresh() after it.
    ArticleEditorDialog(ArticleWindowWidget& owner, ArticleEditor editor)
        : ModelessDialog(owner, shell::ModelessKind::Editor, kHelpArticleEditorDialog,
                         &shell::AppSettings().artEditX, &shell::AppSettings().artEditY),
          editor_(std::move(editor)) {
        setObjectName(QStringLiteral("EditArticle"));
        build();
        fill(editor_.fields);
        refresh();
    }

  protected:
    // Enter in the keyword entry adds it while Add is enabled; otherwise it
    // goes on to the dialog (OK).
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The filter sees the key before the entry field does. Returning true ends the key there,
        // so that adding a keyword does not also press the dialog's default button.
        if (watched == keywordEdit_ && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && editor_.addEnabled()) {
                add();
                return true;
            }
        }
        return ModelessDialog::eventFilter(watched, event);
    }

  private:
    // Makes a field whose text belongs to editor_.fields. textChanged comes for setText() as well
    // as for typing, which is why fieldsChanged() has to test syncing_.
    QLineEdit* lineEdit(const char* name, int limit) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        MakeStorable(edit, limit, refusedCharacter());
        connect(edit, &QLineEdit::textChanged, this, [this] { fieldsChanged(); });
        return edit;
    }

    void build() {
        nameEdit_ = lineEdit("nameEdit", static_cast<int>(kNameLimit));
        locationEdit_ = lineEdit("locationEdit", static_cast<int>(kLocationLimit));
        monthCombo_ = new QComboBox(this);
        monthCombo_->setObjectName(QStringLiteral("monthCombo"));
        for (int code = 0; code < kMonthCodeCount; ++code)
            monthCombo_->addItem(shell::Text(MonthNameId(code)), code);
        // Connected only after the months are in: the first addItem() on an empty combo box makes
        // that entry current and would call fieldsChanged() while the fields created below are
        // still null.
        connect(monthCombo_, &QComboBox::currentIndexChanged, this, [this] { fieldsChanged(); });
        // This takes the place of the length limits above, so it bounds the characters typed and
        // not the number's value. It equals QLineEdit's default maximum length.
        constexpr int kNumberLimit = 32767;
        dayEdit_ = lineEdit("dayEdit", kNumberLimit);
        yearEdit_ = lineEdit("yearEdit", kNumberLimit);
        ShowYearAsRead(yearEdit_);
        volumeMajorEdit_ = lineEdit("volumeMajorEdit", kNumberLimit);
        volumeMinorEdit_ = lineEdit("volumeMinorEdit", kNumberLimit);
        pageEdit_ = lineEdit("pageEdit", kNumberLimit);
        // Room for the longest number each takes ("32767" pages).
        for (QLineEdit* e : {dayEdit_, yearEdit_, volumeMajorEdit_, volumeMinorEdit_, pageEdit_})
            SizeForDigits(e, 5);

        keywordList_ = new QListWidget(this);
        keywordList_->setObjectName(QStringLiteral("keywordList"));
        // A selection made with the mouse or the arrow keys (not the current
        // row that the list takes when it gets the focus), and a click on the
        // entry selected already.
        connect(keywordList_, &QListWidget::itemSelectionChanged, this, [this] {
            // The signal also comes when a selection is cleared, and then front() would have no
            // item to give. A mouse click on another row brings both this signal and itemClicked,
            // so keywordSelected() runs twice with the same row.
            const QList<QListWidgetItem*> selected = keywordList_->selectedItems();
            if (!syncing_ && !selected.isEmpty())
                keywordSelected(keywordList_->row(selected.front()));
        });
        connect(keywordList_, &QListWidget::itemClicked, this,
                [this](QListWidgetItem* item) { keywordSelected(keywordList_->row(item)); });
        // Not made with lineEdit(), because its text is no stored field: it goes to the editor's
        // entryChanged() and becomes a keyword only through Add.
        keywordEdit_ = new QLineEdit(this);
        keywordEdit_->setObjectName(QStringLiteral("keywordEdit"));
        MakeStorable(keywordEdit_, static_cast<int>(kKeywordLimit), refusedCharacter());
        keywordEdit_->installEventFilter(this);
        // The keywords and magazines the catalogue has, offered as they are typed.
        new NameCompleter(keywordEdit_, owner()->catalogue().files(),
                          NameCompleter::Names::Keywords);
        new NameCompleter(locationEdit_, owner()->catalogue().files(),
                          NameCompleter::Names::Locations);
        connect(keywordEdit_, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (syncing_)
                return;
            editor_.entryChanged(ToAnsi(text));
            refresh();
        });
        addButton_ = button("addButton", kEditorAddButton);
        removeButton_ = button("removeButton", kEditorRemoveButton);
        connect(addButton_, &QPushButton::clicked, this, [this] { add(); });
        connect(removeButton_, &QPushButton::clicked, this, [this] { remove(); });

        descriptionEdit_ = new QPlainTextEdit(this);
        descriptionEdit_->setObjectName(QStringLiteral("descriptionEdit"));
        MakeStorable(descriptionEdit_, static_cast<int>(kDescriptionLimit), refusedCharacter());
        descriptionEdit_->setMinimumHeight(fontMetrics().height() * 4);
        connect(descriptionEdit_, &QPlainTextEdit::textChanged, this, [this] { fieldsChanged(); });

        QVBoxLayout* buttons =
            buttonColumn(kEditorCancelButton, kEditorHelpButton, [this] { ok(); });

        // Fields on the left, the keyword list on the right, the buttons in
        // a column beside them, the message line at the bottom.
        auto* fields = new QGridLayout;
        // Six columns hold three pairs of label and field. `row` moves on only with the last
        // widget of a line: name is row 0, location 1, month, day and year share 2, volume and
        // page share 3, and the description has its label in 4 and its text in 5.
        int row = 0;
        fields->addWidget(BuddyLabel(kEditorNameLabel, nameEdit_, this), row, 0);
        fields->addWidget(nameEdit_, row++, 1, 1, 5);
        fields->addWidget(BuddyLabel(kEditorLocationLabel, locationEdit_, this), row, 0);
        fields->addWidget(locationEdit_, row++, 1, 1, 5);
        fields->addWidget(BuddyLabel(kEditorMonthLabel, monthCombo_, this), row, 0);
        fields->addWidget(monthCombo_, row, 1);
        fields->addWidget(BuddyLabel(kEditorDayLabel, dayEdit_, this), row, 2);
        fields->addWidget(dayEdit_, row, 3);
        fields->addWidget(BuddyLabel(kEditorYearLabel, yearEdit_, this), row, 4);
        fields->addWidget(yearEdit_, row++, 5);
        fields->addWidget(BuddyLabel(kEditorVolumeMajorLabel, volumeMajorEdit_, this), row, 0);
        fields->addWidget(volumeMajorEdit_, row, 1);
        fields->addWidget(BuddyLabel(kEditorVolumeMinorLabel, volumeMinorEdit_, this), row, 2);
        fields->addWidget(volumeMinorEdit_, row, 3);
        fields->addWidget(BuddyLabel(kEditorPageLabel, pageEdit_, this), row, 4);
        fields->addWidget(pageEdit_, row++, 5);
        fields->addWidget(BuddyLabel(kEditorDescriptionLabel, descriptionEdit_, this), row++, 0, 1,
                          6);
        fields->addWidget(descriptionEdit_, row++, 0, 1, 6);

        auto* keywords = new QVBoxLayout;
        keywords->addWidget(BuddyLabel(kEditorKeywordListLabel, keywordList_, this));
        keywords->addWidget(keywordList_, 1);
        keywords->addWidget(keywordEdit_);
        auto* keywordButtons = new QHBoxLayout;
        keywordButtons->addWidget(addButton_);
        keywordButtons->addWidget(removeButton_);
        keywords->addLayout(keywordButtons);

        auto* top = new QHBoxLayout;
        // Fields and keywords share the spare width 3 to 2; the button column has no stretch and
        // keeps its own width.
        top->addLayout(fields, 3);
        top->addLayout(keywords, 2);
        top->addLayout(buttons);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(top);
        layout->addWidget(messageLine());

        // Tab goes through the controls in this order.
        QWidget* order[] = {nameEdit_,        locationEdit_,    monthCombo_,      dayEdit_,
                            yearEdit_,        volumeMajorEdit_, volumeMinorEdit_, pageEdit_,
                            keywordList_,     keywordEdit_,     addButton_,       removeButton_,
                            descriptionEdit_, okButton(),       cancelButton(),   helpButton()};
        // setTabOrder() links one pair at a time, so the pairs must overlap and run from first to
        // last to form a single chain.
        for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
        nameEdit_->setFocus();
    }

    // Puts the fields into the widgets (at opening).
    void fill(const EditorFields& f) {
        // `f` is editor_.fields itself. Without the flag, setting the name would run
        // fieldsChanged(), which would copy the still empty widgets over the location, date and
        // other fields before they were shown.
        syncing_ = true;
        nameEdit_->setText(FromAnsi(f.name));
        locationEdit_->setText(FromAnsi(f.location));
        // A month code without a name (older imports kept them) gets an
        // entry of its own, its number, so that it stays as it is unless
        // the user chooses a month.
        if (f.month >= kMonthCodeCount)
            monthCombo_->addItem(QString::number(f.month), f.month);
        // Looked up by the code kept as the entry's data, not by row. For a month with a name the
        // two are equal, but the extra entry stands at row kMonthCodeCount whatever its code is.
        monthCombo_->setCurrentIndex(monthCombo_->findData(f.month));
        dayEdit_->setText(FromAnsi(f.day));
        yearEdit_->setText(FromAnsi(f.year));
        volumeMajorEdit_->setText(FromAnsi(f.volumeMajor));
        volumeMinorEdit_->setText(FromAnsi(f.volumeMinor));
        pageEdit_->setText(FromAnsi(f.page));
        descriptionEdit_->setPlainText(FromAnsi(f.description));
        for (const std::string& k : editor_.keywords().entries())
            keywordList_->addItem(FromAnsi(k));
        syncing_ = false;
        setWindowTitle(shell::Text(editor_.captionId()));
    }

    // Copies every field, whichever widget changed, so the editor always judges a complete set.
    // The keyword entry is not among them; it has its own handler.
    void fieldsChanged() {
        if (syncing_)
            return;
        EditorFields& f = editor_.fields;
        f.name = ToAnsi(nameEdit_->text());
        f.location = ToAnsi(locationEdit_->text());
        // With no current entry currentData() is invalid and toInt() gives 0, the first code; a
        // negative code is raised to 0 too.
        f.month = std::max(0, monthCombo_->currentData().toInt());
        f.day = ToAnsi(dayEdit_->text());
        f.year = ToAnsi(yearEdit_->text());
        f.volumeMajor = ToAnsi(volumeMajorEdit_->text());
        f.volumeMinor = ToAnsi(volumeMinorEdit_->text());
        f.page = ToAnsi(pageEdit_->text());
        f.description = ToAnsi(PlainText(descriptionEdit_));
        refresh();
    }

    // A negative row means no item and must be stopped before the cast, which would turn -1 into a
    // huge index. The editor chooses the entry text first, then showEntry() displays it.
    void keywordSelected(int row) {
        if (row < 0)
            return;
        editor_.selectKeyword(static_cast<std::size_t>(row));
        showEntry();
        refresh();
    }

    // When the editor refuses the entry, the widgets stay untouched. Otherwise its list selection
    // must be the new keyword, since both the row and the text are read from it.
    void add() {
        if (!editor_.add())
            return;
        syncing_ = true;
        const int row = static_cast<int>(*editor_.listSelection());
        // Inserted at the editor's index rather than appended, to keep rows and entries in step: a
        // keyword that became entry 1 goes to row 1, and the former row 1 becomes row 2.
        keywordList_->insertItem(row,
                                 FromAnsi(editor_.keywords().entries()[*editor_.listSelection()]));
        keywordList_->setCurrentRow(row);
        syncing_ = false;
        showEntry();
        refresh();
    }

    void remove() {
        // The editor does not report which keyword it removed, so the list from before is kept and
        // compared with the new one.
        const std::vector<std::string> before = editor_.keywords().entries();
        if (!editor_.remove())
            return;
        syncing_ = true;
        for (std::size_t i = 0; i < before.size(); ++i) {
            // The first difference is the removed row. From A, B, C to A, C it is row 1, where B
            // meets C. When the last one went, from A, B to A, the new list ends at index 1; the
            // size is tested first so that the index is never read past the end.
            if (i >= editor_.keywords().size() || before[i] != editor_.keywords().entries()[i]) {
                // takeItem() only detaches the item and hands it to the caller, who must delete
                // it.
                delete keywordList_->takeItem(static_cast<int>(i));
                break;
            }
        }
        // Taking a row out can make its neighbour current, so both the current row and the
        // selection are cleared.
        keywordList_->setCurrentRow(-1);
        keywordList_->clearSelection();
        syncing_ = false;
        showEntry();
        refresh();
    }

    // The entry field shows the editor's entry, all of it selected, and
    // has the focus.
    void showEntry() {
        // Without the flag setText() would reach entryChanged() as if the user had typed the text.
        // Selecting comes after it because setText() drops a selection; the next key typed then
        // replaces the whole entry.
        syncing_ = true;
        keywordEdit_->setText(FromAnsi(editor_.entry()));
        syncing_ = false;
        keywordEdit_->selectAll();
        keywordEdit_->setFocus();
    }

    // The buttons, the list's selection mark and the message line follow
    // the editor.
    void refresh() {
        addButton_->setEnabled(editor_.addEnabled());
        removeButton_->setEnabled(editor_.removeEnabled());
        okButton()->setEnabled(editor_.okEnabled());
        // Works in one direction only: it takes the mark away when the editor has no selection,
        // but never sets one. add() marks its new row itself.
        if (!editor_.listSelection()) {
            syncing_ = true;
            keywordList_->clearSelection();
            syncing_ = false;
        }
        showMessage(editor_.message());
    }

    void ok() {
        // The state is tested here too, not only through the button, and owner() is tested before
        // the lines below dereference it.
        if (!editor_.okEnabled() || !owner())
            return;
        // The add or change is a step of the catalogue's undo history.
        StoreDialogCatalogue files(owner()->catalogue().files(), &owner()->catalogue().history());
        // On success the owner shows the article first, and nothing of the dialog is used after
        // close(). On failure the dialog stays open with the user's input, and caption, buttons
        // and message are read from the editor again.
        if (editor_.store(files, owner()->state(), *owner())) {
            owner()->showStoredArticle(editor_.stored());
            close();
            return;
        }
        setWindowTitle(shell::Text(editor_.captionId()));
        refresh();
    }

    ArticleEditor editor_;
    // A plain flag, not a counter: showEntry() and refresh() may leave it false, so call them only
    // after a block that sets it has ended, as add() and remove() do.
    bool syncing_ = false;
    // The widgets are children of the dialog, which deletes them; these pointers are null until
    // build() has run.
    QLineEdit* nameEdit_ = nullptr;
    QLineEdit* locationEdit_ = nullptr;
    QComboBox* monthCombo_ = nullptr;
    QLineEdit* dayEdit_ = nullptr;
    QLineEdit* yearEdit_ = nullptr;
    QLineEdit* volumeMajorEdit_ = nullptr;
    QLineEdit* volumeMinorEdit_ = nullptr;
    QLineEdit* pageEdit_ = nullptr;
    QListWidget* keywordList_ = nullptr;
    QLineEdit* keywordEdit_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* removeButton_ = nullptr;
    QPlainTextEdit* descriptionEdit_ = nullptr;
};

}  // namespace

// A target of 0 opens the editor for a new article, any other for the article at that position.
// When RaiseOpen() returns true the call ends there and the target is not used.
void OpenArticleEditor(ArticleWindowWidget& owner, store::RecPos target) {
    if (ModelessDialog::RaiseOpen(shell::ModelessKind::Editor))
        return;
    std::optional<ArticleEditor> editor;
    if (target == 0) {
        editor = ArticleEditor::ForNewArticle(owner.state());
    } else {
        // Serves only to load the article and ends with this block. It gets no undo history; ok()
        // makes its own catalogue object, with the history, when it stores.
        StoreDialogCatalogue files(owner.catalogue().files());
        editor = ArticleEditor::ForArticle(files, target);
    }
    // No editor means no dialog. The dialog is created on the heap because it stays up after this
    // function has returned.
    if (editor)
        (new ArticleEditorDialog(owner, std::move(*editor)))->open();
}

}  // namespace articles::qt
