// Long random sequences of adds and deletes on every index of a catalogue,
// compared after every step with an in-memory model; the file is closed and
// reopened now and then, and the structural check must find nothing.
//
// Seeded: a failure prints its seed and step; TABRIXDB_SEED replays one seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "catalogue_fixture.h"
#include "globals.h"
#include "support/Files.h"
#include "tabrixdb/testing/file_systems.h"

namespace tabrixdb::test {
namespace {

constexpr int kBase = 0;

using Key = std::vector<std::uint8_t>;

struct Config {
    const char* name;
    int steps;
    std::size_t cacheNodes;  // small: eviction on every call
    int alphabet;            // letters used in key texts: few = long shared prefixes
    bool inMemory = false;   // files held by a MemoryFileSystem
    bool bulk = false;       // inside BeginBulkWrites / EndBulkWrites
};

void PrintTo(const Config& c, std::ostream* os) {
    *os << c.name;
}

class PropertyTest : public CatalogueTest, public ::testing::WithParamInterface<Config> {};

// A random key for member `m`: a text part of random length from a small
// alphabet, padded as the store pads; in a duplicates index the suffix is
// left for the handler.
Key RandomKey(std::mt19937& rng, const MemberDef& m, int alphabet) {
    const int textLen = m.duplicates ? m.keyLength - 4 : m.keyLength;
    Key k(m.keyLength, ' ');
    std::uniform_int_distribution<int> len(0, textLen < 12 ? textLen : 12);
    std::uniform_int_distribution<int> ch(0, alphabet - 1);
    std::uniform_int_distribution<int> shape(0, 9);
    const int n = len(rng);
    for (int i = 0; i < n; ++i) k[i] = static_cast<std::uint8_t>('A' + ch(rng));
    if (shape(rng) == 0) {
        // now and then a key that fills its whole text part
        for (int i = 0; i < textLen; ++i) k[i] = static_cast<std::uint8_t>('A' + ch(rng));
    } else if (textLen > 0) {
        k[textLen - 1] = 0;
    }
    if (m.duplicates)
        std::memset(k.data() + textLen, 0, 4);
    return k;
}

TEST_P(PropertyTest, IndexesAgreeWithModel) {
    const Config cfg = GetParam();
    const auto seed = static_cast<std::uint32_t>(support::EnvNumber("TABRIXDB_SEED", 12345));
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    MemoryFileSystem memory;
    if (cfg.inMemory)
        SetFileSystem(&memory);
    struct Restore {
        ~Restore() { SetFileSystem(nullptr); }
    } restore;
    SetNodeCacheLimits(cfg.cacheNodes, 1u << 30);
    ASSERT_EQ(CreateCatalogue(kBase, path_), 0);
    if (cfg.bulk)
        BeginBulkWrites();

    std::vector<MemberDef> indexes;
    for (const MemberDef& m : CatalogueMembers())
        if (m.index)
            indexes.push_back(m);
    std::vector<std::map<Key, RecPos>> model(indexes.size());
    std::map<RecPos, std::string> records;  // data of every record in use
    auto dataFileOf = [](int offset) { return offset <= 5 ? 2 : offset <= 8 ? 6 : 9; };

    for (int step = 0; step < cfg.steps; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        const std::size_t which = rng() % indexes.size();
        const MemberDef& m = indexes[which];
        const int filno = kBase + m.offset;
        auto& mod = model[which];
        const bool add = mod.empty() || rng() % 100 < 60;
        if (add) {
            Key k = RandomKey(rng, m, cfg.alphabet);
            // Every entry points at a record of its own in the index's data file.
            const int dat = kBase + dataFileOf(m.offset);
            std::string data(1 + rng() % 300, static_cast<char>('a' + rng() % 26));
            const RecPos pos = NEWVREC(dat, static_cast<std::uint32_t>(data.size()));
            ASSERT_NE(pos, 0u) << uerr_cod();
            ASSERT_EQ(WRTVREC(dat, pos, data.data(), static_cast<std::uint32_t>(data.size())), 0);
            Key full = k;
            if (m.duplicates)
                for (int i = 0; i < 4; ++i)
                    full[m.keyLength - 4 + i] = static_cast<std::uint8_t>(pos >> (24 - 8 * i));
            const int rc = ADDKEY(filno, k.data(), pos, 0);
            if (mod.count(full)) {
                ASSERT_EQ(rc, kKeyExists);
                ASSERT_EQ(RETVREC(dat, pos), 0);
            } else {
                ASSERT_EQ(rc, 0);
                mod[full] = pos;
                records[pos] = data;
            }
        } else {
            auto it = mod.begin();
            std::advance(it, rng() % mod.size());
            ASSERT_EQ(DELCHK(filno, it->first.data(), it->second), 0);
            ASSERT_EQ(RETVREC(kBase + dataFileOf(m.offset), it->second), 0);
            records.erase(it->second);
            mod.erase(it);
        }
        ASSERT_EQ(IDXENT(filno), static_cast<std::int32_t>(mod.size()));

        // Searches around a random probe agree with the model.
        Key probe = RandomKey(rng, m, cfg.alphabet);
        if (!mod.empty() && rng() % 2)
            probe = std::next(mod.begin(), rng() % mod.size())->first;
        Key out(m.keyLength);
        auto ge = mod.lower_bound(probe);
        auto gt = mod.upper_bound(probe);
        ASSERT_EQ(EQLKEY(filno, probe.data()),
                  ge != mod.end() && ge->first == probe ? ge->second : 0u);
        ASSERT_EQ(GTEKEY(filno, probe.data(), out.data()), ge != mod.end() ? ge->second : 0u);
        if (ge != mod.end()) {
            ASSERT_EQ(out, ge->first);
            const std::string& want = records[ge->second];
            std::string got(want.size(), '\0');
            ASSERT_EQ(RDVREC(kBase + dataFileOf(m.offset), ge->second, got.data(),
                             static_cast<std::uint32_t>(got.size())),
                      0);
            ASSERT_EQ(got, want);
        }
        ASSERT_EQ(GTKEY(filno, probe.data(), out.data()), gt != mod.end() ? gt->second : 0u);
        if (gt != mod.end()) {
            ASSERT_EQ(out, gt->first);
            // and a step on from there
            auto nx = std::next(gt);
            ASSERT_EQ(NXTKEY(filno, out.data()), nx != mod.end() ? nx->second : 0u);
        }
        ASSERT_EQ(LTKEY(filno, probe.data(), out.data()),
                  ge != mod.begin() ? std::prev(ge)->second : 0u);
        if (ge != mod.begin()) {
            ASSERT_EQ(out, std::prev(ge)->first);
            auto pv = std::prev(ge);
            ASSERT_EQ(PRVKEY(filno, out.data()), pv != mod.begin() ? std::prev(pv)->second : 0u);
        }
        ASSERT_EQ(uerr_cod(), 0);

        if (step % 500 == 499) {
            // Full walks both ways.
            auto it = mod.begin();
            RecPos p = FRSKEY(filno, out.data());
            for (; it != mod.end(); ++it) {
                ASSERT_EQ(p, it->second);
                ASSERT_EQ(out, it->first);
                p = NXTKEY(filno, out.data());
            }
            ASSERT_EQ(p, 0u);
            auto rit = mod.rbegin();
            p = LSTKEY(filno, out.data());
            for (; rit != mod.rend(); ++rit) {
                ASSERT_EQ(p, rit->second);
                p = PRVKEY(filno, out.data());
            }
            ASSERT_EQ(p, 0u);
        }
        if (step % 1500 == 1499) {
            ASSERT_EQ(CloseCatalogue(kBase), 0);
            ASSERT_EQ(CheckFile(path_), std::vector<std::string>{});
            ASSERT_EQ(OpenCatalogue(kBase, path_), 0);
        }
    }
    // Empty every index again in random order: the trees shrink level by
    // level down to no root at all.
    for (std::size_t which = 0; which < indexes.size(); ++which) {
        const int filno = kBase + indexes[which].offset;
        std::vector<std::pair<Key, RecPos>> left(model[which].begin(), model[which].end());
        std::shuffle(left.begin(), left.end(), rng);
        for (std::size_t i = 0; i < left.size(); ++i) {
            ASSERT_EQ(DELCHK(filno, left[i].first.data(), left[i].second), 0);
            if (i % 97 == 0) {
                ASSERT_EQ(IDXENT(filno), static_cast<std::int32_t>(left.size() - i - 1));
            }
        }
        Key out(indexes[which].keyLength);
        ASSERT_EQ(FRSKEY(filno, out.data()), 0u);
        ASSERT_EQ(uerr_cod(), 0);
    }
    if (cfg.bulk) {
        ASSERT_EQ(EndBulkWrites(), 0);
    }
    ASSERT_EQ(CloseCatalogue(kBase), 0);
    EXPECT_EQ(CheckFile(path_), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Configs, PropertyTest,
                         ::testing::Values(Config{"LargeCache", 60000, 1u << 16, 3},
                                           Config{"FewNodes", 30000, 3, 3},
                                           Config{"WideAlphabet", 60000, 1u << 16, 26},
                                           Config{"InMemoryFewNodes", 30000, 4, 2, true},
                                           Config{"BulkFewNodes", 30000, 3, 3, false, true}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tabrixdb::test
