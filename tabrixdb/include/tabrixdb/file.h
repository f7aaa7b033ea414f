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

// Who may read and write a file, and how many names it has.
struct FileInfo {
    FileId id;
    std::uint32_t mode = 0600;  // permission bits (07777)
    std::int64_t group = -1;    // -1: not known
    std::uint32_t links = 1;    // names (hard links) of the file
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
    // The file's identity, permissions and number of names.
    virtual int Info(FileInfo* info) {
        *info = FileInfo{};
        return Identity(&info->id);
    }
    // Gives the file the permission bits `mode` and the group `group` (-1:
    // none). The group is given where the owner may give it; where it cannot
    // be, the group's bits are cleared instead, so that the file is never
    // open to more people than `mode` and `group` say. Not an error where
    // the permissions cannot be changed at all: another user's file, or a
    // file system that has none of its own.
    virtual int SetPermissions(std::uint32_t mode, std::int64_t group) {
        (void)mode;
        (void)group;
        return 0;
    }
};

// Names the handler makes beside a catalogue (its journal, the temporary
// name of a copy) are made new, never opened through a link or when
// something is there already, so that a link planted there by someone who
// may write the folder cannot make the handler write another file.
enum class OpenMode {
    kReadWrite,    // existing regular file, read and write, exclusive lock
    kCreate,       // new file (kFileExists when the name exists, also as a
                   // link), exclusive lock
    kReadShared,   // existing regular file, read only, shared lock
    kNewBeside,    // a new file beside a catalogue (kFileExists when the name
                   // exists, also as a link): read and write, no lock (the
                   // lock on the catalogue covers it), readable by its owner
                   // only until SetPermissions
    kJournal,      // an existing journal, read and write, no lock;
                   // kUnsafeName when the name is a link or not a regular file
    kReadJournal,  // the same, read only
};

class FileSystem {
  public:
    virtual ~FileSystem() = default;
    // Opens `path`. Errors: kFileNotOpened (missing, or its folder is),
    // kNoPermission (may not be read or written as asked, read-only disk),
    // kNotRegularFile (a folder, pipe, device ...; found without blocking),
    // kFileExists (kCreate or kNewBeside on an existing name), kUnsafeName
    // (a journal that is a link or not a regular file), kFileLocked (the
    // file is held by another open, in this or another process),
    // kWriteFailed (no space to create it).
    virtual int Open(const std::string& path, OpenMode mode, std::unique_ptr<File>* out) = 0;
    // The file's own name: every link in the path resolved (realpath), so
    // that it is equal for two paths of the same file but for hard links.
    // The path itself when it cannot be resolved.
    virtual std::string Canonical(const std::string& path) = 0;
    // What File::Info gives, of the file that `path` names (links followed);
    // 0 or kFileNotOpened.
    virtual int InfoOf(const std::string& path, FileInfo* info) = 0;
    // Deletes a name. 0 or kFileNotOpened.
    virtual int Remove(const std::string& path) = 0;
    // Gives `from` the name `to`, replacing a file of that name.
    virtual int Rename(const std::string& from, const std::string& to) = 0;
    // Makes the names created, removed or renamed in the folder that holds
    // `path` survive a loss of power (fsync of the folder).
    virtual int SyncDirectory(const std::string& path) = 0;
    // Whether the name exists (a link counts, whatever it points at).
    virtual bool Exists(const std::string& path) = 0;
    // A file without a name for a transaction's pages that do not stay in
    // memory, on the disk of `near` where it can: nothing in it matters
    // after it is closed or the power is lost. By default in memory.
    virtual int OpenScratch(const std::string& near, std::unique_ptr<File>* out);
};

// A file held in memory only, as OpenScratch gives by default.
std::unique_ptr<File> MemoryScratchFile();

// The real disk: pread/pwrite, posix_fallocate and ftruncate, fsync; open
// file description locks (F_OFD_SETLK), which also conflict between two opens
// in one process. Opens never block: a pipe is refused, not waited on.
FileSystem& PosixFileSystem();

// The file system in use; tests may replace it (nullptr restores the disk).
FileSystem& CurrentFileSystem();
void SetFileSystem(FileSystem* fs);

}  // namespace tabrixdb
