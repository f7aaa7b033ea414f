// Reading a whole file that is not open for update, at any position, through
// a small cache of blocks, for the passes over a catalogue that must not
// hold it in memory (the check, the salvage of a damaged file).
//
// The cache is direct-mapped: block b lives in slot b % kSlots, so a pass
// that goes forwards or backwards through the file keeps its neighbourhood,
// and the memory is kSlots x kBlockBytes (4 MiB) whatever the file's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tabrixdb/file.h"

namespace tabrixdb {

class BlockReader {
  public:
    static constexpr std::size_t kBlockBytes = 8192;
    static constexpr std::size_t kSlots = 512;

    // `file` must outlive the reader; `size` is its length.
    BlockReader(File& file, std::uint64_t size);

    std::uint64_t size() const { return size_; }
    // Copies the `n` bytes at `pos` to `out`. Bytes beyond the end of the
    // file, and bytes that cannot be read, are given as zeros; the first
    // read error is kept (error()).
    void Read(std::uint64_t pos, void* out, std::size_t n);
    std::uint8_t Byte(std::uint64_t pos);
    std::uint16_t U16(std::uint64_t pos);
    std::uint32_t U32(std::uint64_t pos);
    // 0, or the error of the first read that failed.
    int error() const { return error_; }

  private:
    struct Slot {
        std::uint64_t block = ~std::uint64_t{0};
        std::vector<std::uint8_t> bytes;
    };
    const Slot& Load(std::uint64_t block);

    File& file_;
    std::uint64_t size_;
    std::vector<Slot> slots_;
    int error_ = 0;
};

}  // namespace tabrixdb
