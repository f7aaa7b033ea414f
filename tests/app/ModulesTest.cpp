// The drop and common-dialog modules, loaded from beside the executable, and
// the one-copy guard of the real program.
#include <unistd.h>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QUrl>

#include "ShellFixture.h"
#include "shell/Application.h"
#include "shell/Dialogs.h"
#include "shell/Help.h"
#include "shell/OpenCatalogue.h"
#include "shell/Startup.h"

namespace {

using shell::HelpCommand;
using shell::HelpRequest;

TEST_F(ShellTest, CommonDialogsCreateAndOpenCatalogues) {
    ASSERT_TRUE(start({}, true));
    ASSERT_TRUE(shell::App().commonDialogs);
    std::vector<HelpRequest> helpShown;
    QString title;
    QStringList said;
    shell::OnNextDialog([&](QDialog* d) {
        auto* dialog = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        // The Help button leads to the Create Database topic.
        auto* help = dialog->findChild<QPushButton*>(QStringLiteral("helpButton"));
        ASSERT_NE(help, nullptr);
        help->click();
        helpShown = shell::HelpLog();
        // Typed into the name field, as a user would: first in a folder that
        // is not there, which is said, then a new file, which is asked
        // about (No shows the dialog again, Yes creates it).
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QString::fromStdString(path("nowhere/new.DAT")));
        shell::OnNextDialog([&](QDialog* box) {
            said << qobject_cast<QMessageBox*>(box)->text();
            box->accept();
            shell::OnNextDialog([&](QDialog* again) {
                qobject_cast<QLineEdit*>(
                    again->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    ->setText(QString::fromStdString(path("new.DAT")));
                shell::OnNextDialog([&](QDialog* question) {
                    said << qobject_cast<QMessageBox*>(question)->text();
                    // Room for the title beside the title bar's icon and buttons
                    // (as wide as the Printing dialog keeps for its own).
                    EXPECT_GE(question->width(),
                              question->fontMetrics().horizontalAdvance(question->windowTitle()) +
                                  6 * question->style()->pixelMetric(QStyle::PM_TitleBarHeight))
                        << question->windowTitle().toStdString();
                    qobject_cast<QMessageBox*>(question)->button(QMessageBox::No)->click();
                    shell::OnNextDialog([&](QDialog* third) {
                        shell::OnNextDialog([&](QDialog* yes) {
                            qobject_cast<QMessageBox*>(yes)->button(QMessageBox::Yes)->click();
                        });
                        third->accept();
                    });
                });
                again->accept();
            });
        });
        static_cast<QDialog*>(dialog)->accept();
    });
    frame()->command(100);
    ASSERT_EQ(said.size(), 2);
    EXPECT_TRUE(said[0].contains(QStringLiteral("does not exist"))) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(QString::fromStdString(path("nowhere"))));
    EXPECT_TRUE(said[1].contains(QStringLiteral("Do you want to create it?")))
        << said[1].toStdString();
    EXPECT_EQ(title, QStringLiteral("Create Tabrix Database File"));
    EXPECT_EQ(helpShown, (std::vector<HelpRequest>{{HelpCommand::Context, 4001}}));
    ASSERT_NE(article(0), nullptr);
    EXPECT_EQ(article(0)->catalogue().path(), path("new.DAT"));
    frame()->command(102);
    ASSERT_TRUE(windows().empty());

    shell::ClearHelpLog();
    shell::OnNextDialog([&](QDialog* d) {
        auto* dialog = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
        dialog->findChild<QPushButton*>(QStringLiteral("helpButton"))->click();
        helpShown = shell::HelpLog();
        // Typed into the name field, as a user would.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QString::fromStdString(path("new.DAT")));
        static_cast<QDialog*>(dialog)->accept();
    });
    frame()->command(101);
    EXPECT_EQ(title, QStringLiteral("Open Tabrix Database File"));
    EXPECT_EQ(helpShown, (std::vector<HelpRequest>{{HelpCommand::Context, 4002}}));
    ASSERT_NE(article(0), nullptr);
    EXPECT_EQ(article(0)->catalogue().path(), path("new.DAT"));
}

