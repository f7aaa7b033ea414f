// Opening a catalogue after trouble, with what the user is told: a change a
// crash left unfinished (undone, in one sentence), a disk that cannot be
// written (opened for reading only), a file left open by a program without
// a journal (checked; sound it opens, damaged the user chooses repair,
// reading only or nothing), another file's journal, a folder that may not
// be written for a new catalogue.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TestCatalogue.h"
#include "store/Catalogue.h"
#include "store/Repair.h"
#include "tabrixdb/tabrixdb.h"
#include "tabrixdb/testing/file_systems.h"

namespace store_test {
namespace {

using platform::Answer;
using store::Catalogue;
using Disk = tabrixdb::PowerLossFileSystem;

const std::string kPath = "/trouble/CAT.DAT";
constexpr int kSlot = 1;

class OpeningAfterTroubleTest : public ::testing::Test {
  protected:
    void TearDown() override {
        cat_.reset();
        tabrixdb::SetFileSystem(nullptr);
    }
    // A catalogue of three articles, closed properly, on a disk in memory.
    std::map<std::string, std::vector<std::uint8_t>> Made(const std::vector<const char*>& names = {
                                                              "a", "b", "c"}) {
        Disk& disk = NewDisk();
        tabrixdb::SetFileSystem(&disk);
        Catalogue::Opened made = Catalogue::Create(kSlot, kPath);
        EXPECT_TRUE(made.status.ok());
        for (const char* name : names)
            EXPECT_NE(made.value->addArticle(Article(name, "Mag", {}, {"k"})).value, 0u);
        EXPECT_TRUE(made.value->close().ok());
        tabrixdb::SetFileSystem(nullptr);
        return disk.Current();
    }
    // The same catalogue as a crash left it in the middle of adding a
    // fourth article, with a hot journal: power lost at each point of the
    // add until the journal undoes something.
    std::map<std::string, std::vector<std::uint8_t>> Crashed(
        std::map<std::string, std::uint64_t>* inodes) {
        const auto made = Made();
        for (long point = 0; point < 200; ++point) {
            Disk& disk = NewDisk(static_cast<std::uint64_t>(point));
            disk.SetFiles(made);
            tabrixdb::SetFileSystem(&disk);
            {
                Catalogue::Opened opened = Catalogue::Open(kSlot, kPath);
                disk.FailAt(point, Disk::Failure::kPowerLoss);
                opened.value->addArticle(Article("d", "Mag", {}, {"k"}));
                opened.value.reset();
            }
            tabrixdb::SetFileSystem(nullptr);
            if (!disk.PowerLost())
                break;
            auto after = disk.AfterPowerLoss(inodes);
            const auto& journal = after[kPath + "-journal"];
            if (journal.size() > 64 && after[kPath] != made.at(kPath))
                return after;
        }
        ADD_FAILURE() << "no crash left a hot journal";
        return made;
    }
    std::vector<std::string> Texts() {
        std::vector<std::string> out;
        for (const auto& box : messages_.service().shown()) out.push_back(box.text);
        return out;
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        store::ArticleRecord a;
        for (store::Found f = cat_->first(store::Order::ArticleName); f; f = cat_->findNext(a)) {
            EXPECT_TRUE(cat_->read(f.position, a).ok());
            names.emplace_back(store::TextOf(a.name));
        }
        return names;
    }

