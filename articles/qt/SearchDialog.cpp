// The search dialog: the widgets of a SearchFields. OK runs the search in
// the article window that opened the dialog.
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <array>

#include "DialogFields.h"
#include "ModelessDialog.h"
#include "articles/ArticleDialogs.h"
#include "articles/ArticleQueries.h"
#include "articles/ArticleSearch.h"
#include "articles/ArticleWindowWidget.h"
#include "platform/qt/Cp1252Text.h"
#include "query/Finder.h"
#include "resources/HelpContexts.h"
#include "resources/StringIds.h"
#include "shell/Application.h"
#include "shell/Dialogs.h"
#include "shell/Frame.h"
#include "shell/OpenCatalogue.h"
#include "shell/Settings.h"
#include "shell/Texts.h"
#include "store/SortedArticles.h"

namespace articles::qt {

namespace {

using platform::qt::FromAnsi;
using platform::qt::ToAnsi;
using namespace resources;

// A group box whose mnemonic moves the focus to its first field (a plain
// group box prefers a checked radio button inside it).
class MnemonicGroup : public QGroupBox {
  public:
    MnemonicGroup(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}
    void setTarget(QWidget* target) { target_ = target; }

  protected:
    // The shortcut is answered here and not passed on, so the base class cannot move the focus
    // elsewhere. Without a target the group box behaves as usual.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::Shortcut && target_) {
            target_->setFocus(Qt::ShortcutFocusReason);
            return true;
        }
        return QGroupBox::event(event);
    }

  private:
    QWidget* target_ = nullptr;
};

// The criteria live twice: in the widgets and in fields_, which fieldsChanged() rereads from the
// widgets after an edit and fill() sets together with them. refresh() then derives from fields_
// and the query text what is enabled and what the message line says. The query is not part of
// fields_; it is read from its own field when needed, and while it holds text it takes the place
// of the criteria.
class SearchDialog : public ModelessDialog {
  public:
    SearchDialog(ArticleWindowWidget& owner, SearchStart start)
        : ModelessDialog(owner, shell::ModelessKind::Search, kHelpSearchDialog,
                         &shell::AppSettings().artSearchX, &shell::AppSettings().artSearchY) {
        setObjectName(QStringLiteral("Search"));
        setWindowTitle(shell::Text(kSearchCaption));
        // Creates the widgets that everything below writes to, so it has to come first.
        build();
        // The window's last criteria and query, which Last Search offers from
        // an empty dialog.
        const SearchFields last = SearchFieldsOf(owner.state());
        const QString lastQuery = FromAnsi(owner.state().searchQuery);
        // Last Search is offered when there is a last query or when the last criteria draw any
        // message other than the one for missing criteria. Criteria that are objected to for
        // another reason can still be brought back.
        lastButton_->setEnabled(SearchMessage(last) != kSearchNeedsCriterion ||
                                !lastQuery.isEmpty());
        // The criteria and query are captured by value, as they stood when the dialog opened. A
        // search that finds nothing leaves the dialog open, and the button still restores those
        // earlier values.
        connect(lastButton_, &QPushButton::clicked, this, [this, last, lastQuery] {
            fill(last);
            queryEdit_->setText(lastQuery);
            // Needed because fill() does not refresh, and setText() signals a change only when the
            // text differs.
            refresh();
            locationEdit_->setFocus();
        });
        // New: no location or keywords and every issue field any, so that a
        // magazine alone finds all its articles.
        fill(start == SearchStart::Last ? last : SearchFieldsOf(ArticleWindowState{}));
        if (start == SearchStart::Last)
            queryEdit_->setText(lastQuery);
        refresh();
    }

  private:
    QLineEdit* lineEdit(const QString& name, int limit, QWidget* parent) {
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(name);
        MakeStorable(edit, limit, refusedCharacter());
        // textChanged also reports text set by the program; fill() holds that back with syncing_.
        connect(edit, &QLineEdit::textChanged, this, [this] { fieldsChanged(); });
        return edit;
    }

