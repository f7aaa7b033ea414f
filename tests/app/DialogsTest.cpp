// Preferences, Get Information, About, the program's own file dialogs and
// the help viewer.
#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

#include "ShellFixture.h"
#include "resources/HelpContexts.h"
#include "shell/Application.h"
#include "shell/Dialogs.h"
#include "shell/Help.h"
#include "shell/HelpViewer.h"
#include "shell/OpenCatalogue.h"
#include "shell/Settings.h"
#include "store/Catalogue.h"

#include <cstdio>

namespace {

using shell::HelpCommand;
using shell::HelpRequest;

// The ini file turns two keys on, the handler changes the dialog's controls and presses OK, and
// the result is then checked both in the file and in the settings in memory. Two further rounds
// cover OK without a change and Cancel.
TEST_F(ShellTest, PreferencesOkWritesAllElevenKeys) {
    writeIni("[Tabrix]\nDefViewKeywords=1\nMaxMainWin=1\n");
    ASSERT_TRUE(start());
    std::vector<HelpRequest> helpShown;
    // The handler has to be in place before the command that opens the dialog. It works on the
    // open dialog and leaves its findings in variables captured by reference, which the test reads
    // once command() has returned.
    shell::OnNextDialog([&](QDialog* d) {
        // Help and F1 show the dialog's topic and leave it open.
        Child<QPushButton>(d, "helpButton")->click();
        // The key goes to a check box, not to the dialog itself, so this also shows that F1 finds
        // the dialog's topic from one of its controls.
        QTest::keyClick(Child<QCheckBox>(d, "rememberCheck"), Qt::Key_F1);
        QCoreApplication::processEvents();
        // The copy is taken before the viewer closes, so the comparison after the command covers
        // just the button and the key.
        helpShown = shell::HelpLog();
        // The viewer can be used while the dialog is open.
        ASSERT_NE(shell::CurrentHelpViewer(), nullptr);
        // A modal dialog keeps input from the program's other windows. The viewer opened above it
        // therefore has to be modal itself to be usable; opened from the frame alone it is
        // non-modal, as the help viewer test checks.
        EXPECT_EQ(shell::CurrentHelpViewer()->windowModality(), Qt::ApplicationModal);
        shell::CurrentHelpViewer()->close();
        // These two controls are untouched so far. The check box follows DefViewKeywords=1 from
        // the ini file, while the radio button is on although the file holds no sort key.
        EXPECT_TRUE(Child<QCheckBox>(d, "viewKeywordsCheck")->isChecked());
        EXPECT_TRUE(Child<QRadioButton>(d, "byKeywordRadio")->isChecked());
        Child<QCheckBox>(d, "viewLocationsCheck")->setChecked(true);
        Child<QCheckBox>(d, "maxMainCheck")->setChecked(false);
        Child<QRadioButton>(d, "keywordByUsageRadio")->click();
        Child<QRadioButton>(d, "tileRadio")->click();
        // The two placement buttons exclude each other: choosing tile has to release cascade, and
        // WindowPlacement is then written as 1.
        EXPECT_FALSE(Child<QRadioButton>(d, "cascadeRadio")->isChecked());
        Child<QCheckBox>(d, "rememberCheck")->setChecked(true);
        Child<QPushButton>(d, "okButton")->click();
    });
    frame()->command(120);
    // Two equal entries are expected, one from the Help button and one from F1. A single entry
    // would mean that one of the two ways did nothing.
    EXPECT_EQ(helpShown, (std::vector<HelpRequest>{{HelpCommand::Context, 4000},
                                                   {HelpCommand::Context, 4000}}));
    // Five values differ from what the dialog started with: DefViewLocation, DefKeywordSortType,
    // WindowPlacement and RememberWinPos go to 1, and MaxMainWin goes from 1 to 0. DefViewKeywords
    // keeps its 1 from the ini file, and the other keys are written as 0 although the file did not
    // have them.
    const std::pair<const char*, const char*> expected[] = {
        {"DefViewKeywords", "1"},    {"DefViewLocation", "1"},     {"DefViewDescription", "0"},
        {"DefKeywordSortType", "1"}, {"DefLocationSortType", "0"}, {"WindowPlacement", "1"},
        {"MaxMainWin", "0"},         {"MaxArticleWin", "0"},       {"MinKeywordWin", "0"},
        {"MinLocationWin", "0"},     {"DailyBackup", "0"},         {"RememberWinPos", "1"}};
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(iniValue("Tabrix", key), value) << key;
    }
    // The running program has to use the new values at once, so the settings in memory must agree
    // with the file without a restart.
    const shell::Preferences& prefs = shell::AppSettings().prefs;
    EXPECT_EQ(prefs.defKeywordSortType, 1);
    EXPECT_EQ(prefs.windowPlacement, 1);
    EXPECT_EQ(prefs.rememberWinPos, 1);

