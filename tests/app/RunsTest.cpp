// The magazine runs window in the running program: opened from the location
// window's Show Run and the Window menu, its run with the gaps, an issue's
// articles in the article window, the summary sorted, printed to the PDF of
// win.ini and exported as CSV, read again after a change, and gone with its
// catalogue.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <fstream>

#include "ShellFixture.h"
#include "platform/qt/Cp1252Text.h"
#include "print/Printing.h"
#include "resources/CommandIds.h"
#include "resources/HelpContexts.h"
#include "runs/RunText.h"
#include "runs/RunsWindow.h"
#include "shell/Dialogs.h"
#include "shell/Help.h"
#include "support/Files.h"
#include "support/Runs.h"

namespace {

using namespace resources;
using runs::qt::RunsWindow;
using store::RunPattern;

class RunsTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        file_ = path("MAGS.DAT");
        // Monthly from June 1999 to November 2000 without October 1999 and
        // February 2000; Byte with two issues only.
        monthly_ = support::MakeRun("Monthly Review", RunPattern::Monthly, {6, 0, 99}, 18, {4, 8});
        std::vector<store::ArticleRecord> articles = support::ArticlesOf(monthly_);
        articles.push_back(support::Article("Kerning", "Byte", {.month = 5, .year = 90}));
        articles.push_back(support::Article("Pixels", "Byte", {.month = 6, .year = 90}));
        MakeCatalogueFile(file_, articles);
    }

    // Selects the location of that name and issue in the location window,
    // which becomes the active window.
    void selectLocation(ListWindow* window, const char* name, support::Issue issue) {
        frame()->mdiArea()->setActiveSubWindow(window->subWindow());
        store::LocationRecord l;
        store::SetText(l.name, name);
        l.month = issue.month;
        l.year = issue.year;
        const store::Found f = catalogue(0)->files().find(store::LocationOrder::ByName, l);
        ASSERT_TRUE(f);
        window->state().selection.clear();
        window->state().selection.add(f.position);
        frame()->updateMenus();
    }
    // The rows of a table, each as its cells joined by "|".
    static std::vector<std::string> Rows(const QTableWidget* table) {
        std::vector<std::string> rows;
        for (int r = 0; r < table->rowCount(); ++r) {
            std::string row;
            for (int c = 0; c < table->columnCount(); ++c)
                row += (c ? "|" : "") + table->item(r, c)->text().toStdString();
            rows.push_back(row);
        }
        return rows;
    }

    std::string file_;
    support::MadeRun monthly_;
};

