// The three windows as the program makes them: registered with the shell's
// window factory, opened by the real frame on a catalogue of its own, driven
// by command ids, scroll-bar actions and mouse clicks.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPalette>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <cstdlib>

#include <memory>

#include "ShellFixture.h"
#include "articles/ArticleWindowWidget.h"
#include "lists/ListWindowWidget.h"
#include "platform/MessageBox.h"
#include "recordlists/RecordList.h"
#include "resources/CommandIds.h"
#include "shell/Application.h"
#include "shell/CatalogueWindow.h"
#include "shell/Frame.h"
#include "shell/Help.h"
#include "shell/OpenCatalogue.h"
#include "shell/Startup.h"
#include "store/Catalogue.h"

namespace {

using namespace resources;

using ArticleWindow = articles::qt::ArticleWindowWidget;
using ListWindow = lists::qt::ListWindowWidget;

// The QApplication and the registered window kinds come from the program's
// test environment (ShellFixture.cpp).
class WindowsInFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ::setenv("TABRIX_WINDIR", dir_.path().toLocal8Bit().constData(), 1);
        // The catalogue lies in the temporary directory together with the settings, so nothing
        // outlives the test.
        file_ = dir_.filePath(QStringLiteral("MAGS.DAT")).toStdString();
        // The file is written and closed before start-up, which opens it by name.
        makeCatalogue();
        // The application object is made before start-up and released only after shutdown;
        // TearDown keeps the reverse order.
        app_ = std::make_unique<shell::Application>();
        shell::StartOptions options;
        options.files = {file_};
        options.singleInstance = false;
        // Nothing creates this directory, so start-up finds no modules there whatever is installed
        // on the machine.
        options.moduleDir = dir_.filePath(QStringLiteral("no-modules")).toStdString();
        ASSERT_TRUE(shell::StartTabrix(options));
        frame()->resize(1000, 700);
        frame()->show();
        frame()->activateWindow();
        // Qt reports a focus widget only while one of the program's windows is active, and the
        // keyboard tests below depend on that.
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame()));
        // window() goes through the same three slots without checking for null, so a window
        // missing here must stop the test.
        for (int i = 0; i < 3; ++i) ASSERT_NE(shell::App().windowAt(i), nullptr);
    }
    void TearDown() override {
        // There may be no frame if start-up failed, and a closed one must not be told to exit a
        // second time.
        if (frame() && !frame()->closedForGood())
            frame()->command(kCmdExit);
        shell::ShutdownTabrix();
        app_.reset();
        ::unsetenv("TABRIX_WINDIR");
    }

    // Twelve articles: "Article 01" ... "Article 12"; article n has the
    // keywords "Common" and "Only n" and the location "Mag" of month n.
    void makeCatalogue() {
        MakeCatalogueFile(file_, [](store::Catalogue& catalogue) {
            // Each article has a month of its own, so the shared name "Mag" still gives twelve
            // locations. The keywords come to thirteen: "Common", used 12 times, and twelve "Only"
            // ones used once.
            for (int n = 1; n <= 12; ++n) {
                store::ArticleRecord a;
                char text[32];
                // The leading zero makes the order by name the same as the order by number;
                // without it "Article 10" would come before "Article 2".
                std::snprintf(text, sizeof text, "Article %02d", n);
                store::SetText(a.name, text);
                store::SetText(a.location, "Mag");
                a.month = static_cast<std::uint8_t>(n);
                a.year = 91;
                store::SetText(a.keywords[0], "Common");
                std::snprintf(text, sizeof text, "Only %02d", n);
                store::SetText(a.keywords[1], text);
                // addArticle gives 0 when nothing was stored, so the loop stops at the first
                // article that fails.
                ASSERT_NE(catalogue.addArticle(a).value, 0u);
            }
        });
    }

    shell::FrameWindow* frame() const { return shell::App().frame; }
    // Finds a window by its kind, so the tests do not depend on which slot holds which. It gives
    // nullptr when no window is of that kind.
    shell::CatalogueWindow* window(shell::WindowKind kind) const {
        for (int i = 0; i < 3; ++i)
            if (shell::App().windowAt(i)->kind() == kind)
                return shell::App().windowAt(i);
        return nullptr;
    }
    ArticleWindow* article() const {
        // The kind settles the class, which is what makes this cast and the one in list() valid.
        // The keyword and location windows share one class, so list() serves both and must not be
        // asked for the article window.
        return static_cast<ArticleWindow*>(window(shell::WindowKind::Article));
    }
    ListWindow* list(shell::WindowKind kind) const {
        return static_cast<ListWindow*>(window(kind));
    }
    // Activation has consequences that arrive as events. They are handled here, so that the next
    // command or key finds the window active.
    void activate(shell::CatalogueWindow* w) {
        frame()->mdiArea()->setActiveSubWindow(w->subWindow());
        QApplication::processEvents();
    }
    // Paints the client area now, through the window's own paint.
    void repaint(shell::CatalogueWindow* w) { w->clientArea()->grab(); }
    void clickLine(shell::CatalogueWindow* w, int line, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseClick(w->clientArea(), Qt::LeftButton, mods,
                          QPoint(20, line * w->lineHeight() + w->lineHeight() / 2));
    }
    // Converts the size to int, so that it can be compared with plain numbers without mixing
    // signed and unsigned.
    int selected(const recordlists::RecordList& list) const {
        return static_cast<int>(list.size());
    }

    std::unique_ptr<shell::Application> app_;
    QTemporaryDir dir_;
    std::string file_;
    platform::ScopedRecordingMessages messages_;
};

