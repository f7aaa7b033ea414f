// The bytes of a new catalogue and of small index nodes, against the file
// layout: host header, member directory, member records and headers,
// resource chains, node entries with leading and padding compression.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue_fixture.h"

namespace tabrixdb::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t U32(const Bytes& f, std::size_t p) {
    return f[p] | f[p + 1] << 8 | f[p + 2] << 16 | static_cast<std::uint32_t>(f[p + 3]) << 24;
}
std::uint16_t U16(const Bytes& f, std::size_t p) {
    return static_cast<std::uint16_t>(f[p] | f[p + 1] << 8);
}

void Put32(Bytes& v, std::uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
}

// What a file header holds, field by field (offset, width, value).
struct Field {
    int offset;
    int width;
    std::uint32_t value;
};

void ExpectHeader(const Bytes& f, std::size_t at, const std::vector<Field>& fields,
                  const std::string& what) {
    for (const Field& fl : fields) {
        const std::uint32_t got = fl.width == 4   ? U32(f, at + fl.offset)
                                  : fl.width == 2 ? U16(f, at + fl.offset)
                                                  : f[at + fl.offset];
        EXPECT_EQ(got, fl.value) << what << " header byte " << fl.offset;
    }
}

// Header values every member shares, and those of its kind.
std::vector<Field> MemberFields(const MemberDef* m, std::uint32_t id, std::uint32_t hdrPos,
                                std::uint32_t anchor) {
    const bool directory = m == nullptr;
    const bool index = directory || m->index;
    const int keyLength = directory ? 255 : index ? m->keyLength : 12;
    const int keyType = directory ? 12 : index ? m->keyType : 0;
    const int dup = directory ? 0 : index ? m->duplicates : 1;
    const int nodeSize = index ? 1006 : 256;
    // Leaf capacity: U = N - 18; D = key length + 1 (type 4) or + 2 (type 12).
    const int u = nodeSize - 18;
    const int d = keyLength + (keyType & 4 ? 1 : 0) + (keyType & 8 ? 1 : 0);
    const int leafCap = dup ? d * (u / d - 1) : (d + 4) * (u / (d + 4)) - d;
    const int mode = directory ? 0x1806 : index ? 0x0002 : 0x0006;
    return {
        {0, 4, static_cast<std::uint32_t>(nodeSize - 1)},
        {4, 4, 0},
        {8, 4, static_cast<std::uint32_t>(nodeSize - 1)},
        {12, 4, anchor},
        {20, 4, 0},
        {32, 4, 0},
        {36, 4, 0},
        {40, 2, 129},
        {42, 2, static_cast<std::uint32_t>(nodeSize)},
        {44, 2, 0},
        {46, 2, static_cast<std::uint32_t>(index ? keyLength : 0)},
        {48, 2, static_cast<std::uint32_t>(mode)},
        {50, 2, static_cast<std::uint32_t>(mode & 0x06F4)},
        {52, 2, static_cast<std::uint32_t>(leafCap)},
        {54, 2, static_cast<std::uint32_t>(u)},
        {56, 1, 0},
        {57, 1, static_cast<std::uint32_t>(keyType)},
        {58, 1, static_cast<std::uint32_t>(dup)},
        {59, 1, index ? 0u : 1u},
        {60, 1, index ? 32u : 0u},
        {61, 1, 2},
        {62, 1, 1},
        {64, 2, index ? 1u : 2u},
        {66, 2, static_cast<std::uint32_t>(keyLength)},
        {68, 2, 0},
        {70, 2, 0},
        {72, 4, 0},
        {76, 4, id},
        {80, 4, hdrPos},
        {92, 2, directory ? 6u : 2u},
        {94, 2, static_cast<std::uint32_t>(nodeSize / 4)},
        {96, 2, 255},
    };
}

