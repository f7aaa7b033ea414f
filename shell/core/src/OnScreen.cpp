/*
 * Fits a window with its margins into an area; the outer size is cut to the area first, because
 * std::clamp needs a lower bound that does not exceed the upper.
 */
#include "shell/OnScreen.h"

#include <algorithm>

namespace shell {

Box FitInside(Box window, Box area, Margins m) {
    const int outerWidth = std::min(window.width + m.left + m.right, area.width);
    const int outerHeight = std::min(window.height + m.top + m.bottom, area.height);
    // Margins that fill the area still leave 1 pixel.
    window.width = std::max(outerWidth - m.left - m.right, 1);
    window.height = std::max(outerHeight - m.top - m.bottom, 1);
    const int left = std::clamp(window.x - m.left, area.x, area.x + area.width - outerWidth);
    const int top = std::clamp(window.y - m.top, area.y, area.y + area.height - outerHeight);
    window.x = left + m.left;
    window.y = top + m.top;
    return window;
}

}  // namespace shell
