// The finder over a real catalogue: made on first use, then following every
// change made through the catalogue and its undo history without being made
// again, and made again when a transaction that held changes is undone.
#include "query/Finder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "TestCatalogue.h"
#include "store/ArticleBatch.h"
#include "store/History.h"
#include "support/Files.h"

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
    // An import's group, its articles queued and written together.
    {
        store::Transaction group(*cat_, "ImportArticles");
        store::ArticleBatch batch(*cat_);
        ASSERT_TRUE(batch
                        .add(Article("TeX Hyphenation Patterns", "TUGboat", {4, 0, 91, 12, 1},
                                     {"hyphenation"}, "new ways"))
                        .value);
        ASSERT_TRUE(batch
                        .add(Article("Breaking Paragraphs", "Software Practice", {0, 0, 82, 12, 0},
                                     {"Tex"}))
                        .value);
        ASSERT_TRUE(batch.flush().ok());
        ASSERT_TRUE(group.commit().ok());
    }
    ExpectFollows(finder);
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

// The index kept in a file between openings: read back only when the
// catalogue is found as it was closed, and never when the file is damaged.
class KeptIndexTest : public FinderTest {
  protected:
    void SetUp() override {
        FinderTest::SetUp();
        cache_.emplace("XDG_CACHE_HOME", dir_.path("cache"));
        AddAll({
            Article("Typesetting with TeX", "TUGboat", {5, 0, 87, 8, 2}, {"TeX", "Hyphenation"},
                    "New ways of line breaking"),
            Article("Line Breaking", "Software Practice", {11, 0, 81, 11, 11}, {"Algorithms"}),
            Article("R\xE9sum\xE9s", "Monthly Review", {1, 2, 124, 3, 4}, {"CV"}, "in practice"),
        });
    }
    // Opens the catalogue again, as the next session does.
    void Reopen() {
        cat_.reset();
        cat_ = std::move(store::Catalogue::Open(0, path_).value);
        ASSERT_NE(cat_, nullptr);
    }
    // A session: a finder that answers the queries, then the catalogue
    // closes. Whether its index came from the file.
    bool Session(const std::vector<std::vector<RecPos>>& expected) {
        Finder finder(*cat_);
        finder.setKeepFrom(1);
        const char* const queries[] = {"tex", "\"in practice\"", "year:2000..", "NOT kw:cv"};
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(Find(finder, queries[i]), expected[i]) << queries[i];
        const bool fromFile = finder.lastBuild().fromFile;
        EXPECT_EQ(finder.builds(), 1u);
        indexFile_ = finder.indexFile();
        cat_->close();
        return fromFile;
    }
    std::vector<std::vector<RecPos>> Expected() {
        std::vector<std::vector<RecPos>> e;
        for (const char* q : {"tex", "\"in practice\"", "year:2000..", "NOT kw:cv"})
            e.push_back(Fresh(*cat_, q));
        return e;
    }
    std::string indexFile_;
    std::optional<support::ScopedEnv> cache_;
};

TEST_F(KeptIndexTest, ReadBackWhenTheCatalogueIsFoundAsItWasClosed) {
    const auto expected = Expected();
    EXPECT_FALSE(Session(expected));
    ASSERT_TRUE(std::filesystem::exists(indexFile_));
    Reopen();
    EXPECT_TRUE(Session(expected));
    // Opened and closed again with no find asked (the program makes a
    // finder for each catalogue it opens): the file still fits.
    Reopen();
    {
        Finder idle(*cat_);
        cat_->close();
    }
    Reopen();
    EXPECT_TRUE(Session(expected));
}

TEST_F(KeptIndexTest, AnIndexThatFollowedChangesIsKeptWithThem) {
    EXPECT_FALSE(Session(Expected()));
    Reopen();
    std::vector<std::vector<RecPos>> expected;
    {
        Finder finder(*cat_);
        finder.setKeepFrom(1);
        ASSERT_TRUE(finder.prepare().ok());
        EXPECT_TRUE(finder.lastBuild().fromFile);
        ASSERT_NE(cat_->addArticle(
                          Article("TeXbook", "TUGboat", {0, 0, 104, 1, 1}, {"TeX"}, "in practice"))
                      .value,
                  0u);
        ASSERT_TRUE(cat_->deleteArticle(cat_->first(store::Order::ArticleName).position).value);
        EXPECT_EQ(finder.builds(), 1u);
        expected = Expected();
        cat_->close();
    }
    Reopen();
    EXPECT_TRUE(Session(expected));
}

TEST_F(KeptIndexTest, MadeAgainWhenTheCatalogueChangedOrTheFileIsDamaged) {
    EXPECT_FALSE(Session(Expected()));
    // Changed without a finder watching (another program, the tool).
    Reopen();
    ASSERT_NE(cat_->addArticle(Article("TeXbook", "TUGboat", {}, {"TeX"})).value, 0u);
    cat_->close();
    Reopen();
    auto expected = Expected();
    EXPECT_FALSE(Session(expected));
    Reopen();
    EXPECT_TRUE(Session(expected));

    // One byte changed anywhere, or the file cut short: not trusted.
    const auto size = std::filesystem::file_size(indexFile_);
    for (const std::uintmax_t at : {std::uintmax_t{3}, std::uintmax_t{30}, size / 2, size - 1}) {
        SCOPED_TRACE(at);
        {
            std::fstream f(indexFile_, std::ios::in | std::ios::out | std::ios::binary);
            f.seekg(static_cast<std::streamoff>(at));
            const char c = static_cast<char>(f.get() ^ 0x01);
            f.seekp(static_cast<std::streamoff>(at));
            f.put(c);
        }
        Reopen();
        EXPECT_FALSE(Session(expected));
    }
    std::filesystem::resize_file(indexFile_, size - 8);
    Reopen();
    EXPECT_FALSE(Session(expected));
    Reopen();
    EXPECT_TRUE(Session(expected));
}

}  // namespace
}  // namespace query
