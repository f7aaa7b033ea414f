/*
 * Puts the File and FileSystem interfaces on top of POSIX calls, with a memory-backed scratch file
 * as the alternative. Callers take a FileSystem from CurrentFileSystem, and its Open checks the
 * path, takes the lock the mode asks for and hands back a PosixFile that owns the descriptor.
 * Reads, writes and syncs then go through that object until its destructor closes the descriptor,
 * which also ends the lock. Failures come back as handler error numbers, not as errno. The one
 * piece of shared state is the pointer to a replacement file system, null while the disk is in
 * use.
 */
#include "tabrixdb/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tabrixdb/errors.h"

namespace tabrixdb {
namespace {

// errno to handler error numbers: the only place where errno is read.
int OpenErrorFromErrno(int e) {
    // Several causes fold into one number: a read-only disk (EROFS) reads as missing permission,
    // and an exceeded quota (EDQUOT) as a full disk. ENXIO is what opening a socket or a device
    // without a driver gives.
    switch (e) {
        case EEXIST:
            return kFileExists;
        case EACCES:
        case EPERM:
        case EROFS:
            return kNoPermission;
        case ENOSPC:
        case EDQUOT:
            return kWriteFailed;
        case EISDIR:
        case ENXIO:
            return kNotRegularFile;
        default:
            return kFileNotOpened;
    }
}

int LockErrorFromErrno(int e) {
    // POSIX lets a lock conflict show as either EAGAIN or EACCES, so here EACCES means a held lock
    // and not a missing permission.
    return (e == EAGAIN || e == EACCES) ? kFileLocked : kFileNotOpened;
}

void FillInfo(const struct stat& st, FileInfo* info) {
    info->id.device = static_cast<std::uint64_t>(st.st_dev);
    info->id.inode = static_cast<std::uint64_t>(st.st_ino);
    // Masks off the file type bits and keeps the permission and set-id bits: 0100644 becomes 0644.
    info->mode = static_cast<std::uint32_t>(st.st_mode & 07777);
    // A signed 64-bit field holds every group id and leaves negative values free; SetPermissions
    // takes a negative group as "leave it alone".
    info->group = static_cast<std::int64_t>(st.st_gid);
    info->links = static_cast<std::uint32_t>(st.st_nlink);
}

class PosixFile : public File {
  public:
    explicit PosixFile(int fd) : fd_(fd) {}
    ~PosixFile() override { ::close(fd_); }  // closing the descriptor drops the lock

    int Read(std::uint64_t pos, void* buf, std::size_t n) override {
        auto* p = static_cast<char*>(buf);
        // pread may return fewer bytes than asked, so the loop moves on by what arrived: with 100
        // wanted and 60 read, the next call asks for 40 at pos + 60. With n 0 it succeeds without
        // a system call.
        while (n > 0) {
            ssize_t got = ::pread(fd_, p, n, static_cast<off_t>(pos));
            if (got < 0 && errno == EINTR)
                continue;
            // A result of 0 is the end of the file. It has to count as a failure, or the loop
            // would never finish; the buffer may by then be partly filled.
            if (got <= 0)
                return kReadFailed;
            p += got;
            pos += static_cast<std::uint64_t>(got);
            n -= static_cast<std::size_t>(got);
        }
        return 0;
    }

    int Write(std::uint64_t pos, const void* buf, std::size_t n) override {
        const auto* p = static_cast<const char*>(buf);
        while (n > 0) {
            ssize_t put = ::pwrite(fd_, p, n, static_cast<off_t>(pos));
            if (put < 0 && errno == EINTR)
                continue;
            // Bytes from earlier rounds stay in the file when a later round fails, so a failed
            // Write can leave part of the range changed.
            if (put <= 0)
                return kWriteFailed;
            p += put;
            pos += static_cast<std::uint64_t>(put);
            n -= static_cast<std::size_t>(put);
        }
        return 0;
    }

    int Size(std::uint64_t* size) override {
        struct stat st;
        if (::fstat(fd_, &st) != 0)
            return kReadFailed;
        *size = static_cast<std::uint64_t>(st.st_size);
        return 0;
    }

    int Resize(std::uint64_t size) override {
        // posix_fallocate reserves the blocks so that a full disk shows here
        // and not later as a failed write into a sparse hole.
        std::uint64_t old = 0;
        if (Size(&old) != 0)
            return kWriteFailed;
        if (size > old) {
            // posix_fallocate returns its error as the result and does not set errno, so rc is
            // what gets tested.
            int rc =
                ::posix_fallocate(fd_, static_cast<off_t>(old), static_cast<off_t>(size - old));
            if (rc == 0)
                return 0;
            // These two mean that the file system cannot reserve space; the length is then set by
            // ftruncate below, without the reservation. Other errors, such as ENOSPC, end the call
            // here.
            if (rc != EINVAL && rc != EOPNOTSUPP)
                return kWriteFailed;
        }
        return ::ftruncate(fd_, static_cast<off_t>(size)) == 0 ? 0 : kWriteFailed;
    }

