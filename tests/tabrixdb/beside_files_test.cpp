// The files the handler makes beside a catalogue (its journal, the temporary
// name of a copy), on the real disk: a link or something that is not a
// regular file planted at their names is never written through, they take
// the catalogue's permissions, the journal stands beside the file itself
// whatever name opened it, and a file with two names is not opened for
// update.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue_fixture.h"

namespace tabrixdb::test {
namespace {

namespace fs = std::filesystem;

constexpr int kBase = 0;
constexpr int kData = kBase + 6;   // KEY.DAT
constexpr int kIndex = kBase + 7;  // KEYNAME.NDX

std::vector<std::uint8_t> NameKey(const std::string& name) {
    std::vector<std::uint8_t> k(64, ' ');
    k[63] = 0;
    std::memcpy(k.data(), name.data(), name.size());
    return k;
}

int AddName(const std::string& name) {
    int rc = BeginTransaction(kBase);
    const RecPos pos = rc == 0 ? NEWVREC(kData, static_cast<std::uint32_t>(name.size())) : 0;
    if (rc == 0 && pos == 0)
        rc = uerr_cod();
    if (rc == 0)
        rc = WRTVREC(kData, pos, name.data(), static_cast<std::uint32_t>(name.size()));
    if (rc == 0)
        rc = ADDKEY(kIndex, NameKey(name).data(), pos, 0);
    if (rc != 0) {
        AbortTransaction(kBase);
        return rc;
    }
    return CommitTransaction(kBase);
}

std::uint32_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

class BesideFilesTest : public CatalogueTest {
  protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        ASSERT_EQ(CreateCatalogue(kBase, path_), 0);
        ASSERT_EQ(AddName("FIRST"), 0);
        ASSERT_EQ(CloseCatalogue(kBase), 0);
        victim_ = dir_ + "/victim.txt";
        WriteWholeFile(victim_, {'m', 'i', 'n', 'e'});
    }
    void TearDown() override {
        for (int f = 59; f >= 0; --f) CLSFIL(f, 0);
        CatalogueTest::TearDown();
    }
    std::string journal() const { return path_ + "-journal"; }
    void ExpectVictimUntouched() {
        EXPECT_EQ(ReadWholeFile(victim_), (std::vector<std::uint8_t>{'m', 'i', 'n', 'e'}));
    }
    std::string victim_;
};

// What can stand at the journal's name instead of a journal: each is
// refused for update, nothing is written to the catalogue or through the
// name, and the catalogue can still be read.
TEST_F(BesideFilesTest, AnythingButARegularFileAtTheJournalsNameIsRefused) {
    struct Planted {
        const char* what;
        void (*make)(const std::string& at, const std::string& victim);
    };
    const Planted planted[] = {
        {"a link to another file",
         [](const std::string& at, const std::string& v) { fs::create_symlink(v, at); }},
        {"a link to nothing",
         [](const std::string& at, const std::string&) { fs::create_symlink("/nowhere/x", at); }},
        {"a folder", [](const std::string& at, const std::string&) { fs::create_directory(at); }},
        {"a pipe without a writer",
         [](const std::string& at, const std::string&) {
             ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
         }},
    };
    const auto before = ReadWholeFile(path_);
    for (const Planted& p : planted) {
        SCOPED_TRACE(p.what);
        p.make(journal(), victim_);
        EXPECT_EQ(OPNFIL(kBase, path_.c_str(), 0), kUnsafeName);
        EXPECT_EQ(ReadWholeFile(path_), before);
        ExpectVictimUntouched();
        ASSERT_EQ(OPNFIL(kBase, path_.c_str(), kOpenReadOnly), 0);
        EXPECT_EQ(RecoveryOf(kBase), Recovery::kNone);
        ASSERT_EQ(CLSFIL(kBase, 0), 0);
        EXPECT_EQ(ReadWholeFile(path_), before);
        fs::remove(journal());
    }
}

// A stale regular journal is handled as before: one left empty vouches for
// the file and is used; one that undoes nothing goes. A second name of
// another file there (a hard link) is not written through: only the name
// goes.
TEST_F(BesideFilesTest, ARegularFileAtTheJournalsNameIsNeverWrittenThrough) {
    for (bool empty : {true, false}) {
        SCOPED_TRACE(empty);
        WriteWholeFile(victim_, empty ? std::vector<std::uint8_t>{}
                                      : std::vector<std::uint8_t>{'m', 'i', 'n', 'e'});
        ASSERT_EQ(::link(victim_.c_str(), journal().c_str()), 0);
        ASSERT_EQ(OpenCatalogue(kBase, path_), 0);
        ASSERT_EQ(AddName(empty ? "SECOND" : "THIRD"), 0);
        ASSERT_EQ(CloseCatalogue(kBase), 0);
        EXPECT_EQ(ReadWholeFile(victim_).size(), empty ? 0u : 4u);
        EXPECT_FALSE(fs::exists(journal()));
    }
    ASSERT_EQ(OpenCatalogue(kBase, path_), 0);
    EXPECT_NE(EQLKEY(kIndex, NameKey("THIRD").data()), 0u);
    ASSERT_EQ(CloseCatalogue(kBase), 0);
}

// A link planted while the catalogue is open, after its journal went (a
// write outside a transaction removes it): the next commit refuses to make
// a journal through it and writes nothing.
TEST_F(BesideFilesTest, ALinkPlantedWhileOpenIsNotFollowedByTheNextCommit) {
    ASSERT_EQ(OpenCatalogue(kBase, path_), 0);
    const RecPos pos = EQLKEY(kIndex, NameKey("FIRST").data());
    ASSERT_NE(pos, 0u);
    ASSERT_EQ(WRTVREC(kData, pos, "FIRST", 5), 0);  // outside a transaction
    ASSERT_FALSE(fs::exists(journal()));
    fs::create_symlink(victim_, journal());
    EXPECT_EQ(AddName("SECOND"), kUnsafeName);
    ExpectVictimUntouched();
    EXPECT_EQ(EQLKEY(kIndex, NameKey("SECOND").data()), 0u);  // undone in memory too
    ASSERT_EQ(CloseCatalogue(kBase), 0);
    EXPECT_EQ(CheckFileContents(path_), std::vector<std::string>{});
}

TEST_F(BesideFilesTest, CreatingBesideALinkAtTheJournalsNameCreatesNothing) {
    const std::string fresh = dir_ + "/NEW.DAT";
    fs::create_symlink(victim_, fresh + "-journal");
    EXPECT_EQ(CreateCatalogue(12, fresh), kUnsafeName);
    EXPECT_FALSE(fs::exists(fresh));
    ExpectVictimUntouched();
}

// The copy's temporary name: one left by a copy that did not end is
// replaced; a link there is refused and the old copy is kept.
TEST_F(BesideFilesTest, TheCopysTemporaryNameIsMadeNew) {
    const std::string copy = dir_ + "/BOOKS.DAT.bak";
    ASSERT_EQ(OpenCatalogue(kBase, path_), 0);
    WriteWholeFile(copy + "-new", {1, 2, 3});
    ASSERT_EQ(CopyCatalogue(kBase, copy.c_str()), 0);
    EXPECT_FALSE(fs::exists(copy + "-new"));
    const auto copied = ReadWholeFile(copy);
    EXPECT_EQ(CheckFile(copy), std::vector<std::string>{});

    fs::create_symlink(victim_, copy + "-new");
    EXPECT_EQ(CopyCatalogue(kBase, copy.c_str()), kUnsafeName);
    ExpectVictimUntouched();
    EXPECT_EQ(ReadWholeFile(copy), copied);
    ASSERT_EQ(CloseCatalogue(kBase), 0);
}

// The journal and the copy hold the catalogue's bytes: they are no more
// open than the catalogue, whatever the umask, and take its group.
TEST_F(BesideFilesTest, TheJournalAndTheCopyTakeTheCatalogsPermissions) {
    const ::mode_t old = ::umask(022);
    // A group other than the file's, where this user may give it.
    gid_t other = ::getgid();
    if (::getuid() == 0)
        other = ::getgid() + 1;
    for (const std::uint32_t mode : {0600u, 0640u, 0664u}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(path_.c_str(), mode), 0);
        ASSERT_EQ(::chown(path_.c_str(), static_cast<uid_t>(-1), other), 0);
        ASSERT_EQ(OpenCatalogue(kBase, path_), 0);
        EXPECT_EQ(ModeOf(journal()), mode);
        const std::string copy = dir_ + "/BOOKS.DAT.bak";
        ASSERT_EQ(CopyCatalogue(kBase, copy.c_str()), 0);
        EXPECT_EQ(ModeOf(copy), mode);
        struct stat st {};
        ASSERT_EQ(::stat(journal().c_str(), &st), 0);
        EXPECT_EQ(st.st_gid, other);
        ASSERT_EQ(::stat(copy.c_str(), &st), 0);
        EXPECT_EQ(st.st_gid, other);
        ASSERT_EQ(CloseCatalogue(kBase), 0);
    }
    ::umask(old);
}

