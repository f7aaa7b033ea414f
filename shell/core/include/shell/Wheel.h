// The mouse wheel and the touchpad: their turns and distances become whole
// scroll steps of a window (lines, or articles in the article window), the
// rest kept for the next event, so that slow, smooth scrolling adds up.
#pragma once

namespace shell {

// Eighths of a degree in one notch of a common wheel.
inline constexpr int kWheelNotch = 120;

class WheelSteps {
  public:
    // A wheel turn of `angle` eighths of a degree, positive away from the
    // user; a notch scrolls `stepsPerNotch` steps. Returns the steps to
    // scroll, positive towards the end of the list.
    int turn(int angle, int stepsPerNotch);
    // A touchpad's move of `pixels`, positive when the content is to move
    // down (towards the start); `pixelsPerStep` is the height of a step.
    int move(int pixels, int pixelsPerStep);
    // Forgets a part step (another kind of scrolling came in between).
    void reset() { angleRest_ = pixelRest_ = 0; }

  private:
    long long angleRest_ = 0;  // in 1/kWheelNotch of a step
    long long pixelRest_ = 0;
};

}  // namespace shell
