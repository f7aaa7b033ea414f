/*
 * Provides file systems for tests: one that keeps files in memory, one that wraps another and
 * fails on demand, and one that models what a loss of power leaves behind. Each hands out File
 * objects that share state with their file system through shared pointers, so open files go on
 * working after a rename or removal. Locks are counted on the file, taken on open and dropped by
 * the File's destructor. The power loss model sends its changing operations through one numbered
 * Step, so a test can fail any chosen one and then ask for a possible state of the disk. A helper
 * also stretches a host file close to the size limit.
 */
#include "tabrixdb/testing/file_systems.h"

#include <algorithm>
#include <cstring>

namespace tabrixdb {

// ---- memory ----

namespace {

// How an open takes part in the locking rules: exclusive and shared locks
// as on the disk; journals take none.
enum class LockKind { kExclusive, kShared, kNone };

// The switch names every mode and has no default, so a compiler can warn when a mode is added. A
// new file beside another takes no lock, just like the journals.
LockKind LockOf(OpenMode mode) {
    switch (mode) {
        case OpenMode::kReadWrite:
        case OpenMode::kCreate:
            return LockKind::kExclusive;
        case OpenMode::kReadShared:
            return LockKind::kShared;
        case OpenMode::kNewBeside:
        case OpenMode::kJournal:
        case OpenMode::kReadJournal:
            break;
    }
    return LockKind::kNone;
}

// Stated as the two exceptions: a mode added later counts as writable unless it is listed here.
bool Writable(OpenMode mode) {
    return mode != OpenMode::kReadShared && mode != OpenMode::kReadJournal;
}

// Counts open files, with the rule that there is either one exclusive holder or any number of
// shared ones. After two shared opens, an exclusive one is refused until both have been dropped.
struct Locks {
    int exclusive = 0;
    int shared = 0;
    // Takes the lock of `kind`; false when another open holds a conflicting one.
    bool Take(LockKind kind) {
        // An exclusive lock conflicts with both kinds, a shared one just with an exclusive. kNone
        // matches no test, so it succeeds and changes nothing.
        if (kind == LockKind::kExclusive && (exclusive > 0 || shared > 0))
            return false;
        if (kind == LockKind::kShared && exclusive > 0)
            return false;
        if (kind == LockKind::kExclusive)
            ++exclusive;
        if (kind == LockKind::kShared)
            ++shared;
        return true;
    }
    // Call it once for each successful Take with the same kind. Nothing stops the counts from
    // going below zero.
    void Drop(LockKind kind) {
        if (kind == LockKind::kExclusive)
            --exclusive;
        if (kind == LockKind::kShared)
            --shared;
    }
};

}  // namespace

// The bytes of a file in blocks, only those written: the rest read as zeros.
struct MemoryFileSystem::Shared {
    // A file stretched to gigabytes by one write at its end costs a single block of memory.
    static constexpr std::uint64_t kBlock = 64 * 1024;
    std::map<std::uint64_t, std::vector<std::uint8_t>> blocks;  // by block number
    std::uint64_t size = 0;
    // Kept with the contents, not with the name, so the locks follow the file through a rename.
    Locks locks;
    std::uint64_t inode = 0;

