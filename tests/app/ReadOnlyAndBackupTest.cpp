// The program on a catalogue it may only read, and the daily backup the
// Preferences can ask for.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "resources/CommandIds.h"
#include "shell/Dialogs.h"

namespace {

using namespace resources;

std::vector<char> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

std::time_t ModifiedAt(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
}

void SetModifiedAt(const std::string& path, std::time_t t) {
    struct utimbuf times {
        t, t
    };
    ::utime(path.c_str(), &times);
}

// A write-protected catalogue the user keeps so (Cancel): it opens for
// reading only; its windows show it and copy from it; Delete Article is
// grayed whatever is selected; not a byte of the file is written.
TEST_F(ShellTest, AWriteProtectedCatalogueKeptSoOpensForReadingOnly) {
    const std::string file = path("KEPT.DAT");
    makeCatalogue(file, 3);
    ::chmod(file.c_str(), 0444);
    const std::vector<char> before = Bytes(file);
    boxes().queueAnswer(platform::Answer::Cancel);
    ASSERT_TRUE(start({file}));
    ASSERT_NE(catalogue(0), nullptr);
    EXPECT_TRUE(catalogue(0)->files().readOnly());
    ArticleWindow* a = article(0);
    EXPECT_TRUE(a->windowTitle().endsWith(QStringLiteral("KEPT - Articles (read only)")))
        << a->windowTitle().toStdString();
    frame()->show();
    frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame()));
    frame()->mdiArea()->setActiveSubWindow(a->subWindow());
    QApplication::processEvents();
    ASSERT_EQ(frame()->mdiArea()->activeSubWindow(), a->subWindow());
    frame()->command(kCmdSelectAll);
    EXPECT_EQ(a->state().selection.size(), 3u);
    EXPECT_TRUE(a->menuItemEnabled(kCmdCopy));
    EXPECT_FALSE(a->menuItemEnabled(kCmdDeleteArticle));
    frame()->command(kCmdCopy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("Article 1\r\nArticle 2\r\nArticle 3\r\n"));
    // A double click on an article selects it and opens no editor.
    const QPoint second(20, 2 * a->lineHeight() + a->lineHeight() / 2);
    QTest::mouseClick(a->clientArea(), Qt::LeftButton, {}, second);
    QTest::mouseDClick(a->clientArea(), Qt::LeftButton, {}, second);
    EXPECT_EQ(shell::App().modeless(shell::ModelessKind::Editor), nullptr);
    EXPECT_EQ(a->state().selection.size(), 1u);
    stop();
    EXPECT_EQ(Bytes(file), before);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file + "-journal")));
}

// Read Only in the Open dialogs (the own one, and the common one of the
// module) opens a catalogue that could be written for reading only: the
// titles say so, the changing commands are grayed and not a byte is written.
TEST_F(ShellTest, ReadOnlyChosenInTheOpenDialogsOpensForReadingOnly) {
    for (const bool common : {false, true}) {
        SCOPED_TRACE(common);
        const std::string file = path(common ? "COMMON.DAT" : "OWN.DAT");
        makeCatalogue(file, 2);
        const std::vector<char> before = Bytes(file);
        ASSERT_TRUE(start({}, common));
        QDir::setCurrent(QString::fromStdString(path("")));
        bool boxFound = false;
        shell::OnNextDialog([&](QDialog* d) {
            auto* box = d->findChild<QCheckBox*>(common ? QStringLiteral("templateCheck")
                                                        : QStringLiteral("readOnlyCheck"));
            ASSERT_NE(box, nullptr);
            boxFound = true;
            EXPECT_EQ(box->text(), QStringLiteral("&Read Only"));
            EXPECT_FALSE(box->isChecked());
            box->setChecked(true);
            if (common) {
                auto* dialog = qobject_cast<QFileDialog*>(d);
                ASSERT_NE(dialog, nullptr);
                dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                    ->setText(QString::fromStdString(file));
                d->accept();
            } else {
                auto* files = d->findChild<QListWidget*>(QStringLiteral("fileList"));
                ASSERT_EQ(files->count(), 1);
                files->setCurrentRow(0);
                d->findChild<QPushButton*>(QStringLiteral("openButton"))->click();
            }
        });
        frame()->command(kCmdOpen);
        EXPECT_TRUE(boxFound);
        ASSERT_NE(catalogue(0), nullptr);
        EXPECT_TRUE(catalogue(0)->files().readOnly());
        EXPECT_TRUE(article(0)->windowTitle().endsWith(QStringLiteral(" (read only)")));
        EXPECT_FALSE(article(0)->menuItemEnabled(kCmdAddArticle));
        EXPECT_FALSE(article(0)->menuItemEnabled(kCmdImport));
        stop();
        EXPECT_EQ(Bytes(file), before);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(file + "-journal")));
        ::unlink(file.c_str());
    }
}

