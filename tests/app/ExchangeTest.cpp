// Import and Export through the real frame: the article window's commands
// 103 and 104 with the program's own dialogs and with the common dialogs,
// the status window over the loops, Stop, the messages at the end, and a
// round trip of a generated catalogue through the program.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <functional>

#include "ShellFixture.h"
#include "articles/ExchangeStatusWindow.h"
#include "articles/ProgressGauge.h"
#include "resources/CommandIds.h"
#include "shell/Database.h"
#include "shell/Dialogs.h"
#include "shell/Help.h"
#include "support/Files.h"
#include "support/ManualClock.h"

namespace {

using namespace resources;
using articles::qt::ExchangeStatusWindow;
using shell::HelpCommand;
using shell::HelpRequest;

using support::ReadFile;
using support::WriteFile;

std::string Line(const std::string& name, const std::string& day = "0") {
    return name + "\tMag\t5\t" + day + "\t90\t1\t2\t3\t \tKey\r\n";
}

// The names of an exchange file's lines, each followed by a blank.
std::string NamesIn(const std::string& text) {
    std::string names;
    for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
        names += text.substr(at, text.find('\t', at) - at) + " ";
    }
    return names;
}

// `count` generated articles (numbered from `first`): several keywords from a shared vocabulary,
// thirty magazines and their issues, descriptions on every third. In one
// transaction: each add on its own would be committed (and synced) alone.
void FillGenerated(store::Catalogue& catalogue, int count, int first = 0) {
    store::Transaction group(catalogue, "FillGenerated");
    for (int n = first; n < first + count; ++n) {
        store::ArticleRecord a;
        char text[64];
        std::snprintf(text, sizeof text, "Generated article %05d", n);
        store::SetText(a.name, text);
        std::snprintf(text, sizeof text, "Magazine %02d", n % 30);
        store::SetText(a.location, text);
        a.month = static_cast<std::uint8_t>(n % 17);
        a.day = static_cast<std::uint8_t>(n % 29);
        a.year = static_cast<std::uint8_t>(80 + n % 40);  // 1980 to 2019
        a.volumeMajor = static_cast<std::uint8_t>(n % 7);
        a.volumeMinor = static_cast<std::uint8_t>(n % 12);
        a.page = static_cast<std::int16_t>(n % 400);
        for (int k = 0; k < 1 + n % 5; ++k) {
            std::snprintf(text, sizeof text, "Keyword %03d", (n * 7 + k * 13) % 500);
            store::SetText(a.keywords[static_cast<std::size_t>(k)], text);
        }
        if (n % 3 == 0) {
            std::snprintf(text, sizeof text, "About article %d, caf\xe9 included", n);
            store::SetText(a.description, text);
        }
        ASSERT_NE(catalogue.addArticle(a).value, 0u);
    }
    ASSERT_TRUE(group.commit().ok());
}

class ExchangeTest : public ShellTest {
  protected:
    void TearDown() override {
        articles::qt::SetStatusObserver(nullptr);
        ShellTest::TearDown();
    }

    // Drives the own Export dialog: the name typed, Only Selected as given.
    void exportTo(const std::string& name, bool onlySelected = false) {
        shell::OnNextDialog([=](QDialog* d) {
            EXPECT_EQ(d->objectName(), QStringLiteral("ArticleExportSelect"));
            Child<QLineEdit>(d, "nameEdit")->setText(QString::fromStdString(name));
            Child<QCheckBox>(d, "onlySelectedCheck")->setChecked(onlySelected);
            Child<QPushButton>(d, "exportButton")->click();
        });
        frame()->command(kCmdExport);
    }

