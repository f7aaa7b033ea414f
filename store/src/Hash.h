// 64-bit hashes of bytes for the tables that find articles, names and keys
// again by a few bytes each. Every user compares the real bytes (or counts
// sums of hashes on both sides alike), so the hash only has to spread well.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace store::internal {

// Spreads the bits of `x` over the whole word (the splitmix64 finaliser).
inline std::uint64_t Mix(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    x ^= x >> 31;
    return x;
}

// The hash of `n` bytes, eight at a time; different seeds give unrelated
// hashes of the same bytes.
inline std::uint64_t HashBytes(const void* data, std::size_t n, std::uint64_t seed = 0) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::uint64_t h = Mix(seed ^ n);
    for (std::size_t i = 0; i < n; i += 8) {
        std::uint64_t w = 0;
        std::memcpy(&w, p + i, std::min<std::size_t>(8, n - i));
        h = Mix(h ^ w);
    }
    return h;
}

inline std::uint64_t HashBytes(std::string_view text, std::uint64_t seed = 0) {
    return HashBytes(text.data(), text.size(), seed);
}

}  // namespace store::internal