// Drives the article window through its scroll bar, the mouse and commands, and checks that its
// state, its menu items and the clipboard follow.
TEST_F(WindowsInFrameTest, TheFactoryMakesTheWindowsWithTheirLogic) {
    ArticleWindow* a = article();
    // With these three views off an article takes a single line, which the line numbers clicked
    // below rely on. They are set in the state directly, so the window is repainted before
    // anything is read from it.
    a->state().viewLocations = a->state().viewKeywords = a->state().viewDescriptions = false;
    activate(a);
    a->subWindow()->resize(600, 8 * a->lineHeight() + 60);
    QApplication::processEvents();
    repaint(a);
    EXPECT_EQ(a->state().topIndex, 1u);
    EXPECT_GE(a->state().lineTable.size(), 2u);
    // The bar runs from 0 to 100 whatever the number of articles; it is a share of the list, not
    // an index.
    EXPECT_EQ(a->verticalBar()->maximum(), 100) << "12 articles do not fit";

    a->verticalBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(a->state().topIndex, 2u);
    // The thumb stands at the top article's share of the list, rounded down: 2 * 100 / 12 is 16.
    // Articles are counted from 1.
    EXPECT_EQ(a->verticalBar()->value(), 2 * 100 / 12);

    clickLine(a, 1);
    clickLine(a, 2, Qt::ShiftModifier);
    EXPECT_EQ(selected(a->state().selection), 2);
    EXPECT_TRUE(a->menuItemEnabled(kCmdCopy));
    EXPECT_TRUE(a->menuItemEnabled(kCmdDeleteArticle));
    EXPECT_TRUE(a->menuItemEnabled(kCmdSelectAll));
    EXPECT_FALSE(a->menuItemEnabled(kCmdEditArticle));

    frame()->command(kCmdCopy);
    // Each article copied ends in CR LF, the last one too.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Article 02\r\nArticle 03\r\n"));

    // The view was switched off at the top of the test, so the command switches it on.
    frame()->command(kCmdViewKeywords);
    EXPECT_TRUE(a->state().viewKeywords);
    EXPECT_TRUE(a->menuItemChecked(kCmdViewKeywords));
}