    // Drives the own Import dialog: the file chosen from the list.
    void importFrom(const std::string& file, bool skipDuplicates = false) {
        shell::OnNextDialog([=](QDialog* d) {
            EXPECT_EQ(d->objectName(), QStringLiteral("ArticleImportSelect"));
            auto* files = Child<QListWidget>(d, "fileList");
            const auto found = files->findItems(QString::fromStdString(file), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << file;
            files->setCurrentItem(found[0]);
            Child<QCheckBox>(d, "skipDuplicatesCheck")->setChecked(skipDuplicates);
            Child<QPushButton>(d, "importButton")->click();
        });
        frame()->command(kCmdImport);
    }

    store::RecPos positionOf(int slot, const char* name) {
        return catalogue(slot)->files().find(support::Article(name, "Magazine")).position;
    }
};

TEST_F(ExchangeTest, OwnExportDialogWritesTheSelectionAndAsksBeforeReplacing) {
    makeCatalogue(path("mags.DAT"), 3);
    ASSERT_TRUE(start({path("mags.DAT")}));
    ArticleWindow* window = article(0);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->menuItemEnabled(kCmdExport));
    EXPECT_TRUE(window->menuItemEnabled(kCmdImport));
    ASSERT_TRUE(window->state().selection.add(positionOf(0, "Article 3")));
    ASSERT_TRUE(window->state().selection.add(positionOf(0, "Article 1")));

    // The dialog as it opens: the caption, "TABRIX" selected, the Only
    // Selected box, Help leading to the Export dialog's topic.
    std::vector<HelpRequest> help;
    shell::OnNextDialog([&](QDialog* d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("ArticleExportSelect"));
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Export"));
        auto* name = Child<QLineEdit>(d, "nameEdit");
        EXPECT_EQ(name->text(), QStringLiteral("TABRIX"));
        EXPECT_EQ(name->selectedText(), QStringLiteral("TABRIX"));
        auto* only = Child<QCheckBox>(d, "onlySelectedCheck");
        EXPECT_EQ(only->text(), QStringLiteral("&Only Selected"));
        EXPECT_FALSE(only->isChecked());
        auto* exportButton = Child<QPushButton>(d, "exportButton");
        EXPECT_EQ(exportButton->text(), QStringLiteral("&Export"));
        name->clear();
        EXPECT_FALSE(exportButton->isEnabled());
        Child<QPushButton>(d, "helpButton")->click();
        help = shell::HelpLog();
        name->setText(QStringLiteral("Picked"));
        only->setChecked(true);
        exportButton->click();
    });
    frame()->command(kCmdExport);
    EXPECT_EQ(help, (std::vector<HelpRequest>{{HelpCommand::Context, 4003}}));
    // The name keeps its case and gets the extension.
    EXPECT_EQ(NamesIn(ReadFile(path("Picked.TXT"))), "Article 3 Article 1 ");
    EXPECT_TRUE(boxes().shown().empty());

    // The whole catalogue in name order; an existing file only after 9027.
    boxes().queueAnswer(platform::Answer::Cancel);
    exportTo("Picked");
    ASSERT_EQ(boxes().shown().size(), 1u);
    EXPECT_EQ(boxes().shown()[0].text,
              "File " + path("Picked.TXT") + " already exists. Replace existing file?");
    EXPECT_EQ(boxes().shown()[0].defaultButton, 1);
    EXPECT_EQ(NamesIn(ReadFile(path("Picked.TXT"))), "Article 3 Article 1 ");
    boxes().clear();
    boxes().queueAnswer(platform::Answer::Ok);
    exportTo("Picked");
    EXPECT_EQ(NamesIn(ReadFile(path("Picked.TXT"))), "Article 1 Article 2 Article 3 ");

    // A search result shown: its articles, in result order.
    ASSERT_TRUE(window->state().results.add(positionOf(0, "Article 2")));
    ASSERT_TRUE(window->state().results.add(positionOf(0, "Article 1")));
    exportTo("found.txt");
    EXPECT_EQ(NamesIn(ReadFile(path("found.txt"))), "Article 2 Article 1 ");
    exportTo("selected.txt", true);
    EXPECT_EQ(NamesIn(ReadFile(path("selected.txt"))), "Article 3 Article 1 ");

    // Only Selected with nothing selected: an empty file.
    window->state().selection.clear();
    exportTo("none.txt", true);
    EXPECT_EQ(ReadFile(path("none.txt")), "");
    window->state().results.clear();
}

