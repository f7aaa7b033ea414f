/*
 * Keeps a growing run of bytes whose offsets stay valid when it moves from memory to a file. Bytes
 * below fileBytes_ lie in the file and the rest in buffer_, so append adds to the buffer and flush
 * moves that border up. A read takes the file part through a one-block cache, then the tail from
 * the buffer.
 */
#include "Spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace store::internal {
namespace {

// An unnamed file in the temporary folder, or -1.
int TemporaryFile() {
    const char* dir = std::getenv("TMPDIR");
    const std::string folder = dir != nullptr && *dir != '\0' ? dir : "/tmp";
#ifdef O_TMPFILE
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
#endif
    std::string name = folder + "/tabrix-change-XXXXXX";
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    // The open descriptor keeps the data reachable; the space is given back once it is closed.
    if (named >= 0)
        ::unlink(name.c_str());
    return named;
}

void WriteAll(int fd, std::uint64_t at, const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::pwrite(fd, p, n, static_cast<off_t>(at));
        if (w < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as failure too, or the loop would never end.
        if (w <= 0)
            throw std::bad_alloc();
        p += w;
        at += static_cast<std::uint64_t>(w);
        n -= static_cast<std::size_t>(w);
    }
}

void ReadAll(int fd, std::uint64_t at, std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        const ssize_t r = ::pread(fd, p, n, static_cast<off_t>(at));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            throw std::bad_alloc();
        p += r;
        at += static_cast<std::uint64_t>(r);
        n -= static_cast<std::size_t>(r);
    }
}

}  // namespace

Spool::~Spool() {
    if (fd_ >= 0)
        ::close(fd_);
}

void Spool::flush() {
    WriteAll(fd_, fileBytes_, buffer_.data(), buffer_.size());
    // Moved only after the whole write succeeded: if WriteAll throws, the buffer still holds these
    // bytes at the same offsets.
    fileBytes_ += buffer_.size();
    buffer_.clear();
}

std::uint64_t Spool::append(const void* data, std::size_t n) {
    const std::uint64_t at = size();
    const auto* p = static_cast<const std::uint8_t*>(data);
    // With 1,048,000 bytes held, 1,000 more would pass the limit of 1,048,576, so the held bytes
    // go to the file first; exactly 1,048,576 still stays in memory.
    if (fd_ < 0 && !noFile_ && buffer_.size() + n > kMemoryBytes) {
        fd_ = TemporaryFile();
        if (fd_ < 0) {
            noFile_ = true;
        } else {
            flush();
            // Swapping gives the large allocation back, which clear() would keep.
            std::vector<std::uint8_t>().swap(buffer_);
            buffer_.reserve(kBlock);
        }
    }
    buffer_.insert(buffer_.end(), p, p + n);
    if (fd_ >= 0 && buffer_.size() >= kBlock)
        flush();
    return at;
}

void Spool::read(std::uint64_t offset, void* out, std::size_t n) const {
    auto* to = static_cast<std::uint8_t*>(out);
    while (n > 0) {
        if (offset >= fileBytes_) {
            std::memcpy(to, buffer_.data() + (offset - fileBytes_), n);
            return;
        }
        if (cache_.empty() || offset < cacheAt_ || offset >= cacheAt_ + cache_.size()) {
            cacheAt_ = offset;
            // With 100,000 bytes in the file, a read of 40,000 at 70,000 caches the last 30,000
            // and takes the other 10,000 from buffer_.
            cache_.resize(
                static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, fileBytes_ - offset)));
            ReadAll(fd_, cacheAt_, cache_.data(), cache_.size());
        }
        const std::size_t from = static_cast<std::size_t>(offset - cacheAt_);
        const std::size_t take = std::min(n, cache_.size() - from);
        std::memcpy(to, cache_.data() + from, take);
        to += take;
        offset += take;
        n -= take;
    }
}

}  // namespace store::internal