// A resource record: mark, total, length, owner, next, prev.
void ExpectResource(const Bytes& f, std::uint32_t at, std::uint32_t total, std::uint32_t length,
                    std::uint32_t owner, std::uint32_t next, std::uint32_t prev,
                    const std::string& what) {
    EXPECT_EQ(U16(f, at), 0xFEFE) << what;
    EXPECT_EQ(U32(f, at + 2), total) << what;
    EXPECT_EQ(U32(f, at + 6), length) << what;
    EXPECT_EQ(U32(f, at + 10), owner) << what;
    EXPECT_EQ(U32(f, at + 14), next) << what;
    EXPECT_EQ(U32(f, at + 18), prev) << what;
}

void ExpectRecordHeader(const Bytes& f, std::uint32_t at, std::uint16_t mark, std::uint32_t total,
                        std::uint32_t length, std::uint32_t owner, const std::string& what) {
    EXPECT_EQ(U16(f, at), mark) << what;
    EXPECT_EQ(U32(f, at + 2), total) << what;
    EXPECT_EQ(U32(f, at + 6), length) << what;
    EXPECT_EQ(U32(f, at + 10), owner) << what;
    EXPECT_EQ(U32(f, at + 14), 0u) << what;
}

class LayoutTest : public CatalogueTest {};

