// The catalogue file as the host sees it: reads and writes at positions,
// growth, and transactions made atomic by a rollback journal beside the file
// itself: its own name, every link in the path resolved, followed by
// "-journal", so that every name that leads to the file finds it.
//
// Journal layout (integers little-endian). A header of 96 bytes:
//
//   | Bytes | Width | Content                                               |
//   |-------|-------|-------------------------------------------------------|
//   | 0-7   | 8     | "TbxJrnl2"                                            |
//   | 8-11  | 4     | page size (1024)                                      |
//   | 12-15 | 4     | nonce: a random number of this transaction            |
//   | 16-23 | 8     | length of the catalogue before the transaction        |
//   | 24-31 | 8     | device of the catalogue                               |
//   | 32-39 | 8     | inode of the catalogue                                |
//   | 40-43 | 4     | number of page records                                |
//   | 44-47 | 4     | zero                                                  |
//   | 48-55 | 8     | length of the catalogue after the transaction         |
//   | 56-63 | 8     | checksum of the catalogue's head before the transaction |
//   | 64-71 | 8     | checksum of its head after the transaction            |
//   | 72-87 | 16    | zero                                                  |
//   | 88-95 | 8     | checksum of bytes 0-87                                |
//
// The head is the first kHeadBytes bytes of the catalogue (fewer when it is
// shorter): the host's header with the space reserved for it, which every
// transaction that changes the file's layout rewrites; its checksum takes
// the host's update flag as 0 (it is written outside transactions).
//
// Then one record per page of the catalogue that the transaction changes
// below its old length, in ascending order:
//
//   | Width | Content                                                       |
//   |-------|---------------------------------------------------------------|
//   | 8     | position of the page (a multiple of the page size)            |
//   | 4     | n: bytes of the page below the old length (1 to page size)    |
//   | n     | the page's bytes before the transaction                       |
//   | 8     | checksum of the position, n and the bytes                     |
//
// Every checksum is seeded with the nonce, so that bytes left over from an
// earlier journal never pass for this one's. Journals of the earlier form,
// "TbxJrnl1", have a header of 64 bytes: bytes 0-43 as above, 44-55 zero,
// 56-63 the checksum of bytes 0-55; they are still read (J1 below).
//
// Invariants:
//  P1. Outside a transaction a write goes straight to the file. Inside one
//      nothing reaches the file before commit: changes are kept as pages in
//      memory, and reads see them.
//  P2. Commit: (a) the journal, holding the old bytes of every page changed
//      below the old length and the old length itself, is written and synced
//      (and its folder synced when the journal was created); (b) the file is
//      grown, written and synced; (c) the journal is cut to length 0 and
//      synced. A crash before (a) completes leaves the file untouched; after
//      it, the journal undoes whatever part of (b) reached the disk.
//  P3. A journal is hot when its header and every page record check out and
//      it belongs to this file: either it names this file (device and inode)
//      and the file is at least as long as its old length, or the file is a
//      copy of the one it was written for (a copy of both, a restore, a move
//      to another disk): its length lies between the journal's old and new
//      length, and its head is the head before or the head after the
//      transaction (J1: only by device and inode). Rolling it back writes
//      every page's old bytes, cuts the file to the old length, syncs it, and
//      only then removes or empties the journal. Rolling back again gives
//      the same file, so a crash during a rollback is mended by the next
//      open.
//  P4. A journal that does not check out was never completely written, so
//      by P2 the file was not written under it: it is discarded.
//  P5. A journal that belongs to neither is another file's; it is set aside
//      as "-journal-other", not used: rolling it back would write another
//      file's bytes into this one.
//  P6. Armed: while a file is open for update an empty journal stays beside
//      it, so that after a crash its presence says that every change since
//      the open was made in transactions (the file is whole by P2 to P4). A
//      write outside a transaction (except the update-flag writes of opening
//      and closing, whose torn forms are harmless) first removes it, and a
//      crash then leaves a file without a journal, which must be checked.
//  P7. Nested transactions are savepoints: the old bytes of each page are
//      kept in memory when the page is first changed after the savepoint,
//      so that the inner part can be undone alone.
//  P8. A copy recovered by its head (P3) may be a copy of the file and its
//      journal taken at two moments: it is undone in memory and refused for
//      update until it has been checked (kNotClosedProperly); opened again
//      as checked, it is rolled back on the disk.
//  P9. Reading writes nothing: a read-only open undoes a hot journal in
//      memory, and leaves every journal where it is for the next writer.
//  P10. Files made beside the file are made new, never opened through a
//      link nor over something that is there (kUnsafeName otherwise), and
//      take the file's permission bits and group: they hold its bytes.
//  P11. A file with more than one name (hard links) is not opened for
//      update (kHardLinked): its journal would stand beside one name only.
//  P12. A bulk transaction (of a small file that is to grow far beyond
//      memory, an import into a new catalogue) journals the whole file when
//      it begins: the journal, written and synced then, holds the old bytes
//      of every page below the old length and is hot from then on (as its
//      length after the transaction and its head after it, it gives the
//      largest length and the head before, which the file keeps: the head's
//      pages are not written before the commit). So the other pages the
//      transaction changes may be written into the file at any time before
//      the commit (Spill), which keeps its memory bounded; a crash, like an
//      abort, puts the whole file back as it was (P3). The commit writes the
//      pages left, syncs the file and empties the journal (P2 b and c). It
//      takes no savepoints.
//  P13. While no savepoint is taken, a large transaction keeps at most
//      SetMemoryPages pages in memory: past that its changed pages go to a
//      scratch file without a name (FileSystem::OpenScratch), and come back
//      into memory when they are changed again; reads find them there. The
//      file itself is not touched (P1), so their bytes from before the
//      transaction are read from it for the journal (and kept in the
//      scratch file, for a commit that fails half way to put them back), and
//      the commit (P2) and the undo are as they were. The commit writes the
//      journal and the pages a run at a time. The scratch file has no name
//      and only its owner may read it (unlike P10's files, nothing finds it
//      by a name, and it goes with the transaction). When no scratch file
//      can be had, or it cannot be written, the pages stay in memory.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "tabrixdb/file.h"
#include "tabrixdb/tabrixdb.h"

