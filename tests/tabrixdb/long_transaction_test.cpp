// Long transactions, as an import's groups make them: the node cache stays
// within its bounds however many nodes the transaction changes, and a
// commit that writes many runs of pages (a journal of more than one run)
// leaves, at whatever point power is lost or a write fails, the file as it
// was before or as the transaction left it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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
constexpr std::uint32_t kRecordBytes = 500;
constexpr int kRecords = 2600;  // about 1.3 MB of records: more than one run

std::vector<std::uint8_t> NameKey(int i) {
    std::vector<std::uint8_t> k(64, ' ');
    k[63] = 0;
    const std::string name = "NAME" + std::to_string(i);
    std::memcpy(k.data(), name.data(), name.size());
    return k;
}

std::string Record(int i, char fill) {
    std::string r(kRecordBytes, fill);
    const std::string name = std::to_string(i);
    std::memcpy(r.data(), name.data(), name.size());
    return r;
}

class LongTransactionTest : public DiskTest {
  protected:
    // Every record, read by its key: all of them `fill`, or -1 when they
    // are neither all the old nor all the new ones.
    char Fill() {
        char seen = 0;
        std::vector<char> buf(kRecordBytes);
        for (int i = 0; i < kRecords; ++i) {
            const RecPos p = EQLKEY(kIndex, NameKey(i).data());
            if (p == 0 || RDVREC(kData, p, buf.data(), kRecordBytes) != 0)
                return -1;
            if (std::string(buf.begin(), buf.end()) != Record(i, buf.back()))
                return -1;
            if (seen != 0 && buf.back() != seen)
                return -1;
            seen = buf.back();
        }
        return seen;
    }
};

TEST_F(LongTransactionTest, TheCacheStaysWithinItsBounds) {
    ASSERT_EQ(CreateCatalogue(kBase, path_), 0);
    constexpr std::size_t kNodes = 64;
    SetNodeCacheLimits(kNodes, 1u << 30);
    const NodeCache& cache = GETCTREEGV()->slots[kBase].host->cache();
    ASSERT_EQ(BeginTransaction(kBase, kTransactionGroup), 0);
    std::size_t most = 0, grown = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string data = Record(i, 'a').substr(0, 20);
        const RecPos p = ADDVREC(kData, data.data(), static_cast<std::uint32_t>(data.size()));
        ASSERT_NE(p, 0u);
        ASSERT_EQ(ADDKEY(kIndex, NameKey(i * 7919 % 20000).data(), p, 0), 0);
        most = std::max(most, cache.Size());
        grown = std::max(grown, TransactionBytes(kBase));
    }
    // A call may add its own few nodes to the eighth of slack.
    EXPECT_LE(most, kNodes + kNodes / 8 + 8);
    EXPECT_GT(grown, 1000u * 1024);  // the nodes went to the pages of the commit
    ASSERT_EQ(CommitTransaction(kBase), 0);
    EXPECT_EQ(TransactionBytes(kBase), 0u);
    EXPECT_EQ(IDXENT(kIndex), 20000);
    ASSERT_EQ(CloseCatalogue(kBase), 0);
    EXPECT_EQ(CheckFile(path_), std::vector<std::string>{});
}

// Every record rewritten in one transaction; power lost, or a write failing,
// at every point of the commit.
TEST_F(LongTransactionTest, ACommitOfManyRunsIsWholeOrNotAtAll) {
    PowerLossFileSystem& made = Disk();
    Restart(&made);
    ASSERT_EQ(CreateCatalogue(kBase, path_), 0);
    ASSERT_EQ(BeginTransaction(kBase, kTransactionGroup), 0);
    for (int i = 0; i < kRecords; ++i) {
        const std::string r = Record(i, 'o');
        const RecPos p = ADDVREC(kData, r.data(), kRecordBytes);
        ASSERT_NE(p, 0u);
        ASSERT_EQ(ADDKEY(kIndex, NameKey(i).data(), p, 0), 0);
    }
    ASSERT_EQ(CommitTransaction(kBase), 0);
    ASSERT_EQ(CloseCatalogue(kBase), 0);
    const auto image = made.Current();
    Restart(nullptr);

    for (auto failure :
         {PowerLossFileSystem::Failure::kPowerLoss, PowerLossFileSystem::Failure::kIoError}) {
        long point = 0;
        for (;; ++point) {
            SCOPED_TRACE(testing::Message()
                         << "failure " << static_cast<int>(failure) << " at " << point);
            PowerLossFileSystem* fs = &Disk(static_cast<std::uint64_t>(point));
            fs->SetFiles(image);
            Restart(fs);
            ASSERT_EQ(OpenCatalogue(kBase, path_), 0);
            ASSERT_EQ(BeginTransaction(kBase, kTransactionGroup), 0);
            for (int i = 0; i < kRecords; ++i) {
                const RecPos p = EQLKEY(kIndex, NameKey(i).data());
                const std::string r = Record(i, 'n');
                ASSERT_EQ(WRTVREC(kData, p, r.data(), kRecordBytes), 0);
            }
            fs->FailAt(point, failure);
            const int rc = CommitTransaction(kBase);
            if (rc == 0 && !fs->PowerLost()) {
                EXPECT_EQ(Fill(), 'n');
                break;  // past the commit's last point
            }
            PowerLossFileSystem* after = AfterFailure(fs);
            if (after == fs && EQLKEY(kIndex, NameKey(0).data()) != 0) {
                EXPECT_EQ(Fill(), 'o');  // undone at once
            }
            Restart(after);
            ASSERT_EQ(OpenCatalogue(kBase, path_), 0);
            const char fill = Fill();
            EXPECT_TRUE(fill == 'o' || (fill == 'n' && fs->PowerLost())) << int{fill};
            ASSERT_EQ(CloseCatalogue(kBase), 0);
            EXPECT_EQ(CheckFile(path_), std::vector<std::string>{});
            Restart(nullptr);
        }
        // Two runs of the journal and two of the pages, each written, and
        // the syncs and the journal's end between them.
        EXPECT_GE(point, 8);
    }
}

}  // namespace
}  // namespace tabrixdb::test
