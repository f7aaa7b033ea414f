// The handler calls end to end on a catalogue file set: records, keys of
// both compressions with and without duplicates, walks and the current
// entry, resources, the last error code.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "catalogue_fixture.h"
#include "globals.h"

namespace tabrixdb::test {
namespace {

constexpr int kBase = 12;  // slot 1

// A key of `len` bytes: text space padded, then a NUL, as the store builds
// them for its name indexes.
std::vector<std::uint8_t> TextKey(const std::string& text, int len) {
    // The text is copied without its own NUL and must be shorter than len, or it would overwrite
    // the closing one. TextKey("SORT", 64) gives SORT, 59 spaces and a NUL; as a space sorts below
    // the letters, SORT comes before SORTING.
    std::vector<std::uint8_t> k(len, ' ');
    k[len - 1] = 0;
    std::memcpy(k.data(), text.data(), text.size());
    return k;
}

// An ArticleKeywordKey-like key: 63 bytes of text, NUL, 4 suffix bytes.
std::vector<std::uint8_t> DupKey(const std::string& text) {
    std::vector<std::uint8_t> k(68, ' ');
    k[63] = 0;
    std::memcpy(k.data(), text.data(), text.size());
    // The index puts the record's position in these four bytes; zeros make a search key that sorts
    // before an entry of the same text with a position above 0.
    std::memset(k.data() + 64, 0, 4);
    return k;
}

class CallsTest : public CatalogueTest {
  protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        ASSERT_EQ(CreateCatalogue(kBase, path_), 0);
    }

