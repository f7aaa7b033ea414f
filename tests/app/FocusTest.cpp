// The keyboard focus after the program's dialogs: whatever the dialog (a file
// dialog, a status window, a print dialog with its abort dialog, a dialog
// that keeps keywords tidy, a message box), once it has closed the window
// that had the focus has it again, is the active window of the workspace and
// draws its selection. The boxes here are real ones, answered as the user
// would with Esc.
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "ShellFixture.h"
#include "platform/qt/QtMessageBox.h"
#include "resources/CommandIds.h"
#include "shell/Dialogs.h"

namespace {

using namespace resources;

void Click(QDialog* d, const char* button) {
    if (auto* b = Child<QPushButton>(d, button))
        b->click();
}

struct DialogCase {
    const char* what;
    shell::WindowKind window;  // the window that has the focus
    int command;
    std::function<void(QDialog*)> drive;  // the dialog's driver; none: no dialog of RunModal
};

class FocusTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        MakeCatalogueFile(path("books.DAT"), [](store::Catalogue& c) {
            for (const char* name : {"Kerning", "Ligatures", "Pixels"}) {
                store::ArticleRecord a;
                store::SetText(a.name, name);
                store::SetText(a.location, "Byte");
                store::SetText(a.keywords[0], name[0] == 'P' ? "Graphics" : "Typesetting");
                ASSERT_NE(c.addArticle(a).value, 0u);
            }
        });
        std::ofstream(path("more.txt"), std::ios::binary)
            << "Hinting\tByte\t5\t0\t90\t1\t2\t3\t \tFonts\r\n";
        std::ofstream(dir_.filePath(QStringLiteral("win.ini")).toStdString())
            << "[windows]\nDevice=PDF,pdf," << path("list.pdf") << "\n";
    }

    // Real message boxes, each answered with Esc as soon as it is up.
    void answerBoxesWithEscape() {
        boxes_ = std::make_unique<platform::qt::QtMessageBoxService>(
            [](platform::Owner) -> QWidget* { return QApplication::activeWindow(); });
        platform::SetMessageBoxService(boxes_.get());
        auto* timer = new QTimer(qApp);
        timer->setObjectName(QStringLiteral("boxAnswerer"));
        QObject::connect(timer, &QTimer::timeout, timer, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++answered_;
                QTest::keyClick(box, Qt::Key_Escape);
            }
        });
        timer->start(5);
        answerer_ = timer;
    }
    void TearDown() override {
        delete answerer_;
        platform::SetMessageBoxService(&messages_.service());
        ShellTest::TearDown();
    }

    // The window of that kind gets the focus with its first row selected.
    shell::CatalogueWindow* focusFirstRow(shell::WindowKind kind) {
        shell::CatalogueWindow* w = catalogue(0)->window(kind);
        // Each case starts from an active frame, whatever the one before left.
        QApplication::setActiveWindow(frame());
        frame()->mdiArea()->setActiveSubWindow(w->subWindow());
        w->takeFocus();
        EXPECT_TRUE(WaitUntil([&] { return w->clientHasFocus(); }));
        QTest::mouseClick(w->clientArea(), Qt::LeftButton, {},
                          QPoint(10, w->lineHeight() + w->lineHeight() / 2));
        return w;
    }

    // Whether the window draws a selected row: the highlight shows at the
    // left edge of a row.
    static bool DrawsSelection(shell::CatalogueWindow* w) {
        const QImage image = w->clientArea()->grab().toImage();
        const QColor highlight = w->clientArea()->palette().color(QPalette::Highlight);
        for (int y = w->lineHeight(); y < image.height(); y += w->lineHeight())
            if (image.pixelColor(3, y + w->lineHeight() / 2) == highlight)
                return true;
        return false;
    }

    std::unique_ptr<platform::qt::QtMessageBoxService> boxes_;
    QTimer* answerer_ = nullptr;
    int answered_ = 0;
};