// Positions in a new catalogue follow from the allocation order: the host's
// anchor at 2048 (22 + 9 bytes), then for each member its member record
// (18 + 383 bytes), its anchor (31 bytes) and, for the first entry of the
// member directory, the directory's first node on the next 1024-byte
// boundary with the gap before it as free space; the free-space index's node
// (18 + 2048 bytes) follows at the logical end.
TEST_F(LayoutTest, NewCatalogue) {
    ASSERT_EQ(CreateCatalogue(0, path_), 0);
    ASSERT_EQ(CloseCatalogue(0), 0);
    const Bytes f = ReadWholeFile(path_);
    ASSERT_EQ(f.size(), 2048u + 32768u);  // one extension step

    // Host header; bytes 128 to 2047 are zero.
    const std::uint32_t logicalEnd = 10235;  // LOCUSE.NDX's anchor ends the file
    ExpectHeader(f, 0,
                 {{0, 4, 2047 + 32768}, {4, 4, 0},           {8, 4, logicalEnd}, {12, 4, 2048},
                  {16, 4, 11},          {20, 4, 0},          {24, 4, 1},         {28, 4, 4096 + 18},
                  {40, 2, 129},         {42, 2, 2048},       {44, 2, 0},         {46, 2, 32768},
                  {48, 2, 0x0204},      {50, 2, 0x0204},     {52, 2, 2016},      {54, 2, 2030},
                  {56, 1, 0},           {57, 1, 0},          {58, 1, 1},         {59, 1, 1},
                  {60, 1, 0},           {61, 1, 2},          {62, 1, 1},         {64, 2, 2},
                  {66, 2, 12},          {68, 2, 0},          {70, 2, 0},         {76, 4, 0},
                  {80, 4, 0},           {84, 4, 2079 + 273}, {92, 2, 1},         {94, 2, 512},
                  {96, 2, 255}},
                 "host");
    for (std::size_t i = 128; i < 2048; ++i) ASSERT_EQ(f[i], 0) << "reserved byte " << i;

    ExpectResource(f, 2048, 31, 9, 0, 2048, 2048, "host anchor");
    for (int i = 0; i < 9; ++i) EXPECT_EQ(f[2048 + 22 + i], 0);

    // Member directory: member record without a name, no anchor.
    ExpectRecordHeader(f, 2079, 0xFAFA, 401, 383, 0, "directory member record");
    for (int i = 0; i < 255; ++i) ASSERT_EQ(f[2079 + 18 + i], 0);
    ExpectHeader(f, 2352, MemberFields(nullptr, 1, 2352, 0), "directory");
    EXPECT_EQ(U32(f, 2352 + 24), 10u);
    EXPECT_EQ(U32(f, 2352 + 28), 3072u + 18);

    // Members in creation order.
    struct Placed {
        const char* name;
        std::uint32_t record;
        std::uint32_t anchor;
    };
    const std::vector<Placed> placed = {
        {"ART.DAT", 2480, 2881},     {"ARTNAME.NDX", 6260, 6661}, {"ARTLOC.NDX", 6692, 7093},
        {"ARTKEY.NDX", 7124, 7525},  {"KEY.DAT", 7556, 7957},     {"KEYNAME.NDX", 8032, 8433},
        {"KEYUSE.NDX", 8464, 8865},  {"LOC.DAT", 8896, 9297},     {"LOCNAME.NDX", 9372, 9773},
        {"LOCUSE.NDX", 9804, 10205},
    };
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const MemberDef& m = CatalogueMembers()[i];
        const Placed& p = placed[i];
        const std::uint32_t id = static_cast<std::uint32_t>(i + 2);
        ExpectRecordHeader(f, p.record, 0xFAFA, 401, 383, 0, p.name);
        std::string name(reinterpret_cast<const char*>(&f[p.record + 18]), 255);
        EXPECT_EQ(name, std::string(p.name) + std::string(255 - std::strlen(p.name), ' '));
        ExpectHeader(f, p.record + 273, MemberFields(&m, id, p.record + 273, p.anchor), p.name);
        EXPECT_EQ(U32(f, p.record + 273 + 16), 0u) << p.name;  // no record allocated yet
        EXPECT_EQ(U32(f, p.record + 273 + 24), 0u) << p.name;
        EXPECT_EQ(U32(f, p.record + 273 + 28), 0u) << p.name;
    }

    // Resource chains: ART.DAT anchor -> Revision -> NumRecs -> anchor.
    ExpectResource(f, 2881, 31, 9, 2, 6162, 6216, "ART.DAT anchor");
    ExpectResource(f, 6162, 54, 32, 2, 6216, 2881, "Revision");
    ExpectResource(f, 6216, 44, 22, 2, 2881, 6162, "ART.DAT NumRecs");
    EXPECT_EQ(Bytes(f.begin() + 6162 + 22, f.begin() + 6162 + 54), RevisionResource());
    EXPECT_EQ(Bytes(f.begin() + 6216 + 22, f.begin() + 6216 + 44), NumRecsResource(0));
    ExpectResource(f, 7957, 31, 9, 6, 7988, 7988, "KEY.DAT anchor");
    ExpectResource(f, 7988, 44, 22, 6, 7957, 7957, "KEY.DAT NumRecs");
    ExpectResource(f, 9297, 31, 9, 9, 9328, 9328, "LOC.DAT anchor");
    ExpectResource(f, 9328, 44, 22, 9, 9297, 9297, "LOC.DAT NumRecs");
    ExpectResource(f, 6661, 31, 9, 3, 6661, 6661, "ARTNAME.NDX anchor");

    // The gap before the directory's node is free space of the host, listed
    // in the free-space index (key: owner, length, position, each MSB first).
    ExpectRecordHeader(f, 2912, 0xFDFD, 160, 0, 0, "gap");
    ExpectRecordHeader(f, 4096, 0xFBBF, 2066, 2048, 0, "free-space node record");
    const std::size_t fn = 4096 + 18;
    EXPECT_EQ(U32(f, fn + 0), 0u);
    EXPECT_EQ(U32(f, fn + 4), 0u);
    EXPECT_EQ(U16(f, fn + 8), 1);
    EXPECT_EQ(U16(f, fn + 10), 12);
    EXPECT_EQ(f[fn + 17], 1);
    const Bytes freeKey = {0, 0, 0, 0, 0, 0, 0, 160, 0, 0, 0x0B, 0x60};
    EXPECT_EQ(Bytes(f.begin() + fn + 18, f.begin() + fn + 30), freeKey);

    // The directory's node: one leaf with the ten names in byte order, each
    // entry pointer, L, P and the bytes between.
    ExpectRecordHeader(f, 3072, 0xFAFA, 1024, 1006, 1, "directory node record");
    struct Entry {
        const char* name;
        int lead;
        int pad;
    };
    const std::vector<Entry> order = {
        {"ART.DAT", 0, 248},     {"ARTKEY.NDX", 3, 245}, {"ARTLOC.NDX", 3, 245},
        {"ARTNAME.NDX", 3, 244}, {"KEY.DAT", 0, 248},    {"KEYNAME.NDX", 3, 244},
        {"KEYUSE.NDX", 3, 245},  {"LOC.DAT", 0, 248},    {"LOCNAME.NDX", 3, 244},
        {"LOCUSE.NDX", 3, 245},
    };
    Bytes expect;
    for (const Entry& e : order) {
        std::uint32_t hdrPos = 0;
        for (const Placed& p : placed)
            if (std::strcmp(p.name, e.name) == 0)
                hdrPos = p.record + 273;
        Put32(expect, hdrPos);
        expect.push_back(static_cast<std::uint8_t>(e.lead));
        expect.push_back(static_cast<std::uint8_t>(e.pad));
        expect.insert(expect.end(), e.name + e.lead, e.name + std::strlen(e.name));
    }
    const std::size_t dn = 3072 + 18;
    EXPECT_EQ(U16(f, dn + 8), 10);
    EXPECT_EQ(U16(f, dn + 10), expect.size());
    EXPECT_EQ(f[dn + 16], 0);
    EXPECT_EQ(f[dn + 17], 1);
    EXPECT_EQ(Bytes(f.begin() + dn + 18, f.begin() + dn + 18 + expect.size()), expect);
    for (std::size_t i = dn + 18 + expect.size(); i < dn + 1006; ++i) ASSERT_EQ(f[i], 0);

    EXPECT_EQ(CheckFile(path_), std::vector<std::string>{});
}

