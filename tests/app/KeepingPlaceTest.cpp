// The windows keep their place through the changes of the undo history: an
// article stored in the editor, Undo and Redo, a keyword renamed. The stored
// article is shown selected; a search result keeps what still matches and
// the status bar says what left it.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <cstdio>

#include "ShellFixture.h"
#include "resources/CommandIds.h"
#include "shell/Dialogs.h"

namespace {

using namespace resources;

class KeepingPlaceTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        MakeCatalogueFile(path("mags.DAT"), [](store::Catalogue& c) {
            store::Transaction group(c, "KeepingPlaceTest");
            for (int n = 1; n <= 60; ++n) {
                store::ArticleRecord a;
                char text[32];
                std::snprintf(text, sizeof text, "Article %02d", n);
                store::SetText(a.name, text);
                store::SetText(a.location, "Byte");
                std::snprintf(text, sizeof text, "Keyword %02d", n);
                store::SetText(a.keywords[0], text);
                store::SetText(a.keywords[1], n % 2 ? "Odd" : "Even");
                ASSERT_NE(c.addArticle(a).value, 0u);
            }
            ASSERT_TRUE(group.commit().ok());
        });
        ASSERT_TRUE(start({path("mags.DAT")}));
        articles_ = article(0);
        keywords_ = KeywordOf(articles_);
        articles_->state().viewLocations = articles_->state().viewKeywords =
            articles_->state().viewDescriptions = false;
        for (shell::CatalogueWindow* w : {static_cast<shell::CatalogueWindow*>(articles_),
                                          static_cast<shell::CatalogueWindow*>(keywords_)}) {
            w->subWindow()->resize(500, 12 * w->lineHeight());
            w->clientArea()->grab();  // painted: the view is laid out
            w->dispatchScroll(shell::ScrollBar::Vertical, shell::ScrollCode::PageDown, 0);
            w->dispatchScroll(shell::ScrollBar::Vertical, shell::ScrollCode::PageDown, 0);
        }
        frame()->mdiArea()->setActiveSubWindow(articles_->subWindow());
    }

    // The name of an article or keyword at a position, "" when none.
    std::string articleName(store::RecPos p) {
        store::ArticleRecord a;
        return p != 0 && catalogue(0)->files().read(p, a).ok() ? std::string(store::TextOf(a.name))
                                                               : std::string();
    }
    std::string keywordName(std::uint32_t p) {
        store::KeywordRecord k;
        return p != 0 && catalogue(0)->files().read(p, k).ok() ? std::string(store::TextOf(k.name))
                                                               : std::string();
    }

    // Opens the editor on the selected article, lets `fill` change it, OK.
    void edit(const std::function<void(QDialog*)>& fill) {
        frame()->command(kCmdEditArticle);
        auto* d = qobject_cast<QDialog*>(shell::App().modeless(shell::ModelessKind::Editor));
        ASSERT_NE(d, nullptr);
        fill(d);
        Child<QPushButton>(d, "okButton")->click();
        EXPECT_EQ(shell::App().modeless(shell::ModelessKind::Editor), nullptr);
    }

    ArticleWindow* articles_ = nullptr;
    ListWindow* keywords_ = nullptr;
};