    // OK with nothing changed writes all twelve keys with their values.
    writeIni("[Tabrix]\n");
    // The ini file has just been emptied and the program is not started again, so the values
    // written now can only come from the settings in memory. That is why the same table is
    // expected a second time.
    shell::OnNextDialog([](QDialog* d) { Child<QPushButton>(d, "okButton")->click(); });
    frame()->command(120);
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(iniValue("Tabrix", key), value) << key;
    }
    // Cancel changes nothing.
    writeIni("[Tabrix]\n");
    shell::OnNextDialog([](QDialog* d) {
        Child<QCheckBox>(d, "minKeywordCheck")->setChecked(true);
        Child<QPushButton>(d, "cancelButton")->click();
    });
    frame()->command(120);
    // The rounds before wrote this key as 0. Finding it missing shows that Cancel wrote nothing at
    // all, not even the old value, and the next check shows that the ticked box did not reach the
    // settings in memory.
    EXPECT_EQ(iniValue("Tabrix", "MinKeywordWin"), "<missing>");
    EXPECT_EQ(shell::AppSettings().prefs.minKeywordWin, 0);
}

TEST_F(ShellTest, GetInfoShowsTheFileAndZeroCountsForANewCatalogue) {
    ASSERT_TRUE(start());
    openNew(path("a"));
    QString file, articles, keywords, locations;
    shell::OnNextDialog([&](QDialog* d) {
        file = Child<QLabel>(d, "databaseFileValue")->text();
        articles = Child<QLabel>(d, "articleCountValue")->text();
        keywords = Child<QLabel>(d, "keywordCountValue")->text();
        locations = Child<QLabel>(d, "locationCountValue")->text();
        // Clearing the log right before the key press makes an empty log mean that F1 itself asked
        // for nothing.
        shell::ClearHelpLog();
        QTest::keyClick(Child<QPushButton>(d, "okButton"), Qt::Key_F1);  // no topic here
        QCoreApplication::processEvents();
        EXPECT_TRUE(shell::HelpLog().empty());
        d->accept();
    });
    // From the keyword window too: Get Info finds the catalogue's article window.
    frame()->mdiArea()->setActiveSubWindow(KeywordOf(article(0))->subWindow());
    frame()->command(119);
    // The catalogue was opened as "a"; the dialog shows the full path of the file really made,
    // with its extension.
    EXPECT_EQ(file.toStdString(), path("a.DAT"));
    EXPECT_EQ(articles, QStringLiteral("0"));
    EXPECT_EQ(keywords, QStringLiteral("0"));
    EXPECT_EQ(locations, QStringLiteral("0"));
}

