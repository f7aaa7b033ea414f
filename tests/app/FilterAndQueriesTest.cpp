// The filter box, the search dialog's query field and saved searches in the
// real frame: typing filters the window and Esc gives everything back, a
// wrong query says where in the dialog, and a saved search is on the Search
// menu, runs again and can be deleted.
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "ShellFixture.h"
#include "resources/CommandIds.h"
#include "resources/Menus.h"
#include "shell/Application.h"

namespace {

using namespace resources;
using shell::App;
using shell::ModelessKind;
using support::Article;

class FilterAndQueriesTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        file_ = path("MAGS.DAT");
        MakeCatalogueFile(file_,
                          {Article("Balanced trees", "Byte", {.year = 91}, {"Trees", "Algorithms"}),
                           Article("Caf\xE9 society", "Byte", {.year = 90}, {"Essays"}),
                           Article("Hash tables", "Byte", {.year = 91}, {"Hashing"}),
                           Article("Quick sort", "PC World", {.year = 90}, {"Sorting"}),
                           Article("Sorting notes", "PC World", {.year = 91}, {"Sorting"})});
        ASSERT_TRUE(start({file_}));
        a_ = article(0);
        ASSERT_NE(a_, nullptr);
        a_->setFilterDelay(0);
        frame()->mdiArea()->setActiveSubWindow(a_->subWindow());
        QApplication::processEvents();
    }

    // The names the window shows, in its order.
    std::vector<std::string> shown() {
        a_->clientArea()->grab();
        std::vector<std::string> out;
        for (const shell::AccessibleRow& row : a_->accessibleRows())
            out.push_back(row.text.section(QLatin1Char(','), 0, 0).toStdString());
        return out;
    }
    void typeInto(QWidget* w, const QString& text) {
        QTest::keyClicks(w, text);
        QApplication::processEvents();
    }
    // Answers the next modal input dialog with `text` (or its item) and OK.
    void answerInput(const QString& text) {
        QTimer::singleShot(0, [text] {
            auto* input = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(input, nullptr);
            input->setTextValue(text);  // the text typed, or the item chosen
            input->accept();
        });
    }
    QDialog* openSearch(int command) {
        frame()->command(command);
        auto* d = qobject_cast<QDialog*>(App().modeless(ModelessKind::Search));
        EXPECT_NE(d, nullptr);
        return d;
    }
    QAction* savedAction(int i) const {
        return frame()->findChild<QAction*>(
            QStringLiteral("action%1").arg(kCmdSavedSearchFirst + i));
    }

    std::string file_;
    ArticleWindow* a_ = nullptr;
};

const std::vector<std::string> kAll = {"Balanced trees", "Caf\xC3\xA9 society", "Hash tables",
                                       "Quick sort", "Sorting notes"};

TEST_F(FilterAndQueriesTest, TypingFiltersTheWindowAndEscGivesEverythingBack) {
    ASSERT_EQ(shown(), kAll);
    QLineEdit* box = a_->filterBox();
    frame()->command(kCmdFilter);
    EXPECT_TRUE(box->hasFocus());

    typeInto(box, QStringLiteral("SORT"));
    EXPECT_EQ(shown(), (std::vector<std::string>{"Quick sort", "Sorting notes"}));
    EXPECT_EQ(frame()->statusSelection(), QStringLiteral("Filter: 2 of 5"));
    // Select All and Copy from the box copy what it shows; with text
    // selected in the box, Copy copies that text.
    frame()->command(kCmdSelectAll);
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("Quick sort\r\nSorting notes\r\n"));
    box->selectAll();
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("SORT"));
    box->end(false);
    typeInto(box, QStringLiteral(" not"));
    EXPECT_EQ(shown(), std::vector<std::string>{"Sorting notes"});
    box->clear();
    typeInto(box, QStringLiteral("cafe"));
    EXPECT_EQ(shown(), std::vector<std::string>{"Caf\xC3\xA9 society"});
    typeInto(box, QStringLiteral("x"));
    EXPECT_EQ(shown(), std::vector<std::string>{});
    EXPECT_EQ(frame()->statusSelection(), QStringLiteral("Filter: 0 of 5"));

    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(box->text(), QString());
    EXPECT_FALSE(box->hasFocus());
    EXPECT_EQ(shown(), kAll);
    EXPECT_EQ(frame()->statusSelection(), QString());

    // Within a search result, and given back when the box empties.
    QDialog* s = openSearch(kCmdSearchNew);
    ASSERT_NE(s, nullptr);
    Child<QLineEdit>(s, "queryEdit")->setText(QStringLiteral("year:91"));
    Child<QPushButton>(s, "okButton")->click();
    // The dialog goes once its events have run; the offscreen platform then
    // leaves no window active, where a window manager gives the frame the
    // activation back (as it does under openbox): so does the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    frame()->activateWindow();
    QApplication::processEvents();
    EXPECT_EQ(shown(),
              (std::vector<std::string>{"Balanced trees", "Hash tables", "Sorting notes"}));
    typeInto(box, QStringLiteral("t"));
    EXPECT_EQ(shown(), (std::vector<std::string>{"Balanced trees", "Hash tables"}));
    EXPECT_EQ(frame()->statusSelection(), QStringLiteral("Filter: 2 of 3"));
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(shown(),
              (std::vector<std::string>{"Balanced trees", "Hash tables", "Sorting notes"}));
    EXPECT_EQ(frame()->statusSelection(), QStringLiteral("Result: 3 of 5"));

    // In the window's order: by date, what the box finds comes by date too.
    frame()->command(kCmdDisplayAll);
    frame()->command(kCmdArticlesByDate);
    typeInto(box, QStringLiteral("byte"));
    EXPECT_EQ(shown(),
              (std::vector<std::string>{"Caf\xC3\xA9 society", "Balanced trees", "Hash tables"}));
    frame()->command(kCmdArticlesByName);
    EXPECT_EQ(shown(),
              (std::vector<std::string>{"Balanced trees", "Caf\xC3\xA9 society", "Hash tables"}));
}