TEST_F(RunsTest, ShowRunListsTheIssuesWithTheGapsAndOpensAnIssuesArticles) {
    ASSERT_TRUE(start({file_}));
    ListWindow* locations = LocationOf(article(0));
    ASSERT_NE(locations, nullptr);
    frame()->mdiArea()->setActiveSubWindow(locations->subWindow());
    locations->state().selection.clear();
    frame()->updateMenus();
    EXPECT_FALSE(locations->menuItemEnabled(kCmdShowRun));
    selectLocation(locations, "Monthly Review", {.month = 1, .year = 100});
    EXPECT_TRUE(locations->menuItemEnabled(kCmdShowRun));

    // In help mode the command shows its topic and opens nothing.
    shell::SetHelpMode(true);
    frame()->command(kCmdShowRun);
    EXPECT_FALSE(shell::HelpMode());
    ASSERT_FALSE(shell::HelpLog().empty());
    EXPECT_EQ(shell::HelpLog().back().context, kHelpShowRun);
    EXPECT_EQ(RunsWindow::Of(*catalogue(0)), nullptr);

    frame()->command(kCmdShowRun);
    RunsWindow* runs = RunsWindow::Of(*catalogue(0));
    ASSERT_NE(runs, nullptr);
    EXPECT_TRUE(runs->isVisible());
    EXPECT_EQ(runs->windowTitle(), QStringLiteral("Magazine Runs: MAGS.DAT"));
    EXPECT_EQ(runs->run().name, "Monthly Review");
    EXPECT_EQ(runs->patternLine()->text().toStdString(),
              "Monthly: 16 issues from June 1999 to November 2000, 2 missing.");
    // The summary: Byte has no pattern, so nothing is known to be missing.
    EXPECT_EQ(Rows(runs->summaryTable()),
              (std::vector<std::string>{"Byte|May 1990|June 1990|No pattern|2||2",
                                        "Monthly Review|June 1999|November 2000|Monthly|16|2|" +
                                            std::to_string(support::ArticlesOf(monthly_).size())}));
    const std::vector<std::string> issues = Rows(runs->issuesTable());
    ASSERT_EQ(issues.size(), 18u);
    EXPECT_EQ(issues[3], "September 1999||1|");
    EXPECT_EQ(issues[4], "October 1999|||missing");
    EXPECT_EQ(issues[7], "January 2000||2|");
    EXPECT_EQ(issues[8], "February 2000|||missing");

    // Only the gaps; a gap has no articles to show.
    runs->missingOnlyBox()->setChecked(true);
    EXPECT_EQ(Rows(runs->issuesTable()),
              (std::vector<std::string>{"October 1999|||missing", "February 2000|||missing"}));
    runs->openIssue(0);
    EXPECT_EQ(runs->messageLine()->text().toStdString(),
              "October 1999 is not in the catalogue: there are no articles to show.");
    runs->missingOnlyBox()->setChecked(false);

    // January 2000 holds two articles: the article window shows them.
    runs->openIssue(7);
    ArticleWindow* articles = article(0);
    EXPECT_EQ(frame()->activeCatalogueWindow(), articles);
    EXPECT_EQ(articles->state().results.size(), 2u);
    EXPECT_EQ(articles->state().searchLocation, "Monthly Review");
    EXPECT_EQ(articles->state().searchIssue.year, 100);
    EXPECT_EQ(articles->state().searchIssue.month, 1);
    for (store::RecPos p : articles->state().results) {
        store::ArticleRecord a;
        ASSERT_TRUE(catalogue(0)->files().read(p, a).ok());
        EXPECT_EQ(a.year, 100);
        EXPECT_EQ(a.month, 1);
    }
    EXPECT_TRUE(boxes().shown().empty());

    // The Window menu brings the same window back, with the magazine kept.
    frame()->command(kCmdMagazineRuns);
    EXPECT_EQ(RunsWindow::Of(*catalogue(0)), runs);
    EXPECT_EQ(runs->run().name, "Monthly Review");

    // An article of the missing October: read again, that gap is gone.
    ASSERT_NE(
        catalogue(0)
            ->files()
            .addArticle(support::Article("October", "Monthly Review", {.month = 10, .year = 99}))
            .value,
        0u);
    runs->refresh();
    EXPECT_EQ(runs->run().missing, 1u);
    EXPECT_EQ(Rows(runs->issuesTable())[4], "October 1999||1|");

    // The window goes with its catalogue, before its files close.
    QPointer<RunsWindow> gone = runs;
    frame()->command(kCmdClose);
    EXPECT_EQ(catalogue(0), nullptr);
    EXPECT_TRUE(gone.isNull());
}