// Catalogue a stays empty beside the filled b, so counts taken from the wrong catalogue would read
// "0 0 0".
TEST_F(ShellTest, GetInfoCountsTheArticlesKeywordsAndLocationsOfItsCatalogue) {
    ASSERT_TRUE(start());
    openNew(path("a"));
    openNew(path("b"));
    // Two articles in b (slot 1): three keywords, two issues of one magazine.
    for (int i = 0; i < 2; ++i) {
        store::ArticleRecord r;
        std::snprintf(r.name, sizeof r.name, "Article %d", i);
        std::snprintf(r.location, sizeof r.location, "Monthly Review");
        // The months become 3 and 4 of year 90 under the same magazine name, which makes two
        // locations: an issue counts, not just the name.
        r.month = static_cast<std::uint8_t>(3 + i);
        r.year = 90;
        std::snprintf(r.keywords[0], sizeof r.keywords[0], "SORT");
        // Both articles hold SORT, and the second keyword is TREES for the first and HEAPS for the
        // second. Four entries thus give three different keywords.
        std::snprintf(r.keywords[1], sizeof r.keywords[1], i == 0 ? "TREES" : "HEAPS");
        // A value of 0 would mean that the article was not added, and the counts below would then
        // say nothing about the dialog.
        ASSERT_NE(catalogue(1)->files().addArticle(r).value, 0u);
    }
    QString counts;
    shell::OnNextDialog([&](QDialog* d) {
        counts = Child<QLabel>(d, "articleCountValue")->text() + QLatin1Char(' ') +
                 Child<QLabel>(d, "keywordCountValue")->text() + QLatin1Char(' ') +
                 Child<QLabel>(d, "locationCountValue")->text();
        d->accept();
    });
    // The command starts from b's location window, so the dialog has to find the catalogue through
    // the active window's owner and not through an active article window.
    frame()->mdiArea()->setActiveSubWindow(LocationOf(article(1))->subWindow());
    frame()->command(119);
    // Two articles, three keywords (SORT, TREES, HEAPS) and two locations (issues 3/90 and 4/90).
    EXPECT_EQ(counts, QStringLiteral("2 3 2"));
}

TEST_F(ShellTest, AboutShowsTheVersionAndFOneItsTopic) {
    ASSERT_TRUE(start());
    QString version;
    shell::OnNextDialog([&](QDialog* d) {
        version = Child<QLabel>(d, "versionLabel")->text();
        EXPECT_EQ(d->windowTitle(), QStringLiteral("About Tabrix"));
        QTest::keyClick(Child<QPushButton>(d, "okButton"), Qt::Key_F1);
        QCoreApplication::processEvents();
        d->accept();
    });
    frame()->command(175);
    EXPECT_EQ(version, QStringLiteral("Version 1.3"));
    // The whole log is compared, so opening About must not ask for help by itself; the one entry
    // comes from F1.
    EXPECT_EQ(shell::HelpLog(), (std::vector<HelpRequest>{{HelpCommand::Context, 20}}));
}

