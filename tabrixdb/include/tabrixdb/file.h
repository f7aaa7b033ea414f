// File access. Everything the handler reads or writes goes through `File`,
// and files are opened through a `FileSystem`, so that tests can replace the
// disk with memory, with a file that fails on demand, or with a disk that
// loses its power (those live in tabrixdb_testing, tabrixdb/testing/file_systems.h).
//
// Every call returns 0 or a handler error number (errors.h): kReadFailed for a
// failed or short read, kWriteFailed for a failed or short write, extension or
// sync. errno is turned into error numbers in one place, file.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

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

}  // namespace tabrixdb
