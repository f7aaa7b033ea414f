// The workspace kept in TABRIX.INI: written at every exit, read back at the
// next start when "RememberWinPos" is set.
#include <QAction>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <algorithm>

#include "ShellFixture.h"
#include "resources/CommandIds.h"
#include "resources/Menus.h"
#include "shell/Application.h"
#include "shell/Database.h"
#include "shell/OpenCatalogue.h"
#include "shell/Settings.h"
#include "tabrixdb/tabrixdb.h"

namespace {

using shell::App;

TEST_F(ShellTest, WorkspaceIsWrittenAtExitAndComesBackAtTheNextStart) {
    // A frame of 800 x 600.
    writeIni("[Tabrix]\nRememberWinPos=1\n[WinPos]\nWindowMain=0 0 600 800\n");
    ASSERT_TRUE(start());
    openNew(path("a"));
    openNew(path("b"));
    QMdiArea* area = frame()->mdiArea();
    ArticleWindow* a = article(0);
    ArticleWindow* b = article(1);
    a->subWindow()->setGeometry(10, 20, 300, 200);  // Window0: top 20, left 10
    LocationOf(a)->subWindow()->showMinimized();    // Window1: minimized
    KeywordOf(b)->subWindow()->setGeometry(50, 60, 250, 150);
    KeywordOf(b)->state().sortType = 1;  // WinOptions5
    a->state().viewKeywords = true;      // WinOptions0
    frame()->mdiArea()->setActiveSubWindow(a->subWindow());
    frame()->command(resources::kCmdArticlesByDate);
    area->setActiveSubWindow(b->subWindow());
    area->setActiveSubWindow(a->subWindow());  // a's article window on top
    frame()->command(108);
    ASSERT_TRUE(frame()->closedForGood());
    shell::ShutdownTabrix();

    EXPECT_EQ(iniValue("WinPos", "Database0"), path("a.DAT"));
    EXPECT_EQ(iniValue("WinPos", "Database1"), path("b.DAT"));
    EXPECT_EQ(iniValue("WinPos", "Window0"), "20 10 220 310");
    EXPECT_EQ(iniValue("WinPos", "Window1").substr(iniValue("WinPos", "Window1").size() - 4),
              " 0 0");
    EXPECT_EQ(iniValue("WinPos", "Window5"), "60 50 210 300");
    // The views and then the order (2 by date).
    EXPECT_EQ(iniValue("WinPos", "WinOptions0"), "0 1 0 2");
    EXPECT_EQ(iniValue("WinPos", "WinOptions3"), "0 0 0 0");
    EXPECT_EQ(iniValue("WinPos", "WinOptions5"), "1");
    EXPECT_EQ(iniValue("WinPos", "WinOptions1"), "0");
    EXPECT_EQ(iniValue("WinPos", "ArtSearchDlgLoc"), "32767 32767");
    EXPECT_EQ(iniValue("WinPos", "ArtEditDlgLoc"), "32767 32767");
    // The top-most first; every window once.
    std::string order = iniValue("WinPos", "WindowOrder");
    EXPECT_EQ(order.substr(0, 4), "0 3 ");
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, "     012345");
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path("a.DAT"))));

    // The next start: the same catalogues in the same places, without a word.
    boxes().clear();
    ASSERT_TRUE(start());
    ASSERT_NE(article(0), nullptr);
    ASSERT_NE(article(1), nullptr);
    EXPECT_EQ(article(0)->catalogue().path(), path("a.DAT"));
    EXPECT_EQ(article(0)->subWindow()->geometry(), QRect(10, 20, 300, 200));
    EXPECT_TRUE(LocationOf(article(0))->subWindow()->isMinimized());
    EXPECT_EQ(KeywordOf(article(1))->subWindow()->geometry(), QRect(50, 60, 250, 150));
    EXPECT_EQ(KeywordOf(article(1))->state().sortType, 1);
    EXPECT_TRUE(article(0)->state().viewKeywords);
    EXPECT_EQ(article(0)->state().sort, store::ArticleSort::ByDate);
    EXPECT_EQ(article(1)->state().sort, store::ArticleSort::ByName);
    EXPECT_EQ(frame()->activeCatalogueWindow(), article(0));
    for (const auto& box : boxes().shown()) {
        ADD_FAILURE() << box.text;
    }
}