    void build() {
        constexpr int kNumberLimit = 32767;
        const int limit = static_cast<int>(kSearchTextLimit);

        auto* locationGroup = new MnemonicGroup(shell::Text(kSearchLocationGroup), this);
        locationEdit_ = lineEdit(QStringLiteral("locationEdit"), limit, locationGroup);
        monthCombo_ = new QComboBox(locationGroup);
        monthCombo_->setObjectName(QStringLiteral("monthCombo"));
        for (int code = 0; code < kMonthCodeCount; ++code)
            monthCombo_->addItem(shell::Text(MonthNameId(code)));
        // The month codes fill the indexes from 0 to kMonthCodeCount - 1, so "any month" gets
        // index kMonthCodeCount. The index therefore serves directly as SearchFields::month, in
        // fill() and in fieldsChanged(); a reordered list would break both.
        monthCombo_->addItem(shell::Text(kSearchAnyMonth));
        // Connected only after the items are in: the first item added moves the current index from
        // -1 to 0, and fieldsChanged() would then read edits that do not exist yet.
        connect(monthCombo_, &QComboBox::currentIndexChanged, this, [this] { fieldsChanged(); });
        dayEdit_ = lineEdit(QStringLiteral("dayEdit"), kNumberLimit, locationGroup);
        yearEdit_ = lineEdit(QStringLiteral("yearEdit"), kNumberLimit, locationGroup);
        ShowYearAsRead(yearEdit_);
        volumeMajorEdit_ = lineEdit(QStringLiteral("volumeMajorEdit"), kNumberLimit, locationGroup);
        volumeMinorEdit_ = lineEdit(QStringLiteral("volumeMinorEdit"), kNumberLimit, locationGroup);
        for (QLineEdit* e : {dayEdit_, yearEdit_, volumeMajorEdit_, volumeMinorEdit_})
            SizeForDigits(e, 4);
        {
            auto* grid = new QGridLayout(locationGroup);
            // Spans the six columns that the three label and field pairs of the next row need.
            grid->addWidget(locationEdit_, 0, 0, 1, 6);
            grid->addWidget(BuddyLabel(kSearchMonthLabel, monthCombo_, locationGroup), 1, 0);
            grid->addWidget(monthCombo_, 1, 1);
            grid->addWidget(BuddyLabel(kSearchDayLabel, dayEdit_, locationGroup), 1, 2);
            grid->addWidget(dayEdit_, 1, 3);
            grid->addWidget(BuddyLabel(kSearchYearLabel, yearEdit_, locationGroup), 1, 4);
            grid->addWidget(yearEdit_, 1, 5);
            grid->addWidget(BuddyLabel(kSearchVolumeMajorLabel, volumeMajorEdit_, locationGroup), 2,
                            0);
            grid->addWidget(volumeMajorEdit_, 2, 1);
            grid->addWidget(BuddyLabel(kSearchVolumeMinorLabel, volumeMinorEdit_, locationGroup), 2,
                            2);
            grid->addWidget(volumeMinorEdit_, 2, 3);
        }
        locationGroup->setTarget(locationEdit_);

        auto* andLabel = new QLabel(shell::Text(kSearchAndBetweenGroups), this);
        andLabel->setAlignment(Qt::AlignCenter);

        auto* keywordGroup = new MnemonicGroup(shell::Text(kSearchKeywordsGroup), this);
        auto* keywordLayout = new QVBoxLayout(keywordGroup);
        for (std::size_t i = 0; i < keywordEdits_.size(); ++i) {
            keywordEdits_[i] =
                lineEdit(QStringLiteral("keyword%1Edit").arg(i + 1), limit, keywordGroup);
            keywordLayout->addWidget(keywordEdits_[i]);
            // Radio pairs stand only between neighbouring keywords, five edits and four pairs. At
            // i = 4 the loop stops here, before it would index a fifth pair.
            if (i + 1 == keywordEdits_.size())
                break;
            auto* pair = new QHBoxLayout;
            orRadios_[i] = new QRadioButton(shell::Text(kSearchOrButton), keywordGroup);
            orRadios_[i]->setObjectName(QStringLiteral("or%1Radio").arg(i + 1));
            andRadios_[i] = new QRadioButton(shell::Text(kSearchAndButton), keywordGroup);
            andRadios_[i]->setObjectName(QStringLiteral("and%1Radio").arg(i + 1));
            // Each pair is a group of its own: a click checks one button and
            // unchecks its partner.
            auto* group = new QButtonGroup(keywordGroup);
            group->addButton(orRadios_[i]);
            group->addButton(andRadios_[i]);
            // Listening to the And button is enough: in an exclusive pair, a click that changes
            // the choice toggles it on or off.
            connect(andRadios_[i], &QRadioButton::toggled, this, [this] { fieldsChanged(); });
            pair->addStretch(1);
            pair->addWidget(orRadios_[i]);
            pair->addWidget(andRadios_[i]);
            pair->addStretch(1);
            keywordLayout->addLayout(pair);
        }

        keywordGroup->setTarget(keywordEdits_[0]);
        locationGroup_ = locationGroup;
        keywordGroup_ = keywordGroup;

        // The advanced field: a query, searched instead of the criteria
        // while it holds text.
        queryEdit_ = new QLineEdit(this);
        queryEdit_->setObjectName(QStringLiteral("queryEdit"));
        queryEdit_->setPlaceholderText(shell::Text(kSearchQueryHint));
        queryEdit_->setMaxLength(1000);
        // Goes straight to refresh(), since the query is not held in fields_ and there is nothing
        // to read back.
        connect(queryEdit_, &QLineEdit::textChanged, this, [this] { refresh(); });
        auto* queryRow = new QHBoxLayout;
        queryRow->addWidget(BuddyLabel(kSearchQueryLabel, queryEdit_, this));
        queryRow->addWidget(queryEdit_, 1);

        QVBoxLayout* buttons =
            buttonColumn(kSearchCancelButton, kSearchHelpButton, [this] { ok(); });
        lastButton_ = button("lastSearchButton", kSearchLastButton);
        // The column holds OK, Cancel, Help and the stretch, so count() - 1 is 3 and the button
        // lands below Help, above the stretch.
        buttons->insertWidget(buttons->count() - 1, lastButton_);

        auto* criteria = new QVBoxLayout;
        criteria->addWidget(locationGroup);
        criteria->addWidget(andLabel);
        criteria->addWidget(keywordGroup);
        criteria->addLayout(queryRow);
        auto* top = new QHBoxLayout;
        top->addLayout(criteria, 1);
        top->addLayout(buttons);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(top);
        layout->addWidget(messageLine());

        // Tab follows the reading order: the location group, each keyword with the radio pair
        // after it, the query, then the buttons.
        std::vector<QWidget*> order = {locationEdit_, monthCombo_,      dayEdit_,
                                       yearEdit_,     volumeMajorEdit_, volumeMinorEdit_};
        for (std::size_t i = 0; i < keywordEdits_.size(); ++i) {
            order.push_back(keywordEdits_[i]);
            // The last keyword has no pair after it.
            if (i < orRadios_.size()) {
                order.push_back(orRadios_[i]);
                order.push_back(andRadios_[i]);
            }
        }
        order.push_back(queryEdit_);
        for (QWidget* w : {static_cast<QWidget*>(okButton()), static_cast<QWidget*>(cancelButton()),
                           static_cast<QWidget*>(helpButton()), static_cast<QWidget*>(lastButton_)})
            order.push_back(w);
        // Links neighbours from front to back, so each call continues the chain built by the one
        // before.
        for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
        locationEdit_->setFocus();
    }

