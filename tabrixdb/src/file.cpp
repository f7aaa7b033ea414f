#include "file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "tabrixdb/errors.h"

namespace tabrixdb {
namespace {

// errno to handler error numbers: the only place where errno is read.
int OpenErrorFromErrno(int e) {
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
    return (e == EAGAIN || e == EACCES) ? kFileLocked : kFileNotOpened;
}

class PosixFile : public File {
  public:
    explicit PosixFile(int fd) : fd_(fd) {}
    ~PosixFile() override { ::close(fd_); }  // closing the descriptor drops the lock

    int Read(std::uint64_t pos, void* buf, std::size_t n) override {
        auto* p = static_cast<char*>(buf);
        while (n > 0) {
            ssize_t got = ::pread(fd_, p, n, static_cast<off_t>(pos));
            if (got < 0 && errno == EINTR)
                continue;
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
            int rc =
                ::posix_fallocate(fd_, static_cast<off_t>(old), static_cast<off_t>(size - old));
            if (rc == 0)
                return 0;
            if (rc != EINVAL && rc != EOPNOTSUPP)
                return kWriteFailed;
        }
        return ::ftruncate(fd_, static_cast<off_t>(size)) == 0 ? 0 : kWriteFailed;
    }

    int Sync() override { return ::fsync(fd_) == 0 ? 0 : kWriteFailed; }
    int WriteOut(std::uint64_t pos, std::size_t n, bool wait) override {
        const unsigned flags =
            wait ? SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER
                 : SYNC_FILE_RANGE_WRITE;
        return ::sync_file_range(fd_, static_cast<off_t>(pos), static_cast<off_t>(n), flags) == 0
                   ? 0
                   : kWriteFailed;
    }

    int Identity(FileId* id) override {
        struct stat st;
        if (::fstat(fd_, &st) != 0)
            return kReadFailed;
        id->device = static_cast<std::uint64_t>(st.st_dev);
        id->inode = static_cast<std::uint64_t>(st.st_ino);
        return 0;
    }

  private:
    int fd_;
};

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
        bool lock = true;
        switch (mode) {
            case OpenMode::kReadWrite:
                flags |= O_RDWR;
                break;
            case OpenMode::kCreate:
                flags |= O_RDWR | O_CREAT | O_EXCL;
                break;
            case OpenMode::kReadShared:
                flags |= O_RDONLY;
                break;
            case OpenMode::kJournal:
                flags |= O_RDWR | O_CREAT | O_TRUNC;
                lock = false;
                break;
            case OpenMode::kReadJournal:
                flags |= O_RDONLY;
                lock = false;
                break;
        }
        int fd = ::open(path.c_str(), flags, 0666);
        if (fd < 0)
            return OpenErrorFromErrno(errno);
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return kNotRegularFile;
        }
        const int fl = ::fcntl(fd, F_GETFL);
        if (fl != -1)
            ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
        if (lock) {
            struct flock l;
            std::memset(&l, 0, sizeof l);
            l.l_type = mode == OpenMode::kReadShared ? F_RDLCK : F_WRLCK;
            l.l_whence = SEEK_SET;
            if (::fcntl(fd, F_OFD_SETLK, &l) != 0) {
                const int e = errno;
                ::close(fd);
                if (mode == OpenMode::kCreate)
                    ::unlink(path.c_str());
                return LockErrorFromErrno(e);
            }
        }
        *out = std::make_unique<PosixFile>(fd);
        return 0;
    }

    int Remove(const std::string& path) override {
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
        const int rc = ::fsync(fd);
        // Some file systems cannot sync a folder; their names are as safe as
        // they can be made.
        const bool ok = rc == 0 || errno == EINVAL || errno == EROFS;
        ::close(fd);
        return ok ? 0 : kWriteFailed;
    }

    bool Exists(const std::string& path) override {
        struct stat st;
        return ::lstat(path.c_str(), &st) == 0;
    }

    std::string Canonical(const std::string& path) override {
        char buf[PATH_MAX];
        if (::realpath(path.c_str(), buf) != nullptr)
            return buf;
        return path;
    }
};

FileSystem* g_fileSystem = nullptr;

}  // namespace

FileSystem& PosixFileSystem() {
    static PosixFileSystemImpl fs;
    return fs;
}

FileSystem& CurrentFileSystem() {
    return g_fileSystem ? *g_fileSystem : PosixFileSystem();
}

void SetFileSystem(FileSystem* fs) {
    g_fileSystem = fs;
}

// ---- memory ----

