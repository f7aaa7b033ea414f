// Creating, opening and closing the file set of a catalogue, with the boxes
// each situation shows.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "TestCatalogue.h"
#include "store/Catalogue.h"
#include "store/FileSet.h"
#include "tabrixdb/tabrixdb.h"

namespace store_test {
namespace {

using platform::Answer;
using platform::Buttons;
using platform::Icon;
using platform::Owner;
using store::Catalogue;
using store::RecordKind;

// Fixture for the file set tests. A test works on one of two levels: the free functions
// CreateDatabaseFiles, OpenDatabaseFiles and CloseDatabaseFiles, which take the first file number
// of a slot, or Catalogue, which takes a slot and closes its files when it is destroyed.
// Catalogues are locals of the tests, so they are gone before the folder and the recorded messages
// below are torn down.
class FileSetTest : public ::testing::Test {
  protected:
    // The defaults describe a plain report with a lone OK button; questions pass their buttons and
    // default. The caption, owner and icon are the same for every box checked here. The ASSERT
    // leaves this helper only, so a missing box fails the test without stopping it.
    void ExpectFileBox(std::size_t i, const std::string& text, Buttons buttons = Buttons::Ok,
                       int defaultButton = 0) {
        ASSERT_LT(i, messages_->shown().size());
        const auto& box = messages_->shown()[i];
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.caption, "Tabrix");
        EXPECT_EQ(box.owner, Owner::MdiClient);
        EXPECT_EQ(box.icon, Icon::Stop);
        EXPECT_EQ(box.buttons, buttons);
        EXPECT_EQ(box.defaultButton, defaultButton);
    }
    // True when every file number of the slot is free: opening files there
    // works (a number still in use gives error 46).
    void ExpectSlotFree(int base) {
        // Makes a whole file set from `base` and closes it again, so one number still held
        // anywhere in the set makes the create fail. Repeated calls in a test reuse the same name,
        // each create replacing the file of the last. A failure adds boxes to the recorded ones,
        // which are printed with it.
        const std::string other = dir_.path("OTHER.DAT");
        ASSERT_TRUE(store::CreateDatabaseFiles(base, other))
            << ::testing::PrintToString(Shown(messages_.service()));
        store::CloseDatabaseFiles(base);
    }
    // A new catalogue at `path`, open in slot 0, holding `n` articles.
    std::unique_ptr<Catalogue> Holding(const std::string& path, int n) {
        Catalogue::Opened made = Catalogue::Create(0, path);
        EXPECT_TRUE(made.status.ok());
        // The names a0, a1 and so on differ, so no article is refused as a duplicate. If the
        // create failed, the loop is skipped and the caller gets null, which the tests check.
        for (int i = 0; made.value && i < n; ++i)
            EXPECT_NE(made.value->addArticle(Article("a" + std::to_string(i), "b")).value, 0u);
        // The move is needed: `value` is a member of a local, not a local itself, so it would not
        // be moved implicitly, and a unique_ptr cannot be copied.
        return std::move(made.value);
    }

