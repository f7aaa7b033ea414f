// The finder over a real catalogue: made on first use, then following every
// change made through the catalogue and its undo history without being made
// again, and made again when a transaction that held changes is undone.
#include "query/Finder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestCatalogue.h"
#include "store/History.h"

namespace query {
namespace {

using store::RecPos;
using store_test::Article;
using store_test::Issue;

// What a finder made now from the catalogue finds: the yardstick for one
// that has followed the changes.
std::vector<RecPos> Fresh(store::Catalogue& catalogue, const std::string& query) {
    Finder fresh(catalogue);
    const Parsed p = Query::Parse(query);
    EXPECT_TRUE(p.ok()) << query;
    return fresh.find(*p.query).value.inNameOrder();
}

class FinderTest : public store_test::StoreTest {
  protected:
    std::vector<RecPos> Find(Finder& finder, const std::string& query) {
        const Parsed p = Query::Parse(query);
        EXPECT_TRUE(p.ok()) << query;
        const store::Result<Matches> found = finder.find(*p.query);
        EXPECT_TRUE(found.status.ok());
        return found.value.inNameOrder();
    }
    // The finder finds what a fresh one finds, for queries that touch every
    // field.
    void ExpectFollows(Finder& finder) {
        for (const char* q : {"tex", "kw:hyph*", "\"line breaking\"", "loc:tugboat", "year:1987..",
                              "NOT resume", "*x*", "desc:\"new ways\"", "page:..100"}) {
            EXPECT_EQ(Find(finder, q), Fresh(*cat_, q)) << q;
        }
    }
};

TEST_F(FinderTest, MadeOnFirstUseAndFindsInNameOrderWithoutCaseOrAccents) {
    const std::vector<RecPos> at = AddAll({
        Article("Typesetting with TeX", "TUGboat", {5, 0, 87, 8, 2}, {"TeX", "Hyphenation"},
                "New ways of line breaking"),
        Article("Line Breaking", "Software Practice", {11, 0, 81, 11, 11}, {"Algorithms"},
                "The R\xC9SUM\xC9 of a long story"),
        Article("Another TEXTURE", "TUGboat", {0, 0, 124, 1, 1}, {}, ""),
    });
    Finder finder(*cat_);
    EXPECT_FALSE(finder.ready());
    EXPECT_EQ(Find(finder, "tex"), (std::vector<RecPos>{at[2], at[0]}));
    EXPECT_TRUE(finder.ready());
    EXPECT_EQ(finder.builds(), 1u);
    EXPECT_EQ(Find(finder, "resume"), (std::vector<RecPos>{at[1]}));
    EXPECT_EQ(Find(finder, "\"line breaking\""), (std::vector<RecPos>{at[1], at[0]}));
    EXPECT_EQ(Find(finder, "name:\"line breaking\""), (std::vector<RecPos>{at[1]}));
    EXPECT_EQ(Find(finder, "year:2000.. OR kw:hyph*tion"), (std::vector<RecPos>{at[2], at[0]}));
    const store::Result<Matches> filtered = finder.filter("tug TE");
    EXPECT_EQ(filtered.value.inNameOrder(), (std::vector<RecPos>{at[2], at[0]}));
    EXPECT_TRUE(filtered.value.contains(at[0]));
    EXPECT_FALSE(filtered.value.contains(at[1]));
    EXPECT_EQ(finder.builds(), 1u);
    EXPECT_EQ(finder.lastBuild().articles, 3u);
    EXPECT_GT(finder.memory().total(), 0u);
}

TEST_F(FinderTest, FollowsAddsEditsDeletesUndoAndRedoWithoutBeingMadeAgain) {
    AddAll({
        Article("Typesetting with TeX", "TUGboat", {5, 0, 87, 8, 2}, {"TeX", "Hyphenation"},
                "New ways of line breaking"),
        Article("Line Breaking", "Software Practice", {11, 0, 81, 11, 11}, {"Algorithms"}),
    });
    store::History history(*cat_);
    Finder finder(*cat_);
    ASSERT_TRUE(finder.prepare().ok());
    ExpectFollows(finder);

    // The editor's add and change.
    const RecPos added = history
                             .addArticle(Article("Hyphenation R\xE9sum\xE9", "TUGboat",
                                                 {0, 0, 99, 1, 0}, {"hyphenation"}, "texts"))
                             .value;
    ASSERT_NE(added, 0u);
    ExpectFollows(finder);
    store::ArticleRecord changed = Article("Hyphenation R\xE9sum\xE9", "Monthly Review",
                                           {0, 0, 100, 1, 0}, {"Knuth"}, "new ways to break lines");
    changed.page = 42;
    const store::Result<store::Edit> edit = history.changeArticle(added, changed);
    ASSERT_EQ(edit.value.end, store::EditEnd::Replaced);
    ExpectFollows(finder);
    EXPECT_EQ(Find(finder, "kw:knuth"), (std::vector<RecPos>{edit.value.position}));

    // A delete as the article window makes it, and undo and redo of it all.
    store::ArticleRecord first;
    ASSERT_TRUE(cat_->read(cat_->first(store::Order::ArticleName).position, first).ok());
    store::ChangeSet remove;
    remove.remove(first);
    ASSERT_TRUE(history.make(std::move(remove), "Delete Article").done());
    ExpectFollows(finder);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(history.undo().done());
        ExpectFollows(finder);
    }
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(history.redo().done());
        ExpectFollows(finder);
    }
    // A duplicate is refused: a change that fails tells nothing.
    EXPECT_EQ(history.addArticle(Article("Line Breaking", "Software Practice", {11, 0, 81, 11, 11}))
                  .value,
              0u);
    messages_->clear();
    ExpectFollows(finder);
    EXPECT_EQ(finder.builds(), 1u);
}

TEST_F(FinderTest, AnUndoneGroupOfChangesMakesTheIndexAgain) {
    AddAll({Article("Typesetting with TeX", "TUGboat", {5, 0, 87, 8, 2}, {"TeX"})});
    Finder finder(*cat_);
    ASSERT_TRUE(finder.prepare().ok());
    {
        store::Transaction group(*cat_, "ImportArticles");
        ASSERT_NE(cat_->addArticle(Article("Texture", "TUGboat", {}, {"TeX"})).value, 0u);
        EXPECT_EQ(Find(finder, "texture").size(), 1u);
        group.abort();
    }
    EXPECT_FALSE(finder.ready());
    EXPECT_TRUE(Find(finder, "texture").empty());
    EXPECT_EQ(finder.builds(), 2u);
    ExpectFollows(finder);

    // A committed group is kept as told.
    {
        store::Transaction group(*cat_, "ImportArticles");
        ASSERT_NE(cat_->addArticle(Article("Texture", "TUGboat", {}, {"TeX"})).value, 0u);
        ASSERT_TRUE(group.commit().ok());
    }
    EXPECT_EQ(Find(finder, "texture").size(), 1u);
    EXPECT_EQ(finder.builds(), 2u);
}

}  // namespace
}  // namespace query