namespace {

// How an open takes part in the locking rules: exclusive and shared locks
// as on the disk; journals take none.
enum class LockKind { kExclusive, kShared, kNone };

LockKind LockOf(OpenMode mode) {
    switch (mode) {
        case OpenMode::kReadWrite:
        case OpenMode::kCreate:
            return LockKind::kExclusive;
        case OpenMode::kReadShared:
            return LockKind::kShared;
        case OpenMode::kJournal:
        case OpenMode::kReadJournal:
            break;
    }
    return LockKind::kNone;
}

bool Writable(OpenMode mode) {
    return mode != OpenMode::kReadShared && mode != OpenMode::kReadJournal;
}

struct Locks {
    int exclusive = 0;
    int shared = 0;
    // Takes the lock of `kind`; false when another open holds a conflicting one.
    bool Take(LockKind kind) {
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
    void Drop(LockKind kind) {
        if (kind == LockKind::kExclusive)
            --exclusive;
        if (kind == LockKind::kShared)
            --shared;
    }
};

}  // namespace

struct MemoryFileSystem::Shared {
    std::vector<std::uint8_t> bytes;
    Locks locks;
    std::uint64_t inode = 0;
};

namespace {

class MemoryFile : public File {
  public:
    MemoryFile(std::shared_ptr<MemoryFileSystem::Shared> s, LockKind lock, bool writable)
        : s_(std::move(s)), lock_(lock), writable_(writable) {}
    ~MemoryFile() override { s_->locks.Drop(lock_); }
    int Read(std::uint64_t pos, void* buf, std::size_t n) override {
        if (pos > s_->bytes.size() || n > s_->bytes.size() - pos)
            return kReadFailed;
        if (n > 0)
            std::memcpy(buf, s_->bytes.data() + pos, n);
        return 0;
    }
    int Write(std::uint64_t pos, const void* buf, std::size_t n) override {
        if (!writable_)
            return kWriteFailed;
        if (pos + n > s_->bytes.size())
            s_->bytes.resize(pos + n);
        if (n > 0)
            std::memcpy(s_->bytes.data() + pos, buf, n);
        return 0;
    }
    int Size(std::uint64_t* size) override {
        *size = s_->bytes.size();
        return 0;
    }
    int Resize(std::uint64_t size) override {
        if (!writable_)
            return kWriteFailed;
        s_->bytes.resize(size);
        return 0;
    }
    int Sync() override { return 0; }
    int Identity(FileId* id) override {
        *id = FileId{1, s_->inode};
        return 0;
    }

  private:
    std::shared_ptr<MemoryFileSystem::Shared> s_;
    LockKind lock_;
    bool writable_;
};

}  // namespace

int MemoryFileSystem::Open(const std::string& path, OpenMode mode, std::unique_ptr<File>* out) {
    auto it = files_.find(path);
    const bool creates = mode == OpenMode::kCreate || mode == OpenMode::kJournal;
    if (mode == OpenMode::kCreate && it != files_.end())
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
    if (!s.locks.Take(lock))
        return kFileLocked;
    if (mode == OpenMode::kJournal)
        s.bytes.clear();
    *out = std::make_unique<MemoryFile>(it->second, lock, Writable(mode));
    return 0;
}

std::vector<std::uint8_t> MemoryFileSystem::Bytes(const std::string& path) const {
    auto it = files_.find(path);
    return it == files_.end() ? std::vector<std::uint8_t>{} : it->second->bytes;
}

void MemoryFileSystem::SetBytes(const std::string& path, std::vector<std::uint8_t> bytes) {
    auto& slot = files_[path];
    if (!slot) {
        slot = std::make_shared<Shared>();
        slot->inode = nextInode_++;
    }
    slot->bytes = std::move(bytes);
}

int MemoryFileSystem::Remove(const std::string& path) {
    return files_.erase(path) == 1 ? 0 : kFileNotOpened;
}

int MemoryFileSystem::Rename(const std::string& from, const std::string& to) {
    auto it = files_.find(from);
    if (it == files_.end())
        return kFileNotOpened;
    auto node = it->second;
    files_.erase(it);
    files_[to] = std::move(node);
    return 0;
}

// ---- failures on demand ----

namespace {

class FaultyFile : public File {
  public:
    FaultyFile(std::unique_ptr<File> base, std::shared_ptr<FaultPlan> plan)
        : base_(std::move(base)), plan_(std::move(plan)) {}
    int Read(std::uint64_t pos, void* buf, std::size_t n) override {
        if (plan_->readsBeforeFailure == 0)
            return kReadFailed;
        if (plan_->readsBeforeFailure > 0)
            --plan_->readsBeforeFailure;
        return base_->Read(pos, buf, n);
    }
    int Write(std::uint64_t pos, const void* buf, std::size_t n) override {
        if (plan_->writesBeforeFailure == 0) {
            if (plan_->shortWrite && n > 1)
                base_->Write(pos, buf, n / 2);
            return kWriteFailed;
        }
        if (plan_->writesBeforeFailure > 0)
            --plan_->writesBeforeFailure;
        ++plan_->writesDone;
        return base_->Write(pos, buf, n);
    }
    int Size(std::uint64_t* size) override { return base_->Size(size); }
    int Resize(std::uint64_t size) override {
        if (plan_->resizesBeforeFailure == 0 ||
            (plan_->diskFull && plan_->writesBeforeFailure == 0))
            return kWriteFailed;
        if (plan_->resizesBeforeFailure > 0)
            --plan_->resizesBeforeFailure;
        return base_->Resize(size);
    }
    int Sync() override { return plan_->failSync ? kWriteFailed : base_->Sync(); }
    int Identity(FileId* id) override { return base_->Identity(id); }

