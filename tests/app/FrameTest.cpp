// The frame: catalogues opened from the command line and the menus, the
// slot limit, Close and Close All, Exit, menus following the active window,
// routing to the active window, help mode.
#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>

#include "ShellFixture.h"
#include "resources/Menus.h"
#include "shell/Application.h"
#include "shell/Database.h"
#include "shell/Dialogs.h"
#include "shell/Help.h"
#include "shell/OpenCatalogue.h"

namespace {

using shell::App;
using shell::HelpCommand;
using shell::HelpRequest;

// Goes through the help log in order and keeps only the Context requests; Contents and HelpOnHelp
// requests are dropped. Comparing the result with a one-element list therefore proves that exactly
// one topic was shown, but says nothing of the other kinds of request. The log goes on growing, so
// callers clear it before the step they want to look at.
std::vector<int> Contexts() {
    std::vector<int> list;
    for (const HelpRequest& r : shell::HelpLog()) {
        if (r.command == HelpCommand::Context) {
            list.push_back(r.context);
        }
    }
    return list;
}

TEST_F(ShellTest, CommandLineCataloguesOpenInSlotOrderWithTheirTitles) {
    makeCatalogue(path("books.DAT"));
    makeCatalogue(path("films.cat"));
    // A name relative to the current directory (the test's) is kept whole.
    ASSERT_TRUE(start({"books", path("films.cat")}));

    ASSERT_NE(article(0), nullptr);
    ASSERT_NE(article(1), nullptr);
    EXPECT_EQ(article(0)->catalogue().path(), path("books.DAT"));  // ".DAT" appended
    EXPECT_EQ(article(0)->catalogue().nBaseFile(), 0);
    // The second catalogue sits in slot 1 and its base number is 1 * 12 = 12; the loop below
    // checks the same rule for the keyword windows of both slots.
    EXPECT_EQ(article(1)->catalogue().nBaseFile(), 12);
    const std::string books = shell::DisplayName(path("books.DAT"));
    const std::string films = shell::DisplayName(path("films.cat"));
    // windows() and the window table use different orders. Here a catalogue's windows come as
    // Locations, Keywords, Articles, while windowAt() has the location window at slot * 3 + 1 and
    // the keyword window at slot * 3 + 2, so 4 and 5 for slot 1.
    EXPECT_EQ(titles(), (std::vector<std::string>{books + " - Locations", books + " - Keywords",
                                                  books + " - Articles", films + " - Locations",
                                                  films + " - Keywords", films + " - Articles"}));
    // Tied together both ways, each list window with the catalogue's numbers.
    for (int slot : {0, 1}) {
        ArticleWindow* a = article(slot);
        EXPECT_EQ(LocationOf(a), App().windowAt(slot * 3 + 1));
        EXPECT_EQ(KeywordOf(a), App().windowAt(slot * 3 + 2));
        EXPECT_EQ(ArticleOf(LocationOf(a)), a);
        EXPECT_EQ(ArticleOf(KeywordOf(a)), a);
        EXPECT_EQ(KeywordOf(a)->catalogue().nBaseFile(), slot * 12);
        EXPECT_EQ(int(a->kind()), 0);
        EXPECT_EQ(int(LocationOf(a)->kind()), 1);
        EXPECT_EQ(int(KeywordOf(a)->kind()), 2);
        EXPECT_TRUE(App().slotUsed(slot));
    }
    // The last catalogue's article window is active, with the article menu.
    EXPECT_EQ(frame()->activeCatalogueWindow(), article(1));
    EXPECT_EQ(&frame()->currentMenu(), &resources::kMenuArticle);
    EXPECT_TRUE(boxes().shown().empty());

    // Naming an open catalogue again brings its article window to the top.
    shell::OpenDatabase(false, path("books"), -1);
    // The name is given without its extension and still has to match the open "books.DAT". The
    // count staying at 6 shows that no second copy was opened beside the first.
    EXPECT_EQ(frame()->activeCatalogueWindow(), article(0));
    EXPECT_EQ(windows().size(), 6u);
}

TEST_F(ShellTest, StateBlocksStartFromThePreferences) {
    // The settings are in the ini file before start(), which already opens the catalogue.
    // DefViewKeywords and a sort type for locations are left out on purpose, so the checks below
    // also cover the values used when a key is absent: keywords not viewed, sort type 0.
    writeIni(
        "[Tabrix]\nDefViewLocation=1\nDefViewDescription=1\nDefKeywordSortType=1\n"
        "MinLocationWin=1\nMinKeywordWin=1\n");
    makeCatalogue(path("a.DAT"));
    ASSERT_TRUE(start({path("a.DAT")}));
    ArticleWindow* a = article(0);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->state().viewLocations);
    EXPECT_FALSE(a->state().viewKeywords);
    EXPECT_TRUE(a->state().viewDescriptions);
    EXPECT_TRUE(a->state().selection.empty());
    EXPECT_TRUE(a->state().results.empty());
    EXPECT_EQ(KeywordOf(a)->state().sortType, 1);
    EXPECT_EQ(LocationOf(a)->state().sortType, 0);
    // Both list windows start as icons; the article window is active.
    EXPECT_TRUE(LocationOf(a)->subWindow()->isMinimized());
    EXPECT_TRUE(KeywordOf(a)->subWindow()->isMinimized());
    EXPECT_FALSE(a->subWindow()->isMinimized());
    EXPECT_EQ(frame()->activeCatalogueWindow(), a);
    // Created with both scroll bars and the size box.
    EXPECT_NE(a->verticalBar(), nullptr);
    EXPECT_NE(a->horizontalBar(), nullptr);
    EXPECT_NE(a->findChild<QWidget*>(QStringLiteral("sizeBox")), nullptr);
    // The sort order of a new keyword window is checked in its menu.
    frame()->mdiArea()->setActiveSubWindow(KeywordOf(a)->subWindow());
    // Command 151 is the item that goes with sort type 1, the value from the ini file. The keyword
    // window has to be made active first, because check marks follow the active window.
    EXPECT_TRUE(frame()->menuAction(resources::kMenuKeyword, 151)->isChecked());
}

