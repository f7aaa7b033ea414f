// Articles added many at a time (ArticleBatch, what the import does) leave
// the catalogue that adding them one by one leaves: the same records, the
// same entries in every order and the same counts; a duplicate is refused
// before anything of it is written; a flush that fails dooms its group.
// The catalogue's watchers are told of the same articles either way.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "TestCatalogue.h"
#include "store/ArticleBatch.h"
#include "store/Catalogue.h"
#include "tabrixdb/tabrixdb.h"
#include "tabrixdb/testing/file_systems.h"

namespace store_test {
namespace {

using store::ArticleBatch;
using store::Catalogue;
using store::Order;
using store::TextOf;

constexpr int kBatchSlot = 1;

// Every entry of every order of a catalogue with what it points at: the
// article's name (the key's position bytes differ between catalogues made
// in another order of steps), or the keyword's or location's stored record.
std::vector<std::string> Contents(Catalogue& c) {
    std::vector<std::string> out;
    for (Order order :
         {Order::ArticleName, Order::ArticleLocation, Order::ArticleKeyword, Order::KeywordName,
          Order::KeywordUsage, Order::LocationName, Order::LocationUsage}) {
        out.push_back("order " + std::to_string(static_cast<int>(order)) + ", " +
                      std::to_string(c.entryCount(order).value) + " entries");
        c.walk(order, [&](store::RecPos p) {
            std::string row;
            if (order <= Order::ArticleKeyword) {
                store::ArticleRecord a;
                EXPECT_TRUE(c.read(p, a).ok());
                row = std::string(TextOf(a.name)) + "|" + std::string(TextOf(a.location));
            } else if (order <= Order::KeywordUsage) {
                store::KeywordRecord k;
                EXPECT_TRUE(c.read(p, k).ok());
                row = std::string(TextOf(k.name)) + "|" + std::to_string(k.count);
            } else {
                store::LocationRecord l;
                EXPECT_TRUE(c.read(p, l).ok());
                row = std::string(TextOf(l.name)) + "|" + std::to_string(l.year) + "|" +
                      std::to_string(l.count);
            }
            out.push_back(row);
            return true;
        });
    }
    for (auto kind :
         {store::RecordKind::Article, store::RecordKind::Keyword, store::RecordKind::Location})
        out.push_back("records " + std::to_string(c.recordCount(kind).value));
    return out;
}

// An article's name and its keywords in order, the empty slots left out.
std::string Named(const store::ArticleRecord& article) {
    std::string out(TextOf(article.name));
    for (const auto& keyword : article.keywords) {
        if (!TextOf(keyword).empty())
            out += "|" + std::string(TextOf(keyword));
    }
    return out;
}

// What a catalogue's watchers are told: each article added with its
// position, and how many times changes were undone.
struct Told : store::ArticleWatcher {
    std::vector<std::pair<store::RecPos, std::string>> added;
    int removed = 0, undone = 0;
    void articleAdded(store::RecPos position, const store::ArticleRecord& article) override {
        added.emplace_back(position, Named(article));
    }
    void articleRemoved(store::RecPos) override { ++removed; }
    void changesUndone() override { ++undone; }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& [position, name] : added) out.push_back(name);
        std::sort(out.begin(), out.end());
        return out;
    }
};

// The fixture's catalogue (slot 0) takes the articles one by one; the
// batch's catalogue is another.
class ArticleBatchTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        batchPath_ = dir_.path("BATCH.DAT");
        batch_ = std::move(Catalogue::Create(kBatchSlot, batchPath_).value);
        ASSERT_NE(batch_, nullptr);
    }
    void TearDown() override {
        batch_.reset();
        StoreTest::TearDown();
    }
    std::string batchPath_;
    std::unique_ptr<Catalogue> batch_;
};