  private:
    std::unique_ptr<File> base_;
    std::shared_ptr<FaultPlan> plan_;
};

}  // namespace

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

class PowerLossFile : public File {
  public:
    PowerLossFile(PowerLossFileSystem* fs, std::shared_ptr<PowerLossFileSystem::Node> node,
                  LockKind lock, bool writable)
        : fs_(fs), n_(std::move(node)), lock_(lock), writable_(writable) {}
    ~PowerLossFile() override { n_->locks.Drop(lock_); }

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
        const int rc = fs_->Step(&torn, pos + n > n_->current.size());
        PowerLossFileSystem::Node::Op op;
        op.pos = pos;
        const auto* p = static_cast<const std::uint8_t*>(buf);
        if (torn) {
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

  private:
    PowerLossFileSystem* fs_;
    std::shared_ptr<PowerLossFileSystem::Node> n_;
    LockKind lock_;
    bool writable_;
};

}  // namespace

void PowerLossFileSystem::SetFiles(const std::map<std::string, std::vector<std::uint8_t>>& files,
                                   const std::map<std::string, std::uint64_t>& inodes) {
    names_.clear();
    pendingNames_.clear();
    for (const auto& [name, bytes] : files) {
        auto n = std::make_shared<Node>();
        n->current = bytes;
        n->durable = bytes;
        auto it = inodes.find(name);
        n->inode = it != inodes.end() ? it->second : nextInode_++;
        names_[name] = n;
    }
    durableNames_ = names_;
}

void PowerLossFileSystem::FailAt(long point, Failure failure) {
    if (point < 0)
        full_ = false;
    failAt_ = point < 0 ? -1 : points_ + point;
    failure_ = failure;
}

bool PowerLossFileSystem::Coin() {
    return (rng_() & 1) != 0;
}

std::uint32_t PowerLossFileSystem::TornLength(std::uint32_t n) {
    // The write stops anywhere: whole sectors before the cut are kept, and
    // the sector it falls in only up to the cut.
    return n <= 1 ? 0 : static_cast<std::uint32_t>(rng_() % n);
}

int PowerLossFileSystem::Step(bool* torn, bool growth) {
    *torn = false;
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

std::map<std::string, std::vector<std::uint8_t>> PowerLossFileSystem::AfterPowerLoss(
    std::map<std::string, std::uint64_t>* inodes) {
    std::map<std::string, std::shared_ptr<Node>> names = durableNames_;
    for (const NameOp& op : pendingNames_) {
        if (!Coin())
            continue;
        if (!op.from.empty()) {
            auto it = names.find(op.from);
            if (it == names.end() || it->second != op.node)
                continue;  // an earlier change it depends on was lost
            names.erase(it);
        }
        if (!op.to.empty())
            names[op.to] = op.node;
    }
    std::map<std::string, std::vector<std::uint8_t>> out;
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

int PowerLossFileSystem::Open(const std::string& path, OpenMode mode, std::unique_ptr<File>* out) {
    auto it = names_.find(path);
    const bool creates = mode == OpenMode::kCreate || mode == OpenMode::kJournal;
    if (mode == OpenMode::kCreate && it != names_.end())
        return kFileExists;
    if (it == names_.end() && !creates)
        return kFileNotOpened;
    const LockKind lock = LockOf(mode);
    if (it != names_.end() && !it->second->locks.Take(lock))
        return kFileLocked;
    if (it == names_.end()) {
        bool torn = false;
        if (int rc = Step(&torn, true))
            return rc;
        auto n = std::make_shared<Node>();
        n->inode = nextInode_++;
        n->locks.Take(lock);
        it = names_.emplace(path, n).first;
        pendingNames_.push_back(NameOp{"", path, n});
    } else if (mode == OpenMode::kJournal && !it->second->current.empty()) {
        bool torn = false;
        if (int rc = Step(&torn, false)) {
            it->second->locks.Drop(lock);
            return rc;
        }
        Node::Op op;
        op.resize = true;
        op.pos = 0;
        Node::Apply(&it->second->current, op);
        it->second->pending.push_back(std::move(op));
    }
    *out = std::make_unique<PowerLossFile>(this, it->second, lock, Writable(mode));
    return 0;
}

int PowerLossFileSystem::Remove(const std::string& path) {
    auto it = names_.find(path);
    if (it == names_.end())
        return kFileNotOpened;
    bool torn = false;
    if (int rc = Step(&torn, false))
        return rc;
    pendingNames_.push_back(NameOp{path, "", it->second});
    names_.erase(it);
    return 0;
}

int PowerLossFileSystem::Rename(const std::string& from, const std::string& to) {
    auto it = names_.find(from);
    if (it == names_.end())
        return kFileNotOpened;
    bool torn = false;
    if (int rc = Step(&torn, false))
        return rc;
    auto n = it->second;
    names_.erase(it);
    names_[to] = n;
    pendingNames_.push_back(NameOp{from, to, n});
    return 0;
}

int PowerLossFileSystem::SyncDirectory(const std::string&) {
    bool torn = false;
    if (int rc = Step(&torn, false))
        return rc;
    durableNames_ = names_;
    pendingNames_.clear();
    return 0;
}

}  // namespace tabrixdb
