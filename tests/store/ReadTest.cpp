// Reading records, finding by key, walking and counting, with their boxes
// and silences.
#include <gtest/gtest.h>

#include <cstring>

#include "TestCatalogue.h"
#include "tabrixdb/tabrixdb.h"

namespace store_test {
namespace {

using store::KeywordOrder;
using store::Order;
using store::RecordKind;
using store::TextOf;

// Checks the reading side of the catalogue: articles go in through AddAll or straight through the
// handler, and are then read by position, found by key, or reached by walking an index. A position
// of 0 stands for "nothing there", and the tests separate two reasons for it: running off an index
// or asking outside it, which shows no box, and a handler error, which shows one naming the call
// and file number. Walks with first, last, next and previous keep their place in the catalogue
// between calls, while findNext and findPrevious start from the record passed in.
class ReadTest : public StoreTest {
  protected:
    // The default count of 0 makes a start point for usage order, where the count is compared
    // before the name.
    static store::KeywordRecord KeywordOf(const std::string& name, std::int32_t count = 0) {
        store::KeywordRecord k;
        store::SetText(k.name, name);
        k.count = count;
        return k;
    }
    // A failed read marks the test as failed but does not stop it, so the caller still gets a
    // string.
    std::string KeywordAt(store::RecPos p) {
        store::KeywordRecord k;
        EXPECT_TRUE(cat_->read(p, k).ok());
        return std::string(TextOf(k.name));
    }
};

// The longest article that can be stored reads back whole.
TEST_F(ReadTest, LargestArticleReadsBack) {
    // Each text is one short of its limit with the closing NUL: 127, 63 and 1023 characters.
    store::ArticleRecord a = Article(std::string(127, 'N'), std::string(63, 'L'),
                                     {12, 31, 99, 255, 255}, {}, std::string(1023, 'D'));
    for (std::size_t i = 0; i < store::kKeywordSlots; ++i) {
        std::string k(63, 'k');
        // The first two letters make the 100 keywords distinct: slot 0 starts "AA", slot 26 "AB",
        // slot 99 "VD". Equal keywords would be counted once and the keyword count below would not
        // reach 100.
        k[0] = static_cast<char>('A' + i % 26);
        k[1] = static_cast<char>('A' + i / 26);
        store::SetText(a.keywords[i], k);
    }
    a.page = 32767;
    // 7 bytes of numbers, 128 + 64 + 1024 for the three texts with their tabs, 100 times 64 for
    // the keywords, and 1 for the closing NUL.
    ASSERT_EQ(store::EncodeArticleRecord(a).size(), 7624u);
    const auto pos = AddAll({a});
    ASSERT_NE(pos[0], 0u);
    store::ArticleRecord back;
    ASSERT_TRUE(cat_->read(pos[0], back).ok());
    EXPECT_TRUE(messages_->shown().empty());
    EXPECT_TRUE(back == a);
    EXPECT_EQ(Count(RecordKind::Keyword), 100);
    ExpectConsistent();
}

// The 128-character name is one over the limit and is dropped whole, not cut, while the fields
// after it keep their places. The single space reads back as an empty description.
TEST_F(ReadTest, StoredTextsTooLongForTheRecordReadBackEmpty) {
    const std::string text = std::string(7, '\0') + std::string(128, 'n') + "\tl\t \tk\t";
    // One more than the text, so that the NUL that c_str() supplies is written too: 142 + 1 = 143.
    const auto length = static_cast<std::uint32_t>(text.size() + 1);
    // Goes past addArticle, so the record has no index entries and can be reached by its position
    // alone.
    const store::RecPos p = tabrixdb::NEWVREC(kArticles, length);
    ASSERT_NE(p, 0u);
    ASSERT_EQ(tabrixdb::WRTVREC(kArticles, p, text.c_str(), length), 0);
    store::ArticleRecord back;
    ASSERT_TRUE(cat_->read(p, back).ok());
    EXPECT_EQ(TextOf(back.name), "");
    EXPECT_EQ(TextOf(back.location), "l");
    EXPECT_EQ(TextOf(back.description), "");
    EXPECT_EQ(TextOf(back.keywords[0]), "k");
}

// Position 7 holds no record in this empty catalogue. The type of the second argument picks the
// overload, and with it the caption and the file number of the box.
TEST_F(ReadTest, ReadErrorsNameTheCallAndTheFile) {
    store::ArticleRecord a;
    store::KeywordRecord k;
    store::LocationRecord l;
    EXPECT_FALSE(cat_->read(7, a).ok());
    EXPECT_FALSE(cat_->read(7, k).ok());
    EXPECT_FALSE(cat_->read(7, l).ok());
    const auto& shown = messages_->shown();
    ASSERT_EQ(shown.size(), 3u);
    const char* captions[] = {"ReadArticleRecord", "ReadKeywordRecord", "ReadLocationRecord"};
    const int files[] = {kArticles, kKeywords, kLocations};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(shown[i].caption, captions[i]);
        EXPECT_EQ(shown[i].owner, platform::Owner::None);
        EXPECT_EQ(shown[i].buttons, platform::Buttons::Ok);
        EXPECT_TRUE(shown[i].text.starts_with("Error "));
        EXPECT_TRUE(shown[i].text.ends_with(". File Number " + std::to_string(files[i]) + "."))
            << shown[i].text;
    }
}

TEST_F(ReadTest, FindsByKeyAndStepsFromIt) {
    // Added out of name order on purpose: pos[1] is "a", pos[0] is "b", pos[2] is "c", so a step
    // in the order of adding would give other positions.
    const auto pos = AddAll({Article("b", "l"), Article("a", "l"), Article("c", "l")});
    EXPECT_EQ(cat_->find(Article("A", "L")).position, pos[1]);
    // find wants an exact match; it does not fall back to a neighbouring entry.
    EXPECT_EQ(cat_->find(Article("d", "l")).position, 0u);
    EXPECT_EQ(cat_->findNext(Article("a", "l")).position, pos[0]);
    EXPECT_EQ(cat_->findPrevious(Article("b", "l")).position, pos[1]);
    // From the last article in name order: nothing, and nothing shown.
    const store::Found end = cat_->findNext(Article("c", "l"));
    EXPECT_EQ(end.position, 0u);
    // The end of the index is a normal result, so callers must test the position and not the
    // status.
    EXPECT_TRUE(end.status.ok());
    EXPECT_EQ(cat_->findPrevious(Article("a", "l")).position, 0u);
    EXPECT_TRUE(messages_->shown().empty());
}

TEST_F(ReadTest, UsageOrderRunsFromLeastUsedThenByName) {
    AddAll({Article("1", "l", {}, {"pear", "apple", "fig"}), Article("2", "l", {}, {"pear"}),
            Article("3", "l", {}, {"pear", "fig"})});
    // apple 1, fig 2, pear 3.
    std::vector<std::string> order;
    store::KeywordRecord from = KeywordOf("");  // count 0 comes before every entry
    // Each read overwrites from with the record just found, so the next search starts behind it.
    // The loop ends when findNext gives 0.
    for (store::RecPos p; (p = cat_->findNext(KeywordOrder::ByUsage, from).position) != 0;) {
        ASSERT_TRUE(cat_->read(p, from).ok());
        order.push_back(std::string(TextOf(from.name)));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"apple", "fig", "pear"}));
    // apple 3, fig 2, pear 3: equal counts come in name order.
    AddAll({Article("4", "l", {}, {"apple"}), Article("5", "l", {}, {"apple"})});
    order.clear();
    // next takes no key and goes on from where the last call left the index. The reads that
    // KeywordAt makes in between must not disturb that place.
    for (store::RecPos p = cat_->first(Order::KeywordUsage).position; p != 0;
         p = cat_->next(Order::KeywordUsage).position) {
        order.push_back(KeywordAt(p));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"fig", "apple", "pear"}));
    EXPECT_EQ(KeywordAt(cat_->last(Order::KeywordUsage).position), "pear");
    // Steps back from where last() in the line above left the walk, so the two lines cannot change
    // places.
    EXPECT_EQ(KeywordAt(cat_->previous(Order::KeywordUsage).position), "apple");
    EXPECT_TRUE(messages_->shown().empty());
}

