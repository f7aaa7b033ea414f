/*
 * Creates, opens and closes the set of files the handler tests work on: a host file and ten
 * members, each named by the host's path plus a suffix and numbered from a common base. One table
 * drives creating and opening, while closing goes by the numbers alone. The files belong to the
 * current globals block, so one must be set up first; CatalogueTest does this for each test, and
 * its Restart replaces the block and the file system in the middle of one.
 */
#include "catalogue_fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace tabrixdb::test {

const std::vector<MemberDef>& CatalogueMembers() {
    // CloseCatalogue has the offsets 2 to 11 written into its loop, so a member outside them would
    // stay open.
    static const std::vector<MemberDef> members = {
        {2, "!ART.DAT", false, 0, 0, 0},       {3, "!ARTNAME.NDX", true, 197, 12, 0},
        {4, "!ARTLOC.NDX", true, 73, 4, 1},    {5, "!ARTKEY.NDX", true, 68, 4, 1},
        {6, "!KEY.DAT", false, 0, 0, 0},       {7, "!KEYNAME.NDX", true, 64, 12, 0},
        {8, "!KEYUSE.NDX", true, 68, 12, 0},   {9, "!LOC.DAT", false, 0, 0, 0},
        {10, "!LOCNAME.NDX", true, 69, 12, 0}, {11, "!LOCUSE.NDX", true, 73, 12, 0},
    };
    return members;
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    const std::string bytes = support::ReadFile(path);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

void WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    support::WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

namespace {
void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& v, std::uint16_t x) {
    v.push_back(static_cast<std::uint8_t>(x));
    v.push_back(static_cast<std::uint8_t>(x >> 8));
}
void PutName(std::vector<std::uint8_t>& v, const char* name) {
    std::uint8_t field[10] = {};
    // The name with its NUL must fit the 10 bytes, so it has at most 9 characters; the rest stays
    // zero.
    std::memcpy(field, name, std::strlen(name) + 1);
    v.insert(v.end(), field, field + 10);
}
}  // namespace

std::vector<std::uint8_t> RevisionResource() {
    std::vector<std::uint8_t> r;
    Put32(r, 65537);
    Put32(r, 1);
    PutName(r, "Revision");
    r.insert(r.end(), {1, 3, 0, 128});
    for (std::uint16_t x : {128, 64, 64, 1024, 100}) Put16(r, x);
    return r;
}

std::vector<std::uint8_t> NumRecsResource(std::int32_t count) {
    std::vector<std::uint8_t> r;
    Put32(r, 65538);
    Put32(r, 1);
    PutName(r, "NumRecs");
    Put32(r, static_cast<std::uint32_t>(count));
    return r;
}

int CreateCatalogue(int nBase, const std::string& path) {
    // The host comes first, as the members are created inside it. On an error the files made so
    // far stay open.
    int rc = CREDAT(nBase, path.c_str(), 0, 0, 0x0204);
    if (rc != 0)
        return rc;
    for (const MemberDef& m : CatalogueMembers()) {
        const std::string name = path + m.suffix;
        if (m.index) {
            rc = CREIDX(nBase + m.offset, name.c_str(), m.keyLength, m.keyType, m.duplicates, 0,
                        m.keyLength, 0);
        } else {
            rc = CREDAT(nBase + m.offset, name.c_str(), 0, 0, 0x0004);
            if (rc == 0 && m.offset == 2) {
                auto rev = RevisionResource();
                rc = ADDRES(nBase + 2, rev.data(), static_cast<std::uint32_t>(rev.size()));
            }
            if (rc == 0) {
                auto num = NumRecsResource(0);
                rc = ADDRES(nBase + m.offset, num.data(), static_cast<std::uint32_t>(num.size()));
            }
        }
        if (rc != 0)
            return rc;
    }
    return 0;
}

int OpenCatalogue(int nBase, const std::string& path) {
    int rc = OPNFIL(nBase, path.c_str(), 0);
    for (const MemberDef& m : CatalogueMembers()) {
        if (rc != 0)
            return rc;
        rc = OPNFIL(nBase + m.offset, (path + m.suffix).c_str(), 0);
    }
    return rc;
}

int CloseCatalogue(int nBase) {
    int first = 0;
    // Members go before their host, and an error does not stop the loop: the rest are still
    // closed, and the first error is the one returned.
    for (int k = 11; k >= 2; --k) {
        int rc = CLSFIL(nBase + k, 0);
        if (first == 0)
            first = rc;
    }
    int rc = CLSFIL(nBase, 0);
    return first ? first : rc;
}

void CatalogueTest::SetUp() {
    path_ = dir_ + "/BOOKS.DAT";
    globals_ = INITCTREEGV();
    ASSERT_NE(globals_, nullptr);
    ASSERT_EQ(INTREE(6, 60, 8), 0);
}

void CatalogueTest::TearDown() {
    // Whatever a test left open is closed, so that the next one starts clean.
    for (int f = 59; f >= 0; --f) CLSFIL(f, 0);
    SetFileSystem(nullptr);
    FREECTREEGV(globals_);
}

void CatalogueTest::Restart(FileSystem* fs) {
    // Members have higher numbers than their host, so counting down closes them first. Results are
    // ignored, since the old file system may be failing and numbers not in use give an error too.
    // Closing and freeing come before the switch, so that they are done on the old file system.
    for (int f = 59; f >= 0; --f) CLSFIL(f, 0);
    FREECTREEGV(globals_);
    SetFileSystem(fs);
    globals_ = INITCTREEGV();
    ASSERT_NE(globals_, nullptr);
    ASSERT_EQ(INTREE(6, 60, 8), 0);
}

}  // namespace tabrixdb::test
