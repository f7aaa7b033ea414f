// Failing disks: writes that fail or stop short, a full disk when the file
// grows, failing reads and syncs. Each call reports an error number; after a
// failed write the file refuses further work until it is closed, the close
// reports the failure, and the file on disk still says it was not closed
// properly.
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "catalogue_fixture.h"
#include "tabrixdb/testing/file_systems.h"

namespace tabrixdb::test {
namespace {

class IoFailureTest : public CatalogueTest {
  protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        plan_ = std::make_shared<FaultPlan>();
        faulty_ = std::make_unique<FaultyFileSystem>(PosixFileSystem(), plan_);
        SetFileSystem(faulty_.get());
    }
    void TearDown() override {
        SetFileSystem(nullptr);
        CatalogueTest::TearDown();
    }
    std::shared_ptr<FaultPlan> plan_;
    std::unique_ptr<FaultyFileSystem> faulty_;
};

TEST_F(IoFailureTest, FullDiskWhileCreating) {
    plan_->resizesBeforeFailure = 0;
    EXPECT_EQ(CREDAT(0, path_.c_str(), 0, 0, 0x0204), kCannotCreateData);
    EXPECT_EQ(uerr_cod(), kCannotCreateData);
    EXPECT_EQ(CLSFIL(0, 0), kFileNotActive);  // nothing stays open

    EXPECT_NE(::access(path_.c_str(), F_OK), 0);  // the half-made file is gone again
    plan_->resizesBeforeFailure = -1;
    ASSERT_EQ(CREDAT(0, path_.c_str(), 0, 0, 0x0204), 0);
    ASSERT_EQ(CREDAT(2, (path_ + "!ART.DAT").c_str(), 0, 0, 0x0004), 0);
    plan_->writesBeforeFailure = 0;
    plan_->diskFull = true;
    EXPECT_EQ(CREIDX(3, (path_ + "!ARTNAME.NDX").c_str(), 197, 12, 0, 0, 197, 0),
              kCannotCreateIndex);
    EXPECT_EQ(CREDAT(6, (path_ + "!KEY.DAT").c_str(), 0, 0, 0x0004),
              kWriteFailed);  // host broken since
}

// A folder that may not be written (or a read-only disk) is named as such,
// not as a full disk; a missing folder as a file that cannot be opened.
TEST_F(IoFailureTest, CreatingWhereNothingMayBeWritten) {
    plan_->denyWrite = true;
    EXPECT_EQ(CREDAT(0, path_.c_str(), 0, 0, 0x0204), kNoPermission);
    plan_->denyWrite = false;
    EXPECT_EQ(CREDAT(0, (dir_ + "/missing/A.DAT").c_str(), 0, 0, 0x0204), kFileNotOpened);
    EXPECT_EQ(CLSFIL(0, 0), kFileNotActive);
}

TEST_F(IoFailureTest, FailedWriteBreaksTheFileUntilClosed) {
    ASSERT_EQ(CreateCatalogue(0, path_), 0);
    std::vector<std::uint8_t> key(64, ' ');
    key[63] = 0;
    key[0] = 'A';
    const RecPos pos = NEWVREC(6, 10);
    ASSERT_NE(pos, 0u);
    ASSERT_EQ(WRTVREC(6, pos, "0123456789", 10), 0);
    ASSERT_EQ(ADDKEY(7, key.data(), pos, 0), 0);

    for (bool shortWrite : {false, true}) {
        SCOPED_TRACE(shortWrite);
        plan_->writesBeforeFailure = 0;
        plan_->shortWrite = shortWrite;
        key[1] = shortWrite ? 'S' : 'F';
        EXPECT_EQ(ADDKEY(7, key.data(), pos, 0), kWriteFailed);
        // Everything after it is refused, reads included: the file's state in
        // memory is no longer what the disk holds.
        char buf[16];
        EXPECT_EQ(RDVREC(6, pos, buf, sizeof buf), kWriteFailed);
        EXPECT_EQ(EQLKEY(7, key.data()), 0u);
        EXPECT_EQ(uerr_cod(), kWriteFailed);
        EXPECT_EQ(CloseCatalogue(0), kCloseFailed);

        plan_->writesBeforeFailure = -1;
        // The disk says the file was not closed properly.
        const auto lines = CheckFile(path_);
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines[0].find("not closed properly"), std::string::npos) << lines[0];
        // Written outside a transaction, it has no journal to vouch for it:
        // opened for update it is refused until it has been checked, then
        // it opens, and what was written before the failure is there.
        EXPECT_EQ(OPNFIL(0, path_.c_str(), 0), kNotClosedProperly);
        // A write torn outside a transaction is the damage the check is for.
        EXPECT_EQ(CheckFileContents(path_).empty(), !shortWrite);
        ASSERT_EQ(OPNFIL(0, path_.c_str(), kOpenChecked), 0);
        ASSERT_EQ(CLSFIL(0, 0), 0);
        ASSERT_EQ(OpenCatalogue(0, path_), 0);
        EXPECT_EQ(RDVREC(6, pos, buf, sizeof buf), 0);
        key[1] = ' ';
        EXPECT_EQ(EQLKEY(7, key.data()), pos);
    }
}

TEST_F(IoFailureTest, ReadAndSyncFailures) {
    ASSERT_EQ(CreateCatalogue(0, path_), 0);
    const RecPos pos = NEWVREC(2, 4);
    ASSERT_EQ(WRTVREC(2, pos, "abcd", 4), 0);
    plan_->readsBeforeFailure = 0;
    char buf[8];
    EXPECT_EQ(RDVREC(2, pos, buf, sizeof buf), kReadFailed);
    plan_->readsBeforeFailure = -1;
    EXPECT_EQ(RDVREC(2, pos, buf, sizeof buf), 0);  // a failed read breaks nothing
    plan_->failSync = true;
    EXPECT_EQ(CloseCatalogue(0), kCloseFailed);
}

}  // namespace
}  // namespace tabrixdb::test
