// File access. Everything the handler reads or writes goes through `File`,
// and files are opened through a `FileSystem`, so that tests can replace the
// disk with memory, with a file that fails on demand, or with a disk that
// loses its power.
//
// Every call returns 0 or a handler error number (errors.h): kReadFailed for a
// failed or short read, kWriteFailed for a failed or short write, extension or
// sync. errno is turned into error numbers in one place, file.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tabrixdb/errors.h"

namespace tabrixdb {

// Which file on which disk: equal for every name and every open of one file.
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileId&) const = default;
};

class File {
  public:
    virtual ~File() = default;
    // Reads exactly n bytes at pos; a read that ends early is kReadFailed.
    virtual int Read(std::uint64_t pos, void* buf, std::size_t n) = 0;
    // Writes exactly n bytes at pos (write-through to the operating system).
    virtual int Write(std::uint64_t pos, const void* buf, std::size_t n) = 0;
    virtual int Size(std::uint64_t* size) = 0;
    // Sets the file's length. Growing reserves the space, so that a full
    // disk shows here rather than in a later write.
    virtual int Resize(std::uint64_t size) = 0;
    // Hands everything written to the disk (fsync).
    virtual int Sync() = 0;
    // Starts writing the range's data to the disk (`wait` false), or waits
    // until it is written (true), without the file's metadata or the disk's
    // cache: it shortens the Sync that must still follow, so that a long
    // write can be waited for in parts. By default nothing.
    virtual int WriteOut(std::uint64_t pos, std::size_t n, bool wait) {
        (void)pos;
        (void)n;
        (void)wait;
        return 0;
    }
    virtual int Identity(FileId* id) = 0;
};

enum class OpenMode {
    kReadWrite,    // existing regular file, read and write, exclusive lock
    kCreate,       // new file (fails with kFileExists when it exists), exclusive lock
    kReadShared,   // existing regular file, read only, shared lock
    kJournal,      // a journal: opened or created empty, read and write, no lock
                   // (the lock on its catalogue covers it)
    kReadJournal,  // an existing journal, read only, no lock
};

class FileSystem {
  public:
    virtual ~FileSystem() = default;
    // Opens `path`. Errors: kFileNotOpened (missing, or its folder is),
    // kNoPermission (may not be read or written as asked, read-only disk),
    // kNotRegularFile (a folder, pipe, device ...; found without blocking),
    // kFileExists (kCreate on an existing name), kFileLocked (the file is
    // held by another open, in this or another process), kWriteFailed (no
    // space to create it).
    virtual int Open(const std::string& path, OpenMode mode, std::unique_ptr<File>* out) = 0;
    // A name that is equal for two paths of the same file (realpath).
    virtual std::string Canonical(const std::string& path) = 0;
    // Deletes a name. 0 or kFileNotOpened.
    virtual int Remove(const std::string& path) = 0;
    // Gives `from` the name `to`, replacing a file of that name.
    virtual int Rename(const std::string& from, const std::string& to) = 0;
    // Makes the names created, removed or renamed in the folder that holds
    // `path` survive a loss of power (fsync of the folder).
    virtual int SyncDirectory(const std::string& path) = 0;
    virtual bool Exists(const std::string& path) = 0;
};

// The real disk: pread/pwrite, posix_fallocate and ftruncate, fsync; open
// file description locks (F_OFD_SETLK), which also conflict between two opens
// in one process. Opens never block: a pipe is refused, not waited on.
FileSystem& PosixFileSystem();

// The file system in use; tests may replace it (nullptr restores the disk).
FileSystem& CurrentFileSystem();
void SetFileSystem(FileSystem* fs);

// Files held in memory, with the same locking rules as the disk.
class MemoryFileSystem : public FileSystem {
  public:
    int Open(const std::string& path, OpenMode mode, std::unique_ptr<File>* out) override;
    std::string Canonical(const std::string& path) override { return path; }
    int Remove(const std::string& path) override;
    int Rename(const std::string& from, const std::string& to) override;
    int SyncDirectory(const std::string&) override { return 0; }
    bool Exists(const std::string& path) override { return files_.count(path) != 0; }
    // The bytes of a file (empty when it does not exist).
    std::vector<std::uint8_t> Bytes(const std::string& path) const;
    void SetBytes(const std::string& path, std::vector<std::uint8_t> bytes);

    struct Shared;

  private:
    std::map<std::string, std::shared_ptr<Shared>> files_;
    std::uint64_t nextInode_ = 1;
};

