// Transactions and the rollback journal: all or nothing, savepoints, doomed
// transactions; the journal rolled back at every point a crash can hit a
// commit, damaged journals (torn, truncated, another file's), a crash
// during a rollback; read-only opens, the check before writing a file left
// open without a journal, consistent copies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "catalogue_fixture.h"
#include "globals.h"
#include "pager.h"
#include "tabrixdb/testing/file_systems.h"

namespace tabrixdb::test {
namespace {

constexpr int kBase = 0;
constexpr int kData = kBase + 6;   // KEY.DAT
constexpr int kIndex = kBase + 7;  // KEYNAME.NDX: 64-byte keys, no duplicates

using Image = std::map<std::string, std::vector<std::uint8_t>>;
using Inodes = std::map<std::string, std::uint64_t>;

std::vector<std::uint8_t> NameKey(const std::string& name) {
    std::vector<std::uint8_t> k(64, ' ');
    k[63] = 0;
    std::memcpy(k.data(), name.data(), name.size());
    return k;
}

// One change the way the store makes them: a record, its key, and the
// "NumRecs" count, in one transaction.
int AddName(const std::string& name, bool commit = true) {
    int rc = BeginTransaction(kBase);
    if (rc != 0)
        return rc;
    const RecPos pos = NEWVREC(kData, static_cast<std::uint32_t>(name.size()));
    rc = pos == 0 ? uerr_cod() : 0;
    if (rc == 0)
        rc = WRTVREC(kData, pos, name.data(), static_cast<std::uint32_t>(name.size()));
    if (rc == 0)
        rc = ADDKEY(kIndex, NameKey(name).data(), pos, 0);
    std::uint8_t res[22];
    if (rc == 0 && GETRES(kData, NumRecsResource(0).data(), res, sizeof res, 2) == 0)
        rc = uerr_cod();
    if (rc == 0) {
        std::int32_t count = 0;
        std::memcpy(&count, res + 18, 4);
        auto updated = NumRecsResource(count + 1);
        rc = UPDRES(kData, updated.data(), 22);
    }
    if (rc != 0 || !commit) {
        AbortTransaction(kBase);
        return rc != 0 ? rc : -1;
    }
    return CommitTransaction(kBase);
}

// The names in the index, each read back from its record; "NumRecs" must
// agree with them.
std::set<std::string> Names() {
    std::set<std::string> out;
    std::uint8_t key[64];
    char buf[64];
    for (RecPos p = FRSKEY(kIndex, key); p != 0; p = NXTKEY(kIndex, key)) {
        const std::uint32_t n = GTVLEN(kData, p);
        EXPECT_EQ(RDVREC(kData, p, buf, sizeof buf), 0);
        out.insert(std::string(buf, n));
    }
    EXPECT_EQ(uerr_cod(), 0);
    std::uint8_t res[22];
    EXPECT_NE(GETRES(kData, NumRecsResource(0).data(), res, sizeof res, 2), 0u);
    std::int32_t count = -1;
    std::memcpy(&count, res + 18, 4);
    EXPECT_EQ(count, static_cast<std::int32_t>(out.size()));
    return out;
}

std::set<std::string> FirstNames(int n) {
    std::set<std::string> s;
    for (int i = 0; i < n; ++i) s.insert("NAME" + std::to_string(i));
    return s;
}

class JournalTest : public CatalogueTest {
  protected:
    void TearDown() override {
        for (int f = 59; f >= 0; --f) CLSFIL(f, 0);
        SetFileSystem(nullptr);
        CatalogueTest::TearDown();
    }
    // Starts the handler afresh on `fs` (a crash loses the handler's
    // memory). Disks made by Disk() live until a restart leaves them.
    void Restart(FileSystem* fs) {
        for (int f = 59; f >= 0; --f) CLSFIL(f, 0);
        FREECTREEGV(globals_);
        SetFileSystem(fs);
        std::erase_if(disks_, [&](const auto& d) { return d.get() != fs && !d->keep; });
        globals_ = INITCTREEGV();
        ASSERT_EQ(INTREE(6, 60, 8), 0);
    }
    struct KeptDisk : PowerLossFileSystem {
        using PowerLossFileSystem::PowerLossFileSystem;
        bool keep = false;
    };
    KeptDisk& Disk(std::uint64_t seed = 1) {
        disks_.push_back(std::make_unique<KeptDisk>(seed));
        return *disks_.back();
    }
    std::vector<std::unique_ptr<KeptDisk>> disks_;
    std::vector<std::unique_ptr<MemoryFileSystem>> memories_;
    // A new disk holding what `fs` kept when its power was lost.
    KeptDisk& DiskAfterPowerLoss(PowerLossFileSystem& fs) {
        Inodes inodes;
        const Image after = fs.AfterPowerLoss(&inodes);
        KeptDisk& again = Disk();
        again.SetFiles(after, inodes);
        return again;
    }
    // A closed catalogue holding `n` names, on a disk in memory.
    Image MakeImage(int n) {
        PowerLossFileSystem& fs = Disk();
        Restart(&fs);
        EXPECT_EQ(CreateCatalogue(kBase, path_), 0);
        for (int i = 0; i < n; ++i) EXPECT_EQ(AddName("NAME" + std::to_string(i)), 0);
        EXPECT_EQ(CloseCatalogue(kBase), 0);
        Image image = fs.Current();
        Restart(nullptr);
        return image;
    }
    std::string journal() const { return path_ + "-journal"; }
};

TEST_F(JournalTest, CommitWritesEverythingAbortNothing) {
    ASSERT_EQ(CreateCatalogue(kBase, path_), 0);
    ASSERT_EQ(AddName("NAME0"), 0);
    ASSERT_EQ(CloseCatalogue(kBase), 0);
    const auto before = ReadWholeFile(path_);
    ASSERT_EQ(OpenCatalogue(kBase, path_), 0);
    // The journal stands armed while the file is open (and empty).
    EXPECT_EQ(ReadWholeFile(journal()).size(), 0u);
    EXPECT_TRUE(std::filesystem::exists(journal()));

    // Inside the transaction the calls see its changes; nothing is on the disk.
    ASSERT_EQ(BeginTransaction(kBase + 3), 0);  // any file number of the catalogue
    EXPECT_TRUE(InTransaction(kBase));
    EXPECT_EQ(AddName("NAME1", false), -1);  // a nested one, undone alone
    const RecPos pos = NEWVREC(kData, 5);
    ASSERT_EQ(WRTVREC(kData, pos, "NAME2", 5), 0);
    ASSERT_EQ(ADDKEY(kIndex, NameKey("NAME2").data(), pos, 0), 0);
    EXPECT_EQ(EQLKEY(kIndex, NameKey("NAME2").data()), pos);
    EXPECT_EQ(EQLKEY(kIndex, NameKey("NAME1").data()), 0u);
    ASSERT_EQ(AbortTransaction(kBase), 0);
    EXPECT_FALSE(InTransaction(kBase));
    EXPECT_EQ(Names(), FirstNames(1));
    ASSERT_EQ(CloseCatalogue(kBase), 0);
    // Only the update flags went to and fro.
    EXPECT_EQ(ReadWholeFile(path_), before);
    EXPECT_FALSE(std::filesystem::exists(journal()));

    ASSERT_EQ(OpenCatalogue(kBase, path_), 0);
    ASSERT_EQ(BeginTransaction(kBase), 0);
    EXPECT_EQ(AddName("NAME1"), 0);  // nested: kept by the outer commit
    EXPECT_EQ(AddName("NAME2"), 0);
    ASSERT_EQ(CommitTransaction(kBase), 0);
    EXPECT_EQ(CommitTransaction(kBase), kTransactionState);
    ASSERT_EQ(CloseCatalogue(kBase), 0);
    EXPECT_FALSE(std::filesystem::exists(journal()));
    EXPECT_EQ(CheckFile(path_), std::vector<std::string>{});
    ASSERT_EQ(OpenCatalogue(kBase, path_), 0);
    EXPECT_EQ(Names(), FirstNames(3));
}

// Work undone before it was written: the index nodes it made (positions not
// yet placed in the file) go with it, in a transaction and in a savepoint.
TEST_F(JournalTest, UndoneWorkLeavesNoNodesBehind) {
    // Records and keys without a transaction of their own, so that nothing
    // is written until the transaction ends.
    auto addKeys = [](const std::string& prefix, int n) {
        for (int i = 0; i < n; ++i) {
            const std::string name = prefix + std::to_string(i);
            const RecPos pos = NEWVREC(kData, static_cast<std::uint32_t>(name.size()));
            ASSERT_NE(pos, 0u);
            ASSERT_EQ(WRTVREC(kData, pos, name.data(), static_cast<std::uint32_t>(name.size())), 0);
            ASSERT_EQ(ADDKEY(kIndex, NameKey(name).data(), pos, 0), 0);
        }
    };
    ASSERT_EQ(CreateCatalogue(kBase, path_), 0);
    ASSERT_EQ(BeginTransaction(kBase), 0);
    addKeys("GONE", 400);
    ASSERT_EQ(AbortTransaction(kBase), 0);
    ASSERT_EQ(BeginTransaction(kBase), 0);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(AddName("NAME" + std::to_string(i)), 0);
    ASSERT_EQ(BeginTransaction(kBase), 0);  // a savepoint after nodes were made
    addKeys("GONE", 400);
    ASSERT_EQ(AbortTransaction(kBase), 0);
    for (int i = 200; i < 300; ++i) ASSERT_EQ(AddName("NAME" + std::to_string(i)), 0);
    ASSERT_EQ(CommitTransaction(kBase), 0);
    EXPECT_EQ(Names(), FirstNames(300));
    ASSERT_EQ(CloseCatalogue(kBase), 0);
    EXPECT_EQ(CheckFile(path_), std::vector<std::string>{});
    ASSERT_EQ(OpenCatalogue(kBase, path_), 0);
    EXPECT_EQ(Names(), FirstNames(300));
}

TEST_F(JournalTest, AFailureHalfWayDoomsTheTransaction) {
    auto plan = std::make_shared<FaultPlan>();
    MemoryFileSystem memory;
    FaultyFileSystem faulty(memory, plan);
    Restart(&faulty);
    ASSERT_EQ(CreateCatalogue(kBase, path_), 0);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(AddName("NAME" + std::to_string(i)), 0);
    ASSERT_EQ(CloseCatalogue(kBase), 0);
    ASSERT_EQ(OpenCatalogue(kBase, path_), 0);
    SetNodeCacheLimits(3, 1u << 20);  // nodes must be read again from the file

    ASSERT_EQ(BeginTransaction(kBase), 0);
    const RecPos pos = NEWVREC(kData, 5);
    ASSERT_EQ(WRTVREC(kData, pos, "LATER", 5), 0);
    plan->readsBeforeFailure = 0;
    EXPECT_EQ(ADDKEY(kIndex, NameKey("LATER").data(), pos, 0), kReadFailed);
    plan->readsBeforeFailure = -1;
    // Half a change may be in memory: nothing more until it is undone.
    EXPECT_EQ(EQLKEY(kIndex, NameKey("NAME1").data()), 0u);
    EXPECT_EQ(uerr_cod(), kReadFailed);
    EXPECT_EQ(CommitTransaction(kBase), kReadFailed);  // a commit undoes it
    EXPECT_FALSE(InTransaction(kBase));
    EXPECT_EQ(Names(), FirstNames(40));
    ASSERT_EQ(CloseCatalogue(kBase), 0);
    SetFileSystem(&faulty);
    EXPECT_EQ(CheckFile(path_), std::vector<std::string>{});
}

TEST_F(JournalTest, AFailedCommitLeavesTheFileAsBefore) {
    // A full disk, and an I/O error, at every write of the commit of one
    // change: the change is undone, on the disk and in memory, and the next
    // one works; or, when the disk's state is in doubt, every call fails
    // and the next open undoes it.
    const Image image = MakeImage(30);
    for (auto failure :
         {PowerLossFileSystem::Failure::kDiskFull, PowerLossFileSystem::Failure::kIoError}) {
        long point = 0;
        for (;; ++point) {
            SCOPED_TRACE(testing::Message()
                         << "failure " << static_cast<int>(failure) << " at " << point);
            PowerLossFileSystem& fs = Disk();
            fs.SetFiles(image);
            Restart(&fs);
            ASSERT_EQ(OpenCatalogue(kBase, path_), 0);
            fs.FailAt(point, failure);
            if (AddName("EXTRA") == 0)
                break;  // past the commit's last write
            fs.FailAt(-1, PowerLossFileSystem::Failure::kNone);
            std::set<std::string> expected = FirstNames(30);
            const bool inDoubt = EQLKEY(kIndex, NameKey("NAME1").data()) == 0;
            if (inDoubt) {
                EXPECT_EQ(uerr_cod(), kWriteFailed);
            } else {
                EXPECT_EQ(Names(), expected);
                EXPECT_EQ(AddName("AFTER"), 0);
                expected.insert("AFTER");
            }
            EXPECT_EQ(CloseCatalogue(kBase) != 0, inDoubt);
            ASSERT_EQ(OpenCatalogue(kBase, path_), 0);
            EXPECT_EQ(Names(), expected);
            ASSERT_EQ(CloseCatalogue(kBase), 0);
            EXPECT_EQ(CheckFile(path_), std::vector<std::string>{});
        }
        // A full disk fails only what grows a file.
        EXPECT_GT(point, failure == PowerLossFileSystem::Failure::kDiskFull ? 0 : 5);
    }
}

// Power goes at every point of a few transactions: after the restart the
// file is sound and holds the changes before the one running, or that one
// too; and a journal that was hot is reported as rolled back. The changes
// are made through the file's name, through a link to it or to its folder
// (the file is then opened by its own name after the restart), or the file
// and its journal are copied elsewhere after the power came back (a copy is
// checked before the journal undoes anything on the disk). Through a name
// that the file shares with another (a hard link) it is never opened for
// changes, and nothing is written.
enum class Way { kName, kLinkToFile, kLinkToFolder, kCopiedPair, kSecondName };

TEST_F(JournalTest, PowerLossAtEveryPointOfACommit) {
    const Image image = MakeImage(20);
    constexpr int kChanges = 3;
    const std::string linkToFile = dir_ + "/LINK.DAT";
    const std::string linkToFolder = dir_ + "-link";
    const std::string copied = dir_ + "/copy/BOOKS.DAT";
    for (const Way way :
         {Way::kName, Way::kLinkToFile, Way::kLinkToFolder, Way::kCopiedPair, Way::kSecondName}) {
        SCOPED_TRACE(testing::Message() << "way " << static_cast<int>(way));
        const std::string opened = way == Way::kLinkToFile     ? linkToFile
                                   : way == Way::kLinkToFolder ? linkToFolder + "/BOOKS.DAT"
                                   : way == Way::kSecondName   ? dir_ + "/SECOND.DAT"
                                                               : path_;
        const std::string reopened = way == Way::kCopiedPair ? copied : path_;
        long points = 0;
        int rolledBack = 0, checkedFirst = 0;
        for (long point = 0;; ++point) {
            SCOPED_TRACE(testing::Message() << "power lost at " << point);
            PowerLossFileSystem& fs = Disk(static_cast<std::uint64_t>(point) + 7);
            fs.SetFiles(image);
            fs.Symlink(path_, linkToFile);
            fs.Symlink(dir_, linkToFolder);
            if (way == Way::kSecondName)
                fs.Link(path_, opened);
            Restart(&fs);
            fs.FailAt(point, PowerLossFileSystem::Failure::kPowerLoss);
            int done = 0;
            const int open = OpenCatalogue(kBase, opened);
            if (way == Way::kSecondName) {
                EXPECT_EQ(open, kHardLinked);
                EXPECT_EQ(fs.Points(), 0);  // not a byte written
                EXPECT_EQ(OpenCatalogue(12, opened), kHardLinked);
                ASSERT_EQ(OPNFIL(24, opened.c_str(), kOpenReadOnly), 0);
                ASSERT_EQ(CLSFIL(24, 0), 0);
                break;
            }
            if (open == 0)
                while (done < kChanges && AddName("NEW" + std::to_string(done)) == 0) ++done;
            if (!fs.PowerLost()) {
                EXPECT_EQ(done, kChanges);
                points = point;
                break;
            }
            EXPECT_FALSE(fs.Exists(linkToFile + "-journal"));
            Inodes inodes;
            Image after = fs.AfterPowerLoss(&inodes);
            if (way == Way::kCopiedPair) {
                // Copied with new inodes to another folder, as "cp -a" does.
                Image copy;
                Inodes fresh;
                for (auto& [name, bytes] : after) {
                    if (name.rfind(path_, 0) != 0)
                        continue;
                    const std::string to = copied + name.substr(path_.size());
                    copy[to] = bytes;
                    fresh[to] = inodes[name] + 50000;
                }
                after = std::move(copy);
                inodes = std::move(fresh);
            }
            KeptDisk& again = Disk();
            again.SetFiles(after, inodes);
            Restart(&again);
            int rc = OPNFIL(kBase, reopened.c_str(), 0);
            if (rc == kNotClosedProperly) {
                // Lost before the journal stood armed, or a copy whose
                // journal undoes something: checked (seeing the journal's
                // work in memory), then opened.
                EXPECT_EQ(CheckFileContents(reopened), std::vector<std::string>{});
                rc = OPNFIL(kBase, reopened.c_str(), kOpenChecked);
                ++checkedFirst;
            }
            ASSERT_EQ(rc, 0);
            EXPECT_NE(RecoveryOf(kBase), Recovery::kForeignJournal);
            if (RecoveryOf(kBase) == Recovery::kRolledBack)
                ++rolledBack;
            ASSERT_EQ(CLSFIL(kBase, 0), 0);
            ASSERT_EQ(OpenCatalogue(kBase, reopened), 0);
            std::set<std::string> expected = FirstNames(20);
            for (int i = 0; i < done; ++i) expected.insert("NEW" + std::to_string(i));
            const std::set<std::string> found = Names();
            std::set<std::string> withRunning = expected;
            withRunning.insert("NEW" + std::to_string(done));
            EXPECT_TRUE(found == expected || found == withRunning) << found.size();
            ASSERT_EQ(CloseCatalogue(kBase), 0);
            EXPECT_EQ(CheckFile(reopened), std::vector<std::string>{});
        }
        if (way == Way::kSecondName)
            continue;
        EXPECT_GT(points, 20);
        EXPECT_GT(rolledBack, 0);
        std::cout << "way " << static_cast<int>(way) << ": power lost at " << points << " points; "
                  << rolledBack << " times a hot journal was rolled back, " << checkedFirst
                  << " times checked first\n";
    }
}

// A transaction whose changed pages do not all stay in memory (a few pages
// kept, the rest in the scratch file): it reads its own changes, is undone
// whole, and when committed writes the file the same transaction writes
// with every page in memory.
TEST_F(JournalTest, ATransactionLargerThanItsMemoryIsTheSameTransaction) {
    auto build = [&](std::size_t memoryPages, bool abortFirst, int* writes, bool large = true) {
        MemoryFileSystem& memory = *memories_.emplace_back(std::make_unique<MemoryFileSystem>());
        auto plan = std::make_shared<FaultPlan>();
        FaultyFileSystem counting(memory, plan);
        Restart(&counting);
        SetTransactionPageLimit(memoryPages);
        SetNodeCacheLimits(4, 1u << 20);  // nodes go to the pager at once
        EXPECT_EQ(CreateCatalogue(kBase, path_), 0);
        for (int i = 0; i < 30; ++i) EXPECT_EQ(AddName("NAME" + std::to_string(i)), 0);
        for (int round = abortFirst ? 0 : 1; round < 2; ++round) {
            EXPECT_EQ(BeginTransaction(kBase, kTransactionGroup | (large ? kTransactionLarge : 0)),
                      0);
            for (int i = 30; i < 400; ++i) EXPECT_EQ(AddName("NAME" + std::to_string(i)), 0);
            EXPECT_EQ(Names(), FirstNames(400));  // its own changes, some read back
            if (round == 0) {
                EXPECT_EQ(AbortTransaction(kBase), 0);
                EXPECT_EQ(Names(), FirstNames(30));
            } else {
                EXPECT_EQ(CommitTransaction(kBase), 0);
            }
        }
        EXPECT_EQ(CloseCatalogue(kBase), 0);
        EXPECT_EQ(CheckFile(path_), std::vector<std::string>{});
        *writes = plan->writesDone;
        Restart(nullptr);
        return memory.Bytes(path_);
    };
    // The same transaction made straight away, and after the same one was
    // made and undone.
    for (const bool abortFirst : {false, true}) {
        SCOPED_TRACE(abortFirst ? "undone first" : "made at once");
        int keptWrites = 0, spilledWrites = 0;
        const std::vector<std::uint8_t> kept =
            build(Pager::kDefaultMemoryPages, abortFirst, &keptWrites);
        const std::vector<std::uint8_t> spilled = build(4, abortFirst, &spilledWrites);
        ASSERT_GT(kept.size(), 32u * 1024) << "the transaction must change many pages";
        EXPECT_TRUE(spilled == kept);
        // The pages went to the scratch file, again and again.
        EXPECT_GT(spilledWrites, keptWrites + 100);
        // A transaction not begun as large keeps them in memory, whatever
        // the limit.
        int plainWrites = 0, plainSmallWrites = 0;
        const std::vector<std::uint8_t> plain =
            build(Pager::kDefaultMemoryPages, abortFirst, &plainWrites, false);
        EXPECT_TRUE(build(4, abortFirst, &plainSmallWrites, false) == plain);
        EXPECT_EQ(plainSmallWrites, plainWrites);
    }
}

// Power goes at every point of a transaction whose pages go to the scratch
// file: after the restart the file holds the names before it, or with it.
TEST_F(JournalTest, PowerLossAtEveryPointOfALargeTransaction) {
    const Image image = MakeImage(20);
    long points = 0;
    int whole = 0;
    for (long point = 0;; ++point) {
        SCOPED_TRACE(testing::Message() << "power lost at " << point);
        PowerLossFileSystem& fs = Disk(static_cast<std::uint64_t>(point) + 11);
        fs.SetFiles(image);
        Restart(&fs);
        SetTransactionPageLimit(4);
        fs.FailAt(point, PowerLossFileSystem::Failure::kPowerLoss);
        SetNodeCacheLimits(4, 1u << 20);
        bool committed = false;
        if (OpenCatalogue(kBase, path_) == 0 &&
            BeginTransaction(kBase, kTransactionGroup | kTransactionLarge) == 0) {
            int i = 20;
            while (i < 200 && AddName("NAME" + std::to_string(i)) == 0) ++i;
            // and one more change after it, whose points come once it is whole
            committed = i == 200 && CommitTransaction(kBase) == 0 && AddName("LAST") == 0;
        }
        if (!fs.PowerLost()) {
            EXPECT_TRUE(committed);
            points = point;
            break;
        }
        PowerLossFileSystem& again = DiskAfterPowerLoss(fs);
        Restart(&again);
        int rc = OPNFIL(kBase, path_.c_str(), 0);
        if (rc == kNotClosedProperly) {
            EXPECT_EQ(CheckFileContents(path_), std::vector<std::string>{});
            rc = OPNFIL(kBase, path_.c_str(), kOpenChecked);
        }
        ASSERT_EQ(rc, 0);
        ASSERT_EQ(CLSFIL(kBase, 0), 0);
        ASSERT_EQ(OpenCatalogue(kBase, path_), 0);
        std::set<std::string> found = Names();
        found.erase("LAST");
        EXPECT_TRUE(found == FirstNames(20) || found == FirstNames(200)) << found.size();
        whole += found == FirstNames(200) ? 1 : 0;
        ASSERT_EQ(CloseCatalogue(kBase), 0);
        EXPECT_EQ(CheckFile(path_), std::vector<std::string>{});
    }
    EXPECT_GT(points, 20);
    EXPECT_GT(whole, 0);
}

// A write that fails anywhere in such a transaction, the scratch file's
// included: the transaction is whole or not at all, and the file sound.
TEST_F(JournalTest, AFailingWriteAnywhereInALargeTransaction) {
    auto plan = std::make_shared<FaultPlan>();
    MemoryFileSystem memory;
    FaultyFileSystem faulty(memory, plan);
    Restart(&faulty);
    ASSERT_EQ(CreateCatalogue(kBase, path_), 0);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(AddName("NAME" + std::to_string(i)), 0);
    ASSERT_EQ(CloseCatalogue(kBase), 0);
    const std::vector<std::uint8_t> before = memory.Bytes(path_);
    int failed = 0;
    for (int writes = 0;; writes += 5) {
        SCOPED_TRACE(testing::Message() << "writes before the failure: " << writes);
        memory.SetBytes(path_, before);
        memory.Remove(journal());
        *plan = FaultPlan{};
        ASSERT_EQ(OpenCatalogue(kBase, path_), 0);
        SetTransactionPageLimit(4);
        SetNodeCacheLimits(4, 1u << 20);
        plan->writesBeforeFailure = writes;
        int rc = BeginTransaction(kBase, kTransactionGroup | kTransactionLarge);
        for (int i = 20; rc == 0 && i < 150; ++i) rc = AddName("NAME" + std::to_string(i));
        if (rc == 0)
            rc = CommitTransaction(kBase);
        else
            AbortTransaction(kBase);
        plan->writesBeforeFailure = -1;
        CloseCatalogue(kBase);
        ASSERT_EQ(OpenCatalogue(kBase, path_), 0);
        EXPECT_EQ(Names(), rc == 0 ? FirstNames(150) : FirstNames(20));
        ASSERT_EQ(CloseCatalogue(kBase), 0);
        EXPECT_EQ(CheckFile(path_), std::vector<std::string>{});
        if (rc == 0)
            break;
        ++failed;
    }
    EXPECT_GT(failed, 10);
}

class HotJournalTest : public JournalTest {
  protected:
    // A crash in the middle of writing a change into the file: its journal
    // hot. Power is lost at each point of the first change; the last crash
    // before the change is done whose journal is hot is taken (the file is
    // then written furthest).
    void SetUp() override {
        JournalTest::SetUp();
        before_ = MakeImage(25);
        for (long point = 0; point < 500; ++point) {
            PowerLossFileSystem& fs = Disk(3);
            fs.SetFiles(before_);
            Restart(&fs);
            ASSERT_EQ(OpenCatalogue(kBase, path_), 0);
            fs.FailAt(point, PowerLossFileSystem::Failure::kPowerLoss);
            if (AddName("NEW0") == 0)
                break;
            Inodes inodes;
            Image after = fs.AfterPowerLoss(&inodes);
            PowerLossFileSystem& probe = Disk();
            probe.SetFiles(after, inodes);
            Restart(&probe);
            if (OPNFIL(kBase, path_.c_str(), 0) == 0 &&
                RecoveryOf(kBase) == Recovery::kRolledBack) {
                hot_ = std::move(after);
                inodes_ = std::move(inodes);
            }
        }
        Restart(nullptr);
        ASSERT_FALSE(hot_.empty()) << "no crash left a hot journal";
        ASSERT_NE(hot_[path_], before_[path_]);
    }
    // The file set as it was before the change, read through the handler.
    void ExpectBefore(FileSystem* fs) {
        Restart(fs);
        ASSERT_EQ(OpenCatalogue(kBase, path_), 0);
        EXPECT_EQ(Names(), FirstNames(25));
        ASSERT_EQ(CloseCatalogue(kBase), 0);
        EXPECT_EQ(CheckFile(path_), std::vector<std::string>{});
    }
    Image before_;
    Image hot_;
    Inodes inodes_;
};

TEST_F(HotJournalTest, RolledBackOnOpenAndOnlyThenRemoved) {
    PowerLossFileSystem& fs = Disk();
    fs.SetFiles(hot_, inodes_);
    Restart(&fs);
    ASSERT_EQ(OPNFIL(kBase, path_.c_str(), 0), 0);  // no check needed: the journal vouches
    EXPECT_EQ(RecoveryOf(kBase), Recovery::kRolledBack);
    ASSERT_EQ(CLSFIL(kBase, 0), 0);
    EXPECT_FALSE(fs.Exists(journal()));
    ExpectBefore(&fs);
}

TEST_F(HotJournalTest, PowerLossDuringTheRollback) {
    long points = 0;
    for (long point = 0;; ++point) {
        SCOPED_TRACE(testing::Message() << "power lost at " << point << " of the rollback");
        PowerLossFileSystem& fs = Disk(static_cast<std::uint64_t>(point));
        fs.SetFiles(hot_, inodes_);
        Restart(&fs);
        fs.FailAt(point, PowerLossFileSystem::Failure::kPowerLoss);
        const int rc = OPNFIL(kBase, path_.c_str(), 0);
        if (!fs.PowerLost()) {
            ASSERT_EQ(rc, 0);
            points = point;
            break;
        }
        ExpectBefore(&DiskAfterPowerLoss(fs));
    }
    EXPECT_GT(points, 3);
}

TEST_F(HotJournalTest, ATornOrTruncatedJournalIsDiscarded) {
    // A journal that is not whole was never synced, so the file was not
    // written under it: beside the file as it was before, every cut and
    // every damaged byte leaves that file as it is, and the journal goes.
    const std::vector<std::uint8_t> whole = hot_[journal()];
    std::vector<std::vector<std::uint8_t>> damaged;
    for (std::size_t cut : {std::size_t{0}, std::size_t{10}, std::size_t{63}, std::size_t{64},
                            std::size_t{70}, whole.size() / 2, whole.size() - 1})
        damaged.emplace_back(whole.begin(), whole.begin() + static_cast<long>(cut));
    for (std::size_t at : {std::size_t{3}, std::size_t{20}, std::size_t{44}, std::size_t{66},
                           std::size_t{80}, whole.size() - 3}) {
        damaged.push_back(whole);
        damaged.back()[at] ^= 0x10;
    }
    for (const auto& journalBytes : damaged) {
        SCOPED_TRACE(testing::Message() << journalBytes.size() << " journal bytes");
        Image image = before_;
        image[journal()] = journalBytes;
        Inodes inodes = inodes_;
        PowerLossFileSystem& fs = Disk();
        fs.SetFiles(image, inodes);
        Restart(&fs);
        ASSERT_EQ(OPNFIL(kBase, path_.c_str(), 0), 0);
        EXPECT_EQ(RecoveryOf(kBase), Recovery::kNone);
        ASSERT_EQ(CLSFIL(kBase, 0), 0);
        EXPECT_FALSE(fs.Exists(journal()));
        ExpectBefore(&fs);
    }
}

TEST_F(HotJournalTest, AJournalOfAnotherFileIsSetAsideUnused) {
    // The hot journal beside a file that is not the one it was made for,
    // nor a copy of it: the same inode but shorter than the journal's old
    // length; another inode and another header; another inode and longer
    // than the file grew to. The file stays as it is, the journal is kept
    // aside.
    enum Other { kShorter, kOtherHeader, kLonger };
    for (const Other other : {kShorter, kOtherHeader, kLonger}) {
        SCOPED_TRACE(static_cast<int>(other));
        Image image = hot_;
        Inodes inodes = inodes_;
        if (other == kShorter) {
            image[path_].resize(4096);
        } else {
            inodes[path_] += 99;
            if (other == kOtherHeader)
                image[path_][100] ^= 1;  // a byte of the host's header
            else
                image[path_].resize(image[path_].size() + 1024);
        }
        PowerLossFileSystem& fs = Disk();
        fs.SetFiles(image, inodes);
        Restart(&fs);
        const std::vector<std::uint8_t> file = image[path_];
        // Read first: nothing is written, the journal stays where it is.
        if (other != kShorter) {
            ASSERT_EQ(OPNFIL(kBase, path_.c_str(), kOpenReadOnly), 0);
            EXPECT_EQ(RecoveryOf(kBase), Recovery::kForeignJournalLeft);
            ASSERT_EQ(CLSFIL(kBase, 0), 0);
            EXPECT_EQ(fs.Current(), image);
        }
        // 4096 bytes are no catalogue; the others were left open, and
        // without a journal of their own they are checked first.
        EXPECT_EQ(OPNFIL(kBase, path_.c_str(), 0),
                  other == kShorter ? kFileCorrupt : kNotClosedProperly);
        EXPECT_EQ(fs.Current()[path_], file);  // not a byte written
        EXPECT_FALSE(fs.Exists(journal()));
        EXPECT_EQ(fs.Current()[journal() + "-other"], hot_[journal()]);
    }
}

// The file and its journal copied (new inodes, as after "cp -a", a restore
// or a move to another disk): the journal is known by the file's length and
// header. For update the copy is refused until it has been checked, and
// nothing is written; read, the journal's work is seen in memory; opened as
// checked, it is rolled back on the disk.
TEST_F(HotJournalTest, ACopiedPairIsUndoneOnceChecked) {
    Image image = hot_;
    Inodes inodes = inodes_;
    inodes[path_] += 500;
    inodes[journal()] += 500;
    PowerLossFileSystem& fs = Disk();
    fs.SetFiles(image, inodes);
    Restart(&fs);
    EXPECT_EQ(OPNFIL(kBase, path_.c_str(), 0), kNotClosedProperly);
    EXPECT_EQ(fs.Current(), image);
    ASSERT_EQ(OPNFIL(kBase, path_.c_str(), kOpenReadOnly), 0);
    EXPECT_EQ(RecoveryOf(kBase), Recovery::kRolledBackInMemory);
    ASSERT_EQ(CLSFIL(kBase, 0), 0);
    std::vector<std::string> flags;
    EXPECT_EQ(CheckFileContents(path_, &flags), std::vector<std::string>{});
    EXPECT_EQ(fs.Current(), image);
    ASSERT_EQ(OPNFIL(kBase, path_.c_str(), kOpenChecked), 0);
    EXPECT_EQ(RecoveryOf(kBase), Recovery::kRolledBack);
    ASSERT_EQ(CLSFIL(kBase, 0), 0);
    EXPECT_FALSE(fs.Exists(journal()));
    ExpectBefore(&fs);
}

// A journal written by the earlier form of the handler ("TbxJrnl1", a
// 64-byte header naming the file by device and inode only) is still
// undone beside the file it names; beside a copy it is set aside, as it
// was.
TEST_F(HotJournalTest, AJournalOfTheEarlierFormIsStillUndone) {
    const std::vector<std::uint8_t>& now = hot_[journal()];
    ASSERT_EQ(std::string(now.begin(), now.begin() + 8), "TbxJrnl2");
    std::vector<std::uint8_t> earlier(now.begin(), now.begin() + 64);
    earlier[7] = '1';
    std::fill(earlier.begin() + 44, earlier.end(), 0);
    std::uint32_t nonce = 0;
    std::memcpy(&nonce, earlier.data() + 12, 4);
    const std::uint64_t sum = JournalChecksum(nonce, earlier.data(), 56);
    std::memcpy(earlier.data() + 56, &sum, 8);  // little-endian, as the handler writes it
    earlier.insert(earlier.end(), now.begin() + 96, now.end());
    for (bool copy : {false, true}) {
        SCOPED_TRACE(copy);
        Image image = hot_;
        image[journal()] = earlier;
        Inodes inodes = inodes_;
        if (copy) {
            inodes[path_] += 500;
        }
        PowerLossFileSystem& fs = Disk();
        fs.SetFiles(image, inodes);
        Restart(&fs);
        const int rc = OPNFIL(kBase, path_.c_str(), 0);
        if (!copy) {
            ASSERT_EQ(rc, 0);
            EXPECT_EQ(RecoveryOf(kBase), Recovery::kRolledBack);
            ASSERT_EQ(CLSFIL(kBase, 0), 0);
            ExpectBefore(&fs);
        } else {
            EXPECT_EQ(rc, kNotClosedProperly);  // left open, without a journal of its own
            EXPECT_EQ(fs.Current()[journal() + "-other"], earlier);
        }
    }
}

// Reading writes nothing: a hot journal is undone in memory, a journal that
// undoes nothing and another file's stay where they are, for the next open
// for update.
TEST_F(HotJournalTest, ReadingLeavesEveryJournalWhereItIs) {
    enum Kind { kHot, kTorn, kForeign };
    for (const Kind kind : {kHot, kTorn, kForeign}) {
        SCOPED_TRACE(static_cast<int>(kind));
        Image image = kind == kHot ? hot_ : before_;
        image[journal()] = hot_[journal()];
        if (kind == kTorn)
            image[journal()].resize(image[journal()].size() - 3);
        Inodes inodes = inodes_;
        if (kind == kForeign) {
            inodes[path_] += 99;
            image[path_][100] ^= 1;  // not the file, nor a copy of it
        }
        PowerLossFileSystem& fs = Disk();
        fs.SetFiles(image, inodes);
        Restart(&fs);
        ASSERT_EQ(OPNFIL(kBase, path_.c_str(), kOpenReadOnly), 0);
        EXPECT_EQ(RecoveryOf(kBase), kind == kHot       ? Recovery::kRolledBackInMemory
                                     : kind == kForeign ? Recovery::kForeignJournalLeft
                                                        : Recovery::kNone);
        for (const MemberDef& m : CatalogueMembers())
            ASSERT_EQ(OPNFIL(kBase + m.offset, (path_ + m.suffix).c_str(), 0), 0);
        EXPECT_EQ(Names(), FirstNames(25));
        ASSERT_EQ(CloseCatalogue(kBase), 0);
        EXPECT_EQ(CheckFileContents(path_), std::vector<std::string>{});
        SpaceReport space;
        EXPECT_EQ(SpaceOf(path_, &space), 0);
        SalvagedFile salvaged;
        EXPECT_EQ(SalvageFile(path_, &salvaged), 0);
        EXPECT_EQ(fs.Current(), image);
        EXPECT_EQ(fs.Points(), 0);
    }
}

TEST_F(HotJournalTest, ReadOnlyOpenUndoesInMemoryWhenTheDiskCannotBeWritten) {
    auto plan = std::make_shared<FaultPlan>();
    plan->denyWrite = true;
    KeptDisk& fs = Disk();
    fs.keep = true;  // under the read-only disk below
    fs.SetFiles(hot_, inodes_);
    FaultyFileSystem readOnlyDisk(fs, plan);
    Restart(&readOnlyDisk);
    EXPECT_EQ(OPNFIL(kBase, path_.c_str(), 0), kNoPermission);
    ASSERT_EQ(OPNFIL(kBase, path_.c_str(), kOpenReadOnly), 0);
    EXPECT_EQ(RecoveryOf(kBase), Recovery::kRolledBackInMemory);
    for (const MemberDef& m : CatalogueMembers())
        ASSERT_EQ(OPNFIL(kBase + m.offset, (path_ + m.suffix).c_str(), 0), 0);
    EXPECT_EQ(Names(), FirstNames(25));
    EXPECT_EQ(NEWVREC(kData, 4), 0u);
    EXPECT_EQ(uerr_cod(), kReadOnly);
    EXPECT_EQ(BeginTransaction(kBase), kReadOnly);
    // The check and the space report see the file as the journal makes it.
    EXPECT_EQ(CheckFileContents(path_).size(), 0u);
    ASSERT_EQ(CloseCatalogue(kBase), 0);
    const auto spaceOf = [&](FileSystem* disk) {
        SetFileSystem(disk);
        SpaceReport r;
        EXPECT_EQ(SpaceOf(path_, &r), 0);
        std::vector<std::uint64_t> sums = {r.fileBytes, r.hostFree.count, r.memberFree.count,
                                           r.tailBytes};
        for (const SpacePart& m : r.members)
            sums.insert(sums.end(), {m.bytes, m.records, m.dataBytes, m.leaves.entries});
        return sums;
    };
    const auto throughTheJournal = spaceOf(&readOnlyDisk);
    EXPECT_EQ(fs.Current(), hot_);  // not a byte written, the journal kept
    PowerLossFileSystem before(1), withoutJournal(1);
    before.SetFiles(before_);
    Image hotFile = hot_;
    hotFile.erase(journal());
    withoutJournal.SetFiles(hotFile);
    EXPECT_EQ(throughTheJournal, spaceOf(&before));
    EXPECT_NE(spaceOf(&withoutJournal), spaceOf(&before));
    SetFileSystem(nullptr);
}

TEST_F(JournalTest, ReadOnlyOpenWritesNothingAndRefusesChanges) {
    ASSERT_EQ(CreateCatalogue(kBase, path_), 0);
    ASSERT_EQ(AddName("NAME0"), 0);
    ASSERT_EQ(CloseCatalogue(kBase), 0);
    const auto before = ReadWholeFile(path_);
    ASSERT_EQ(OPNFIL(kBase, path_.c_str(), kOpenReadOnly), 0);
    ASSERT_EQ(OPNFIL(24, path_.c_str(), kOpenReadOnly), 0);  // readers share it
    EXPECT_EQ(OPNFIL(36, path_.c_str(), 0), kFileLocked);    // a writer does not
    for (const MemberDef& m : CatalogueMembers())
        ASSERT_EQ(OPNFIL(kBase + m.offset, (path_ + m.suffix).c_str(), 0), 0);
    EXPECT_EQ(Names(), FirstNames(1));
    const RecPos pos = EQLKEY(kIndex, NameKey("NAME0").data());
    ASSERT_NE(pos, 0u);
    EXPECT_EQ(WRTVREC(kData, pos, "NAMEX", 5), kReadOnly);
    EXPECT_EQ(ADDKEY(kIndex, NameKey("X").data(), pos, 0), kReadOnly);
    EXPECT_EQ(DELCHK(kIndex, NameKey("NAME0").data(), pos), kReadOnly);
    EXPECT_EQ(RETVREC(kData, pos), kReadOnly);
    EXPECT_EQ(UPDRES(kData, NumRecsResource(5).data(), 22), kReadOnly);
    EXPECT_EQ(CREDAT(40, (path_ + "!NEW.DAT").c_str(), 0, 0, 4), kReadOnly);
    EXPECT_EQ(Names(), FirstNames(1));
    EXPECT_EQ(CloseCatalogue(kBase), 0);
    EXPECT_EQ(CLSFIL(24, 0), 0);
    EXPECT_EQ(ReadWholeFile(path_), before);
    EXPECT_FALSE(std::filesystem::exists(journal()));
}

TEST_F(JournalTest, AFileLeftOpenWithoutAJournalIsCheckedBeforeItIsWritten) {
    ASSERT_EQ(CreateCatalogue(kBase, path_), 0);
    ASSERT_EQ(AddName("NAME0"), 0);
    ASSERT_EQ(CloseCatalogue(kBase), 0);
    // What a program that keeps no journal leaves when it stops: the update
    // flag set, no journal.
    auto bytes = ReadWholeFile(path_);
    bytes[56] = 255;
    WriteWholeFile(path_, bytes);
    EXPECT_EQ(OPNFIL(kBase, path_.c_str(), 0), kNotClosedProperly);
    EXPECT_EQ(ReadWholeFile(path_), bytes);  // not a byte written
    const auto lines = CheckFile(path_);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("not closed properly"), std::string::npos);
    EXPECT_EQ(CheckFileContents(path_), std::vector<std::string>{});
    ASSERT_EQ(OPNFIL(kBase, path_.c_str(), kOpenReadOnly), 0);  // reading needs no check
    ASSERT_EQ(CLSFIL(kBase, 0), 0);
    ASSERT_EQ(OpenCatalogue(kBase, path_), kNotClosedProperly);
    ASSERT_EQ(OPNFIL(kBase, path_.c_str(), kOpenChecked), 0);
    ASSERT_EQ(CLSFIL(kBase, 0), 0);
    ASSERT_EQ(OpenCatalogue(kBase, path_), 0);  // closed properly since
    EXPECT_EQ(Names(), FirstNames(1));
}

TEST_F(JournalTest, ACopyIsTakenBetweenTransactions) {
    ASSERT_EQ(CreateCatalogue(kBase, path_), 0);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(AddName("NAME" + std::to_string(i)), 0);
    const std::string copy = dir_ + "/BOOKS.DAT.bak";
    ASSERT_EQ(BeginTransaction(kBase), 0);
    EXPECT_EQ(CopyCatalogue(kBase, copy.c_str()), kTransactionState);
    ASSERT_EQ(AbortTransaction(kBase), 0);
    WriteWholeFile(copy, {1, 2, 3});  // an old copy is replaced whole
    ASSERT_EQ(CopyCatalogue(kBase + 5, copy.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(copy + "-new"));
    // The copy is a catalogue closed properly, while the file is still open.
    EXPECT_EQ(CheckFile(copy), std::vector<std::string>{});
    ASSERT_EQ(OpenCatalogue(24, copy), 0);
    EXPECT_EQ(IDXENT(24 + 7), 50);
    ASSERT_EQ(CloseCatalogue(24), 0);
    ASSERT_EQ(CloseCatalogue(kBase), 0);
}

}  // namespace
}  // namespace tabrixdb::test
