// Printing in the whole program, headless: Page Setup with its printer line,
// units and checks; Print through the program's own dialog and through the
// common Print dialog, to PDF files; Cancel during a job; a job that keeps to
// what it was given while the window changes; margins left by older settings
// that leave no room; Print Preview over the same printers.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QTest>
#include <fstream>

#include "ShellFixture.h"
#include "articles/ArticleWindowWidget.h"
#include "print/PrinterOutput.h"
#include "print/Printing.h"
#include "resources/CommandIds.h"
#include "resources/Menus.h"
#include "shell/Database.h"
#include "shell/Dialogs.h"
#include "shell/Help.h"
#include "support/Files.h"

namespace {

// The page count of a PDF that Qt wrote.
int PdfPages(const std::string& file) {
    // -1 stands for a file that cannot be opened or holds no "/Count ", so it cannot be mistaken
    // for a real number of pages.
    QFile f(QString::fromStdString(file));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = f.readAll();
    // The first match is taken. Its seven characters are skipped and at most ten bytes are read up
    // to the line end: "/Count 2\n/Kids" gives "2" and then 2.
    const qsizetype at = pdf.indexOf("/Count ");
    return at < 0 ? -1 : pdf.mid(at + 7, 10).split('\n').front().trimmed().toInt();
}

// The positions of texts in the PDF's text, in order; -1 where one is
// missing or out of order.
std::vector<qsizetype> InOrder(const QString& text, const QStringList& wanted) {
    // Each search starts behind the last text found, so a repeated text has to occur again further
    // on. A missing text gives -1 and leaves the start where it was: "A", "B", "C" in "A C" give
    // 0, -1, 2.
    std::vector<qsizetype> at;
    qsizetype from = 0;
    for (const QString& w : wanted) {
        const qsizetype i = text.indexOf(w, from);
        at.push_back(i);
        if (i >= 0)
            from = i + w.size();
    }
    return at;
}

// Fixture for the printing tests. The printer and its units come from a win.ini in the test's
// folder, the articles from a generated catalogue, and the margins from TABRIX.INI. Call start()
// before openCatalogue(), which needs the running program's frame.
class PrintTest : public ShellTest {
  protected:
    void TearDown() override {
        // The hook outlives the test body, while the hooks set here refer to that body's local
        // variables. It is emptied before the program is taken down, so that no late page can call
        // into variables that are gone.
        print::qt::SetPageHook({});
        ShellTest::TearDown();
    }
    // win.ini with a PDF printer writing `file`, and the units.
    void pdfPrinter(const std::string& file, bool millimetres = false) {
        // The whole file is written anew, so printer and units change together. Device holds name,
        // driver and port, parted by commas, with the PDF's path as the port; iMeasure 0 means
        // metric and 1 inches. The stream is a temporary, closed at the end of the statement, so
        // the file is complete on return.
        std::ofstream(dir_.filePath(QStringLiteral("win.ini")).toStdString())
            << "[windows]\nDevice=PDF,pdf," << file
            << "\n[intl]\niMeasure=" << (millimetres ? 0 : 1) << "\n";
    }
    // A catalogue of n articles "Article 001" ... with locations, open in
    // slot 0 with its article window active.
    void openCatalogue(int n) {
        MakeCatalogueFile(path("books.DAT"), [n](store::Catalogue& c) {
            for (int i = 1; i <= n; ++i) {
                store::ArticleRecord a;
                char name[32];
                // Three digits with leading zeros make the order by name the same as the order by
                // number, up to 999. names() has to build the same form.
                std::snprintf(name, sizeof name, "Article %03d", i);
                store::SetText(a.name, name);
                store::SetText(a.location, "Byte");
                // The remainder keeps the month between 1 and 12: article 1 gets 2, article 11
                // gets 12 and article 12 gets 1.
                a.month = static_cast<std::uint8_t>(1 + i % 12);
                a.year = 90;
                a.page = static_cast<std::int16_t>(i);
                store::SetText(a.keywords[0], i % 2 ? "Sorting" : "Memory");
                // A failed assertion leaves just this lambda: the test is marked as failed, but
                // the loop is over and the catalogue stays short.
                ASSERT_NE(c.addArticle(a).value, 0u);
            }
        });
        shell::OpenDatabase(false, path("books.DAT"), -1);
        ASSERT_NE(article(0), nullptr);
        frame()->mdiArea()->setActiveSubWindow(article(0)->subWindow());
    }
    // The names as openCatalogue() writes them, in the order asked for: names({1, 12}) gives
    // "Article 001" and "Article 012". Tests with a single article take element 0.
    QStringList names(std::initializer_list<int> numbers) const {
        QStringList list;
        for (int n : numbers) list << QStringLiteral("Article %1").arg(n, 3, 10, QLatin1Char('0'));
        return list;
    }
    // Margins that leave about `lines` lines of the printer font on the PDF
    // page, top and bottom alike.
    void marginsForLines(double lines) {
        // The height of the page in inches, less the height of the wanted lines, is shared equally
        // by the two margins. On a page of 11 inches with lines of 1/6 inch, 4.5 lines take 0.75,
        // so each margin is 5.125.
        const print::PrinterGeometry g = print::QueryGeometry({true, "x.pdf"}, nullptr);
        const double page = double(g.caps.vertRes) / g.caps.logPixelsY;
        const double each = (page - lines * g.lineHeight / double(g.caps.logPixelsY)) / 2;
        // The figures are inches, so win.ini must have been written with millimetres off. The
        // callers do this after start(), so a job or preview has to pick up the margins when it
        // begins.
        writeIni("[Tabrix]\nTopMargin=" + std::to_string(each) +
                 "\nBottomMargin=" + std::to_string(each) + "\n");
    }
};

TEST_F(PrintTest, TheDefaultPrinterIsReadAtStartUp) {
    // Without the common-dialog module: the Device entry of win.ini, as
    // written.
    pdfPrinter("/home/me/My Documents/printed lists.pdf");
    ASSERT_TRUE(start());
    EXPECT_EQ(shell::App().printerDevice, "PDF");
    EXPECT_EQ(shell::App().printerDriver, "pdf");
    // The port has to keep its blanks: a path cut at the first one would send the printout to
    // another file.
    EXPECT_EQ(shell::App().printerPort, "/home/me/My Documents/printed lists.pdf");
    stop();
    // With the module the system's default printer; without one the names
    // stay empty and printing goes to a PDF file.
    ASSERT_TRUE(start({}, true));
    // Whether there is a default queue depends on the machine that runs the tests, so the
    // expectations are chosen at run time.
    if (print::HaveDefaultQueue()) {
        EXPECT_FALSE(shell::App().printerDevice.empty());
        EXPECT_EQ(shell::App().printerPort, "CUPS");
    } else {
        EXPECT_TRUE(shell::App().printerDevice.empty());
        EXPECT_TRUE(print::qt::CurrentTarget().pdf);
    }
}

// One visit to Page Setup goes from a refused stored margin through several refused entries to
// four good ones that are stored. A second visit, in inches, is cancelled and must leave the
// stored values alone.
TEST_F(PrintTest, PageSetupShowsThePrinterAndTheUnitsAndRefusesMarginsThatCannotPrint) {
    const std::string pdf = path("my lists/out.pdf");
    pdfPrinter(pdf, true);
    writeIni("[Tabrix]\nTopMargin=abc\nLeftMargin=12.7\n");
    ASSERT_TRUE(start());
    openCatalogue(1);
    EXPECT_TRUE(
        frame()->menuAction(resources::kMenuArticle, resources::kCmdPageSetup)->isEnabled());
    std::vector<shell::HelpRequest> help;
    // The callback is set up before the command, because the dialog is opened, driven and closed
    // inside command(). What it saw has to be carried out in variables of the test, such as help.
    shell::OnNextDialog([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Page Setup"));
        EXPECT_EQ(Child<QLabel>(d, "printerLine")->text(),
                  QStringLiteral("PDF on ") + QString::fromStdString(pdf));
        for (const char* units : {"topUnits", "bottomUnits", "leftUnits", "rightUnits"})
            EXPECT_EQ(Child<QLabel>(d, units)->text(), QStringLiteral("mm"));
        // The stored texts as written, an older "abc" too, which is refused.
        auto* top = Child<QLineEdit>(d, "topEdit");
        EXPECT_EQ(top->text(), QStringLiteral("abc"));
        // The settings have no BottomMargin, so the default text appears. It stays "1" although
        // the units are millimetres: the text is not converted.
        EXPECT_EQ(Child<QLineEdit>(d, "bottomEdit")->text(), QStringLiteral("1"));
        EXPECT_EQ(Child<QLineEdit>(d, "leftEdit")->text(), QStringLiteral("12.7"));
        auto* ok = Child<QPushButton>(d, "okButton");
        auto* message = Child<QLabel>(d, "messageLine");
        // The check runs on the stored texts as soon as the dialog opens, not just after an edit.
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_EQ(message->text(),
                  QStringLiteral("The top margin must be a number, such as 1 or 0.75"));
        top->setText(QStringLiteral("20"));
        EXPECT_TRUE(ok->isEnabled());
        EXPECT_TRUE(message->text().isEmpty());
        // The dialog has room for its message line from the start: nothing
        // has to shrink when a message comes, however long.
        auto fields = [d] {
            // Pending layout work has to be done first, or the rectangles would be those from
            // before the last change of the message.
            QApplication::processEvents();
            std::vector<QRect> rects;
            for (const char* name : {"topEdit", "bottomEdit", "leftEdit", "rightEdit"})
                rects.push_back(Child<QLineEdit>(d, name)->geometry());
            return rects;
        };
        // Positions and needed height are taken while the message line is empty, and compared
        // again below while the longest message is showing.
        const std::vector<QRect> quiet = fields();
        const int room = d->layout()->totalHeightForWidth(d->width());
        Child<QLineEdit>(d, "rightEdit")->setText(QStringLiteral("-2"));
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_EQ(message->text(), QStringLiteral("The right margin must not be negative"));
        // 150 mm each side of a page about 210 mm wide: no column left.
        Child<QLineEdit>(d, "rightEdit")->setText(QStringLiteral("150"));
        Child<QLineEdit>(d, "leftEdit")->setText(QStringLiteral("150"));
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_TRUE(
            message->text().startsWith(QStringLiteral("These margins leave less than one line")));
        EXPECT_EQ(fields(), quiet);
        EXPECT_EQ(d->layout()->totalHeightForWidth(d->width()), room);
        Child<QLineEdit>(d, "leftEdit")->setText(QStringLiteral("25.4"));
        // The leading blank is deliberate: the entry is accepted, and the value expected in the
        // settings further down is "19.05" without it.
        Child<QLineEdit>(d, "rightEdit")->setText(QStringLiteral(" 19.05"));
        EXPECT_TRUE(ok->isEnabled());
        // The log is emptied just before the click and copied just after it, so the comparison
        // after the command sees this one request and nothing from elsewhere.
        shell::ClearHelpLog();
        Child<QPushButton>(d, "helpButton")->click();
        help = shell::HelpLog();
        ok->click();
    });
    frame()->command(resources::kCmdPageSetup);
    EXPECT_EQ(help, (std::vector<shell::HelpRequest>{{shell::HelpCommand::Context, 4008}}));
    // Stored as typed.
    EXPECT_EQ(iniValue("Tabrix", "TopMargin"), "20");
    EXPECT_EQ(iniValue("Tabrix", "BottomMargin"), "1");
    EXPECT_EQ(iniValue("Tabrix", "LeftMargin"), "25.4");
    EXPECT_EQ(iniValue("Tabrix", "RightMargin"), "19.05");
    // In inches the labels say so; Cancel changes nothing.
    pdfPrinter(pdf, false);
    // win.ini has changed while the program runs, so the units must be read when the dialog opens
    // and not kept from the start.
    shell::OnNextDialog([&](QDialog* d) {
        EXPECT_EQ(Child<QLabel>(d, "topUnits")->text(), QStringLiteral("in."));
        Child<QLineEdit>(d, "topEdit")->setText(QStringLiteral("0.5"));
        Child<QPushButton>(d, "cancelButton")->click();
    });
    frame()->command(resources::kCmdPageSetup);
    // The 0.5 typed before Cancel must not arrive here; 20 is what the first visit stored.
    EXPECT_EQ(iniValue("Tabrix", "TopMargin"), "20");
}

// Covers the program's own dialog, used because start() is called without the common-dialog
// module: its check of the number of copies, its Help button, and two copies that end up in one
// PDF.
TEST_F(PrintTest, TheProgramsOwnPrintDialogPrintsCopiesToThePdfOfWinIni) {
    // A folder with blanks and a name far longer than 80 characters.
    ASSERT_TRUE(QDir().mkpath(dir_.filePath(QStringLiteral("printed lists"))));
    const std::string pdf = path("printed lists/" + std::string(100, 'p') + ".pdf");
    pdfPrinter(pdf);
    ASSERT_TRUE(start());
    openCatalogue(30);
    std::vector<shell::HelpRequest> help;
    shell::OnNextDialog([&](QDialog* d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("PrintSetup"));
        EXPECT_EQ(Child<QLabel>(d, "printerLine")->text(),
                  QStringLiteral("PDF on ") + QString::fromStdString(pdf));
        auto* copies = Child<QLineEdit>(d, "copiesEdit");
        auto* ok = Child<QPushButton>(d, "okButton");
        EXPECT_EQ(copies->text(), QStringLiteral("1"));
        // Zero, a negative number, a text, nothing at all and a number that is too large: the
        // field has an upper limit as well as a lower one. The valid "2" afterwards shows that OK
        // comes back.
        for (const char* bad : {"0", "-1", "x", "", "40000"}) {
            copies->setText(QLatin1String(bad));
            EXPECT_FALSE(ok->isEnabled()) << bad;
        }
        copies->setText(QStringLiteral("2"));
        EXPECT_TRUE(ok->isEnabled());
        shell::ClearHelpLog();
        Child<QPushButton>(d, "helpButton")->click();
        help = shell::HelpLog();
        ok->click();
    });
    frame()->command(resources::kCmdPrint);
    EXPECT_EQ(help, (std::vector<shell::HelpRequest>{{shell::HelpCommand::Context, 4009}}));
    EXPECT_TRUE(boxes().shown().empty());
    ASSERT_TRUE(QFile::exists(QString::fromStdString(pdf)));
    // 30 articles of two lines: one page a copy, each numbered from 1.
    EXPECT_EQ(PdfPages(pdf), 2);
    // The text can be checked just where the tool that extracts it is installed; elsewhere the
    // page count above has to do.
    if (HavePdfToText()) {
        const QString text = PdfText(pdf);
        QStringList wanted;
        for (int copy = 0; copy < 2; ++copy) {
            // The heading and thirty names are wanted twice, 62 texts in all. As InOrder() goes on
            // behind each hit, the second copy must follow the complete first one.
            wanted << QStringLiteral("Articles");
            for (int i = 1; i <= 30; ++i) wanted << names({i});
        }
        for (qsizetype at : InOrder(text, wanted)) EXPECT_GE(at, 0) << text.toStdString();
        // Two pages that both say "Page 1" show that the numbering starts again with each copy;
        // numbering through would give a "Page 2".
        EXPECT_EQ(text.count(QStringLiteral("Page 1")), 2);
        EXPECT_FALSE(text.contains(QStringLiteral("Page 2")));
    }
}