TEST_F(LayoutTest, UpdateFlagWhileOpen) {
    ASSERT_EQ(CreateCatalogue(0, path_), 0);
    Bytes f = ReadWholeFile(path_);
    EXPECT_EQ(f[56], 255);
    EXPECT_EQ(f[2753 + 56], 255);  // ART.DAT's header at 2753
    ASSERT_EQ(CloseCatalogue(0), 0);
    f = ReadWholeFile(path_);
    EXPECT_EQ(f[56], 0);
    EXPECT_EQ(f[2753 + 56], 0);
    ASSERT_EQ(OpenCatalogue(0, path_), 0);
    f = ReadWholeFile(path_);
    EXPECT_EQ(f[56], 255);
    EXPECT_EQ(f[2753 + 56], 255);
}

// The leaf of a small index, given the entries it should hold.
Bytes LeafOf(const std::string& path, std::uint32_t hdrPos, std::uint16_t* count) {
    const Bytes f = ReadWholeFile(path);
    const std::uint32_t root = U32(f, hdrPos + 28);
    EXPECT_NE(root, 0u);
    EXPECT_EQ(root % 1024, 18u);  // nodes start on 1024-byte boundaries
    EXPECT_EQ(f[root + 17], 1);
    *count = U16(f, root + 8);
    return Bytes(f.begin() + root + 18, f.begin() + root + 18 + U16(f, root + 10));
}

