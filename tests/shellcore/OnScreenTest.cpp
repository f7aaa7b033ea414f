// The rule that keeps windows wholly on their screen or in the workspace.
#include <gtest/gtest.h>

#include "shell/OnScreen.h"

namespace {

using shell::Box;

TEST(FitInside, MovesBackAndShrinksWhatDoesNotFit) {
    const Box screen{0, 0, 960, 540};  // 1920 x 1080 at scale factor 2
    struct Case {
        const char* label;
        Box window;
        shell::Margins margins;
        Box expected;
    };
    const Case cases[] = {
        {"inside stays", {100, 50, 400, 300}, {}, {100, 50, 400, 300}},
        {"the default frame, too large", {0, 0, 800, 600}, {}, {0, 0, 800, 540}},
        {"1600 x 1200", {20, 20, 1600, 1200}, {}, {0, 0, 960, 540}},
        {"hanging past the right and bottom", {800, 400, 400, 300}, {}, {560, 240, 400, 300}},
        {"left of and above the screen", {-50, -30, 200, 100}, {}, {0, 0, 200, 100}},
        {"title bar and borders fit too", {0, 0, 400, 300}, {4, 24, 4, 4}, {4, 24, 400, 300}},
        {"tall with its title bar", {10, 10, 400, 600}, {2, 20, 2, 2}, {10, 20, 400, 518}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shell::FitInside(c.window, screen, c.margins), c.expected) << c.label;
    }
    // Another screen's area (a second monitor to the right).
    EXPECT_EQ(shell::FitInside({1900, 10, 300, 200}, {1920, 0, 1280, 1024}),
              (Box{1920, 10, 300, 200}));
}

}  // namespace