// The gauge is a progress bar: it shows GaugeFor's percentage, and that is
// what a screen reader reads.
TEST_F(ExchangeTest, TheGaugeShowsItsPercentageToScreenReaders) {
    articles::qt::ProgressGauge gauge(nullptr);
    gauge.resize(300, 24);
    struct Case {
        std::uint64_t done, total;
        int value;
        const char* text;
    };
    const std::vector<Case> cases = {
        {0, 0, 0, "0%"},
        {1, 3, 33, "33%"},
        {2, 3, 66, "66%"},
        {999, 1000, 99, "99%"},
        {150, 100, 100, "100%"},  // past the total: full
        {6'000'000'000ULL, 8'000'000'000ULL, 75, "75%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.done) + " of " + std::to_string(c.total));
        gauge.setProgress(c.done, c.total);
        EXPECT_EQ(gauge.value(), c.value);
        EXPECT_EQ(gauge.text(), QLatin1String(c.text));
        EXPECT_EQ(gauge.text().toStdString(),
                  articles::GaugeFor(c.done, c.total, articles::kGaugeSteps).text);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&gauge);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), QAccessible::ProgressBar);
        EXPECT_EQ(accessible->text(QAccessible::Value), QString::number(c.value));
        ASSERT_NE(accessible->valueInterface(), nullptr);
        EXPECT_EQ(accessible->valueInterface()->currentValue().toInt(), c.value);
        EXPECT_EQ(accessible->valueInterface()->maximumValue().toInt(), 100);
    }
}

// The status window: its caption and text line, modal for the whole program
// while the loop runs (the catalogue refuses to close meanwhile); Stop after
// the first progress update leaves a file of complete lines only.
TEST_F(ExchangeTest, StatusWindowIsModalAndStopLeavesCompleteLines) {
    MakeCatalogueFile(path("big.DAT"), [](store::Catalogue& c) { FillGenerated(c, 3000); });
    ASSERT_TRUE(start({path("big.DAT")}));
    QString title, text;
    bool modal = false, closeRefused = false;
    int updates = 0;
    articles::qt::SetStatusObserver([&](ExchangeStatusWindow& status) {
        if (updates++ == 0) {
            title = status.windowTitle();
            text = status.textLine()->text();
            modal = status.isVisible() && QApplication::activeModalWidget() == &status &&
                    status.windowModality() == Qt::ApplicationModal;
            closeRefused = !catalogue(0)->mayClose();
            EXPECT_EQ(status.stopButton()->text(), QStringLiteral("Stop"));
            status.stopButton()->click();
        }
    });
    exportTo("stopped.txt");
    EXPECT_EQ(title, QStringLiteral("Export"));
    EXPECT_EQ(text, QStringLiteral("Exporting from database %1 to file %2.")
                        .arg(QString::fromStdString(path("big.DAT")),
                             QString::fromStdString(path("stopped.txt"))));
    EXPECT_TRUE(modal);
    EXPECT_TRUE(closeRefused);
    EXPECT_EQ(updates, 1);
    const std::string written = ReadFile(path("stopped.txt"));
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.substr(written.size() - 2), "\r\n");
    EXPECT_EQ(NamesIn(written), "Generated article 00000 ");
    EXPECT_TRUE(boxes().shown().empty());  // the user stopped it: nothing to say
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(catalogue(0)->mayClose());

    // The whole file into a new catalogue, stopped the same way: the end
    // message says where; importing again ends at the first duplicate, and
    // with the duplicates skipped the import is finished.
    articles::qt::SetStatusObserver(nullptr);
    exportTo("all.txt");
    openNew(path("copy.DAT"));
    ASSERT_NE(article(1), nullptr);
    ListWindow* keywords = KeywordOf(article(1));
    updates = 0;
    articles::qt::SetStatusObserver([&](ExchangeStatusWindow& status) {
        if (updates++ == 0) {
            title = status.windowTitle();
            text = status.textLine()->text();
            status.stopButton()->click();
        }
    });
    boxes().clear();
    importFrom("all.txt");
    EXPECT_EQ(title, QStringLiteral("Import"));
    EXPECT_EQ(text, QStringLiteral("Importing from file %1 to database %2.")
                        .arg(QString::fromStdString(path("all.txt")),
                             QString::fromStdString(path("copy.DAT"))));
    ASSERT_EQ(boxes().shown().size(), 1u);
    EXPECT_EQ(boxes().shown()[0].caption, "Import");
    EXPECT_EQ(boxes().shown()[0].text,
              "Import from " + path("all.txt") +
                  "\n\nLines read: 1\nArticles added: 1\n\nThe import was stopped after line 1. "
                  "To add the rest of the file, import it again with \"Skip articles already in "
                  "the catalogue\" ticked.");
    articles::qt::SetStatusObserver(nullptr);

    // The keyword window is told and keeps its place.
    keywords->dispatchScroll(shell::ScrollBar::Vertical, shell::ScrollCode::LineDown, 0);
    const std::uint32_t top = keywords->state().topRecord;
    ASSERT_NE(top, 0u);
    boxes().clear();
    importFrom("all.txt");
    EXPECT_EQ(keywords->state().topRecord, top);
    ASSERT_EQ(boxes().shown().size(), 2u);
    EXPECT_EQ(boxes().shown()[0].text, "Could not add duplicate article 'Generated article 00000'");
    EXPECT_NE(boxes().shown()[1].text.find(
                  "The import ended at line 1: the article 'Generated article 00000' is in the "
                  "catalogue already."),
              std::string::npos)
        << boxes().shown()[1].text;

    boxes().clear();
    importFrom("all.txt", true);
    ASSERT_EQ(boxes().shown().size(), 1u);
    EXPECT_NE(boxes().shown()[0].text.find("Lines read: 3000\nArticles added: 2999\n\nThe whole "
                                           "file was read.\n\nArticles already in the catalogue, "
                                           "skipped: 1\nline 1: Generated article 00000"),
              std::string::npos)
        << boxes().shown()[0].text;
    EXPECT_EQ(boxes().shown()[0].icon, platform::Icon::Information);
    EXPECT_EQ(catalogue(1)->files().recordCount(store::RecordKind::Article).value, 3000);
    EXPECT_TRUE(catalogue(1)->files().verify().empty());
}