    TempDir dir_;
    platform::ScopedRecordingMessages messages_;
};

TEST_F(FileSetTest, NewCatalogueHasCountsZeroAndRevision) {
    const std::string path = dir_.path("NEW.DAT");
    Catalogue::Opened made = Catalogue::Create(0, path);
    ASSERT_TRUE(made.status.ok());
    for (const RecordKind kind : {RecordKind::Article, RecordKind::Keyword, RecordKind::Location}) {
        const store::Result<std::int32_t> count = made.value->recordCount(kind);
        EXPECT_TRUE(count.status.ok());
        EXPECT_EQ(count.value, 0) << static_cast<int>(kind);
    }
    std::uint8_t find[18] = {1, 0, 1, 0, 1, 0, 0, 0};  // type 0x00010001, number 1
    std::uint8_t revision[32] = {};
    // The catalogue is in slot 0, whose file numbers start at 0, so kArticleData serves as the
    // file number with no base added.
    EXPECT_NE(tabrixdb::GETRES(store::kArticleData, find, revision, sizeof revision,
                               tabrixdb::kResFindByTypeAndNumber),
              0u);
    const std::uint8_t payload[14] = {1, 3, 0, 128, 128, 0, 64, 0, 64, 0, 0, 4, 100, 0};
    // The name starts after 8 bytes of type and number; comparing 9 bytes takes in its closing
    // zero. The payload fills bytes 18 to 31, the end of the 32-byte buffer.
    EXPECT_EQ(std::memcmp(revision + 8, "Revision", 9), 0);
    EXPECT_EQ(std::memcmp(revision + 18, payload, sizeof payload), 0);
    EXPECT_TRUE(messages_->shown().empty());
    // The boxes are checked on both sides of the close, because closing can report errors of its
    // own. CheckFile then looks at the file once nothing holds it open.
    EXPECT_TRUE(made.value->close().ok());
    EXPECT_TRUE(messages_->shown().empty());
    EXPECT_EQ(tabrixdb::CheckFile(path), std::vector<std::string>{});

    // Opened again, it keeps what was stored.
    Catalogue::Opened again = Catalogue::Open(1, path);
    // Slot 1 instead of the slot it was made in: what is stored does not depend on the file
    // numbers used to create it.
    ASSERT_TRUE(again.status.ok());
    const store::Result<std::int32_t> count = again.value->recordCount(RecordKind::Article);
    EXPECT_TRUE(count.status.ok());
    EXPECT_EQ(count.value, 0);
    EXPECT_TRUE(again.value->close().ok());
    EXPECT_TRUE(messages_->shown().empty());
}

TEST_F(FileSetTest, CreateReplacesAnExistingFile) {
    const std::string path = dir_.path("OLD.DAT");
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the create runs.
    std::ofstream(path) << "not a catalogue";
    ASSERT_TRUE(store::CreateDatabaseFiles(0, path));
    store::CloseDatabaseFiles(0);
    EXPECT_TRUE(messages_->shown().empty());
    // The old text could not be opened as a catalogue, so a successful open shows that it was
    // really replaced.
    ASSERT_TRUE(store::OpenDatabaseFiles(0, path));
    store::CloseDatabaseFiles(0);
}

TEST_F(FileSetTest, CreateOverSomethingThatCannotBeDeleted) {
    const std::string path = dir_.path("DIR.DAT");
    // The folder is empty, so a delete that also takes empty folders would succeed here and lose
    // it; the check that it is still a directory guards against that.
    std::filesystem::create_directory(path);
    EXPECT_FALSE(store::CreateDatabaseFiles(0, path));
    ASSERT_EQ(messages_->shown().size(), 1u);
    ExpectFileBox(0, "Error occurred while attempting to delete file " + path + ".");
    EXPECT_TRUE(std::filesystem::is_directory(path));
    ExpectSlotFree(0);
}

// An open catalogue's file cannot be deleted to make a new one in its place.
TEST_F(FileSetTest, CreateOverAnOpenCatalogueIsRefused) {
    const std::string path = dir_.path("OPEN.DAT");
    const std::unique_ptr<Catalogue> open = Holding(path, 1);
    ASSERT_NE(open, nullptr);
    // Numbers from 12 up are clear of those slot 0 holds, so the refusal comes from the open file
    // and not from a file number in use.
    EXPECT_FALSE(store::CreateDatabaseFiles(12, path));
    ASSERT_EQ(messages_->shown().size(), 1u);
    ExpectFileBox(0, "Error occurred while attempting to delete file " + path + ".");
    EXPECT_TRUE(open->close().ok());
    Catalogue::Opened again = Catalogue::Open(0, path);
    ASSERT_TRUE(again.status.ok());
    // The one article is still there, so the refused create neither removed nor emptied the file.
    EXPECT_EQ(again.value->recordCount(RecordKind::Article).value, 1);
    EXPECT_TRUE(again.value->close().ok());
    EXPECT_EQ(messages_->shown().size(), 1u);
}

TEST_F(FileSetTest, MissingFileCreatedOnlyWhenAnsweredOk) {
    struct Case {
        Answer answer;
        bool opened;
    };
    for (const Case c : {Case{Answer::Cancel, false}, Case{Answer::Ok, true}}) {
        messages_->clear();
        // Each answer gets its own file name, so both cases start with a file that does not exist.
        const std::string path = dir_.path(c.opened ? "YES.DAT" : "NO.DAT");
        messages_->queueAnswer(c.answer);
        Catalogue::Opened opened = Catalogue::Open(0, path);
        EXPECT_EQ(opened.value != nullptr, c.opened);
        EXPECT_EQ(opened.status.ok(), c.opened);
        // Cancel gives no catalogue, but its status says Declined, which lets a caller tell the
        // user's choice from a failure.
        EXPECT_EQ(opened.status.is(store::Fault::Declined), !c.opened);
        ASSERT_EQ(messages_->shown().size(), 1u);
        ExpectFileBox(0, "File " + path + " does not exist. Create it?", Buttons::OkCancel, 1);
        EXPECT_EQ(std::filesystem::exists(path), c.opened);
        if (c.opened) {
            EXPECT_EQ(opened.value->recordCount(RecordKind::Article).value, 0);
            EXPECT_TRUE(opened.value->close().ok());
        }
        EXPECT_EQ(messages_->shown().size(), 1u);
    }
}

// A write-protected catalogue is made writable when the user answers OK;
// kept write protected (Cancel), it is opened for reading only.
TEST_F(FileSetTest, ReadOnlyFileMadeWritableOnlyWhenAnsweredOk) {
    const std::string path = dir_.path("RO.DAT");
    ASSERT_TRUE(store::CreateDatabaseFiles(0, path));
    store::CloseDatabaseFiles(0);
    // Both answers lead to an open catalogue; they differ in the file's permission and in
    // readOnly(). The protection is set anew in each pass, so neither relies on what the other
    // left.
    for (const Answer answer : {Answer::Cancel, Answer::Ok}) {
        messages_->clear();
        ::chmod(path.c_str(), 0444);
        messages_->queueAnswer(answer);
        store::Catalogue::Opened opened = store::Catalogue::Open(0, path);
        ASSERT_TRUE(opened.status.ok());
        ASSERT_EQ(messages_->shown().size(), 1u);
        ExpectFileBox(0,
                      "File " + path +
                          " is write protected. Change permission setting to allow reads and "
                          "writes?",
                      Buttons::OkCancel, 1);
        struct stat st;
        // Looked at while the catalogue is open: the write permission is changed during the open,
        // not at the close.
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ((st.st_mode & S_IWUSR) != 0, answer == Answer::Ok);
        EXPECT_EQ(opened.value->readOnly(), answer == Answer::Cancel);
        EXPECT_EQ(opened.value->recordCount(store::RecordKind::Article).value, 0);
        EXPECT_TRUE(opened.value->close().ok());
        EXPECT_EQ(messages_->shown().size(), 1u);
    }
}

// A host that cannot be made in a folder that does not exist is named so,
// not as a full disk.
TEST_F(FileSetTest, HostInAMissingFolderIsShownAsSuch) {
    const std::string path = dir_.path("missing/NEW.DAT");
    EXPECT_FALSE(store::CreateDatabaseFiles(0, path));
    ASSERT_EQ(messages_->shown().size(), 1u);
    ExpectFileBox(0, "Cannot create file " + path + ". The folder does not exist.");
    messages_->clear();
    ExpectSlotFree(0);
}

// A create that fails part-way (here the index at offset 5 lies beyond the
// 60 file numbers) reports the member that failed, closes what it made and
// leaves no file that looks like a catalogue.
TEST_F(FileSetTest, FailedCreateLeavesNothingOpenOrBehind) {
    const std::string path = dir_.path("HALF.DAT");
    // With base 55 the offsets 0 to 4 get the numbers 55 to 59, the last valid ones, and offset 5
    // would need 60. The failure therefore comes after earlier members were made, which is what
    // the clean-up has to deal with.
    EXPECT_FALSE(store::CreateDatabaseFiles(55, path));
    ASSERT_EQ(messages_->shown().size(), 1u);
    ExpectFileBox(0, "Cannot create file " + path + "!ARTKEY.NDX. Error " +
                         std::to_string(tabrixdb::kBadFileNumber) + ".");
    EXPECT_FALSE(std::filesystem::exists(path));
    messages_->clear();
    ExpectSlotFree(48);  // 48..59 include the numbers the failed create used
}

TEST_F(FileSetTest, FailedOpenClosesWhatItOpened) {
    const std::string path = dir_.path("CAT.DAT");
    ASSERT_NE(Holding(path, 1), nullptr);  // closed as it goes

    // The same base as in the failed create, but here the box names the host and not the index
    // inside it.
    EXPECT_FALSE(store::OpenDatabaseFiles(55, path));
    ASSERT_EQ(messages_->shown().size(), 1u);
    ExpectFileBox(0, "Cannot open file " + path + ". Error " +
                         std::to_string(tabrixdb::kBadFileNumber) + ".");
    messages_->clear();
    // The host is closed again (an open host stays locked) and 55..59 are free.
    {
        // No explicit close: the catalogue closes as the block ends, which must free slot 0
        // without showing a box.
        Catalogue::Opened again = Catalogue::Open(0, path);
        ASSERT_TRUE(again.status.ok());
        EXPECT_EQ(again.value->recordCount(RecordKind::Article).value, 1);
    }
    ExpectSlotFree(48);
    EXPECT_TRUE(messages_->shown().empty());
}

TEST_F(FileSetTest, OpeningAnOpenCatalogueAgainFails) {
    const std::string path = dir_.path("CAT.DAT");
    Catalogue::Opened first = Catalogue::Create(0, path);
    ASSERT_TRUE(first.status.ok());
    // Different file numbers again, so only the lock on the file can refuse this second opening.
    EXPECT_FALSE(store::OpenDatabaseFiles(12, path));
    ASSERT_EQ(messages_->shown().size(), 1u);
    ExpectFileBox(0, "Cannot open file " + path + ". Error " +
                         std::to_string(tabrixdb::kFileLocked) +
                         ".\n\nThe catalogue is open in another program: close it there, then "
                         "open it here again.");
    // The first opening is untouched.
    EXPECT_EQ(first.value->recordCount(RecordKind::Article).value, 0);
    EXPECT_TRUE(first.value->close().ok());
    EXPECT_EQ(messages_->shown().size(), 1u);
}

// A file that is no catalogue shows the handler's number and says what it
// means and what to do, whatever is wrong with it.
TEST_F(FileSetTest, OpenErrorsSayWhatTheyMeanAndWhatToDo) {
    const std::string good = dir_.path("GOOD.DAT");
    // Forty articles make the file large enough for the cases below. The catalogue is closed
    // within this statement, so the bytes read next are those of a finished file.
    ASSERT_NE(Holding(good, 40), nullptr);
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Above 8192 bytes, the truncated case keeps at least 2731 bytes with the start intact, while
    // the damaged case keeps its full length and loses the first 64 bytes.
    ASSERT_GT(bytes.size(), 8192u);
    std::string damaged = bytes;
    for (std::size_t i = 0; i < 64; ++i) damaged[i] = static_cast<char>(0xA5);
    struct Case {
        const char* name;
        std::string content;
    };
    const Case cases[] = {
        {"empty", ""},
        {"text", "Byte\t3\t5\t91\t1\t2\t10\tA description\tGraphics\r\n"},
        {"truncated", bytes.substr(0, bytes.size() / 3)},
        {"damaged", damaged},
    };
    const std::string meaning =
        "The file is not a Tabrix catalogue, or it is damaged so that it cannot be opened: "
        "choose a catalogue (.DAT), or the copy that Tabrix keeps of it (.DAT.bak).";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir_.path(std::string(c.name) + ".DAT");
        {
            // The block closes the stream, so the content is written out before the open reads it.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << c.content;
        }
        messages_->clear();
        EXPECT_FALSE(store::OpenDatabaseFiles(0, path));
        ASSERT_EQ(messages_->shown().size(), 1u);
        const std::string& text = messages_->shown()[0].text;
        // A search backwards from position 0 can match only at the start, so this tests for a
        // prefix. The error number after it is left open; only the explanation that follows must
        // be the same in each case.
        EXPECT_EQ(text.rfind("Cannot open file " + path + ". Error ", 0), 0u) << text;
        EXPECT_NE(text.find(".\n\n" + meaning), std::string::npos) << text;
        ExpectSlotFree(0);
    }
    // An error without a sentence of its own keeps the message as it was.
    messages_->clear();
    // The file is good and only the file numbers run out, so the exact text also shows that no
    // advice about a damaged file is added.
    EXPECT_FALSE(store::OpenDatabaseFiles(55, good));
    ExpectFileBox(0, "Cannot open file " + good + ". Error " +
                         std::to_string(tabrixdb::kBadFileNumber) + ".");
}