TEST_F(FilterAndQueriesTest, AWrongQueryStaysInTheDialogWithTheCaretWhereItIsWrong) {
    QDialog* s = openSearch(kCmdSearchNew);
    ASSERT_NE(s, nullptr);
    QLineEdit* query = Child<QLineEdit>(s, "queryEdit");
    query->setText(QStringLiteral("sort* AND (kw:"));
    EXPECT_FALSE(Child<QWidget>(s, "locationEdit")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(s, "okButton")->isEnabled());
    Child<QPushButton>(s, "okButton")->click();
    EXPECT_EQ(App().modeless(ModelessKind::Search), s);
    EXPECT_EQ(Child<QLabel>(s, "messageLabel")->text(),
              QStringLiteral("At column 15: expected a word or a \"phrase\" right after kw:"));
    EXPECT_EQ(query->text(), QStringLiteral("sort* AND (kw:"));
    EXPECT_EQ(query->cursorPosition(), 14);  // where the word is missing
    EXPECT_EQ(shown(), kAll);

    query->setText(QStringLiteral("sort* AND (kw:sorting OR loc:byte)"));
    Child<QPushButton>(s, "okButton")->click();
    EXPECT_EQ(App().modeless(ModelessKind::Search), nullptr);
    EXPECT_EQ(shown(), (std::vector<std::string>{"Quick sort", "Sorting notes"}));
    // Narrow shows the query again.
    s = openSearch(kCmdSearchNarrow);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Child<QLineEdit>(s, "queryEdit")->text(),
              QStringLiteral("sort* AND (kw:sorting OR loc:byte)"));
    s->close();
}

TEST_F(FilterAndQueriesTest, ASavedSearchIsOnTheSearchMenuRunsAgainAndIsDeleted) {
    EXPECT_FALSE(a_->menuItemEnabled(kCmdSaveSearch));  // nothing searched yet
    EXPECT_FALSE(a_->menuItemEnabled(kCmdDeleteSavedSearch));
    QDialog* s = openSearch(kCmdSearchNew);
    ASSERT_NE(s, nullptr);
    Child<QLineEdit>(s, "queryEdit")->setText(QStringLiteral("loc:byte year:91"));
    Child<QPushButton>(s, "okButton")->click();
    const std::vector<std::string> found = {"Balanced trees", "Hash tables"};
    ASSERT_EQ(shown(), found);
    EXPECT_TRUE(a_->menuItemEnabled(kCmdSaveSearch));

    answerInput(QStringLiteral("Byte & 91"));
    frame()->command(kCmdSaveSearch);
    QAction* entry = savedAction(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), QStringLiteral("&1 Byte && 91"));
    EXPECT_EQ(iniValue("Saved Searches 1", "Byte & 91"), "query:loc:byte year:91");
    EXPECT_TRUE(a_->menuItemEnabled(kCmdDeleteSavedSearch));
    // On the Search menu, above Display All.
    QMenu* search = frame()->popup(kMenuArticle, 2);
    ASSERT_NE(search, nullptr);
    const QList<QAction*> items = search->actions();
    const auto at = [&items](const QAction* a) { return items.indexOf(const_cast<QAction*>(a)); };
    EXPECT_LT(at(entry), at(frame()->menuAction(kMenuArticle, kCmdDisplayAll)));

    frame()->command(kCmdDisplayAll);
    ASSERT_EQ(shown(), kAll);
    entry->trigger();
    EXPECT_EQ(shown(), found);

    answerInput(QStringLiteral("Byte & 91"));
    frame()->command(kCmdDeleteSavedSearch);
    EXPECT_EQ(savedAction(0), nullptr);
    EXPECT_EQ(iniValue("Saved Searches 1", "Byte & 91"), "<missing>");
}

}  // namespace