TEST_F(PrintTest, OnlySelectedPrintsTheSelectionInTheWindowsOrder) {
    const std::string pdf = path("selected.pdf");
    pdfPrinter(pdf);
    ASSERT_TRUE(start());
    openCatalogue(10);
    auto& selection = article(0)->state().selection;
    // Six steps from the first article lead to the seventh. Each step reads the record before
    // asking for the next position, because next() takes the position together with its record.
    const store::RecPos seventh = [&] {
        store::RecPos at = article(0)->catalogue().files().articles().first().position;
        store::ArticleRecord r;
        for (int i = 1; i < 7; ++i) {
            article(0)->catalogue().files().articles().read(at, r);
            at = article(0)->catalogue().files().articles().next(at, r).position;
        }
        return at;
    }();
    const store::RecPos first = article(0)->catalogue().files().articles().first().position;
    // The seventh is added before the first on purpose: if the job followed the order of
    // selecting, InOrder() below would give -1 for one of them.
    selection.add(seventh);
    selection.add(first);
    shell::OnNextDialog([](QDialog* d) {
        Child<QCheckBox>(d, "onlySelectedCheck")->setChecked(true);
        Child<QPushButton>(d, "okButton")->click();
    });
    frame()->command(resources::kCmdPrint);
    ASSERT_TRUE(QFile::exists(QString::fromStdString(pdf)));
    if (HavePdfToText()) {
        const QString text = PdfText(pdf);
        for (qsizetype at :
             InOrder(text, {QStringLiteral("Selected Articles"), names({1})[0], names({7})[0]}))
            EXPECT_GE(at, 0) << text.toStdString();
        EXPECT_FALSE(text.contains(names({2})[0]));
    }
    // Nothing selected: nothing is printed, the PDF of the last job stays as
    // it was, and a message says why.
    const std::string before = support::ReadFile(pdf);
    // Without this check two empty strings would compare equal below, and a lost PDF would pass as
    // an unchanged one.
    ASSERT_FALSE(before.empty());
    selection.clear();
    shell::OnNextDialog([](QDialog* d) {
        Child<QCheckBox>(d, "onlySelectedCheck")->setChecked(true);
        Child<QPushButton>(d, "okButton")->click();
    });
    frame()->command(resources::kCmdPrint);
    EXPECT_EQ(support::ReadFile(pdf), before);
    ASSERT_EQ(boxes().shown().size(), 1u);
    EXPECT_NE(boxes().shown()[0].text.find("nothing is selected"), std::string::npos)
        << boxes().shown()[0].text;
}

