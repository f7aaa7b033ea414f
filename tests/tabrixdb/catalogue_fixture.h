// Catalogue files for tests: the file set the program creates, in a fresh
// temporary directory per test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/Files.h"
#include "tabrixdb/file.h"
#include "tabrixdb/tabrixdb.h"

namespace tabrixdb::test {

// One member of the file set: suffix, and for indexes key length, key type
// and duplicates flag.
struct MemberDef {
    int offset;
    const char* suffix;
    bool index;
    int keyLength;
    int keyType;
    int duplicates;
};

const std::vector<MemberDef>& CatalogueMembers();

std::vector<std::uint8_t> ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

std::vector<std::uint8_t> RevisionResource();
std::vector<std::uint8_t> NumRecsResource(std::int32_t count);

// Creates the catalogue at `path` under nBase the way the store does; returns
// the first non-zero result.
int CreateCatalogue(int nBase, const std::string& path);
int OpenCatalogue(int nBase, const std::string& path);
// Closes members 11..2, then the host; returns the first non-zero result.
int CloseCatalogue(int nBase);

class CatalogueTest : public ::testing::Test {
  protected:
    void SetUp() override;
    // Closes whatever the test left open, on the file system it was opened
    // on, then goes back to the real one.
    void TearDown() override;
    // The handler started afresh on `fs` (nullptr: the real file system),
    // every file closed first: a crash loses the handler's memory.
    void Restart(FileSystem* fs);
    support::TempDir folder_{"tabrixdb-test"};
    std::string dir_ = folder_.path().string();
    std::string path_;
    CtreeGlobals* globals_ = nullptr;
};

}  // namespace tabrixdb::test