TEST_F(ShellTest, OwnCreateDialogMakesTheNameAsTypedInTheCurrentDirectory) {
    ASSERT_TRUE(start());
    bool helped = false;
    shell::OnNextDialog([&](QDialog* d) {
        // The object name tells the program's own Create dialog from its Open dialog, which is
        // named OpenFiles.
        EXPECT_EQ(d->objectName(), QStringLiteral("CreateFiles"));
        auto* name = Child<QLineEdit>(d, "nameEdit");
        EXPECT_EQ(name->text(), QStringLiteral("TABRIX"));
        auto* create = Child<QPushButton>(d, "createButton");
        name->clear();
        // An empty name must not be accepted, so the button goes off as soon as the field is
        // cleared. Setting a name further down has to turn it on again, since click() does nothing
        // on a disabled button.
        EXPECT_FALSE(create->isEnabled());
        Child<QPushButton>(d, "helpButton")->click();
        // The log is compared while the dialog is still open, and the result is kept for the check
        // after the command.
        helped = shell::HelpLog() == std::vector<HelpRequest>{{HelpCommand::Context, 4001}};
        name->setText(QStringLiteral("Films"));
        create->click();
    });
    frame()->command(100);
    EXPECT_TRUE(helped);
    ASSERT_NE(article(0), nullptr);
    // ".DAT" is added, so that the Open dialog lists the new catalogue.
    EXPECT_EQ(article(0)->catalogue().path(), path("Films.DAT"));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path("Films.DAT"))));

    // Open: the file list shows catalogues of the current directory, without
    // regard to case; a subdirectory can be entered.
    QDir(QString::fromStdString(path(""))).mkdir(QStringLiteral("sub"));
    makeCatalogue(path("sub/old.dat"));
    bool listed = false;
    shell::OnNextDialog([&](QDialog* d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("OpenFiles"));
        auto* open = Child<QPushButton>(d, "openButton");
        // Nothing is selected yet, so there is nothing to open.
        EXPECT_FALSE(open->isEnabled());
        auto* dirs = Child<QListWidget>(d, "directoryList");
        const auto found = dirs->findItems(QStringLiteral("[sub]"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        // Sending the signal by hand stands for a double click or Enter on the entry. The file
        // list is read right after it, so it has to be refilled before the signal's handlers
        // return.
        emit dirs->itemActivated(found[0]);
        auto* files = Child<QListWidget>(d, "fileList");
        listed = files->count() == 1 && files->item(0)->text() == QStringLiteral("old.dat");
        files->setCurrentRow(0);
        // setCurrentRow() alone sends no click, so the signal is sent as well, as a mouse click on
        // the row would do.
        emit files->itemClicked(files->item(0));
        open->click();
    });
    frame()->command(101);
    EXPECT_TRUE(listed);
    ASSERT_NE(article(1), nullptr);
    // The first catalogue is still open in slot 0, so this one lands in slot 1. Its path shows
    // that the name was taken from the directory entered in the dialog, not from the one it
    // started in.
    EXPECT_EQ(article(1)->catalogue().path(), path("sub/old.dat"));
}

// The labels' "&" marks a mnemonic (a label without a field to go to shows
// it as it stands: "File &Name:"); the default name makes TABRIX.DAT, which
// the Open dialog then lists.
TEST_F(ShellTest, OwnDialogsShowMnemonicsAndTheDefaultNameGetsItsExtension) {
    ASSERT_TRUE(start());
    int labelsWithMnemonics = 0;
    shell::OnNextDialog([&](QDialog* d) {
        for (QLabel* label : d->findChildren<QLabel*>()) {
            if (label->text().contains(QLatin1Char('&'))) {
                ++labelsWithMnemonics;
                EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
            }
        }
        Child<QPushButton>(d, "createButton")->click();  // the default name
    });
    frame()->command(100);
    // The exact count keeps the loop above from passing when no label has a mnemonic, in which
    // case no buddy would have been checked.
    EXPECT_EQ(labelsWithMnemonics, 3);
    ASSERT_NE(article(0), nullptr);
    EXPECT_EQ(article(0)->catalogue().path(), path("TABRIX.DAT"));
    frame()->command(102);
    bool listed = false;
    shell::OnNextDialog([&](QDialog* d) {
        auto* files = Child<QListWidget>(d, "fileList");
        listed = files->count() == 1 && files->item(0)->text() == QStringLiteral("TABRIX.DAT");
        // Only the listing matters here, so the dialog is left without opening the file.
        d->reject();
    });
    frame()->command(101);
    EXPECT_TRUE(listed);
}

