/*
 * Shows the magazine runs of one open catalogue: a sortable table of magazines above, the issues
 * of the chosen one below. refresh reads the summaries into rows_, sorts them and fills the upper
 * table; choosing a row reads that magazine's run into run_, from which fillIssues fills the lower
 * table. Table rows are tied to their data by position, so a table must be refilled whenever its
 * data changes. Opening a held issue runs a search in the catalogue's article window, without
 * which this window does not live on.
 */
#include "runs/RunsWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "articles/ArticleSearch.h"
#include "articles/ArticleWindowWidget.h"
#include "articles/DialogCatalogue.h"
#include "articles/ExchangeCommand.h"
#include "articles/FieldText.h"
#include "display/Format.h"
#include "platform/Cp1252.h"
#include "platform/MessageBox.h"
#include "platform/PathText.h"
#include "platform/qt/Cp1252Text.h"
#include "print/Printing.h"
#include "resources/HelpContexts.h"
#include "resources/StringIds.h"
#include "runs/RunText.h"
#include "runs/SummaryPrinter.h"
#include "shell/Application.h"
#include "shell/CatalogueWindow.h"
#include "shell/FileListDialog.h"
#include "shell/Frame.h"
#include "shell/Icons.h"
#include "shell/Modules.h"
#include "shell/OpenCatalogue.h"
#include "shell/Texts.h"
#include "store/SortedArticles.h"