    // Splits the range at block borders: 10 bytes from position 65530 are 6 from block 0 and 4
    // from block 1. The size is not looked at, so callers have to keep within it.
    void Read(std::uint64_t pos, std::uint8_t* out, std::size_t n) const {
        while (n > 0) {
            const std::uint64_t at = pos % kBlock;
            const std::size_t part =
                static_cast<std::size_t>(std::min<std::uint64_t>(n, kBlock - at));
            const auto it = blocks.find(pos / kBlock);
            if (it == blocks.end())
                std::memset(out, 0, part);
            else
                std::memcpy(out, it->second.data() + at, part);
            pos += part;
            out += part;
            n -= part;
        }
    }
    // The size grows to the end of the write first, and the space skipped over gets no blocks.
    void Write(std::uint64_t pos, const std::uint8_t* in, std::size_t n) {
        size = std::max(size, pos + n);
        while (n > 0) {
            const std::uint64_t at = pos % kBlock;
            const std::size_t part =
                static_cast<std::size_t>(std::min<std::uint64_t>(n, kBlock - at));
            std::vector<std::uint8_t>& block = blocks[pos / kBlock];
            // Gives a new block its full length in zeros; an existing block already has it and is
            // unchanged. Read and Resize rely on blocks being of full length.
            block.resize(kBlock);
            std::memcpy(block.data() + at, in, part);
            pos += part;
            in += part;
            n -= part;
        }
    }
    void Resize(std::uint64_t length) {
        // Shrinking to 100000 bytes: the first block to go is (100000 + 65535) / 65536 = 2, and
        // block 1 is zeroed from byte 34464 on. At exactly 65536, block 1 and later go and there
        // is no part block to zero. Growing touches no blocks.
        if (length < size) {
            // What lies beyond the new end reads as zeros when the file grows again.
            blocks.erase(blocks.lower_bound((length + kBlock - 1) / kBlock), blocks.end());
            if (length % kBlock != 0) {
                if (auto it = blocks.find(length / kBlock); it != blocks.end())
                    std::fill(it->second.begin() + static_cast<std::ptrdiff_t>(length % kBlock),
                              it->second.end(), 0);
            }
        }
        size = length;
    }
};

namespace {

// An open file of the memory file system. It shares ownership of the contents, so they outlive the
// removal of the name, and it owns one lock, which its destructor gives back.
class MemoryFile : public File {
  public:
    MemoryFile(std::shared_ptr<MemoryFileSystem::Shared> s, LockKind lock, bool writable)
        : s_(std::move(s)), lock_(lock), writable_(writable) {}
    ~MemoryFile() override { s_->locks.Drop(lock_); }
    int Read(std::uint64_t pos, void* buf, std::size_t n) override {
        // Written so that no sum can overflow: once pos is within the size, the subtraction cannot
        // wrap. With 10 bytes, reading 3 at 8 fails as a whole, while reading 0 at 10 succeeds.
        if (pos > s_->size || n > s_->size - pos)
            return kReadFailed;
        s_->Read(pos, static_cast<std::uint8_t*>(buf), n);
        return 0;
    }
    int Write(std::uint64_t pos, const void* buf, std::size_t n) override {
        if (!writable_)
            return kWriteFailed;
        s_->Write(pos, static_cast<const std::uint8_t*>(buf), n);
        return 0;
    }
    int Size(std::uint64_t* size) override {
        *size = s_->size;
        return 0;
    }
    int Resize(std::uint64_t size) override {
        if (!writable_)
            return kWriteFailed;
        s_->Resize(size);
        return 0;
    }
    int Sync() override { return 0; }
    // The first number tells the file systems apart: 1 here, 2 for files of the power loss model.
    // Equal inode numbers from the two thus do not look like one file.
    int Identity(FileId* id) override {
        *id = FileId{1, s_->inode};
        return 0;
    }