TEST_F(FocusTest, EveryDialogGivesTheFocusBackToTheWindowThatHadIt) {
    using shell::WindowKind;
    const auto cancel = [](QDialog* d) { d->reject(); };
    const DialogCase cases[] = {
        {"Export", WindowKind::Article, kCmdExport,
         [](QDialog* d) {
             Child<QLineEdit>(d, "nameEdit")->setText(QStringLiteral("out"));
             Click(d, "exportButton");
         }},
        {"Import", WindowKind::Article, kCmdImport,
         [](QDialog* d) {
             auto* files = Child<QListWidget>(d, "fileList");
             files->setCurrentItem(
                 files->findItems(QStringLiteral("more.txt"), Qt::MatchExactly).value(0));
             Click(d, "importButton");
         }},
        {"Open, cancelled", WindowKind::Article, kCmdOpen, cancel},
        {"Print", WindowKind::Article, kCmdPrint, [](QDialog* d) { Click(d, "okButton"); }},
        {"Page Setup", WindowKind::Keyword, kCmdPageSetup, cancel},
        {"Preferences", WindowKind::Location, kCmdPreferences, cancel},
        {"Get Info", WindowKind::Article, kCmdGetInfo, cancel},
        {"About", WindowKind::Keyword, kCmdAbout, cancel},
        {"Rename Keyword", WindowKind::Keyword, kCmdRenameKeyword, cancel},
        {"Rename Location", WindowKind::Location, kCmdRenameLocation, cancel},
        // Message boxes: the question of Delete Keyword From All Articles and
        // that of Delete Article, each answered with Esc.
        {"Delete Keyword", WindowKind::Keyword, kCmdDeleteKeyword, nullptr},
        {"Delete Article", WindowKind::Article, kCmdDeleteArticle, nullptr},
    };
    ASSERT_TRUE(start({path("books.DAT")}));
    answerBoxesWithEscape();
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.what);
        shell::CatalogueWindow* w = focusFirstRow(c.window);
        EXPECT_TRUE(DrawsSelection(w));
        const int boxesBefore = answered_;
        if (c.drive)
            shell::OnNextDialog(c.drive);
        frame()->command(c.command);
        if (!c.drive) {
            EXPECT_GT(answered_, boxesBefore);  // the box came up
        }
        EXPECT_TRUE(
            WaitUntil([&] { return QApplication::focusWidget() == w->clientArea(); }, 1000));
        EXPECT_EQ(frame()->activeCatalogueWindow(), w);
        EXPECT_TRUE(DrawsSelection(w));
        EXPECT_FALSE(shell::HasPendingDialogDrivers());
        shell::ClearDialogDrivers();
    }
}

TEST_F(FocusTest, TheCommonFileDialogsGiveTheFocusBackToo) {
    ASSERT_TRUE(start({path("books.DAT")}, true));
    answerBoxesWithEscape();
    for (int command : {kCmdExport, kCmdImport, kCmdOpen}) {
        SCOPED_TRACE(command);
        shell::CatalogueWindow* w = focusFirstRow(shell::WindowKind::Article);
        shell::OnNextDialog([command, this](QDialog* d) {
            auto* dialog = qobject_cast<QFileDialog*>(d);
            ASSERT_NE(dialog, nullptr);
            if (command == kCmdExport) {
                Child<QLineEdit>(dialog, "fileNameEdit")
                    ->setText(QString::fromStdString(path("common.txt")));
                // The dialog asks before it makes the new file: Yes, not Esc
                // (which would bring the dialog back).
                answerer_->stop();
                shell::OnNextDialog([this](QDialog* box) {
                    qobject_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
                    answerer_->start(5);
                });
                d->accept();
            } else {
                d->reject();
            }
        });
        frame()->command(command);
        EXPECT_TRUE(
            WaitUntil([&] { return QApplication::focusWidget() == w->clientArea(); }, 1000));
        EXPECT_TRUE(DrawsSelection(w));
    }
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path("common.txt"))));
}