TEST_F(PrintTest, CancelDuringAJobPrintsNothingAndNothingElseCanBeUsedMeanwhile) {
    const std::string pdf = path("long.pdf");
    pdfPrinter(pdf);
    {
        // The inner block closes the file, so its text is on disk before the job starts. It is
        // what must still be there after the cancel.
        QFile old(QString::fromStdString(pdf));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the last printout");
    }
    ASSERT_TRUE(start());
    openCatalogue(400);
    bool modal = false;
    int pagesWhenCancelled = 0;
    print::qt::SetPageHook([&](QDialog* abortDialog, int pages) {
        // Zero means that no page has been seen yet. Should the hook be called again after the
        // click, the values of the first call are kept.
        if (pagesWhenCancelled != 0)
            return;
        // This has to be looked at inside the hook, while the job is running and its dialog is up;
        // after command() it would be too late.
        modal = abortDialog->isVisible() && abortDialog->windowModality() == Qt::ApplicationModal &&
                QApplication::activeModalWidget() == abortDialog;
        EXPECT_EQ(abortDialog->windowTitle(), QStringLiteral("Printing"));
        // Room for the title beside the title bar's buttons (three at least).
        EXPECT_GE(abortDialog->width(),
                  abortDialog->fontMetrics().horizontalAdvance(abortDialog->windowTitle()) +
                      3 * abortDialog->style()->pixelMetric(QStyle::PM_TitleBarHeight));
        pagesWhenCancelled = pages;
        Child<QPushButton>(abortDialog, "cancelButton")->click();
    });
    shell::OnNextDialog([](QDialog* d) { Child<QPushButton>(d, "okButton")->click(); });
    frame()->command(resources::kCmdPrint);
    EXPECT_TRUE(modal) << "the abort dialog is modal for the whole program";
    // The job of 400 articles is stopped at the first call of the hook, with one page done.
    EXPECT_EQ(pagesWhenCancelled, 1);
    QFile f(QString::fromStdString(pdf));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("the last printout")) << "a cancelled job writes nothing";
    EXPECT_TRUE(boxes().shown().empty());
    // No working file of the job may stay behind in the folder. The names begin with a dot, so the
    // listing finds them just with QDir::Hidden.
    EXPECT_EQ(QDir(dir_.path())
                  .entryList({QStringLiteral(".tabrix-print-*")}, QDir::Hidden | QDir::Files),
              QStringList());
}

