// The program ended by the system: SIGTERM, SIGHUP and SIGINT end it as
// File > Exit does, without a question. The real executable on a catalogue
// it holds open (and on an X server that goes away), and the real frame in
// this process while an import runs or a box is up: afterwards the
// catalogue's update flag is clear and every committed article is there.
#include <gtest/gtest.h>
#include <signal.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <optional>
#include <string>

#include "ShellFixture.h"
#include "articles/ExchangeStatusWindow.h"
#include "platform/EndSignals.h"
#include "platform/qt/QtMessageBox.h"
#include "resources/CommandIds.h"
#include "shell/Dialogs.h"
#include "shell/Ending.h"
#include "support/Files.h"

namespace {

// The catalogue's update flag (the host header's byte 56): set while a
// program holds it open for changes, clear once it was closed properly.
int UpdateFlag(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(56);
    const int flag = in.get();
    return in ? flag : -1;
}

// Whether the frame has closed for good (as Exit closes it).
bool FrameClosed() {
    return !shell::HasApp() || !shell::App().frame || shell::App().frame->closedForGood();
}

std::string Tool(const QStringList& args) {
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QStringLiteral(TABRIX_TOOL), args);
    tool.waitForFinished(20000);
    return tool.readAll().toStdString();
}

// The real program on a catalogue of three articles of its own, with its
// settings in a folder of its own, on `platform` (and `display`).
class HeldCatalogue {
  public:
    HeldCatalogue() { MakeCatalogueFile(cat_, support::NumberedArticles(3)); }

    // Starts the program and waits until it holds the catalogue open.
    ::testing::AssertionResult start(const QString& platform, const QString& display = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"TABRIX_WINDIR", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"})
            env.insert(QLatin1String(name), dir_.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), display);
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(dir_.path());
        program.start(QStringLiteral(TABRIX_EXECUTABLE), {QString::fromStdString(cat_)});
        if (!program.waitForStarted(20000))
            return ::testing::AssertionFailure() << "the program did not start";
        if (!WaitUntil([&] { return UpdateFlag(cat_) == 0xFF; }, 20000))
            return ::testing::AssertionFailure() << "the program did not open the catalogue: "
                                                 << program.readAllStandardError().toStdString();
        return ::testing::AssertionSuccess();
    }

    // Once it has ended: status 0, the catalogue closed properly and sound,
    // the workspace saved as Exit saves it. Its standard error.
    std::string expectClosedProperly() {
        EXPECT_TRUE(program.waitForFinished(20000));
        const std::string err = program.readAllStandardError().toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << err;
        EXPECT_EQ(UpdateFlag(cat_), 0);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(cat_ + "-journal")));
        EXPECT_EQ(Tool({QStringLiteral("check"), QString::fromStdString(cat_)}),
                  "No problems found.\n");
        const std::string ini =
            support::ReadFile(dir_.filePath(QStringLiteral("TABRIX.INI")).toStdString());
        EXPECT_NE(ini.find("Database0=" + cat_), std::string::npos) << ini;
        return err;
    }

    QProcess program;

  private:
    QTemporaryDir dir_;
    std::string cat_ = dir_.filePath(QStringLiteral("Held.DAT")).toStdString();
};

class EndSignalTest : public ::testing::TestWithParam<int> {};

// The program holding a catalogue open ends with status 0, closes it
// properly and saves the workspace, whichever of the signals came.
TEST_P(EndSignalTest, TheProgramClosesItsCatalogueAndExitsZero) {
    HeldCatalogue held;
    ASSERT_TRUE(held.start(QStringLiteral("offscreen")));
    ASSERT_EQ(::kill(static_cast<pid_t>(held.program.processId()), GetParam()), 0);
    held.expectClosedProperly();
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignalTest, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return std::string(platform::EndSignalName(param.param)).substr(3);
                         });

// The display going away (its server ended): Qt ends the program, which
// first closes its catalogue properly and saves the workspace, and the exit
// status is 0. On an X server of the test's own (Xvfb), where there is one.
TEST(DisplayLoss, TheProgramClosesItsCatalogueWhenTheDisplayGoesAway) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "no Xvfb";
    QProcess server;
    server.start(xvfb,
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                  QStringLiteral("800x600x24")});
    ASSERT_TRUE(server.waitForStarted(20000));
    QByteArray display;
    ASSERT_TRUE(WaitUntil(
        [&] {
            display += server.readAllStandardOutput();
            return display.contains('\n');
        },
        20000))
        << "Xvfb named no display";
    HeldCatalogue held;
    ASSERT_TRUE(held.start(QStringLiteral("xcb"),
                           QStringLiteral(":") + QString::fromLatin1(display.trimmed())));

    server.terminate();
    ASSERT_TRUE(server.waitForFinished(20000));
    const std::string err = held.expectClosedProperly();
    EXPECT_NE(err.find("connection broke"), std::string::npos) << err;
}

class EndingTest : public ShellTest {
  protected:
    void TearDown() override {
        articles::qt::SetStatusObserver(nullptr);
        ShellTest::TearDown();
        platform::UninstallEndSignals();
    }
};