    // Reserves space of exactly the data's size, then fills it, and returns the record's position.
    // A failure is reported with EXPECT, since ASSERT can't be used in a function that returns a
    // value; the caller then goes on with whatever position came back, 0 if no space was given.
    RecPos AddRecord(int datno, const std::string& data) {
        RecPos pos = NEWVREC(datno, static_cast<std::uint32_t>(data.size()));
        EXPECT_NE(pos, 0u) << uerr_cod();
        EXPECT_EQ(WRTVREC(datno, pos, data.data(), static_cast<std::uint32_t>(data.size())), 0);
        return pos;
    }
};

TEST_F(CallsTest, RecordsRoundTripAndErrors) {
    const int dat = kBase + 2;
    RecPos a = AddRecord(dat, "first record");
    RecPos b = AddRecord(dat, std::string(300, 'x'));
    EXPECT_NE(a, b);
    char buf[400];
    EXPECT_EQ(RDVREC(dat, a, buf, sizeof buf), 0);
    EXPECT_EQ(std::string(buf, 12), "first record");
    EXPECT_EQ(GTVLEN(dat, b), 300u);

    EXPECT_EQ(RDVREC(dat, b, buf, 299), kBufferTooSmall);
    EXPECT_EQ(uerr_cod(), kBufferTooSmall);
    // Reserved but not yet written, the record exists with length 0, which a read reports
    // differently from a position that holds no record.
    RecPos empty = NEWVREC(dat, 10);
    EXPECT_EQ(RDVREC(dat, empty, buf, sizeof buf), kZeroLength);
    EXPECT_EQ(NEWVREC(dat, 0), 0u);
    EXPECT_EQ(uerr_cod(), kZeroLength);
    EXPECT_EQ(RDVREC(dat, a + 1, buf, sizeof buf), kNotActiveRecord);
    EXPECT_EQ(RDVREC(dat, 0, buf, sizeof buf), kZeroPosition);
    // A record of another member is not this file's record.
    EXPECT_EQ(RDVREC(kBase + 6, a, buf, sizeof buf), kNotActiveRecord);
    // Record calls on an index are refused.
    EXPECT_EQ(NEWVREC(kBase + 3, 10), 0u);
    EXPECT_EQ(uerr_cod(), kWrongFileKind);

    EXPECT_EQ(RETVREC(dat, a), 0);
    EXPECT_EQ(RDVREC(dat, a, buf, sizeof buf), kNotActiveRecord);
    EXPECT_EQ(RETVREC(dat, a), kNotActiveRecord);
    // The freed space is reused for a record that fits it.
    RecPos c = AddRecord(dat, "first recor");
    // 11 bytes were asked for where the released record had 12, so the same position comes back.
    EXPECT_EQ(c, a);
}

TEST_F(CallsTest, WriteBeyondSpaceIsRefused) {
    const int dat = kBase + 6;
    RecPos a = NEWVREC(dat, 20);
    std::string big(21, 'y');
    EXPECT_EQ(WRTVREC(dat, a, big.data(), 21), kRecordTooLong);
    EXPECT_EQ(WRTVREC(dat, a, big.data(), 20), 0);
}

TEST_F(CallsTest, UniqueIndexSearchesAndWalks) {
    const int idx = kBase + 7;  // 64 bytes, key type 12
    const std::vector<std::string> names = {"SORT", "TREES", "ALPHA", "SORTING", "ZEBRA"};
    // Positions follow the order of adding, 1000 for SORT to 1004 for ZEBRA, and not that of the
    // keys. In key order the index reads ALPHA 1002, SORT 1000, SORTING 1003, TREES 1001, ZEBRA
    // 1004, which gives the numbers expected below.
    for (std::size_t i = 0; i < names.size(); ++i)
        ASSERT_EQ(ADDKEY(idx, TextKey(names[i], 64).data(), 1000 + static_cast<RecPos>(i), 0), 0);
    EXPECT_EQ(ADDKEY(idx, TextKey("TREES", 64).data(), 2000, 0), kKeyExists);
    EXPECT_EQ(uerr_cod(), kKeyExists);
    EXPECT_EQ(IDXENT(idx), 5);

    std::vector<std::uint8_t> out(64);
    EXPECT_EQ(EQLKEY(idx, TextKey("SORT", 64).data()), 1000u);
    // A key that is only the beginning of another does not match. Not finding is no error: the
    // result is 0 and so is the last error code, which is how a caller tells a miss from a
    // failure.
    EXPECT_EQ(EQLKEY(idx, TextKey("SOR", 64).data()), 0u);
    EXPECT_EQ(uerr_cod(), 0);
    EXPECT_EQ(GTKEY(idx, TextKey("SORT", 64).data(), out.data()), 1003u);
    EXPECT_EQ(out, TextKey("SORTING", 64));
    EXPECT_EQ(GTEKEY(idx, TextKey("SORT", 64).data(), out.data()), 1000u);
    EXPECT_EQ(LTKEY(idx, TextKey("SORT", 64).data(), out.data()), 1002u);
    EXPECT_EQ(out, TextKey("ALPHA", 64));
    EXPECT_EQ(LTKEY(idx, TextKey("ALPHA", 64).data(), out.data()), 0u);
    EXPECT_EQ(GTKEY(idx, TextKey("ZEBRA", 64).data(), out.data()), 0u);
    EXPECT_EQ(uerr_cod(), 0);

    // Walks step from the current entry set by the last search or walk.
    EXPECT_EQ(FRSKEY(idx, out.data()), 1002u);
    EXPECT_EQ(NXTKEY(idx, out.data()), 1000u);
    EXPECT_EQ(NXTKEY(idx, out.data()), 1003u);
    EXPECT_EQ(PRVKEY(idx, out.data()), 1000u);
    // A search moves the current entry too: this one lands on ZEBRA, so the step back gives TREES.
    EXPECT_EQ(GTKEY(idx, TextKey("TREES", 64).data(), out.data()), 1004u);
    EXPECT_EQ(PRVKEY(idx, out.data()), 1001u);
    EXPECT_EQ(LSTKEY(idx, out.data()), 1004u);
    EXPECT_EQ(NXTKEY(idx, out.data()), 0u);
    EXPECT_EQ(uerr_cod(), 0);

    // DELCHK removes an entry only if the position matches as well, so 9999 leaves SORT in place
    // for the next call.
    EXPECT_EQ(DELCHK(idx, TextKey("SORT", 64).data(), 9999), kDeleteNotFound);
    EXPECT_EQ(DELCHK(idx, TextKey("SORT", 64).data(), 1000), 0);
    EXPECT_EQ(IDXENT(idx), 4);
    EXPECT_EQ(EQLKEY(idx, TextKey("SORT", 64).data()), 0u);
}

TEST_F(CallsTest, NoCurrentEntryBeforeAnySearch) {
    std::vector<std::uint8_t> out(64);
    // The 0 alone would look like the end of a walk; the error code tells that there was no entry
    // to step from.
    EXPECT_EQ(NXTKEY(kBase + 7, out.data()), 0u);
    EXPECT_EQ(uerr_cod(), kNoCurrentEntry);
}

TEST_F(CallsTest, DuplicatesIndexAppendsPositionMostSignificantFirst) {
    const int idx = kBase + 5;  // 68 bytes, key type 4, duplicates
    // Added out of order. With the most significant byte first, byte order is the order of the
    // numbers: 0x100, 0x12345, 0xFF0000. Least significant first, 0xFF0000 would come out ahead of
    // 0x100.
    for (RecPos pos : {0x00012345u, 0x00000100u, 0x00FF0000u})
        ASSERT_EQ(ADDKEY(idx, DupKey("SORT").data(), pos, 0), 0);
    ASSERT_EQ(ADDKEY(idx, DupKey("TREES").data(), 0x50, 0), 0);
    // Duplicates are equal texts with different positions; the same text with the same position is
    // still refused.
    EXPECT_EQ(ADDKEY(idx, DupKey("SORT").data(), 0x00012345u, 0), kKeyExists);

    std::vector<std::uint8_t> out(68);
    // The zero suffix sorts below the positions added, so this finds the first SORT entry.
    EXPECT_EQ(GTEKEY(idx, DupKey("SORT").data(), out.data()), 0x100u);
    EXPECT_EQ(NXTKEY(idx, out.data()), 0x00012345u);
    const std::uint8_t tail[4] = {0x00, 0x01, 0x23, 0x45};
    EXPECT_EQ(std::memcmp(out.data() + 64, tail, 4), 0);
    // The key found last, its position included, is the next search key, so GTKEY goes on entry by
    // entry and passes from the last SORT to TREES.
    EXPECT_EQ(GTKEY(idx, out.data(), out.data()), 0x00FF0000u);
    EXPECT_EQ(GTKEY(idx, out.data(), out.data()), 0x50u);
    EXPECT_EQ(IDXENT(idx), 4);

    // The suffix passed in is zero: the position argument picks the entry, and the other two under
    // SORT stay.
    EXPECT_EQ(DELCHK(idx, DupKey("SORT").data(), 0x00012345u), 0);
    EXPECT_EQ(DELCHK(idx, DupKey("SORT").data(), 0x00012345u), kDeleteNotFound);
    EXPECT_EQ(GTEKEY(idx, DupKey("SORT").data(), out.data()), 0x100u);
    EXPECT_EQ(NXTKEY(idx, out.data()), 0x00FF0000u);
}

TEST_F(CallsTest, FractionAndItsRange) {
    const int idx = kBase + 7;
    std::vector<std::uint8_t> out(64);
    EXPECT_EQ(FRCKEY(idx, out.data(), 50), 0u);  // empty index
    EXPECT_EQ(uerr_cod(), 0);
    for (int i = 0; i < 500; ++i) {
        char name[16];
        // Padding with zeros makes key order the same as number order, so K00000 to K00499 hold
        // positions 100 to 599 in sequence, and a position tells the rank of its key.
        std::snprintf(name, sizeof name, "K%05d", i);
        ASSERT_EQ(ADDKEY(idx, TextKey(name, 64).data(), 100 + static_cast<RecPos>(i), 0), 0);
    }
    EXPECT_EQ(FRCKEY(idx, out.data(), 0), 100u);
    EXPECT_EQ(FRCKEY(idx, out.data(), 100), 599u);
    const RecPos mid = FRCKEY(idx, out.data(), 50);
    // The fraction is only approximate: half of 500 keys is about position 350, and 60 either way
    // is allowed.
    EXPECT_NEAR(static_cast<double>(mid), 350.0, 60.0);
    EXPECT_EQ(NXTKEY(idx, out.data()), mid + 1);  // FRCKEY sets the current entry
    EXPECT_EQ(FRCKEY(idx, out.data(), 101), 0u);
    EXPECT_EQ(uerr_cod(), kBadFraction);
    EXPECT_EQ(FRCKEY(idx, out.data(), -1), 0u);
    EXPECT_EQ(uerr_cod(), kBadFraction);
}

TEST_F(CallsTest, ResourcesByTypeAndNumber) {
    const int dat = kBase + 2;
    std::vector<std::uint8_t> buf(22);
    // Only the type and number in the first eight bytes are searched for; the count in ask plays
    // no part, so it still finds the resource after the update to 7.
    auto ask = NumRecsResource(0);
    RecPos at = GETRES(dat, ask.data(), buf.data(), 22, kResFindByTypeAndNumber);
    EXPECT_NE(at, 0u);
    EXPECT_EQ(buf, NumRecsResource(0));
    auto seven = NumRecsResource(7);
    EXPECT_EQ(UPDRES(dat, seven.data(), 22), 0);
    EXPECT_EQ(GETRES(dat, ask.data(), buf.data(), 22, kResFindByTypeAndNumber), at);
    EXPECT_EQ(buf, seven);
    std::vector<std::uint8_t> rev(32);
    EXPECT_NE(GETRES(dat, RevisionResource().data(), rev.data(), 32, kResFindByTypeAndNumber), 0u);
    EXPECT_EQ(rev, RevisionResource());

    auto other = NumRecsResource(1);
    // Bytes 4 to 7 hold the number, lowest byte first, so this turns 1 into 2 and leaves the type
    // alone.
    other[4] = 2;  // number 2
    EXPECT_EQ(GETRES(dat, other.data(), buf.data(), 22, kResFindByTypeAndNumber), 0u);
    EXPECT_EQ(uerr_cod(), kResourceNotFound);
    EXPECT_EQ(UPDRES(dat, other.data(), 22), kResourceNotFound);
    EXPECT_EQ(ADDRES(dat, seven.data(), 22), kResourceExists);

    // A resource that grows beyond its space moves, and is still found.
    std::vector<std::uint8_t> longer = seven;
    longer.resize(200, 0xAB);
    EXPECT_EQ(UPDRES(dat, longer.data(), 200), 0);
    std::vector<std::uint8_t> got(200);
    EXPECT_NE(GETRES(dat, ask.data(), got.data(), 200, kResFindByTypeAndNumber), at);
    EXPECT_EQ(got, longer);
    // A buffer shorter than the resource gets its first bytes.
    std::vector<std::uint8_t> head(10);
    EXPECT_NE(GETRES(dat, ask.data(), head.data(), 10, kResFindByTypeAndNumber), 0u);
    EXPECT_EQ(head, std::vector<std::uint8_t>(longer.begin(), longer.begin() + 10));

    // The host keeps resources of its own; KEY.DAT's only resource moves.
    EXPECT_EQ(ADDRES(kBase, seven.data(), 22), 0);
    EXPECT_NE(GETRES(kBase, ask.data(), buf.data(), 22, kResFindByTypeAndNumber), 0u);
    EXPECT_EQ(UPDRES(kBase + 6, longer.data(), 200), 0);
    EXPECT_NE(GETRES(kBase + 6, ask.data(), got.data(), 200, kResFindByTypeAndNumber), 0u);
    EXPECT_EQ(got, longer);
    ASSERT_EQ(CloseCatalogue(kBase), 0);
    EXPECT_EQ(CheckFile(path_), std::vector<std::string>{});
}

TEST_F(CallsTest, SurvivesCloseAndReopen) {
    const int dat = kBase + 2, idx = kBase + 3;
    RecPos pos = AddRecord(dat, "an article");
    std::vector<std::uint8_t> key(197, ' ');
    std::memcpy(key.data(), "A NAME", 6);
    ASSERT_EQ(ADDKEY(idx, key.data(), pos, 0), 0);
    ASSERT_EQ(CloseCatalogue(kBase), 0);
    ASSERT_EQ(OpenCatalogue(kBase, path_), 0);
    EXPECT_EQ(IDXENT(idx), 1);
    EXPECT_EQ(EQLKEY(idx, key.data()), pos);
    char buf[32];
    EXPECT_EQ(RDVREC(dat, pos, buf, sizeof buf), 0);
    EXPECT_EQ(std::string(buf, 10), "an article");
}

TEST_F(CallsTest, FileNumbersAndNames) {
    // INTREE was given 60 files, numbered 0 to 59, so 60 is the first number out of range.
    EXPECT_EQ(OPNFIL(60, path_.c_str(), 0), kBadFileNumber);
    EXPECT_EQ(OPNFIL(kBase + 2, (path_ + "!ART.DAT").c_str(), 0), kFileNumberInUse);
    EXPECT_EQ(CLSFIL(40, 0), kFileNotActive);
    EXPECT_EQ(OPNFIL(40, (path_ + "!NOSUCH.DAT").c_str(), 0), kFileNotOpened);
    EXPECT_EQ(OPNFIL(40, (dir_ + "/OTHER.DAT!ART.DAT").c_str(), 0), kHostNotOpen);
    EXPECT_EQ(CREDAT(40, (path_ + "!ART.DAT").c_str(), 0, 0, 0x0004), kFileExists);
    EXPECT_EQ(CREIDX(40, (path_ + "!BIG.NDX").c_str(), 256, 12, 0, 0, 0, 0), kKeyTooLong);
    // A second open of the same member under another number is refused.
    EXPECT_EQ(OPNFIL(40, (path_ + "!KEY.DAT").c_str(), 0), kFileLocked);
}

// What a call changed is in the file when it returns (the file is read here
// behind the handler's back while it is open).
TEST_F(CallsTest, EveryCallWritesBeforeItReturns) {
    // The offset holds only for the layout CreateCatalogue makes; members or resources added there
    // ahead of KEYNAME.NDX may move it.
    const std::uint32_t keyNameHeader = 8032 + 273;  // KEYNAME.NDX in a new catalogue
    // Reads the file anew at each call and takes the low 16 bits of the entry count, lowest byte
    // first, which is enough for the one or two keys here.
    auto entriesOnDisk = [&] {
        const auto f = ReadWholeFile(path_);
        return f[keyNameHeader + 24] | f[keyNameHeader + 25] << 8;
    };
    ASSERT_EQ(ADDKEY(kBase + 7, TextKey("ONE", 64).data(), 3000, 0), 0);
    EXPECT_EQ(entriesOnDisk(), 1);
    ASSERT_EQ(ADDKEY(kBase + 7, TextKey("TWO", 64).data(), 3001, 0), 0);
    EXPECT_EQ(entriesOnDisk(), 2);
    ASSERT_EQ(DELCHK(kBase + 7, TextKey("ONE", 64).data(), 3000), 0);
    EXPECT_EQ(entriesOnDisk(), 1);
}

TEST_F(CallsTest, BulkWritesAreCompleteAfterTheirEnd) {
    const int dat = kBase + 6, idx = kBase + 7;
    // The file is looked at only after EndBulkWrites has returned 0 and the catalogue is closed;
    // the test relies on nothing being on disk before that.
    BeginBulkWrites();
    std::vector<RecPos> positions;
    for (int i = 0; i < 3000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "B%05d", i);
        positions.push_back(AddRecord(dat, name));
        ASSERT_EQ(ADDKEY(idx, TextKey(name, 64).data(), positions.back(), 0), 0);
    }
    EXPECT_EQ(EndBulkWrites(), 0);
    ASSERT_EQ(CloseCatalogue(kBase), 0);
    EXPECT_EQ(CheckFile(path_), std::vector<std::string>{});
    ASSERT_EQ(OpenCatalogue(kBase, path_), 0);
    EXPECT_EQ(IDXENT(idx), 3000);
    EXPECT_EQ(EQLKEY(idx, TextKey("B01234", 64).data()), positions[1234]);
}