// Exporting onto a catalogue that is open would destroy it: refused.
// While a commit writes, the status window takes its events (here a click
// on Stop posted before the commit) and the other windows' paints wait until
// the commit is over: they could read the half-written catalogue.
TEST_F(ExchangeTest, WhileACommitWritesOnlyTheStatusWindowTakesEvents) {
    MakeCatalogueFile(path("mags.DAT"), [](store::Catalogue& c) { FillGenerated(c, 10); });
    ASSERT_TRUE(start({path("mags.DAT")}));
    store::Catalogue& files = catalogue(0)->files();
    bool committing = false;
    int paintsWhileCommitting = 0, paintsAfter = 0;
    class Watched : public QWidget {
      public:
        std::function<void()> painted;

      protected:
        void paintEvent(QPaintEvent*) override { painted(); }
    } other;
    other.painted = [&] { ++(committing ? paintsWhileCommitting : paintsAfter); };
    other.resize(50, 50);
    other.show();
    QApplication::processEvents();
    paintsAfter = 0;
    {
        support::ManualClock clock;
        ExchangeStatusWindow status(frame(), ExchangeStatusWindow::Kind::Import, "Importing",
                                    clock);
        store::Transaction group(files, "ImportArticles");
        ASSERT_TRUE(group.running());
        FillGenerated(files, 3000, 100);  // enough for a commit written in parts
        clock.advance(ExchangeStatusWindow::kPumpInterval * 2);  // the window may pump again
        other.update();
        const QPoint at = status.stopButton()->rect().center();
        QCoreApplication::postEvent(
            status.stopButton(),
            new QMouseEvent(QEvent::MouseButtonPress, at, status.stopButton()->mapToGlobal(at),
                            Qt::LeftButton, Qt::LeftButton, {}));
        QCoreApplication::postEvent(
            status.stopButton(),
            new QMouseEvent(QEvent::MouseButtonRelease, at, status.stopButton()->mapToGlobal(at),
                            Qt::LeftButton, Qt::NoButton, {}));
        committing = true;
        EXPECT_TRUE(group.commit().ok());
        committing = false;
        EXPECT_TRUE(status.control().stop);  // the click was taken during the commit
    }
    EXPECT_EQ(paintsWhileCommitting, 0);
    ASSERT_TRUE(WaitUntil([&] {
        QApplication::processEvents();
        return paintsAfter > 0;
    }));  // the held paint is made afterwards
    EXPECT_EQ(files.verify(), std::vector<std::string>{});
}