TEST_F(ShellTest, MaximizedWindowComesBackMaximizedOnceAllAreOpen) {
    makeCatalogue(path("a.DAT"));
    makeCatalogue(path("b.DAT"));
    // Bottom and right of 32767 32767 mean maximized and 0 0 minimized; Window3 has an ordinary
    // rectangle. The same markers serve for the frame in WindowMain.
    writeIni("[Tabrix]\nRememberWinPos=1\n[WinPos]\nDatabase0=" + path("a.DAT") +
             "\nDatabase1=" + path("b.DAT") +
             "\nWindow0=0 0 32767 32767\nWindow3=10 10 100 200\nWindow4=0 0 0 0\n"
             "WindowMain=0 0 32767 32767\n");
    ASSERT_TRUE(start());
    ASSERT_NE(article(1), nullptr);
    // Window0 belongs to the first catalogue, so it must still be maximized after the second one
    // has brought its windows in.
    EXPECT_TRUE(article(0)->subWindow()->isMaximized());
    EXPECT_TRUE(App().windowAt(4)->subWindow()->isMinimized());
    EXPECT_TRUE(frame()->isMaximized());  // even with MaxMainWin 0
    // Saved again with the markers.
    frame()->command(108);
    const std::string window0 = iniValue("WinPos", "Window0");
    // The marker with its leading blank is 1 + 5 + 1 + 5 = 12 characters long. The two numbers
    // before it are left unchecked.
    EXPECT_EQ(window0.substr(window0.size() - 12), " 32767 32767");
    EXPECT_EQ(iniValue("WinPos", "Window4").substr(iniValue("WinPos", "Window4").size() - 4),
              " 0 0");
    const std::string main = iniValue("WinPos", "WindowMain");
    EXPECT_EQ(main.substr(main.size() - 12), " 32767 32767");
}

TEST_F(ShellTest, WindowOrderRaisesFromTheLastListedToTheFirst) {
    makeCatalogue(path("a.DAT"));
    makeCatalogue(path("b.DAT"));
    // Raising runs from the end of the list: 5, 3, 2, 1, 0 and at last 4, which ends on top. The
    // blank after the last number must do no harm.
    writeIni("[Tabrix]\nRememberWinPos=1\n[WinPos]\nDatabase0=" + path("a.DAT") +
             "\nDatabase1=" + path("b.DAT") + "\nWindowOrder=4 0 1 2 3 5 \n");
    ASSERT_TRUE(start());
    // catalogueWindows() lists the top-most window first, the same direction as WindowOrder.
    const std::vector<shell::CatalogueWindow*> stack = frame()->catalogueWindows();
    ASSERT_EQ(stack.size(), 6u);
    EXPECT_EQ(stack[0], App().windowAt(4));  // slot 1's location window on top
    EXPECT_EQ(stack[1], App().windowAt(0));
    EXPECT_EQ(stack[5], App().windowAt(5));  // the lowest raised
}

TEST_F(ShellTest, OffScreenRectanglesAndShortOptionsAreMadeSafe) {
    makeCatalogue(path("a.DAT"));
    writeIni("[Tabrix]\nRememberWinPos=1\nDefViewLocation=1\n[WinPos]\nDatabase0=" + path("a.DAT") +
             "\nWindow0=10 99999 300 100400\nWinOptions0=01 \nWinOptions1=7\nWinOptions2=1\n"
             "WindowMain=10 20 400 600\n");
    ASSERT_TRUE(start());
    ArticleWindow* a = article(0);
    ASSERT_NE(a, nullptr);
    // The entry has top 10, left 99999 and right 100400, a width of 401. Being out of reach it is
    // not just shifted: it comes back at left 0 with a width of 200.
    EXPECT_EQ(a->subWindow()->geometry().left(), 0);
    EXPECT_EQ(a->subWindow()->geometry().width(), 200);
    // Three characters are no view options: the defaults stay.
    EXPECT_TRUE(a->state().viewLocations);
    // DefViewLocation=1 in the ini is what turns locations on here; keywords have no such entry
    // and stay off.
    EXPECT_FALSE(a->state().viewKeywords);
    // A sort order other than 0 or 1 is not taken; 1 is.
    EXPECT_EQ(LocationOf(a)->state().sortType, 0);
    // WinOptions1=7 belongs to the location window and falls back to 0, while WinOptions2=1
    // belongs to the keyword window and is kept.
    EXPECT_EQ(KeywordOf(a)->state().sortType, 1);
    // From top 10, left 20, bottom 400, right 600: width 600 - 20 = 580 and height 400 - 10 = 390.
    EXPECT_EQ(frame()->geometry(), QRect(20, 10, 580, 390));
}