// The finds take an order of the record's own kind: a keyword order with a
// location record (the "Bad Parameter 1." of an index type of another kind)
// does not compile.
template <typename OrderOf, typename Record>
concept FindsIn = requires(store::Catalogue& c, OrderOf order, const Record& r) {
    c.find(order, r);
    c.findNext(order, r);
    c.findPrevious(order, r);
};
// The two positive checks give the negative ones their meaning: were the concept false for some
// unrelated reason, the negative ones would still pass.
static_assert(FindsIn<store::KeywordOrder, store::KeywordRecord>);
static_assert(FindsIn<store::LocationOrder, store::LocationRecord>);
static_assert(!FindsIn<store::KeywordOrder, store::LocationRecord>);
static_assert(!FindsIn<store::LocationOrder, store::KeywordRecord>);
// Articles are found without an order argument, so even the general Order is refused here.
static_assert(!FindsIn<store::Order, store::ArticleRecord>);

TEST_F(ReadTest, FractionOfAnIndex) {
    std::vector<store::ArticleRecord> articles;
    for (int i = 0; i < 40; ++i) {
        // Numbers from 100 to 139 all have three digits, so text order equals number order and pos
        // lists the positions in index order.
        articles.push_back(Article("article " + std::to_string(100 + i), "l"));
    }
    const auto pos = AddAll(articles);
    EXPECT_EQ(cat_->atPercent(Order::ArticleName, 0).position, pos.front());
    const store::RecPos end = cat_->atPercent(Order::ArticleName, 100).position;
    const auto at = std::find(pos.begin(), pos.end(), end);
    ASSERT_NE(at, pos.end());
    // The upper end is approximate: any of the last four of the 40 entries, index 36 to 39, will
    // do.
    EXPECT_GE(at - pos.begin(), 36);
    // Outside 0 to 100 there is no entry and no box either.
    EXPECT_EQ(cat_->atPercent(Order::ArticleName, 101).position, 0u);
    EXPECT_EQ(cat_->atPercent(Order::ArticleName, -1).position, 0u);
    EXPECT_TRUE(messages_->shown().empty());
}