TEST_F(LayoutTest, NodeEntriesWithLeadingAndPaddingCompression) {
    ASSERT_EQ(CreateCatalogue(0, path_), 0);
    // ARTNAME.NDX: 197-byte keys, key type 12, no duplicates.
    std::string longName(127, 'N');
    longName[126] = 'Z';
    Bytes full(197, ' ');  // a 127-character name: name, NUL, location part
    std::memcpy(full.data(), longName.data(), 127);
    full[127] = 0;
    std::memcpy(full.data() + 128, "LOC", 3);
    full[191] = 0;
    for (int i = 0; i < 5; ++i) full[192 + i] = static_cast<std::uint8_t>(i + 1);
    Bytes shared = full;  // shares the first 126 bytes
    shared[126] = 'Y';
    Bytes blank(197, ' ');     // all padding
    Bytes trailing(197, ' ');  // text then padding to the end
    std::memcpy(trailing.data(), "NNA", 3);
    ASSERT_EQ(ADDKEY(3, full.data(), 0x11111111, 0), 0);
    ASSERT_EQ(ADDKEY(3, shared.data(), 0x22222222, 0), 0);
    ASSERT_EQ(ADDKEY(3, blank.data(), 0x33333333, 0), 0);
    ASSERT_EQ(ADDKEY(3, trailing.data(), 0x44444444, 0), 0);
    // ARTKEY.NDX: 68-byte keys, key type 4, duplicates: the handler writes
    // the position as the last four bytes.
    Bytes kw(68, ' ');
    std::memcpy(kw.data(), "SORT", 4);
    kw[63] = 0;
    ASSERT_EQ(ADDKEY(5, kw.data(), 0x00012345, 0), 0);
    ASSERT_EQ(ADDKEY(5, kw.data(), 0x00000200, 0), 0);
    ASSERT_EQ(CloseCatalogue(0), 0);

    // Order: blank < "NNA..." < shared ("...Y") < full ("...Z").
    Bytes expect;
    Put32(expect, 0x33333333);
    expect.insert(expect.end(), {0, 197});  // L 0, P 197: nothing stored
    Put32(expect, 0x44444444);
    expect.insert(expect.end(), {0, 194, 'N', 'N', 'A'});
    Put32(expect, 0x22222222);
    expect.insert(expect.end(), {2, 0});  // shares "NN" with "NNA"
    expect.insert(expect.end(), shared.begin() + 2, shared.end());
    Put32(expect, 0x11111111);
    expect.insert(expect.end(), {126, 0});
    expect.insert(expect.end(), full.begin() + 126, full.end());
    std::uint16_t count = 0;
    EXPECT_EQ(LeafOf(path_, 6260 + 273, &count), expect);
    EXPECT_EQ(count, 4);

    // Duplicates: leaf entries carry no pointer; the second shares all 64
    // text bytes with the first; the suffix follows as stored.
    Bytes dup;
    dup.push_back(0);
    dup.insert(dup.end(), kw.begin(), kw.begin() + 64);
    dup.insert(dup.end(), {0x00, 0x00, 0x02, 0x00});
    dup.push_back(64);
    dup.insert(dup.end(), {0x00, 0x01, 0x23, 0x45});
    EXPECT_EQ(LeafOf(path_, 7124 + 273, &count), dup);
    EXPECT_EQ(count, 2);
    // The positions above are no records: the check names each such entry.
    const auto problems = CheckFile(path_);
    EXPECT_EQ(problems.size(), 6u);
    for (const auto& p : problems) EXPECT_NE(p.find("no record in use"), std::string::npos) << p;
}

// The first node of an index goes to the next 1024-byte boundary after the
// logical end; the gap before it is free space of the host, and a gap of
// fewer than 18 bytes is widened by 1024. A new catalogue ends at 10235; a
// data record of ART.DAT first moves the logical end on.
TEST_F(LayoutTest, NodePlacementAndTheGapBeforeIt) {
    struct GapCase {
        std::uint32_t dataLength;  // record added before the key, 0 = none
        std::uint32_t node;        // record position of the node
        std::uint32_t gap;         // bytes of free space before it
    };
    const std::vector<GapCase> cases = {
        {0, 11264, 1028},    // 4 bytes to the boundary: widened
        {992, 11264, 18},    // exactly a record header
        {993, 12288, 1041},  // 17 bytes: widened
        {1010, 11264, 0},    // on the boundary: no gap
    };
    for (const GapCase& c : cases) {
        SCOPED_TRACE(c.dataLength);
        ASSERT_EQ(CreateCatalogue(0, path_), 0);
        std::uint32_t start = 10236;
        if (c.dataLength != 0) {
            ASSERT_EQ(NEWVREC(2, c.dataLength), start);
            start += 18 + c.dataLength;
        }
        Bytes key(64, ' ');
        key[0] = 'K';
        key[63] = 0;
        ASSERT_EQ(ADDKEY(7, key.data(), 0x1234, 0), 0);
        ASSERT_EQ(CloseCatalogue(0), 0);
        const Bytes f = ReadWholeFile(path_);
        EXPECT_EQ(U32(f, 8032 + 273 + 28), c.node + 18);  // KEYNAME.NDX's root
        ExpectRecordHeader(f, c.node, 0xFAFA, 1024, 1006, 7, "node");
        if (c.gap != 0) {
            EXPECT_EQ(start + c.gap, c.node);
            ExpectRecordHeader(f, start, 0xFDFD, c.gap, 0, 0, "gap");
        }
        EXPECT_EQ(U32(f, 8), c.node + 1023);
        EXPECT_EQ(CheckFile(path_).size(), 1u);  // the entry's 0x1234 is no record
        std::filesystem::remove(path_);
    }
}