// Random articles whose keywords and locations differ now and then only in
// letter case (the first spelling stays), some of them duplicates, some
// already in the catalogue before the batch: queued in groups, flushed at
// random moments.
TEST_F(ArticleBatchTest, BatchesLeaveWhatAddingOneByOneLeaves) {
    const char* keywords[] = {"tree",
                              "Tree",
                              "TREE",
                              "sort",
                              "Sort",
                              "graph",
                              "heap",
                              "\x9a"
                              "x",
                              "\x8a"
                              "X"};
    const char* locations[] = {"Review", "REVIEW", "Monthly",
                               "\x9c"
                               "uvre"};
    std::mt19937 rng(4711);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    int refused = 0;
    Told oneByOne, batched;
    cat_->watch(&oneByOne);
    batch_->watch(&batched);
    for (int group = 0; group < 6; ++group) {
        store::Transaction t(*batch_, "test");
        ASSERT_TRUE(t.running());
        ArticleBatch batch(*batch_);
        for (int i = 0; i < 120; ++i) {
            store::ArticleRecord a = Article(
                "article " + std::to_string(pick(200)), locations[pick(4)],
                {static_cast<std::uint8_t>(1 + pick(3)), 0, static_cast<std::uint8_t>(80 + pick(3)),
                 static_cast<std::uint8_t>(pick(2)), 0});
            for (int k = pick(8); k > 0; --k)
                store::SetText(a.keywords[pick(12)], keywords[pick(9)]);
            if (pick(4) == 0)
                store::SetText(a.description, "about it");
            messages_->clear();
            const bool single = cat_->addArticle(a).value != 0;
            EXPECT_EQ(batch.holds(a), !single);
            const store::Result<bool> queued = batch.add(a);
            EXPECT_EQ(queued.value, single);
            EXPECT_EQ(Catalogue::IsDuplicate(queued.status), !single);
            EXPECT_EQ(messages_->shown().size(), single ? 0u : 2u);  // the same box twice
            refused += single ? 0 : 1;
            if (pick(40) == 0) {
                ASSERT_TRUE(batch.flush().ok());
            }
        }
        ASSERT_TRUE(batch.flush().ok());
        ASSERT_TRUE(t.commit().ok());
    }
    EXPECT_GT(refused, 20);
    const std::vector<std::string> want = Contents(*cat_);
    EXPECT_EQ(Contents(*batch_), want);
    EXPECT_EQ(batch_->verify(), std::vector<std::string>{});
    EXPECT_GT(want.size(), 1000u);
    // Told of each article once, with the position it was written at.
    EXPECT_EQ(batched.names(), oneByOne.names());
    EXPECT_EQ(batch_->changesTold(), cat_->changesTold());
    for (const auto& [position, name] : batched.added) {
        store::ArticleRecord a;
        ASSERT_TRUE(batch_->read(position, a).ok());
        EXPECT_EQ(Named(a), name);
    }
    EXPECT_EQ(batched.removed + batched.undone, 0);
    batch_->unwatch(&batched);
    cat_->unwatch(&oneByOne);
}

// Reads that fail half way through a flush (a flaky disk): the failure is
// reported, the group cannot commit and is undone, and the catalogue is as
// it was; opened again on a sound disk it is sound.
TEST_F(ArticleBatchTest, AFlushThatFailsDoomsItsGroup) {
    {
        store::Transaction t(*batch_, "test");
        ArticleBatch batch(*batch_);
        for (int i = 0; i < 3000; ++i)
            ASSERT_TRUE(
                batch.add(Article("first " + std::to_string(i), "Review", {}, {"a"})).value);
        ASSERT_TRUE(batch.flush().ok());
        ASSERT_TRUE(t.commit().ok());
    }
    EXPECT_EQ(batch_->changesTold(), 3000u);  // counted with no watcher to tell
    const std::vector<std::string> before = Contents(*batch_);
    ASSERT_TRUE(batch_->close().ok());
    auto plan = std::make_shared<tabrixdb::FaultPlan>();
    tabrixdb::FaultyFileSystem faulty(tabrixdb::PosixFileSystem(), plan);
    tabrixdb::SetFileSystem(&faulty);
    // Opened again: its nodes are read from the disk as they are needed.
    batch_ = std::move(Catalogue::Open(kBatchSlot, batchPath_).value);
    ASSERT_NE(batch_, nullptr);
    Told told;
    batch_->watch(&told);
    {
        store::Transaction t(*batch_, "test");
        ArticleBatch batch(*batch_);
        ASSERT_TRUE(batch.add(Article("told first", "Weekly", {}, {"c"})).value);
        ASSERT_TRUE(batch.flush().ok());
        EXPECT_EQ(told.added.size(), 1u);
        for (int i = 0; i < 500; ++i)
            ASSERT_TRUE(
                batch.add(Article("later " + std::to_string(i), "Monthly", {}, {"b"})).value);
        messages_->clear();
        plan->readsBeforeFailure = 3;
        const store::Status flushed = batch.flush();
        plan->readsBeforeFailure = -1;
        EXPECT_FALSE(flushed.ok());
        EXPECT_TRUE(flushed.reported);
        EXPECT_EQ(messages_->shown().size(), 1u);
        EXPECT_FALSE(t.commit().ok());
        EXPECT_FALSE(t.running());
    }
    // Nothing of the failed flush told; the article told before it undone.
    EXPECT_EQ(told.added.size(), 1u);
    EXPECT_EQ(told.undone, 1);
    batch_->unwatch(&told);
    EXPECT_EQ(Contents(*batch_), before);
    ASSERT_TRUE(batch_->close().ok());
    tabrixdb::SetFileSystem(nullptr);
    batch_ = std::move(Catalogue::Open(kBatchSlot, batchPath_).value);
    ASSERT_NE(batch_, nullptr);
    EXPECT_EQ(Contents(*batch_), before);
    EXPECT_EQ(batch_->verify(), std::vector<std::string>{});
}

}  // namespace
}  // namespace store_test