    int Sync() override { return ::fsync(fd_) == 0 ? 0 : kWriteFailed; }
    int WriteOut(std::uint64_t pos, std::size_t n, bool wait) override {
        // With wait true, the flags wait for writes already under way, start the rest and wait for
        // those too. A length of 0 makes sync_file_range run to the end of the file.
        const unsigned flags =
            wait ? SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER
                 : SYNC_FILE_RANGE_WRITE;
        return ::sync_file_range(fd_, static_cast<off_t>(pos), static_cast<off_t>(n), flags) == 0
                   ? 0
                   : kWriteFailed;
    }

    int Identity(FileId* id) override {
        // On failure *id is left as the caller had it.
        FileInfo info;
        const int rc = Info(&info);
        if (rc == 0)
            *id = info.id;
        return rc;
    }

    int Info(FileInfo* info) override {
        struct stat st;
        if (::fstat(fd_, &st) != 0)
            return kReadFailed;
        FillInfo(st, info);
        return 0;
    }

    int SetPermissions(std::uint32_t mode, std::int64_t group) override {
        // Set-id and sticky bits are dropped here. If the group cannot be set, 0664 becomes 0604,
        // so the group the file already has gains no access by it.
        mode &= 0777;
        // The group first: where it cannot be given, its bits go.
        if (group >= 0 && ::fchown(fd_, static_cast<uid_t>(-1), static_cast<gid_t>(group)) != 0)
            mode &= ~static_cast<std::uint32_t>(070);
        if (::fchmod(fd_, static_cast<mode_t>(mode)) == 0)
            return 0;
        // Another user's file (a journal left by someone who shares the
        // catalogue keeps the permissions that user gave it), or a file
        // system without permissions of its own (FAT, some network file
        // systems), which gives every file the same, the catalogue's too.
        if (errno == EPERM || errno == EOPNOTSUPP || errno == EINVAL)
            return 0;
        return kNoPermission;
    }

  private:
    int fd_;
};

// Works on the text alone: "a.dat" gives ".", "/a.dat" gives "/" and "/x/a.dat" gives "/x".
std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

class PosixFileSystemImpl : public FileSystem {
  public:
    int Open(const std::string& path, OpenMode mode, std::unique_ptr<File>* out) override {
        // O_NONBLOCK: opening a pipe must not wait for a writer; it is
        // refused below as not a regular file.
        int flags = O_CLOEXEC | O_NONBLOCK;
        // Switched off below for the modes that open files beside a catalogue.
        bool lock = true;
        // A new file beside a catalogue is its owner's alone until it is
        // given the catalogue's permissions.
        mode_t created = 0666;
        const bool journal = mode == OpenMode::kJournal || mode == OpenMode::kReadJournal;
        switch (mode) {
            case OpenMode::kReadWrite:
                flags |= O_RDWR;
                break;
            case OpenMode::kCreate:
                // O_EXCL: never an existing file, and never through a link.
                flags |= O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
                break;
            case OpenMode::kReadShared:
                flags |= O_RDONLY;
                break;
            case OpenMode::kNewBeside:
                flags |= O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
                created = 0600;
                lock = false;
                break;
            case OpenMode::kJournal:
                flags |= O_RDWR | O_NOFOLLOW;
                lock = false;
                break;
            case OpenMode::kReadJournal:
                flags |= O_RDONLY | O_NOFOLLOW;
                lock = false;
                break;
        }
        int fd = ::open(path.c_str(), flags, created);
        if (fd < 0) {
            const int rc = OpenErrorFromErrno(errno);
            // With O_NOFOLLOW a symbolic link in the last part of the path fails with ELOOP. errno
            // still holds open's value here, because the mapping makes no system call.
            return journal && (errno == ELOOP || rc == kNotRegularFile) ? kUnsafeName : rc;
        }
        struct stat st;
        // Tests the open descriptor and not the path, so the file checked is the file used even if
        // the name is replaced in between.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return journal ? kUnsafeName : kNotRegularFile;
        }
        // O_NONBLOCK was needed only for the open itself; the other status flags are kept.
        const int fl = ::fcntl(fd, F_GETFL);
        if (fl != -1)
            ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
        if (lock) {
            struct flock l;
            // The zeroed l_start and l_len make the lock cover the whole file, however far it
            // grows, and F_OFD_SETLK requires l_pid to be 0.
            std::memset(&l, 0, sizeof l);
            l.l_type = mode == OpenMode::kReadShared ? F_RDLCK : F_WRLCK;
            l.l_whence = SEEK_SET;
            if (::fcntl(fd, F_OFD_SETLK, &l) != 0) {
                // Saved first, because close and unlink may overwrite errno.
                const int e = errno;
                ::close(fd);
                // O_EXCL means this call made the name, so it may take it away again; left behind,
                // it would make a retry fail with kFileExists.
                if (mode == OpenMode::kCreate)
                    ::unlink(path.c_str());
                return LockErrorFromErrno(e);
            }
        }
        *out = std::make_unique<PosixFile>(fd);
        return 0;
    }

