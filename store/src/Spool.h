// Bytes written once, in order, and read back as often as needed: in memory
// up to kMemoryBytes, then in an unnamed temporary file (in $TMPDIR, else
// /tmp) that goes with the spool, so that a change of many articles and its
// place in the undo history take little memory.
//
// Failures: when no temporary file can be made the bytes stay in memory.
// A write or read of the file that fails throws std::bad_alloc, which the
// callers treat as memory that cannot be had: nothing is changed and the
// out-of-memory box is shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace store::internal {

class Spool {
  public:
    static constexpr std::size_t kMemoryBytes = std::size_t{1} << 20;

    Spool() = default;
    ~Spool();
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;

    std::uint64_t size() const { return fileBytes_ + buffer_.size(); }
    // Appends `n` bytes; returns where they start.
    std::uint64_t append(const void* data, std::size_t n);
    // Copies the `n` bytes at `offset` (all of them written before) to `out`.
    void read(std::uint64_t offset, void* out, std::size_t n) const;
    // Whether the bytes have gone to a file.
    bool inFile() const { return fd_ >= 0; }

  private:
    static constexpr std::size_t kBlock = std::size_t{64} << 10;
    void flush();

    // In memory: every byte; with a file: those not written to it yet.
    std::vector<std::uint8_t> buffer_;
    int fd_ = -1;
    bool noFile_ = false;  // no temporary file could be made
    std::uint64_t fileBytes_ = 0;
    // The last block read from the file.
    mutable std::vector<std::uint8_t> cache_;
    mutable std::uint64_t cacheAt_ = 0;
};

}  // namespace store::internal