// Every call acts on the current block: its file numbers and its last error.
TEST_F(CallsTest, InstanceGlobalsAreSeparate) {
    ASSERT_EQ(ADDKEY(kBase + 7, TextKey("MINE", 64).data(), 4000, 0), 0);
    // Fails on purpose, to leave kKeyExists as this block's last error for the check after the
    // switch back.
    EXPECT_EQ(ADDKEY(kBase + 7, TextKey("MINE", 64).data(), 4000, 0), kKeyExists);
    CtreeGlobals* first = GETCTREEGV();
    CtreeGlobals* second = INITCTREEGV();
    ASSERT_NE(second, first);
    EXPECT_EQ(GETCTREEGV(), second);
    EXPECT_EQ(NXTKEY(kBase + 7, nullptr), 0u);
    EXPECT_EQ(uerr_cod(), kNotInitialised);
    ASSERT_EQ(INTREE(6, 60, 8), 0);
    EXPECT_EQ(IDXENT(kBase + 7), 0);
    EXPECT_EQ(uerr_cod(), kFileNotActive);  // the number is open in the other block only
    const std::string other = dir_ + "/OTHER.DAT";
    ASSERT_EQ(CreateCatalogue(kBase, other), 0);
    EXPECT_EQ(IDXENT(kBase + 7), 0);
    SETCTREEGV(first);
    EXPECT_EQ(uerr_cod(), kKeyExists);  // this block's last error is kept
    EXPECT_EQ(IDXENT(kBase + 7), 1);
    SETCTREEGV(second);
    EXPECT_EQ(CloseCatalogue(kBase), 0);
    FREECTREEGV(second);
    EXPECT_EQ(GETCTREEGV(), nullptr);
    // Freeing the current block leaves none, so the first is made current again, for the search
    // here and for TearDown, which closes files through the current block.
    SETCTREEGV(first);
    EXPECT_EQ(EQLKEY(kBase + 7, TextKey("MINE", 64).data()), 4000u);
}