TEST_F(ExchangeTest, ExportOntoAnOpenCatalogueIsRefused) {
    makeCatalogue(path("mags.DAT"), 3);
    makeCatalogue(path("other.DAT"), 1);
    ASSERT_TRUE(start({path("other.DAT"), path("mags.DAT")}));
    const auto size = QFileInfo(QString::fromStdString(path("other.DAT"))).size();
    for (const char* target : {"mags.DAT", "other.DAT"}) {
        boxes().clear();
        exportTo(target);
        ASSERT_EQ(boxes().shown().size(), 1u) << target;
        EXPECT_EQ(boxes().shown()[0].text,
                  path(target) +
                      " is a catalogue that is open, in Tabrix or in another program. Exporting "
                      "to it would destroy the catalogue; choose another file name.");
    }
    EXPECT_EQ(QFileInfo(QString::fromStdString(path("other.DAT"))).size(), size);
    EXPECT_TRUE(catalogue(0)->files().verify().empty());
    EXPECT_TRUE(catalogue(1)->files().verify().empty());
    EXPECT_EQ(catalogue(1)->files().recordCount(store::RecordKind::Article).value, 3);
}

// The common dialogs: the Save dialog with its title, first name, filters,
// Only Selected box and Help; the Open dialog with the box for skipping
// duplicates and its Help.
TEST_F(ExchangeTest, CommonDialogsCarryTheirCheckBoxes) {
    makeCatalogue(path("mags.DAT"), 3);
    ASSERT_TRUE(start({path("mags.DAT")}, true));
    ASSERT_TRUE(shell::App().commonDialogs);
    ASSERT_TRUE(article(0)->state().selection.add(positionOf(0, "Article 2")));
    QString title, name, filters;
    std::vector<HelpRequest> help;
    shell::OnNextDialog([&](QDialog* d) {
        auto* dialog = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        filters = dialog->nameFilters().join(QLatin1Char(';'));
        name = Child<QLineEdit>(dialog, "fileNameEdit")->text();
        Child<QPushButton>(dialog, "helpButton")->click();
        help = shell::HelpLog();
        auto* only = Child<QCheckBox>(dialog, "templateCheck");
        EXPECT_EQ(only->text(), QStringLiteral("&Only Selected"));
        EXPECT_FALSE(only->isChecked());
        only->setChecked(true);
        Child<QLineEdit>(dialog, "fileNameEdit")->setText(QString::fromStdString(path("sel.txt")));
        // A new file: the dialog asks before it is created.
        shell::OnNextDialog([](QDialog* box) {
            qobject_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
        });
        d->accept();
    });
    frame()->command(kCmdExport);
    EXPECT_EQ(title, QStringLiteral("Create Tabrix Export File"));
    EXPECT_EQ(name, QStringLiteral("TABRIX.TXT"));
    EXPECT_EQ(filters, QStringLiteral("Text Files (*.txt);BibTeX (*.bib *.bibtex);RIS "
                                      "(*.ris);CSL-JSON (*.json *.csl);CSV (*.csv);All files (*)"));
    EXPECT_EQ(help, (std::vector<HelpRequest>{{HelpCommand::Context, 4003}}));
    EXPECT_EQ(NamesIn(ReadFile(path("sel.txt"))), "Article 2 ");
    EXPECT_TRUE(boxes().shown().empty());  // the Save dialog asks before replacing

    shell::ClearHelpLog();
    // "Article 2" as the catalogue holds it, and a new one.
    WriteFile(path("more.txt"),
              "Article 2\tMagazine\t0\t0\t0\t0\t0\t0\t \tKeyword\r\n" + Line("Article 9"));
    shell::OnNextDialog([&](QDialog* d) {
        auto* dialog = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
        Child<QPushButton>(dialog, "helpButton")->click();
        help = shell::HelpLog();
        auto* skip = Child<QCheckBox>(dialog, "templateCheck");
        EXPECT_EQ(skip->text(), QStringLiteral("&Skip articles already in the catalogue"));
        skip->setChecked(true);
        Child<QLineEdit>(dialog, "fileNameEdit")->setText(QString::fromStdString(path("more.txt")));
        d->accept();
    });
    frame()->command(kCmdImport);
    EXPECT_EQ(title, QStringLiteral("Open Tabrix Import File"));
    EXPECT_EQ(help, (std::vector<HelpRequest>{{HelpCommand::Context, 4004}}));
    ASSERT_EQ(boxes().shown().size(), 1u);
    EXPECT_NE(boxes().shown()[0].text.find("Articles added: 1\n"), std::string::npos);
    EXPECT_NE(boxes().shown()[0].text.find("skipped: 1\nline 1: Article 2"), std::string::npos);
}

