// File > Import of another catalogue (a merge) and File > Export as HTML
// through the real frame and the common dialogs.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <filesystem>

#include "ShellFixture.h"
#include "articles/ExchangeStatusWindow.h"
#include "resources/CommandIds.h"
#include "shell/Dialogs.h"
#include "support/Files.h"

namespace {

using namespace resources;
using support::ReadFile;

// Drives the import and HTML export commands through the real frame and checks the message boxes,
// the article counts and the written pages. Each test builds catalogue files on disk, starts the
// shell on them, arms a handler for the next dialog and only then sends the command. The dialog
// opens and is answered while the command runs, so the outcome can be checked on the next line.
// Message boxes collect in a shared recorder, which a test clears between two commands so that its
// counts belong to the second one alone.
class MergeHtmlTest : public ShellTest {
  protected:
    void TearDown() override {
        // The observer set by the stop test refers to that test's local variables, so it is
        // removed here, where it goes even when a failed ASSERT ends the test early.
        articles::qt::SetStatusObserver(nullptr);
        ShellTest::TearDown();
    }

    // Answers the next common file dialog with `file`; `check` sets its
    // check box, when it has one.
    void choose(const std::string& file, std::optional<bool> check = std::nullopt,
                QFileDialog::FileMode* mode = nullptr, bool* checkShown = nullptr) {
        // Captures by value: the handler runs after this function has returned, so it needs its
        // own copies of the file name and the optional answer. The two out pointers are copied as
        // pointers, and their targets must live until the command has run.
        shell::OnNextDialog([=](QDialog* d) {
            auto* dialog = qobject_cast<QFileDialog*>(d);
            // A failed ASSERT inside the handler leaves only the handler, not the test that armed
            // it.
            ASSERT_NE(dialog, nullptr);
            if (mode)
                *mode = dialog->fileMode();
            auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("templateCheck"));
            // Read before the box is changed below, so the caller learns the state the dialog
            // offered. False stands both for a missing box and for an unchecked one.
            if (checkShown)
                *checkShown = box != nullptr && box->isChecked();
            if (box && check)
                box->setChecked(*check);
            Child<QLineEdit>(dialog, "fileNameEdit")->setText(QString::fromStdString(file));
            d->accept();
        });
    }

    // Counts catalogue 0, which is the target of the merges in these tests.
    int articleCount() {
        return catalogue(0)->files().recordCount(store::RecordKind::Article).value;
    }
};

TEST_F(MergeHtmlTest, ImportOfACatalogueMergesItAndRefusesTheCatalogueItself) {
    makeCatalogue(path("mine.DAT"), 3);
    // Article 2 of Magazine is also among the three articles of mine.DAT, and Other 1 is new. Two
    // are read, one is added and one passed over, so the count goes from 3 to 4.
    MakeCatalogueFile(path("theirs.DAT"), {support::Article("Article 2", "Magazine"),
                                           support::Article("Other 1", "Weekly", {}, {"Tips"})});
    // The bytes before the merge, compared afterwards to show that the source file is only read.
    const std::string before = ReadFile(path("theirs.DAT"));
    ASSERT_TRUE(start({path("mine.DAT")}, true));

    choose(path("theirs.DAT"));
    frame()->command(kCmdImport);
    ASSERT_EQ(boxes().shown().size(), 1u);
    EXPECT_EQ(boxes().shown()[0].text,
              "Merge from " + path("theirs.DAT") +
                  "\n\nArticles read: 2\nArticles added: 1\n\nThe whole catalogue was "
                  "read.\n\nArticles already in the catalogue, passed over: 1\narticle 1: "
                  "Article 2");
    EXPECT_EQ(articleCount(), 4);
    EXPECT_TRUE(catalogue(0)->files().verify().empty());
    EXPECT_EQ(ReadFile(path("theirs.DAT")), before);
    // The other catalogue's slot is free again.
    EXPECT_FALSE(shell::App().slotUsed(1));

    boxes().clear();
    choose(path("mine.DAT"));
    frame()->command(kCmdImport);
    ASSERT_EQ(boxes().shown().size(), 1u);
    EXPECT_EQ(boxes().shown()[0].text, path("mine.DAT") +
                                           " is this catalogue. Choose another catalogue to "
                                           "merge into it.");
    EXPECT_EQ(articleCount(), 4);
}