// The node cache's memory follows SetNodeCacheSize, for the host open now and
// for one opened later; it never goes below 64 KiB.
TEST_F(CallsTest, NodeCacheSizeBoundsTheCache) {
    const int index = kBase + 5;  // 68-byte keys with duplicates: many nodes
    for (int i = 0; i < 4000; ++i)
        ASSERT_EQ(ADDKEY(index, DupKey("KEYWORD " + std::to_string(i)).data(),
                         static_cast<RecPos>(4096 + 16 * i), 0),
                  0);
    // The host is looked up anew at each call, since the catalogue is closed and reopened further
    // down.
    const auto cacheOf = [&] { return GETCTREEGV()->slots[kBase].host->cache().Bytes(); };
    auto walk = [&] {
        std::vector<std::uint8_t> key(68);
        int n = 0;
        for (RecPos p = FRSKEY(index, key.data()); p != 0; p = NXTKEY(index, key.data())) ++n;
        EXPECT_EQ(n, 4000);
    };
    walk();
    const std::size_t unbounded = cacheOf();
    EXPECT_GT(unbounded, std::size_t{64} << 10) << "the walk must need more than the bound";
    EXPECT_LE(unbounded, kDefaultNodeCacheBytes);
    EXPECT_EQ(NodeCacheSize(), kDefaultNodeCacheBytes);

    SetNodeCacheSize(0);  // taken as 64 KiB
    EXPECT_EQ(NodeCacheSize(), std::size_t{64} << 10);
    // Checked before the next walk: lowering the bound has to shrink a cache that is already
    // larger.
    EXPECT_LE(cacheOf(), std::size_t{64} << 10);
    walk();
    EXPECT_LE(cacheOf(), std::size_t{64} << 10);

    ASSERT_EQ(CloseCatalogue(kBase), 0);
    ASSERT_EQ(OpenCatalogue(kBase, path_), 0);
    walk();
    EXPECT_LE(cacheOf(), std::size_t{64} << 10);
    // Without this, a cache that held nothing would pass the checks above.
    EXPECT_GT(cacheOf(), 0u);
}

}  // namespace
}  // namespace tabrixdb::test