TEST_F(FileSetTest, CloseReportsEachFailureAndClosesTheRest) {
    const std::string path = dir_.path("CAT.DAT");
    ASSERT_TRUE(store::CreateDatabaseFiles(0, path));
    // One index is closed behind the file set's back, so the close meets a number that is no
    // longer active.
    ASSERT_EQ(tabrixdb::CLSFIL(store::kKeywordUsageIndex, 0), 0);
    store::CloseDatabaseFiles(0);
    ASSERT_EQ(messages_->shown().size(), 1u);
    ExpectFileBox(0, "An error occurred while closing file. Error " +
                         std::to_string(tabrixdb::kFileNotActive) + ".");
    messages_->clear();
    // Opening at the same base works only if the close went on past the failed member and freed
    // the other numbers.
    ASSERT_TRUE(store::OpenDatabaseFiles(0, path));
    store::CloseDatabaseFiles(0);
    EXPECT_TRUE(messages_->shown().empty());
}

TEST_F(FileSetTest, ActivateMakesTheKeptStateCurrent) {
    tabrixdb::CtreeGlobals* const mine = tabrixdb::GETCTREEGV();
    store::KeepCtreeGlobals(mine);
    // INITCTREEGV makes the new state the current one, so the kept state has to be brought back
    // explicitly.
    tabrixdb::CtreeGlobals* const other = tabrixdb::INITCTREEGV();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(tabrixdb::GETCTREEGV(), other);
    store::ActivateCtreeGlobals();
    EXPECT_EQ(tabrixdb::GETCTREEGV(), mine);
    // Freed only after the first state is current again, so the state being released is not the
    // one in use.
    tabrixdb::FREECTREEGV(other);
}

}  // namespace
}  // namespace store_test