// Through a link to the file or to its folder the journal stands beside the
// file itself, and the copy's name is the caller's.
TEST_F(BesideFilesTest, TheJournalStandsBesideTheFileWhateverNameOpenedIt) {
    const std::string elsewhere = dir_ + "/elsewhere";
    fs::create_directory(elsewhere);
    const std::string fileLink = elsewhere + "/LINK.DAT";
    fs::create_symlink(path_, fileLink);
    const std::string folderLink = dir_ + "/folder-link";
    fs::create_symlink(dir_, folderLink);
    for (const std::string& name : {fileLink, folderLink + "/BOOKS.DAT"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(OpenCatalogue(kBase, name), 0);
        EXPECT_TRUE(fs::exists(journal()));
        EXPECT_FALSE(fs::exists(fileLink + "-journal"));
        EXPECT_EQ(ResolvedPath(kBase), fs::canonical(path_).string());
        EXPECT_EQ(JournalPathOf(name), fs::canonical(path_).string() + "-journal");
        ASSERT_EQ(AddName("VIA" + std::to_string(name.size())), 0);
        ASSERT_EQ(CloseCatalogue(kBase), 0);
        EXPECT_FALSE(fs::exists(journal()));
    }
}

// A file with a second name could be opened through either: a journal
// beside one is not found through the other, so the file is only read.
TEST_F(BesideFilesTest, AFileWithTwoNamesIsOnlyRead) {
    const std::string second = dir_ + "/SECOND.DAT";
    ASSERT_EQ(::link(path_.c_str(), second.c_str()), 0);
    const auto before = ReadWholeFile(path_);
    for (const std::string& name : {path_, second}) {
        EXPECT_EQ(OPNFIL(kBase, name.c_str(), 0), kHardLinked);
        EXPECT_FALSE(fs::exists(name + "-journal"));
        ASSERT_EQ(OPNFIL(kBase, name.c_str(), kOpenReadOnly), 0);
        ASSERT_EQ(CLSFIL(kBase, 0), 0);
    }
    EXPECT_EQ(ReadWholeFile(path_), before);
    fs::remove(second);
    ASSERT_EQ(OpenCatalogue(kBase, path_), 0);  // one name again
    ASSERT_EQ(CloseCatalogue(kBase), 0);
}

}  // namespace
}  // namespace tabrixdb::test
