// One changed byte must not send a walk round in circles. A seeded flipper
// changes one byte at a time anywhere in a catalogue's records; for each
// flip every order is walked twice: the way the windows, the export and the
// tool step (the entry after the key built from the record read, which is
// what went round before the walk checked its entries), counted against the
// number of entries, and through the store. The store's walk must end every
// time, never give an entry twice, and end with an error wherever the plain
// walk goes round. TABRIX_FLIPS and TABRIX_FLIP_ARTICLES give the long form
// (1990 flips of a catalogue of 3000 articles); TABRIX_FLIPSEED another seed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "TestCatalogue.h"
#include "store/Catalogue.h"
#include "store/Records.h"
#include "support/Files.h"
#include "tabrixdb/tabrixdb.h"
#include "tabrixdb/testing/file_systems.h"

namespace store_test {
namespace {

using store::Catalogue;
using store::Order;
using store::RecPos;

using support::EnvNumber;

const std::string kPath = "/flips/CAT.DAT";
constexpr int kSlot = 3;

// The plain walk of an index: its first entry, then again and again the
// entry after the key of the record read there. Returns the number of
// entries given before it ended, or `bound` + 1 when it would not end.
template <typename Record, typename Decode, typename KeyOf>
int PlainWalk(int index, int data, std::size_t bufferSize, int bound, Decode decode, KeyOf keyOf) {
    std::vector<std::uint8_t> key(store::kMaxKeyLength), record(bufferSize);
    int steps = 0;
    for (RecPos p = tabrixdb::FRSKEY(index, key.data()); p != 0; ++steps) {
        if (steps > bound)
            return bound + 1;
        if (tabrixdb::RDVREC(data, p, record.data(), static_cast<std::uint32_t>(record.size())) !=
            0)
            break;
        Record r;
        decode(record.data(), record.size(), &r);
        const auto k = keyOf(r);
        p = tabrixdb::GTKEY(index, k.data(), key.data());
    }
    return steps;
}

// The store's walk of an order. Returns whether it ended with an error; a
// walk that gives an entry twice or more entries than `bound` fails.
template <typename Record, typename Next>
bool StoreWalk(Catalogue& c, Order order, int bound, Next next) {
    std::set<RecPos> seen;
    Record r;
    store::Found f = c.first(order);
    for (; f; f = next(r)) {
        EXPECT_TRUE(seen.insert(f.position).second) << "an entry given twice";
        if (static_cast<int>(seen.size()) > bound) {
            ADD_FAILURE() << "the walk goes on past every entry";
            return true;
        }
        if (!c.read(f.position, r).ok())
            return true;
    }
    return !f.status.ok();
}

TEST(ByteFlipWalkTest, NoWalkGoesRoundAfterOneChangedByte) {
    const int flips = EnvNumber("TABRIX_FLIPS", 300);
    const int articles = EnvNumber("TABRIX_FLIP_ARTICLES", 400);
    platform::ScopedRecordingMessages boxes;
    tabrixdb::MemoryFileSystem disk;
    tabrixdb::SetFileSystem(&disk);
    int keywords = 0, locations = 0;
    {
        Catalogue::Opened made = Catalogue::Create(kSlot, kPath);
        ASSERT_TRUE(made.status.ok());
        std::mt19937 rng(5);
        store::Transaction group(*made.value, "Test");
        for (int i = 0; i < articles; ++i) {
            Issue issue;
            issue.month = static_cast<std::uint8_t>(rng() % 13);
            issue.year = static_cast<std::uint8_t>(80 + rng() % 20);
            const std::string k1 = "K" + std::to_string(rng() % 150);
            const std::string k2 = "K" + std::to_string(rng() % 150);
            ASSERT_NE(made.value
                          ->addArticle(Article("Article " + std::to_string(i),
                                               "Magazine " + std::to_string(rng() % 40), issue,
                                               {k1.c_str(), k2.c_str()}, "about it"))
                          .value,
                      0u);
        }
        ASSERT_TRUE(group.commit().ok());
        keywords = made.value->recordCount(store::RecordKind::Keyword).value;
        locations = made.value->recordCount(store::RecordKind::Location).value;
        ASSERT_TRUE(made.value->close().ok());
    }
    const std::vector<std::uint8_t> pristine = disk.Bytes(kPath);
    const std::uint32_t end = pristine[8] | pristine[9] << 8 | pristine[10] << 16 |
                              static_cast<std::uint32_t>(pristine[11]) << 24;
    const int base = kSlot * store::kFilesPerCatalogue;
    std::mt19937 rng(static_cast<std::uint32_t>(EnvNumber("TABRIX_FLIPSEED", 1990)));
    int refused = 0, looping = 0, endedWithError = 0, loopingFlips = 0;
    for (int flip = 0; flip < flips; ++flip) {
        std::vector<std::uint8_t> f = pristine;
        const std::uint32_t at = 2048 + rng() % (end + 1 - 2048);
        f[at] = static_cast<std::uint8_t>(f[at] ^ (1 + rng() % 255));
        disk.SetBytes(kPath, f);
        SCOPED_TRACE(testing::Message() << "flip " << flip << " at " << at);
        Catalogue::Opened opened = Catalogue::Open(kSlot, kPath, store::Access::ReadOnly);
        if (!opened.value) {
            ++refused;
            continue;
        }
        Catalogue& c = *opened.value;
        const int loopingBefore = looping;
        auto check = [&](int plainSteps, int bound, bool storeError) {
            if (plainSteps > bound) {
                ++looping;
                EXPECT_TRUE(storeError) << "the plain walk goes round; the store's must end "
                                           "with an error";
                if (storeError)
                    ++endedWithError;
            }
        };
        {
            const int plain = PlainWalk<store::ArticleRecord>(
                base + store::kArticleNameIndex, base + store::kArticleData,
                store::kMaxStoredArticleSize, articles + 10, store::DecodeArticleRecord,
                [](const store::ArticleRecord& r) { return store::MakeArticleNameKey(r); });
            const bool error = StoreWalk<store::ArticleRecord>(
                c, Order::ArticleName, articles + 10,
                [&](const store::ArticleRecord& r) { return c.findNext(r); });
            check(plain, articles + 10, error);
        }
        for (const store::KeywordOrder order :
             {store::KeywordOrder::ByName, store::KeywordOrder::ByUsage}) {
            const int index =
                base + (order == store::KeywordOrder::ByName ? store::kKeywordNameIndex
                                                             : store::kKeywordUsageIndex);
            const int plain = PlainWalk<store::KeywordRecord>(
                index, base + store::kKeywordData, store::kMaxStoredKeywordSize, keywords + 10,
                store::DecodeKeywordRecord, [order](const store::KeywordRecord& r) {
                    const store::KeywordKeys k = store::MakeKeywordKeys(r);
                    return std::vector<std::uint8_t>(
                        order == store::KeywordOrder::ByName ? k.name.begin() : k.usage.begin(),
                        order == store::KeywordOrder::ByName ? k.name.end() : k.usage.end());
                });
            const bool error = StoreWalk<store::KeywordRecord>(
                c, store::OrderOf(order), keywords + 10,
                [&](const store::KeywordRecord& r) { return c.findNext(order, r); });
            check(plain, keywords + 10, error);
        }
        for (const store::LocationOrder order :
             {store::LocationOrder::ByName, store::LocationOrder::ByUsage}) {
            const int index =
                base + (order == store::LocationOrder::ByName ? store::kLocationNameIndex
                                                              : store::kLocationUsageIndex);
            const int plain = PlainWalk<store::LocationRecord>(
                index, base + store::kLocationData, store::kMaxStoredLocationSize, locations + 10,
                store::DecodeLocationRecord, [order](const store::LocationRecord& r) {
                    const store::LocationKeys k = store::MakeLocationKeys(r);
                    return std::vector<std::uint8_t>(
                        order == store::LocationOrder::ByName ? k.name.begin() : k.usage.begin(),
                        order == store::LocationOrder::ByName ? k.name.end() : k.usage.end());
                });
            const bool error = StoreWalk<store::LocationRecord>(
                c, store::OrderOf(order), locations + 10,
                [&](const store::LocationRecord& r) { return c.findNext(order, r); });
            check(plain, locations + 10, error);
        }
        if (looping > loopingBefore)
            ++loopingFlips;
        c.close();
        if (HasFailure())
            break;
    }
    tabrixdb::SetFileSystem(nullptr);
    std::cout << flips << " flips in a catalogue of " << articles << " articles: " << refused
              << " refused on opening; in " << loopingFlips << " flips " << looping
              << " walks went round the plain way; through the store " << endedWithError
              << " of them ended with an error, and none went round\n";
    EXPECT_GT(looping, 0) << "no flip made a walk go round: the test does not reach the fault";
}

}  // namespace
}  // namespace store_test