    int Remove(const std::string& path) override {
        // Every failure gives the same number, whatever the cause.
        return ::unlink(path.c_str()) == 0 ? 0 : kFileNotOpened;
    }

    int Rename(const std::string& from, const std::string& to) override {
        if (::rename(from.c_str(), to.c_str()) == 0)
            return 0;
        return errno == ENOENT ? kFileNotOpened : OpenErrorFromErrno(errno);
    }

    int SyncDirectory(const std::string& path) override {
        const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return kWriteFailed;
        // A new or renamed entry lives in the folder's data, so syncing the file alone does not
        // secure its name.
        const int rc = ::fsync(fd);
        // Some file systems cannot sync a folder; their names are as safe as
        // they can be made.
        const bool ok = rc == 0 || errno == EINVAL || errno == EROFS;
        ::close(fd);
        return ok ? 0 : kWriteFailed;
    }

    bool Exists(const std::string& path) override {
        struct stat st;
        // lstat does not follow links, so a link whose target is missing still counts as existing.
        return ::lstat(path.c_str(), &st) == 0;
    }

    int InfoOf(const std::string& path, FileInfo* info) override {
        struct stat st;
        // Unlike Exists, this follows links and describes the target.
        if (::stat(path.c_str(), &st) != 0)
            return kFileNotOpened;
        FillInfo(st, info);
        return 0;
    }

    std::string Canonical(const std::string& path) override {
        char buf[PATH_MAX];
        // realpath fails for a file that does not exist yet; the path then comes back unchanged.
        if (::realpath(path.c_str(), buf) != nullptr)
            return buf;
        return path;
    }

    // In the catalogue's folder, where the space of the catalogue is (the
    // temporary folder may be memory); without a name, so that nothing is
    // left behind and no one else can open it; else in $TMPDIR.
    int OpenScratch(const std::string& near, std::unique_ptr<File>* out) override {
        const char* tmp = std::getenv("TMPDIR");
        // The second folder is tried only when neither way of making a file works in the first. An
        // empty TMPDIR counts as unset.
        for (const std::string& folder :
             {FolderOf(near), std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp")}) {
#ifdef O_TMPFILE
            int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#else
            int fd = -1;
#endif
            if (fd < 0) {
                std::string name = folder + "/.tabrix-pages-XXXXXX";
                // mkostemp replaces the X characters in name itself, so the unlink below removes
                // the file just made; its data lasts until the descriptor closes.
                fd = ::mkostemp(name.data(), O_CLOEXEC);
                if (fd >= 0)
                    ::unlink(name.c_str());
            }
            if (fd >= 0) {
                *out = std::make_unique<PosixFile>(fd);
                return 0;
            }
        }
        return kWriteFailed;
    }
};

// The bytes of a scratch file in memory.
class MemoryScratch : public File {
  public:
    int Read(std::uint64_t pos, void* buf, std::size_t n) override {
        // A range that passes the end fails as a whole and copies nothing, where PosixFile may
        // already have filled part of the buffer.
        if (pos + n > bytes_.size())
            return kReadFailed;
        std::memcpy(buf, bytes_.data() + pos, n);
        return 0;
    }
    int Write(std::uint64_t pos, const void* buf, std::size_t n) override {
        // A gap is filled with zeros: writing 2 bytes at 10 into a 4-byte file makes it 12 long,
        // with bytes 4 to 9 zero.
        if (pos + n > bytes_.size())
            bytes_.resize(pos + n);
        std::memcpy(bytes_.data() + pos, buf, n);
        return 0;
    }
    int Size(std::uint64_t* size) override {
        *size = bytes_.size();
        return 0;
    }
    int Resize(std::uint64_t size) override {
        bytes_.resize(size);
        return 0;
    }
    int Sync() override { return 0; }
    int Identity(FileId* id) override {
        *id = FileId{};
        return 0;
    }

  private:
    std::vector<std::uint8_t> bytes_;
};

FileSystem* g_fileSystem = nullptr;

}  // namespace

std::unique_ptr<File> MemoryScratchFile() {
    return std::make_unique<MemoryScratch>();
}

// The version for file systems that do not override it: the path is ignored and the pages stay in
// memory.
int FileSystem::OpenScratch(const std::string&, std::unique_ptr<File>* out) {
    *out = MemoryScratchFile();
    return 0;
}

FileSystem& PosixFileSystem() {
    // Built on the first call and shared by all later ones.
    static PosixFileSystemImpl fs;
    return fs;
}

FileSystem& CurrentFileSystem() {
    return g_fileSystem ? *g_fileSystem : PosixFileSystem();
}

void SetFileSystem(FileSystem* fs) {
    // The pointer is borrowed: the caller keeps fs alive until it is replaced or reset with null.
    // Files already open keep working as they were opened.
    g_fileSystem = fs;
}

}  // namespace tabrixdb