namespace tabrixdb {

// Calls the program's writing hook (SetWritingHook), if any: while a commit
// writes, every few milliseconds of work.
void WhileWriting();

// An allocator that takes single objects of T from slabs of many and keeps
// those given back for the next ones (arrays, such as a map's buckets, come
// from the heap as usual). So a long transaction's pages, coming and going,
// stay together apart from the rest of the heap. The slabs live as long as
// the allocator's containers.
template <typename T>
class Reusing {
  public:
    using value_type = T;
    Reusing() = default;
    template <typename U>
    Reusing(const Reusing<U>&) {}
    T* allocate(std::size_t n) {
        if (n != 1)
            return static_cast<T*>(::operator new(n * sizeof(T)));
        Pool& pool = *pool_;
        if (pool.free.empty()) {
            pool.slabs.emplace_back(new Slot[kPerSlab]);
            pool.free.reserve(pool.free.size() + kPerSlab);
            for (std::size_t i = 0; i < kPerSlab; ++i)
                pool.free.push_back(reinterpret_cast<T*>(&pool.slabs.back()[i]));
        }
        T* p = pool.free.back();
        pool.free.pop_back();
        return p;
    }
    void deallocate(T* p, std::size_t n) {
        if (n != 1) {
            ::operator delete(p);
            return;
        }
        pool_->free.push_back(p);  // room reserved when its slab was made
    }
    bool operator==(const Reusing&) const = default;

  private:
    static constexpr std::size_t kPerSlab = 256;
    struct Slot {
        alignas(T) unsigned char bytes[sizeof(T)];
    };
    struct Pool {
        std::vector<std::unique_ptr<Slot[]>> slabs;
        std::vector<T*> free;
    };
    std::shared_ptr<Pool> pool_ = std::make_shared<Pool>();
};

class Pager : public File {
  public:
    static constexpr std::uint32_t kPageSize = 1024;

    // The length of the head whose checksums a journal keeps (P3).
    static constexpr std::uint32_t kHeadBytes = 2048;

    // Opens an existing file for update (exclusive lock) or, with
    // `readOnly`, for reading (shared lock), after handling a journal beside
    // it (P3 to P5, P8, P9). `checked`: the file has been checked, so that a
    // copy recovered by its head may be rolled back on the disk (P8).
    static int Open(FileSystem& fs, const std::string& path, bool readOnly,
                    std::unique_ptr<Pager>* out, bool checked = false);
    // Creates a new file (exclusive lock), synced with its folder once
    // `Created` is called after its first bytes are written.
    static int Create(FileSystem& fs, const std::string& path, std::unique_ptr<Pager>* out);
    // The file and its name are on the disk.
    int Created();

