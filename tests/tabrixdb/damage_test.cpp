// Damaged files: header values refused on open with their error numbers,
// structures pointing outside the file, truncation and random byte flips.
// None of them may crash, hang or read past a buffer (these tests also run
// under the sanitizers); handler calls answer with error numbers.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "catalogue_fixture.h"
#include "support/Files.h"

namespace tabrixdb::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kHostHeader = 0;
constexpr std::uint32_t kArtDatHeader = 2480 + 273;  // positions in a new catalogue
constexpr std::uint32_t kArtNameHeader = 6260 + 273;

void Put16(Bytes& f, std::size_t at, std::uint16_t v) {
    f[at] = static_cast<std::uint8_t>(v);
    f[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(Bytes& f, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

int DataFileOf(int offset) {
    return offset <= 5 ? 2 : offset <= 8 ? 6 : 9;
}

// A catalogue with some records and keys in every member.
void Populate(int nBase, int count) {
    for (int i = 0; i < count; ++i) {
        for (const MemberDef& m : CatalogueMembers()) {
            if (!m.index)
                continue;
            const int dat = nBase + DataFileOf(m.offset);
            const std::string data = "record " + std::to_string(i) + " of " + m.suffix;
            const RecPos pos = NEWVREC(dat, static_cast<std::uint32_t>(data.size()));
            ASSERT_NE(pos, 0u);
            ASSERT_EQ(WRTVREC(dat, pos, data.data(), static_cast<std::uint32_t>(data.size())), 0);
            Bytes key(m.keyLength, ' ');
            const std::string text = "KEY" + std::to_string(i * 7919 % 1000);
            std::memcpy(key.data(), text.data(), text.size());
            const int rc = ADDKEY(nBase + m.offset, key.data(), pos, 0);
            ASSERT_TRUE(rc == 0 || rc == kKeyExists) << rc;
            if (i % 3 == 0) {
                // Freed space too, for the free-space index to list.
                const RecPos scratch = NEWVREC(dat, 10 + static_cast<std::uint32_t>(i % 40));
                ASSERT_EQ(RETVREC(dat, scratch), 0);
            }
        }
    }
}

// Everything a program might do with an open catalogue, bounded; only
// error numbers may come back.
void Exercise(int nBase) {
    for (const MemberDef& m : CatalogueMembers()) {
        const int f = nBase + m.offset;
        Bytes buf(8000);
        if (!m.index) {
            Bytes res(22);
            GETRES(f, NumRecsResource(0).data(), res.data(), 22, kResFindByTypeAndNumber);
            UPDRES(f, NumRecsResource(3).data(), 22);
            const RecPos p = NEWVREC(f, 40);
            if (p != 0)
                WRTVREC(f, p, buf.data(), 40);
            continue;
        }
        Bytes key(m.keyLength, 'K');
        std::int32_t n = IDXENT(f);
        RecPos p = FRSKEY(f, key.data());
        for (int steps = 0; p != 0 && steps < 2000; ++steps) {
            RDVREC(nBase + DataFileOf(m.offset), p, buf.data(),
                   static_cast<std::uint32_t>(buf.size()));
            p = NXTKEY(f, key.data());
        }
        LSTKEY(f, key.data());
        PRVKEY(f, key.data());
        FRCKEY(f, key.data(), 50);
        ORDKEY(f, key.data());
        GTKEY(f, key.data(), key.data());
        LTKEY(f, key.data(), key.data());
        Bytes probe(m.keyLength, 'Q');
        ADDKEY(f, probe.data(), 4096, 0);
        DELCHK(f, probe.data(), 4096);
        EQLKEY(f, probe.data());
        (void)n;
    }
}

class DamageTest : public CatalogueTest {
  protected:
    // A closed catalogue with content; its bytes in good_.
    void MakeGood(int count) {
        ASSERT_EQ(CreateCatalogue(0, path_), 0);
        Populate(0, count);
        ASSERT_EQ(CloseCatalogue(0), 0);
        good_ = ReadWholeFile(path_);
        ASSERT_EQ(CheckFile(path_), std::vector<std::string>{});
    }
    // Opens the host and every member; the first non-zero result.
    int OpenAll() { return OpenCatalogue(0, path_); }
    Bytes good_;
};

struct HeaderCase {
    const char* what;
    std::uint32_t header;  // which file's header
    int offset;
    int width;
    std::uint32_t value;
    int expected;
};

TEST_F(DamageTest, OpenRefusesHeaderValues) {
    MakeGood(0);
    const std::vector<HeaderCase> cases = {
        {"host file type 3", kHostHeader, 64, 2, 3, kUnknownFileType},
        {"host role 7", kHostHeader, 92, 2, 7, kUnknownFileType},
        {"host node size 1024", kHostHeader, 42, 2, 1024, kSuperfileBlockSize},
        {"host version 130", kHostHeader, 40, 2, 130, kVersionMismatch},
        {"host key length 256", kHostHeader, 66, 2, 256, kKeyTooLong},
        {"host compacted", kHostHeader, 56, 1, 99, kFileCompacted},
        {"host 32 index members", kHostHeader, 68, 2, 32, kBadIndexMembers},
        {"host member number 1", kHostHeader, 70, 2, 1, kBadIndexMembers},
        {"host logical end beyond the file", kHostHeader, 8, 4, 0x7FFFFFF0, kFileCorrupt},
        {"host physical end far beyond the file", kHostHeader, 0, 4, 0x7FFFFFF0, kFileCorrupt},
        {"host physical end one step too far", kHostHeader, 0, 4, 2047 + 2 * 32768, kFileCorrupt},
        {"host directory position outside", kHostHeader, 84, 4, 0x7FFFFFF0, kFileCorrupt},
        {"host directory position inside a record", kHostHeader, 84, 4, 2100, kFileCorrupt},
        {"data member type 3", kArtDatHeader, 64, 2, 3, kUnknownFileType},
        {"data member version 1", kArtDatHeader, 40, 2, 1, kVersionMismatch},
        {"data member compacted", kArtDatHeader, 56, 1, 99, kFileCompacted},
        {"index node size 1100", kArtNameHeader, 42, 2, 1100, kNodeTooLarge},
        {"index key length 300", kArtNameHeader, 66, 2, 300, kKeyTooLong},
        {"index role 7", kArtNameHeader, 92, 2, 7, kUnknownFileType},
        {"index member number 2", kArtNameHeader, 70, 2, 2, kBadIndexMembers},
        {"index root outside", kArtNameHeader, 28, 4, 0x7FFFFFF0, kFileCorrupt},
        {"index leaf capacity larger than a node", kArtNameHeader, 52, 2, 5000, kFileCorrupt},
        {"index header position wrong", kArtNameHeader, 80, 4, 4000, kFileCorrupt},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes f = good_;
        if (c.width == 1)
            f[c.header + c.offset] = static_cast<std::uint8_t>(c.value);
        else if (c.width == 2)
            Put16(f, c.header + c.offset, static_cast<std::uint16_t>(c.value));
        else
            Put32(f, c.header + c.offset, c.value);
        WriteWholeFile(path_, f);
        EXPECT_EQ(OpenAll(), c.expected);
        EXPECT_FALSE(CheckFile(path_).empty());
        for (int k = 59; k >= 0; --k) CLSFIL(k, 0);
    }
}

// The node-size rule (error 40) applies to index files. The host's node size
// is 2048 by its own rule (error 417), whatever the sector setting.
TEST_F(DamageTest, NodeSizeRuleAppliesToIndexFilesOnly) {
    MakeGood(0);
    // 2048 exceeds 8 sectors x 128, and the host opens.
    ASSERT_EQ(OPNFIL(0, path_.c_str(), 0), 0);
    ASSERT_EQ(CLSFIL(0, 0), 0);
    // Under 16 sectors a host of 4096-byte nodes breaks both rules: the
    // superfile rule is the one that answers.
    Bytes f = good_;
    Put16(f, 42, 4096);
    WriteWholeFile(path_, f);
    ASSERT_EQ(INTREE(6, 60, 16), 0);
    EXPECT_EQ(OPNFIL(0, path_.c_str(), 0), kSuperfileBlockSize);
    // Under 4 sectors the member directory's 1006-byte nodes are too large.
    WriteWholeFile(path_, good_);
    ASSERT_EQ(INTREE(6, 60, 4), 0);
    EXPECT_EQ(OPNFIL(0, path_.c_str(), 0), kNodeTooLarge);
    // A data member is no index file: its node size is not measured.
    ASSERT_EQ(INTREE(6, 60, 8), 0);
    f = good_;
    Put16(f, kArtDatHeader + 42, 2000);
    WriteWholeFile(path_, f);
    ASSERT_EQ(OPNFIL(0, path_.c_str(), 0), 0);
    EXPECT_EQ(OPNFIL(2, (path_ + "!ART.DAT").c_str(), 0), 0);
    EXPECT_EQ(OPNFIL(3, (path_ + "!ARTNAME.NDX").c_str(), 0), 0);
}

TEST_F(DamageTest, PointersIntoTheFileThatAreWrong) {
    MakeGood(40);
    const Bytes f0 = good_;
    const std::uint32_t root = f0[kArtNameHeader + 28] | f0[kArtNameHeader + 29] << 8 |
                               f0[kArtNameHeader + 30] << 16 |
                               static_cast<std::uint32_t>(f0[kArtNameHeader + 31]) << 24;
    struct PointerCase {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    };
    const std::vector<PointerCase> cases = {
        {"root at a data record", kArtNameHeader + 28, 10236},
        {"root at the host anchor", kArtNameHeader + 28, 2048 + 18},
        {"root at the root of another index", kArtNameHeader + 28, 0},  // filled below
        {"node link to itself", root + 0, root},
        {"resource anchor at a member record", kArtDatHeader + 12, 2480},
        {"resource chain looping", 2881 + 14, 2881 + 0},
    };
    for (PointerCase c : cases) {
        SCOPED_TRACE(c.what);
        Bytes f = f0;
        if (c.value == 0) {
            const std::size_t other = 7124 + 273 + 28;  // ARTKEY.NDX's root
            c.value = f[other] | f[other + 1] << 8 | f[other + 2] << 16 |
                      static_cast<std::uint32_t>(f[other + 3]) << 24;
        }
        Put32(f, c.at, c.value);
        WriteWholeFile(path_, f);
        EXPECT_FALSE(CheckFile(path_).empty());
        if (OpenAll() == 0)
            Exercise(0);
        for (int k = 59; k >= 0; --k) CLSFIL(k, 0);
    }
    // A resource anchor pointing at a member record answers GETRES with 14.
    Bytes f = f0;
    Put32(f, kArtDatHeader + 12, 2480);
    WriteWholeFile(path_, f);
    ASSERT_EQ(OpenAll(), 0);
    Bytes res(22);
    EXPECT_EQ(GETRES(2, NumRecsResource(0).data(), res.data(), 22, kResFindByTypeAndNumber), 0u);
    EXPECT_EQ(uerr_cod(), kFileCorrupt);
    // An index whose root is a data record answers searches with 14.
    for (int k = 59; k >= 0; --k) CLSFIL(k, 0);
    f = f0;
    Put32(f, kArtNameHeader + 28, 10236 + 18);
    WriteWholeFile(path_, f);
    ASSERT_EQ(OpenAll(), 0);
    Bytes key(197, 'A');
    EXPECT_EQ(FRSKEY(3, key.data()), 0u);
    EXPECT_EQ(uerr_cod(), kFileCorrupt);
    EXPECT_EQ(ADDKEY(3, key.data(), 5000, 0), kFileCorrupt);
}

// The file grows by one extension step when the logical end passes the
// physical end, so a physical end a step or more beyond the logical end is
// not one this handler writes: the check names it. A file shorter than it is
// refused on open (the table above); one that really is that long opens.
TEST_F(DamageTest, PhysicalEndTooFarBeyondTheLogicalEnd) {
    MakeGood(0);
    Bytes f = good_;
    f.resize(f.size() + 32768, 0);
    Put32(f, 0, static_cast<std::uint32_t>(f.size() - 1));
    WriteWholeFile(path_, f);
    // The space is there, so the file opens and works; only a file shorter
    // than such a physical end is refused (the table above).
    ASSERT_EQ(OPNFIL(0, path_.c_str(), 0), 0);
    EXPECT_EQ(OPNFIL(2, (path_ + "!ART.DAT").c_str(), 0), 0);
    EXPECT_NE(NEWVREC(2, 10), 0u);
    ASSERT_EQ(CLSFIL(0, 0), 0);
    const auto lines = CheckFile(path_);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("physical end"), std::string::npos) << lines[0];
}

// Resource links that lead astray: a resource that must move (UPDRES longer
// than its space) or a new resource (ADDRES) changes the links of its
// neighbours, so those must be resource records of the file that link back.
// Otherwise the call answers 14 and writes nothing: the file keeps its size
// and the resource keeps its space.
TEST_F(DamageTest, ResourceLinksThatAreWrong) {
    MakeGood(0);
    // ART.DAT's chain in a new catalogue: anchor 2881, Revision 6162,
    // NumRecs 6216; links at +14 (next) and +18 (previous).
    struct LinkCase {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        bool add;  // ADDRES of a new resource, else UPDRES of NumRecs, moved
    };
    const std::vector<LinkCase> cases = {
        {"NumRecs links back outside the file", 6216 + 18, 0x7FFFFFF0, false},
        {"NumRecs links back into free space", 6216 + 18, 2912, false},
        {"NumRecs links back to the anchor, not to Revision", 6216 + 18, 2881, false},
        {"NumRecs links on to the host's anchor", 6216 + 14, 2048, false},
        {"anchor links back to Revision, which is not last", 2881 + 18, 6162, true},
        {"anchor links back outside the file", 2881 + 18, 0x7FFFFFF0, true},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes f = good_;
        Put32(f, c.at, c.value);
        WriteWholeFile(path_, f);
        ASSERT_EQ(OpenAll(), 0);
        if (c.add) {
            Bytes other = NumRecsResource(0);
            other[0] = 9;  // type 9: not present yet
            EXPECT_EQ(ADDRES(2, other.data(), static_cast<std::uint32_t>(other.size())),
                      kFileCorrupt);
        } else {
            Bytes longer = NumRecsResource(5);
            longer.resize(60, 0);
            EXPECT_EQ(UPDRES(2, longer.data(), static_cast<std::uint32_t>(longer.size())),
                      kFileCorrupt);
        }
        ASSERT_EQ(CloseCatalogue(0), 0);
        const Bytes after = ReadWholeFile(path_);
        EXPECT_EQ(after.size(), good_.size());
        if (after.size() == good_.size()) {
            EXPECT_EQ(Bytes(after.begin() + 2048, after.end()), Bytes(f.begin() + 2048, f.end()));
        }
    }
}

// Damage that the open does not see and the check names: a free record
// marked as in use again (its free-space entry now overlaps a record in
// use), and two index entries in the wrong order.
TEST_F(DamageTest, CheckNamesOverlapsAndDisorder) {
    MakeGood(30);
    // The first free record of ART.DAT (mark 0xFCFC, owner 2).
    std::size_t freeAt = 0;
    for (std::size_t pos = 2048; pos + 18 <= good_.size();) {
        const std::uint32_t total = good_[pos + 2] | good_[pos + 3] << 8 | good_[pos + 4] << 16 |
                                    static_cast<std::uint32_t>(good_[pos + 5]) << 24;
        if (good_[pos] == 0xFC && good_[pos + 1] == 0xFC && good_[pos + 10] == 2) {
            freeAt = pos;
            break;
        }
        if (total < 18)
            break;
        pos += total;
    }
    ASSERT_NE(freeAt, 0u);
    Bytes f = good_;
    f[freeAt] = f[freeAt + 1] = 0xFA;
    WriteWholeFile(path_, f);
    const auto overlap = CheckFile(path_);
    ASSERT_FALSE(overlap.empty());
    EXPECT_NE(overlap[0].find("overlaps a record in use"), std::string::npos) << overlap[0];

    // ARTKEY.NDX's root (an inner node: 68-byte keys, no padding
    // compression): its first entry's key made greater than those after it
    // (entries: child pointer 4, L 1, then the text).
    f = good_;
    const std::size_t hdr = 7124 + 273;
    const std::uint32_t root = f[hdr + 28] | f[hdr + 29] << 8 | f[hdr + 30] << 16 |
                               static_cast<std::uint32_t>(f[hdr + 31]) << 24;
    ASSERT_EQ(f[root + 17], 0);
    f[root + 18 + 5] = 0xFF;
    WriteWholeFile(path_, f);
    EXPECT_FALSE(CheckFile(path_).empty());
}

// A node record of a member index that does not start on a 1024-byte
// boundary is read as well as any other, so only the check sees it. In a
// new catalogue a 992-byte record of KEY.DAT leaves 18 bytes before the
// boundary at 11264, which become free space in front of KEYNAME.NDX's
// first node. Node and free record are swapped: the node then starts at
// 11246, the free record at 12270 (listed so in the free-space index).
TEST_F(DamageTest, CheckNamesAMisplacedNode) {
    ASSERT_EQ(CreateCatalogue(0, path_), 0);
    const RecPos rec = NEWVREC(6, 992);
    ASSERT_EQ(rec, 10236u);
    Bytes key(64, ' ');
    key[0] = 'K';
    key[63] = 0;
    ASSERT_EQ(ADDKEY(7, key.data(), rec, 0), 0);
    ASSERT_EQ(CloseCatalogue(0), 0);
    ASSERT_EQ(CheckFile(path_), std::vector<std::string>{});
    Bytes f = ReadWholeFile(path_);
    ASSERT_EQ(f[11246], 0xFD);
    ASSERT_EQ(f[11264], 0xFA);
    std::memmove(&f[11246], &f[11264], 1024);
    const Bytes freeHeader = {0xFD, 0xFD, 18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::copy(freeHeader.begin(), freeHeader.end(), f.begin() + 12270);
    Put32(f, 8032 + 273 + 28, 11246 + 18);                             // KEYNAME.NDX's root
    const Bytes listed = {0, 0, 0, 0, 0, 0, 0, 18, 0, 0, 0x2B, 0xEE};  // owner, length, 11246
    auto at = std::search(f.begin(), f.end(), listed.begin(), listed.end());
    ASSERT_NE(at, f.end());
    at[10] = 0x2F;  // 12270
    WriteWholeFile(path_, f);
    const auto lines = CheckFile(path_);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("node record at 11246 does not start on a 1024-byte boundary"),
              std::string::npos)
        << lines[0];
}

TEST_F(DamageTest, Truncation) {
    MakeGood(60);
    std::vector<std::size_t> lengths = {0, 1, 127, 128, 2047, 2048, 2100, 2500, 3000, 4000, 6000};
    for (std::size_t n = 8000; n < good_.size(); n = n * 3 / 2) lengths.push_back(n);
    const std::uint32_t logicalEnd =
        good_[8] | good_[9] << 8 | good_[10] << 16 | static_cast<std::uint32_t>(good_[11]) << 24;
    lengths.push_back(logicalEnd);
    for (std::size_t n : lengths) {
        SCOPED_TRACE(n);
        WriteWholeFile(path_, Bytes(good_.begin(), good_.begin() + static_cast<std::ptrdiff_t>(n)));
        const int rc = OpenAll();
        if (n <= logicalEnd) {
            EXPECT_NE(rc, 0);
            EXPECT_FALSE(CheckFile(path_).empty());
        }
        if (rc == 0)
            Exercise(0);
        for (int k = 59; k >= 0; --k) CLSFIL(k, 0);
    }
}

// A file that lacks only its unused tail (beyond the logical end) is whole:
// it opens, takes new records and keys, and is sound after the close.
TEST_F(DamageTest, MissingUnusedTailIsRestored) {
    MakeGood(20);
    const std::uint32_t logicalEnd =
        good_[8] | good_[9] << 8 | good_[10] << 16 | static_cast<std::uint32_t>(good_[11]) << 24;
    WriteWholeFile(path_, Bytes(good_.begin(), good_.begin() + logicalEnd + 1));
    ASSERT_EQ(OpenAll(), 0);
    const RecPos pos = NEWVREC(6, 5);
    ASSERT_NE(pos, 0u);
    ASSERT_EQ(WRTVREC(6, pos, "hello", 5), 0);
    Bytes key(64, ' ');
    key[63] = 0;
    key[0] = '!';
    ASSERT_EQ(ADDKEY(7, key.data(), pos, 0), 0);
    ASSERT_EQ(CloseCatalogue(0), 0);
    EXPECT_EQ(CheckFile(path_), std::vector<std::string>{});
    EXPECT_EQ(ReadWholeFile(path_).size(), good_.size());
}

// FLIPSEED and FLIPROUNDS replay or lengthen a run.
TEST_F(DamageTest, RandomByteFlips) {
    MakeGood(80);
    const std::uint32_t logicalEnd =
        good_[8] | good_[9] << 8 | good_[10] << 16 | static_cast<std::uint32_t>(good_[11]) << 24;
    std::mt19937 rng(static_cast<std::uint32_t>(support::EnvNumber("FLIPSEED", 777)));
    int refused = 0, reported = 0;
    const int rounds = support::EnvNumber("FLIPROUNDS", 150);
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        Bytes f = good_;
        const int flips = 1 + static_cast<int>(rng() % 8);
        for (int i = 0; i < flips; ++i) {
            // Mostly the structures (headers, record headers, nodes), now and
            // then anywhere in use.
            std::size_t at = rng() % 2 ? rng() % 128 + (rng() % 2 ? 0 : kArtNameHeader)
                                       : 2048 + rng() % (logicalEnd - 2048);
            f[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
        }
        WriteWholeFile(path_, f);
        if (!CheckFile(path_).empty())
            ++reported;
        if (OpenAll() == 0)
            Exercise(0);
        else
            ++refused;
        for (int k = 59; k >= 0; --k) CLSFIL(k, 0);
        CheckFile(path_);
    }
    // Most flips land in something the open or the check looks at.
    EXPECT_GT(refused, 0);
    EXPECT_GT(reported, rounds / 2);
}

// A walk cannot go round in a damaged index: here the first key of a later
// leaf is changed to the smallest key of all, so that the step from the leaf
// before it would go back. The walk stops there with kDamagedIndex, having
// given no entry twice.
TEST_F(DamageTest, AWalkThatWouldGoBackStopsWithDamagedIndex) {
    ASSERT_EQ(CREDAT(0, path_.c_str(), 0, 0, 0x0204), 0);
    ASSERT_EQ(CREDAT(2, (path_ + "!D.DAT").c_str(), 0, 0, 0x0004), 0);
    // Key type 0: entries are a pointer and the key bytes as they are.
    ASSERT_EQ(CREIDX(3, (path_ + "!K.NDX").c_str(), 8, 0, 0, 0, 8, 0), 0);
    const RecPos rec = NEWVREC(2, 4);
    ASSERT_EQ(WRTVREC(2, rec, "data", 4), 0);
    char key[16];  // the first 8 bytes are the key: "K000123" and its NUL
    for (int i = 0; i < 400; ++i) {
        std::snprintf(key, sizeof key, "K%06d", i);
        ASSERT_EQ(ADDKEY(3, key, rec, 0), 0);
    }
    ASSERT_EQ(CLSFIL(3, 0), 0);
    ASSERT_EQ(CLSFIL(2, 0), 0);
    ASSERT_EQ(CLSFIL(0, 0), 0);
    Bytes f = ReadWholeFile(path_);
    // A leaf (node header byte 17) that does not begin with the first key.
    std::size_t changed = 0;
    for (std::size_t at = 2048; at + 1024 <= f.size() && changed == 0; at += 1024) {
        const std::size_t node = at + 18, first = node + 18 + 4;
        if (f[at] == 0xFA && f[at + 1] == 0xFA && f[node + 17] == 1 && f[first] == 'K' &&
            std::memcmp(&f[first], "K000000", 7) != 0) {
            std::memcpy(&f[first], "K000000", 8);
            changed = first;
        }
    }
    ASSERT_NE(changed, 0u);
    WriteWholeFile(path_, f);
    ASSERT_EQ(OPNFIL(0, path_.c_str(), 0), 0);
    ASSERT_EQ(OPNFIL(3, (path_ + "!K.NDX").c_str(), 0), 0);
    std::set<std::string> seen;
    int steps = 0;
    char found[8];
    for (RecPos p = FRSKEY(3, found); p != 0 && steps <= 400; p = NXTKEY(3, found), ++steps)
        EXPECT_TRUE(seen.insert(std::string(found, 8)).second) << std::string(found, 8);
    EXPECT_EQ(uerr_cod(), kDamagedIndex);
    EXPECT_LT(steps, 400);
    EXPECT_EQ(NXTKEY(3, found), 0u);  // the failed step left no current entry
    EXPECT_EQ(uerr_cod(), kNoCurrentEntry);
    // A search from the last key given goes on past the damaged entry.
    const std::string last = *seen.rbegin();
    ASSERT_NE(GTKEY(3, last.data(), found), 0u);
    EXPECT_GT(std::string(found, 8), last);
}

// Salvage walks the records back to back and, where a header does not hold
// together, looks again from the header before it: a record whose length
// was damaged is found with all the records its wrong length jumped over,
// under the member ids its member record names, whatever the index nodes
// and the directory hold.
TEST_F(DamageTest, SalvageFindsTheRecordsAroundADamagedHeader) {
    ASSERT_EQ(CreateCatalogue(0, path_), 0);
    std::vector<RecPos> positions;
    for (int i = 0; i < 200; ++i) {
        const std::string data = "record " + std::to_string(i);
        const RecPos pos = NEWVREC(6, static_cast<std::uint32_t>(data.size()));
        ASSERT_EQ(WRTVREC(6, pos, data.data(), static_cast<std::uint32_t>(data.size())), 0);
        std::vector<std::uint8_t> key(64, ' ');
        key[63] = 0;
        std::memcpy(key.data(), data.data(), data.size());
        ASSERT_EQ(ADDKEY(7, key.data(), pos, 0), 0);
        positions.push_back(pos);
    }
    ASSERT_EQ(CloseCatalogue(0), 0);
    Bytes f = ReadWholeFile(path_);
    const RecPos hit = positions[100];
    f[hit + 3] ^= 0x40;  // the total length of one record's space
    // Every index node's entries, and the directory, scrambled too.
    for (std::size_t at = 2048; at + 1024 <= f.size(); at += 1024)
        if (f[at] == 0xFA && f[at + 1] == 0xFA && f[at + 18 + 17] == 1)
            for (int k = 0; k < 100; ++k) f[at + 40 + k] ^= 0x5A;
    WriteWholeFile(path_, f);
    SalvagedFile found;
    ASSERT_EQ(SalvageFile(path_, &found), 0);
    EXPECT_EQ(found.memberIds.at("KEY.DAT"), 6u);
    EXPECT_EQ(found.memberIds.at("KEYNAME.NDX"), 7u);
    EXPECT_EQ(found.damagedSpans, 1);
    std::set<RecPos> salvaged;
    for (const SalvagedRecord& r : found.records[6]) salvaged.insert(r.pos);
    EXPECT_EQ(found.records.count(7), 0u);  // index nodes are no data
    for (std::size_t i = 0; i < positions.size(); ++i)
        EXPECT_EQ(salvaged.count(positions[i]), 1u) << i;
    EXPECT_EQ(found.records[6].front().data,
              std::vector<std::uint8_t>({'r', 'e', 'c', 'o', 'r', 'd', ' ', '0'}));
}

// Names that are no catalogue files are refused at once: a folder, and a
// pipe, which must not block the open (nobody writes to it).
TEST_F(DamageTest, ANameThatIsNoRegularFileIsRefused) {
    const std::string fifo = dir_ + "/PIPE.DAT";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(OPNFIL(0, fifo.c_str(), 0), kNotRegularFile);
    EXPECT_EQ(OPNFIL(0, fifo.c_str(), kOpenReadOnly), kNotRegularFile);
    EXPECT_EQ(OPNFIL(0, dir_.c_str(), kOpenReadOnly), kNotRegularFile);
    const auto lines = CheckFile(fifo);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("424"), std::string::npos);
}

// A second program opening the same catalogue is refused while the first
// has it open, and may open it once the first has closed it.
TEST_F(DamageTest, SecondProgramIsRefused) {
    ASSERT_EQ(CreateCatalogue(0, path_), 0);
    ASSERT_EQ(CloseCatalogue(0), 0);
    // Fork before opening: a child that inherited the descriptor would share
    // its lock, which two programs never do.
    int toChild[2], toParent[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(toParent), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The other program: its own handler state, the same file.
        INITCTREEGV();
        INTREE(6, 60, 8);
        char go = 0;
        int results[2] = {-1, -1};
        if (::read(toChild[0], &go, 1) == 1)
            results[0] = OPNFIL(0, path_.c_str(), 0);  // while open there
        if (::write(toParent[1], &results[0], sizeof results[0]) < 0)
            ::_exit(1);
        if (::read(toChild[0], &go, 1) == 1)
            results[1] = OPNFIL(0, path_.c_str(), 0);  // after the close
        if (results[1] == 0)
            results[1] = OPNFIL(2, (path_ + "!ART.DAT").c_str(), 0);
        if (::write(toParent[1], &results[1], sizeof results[1]) < 0)
            ::_exit(1);
        ::_exit(0);
    }
    ASSERT_EQ(OpenCatalogue(0, path_), 0);
    ASSERT_EQ(::write(toChild[1], "g", 1), 1);
    int first = -1, second = -1;
    ASSERT_EQ(::read(toParent[0], &first, sizeof first), static_cast<ssize_t>(sizeof first));
    EXPECT_EQ(first, kFileLocked);
    // In this program, too, a second open of the host is refused, and the
    // checker does not read a file that is open for update.
    EXPECT_EQ(OPNFIL(20, path_.c_str(), 0), kFileLocked);
    const auto lines = CheckFile(path_);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("412"), std::string::npos);
    ASSERT_EQ(CloseCatalogue(0), 0);
    ASSERT_EQ(::write(toChild[1], "g", 1), 1);
    ASSERT_EQ(::read(toParent[0], &second, sizeof second), static_cast<ssize_t>(sizeof second));
    EXPECT_EQ(second, 0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]}) ::close(fd);
}

}  // namespace
}  // namespace tabrixdb::test