namespace runs::qt {

namespace {

using platform::qt::FromAnsi;
using store::RunIssue;
using namespace resources;

// The issues table's columns.
enum IssueColumn { kIssueDate, kIssueVolume, kIssueArticles, kIssueNote, kIssueColumns };

// The runs windows that still exist. A QPointer turns null when its window is destroyed, and such
// entries are dropped on each call, so that a closing window need not sign itself off.
std::vector<QPointer<RunsWindow>>& Windows() {
    static std::vector<QPointer<RunsWindow>> windows;
    std::erase_if(windows, [](const QPointer<RunsWindow>& w) { return w.isNull(); });
    return windows;
}

// Compares without regard to letter case, by the upper-case forms under the ANSI rules, since
// names are kept as code page 1252 text.
bool SameName(const std::string& a, const std::string& b) {
    return platform::AnsiUpper(a) == platform::AnsiUpper(b);
}

// An empty, read-only table that selects whole rows, with one column per heading. Tab key
// navigation is off so that Tab leaves the table for the next control instead of walking through
// its cells. The parent owns it.
QTableWidget* Table(QWidget* parent, const char* name, const QStringList& headings) {
    auto* table = new QTableWidget(0, static_cast<int>(headings.size()), parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setHorizontalHeaderLabels(headings);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setTabKeyNavigation(false);
    table->verticalHeader()->hide();
    table->setWordWrap(false);
    return table;
}

// Converts the text to Unicode for one cell. The caller owns the item until setItem hands it to a
// table.
QTableWidgetItem* Item(const std::string& cp1252, bool right = false) {
    auto* item = new QTableWidgetItem(FromAnsi(cp1252));
    item->setTextAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return item;
}

// The object name is fixed Latin-1 text, apart from the caption, which comes from the string
// table.
QPushButton* Button(QWidget* parent, const char* name, StringId text) {
    auto* button = new QPushButton(shell::Text(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    // Enter belongs to the tables (it opens an issue), never to a button.
    button->setAutoDefault(false);
    return button;
}

// The search of the article window that finds the articles of one issue:
// the location and every issue value as it stands (0 as "none").
articles::SearchFields IssueSearch(const std::string& location, const RunIssue& issue) {
    // An empty field stands for "none": day 5 gives "5", day 0 gives "". std::to_string widens the
    // byte to int, so the result is its digits and not a character.
    auto number = [](std::uint8_t v) { return v == 0 ? std::string() : std::to_string(v); };
    articles::SearchFields fields;
    fields.location = location;
    fields.month = issue.month;
    fields.day = number(issue.day);
    fields.year = issue.year == 0 ? std::string() : articles::YearFieldText(issue.year);
    fields.volumeMajor = number(issue.volumeMajor);
    fields.volumeMinor = number(issue.volumeMinor);
    return fields;
}

}  // namespace

// Matches by the address of the open catalogue, not by its path. A window whose article window is
// already gone has a null articles_ and is passed over.
RunsWindow* RunsWindow::Of(const shell::OpenCatalogue& catalogue) {
    for (const QPointer<RunsWindow>& w : Windows())
        if (w && w->articles_ && &w->articles_->catalogue() == &catalogue)
            return w;
    return nullptr;
}

// One window per catalogue: an existing one is brought forward, otherwise one is built. Returns
// null when a window is needed but the catalogue has no article window to tie it to. A magazine
// that is not among the rows leaves the choice as it was.
RunsWindow* RunsWindow::Open(shell::OpenCatalogue& catalogue,
                             const std::optional<std::string>& magazine) {
    RunsWindow* window = Of(catalogue);
    if (!window) {
        shell::CatalogueWindow* articles = catalogue.window(shell::WindowKind::Article);
        if (!articles)
            return nullptr;
        window = new RunsWindow(*articles);
        window->refresh();
        // Only a new window opened without a magazine starts on the first row; an existing one
        // keeps the magazine it shows.
        if (!magazine && !window->rows_.empty())
            window->chooseMagazine(window->rows_.front().name);
        // Placed twice on purpose: before showing, so that it appears near its final place, and
        // after, when the tables have real widths from which place can work out how much wider the
        // window should be.
        window->place();
        window->show();
        window->place();
    }
    if (magazine)
        window->chooseMagazine(*magazine);
    window->raise();
    window->activateWindow();
    return window;
}

// Built without a parent and deleted on closing, so the caller must not keep the pointer as an
// owner. The tables start empty; refresh fills them.
RunsWindow::RunsWindow(shell::CatalogueWindow& articles)
    : HelpDialog(nullptr, kHelpRunsWindow), articles_(&articles) {
    setObjectName(QStringLiteral("runsWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    const std::string file = std::filesystem::path(articles.catalogue().path()).filename().string();
    setWindowTitle(shell::Text(kTextRunsCaption, {platform::PathForText(file)}));
    Windows().push_back(this);
    // A window of its own beside the frame, not above it: the frame comes to
    // the front over it when an issue's articles are shown there. It goes
    // with the catalogue's article window, which goes before the catalogue's
    // files close.
    setWindowIcon(shell::ShellIcon(shell::IconName::Tabrix));
    // Because this window is the connection's context, the connection ends if it is closed first,
    // and the delete cannot run on a window that is already gone.
    connect(&articles, &QObject::destroyed, this, [this] { delete this; });

    QStringList summaryHeadings;
    // The columns follow kSummaryColumns, and headingClicked turns a column number back into a
    // SummaryColumn through the same array.
    for (SummaryColumn c : kSummaryColumns) summaryHeadings << FromAnsi(Heading(c));
    auto* top = new QWidget(this);
    summaryLabel_ = new QLabel(shell::Text(kTextRunsSummaryLabel), top);
    summary_ = Table(top, "runsSummary", summaryHeadings);
    summary_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The arrow is only a display: the table's own sorting stays off, because it would move the
    // rows away from their places in rows_. Clicks go to headingClicked, which sorts rows_ and
    // fills the table again.
    summary_->horizontalHeader()->setSortIndicatorShown(true);
    summary_->horizontalHeader()->setSectionsClickable(true);
    summary_->setAccessibleName(shell::Text(kTitleRuns));
    summaryLabel_->setBuddy(summary_);
    // Lets eventFilter see the viewport change its size, so that the magazine's column can be
    // fitted again.
    summary_->viewport()->installEventFilter(this);
    totals_ = new QLabel(top);
    totals_->setObjectName(QStringLiteral("runsTotals"));
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(summaryLabel_);
    topLayout->addWidget(summary_);
    topLayout->addWidget(totals_);

    auto* bottom = new QWidget(this);
    issuesLabel_ = new QLabel(bottom);
    issuesLabel_->setObjectName(QStringLiteral("runIssuesLabel"));
    pattern_ = new QLabel(bottom);
    pattern_->setObjectName(QStringLiteral("runPattern"));
    pattern_->setWordWrap(true);
    pattern_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The headings stand in the order of IssueColumn, by which fillIssues places the cells.
    issues_ = Table(
        bottom, "runIssues",
        {FromAnsi(platform::LoadText(kRunHeadIssue)), FromAnsi(platform::LoadText(kRunHeadVolume)),
         FromAnsi(platform::LoadText(kRunHeadArticles)),
         FromAnsi(platform::LoadText(kRunHeadNote))});
    issues_->setSelectionMode(QAbstractItemView::SingleSelection);
    issues_->horizontalHeader()->setStretchLastSection(true);
    issuesLabel_->setBuddy(issues_);
    missingOnly_ = new QCheckBox(shell::Text(kTextRunsMissingOnly), bottom);
    missingOnly_->setObjectName(QStringLiteral("missingOnlyCheck"));
    message_ = new QLabel(bottom);
    message_->setObjectName(QStringLiteral("runsMessage"));
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addWidget(issuesLabel_);
    bottomLayout->addWidget(pattern_);
    bottomLayout->addWidget(issues_);
    bottomLayout->addWidget(missingOnly_);
    bottomLayout->addWidget(message_);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("runsSplitter"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(top);
    splitter->addWidget(bottom);

    auto* buttons = new QHBoxLayout;
    QPushButton* printButton = Button(this, "printButton", kTextRunsPrint);
    QPushButton* previewButton = Button(this, "previewButton", kTextRunsPreview);
    QPushButton* exportButton = Button(this, "exportButton", kTextRunsExport);
    QPushButton* helpButton = Button(this, "helpButton", kTextRunsHelp);
    QPushButton* closeButton = Button(this, "closeButton", kTextRunsClose);
    buttons->addWidget(printButton);
    buttons->addWidget(previewButton);
    buttons->addWidget(exportButton);
    buttons->addStretch(1);
    buttons->addWidget(helpButton);
    buttons->addWidget(closeButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    setTabOrder(summary_, issues_);
    setTabOrder(issues_, missingOnly_);
    setTabOrder(missingOnly_, printButton);

    connect(summary_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &RunsWindow::headingClicked);
    // Runs when the user moves through the table; the code's own moves block the signal. The row
    // is -1 when there is no current cell. Comparing the names saves reading the run again when
    // only the column changes.
    connect(summary_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0 && static_cast<std::size_t>(row) < rows_.size() &&
            !SameName(rows_[static_cast<std::size_t>(row)].name, run_.name))
            showRunOf(rows_[static_cast<std::size_t>(row)].name);
    });
    // Enter on a magazine goes on to its issues.
    connect(summary_, &QTableWidget::activated, this, [this] { issues_->setFocus(); });
    connect(issues_, &QTableWidget::activated, this,
            [this](const QModelIndex& index) { openIssue(index.row()); });
    // Filters the run already in memory; the catalogue is not read again.
    connect(missingOnly_, &QCheckBox::toggled, this, [this] { fillIssues(); });
    connect(printButton, &QPushButton::clicked, this, &RunsWindow::print);
    connect(previewButton, &QPushButton::clicked, this, &RunsWindow::preview);
    connect(exportButton, &QPushButton::clicked, this, &RunsWindow::exportCsv);
    connect(helpButton, &QPushButton::clicked, this, &HelpDialog::showHelp);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    for (QTableWidget* table : {summary_, issues_})
        table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
}

// Works out the size first, then the position, and depends on whether the window is visible yet:
// only then are the column widths taken into account.
void RunsWindow::place() {
    // Most of the frame, over its middle, on the screen: room for the
    // summary's seven columns and a good part of a run.
    QSize size(900, 700);
    // Without a frame the window is centred on the screen, and without a screen on a rectangle of
    // its own size.
    QRect over = screen() ? screen()->availableGeometry() : QRect(QPoint(0, 0), size);
    if (const shell::FrameWindow* frame = shell::App().frame) {
        over = frame->frameGeometry();
        // At most nine tenths of the frame each way: a frame of 1000 by 600 gives 900 by 540.
        size = size.boundedTo(QSize(over.width() * 9 / 10, over.height() * 9 / 10));
    }
    size = size.expandedTo(minimumSizeHint());
    if (isVisible()) {
        // Shown, so its tables have their real widths: wider, where the
        // screen has room, until the summary's columns need no scrolling.
        summary_->resizeColumnToContents(0);
        const QHeaderView* header = summary_->horizontalHeader();
        int columns = 0;
        for (int c = 0; c < header->count(); ++c) columns += header->sectionSize(c);
        // The present width plus what the columns lack. A window 900 wide with a viewport of 860
        // and columns of 1000 wants 900 + 1000 - 860 = 1040. Where the columns already fit, the
        // sum is no more than the present width, and the larger of it and the size chosen above is
        // taken.
        const int wanted = width() + columns - summary_->viewport()->width();
        const int most = screen() ? screen()->availableGeometry().width() * 9 / 10 : wanted;
        size.setWidth(std::max(size.width(), std::min(wanted, most)));
    }
    resize(size);
    // Reckoned with the outer frame, since move() places a top-level window by its frame's corner.
    QRect r(QPoint(0, 0), frameGeometry().size().expandedTo(size));
    r.moveCenter(over.center());
    if (screen()) {
        const QRect screenArea = screen()->availableGeometry();
        // Right and bottom come before left and top, so that the top left corner wins when the
        // window is larger than the screen. A width of 1100 on a screen from 0 to 999 is first
        // moved to -100, then back to 0.
        r.moveRight(std::min(r.right(), screenArea.right()));
        r.moveBottom(std::min(r.bottom(), screenArea.bottom()));
        r.moveLeft(std::max(r.left(), screenArea.left()));
        r.moveTop(std::max(r.top(), screenArea.top()));
    }
    move(r.topLeft());
}

// Null once the article window is gone; the callers then leave what they show as it is.
store::Catalogue* RunsWindow::files() const {
    return articles_ ? &articles_->catalogue().files() : nullptr;
}

// Reads everything again while keeping the user's place: the chosen magazine by its name, the
// current issue by its row number, and both scroll positions.
void RunsWindow::refresh() {
    store::Catalogue* catalogue = files();
    if (!catalogue)
        return;
    const int summaryTop = summary_->verticalScrollBar()->value();
    const int issuesTop = issues_->verticalScrollBar()->value();
    const int issueRow = issues_->currentRow();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    rows_ = store::ReadRunSummaries(*catalogue).value;
    SortSummaries(rows_, order_);
    fillSummary();
    const std::string chosen = run_.name;
    // Emptied before choosing again: if the catalogue no longer has the magazine, chooseMagazine
    // finds no row and run_ stays empty, and the last step below then clears the issues.
    run_ = {};
    if (!chosen.empty())
        chooseMagazine(chosen);
    QApplication::restoreOverrideCursor();
    // Set after the choice, because chooseMagazine scrolls to its row. For the same reason the
    // issues' position is set after their current cell.
    summary_->verticalScrollBar()->setValue(summaryTop);
    if (issueRow >= 0 && issueRow < issues_->rowCount())
        issues_->setCurrentCell(issueRow, 0);
    issues_->verticalScrollBar()->setValue(issuesTop);
    if (run_.name.empty())
        fillIssues();
}

// Fills the table from rows_, which must already be sorted by order_. Row r of the table shows
// rows_[r], and chooseMagazine and printedRows rely on it.
void RunsWindow::fillSummary() {
    // Changing the number of rows can move the current cell; blocked, that does not set off the
    // reading of another run.
    const QSignalBlocker block(summary_);
    summary_->clearContents();
    summary_->setRowCount(static_cast<int>(rows_.size()));
    for (std::size_t r = 0; r < rows_.size(); ++r)
        for (std::size_t c = 0; c < kSummaryColumns.size(); ++c) {
            QTableWidgetItem* item =
                Item(Cell(rows_[r], kSummaryColumns[c]), IsCount(kSummaryColumns[c]));
            if (kSummaryColumns[c] == SummaryColumn::Magazine)
                item->setToolTip(item->text());
            summary_->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
    // The enum's value serves as the column number, which holds as long as SummaryColumn and
    // kSummaryColumns keep the same order.
    summary_->horizontalHeader()->setSortIndicator(
        static_cast<int>(order_.column),
        order_.descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    summary_->resizeColumnsToContents();
    fitMagazineColumn();
    const SummaryTotals totals = TotalsOf(rows_);
    totals_->setText(shell::Text(
        kTextRunsTotals, {display::FormatCount(totals.magazines),
                          display::FormatCount(totals.withGaps), IssueCount(totals.missing)}));
}

void RunsWindow::fitMagazineColumn() {
    // The magazine's column takes the width the figures leave, so that they
    // stay in view: wider names are cut short (the whole name is the cell's
    // tooltip), down to kLeastNameChars characters, below which the table
    // scrolls sideways.
    constexpr int kLeastNameChars = 20;
    summary_->resizeColumnToContents(0);
    QHeaderView* header = summary_->horizontalHeader();
    int figures = 0;
    for (int c = 1; c < header->count(); ++c) figures += header->sectionSize(c);
    const int room = summary_->viewport()->width() - figures;
    // The least width is the names' own width where that is smaller than twenty characters. With a
    // viewport of 800 and figures of 500 the column gets 300. With figures of 700 and characters
    // of 7 on average, the room of 100 gives way to 20 * 7 = 140, provided the names need that
    // much.
    const int least = std::min(header->sectionSize(0),
                               kLeastNameChars * summary_->fontMetrics().averageCharWidth());
    header->resizeSection(0, std::max(room, least));
}

// Only looks on: the event is passed to the base class in any case, so the viewport still handles
// its own resizing.
bool RunsWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == summary_->viewport() && event->type() == QEvent::Resize)
        fitMagazineColumn();
    return HelpDialog::eventFilter(watched, event);
}

// Selects the magazine's row, scrolls to it and reads its run, even when it is the one already
// shown, which refresh needs. Returns false, with nothing changed, when no row has the name.
bool RunsWindow::chooseMagazine(const std::string& name) {
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        if (!SameName(rows_[r].name, name))
            continue;
        {
            // Without the block, setCurrentCell could start showRunOf through currentCellChanged,
            // and the call below would read the run a second time. The block ends before the
            // scrolling.
            const QSignalBlocker block(summary_);
            summary_->setCurrentCell(static_cast<int>(r), 0);
            summary_->selectRow(static_cast<int>(r));
        }
        summary_->scrollToItem(summary_->item(static_cast<int>(r), 0));
        showRunOf(rows_[r].name);
        return true;
    }
    return false;
}

// Replaces run_ and refills the issues at once, because shownIssues_ holds indexes into
// run_.issues that would be stale otherwise.
void RunsWindow::showRunOf(const std::string& name) {
    store::Catalogue* catalogue = files();
    if (!catalogue)
        return;
    run_ = store::ReadRun(*catalogue, name).value;
    fillIssues();
}

// Shows run_ as it is in memory and rebuilds shownIssues_, the map from a table row to an index in
// run_.issues. If issues 1 and 3 of five are missing and only gaps are wanted, the map is {1, 3},
// and row 1 stands for issue 3.
void RunsWindow::fillIssues() {
    message_->clear();
    const QSignalBlocker block(issues_);
    issues_->clearContents();
    shownIssues_.clear();
    // An empty name means that no magazine is chosen.
    if (run_.name.empty()) {
        issuesLabel_->setText(shell::Text(kTextRunsIssuesLabel, {std::string()}));
        pattern_->setText(shell::Text(kTextRunsNoMagazine));
        issues_->setRowCount(0);
        return;
    }
    issuesLabel_->setText(shell::Text(kTextRunsIssuesLabel, {run_.name}));
    pattern_->setText(FromAnsi(RunSentence(run_)));
    for (std::size_t k = 0; k < run_.issues.size(); ++k)
        if (!missingOnly_->isChecked() || run_.issues[k].missing)
            shownIssues_.push_back(k);
    issues_->setRowCount(static_cast<int>(shownIssues_.size()));
    // A gap in italics, its note in bold: plain to see in the text's own
    // colour.
    QFont missingFont = issues_->font();
    missingFont.setItalic(true);
    QFont noteFont = missingFont;
    noteFont.setBold(true);
    for (std::size_t r = 0; r < shownIssues_.size(); ++r) {
        const RunIssue& issue = run_.issues[shownIssues_[r]];
        std::string date = DateText(issue);
        const std::string volume = display::FormatVolume(issue.volumeMajor, issue.volumeMinor);
        // An issue with neither text would leave a row without a label, so IssueText's wording for
        // that case goes into the date column.
        if (date.empty() && volume.empty())
            date = IssueText(issue);
        // In the order of IssueColumn. A gap has an empty count rather than a zero. Each item
        // passes to the table with setItem below.
        QTableWidgetItem* cells[kIssueColumns] = {
            Item(date), Item(volume),
            Item(issue.missing ? std::string() : display::FormatCount(issue.articles), true),
            Item(NoteText(issue))};
        for (int c = 0; c < kIssueColumns; ++c) {
            if (issue.missing)
                cells[c]->setFont(c == kIssueNote ? noteFont : missingFont);
            issues_->setItem(static_cast<int>(r), c, cells[c]);
        }
    }
    // The note's column takes the rest of the width.
    for (int c = 0; c < kIssueNote; ++c) issues_->resizeColumnToContents(c);
}

// Sorting moves the rows, so the chosen magazine is looked up by name and selected in its new
// place; its run is read again on the way.
void RunsWindow::sortBy(SummaryColumn column, bool descending) {
    order_ = {column, descending};
    SortSummaries(rows_, order_);
    fillSummary();
    if (!run_.name.empty()) {
        const std::string chosen = run_.name;
        chooseMagazine(chosen);
    }
}

void RunsWindow::headingClicked(int column) {
    if (column < 0 || column >= static_cast<int>(kSummaryColumns.size()))
        return;
    const SummaryColumn clicked = kSummaryColumns[static_cast<std::size_t>(column)];
    // A click on the sorted column turns the order round; another column starts ascending. From
    // Magazine ascending, a click on Held sorts by Held ascending, and a second click descending.
    sortBy(clicked, clicked == order_.column ? !order_.descending : false);
}

// The row goes through shownIssues_ to the issue. A gap has no articles to show, so it only sets
// the message, which the next fillIssues clears; a held issue is searched for in the article
// window.
void RunsWindow::openIssue(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= shownIssues_.size() || !articles_)
        return;
    const RunIssue& issue = run_.issues[shownIssues_[static_cast<std::size_t>(row)]];
    if (issue.missing) {
        message_->setText(shell::Text(kRunIssueNotHeld, {IssueText(issue)}));
        return;
    }
    auto* window = dynamic_cast<articles::qt::ArticleWindowWidget*>(articles_.data());
    if (!window)
        return;
    store::Catalogue& files = window->catalogue().files();
    // The issue's articles come in the window's order.
    articles::StoreDialogCatalogue search(files, nullptr, &window->catalogue().sorted());
    articles::RunSearch(IssueSearch(run_.name, issue), search, window->state(), *window);
    if (run_.name.find('*') != std::string::npos) {
        // To the search a "*" ends the name: it found the issue of every
        // magazine whose name begins so. Only this magazine's stay.
        std::vector<store::RecPos> others;
        // The positions to drop are gathered first and removed afterwards, because removing them
        // inside the loop would change the results while they are being walked. A record that
        // cannot be read is dropped too.
        store::ArticleRecord article;
        for (store::RecPos p : window->state().results)
            if (!files.read(p, article).ok() ||
                !SameName(std::string(store::TextOf(article.location)), run_.name))
                others.push_back(p);
        for (store::RecPos p : others) window->state().results.remove(p);
        // The results have shrunk since the search ended, so the window and its menus are brought
        // up to date once more.
        window->invalidate(true);
        window->updateMenus();
    }
    // The article window comes to the front of the workspace with the issue's
    // articles, and the frame takes the keyboard.
    if (QMdiSubWindow* sub = window->subWindow()) {
        // Restored first, as activating a minimized window would leave the articles out of sight.
        if (sub->isMinimized())
            sub->showNormal();
        if (shell::FrameWindow* frame = shell::App().frame) {
            frame->mdiArea()->setActiveSubWindow(sub);
            frame->activateWindow();
            frame->raise();
        }
    }
}

// Copies in the order shown. The selection is asked by table row, which is the index in rows_.
std::vector<store::RunSummary> RunsWindow::printedRows(bool onlySelected) const {
    if (!onlySelected)
        return rows_;
    std::vector<store::RunSummary> selected;
    for (std::size_t r = 0; r < rows_.size(); ++r)
        if (summary_->selectionModel()->isRowSelected(static_cast<int>(r), QModelIndex()))
            selected.push_back(rows_[r]);
    return selected;
}

void RunsWindow::print() {
    // The same flag picks the rows and tells the printer which title to use, so the two cannot
    // disagree.
    print::qt::RunPrintOf(this, [this](bool onlySelected) {
        return std::make_unique<SummaryPrinter>(printedRows(onlySelected), onlySelected);
    });
}

void RunsWindow::preview() {
    // A copy held by the callback: the preview keeps printing these rows even if a refresh
    // replaces rows_ meanwhile. The callback ignores its flag, so a preview shows every magazine.
    const std::vector<store::RunSummary> rows = rows_;
    print::qt::RunPrintPreviewOf(
        [rows](bool) { return std::make_unique<SummaryPrinter>(rows, false); }, this);
}

// Writes all rows in the order shown, whatever is selected. The path comes from the system's
// dialog or the program's own, and `asked` records whether the overwrite question was already put,
// so that ExportSummaryCsv does not ask twice. Cancelling either dialog writes nothing.
void RunsWindow::exportCsv() {
    shell::Application& app = shell::App();
    std::string path;
    bool asked = false;
    if (app.commonDialogs) {
        using namespace std::string_literals;
        // Pairs of name and pattern, each ended by a NUL, with the closing NUL of c_str() ending
        // the list. The s suffix is needed: a plain literal would be cut at its first NUL.
        const std::string filter = platform::LoadText(kRunsCsvFilterName) + "\0*.csv\0"s +
                                   platform::LoadText(kTextAllFilesFilterName) + "\0*\0"s;
        const std::string initial =
            platform::LoadText(kRunsCsvDefaultName) + platform::LoadText(kRunsCsvExtension);
        if (!shell::RunCommonFileDialog(
                true, platform::LoadText(kTextRunsExportTitle), filter.c_str(), initial,
                kOfnOverwritePrompt | kOfnPathMustExist, &path, nullptr, this))
            return;
        asked = true;
    } else {
        shell::FileListDialogSetup setup;
        setup.objectName = QStringLiteral("RunsExportSelect");
        setup.title = shell::Text(kTextRunsExportTitle);
        setup.helpContext = kHelpRunsWindow;
        setup.acceptText = shell::Text(kTextExportButton);
        setup.acceptName = QStringLiteral("exportButton");
        setup.patternId = kRunsCsvPattern;
        setup.defaultNameId = kRunsCsvDefaultName;
        // Builds the path from the directory and the name typed, with the CSV extension handed
        // over for it.
        setup.choose = [](const std::string& directory, const QString& name) {
            return articles::OwnDialogPath(directory, platform::qt::ToPath(name),
                                           platform::LoadText(kRunsCsvExtension));
        };
        shell::FileListDialog dialog(this, std::move(setup));
        if (!shell::RunFileListDialog(dialog, &path))
            return;
    }
    if (!path.empty())
        ExportSummaryCsv(path, rows_, asked);
}

void RunsWindow::changeEvent(QEvent* event) {
    HelpDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    // Back at the front after the catalogue may have changed: read it again.
    if (isActiveWindow()) {
        // The flag allows one read for each stay at the front: it is cleared when the window loses
        // activation, as when openIssue raises the frame, and set after the read, so further
        // activation events in the same stay read nothing.
        if (!readSinceActive_)
            refresh();
        readSinceActive_ = true;
    } else {
        readSinceActive_ = false;
    }
}

}  // namespace runs::qt