    // Puts criteria into the widgets and fields_ without refreshing; callers call refresh()
    // afterwards, once the query text is set too.
    void fill(const SearchFields& f) {
        // Without this, the first setText() would run fieldsChanged() and refresh the dialog from
        // a mixture of new and old values.
        syncing_ = true;
        locationEdit_->setText(FromAnsi(f.location));
        monthCombo_->setCurrentIndex(f.month);
        dayEdit_->setText(FromAnsi(f.day));
        yearEdit_->setText(FromAnsi(f.year));
        volumeMajorEdit_->setText(FromAnsi(f.volumeMajor));
        volumeMinorEdit_->setText(FromAnsi(f.volumeMinor));
        for (std::size_t i = 0; i < keywordEdits_.size(); ++i)
            keywordEdits_[i]->setText(FromAnsi(f.keywords[i]));
        // Checking one button of a pair unchecks the other, so each pair ends with exactly one
        // checked.
        for (std::size_t i = 0; i < andRadios_.size(); ++i)
            (f.andChecked[i] ? andRadios_[i] : orRadios_[i])->setChecked(true);
        syncing_ = false;
        fields_ = f;
    }

    void fieldsChanged() {
        if (syncing_)
            return;
        fields_.location = ToAnsi(locationEdit_->text());
        // currentIndex() is -1 when no item is selected; the month then becomes 0 and not a
        // negative code.
        fields_.month = std::max(0, monthCombo_->currentIndex());
        fields_.day = ToAnsi(dayEdit_->text());
        fields_.year = ToAnsi(yearEdit_->text());
        fields_.volumeMajor = ToAnsi(volumeMajorEdit_->text());
        fields_.volumeMinor = ToAnsi(volumeMinorEdit_->text());
        for (std::size_t i = 0; i < keywordEdits_.size(); ++i)
            fields_.keywords[i] = ToAnsi(keywordEdits_[i]->text());
        for (std::size_t i = 0; i < andRadios_.size(); ++i)
            fields_.andChecked[i] = andRadios_[i]->isChecked();
        refresh();
    }