TEST_F(ReadTest, EmptyIndexWalksSilently) {
    EXPECT_EQ(cat_->first(Order::KeywordName).position, 0u);
    EXPECT_EQ(cat_->last(Order::KeywordName).position, 0u);
    EXPECT_EQ(Entries(Order::KeywordName), 0);
    EXPECT_EQ(Count(RecordKind::Article), 0);
    EXPECT_TRUE(messages_->shown().empty());
}

TEST_F(ReadTest, HandlerErrorsOfWalksAndCountsAreShown) {
    // A handle in slot 1 whose files have been closed: file numbers 14 and
    // 15 are not open.
    store::Catalogue::Opened closed = store::Catalogue::Create(1, dir_.path("CLOSED.DAT"));
    ASSERT_TRUE(closed.status.ok());
    ASSERT_TRUE(closed.value->close().ok());
    // The closed object still takes calls: each returns 0 and leaves one box, in the order of the
    // calls.
    EXPECT_EQ(closed.value->first(Order::ArticleName).position, 0u);
    EXPECT_EQ(closed.value->entryCount(Order::ArticleName).value, 0);
    EXPECT_EQ(closed.value->recordCount(RecordKind::Article).value, 0);
    const std::string error = "Error " + std::to_string(tabrixdb::kFileNotActive);
    EXPECT_EQ(Shown(messages_.service()),
              (std::vector<std::string>{"GetFirstRecord|" + error + ". File Number 15.",
                                        "GetNumKeys|" + error + ". File Number 15.",
                                        "GetNumRecords|" + error + ". File Number 14."}));
}

}  // namespace
}  // namespace store_test
