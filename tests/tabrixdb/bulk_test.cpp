// Bulk transactions (an import into a new catalogue): the pages they change
// go to the file whenever they take more than their share of memory, and
// still the file holds, after a commit, everything, and after an abort, a
// crash or a failing write at whatever point, what it held before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "catalogue_fixture.h"
#include "disk_fixture.h"
#include "globals.h"
#include "tabrixdb/testing/file_systems.h"

namespace tabrixdb::test {
namespace {

constexpr int kBase = 0;
constexpr int kData = kBase + 6;   // KEY.DAT
constexpr int kIndex = kBase + 7;  // KEYNAME.NDX: 64-byte keys, no duplicates
constexpr std::size_t kSpill = 48u << 10;

std::vector<std::uint8_t> NameKey(int i) {
    std::vector<std::uint8_t> k(64, ' ');
    k[63] = 0;
    const std::string name = "N" + std::to_string(i * 7919 % 100003);
    std::memcpy(k.data(), name.data(), name.size());
    return k;
}

class BulkTest : public DiskTest {
  protected:
    // The handler started afresh on `fs`, a bulk transaction's pages going
    // to the file after kSpill bytes.
    void Restart(FileSystem* fs) {
        CatalogueTest::Restart(fs);
        SetBulkSpillBytes(kSpill);
        SetNodeCacheLimits(64, 1u << 30);
    }

