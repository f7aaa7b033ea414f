// A clock for tests that moves only when told: advance() moves both times
// on at once; with a tick, every reading of the steady time moves it on by
// the tick afterwards (for loops that read the clock once per step).
#pragma once

#include <chrono>

#include "platform/Clock.h"

namespace support {

class ManualClock : public platform::Clock {
  public:
    // The steady time starts at an arbitrary point, the calendar time at the
    // system's time now (so that file times compare with it as they would
    // with the system's clock).
    ManualClock() : wall_(std::chrono::system_clock::now()) {}

    std::chrono::steady_clock::time_point now() const override {
        const auto at = steady_;
        steady_ += tick_;
        return at;
    }
    std::chrono::system_clock::time_point wallTime() const override { return wall_; }

    void advance(std::chrono::steady_clock::duration by) {
        steady_ += by;
        wall_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(by);
    }
    void setTick(std::chrono::steady_clock::duration tick) { tick_ = tick; }

  private:
    mutable std::chrono::steady_clock::time_point steady_{std::chrono::hours(1)};
    std::chrono::system_clock::time_point wall_;
    std::chrono::steady_clock::duration tick_{};
};

}  // namespace support