// Bibliographies through the common dialogs: a BibTeX file by its
// extension, a RIS export by the chosen type (the name gets its extension),
// and a CSV file whose columns the user names.
TEST_F(ExchangeTest, BibliographiesByExtensionOrChosenTypeAndCsvColumnsAsked) {
    makeCatalogue(path("mags.DAT"), 0);
    ASSERT_TRUE(start({path("mags.DAT")}, true));
    WriteFile(
        path("refs.bib"),
        "@string{tub = \"TUGboat\"}\n"
        "@Article{a, title = {Fonts {\\\"u}ber alles}, journal = tub, year = 1990,\n"
        "  month = may, volume = 11, number = 2, pages = \"12--14\", author = \"Ann Smith\"}\n"
        "@Book{b, title = \"A book\"}\n");
    // A name the Save dialog does not find yet: it asks before creating it.
    auto yesToCreate = [] {
        shell::OnNextDialog([](QDialog* box) {
            qobject_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
        });
    };
    auto open = [=, this](const std::string& file, int filter, bool created = false) {
        shell::OnNextDialog([=, this](QDialog* d) {
            auto* dialog = qobject_cast<QFileDialog*>(d);
            ASSERT_NE(dialog, nullptr);
            dialog->selectNameFilter(dialog->nameFilters().at(filter));
            Child<QLineEdit>(dialog, "fileNameEdit")->setText(QString::fromStdString(path(file)));
            if (created)
                yesToCreate();
            d->accept();
        });
    };
    open("refs.bib", 0);  // the text filter: the extension decides
    frame()->command(kCmdImport);
    ASSERT_EQ(boxes().shown().size(), 1u);
    EXPECT_EQ(boxes().shown()[0].text,
              "Import from " + path("refs.bib") +
                  "\n\nEntries read: 2\nArticles added: 1\nEntries passed over: 1\nWarnings: "
                  "0\n\nThe whole file was read.\n\nPassed over and warnings:\nline 4 (b): passed "
                  "over: a @book entry is not an article");

    boxes().clear();
    open("out", 2, true);  // RIS
    frame()->command(kCmdExport);
    ASSERT_EQ(boxes().shown().size(), 1u);
    EXPECT_EQ(boxes().shown()[0].text, "Wrote 1 of 1 articles to " + path("out.ris") + " (RIS).");
    EXPECT_EQ(ReadFile(path("out.ris")),
              "TY  - JOUR\r\nID  - fonts1990\r\nTI  - Fonts \xC3\xBC"
              "ber alles\r\nJO  - TUGboat\r\nPY  - 1990\r\nDA  - 1990/05//\r\nVL  - 11\r\nIS  - "
              "2\r\nSP  - 12\r\nKW  - Smith, Ann\r\nER  - \r\n\r\n");

    // Choosing a type in the Save dialog gives the name its extension.
    boxes().clear();
    QString renamed;
    shell::OnNextDialog([&](QDialog* d) {
        auto* edit = Child<QLineEdit>(d, "fileNameEdit");
        EXPECT_EQ(edit->text(), QStringLiteral("TABRIX.TXT"));
        auto* types = Child<QComboBox>(d, "fileTypeCombo");
        types->setCurrentIndex(3);
        emit types->activated(3);  // as the user's choice does
        renamed = edit->text();
        edit->setText(QString::fromStdString(path(renamed.toStdString())));
        yesToCreate();
        d->accept();
    });
    frame()->command(kCmdExport);
    EXPECT_EQ(renamed, QStringLiteral("TABRIX.json"));
    EXPECT_EQ(ReadFile(path("TABRIX.json")).substr(0, 3), "[\n{");

    WriteFile(path("sheet.csv"), "Headline,Paper,When\r\nSorting,Monthly Review,1991\r\n");
    boxes().clear();
    open("sheet.csv", 4);
    shell::OnNextDialog([](QDialog* d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("CsvColumnsDialog"));
        auto* ok = Child<QPushButton>(d, "okButton");
        EXPECT_FALSE(ok->isEnabled());  // the name and the location have no column yet
        Child<QComboBox>(d, "yearColumn")->setCurrentText(QStringLiteral("When"));
        Child<QComboBox>(d, "nameColumn")->setCurrentText(QStringLiteral("Headline"));
        EXPECT_FALSE(ok->isEnabled());
        Child<QComboBox>(d, "locationColumn")->setCurrentText(QStringLiteral("Paper"));
        ASSERT_TRUE(ok->isEnabled());
        ok->click();
    });
    frame()->command(kCmdImport);
    ASSERT_EQ(boxes().shown().size(), 1u);
    EXPECT_NE(boxes().shown()[0].text.find("Articles added: 1\n"), std::string::npos);
    store::ArticleRecord a;
    store::SetText(a.name, "Sorting");
    store::SetText(a.location, "Monthly Review");
    a.year = 91;
    EXPECT_NE(catalogue(0)->files().find(a).position, 0u);
}