// Deletes an article while the other two windows have everything selected, and checks that they
// drop what has gone and keep the rest. Every command goes to the active window, hence the many
// activations.
TEST_F(WindowsInFrameTest, DeleteIsFollowedByTheKeywordAndLocationWindows) {
    ListWindow* keywords = list(shell::WindowKind::Keyword);
    ListWindow* locations = list(shell::WindowKind::Location);
    activate(keywords);
    frame()->command(kCmdSelectAll);
    // Twelve "Only" keywords and "Common" make 13.
    EXPECT_EQ(selected(keywords->state().selection), 13);
    activate(locations);
    frame()->command(kCmdSortByUsage);
    EXPECT_EQ(locations->state().sortType, 1);
    frame()->command(kCmdSelectAll);
    EXPECT_EQ(selected(locations->state().selection), 12);

    // The window is painted first, so that the top record remembered here is one it has really
    // shown.
    repaint(keywords);
    const std::uint32_t keywordTop = keywords->state().topRecord;
    ArticleWindow* a = article();
    activate(a);
    frame()->command(kCmdSelectAll);
    // Yes deletes the article, No skips it and Cancel ends the command. The remaining nine are
    // therefore not asked about, and three boxes are shown in all.
    messages_->queueAnswer(platform::Answer::Yes);     // Article 01
    messages_->queueAnswer(platform::Answer::No);      // Article 02
    messages_->queueAnswer(platform::Answer::Cancel);  // Article 03
    frame()->command(kCmdDeleteArticle);
    ASSERT_EQ(messages_->shown().size(), 3u);
    EXPECT_EQ(messages_->shown()[0].text, "Delete article 'Article 01'?");
    // Of the 12 selected, Article 01 is deleted and Article 02 is dropped by the No. Article 03,
    // where Cancel was given, stays selected with the nine after it.
    EXPECT_EQ(selected(a->state().selection), 10);

    // "Only 01" and the location of month 1 are gone from the selections.
    EXPECT_EQ(selected(keywords->state().selection), 12);
    // Month 1 was used by Article 01 alone, so that location goes and 11 are left. "Common" loses
    // one use but stays, which is why 12 of the 13 keywords remain selected above.
    EXPECT_EQ(selected(locations->state().selection), 11);
    EXPECT_EQ(keywords->state().topRecord, keywordTop) << "the keyword window keeps its place";
    activate(keywords);
    frame()->command(kCmdCopy);
    const QString copied = QGuiApplication::clipboard()->text();
    // A keyword is copied as its name, a tab and its count. The first line shows the new count,
    // 11, and the second shows that "Only 01" is no longer in the list.
    EXPECT_TRUE(copied.startsWith(QStringLiteral("Common\t11\r\nOnly 02\t1\r\n")))
        << copied.toStdString();
    // Painting reads the rows again. A window still holding the deleted record would come upon it
    // here and report it, which would show as a fourth box.
    repaint(keywords);
    repaint(locations);
    EXPECT_EQ(messages_->shown().size(), 3u) << "nothing reported a freed record";
}

TEST_F(WindowsInFrameTest, HelpModeClicksShowTheWindowsContexts) {
    ListWindow* locations = list(shell::WindowKind::Location);
    activate(locations);
    repaint(locations);
    // Help mode lasts for one click: the click on the first row is taken as a question, ends the
    // mode and does not reach the selection.
    shell::SetHelpMode(true);
    clickLine(locations, 1);
    EXPECT_FALSE(shell::HelpMode());
    EXPECT_EQ(selected(locations->state().selection), 0) << "a help click selects nothing";
}

