// What the caller of an export or import loop sees while it runs: a progress
// call after every article written or line read, and a stop flag.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/Clock.h"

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

    // The import only: its changes are committed (made whole on the disk)
    // when this much time has passed since the last commit, after
    // `commitEvery` articles when that is not 0, and at its end. `committed`
    // is called after each commit with the number of articles committed so
    // far. May be empty.
    std::chrono::milliseconds commitInterval{1000};
    std::uint32_t commitEvery = 0;
    std::function<void(std::uint32_t committed)> committed;

    // The import's time for `commitInterval`; never null.
    const platform::Clock* clock = &platform::SystemClock();
};

}  // namespace exchange