TEST_F(MergeHtmlTest, ExportAsHtmlWritesTheResultOrTheWholeCatalogueIntoAFolder) {
    makeCatalogue(path("mine.DAT"), 3);
    ASSERT_TRUE(start({path("mine.DAT")}, true));
    ArticleWindow* window = article(0);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->menuItemEnabled(kCmdExportHtml));

    // The whole catalogue (no result: no check box) into a new folder.
    std::filesystem::create_directory(path("site"));
    // Starts at a value other than the expected one, so the check below fails if the handler never
    // stores the dialog's mode.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    choose(path("site"), std::nullopt, &mode);
    frame()->command(kCmdExportHtml);
    EXPECT_EQ(mode, QFileDialog::Directory);
    ASSERT_EQ(boxes().shown().size(), 1u);
    EXPECT_EQ(boxes().shown()[0].text,
              "The HTML pages are in " + path("site") +
                  ".\n\nPages written: 4\nArticles: 3\nKeyword pages: 1\nMagazine pages: "
                  "1\n\nOpen " +
                  path("site") + "/index.html in a web browser to read them.");
    EXPECT_NE(ReadFile(path("site/index.html")).find("<h1>mine</h1>"), std::string::npos);

    // A search result, into the folder that now holds pages: asked first.
    const store::RecPos second =
        catalogue(0)->files().find(support::Article("Article 2", "Magazine")).position;
    // One article in the window's result is enough for the dialog to offer its check box, which
    // the first export did without.
    ASSERT_TRUE(window->state().results.add(second));
    boxes().clear();
    // Queued before the command, since the question about the filled folder comes up while it
    // runs. The report follows as the second box.
    boxes().queueAnswer(platform::Answer::Ok);
    bool checkShown = false;
    choose(path("site"), true, nullptr, &checkShown);
    frame()->command(kCmdExportHtml);
    EXPECT_TRUE(checkShown);
    ASSERT_EQ(boxes().shown().size(), 2u);
    EXPECT_NE(boxes().shown()[0].text.find("is not empty"), std::string::npos);
    EXPECT_NE(boxes().shown()[1].text.find("Articles: 1\n"), std::string::npos);
    // The apostrophe is expected in its escaped form, as the page is HTML.
    EXPECT_NE(ReadFile(path("site/index.html")).find("1 of the catalogue&#39;s 3 articles"),
              std::string::npos);
    window->state().results.clear();
}

// Without the common-dialog module: the program's folder dialog, with its
// own Only the Search Result box.
TEST_F(MergeHtmlTest, WithoutTheCommonDialogsTheFolderDialogOffersTheResultToo) {
    makeCatalogue(path("mine.DAT"), 3);
    ASSERT_TRUE(start({path("mine.DAT")}));
    ArticleWindow* window = article(0);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->state().results.add(
        catalogue(0)->files().find(support::Article("Article 2", "Magazine")).position));
    // A new, empty folder raises no question, so the report is the only box.
    std::filesystem::create_directory(path("all"));
    bool offered = false;
    shell::OnNextDialog([&](QDialog* d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("folderDialog"));
        auto* only = d->findChild<QCheckBox*>(QStringLiteral("onlyResultCheck"));
        ASSERT_NE(only, nullptr);
        offered = only->isChecked();
        // Unchecking must widen the export again: the result holds one article, yet the report has
        // to say 3.
        only->setChecked(false);
        Child<QLineEdit>(d, "fileNameEdit")->setText(QString::fromStdString(path("all")));
        d->accept();
    });
    frame()->command(kCmdExportHtml);
    EXPECT_TRUE(offered);
    ASSERT_EQ(boxes().shown().size(), 1u);
    EXPECT_NE(boxes().shown()[0].text.find("Articles: 3\n"), std::string::npos)
        << boxes().shown()[0].text;
    window->state().results.clear();
}