// The wheel scrolls one article per notch in the article window and the
// desktop's wheel lines in the list windows; a touchpad's pixels add up.
TEST_F(WindowsInFrameTest, TheWheelScrollsEveryWindow) {
    ArticleWindow* a = article();
    ListWindow* keywords = list(shell::WindowKind::Keyword);
    // sendEvent delivers the event before it returns, so the new position can be read straight
    // away. Angles count 120 to a notch, and a negative y scrolls down the list.
    auto wheel = [](shell::CatalogueWindow* w, QPoint angle, QPoint pixels = {}) {
        const QPointF at(10, 10);
        QWheelEvent event(at, w->clientArea()->mapToGlobal(at), pixels, angle, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w->clientArea(), &event);
    };
    for (shell::CatalogueWindow* w : {static_cast<shell::CatalogueWindow*>(a),
                                      static_cast<shell::CatalogueWindow*>(keywords)}) {
        activate(w);
        // The windows are made low, so that neither list fits and both have something to scroll.
        w->subWindow()->resize(600, 5 * w->lineHeight() + 60);
        QApplication::processEvents();
        repaint(w);
    }
    activate(a);
    wheel(a, {0, -120});
    EXPECT_EQ(a->state().topIndex, 2u);
    // Two notches in one event move two articles, from 2 to 4; the one back up then gives 3.
    wheel(a, {0, -240});
    EXPECT_EQ(a->state().topIndex, 4u);
    wheel(a, {0, 120});
    EXPECT_EQ(a->state().topIndex, 3u);

    activate(keywords);
    wheel(keywords, {0, -120});
    // The number of lines per notch is a setting of the desktop, so the expected row is computed
    // from it instead of being written as a number.
    EXPECT_EQ(keywords->state().topIndex, 1u + QApplication::wheelScrollLines());
    const int lh = keywords->lineHeight();
    // Half a line moves nothing yet but is kept. With a line height of 16 the two events bring 8
    // and 24 pixels, together 32, which is two whole lines beyond the position after the notch.
    wheel(keywords, {}, {0, -lh / 2});
    wheel(keywords, {}, {0, -lh / 2 - lh});
    EXPECT_EQ(keywords->state().topIndex, 3u + QApplication::wheelScrollLines());
}

// A keyboard-only user selects, copies and deletes; the Menu key shows the
// window's commands.
TEST_F(WindowsInFrameTest, SelectCopyAndDeleteWithTheKeyboardOnly) {
    ArticleWindow* a = article();
    a->state().viewLocations = a->state().viewKeywords = a->state().viewDescriptions = false;
    activate(a);
    repaint(a);
    QWidget* client = a->clientArea();
    // The keys below are sent to this widget directly, so they would not show a missing focus. It
    // is checked here because the end of the menu part expects the focus to come back to the same
    // widget.
    ASSERT_EQ(QApplication::focusWidget(), client);
    QTest::keyClick(client, Qt::Key_Down);  // the cursor on Article 01
    QTest::keyClick(client, Qt::Key_Down);
    // The second Down has put the cursor on Article 02. The two shifted ones extend from there to
    // Article 04, which makes three.
    QTest::keyClick(client, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(client, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(selected(a->state().selection), 3);
    // End moves only the cursor, to Article 12, and leaves the three selected; Space then adds the
    // article under it.
    QTest::keyClick(client, Qt::Key_End);
    QTest::keyClick(client, Qt::Key_Space);
    EXPECT_EQ(selected(a->state().selection), 4);
    QTest::keyClick(client, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("Article 02\r\nArticle 03\r\nArticle 04\r\nArticle 12\r\n"));

    QTest::keyClick(client, Qt::Key_Menu);
    auto* menu = a->findChild<QMenu*>(QStringLiteral("contextMenu"));
    ASSERT_NE(menu, nullptr);
    QStringList items;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            items << action->text();
    EXPECT_TRUE(items.contains(QStringLiteral("&Copy\tCtrl+C")));
    EXPECT_TRUE(items.contains(QStringLiteral("Delete Art&icle...")));
    EXPECT_TRUE(items.contains(QStringLiteral("&Display All")));
    EXPECT_FALSE(items.contains(QStringLiteral("Get I&nfo..."))) << "the frame's, not the window's";
    menu->close();
    // The focus comes back through the event loop after the menu closes, so it is waited for. The
    // Delete key below needs the window to be in its normal state again.
    EXPECT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == client; }, 1000))
        << "the window has the keyboard again";

    // One answer for each of the four selected articles, 02, 03, 04 and 12; 12 less 4 leaves the 8
    // counted below.
    for (int i = 0; i < 4; ++i) messages_->queueAnswer(platform::Answer::Yes);
    QTest::keyClick(client, Qt::Key_Delete);
    ASSERT_EQ(messages_->shown().size(), 4u);
    EXPECT_EQ(messages_->shown()[0].text, "Delete article 'Article 02'?");
    EXPECT_EQ(a->catalogue().files().recordCount(store::RecordKind::Article).value, 8);

    // Ctrl+Shift+A selects every article (Ctrl+A stays Add Article).
    QTest::keyClick(client, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(selected(a->state().selection), 8);
}