TEST_F(KeepingPlaceTest, StoringUndoRedoAndARenameKeepEveryWindowInPlace) {
    const std::string articleTop = articleName(articles_->state().topRecord);
    const std::string keywordTop = keywordName(keywords_->state().topRecord);
    ASSERT_NE(articleTop, "Article 01");
    ASSERT_NE(keywordTop, "Even");

    // An article in view, changed in the editor: it stays selected, the
    // others stay where they were.
    articles_->state().selection.add(articles_->state().topRecord);
    edit([](QDialog* d) {
        Child<QPlainTextEdit>(d, "descriptionEdit")->setPlainText(QStringLiteral("Changed"));
    });
    EXPECT_EQ(articleName(articles_->state().topRecord), articleTop);
    EXPECT_EQ(articleName(articles_->state().selection.front()), articleTop);
    EXPECT_EQ(articleName(articles_->state().cursorRecord), articleTop);
    EXPECT_EQ(keywordName(keywords_->state().topRecord), keywordTop);

    for (int command : {kCmdUndo, kCmdRedo, kCmdUndo}) {
        SCOPED_TRACE(command);
        frame()->command(command);
        EXPECT_EQ(articleName(articles_->state().topRecord), articleTop);
        EXPECT_EQ(articleName(articles_->state().selection.front()), articleTop);
        EXPECT_EQ(keywordName(keywords_->state().topRecord), keywordTop);
    }

    // A keyword below the top renamed into a name that sorts just after the
    // top: it is selected under its new name, and neither window has moved.
    frame()->mdiArea()->setActiveSubWindow(keywords_->subWindow());
    lists::StoreKeywordCatalogue rows(catalogue(0)->files());
    const std::uint32_t renamed =
        ListRecordAtY(keywords_->state(), rows, *keywords_, 3 * keywords_->lineHeight());
    keywords_->state().selection.clear();
    keywords_->state().selection.add(renamed);
    const std::string oldName = keywordName(renamed);
    shell::OnNextDialog([](QDialog* d) {
        Child<QLineEdit>(d, "nameEdit")->setText(QStringLiteral("Keyword 16b"));
        Child<QPushButton>(d, "okButton")->click();
    });
    frame()->command(kCmdRenameKeyword);
    EXPECT_EQ(keywordName(keywords_->state().topRecord), keywordTop);
    ASSERT_EQ(keywords_->state().selection.size(), 1u);
    EXPECT_EQ(keywordName(keywords_->state().selection.front()), "Keyword 16b");
    EXPECT_EQ(keywordName(keywords_->state().cursorRecord), "Keyword 16b");
    EXPECT_EQ(articleName(articles_->state().topRecord), articleTop);
    frame()->command(kCmdUndo);
    EXPECT_EQ(keywordName(keywords_->state().topRecord), keywordTop);
    EXPECT_TRUE(keywords_->state().selection.empty()) << oldName << " came back unselected";
    EXPECT_EQ(frame()->statusSelection(), QString());
}

TEST_F(KeepingPlaceTest, AResultKeepsWhatStillMatchesAndTheStatusBarSaysWhatLeft) {
    // A result: the odd articles.
    articles_->state().searchKeywords[0] = "Odd";
    store::SearchCriteria criteria;
    criteria.keywords[0] = "Odd";
    articles_->state().results.clear();
    ASSERT_TRUE(catalogue(0)
                    ->files()
                    .findMatchingArticles(criteria, articles_->state().results)
                    .status.ok());
    articles_->state().reset();
    ASSERT_EQ(articles_->state().results.size(), 30u);
    articles_->clientArea()->grab();

    // The third odd article gets the other keyword: it leaves the result, and
    // the status bar says so.
    std::vector<store::RecPos> results(articles_->state().results.begin(),
                                       articles_->state().results.end());
    articles_->state().selection.add(results[2]);
    edit([](QDialog* d) {
        auto* list = Child<QListWidget>(d, "keywordList");
        list->setCurrentItem(list->findItems(QStringLiteral("Odd"), Qt::MatchExactly).value(0));
        Child<QPushButton>(d, "removeButton")->click();
        Child<QLineEdit>(d, "keywordEdit")->setText(QStringLiteral("Even"));
        Child<QPushButton>(d, "addButton")->click();
    });
    EXPECT_EQ(articles_->state().results.size(), 29u);
    EXPECT_EQ(frame()->statusNote().toStdString(),
              "'Article 05' is stored; it does not match the search, so the result does not "
              "show it (Search > Display All shows every article).");
    // Undone, the article matches again and comes back into the result.
    frame()->command(kCmdUndo);
    EXPECT_EQ(articles_->state().results.size(), 30u);
    EXPECT_EQ(frame()->statusSelection(), QStringLiteral("Result: 30 of 60  1 selected"));
}

}  // namespace