TEST_F(ShellTest, SixthCatalogueIsRefusedWithoutAskingForAFile) {
    ASSERT_TRUE(start());
    // Five catalogues with three windows each fill the slots, which gives the 15 windows counted
    // below; the sixth is the one refused.
    for (int i = 0; i < 5; ++i) {
        openNew(path("c" + std::to_string(i)));
    }
    ASSERT_EQ(windows().size(), 15u);
    // Creating a catalogue puts up a box of its own, so the list is emptied here to let the count
    // of 1 below mean the refusal alone.
    boxes().clear();
    bool asked = false;
    // A driver waits until a dialog runs. If the refusal comes before the file dialog, the driver
    // is still pending and asked stays false; the two checks below look at both sides of that.
    shell::OnNextDialog([&](QDialog* d) {
        asked = true;
        d->reject();
    });
    frame()->command(101);  // File Open
    ASSERT_EQ(boxes().shown().size(), 1u);
    const platform::MessageBoxRequest& box = boxes().shown()[0];
    EXPECT_EQ(box.text, "Too many databases are open.");
    EXPECT_EQ(box.caption, "Tabrix");
    EXPECT_EQ(box.icon, platform::Icon::Stop);
    EXPECT_EQ(box.owner, platform::Owner::MdiClient);
    EXPECT_TRUE(shell::HasPendingDialogDrivers());
    EXPECT_FALSE(asked);
    // The driver was left unused, and would otherwise answer the next dialog that comes up.
    shell::ClearDialogDrivers();
    EXPECT_EQ(windows().size(), 15u);
}

TEST_F(ShellTest, CloseAllClosesEveryCatalogueButOneThatRefuses) {
    ASSERT_TRUE(start());
    for (const char* name : {"a", "b", "c"}) {
        openNew(path(name));
    }
    ASSERT_EQ(windows().size(), 9u);
    // b's keyword window refuses; a and c close with all their windows.
    KeywordOf(article(1))->setRefuseClose(true);
    frame()->command(163);
    ASSERT_EQ(windows().size(), 3u);
    // The three windows that remain are in the order Locations, Keywords, Articles, so index 2 is
    // the article window of b. It kept slot 1 although the slots on both sides of it were freed.
    EXPECT_EQ(windows()[2], article(1));
    for (int slot = 0; slot < store::kMaxCatalogues; ++slot) {
        EXPECT_EQ(App().slotUsed(slot), slot == 1) << slot;
    }
    EXPECT_EQ(article(0), nullptr);  // the window table forgets closed windows

    // Close on the refusing catalogue closes nothing; once it agrees, all
    // three go and its slot is free again.
    frame()->command(102);
    EXPECT_EQ(windows().size(), 3u);
    KeywordOf(article(1))->setRefuseClose(false);
    // Close is given from the location window this time: whichever of the three is active, the
    // command takes the whole catalogue.
    frame()->mdiArea()->setActiveSubWindow(LocationOf(article(1))->subWindow());
    frame()->command(102);
    EXPECT_TRUE(windows().empty());
    EXPECT_FALSE(App().slotUsed(1));
    EXPECT_EQ(&frame()->currentMenu(), &resources::kMenuInit);
    // Close with nothing open does nothing.
    frame()->command(102);
    EXPECT_TRUE(frame()->isVisible());
}

