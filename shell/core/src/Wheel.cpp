/*
 * Each input is subtracted from its own rest, whole steps are taken out, and the other rest is
 * dropped.
 */
#include "shell/Wheel.h"

#include <algorithm>

namespace shell {

int WheelSteps::turn(int angle, int stepsPerNotch) {
    pixelRest_ = 0;
    // At 3 steps per notch, a turn of 30 leaves -90; a second makes -180, giving -1 step and a
    // rest of -60.
    angleRest_ -= static_cast<long long>(angle) * std::max(stepsPerNotch, 1);
    const long long steps = angleRest_ / kWheelNotch;  // truncates towards 0
    angleRest_ -= steps * kWheelNotch;
    return static_cast<int>(steps);
}

int WheelSteps::move(int pixels, int pixelsPerStep) {
    angleRest_ = 0;
    pixelRest_ -= pixels;
    const long long per = std::max(pixelsPerStep, 1);
    const long long steps = pixelRest_ / per;
    pixelRest_ -= steps * per;
    return static_cast<int>(steps);
}

}  // namespace shell
