// The cursor over the display sequence: a record list in list order, or the
// name order of an ArticleOrder (one in memory, and the catalogue's own).
#include "store/ArticleCursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "TestCatalogue.h"
#include "store/Catalogue.h"
#include "tabrixdb/errors.h"

namespace store_test {
namespace {

using store::ArticleCursor;
using store::ArticleRecord;
using store::Found;
using store::RecPos;
using store::Status;

// Articles at positions 10, 20, 30 ... in name order; a read of `failRead`
// fails as the store's would, with its status.
class MemoryOrder : public store::ArticleOrder {
  public:
    // order_ holds the sequence and records_ the contents by position. The names must be unique,
    // because PositionOf finds a position again by name alone.
    explicit MemoryOrder(int n) {
        for (int i = 1; i <= n; ++i) {
            const RecPos p = static_cast<RecPos>(10 * i);
            order_.push_back(p);
            store::SetText(records_[p].name, "Article " + std::to_string(i));
        }
    }
    store::Result<std::uint32_t> count() override {
        return {static_cast<std::uint32_t>(order_.size()), {}};
    }
    // Position 0 stands for "no entry" throughout, which is why the articles start at 10.
    Found first() override { return {order_.empty() ? 0 : order_.front(), {}}; }
    Found last() override { return {order_.empty() ? 0 : order_.back(), {}}; }
    Status read(RecPos position, ArticleRecord& record) override {
        // Counted before the failure check, so a failed read counts too.
        ++reads;
        if (position == failRead || !records_.count(position))
            return Status::Failure("ReadArticleRecord", tabrixdb::kNotActiveRecord, true);
        record = records_[position];
        return {};
    }
    // Steps by the record's name, as the store does by its key.
    Found next(RecPos, const ArticleRecord& record) override {
        // The position argument is ignored: the record handed in decides where the step starts, so
        // it must be the one read at the current position. An unknown name gives 0, which is not
        // in order_, and the step ends there.
        auto it = std::find(order_.begin(), order_.end(), PositionOf(record));
        return {it == order_.end() || it + 1 == order_.end() ? 0 : *(it + 1), {}};
    }
    Found previous(RecPos, const ArticleRecord& record) override {
        auto it = std::find(order_.begin(), order_.end(), PositionOf(record));
        return {it == order_.end() || it == order_.begin() ? 0 : *(it - 1), {}};
    }
    Found atPercent(int percent) override {
        if (order_.empty() || percent < 0 || percent > 100)
            return {};
        // Five entries at 60 % give 5 * 60 / 100 = 3, the fourth entry. At 100 % the quotient
        // equals the size, so it is held to the last index.
        return {order_[std::min(order_.size() * percent / 100, order_.size() - 1)], {}};
    }
    Status walk(const std::function<bool(RecPos)>& visit) override {
        // A visitor that returns false stops the walk early, which still counts as success.
        for (RecPos p : order_)
            if (!visit(p))
                break;
        return {};
    }

    int reads = 0;
    // No article is at 0, so by default no read is made to fail.
    RecPos failRead = 0;