TEST_F(ShellTest, ClosingOneWindowClosesTheWholeCatalogue) {
    ASSERT_TRUE(start());
    openNew(path("a"));
    openNew(path("b"));
    ASSERT_EQ(windows().size(), 6u);
    // The window's own close (its system menu, Ctrl+F4) on a's keyword window.
    QMdiSubWindow* keyword = KeywordOf(article(0))->subWindow();
    frame()->mdiArea()->setActiveSubWindow(keyword);
    keyword->close();
    // The count is polled and not read at once, so that the other two windows of the catalogue
    // have time to go while events are handled.
    ASSERT_TRUE(WaitUntil([&] { return windows().size() == 3u; }));
    EXPECT_EQ(article(0), nullptr);
    EXPECT_NE(article(1), nullptr);
    // The freed slot is the lowest free one again.
    openNew(path("c"));
    // b still holds slot 1, so c can only turn up in slot 0 if the lowest free slot is taken.
    ASSERT_NE(article(0), nullptr);
    EXPECT_EQ(article(0)->catalogue().path(), path("c.DAT"));
}

TEST_F(ShellTest, ExitWithNothingOpenEndsAtOnce) {
    ASSERT_TRUE(start());
    frame()->command(108);
    EXPECT_TRUE(frame()->closedForGood());
    EXPECT_FALSE(frame()->isVisible());
    // An absent key reads as "<missing>", so the empty string means that WindowOrder was written
    // with no windows in it. The frame's own position is saved even when no catalogue is open.
    EXPECT_EQ(iniValue("WinPos", "WindowOrder"), "");
    EXPECT_NE(iniValue("WinPos", "WindowMain"), "<missing>");
}

TEST_F(ShellTest, ExitWithARefusingCatalogueKeepsTheFrame) {
    ASSERT_TRUE(start());
    openNew(path("a"));
    // One refusing window is enough to stop Exit. All three windows must remain, not just the one
    // that refused.
    article(0)->setRefuseClose(true);
    frame()->command(108);
    EXPECT_FALSE(frame()->closedForGood());
    EXPECT_TRUE(frame()->isVisible());
    EXPECT_EQ(windows().size(), 3u);
    // The workspace was saved all the same.
    EXPECT_EQ(iniValue("WinPos", "Database0"), path("a.DAT"));
}

TEST_F(ShellTest, MenusFollowTheActiveWindowWithTheWindowList) {
    ASSERT_TRUE(start());
    EXPECT_EQ(&frame()->currentMenu(), &resources::kMenuInit);
    EXPECT_EQ(frame()->menuBar()->actions().size(), 3);
    // menuAction() takes the menu as well as the command, because one command can have an item in
    // several menus. Each item has its own enabled and checked state.
    EXPECT_FALSE(frame()->menuAction(resources::kMenuInit, 115)->isEnabled());
    EXPECT_FALSE(frame()->menuAction(resources::kMenuInit, 119)->isEnabled());
    openNew(path("a"));
    ArticleWindow* a = article(0);
    EXPECT_EQ(&frame()->currentMenu(), &resources::kMenuArticle);
    EXPECT_EQ(frame()->menuBar()->actions().size(), 6);
    frame()->mdiArea()->setActiveSubWindow(KeywordOf(a)->subWindow());
    EXPECT_EQ(&frame()->currentMenu(), &resources::kMenuKeyword);
    EXPECT_TRUE(frame()->menuAction(resources::kMenuKeyword, 150)->isChecked());
    frame()->mdiArea()->setActiveSubWindow(LocationOf(a)->subWindow());
    EXPECT_EQ(&frame()->currentMenu(), &resources::kMenuLocation);
    // The item looked at is in the keyword menu, which is no longer the current one: it loses its
    // check mark when the keyword window stops being the active one.
    EXPECT_FALSE(frame()->menuAction(resources::kMenuKeyword, 150)->isChecked());

    // The Window popup lists the three windows; choosing one activates it.
    const std::vector<QAction*> list = frame()->windowListActions();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(list[0]->text().endsWith(QStringLiteral(" - Locations")));
    EXPECT_TRUE(list[0]->isChecked());
    // The list has the windows in the order Locations, Keywords, Articles, so index 2 is the
    // article window. Triggering the action goes the way a choice from the popup does, and the
    // menu bar has to change along with the active window.
    list[2]->trigger();
    EXPECT_EQ(frame()->activeCatalogueWindow(), a);
    EXPECT_EQ(&frame()->currentMenu(), &resources::kMenuArticle);

    frame()->command(102);
    EXPECT_EQ(&frame()->currentMenu(), &resources::kMenuInit);
}