// An article window's options as written before it had orders (five
// characters) still give its views; a seventh character gives the order.
TEST_F(ShellTest, ArticleOptionsOfBeforeAndWithTheOrderAreRead) {
    struct Case {
        const char* options;
        bool keywords;
        store::ArticleSort sort;
    };
    const Case cases[] = {
        {"0 1 0", true, store::ArticleSort::ByName},
        {"0 1 0 3", true, store::ArticleSort::ByPage},
        {"0 0 0 1", false, store::ArticleSort::ByIssue},
        {"0 1 0 9", true, store::ArticleSort::ByName},    // no such order
        {"0 1 0 22", false, store::ArticleSort::ByName},  // neither form
    };
    makeCatalogue(path("a.DAT"));
    for (const Case& c : cases) {
        // Maximized, the article window is active before its options are
        // read: the menu bar must show them all the same.
        writeIni("[Tabrix]\nRememberWinPos=1\n[WinPos]\nDatabase0=" + path("a.DAT") +
                 "\nWindow0=0 0 32767 32767\nWindowOrder=0\nWinOptions0=" + c.options + "\n");
        ASSERT_TRUE(start());
        ASSERT_NE(article(0), nullptr);
        EXPECT_EQ(article(0)->state().viewKeywords, c.keywords) << c.options;
        EXPECT_EQ(article(0)->state().sort, c.sort) << c.options;
        EXPECT_EQ(
            frame()->menuAction(resources::kMenuArticle, resources::kCmdViewKeywords)->isChecked(),
            c.keywords)
            << c.options;
        for (int s = 0; s < store::kArticleSorts; ++s)
            EXPECT_EQ(frame()
                          ->menuAction(resources::kMenuArticle, resources::kCmdArticlesByName + s)
                          ->isChecked(),
                      s == static_cast<int>(c.sort))
                << c.options << " " << s;
        frame()->command(resources::kCmdExit);
        shell::ShutdownTabrix();
    }
}

TEST_F(ShellTest, DialogPositionsOffTheScreenAreBroughtBackOntoIt) {
    // The positions are built from the actual screen size so that they lie outside it on whatever
    // platform the test runs. On a screen 800 wide, x would be 900.
    const QSize screen = QGuiApplication::primaryScreen()->size();
    writeIni("[Tabrix]\nRememberWinPos=1\n[WinPos]\nArtEditDlgLoc=100 " +
             std::to_string(screen.width() + 100) +
             "\nArtSearchDlgLoc=" + std::to_string(screen.height() + 100) + " 40\n");
    ASSERT_TRUE(start());
    const shell::Settings& settings = shell::AppSettings();
    // Dialog entries hold y before x. Each coordinate is judged by itself: the x beyond the screen
    // becomes 0 and the good y of 100 stays.
    EXPECT_EQ(settings.artEditX, 0);  // right of the screen
    EXPECT_EQ(settings.artEditY, 100);
    EXPECT_EQ(settings.artSearchX, 40);
    EXPECT_EQ(settings.artSearchY, 0);  // below the screen
    frame()->command(108);
    // The corrected position is written at exit, so the one off the screen is gone from the ini as
    // well.
    EXPECT_EQ(iniValue("WinPos", "ArtEditDlgLoc"), "100 0");
    EXPECT_EQ(iniValue("WinPos", "ArtSearchDlgLoc"), "0 40");
}

// CacheSizeMB sets the handler's node cache, in MiB from 1 to 4096; without
// it the cache has its default size.
TEST_F(ShellTest, TheCacheSizeComesFromTheIni) {
    const struct {
        const char* ini;
        std::size_t mib;
    } cases[] = {
        {"", 16}, {"CacheSizeMB=48\n", 48}, {"CacheSizeMB=0\n", 1}, {"CacheSizeMB=100000\n", 4096}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        writeIni(std::string("[Tabrix]\n") + c.ini);
        ASSERT_TRUE(start());
        EXPECT_EQ(tabrixdb::NodeCacheSize(), c.mib << 20);
        stop();
    }
}

// A new user (no TABRIX.INI) has the workspace remembered: the catalogues
// open at the last exit come back with their windows where they were, and
// the first start puts the frame at its default place and size.
TEST_F(ShellTest, ANewUsersWorkspaceIsRemembered) {
    ASSERT_TRUE(start());
    EXPECT_EQ(shell::AppSettings().prefs.rememberWinPos, 1);
    EXPECT_GE(frame()->width(), 400) << "not the 20 x 20 of a rectangle that is missing";
    openNew(path("a"));
    ArticleWindow* a = article(0);
    a->subWindow()->setGeometry(10, 20, 300, 200);
    stop();
    ASSERT_TRUE(start());
    ASSERT_NE(article(0), nullptr) << "the catalogue is open again";
    EXPECT_EQ(catalogue(0)->path(), path("a.DAT"));
    EXPECT_EQ(article(0)->subWindow()->geometry(), QRect(10, 20, 300, 200));
}