// The hook changes the window's selection after each page, and the printout must still hold the
// three articles selected when Print was chosen.
TEST_F(PrintTest, AJobPrintsWhatWasChosenWhenItStartedWhateverTheWindowDoes) {
    const std::string pdf = path("job.pdf");
    pdfPrinter(pdf);
    ASSERT_TRUE(start());
    openCatalogue(6);
    marginsForLines(4.5);  // one article a page
    auto& state = article(0)->state();
    store::ArticleOrder& order = article(0)->catalogue().files().articles();
    std::vector<store::RecPos> all;
    // Collects the positions in the catalogue's order, so all[0] is Article 001; returning true
    // keeps the walk going.
    order.walk([&](store::RecPos p) {
        all.push_back(p);
        return true;
    });
    // Indexes count from 0, so this selects articles 5, 1 and 3, in an order that differs from the
    // one expected on paper: 1, 3, 5.
    for (int i : {4, 0, 2}) state.selection.add(all[static_cast<std::size_t>(i)]);
    int hooked = 0;
    print::qt::SetPageHook([&](QDialog*, int) {
        // As an editor storing an article would: the window's lists go.
        ++hooked;
        state.selection.clear();
        state.results.clear();
        // Article 006 was not chosen for the job. If its name turned up in the PDF, the job would
        // be reading the live selection.
        state.selection.add(all[5]);
        article(0)->catalogue().catalogueChanged(article(0));
    });
    shell::OnNextDialog([](QDialog* d) {
        Child<QCheckBox>(d, "onlySelectedCheck")->setChecked(true);
        Child<QPushButton>(d, "okButton")->click();
    });
    frame()->command(resources::kCmdPrint);
    // One article a page makes three pages, and the hook runs once for each. This also proves that
    // the selection really was changed during the job.
    EXPECT_EQ(hooked, 3);
    EXPECT_EQ(PdfPages(pdf), 3);
    if (HavePdfToText()) {
        const QString text = PdfText(pdf);
        for (qsizetype at : InOrder(text, names({1, 3, 5}))) EXPECT_GE(at, 0) << text.toStdString();
        EXPECT_FALSE(text.contains(names({6})[0]));
    }
}