  private:
    std::shared_ptr<MemoryFileSystem::Shared> s_;
    LockKind lock_;
    bool writable_;
};

bool Creates(OpenMode mode) {
    return mode == OpenMode::kCreate || mode == OpenMode::kNewBeside;
}

}  // namespace

// Creating refuses an existing name before any lock is looked at, so kFileExists wins over
// kFileLocked. Other modes refuse a name that is not there.
int MemoryFileSystem::Open(const std::string& path, OpenMode mode, std::unique_ptr<File>* out) {
    auto it = files_.find(path);
    const bool creates = Creates(mode);
    if (creates && it != files_.end())
        return kFileExists;
    if (it == files_.end()) {
        if (!creates)
            return kFileNotOpened;
        auto fresh = std::make_shared<Shared>();
        fresh->inode = nextInode_++;
        it = files_.emplace(path, std::move(fresh)).first;
    }
    Shared& s = *it->second;
    const LockKind lock = LockOf(mode);
    // Cannot fail for a file just made, as nobody holds a lock on it. A refused open therefore
    // adds no entry to the map.
    if (!s.locks.Take(lock))
        return kFileLocked;
    *out = std::make_unique<MemoryFile>(it->second, lock, Writable(mode));
    return 0;
}

int MemoryFileSystem::InfoOf(const std::string& path, FileInfo* info) {
    auto it = files_.find(path);
    if (it == files_.end())
        return kFileNotOpened;
    *info = FileInfo{};
    info->id = FileId{1, it->second->inode};
    return 0;
}

// Returns a full copy with unwritten blocks as zeros, so a sparse file takes its whole size in
// memory here. A missing file and an empty one look alike.
std::vector<std::uint8_t> MemoryFileSystem::Bytes(const std::string& path) const {
    auto it = files_.find(path);
    if (it == files_.end())
        return {};
    std::vector<std::uint8_t> bytes(it->second->size);
    it->second->Read(0, bytes.data(), bytes.size());
    return bytes;
}

// Replaces the contents in place and keeps inode and locks, so files that are already open see the
// new bytes. No lock is asked for.
void MemoryFileSystem::SetBytes(const std::string& path, std::vector<std::uint8_t> bytes) {
    auto& slot = files_[path];
    if (!slot) {
        slot = std::make_shared<Shared>();
        slot->inode = nextInode_++;
    }
    slot->blocks.clear();
    slot->size = 0;
    slot->Write(0, bytes.data(), bytes.size());
}

// Takes away the name only; files still open keep their contents, and a new file of this name gets
// a new inode.
int MemoryFileSystem::Remove(const std::string& path) {
    return files_.erase(path) == 1 ? 0 : kFileNotOpened;
}

int MemoryFileSystem::Rename(const std::string& from, const std::string& to) {
    auto it = files_.find(from);
    if (it == files_.end())
        return kFileNotOpened;
    // Holds on to the contents before the entry is erased, which also makes a rename to the same
    // name work. A file at the target is replaced, whatever locks it has.
    auto node = it->second;
    files_.erase(it);
    files_[to] = std::move(node);
    return 0;
}

// Leaves `room` bytes free below the size limit, so that a test can reach the limit with few
// writes. The space in between becomes one free record. The host must be closed, since its header
// is changed behind the back of any open Host.
int FillUpCatalogueFile(FileSystem& fs, const std::string& path, std::uint32_t room) {
    std::unique_ptr<File> file;
    if (int rc = fs.Open(path, OpenMode::kReadWrite, &file))
        return rc;
    auto u32 = [](const std::uint8_t* b) {
        // The top byte is shifted as an unsigned value, because 128 or more shifted by 24 does not
        // fit a signed int. The bytes 00 08 00 00 give 2048.
        return static_cast<std::uint32_t>(b[0] | b[1] << 8 | b[2] << 16) |
               static_cast<std::uint32_t>(b[3]) << 24;
    };
    auto put32 = [](std::uint8_t* b, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    // Host header: bytes 0-3 the physical end, 8-11 the logical end, 56 the
    // update flag, 92-93 the superfile role (1: host).
    std::uint8_t head[128];
    if (int rc = file->Read(0, head, sizeof head))
        return rc;
    const std::uint32_t logicalEnd = u32(head + 8);
    // An offset of the last byte, like the ends in the header: the file will be newEnd + 1 bytes
    // long, which is the limit less `room`.
    const std::uint64_t newEnd = kLargestFileBytes - 1 - room;
    // The 18 bytes of the record header take logicalEnd + 1 to logicalEnd + 18, and at least one
    // byte has to follow them. The ull suffix keeps the sum from wrapping in 32 bits.
    if (head[92] != 1 || head[93] != 0 || head[56] != 0 || logicalEnd + 19ull > newEnd)
        return kFileCorrupt;
    // A free record of the host's (18-byte header: mark 0xFDFD, total
    // length, data length 0, owner 0, link 0) from logical end + 1 on.
    std::uint8_t record[18] = {0xFD, 0xFD};
    // From logicalEnd + 1 to newEnd inclusive: with ends of 4095 and 10000, the record starts at
    // 4096 and is 5905 bytes long.
    put32(record + 2, static_cast<std::uint32_t>(newEnd - logicalEnd));
    if (int rc = file->Write(logicalEnd + 1ull, record, sizeof record))
        return rc;
    put32(head + 0, static_cast<std::uint32_t>(newEnd));
    put32(head + 8, static_cast<std::uint32_t>(newEnd));
    if (int rc = file->Write(0, head, sizeof head))
        return rc;
    // The file's last byte, written, makes it that long: on the disk the
    // space between stays a hole (Resize would reserve it).
    const std::uint8_t zero = 0;
    return file->Write(newEnd, &zero, 1);
}

// ---- failures on demand ----

namespace {

// Passes calls on to a real file unless the plan says to fail. The plan is shared by all files of
// the file system, so its counts run across them in the order of the calls.
class FaultyFile : public File {
  public:
    FaultyFile(std::unique_ptr<File> base, std::shared_ptr<FaultPlan> plan)
        : base_(std::move(base)), plan_(std::move(plan)) {}
    int Read(std::uint64_t pos, void* buf, std::size_t n) override {
        // The counters work alike: 0 fails, a positive number counts down, a negative one lets
        // everything through. With 2, two calls succeed and the third and later ones fail, because
        // the counter stays at 0.
        if (plan_->readsBeforeFailure == 0)
            return kReadFailed;
        if (plan_->readsBeforeFailure > 0)
            --plan_->readsBeforeFailure;
        return base_->Read(pos, buf, n);
    }
    int Write(std::uint64_t pos, const void* buf, std::size_t n) override {
        if (plan_->writesBeforeFailure == 0) {
            // A short write leaves the first half in the file and still reports failure: of 5
            // bytes, 2 are written. The result of this partial write does not matter.
            if (plan_->shortWrite && n > 1)
                base_->Write(pos, buf, n / 2);
            return kWriteFailed;
        }
        if (plan_->writesBeforeFailure > 0)
            --plan_->writesBeforeFailure;
        // Counts the writes passed on in full, whether or not the file below then accepts them. A
        // short write is not counted.
        ++plan_->writesDone;
        return base_->Write(pos, buf, n);
    }
    int Size(std::uint64_t* size) override { return base_->Size(size); }
    int Resize(std::uint64_t size) override {
        // With diskFull, resizing fails from the moment the writes are used up, even if its own
        // counter would still allow it.
        if (plan_->resizesBeforeFailure == 0 ||
            (plan_->diskFull && plan_->writesBeforeFailure == 0))
            return kWriteFailed;
        if (plan_->resizesBeforeFailure > 0)
            --plan_->resizesBeforeFailure;
        return base_->Resize(size);
    }
    int Sync() override { return plan_->failSync ? kWriteFailed : base_->Sync(); }
    int Identity(FileId* id) override { return base_->Identity(id); }
    int Info(FileInfo* info) override { return base_->Info(info); }
    int SetPermissions(std::uint32_t mode, std::int64_t group) override {
        return base_->SetPermissions(mode, group);
    }

  private:
    std::unique_ptr<File> base_;
    std::shared_ptr<FaultPlan> plan_;
};

}  // namespace

// A scratch file is written to by nature, so denyWrite refuses it without looking at a mode.
int FaultyFileSystem::OpenScratch(const std::string& near, std::unique_ptr<File>* out) {
    if (plan_->denyWrite)
        return kNoPermission;
    std::unique_ptr<File> base;
    if (int rc = base_.OpenScratch(near, &base))
        return rc;
    *out = std::make_unique<FaultyFile>(std::move(base), plan_);
    return 0;
}

// denyWrite leaves the two modes for reading usable, as in a folder without write permission.
int FaultyFileSystem::Open(const std::string& path, OpenMode mode, std::unique_ptr<File>* out) {
    if (plan_->denyWrite && Writable(mode))
        return kNoPermission;
    std::unique_ptr<File> base;
    int rc = base_.Open(path, mode, &base);
    if (rc != 0)
        return rc;
    *out = std::make_unique<FaultyFile>(std::move(base), plan_);
    return 0;
}

// ---- loss of power ----

// One file of a PowerLossFileSystem: its bytes now, its bytes as last synced,
// and the operations since, which a loss of power may keep or lose.
struct PowerLossFileSystem::Node {
    // One change since the last sync: either a write of `bytes` at `pos`, or a resize to `pos`
    // with `bytes` empty.
    struct Op {
        bool resize = false;
        std::uint64_t pos = 0;  // write position, or the new size
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> current;
    std::vector<std::uint8_t> durable;
    std::vector<Op> pending;
    Locks locks;
    std::uint64_t inode = 0;

    // Serves both the live contents and the replay in AfterPowerLoss, where earlier operations may
    // be missing. A write beyond the end therefore has to make room itself: 10 bytes at 100 in a
    // file of 50 give 110, with zeros from 50 to 99.
    static void Apply(std::vector<std::uint8_t>* b, const Op& op) {
        if (op.resize) {
            b->resize(op.pos);
            return;
        }
        if (op.pos + op.bytes.size() > b->size())
            b->resize(op.pos + op.bytes.size());
        std::copy(op.bytes.begin(), op.bytes.end(), b->begin() + static_cast<long>(op.pos));
    }
};

namespace {

// An open file of the power loss model. Changes go to the current bytes and are also queued as
// pending until Sync. The file system is held by a plain pointer and has to outlive its open
// files.
class PowerLossFile : public File {
  public:
    PowerLossFile(PowerLossFileSystem* fs, std::shared_ptr<PowerLossFileSystem::Node> node,
                  LockKind lock, bool writable)
        : fs_(fs), n_(std::move(node)), lock_(lock), writable_(writable) {}
    ~PowerLossFile() override { n_->locks.Drop(lock_); }

    // Does not count as a step, so reading still works after the power has been lost.
    int Read(std::uint64_t pos, void* buf, std::size_t n) override {
        const auto& b = n_->current;
        if (pos > b.size() || n > b.size() - pos)
            return kReadFailed;
        if (n > 0)
            std::memcpy(buf, b.data() + pos, n);
        return 0;
    }
    int Write(std::uint64_t pos, const void* buf, std::size_t n) override {
        if (!writable_)
            return kWriteFailed;
        bool torn = false;
        // Asked before anything changes. The second argument says whether the write would lengthen
        // the file, since a full disk still accepts writes inside it.
        const int rc = fs_->Step(&torn, pos + n > n_->current.size());
        PowerLossFileSystem::Node::Op op;
        op.pos = pos;
        const auto* p = static_cast<const std::uint8_t*>(buf);
        if (torn) {
            // A torn write applies a part and returns the error all the same. The part is queued
            // like any other write, so AfterPowerLoss may keep or lose it.
            op.bytes.assign(p, p + fs_->TornLength(static_cast<std::uint32_t>(n)));
        } else if (rc == 0) {
            op.bytes.assign(p, p + n);
        } else {
            return rc;
        }
        PowerLossFileSystem::Node::Apply(&n_->current, op);
        n_->pending.push_back(std::move(op));
        return rc;
    }
    int Size(std::uint64_t* size) override {
        *size = n_->current.size();
        return 0;
    }
    int Resize(std::uint64_t size) override {
        if (!writable_)
            return kWriteFailed;
        bool torn = false;
        const int rc = fs_->Step(&torn, size > n_->current.size());
        // A resize is all or nothing: a torn one is dropped whole.
        if (rc != 0)
            return rc;
        PowerLossFileSystem::Node::Op op;
        op.resize = true;
        op.pos = size;
        PowerLossFileSystem::Node::Apply(&n_->current, op);
        n_->pending.push_back(std::move(op));
        return 0;
    }
    int Sync() override {
        bool torn = false;
        const int rc = fs_->Step(&torn, false);
        // A failed sync makes nothing durable and leaves the queue as it was, so each pending
        // change can still go either way.
        if (rc != 0)
            return rc;
        n_->durable = n_->current;
        n_->pending.clear();
        return 0;
    }
    int Identity(FileId* id) override {
        *id = FileId{2, n_->inode};
        return 0;
    }
    // Permissions keep their defaults; the link count is worked out from the names at the time of
    // the call.
    int Info(FileInfo* info) override {
        *info = FileInfo{};
        info->id = FileId{2, n_->inode};
        info->links = fs_->LinksOf(n_.get());
        return 0;
    }

  private:
    PowerLossFileSystem* fs_;
    std::shared_ptr<PowerLossFileSystem::Node> n_;
    LockKind lock_;
    bool writable_;
};

}  // namespace

// Starts from a disk on which everything is synced. Names with the same inode become hard links to
// one file, whose bytes come from the first of them in name order. Symbolic links and the failure
// state are left alone.
void PowerLossFileSystem::SetFiles(const std::map<std::string, std::vector<std::uint8_t>>& files,
                                   const std::map<std::string, std::uint64_t>& inodes) {
    names_.clear();
    pendingNames_.clear();
    std::map<std::uint64_t, std::shared_ptr<Node>> byInode;
    for (const auto& [name, bytes] : files) {
        auto it = inodes.find(name);
        if (it != inodes.end() && byInode.count(it->second) != 0) {
            names_[name] = byInode[it->second];  // another name of that file
            continue;
        }
        auto n = std::make_shared<Node>();
        n->current = bytes;
        n->durable = bytes;
        n->inode = it != inodes.end() ? it->second : nextInode_++;
        byInode[n->inode] = n;
        names_[name] = n;
    }
    durableNames_ = names_;
}

// The point counts from now: after 12 steps, a point of 3 makes step 15 fail, the fourth from
// here. A negative point cancels the plan and frees a full disk, but does not undo a freeze.
void PowerLossFileSystem::FailAt(long point, Failure failure) {
    if (point < 0)
        full_ = false;
    failAt_ = point < 0 ? -1 : points_ + point;
    failure_ = failure;
}

bool PowerLossFileSystem::Coin() {
    return (rng_() & 1) != 0;
}

// The result is 0 to n - 1, so a torn write is never complete. The special case for n <= 1 also
// keeps the remainder from dividing by zero.
std::uint32_t PowerLossFileSystem::TornLength(std::uint32_t n) {
    // The write stops anywhere: whole sectors before the cut are kept, and
    // the sector it falls in only up to the cut.
    return n <= 1 ? 0 : static_cast<std::uint32_t>(rng_() % n);
}

// Gives the next operation its number and decides its fate: 0 to go on, or a failure. `torn` is
// set just for the operation during which the power goes; for the caller that means part of it may
// have reached the file.
int PowerLossFileSystem::Step(bool* torn, bool growth) {
    *torn = false;
    // After a loss of power no further change gets through, and such calls no longer use up
    // numbers.
    if (frozen_)
        return kWriteFailed;
    const long point = points_++;
    if (point == failAt_) {
        switch (failure_) {
            case Failure::kPowerLoss:
                *torn = true;
                Freeze();
                return kWriteFailed;
            case Failure::kIoError:
                return kWriteFailed;
            case Failure::kDiskFull:
                // Stays set for later steps. This step is not failed as such: it leaves the switch
                // and is refused below only if it needs more space.
                full_ = true;
                break;
            case Failure::kNone:
                break;
        }
    }
    if (full_ && growth)
        return kWriteFailed;
    return 0;
}

void PowerLossFileSystem::Freeze() {
    frozen_ = true;
}

std::map<std::string, std::vector<std::uint8_t>> PowerLossFileSystem::Current() const {
    std::map<std::string, std::vector<std::uint8_t>> out;
    for (const auto& [name, n] : names_) out[name] = n->current;
    return out;
}

// Builds one possible disk after the loss: the synced state plus a random choice of the pending
// changes, kept in their order. Names and contents are drawn separately, so a name may survive
// without its bytes. The model itself is unchanged apart from its random numbers, so repeated
// calls give different outcomes.
std::map<std::string, std::vector<std::uint8_t>> PowerLossFileSystem::AfterPowerLoss(
    std::map<std::string, std::uint64_t>* inodes) {
    std::map<std::string, std::shared_ptr<Node>> names = durableNames_;
    for (const NameOp& op : pendingNames_) {
        if (!Coin())
            continue;
        if (!op.from.empty()) {
            auto it = names.find(op.from);
            // If the creation of "a-new" was lost, its rename to "a" has nothing to move and is
            // skipped too, so an older "a" stays. The node is compared because another file may
            // have the name by now.
            if (it == names.end() || it->second != op.node)
                continue;  // an earlier change it depends on was lost
            names.erase(it);
        }
        if (!op.to.empty())
            names[op.to] = op.node;
    }
    std::map<std::string, std::vector<std::uint8_t>> out;
    // Drawn once for each file, not each name: two hard links must show the same bytes.
    std::map<const Node*, std::vector<std::uint8_t>> contents;
    for (const auto& [name, n] : names) {
        auto it = contents.find(n.get());
        if (it == contents.end()) {
            std::vector<std::uint8_t> b = n->durable;
            for (const Node::Op& op : n->pending)
                if (Coin())
                    Node::Apply(&b, op);
            it = contents.emplace(n.get(), std::move(b)).first;
        }
        out[name] = it->second;
        if (inodes != nullptr)
            (*inodes)[name] = n->inode;
    }
    return out;
}

// Replaces the longest linked leading part and starts over, so links to links work. With "/l"
// pointing to "/data", "/l/x" becomes "/data/x". A target is put in as it stands, not taken
// relative to the link's folder. Eight rounds end a circle of links, and the path reached by then
// is returned.
std::string PowerLossFileSystem::Resolve(const std::string& path) const {
    std::string p = path;
    for (int depth = 0; depth < 8; ++depth) {
        // The longest leading part of the path that is a link.
        std::string best;
        for (const auto& [name, target] : symlinks_) {
            // The match has to end at a slash or at the end of the path: a link "/a/b" applies to
            // "/a/b/c" but not to "/a/bc".
            if (name.size() > best.size() && p.compare(0, name.size(), name) == 0 &&
                (p.size() == name.size() || p[name.size()] == '/'))
                best = name;
        }
        if (best.empty())
            return p;
        p = symlinks_.at(best) + p.substr(best.size());
    }
    return p;
}

namespace {

std::string FolderPart(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Keeps the slash, so that FolderPart and LastPart joined give the path again: "/a/x" splits into
// "/a" and "/x", and a bare "x" into an empty folder and "x".
std::string LastPart(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash);
}

}  // namespace

// Follows links in the folders but not in the last part. Removing, renaming and creating act on
// the link itself and so need this form, where Resolve would lead to its target.
std::string PowerLossFileSystem::Named(const std::string& path) const {
    return Resolve(FolderPart(path)) + LastPart(path);
}

// A symbolic link counts as existing even if its target does not.
bool PowerLossFileSystem::Exists(const std::string& path) {
    const std::string named = Named(path);
    return names_.count(named) != 0 || symlinks_.count(named) != 0;
}

// The new name is durable at once and takes no step, as it is meant for setting up a test. The
// existing name has to be there, or at() throws.
void PowerLossFileSystem::Link(const std::string& existing, const std::string& name) {
    auto node = names_.at(Resolve(existing));
    names_[name] = node;
    durableNames_[name] = node;
}

void PowerLossFileSystem::Symlink(const std::string& target, const std::string& name) {
    symlinks_[name] = target;
}

// Counts the current names, not the synced ones. A file that is open but has lost its last name
// gives 0.
std::uint32_t PowerLossFileSystem::LinksOf(const Node* node) const {
    std::uint32_t n = 0;
    for (const auto& [name, other] : names_)
        if (other.get() == node)
            ++n;
    return n;
}

std::string PowerLossFileSystem::Canonical(const std::string& path) {
    return Resolve(path);
}

int PowerLossFileSystem::InfoOf(const std::string& path, FileInfo* info) {
    auto it = names_.find(Resolve(path));
    if (it == names_.end())
        return kFileNotOpened;
    *info = FileInfo{};
    info->id = FileId{2, it->second->inode};
    info->links = LinksOf(it->second.get());
    return 0;
}

// Existing files take a lock and no step; making a file is a step that can fail. All refusals come
// before the maps change.
int PowerLossFileSystem::Open(const std::string& path, OpenMode mode, std::unique_ptr<File>* out) {
    // The folders resolved; the name itself is followed only where the disk
    // would follow it.
    const std::string named = Named(path);
    const bool link = symlinks_.count(named) != 0;
    const bool creates = mode == OpenMode::kCreate || mode == OpenMode::kNewBeside;
    // Refused even when the link leads nowhere, so creating never goes through a link.
    if (link && creates)
        return kFileExists;
    if (link && (mode == OpenMode::kJournal || mode == OpenMode::kReadJournal))
        return kUnsafeName;
    const std::string at = link ? Resolve(named) : named;
    auto it = names_.find(at);
    if (creates && it != names_.end())
        return kFileExists;
    if (it == names_.end() && !creates)
        return kFileNotOpened;
    const LockKind lock = LockOf(mode);
    if (it != names_.end() && !it->second->locks.Take(lock))
        return kFileLocked;
    if (it == names_.end()) {
        bool torn = false;
        // A new file counts as growth and is refused on a full disk. Nothing has been entered yet,
        // so a failure leaves no trace.
        if (int rc = Step(&torn, true))
            return rc;
        auto n = std::make_shared<Node>();
        n->inode = nextInode_++;
        n->locks.Take(lock);
        it = names_.emplace(at, n).first;
        // The name is pending until SyncDirectory. Syncing the file makes its bytes durable but
        // not its name, so a loss of power can still take the whole file.
        pendingNames_.push_back(NameOp{"", at, n});
    }
    *out = std::make_unique<PowerLossFile>(this, it->second, lock, Writable(mode));
    return 0;
}

int PowerLossFileSystem::Remove(const std::string& path) {
    const std::string named = Named(path);
    // A symbolic link goes at once, without a step or a pending entry, and its target stays.
    if (symlinks_.erase(named) != 0)
        return 0;
    auto it = names_.find(named);
    if (it == names_.end())
        return kFileNotOpened;
    bool torn = false;
    if (int rc = Step(&torn, false))
        return rc;
    // The entry keeps the node alive after its name is gone, since a loss of power may bring the
    // file back.
    pendingNames_.push_back(NameOp{named, "", it->second});
    names_.erase(it);
    return 0;
}

int PowerLossFileSystem::Rename(const std::string& from, const std::string& to) {
    const std::string source = Named(from);
    const std::string target = Named(to);
    auto it = names_.find(source);
    if (it == names_.end())
        return kFileNotOpened;
    bool torn = false;
    if (int rc = Step(&torn, false))
        return rc;
    symlinks_.erase(target);  // a link there is replaced, not followed
    auto n = it->second;
    names_.erase(it);
    names_[target] = n;
    // Both names are in one entry, so a loss of power keeps the rename whole or drops it whole.
    // The file is not left under both names or under neither.
    pendingNames_.push_back(NameOp{source, target, n});
    return 0;
}

// The path is ignored: name changes in all folders become durable together. The contents of the
// files are not touched and still need their own Sync.
int PowerLossFileSystem::SyncDirectory(const std::string&) {
    bool torn = false;
    if (int rc = Step(&torn, false))
        return rc;
    durableNames_ = names_;
    pendingNames_.clear();
    return 0;
}

}  // namespace tabrixdb