// A UTF-8 file: the program asks how to read it; read as UTF-8 its letters
// arrive as the catalogue's own.
TEST_F(ExchangeTest, Utf8FileIsReadAsUtf8WhenTheUserSaysSo) {
    makeCatalogue(path("mags.DAT"), 0);
    WriteFile(path("utf8.txt"), Line("Caf\xc3\xa9 \xe2\x82\xac"));
    ASSERT_TRUE(start({path("mags.DAT")}));
    boxes().queueAnswer(platform::Answer::Yes);
    importFrom("utf8.txt");
    ASSERT_EQ(boxes().shown().size(), 2u);
    EXPECT_NE(boxes().shown()[0].text.find("Read this file as UTF-8?"), std::string::npos);
    EXPECT_NE(boxes().shown()[1].text.find("Articles added: 1"), std::string::npos);
    store::ArticleRecord a;
    store::Catalogue& files = catalogue(0)->files();
    ASSERT_TRUE(files.read(files.first(store::Order::ArticleName).position, a).ok());
    EXPECT_EQ(std::string(store::TextOf(a.name)), "Caf\xe9 \x80");
}

// Export a catalogue of 10,000 generated articles, import the file into a
// new catalogue and export that: the same bytes, and a sound catalogue.
TEST_F(ExchangeTest, RoundTripThroughTheProgramGivesTheSameFile) {
    MakeCatalogueFile(path("gen.DAT"), [](store::Catalogue& c) { FillGenerated(c, 10000); });
    ASSERT_TRUE(start({path("gen.DAT")}));
    exportTo("first.txt");
    openNew(path("copy.DAT"));
    ASSERT_NE(article(1), nullptr);
    boxes().clear();
    importFrom("first.txt");
    ASSERT_EQ(boxes().shown().size(), 1u);
    EXPECT_EQ(boxes().shown()[0].text,
              "Import from " + path("first.txt") +
                  "\n\nLines read: 10000\nArticles added: 10000\n\nThe whole file was read.");
    exportTo("second.txt");
    const std::string first = ReadFile(path("first.txt"));
    EXPECT_EQ(NamesIn(first).substr(0, 24), "Generated article 00000 ");
    EXPECT_EQ(first.size(), ReadFile(path("second.txt")).size());
    EXPECT_TRUE(first == ReadFile(path("second.txt")));
    const std::vector<std::string> problems = catalogue(1)->files().verify();
    EXPECT_TRUE(problems.empty()) << problems.front();
}

