// File access. Everything the handler reads or writes goes through `File`,
// and files are opened through a `FileSystem`, so that tests can replace the
// disk with memory or with a file that fails on demand.
//
// Every call returns 0 or a handler error number (errors.h): kReadFailed for a
// failed or short read, kWriteFailed for a failed or short write, extension or
// sync. errno is turned into error numbers in one place, file.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tabrixdb {

class File {
  public:
    virtual ~File() = default;
    // Reads exactly n bytes at pos; a read that ends early is kReadFailed.
    virtual int Read(std::uint64_t pos, void* buf, std::size_t n) = 0;
    // Writes exactly n bytes at pos (write-through to the operating system).
    virtual int Write(std::uint64_t pos, const void* buf, std::size_t n) = 0;
    virtual int Size(std::uint64_t* size) = 0;
    // Sets the file's length (the handler only ever extends).
    virtual int Resize(std::uint64_t size) = 0;
    // Hands everything written to the disk (fsync).
    virtual int Sync() = 0;
};

enum class OpenMode {
    kReadWrite,   // existing file, exclusive lock
    kCreate,      // new file (fails with kFileExists when it exists), exclusive lock
    kReadShared,  // existing file, read only, shared lock (the checker)
};

class FileSystem {
  public:
    virtual ~FileSystem() = default;
    // Opens `path`. Errors: kFileNotOpened (missing, no permission),
    // kFileExists (kCreate on an existing file), kFileLocked (the file is held
    // by another open, in this or another process), kWriteFailed.
    virtual int Open(const std::string& path, OpenMode mode, std::unique_ptr<File>* out) = 0;
    // A name that is equal for two paths of the same file (realpath).
    virtual std::string Canonical(const std::string& path) = 0;
    // Deletes a file (a host whose creation failed). 0 or kFileNotOpened.
    virtual int Remove(const std::string& path) = 0;
};

// The real disk: pread/pwrite, ftruncate, fsync; exclusive open file
// description locks (F_OFD_SETLK), which also conflict between two opens in
// one process.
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
    // The bytes of a file (empty when it does not exist).
    std::vector<std::uint8_t> Bytes(const std::string& path) const;
    void SetBytes(const std::string& path, std::vector<std::uint8_t> bytes);

    struct Shared;

  private:
    std::map<std::string, std::shared_ptr<Shared>> files_;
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
    int writesDone = 0;
};

class FaultyFileSystem : public FileSystem {
  public:
    FaultyFileSystem(FileSystem& base, std::shared_ptr<FaultPlan> plan)
        : base_(base), plan_(std::move(plan)) {}
    int Open(const std::string& path, OpenMode mode, std::unique_ptr<File>* out) override;
    std::string Canonical(const std::string& path) override { return base_.Canonical(path); }
    int Remove(const std::string& path) override { return base_.Remove(path); }

  private:
    FileSystem& base_;
    std::shared_ptr<FaultPlan> plan_;
};

}  // namespace tabrixdb
