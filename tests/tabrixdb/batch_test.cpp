// The calls that do many things at once: ADDKEYS gives the indexes that as
// many ADDKEYs give (the same entries, counts, fractions and a file the
// check finds sound), and refuses what it cannot do whole; ADDVREC writes
// the bytes NEWVREC and WRTVREC write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "catalogue_fixture.h"
#include "globals.h"
#include "tabrixdb/tabrixdb.h"

namespace tabrixdb::test {
namespace {

constexpr int kBase = 0;

using Key = std::vector<std::uint8_t>;

struct Config {
    const char* name;
    std::size_t cacheNodes;  // few: nodes are read afresh all the time
    int alphabet;            // letters of the key texts: few = long shared prefixes
    int largestBatch;
    bool grouped;  // inside one group transaction, committed now and then
};

void PrintTo(const Config& c, std::ostream* os) {
    *os << c.name;
}

class BatchTest : public CatalogueTest, public ::testing::WithParamInterface<Config> {};

Key RandomText(std::mt19937& rng, const MemberDef& m, int alphabet) {
    const int textLen = m.duplicates ? m.keyLength - 4 : m.keyLength;
    Key k(m.keyLength, ' ');
    const int n = static_cast<int>(rng() % 12);
    for (int i = 0; i < n; ++i) k[i] = static_cast<std::uint8_t>('A' + rng() % alphabet);
    k[textLen - 1] = 0;
    if (m.duplicates)
        std::memset(k.data() + textLen, 0, 4);
    return k;
}

int DataFileOf(int offset) {
    return offset <= 5 ? 2 : offset <= 8 ? 6 : 9;
}

// Batches of every size into every index, between single adds and deletes;
// after each step the index holds the model's entries, its count and the
// entries at a few fractions agree, and every so often the file is closed,
// checked and opened again.
TEST_P(BatchTest, BatchesGiveTheIndexThatSingleAddsGive) {
    const Config cfg = GetParam();
    std::mt19937 rng(777);
    SetNodeCacheLimits(cfg.cacheNodes, 1u << 30);
    ASSERT_EQ(CreateCatalogue(kBase, path_), 0);
    std::vector<MemberDef> indexes;
    for (const MemberDef& m : CatalogueMembers())
        if (m.index)
            indexes.push_back(m);
    std::vector<std::map<Key, RecPos>> model(indexes.size());
    if (cfg.grouped) {
        ASSERT_EQ(BeginTransaction(kBase, kTransactionGroup), 0);
    }

    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        const std::size_t which = rng() % indexes.size();
        const MemberDef& m = indexes[which];
        const int filno = kBase + m.offset;
        auto& mod = model[which];
        const int dat = kBase + DataFileOf(m.offset);
        if (rng() % 4 != 0 || mod.empty()) {
            // A batch: new keys (and in an index with duplicates, texts the
            // index holds already), each on a record of its own, sorted.
            const int n = 1 + static_cast<int>(rng() % cfg.largestBatch);
            std::map<Key, RecPos> batch;
            for (int i = 0; i < n; ++i) {
                Key k = RandomText(rng, m, cfg.alphabet);
                const RecPos pos = ADDVREC(dat, "x", 1);
                ASSERT_NE(pos, 0u) << uerr_cod();
                if (m.duplicates)
                    for (int b = 0; b < 4; ++b)
                        k[m.keyLength - 4 + b] = static_cast<std::uint8_t>(pos >> (24 - 8 * b));
                if (mod.count(k) == 0)
                    batch.emplace(k, pos);
            }
            Key keys;
            std::vector<RecPos> positions;
            for (const auto& [k, pos] : batch) {
                keys.insert(keys.end(), k.begin(), k.end());
                positions.push_back(pos);
            }
            ASSERT_EQ(ADDKEYS(filno, keys.data(), positions.data(),
                              static_cast<std::uint32_t>(positions.size())),
                      0);
            mod.insert(batch.begin(), batch.end());
        } else if (rng() % 2 == 0) {
            Key k = RandomText(rng, m, cfg.alphabet);
            const RecPos pos = ADDVREC(dat, "y", 1);
            ASSERT_NE(pos, 0u);
            const int rc = ADDKEY(filno, k.data(), pos, 0);
            if (m.duplicates)
                for (int b = 0; b < 4; ++b)
                    k[m.keyLength - 4 + b] = static_cast<std::uint8_t>(pos >> (24 - 8 * b));
            ASSERT_EQ(rc, mod.count(k) ? kKeyExists : 0);
            mod.emplace(k, pos);
        } else {
            for (int i = static_cast<int>(rng() % 40); i >= 0 && !mod.empty(); --i) {
                auto it = std::next(mod.begin(), static_cast<long>(rng() % mod.size()));
                ASSERT_EQ(DELCHK(filno, it->first.data(), it->second), 0);
                mod.erase(it);
            }
        }
        ASSERT_EQ(IDXENT(filno), static_cast<std::int32_t>(mod.size()));
        Key out(m.keyLength);
        if (!mod.empty()) {
            for (int percent : {0, 37, 100}) {
                const std::size_t ordinal = ((mod.size() - 1) * percent + 50) / 100;
                const auto want = std::next(mod.begin(), static_cast<long>(ordinal));
                ASSERT_EQ(FRCKEY(filno, out.data(), percent), want->second);
                ASSERT_EQ(out, want->first);
                ASSERT_EQ(ORDKEY(filno, want->first.data()), static_cast<std::int32_t>(ordinal));
            }
        }
        if (step % 50 == 49 || step == 399) {
            auto it = mod.begin();
            for (RecPos p = FRSKEY(filno, out.data()); p != 0; p = NXTKEY(filno, out.data())) {
                ASSERT_NE(it, mod.end());
                ASSERT_EQ(out, it->first);
                ASSERT_EQ(p, it->second);
                ++it;
            }
            ASSERT_EQ(it, mod.end());
            ASSERT_EQ(uerr_cod(), 0);
        }
        if (step % 100 == 99) {
            if (cfg.grouped) {
                ASSERT_EQ(CommitTransaction(kBase), 0);
            }
            ASSERT_EQ(CloseCatalogue(kBase), 0);
            ASSERT_EQ(CheckFile(path_), std::vector<std::string>{});
            ASSERT_EQ(OpenCatalogue(kBase, path_), 0);
            if (cfg.grouped) {
                ASSERT_EQ(BeginTransaction(kBase, kTransactionGroup), 0);
            }
        }
    }
    if (cfg.grouped) {
        ASSERT_EQ(CommitTransaction(kBase), 0);
    }
    ASSERT_EQ(CloseCatalogue(kBase), 0);
    EXPECT_EQ(CheckFile(path_), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Configs, BatchTest,
                         ::testing::Values(Config{"LargeCache", 1u << 16, 3, 600, false},
                                           Config{"FewNodes", 3, 3, 200, false},
                                           Config{"WideAlphabet", 1u << 16, 26, 600, true},
                                           Config{"GroupedFewNodes", 4, 2, 300, true}),
                         [](const auto& param) { return std::string(param.param.name); });

class BatchCallsTest : public CatalogueTest {};

Key NameKey(const std::string& text) {
    Key k(197, ' ');
    std::memcpy(k.data(), text.data(), text.size());
    k[196] = 0;
    return k;
}

constexpr int kArtData = kBase + 2;
constexpr int kArtName = kBase + 3;

// Keys out of order, twice in the batch or with position 0 are refused
// before anything changes; a key the index holds already, met after other
// entries of the batch went in, dooms the group, which is undone whole.
TEST_F(BatchCallsTest, WhatCannotGoInWholeChangesNothing) {
    ASSERT_EQ(CreateCatalogue(kBase, path_), 0);
    const RecPos a = ADDVREC(kArtData, "a", 1), b = ADDVREC(kArtData, "b", 1);
    // Enough names for several leaves.
    for (int i = 10; i < 60; ++i)
        ASSERT_EQ(ADDKEY(kArtName, NameKey("K" + std::to_string(i)).data(), a, 0), 0);
    auto batch = [](std::initializer_list<const char*> texts) {
        Key keys;
        for (const char* t : texts) {
            const Key k = NameKey(t);
            keys.insert(keys.end(), k.begin(), k.end());
        }
        return keys;
    };
    const RecPos positions[] = {b, b};
    EXPECT_EQ(ADDKEYS(kArtName, batch({"B", "A"}).data(), positions, 2), kBadParameter);
    EXPECT_EQ(ADDKEYS(kArtName, batch({"A", "A"}).data(), positions, 2), kBadParameter);
    const RecPos zero[] = {b, 0};
    EXPECT_EQ(ADDKEYS(kArtName, batch({"A", "Z"}).data(), zero, 2), kZeroPosition);
    EXPECT_EQ(IDXENT(kArtName), 50);

    ASSERT_EQ(BeginTransaction(kBase, kTransactionGroup), 0);
    EXPECT_EQ(ADDKEYS(kArtName, batch({"K10", "Z"}).data(), positions, 2), kKeyExists);
    EXPECT_EQ(EQLKEY(kArtName, NameKey("K11").data()), 0u);  // doomed: nothing more
    EXPECT_EQ(uerr_cod(), kKeyExists);
    EXPECT_EQ(CommitTransaction(kBase), kKeyExists);
    EXPECT_FALSE(InTransaction(kBase));
    EXPECT_EQ(IDXENT(kArtName), 50);
    EXPECT_EQ(EQLKEY(kArtName, NameKey("Z").data()), 0u);
    EXPECT_EQ(EQLKEY(kArtName, NameKey("K11").data()), a);
    ASSERT_EQ(CloseCatalogue(kBase), 0);
    EXPECT_EQ(CheckFile(path_), std::vector<std::string>{});
}

// The same records made both ways, in and outside a transaction, between
// records given back (so that some take freed space): the same file.
TEST_F(BatchCallsTest, AddvrecWritesWhatNewvrecAndWrtvrecWrite) {
    auto build = [&](const std::string& path, bool inOne) {
        EXPECT_EQ(CreateCatalogue(kBase, path), 0);
        std::mt19937 rng(3);
        std::vector<RecPos> kept;
        for (int i = 0; i < 300; ++i) {
            if (i == 150) {
                EXPECT_EQ(BeginTransaction(kBase), 0);
            }
            const std::string data(1 + rng() % 400, static_cast<char>('a' + i % 26));
            const auto n = static_cast<std::uint32_t>(data.size());
            RecPos pos = 0;
            if (inOne) {
                pos = ADDVREC(kArtData, data.data(), n);
            } else {
                pos = NEWVREC(kArtData, n);
                EXPECT_EQ(WRTVREC(kArtData, pos, data.data(), n), 0);
            }
            EXPECT_NE(pos, 0u);
            kept.push_back(pos);
            if (rng() % 3 == 0) {
                EXPECT_EQ(RETVREC(kArtData, kept[rng() % kept.size()]), 0);
                kept.clear();
            }
        }
        EXPECT_EQ(CommitTransaction(kBase), 0);
        EXPECT_EQ(CloseCatalogue(kBase), 0);
        EXPECT_EQ(CheckFile(path), std::vector<std::string>{});
        return ReadWholeFile(path);
    };
    const std::vector<std::uint8_t> two = build(dir_ + "/TWO.DAT", false);
    const std::vector<std::uint8_t> one = build(dir_ + "/ONE.DAT", true);
    ASSERT_FALSE(one.empty());
    EXPECT_TRUE(one == two);
}

}  // namespace
}  // namespace tabrixdb::test
