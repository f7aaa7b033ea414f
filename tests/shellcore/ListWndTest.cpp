// The list-window helpers over a fake window.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "shell/ListWnd.h"

namespace {

using shell::ScrollBar;
using shell::ScrollCode;

// Stands in for a real window: getters answer from plain fields a test sets beforehand, and the
// action calls leave a flag, a count or a list entry to check afterwards. postScroll only records
// the request and moves nothing, so the key tests compare codes, not positions.
class FakeWindow : public shell::ListWndHost {
  public:
    shell::ScrollRange v, h;
    // With these defaults a page is 400 / 8 = 50 columns, which the range and paging tests count
    // on.
    int cw = 8, width = 400;
    bool help = false, maximized = false, cornerDrag = false;
    std::vector<std::pair<ScrollBar, ScrollCode>> posted;
    std::vector<int> contexts;
    int contents = 0, scrolledBy = 0, invalidated = 0;

    shell::ScrollRange scrollRange(ScrollBar bar) const override {
        return bar == ScrollBar::Vertical ? v : h;
    }
    // Leaves pos alone even when it falls outside the new range, so a position that ends up inside
    // it must have come through setScrollPos.
    void setScrollRange(ScrollBar bar, int min, int max, bool) override {
        auto& r = bar == ScrollBar::Vertical ? v : h;
        r.min = min;
        r.max = max;
    }
    void setScrollPos(ScrollBar bar, int pos, bool) override {
        (bar == ScrollBar::Vertical ? v : h).pos = pos;
    }
    void postScroll(ScrollBar bar, ScrollCode code) override { posted.emplace_back(bar, code); }
    int charWidth() const override { return cw; }
    int clientWidth() const override { return width; }
    void scrollClient(int dx) override { scrolledBy += dx; }
    void invalidate() override { ++invalidated; }
    bool isMaximized() const override { return maximized; }
    void maximize() override { maximized = true; }
    void restore() override { maximized = false; }
    void startCornerDrag() override { cornerDrag = true; }
    bool helpMode() const override { return help; }
    void setHelpMode(bool on) override { help = on; }
    void showHelpContext(int context) override { contexts.push_back(context); }
    void showHelpContents() override { ++contents; }
};

TEST(ListWndThumbPos, PercentOfTheListAndZeroForAnEmptyOne) {
    EXPECT_EQ(shell::ListWndThumbPos(0, 0), 0);
    EXPECT_EQ(shell::ListWndThumbPos(5, 0), 0);
    // 1 * 100 / 4 = 25: the first argument is the line, the second the length of the list.
    EXPECT_EQ(shell::ListWndThumbPos(1, 4), 25);
    EXPECT_EQ(shell::ListWndThumbPos(200, 200), 100);
    // Unsigned 32-bit arithmetic, taken as 16 bits.
    EXPECT_EQ(shell::ListWndThumbPos(50000000u, 100000000u), 50);
}

TEST(ListWndSetScrollRanges, EmptyListFittingListAndLongList) {
    struct Case {
        unsigned total;
        int clientHeight;
        int vMax;
        int hMax;
    };
    // 16-pixel lines, 400 / 8 = 50 visible columns of a 78-column row.
    const Case cases[] = {
        {0, 160, 0, 0},      // nothing: both ranges empty
        {10, 160, 0, 28},    // exactly fits: no vertical range
        {11, 160, 100, 28},  // one more line: 0..100
    };
    for (const Case& c : cases) {
        FakeWindow w;
        // Both positions start high enough to need pulling back. The horizontal 60 must drop to
        // 28, or to 0 for an empty list, while the vertical 40 survives only in the 0..100 case.
        w.v.pos = 40;
        w.h.pos = 60;
        // Ten lines of 16 pixels fill the 160-pixel height exactly, and the eleventh needs 176.
        // Sideways, 78 columns less the 50 visible leave a maximum of 28, but an empty list gets 0
        // whatever its row width.
        shell::ListWndSetScrollRanges(w, c.total, 78, 8, 16, 400, c.clientHeight, true);
        EXPECT_EQ(w.v.max, c.vMax) << c.total;
        EXPECT_EQ(w.h.max, c.hMax) << c.total;
        EXPECT_EQ(w.v.pos, std::min(40, c.vMax)) << c.total;
        EXPECT_EQ(w.h.pos, std::min(60, c.hMax)) << c.total;
    }
}

TEST(ListWndHScroll, StepsByColumnsAndPagesWithinTheRange) {
    FakeWindow w;
    w.h = {0, 30, 5};
    shell::ListWndHScroll(w, ScrollCode::LineDown, 0);
    EXPECT_EQ(w.h.pos, 6);
    // One column is 8 pixels, and the sign is negative because the contents move left when the
    // position grows.
    EXPECT_EQ(w.scrolledBy, -8);
    // 6 + 50 would be 56, so the position stops at the maximum of 30.
    shell::ListWndHScroll(w, ScrollCode::PageDown, 0);  // 50 columns, limited to the range
    EXPECT_EQ(w.h.pos, 30);
    // Earlier scrolls may have invalidated the window already, so the count is kept and compared
    // instead of being expected to be zero.
    const int invalidated = w.invalidated;
    shell::ListWndHScroll(w, ScrollCode::LineDown, 0);  // at the end: nothing moves
    EXPECT_EQ(w.h.pos, 30);
    EXPECT_EQ(w.invalidated, invalidated);
    // The thumb code takes its target from the last argument; the line and page calls here pass 0
    // for it.
    shell::ListWndHScroll(w, ScrollCode::ThumbPosition, 12);
    EXPECT_EQ(w.h.pos, 12);

    // A window narrower than one character still moves one column a page.
    FakeWindow narrow;
    // 5 / 8 is 0 whole columns, so without a minimum of one a page would not move at all; here it
    // goes from 3 to 2.
    narrow.width = 5;
    narrow.h = {0, 77, 3};
    shell::ListWndHScroll(narrow, ScrollCode::PageUp, 0);
    EXPECT_EQ(narrow.h.pos, 2);
}

TEST(ListWndHScroll, HelpModeShowsTheBarsTopicAndDoesNotScroll) {
    FakeWindow w;
    w.h = {0, 30, 5};
    w.help = true;
    // Help mode must outlast codes that end or accompany a scroll, or the topic would be lost
    // before the user picks a bar. The next call, a real move, shows the topic and uses up the
    // mode.
    shell::ListWndHScroll(w, ScrollCode::EndScroll, 0);  // not a moving code
    EXPECT_TRUE(w.help);
    shell::ListWndHScroll(w, ScrollCode::LineDown, 0);
    EXPECT_FALSE(w.help);
    // Comparing the whole list also proves that the EndScroll call added no topic of its own.
    EXPECT_EQ(w.contexts, std::vector<int>{248});
    EXPECT_EQ(w.h.pos, 5);

    FakeWindow v;
    v.help = true;
    // A thumb position does not count as a pick on the vertical bar either; PageDown does, and
    // shows 249 where the horizontal bar shows 248.
    shell::ListWndVScrollHelp(v, ScrollCode::ThumbPosition);
    EXPECT_TRUE(v.help);
    shell::ListWndVScrollHelp(v, ScrollCode::PageDown);
    EXPECT_EQ(v.contexts, std::vector<int>{249});
    EXPECT_FALSE(v.help);
}

TEST(ListWndKeyDown, VerticalKeysOnlyWithARangeSidewaysKeysAlways) {
    FakeWindow fits;  // vertical range 0..0
    shell::ListWndKeyDown(fits, shell::ListKey::Home, false);
    shell::ListWndKeyDown(fits, shell::ListKey::Down, false);
    shell::ListWndKeyDown(fits, shell::ListKey::Left, false);
    // Home and Down are dropped because there is nothing to scroll vertically, so the one entry
    // left is from Left. It asks for a page, not a single column.
    ASSERT_EQ(fits.posted.size(), 1u);
    EXPECT_EQ(fits.posted[0], std::pair(ScrollBar::Horizontal, ScrollCode::PageUp));

    FakeWindow w;
    w.v = {0, 100, 0};
    const std::pair<shell::ListKey, ScrollCode> keys[] = {
        {shell::ListKey::PageUp, ScrollCode::PageUp},
        {shell::ListKey::PageDown, ScrollCode::PageDown},
        {shell::ListKey::Home, ScrollCode::Top},
        {shell::ListKey::End, ScrollCode::Bottom},
        {shell::ListKey::Up, ScrollCode::LineUp},
        {shell::ListKey::Down, ScrollCode::LineDown}};
    for (const auto& [key, code] : keys) {
        // Cleared for each key, so that a size of 1 means this key posted exactly one request.
        w.posted.clear();
        shell::ListWndKeyDown(w, key, false);
        ASSERT_EQ(w.posted.size(), 1u);
        EXPECT_EQ(w.posted[0], std::pair(ScrollBar::Vertical, code));
    }
    w.posted.clear();
    shell::ListWndKeyDown(w, shell::ListKey::Right, false);
    EXPECT_EQ(w.posted[0], std::pair(ScrollBar::Horizontal, ScrollCode::PageDown));
}

TEST(ListWndKeyDown, HelpKeys) {
    FakeWindow w;
    shell::ListWndKeyDown(w, shell::ListKey::F1, false);
    EXPECT_EQ(w.contents, 1);
    // The last argument is the Shift state: plain F1 opens the contents, while Shift+F1 only turns
    // help mode on and waits for a click or a key.
    shell::ListWndKeyDown(w, shell::ListKey::F1, true);
    EXPECT_TRUE(w.help);
    shell::ListWndKeyDown(w, shell::ListKey::Escape, false);
    EXPECT_FALSE(w.help);
    EXPECT_TRUE(w.contexts.empty());  // Shift+F1 then Esc shows nothing
}

TEST(ListWndNcLButtonDown, HelpContextsOfTheFramePartsAndTheSizeBoxDrag) {
    const std::pair<shell::HitTest, int> parts[] = {
        {shell::HitTest::Caption, 240},    {shell::HitTest::SizeBox, 241},
        {shell::HitTest::MinButton, 242},  {shell::HitTest::MaxButton, 243},
        {shell::HitTest::SystemMenu, 244}, {shell::HitTest::Border, 245}};
    for (const auto& [hit, context] : parts) {
        // A fresh window for each part, since showing a topic turns help mode off again.
        FakeWindow w;
        w.help = true;
        shell::ListWndNcLButtonDown(w, hit);
        EXPECT_EQ(w.contexts, std::vector<int>{context});
        EXPECT_FALSE(w.help);
        // Matters for the size box: in help mode its press is answered with the topic and must not
        // start a drag as well.
        EXPECT_FALSE(w.cornerDrag);
    }
    // Parts without a topic leave help mode on.
    for (shell::HitTest hit :
         {shell::HitTest::Menu, shell::HitTest::HScroll, shell::HitTest::Client}) {
        FakeWindow w;
        w.help = true;
        shell::ListWndNcLButtonDown(w, hit);
        EXPECT_TRUE(w.help);
        EXPECT_TRUE(w.contexts.empty());
    }
    FakeWindow w;
    shell::ListWndNcLButtonDown(w, shell::HitTest::SizeBox);
    EXPECT_TRUE(w.cornerDrag);
    // A double click on the caption changes nothing in this helper; on the size box it toggles,
    // maximizing first and restoring the second time.
    shell::ListWndNcDblClk(w, shell::HitTest::Caption);
    EXPECT_FALSE(w.maximized);
    shell::ListWndNcDblClk(w, shell::HitTest::SizeBox);
    EXPECT_TRUE(w.maximized);
    shell::ListWndNcDblClk(w, shell::HitTest::SizeBox);
    EXPECT_FALSE(w.maximized);
}

}  // namespace