TEST_F(ShellTest, OwnFileDialogsTakeASelectionMadeWithTheKeys) {
    // The file has to exist before the dialogs fill their lists.
    makeCatalogue(path("old.dat"));
    QDir(QString::fromStdString(path(""))).mkdir(QStringLiteral("sub"));
    ASSERT_TRUE(start());
    // Create: a file picked with the keys gives its name; a directory picked
    // with the keys takes the file's selection away.
    QString name;
    bool fileDeselected = false;
    shell::OnNextDialog([&](QDialog* d) {
        auto* files = Child<QListWidget>(d, "fileList");
        files->setFocus();
        // Home moves to the first row and selects it without a mouse click, so the name field must
        // follow the selection and not only itemClicked.
        QTest::keyClick(files, Qt::Key_Home);
        name = Child<QLineEdit>(d, "nameEdit")->text();
        auto* dirs = Child<QListWidget>(d, "directoryList");
        dirs->setFocus();
        QTest::keyClick(dirs, Qt::Key_Home);
        // Both halves are needed: the file's selection is gone and the directory really took it
        // over, so the two lists do not show a choice at the same time.
        fileDeselected = files->selectedItems().isEmpty() && !dirs->selectedItems().isEmpty();
        d->reject();
    });
    frame()->command(100);
    EXPECT_EQ(name, QStringLiteral("old.dat"));
    EXPECT_TRUE(fileDeselected);

    // Open: the file picked with the keys is opened with the Open button.
    bool enabled = false;
    shell::OnNextDialog([&](QDialog* d) {
        auto* files = Child<QListWidget>(d, "fileList");
        files->setFocus();
        QTest::keyClick(files, Qt::Key_Home);
        auto* open = Child<QPushButton>(d, "openButton");
        enabled = open->isEnabled();
        open->click();
        // If the Open button did not end the dialog, it is closed here so that command() can
        // return; the check for an open catalogue then reports the failure.
        if (d->isVisible()) {
            d->reject();
        }
    });
    frame()->command(101);
    EXPECT_TRUE(enabled);
    ASSERT_NE(article(0), nullptr);
    EXPECT_EQ(article(0)->catalogue().path(), path("old.dat"));
}

// Creating over an existing file replaces it, so the own Create dialog asks
// first, as the common Save dialog does; No keeps the dialog open and the file.
TEST_F(ShellTest, OwnCreateDialogAsksBeforeReplacingAFile) {
    makeCatalogue(path("old.dat"));
    // The size before the question is the measure for "left alone": after No the file must still
    // have it.
    const auto size = QFileInfo(QString::fromStdString(path("old.dat"))).size();
    ASSERT_TRUE(start());
    // The answer is queued before the question comes up, because the box appears during the click
    // on Create.
    boxes().queueAnswer(platform::Answer::No);
    bool stayedOpen = false;
    shell::OnNextDialog([&](QDialog* d) {
        Child<QLineEdit>(d, "nameEdit")->setText(QStringLiteral("old.dat"));
        Child<QPushButton>(d, "createButton")->click();
        // This has to be read before reject(), which hides the dialog and would make it look
        // closed by the answer No.
        stayedOpen = d->isVisible() && d->result() != QDialog::Accepted;
        d->reject();
    });
    frame()->command(100);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(boxes().shown().size(), 1u);
    EXPECT_EQ(boxes().shown()[0].text,
              path("old.dat") + " already exists.\nDo you want to replace it?");
    EXPECT_EQ(boxes().shown()[0].buttons, platform::Buttons::YesNo);
    EXPECT_EQ(boxes().shown()[0].defaultButton, 1);
    EXPECT_TRUE(windows().empty());
    EXPECT_EQ(QFileInfo(QString::fromStdString(path("old.dat"))).size(), size);

    // Without this the box from the first round would still be counted, and the check for one
    // question at the end would see two.
    boxes().clear();
    boxes().queueAnswer(platform::Answer::Yes);
    shell::OnNextDialog([&](QDialog* d) {
        Child<QLineEdit>(d, "nameEdit")->setText(QStringLiteral("old.dat"));
        Child<QPushButton>(d, "createButton")->click();
    });
    frame()->command(100);
    ASSERT_NE(article(0), nullptr);
    EXPECT_EQ(article(0)->catalogue().path(), path("old.dat"));
    EXPECT_EQ(boxes().shown().size(), 1u);
}