// Entry packing by key type: 4 (leading bytes) and 12 (leading and padding
// bytes), with and without duplicates, and 0 (no compression), in indexes
// of a host of their own. Duplicates: no pointer in a leaf, the text part
// is the key less its last 4 bytes, which follow MSB first.
TEST_F(LayoutTest, EntryPackingByKeyType) {
    struct PackCase {
        const char* name;
        int keyLength;
        int keyType;
        int duplicates;
        std::vector<std::pair<std::string, std::uint32_t>> keys;  // text, position
        Bytes entries;
    };
    const std::vector<PackCase> cases = {
        {"T12DUP.NDX",
         20,
         12,
         1,
         {{"ABC", 0x01020304}, {"ABC", 0x01020305}, {"ABD", 0x01020306}},
         {0, 13, 'A', 'B', 'C', 1, 2, 3, 4,  // text part 16 bytes: 13 of padding
          3, 13, 1,   2,   3,   5,           // all 3 text bytes shared
          2, 13, 'D', 1,   2,   3, 6}},
        {"T4DUP.NDX",
         8,
         4,
         1,
         {{"AB", 0x0A0B0C0D}, {"AC", 0x01}},
         {0, 'A', 'B', ' ', ' ', 0x0A, 0x0B, 0x0C, 0x0D,  // suffix as stored
          1, 'C', ' ', ' ', 0, 0, 0, 1}},
        {"T4.NDX", 10, 4, 0, {{"XYZ", 7}, {"XYZW", 8}}, {7,   0,   0,   0,   0,   'X', 'Y',
                                                         'Z', ' ', ' ', ' ', ' ', ' ', ' ',
                                                         ' ', 8,   0,   0,   0,   3,   'W',
                                                         ' ', ' ', ' ', ' ', ' ', ' '}},
        {"T12.NDX",
         10,
         12,
         0,
         {{"", 5}, {"Q", 6}},
         {5, 0, 0, 0, 0, 10,  // all padding: nothing stored
          6, 0, 0, 0, 0, 9, 'Q'}},
        {"T0.NDX", 6, 0, 0, {{"AB", 0x11}, {"ABC", 0x22}}, {0x11, 0,   0,   0,    'A', 'B', ' ',
                                                            ' ',  ' ', ' ', 0x22, 0,   0,   0,
                                                            'A',  'B', 'C', ' ',  ' ', ' '}},
    };
    ASSERT_EQ(CREDAT(0, path_.c_str(), 0, 0, 0x0204), 0);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const PackCase& c = cases[i];
        const int keyno = 2 + static_cast<int>(i);
        ASSERT_EQ(CREIDX(keyno, (path_ + "!" + c.name).c_str(), c.keyLength, c.keyType,
                         c.duplicates, 0, c.keyLength, 0),
                  0)
            << c.name;
        for (const auto& [text, pos] : c.keys) {
            Bytes key(c.keyLength, ' ');
            std::memcpy(key.data(), text.data(), text.size());
            ASSERT_EQ(ADDKEY(keyno, key.data(), pos, 0), 0) << c.name;
        }
    }
    for (int k = 1 + static_cast<int>(cases.size()); k >= 2; --k) ASSERT_EQ(CLSFIL(k, 0), 0);
    ASSERT_EQ(CLSFIL(0, 0), 0);
    const Bytes f = ReadWholeFile(path_);
    // Member records in creation order: the directory's, then one per index.
    std::vector<std::uint32_t> headers;
    for (std::uint32_t at = 2048; at <= U32(f, 8) && U32(f, at + 2) >= 18; at += U32(f, at + 2))
        if (U16(f, at) == 0xFAFA && U32(f, at + 10) == 0 && U32(f, at + 6) == 383)
            headers.push_back(at + 273);
    ASSERT_EQ(headers.size(), cases.size() + 1);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        std::uint16_t count = 0;
        EXPECT_EQ(LeafOf(path_, headers[i + 1], &count), cases[i].entries);
        EXPECT_EQ(count, cases[i].keys.size());
    }
}

