// The short cuts of the handler give what the long way gives: node lengths
// kept in memory against nodes read afresh, searches stepping from the
// current entry against searches from the root, records and headers read
// back after their space changed hands.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "catalogue_fixture.h"
#include "globals.h"
#include "tabrixdb/tabrixdb.h"

namespace tabrixdb::test {
namespace {

constexpr int kBase = 0;
constexpr int kArtData = kBase + 2;
constexpr int kArtName = kBase + 3;  // 197 bytes, L and P compression, no duplicates
constexpr int kArtLoc = kBase + 4;   // 73 bytes, duplicates
constexpr int kArtNameLength = 197;

using Key = std::vector<std::uint8_t>;

Key NameKey(std::mt19937& rng) {
    // Long shared prefixes and much padding: entries whose packed length
    // depends on their neighbours.
    Key k(kArtNameLength, ' ');
    const int n = 1 + static_cast<int>(rng() % 14);
    for (int i = 0; i < n; ++i) k[i] = static_cast<std::uint8_t>('A' + rng() % 3);
    k[kArtNameLength - 1] = 0;
    return k;
}

// The same adds and deletes on one catalogue, once with a cache that keeps
// every node (their packed lengths are carried from call to call) and once
// with one cached node (every node is read and measured afresh). The two
// files must be the same bytes.
std::vector<std::uint8_t> BuildCatalogue(const std::string& path, bool keepNodes) {
    SetNodeCacheLimits(keepNodes ? 65536 : 1, keepNodes ? (64u << 20) : 1);
    EXPECT_EQ(CreateCatalogue(kBase, path), 0);
    std::mt19937 rng(99);
    std::map<Key, RecPos> names;
    for (int step = 0; step < 6000; ++step) {
        if (names.empty() || rng() % 100 < 65) {
            const RecPos pos = NEWVREC(kArtData, 1 + rng() % 40);
            EXPECT_NE(pos, 0u);
            const Key k = NameKey(rng);
            const int rc = ADDKEY(kArtName, k.data(), pos, 0);
            if (names.count(k)) {
                EXPECT_EQ(rc, kKeyExists);
                EXPECT_EQ(RETVREC(kArtData, pos), 0);
            } else {
                EXPECT_EQ(rc, 0);
                names[k] = pos;
            }
        } else {
            auto it = std::next(names.begin(), static_cast<long>(rng() % names.size()));
            EXPECT_EQ(DELCHK(kArtName, it->first.data(), it->second), 0);
            EXPECT_EQ(RETVREC(kArtData, it->second), 0);
            names.erase(it);
        }
    }
    EXPECT_EQ(CloseCatalogue(kBase), 0);
    EXPECT_EQ(CheckFile(path), std::vector<std::string>{});
    return ReadWholeFile(path);
}

class SpeedPathsTest : public CatalogueTest {};

TEST_F(SpeedPathsTest, NodesKeptInMemoryPackAsNodesReadAfresh) {
    const std::vector<std::uint8_t> kept = BuildCatalogue(dir_ + "/KEPT.DAT", true);
    const std::vector<std::uint8_t> fresh = BuildCatalogue(dir_ + "/FRESH.DAT", false);
    ASSERT_FALSE(kept.empty());
    EXPECT_TRUE(kept == fresh) << "files differ: " << kept.size() << " and " << fresh.size()
                               << " bytes";
}

// GTKEY and LTKEY with the current entry's key, also right after the tree
// changed next to that entry.
TEST_F(SpeedPathsTest, SearchesFromTheCurrentEntryAgreeWithTheIndex) {
    SetNodeCacheLimits(65536, 64u << 20);
    ASSERT_EQ(CreateCatalogue(kBase, path_), 0);
    std::mt19937 rng(5);
    std::map<Key, RecPos> index;  // full keys, record position suffix included
    auto fullKey = [](Key k, RecPos pos) {
        for (int i = 0; i < 4; ++i) k[69 + i] = static_cast<std::uint8_t>(pos >> (24 - 8 * i));
        return k;
    };
    auto add = [&](const Key& text) {
        const RecPos pos = NEWVREC(kArtData, 8);
        ASSERT_NE(pos, 0u);
        ASSERT_EQ(ADDKEY(kArtLoc, text.data(), pos, 0), 0);
        index[fullKey(text, pos)] = pos;
    };
    auto text = [&](int i) {
        Key k(73, 0);
        const std::string s = "MAG" + std::to_string(i % 97);
        std::memcpy(k.data(), s.data(), s.size());
        return k;
    };
    for (int i = 0; i < 3000; ++i) add(text(static_cast<int>(rng() % 5000)));

    Key out(73);
    // Forward over the whole index by GTKEY from each entry found.
    auto it = index.begin();
    RecPos p = FRSKEY(kArtLoc, out.data());
    for (; it != index.end(); ++it) {
        ASSERT_EQ(p, it->second);
        ASSERT_EQ(out, it->first);
        const Key cur = out;
        p = GTKEY(kArtLoc, cur.data(), out.data());
    }
    EXPECT_EQ(p, 0u);
    EXPECT_EQ(uerr_cod(), 0);
    // A search that finds nothing leaves the current entry: the step back
    // from it is the entry before the last.
    EXPECT_EQ(PRVKEY(kArtLoc, out.data()), std::prev(index.end(), 2)->second);

    // Backward by LTKEY.
    auto rit = index.rbegin();
    p = LSTKEY(kArtLoc, out.data());
    for (; rit != index.rend(); ++rit) {
        ASSERT_EQ(p, rit->second);
        ASSERT_EQ(out, rit->first);
        const Key cur = out;
        p = LTKEY(kArtLoc, cur.data(), out.data());
    }
    EXPECT_EQ(p, 0u);

    // Changes next to the current entry between two searches from it.
    for (int round = 0; round < 400; ++round) {
        auto at = std::next(index.begin(), static_cast<long>(rng() % index.size()));
        const Key cur = at->first;
        // Targets one byte off the current key are no steps from it.
        Key below = cur, above = cur;
        if (below[72] > 0) {
            --below[72];
            ASSERT_EQ(GTEKEY(kArtLoc, cur.data(), out.data()), at->second);
            auto gt = index.upper_bound(below);
            ASSERT_EQ(GTKEY(kArtLoc, below.data(), out.data()), gt->second);
        }
        if (above[72] < 0xFF) {
            ++above[72];
            ASSERT_EQ(GTEKEY(kArtLoc, cur.data(), out.data()), at->second);
            auto ge = index.lower_bound(above);
            ASSERT_EQ(LTKEY(kArtLoc, above.data(), out.data()), std::prev(ge)->second);
        }
        ASSERT_EQ(GTEKEY(kArtLoc, cur.data(), out.data()), at->second);
        switch (rng() % 3) {
            case 0: {  // a new entry right after the current one
                const RecPos pos = NEWVREC(kArtData, 8);
                ASSERT_NE(pos, 0u);
                Key t(cur.begin(), cur.begin() + 69);
                t.resize(73, 0);
                ASSERT_EQ(ADDKEY(kArtLoc, t.data(), pos, 0), 0);
                index[fullKey(t, pos)] = pos;
                break;
            }
            case 1: {  // the entry after it removed
                auto nx = std::next(at);
                if (nx != index.end()) {
                    ASSERT_EQ(DELCHK(kArtLoc, nx->first.data(), nx->second), 0);
                    index.erase(nx);
                }
                break;
            }
            default: {  // the current entry itself removed
                ASSERT_EQ(DELCHK(kArtLoc, at->first.data(), at->second), 0);
                index.erase(at);
                break;
            }
        }
        auto gt = index.upper_bound(cur);
        ASSERT_EQ(GTKEY(kArtLoc, cur.data(), out.data()), gt != index.end() ? gt->second : 0u);
        if (gt != index.end()) {
            ASSERT_EQ(out, gt->first);
        }
        auto lt = index.lower_bound(cur);
        ASSERT_EQ(LTKEY(kArtLoc, cur.data(), out.data()),
                  lt != index.begin() ? std::prev(lt)->second : 0u);
        if (index.empty())
            break;
    }
    ASSERT_EQ(CloseCatalogue(kBase), 0);
    EXPECT_EQ(CheckFile(path_), std::vector<std::string>{});
}

// Records of every length around the size of the first read, and headers
// asked for again after their record was written, given back and its space
// taken by another record.
TEST_F(SpeedPathsTest, RecordsAndTheirHeadersAfterChanges) {
    ASSERT_EQ(CreateCatalogue(kBase, path_), 0);
    std::vector<char> buf(9000);
    for (std::uint32_t len : {1u, 100u, 493u, 494u, 495u, 496u, 511u, 512u, 1000u, 7600u}) {
        SCOPED_TRACE(testing::Message() << "length " << len);
        std::string data(len, '\0');
        for (std::uint32_t i = 0; i < len; ++i)
            data[i] = static_cast<char>('a' + (i * 7 + len) % 26);
        const RecPos pos = NEWVREC(kArtData, len);
        ASSERT_NE(pos, 0u);
        EXPECT_EQ(GTVLEN(kArtData, pos), 0u);
        EXPECT_EQ(uerr_cod(), kZeroLength);
        ASSERT_EQ(WRTVREC(kArtData, pos, data.data(), len), 0);
        EXPECT_EQ(GTVLEN(kArtData, pos), len);
        ASSERT_EQ(RDVREC(kArtData, pos, buf.data(), static_cast<std::uint32_t>(buf.size())), 0);
        EXPECT_EQ(std::string(buf.data(), len), data);
        // Exactly the record's length, and one byte short.
        ASSERT_EQ(RDVREC(kArtData, pos, buf.data(), len), 0);
        EXPECT_EQ(std::string(buf.data(), len), data);
        EXPECT_EQ(RDVREC(kArtData, pos, buf.data(), len - 1), kBufferTooSmall);
        // Shorter data in the same space.
        const std::string part = data.substr(0, (len + 1) / 2);
        const auto partLen = static_cast<std::uint32_t>(part.size());
        ASSERT_EQ(WRTVREC(kArtData, pos, part.data(), partLen), 0);
        EXPECT_EQ(GTVLEN(kArtData, pos), partLen);
        ASSERT_EQ(RDVREC(kArtData, pos, buf.data(), static_cast<std::uint32_t>(buf.size())), 0);
        EXPECT_EQ(std::string(buf.data(), partLen), part);
        // Given back: no longer a record, in every call that looks at it.
        ASSERT_EQ(RETVREC(kArtData, pos), 0);
        EXPECT_EQ(GTVLEN(kArtData, pos), 0u);
        EXPECT_EQ(uerr_cod(), kNotActiveRecord);
        EXPECT_EQ(RDVREC(kArtData, pos, buf.data(), static_cast<std::uint32_t>(buf.size())),
                  kNotActiveRecord);
        EXPECT_EQ(WRTVREC(kArtData, pos, "a", 1), kNotActiveRecord);
        EXPECT_EQ(RETVREC(kArtData, pos), kNotActiveRecord);
        // Its space taken again by a record of the same length.
        const RecPos again = NEWVREC(kArtData, len);
        ASSERT_EQ(again, pos);
        EXPECT_EQ(GTVLEN(kArtData, again), 0u);
        EXPECT_EQ(uerr_cod(), kZeroLength);
        ASSERT_EQ(WRTVREC(kArtData, again, data.data(), len), 0);
        EXPECT_EQ(GTVLEN(kArtData, again), len);
        ASSERT_EQ(RDVREC(kArtData, again, buf.data(), static_cast<std::uint32_t>(buf.size())), 0);
        EXPECT_EQ(std::string(buf.data(), len), data);
    }
    ASSERT_EQ(CloseCatalogue(kBase), 0);
    EXPECT_EQ(CheckFile(path_), std::vector<std::string>{});
}

}  // namespace
}  // namespace tabrixdb::test
