// Little-endian integers, as the stored records and the resources hold them.
// (Keys hold their counts and positions most significant byte first; see
// PutBigEndian32 in Records.h.)
#pragma once

#include <cstdint>

namespace store::internal {

inline void PutLittleEndian16(std::uint8_t* dst, std::uint16_t value) {
    dst[0] = static_cast<std::uint8_t>(value);
    dst[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void PutLittleEndian32(std::uint8_t* dst, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) dst[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline std::uint32_t GetLittleEndian32(const std::uint8_t* src) {
    return std::uint32_t{src[0]} | std::uint32_t{src[1]} << 8 | std::uint32_t{src[2]} << 16 |
           std::uint32_t{src[3]} << 24;
}

}  // namespace store::internal
