// The workspace as a user finds it: titles that tell catalogues apart, the
// child windows' system menu and Ctrl+F4, minimized windows that stay in
// view, windows wholly on the screen, and a second start handing over its
// catalogues.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <cstdlib>

#include "ShellFixture.h"
#include "shell/Database.h"
#include "shell/Dialogs.h"
#include "shell/Help.h"

namespace {

QStringList MenuTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

TEST_F(ShellTest, TitlesShowAsMuchOfThePathAsTellsTheCataloguesApart) {
    QDir(QString::fromStdString(path(""))).mkpath(QStringLiteral("old/lists"));
    QDir(QString::fromStdString(path(""))).mkpath(QStringLiteral("new/lists"));
    makeCatalogue(path("old/lists/SMALL.DAT"));
    makeCatalogue(path("new/lists/SMALL.DAT"));
    ASSERT_TRUE(start({path("old/lists/SMALL.DAT")}));
    EXPECT_EQ(article(0)->windowTitle(), QStringLiteral("/.../SMALL - Articles"));
    shell::OpenDatabase(false, path("new/lists/SMALL.DAT"), -1);
    ASSERT_NE(article(1), nullptr);
    EXPECT_EQ(article(0)->windowTitle(), QStringLiteral("/.../old/lists/SMALL - Articles"));
    EXPECT_EQ(article(1)->windowTitle(), QStringLiteral("/.../new/lists/SMALL - Articles"));
    EXPECT_EQ(KeywordOf(article(1))->windowTitle(),
              QStringLiteral("/.../new/lists/SMALL - Keywords"));
    // With one of them closed the other needs no folders again.
    frame()->mdiArea()->setActiveSubWindow(article(0)->subWindow());
    frame()->command(102);
    EXPECT_EQ(article(1)->windowTitle(), QStringLiteral("/.../SMALL - Articles"));
}

TEST_F(ShellTest, ControlFFourClosesTheActiveCatalogueAndTheSystemMenuIsAnMdiChilds) {
    ASSERT_TRUE(start());
    openNew(path("a"));
    openNew(path("b"));
    QMenu* system = article(1)->subWindow()->systemMenu();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(
        MenuTexts(system),
        (QStringList{QStringLiteral("&Restore"), QStringLiteral("&Move"), QStringLiteral("&Size"),
                     QStringLiteral("Mi&nimize"), QStringLiteral("Ma&ximize"), QStringLiteral("-"),
                     QStringLiteral("&Close\tCtrl+F4"), QStringLiteral("-"),
                     QStringLiteral("Nex&t\tCtrl+F6")}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
    ASSERT_TRUE(WaitUntil([] { return shell::App().catalogue(1) == nullptr; }));
    EXPECT_NE(shell::App().catalogue(0), nullptr) << "only the active catalogue closes";
    EXPECT_EQ(windows().size(), 3u);
}

TEST_F(ShellTest, MinimizedWindowsStayVisibleAlongTheBottom) {
    ASSERT_TRUE(start());
    openNew(path("a"));
    QMdiArea* area = frame()->mdiArea();
    ListWindow* keywords = KeywordOf(article(0));
    keywords->subWindow()->showMinimized();
    // Another window is activated and covers the whole workspace.
    article(0)->subWindow()->setGeometry(QRect(QPoint(0, 0), area->viewport()->size()));
    area->setActiveSubWindow(article(0)->subWindow());
    // The icon stays at the bottom, above the window that covers it.
    auto iconOnTop = [&] {
        const QWidget* at = area->viewport()->childAt(keywords->subWindow()->geometry().center());
        return at && (at == keywords->subWindow() || keywords->subWindow()->isAncestorOf(at));
    };
    ASSERT_TRUE(WaitUntil(iconOnTop));
    EXPECT_EQ(keywords->subWindow()->geometry().bottom() + 1, area->viewport()->height());
    // A workspace that changes its size takes its icons along.
    frame()->resize(frame()->width() - 40, frame()->height() - 60);
    EXPECT_TRUE(WaitUntil([&] {
        return keywords->subWindow()->geometry().bottom() + 1 == area->viewport()->height();
    }));
}

// Rectangles from a larger screen are brought wholly onto this one: the
// frame onto the screen, the catalogue windows into the workspace.
TEST_F(ShellTest, WindowsOpenWhollyOnTheScreen) {
    makeCatalogue(path("a.DAT"));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    writeIni("[Tabrix]\nRememberWinPos=1\n[WinPos]\nWindowMain=10 20 2400 3600\nDatabase0=" +
             path("a.DAT") + "\nWindow0=100 " + std::to_string(screen.width() - 60) + " 1500 " +
             std::to_string(screen.width() + 1500) + "\n");
    ASSERT_TRUE(start());
    EXPECT_TRUE(WaitUntil([&] { return screen.contains(frame()->frameGeometry()); }));
    ASSERT_NE(article(0), nullptr);
    const QRect workspace(QPoint(0, 0), frame()->mdiArea()->viewport()->size());
    EXPECT_TRUE(workspace.contains(article(0)->subWindow()->geometry()))
        << article(0)->subWindow()->geometry().x() << " " << article(0)->subWindow()->width();
    // A dialog too large for the screen is shrunk onto it as well.
    QDialog big;
    big.resize(screen.width() + 300, screen.height() + 200);
    shell::CenterOverFrame(&big);
    EXPECT_TRUE(screen.contains(big.frameGeometry()));
}

// A second start hands the first copy the catalogues of its command line,
// relative names made absolute in the second copy's folder, and ends with 0.
TEST_F(ShellTest, ASecondStartOpensItsCataloguesInTheFirstCopy) {
    QDir(QString::fromStdString(path(""))).mkdir(QStringLiteral("elsewhere"));
    makeCatalogue(path("elsewhere/OTHER.DAT"), 2);
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    ::setenv("XDG_RUNTIME_DIR", path("").c_str(), 1);
    app_ = std::make_unique<shell::Application>();
    shell::StartOptions options;
    options.singleInstance = true;
    options.moduleDir = path("no-modules");
    started_ = shell::StartTabrix(options);
    ASSERT_TRUE(started_);

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(path("")));
    second.setProcessEnvironment(env);
    second.setWorkingDirectory(QString::fromStdString(path("elsewhere")));
    second.start(QStringLiteral(TABRIX_EXECUTABLE), {QStringLiteral("OTHER")});
    ASSERT_TRUE(second.waitForStarted());
    ASSERT_TRUE(WaitUntil([&] { return second.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_TRUE(WaitUntil([&] { return catalogue(0) != nullptr; }, 10000));
    EXPECT_EQ(catalogue(0)->path(), path("elsewhere/OTHER.DAT"));
    EXPECT_TRUE(boxes().shown().empty());
    stop();
    if (runtime.isEmpty())
        ::unsetenv("XDG_RUNTIME_DIR");
    else
        ::setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
}

// The status bar: the active catalogue's counts, the number selected,
// "Result: n of N", and a long task's progress while it runs.
TEST_F(ShellTest, TheStatusBarShowsCountsSelectionResultAndProgress) {
    makeCatalogue(path("big.DAT"), 2500);
    ASSERT_TRUE(start({path("big.DAT")}));
    EXPECT_EQ(frame()->statusCounts(),
              QStringLiteral("Articles: 2,500   Keywords: 1   Locations: 1"));
    EXPECT_EQ(frame()->statusSelection(), QString());

    // A spy between the logic and the frame sees what the bar shows meanwhile.
    struct Spy : shell::TaskProgress {
        shell::TaskProgress* bar = nullptr;
        shell::FrameWindow* frame = nullptr;
        QStringList seen;
        int lastPercent = -1;
        void begin(const std::string& what, std::uint64_t total) override {
            bar->begin(what, total);
            seen << frame->statusTask();
        }
        void step(std::uint64_t done) override {
            bar->step(done);
            lastPercent = frame->statusTaskPercent();
        }
        void end() override { bar->end(); }
    } spy;
    spy.frame = frame();
    spy.bar = shell::SetProgress(&spy);
    frame()->command(115);  // Select All
    shell::SetProgress(spy.bar);
    EXPECT_EQ(spy.seen, QStringList{QStringLiteral("Selecting")});
    EXPECT_EQ(spy.lastPercent, 100);
    EXPECT_EQ(frame()->statusTask(), QString()) << "gone when the task ends";
    EXPECT_EQ(frame()->statusSelection(), QStringLiteral("2,500 selected"));

    ArticleWindow* a = article(0);
    int n = 0;
    for (std::uint32_t p : a->state().selection)
        if (n++ < 40)
            a->state().results.add(p);
    frame()->updateMenus();
    EXPECT_EQ(frame()->statusSelection(), QStringLiteral("Result: 40 of 2,500  2,500 selected"));
    a->state().results.clear();
    frame()->command(102);
    EXPECT_EQ(frame()->statusCounts(), QStringLiteral("No catalogue open"));
}

// File lists the last catalogues opened, the most recent first, and opens
// them again; the list is kept in TABRIX.INI. Ctrl+N, Ctrl+O and Ctrl+Q are
// New, Open and Exit.
TEST_F(ShellTest, RecentCataloguesAndTheStandardShortcuts) {
    for (const char* name : {"a.DAT", "b.DAT", "c&d.DAT"}) makeCatalogue(path(name));
    ASSERT_TRUE(start({path("a.DAT"), path("b.DAT"), path("c&d.DAT")}));
    frame()->command(163);  // Close All
    std::vector<QAction*> recent = frame()->recentFileActions();
    ASSERT_EQ(recent.size(), 3u);
    EXPECT_EQ(recent[0]->text(), QStringLiteral("&1 ") + QString::fromStdString(path("c&&d.DAT")));
    EXPECT_EQ(recent[2]->toolTip(), QString::fromStdString(path("a.DAT")));
    EXPECT_EQ(iniValue("Recent", "File1"), path("c&d.DAT"));
    // They stand above Exit in the File menu.
    QMenu* file = frame()->popup(frame()->currentMenu(), 0);
    const QList<QAction*> items = file->actions();
    EXPECT_LT(items.indexOf(recent[2]),
              items.indexOf(frame()->menuAction(frame()->currentMenu(), 108)));

    shell::SetHelpMode(true);
    recent[2]->trigger();
    EXPECT_EQ(shell::HelpLog().back().context, 501) << "help mode: Open's topic";
    EXPECT_TRUE(windows().empty());
    recent[2]->trigger();
    ASSERT_NE(catalogue(0), nullptr);
    EXPECT_EQ(catalogue(0)->path(), path("a.DAT"));
    EXPECT_EQ(frame()->recentFileActions()[0]->toolTip(), QString::fromStdString(path("a.DAT")));

    // The next start has the list; at most eight are kept.
    stop();
    ASSERT_TRUE(start());
    EXPECT_EQ(frame()->recentFileActions().size(), 3u);
    for (int i = 0; i < 9; ++i) {
        const std::string name = path("n" + std::to_string(i) + ".DAT");
        makeCatalogue(name);
        shell::OpenDatabase(false, name, -1);
        frame()->command(102);
    }
    EXPECT_EQ(frame()->recentFileActions().size(), 8u);
    EXPECT_EQ(iniValue("Recent", "File8"), path("n1.DAT"));

    int asked = 0;
    shell::OnNextDialog([&](QDialog* d) {
        ++asked;
        d->reject();
    });
    QTest::keyClick(frame(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(asked, 1) << "Ctrl+O asks for a catalogue";
    frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame()));
    QTest::keyClick(frame(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(frame()->closedForGood()) << "Ctrl+Q ends the program";
}

}  // namespace
