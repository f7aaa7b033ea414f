// The fraction lookup (FRCKEY) and the ordinal of an entry (ORDKEY) against
// a model, on keys whose distribution is far from even: most names share a
// few long prefixes, the rest are spread thinly. Both must be exact at every
// step of random adds and deletes, after the file is reopened (the counts
// come from the nodes on disk), and on a file whose nodes do not carry the
// counts (as an older handler wrote them).
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "catalogue_fixture.h"
#include "codec.h"
#include "format.h"
#include "globals.h"

namespace tabrixdb::test {
namespace {

constexpr int kBase = 0;
constexpr int kArtDat = 2;
using Key = std::vector<std::uint8_t>;

struct Case {
    const char* name;
    int offset;  // ARTNAME.NDX (197, no duplicates) or ARTKEY.NDX (68, duplicates)
    int keyLength;
    bool duplicates;
    std::size_t cacheNodes;
    bool bulk;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class FractionTest : public CatalogueTest, public ::testing::WithParamInterface<Case> {};

// Seven names in ten begin with one of three long prefixes; the others are
// random letters. Text is padded with blanks as the store pads it.
Key UnevenKey(std::mt19937& rng, const Case& c) {
    static const char* const kCommon[] = {"THE JOURNAL OF ", "PROCEEDINGS OF THE ", "A"};
    const int text = c.duplicates ? c.keyLength - 4 : c.keyLength;
    Key k(c.keyLength, ' ');
    std::string s;
    if (rng() % 10 < 7)
        s = kCommon[rng() % 3];
    const int n = 1 + static_cast<int>(rng() % 12);
    for (int i = 0; i < n; ++i) s += static_cast<char>('A' + rng() % (i == 0 ? 3 : 26));
    std::memcpy(k.data(), s.data(), std::min<std::size_t>(s.size(), text - 1));
    k[text - 1] = 0;
    if (c.duplicates)
        std::memset(k.data() + text, 0, 4);
    return k;
}

// Every record of an index node loses its subtree count (node header bytes
// 12-15), as in a file written by a handler that did not keep them.
void ForgetCounts(const std::string& path) {
    std::vector<std::uint8_t> f = ReadWholeFile(path);
    const std::uint32_t end = codec::GetU32(f.data() + 8) + 1;
    for (std::uint32_t pos = format::kHostReserved; pos + 18 <= end;) {
        const std::uint16_t mark = codec::GetU16(f.data() + pos);
        const std::uint32_t total = codec::GetU32(f.data() + pos + 2);
        if (mark == format::kMarkInUse && total == 1024 && codec::GetU32(f.data() + pos + 10) != 0)
            std::memset(f.data() + pos + 18 + 12, 0, 4);
        pos += total;
    }
    WriteWholeFile(path, f);
}

TEST_P(FractionTest, FractionAndOrdinalAreExactOnUnevenKeys) {
    const Case c = GetParam();
    std::mt19937 rng(777);
    SetNodeCacheLimits(c.cacheNodes, 1u << 30);
    ASSERT_EQ(CreateCatalogue(kBase, path_), 0);
    if (c.bulk)
        BeginBulkWrites();
    const int filno = kBase + c.offset;
    std::map<Key, RecPos> model;

    auto verify = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(IDXENT(filno), static_cast<std::int32_t>(model.size()));
        std::vector<std::pair<Key, RecPos>> order(model.begin(), model.end());
        Key out(c.keyLength);
        for (int p = 0; p <= 100; ++p) {
            if (order.empty()) {
                EXPECT_EQ(FRCKEY(filno, out.data(), p), 0u);
                continue;
            }
            const std::size_t want = ((order.size() - 1) * p + 50) / 100;
            ASSERT_EQ(FRCKEY(filno, out.data(), p), order[want].second) << "at " << p << " %";
            ASSERT_EQ(out, order[want].first);
            // The ordinal of the entry found is its place.
            ASSERT_EQ(ORDKEY(filno, out.data()), static_cast<std::int32_t>(want));
        }
        for (int i = 0; i < 40; ++i) {
            Key probe = UnevenKey(rng, c);
            if (c.duplicates)
                codec::PutU32Msb(probe.data() + c.keyLength - 4, static_cast<std::uint32_t>(rng()));
            const auto rank = std::distance(model.begin(), model.lower_bound(probe));
            ASSERT_EQ(ORDKEY(filno, probe.data()), rank);
        }
        ASSERT_EQ(uerr_cod(), 0);
    };

    for (int step = 0; step < 7000; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        if (model.empty() || rng() % 100 < 75) {
            Key k = UnevenKey(rng, c);
            const RecPos pos = NEWVREC(kBase + kArtDat, 8);
            ASSERT_NE(pos, 0u);
            ASSERT_EQ(WRTVREC(kBase + kArtDat, pos, "12345678", 8), 0);
            Key full = k;
            if (c.duplicates)
                codec::PutU32Msb(full.data() + c.keyLength - 4, pos);
            const int rc = ADDKEY(filno, k.data(), pos, 0);
            if (model.count(full)) {
                ASSERT_EQ(rc, kKeyExists);
                ASSERT_EQ(RETVREC(kBase + kArtDat, pos), 0);
            } else {
                ASSERT_EQ(rc, 0);
                model[full] = pos;
            }
        } else {
            auto it = std::next(model.begin(), rng() % model.size());
            ASSERT_EQ(DELCHK(filno, it->first.data(), it->second), 0);
            ASSERT_EQ(RETVREC(kBase + kArtDat, it->second), 0);
            model.erase(it);
        }
        if (step % 700 == 699)
            verify("while adding and deleting");
    }
    if (c.bulk) {
        ASSERT_EQ(EndBulkWrites(), 0);
    }
    ASSERT_EQ(CloseCatalogue(kBase), 0);
    ASSERT_EQ(CheckFile(path_), std::vector<std::string>{});
    ASSERT_EQ(OpenCatalogue(kBase, path_), 0);
    verify("after reopening");

    // Without the counts on disk they are worked out, and further changes
    // keep the lookups exact.
    ASSERT_EQ(CloseCatalogue(kBase), 0);
    ForgetCounts(path_);
    ASSERT_EQ(OpenCatalogue(kBase, path_), 0);
    verify("without counts on disk");
    for (int i = 0; i < 300; ++i) {
        auto it = std::next(model.begin(), rng() % model.size());
        ASSERT_EQ(DELCHK(filno, it->first.data(), it->second), 0);
        model.erase(it);
    }
    verify("after deletes on a file without counts");
    ASSERT_EQ(CloseCatalogue(kBase), 0);
}

INSTANTIATE_TEST_SUITE_P(Configs, FractionTest,
                         ::testing::Values(Case{"NamesLargeCache", 3, 197, false, 1u << 16, false},
                                           Case{"NamesFewNodes", 3, 197, false, 3, false},
                                           Case{"KeywordsBulk", 5, 68, true, 1u << 16, true},
                                           Case{"KeywordsFewNodes", 5, 68, true, 3, false}),
                         [](const testing::TestParamInfo<Case>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace
}  // namespace tabrixdb::test