    // Spaces alone do not count as a query, so the criteria stay in force.
    bool queryGiven() const { return !queryEdit_->text().trimmed().isEmpty(); }

    void refresh() {
        const bool query = queryGiven();
        // Disabling a group disables the fields in it but keeps their contents, so the criteria
        // come back as they were when the query is cleared.
        locationGroup_->setEnabled(!query);
        keywordGroup_->setEnabled(!query);
        const std::optional<resources::StringId> message =
            query ? std::optional<resources::StringId>(kSearchQueryInstead)
                  : SearchMessage(fields_);
        // With a query the message is only a hint and OK stays enabled. Without one, any message
        // from SearchMessage() is an objection and disables OK.
        okButton()->setEnabled(query || !message);
        showMessage(message);
    }

    void ok() {
        // The owner is held by a QPointer and reads as null once the window is gone.
        if (!owner())
            return;
        if (queryGiven()) {
            runQuery();
            return;
        }
        // The same test that disables OK, repeated so that criteria with an objection do not reach
        // RunSearch().
        if (SearchMessage(fields_))
            return;
        rememberPosition();
        StoreDialogCatalogue files(owner()->catalogue().files(), nullptr,
                                   &owner()->catalogue().sorted());
        const bool found = RunSearch(fields_, files, owner()->state(), *owner());
        // Told to the window whether or not anything was found. Only a search with a result closes
        // the dialog; otherwise it stays open for the criteria to be changed.
        owner()->resultReplaced();
        if (found)
            close();
    }

    // A wrong query stays in the field with the caret where it goes wrong,
    // and the message line says why.
    void runQuery() {
        // Dereferenced without a test: ok() has checked the owner before calling.
        ArticleWindowWidget& window = *owner();
        const QueryRun run = RunQuery(ToAnsi(queryEdit_->text()), window.catalogue().finder(),
                                      &window.catalogue().sorted(), window.state(), window);
        if (run.error) {
            // Written directly to the message line, where it stands until the next edit. Moving
            // the focus and the caret does not change the text, so no refresh() replaces it.
            messageLine()->setText(FromAnsi(query::Describe(*run.error)));
            queryEdit_->setFocus(Qt::OtherFocusReason);
            // The offset counts in the string that ToAnsi() made and is used as a caret position
            // unchanged, which relies on one byte for each character.
            queryEdit_->setCursorPosition(static_cast<int>(run.error->offset));
            return;
        }
        rememberPosition();
        window.resultReplaced();
        // The query run itself decides whether the dialog closes. The deletion that follows a
        // close is deferred, so the click handler can still return through this object.
        if (run.close)
            close();
    }

    SearchFields fields_;
    // True while fill() writes the widgets; fieldsChanged() then does nothing.
    bool syncing_ = false;
    QLineEdit* locationEdit_ = nullptr;
    QComboBox* monthCombo_ = nullptr;
    QLineEdit* dayEdit_ = nullptr;
    QLineEdit* yearEdit_ = nullptr;
    QLineEdit* volumeMajorEdit_ = nullptr;
    QLineEdit* volumeMinorEdit_ = nullptr;
    std::array<QLineEdit*, 5> keywordEdits_{};
    // Entry i joins keywords i and i + 1, hence one entry fewer than keywordEdits_; the same holds
    // for andRadios_.
    std::array<QRadioButton*, 4> orRadios_{};
    std::array<QRadioButton*, 4> andRadios_{};
    QWidget* locationGroup_ = nullptr;
    QWidget* keywordGroup_ = nullptr;
    QLineEdit* queryEdit_ = nullptr;
    QPushButton* lastButton_ = nullptr;
};

}  // namespace

void OpenSearchDialog(ArticleWindowWidget& owner, SearchStart start) {
    // When a search dialog is already open it is only raised: `start` is ignored and its fields
    // stay as they are. A new one needs no owner for its pointer, since it deletes itself on
    // closing.
    if (!ModelessDialog::RaiseOpen(shell::ModelessKind::Search))
        (new SearchDialog(owner, start))->open();
}

}  // namespace articles::qt
