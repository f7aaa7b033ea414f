/*
 * Runs the whole program inside a test process, each test in its own directory. One QApplication
 * serves every test, while the shell's own state is built by start() and torn down by stop(), so a
 * test can go through several runs on the same files. SetUp points TABRIX_WINDIR and the current
 * directory at the test's directory before anything starts, and TearDown stops a run still going
 * before it puts both back. The lookups for frame, catalogues and windows read the live shell
 * state, so their pointers hold for one run only.
 */
#include "ShellFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <cstdlib>
#include <fstream>

#include "app/Program.h"
#include "platform/Profile.h"
#include "platform/qt/QtMessageBox.h"
#include "shell/Application.h"
#include "shell/Database.h"
#include "shell/Dialogs.h"
#include "shell/Help.h"
#include "shell/OpenCatalogue.h"
#include "shell/Settings.h"

namespace {

// One QApplication for the whole test program.
class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        // QApplication keeps references to argc and argv, so they must live as long as it does;
        // hence the statics.
        static int argc = 1;
        static char name[] = "shell_tests";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
        // Closing the frame in stop() must not end the application the next tests share.
        QApplication::setQuitOnLastWindowClosed(false);
        app::RegisterWindowKinds();
    }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

  private:
    QApplication* app_ = nullptr;
};

// Registered during static initialisation, before the tests run; googletest takes ownership and
// deletes it.
[[maybe_unused]] ::testing::Environment* const kQt =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

// Gives an empty string when the tool is absent, so callers ask HavePdfToText() first to tell that
// from a PDF without text.
QString PdfText(const std::string& file) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        return {};
    QProcess p;
    p.start(tool, {QString::fromStdString(file), QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool HavePdfToText() {
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// The condition is tested before the clock, so one that already holds succeeds even with ms at 0.
// qWait keeps events running between the tries.
bool WaitUntil(const std::function<bool()>& condition, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QTest::qWait(10);
    }
    return true;
}

void ShellTest::SetUp() {
    ASSERT_TRUE(dir_.isValid());
    ::setenv("TABRIX_WINDIR", dir_.path().toLocal8Bit().constData(), 1);
    savedCwd_ = QDir::currentPath();
    QDir::setCurrent(dir_.path());
}

void ShellTest::TearDown() {
    // Every dialog a test expected came up.
    EXPECT_FALSE(shell::HasPendingDialogDrivers());
    // A failed expectation does not leave the function, so the cleanup still runs. Drivers left
    // over may hold references to the test's locals and must not reach a later dialog.
    shell::ClearDialogDrivers();
    shell::SetHelpMode(false);
    if (started_) {
        stop();
    }
    QDir::setCurrent(savedCwd_);
    ::unsetenv("TABRIX_WINDIR");
}

std::string ShellTest::iniPath() const {
    return dir_.filePath(QStringLiteral("TABRIX.INI")).toStdString();
}

void ShellTest::writeIni(const std::string& text) {
    std::ofstream out(iniPath(), std::ios::trunc);
    out << text;
}

// A key that is absent reads as "<missing>", which keeps it apart from one set to nothing.
std::string ShellTest::iniValue(const char* section, const char* key) const {
    return platform::GetPrivateProfileString(section, key, "<missing>", iniPath().c_str());
}

std::string ShellTest::path(const std::string& name) const {
    return dir_.filePath(QString::fromStdString(name)).toStdString();
}

void ShellTest::makeCatalogue(const std::string& file, int articles) {
    MakeCatalogueFile(file, support::NumberedArticles(articles));
}

bool ShellTest::start(std::vector<std::string> files, bool withModules) {
    // A test may shut down and start again: the program's state starts anew.
    app_.reset();
    // The old Application is reset first because make_unique would otherwise build the new one
    // while the old still existed.
    app_ = std::make_unique<shell::Application>();
    shell::StartOptions options;
    options.files = std::move(files);
    options.singleInstance = false;
    options.moduleDir = withModules ? std::string(TABRIX_MODULE_DIR)
                                    : dir_.filePath(QStringLiteral("no-modules")).toStdString();
    started_ = shell::StartTabrix(options);
    if (started_) {
        shell::App().helpFile = TABRIX_HELP_FILE;
        // Accelerators work in the active window only.
        frame()->activateWindow();
        // A frame that never becomes active counts as a failed start, even though StartTabrix
        // succeeded.
        started_ = QTest::qWaitForWindowActive(frame());
    }
    return started_;
}

void ShellTest::stop() {
    if (shell::App().frame && !shell::App().frame->closedForGood()) {
        // Windows told to refuse closing would hold up the frame's close, so the refusal is lifted
        // first.
        for (shell::CatalogueWindow* w : windows()) {
            w->setRefuseClose(false);
        }
        shell::App().frame->command(108);
    }
    shell::ShutdownTabrix();
    app_.reset();
    started_ = false;
}

shell::FrameWindow* ShellTest::frame() const {
    return shell::App().frame;
}

shell::OpenCatalogue* ShellTest::catalogue(int slot) const {
    return shell::App().catalogue(slot);
}

ArticleWindow* ShellTest::article(int slot) const {
    // Each slot takes three window indices with the article window first: slot 1 is read at index
    // 3. The cast is unchecked.
    return static_cast<ArticleWindow*>(shell::App().windowAt(slot * 3));
}

ArticleWindow* ArticleOf(const shell::CatalogueWindow* window) {
    return static_cast<ArticleWindow*>(window->catalogue().window(shell::WindowKind::Article));
}

ListWindow* LocationOf(const shell::CatalogueWindow* window) {
    return static_cast<ListWindow*>(window->catalogue().window(shell::WindowKind::Location));
}

ListWindow* KeywordOf(const shell::CatalogueWindow* window) {
    return static_cast<ListWindow*>(window->catalogue().window(shell::WindowKind::Keyword));
}

std::vector<shell::CatalogueWindow*> ShellTest::windows() const {
    std::vector<shell::CatalogueWindow*> list;
    if (!frame()) {
        return list;
    }
    // Creation order stays the same when a test activates another window, so indices into this
    // list and titles() stay steady.
    for (QMdiSubWindow* sw : frame()->mdiArea()->subWindowList(QMdiArea::CreationOrder)) {
        list.push_back(shell::CatalogueWindowOf(sw));
    }
    return list;
}

std::vector<std::string> ShellTest::titles() const {
    std::vector<std::string> list;
    for (shell::CatalogueWindow* w : windows()) {
        list.push_back(w->windowTitle().toStdString());
    }
    return list;
}

void ShellTest::openNew(const std::string& file) {
    // The answer has to be queued before the call, which may ask its question before it returns.
    boxes().queueAnswer(platform::Answer::Ok);
    shell::OpenDatabase(false, file, -1);
}