TEST_F(ShellTest, CancelledFileDialogOpensNothing) {
    ASSERT_TRUE(start());
    shell::OnNextDialog([](QDialog* d) { Child<QPushButton>(d, "cancelButton")->click(); });
    frame()->command(101);
    EXPECT_TRUE(windows().empty());
    // An empty window list is not enough: a cancelled dialog must not leave a catalogue slot taken
    // either.
    EXPECT_FALSE(shell::App().slotUsed(0));
}

TEST_F(ShellTest, HelpViewerShowsTopicsContentsAndItsOwnHelpAndQuitsWithTheFrame) {
    ASSERT_TRUE(start());
    frame()->command(172);  // Help > Commands
    shell::HelpViewer* viewer = shell::CurrentHelpViewer();
    ASSERT_NE(viewer, nullptr);
    // The topics come from a file, so the context checks below need it to be loaded.
    ASSERT_TRUE(viewer->fileLoaded());
    EXPECT_EQ(viewer->currentContext(), 230);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->windowModality(), Qt::NonModal);  // beside the frame, not above it
    // Every context the shell asks for has a topic of its own.
    for (int context : {20,  100, 230, 6000, 240, 241, 242, 243, 244, 245, 246, 247,  248,  249,
                        500, 501, 503, 504,  506, 507, 508, 509, 511, 512, 513, 4000, 4001, 4002}) {
        // The same viewer is asked again and again, so a request has to change the topic in the
        // open window. Comparing with the number asked for makes a fallback to some other topic
        // fail.
        shell::ShowHelpContext(context);
        EXPECT_EQ(viewer->currentContext(), context);
    }
    frame()->command(170);
    // The contents topic's number is not fixed here; it only has to be a real topic and differ
    // from the one shown by command 174, the viewer's own help.
    const int contents = viewer->currentContext();
    EXPECT_NE(contents, 0);
    frame()->command(174);
    EXPECT_NE(viewer->currentContext(), contents);
    EXPECT_NE(viewer->currentContext(), 0);
    frame()->command(108);
    // The viewer is gone once the frame closes, so the pointer kept above is not used from here
    // on, and the log has to end with the Quit request.
    EXPECT_EQ(shell::CurrentHelpViewer(), nullptr);
    EXPECT_EQ(shell::HelpLog().back(), (HelpRequest{HelpCommand::Quit, 0}));
}

// The viewer's search field: Enter lists the topics with the words typed,
// each a link, and Back returns to the topic before.
TEST_F(ShellTest, TheHelpViewerSearchesItsTopics) {
    ASSERT_TRUE(start());
    frame()->command(170);  // Help > Contents
    shell::HelpViewer* viewer = shell::CurrentHelpViewer();
    ASSERT_NE(viewer, nullptr);
    const int contents = viewer->currentContext();
    auto* field = Child<QLineEdit>(viewer, "searchEdit");
    auto* browser = viewer->findChild<QTextBrowser*>(QStringLiteral("topicBrowser"));
    ASSERT_NE(browser, nullptr);
    field->setText(QStringLiteral("undo"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Topics with undo"));
    // Topic links have the form "help:" and the context number, so this finds topic 514 among the
    // results.
    EXPECT_TRUE(browser->toHtml().contains(QStringLiteral("help:514"))) << "Edit > Undo";
    browser->setFocus();
    // The signal stands for a click on the link, which saves finding the link's place in the text.
    emit browser->anchorClicked(QUrl(QStringLiteral("help:514")));
    EXPECT_EQ(viewer->currentContext(), 514);
    field->setText(QStringLiteral("qqqqqq"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("No topic holds all of the words")));
    // The pages so far are contents, results for undo, topic 514 and the empty result. One step
    // back gives 514; two more pass the undo results and reach the contents, so result pages count
    // as steps even when nothing was found.
    Child<QPushButton>(viewer, "backButton")->click();
    EXPECT_EQ(viewer->currentContext(), 514);
    Child<QPushButton>(viewer, "backButton")->click();
    Child<QPushButton>(viewer, "backButton")->click();
    EXPECT_EQ(viewer->currentContext(), contents);
}

}  // namespace
