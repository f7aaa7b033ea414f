// The files the store keeps beside a catalogue, on the real disk: the
// backup and the repaired file stand beside the file itself (a link that
// named it resolved) and are no more open than it; a link planted at a name
// the store would make is not written through, and the user is told; a
// catalogue with two names, or with a link where its journal goes, opens for
// reading only, saying why.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "TestCatalogue.h"
#include "store/Catalogue.h"
#include "store/Repair.h"
#include "tabrixdb/tabrixdb.h"

namespace store_test {
namespace {

namespace fs = std::filesystem;
using store::Catalogue;

constexpr int kSlot = 2;

std::uint32_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class BesideCatalogueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = dir_.path("CAT.DAT");
        Catalogue::Opened made = Catalogue::Create(kSlot, path_);
        ASSERT_TRUE(made.status.ok());
        for (const char* name : {"a", "b", "c"})
            ASSERT_NE(made.value->addArticle(Article(name, "Mag", {}, {"k"})).value, 0u);
        ASSERT_TRUE(made.value->close().ok());
        victim_ = dir_.path("victim.txt");
        std::ofstream(victim_) << "mine";
        messages_->clear();
    }
    std::vector<std::string> Texts() { return store_test::Texts(messages_.service()); }

    TempDir dir_;
    std::string path_;
    std::string victim_;
    platform::ScopedRecordingMessages messages_;
};

// Opened through a link to it, the catalogue's backup stands beside the
// file itself, with its permissions whatever the umask.
TEST_F(BesideCatalogueTest, TheBackupStandsBesideTheFileAndTakesItsPermissions) {
    fs::create_directory(dir_.path("elsewhere"));
    const std::string link = dir_.path("elsewhere/LINK.DAT");
    fs::create_symlink(path_, link);
    ASSERT_EQ(::chmod(path_.c_str(), 0600), 0);
    const ::mode_t old = ::umask(022);
    std::unique_ptr<Catalogue> cat = std::move(Catalogue::Open(kSlot, link).value);
    ASSERT_NE(cat, nullptr);
    EXPECT_EQ(cat->backupPath(), fs::canonical(path_).string() + ".bak");
    EXPECT_TRUE(cat->backUp().ok());
    EXPECT_EQ(ModeOf(path_ + ".bak"), 0600u);
    EXPECT_EQ(ModeOf(path_ + "-journal"), 0600u);
    EXPECT_FALSE(fs::exists(link + ".bak"));
    EXPECT_FALSE(fs::exists(link + "-journal"));
    EXPECT_TRUE(cat->close().ok());
    ::umask(old);
}

// A link at the backup's temporary name: the backup is refused with a
// message that says why, and nothing is written through the link.
TEST_F(BesideCatalogueTest, ALinkAtTheBackupsTemporaryNameIsRefusedWithAMessage) {
    fs::create_symlink(victim_, path_ + ".bak-new");
    std::unique_ptr<Catalogue> cat = std::move(Catalogue::Open(kSlot, path_).value);
    ASSERT_NE(cat, nullptr);
    const store::Status status = cat->backUp();
    EXPECT_EQ(status.error, tabrixdb::kUnsafeName);
    EXPECT_TRUE(status.reported);
    EXPECT_EQ(Texts(),
              std::vector<std::string>{
                  "Cannot keep a backup of " + path_ + " as " + path_ + ".bak: at " + path_ +
                  ".bak-new there is a link or something that is not a regular file, "
                  "and nothing is written through it. Remove it, then try again."});
    EXPECT_EQ(Contents(victim_), "mine");
    EXPECT_FALSE(fs::exists(path_ + ".bak"));
    EXPECT_TRUE(cat->close().ok());
}

// What keeps a catalogue from being changed safely opens it for reading
// only, with a message that says why and what to do; nothing is written.
TEST_F(BesideCatalogueTest, TwoNamesOrALinkAtTheJournalOpenForReadingOnly) {
    const std::string second = dir_.path("SECOND.DAT");
    const std::string before = Contents(path_);
    for (bool hardLink : {true, false}) {
        SCOPED_TRACE(hardLink);
        if (hardLink)
            ASSERT_EQ(::link(path_.c_str(), second.c_str()), 0);
        else
            fs::create_symlink(victim_, path_ + "-journal");
        messages_->clear();
        std::unique_ptr<Catalogue> cat = std::move(Catalogue::Open(kSlot, path_).value);
        ASSERT_NE(cat, nullptr);
        EXPECT_TRUE(cat->readOnly());
        const std::string told =
            hardLink ? path_ +
                           " has more than one name (hard links). A change made through one name "
                           "could not be undone through another after a crash, so it is open for "
                           "reading only. Copy it to a file of its own to change it."
                     : path_ + " is open for reading only: where it keeps its journal, " + path_ +
                           "-journal, there is a link or something that is not a regular file, "
                           "and nothing is written through it. Remove " +
                           path_ + "-journal, then open the catalogue again to change it.";
        EXPECT_EQ(Texts(), std::vector<std::string>{told});
        EXPECT_EQ(cat->addArticle(Article("d", "Mag")).value, 0u);
        EXPECT_TRUE(cat->close().ok());
        EXPECT_EQ(Contents(path_), before);
        EXPECT_EQ(Contents(victim_), "mine");
        fs::remove(hardLink ? second : path_ + "-journal");
    }
}

// A repair writes the articles of the damaged file into a new one: the new
// one takes the damaged one's permissions. Repaired in place through a link,
// the file itself is replaced, and the link leads to the repaired one.
TEST_F(BesideCatalogueTest, ARepairTakesTheDamagedFilesPermissionsAndPlace) {
    ASSERT_EQ(::chmod(path_.c_str(), 0600), 0);
    const ::mode_t old = ::umask(022);
    const std::string output = dir_.path("NEW.DAT");
    const store::RepairReport r = store::RepairCatalogue(path_, output, kSlot);
    ASSERT_TRUE(r.status.ok());
    EXPECT_EQ(r.articles, 3u);
    EXPECT_EQ(ModeOf(output), 0600u);

    const std::string link = dir_.path("LINK.DAT");
    fs::create_symlink(path_, link);
    ASSERT_TRUE(store::RepairInPlace(link, kSlot * store::kFilesPerCatalogue).ok());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::exists(path_ + ".damaged"));
    EXPECT_FALSE(fs::exists(link + ".damaged"));
    EXPECT_EQ(ModeOf(path_), 0600u);
    std::unique_ptr<Catalogue> cat = std::move(Catalogue::Open(kSlot, link).value);
    ASSERT_NE(cat, nullptr);
    EXPECT_EQ(cat->recordCount(store::RecordKind::Article).value, 3);
    EXPECT_EQ(cat->verify(), std::vector<std::string>{});
    EXPECT_TRUE(cat->close().ok());
    ::umask(old);
}

}  // namespace
}  // namespace store_test