    // Disks in memory live as long as the test, past the catalogue open on
    // one of them (members go in the reverse order of their declaration).
    Disk& NewDisk(std::uint64_t seed = 1) {
        disks_.push_back(std::make_unique<Disk>(seed));
        return *disks_.back();
    }
    std::vector<std::unique_ptr<Disk>> disks_;
    platform::ScopedRecordingMessages messages_;
    std::unique_ptr<Catalogue> cat_;
};

TEST_F(OpeningAfterTroubleTest, AnUnfinishedChangeIsUndoneAndTheUserIsTold) {
    std::map<std::string, std::uint64_t> inodes;
    const auto crashed = Crashed(&inodes);
    Disk& disk = NewDisk();
    disk.SetFiles(crashed, inodes);
    tabrixdb::SetFileSystem(&disk);
    messages_->clear();
    cat_ = std::move(Catalogue::Open(kSlot, kPath).value);
    ASSERT_NE(cat_, nullptr);
    EXPECT_FALSE(cat_->readOnly());
    EXPECT_EQ(Texts(), std::vector<std::string>{
                           "The last change to " + kPath +
                           " was not finished when the program or the computer stopped; it has "
                           "been undone."});
    EXPECT_EQ(messages_->shown()[0].icon, platform::Icon::Information);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(cat_->verify(), std::vector<std::string>{});
}

// A crash between changes: nothing to undo, and the empty journal says the
// file is whole; the user is told that it was not closed properly and that
// every finished change is in it.
TEST_F(OpeningAfterTroubleTest, ACrashBetweenChangesLeavesEveryFinishedChange) {
    const auto made = Made();
    Disk& disk = NewDisk();
    disk.SetFiles(made);
    tabrixdb::SetFileSystem(&disk);
    std::map<std::string, std::vector<std::uint8_t>> open;
    {
        Catalogue::Opened opened = Catalogue::Open(kSlot, kPath);
        ASSERT_NE(opened.value->addArticle(Article("d", "Mag", {}, {"k"})).value, 0u);
        open = disk.Current();  // as the power goes now
    }
    disk.SetFiles(open);
    messages_->clear();
    cat_ = std::move(Catalogue::Open(kSlot, kPath).value);
    ASSERT_NE(cat_, nullptr);
    EXPECT_EQ(Texts(),
              std::vector<std::string>{
                  kPath + " was not closed properly when the program or the computer stopped; "
                          "every change that was finished is in it."});
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(cat_->verify(), std::vector<std::string>{});
}

// A disk that cannot be written: the catalogue opens for reading only, with
// a message; a change left unfinished is undone for reading only; changes
// are refused with a message.
TEST_F(OpeningAfterTroubleTest, ADiskThatCannotBeWrittenOpensForReadingOnly) {
    std::map<std::string, std::uint64_t> inodes;
    for (bool crashed : {false, true}) {
        SCOPED_TRACE(crashed);
        Disk& disk = NewDisk();
        disk.SetFiles(crashed ? Crashed(&inodes) : Made(), inodes);
        auto plan = std::make_shared<tabrixdb::FaultPlan>();
        plan->denyWrite = true;
        tabrixdb::FaultyFileSystem readOnly(disk, plan);
        tabrixdb::SetFileSystem(&readOnly);
        const auto before = disk.Current();
        messages_->clear();
        cat_ = std::move(Catalogue::Open(kSlot, kPath).value);
        ASSERT_NE(cat_, nullptr);
        EXPECT_TRUE(cat_->readOnly());
        std::vector<std::string> told = {
            kPath +
            " cannot be written (the file, its folder or its disk is read-only); it is open for "
            "reading only."};
        if (crashed)
            told.push_back("The last change to " + kPath +
                           " was not finished when the program or the computer stopped; it is "
                           "undone for reading. The file itself stays as it was left until the "
                           "catalogue is opened for changes where it can be written.");
        EXPECT_EQ(Texts(), told);
        EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));
        messages_->clear();
        const store::Result<store::RecPos> added = cat_->addArticle(Article("e", "Mag"));
        EXPECT_EQ(added.value, 0u);
        EXPECT_EQ(added.status.error, tabrixdb::kReadOnly);
        EXPECT_EQ(Texts(), std::vector<std::string>{
                               kPath + " is open for reading only; it cannot be changed."});
        EXPECT_TRUE(cat_->close().ok());
        cat_.reset();
        EXPECT_EQ(disk.Current(), before);  // not a byte written
        tabrixdb::SetFileSystem(nullptr);
    }
}

// A folder that cannot be written, holding a file that can: no journal can
// be made beside the file, so it opens for reading only, and the open
// leaves the file as it was (not even its update flags are written).
class ReadOnlyFolder : public tabrixdb::FileSystem {
  public:
    explicit ReadOnlyFolder(tabrixdb::FileSystem& disk) : disk_(disk) {}
    int Open(const std::string& path, tabrixdb::OpenMode mode,
             std::unique_ptr<tabrixdb::File>* out) override {
        if ((mode == tabrixdb::OpenMode::kNewBeside || mode == tabrixdb::OpenMode::kCreate) &&
            !disk_.Exists(path))
            return tabrixdb::kNoPermission;
        return disk_.Open(path, mode, out);
    }
    std::string Canonical(const std::string& path) override { return disk_.Canonical(path); }
    int InfoOf(const std::string& path, tabrixdb::FileInfo* info) override {
        return disk_.InfoOf(path, info);
    }
    int Remove(const std::string&) override { return tabrixdb::kNoPermission; }
    int Rename(const std::string&, const std::string&) override { return tabrixdb::kNoPermission; }
    int SyncDirectory(const std::string& path) override { return disk_.SyncDirectory(path); }
    bool Exists(const std::string& path) override { return disk_.Exists(path); }