// Opening another catalogue places only its own windows: cascaded after the
// windows that stand there, or tiled; the others stay where the user put
// them.
TEST_F(ShellTest, AnotherCatalogueOpensWithoutMovingTheOthers) {
    for (const char* placement : {"0", "1"}) {
        SCOPED_TRACE(placement);
        writeIni(std::string("[Tabrix]\nRememberWinPos=0\nWindowPlacement=") + placement +
                 "\n[WinPos]\nWindowMain=0 0 700 900\n");
        ASSERT_TRUE(start());
        openNew(path("first"));
        std::vector<QRect> put;
        int offset = 0;
        for (shell::CatalogueWindow* w : catalogue(0)->windows()) {
            w->subWindow()->setGeometry(40 + offset, 30 + offset, 250, 180);
            put.push_back(w->subWindow()->geometry());
            offset += 17;
        }
        openNew(path("second"));
        std::vector<QRect> now;
        for (shell::CatalogueWindow* w : catalogue(0)->windows())
            now.push_back(w->subWindow()->geometry());
        EXPECT_EQ(now, put);
        const QRect space(QPoint(0, 0), frame()->mdiArea()->viewport()->size());
        std::vector<QRect> added;
        for (shell::CatalogueWindow* w : catalogue(1)->windows()) {
            const QRect r = w->subWindow()->geometry();
            EXPECT_TRUE(space.contains(r)) << w->windowTitle().toStdString();
            EXPECT_EQ(std::count(added.begin(), added.end(), r), 0) << "each at a place of its own";
            added.push_back(r);
        }
        stop();
    }
}

TEST_F(ShellTest, WithoutRememberWinPosNothingIsReopened) {
    makeCatalogue(path("a.DAT"));
    // Database0 names a catalogue that exists, so RememberWinPos=0 is the one thing that keeps it
    // closed.
    writeIni("[Tabrix]\nRememberWinPos=0\nWindowPlacement=1\n[WinPos]\nDatabase0=" + path("a.DAT") +
             "\n");
    ASSERT_TRUE(start());
    EXPECT_TRUE(windows().empty());
    // A catalogue opened now is tiled: its three windows share the workspace.
    openNew(path("b"));
    const QSize space = frame()->mdiArea()->viewport()->size();
    int area = 0;
    for (shell::CatalogueWindow* w : windows()) {
        area += w->subWindow()->width() * w->subWindow()->height();
    }
    // A tenth is allowed for what tiling does not cover. In a workspace of 800 x 600 the three
    // windows must add up to at least 432000 of 480000 pixels.
    EXPECT_GE(area, space.width() * space.height() * 9 / 10);
}

TEST_F(ShellTest, RememberedCatalogueThatIsGoneAsksWhetherToCreateIt) {
    makeCatalogue(path("b.DAT"));
    writeIni("[Tabrix]\nRememberWinPos=1\n[WinPos]\nWindowMain=0 0 600 800\nDatabase0=" +
             path("gone.DAT") + "\nDatabase1=" + path("b.DAT") + "\nWindow3=30 40 230 340\n");
    // The question comes up while start() is running, so the answer has to be queued before it.
    boxes().queueAnswer(platform::Answer::Cancel);
    ASSERT_TRUE(start());
    ASSERT_EQ(boxes().shown().size(), 1u);
    EXPECT_EQ(boxes().shown()[0].text, "File " + path("gone.DAT") + " does not exist. Create it?");
    EXPECT_EQ(boxes().shown()[0].buttons, platform::Buttons::OkCancel);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("gone.DAT"))));
    // b takes slot 0 but is placed from the entries of index 1.
    ASSERT_NE(article(0), nullptr);
    EXPECT_EQ(article(0)->catalogue().path(), path("b.DAT"));
    // Index 1 has its article window at 1 x 3 = 3. Window3=30 40 230 340 gives left 40, top 30,
    // width 340 - 40 = 300 and height 230 - 30 = 200.
    EXPECT_EQ(article(0)->subWindow()->geometry(), QRect(40, 30, 300, 200));
}

}  // namespace
