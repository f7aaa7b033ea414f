/*
 * Works out how full a progress gauge is, as a percentage, a width and a text.
 */
#include "articles/ProgressGauge.h"

#include <algorithm>

namespace articles {

namespace {

// value * factor / total for value <= total, exact for every 64-bit total.
std::uint64_t Scale(std::uint64_t value, std::uint64_t factor, std::uint64_t total) {
    return static_cast<std::uint64_t>(static_cast<unsigned __int128>(value) * factor / total);
}

}  // namespace

GaugeFill GaugeFor(std::uint64_t done, std::uint64_t total, int width) {
    GaugeFill fill;
    const std::uint64_t w = width > 0 ? static_cast<std::uint64_t>(width) : 0;
    if (total != 0) {
        // Scale needs value <= total, so a `done` beyond the total counts as full.
        done = std::min(done, total);
        // Division rounds down: 999 of 1000 is 99, and 100 needs done == total.
        fill.percent = static_cast<std::uint32_t>(Scale(done, 100, total));
        fill.filled = static_cast<int>(Scale(done, w, total));
    }
    fill.text = std::to_string(fill.percent) + "%";
    return fill;
}

}  // namespace articles