// While the thumb is dragged the view follows it; dropped, the thumb shows
// where the view is.
TEST_F(WindowsInFrameTest, TheViewFollowsTheDraggedThumb) {
    ArticleWindow* a = article();
    a->state().viewLocations = a->state().viewKeywords = a->state().viewDescriptions = false;
    activate(a);
    a->subWindow()->resize(600, 5 * a->lineHeight() + 60);
    QApplication::processEvents();
    repaint(a);
    QScrollBar* bar = a->verticalBar();
    ASSERT_EQ(bar->maximum(), 100);
    // With the slider held down, a new slider position counts as a drag and not as a jump, which
    // is the case under test.
    bar->setSliderDown(true);
    bar->setSliderPosition(50);
    // The view follows a little later, through the event loop. Halfway along the bar is 5.5 of the
    // 11 steps between article 1 and article 12, rounded to 6, and counting from 1 gives 7.
    ASSERT_TRUE(WaitUntil([&] { return a->state().topIndex == 7u; }))
        << "round(11 / 2) + 1: " << a->state().topIndex;
    // Article 7 of 12 would put the thumb at 58. During the drag the bar must not be set to that,
    // or the thumb would slip from under the mouse.
    EXPECT_EQ(bar->sliderPosition(), 50) << "the thumb stays with the mouse";
    bar->setSliderPosition(100);
    // Letting go brings the view to the thumb at once, so nothing is waited for here. Position 100
    // is the last article, and its share of the list is 100 again.
    bar->setSliderDown(false);
    EXPECT_EQ(a->state().topIndex, 12u);
    EXPECT_EQ(bar->value(), 100);
}

// Screen readers see each list window as a list of the rows in view, each
// with its text, its place, and whether it is selected or carries the cursor.
TEST_F(WindowsInFrameTest, TheListsExposeTheirRowsToScreenReaders) {
    ArticleWindow* a = article();
    // With only the locations shown, a row is a block of two lines, the article's name and its
    // location, which the height checked below counts on.
    a->state().viewLocations = true;
    a->state().viewKeywords = a->state().viewDescriptions = false;
    activate(a);
    a->subWindow()->resize(700, 8 * a->lineHeight() + 60);
    QApplication::processEvents();
    repaint(a);
    // Qt keeps and owns the interface, so it is not deleted here.
    QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(a->clientArea());
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->role(), QAccessible::List);
    EXPECT_TRUE(rows->text(QAccessible::Name).startsWith(QStringLiteral("Articles of ")))
        << rows->text(QAccessible::Name).toStdString();
    ASSERT_GE(rows->childCount(), 2);
    QAccessibleInterface* first = rows->child(0);
    EXPECT_EQ(first->role(), QAccessible::ListItem);
    EXPECT_EQ(first->text(QAccessible::Name), QStringLiteral("Article 01, Mag, January 1991"));
    EXPECT_EQ(first->rect().height(), 2 * a->lineHeight()) << "the block's two lines";
    EXPECT_FALSE(first->state().selected);

    // The first Down puts the cursor on Article 01, the second moves it to Article 02, and Space
    // selects that one.
    QTest::keyClick(a->clientArea(), Qt::Key_Down);
    QTest::keyClick(a->clientArea(), Qt::Key_Down);
    QTest::keyClick(a->clientArea(), Qt::Key_Space);
    // The rows offered are those in view, so the window is painted again before their states are
    // read.
    repaint(a);
    QAccessibleInterface* second = rows->child(1);
    EXPECT_TRUE(second->state().selected);
    EXPECT_TRUE(second->state().focused);
    // These compare pointers, so the same row has to be given out as the same object whether it is
    // asked for by index, by focus or by place. childAt() and rect() both work in screen
    // coordinates.
    EXPECT_EQ(rows->focusChild(), second);
    EXPECT_EQ(rows->childAt(second->rect().center().x(), second->rect().center().y()), second);

    ListWindow* keywords = list(shell::WindowKind::Keyword);
    activate(keywords);
    repaint(keywords);
    QAccessibleInterface* words = QAccessible::queryAccessibleInterface(keywords->clientArea());
    ASSERT_NE(words, nullptr);
    ASSERT_GE(words->childCount(), 1);
    // "Common" comes first by name, and all twelve articles use it.
    EXPECT_EQ(words->child(0)->text(QAccessible::Name), QStringLiteral("Common, used 12 times"));
    EXPECT_TRUE(words->text(QAccessible::Name).startsWith(QStringLiteral("Keywords of ")));
}