    Recovery recovery() const { return recovery_; }
    // The file had been left open for update, and nothing was undone.
    void NoteLeftOpen() {
        if (recovery_ == Recovery::kNone)
            recovery_ = Recovery::kLeftOpen;
    }
    // A journal lay beside the file when it was opened, whether or not it
    // held anything to undo (and was not another file's).
    bool hadJournal() const { return hadJournal_; }
    bool readOnly() const { return readOnly_; }
    const std::string& path() const { return path_; }
    // The file's own name, every link resolved: its journal and copies
    // stand beside it.
    const std::string& resolvedPath() const { return resolved_; }
    // Gives the file and its journal the permission bits and group of
    // `info` (the owner may always read and write them).
    int TakePermissions(const FileInfo& info);

    // File. Write and Resize give kReadOnly on a read-only file.
    int Read(std::uint64_t pos, void* buf, std::size_t n) override;
    int Write(std::uint64_t pos, const void* buf, std::size_t n) override;
    int Size(std::uint64_t* size) override;
    int Resize(std::uint64_t size) override;
    int Sync() override;
    int Identity(FileId* id) override { return db_->Identity(id); }
    int Info(FileInfo* info) override { return db_->Info(info); }

    // A write outside a transaction that leaves the file whole even when it
    // is torn (an update flag): it does not disarm the journal (P6).
    int WriteSafely(std::uint64_t pos, const void* buf, std::size_t n);
    // Keeps an empty journal beside the file from now on (P6).
    int Arm();

    // Transactions; a nested Begin is a savepoint (P7).
    int depth() const { return static_cast<int>(savepoints_.size()) + (inTransaction_ ? 1 : 0); }
    // With `bulk`, the outermost Begin makes a bulk transaction (P12) of a
    // file of at most kBulkLimit bytes (a larger file gets a plain one);
    // else with `large` a large one, whose pages may go to the scratch file
    // (P13).
    int Begin(bool bulk = false, bool large = false);
    static constexpr std::uint64_t kBulkLimit = 1u << 20;
    bool bulk() const { return bulk_; }
    // Writes the running bulk transaction's changed pages into the file now
    // and drops them from memory (P12), all but `keep` bytes of those most
    // often changed; nothing outside a bulk transaction.
    int Spill(std::size_t keep);
    // The outermost Commit writes the transaction (P2). When it fails the
    // transaction is undone: on the disk too when *broken stays false; when
    // *broken is set the disk's state is not known (the journal is still
    // hot, so the next open undoes it) and nothing more may be written.
    int Commit(bool* broken);
    // Undoes the innermost transaction or savepoint. 0, or the error by
    // which a bulk transaction's pages written already could not be put
    // back (its journal then stays hot: the next open undoes it).
    int Rollback();
    // The most changed pages a large transaction keeps in memory (P13).
    static constexpr std::size_t kDefaultMemoryPages = 2048;
    void SetMemoryPages(std::size_t pages) { memoryPages_ = pages < 1 ? 1 : pages; }
    // Removes the journal (unless it is hot) and closes the file.
    void Close();

    // About the memory the running transaction's changed pages take, with
    // what their commit will take besides (the old bytes of those below the
    // old length).
    std::size_t transactionBytes() const {
        return pages_.size() * (sizeof(Page) + 32) + oldPages_ * kPageSize;
    }

  private:
    // A page as the transaction has it. Its bytes before the transaction are
    // still those of the file (P1): the commit reads them for the journal.
    struct Page {
        std::array<std::uint8_t, kPageSize> bytes;
        std::uint32_t epoch = 0;   // the spill epoch of its last change (bulk)
        std::uint32_t epochs = 0;  // the epochs in which it changed
        bool written = true;       // written since it last went to the scratch file (P13)
    };
    struct Savepoint {
        std::uint64_t size = 0;
        // The page as it was at the savepoint; empty: not changed in the transaction yet.
        std::unordered_map<std::uint64_t, std::optional<std::array<std::uint8_t, kPageSize>>>
            before;
    };

