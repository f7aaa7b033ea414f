// The time, as the program reads it. Code that waits for time to pass (an
// import or a repair that commits about once a second, a status window that
// lets the program breathe every few milliseconds) or asks how old something
// is (the daily backup) takes a Clock, so that a test can move the time on
// by hand instead of sleeping.
#pragma once

#include <chrono>

namespace platform {

class Clock {
  public:
    virtual ~Clock() = default;
    // Steady time, for how long something has run; never goes back.
    virtual std::chrono::steady_clock::time_point now() const = 0;
    // Calendar time, for the age of a file.
    virtual std::chrono::system_clock::time_point wallTime() const = 0;
};

// The system's clocks (std::chrono::steady_clock and system_clock).
const Clock& SystemClock();

}  // namespace platform