// In the keyword and location windows the Menu key opens the right
// button's menu at the keyboard cursor, and leaves the selection made with
// the keys as it is.
TEST_F(WindowsInFrameTest, TheMenuKeyInAListWindowKeepsTheKeyboardSelection) {
    ListWindow* keywords = list(shell::WindowKind::Keyword);
    activate(keywords);
    repaint(keywords);
    QWidget* client = keywords->clientArea();
    // Selects the first and the third keyword, with the second left out. A menu that selected the
    // row under it, as the right button does, would show in the count.
    QTest::keyClick(client, Qt::Key_Down);
    QTest::keyClick(client, Qt::Key_Space);
    QTest::keyClick(client, Qt::Key_Down);
    QTest::keyClick(client, Qt::Key_Down);
    QTest::keyClick(client, Qt::Key_Space);
    ASSERT_EQ(selected(keywords->state().selection), 2);
    QTest::keyClick(client, Qt::Key_Menu);
    QMenu* menu = nullptr;
    // Menus opened earlier may still be children of the window under the same name, so the one
    // that is visible is taken.
    for (QMenu* m : keywords->findChildren<QMenu*>(QStringLiteral("contextMenu")))
        if (m->isVisible())
            menu = m;
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(menu->findChild<QAction*>(QStringLiteral("contextAction112")), nullptr) << "Copy";
    EXPECT_EQ(selected(keywords->state().selection), 2);
    menu->close();
}

// The windows draw in the colours of the desktop's palette, dark or light:
// the background in its base colour, the text in its text colour, a
// selected row in its highlight.
TEST_F(WindowsInFrameTest, TheWindowsDrawInThePalettesColours) {
    // The palette belongs to the whole application, so it is put back at the end for the tests
    // that follow. The loop uses EXPECT_ only, since an ASSERT_ would leave the function before
    // that.
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Highlight, QColor(20, 90, 160));
    dark.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    QApplication::setPalette(dark);
    for (shell::WindowKind kind :
         {shell::WindowKind::Article, shell::WindowKind::Keyword, shell::WindowKind::Location}) {
        shell::CatalogueWindow* w = window(kind);
        SCOPED_TRACE(w->windowTitle().toStdString());
        activate(w);
        // Clicks the first row, just under the blank top line, so that there is a highlighted line
        // to compare with an unselected background.
        QTest::mouseClick(w->clientArea(), Qt::LeftButton, {},
                          QPoint(5, w->lineHeight() + w->lineHeight() / 2));
        const QImage image = w->clientArea()->grab().toImage();
        const int lh = w->lineHeight();
        // Two pixels from the left edge lies before the text, so the background colour alone is
        // read.
        EXPECT_EQ(image.pixelColor(2, lh / 2), dark.color(QPalette::Base)) << "the blank top line";
        EXPECT_EQ(image.pixelColor(2, lh + lh / 2), dark.color(QPalette::Highlight));
        bool light = false;  // some text of a row in the text colour's brightness
        // Text edges are blended with the background, so no exact colour can be expected. One
        // pixel brighter than 150 is enough: the dark base is at 30 and the text colour at 230.
        for (int x = 0; x < image.width() && !light; ++x)
            for (int y = 2 * lh; y < 3 * lh && !light; ++y)
                light = image.pixelColor(x, y).lightness() > 150;
        EXPECT_TRUE(light) << "the second row's text";
    }
    QApplication::setPalette(before);
}

}  // namespace
