// File names are the file system's own bytes from end to end: a catalogue in
// a folder whose name has letters outside ASCII (inside code page 1252 or not)
// opens from the command line, both file dialogs and a drop, and the
// workspace names the same file.
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "ShellFixture.h"
#include "shell/CommandLine.h"
#include "shell/Dialogs.h"
#include "shell/Startup.h"

namespace {

// One folder whose letters code page 1252 has, one whose letters it has not.
const char* const kFolders[] = {"Katalog/jos\xC3\xA9",
                                "\xD0\x9A\xD0\xB0\xD1\x82\xD0\xB0\xD0\xBB\xD0\xBE\xD0\xB3"};

enum class Way { CommandLine, CommonDialog, OwnDialog, Drop };

class PathsTest : public ShellTest, public ::testing::WithParamInterface<std::tuple<int, Way>> {
  protected:
    std::string folder() const { return path(kFolders[std::get<0>(GetParam())]); }
    std::string file() const { return folder() + "/a.DAT"; }
};

TEST_P(PathsTest, ACatalogueInTheFolderOpensAndIsRemembered) {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder())));
    makeCatalogue(file());
    writeIni("[Tabrix]\nRememberWinPos=1\n");
    const Way way = std::get<1>(GetParam());
    const bool modules = way == Way::CommonDialog || way == Way::Drop;
    // The command line as the program's main reads it.
    std::string argument = file();
    char program[] = "tabrix";
    char* argv[] = {program, argument.data(), nullptr};
    ASSERT_TRUE(start(way == Way::CommandLine ? shell::ReadProgramCommandLine(2, argv).files
                                              : std::vector<std::string>{},
                      modules));
    const QString shown = QString::fromStdString(file());
    switch (way) {
        case Way::CommandLine:
            break;
        case Way::CommonDialog:
            shell::OnNextDialog([&](QDialog* d) {
                auto* dialog = qobject_cast<QFileDialog*>(d);
                ASSERT_NE(dialog, nullptr);
                dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(shown);
                d->accept();
            });
            frame()->command(101);
            break;
        case Way::OwnDialog:
            QDir::setCurrent(QString::fromStdString(folder()));
            shell::OnNextDialog([&](QDialog* d) {
                auto* files = d->findChild<QListWidget*>(QStringLiteral("fileList"));
                ASSERT_EQ(files->count(), 1);
                files->setCurrentRow(0);
                d->findChild<QPushButton*>(QStringLiteral("openButton"))->click();
            });
            frame()->command(101);
            break;
        case Way::Drop: {
            QMimeData mime;
            mime.setUrls({QUrl::fromLocalFile(shown)});
            QWidget* workspace = frame()->mdiArea()->viewport();
            const QPoint at(workspace->width() / 2, workspace->height() / 2);
            QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(workspace, &enter);
            QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(workspace, &drop);
            ASSERT_TRUE(WaitUntil([&] { return windows().size() == 3u; }));
            break;
        }
    }
    EXPECT_TRUE(boxes().shown().empty()) << boxes().shown()[0].text;
    ASSERT_NE(catalogue(0), nullptr);
    EXPECT_EQ(catalogue(0)->path(), file());
    EXPECT_EQ(titles().back(), "/.../a - Articles");
    frame()->command(108);
    ASSERT_TRUE(frame()->closedForGood());
    shell::ShutdownTabrix();
    EXPECT_EQ(iniValue("WinPos", "Database0"), file());

    // The next start opens it again from the remembered name.
    boxes().clear();
    ASSERT_TRUE(start());
    EXPECT_TRUE(boxes().shown().empty());
    ASSERT_NE(catalogue(0), nullptr);
    EXPECT_EQ(catalogue(0)->path(), file());
}

INSTANTIATE_TEST_SUITE_P(Folders, PathsTest,
                         ::testing::Combine(::testing::Values(0, 1),
                                            ::testing::Values(Way::CommandLine, Way::CommonDialog,
                                                              Way::OwnDialog, Way::Drop)));

}  // namespace