// SIGTERM while an import runs: the import stops after its line as Stop
// does and commits what it read, the frame closes as Exit does, and the
// catalogue is closed properly with those articles in it.
TEST_F(EndingTest, ASignalDuringAnImportStopsItAndClosesTheCatalogue) {
    std::string text;
    for (int n = 0; n < 2000; ++n)
        text += "Signalled " + std::to_string(n) + "\tMag\t5\t0\t90\t1\t2\t3\t \tKey\r\n";
    support::WriteFile(path("many.txt"), text);
    makeCatalogue(path("cat.DAT"));
    ASSERT_TRUE(start({path("cat.DAT")}));
    const shell::EndSignalWatcher watcher;
    ASSERT_EQ(UpdateFlag(path("cat.DAT")), 0xFF);

    int updates = 0;
    articles::qt::SetStatusObserver([&](articles::qt::ExchangeStatusWindow&) {
        if (updates++ == 0)
            ::raise(SIGTERM);
    });
    shell::OnNextDialog([](QDialog* d) {
        auto* files = Child<QListWidget>(d, "fileList");
        const auto found = files->findItems(QStringLiteral("many.txt"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        files->setCurrentItem(found[0]);
        Child<QPushButton>(d, "importButton")->click();
    });
    frame()->command(resources::kCmdImport);
    EXPECT_TRUE(shell::Ending());
    ASSERT_TRUE(WaitUntil(FrameClosed)) << "the frame did not close";
    EXPECT_EQ(UpdateFlag(path("cat.DAT")), 0);
    ASSERT_FALSE(boxes().shown().empty());
    EXPECT_NE(boxes().shown().back().text.find("The import was stopped after line"),
              std::string::npos)
        << boxes().shown().back().text;
    const std::string names =
        Tool({QStringLiteral("articles"), QString::fromStdString(path("cat.DAT"))});
    EXPECT_NE(names.find("Signalled 0"), std::string::npos) << names;
    EXPECT_EQ(names.find("Signalled 1999"), std::string::npos) << "the import was not stopped";
}

// SIGTERM while an export runs: it stops after the line it wrote, which is
// whole, and the frame closes with the catalogue closed properly.
TEST_F(EndingTest, ASignalDuringAnExportStopsItAfterAWholeLine) {
    makeCatalogue(path("cat.DAT"), 2000);
    ASSERT_TRUE(start({path("cat.DAT")}));
    const shell::EndSignalWatcher watcher;
    int updates = 0;
    articles::qt::SetStatusObserver([&](articles::qt::ExchangeStatusWindow&) {
        if (updates++ == 0)
            ::raise(SIGTERM);
    });
    shell::OnNextDialog([](QDialog* d) {
        Child<QLineEdit>(d, "nameEdit")->setText(QStringLiteral("out.txt"));
        Child<QPushButton>(d, "exportButton")->click();
    });
    frame()->command(resources::kCmdExport);
    ASSERT_TRUE(WaitUntil(FrameClosed)) << "the frame did not close";
    EXPECT_EQ(UpdateFlag(path("cat.DAT")), 0);
    const std::string written = support::ReadFile(path("out.txt"));
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.substr(written.size() - 2), "\r\n");
    EXPECT_LT(std::count(written.begin(), written.end(), '\n'), 2000)
        << "the export was not stopped";
}

// Ending without questions cancels what is modal: the program's message
// box answers Cancel, or No where it has none (never the default Yes that
// nobody gave), a dialog is rejected; then the frame closes as Exit does.
TEST_F(EndingTest, EndingCancelsModalBoxesAndDialogs) {
    using platform::Answer;
    using platform::Buttons;
    struct Case {
        const char* label;
        std::optional<Buttons> buttons;  // none: a plain dialog
        Answer expected;
    };
    const Case cases[] = {
        {"Yes/No", Buttons::YesNo, Answer::No},
        {"OK/Cancel", Buttons::OkCancel, Answer::Cancel},
        {"Yes/No/Cancel", Buttons::YesNoCancel, Answer::Cancel},
        {"dialog", std::nullopt, Answer::Cancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        makeCatalogue(path("cat.DAT"), 2);
        ASSERT_TRUE(start({path("cat.DAT")}));
        QTimer::singleShot(0, qApp, [] { shell::EndProgram(); });
        if (c.buttons) {
            platform::qt::QtMessageBoxService qtBoxes([this](platform::Owner) { return frame(); });
            platform::MessageBoxRequest request;
            request.caption = "Tabrix";
            request.text = "Go on?";
            request.buttons = *c.buttons;
            request.defaultButton = 0;
            EXPECT_EQ(qtBoxes.show(request), c.expected);
        } else {
            QDialog dialog(frame());
            EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        }
        ASSERT_TRUE(WaitUntil(FrameClosed)) << "the frame did not close";
        EXPECT_EQ(UpdateFlag(path("cat.DAT")), 0);
        stop();
        QFile::remove(QString::fromStdString(path("cat.DAT")));
    }
}

}  // namespace
