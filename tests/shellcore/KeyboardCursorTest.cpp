// The keyboard cursor, exact paging and the wheel's steps, over a sequence of
// entries 1 to n whose heights a test chooses.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "recordlists/RecordList.h"
#include "shell/KeyboardCursor.h"
#include "shell/RecordingWindowHost.h"
#include "shell/Wheel.h"

namespace {

using shell::CursorKey;

// Entries 1..n in order; entry e has ordinal e.
class Numbers : public shell::ScrollSequence {
  public:
    explicit Numbers(std::uint32_t n) : n_(n) {}
    std::uint32_t size() override { return n_; }
    // Entry 0 stands for no entry, so an empty sequence answers 0 for both its first and its last.
    std::uint32_t first() override { return n_ ? 1 : 0; }
    std::uint32_t last() override { return n_; }
    std::uint32_t step(std::uint32_t from, bool forward) override {
        // Without this check a backward step from 0 would wrap around to the largest unsigned
        // value. Stepping off either end also gives 0: back from 1, or forward from 20 in a
        // sequence of 20.
        if (from == 0)
            return 0;
        return forward ? (from < n_ ? from + 1 : 0) : from - 1;
    }
    // Uses the shell's own percentage mapping, so the test sequence cannot disagree with it on
    // rounding.
    std::uint32_t atPercent(int percent) override {
        return static_cast<std::uint32_t>(shell::OrdinalAtPercent(n_, percent));
    }
    std::uint32_t ordinalOf(std::uint32_t entry) override { return entry; }

  private:
    std::uint32_t n_;
};

// Gives each entry a height of one line unless the test puts another in the map, in a window of
// five lines.
class Heights : public shell::RowLayout {
  public:
    int linesOf(std::uint32_t entry) override {
        // find leaves the map unchanged, while operator[] would insert a height of 0 for an entry
        // not listed.
        auto it = lines.find(entry);
        return it == lines.end() ? 1 : it->second;
    }
    int visibleLines() override { return visible; }
    std::map<std::uint32_t, int> lines;
    int visible = 5;
};

class KeyboardCursorTest : public ::testing::Test {
  protected:
    void TearDown() override { selection.clear(); }
    // Sends one key to MoveCursor with the fixture's shared state, so each call continues from
    // where the last one left the cursor, view and selection. The tests give pageSteps only with
    // the page keys.
    void key(CursorKey k, bool shift = false, int pageSteps = 0) {
        shell::MoveCursor(host, view, numbers, rows, selection, k, shift, pageSteps);
    }
    // Keeps the order of the selection list, which is why the tests can tell {2, 1} from {1, 2}.
    std::vector<std::uint32_t> selected() const {
        return std::vector<std::uint32_t>(selection.begin(), selection.end());
    }