// A catalogue the workspace has open is read where it is; with five open,
// one that is not cannot be opened beside them.
TEST_F(MergeHtmlTest, AnOpenCatalogueIsMergedWhereItIsAndASixthIsRefused) {
    std::vector<std::string> files;
    for (int n = 1; n <= 5; ++n) {
        // Catalogue n holds n articles, so c1 has one and c5 has five.
        files.push_back(path("c" + std::to_string(n) + ".DAT"));
        makeCatalogue(files.back(), n);
    }
    makeCatalogue(path("sixth.DAT"), 6);
    ASSERT_TRUE(start(files, true));
    // All five slots are taken, so a file that is not open yet has nowhere to go.
    ASSERT_EQ(shell::App().freeSlot(), -1);
    // The article window of the first catalogue takes the commands.
    frame()->mdiArea()->setActiveSubWindow(article(0)->subWindow());

    choose(files[4]);
    frame()->command(kCmdImport);
    ASSERT_EQ(boxes().shown().size(), 1u);
    // c1 already has one of the five articles of c5: 5 read, 4 added, and 1 + 4 makes 5 in the
    // target.
    EXPECT_NE(boxes().shown()[0].text.find("Articles read: 5\nArticles added: 4\n"),
              std::string::npos)
        << boxes().shown()[0].text;
    EXPECT_EQ(articleCount(), 5);
    // The source was open before the merge and keeps its slot, unlike a catalogue opened just for
    // the merge.
    EXPECT_TRUE(shell::App().slotUsed(4));

    boxes().clear();
    choose(path("sixth.DAT"));
    frame()->command(kCmdImport);
    ASSERT_EQ(boxes().shown().size(), 1u);
    EXPECT_EQ(boxes().shown()[0].text,
              "Five catalogues are open. Close one of them to merge another catalogue into this "
              "one.");
    EXPECT_EQ(articleCount(), 5);
}

// Stop in the status window ends a merge and an HTML export after the
// article it is on; what was done stays, and the messages say so.
TEST_F(MergeHtmlTest, StopEndsTheMergeAndTheExportAndTheirMessagesSaySo) {
    // An empty target makes the final count equal to the number of articles merged before the
    // stop.
    makeCatalogue(path("mine.DAT"), 0);
    MakeCatalogueFile(path("theirs.DAT"), support::NumberedArticles(5));
    ASSERT_TRUE(start({path("mine.DAT")}, true));
    int updates = 0;
    QString caption;
    articles::qt::SetStatusObserver([&](articles::qt::ExchangeStatusWindow& status) {
        // Only the first update presses Stop; later ones would just raise the counter.
        if (updates++ == 0) {
            caption = status.windowTitle();
            status.stopButton()->click();
        }
    });
    choose(path("theirs.DAT"));
    frame()->command(kCmdImport);
    EXPECT_EQ(caption, QStringLiteral("Import"));
    ASSERT_EQ(boxes().shown().size(), 1u);
    EXPECT_NE(boxes().shown()[0].text.find("The merge was stopped after 1 articles."),
              std::string::npos)
        << boxes().shown()[0].text;
    EXPECT_EQ(articleCount(), 1);

    boxes().clear();
    // Back to zero, so that the same observer presses Stop again during the export.
    updates = 0;
    std::filesystem::create_directory(path("site"));
    choose(path("site"));
    frame()->command(kCmdExportHtml);
    EXPECT_EQ(updates, 1);
    ASSERT_EQ(boxes().shown().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // message begins with these words.
    EXPECT_EQ(boxes().shown()[0].text.rfind("The export was stopped.", 0), 0u)
        << boxes().shown()[0].text;
    // The index page is written even after a stop, and carries a note that it is incomplete.
    EXPECT_NE(ReadFile(path("site/index.html")).find("stopped before it was complete"),
              std::string::npos);
}

}  // namespace