// With DailyBackup set, opening a catalogue keeps a copy beside it when the
// last copy is a day old or missing, and leaves a newer one alone.
TEST_F(ShellTest, TheDailyBackupIsKeptWhenThePreferencesAskForIt) {
    const std::string file = path("DAILY.DAT");
    const std::string copy = file + ".bak";
    makeCatalogue(file, 2);
    writeIni("[Tabrix]\nDailyBackup=1\n");
    ASSERT_TRUE(start({file}));
    stop();
    ASSERT_TRUE(QFile::exists(QString::fromStdString(copy)));
    const std::time_t hourAgo = std::time(nullptr) - 3600;
    SetModifiedAt(copy, hourAgo);
    ASSERT_TRUE(start({file}));
    stop();
    EXPECT_EQ(ModifiedAt(copy), hourAgo);  // a day has not passed
    SetModifiedAt(copy, std::time(nullptr) - 2 * 86400);
    ASSERT_TRUE(start({file}));
    stop();
    EXPECT_GT(ModifiedAt(copy), hourAgo);
    // The copy is a catalogue as the file was, closed properly.
    std::vector<char> copied = Bytes(copy);
    ASSERT_GT(copied.size(), 56u);
    EXPECT_EQ(copied[56], 0);
    writeIni("[Tabrix]\n");
    ::unlink(copy.c_str());
    ASSERT_TRUE(start({file}));
    stop();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(copy)));  // not asked for
}

// A change that meets damage asks whether to repair the catalogue, as
// opening a damaged one does: on Yes the catalogue is closed, repaired in
// place (the damaged file kept beside it) and opened again, whole.
TEST_F(ShellTest, AChangeThatMeetsDamageOffersTheRepair) {
    const std::string file = path("HURT.DAT");
    makeCatalogue(file, 3);
    // The keyword record of "Keyword" (counted by 3 articles) gets another
    // name: its name entry no longer leads to a record of that name.
    std::vector<char> bytes = Bytes(file);
    const std::string record("\x03\0\0\0Keyword\0", 12);
    const auto at = std::search(bytes.begin(), bytes.end(), record.begin(), record.end());
    ASSERT_NE(at, bytes.end());
    at[4] = 'X';
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ASSERT_TRUE(start({file}));
    ArticleWindow* a = article(0);
    ASSERT_NE(a, nullptr);
    frame()->mdiArea()->setActiveSubWindow(a->subWindow());
    frame()->command(kCmdSelectAll);
    boxes().clear();
    boxes().queueAnswer(platform::Answer::Yes);  // delete the three articles?
    boxes().queueAnswer(platform::Answer::Yes);  // repair now?
    frame()->command(kCmdDeleteArticle);
    QTRY_VERIFY(QFile::exists(QString::fromStdString(file + ".damaged")));
    QTRY_VERIFY(catalogue(0) != nullptr);
    std::vector<std::string> told;
    for (const auto& box : boxes().shown()) told.push_back(box.text);
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[1], file +
                           " is damaged: an index entry does not match its record. The change was "
                           "not made; nothing of it was written. Repair it now into a new file "
                           "(the damaged one is kept as " +
                           file + ".damaged)?");
    EXPECT_EQ(told[2], file +
                           " was repaired: 3 articles kept, 0 dropped. The damaged file is "
                           "kept as " +
                           file + ".damaged.");
    EXPECT_FALSE(catalogue(0)->files().readOnly());
    EXPECT_EQ(catalogue(0)->files().recordCount(store::RecordKind::Article).value, 3);
    EXPECT_EQ(catalogue(0)->files().verify(), std::vector<std::string>{});
    EXPECT_EQ(Bytes(file + ".damaged"), bytes);  // as it was: the delete wrote nothing
    stop();
}

}  // namespace