// Delivers a drag and its drop straight to the widget, enter first as in a real drag. The MIME
// data lives on this function's stack, so a receiver that opens files later must have taken the
// names out before the events return.
void Drop(QWidget* target, const QList<QUrl>& urls) {
    QMimeData mime;
    mime.setUrls(urls);
    const QPoint at(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
}

TEST_F(ShellTest, DroppedFilesOpenWithTheDropModule) {
    makeCatalogue(path("a.DAT"));
    makeCatalogue(path("b.DAT"));
    ASSERT_TRUE(start({}, true));
    ASSERT_TRUE(shell::App().shellLibrary);
    // QMdiArea is a scroll area, so its viewport is the widget that lies under the pointer.
    QWidget* workspace = frame()->mdiArea()->viewport();
    EXPECT_TRUE(workspace->acceptDrops());
    // A file that is no catalogue fails with its message; the others open.
    Drop(workspace, {QUrl::fromLocalFile(QString::fromStdString(path("a.DAT"))),
                     QUrl::fromLocalFile(QString::fromStdString(path("missing.DAT"))),
                     QUrl::fromLocalFile(QString::fromStdString(path("b.DAT")))});
    // Each catalogue brings three windows: 2 x 3 = 6, and none for the missing file. Waiting
    // allows for files that open after the drop event has returned.
    ASSERT_TRUE(WaitUntil([&] { return windows().size() == 6u; }));
    EXPECT_EQ(article(0)->catalogue().path(), path("a.DAT"));
    // b.DAT sits in slot 1 although it was third in the list, so a name that fails uses up no
    // slot.
    EXPECT_EQ(article(1)->catalogue().path(), path("b.DAT"));
    ASSERT_EQ(boxes().shown().size(), 1u);  // "... does not exist. Create it?" answered Cancel
}

TEST_F(ShellTest, WithoutTheModulesNoFilesAreTakenAndTheOwnDialogsServe) {
    makeCatalogue(path("a.DAT"));
    ASSERT_TRUE(start());
    EXPECT_FALSE(shell::App().shellLibrary);
    EXPECT_FALSE(shell::App().commonDialogs);
    QWidget* workspace = frame()->mdiArea()->viewport();
    EXPECT_FALSE(workspace->acceptDrops());
    Drop(workspace, {QUrl::fromLocalFile(QString::fromStdString(path("a.DAT")))});
    // Gives an opening that was put off to the event loop its chance to happen, so that the empty
    // window list below means something.
    QCoreApplication::processEvents();
    EXPECT_TRUE(windows().empty());
    QString name;
    shell::OnNextDialog([&](QDialog* d) {
        // The object name tells the program's own dialog from the common one; rejecting it lets
        // command 101 return with nothing opened.
        name = d->objectName();
        d->reject();
    });
    frame()->command(101);
    EXPECT_EQ(name, QStringLiteral("OpenFiles"));
}

TEST(OneCopy, TheServerIsOnePerDisplayAndSession) {
    const std::string here = shell::OneCopyServerName(1000, ":1", "", "3");
    EXPECT_EQ(shell::OneCopyServerName(1000, ":1.0", "", "3"), here);  // the screen does not count
    for (const std::string& other : {shell::OneCopyServerName(1000, ":2", "", "3"),
                                     shell::OneCopyServerName(1000, ":1", "", "4"),
                                     shell::OneCopyServerName(1000, ":1", "wayland-0", "3"),
                                     shell::OneCopyServerName(1001, ":1", "", "3")})
        EXPECT_NE(other, here);
}

TEST(OneCopy, ASecondStartOnTheSameDisplayBringsTheFirstToTheTopAndEnds) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto environment = [&](const char* display) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TABRIX_WINDIR"), dir.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("DISPLAY"), QLatin1String(display));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("XDG_SESSION_ID"), QStringLiteral("7"));
        return env;
    };
    // A copy is up once its server is there.
    auto server = [&](const char* display) {
        return dir.filePath(
            QString::fromStdString(shell::OneCopyServerName(::getuid(), display, "", "7")));
    };
    QProcess first;
    first.setProcessEnvironment(environment(":91"));
    first.start(QStringLiteral(TABRIX_EXECUTABLE), {});
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(server(":91")); }, 20000));

    // Another display: a copy of its own, which keeps running.
    QProcess elsewhere;
    elsewhere.setProcessEnvironment(environment(":92"));
    elsewhere.start(QStringLiteral(TABRIX_EXECUTABLE), {dir.filePath(QStringLiteral("y.DAT"))});
    ASSERT_TRUE(elsewhere.waitForStarted());
    EXPECT_TRUE(WaitUntil([&] { return QFile::exists(server(":92")); }, 20000));
    EXPECT_EQ(elsewhere.state(), QProcess::Running);

    // The same display: handed over to the first copy.
    QProcess second;
    second.setProcessEnvironment(environment(":91.0"));
    second.start(QStringLiteral(TABRIX_EXECUTABLE), {dir.filePath(QStringLiteral("x.DAT"))});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    // The first copy was handed x.DAT, which does not exist: it asks
    // whether to create it (nobody answers here), so nothing is created.
    // WorkspaceTest follows a handed-over catalogue into the first copy.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.DAT"))));
    for (QProcess* p : {&first, &elsewhere}) {
        p->kill();
        p->waitForFinished();
    }
}

}  // namespace