TEST_F(PrintTest, MarginsFromOlderSettingsThatLeaveNoRoomAreToldAbout) {
    const std::string pdf = path("none.pdf");
    pdfPrinter(pdf);
    // In inches, as win.ini says here, 20 is more than the height of the page. It is written
    // straight into the settings, since Page Setup would refuse it.
    writeIni("[Tabrix]\nTopMargin=20\n");
    ASSERT_TRUE(start());
    openCatalogue(3);
    shell::OnNextDialog([](QDialog* d) { Child<QPushButton>(d, "okButton")->click(); });
    frame()->command(resources::kCmdPrint);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf)));
    ASSERT_EQ(boxes().shown().size(), 1u);
    EXPECT_EQ(boxes().shown()[0].text,
              "Nothing was printed: the margins leave no room on the page. Choose smaller margins "
              "in Page Setup.");
    // Room for the header but not for one article: said too.
    boxes().clear();
    // One line less than the 4.5 with which the job test above gets one article on a page, so the
    // first article no longer fits.
    marginsForLines(3.5);
    shell::OnNextDialog([](QDialog* d) { Child<QPushButton>(d, "okButton")->click(); });
    frame()->command(resources::kCmdPrint);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf)));
    ASSERT_EQ(boxes().shown().size(), 1u);
    EXPECT_NE(boxes().shown()[0].text.find("is too small for one entry"), std::string::npos);
}