TEST_F(FocusTest, TheEditorTheSearchDialogAndMergeGiveTheFocusBackToo) {
    ASSERT_TRUE(start({path("books.DAT")}));
    answerBoxesWithEscape();
    // The two modeless dialogs, each closed with Cancel.
    const std::pair<int, shell::ModelessKind> modeless[] = {
        {kCmdAddArticle, shell::ModelessKind::Editor},
        {kCmdSearchNew, shell::ModelessKind::Search}};
    for (const auto& [command, kind] : modeless) {
        SCOPED_TRACE(command);
        shell::CatalogueWindow* w = focusFirstRow(shell::WindowKind::Article);
        frame()->command(command);
        auto* dialog = qobject_cast<QDialog*>(shell::App().modeless(kind));
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == dialog; }));
        Click(dialog, "cancelButton");
        EXPECT_TRUE(
            WaitUntil([&] { return QApplication::focusWidget() == w->clientArea(); }, 1000));
        EXPECT_EQ(frame()->activeCatalogueWindow(), w);
        EXPECT_TRUE(DrawsSelection(w));
    }
    // Merge Selected Keywords wants two: the second added with Ctrl+click.
    shell::CatalogueWindow* keywords = focusFirstRow(shell::WindowKind::Keyword);
    const int line = keywords->lineHeight();
    QTest::mouseClick(keywords->clientArea(), Qt::LeftButton, Qt::ControlModifier,
                      QPoint(10, 2 * line + line / 2));
    bool asked = false;
    shell::OnNextDialog([&](QDialog* d) {
        asked = true;
        d->reject();
    });
    frame()->command(kCmdMergeKeywords);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(
        WaitUntil([&] { return QApplication::focusWidget() == keywords->clientArea(); }, 1000));
    EXPECT_EQ(frame()->activeCatalogueWindow(), keywords);
    EXPECT_TRUE(DrawsSelection(keywords));
    shell::ClearDialogDrivers();
}

TEST_F(FocusTest, WhileAMenuHoldsTheKeysTheSelectionStaysDrawn) {
    ASSERT_TRUE(start({path("books.DAT")}));
    shell::CatalogueWindow* w = focusFirstRow(shell::WindowKind::Keyword);
    // Alt+E opens the Edit menu from the keyboard: the menu bar takes the
    // focus, and the window still shows what the command will act on.
    QTest::keyClick(w->clientArea(), Qt::Key_E, Qt::AltModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(w->clientArea()->hasFocus());
    EXPECT_TRUE(w->clientHasFocus());
    EXPECT_TRUE(DrawsSelection(w));
    // Its Rename Keyword: under the dialog the window is drawn without.
    bool drawnUnderDialog = true;
    shell::OnNextDialog([&](QDialog* d) {
        EXPECT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == d; }, 1000));
        drawnUnderDialog = w->clientHasFocus() || DrawsSelection(w);
        d->reject();
    });
    QTest::keyClick(menu, Qt::Key_M);
    EXPECT_TRUE(WaitUntil([&] { return !shell::HasPendingDialogDrivers(); }, 1000));
    EXPECT_FALSE(drawnUnderDialog);
    EXPECT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == w->clientArea(); }, 1000));
    EXPECT_TRUE(DrawsSelection(w));
}

TEST_F(FocusTest, AfterARefusedDuplicateTheEditorHasTheFocusAgain) {
    ASSERT_TRUE(start({path("books.DAT")}));
    answerBoxesWithEscape();
    focusFirstRow(shell::WindowKind::Article);
    frame()->command(kCmdAddArticle);
    auto* editor = qobject_cast<QDialog*>(shell::App().modeless(shell::ModelessKind::Editor));
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == editor; }));
    Child<QLineEdit>(editor, "nameEdit")->setText(QStringLiteral("Kerning"));
    Child<QLineEdit>(editor, "locationEdit")->setText(QStringLiteral("Byte"));
    for (const char* field : {"dayEdit", "yearEdit", "volumeMajorEdit", "volumeMinorEdit"})
        Child<QLineEdit>(editor, field)->clear();
    Child<QLineEdit>(editor, "keywordEdit")->setText(QStringLiteral("Typesetting"));
    Click(editor, "addButton");
    auto* name = Child<QLineEdit>(editor, "nameEdit");
    name->setFocus();
    const int before = answered_;
    QTest::keyClick(name, Qt::Key_Return);  // OK: "Could not add duplicate article 'Kerning'"
    EXPECT_EQ(answered_, before + 1);
    ASSERT_EQ(shell::App().modeless(shell::ModelessKind::Editor), editor);
    EXPECT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == name; }, 1000));
    EXPECT_EQ(QApplication::activeWindow(), editor);
    editor->close();
}

}  // namespace
