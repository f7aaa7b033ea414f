/*
 * Reads the standard steady and system clocks through the Clock interface.
 */
#include "platform/Clock.h"

namespace platform {
namespace {

class SystemClockImpl : public Clock {
  public:
    std::chrono::steady_clock::time_point now() const override {
        return std::chrono::steady_clock::now();
    }
    std::chrono::system_clock::time_point wallTime() const override {
        return std::chrono::system_clock::now();
    }
};

}  // namespace

const Clock& SystemClock() {
    // Built at the first call, so static initialisers can use it too.
    static const SystemClockImpl clock;
    return clock;
}

}  // namespace platform
