/*
 * Checks the arithmetic of the progress bar, then the life of the dialog that shows it.
 * ComputeBarPaint is a pure function and is tested from a table, while Progress is driven through
 * nested open and close calls with a CountingView in place of a window. The view records what it
 * is told, so the state in Progress and what reaches the display can be compared.
 */
#include <gtest/gtest.h>

#include "install/Progress.h"

using namespace install;

TEST(ProgressBar, PercentTextAndSplit) {
    // For 3 of 7 at width 178 the split is 178 * 3 / 7 + 1 = 77 and the text is 300 / 7 = 42. A
    // full bar ends at 178 + 1 = 179. The text is padded to four characters so that its width
    // stays the same.
    struct Case {
        std::uint32_t range, position;
        int split;
        const char* text;
    } cases[] = {
        {7, 3, 178 * 3 / 7 + 1, " 42%"},
        {7, 9, 179, "100%"},  // past the range: full
        {0, 0, 1, "  0%"},    // range 0 paints as 1
        {0, 5, 179, "100%"},
        {100, 100, 179, "100%"},
        {4000000000u, 2000000000u, 90, " 50%"},  // no overflow in the products
    };
    for (const Case& k : cases) {
        BarPaint paint = ComputeBarPaint(k.range, k.position, 178);
        EXPECT_EQ(paint.split, k.split) << k.range << "/" << k.position;
        EXPECT_EQ(paint.text, k.text) << k.range << "/" << k.position;
    }
}

namespace {

struct CountingView : ProgressView {
    // The counter belongs to the test and outlives the view, so it shows how often the factory
    // ran.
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
    auto* view = static_cast<CountingView*>(progress.view());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->position, 4u);
    // The 300 characters set above arrive cut to 200.
    EXPECT_EQ(view->lines.back().second.size(), 200u);

    // A nested open starts a new phase: the range returns to 100 and the position to 0, but the
    // window is kept and the factory is not called again.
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
    // One close too many is ignored; the count stays at 0 instead of going negative, which would
    // upset the next open.
    progress.close();
    EXPECT_EQ(progress.openCount(), 0);
}
