/*
 * Builds the installer's dialogs without a user, clicks their buttons and reads the widgets back.
 * WidgetFixture gives its tests one shared QApplication, an Installer wired to the Qt user
 * interface, and a small script that supplies the dialog caption. Message boxes go to a recorder,
 * so a test queues the answer first and clicks afterwards. Where a result may come only after the
 * click returns, WaitFor runs the event loop until it shows. The application outlives the single
 * tests and is deleted once all have run.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include <filesystem>

#include "InstallWidgets.h"
#include "TestSupport.h"
#include "install/Text.h"
#include "platform/MessageBox.h"

using namespace install;
using namespace install::qt;

// Failures show texts as text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

QApplication* g_app = nullptr;

// One application for the widget tests, made on first use (offscreen also
// when the tests are started by hand) and ended after the last test.
QApplication& App() {
    // QApplication keeps references to argc and argv for as long as it lives, so these are static
    // and not locals of the first call.
    static int argc = 1;
    static char name[] = "install_tests";
    static char* argv[] = {name, nullptr};
    if (!g_app) {
        // Qt picks its platform plugin while the application is constructed, so the variable has
        // to be set before that. A value already in the environment wins.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        g_app = new QApplication(argc, argv);
    }
    return *g_app;
}

// Google Test calls TearDown after the last test but before static objects are destroyed, so the
// application does not end during program exit.
struct AppEnvironment : ::testing::Environment {
    void TearDown() override {
        delete g_app;
        g_app = nullptr;
    }
};
// The initialiser registers the environment before main runs, as it must be known before the tests
// start. Google Test owns and deletes the object; the pointer exists only to make the call happen.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new AppEnvironment);

// Returns true as soon as the condition holds, without handling any event if it holds at once.
// Otherwise it alternates between the condition and up to 20 ms of pending events until more than
// ms milliseconds have passed. The condition runs many times, so it should have no side effects.
bool WaitFor(const std::function<bool()>& condition, int ms = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

struct WidgetFixture : ::testing::Test {
    // The body runs after the members below are constructed, so for the first test boxes, ui and
    // installer are built before a QApplication exists. A member that creates a widget in its
    // constructor would break this.
    WidgetFixture() { App(); }
    platform::ScopedRecordingMessages boxes;
    QtInstallerUi ui;
    // Declared after ui because it is handed a reference to it: members are built in this order
    // and destroyed in reverse.
    Installer installer{ui};
    void SetUp() override {
        // The caption is the window title the tests expect. The defdir differs from the folders
        // the tests pass in, so a dialog that showed it instead of its argument would fail.
        installer.useScript(std::make_unique<InfScript>(
            CondenseInfScript("[dialog]\ncaption=\"Tabrix 1.3 Setup\"\n[data]\ndefdir=/opt/x\n")));
    }
};

}  // namespace

TEST(DialogPlacement, CentredAcrossAThirdDown) {
    int x = 0, y = 0;
    // Across, (1024 - 400) / 2 = 312; down, (768 - 300) / 3 = 156.
    DialogOrigin(1024, 768, 400, 300, x, y);
    EXPECT_EQ(x, 312);
    EXPECT_EQ(y, 156);
}

TEST_F(WidgetFixture, InstallDialogContinueAndConfirmedCancel) {
    InstallDialog dialog(installer, "/opt/TABRIX");
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Tabrix 1.3 Setup"));
    EXPECT_EQ(dialog.directoryEdit()->text(), QStringLiteral("/opt/TABRIX"));
    // "/opt/TABRIX" has 11 characters, so the cursor stands at the end.
    EXPECT_EQ(dialog.directoryEdit()->cursorPosition(), 11);

    int rejected = 0;
    QObject::connect(&dialog, &QDialog::rejected, [&]() { ++rejected; });
    // The click asks its question before it returns, so the answer must already be queued.
    boxes->queueAnswer(platform::Answer::No);
    dialog.cancelButton()->click();
    EXPECT_EQ(rejected, 0);
    boxes->queueAnswer(platform::Answer::Yes);
    dialog.cancelButton()->click();
    EXPECT_EQ(rejected, 1);
    ASSERT_EQ(boxes->shown().size(), 2u);
    // The question has the title of the dialog it was asked from.
    EXPECT_EQ(boxes->shown()[0].caption, "Tabrix 1.3 Setup");

    // Paths keep the letter case they were typed in.
    dialog.directoryEdit()->setText(QStringLiteral("/home/u/Tabrix"));
    dialog.continueButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.directory(), "/home/u/Tabrix");
}

TEST_F(WidgetFixture, TheFirstKeyTypedAddsToTheDefaultFolder) {
    InstallDialog dialog(installer, "/opt/TABRIX");
    dialog.show();
    ASSERT_TRUE(WaitFor([&] { return dialog.isVisible(); }));
    QLineEdit* edit = dialog.directoryEdit();
    EXPECT_FALSE(edit->hasSelectedText());
    EXPECT_EQ(edit->cursorPosition(), 11);
    // Sent straight to the edit, so the test does not depend on keyboard focus. With the whole
    // text selected, the key would have replaced the folder and left just "2".
    QKeyEvent press(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, QStringLiteral("2"));
    QCoreApplication::sendEvent(edit, &press);
    EXPECT_EQ(edit->text(), QStringLiteral("/opt/TABRIX2"));
    dialog.hide();
}

TEST(WrappablePaths, BreaksLongPathsAtTheirSlashesOnly) {
    const QChar zw(0x200B);
    // A short path comes back unchanged, with no break characters.
    EXPECT_EQ(WrappablePaths(QStringLiteral("Write error\n/a/b.txt")),
              QStringLiteral("Write error\n/a/b.txt"));
    QString path = QStringLiteral("/home/someone/a-rather-long-folder-name/tabrix/tabrix.hlp");
    QString wrapped = WrappablePaths(QStringLiteral("Access denied\n") + path);
    // The path has five slashes and gets one zero-width space for each; its hyphens get none.
    // Taking them out again must give back the exact text, which is how other tests here compare
    // long messages.
    EXPECT_EQ(wrapped.count(zw), 5);
    EXPECT_TRUE(wrapped.startsWith(QStringLiteral("Access denied\n/") + zw));
    EXPECT_EQ(QString(wrapped).remove(zw), QStringLiteral("Access denied\n") + path);
}

TEST_F(WidgetFixture, CopyErrorDialogTakesItsSizeFromItsWholeMessage) {
    const std::string path =
        "/home/someone/Documents/a folder with a long name/and another one below it/"
        "still deeper/tabrix/tabrix-program-file-with-a-long-name";
    const std::string text = "Write error; unable to copy file\n" + path;
    CopyErrorDialog dialog(installer, text);
    dialog.show();
    // The label's geometry is only meaningful once the dialog has been shown and laid out.
    ASSERT_TRUE(WaitFor([&] { return dialog.isVisible(); }));
    QLabel* message = dialog.message();
    // Every line of the message fits: the label is as tall as its text
    // wrapped at its width, and no wider than the dialog.
    EXPECT_GE(message->height(), message->heightForWidth(message->width()));
    // The path is about 130 characters long and the label at most 60 average characters wide, so
    // the path needs several lines below the first one.
    EXPECT_GT(message->height(), 3 * message->fontMetrics().height());
    EXPECT_LE(message->geometry().right(), dialog.width());
    EXPECT_LE(message->width(), message->fontMetrics().averageCharWidth() * 60);
    EXPECT_EQ(message->text().remove(QChar(0x200B)), QString::fromStdString(text));
    dialog.hide();
}

TEST_F(WidgetFixture, ScriptTextIsUtf8InEveryDialog) {
    // "Café" and "東京" as the script (UTF-8) holds them.
    const std::string description = "Caf\xc3\xa9 \xe6\x9d\xb1\xe4\xba\xac";
    const QString shown = QString::fromUtf8("Caf\xc3\xa9 \xe6\x9d\xb1\xe4\xba\xac");
    Progress& progress = installer.progress();
    progress.open();
    auto* dialog = dynamic_cast<ProgressDialog*>(progress.view());
    ASSERT_NE(dialog, nullptr);
    std::string line = "1:A.TXT, \"" + description + "\"";
    // Reports a file event without copying anything; the quoted part of the script line is what
    // has to appear after "Copying ".
    installer.copyEvent(kEventFile, 0, line);
    EXPECT_EQ(dialog->line(kProgressLine2)->text(), QStringLiteral("Copying ") + shown);
    progress.close();

    CopyErrorDialog error(installer, "File not found; unable to copy file\n/d/" + description);
    EXPECT_EQ(error.message()->text(),
              QStringLiteral("File not found; unable to copy file\n/d/") + shown);
    DiskDialog disk(installer, description, "/media/" + description, "/x/" + description);
    EXPECT_EQ(disk.labelText()->text(), shown);
    EXPECT_EQ(disk.problemText()->text(), QStringLiteral("/x/") + shown);
}

TEST_F(WidgetFixture, DiskPromptAndCopyErrorDialog) {
    DiskDialog disk(installer, "Tabrix Disk 2", "/media/disk2");
    EXPECT_EQ(disk.windowTitle(), QStringLiteral("Tabrix 1.3 Setup"));
    EXPECT_EQ(disk.labelText()->text(), QStringLiteral("Tabrix Disk 2"));
    EXPECT_EQ(disk.directoryEdit()->text(), QStringLiteral("/media/disk2"));
    // The dialog is never shown, so isVisible() would be false in any case; isHidden() tells
    // whether the label itself was hidden.
    EXPECT_TRUE(disk.problemText()->isHidden());  // the first time, nothing to say

    for (int answer : {kAnswerExit, kAnswerIgnore, kAnswerRetry}) {
        CopyErrorDialog dialog(installer, "File not found; unable to copy file\n/d/A.TXT");
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("File Copy Error"));
        EXPECT_EQ(dialog.message()->text(),
                  QStringLiteral("File not found; unable to copy file\n/d/A.TXT"));
        // A marker that reject() would overwrite if it got through, since QDialog then sets its
        // result to Rejected, which is 0.
        dialog.setResult(-1);
        dialog.reject();  // Esc does not end it
        EXPECT_EQ(dialog.result(), -1);
        dialog.button(answer)->click();
        EXPECT_EQ(dialog.result(), answer);
    }
}

TEST_F(WidgetFixture, ProgressDialogFollowsTheStateAndCancelAsks) {
    Progress& progress = installer.progress();
    progress.open();
    auto* dialog = dynamic_cast<ProgressDialog*>(progress.view());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Tabrix 1.3 Setup"));
    progress.setText(kProgressLine2, "Copying Tabrix program");
    progress.setRange(7);
    progress.setPosition(3);
    EXPECT_EQ(dialog->line(kProgressLine2)->text(), QStringLiteral("Copying Tabrix program"));
    EXPECT_EQ(dialog->bar()->range(), 7u);
    EXPECT_EQ(dialog->bar()->position(), 3u);

    // The bar: 3 of 7 as a progress bar shows and reads it.
    EXPECT_EQ(dialog->bar()->maximum(), 7);
    EXPECT_EQ(dialog->bar()->value(), 3);
    // 3 * 100 / 7 is 42.86, cut to 42 and padded to three places.
    EXPECT_EQ(dialog->bar()->text(), QStringLiteral(" 42%"));
    // Checks what assistive programs are told, which must agree with the bar on the screen.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(dialog->bar());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::ProgressBar);
    ASSERT_NE(accessible->valueInterface(), nullptr);
    EXPECT_EQ(accessible->valueInterface()->currentValue().toInt(), 3);
    EXPECT_EQ(accessible->valueInterface()->maximumValue().toInt(), 7);

    progress.open();  // the groups phase: the same dialog, the bar reset
    EXPECT_EQ(progress.view(), dialog);
    EXPECT_EQ(dialog->bar()->position(), 0u);
    EXPECT_EQ(dialog->bar()->value(), 0);
    EXPECT_EQ(dialog->bar()->text(), QStringLiteral("  0%"));

    boxes->queueAnswer(platform::Answer::No);
    dialog->cancelButton()->click();
    // The question may come up only after the click has returned, so the test waits for it.
    ASSERT_TRUE(WaitFor([&] { return boxes->shown().size() == 1; }));
    EXPECT_FALSE(installer.quitRequested());
    boxes->queueAnswer(platform::Answer::Yes);
    dialog->cancelButton()->click();
    ASSERT_TRUE(WaitFor([&] { return installer.quitRequested(); }));
    // Two calls of open() still count as one, and a single close() then removes the dialog.
    EXPECT_EQ(progress.openCount(), 1);
    progress.close();
    EXPECT_EQ(progress.view(), nullptr);
}

TEST_F(WidgetFixture, BrowseChoosesTheFolderAndTheDiskPromptRefusesOneThatIsNotThere) {
    support::TempDir dir;
    QString startedIn;
    // The chooser set here stays in force beyond this test and captures its locals by reference,
    // so it has to be reset before they go out of scope.
    SetFolderChooser([&](QWidget*, const QString& start) {
        startedIn = start;
        return QString::fromStdString(dir.path("chosen"));
    });
    InstallDialog install(installer, "/opt/TABRIX");
    ASSERT_NE(install.browseButton(), nullptr);
    install.browseButton()->click();
    EXPECT_EQ(startedIn, QStringLiteral("/opt/TABRIX"));
    // "chosen" has not been created yet: the install dialog takes a folder that does not exist,
    // unlike the disk prompt below.
    EXPECT_EQ(install.directoryEdit()->text(), QString::fromStdString(dir.path("chosen")));

    // The disk prompt: a folder that does not exist is said in the dialog,
    // which stays; one that exists ends it.
    DiskDialog disk(installer, "Tabrix Disk 2", dir.path("gone"),
                    FormatInstallText(resources::kInstDiskNotThere, {dir.path("old")}));
    EXPECT_TRUE(disk.problemText()->isVisibleTo(&disk));
    EXPECT_EQ(disk.problemText()->text().remove(QChar(0x200B)),
              QString::fromStdString(dir.path("old") + " does not hold the files of this disk."));
    disk.okButton()->click();
    EXPECT_NE(disk.result(), QDialog::Accepted);
    EXPECT_EQ(disk.problemText()->text().remove(QChar(0x200B)),
              QString::fromStdString("The folder " + dir.path("gone") + " does not exist."));
    // From here on the chooser's folder exists, so the same OK button now ends the dialog.
    std::filesystem::create_directories(dir.path() / "chosen");
    disk.browseButton()->click();
    disk.okButton()->click();
    EXPECT_EQ(disk.result(), QDialog::Accepted);
    EXPECT_EQ(disk.directoryEdit()->text(), QString::fromStdString(dir.path("chosen")));
    SetFolderChooser(nullptr);
}

TEST_F(WidgetFixture, EveryWindowHasTheProgramsIcon) {
    EXPECT_FALSE(InstallerIcon().isNull());
    // availableSizes() lists the sizes the icon holds, so a 48 by 48 picture must be among them.
    EXPECT_TRUE(InstallerIcon().availableSizes().contains(QSize(48, 48)));
}