// A text file of articles opened as a catalogue (by Open, a drop or the
// command line) is said to be one; with a catalogue open, its articles are
// offered for import there.
TEST_F(ExchangeTest, AnExchangeFileOpenedAsACatalogueIsOfferedForImport) {
    WriteFile(path("list.txt"), Line("Hinting") + Line("Kerning"));
    ASSERT_TRUE(start());
    shell::OpenDatabase(false, path("list.txt"), -1);
    EXPECT_TRUE(windows().empty());
    ASSERT_EQ(boxes().shown().size(), 1u);
    EXPECT_EQ(boxes().shown()[0].text,
              path("list.txt") +
                  " is not a Tabrix catalogue: it is a text file of articles, as File > Export "
                  "writes them. To add its articles to a catalogue, open the catalogue and choose "
                  "File > Import.");

    makeCatalogue(path("mags.DAT"), 1);
    shell::OpenDatabase(false, path("mags.DAT"), -1);
    frame()->mdiArea()->setActiveSubWindow(KeywordOf(article(0))->subWindow());
    for (const platform::Answer answer : {platform::Answer::No, platform::Answer::Yes}) {
        boxes().clear();
        boxes().queueAnswer(answer);
        shell::OpenDatabase(false, path("list.txt"), -1);
        ASSERT_GE(boxes().shown().size(), 1u);
        EXPECT_EQ(boxes().shown()[0].text,
                  path("list.txt") +
                      " is not a Tabrix catalogue: it is a text file of articles, as File > "
                      "Export writes them.\n\nImport its articles into " +
                      shell::DisplayName(path("mags.DAT")) + "?");
        EXPECT_EQ(windows().size(), 3u) << "no catalogue opened";
    }
    // Yes: imported into the active catalogue, with the end of import said.
    EXPECT_EQ(catalogue(0)->files().recordCount(store::RecordKind::Article).value, 3);
    ASSERT_EQ(boxes().shown().size(), 2u);
    EXPECT_EQ(boxes().shown()[1].caption, "Import");
}

// While the end of an import is said, the status bar already counts the
// articles it added.
TEST_F(ExchangeTest, TheStatusBarCountsTheImportWhileItsEndIsSaid) {
    WriteFile(path("list.txt"), Line("Hinting") + Line("Kerning"));
    makeCatalogue(path("mags.DAT"), 1);
    ASSERT_TRUE(start({path("mags.DAT")}));
    struct CountsAtBox : platform::MessageBoxService {
        QStringList counts;
        platform::Answer show(const platform::MessageBoxRequest& request) override {
            counts << shell::App().frame->statusCounts();
            return platform::DefaultAnswer(request);
        }
    } boxes;
    platform::SetMessageBoxService(&boxes);
    importFrom("list.txt");
    platform::SetMessageBoxService(&messages_.service());
    ASSERT_EQ(boxes.counts.size(), 1);
    EXPECT_TRUE(boxes.counts[0].startsWith(QStringLiteral("Articles: 3 ")))
        << boxes.counts[0].toStdString();
}

}  // namespace