// No win.ini is written here: the PDF target comes from the common dialog alone. The test then
// checks what is kept from one dialog to the next.
TEST_F(PrintTest, TheCommonPrintDialogChoosesPdfSelectionAndCopiesAndKeepsThePrinter) {
    const std::string pdf = path("chosen in the dialog.pdf");
    ASSERT_TRUE(start({}, true));
    openCatalogue(12);
    auto& state = article(0)->state();
    store::ArticleOrder& order = article(0)->catalogue().files().articles();
    state.selection.add(order.last().position);
    std::vector<shell::HelpRequest> help;
    // Assertions inside the callback leave just the callback. This flag, set near its end, tells
    // the test whether the dialog was really filled in.
    bool drove = false;
    shell::OnNextDialog([&](QDialog* d) {
        auto* dialog = qobject_cast<QPrintDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        shell::ClearHelpLog();
        Child<QPushButton>(d, "helpButton")->click();
        help = shell::HelpLog();
        // Print to File (PDF), as Qt offers it, the file, Selection, 2 copies.
        auto* printers = Child<QComboBox>(d, "printers");
        ASSERT_NE(printers, nullptr);
        // The entry is found by two words of its text rather than by its place, as the list also
        // depends on the printers of the machine.
        for (int i = 0; i < printers->count(); ++i)
            if (printers->itemText(i).contains(QStringLiteral("PDF")) &&
                printers->itemText(i).contains(QStringLiteral("File")))
                printers->setCurrentIndex(i);
        // These names belong to the widgets inside Qt's own print dialog, not to the program, so
        // the lookups depend on how Qt builds it.
        Child<QLineEdit>(d, "filename")->setText(QString::fromStdString(pdf));
        Child<QRadioButton>(d, "printSelection")->setChecked(true);
        Child<QSpinBox>(d, "copies")->setValue(2);
        drove = true;
        dialog->accept();
    });
    frame()->command(resources::kCmdPrint);
    ASSERT_TRUE(drove);
    EXPECT_EQ(help, (std::vector<shell::HelpRequest>{{shell::HelpCommand::Context, 4009}}));
    ASSERT_TRUE(QFile::exists(QString::fromStdString(pdf)));
    EXPECT_EQ(PdfPages(pdf), 2) << "two copies of one page";
    if (HavePdfToText()) {
        const QString text = PdfText(pdf);
        // The heading and the article are listed twice because there are two copies; the second
        // pair must be found behind the first.
        for (qsizetype at : InOrder(text, {QStringLiteral("Selected Articles"), names({12})[0],
                                           QStringLiteral("Selected Articles"), names({12})[0]}))
            EXPECT_GE(at, 0) << text.toStdString();
        EXPECT_FALSE(text.contains(names({11})[0]));
    }
    // The printer chosen stays: Page Setup names it, the next dialog has it.
    shell::OnNextDialog([&](QDialog* d) {
        EXPECT_EQ(Child<QLabel>(d, "printerLine")->text(),
                  QStringLiteral("PDF on ") + QString::fromStdString(pdf));
        Child<QPushButton>(d, "cancelButton")->click();
    });
    frame()->command(resources::kCmdPageSetup);
    shell::OnNextDialog([&](QDialog* d) {
        EXPECT_EQ(Child<QLineEdit>(d, "filename")->text(), QString::fromStdString(pdf));
        // The file is remembered but the number of copies is not: after a job with 2 the dialog
        // starts at 1 again. It is then rejected, so nothing more is printed.
        EXPECT_EQ(Child<QSpinBox>(d, "copies")->value(), 1);
        d->reject();
    });
    frame()->command(resources::kCmdPrint);
}

