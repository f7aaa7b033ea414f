// File systems for tests, in place of the disk: files held in memory, a
// file system that fails on demand, and a disk in memory that can lose its
// power at a chosen point. Set one with SetFileSystem (tabrixdb/file.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tabrixdb/errors.h"
#include "tabrixdb/file.h"

namespace tabrixdb {

// Files held in memory, with the same locking rules as the disk. Only the
// parts of a file that were written take memory, so that a file can be as
// long as a catalogue grows (gigabytes) while a test writes a few pages.
class MemoryFileSystem : public FileSystem {
  public:
    int Open(const std::string& path, OpenMode mode, std::unique_ptr<File>* out) override;
    std::string Canonical(const std::string& path) override { return path; }
    int InfoOf(const std::string& path, FileInfo* info) override;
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

// Makes the catalogue file `path` of `fs`, closed properly, as long as a
// catalogue can grow (kLargestFileBytes) but for `room` bytes: the space from
// its logical end up to there becomes one free record of the host (owner 0,
// in no free-space index, so nothing takes it) and the logical and physical
// ends move behind it. Only the record's header and the host's header are
// written: in a MemoryFileSystem the file takes hardly more memory, on the
// disk it is sparse. The handler's check names that record (a free record
// not in the free-space index) and reads all of it. Returns 0, or
// kFileCorrupt when `path` is no catalogue or is larger already.
int FillUpCatalogueFile(FileSystem& fs, const std::string& path, std::uint32_t room);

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
    int InfoOf(const std::string& path, FileInfo* info) override {
        return base_.InfoOf(path, info);
    }
    int Remove(const std::string& path) override {
        return plan_->denyWrite ? kNoPermission : base_.Remove(path);
    }
    int Rename(const std::string& from, const std::string& to) override {
        return plan_->denyWrite ? kNoPermission : base_.Rename(from, to);
    }
    int SyncDirectory(const std::string& path) override { return base_.SyncDirectory(path); }
    bool Exists(const std::string& path) override { return base_.Exists(path); }
    // The base's scratch file, failing as the plan says.
    int OpenScratch(const std::string& near, std::unique_ptr<File>* out) override;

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

    // Files as they are on the disk, all durable. Names given the same
    // inode are names of one file (hard links).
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
    // Links, made as the disk is set up. Link gives the file `existing` a
    // second name (a hard link, durable at once; AfterPowerLoss gives both
    // names with one inode). Symlink makes a name that stands for `target`
    // (a symbolic link, which need not point at anything; SetFiles keeps it).
    // A symbolic link at a folder's name stands for everything in it:
    // "/a/LINK" -> "/b" makes "/a/LINK/X.DAT" name "/b/X.DAT".
    void Link(const std::string& existing, const std::string& name);
    void Symlink(const std::string& target, const std::string& name);

    int Open(const std::string& path, OpenMode mode, std::unique_ptr<File>* out) override;
    std::string Canonical(const std::string& path) override;
    int InfoOf(const std::string& path, FileInfo* info) override;
    int Remove(const std::string& path) override;
    int Rename(const std::string& from, const std::string& to) override;
    int SyncDirectory(const std::string& path) override;
    bool Exists(const std::string& path) override;

    struct Node;
    // The number of names of a file.
    std::uint32_t LinksOf(const Node* node) const;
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
    std::map<std::string, std::string> symlinks_;  // name -> target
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
    // `path` with every symbolic link in it resolved (at most a few deep).
    std::string Resolve(const std::string& path) const;
    // `path` with the links in its folders resolved, the name itself not.
    std::string Named(const std::string& path) const;
};

}  // namespace tabrixdb
