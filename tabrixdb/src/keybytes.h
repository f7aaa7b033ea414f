// Byte runs of keys, eight bytes at a time: the shared prefix of two keys
// (for leading compression and for comparisons that skip what is known to be
// equal) and the run of padding at a key's end.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace tabrixdb::keybytes {

inline std::uint64_t Load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// The length of the prefix that a and b share, at least `from` (the caller
// knows the first `from` bytes to be equal) and at most `len`.
inline int SharedPrefix(const std::uint8_t* a, const std::uint8_t* b, int from, int len) {
    int i = from;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= len; i += 8) {
            const std::uint64_t x = Load64(a + i) ^ Load64(b + i);
            if (x != 0)
                return i + std::countr_zero(x) / 8;
        }
    }
    while (i < len && a[i] == b[i]) ++i;
    return i;
}

// Compares a and b (len bytes, unsigned) knowing their first `from` bytes
// equal; *shared gets the length of the prefix they share.
inline int CompareFrom(const std::uint8_t* a, const std::uint8_t* b, int from, int len,
                       int* shared) {
    const int i = SharedPrefix(a, b, from, len);
    *shared = i;
    if (i == len)
        return 0;
    return a[i] < b[i] ? -1 : 1;
}

// How many of the last bytes of k[0, len) equal `pad`.
inline int TrailingPad(const std::uint8_t* k, int len, std::uint8_t pad) {
    int n = 0;
    const std::uint64_t word = 0x0101010101010101ull * pad;
    while (n + 8 <= len && Load64(k + len - n - 8) == word) n += 8;
    while (n < len && k[len - 1 - n] == pad) ++n;
    return n;
}

}  // namespace tabrixdb::keybytes