  private:
    RecPos PositionOf(const ArticleRecord& record) {
        for (auto& [p, r] : records_)
            if (std::string(store::TextOf(r.name)) == store::TextOf(record.name))
                return p;
        return 0;
    }
    std::vector<RecPos> order_;
    std::map<RecPos, ArticleRecord> records_;
};

// Every position of the sequence from first() through stepForward().
std::vector<RecPos> Forward(const ArticleCursor& cursor) {
    ArticleRecord buffer;
    std::vector<RecPos> out;
    // The buffer is scratch space for the record that stepForward reads at p. A failed step also
    // gives 0, so a failure shows up as a sequence that is too short.
    for (RecPos p = cursor.first().position; p != 0; p = cursor.stepForward(p, buffer).position)
        out.push_back(p);
    return out;
}

std::vector<RecPos> Backward(const ArticleCursor& cursor) {
    ArticleRecord buffer;
    std::vector<RecPos> out;
    for (RecPos p = cursor.last().position; p != 0; p = cursor.stepBack(p, buffer).position)
        out.push_back(p);
    return out;
}

class ArticleCursorTest : public ::testing::Test {
  protected:
    // The lists are locals of the test bodies and are gone by now, so a pool that still exists
    // means some list was not released.
    void TearDown() override { EXPECT_FALSE(recordlists::ListPoolExists()); }
    platform::ScopedRecordingMessages messages_;
};

TEST_F(ArticleCursorTest, NameOrderWhenNoListIsGiven) {
    MemoryOrder order(5);
    const ArticleCursor cursor(order);
    EXPECT_FALSE(cursor.inListOrder());
    EXPECT_EQ(cursor.size().value, 5u);
    EXPECT_EQ(Forward(cursor), (std::vector<RecPos>{10, 20, 30, 40, 50}));
    EXPECT_EQ(Backward(cursor), (std::vector<RecPos>{50, 40, 30, 20, 10}));
    EXPECT_EQ(cursor.atPercent(0).position, 10u);
    EXPECT_EQ(cursor.atPercent(60).position, 40u);
    // next() takes the record already read; stepForward() reads it first.
    ArticleRecord record;
    ASSERT_TRUE(cursor.read(20, record).ok());
    // Kept to show that next and previous use the record handed in and cause no further reads.
    const int reads = order.reads;
    EXPECT_EQ(cursor.next(20, record).position, 30u);
    EXPECT_EQ(cursor.previous(20, record).position, 10u);
    EXPECT_EQ(order.reads, reads);
    // Position 0 has no neighbour, even though the record still holds article 20, whose own
    // successor is 30.
    EXPECT_EQ(cursor.next(0, record).position, 0u);
    // A failed read ends the step with the read's status.
    order.failRead = 30;
    const Found failed = cursor.stepForward(30, record);
    EXPECT_EQ(failed.position, 0u);
    EXPECT_EQ(failed.status.where, "ReadArticleRecord");
}

TEST_F(ArticleCursorTest, ListOrderWhenAListIsGiven) {
    MemoryOrder order(5);
    recordlists::RecordList list;
    // Neither position nor name order, so a cursor that fell back on the ArticleOrder would give a
    // different sequence.
    for (RecPos p : {40u, 10u, 30u}) ASSERT_TRUE(list.add(p));
    const ArticleCursor cursor(order, &list);
    EXPECT_TRUE(cursor.inListOrder());
    EXPECT_EQ(cursor.size().value, 3u);
    EXPECT_EQ(Forward(cursor), (std::vector<RecPos>{40, 10, 30}));
    EXPECT_EQ(Backward(cursor), (std::vector<RecPos>{30, 10, 40}));
    EXPECT_EQ(order.reads, 0);  // list order needs no records
    ArticleRecord unused;
    // 20 is a valid article of the underlying order, but the list decides what belongs to the
    // sequence.
    EXPECT_EQ(cursor.next(20, unused).position, 0u);  // not in the list
    EXPECT_EQ(cursor.previous(20, unused).position, 0u);
    // The element at percent * N / 100, the first for 0 and the last for 100.
    const struct {
        int percent;
        RecPos position;
    } cases[] = {{0, 40}, {33, 40}, {34, 40}, {67, 10}, {99, 10}, {100, 30}};
    // The expected positions fit percent * 2 / 100 rounded down as the index into three elements:
    // 34 gives 0, 67 and 99 give 1, and only 100 reaches the last.
    for (const auto& c : cases)
        EXPECT_EQ(cursor.atPercent(c.percent).position, c.position) << c.percent;
    // MemoryOrder answers a bad percentage with an ok status, so this error comes from the
    // cursor's own list handling. It is returned without being marked as shown.
    const Found outside = cursor.atPercent(101);
    EXPECT_EQ(outside.position, 0u);
    EXPECT_EQ(outside.status.error, tabrixdb::kBadFraction);
    EXPECT_FALSE(outside.status.reported);

    // An empty list is an empty sequence, not the name order.
    recordlists::RecordList empty;
    // The cursor chooses its order by whether a list was passed, not by whether that list has
    // entries.
    const ArticleCursor none(order, &empty);
    EXPECT_EQ(none.size().value, 0u);
    EXPECT_EQ(none.first().position, 0u);
    EXPECT_EQ(none.last().position, 0u);
    EXPECT_EQ(none.atPercent(50).position, 0u);
    EXPECT_TRUE(messages_->shown().empty());
}

class CatalogueCursorTest : public StoreTest {};

TEST_F(CatalogueCursorTest, CataloguesOwnOrderIsTheArticleNameIndex) {
    store::Catalogue::Opened opened = store::Catalogue::Create(1, dir_.path("CURSOR.DAT"));
    ASSERT_TRUE(opened.status.ok());
    store::Catalogue& cat = *opened.value;
    std::vector<RecPos> byName;
    // Added out of name order, so that a cursor following the order of adding would not match
    // byName.
    for (const char* name : {"c", "a", "b"}) {
        const store::Result<RecPos> added = cat.addArticle(Article(name, "l", {}, {"k"}));
        ASSERT_NE(added.value, 0u);
    }
    // The catalogue's own walk supplies the expected sequence, as the positions depend on how the
    // store lays out its records.
    ASSERT_TRUE(cat.walk(store::Order::ArticleName,
                         [&](RecPos p) {
                             byName.push_back(p);
                             return true;
                         })
                    .ok());
    const ArticleCursor cursor(cat.articles());
    EXPECT_EQ(cursor.size().value, 3u);
    EXPECT_EQ(Forward(cursor), byName);
    EXPECT_EQ(Backward(cursor), (std::vector<RecPos>{byName[2], byName[1], byName[0]}));
    EXPECT_EQ(cursor.atPercent(0).position, byName[0]);
    std::vector<RecPos> walked;
    EXPECT_TRUE(cat.articles()
                    .walk([&](RecPos p) {
                        walked.push_back(p);
                        return true;
                    })
                    .ok());
    EXPECT_EQ(walked, byName);
    // A position that is no record: the store's box, and its status.
    ArticleRecord buffer;
    const Found bad = cursor.stepForward(7, buffer);
    EXPECT_EQ(bad.position, 0u);
    EXPECT_EQ(bad.status.where, "ReadArticleRecord");
    EXPECT_TRUE(bad.status.reported);
    // Exactly one box for one failure; the reported flag tells the caller that the user has
    // already seen it.
    EXPECT_EQ(messages_->shown().size(), 1u);
}

}  // namespace
}  // namespace store_test