    // `n` records with their keys in one bulk transaction; 0 or the first
    // error. The pages in memory never take much more than kSpill.
    int AddMany(int n, std::size_t* most = nullptr) {
        int rc = BeginTransaction(kBase, kTransactionBulk);
        for (int i = 0; rc == 0 && i < n; ++i) {
            const std::string data = "record " + std::to_string(i);
            const RecPos p = ADDVREC(kData, data.data(), static_cast<std::uint32_t>(data.size()));
            rc = p == 0 ? uerr_cod() : ADDKEY(kIndex, NameKey(i).data(), p, 0);
            if (most != nullptr)
                *most = std::max(*most, TransactionBytes(kBase));
        }
        if (rc != 0) {
            AbortTransaction(kBase);
            return rc;
        }
        return CommitTransaction(kBase);
    }
    // How many of the records are there, each with its key; -1 when some
    // are and some are not.
    int Count(int n) {
        int found = 0;
        char buf[64];
        for (int i = 0; i < n; ++i) {
            const RecPos p = EQLKEY(kIndex, NameKey(i).data());
            if (p == 0)
                continue;
            const std::string data = "record " + std::to_string(i);
            if (RDVREC(kData, p, buf, sizeof buf) != 0 ||
                std::string(buf, GTVLEN(kData, p)) != data)
                return -1;
            ++found;
        }
        return found == 0 || found == n ? found : -1;
    }
};

TEST_F(BulkTest, PagesGoToTheFileAndTheCommitHoldsThemAll) {
    PowerLossFileSystem& fs = Disk();
    Restart(&fs);
    ASSERT_EQ(CreateCatalogue(kBase, path_), 0);
    ASSERT_EQ(BeginTransaction(kBase, kTransactionBulk), 0);
    EXPECT_TRUE(InBulkTransaction(kBase));
    ASSERT_EQ(AbortTransaction(kBase), 0);
    std::size_t most = 0;
    ASSERT_EQ(AddMany(20000, &most), 0);
    EXPECT_LT(most, 2 * kSpill + (64u << 10));
    EXPECT_EQ(Count(20000), 20000);
    ASSERT_EQ(CloseCatalogue(kBase), 0);
    EXPECT_EQ(CheckFile(path_), std::vector<std::string>{});
    // Now larger than a bulk transaction takes: a plain group.
    ASSERT_EQ(OpenCatalogue(kBase, path_), 0);
    ASSERT_EQ(BeginTransaction(kBase, kTransactionBulk), 0);
    EXPECT_TRUE(InTransaction(kBase));
    EXPECT_FALSE(InBulkTransaction(kBase));
    ASSERT_EQ(CommitTransaction(kBase), 0);
}

TEST_F(BulkTest, AnAbortAfterPagesWentToTheFilePutsItBack) {
    PowerLossFileSystem& fs = Disk();
    Restart(&fs);
    ASSERT_EQ(CreateCatalogue(kBase, path_), 0);
    ASSERT_EQ(CloseCatalogue(kBase), 0);
    const auto before = fs.Current();
    ASSERT_EQ(OpenCatalogue(kBase, path_), 0);
    ASSERT_EQ(BeginTransaction(kBase, kTransactionBulk), 0);
    for (int i = 0; i < 5000; ++i) {
        const RecPos p = ADDVREC(kData, "x", 1);
        ASSERT_NE(p, 0u);
        ASSERT_EQ(ADDKEY(kIndex, NameKey(i).data(), p, 0), 0);
    }
    const auto path = path_;
    EXPECT_GT(fs.Current().at(path).size(), before.at(path).size());  // pages went out
    ASSERT_EQ(AbortTransaction(kBase), 0);
    EXPECT_EQ(Count(5000), 0);
    ASSERT_EQ(CloseCatalogue(kBase), 0);
    EXPECT_TRUE(fs.Current().at(path) == before.at(path));
    EXPECT_EQ(CheckFile(path_), std::vector<std::string>{});
}

// Power lost, or a write failing, at points all through a bulk transaction
// of a new catalogue: afterwards it holds nothing of it or all of it, and
// the check finds it sound. The points are about 150 spread over the whole
// (the first and last ones all); TABRIX_BULK_EVERY_POINT=1 tries every one.
TEST_F(BulkTest, APowerLossOrAFailedWriteAnywhereLeavesAllOrNothing) {
    constexpr int kRecords = 2000;
    PowerLossFileSystem& made = Disk();
    Restart(&made);
    ASSERT_EQ(CreateCatalogue(kBase, path_), 0);
    ASSERT_EQ(CloseCatalogue(kBase), 0);
    const auto image = made.Current();
    // How many points there are.
    PowerLossFileSystem& clean = Disk();
    clean.SetFiles(image);
    Restart(&clean);
    ASSERT_EQ(OpenCatalogue(kBase, path_), 0);
    const long start = clean.Points();
    ASSERT_EQ(AddMany(kRecords), 0);
    const long points = clean.Points() - start;
    Restart(nullptr);
    std::vector<long> tried;
    const bool every = std::getenv("TABRIX_BULK_EVERY_POINT") != nullptr;
    for (long p = 0; p < points; ++p)
        if (every || p < 20 || p >= points - 20 || p % (points / 120 + 1) == 0)
            tried.push_back(p);
    for (auto failure :
         {PowerLossFileSystem::Failure::kPowerLoss, PowerLossFileSystem::Failure::kIoError}) {
        int all = 0;
        for (long point : tried) {
            SCOPED_TRACE(testing::Message()
                         << "failure " << static_cast<int>(failure) << " at " << point);
            PowerLossFileSystem* fs = &Disk(static_cast<std::uint64_t>(point));
            fs->SetFiles(image);
            Restart(fs);
            ASSERT_EQ(OpenCatalogue(kBase, path_), 0);
            fs->FailAt(point, failure);
            const int rc = AddMany(kRecords);
            ASSERT_FALSE(rc == 0 && !fs->PowerLost());  // every point is one of the work
            Restart(AfterFailure(fs));
            int open = OPNFIL(kBase, path_.c_str(), 0);
            if (open == kNotClosedProperly) {
                EXPECT_EQ(CheckFileContents(path_), std::vector<std::string>{});
                open = OPNFIL(kBase, path_.c_str(), kOpenChecked);
            }
            ASSERT_EQ(open, 0);
            ASSERT_EQ(CLSFIL(kBase, 0), 0);
            ASSERT_EQ(OpenCatalogue(kBase, path_), 0);
            const int count = Count(kRecords);
            EXPECT_TRUE(count == 0 || (count == kRecords && fs->PowerLost())) << count;
            all += count == kRecords;
            ASSERT_EQ(CloseCatalogue(kBase), 0);
            EXPECT_EQ(CheckFile(path_), std::vector<std::string>{});
            Restart(nullptr);
            disks_.clear();
            if (HasFailure()) {
                return;
            }
        }
        std::cout << "failure " << static_cast<int>(failure) << " at " << tried.size() << " of "
                  << points << " points; all kept " << all << " times\n";
    }
    EXPECT_GT(points, 60);  // spills all along, each with writes of its own
}

}  // namespace
}  // namespace tabrixdb::test