    Pager(FileSystem& fs, std::string path, std::unique_ptr<File> db, bool readOnly);
    // Finds the file's own name and its journal's (P10).
    int Locate();
    int Recover(bool writable);
    // Opens a new journal (P10).
    int MakeJournal(std::unique_ptr<File>* out);
    // Gives a file made beside this one its permission bits and group (P10).
    int GivePermissions(File& beside);
    // Keeps `journal`, which undoes nothing, as the armed journal (P6).
    int KeepArmed(std::unique_ptr<File> journal);
    int Disarm();
    // The page in memory, read from the file first unless it is to be
    // written `whole`.
    Page* PageFor(std::uint64_t index, bool whole, int* rc);
    // With `bulk`, the journal of a bulk transaction as it begins (P12).
    int WriteJournal(bool bulk);
    int WritePages();
    int PlayBack();
    int WriteRuns(bool handOut);
    // What the file on the disk holds of what reads see: all of it outside
    // a transaction, what it had before one, or what a bulk one wrote.
    std::uint64_t OnDisk() const { return bulk_ ? dbSize_ : inTransaction_ ? origSize_ : size_; }
    // The bytes of page `index` below the old length (0 for a page beyond it).
    std::size_t OldBytes(std::uint64_t index) const {
        const std::uint64_t off = index * kPageSize;
        return off < origSize_
                   ? static_cast<std::size_t>(std::min<std::uint64_t>(kPageSize, origSize_ - off))
                   : 0;
    }
    void EndTransaction();
    // P13: the slot of a page in the scratch file, or -1.
    long SlotOf(std::uint64_t index) const {
        return index < scratchSlots_.size() && scratchSlots_[index] != 0
                   ? static_cast<long>(scratchSlots_[index]) - 1
                   : -1;
    }
    void ToScratch();
    // A changed page's bytes as the transaction has them, from memory or
    // the scratch file (P13).
    int PageBytes(std::uint64_t index, std::uint8_t* out);

    FileSystem& fs_;
    std::string path_;
    std::string resolved_;
    std::string journalPath_;
    std::unique_ptr<File> db_;
    std::unique_ptr<File> journal_;  // open while armed or after a commit made it
    bool readOnly_;
    bool checked_ = false;  // opened as checked (P8)
    bool armed_ = false;
    bool journalHot_ = false;  // the journal on the disk may be hot
    bool hadJournal_ = false;
    Recovery recovery_ = Recovery::kNone;
    bool inTransaction_ = false;
    bool bulk_ = false;           // the transaction is a bulk one (P12)
    bool spilled_ = false;        // and has written pages into the file
    std::uint64_t dbSize_ = 0;    // the file's length on the disk in a bulk transaction
    std::uint32_t epoch_ = 0;     // spills so far
    std::uint64_t size_ = 0;      // the file's length as reads see it
    std::uint64_t origSize_ = 0;  // its length on the disk when the transaction began
    // The changed pages (or the undone ones, read-only). Their memory is
    // kept for the next ones when they go, so that a long transaction's
    // pages, coming and going, do not scatter the heap.
    std::unordered_map<std::uint64_t, Page, std::hash<std::uint64_t>, std::equal_to<std::uint64_t>,
                       Reusing<std::pair<const std::uint64_t, Page>>>
        pages_;
    std::size_t oldPages_ = 0;  // of them, those below the old length
    std::vector<Savepoint> savepoints_;
    std::uint32_t nonce_ = 0;
    // P13. For each page of the file, its slot in the scratch file + 1 (0:
    // not there); a slot holds the page as the transaction has it.
    std::size_t memoryPages_ = kDefaultMemoryPages;
    std::unique_ptr<File> scratch_;
    bool noScratch_ = false;
    bool large_ = false;  // the running transaction is a large one
    std::vector<std::uint32_t> scratchSlots_;
    std::uint32_t slots_ = 0;
    // At commit: whether and where the scratch file keeps, after the slots,
    // the old bytes read from the file for the journal, for PlayBack.
    bool oldInScratch_ = false;
    std::uint64_t keptOld_ = 0;
    // Taken at commit before anything is written: the changed pages in order,
    // and buffers for runs of them and of the journal.
    static constexpr std::size_t kRunBytes = 1u << 20;
    std::vector<std::uint64_t> sorted_;
    std::vector<std::uint8_t> run_;
    std::vector<std::uint8_t> journalRun_;
    // The old bytes of the changed pages below the old length, in page
    // order, read for the journal and kept until the commit has ended, for
    // putting them back when it fails half way (in the scratch file instead
    // when there is one, P13).
    std::vector<std::uint8_t> originals_;
};

// The journal's checksum: 64 bits over `n` bytes, seeded.
std::uint64_t JournalChecksum(std::uint64_t seed, const void* data, std::size_t n);

}  // namespace tabrixdb