  private:
    tabrixdb::FileSystem& disk_;
};

TEST_F(OpeningAfterTroubleTest, AFolderThatCannotBeWrittenLeavesTheFileAsItWas) {
    Disk& disk = NewDisk();
    disk.SetFiles(Made());
    ReadOnlyFolder folder(disk);
    tabrixdb::SetFileSystem(&folder);
    const auto before = disk.Current();
    cat_ = std::move(Catalogue::Open(kSlot, kPath).value);
    ASSERT_NE(cat_, nullptr);
    EXPECT_TRUE(cat_->readOnly());
    EXPECT_EQ(Texts(), std::vector<std::string>{
                           kPath + " cannot be written (the file, its folder or its disk is "
                                   "read-only); it is open for reading only."});
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(disk.Current(), before);  // while it is open, too
    EXPECT_TRUE(cat_->close().ok());
    cat_.reset();
    EXPECT_EQ(disk.Current(), before);
}

// A file that a program without a journal left open: checked before it is
// written. Sound, it opens without a word; damaged, the user is asked.
TEST_F(OpeningAfterTroubleTest, AFileLeftOpenWithoutAJournalIsChecked) {
    auto image = Made();
    image[kPath][56] = 255;  // the host's update flag
    Disk& disk = NewDisk();
    disk.SetFiles(image);
    tabrixdb::SetFileSystem(&disk);
    messages_->clear();
    cat_ = std::move(Catalogue::Open(kSlot, kPath).value);
    ASSERT_NE(cat_, nullptr);
    EXPECT_FALSE(cat_->readOnly());
    EXPECT_EQ(Texts(), std::vector<std::string>{});
    cat_.reset();

    // Damaged: a keyword count that does not agree with the articles.
    image = disk.Current();
    image[kPath][56] = 255;
    disk.SetFiles(image);
    {
        Catalogue::Opened opened = Catalogue::Open(kSlot, kPath);
        store::KeywordRecord k;
        store::SetText(k.name, "k");
        k.count = 3;
        const store::Found found = opened.value->find(store::KeywordOrder::ByName, k);
        ASSERT_TRUE(found);
        const std::vector<std::uint8_t> wrong = {9, 0, 0, 0, 'k', 0};
        ASSERT_EQ(tabrixdb::WRTVREC(kSlot * store::kFilesPerCatalogue + store::kKeywordData,
                                    found.position, wrong.data(), 6),
                  0);
    }
    image = disk.Current();
    image[kPath][56] = 255;
    for (const Answer answer : {Answer::Cancel, Answer::No}) {
        SCOPED_TRACE(static_cast<int>(answer));
        disk.SetFiles(image);
        messages_->clear();
        messages_->queueAnswer(answer);
        cat_ = std::move(Catalogue::Open(kSlot, kPath).value);
        ASSERT_EQ(messages_->shown().size(), 1u);
        const auto& box = messages_->shown()[0];
        EXPECT_EQ(box.text, kPath +
                                " was not closed properly, and a check found it damaged. Repair "
                                "it now into a new file (the damaged one is kept as " +
                                kPath + ".damaged)? No opens it for reading only.");
        EXPECT_EQ(box.buttons, platform::Buttons::YesNoCancel);
        EXPECT_EQ(box.defaultButton, 1);
        EXPECT_EQ(cat_ != nullptr, answer == Answer::No);
        if (cat_) {
            EXPECT_TRUE(cat_->readOnly());
        }
        cat_.reset();
        EXPECT_EQ(disk.Current(), image);  // nothing written before the user chose
    }
}

