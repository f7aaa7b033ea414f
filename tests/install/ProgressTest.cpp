/*
 * Checks the arithmetic behind a progress bar and the life of the dialog that shows it. The first
 * test feeds ranges and positions to ComputeBarValue; the second opens, nests and closes a
 * Progress whose factory supplies a recording view.
 */
#include <gtest/gtest.h>

#include "install/Progress.h"

using namespace install;

TEST(ProgressBar, ValueOfMaximumAndPercentText) {
    struct Case {
        std::uint32_t range, position;
        int maximum, value;
        const char* text;
    } cases[] = {
        {7, 3, 7, 3, " 42%"},
        {7, 9, 7, 7, "100%"},  // past the range: full
        {0, 0, 1, 0, "  0%"},  // range 0 counts as 1
        {0, 5, 1, 1, "100%"},
        {100, 100, 100, 100, "100%"},
        // Beyond int: scaled, the percentage kept; no overflow in the products.
        {4000000000u, 2000000000u, kScaledBarMaximum, kScaledBarMaximum / 2, " 50%"},
        {4294967295u, 4294967294u, kScaledBarMaximum, 999999999, " 99%"},
    };
    // Percentages are cut off, not rounded: 3 of 7 is 42.86 percent and shows 42, so 100 appears
    // only once the position reaches the range. The number is padded to three places, which keeps
    // the text four characters wide.
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.range) + "/" + std::to_string(k.position));
        const BarValue bar = ComputeBarValue(k.range, k.position);
        EXPECT_EQ(bar.maximum, k.maximum);
        EXPECT_EQ(bar.value, k.value);
        EXPECT_EQ(bar.text, k.text);
    }
}

namespace {

struct CountingView : ProgressView {
    // The counter belongs to the test and outlives the view, so it can tell how many views were
    // built.
    explicit CountingView(int& made) { ++made; }
    void lineChanged(int control, const std::string& text) override {
        lines.emplace_back(control, text);
    }
    void barChanged(std::uint32_t r, std::uint32_t p) override { range = r, position = p; }
    std::vector<std::pair<int, std::string>> lines;
    std::uint32_t range = 0, position = 0;
};

}  // namespace

TEST(ProgressDialog, NestingResetsTheBarAndKeepsOneView) {
    int made = 0;
    Progress progress([&]() { return std::make_unique<CountingView>(made); });
    // Closed: every operation is without effect.
    progress.setText(kProgressLine2, "ignored");
    progress.step(3);
    EXPECT_EQ(progress.position(), 0u);
    EXPECT_EQ(progress.text(kProgressLine2), "");

    progress.open();
    progress.setRange(10);
    progress.step(4);
    progress.setText(kProgressLine2, std::string(300, 'x'));
    // The cast holds because the factory makes nothing else. Progress owns the view, so this
    // pointer must not be followed after the last close.
    auto* view = static_cast<CountingView*>(progress.view());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->position, 4u);
    // Of the 300 characters only 200 reach the view.
    EXPECT_EQ(view->lines.back().second.size(), 200u);

    progress.open();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(progress.view(), view);
    EXPECT_EQ(progress.range(), 100u);
    EXPECT_EQ(progress.position(), 0u);
    EXPECT_EQ(view->range, 100u);

    progress.close();
    EXPECT_TRUE(progress.isOpen());
    EXPECT_EQ(progress.view(), view);
    progress.close();
    EXPECT_FALSE(progress.isOpen());
    EXPECT_EQ(progress.view(), nullptr);
    // A surplus close leaves the count at 0 instead of taking it below.
    progress.close();
    EXPECT_EQ(progress.openCount(), 0);
}
