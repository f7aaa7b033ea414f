/*
 * Splits each read at block boundaries and copies the pieces out of cached blocks; the fixed-width
 * getters take the same path, so their values may straddle two blocks.
 */
#include "block_reader.h"

#include <algorithm>
#include <cstring>

#include "codec.h"

namespace tabrixdb {

BlockReader::BlockReader(File& file, std::uint64_t size)
    : file_(file), size_(size), slots_(kSlots) {}

// The block must start below size_, or size_ - start wraps; Read checks this first. The reference
// holds until another block takes the slot.
const BlockReader::Slot& BlockReader::Load(std::uint64_t block) {
    Slot& s = slots_[block % kSlots];
    if (s.block == block)
        return s;
    const std::uint64_t start = block * kBlockBytes;
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(kBlockBytes, size_ - start));
    s.bytes.assign(kBlockBytes, 0);
    if (const int rc = file_.Read(start, s.bytes.data(), n); rc != 0) {
        if (error_ == 0)
            error_ = rc;
        std::fill(s.bytes.begin(), s.bytes.end(), 0);
    }
    // Set after a failed read too, so its zeros are served without a retry until another block
    // takes the slot.
    s.block = block;
    return s;
}

void BlockReader::Read(std::uint64_t pos, void* out, std::size_t n) {
    auto* to = static_cast<std::uint8_t*>(out);
    while (n > 0) {
        if (pos >= size_) {
            std::memset(to, 0, n);
            return;
        }
        const std::uint64_t block = pos / kBlockBytes;
        const std::size_t at = static_cast<std::size_t>(pos % kBlockBytes);
        // Four bytes at 8190 take 2 from block 0, then 2 from block 1.
        const std::size_t take = std::min(n, kBlockBytes - at);
        std::memcpy(to, Load(block).bytes.data() + at, take);
        to += take;
        pos += take;
        n -= take;
    }
}

std::uint8_t BlockReader::Byte(std::uint64_t pos) {
    std::uint8_t b = 0;
    Read(pos, &b, 1);
    return b;
}

std::uint16_t BlockReader::U16(std::uint64_t pos) {
    std::uint8_t b[2];
    Read(pos, b, sizeof b);
    return codec::GetU16(b);
}

std::uint32_t BlockReader::U32(std::uint64_t pos) {
    std::uint8_t b[4];
    Read(pos, b, sizeof b);
    return codec::GetU32(b);
}

}  // namespace tabrixdb
