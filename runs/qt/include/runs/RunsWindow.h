// The magazine runs window of an open catalogue: above, every magazine with
// its first and last issue, pattern, issues held and missing and articles
// (sorted by a click on a column's heading, again for the other way round;
// printed with Print and Print Preview through the program's print path,
// written as a CSV file with Export); below, the issues of the magazine
// chosen there in the order of its run, the gaps among them, and the
// sentence that sums the run up. A double click (or Enter) on an issue shows
// that issue's articles in the article window, as a search for the
// location and issue would.
//
// One window per catalogue, opened by "Magazine Runs..." (Window menu) and
// "Show Run..." (the location window's Edit menu and its right button's
// menu): a window of its own, which the frame may cover. It reads the
// catalogue when it opens and each time it comes back to the front, and it
// goes with the catalogue's article window, before the catalogue's files
// close.
#pragma once

#include <QPointer>
#include <optional>
#include <string>
#include <vector>

#include "runs/RunSummaries.h"
#include "shell/Dialogs.h"
#include "store/Runs.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace shell {
class CatalogueWindow;
class OpenCatalogue;
}  // namespace shell

namespace runs::qt {

class RunsWindow : public shell::HelpDialog {
  public:
    // The catalogue's window (made and shown, or the one open brought to the
    // front), with `magazine` chosen when the catalogue holds it. Null when
    // the catalogue has no article window.
    static RunsWindow* Open(shell::OpenCatalogue& catalogue,
                            const std::optional<std::string>& magazine = std::nullopt);
    // The window of a catalogue, or null.
    static RunsWindow* Of(const shell::OpenCatalogue& catalogue);

    // Reads the catalogue again, keeping the magazine chosen and the place.
    void refresh();
    // Chooses the magazine (name as the catalogue compares names).
    bool chooseMagazine(const std::string& name);
    // Sorts the summary (what a click on a heading does).
    void sortBy(SummaryColumn column, bool descending);
    // Shows the articles of the run's issue at `row` of the issues table.
    void openIssue(int row);

    // For tests and the window's own use.
    const std::vector<store::RunSummary>& summaries() const { return rows_; }
    const store::Run& run() const { return run_; }
    QTableWidget* summaryTable() const { return summary_; }
    QTableWidget* issuesTable() const { return issues_; }
    QLabel* patternLine() const { return pattern_; }
    QCheckBox* missingOnlyBox() const { return missingOnly_; }
    QLabel* messageLine() const { return message_; }

  protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    RunsWindow(shell::CatalogueWindow& articles);

    // Sized and placed over the frame, within the screen.
    void place();
    void fillSummary();
    void fitMagazineColumn();
    void fillIssues();
    void showRunOf(const std::string& name);
    void headingClicked(int column);
    void print();
    void preview();
    void exportCsv();
    // The rows the printer gets: every row, or the selected ones, in the
    // order shown.
    std::vector<store::RunSummary> printedRows(bool onlySelected) const;
    store::Catalogue* files() const;

    QPointer<shell::CatalogueWindow> articles_;
    std::vector<store::RunSummary> rows_;
    SummaryOrder order_;
    store::Run run_;
    std::vector<std::size_t> shownIssues_;  // run_.issues shown, by table row
    bool readSinceActive_ = true;           // nothing to read again at the next activation

    QLabel* summaryLabel_ = nullptr;
    QTableWidget* summary_ = nullptr;
    QLabel* totals_ = nullptr;
    QLabel* issuesLabel_ = nullptr;
    QTableWidget* issues_ = nullptr;
    QLabel* pattern_ = nullptr;
    QCheckBox* missingOnly_ = nullptr;
    QLabel* message_ = nullptr;  // what a double click on a missing issue says
};

// Sets the frame's handlers of "Magazine Runs..." and "Show Run...". Called
// once, before the program starts.
void RegisterRuns();

}  // namespace runs::qt