// The repair the user chooses: on the real disk, where the damaged file is
// kept beside the repaired one.
TEST_F(OpeningAfterTroubleTest, RepairChosenOnOpening) {
    TempDir dir;
    const std::string path = dir.path("CAT.DAT");
    {
        Catalogue::Opened made = Catalogue::Create(kSlot, path);
        ASSERT_TRUE(made.status.ok());
        for (const char* name : {"a", "b", "c"})
            ASSERT_NE(made.value->addArticle(Article(name, "Mag", {}, {"k", "m"})).value, 0u);
        // An index entry removed behind the store's back: damage.
        const store::Found found = made.value->find(Article("b", "Mag"));
        const store::ArticleNameKey key = store::MakeArticleNameKey(Article("b", "Mag"));
        ASSERT_EQ(tabrixdb::DELCHK(kSlot * store::kFilesPerCatalogue + store::kArticleNameIndex,
                                   key.data(), found.position),
                  0);
        ASSERT_TRUE(made.value->close().ok());
    }
    {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(56);
        f.put(static_cast<char>(255));
    }
    messages_->clear();
    messages_->queueAnswer(Answer::Yes);
    cat_ = std::move(Catalogue::Open(kSlot, path).value);
    ASSERT_NE(cat_, nullptr);
    EXPECT_FALSE(cat_->readOnly());
    ASSERT_EQ(messages_->shown().size(), 2u);
    EXPECT_EQ(messages_->shown()[1].text, path +
                                              " was repaired: 3 articles kept, 0 dropped. The "
                                              "damaged file is kept as " +
                                              path + ".damaged.");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(cat_->verify(), std::vector<std::string>{});
    EXPECT_TRUE(std::filesystem::exists(path + ".damaged"));
}

// The hot journal of a crashed catalogue beside another catalogue (one made
// alike, but of other articles, so that its length and header are those of
// the crashed one): undone in memory it does not fit, so it is set aside and
// the catalogue opens as it is.
TEST_F(OpeningAfterTroubleTest, AnotherFilesJournalIsSetAside) {
    std::map<std::string, std::uint64_t> inodes;
    auto image = Crashed(&inodes);
    const auto journal = image[kPath + "-journal"];
    image = Made({"x", "y", "z"});
    image[kPath].at(56) = 255;            // left open, as the crashed one was
    image[kPath + "-journal"] = journal;  // beside a file it was not made for
    inodes[kPath] += 7;
    Disk& disk = NewDisk();
    disk.SetFiles(image, inodes);
    tabrixdb::SetFileSystem(&disk);
    messages_->clear();
    cat_ = std::move(Catalogue::Open(kSlot, kPath).value);
    ASSERT_NE(cat_, nullptr);
    EXPECT_EQ(Texts(), std::vector<std::string>{"A journal beside " + kPath +
                                                " belonged to another file; it was not used and "
                                                "has been kept as " +
                                                kPath + "-journal-other."});
    EXPECT_EQ(Names(), (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(disk.Current()[kPath + "-journal-other"], journal);
}

// A crashed catalogue copied with its journal (the copy is another file, as
// after "cp -a", a restore or a move to another disk): the journal is known
// by the file's length and header, the copy is checked with the change
// undone in memory, and only then undone on the disk; the user is told.
TEST_F(OpeningAfterTroubleTest, ACopiedCrashedCatalogueIsUndoneWithItsJournal) {
    std::map<std::string, std::uint64_t> inodes;
    auto image = Crashed(&inodes);
    image[kPath].at(56) = 255;  // the host's update flag: left open, as on a real disk
    inodes[kPath] += 7;
    Disk& disk = NewDisk();
    disk.SetFiles(image, inodes);
    tabrixdb::SetFileSystem(&disk);
    messages_->clear();
    cat_ = std::move(Catalogue::Open(kSlot, kPath).value);
    ASSERT_NE(cat_, nullptr);
    EXPECT_FALSE(cat_->readOnly());
    EXPECT_EQ(Texts(), std::vector<std::string>{
                           "The last change to " + kPath +
                           " was not finished when the program or the computer stopped; it has "
                           "been undone."});
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(cat_->verify(), std::vector<std::string>{});
    EXPECT_FALSE(disk.Exists(kPath + "-journal-other"));
}

TEST_F(OpeningAfterTroubleTest, CreatingWhereTheFolderMayNotBeWritten) {
    tabrixdb::MemoryFileSystem memory;
    auto plan = std::make_shared<tabrixdb::FaultPlan>();
    plan->denyWrite = true;
    tabrixdb::FaultyFileSystem readOnly(memory, plan);
    tabrixdb::SetFileSystem(&readOnly);
    const Catalogue::Opened made = Catalogue::Create(kSlot, kPath);
    EXPECT_EQ(made.value, nullptr);
    EXPECT_EQ(Texts(), std::vector<std::string>{
                           "Cannot create file " + kPath +
                           ". Its folder may not be written (no permission, or a read-only "
                           "disk)."});
}

}  // namespace
}  // namespace store_test
