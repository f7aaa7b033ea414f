// The article window's orders of a catalogue, made once and kept up to date
// through adds, edits, deletes, undo, redo and undone transactions.
#include "store/SortedArticles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "TestCatalogue.h"
#include "store/Changes.h"
#include "store/History.h"
#include "support/Files.h"

namespace store_test {
namespace {

using store::ArticleSort;
using store::RecPos;
using Names = std::vector<std::string>;

// The random test picks from this array with pick(4), so a fifth order needs that bound raised
// too, or only the loops over all orders compare it.
constexpr ArticleSort kSorts[] = {ArticleSort::ByName, ArticleSort::ByIssue, ArticleSort::ByDate,
                                  ArticleSort::ByPage};

store::ArticleRecord Paged(store::ArticleRecord a, std::int16_t page) {
    a.page = page;
    return a;
}

// Everything reads an order out of the object under test, Model works out the same order from the
// records alone, and the tests compare the two as lists of names. Two articles of the same name
// look alike in that comparison.
class SortedArticlesTest : public StoreTest {
  protected:
    std::string NameAt(RecPos p) {
        store::ArticleRecord a;
        EXPECT_TRUE(cat_->read(p, a).ok());
        return std::string(store::TextOf(a.name));
    }
    // Walks the sequence by index and checks on the way that ordinalOf is the inverse of at,
    // counted from one: the article at index 0 has ordinal 1.
    Names Everything(store::SortedArticles& sorted, ArticleSort sort) {
        const store::Result<const store::ArticleSequence*> all = sorted.everything(sort);
        EXPECT_TRUE(all.status.ok());
        Names names;
        // An EXPECT does not leave the function, so a null sequence has to be caught here before
        // the loop goes through it.
        if (all.value == nullptr)
            return names;
        for (std::uint32_t i = 0; i < all.value->size(); ++i) {
            const RecPos p = all.value->at(i);
            EXPECT_EQ(all.value->ordinalOf(p), i + 1);
            names.push_back(NameAt(p));
        }
        // One index past the last yields 0, which stands for no article; an empty sequence must do
        // so at index 0.
        EXPECT_EQ(all.value->at(all.value->size()), 0u);
        return names;
    }
    // Every article of the catalogue sorted from its record, as the orders
    // are meant to be.
    Names Model(ArticleSort sort) {
        struct Row {
            store::ArticleNameKey name;
            store::ArticleLocationKey location;
            store::ArticleRecord record;
        };
        std::vector<Row> rows;
        cat_->walk(store::Order::ArticleName, [&](RecPos p) {
            Row row;
            EXPECT_TRUE(cat_->read(p, row.record).ok());
            row.name = store::MakeArticleNameKey(row.record);
            row.location = store::MakeArticleLocationKey(row.record);
            rows.push_back(row);
            return true;
        });
        // Builds the tuple the rows are compared by, from left to right. A field the order does
        // not use becomes a constant, so it ties and the next one decides: ByName is left with the
        // name key alone, ByDate with year, month, day and name, and ByPage is ByIssue with the
        // page put in before the name.
        auto tie = [sort](const Row& r) {
            const store::ArticleRecord& a = r.record;
            // Only the first 63 bytes of the location key take part; the year, month, day and
            // volumes are compared from the record as numbers.
            const std::string location(r.location.begin(), r.location.begin() + 63);
            const bool issue = sort == ArticleSort::ByIssue || sort == ArticleSort::ByPage;
            return std::make_tuple(
                issue ? location : std::string(), sort == ArticleSort::ByName ? 0 : a.year,
                sort == ArticleSort::ByName ? 0 : a.month, sort == ArticleSort::ByName ? 0 : a.day,
                issue ? a.volumeMajor : 0, issue ? a.volumeMinor : 0,
                sort == ArticleSort::ByPage ? a.page : std::int16_t{0}, r.name);
        };
        std::sort(rows.begin(), rows.end(),
                  [&](const Row& a, const Row& b) { return tie(a) < tie(b); });
        Names names;
        for (const Row& r : rows) names.push_back(std::string(store::TextOf(r.record.name)));
        return names;
    }
};

TEST_F(SortedArticlesTest, EachOrderSortsByItsFieldsThenByName) {
    // Issue: month, day, year, volume major, volume minor.
    const std::vector<RecPos> at = AddAll({
        Paged(Article("Zebra", "byte", {5, 1, 91, 3, 1}), 40),
        Paged(Article("apple", "Byte", {5, 1, 91, 3, 1}), 50),
        Paged(Article("Mango", "Byte", {13, 0, 91, 2, 1}), 7),  // Spring 1991
        Paged(Article("Kiwi", "Acm", {12, 31, 91, 9, 9}), 100),
        Paged(Article("Date", "Byte", {5, 1, 124, 1, 0}), 1),  // 2024
        Paged(Article("Fig", "Wired", {0, 0, 0, 0, 0}), 5),    // no issue
        Paged(Article("Lime", "Byte", {5, 1, 91, 2, 0}), 40),
    });
    store::SortedArticles sorted(*cat_);
    EXPECT_FALSE(sorted.ready());
    EXPECT_EQ(Everything(sorted, ArticleSort::ByName),
              (Names{"apple", "Date", "Fig", "Kiwi", "Lime", "Mango", "Zebra"}));
    // Raw numbers decide: Fig's year 0 comes first, Mango's month 13 follows Kiwi's month 12 in
    // year 91, and Date's year 124 is last. apple, Lime and Zebra share month 5, day 1, year 91
    // and fall back on the name.
    EXPECT_EQ(Everything(sorted, ArticleSort::ByDate),
              (Names{"Fig", "apple", "Lime", "Zebra", "Kiwi", "Mango", "Date"}));
    EXPECT_EQ(Everything(sorted, ArticleSort::ByIssue),
              (Names{"Kiwi", "Lime", "apple", "Zebra", "Mango", "Date", "Fig"}));
    // Pages count only inside one issue. Zebra on 40 now precedes apple on 50, while Lime stays
    // ahead of both for its volume 2.0 against 3.1, and Mango behind them in spite of page 7.
    EXPECT_EQ(Everything(sorted, ArticleSort::ByPage),
              (Names{"Kiwi", "Lime", "Zebra", "apple", "Mango", "Date", "Fig"}));
    for (const ArticleSort sort : kSorts) EXPECT_EQ(Everything(sorted, sort), Model(sort));
    EXPECT_EQ(sorted.builds(), 1u);
    EXPECT_TRUE(sorted.lastBuild().pagesRead);

    // A set of them, each once, without positions that hold no article.
    const RecPos set[] = {at[0], at[6], 999999, at[2], at[0]};
    const store::Result<std::vector<RecPos>> arranged = sorted.arrange(ArticleSort::ByPage, set);
    ASSERT_TRUE(arranged.status.ok());
    EXPECT_EQ(arranged.value, (std::vector<RecPos>{at[6], at[0], at[2]}));
    EXPECT_EQ(sorted.arrange(ArticleSort::ByName, set).value,
              (std::vector<RecPos>{at[6], at[2], at[0]}));
    EXPECT_TRUE(sorted.arrange(ArticleSort::ByDate, {}).value.empty());
    EXPECT_TRUE(messages_->shown().empty());
}

// Before the table is made, a few articles in name order come from their
// records, the same as from the table; more make the table.
TEST_F(SortedArticlesTest, AFewArticlesInNameOrderNeedNoTable) {
    std::vector<store::ArticleRecord> many;
    // 7 and 30 share no factor, so (i * 7) % 30 gives each of n0 to n29 once, out of order: 0, 7,
    // 14, 21, 28, 5 and so on.
    for (int i = 0; i < 30; ++i)
        many.push_back(Article("n" + std::to_string((i * 7) % 30), i % 2 ? "Byte" : "acm",
                               {static_cast<std::uint8_t>(1 + i % 12), 1, 90, 0, 0}));
    many.push_back(Article("n3", "Acm", {2, 2, 90, 0, 0}));  // the name decides, then the rest
    std::vector<RecPos> at = AddAll(many);
    std::reverse(at.begin(), at.end());
    // Nine positions and one of them again make ten entries, just at the direct limit set below;
    // the whole list with its repeated front has 32 and goes past it.
    std::vector<RecPos> few(at.begin(), at.begin() + 9);
    few.push_back(at[3]);
    at.push_back(at.front());
    store::SortedArticles direct(*cat_);
    direct.setDirectLimit(10);
    const store::Result<std::vector<RecPos>> fromRecords = direct.arrange(ArticleSort::ByName, few);
    ASSERT_TRUE(fromRecords.status.ok());
    EXPECT_EQ(direct.builds(), 0u);
    store::SortedArticles table(*cat_);
    ASSERT_TRUE(table.prepare(ArticleSort::ByName).ok());
    EXPECT_EQ(fromRecords.value, table.arrange(ArticleSort::ByName, few).value);
    EXPECT_EQ(fromRecords.value.size(), 9u);  // the one given twice once
    const store::Result<std::vector<RecPos>> all = direct.arrange(ArticleSort::ByName, at);
    EXPECT_EQ(direct.builds(), 1u);
    EXPECT_EQ(all.value, table.arrange(ArticleSort::ByName, at).value);
    EXPECT_EQ(all.value.size(), 31u);
    EXPECT_TRUE(messages_->shown().empty());
}

// Random changes through the catalogue and its undo history, now and then a
// group that is undone: after each, every order agrees with a sort of the
// records; the table was made again only where a change cannot be followed.
// TABRIX_SORT_ROUNDS gives more rounds.
TEST_F(SortedArticlesTest, OrdersFollowEveryChangeAsASortOfTheRecordsWould) {
    const int rounds = support::EnvNumber("TABRIX_SORT_ROUNDS", 60);
    std::mt19937 random(4711);
    // Gives 0 to n - 1; n must not be 0, which is why anyArticle looks for an empty list first.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const char* locations[] = {"Byte", "BYTE", "Acm", "Wired", "Zeitschrift"};
    auto randomArticle = [&] {
        // Months run from 0 to 16, about a third of the years are 0 and the others 85 to 124, and
        // with 400 names over five locations an article can come up twice.
        return Paged(
            Article("a" + std::to_string(pick(400)), locations[pick(5)],
                    {static_cast<std::uint8_t>(pick(17)), static_cast<std::uint8_t>(pick(3)),
                     static_cast<std::uint8_t>(pick(3) == 0 ? 0 : 85 + pick(40)),
                     static_cast<std::uint8_t>(pick(3)), static_cast<std::uint8_t>(pick(2))},
                    {"k"}),
            static_cast<std::int16_t>(pick(50)));
    };
    std::vector<store::ArticleRecord> start;
    for (int i = 0; i < 120; ++i) start.push_back(randomArticle());
    for (const auto& a : start) cat_->addArticle(a);  // duplicates are refused
    messages_->clear();

    store::SortedArticles sorted(*cat_);
    store::History history(*cat_);
    for (const ArticleSort sort : kSorts) ASSERT_EQ(Everything(sorted, sort), Model(sort));
    // The four comparisons above needed one build; from here on only an undone group may add to
    // it.
    std::size_t rebuildsExpected = 1;
    // Returns 0 when the catalogue is empty, which the ifs around the calls take as nothing to
    // change.
    auto anyArticle = [&]() -> RecPos {
        std::vector<RecPos> all;
        cat_->walk(store::Order::ArticleName, [&](RecPos p) {
            all.push_back(p);
            return true;
        });
        return all.empty() ? 0 : all[static_cast<std::size_t>(pick(static_cast<int>(all.size())))];
    };
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int changes = 1 + pick(4);
        for (int c = 0; c < changes; ++c) {
            switch (pick(6)) {
                case 0:
                case 1:
                    history.addArticle(randomArticle());
                    break;
                case 2:
                    if (const RecPos p = anyArticle())
                        history.changeArticle(p, randomArticle());
                    break;
                case 3:
                    if (const RecPos p = anyArticle()) {
                        store::ArticleRecord a;
                        ASSERT_TRUE(cat_->read(p, a).ok());
                        store::ChangeSet change;
                        change.remove(a);
                        history.make(std::move(change), "Delete Article");
                    }
                    break;
                case 4:
                    if (history.canUndo())
                        history.undo();
                    break;
                case 5:
                    if (history.canRedo())
                        history.redo();
                    break;
            }
        }
        if (round % 10 == 9) {
            // A group that is undone: what it told is no longer so.
            store::Transaction group(*cat_, "Test");
            // A refused duplicate changes nothing, so the abort has nothing to take back and the
            // table stays. An add that went in is taken back by the abort, and the next comparison
            // must build afresh.
            if (cat_->addArticle(randomArticle()).value != 0)
                ++rebuildsExpected;
            group.abort();
        }
        messages_->clear();  // duplicates refused
        // One order is compared in a round, so the others may go through several rounds of changes
        // before they are read; the loop at the end compares all four.
        const ArticleSort sort = kSorts[pick(4)];
        ASSERT_EQ(Everything(sorted, sort), Model(sort));
        EXPECT_EQ(sorted.builds(), rebuildsExpected);
    }
    for (const ArticleSort sort : kSorts) EXPECT_EQ(Everything(sorted, sort), Model(sort));
}

// More changes than are worth following one by one (an import) make the
// table again at the next use, with the same result.
TEST_F(SortedArticlesTest, ALargeRunOfChangesMakesTheTableAgain) {
    AddAll({Article("m", "Byte", {1, 1, 90, 0, 0})});
    store::SortedArticles sorted(*cat_);
    sorted.setApplyLimit(10);
    ASSERT_EQ(Everything(sorted, ArticleSort::ByDate), Names{"m"});
    std::vector<store::ArticleRecord> more;
    for (int i = 0; i < 30; ++i)
        more.push_back(Article("n" + std::to_string(i), "Byte",
                               {static_cast<std::uint8_t>(1 + i % 12), 1, 90, 0, 0}));
    AddAll(more);
    // The 30 adds exceed the limit of 10, so the table is already given up before an order is
    // asked for.
    EXPECT_FALSE(sorted.ready());
    EXPECT_EQ(Everything(sorted, ArticleSort::ByDate), Model(ArticleSort::ByDate));
    EXPECT_EQ(sorted.builds(), 2u);
    // A few are followed without making it again.
    AddAll({Article("o", "Byte", {2, 1, 89, 0, 0})});
    // o has year 89 and the others 90, so it must come out first although it was added last.
    EXPECT_EQ(Everything(sorted, ArticleSort::ByDate).front(), "o");
    EXPECT_EQ(sorted.builds(), 2u);
}

}  // namespace
}  // namespace store_test
