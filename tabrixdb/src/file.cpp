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
        case EAGAIN:
        case EACCES:
            return kFileNotOpened;
        default:
            return kFileNotOpened;
    }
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

  private:
    int fd_;
};

class PosixFileSystemImpl : public FileSystem {
  public:
    int Open(const std::string& path, OpenMode mode, std::unique_ptr<File>* out) override {
        int flags = O_CLOEXEC;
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
        }
        int fd = ::open(path.c_str(), flags, 0666);
        if (fd < 0)
            return OpenErrorFromErrno(errno);
        struct flock lock;
        std::memset(&lock, 0, sizeof lock);
        lock.l_type = mode == OpenMode::kReadShared ? F_RDLCK : F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
            int e = errno;
            ::close(fd);
            if (mode == OpenMode::kCreate)
                ::unlink(path.c_str());
            return (e == EAGAIN || e == EACCES) ? kFileLocked : kFileNotOpened;
        }
        *out = std::make_unique<PosixFile>(fd);
        return 0;
    }

    int Remove(const std::string& path) override {
        return ::unlink(path.c_str()) == 0 ? 0 : kFileNotOpened;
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

struct MemoryFileSystem::Shared {
    std::vector<std::uint8_t> bytes;
    int writers = 0;
    int readers = 0;
};

namespace {

class MemoryFile : public File {
  public:
    MemoryFile(std::shared_ptr<MemoryFileSystem::Shared> s, bool writer)
        : s_(std::move(s)), writer_(writer) {}
    ~MemoryFile() override {
        if (writer_)
            --s_->writers;
        else
            --s_->readers;
    }
    int Read(std::uint64_t pos, void* buf, std::size_t n) override {
        if (pos > s_->bytes.size() || n > s_->bytes.size() - pos)
            return kReadFailed;
        if (n > 0)
            std::memcpy(buf, s_->bytes.data() + pos, n);
        return 0;
    }
    int Write(std::uint64_t pos, const void* buf, std::size_t n) override {
        if (!writer_)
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
        if (!writer_)
            return kWriteFailed;
        s_->bytes.resize(size);
        return 0;
    }
    int Sync() override { return 0; }

  private:
    std::shared_ptr<MemoryFileSystem::Shared> s_;
    bool writer_;
};

}  // namespace

int MemoryFileSystem::Open(const std::string& path, OpenMode mode, std::unique_ptr<File>* out) {
    auto it = files_.find(path);
    if (mode == OpenMode::kCreate) {
        if (it != files_.end())
            return kFileExists;
        it = files_.emplace(path, std::make_shared<Shared>()).first;
    } else if (it == files_.end()) {
        return kFileNotOpened;
    }
    Shared& s = *it->second;
    const bool writer = mode != OpenMode::kReadShared;
    if (s.writers > 0 || (writer && s.readers > 0))
        return kFileLocked;
    if (writer)
        ++s.writers;
    else
        ++s.readers;
    *out = std::make_unique<MemoryFile>(it->second, writer);
    return 0;
}

std::vector<std::uint8_t> MemoryFileSystem::Bytes(const std::string& path) const {
    auto it = files_.find(path);
    return it == files_.end() ? std::vector<std::uint8_t>{} : it->second->bytes;
}

void MemoryFileSystem::SetBytes(const std::string& path, std::vector<std::uint8_t> bytes) {
    auto& slot = files_[path];
    if (!slot)
        slot = std::make_shared<Shared>();
    slot->bytes = std::move(bytes);
}

int MemoryFileSystem::Remove(const std::string& path) {
    return files_.erase(path) == 1 ? 0 : kFileNotOpened;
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

  private:
    std::unique_ptr<File> base_;
    std::shared_ptr<FaultPlan> plan_;
};

}  // namespace

int FaultyFileSystem::Open(const std::string& path, OpenMode mode, std::unique_ptr<File>* out) {
    std::unique_ptr<File> base;
    int rc = base_.Open(path, mode, &base);
    if (rc != 0)
        return rc;
    *out = std::make_unique<FaultyFile>(std::move(base), plan_);
    return 0;
}

}  // namespace tabrixdb
