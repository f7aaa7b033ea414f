// What the caller of an export or import loop sees while it runs: a progress
// call after every article written or line read, and a stop flag.
#pragma once

#include <cstdint>
#include <functional>

namespace exchange {

struct ExchangeControl {
    // Called once per step of the loop with the progress so far: the number of
    // articles written (export) or the file position reached (import). A status
    // window lets its Stop button through here and draws its gauge. May be empty.
    std::function<void(std::uint64_t done)> progress;
    // Set by the loops when they start: what `done` counts up to (the
    // articles to write, or the file's size; 0 when it cannot be told).
    std::uint64_t total = 0;
    // Set (by the caller, for instance from `progress`) to end the loop after
    // the current article or line. The loops clear it when they start.
    bool stop = false;
};

}  // namespace exchange