TEST_F(PrintTest, PrintPreviewShowsThePagesThatPrintWould) {
    pdfPrinter(path("unused.pdf"));
    ASSERT_TRUE(start());
    openCatalogue(40);
    marginsForLines(13.5);  // ten articles a page
    EXPECT_TRUE(
        frame()->menuAction(resources::kMenuArticle, resources::kCmdPrintPreview)->isEnabled());
    // Starts at a value that no preview can give, so the comparison below fails if the callback
    // did not get as far as counting.
    int pages = -1;
    QString title;
    shell::OnNextDialog([&](QDialog* d) {
        auto* preview = d->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(preview, nullptr);
        // The preview may lay out its pages after the dialog has opened, so the count is waited
        // for instead of being read at once.
        QTRY_VERIFY(preview->pageCount() > 0);
        pages = preview->pageCount();
        title = d->windowTitle();
        d->reject();
    });
    frame()->command(resources::kCmdPrintPreview);
    EXPECT_EQ(title, QStringLiteral("Print Preview"));
    // Forty articles at ten a page. The figure also shows that the preview uses the margins
    // written after the start, since wider room would need fewer pages.
    EXPECT_EQ(pages, 4);
    // The preview works with the same printer as a job but must not write to its file.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("unused.pdf"))));
}

}  // namespace