TEST_F(ShellTest, CommandsTheFrameDoesNotCarryGoToTheActiveWindow) {
    ASSERT_TRUE(start());
    openNew(path("a"));
    ListWindow* keyword = KeywordOf(article(0));
    frame()->mdiArea()->setActiveSubWindow(keyword->subWindow());
    // Both spies are in place before the first key, one on the window that should get the command
    // and one on a window that should not. Their counts add up over the whole test, so the second
    // command is entry 1 of the keyword spy and not entry 0.
    QSignalSpy keywordSpy(keyword, &shell::CatalogueWindow::commandReceived);
    QSignalSpy articleSpy(article(0), &shell::CatalogueWindow::commandReceived);
    // Ctrl+A reaches the keyword window, which ignores it.
    QTest::keyClick(keyword->clientArea(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(keywordSpy.count(), 1);
    EXPECT_EQ(keywordSpy.at(0).at(0).toInt(), 116);
    // The signal's first argument is the command; the second is false here because the window did
    // not act on it. The command is reported all the same, which is how the test can tell that it
    // arrived.
    EXPECT_FALSE(keywordSpy.at(0).at(1).toBool());
    EXPECT_EQ(articleSpy.count(), 0);
    // A menu command the frame does not carry (By Usage) goes the same way.
    frame()->command(151);
    ASSERT_EQ(keywordSpy.count(), 2);
    EXPECT_EQ(keywordSpy.at(1).at(0).toInt(), 151);

    // In the article window the key of a grayed item does nothing: Del is
    // Clear, which stays grayed.
    frame()->mdiArea()->setActiveSubWindow(article(0)->subWindow());
    EXPECT_FALSE(frame()->menuAction(resources::kMenuArticle, 114)->isEnabled());
    QTest::keyClick(article(0)->clientArea(), Qt::Key_Delete);
    EXPECT_EQ(articleSpy.count(), 0);
    // Shift+F4 tiles whatever window is active.
    QTest::keyClick(article(0)->clientArea(), Qt::Key_F4, Qt::ShiftModifier);
    // The frame carries out the tiling itself, so the article window must not report a command.
    EXPECT_EQ(articleSpy.count(), 0);
}

TEST_F(ShellTest, ControlFSixGoesToTheNextWindowAndWithShiftBack) {
    ASSERT_TRUE(start());
    openNew(path("a"));
    openNew(path("b"));
    shell::CatalogueWindow* first = frame()->activeCatalogueWindow();
    ASSERT_EQ(first, article(1));
    // The key goes to whatever widget has the focus, and the focus is asked for anew before the
    // second key, because the first one moves it to the client area of another window. The test
    // only wants that window to differ from the first; it does not fix which one comes next.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ControlModifier);
    shell::CatalogueWindow* second = frame()->activeCatalogueWindow();
    EXPECT_NE(second, first);
    EXPECT_EQ(QApplication::focusWidget(), second->clientArea());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6,
                    Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(frame()->activeCatalogueWindow(), first);
}

TEST_F(ShellTest, HelpModeShowsTheTopicsOfFrameCommands) {
    ASSERT_TRUE(start());
    openNew(path("a"));
    struct Case {
        int command;
        int context;
    };
    // Pairs of a command and the topic it must show. Exit, for example, is {108, 506}: in help
    // mode it shows topic 506 and the frame stays open.
    const Case cases[] = {{100, 500}, {101, 501}, {108, 506}, {119, 512}, {120, 513},
                          {160, 507}, {161, 508}, {162, 509}, {175, 511}};
    for (const Case& c : cases) {
        shell::ClearHelpLog();
        // Help mode is switched on again for each command because showing a topic ends it. The log
        // is cleared too, so that each comparison sees one command's topic and not those of the
        // commands before it.
        shell::SetHelpMode(true);
        frame()->command(c.command);
        EXPECT_EQ(Contexts(), std::vector<int>{c.context}) << c.command;
        EXPECT_FALSE(shell::HelpMode()) << c.command;
    }
    // Nothing acted: the catalogue is still open and the frame too.
    EXPECT_EQ(windows().size(), 3u);
    EXPECT_FALSE(frame()->closedForGood());

    // The Help menu, Close and Close All act in help mode and keep it on.
    shell::ClearHelpLog();
    // Switched on once for all six commands below, since none of them may end the mode.
    shell::SetHelpMode(true);
    frame()->command(171);
    frame()->command(172);
    frame()->command(173);
    frame()->command(170);
    frame()->command(174);
    // The whole log is compared and not Contexts(), which would drop the last two requests.
    EXPECT_EQ(shell::HelpLog(), (std::vector<HelpRequest>{{HelpCommand::Context, 100},
                                                          {HelpCommand::Context, 230},
                                                          {HelpCommand::Context, 6000},
                                                          {HelpCommand::Contents, 0},
                                                          {HelpCommand::HelpOnHelp, 0}}));
    frame()->command(102);
    EXPECT_TRUE(windows().empty());
    EXPECT_TRUE(shell::HelpMode());
    // Help mode is set through a free function and does not belong to a window, so closing the
    // catalogue leaves it on and the test has to end it.
    shell::SetHelpMode(false);
}

TEST_F(ShellTest, FOneOnAnOpenMenuShowsTheHighlightedCommandsTopic) {
    ASSERT_TRUE(start());
    QMenu* file = frame()->popup(resources::kMenuInit, 0);
    QAction* open = frame()->menuAction(resources::kMenuInit, 101);
    bool asked = false;
    shell::OnNextDialog([&](QDialog* d) {
        asked = true;
        d->reject();
    });
    // QMenu::popup() returns at once, where exec() would hold the test until the menu closed. The
    // highlight is then set by hand, because F1 takes its topic from the active action.
    file->popup(QPoint(0, 0));
    ASSERT_TRUE(WaitUntil([&] { return file->isVisible(); }));
    file->setActiveAction(open);
    QTest::keyClick(file, Qt::Key_F1);
    // 501 is the topic that File Open shows in help mode as well. It is waited for, as the request
    // need not be in the log by the time the key has been sent.
    EXPECT_TRUE(WaitUntil([&] { return Contexts() == std::vector<int>{501}; }));
    EXPECT_FALSE(shell::HelpMode());
    EXPECT_FALSE(asked);  // nothing was opened
    // No dialog ran, so the driver is still waiting and has to be removed.
    shell::ClearDialogDrivers();
}

TEST_F(ShellTest, HelpModeOnThePartsTheProgramDraws) {
    // Enough articles for both scroll bars (and so the size box) to show.
    makeCatalogue(path("a.DAT"), 60);
    ASSERT_TRUE(start());
    shell::OpenDatabase(false, path("a"), -1);
    ArticleWindow* a = article(0);
    QMdiSubWindow* sw = a->subWindow();
    sw->showNormal();
    sw->resize(400, 300);
    // Lets the new size take effect before the positions of the parts are worked out from it.
    QCoreApplication::processEvents();

    // One click in help mode, from a clean log. It returns the topics shown and whether the mode
    // was still on afterwards; both are read before the mode is switched off, so that a click that
    // fails to end it cannot spoil the next one.
    auto helpClick = [&](QWidget* target, QPoint pos) {
        shell::ClearHelpLog();
        shell::SetHelpMode(true);
        QTest::mouseClick(target, Qt::LeftButton, {}, pos);
        QCoreApplication::processEvents();
        const std::vector<int> shown = Contexts();
        const bool stillOn = shell::HelpMode();
        shell::SetHelpMode(false);
        return std::pair(shown, stillOn);
    };

    // The title bar's parts, where the style draws them.
    QStyleOptionTitleBar option;
    // Describes the title bar to the style, which then tells where it puts each part. The test
    // thus follows the style in use instead of fixed button positions.
    option.initFrom(sw);
    option.titleBarFlags = sw->windowFlags();
    option.titleBarState = int(sw->windowState());
    option.subControls = QStyle::SC_All;
    const int height = sw->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, sw);
    // The bar is set in by 4 at the left, the right and the top: a window 400 wide gives a bar
    // that starts at x = 4 and is 400 - 8 = 392 wide.
    option.rect = QRect(4, 4, sw->width() - 8, height - 4);
    auto centre = [&](QStyle::SubControl part) {
        return sw->style()->subControlRect(QStyle::CC_TitleBar, &option, part, sw).center();
    };
    EXPECT_EQ(helpClick(sw, centre(QStyle::SC_TitleBarLabel)).first, std::vector<int>{240});
    EXPECT_EQ(helpClick(sw, centre(QStyle::SC_TitleBarMaxButton)).first, std::vector<int>{243});
    // One pixel from the left edge and halfway down is on the window's border, outside the title
    // bar and the client area.
    EXPECT_EQ(helpClick(sw, QPoint(1, sw->height() / 2)).first, std::vector<int>{245});
    // The option above was filled in for the normal state. Should a click have changed the state,
    // the positions worked out from it would no longer fit, so the window is put back before the
    // next part is clicked.
    sw->showNormal();
    EXPECT_EQ(helpClick(sw, centre(QStyle::SC_TitleBarMinButton)).first, std::vector<int>{242});
    sw->showNormal();
    QCoreApplication::processEvents();

    // The scroll bars and the size box (shown once both bars are).
    a->setScrollRange(shell::ScrollBar::Vertical, 0, 100, true);
    a->setScrollRange(shell::ScrollBar::Horizontal, 0, 50, true);
    QCoreApplication::processEvents();
    // Both halves of the result are looked at here: the topic must be shown and the mode must have
    // ended. The other clicks check the topic alone.
    const auto [vShown, vOn] = helpClick(a->verticalBar(), a->verticalBar()->rect().center());
    EXPECT_EQ(vShown, std::vector<int>{249});
    EXPECT_FALSE(vOn);
    EXPECT_EQ(a->verticalBar()->value(), 0);  // nothing scrolled
    EXPECT_EQ(helpClick(a->horizontalBar(), a->horizontalBar()->rect().center()).first,
              std::vector<int>{248});
    QWidget* sizeBox = a->findChild<QWidget*>(QStringLiteral("sizeBox"));
    // Stops the test if the box is hidden, since a click on it would then prove nothing.
    ASSERT_TRUE(sizeBox->isVisible());
    EXPECT_EQ(helpClick(sizeBox, QPoint(2, 2)).first, std::vector<int>{241});

    // The client areas, the workspace and the menu bar.
    EXPECT_EQ(helpClick(a->clientArea(), QPoint(5, 5)).first, std::vector<int>{3013});
    EXPECT_EQ(helpClick(KeywordOf(a)->clientArea(), QPoint(5, 5)).first, std::vector<int>{1004});
    EXPECT_EQ(helpClick(LocationOf(a)->clientArea(), QPoint(5, 5)).first, std::vector<int>{2004});
    for (QMdiSubWindow* w : frame()->mdiArea()->subWindowList()) {
        // As icons the windows no longer cover the upper middle of the workspace, where the next
        // click goes.
        w->showMinimized();
    }
    // QMdiArea is a scroll area, so mouse events on the workspace go to its viewport and not to
    // the area itself.
    QWidget* workspace = frame()->mdiArea()->viewport();
    EXPECT_EQ(helpClick(workspace, QPoint(workspace->width() / 2, 5)).first, std::vector<int>{247});
    EXPECT_EQ(helpClick(frame()->menuBar(), QPoint(5, 5)).first, std::vector<int>{246});

    // Outside help mode a click on the workspace shows nothing.
    shell::ClearHelpLog();
    QTest::mouseClick(workspace, Qt::LeftButton, {}, QPoint(workspace->width() / 2, 5));
    EXPECT_TRUE(shell::HelpLog().empty());
}

TEST_F(ShellTest, HelpModeOnTheControlsThatAMaximizedWindowPutsInTheMenuBar) {
    ASSERT_TRUE(start());
    openNew(path("a"));
    article(0)->subWindow()->showMaximized();
    QCoreApplication::processEvents();
    // The system menu box at the left, the buttons (close among them) at the
    // right: in help mode both are the menu bar, and nothing closes.
    for (Qt::Corner corner : {Qt::TopLeftCorner, Qt::TopRightCorner}) {
        // Maximizing is what puts these widgets in the menu bar, so they are looked up after it
        // and after the events it caused.
        QWidget* controls = frame()->menuBar()->cornerWidget(corner);
        ASSERT_NE(controls, nullptr) << corner;
        shell::ClearHelpLog();
        shell::SetHelpMode(true);
        // Four pixels in from the right edge. In the right corner that is the outermost button, so
        // a click that got through could close the window.
        QTest::mouseClick(controls, Qt::LeftButton, {},
                          QPoint(controls->width() - 4, controls->height() / 2));
        QCoreApplication::processEvents();
        EXPECT_EQ(Contexts(), std::vector<int>{246}) << corner;
        EXPECT_FALSE(shell::HelpMode()) << corner;
        // An assertion and not an expectation: had the catalogue closed, article(0) in the next
        // line would be null.
        ASSERT_EQ(windows().size(), 3u) << corner;
        EXPECT_TRUE(article(0)->subWindow()->isMaximized()) << corner;
    }
}

TEST_F(ShellTest, ShiftFOneAndEscapeInTheWorkspaceAndInAWindow) {
    ASSERT_TRUE(start());
    QWidget* area = frame()->mdiArea();
    QTest::keyClick(area, Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_TRUE(shell::HelpMode());
    QTest::keyClick(area, Qt::Key_Escape);
    EXPECT_FALSE(shell::HelpMode());
    // Entering and leaving help mode without picking anything asks for no help, so the log is
    // still empty when F1 alone adds its single Contents request.
    EXPECT_TRUE(shell::HelpLog().empty());
    QTest::keyClick(area, Qt::Key_F1);
    EXPECT_EQ(shell::HelpLog(), (std::vector<HelpRequest>{{HelpCommand::Contents, 0}}));

    openNew(path("a"));
    QWidget* client = article(0)->clientArea();
    // The F1 pressed in the workspace is still in the log and would make the last comparison fail.
    shell::ClearHelpLog();
    QTest::keyClick(client, Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_TRUE(shell::HelpMode());
    QTest::keyClick(client, Qt::Key_Escape);
    EXPECT_FALSE(shell::HelpMode());
    QTest::keyClick(client, Qt::Key_F1);
    EXPECT_EQ(shell::HelpLog(), (std::vector<HelpRequest>{{HelpCommand::Contents, 0}}));
}

TEST_F(ShellTest, TheWorkspaceTakesTheKeysAgainOnceTheLastCatalogueIsClosed) {
    ASSERT_TRUE(start());
    // Tells whether the keyboard works in the workspace. If the focus is elsewhere, or nowhere, it
    // returns false without sending a key. Otherwise F1 must log one Contents request and Shift+F1
    // must turn help mode on while logging nothing. The mode is noted and then switched off, so
    // that the check can be made again for Close All.
    auto keysReachTheWorkspace = [&] {
        QWidget* focus = QApplication::focusWidget();
        if (focus != frame()->mdiArea()) {
            return false;
        }
        shell::ClearHelpLog();
        QTest::keyClick(focus, Qt::Key_F1);
        QTest::keyClick(focus, Qt::Key_F1, Qt::ShiftModifier);
        const bool helpOn = shell::HelpMode();
        shell::SetHelpMode(false);
        return helpOn && shell::HelpLog() == std::vector<HelpRequest>{{HelpCommand::Contents, 0}};
    };
    openNew(path("a"));
    frame()->command(102);
    ASSERT_TRUE(windows().empty());
    EXPECT_TRUE(keysReachTheWorkspace()) << "after Close";
    // The second round has two catalogues, so that Close All goes through more than one before the
    // workspace is empty.
    openNew(path("a"));
    openNew(path("b"));
    frame()->command(163);
    ASSERT_TRUE(windows().empty());
    EXPECT_TRUE(keysReachTheWorkspace()) << "after Close All";
}

}  // namespace

namespace {

// Windows of the kind a module registers: they log what the frame asks and
// when they go.
template <typename Base>
class LoggingWindow : public Base {
  public:
    // Passes the arguments after the log and the name on to Base, whose constructors differ: the
    // article window takes the catalogue alone, a list window its kind as well. The log is not
    // owned and must outlive the window, because the destructor still writes to it.
    template <typename... Args>
    LoggingWindow(std::vector<std::string>* log, const char* name, Args&&... args)
        : Base(std::forward<Args>(args)...), log_(log), name_(name) {}
    ~LoggingWindow() override { log_->push_back(std::string("destroy ") + name_); }
    bool queryClose() override {
        log_->push_back(std::string("query ") + name_);
        // The answer is still that of Base; the window only notes that it was asked.
        return Base::queryClose();
    }
    bool command(int id) override {
        log_->push_back(std::string("command ") + name_ + ' ' + std::to_string(id));
        // Reports each command as handled without passing it to Base, so a command is logged and
        // has no other effect here.
        return true;
    }

  private:
    std::vector<std::string>* log_;
    const char* name_;
};

TEST_F(ShellTest, CloseAsksLocationArticleKeywordAndDestroysTheArticleWindowLast) {
    std::vector<std::string> log;
    std::vector<shell::WindowFactory> saved;
    // SetWindowFactory() returns the factory it replaces. The three are kept in the order article,
    // location, keyword, and the loop at the end relies on that order to put each one back where
    // it belongs.
    saved.push_back(shell::SetWindowFactory(
        shell::WindowKind::Article, [&](shell::OpenCatalogue& c) -> shell::CatalogueWindow* {
            return new LoggingWindow<ArticleWindow>(&log, "article", c);
        }));
    saved.push_back(shell::SetWindowFactory(
        shell::WindowKind::Location, [&](shell::OpenCatalogue& c) -> shell::CatalogueWindow* {
            return new LoggingWindow<ListWindow>(&log, "location", lists::kLocationKind, c);
        }));
    saved.push_back(shell::SetWindowFactory(
        shell::WindowKind::Keyword, [&](shell::OpenCatalogue& c) -> shell::CatalogueWindow* {
            return new LoggingWindow<ListWindow>(&log, "keyword", lists::kKeywordKind, c);
        }));
    ASSERT_TRUE(start());
    openNew(path("a"));
    ASSERT_NE(article(0), nullptr);
    // The registered class receives the commands the frame forwards.
    frame()->command(118);
    EXPECT_EQ(log, std::vector<std::string>{"command article 118"});

    // The modeless dialogs of the closing catalogue close with it.
    QDialog search;
    search.show();
    // The dialog is registered with the article window as its owner, which ties it to the
    // catalogue about to close. It lives on the stack, so closing may hide it but must not delete
    // it.
    App().setModeless(shell::ModelessKind::Search, &search, article(0));
    log.clear();
    frame()->command(102);
    // The three questions come before the first window goes, so a refusal from any of them would
    // still find the catalogue whole. The order of destruction differs from that of the questions:
    // the article window is asked second and goes last.
    EXPECT_EQ(log,
              (std::vector<std::string>{"query location", "query article", "query keyword",
                                        "destroy location", "destroy keyword", "destroy article"}));
    EXPECT_FALSE(search.isVisible());
    EXPECT_EQ(App().modelessOwner(shell::ModelessKind::Search), nullptr);
    EXPECT_FALSE(App().slotUsed(0));
    // The new factories hold a reference to the local log, so they have to be replaced before this
    // function returns.
    stop();
    int i = 0;
    for (auto kind :
         {shell::WindowKind::Article, shell::WindowKind::Location, shell::WindowKind::Keyword}) {
        shell::SetWindowFactory(kind, saved[static_cast<std::size_t>(i++)]);
    }
}

TEST_F(ShellTest, ArrangeIconsLaysTheIconsAlongTheBottom) {
    ASSERT_TRUE(start());
    openNew(path("a"));
    QMdiArea* area = frame()->mdiArea();
    for (QMdiSubWindow* sw : area->subWindowList()) {
        sw->showMinimized();
        // Puts the icons on top of each other, away from the bottom, so that the positions checked
        // below can only come from the command.
        sw->move(100, 10);
    }
    frame()->command(162);
    const int bottom = area->viewport()->height();
    // The left edge expected for the next icon: 0 for the first, then the sum of the widths so
    // far, which means no gaps and no overlap. QRect::bottom() is y + height - 1, hence the + 1
    // when it is compared with the height of the viewport.
    int x = 0;
    for (QMdiSubWindow* sw : area->subWindowList(QMdiArea::CreationOrder)) {
        EXPECT_EQ(sw->geometry().bottom() + 1, bottom);
        EXPECT_EQ(sw->x(), x);
        x += sw->width();
    }
}

}  // namespace

namespace {

TEST_F(ShellTest, AWindowThatCannotBeMadeUndoesTheWholeOpen) {
    // The keyword factory throws as if memory had run out, while the other two are left as they
    // are. Windows already made for the catalogue have to go again, and its slot has to be freed.
    shell::WindowFactory keywords = shell::SetWindowFactory(
        shell::WindowKind::Keyword,
        [](shell::OpenCatalogue&) -> shell::CatalogueWindow* { throw std::bad_alloc(); });
    ASSERT_TRUE(start());
    openNew(path("a"));
    EXPECT_TRUE(windows().empty());
    EXPECT_FALSE(App().slotUsed(0));
    ASSERT_EQ(boxes().shown().size(), 2u);  // "Create it?", then the out-of-memory box
    EXPECT_EQ(boxes().shown()[1].text, "Not enough memory to perform requested action.");
    EXPECT_EQ(boxes().shown()[1].icon, platform::Icon::Stop);
    // The files were closed again: the catalogue opens once the windows can
    // be made.
    shell::SetWindowFactory(shell::WindowKind::Keyword, keywords);
    // The first attempt had already made the file, so the catalogue can now be opened by name. The
    // old factory has to be back by then, or this open would fail in the same way.
    shell::OpenDatabase(false, path("a"), -1);
    ASSERT_NE(article(0), nullptr);
    EXPECT_EQ(windows().size(), 3u);
}

}  // namespace

namespace {

TEST_F(ShellTest, TheActiveWindowAndItsMenuStayWhileAnotherTopLevelWindowHasTheFocus) {
    ASSERT_TRUE(start());
    openNew(path("a"));
    shell::ShowHelpContents();  // the help viewer comes to the front
    QWidget other;
    other.show();
    other.activateWindow();
    // The checks mean something only once the frame is no longer the active window of the
    // application, so the test stops here if the other window does not come to the front.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_EQ(frame()->activeCatalogueWindow(), article(0));
    EXPECT_EQ(&frame()->currentMenu(), &resources::kMenuArticle);
    // A command chosen now still reaches the catalogue's window.
    QSignalSpy spy(article(0), &shell::CatalogueWindow::commandReceived);
    frame()->command(132);
    // The frame has to go by the catalogue window it holds as active and not by the keyboard
    // focus, which is in another top-level window at this moment.
    EXPECT_EQ(spy.count(), 1);
}

}  // namespace