TEST_F(RunsTest, TheSummarySortsPrintsToThePdfAndExportsAsCsv) {
    const std::string pdf = path("runs.pdf");
    std::ofstream(dir_.filePath(QStringLiteral("win.ini")).toStdString())
        << "[windows]\nDevice=PDF,pdf," << pdf << "\n";
    ASSERT_TRUE(start({file_}));
    frame()->mdiArea()->setActiveSubWindow(article(0)->subWindow());
    EXPECT_TRUE(article(0)->menuItemEnabled(kCmdMagazineRuns));
    frame()->command(kCmdMagazineRuns);
    RunsWindow* runs = RunsWindow::Of(*catalogue(0));
    ASSERT_NE(runs, nullptr);
    // The first magazine is chosen.
    EXPECT_EQ(runs->run().name, "Byte");
    EXPECT_EQ(runs->patternLine()->text().toStdString(),
              "No pattern: 2 issues held, and a pattern needs at least 3.");

    runs->sortBy(runs::SummaryColumn::Missing, true);
    EXPECT_EQ(runs->summaryTable()->item(0, 0)->text(), QStringLiteral("Monthly Review"));
    EXPECT_EQ(runs->run().name, "Byte");  // the magazine chosen stays
    EXPECT_EQ(runs->summaryTable()->currentRow(), 1);

    // Print: the program's own Print dialog, then the PDF of win.ini. The
    // dialogs belong to the run window, so that it stays in front of the
    // frame.
    QWidget* printingOwner = nullptr;
    print::qt::SetPageHook([&](QDialog* d, int) { printingOwner = d->parentWidget(); });
    shell::OnNextDialog([runs](QDialog* d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("PrintSetup"));
        EXPECT_EQ(d->parentWidget(), runs);
        Child<QPushButton>(d, "okButton")->click();
    });
    Child<QPushButton>(runs, "printButton")->click();
    print::qt::SetPageHook({});
    EXPECT_EQ(printingOwner, runs);
    EXPECT_TRUE(boxes().shown().empty());
    ASSERT_TRUE(QFile::exists(QString::fromStdString(pdf)));
    if (HavePdfToText()) {
        // The title, the headings, the magazines in the order shown (a page
        // of the default margins takes the narrow form).
        const QString text = PdfText(pdf);
        for (const char* wanted : {"Magazine Runs", "Held", "Missing", "Articles",
                                   "June 1999 to November 2000, Monthly", "No pattern", "Page 1"})
            EXPECT_TRUE(text.contains(QLatin1String(wanted)))
                << wanted << " in " << text.toStdString();
        EXPECT_LT(text.indexOf(QStringLiteral("Monthly Review")),
                  text.indexOf(QStringLiteral("Byte")));
        EXPECT_FALSE(text.contains(QStringLiteral("Page 2")));
    }

    // Print Preview: the pages of the same summary, over the run window.
    int pages = 0;
    shell::OnNextDialog([&](QDialog* d) {
        EXPECT_EQ(d->parentWidget(), runs);
        auto* preview = d->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(preview, nullptr);
        QTRY_VERIFY(preview->pageCount() > 0);
        pages = preview->pageCount();
        d->reject();
    });
    Child<QPushButton>(runs, "previewButton")->click();
    EXPECT_EQ(pages, 1);

    // Export: the program's own file dialog, then the CSV file in the order
    // shown.
    const std::string csv = path("runs.csv");
    shell::OnNextDialog([&](QDialog* d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("RunsExportSelect"));
        Child<QLineEdit>(d, "nameEdit")->setText(QString::fromStdString(csv));
        Child<QPushButton>(d, "exportButton")->click();
    });
    runs->findChild<QPushButton*>(QStringLiteral("exportButton"))->click();
    EXPECT_EQ(support::ReadFile(csv),
              "Magazine,First Issue,Last Issue,Pattern,Held,Missing,Articles\r\n"
              "Monthly Review,June 1999,November 2000,Monthly,16,2," +
                  std::to_string(support::ArticlesOf(monthly_).size()) +
                  "\r\n"
                  "Byte,May 1990,June 1990,No pattern,2,,2\r\n");
    EXPECT_TRUE(boxes().shown().empty());

    // Writing it onto the open catalogue is refused, and the catalogue stays.
    shell::OnNextDialog([&](QDialog* d) {
        Child<QLineEdit>(d, "nameEdit")->setText(QString::fromStdString(file_));
        Child<QPushButton>(d, "exportButton")->click();
    });
    runs->findChild<QPushButton*>(QStringLiteral("exportButton"))->click();
    ASSERT_EQ(boxes().shown().size(), 1u);
    EXPECT_NE(boxes().shown()[0].text.find("is a catalogue that is open"), std::string::npos);
    EXPECT_EQ(catalogue(0)->files().verify(), std::vector<std::string>{});
}

TEST_F(RunsTest, AStarInAMagazinesNameIsNoWildcardForItsIssues) {
    MakeCatalogueFile(file_, {support::Article("Kept", "Zip*Disk", {.month = 1, .year = 90}),
                              support::Article("Other", "Zip Drive", {.month = 1, .year = 90})});
    ASSERT_TRUE(start({file_}));
    RunsWindow* runs = RunsWindow::Open(*catalogue(0), std::string("Zip*Disk"));
    ASSERT_NE(runs, nullptr);
    ASSERT_EQ(runs->run().name, "Zip*Disk");
    runs->openIssue(0);
    const auto& results = article(0)->state().results;
    ASSERT_EQ(results.size(), 1u);
    store::ArticleRecord a;
    ASSERT_TRUE(catalogue(0)->files().read(results.front(), a).ok());
    EXPECT_EQ(std::string(store::TextOf(a.name)), "Kept");
}

}  // namespace