// The first data record of a member: placed at the logical end, its header
// names its owner and (first record) no predecessor; the member header names
// the newest record.
TEST_F(LayoutTest, DataRecordsAndTheirChain) {
    ASSERT_EQ(CreateCatalogue(0, path_), 0);
    const RecPos a = NEWVREC(2, 50);
    const RecPos b = NEWVREC(2, 8);
    ASSERT_EQ(a, 10236u);  // logical end + 1 of a new catalogue
    ASSERT_EQ(b, a + 18 + 50);
    const std::string data(50, 'd');
    ASSERT_EQ(WRTVREC(2, a, data.data(), 50), 0);
    ASSERT_EQ(RETVREC(2, b), 0);
    ASSERT_EQ(CloseCatalogue(0), 0);
    const Bytes f = ReadWholeFile(path_);
    ExpectRecordHeader(f, a, 0xFAFA, 68, 50, 2, "record a");
    EXPECT_EQ(U16(f, b), 0xFCFC);
    EXPECT_EQ(U32(f, b + 2), 26u);
    EXPECT_EQ(U32(f, b + 6), 0u);
    EXPECT_EQ(U32(f, b + 10), 2u);
    EXPECT_EQ(U32(f, b + 14), a);      // allocated after a
    EXPECT_EQ(U32(f, 2753 + 16), b);   // ART.DAT's newest record
    EXPECT_EQ(U32(f, 8), b + 26 - 1);  // host logical end
    EXPECT_EQ(U32(f, 24), 2u);         // free-space index: the gap and b
    EXPECT_EQ(CheckFile(path_), std::vector<std::string>{});
}

// Free space: the smallest free space of the same member that fits, never
// one of twice the needed length or more; the host grows in steps of 32768.
TEST_F(LayoutTest, AllocationRulesAndGrowth) {
    ASSERT_EQ(CreateCatalogue(0, path_), 0);
    auto make = [](int dat, std::uint32_t len) {
        const RecPos p = NEWVREC(dat, len);
        EXPECT_NE(p, 0u);
        return p;
    };
    const RecPos r100 = make(2, 100), r60 = make(2, 60), r200 = make(2, 200);
    const RecPos k60 = make(6, 60);  // KEY.DAT's: never ART.DAT's
    make(2, 10);                     // keeps the others from the end
    for (RecPos p : {r100, r60, r200}) ASSERT_EQ(RETVREC(2, p), 0);
    ASSERT_EQ(RETVREC(6, k60), 0);
    // 50 bytes need 68: the 78-byte space of r60 is the smallest that fits.
    EXPECT_EQ(NEWVREC(2, 50), r60);
    // 45 bytes need 63: r100's 118 bytes are less than twice that.
    EXPECT_EQ(NEWVREC(2, 45), r100);
    // 40 bytes need 58: r200's 218 bytes are more than twice: the end.
    const RecPos atEnd = NEWVREC(2, 40);
    EXPECT_NE(atEnd, r200);
    EXPECT_GT(atEnd, r200);
    // KEY.DAT takes its own space back.
    EXPECT_EQ(NEWVREC(6, 60), k60);

    const std::string big(1000, 'g');
    for (int i = 0; i < 40; ++i) {
        const RecPos p = make(9, 1000);
        ASSERT_EQ(WRTVREC(9, p, big.data(), 1000), 0);
    }
    ASSERT_EQ(CloseCatalogue(0), 0);
    const auto f = ReadWholeFile(path_);
    EXPECT_EQ(f.size(), 2048u + 2 * 32768u);
    EXPECT_EQ(U32(f, 0), 2047u + 2 * 32768u);
    EXPECT_EQ(CheckFile(path_), std::vector<std::string>{});
}

}  // namespace
}  // namespace tabrixdb::test