    Numbers numbers{20};
    Heights rows;
    shell::ScrollView view;
    recordlists::RecordList selection;
    shell::RecordingWindowHost host{800, 96, 8, 16};
};

TEST_F(KeyboardCursorTest, TheFirstKeyPutsTheCursorOnTheTopAndTheViewFollowsIt) {
    // With no cursor yet, the first key only places it on the top entry, 1, and does not move on
    // to 2.
    key(CursorKey::Down);
    EXPECT_EQ(view.cursorRecord, 1u);
    EXPECT_EQ(view.topRecord, 1u);
    for (int i = 0; i < 4; ++i) key(CursorKey::Down);
    EXPECT_EQ(view.cursorRecord, 5u);
    EXPECT_EQ(view.topRecord, 1u) << "five lines hold entries 1 to 5";
    // Five one-line entries fit, so showing entry 6 at the bottom needs 2 at the top. The view
    // moves by as little as it has to.
    key(CursorKey::Down);
    EXPECT_EQ(view.cursorRecord, 6u);
    EXPECT_EQ(view.topRecord, 2u) << "the cursor is the last entry wholly visible";
    EXPECT_EQ(view.topIndex, 2u);
    // The scroll position is a percentage of the sequence: entry 2 of 20 gives 10.
    EXPECT_EQ(host.scrollRange(shell::ScrollBar::Vertical).pos, 2 * 100 / 20);
    for (int i = 0; i < 5; ++i) key(CursorKey::Up);
    EXPECT_EQ(view.cursorRecord, 1u);
    EXPECT_EQ(view.topRecord, 1u);
    EXPECT_TRUE(selected().empty()) << "moving alone selects nothing";
    key(CursorKey::End);
    EXPECT_EQ(view.cursorRecord, 20u);
    // Entries 16 to 20 fill the five lines exactly.
    EXPECT_EQ(view.topRecord, 16u);
    key(CursorKey::Home);
    EXPECT_EQ(view.topRecord, 1u);
}

TEST_F(KeyboardCursorTest, ShiftSelectsFromTheAnchorAndSpaceToggles) {
    key(CursorKey::Down);
    key(CursorKey::Down);  // cursor on 2
    // The entry under the cursor, 2, becomes the anchor and is selected along with the one moved
    // to.
    key(CursorKey::Down, true);
    key(CursorKey::Down, true);
    key(CursorKey::Down, true);
    EXPECT_EQ(selected(), (std::vector<std::uint32_t>{2, 3, 4, 5}));
    key(CursorKey::Up, true);
    key(CursorKey::Up, true);
    EXPECT_EQ(selected(), (std::vector<std::uint32_t>{2, 3})) << "going back deselects";
    // Moving from 3 to 1 drops 3, keeps the anchor 2 and adds 1 behind it, hence the order 2, 1.
    key(CursorKey::Up, true);
    key(CursorKey::Up, true);
    EXPECT_EQ(selected(), (std::vector<std::uint32_t>{2, 1})) << "past the anchor upwards";
    EXPECT_GE(host.menuUpdates, 6);

    key(CursorKey::Down);
    key(CursorKey::Down);
    key(CursorKey::Down);  // cursor on 4, the selection stays
    EXPECT_EQ(selected(), (std::vector<std::uint32_t>{2, 1}));
    EXPECT_TRUE(shell::ToggleAtCursor(host, view, selection));
    EXPECT_EQ(selected(), (std::vector<std::uint32_t>{2, 1, 4}));
    EXPECT_TRUE(shell::ToggleAtCursor(host, view, selection));
    EXPECT_EQ(selected(), (std::vector<std::uint32_t>{2, 1}));
    // The plain moves ended the old range, so a new one starts at 4. It adds 17 entries, 4 to 20,
    // and leaves 2 and 1 selected.
    key(CursorKey::End, true);
    EXPECT_EQ(selected().size(), 2u + 17u) << "4 to 20 added";
    view.reset();
    EXPECT_FALSE(shell::ToggleAtCursor(host, view, selection)) << "no cursor after a reset";
}

TEST_F(KeyboardCursorTest, PagesMoveTheCursorWithTheViewAndThenToTheEnd) {
    // Four steps from entry 1 bring both the top and the cursor to 5.
    key(CursorKey::PageDown, false, 4);  // no cursor yet: it comes along from the top
    EXPECT_EQ(view.topRecord, 5u);
    EXPECT_EQ(view.cursorRecord, 5u);
    key(CursorKey::Home);
    key(CursorKey::PageDown, false, 4);
    EXPECT_EQ(view.topRecord, 5u);
    EXPECT_EQ(view.cursorRecord, 5u);
    key(CursorKey::PageDown, true, 4);
    EXPECT_EQ(view.cursorRecord, 9u);
    EXPECT_EQ(selected(), (std::vector<std::uint32_t>{5, 6, 7, 8, 9}));
    // Puts the last entry at the top by hand, so PageDown can only send the cursor to the end.
    // PageUp then goes back four entries, from 20 to 16.
    view.topRecord = view.topIndex = 20;  // the view cannot page any further
    key(CursorKey::PageDown, false, 4);
    EXPECT_EQ(view.cursorRecord, 20u);
    key(CursorKey::PageUp, false, 4);
    EXPECT_EQ(view.topRecord, 16u);
    EXPECT_EQ(view.cursorRecord, 16u);
}

TEST_F(KeyboardCursorTest, TallEntriesKeepTheCursorWhollyVisible) {
    // Heights in lines: entry 3 takes 3, entry 4 takes 4 and entry 6 takes 7, more than the
    // window's 5. The others take 1.
    rows.lines = {{3, 3}, {4, 4}, {6, 7}};
    key(CursorKey::Down);
    key(CursorKey::Down);
    key(CursorKey::Down);  // entry 3: lines 3 to 5 of 5
    EXPECT_EQ(view.topRecord, 1u);
    // Entries 3 and 4 together need 7 lines, so 4 has to become the top.
    key(CursorKey::Down);  // entry 4 takes 4 lines: only it fits with nothing before it
    EXPECT_EQ(view.topRecord, 4u);
    key(CursorKey::Down);
    key(CursorKey::Down);  // entry 6 is taller than the window: it becomes the top
    EXPECT_EQ(view.topRecord, 6u);

    // Entries 1 to 3 use 1 + 1 + 3 = 5 lines, so the next page starts three entries on, at 4.
    EXPECT_EQ(shell::EntriesToNextPage(numbers, 1, rows), 3) << "entry 4 is cut";
    // At least one step is given even when the entry does not fit, or paging would stay stuck on
    // it.
    EXPECT_EQ(shell::EntriesToNextPage(numbers, 6, rows), 1) << "taller than the window";
    EXPECT_EQ(shell::EntriesToNextPage(numbers, 17, rows), 0) << "17 to 20 all fit";
    // Going back from 5, entry 4 takes 4 lines and entry 3 would make it 7. From 4, entries 3, 2
    // and 1 make exactly 5, so all three count.
    EXPECT_EQ(shell::EntriesToPreviousPage(numbers, 5, rows), 1) << "entry 4 alone";
    EXPECT_EQ(shell::EntriesToPreviousPage(numbers, 4, rows), 3);
    EXPECT_EQ(shell::EntriesToPreviousPage(numbers, 1, rows), 0);
}

TEST(WheelSteps, NotchesAndSmoothScrollingAddUp) {
    shell::WheelSteps wheel;
    // A notch is 120 units and the second argument is the steps per notch. The sign is reversed: a
    // positive turn gives negative steps, towards the start.
    EXPECT_EQ(wheel.turn(120, 3), -3) << "away from the user: towards the start";
    EXPECT_EQ(wheel.turn(-240, 1), 2);
    // A smooth wheel sends parts of a notch.
    EXPECT_EQ(wheel.turn(-40, 1), 0);
    EXPECT_EQ(wheel.turn(-40, 1), 0);
    // Three parts of -40 add up to -120, one whole notch. With three steps per notch a single -40
    // is already enough for one.
    EXPECT_EQ(wheel.turn(-40, 1), 1);
    EXPECT_EQ(wheel.turn(-40, 3), 1);
    // A touchpad's pixels, a step per line of 16 pixels.
    EXPECT_EQ(wheel.move(-10, 16), 0);
    // Neither movement reaches 16 pixels alone, but together they make 20 and give one step.
    EXPECT_EQ(wheel.move(-10, 16), 1);
    EXPECT_EQ(wheel.move(40, 16), -2);
    wheel.reset();
    EXPECT_EQ(wheel.move(-15, 16), 0);
}

}  // namespace