// Failures on demand, for tests. Counters count calls on every file opened
// through a FaultyFileSystem; a negative value never fails.
struct FaultPlan {
    int writesBeforeFailure = -1;  // this many writes succeed, then writes fail
    bool shortWrite = false;       // the failing write writes half its bytes first
    bool diskFull = false;         // failing writes report a full disk
    int readsBeforeFailure = -1;
    int resizesBeforeFailure = -1;
    bool failSync = false;
    bool denyWrite = false;  // opens for writing fail with kNoPermission (a read-only disk)
    int writesDone = 0;
};

class FaultyFileSystem : public FileSystem {
  public:
    FaultyFileSystem(FileSystem& base, std::shared_ptr<FaultPlan> plan)
        : base_(base), plan_(std::move(plan)) {}
    int Open(const std::string& path, OpenMode mode, std::unique_ptr<File>* out) override;
    std::string Canonical(const std::string& path) override { return base_.Canonical(path); }
    int Remove(const std::string& path) override {
        return plan_->denyWrite ? kNoPermission : base_.Remove(path);
    }
    int Rename(const std::string& from, const std::string& to) override {
        return plan_->denyWrite ? kNoPermission : base_.Rename(from, to);
    }
    int SyncDirectory(const std::string& path) override { return base_.SyncDirectory(path); }
    bool Exists(const std::string& path) override { return base_.Exists(path); }

  private:
    FileSystem& base_;
    std::shared_ptr<FaultPlan> plan_;
};

// A disk in memory that can fail at a chosen point, for the kill-point
// tests. It numbers every operation that changes what the disk would hold
// after a loss of power: writes, resizes, syncs, and names created (an open
// that creates), removed or renamed, and folder syncs. One folder holds all
// names.
//
// Durability follows the rules programs may rely on and no more: a file's
// bytes are durable once the file is synced; a name once its folder is
// synced. AfterPowerLoss() gives the disk as it comes back: the synced state,
// each later operation of a file kept or lost at random (seeded; the ones
// kept applied in order), each later name change kept or lost at random.
class PowerLossFileSystem : public FileSystem {
  public:
    enum class Failure {
        kNone,
        kPowerLoss,  // at the point: the operation is torn (part of a write
                     // kept, cut inside a 512-byte sector), it and every later
                     // one fail, and the disk is frozen for AfterPowerLoss()
        kIoError,    // the operation at the point fails; later ones work
        kDiskFull,   // from the point on, writes and growth fail
    };

    explicit PowerLossFileSystem(std::uint64_t seed = 1) : rng_(seed) {}

    // Files as they are on the disk, all durable.
    void SetFiles(const std::map<std::string, std::vector<std::uint8_t>>& files,
                  const std::map<std::string, std::uint64_t>& inodes = {});
    // The point (0 = the next operation) and what happens there.
    void FailAt(long point, Failure failure);
    long Points() const { return points_; }
    bool PowerLost() const { return frozen_; }
    // Names and bytes as they are now (what the program sees).
    std::map<std::string, std::vector<std::uint8_t>> Current() const;
    // Names and bytes after the power came back, with the inode of each name
    // (so that an identity check sees the same file).
    std::map<std::string, std::vector<std::uint8_t>> AfterPowerLoss(
        std::map<std::string, std::uint64_t>* inodes = nullptr);

    int Open(const std::string& path, OpenMode mode, std::unique_ptr<File>* out) override;
    std::string Canonical(const std::string& path) override { return path; }
    int Remove(const std::string& path) override;
    int Rename(const std::string& from, const std::string& to) override;
    int SyncDirectory(const std::string& path) override;
    bool Exists(const std::string& path) override { return names_.count(path) != 0; }

    struct Node;
    // Counts an operation: 0 to go ahead, else the error it fails with
    // (*torn set when it is the power-loss point).
    int Step(bool* torn, bool growth);
    std::uint32_t TornLength(std::uint32_t n);
    bool Coin();

  private:
    struct NameOp {
        std::string from, to;  // from empty: created; to empty: removed
        std::shared_ptr<Node> node;
    };
    std::map<std::string, std::shared_ptr<Node>> names_;
    std::map<std::string, std::shared_ptr<Node>> durableNames_;
    std::vector<NameOp> pendingNames_;
    std::mt19937_64 rng_;
    long points_ = 0;
    long failAt_ = -1;
    Failure failure_ = Failure::kNone;
    bool frozen_ = false;
    bool full_ = false;
    std::uint64_t nextInode_ = 1000;
    std::map<std::string, std::vector<std::uint8_t>> frozenImage_;
    std::map<std::string, std::uint64_t> frozenInodes_;

    void Freeze();
};

}  // namespace tabrixdb
