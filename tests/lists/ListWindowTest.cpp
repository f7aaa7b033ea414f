// The keyword and location windows over the recording device context: row
// columns, the view reset, scrolling, clicks, Copy, sorting and the
// catalogue-changed notification.
#include <gtest/gtest.h>

#include <algorithm>

#include "FakeListCatalogue.h"
#include "display/Regional.h"
#include "lists/ListWindow.h"
#include "platform/MessageBox.h"
#include "platform/RecordingDeviceContext.h"
#include "recordlists/RecordList.h"
#include "resources/CommandIds.h"
#include "shell/RecordingWindowHost.h"

namespace lists::test {
namespace {

using platform::SystemColor;
using platform::TextAlign;
using shell::ScrollBar;
using shell::ScrollCode;
using namespace resources;

// 8-pixel columns, 16-pixel lines; 1000 x 104 pixels: 125 columns, 6 lines.
class ListWindowTest : public ::testing::Test {
  protected:
    // nBaseFile 0 attaches the window to a catalogue; the detached case further down sets -1. The
    // host gets its menu state through the callback, which works it out from the current
    // selection, so the tests can read host.menuEnabled after a click or a command.
    void SetUp() override {
        display::SetRegionalSettings({",", "M/d/yy", ","});
        state.nBaseFile = 0;
        host.menuSource = [this] { return ListMenuState(state, shell::ProgramState{}); };
    }
    // The selection is emptied first because the check is that no list pool outlives the test. A
    // test that fills a selection of its own has to empty that one itself.
    void TearDown() override {
        state.selection.clear();
        EXPECT_FALSE(recordlists::ListPoolExists());
    }
    // Earlier output is cleared first, so textsAt() finds the texts of this paint alone.
    void paint(const ListKind& kind = kKeywordKind) {
        dc.clear();
        PaintList(kind, state, catalogue, dc, host);
    }
    void click(int line, shell::ClickKeys keys = {}) {
        ClickList(kKeywordKind, state, catalogue, host, line * 16 + 3, keys);
    }
    static constexpr shell::ClickKeys kCtrl{false, true};
    static constexpr shell::ClickKeys kShift{true, false};
    void scroll(ScrollCode code, int thumb = 0) {
        VScrollList(state, catalogue, host, code, thumb);
    }
    // The copy keeps the selection's own order, which is the order of picking and not the order on
    // screen, so comparisons with it check both content and order.
    std::vector<std::uint32_t> selection() const {
        std::vector<std::uint32_t> v;
        for (std::uint32_t position : state.selection) v.push_back(position);
        return v;
    }
    // One entry for each of the six lines, with "" for a line without a row, so that the index is
    // the row on screen: names()[0] is the top row. The first text recorded on a line is the name.
    std::vector<std::string> names() const {
        std::vector<std::string> v;
        for (int line = 1; line <= 6; ++line) {
            auto t = dc.textsAt(line * 16);
            v.push_back(t.empty() ? "" : t[0].text);
        }
        return v;
    }
    // The texts of the first row of a window that shows only `row`.
    std::vector<platform::RecordingDeviceContext::Op> paintOneRow(const ListKind& kind,
                                                                  const ListRow& row) {
        // A catalogue and window state of their own keep the fixture's scrolling and selection out
        // of the picture. The host is the fixture's, so a resize made by the test still decides
        // the width available to the row.
        FakeListCatalogue one;
        one.add(row);
        ListWindowState s;
        s.nBaseFile = 0;
        dc.clear();
        PaintList(kind, s, one, dc, host);
        return dc.textsAt(16);
    }
    // Adds keywords "k1" ... "kn" with usage counts n ... 1.
    void addKeywords(int n) {
        // Name order and usage order come out as opposites, which lets a test tell them apart.
        // With n = 8, k2 gets 8 + 1 - 2 = 7 uses and k8 gets one.
        for (int i = 1; i <= n; ++i)
            catalogue.add(
                {"k" + std::to_string(i), 0, 0, 0, 0, 0, static_cast<std::uint32_t>(n + 1 - i)});
    }

    FakeListCatalogue catalogue;
    ListWindowState state;
    platform::RecordingDeviceContext dc{8, 14, 2};
    shell::RecordingWindowHost host{1000, 104, 8, 16};
};

// Pins the drawing order and the column of each text. For a right-aligned text the column is its
// right edge. An empty date or volume is still drawn as an empty text, so a location row has five
// texts whatever it lacks, and other tests can index them by position.
TEST_F(ListWindowTest, RowColumns) {
    struct Case {
        const char* label;
        const ListKind* kind;
        ListRow row;
        std::vector<std::tuple<std::string, int, TextAlign>> texts;  // text, column, alignment
    };
    // The row values run name, month, day, year, the two volume numbers and the count. Year 92 is
    // shown as 1992 and month 15 as a season. In the last case the day 5 is not shown, because
    // there is no year to go with it.
    const Case cases[] = {
        {"keyword",
         &kKeywordKind,
         {"Graphics", 0, 0, 0, 0, 0, 1234},
         {{"Graphics", 1, TextAlign::Left}, {"1,234", 77, TextAlign::Right}}},
        {"location",
         &kLocationKind,
         {"Byte", 3, 5, 92, 3, 1, 2},
         {{"Byte", 1, TextAlign::Left},
          {"March", 66, TextAlign::Left},
          {"05, 1992", 84, TextAlign::Right},
          {"V03-01", 85, TextAlign::Left},
          {"2", 103, TextAlign::Right}}},
        {"location with a season and no year",
         &kLocationKind,
         {"Byte", 15, 5, 0, 0, 0, 1},
         {{"Byte", 1, TextAlign::Left},
          {"Fall", 66, TextAlign::Left},
          {"", 84, TextAlign::Right},
          {"", 85, TextAlign::Left},
          {"1", 103, TextAlign::Right}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto texts = paintOneRow(*c.kind, c.row);
        // The sizes must agree before the loop indexes c.texts by the position in texts.
        ASSERT_EQ(texts.size(), c.texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(texts[i].text, std::get<0>(c.texts[i]));
            EXPECT_EQ(texts[i].x, std::get<1>(c.texts[i]) * 8);
            EXPECT_EQ(texts[i].align, std::get<2>(c.texts[i]));
        }
        EXPECT_TRUE(dc.textsAt(0).empty()) << "line 0 stays blank";
    }
}

// With a proportional font a name or a month can be wider than its column:
// it is cut with an ellipsis a blank before the next column begins (the
// recording context's blank is one column wide).
TEST_F(ListWindowTest, NoTextRunsIntoTheNextColumn) {
    // Small letters become 12 pixels wide while capitals other than W, digits and punctuation keep
    // 8. "September" then takes 8 + 8 * 12 = 104 pixels, and a name of 63 W takes 1,008, so both
    // are too wide for their columns.
    for (char c = 'a'; c <= 'z'; ++c) dc.setCharWidth(c, 12);
    dc.setCharWidth('W', 16);
    struct Case {
        const ListKind* kind;
        ListRow row;
        std::vector<int> limits;  // the column before which each text must end
    };
    // The second row has to cut its month: it starts at 66 * 8 = 528, and "24, 1990", 64 pixels
    // wide and ending at 672, starts at 608, which leaves 80 pixels for 104. In the third row the
    // day and year are empty, so the month may run on up to column 84.
    const Case cases[] = {
        {&kKeywordKind, {std::string(63, 'W'), 0, 0, 0, 0, 0, 1234}, {65, 78}},
        {&kLocationKind, {std::string(63, 'W'), 9, 24, 90, 12, 34, 5}, {65, 84, 85, 91, 104}},
        {&kLocationKind, {"Byte", 9, 0, 0, 0, 0, 5}, {65, 84, 85, 91, 104}},  // no day, no year
    };
    for (const Case& c : cases) {
        const auto texts = paintOneRow(*c.kind, c.row);
        ASSERT_EQ(texts.size(), c.limits.size()) << c.row.name;
        int previousEnd = 0;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const int width = dc.textWidth(texts[i].text);
            // x is the left edge of a left-aligned text and the right edge of a right-aligned one,
            // so the width is taken off in the second case.
            const int left = texts[i].align == TextAlign::Left ? texts[i].x : texts[i].x - width;
            EXPECT_GE(left, previousEnd) << texts[i].text << " overlaps the text before it";
            EXPECT_LE(left + width, c.limits[i] * 8) << texts[i].text;
            // An empty text takes no room. Skipping it keeps previousEnd at the last text that can
            // really be overlapped.
            if (!texts[i].text.empty())
                previousEnd = left + width;
        }
    }
    const auto texts = paintOneRow(kLocationKind, {std::string(63, 'W'), 9, 24, 90, 0, 0, 5});
    EXPECT_EQ(texts[0].text.back(), '\x85') << "the name is cut with an ellipsis";
    EXPECT_EQ(texts[1].text.substr(0, 2), "Se") << "the month keeps its first letters";
    EXPECT_EQ(texts[1].text.back(), '\x85');
    EXPECT_EQ(texts[2].text, "24, 1990") << "the day and year stand whole";
}

// A window narrower than its rows (tiled) shows the count at its right
// edge, and nothing runs into it.
TEST_F(ListWindowTest, InANarrowWindowTheCountKeepsToTheRightEdge) {
    // The widths straddle the rows' own 78 and 104 columns: at 100 the keyword row still fits but
    // the location row does not, and at 30 neither does.
    for (int columns : {100, 80, 60, 30}) {
        SCOPED_TRACE(columns);
        host.resize(columns * 8, 104);
        for (const ListKind* kind : {&kKeywordKind, &kLocationKind}) {
            const auto texts = paintOneRow(*kind, {"Byte", 3, 5, 92, 3, 1, 1234});
            ASSERT_FALSE(texts.empty());
            // The count is the last text drawn in either kind of row. At 30 columns its right edge
            // may be at most 29 * 8 = 232, and "1,234" is 40 pixels wide, so the other texts have
            // to end before pixel 192 at the latest.
            const auto& count = texts.back();
            EXPECT_EQ(count.text, "1,234");
            EXPECT_EQ(count.align, TextAlign::Right);
            EXPECT_LE(count.x, (columns - 1) * 8) << "in view, a margin before the edge";
            const int countLeft = count.x - dc.textWidth(count.text);
            for (std::size_t i = 0; i + 1 < texts.size(); ++i) {
                const int width = dc.textWidth(texts[i].text);
                const int right =
                    texts[i].align == TextAlign::Left ? texts[i].x + width : texts[i].x;
                if (!texts[i].text.empty()) {
                    EXPECT_LT(right, countLeft) << texts[i].text << " runs into the count";
                }
            }
        }
    }
}

// Painting sets the horizontal range to the columns that do not fit: 78 - 50 = 28 for keywords and
// 104 - 50 = 54 for locations. Both kinds are painted over the same state and catalogue, so the
// difference comes from the kind alone.
TEST_F(ListWindowTest, RowWidthsSetTheHorizontalRange) {
    addKeywords(3);
    host.resize(400, 104);  // 50 columns
    paint(kKeywordKind);
    EXPECT_EQ(host.scrollRange(ScrollBar::Horizontal).max, 78 - 50);
    paint(kLocationKind);
    EXPECT_EQ(host.scrollRange(ScrollBar::Horizontal).max, 104 - 50);
}

// N is the number of records and L the number of window lines. The view goes back to the start
// when N is less than L; with N equal to L the scroll bar is hidden but a scrolled view stays
// where it is.
TEST_F(ListWindowTest, ExactlyLRowsHideTheBarWithoutResettingTheView) {
    addKeywords(6);  // 6 window lines
    paint();
    EXPECT_EQ(host.scrollRange(ScrollBar::Vertical).max, 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"k1", "k2", "k3", "k4", "k5", "k6"}));
    // Sets the view to k2 by hand. topIndex counts from 1 while at() counts from 0, so index 2
    // goes with at(0, 1).
    state.topRecord = catalogue.at(0, 1);
    state.topIndex = 2;
    paint();
    EXPECT_EQ(state.topIndex, 2u) << "N < L fails: no reset";
    EXPECT_EQ(names()[0], "k2");

    // 116 pixels hold seven lines, so N = 6 is now below L. SizeList leaves both top fields at 0,
    // meaning no top chosen yet; the next paint turns that into the first record with index 1, as
    // the end of this test shows.
    host.resize(1000, 7 * 16 + 4);  // 7 lines: a size change that makes all fit
    SizeList(kKeywordKind, state, catalogue, host);
    EXPECT_EQ(state.topRecord, 0u);
    EXPECT_EQ(state.topIndex, 0u);
    host.resize(1000, 104);
    state.topRecord = catalogue.at(0, 1);
    state.topIndex = 2;

    catalogue.erase(catalogue.at(0, 5));  // 5 keywords now fit
    paint();
    EXPECT_EQ(state.topIndex, 1u);
    EXPECT_EQ(names()[0], "k1");
}

TEST_F(ListWindowTest, EmptyOrDetachedListsDrawNothingAndSelectNothing) {
    paint();
    EXPECT_TRUE(dc.textsAt(16).empty());
    EXPECT_EQ(host.scrollRange(ScrollBar::Vertical).max, 0);
    EXPECT_EQ(host.scrollRange(ScrollBar::Horizontal).max, 0);
    // Select All has to refresh the menu even when it finds nothing: menuEnabled.at() fails if the
    // host was given no state for Copy.
    ListCommand(kKeywordKind, state, catalogue, host, kCmdSelectAll);
    EXPECT_TRUE(selection().empty());
    EXPECT_FALSE(host.menuEnabled.at(kCmdCopy));

    addKeywords(3);
    // There are records now but the window is detached. The read counter shows that the paint did
    // not touch the catalogue at all, rather than reading rows and then not drawing them.
    state.nBaseFile = -1;
    paint();
    EXPECT_TRUE(dc.textsAt(16).empty());
    EXPECT_EQ(catalogue.reads, 0);
}

// The thumb stands for the place of the top record: after a drop it shows
// where the view really is, not the percentage dropped at.
TEST_F(ListWindowTest, ScrollingByRecordsWithAPercentageThumb) {
    addKeywords(7);
    host.resize(1000, 4 * 16);  // 4 lines: a page is 2
    paint();
    // 50 percent of the six steps between seven records is three steps, so the fourth record comes
    // to the top. The thumb then goes to 4 * 100 / 7 = 57, not back to 50.
    scroll(ScrollCode::ThumbPosition, 50);
    EXPECT_EQ(state.topRecord, catalogue.at(0, 3)) << "the middle of seven";
    EXPECT_EQ(state.topIndex, 4u);
    EXPECT_EQ(host.scrollRange(ScrollBar::Vertical).pos, 4 * 100 / 7);
    scroll(ScrollCode::LineDown);
    EXPECT_EQ(state.topIndex, 5u);
    EXPECT_EQ(host.scrollRange(ScrollBar::Vertical).pos, 5 * 100 / 7);
    scroll(ScrollCode::PageUp);
    EXPECT_EQ(state.topIndex, 3u);
    EXPECT_EQ(host.scrollRange(ScrollBar::Vertical).pos, 3 * 100 / 7);
    // Two lines up from index 3 reach the first record. The thumb is put at 0 there, although 1 *
    // 100 / 7 would give 14, so that the start of the list is the start of the bar.
    scroll(ScrollCode::LineUp);
    scroll(ScrollCode::LineUp);
    EXPECT_EQ(state.topIndex, 1u);
    EXPECT_EQ(host.scrollRange(ScrollBar::Vertical).pos, 0);
    // Tracking moves the view without setting the thumb. The position is therefore still the 0
    // left by the last LineUp while the last record is already on top.
    scroll(ScrollCode::ThumbTrack, 100);  // dragged to the end, not yet dropped
    EXPECT_EQ(state.topRecord, catalogue.at(0, 6)) << "the view follows the drag";
    EXPECT_EQ(host.scrollRange(ScrollBar::Vertical).pos, 0) << "the thumb stays with the mouse";
    // Goes back to the start first; otherwise Bottom would find the view already at the end and
    // prove nothing.
    scroll(ScrollCode::Top);
    scroll(ScrollCode::Bottom);
    EXPECT_EQ(state.topRecord, catalogue.at(0, 6));
    EXPECT_EQ(host.scrollRange(ScrollBar::Vertical).pos, 100);
    scroll(ScrollCode::PageDown);  // the last keyword stays on top
    EXPECT_EQ(state.topIndex, 7u);
    paint();
    EXPECT_EQ(names()[0], "k7");
    EXPECT_EQ(names()[1], "");
    scroll(ScrollCode::Top);
    EXPECT_EQ(state.topRecord, catalogue.at(0, 0));
    EXPECT_EQ(host.scrollRange(ScrollBar::Vertical).pos, 0);

    // In help mode the scroll shows the help topic of the bar and leaves the view alone: index 1
    // is still the value set by Top.
    host.helpModeOn = true;
    scroll(ScrollCode::PageDown);
    EXPECT_EQ(state.topIndex, 1u);
    EXPECT_EQ(host.helpShown, std::vector<int>{249});
}

// The tidy commands and Undo/Redo follow the selection, wait while the
// editor holds an article, and never run on a catalogue open for reading
// only; Copy and the sort orders stay.
TEST_F(ListWindowTest, TidyCommandsFollowTheSelectionTheEditorAndReadOnly) {
    addKeywords(4);
    paint();
    click(1);
    struct Case {
        bool editorOpen, readOnly, twoSelected;
        bool renameDelete, merge, undo;
    };
    // Rename and Delete need one selected record and Merge more than one. Undo does not depend on
    // the selection, and an open editor or a read-only catalogue turns off all of them.
    const Case cases[] = {
        {false, false, false, true, false, true},  {false, false, true, false, true, true},
        {true, false, false, false, false, false}, {false, true, false, false, false, false},
        {false, true, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.editorOpen << c.readOnly << c.twoSelected);
        // The control click toggles row 2, so the same call adds the second record or takes it
        // away. It is made when the number selected differs from what the case wants, which lets
        // the cases follow one another without a reset.
        if ((state.selection.size() == 2) != c.twoSelected)
            click(2, kCtrl);
        shell::ProgramState program;
        program.editorOpen = c.editorOpen;
        program.readOnly = c.readOnly;
        // With something to undo and redo in every case, the editor and the read-only flag are the
        // only things left that can disable the two commands.
        program.canUndo = program.canRedo = true;
        const shell::MenuState menu = ListMenuState(state, program);
        for (int id : {kCmdRenameKeyword, kCmdDeleteKeyword, kCmdRenameLocation})
            EXPECT_EQ(menu.enabled(id), c.renameDelete) << id;
        EXPECT_EQ(menu.enabled(kCmdMergeKeywords), c.merge);
        EXPECT_EQ(menu.enabled(kCmdUndo), c.undo);
        EXPECT_EQ(menu.enabled(kCmdRedo), c.undo);
        // Show Run changes nothing: read-only or with the editor open too.
        for (int id : {kCmdCopy, kCmdShowRun, kCmdSortByName, kCmdSortByUsage})
            EXPECT_EQ(menu.enabled(id), true) << id;
    }
}

// A plain click replaces the selection, a control click toggles one record at its end, and a shift
// click replaces it with the range from the anchor. The view is scrolled by one first, so that a
// mapping from line to record that forgot the top record would fail.
TEST_F(ListWindowTest, ClicksSelectCtrlTogglesAndShiftSelectsARange) {
    addKeywords(8);
    paint();
    scroll(ScrollCode::LineDown);  // k2 on top
    paint();
    click(0);  // the blank top line selects the first visible keyword
    EXPECT_EQ(selection(), std::vector<std::uint32_t>{catalogue.at(0, 1)});
    click(3, kCtrl);
    click(2, kCtrl);
    EXPECT_EQ(selection(), (std::vector<std::uint32_t>{catalogue.at(0, 1), catalogue.at(0, 3),
                                                       catalogue.at(0, 2)}));
    // Takes k2 out again but makes it the anchor, so the shift click below starts from a record
    // that is not selected itself.
    click(1, kCtrl);
    EXPECT_EQ(selection(), (std::vector<std::uint32_t>{catalogue.at(0, 3), catalogue.at(0, 2)}));
    EXPECT_TRUE(host.menuEnabled.at(kCmdCopy));
    // The range comes in list order, k2 to k5, and the earlier order k4, k3 is gone with the
    // selection it replaced.
    click(4, kShift);  // from the anchor, k2 (clicked last), to k5
    EXPECT_EQ(selection(), (std::vector<std::uint32_t>{catalogue.at(0, 1), catalogue.at(0, 2),
                                                       catalogue.at(0, 3), catalogue.at(0, 4)}));
    scroll(ScrollCode::Bottom);  // k8 alone on top
    click(2, kCtrl);             // below the last keyword: nothing changes
    EXPECT_EQ(selection().size(), 4u);
    // Below the last record a plain click clears the selection and Copy with it, whereas the
    // control click above left all four records selected.
    click(2);
    EXPECT_TRUE(selection().empty());
    EXPECT_FALSE(host.menuEnabled.at(kCmdCopy));

    host.helpModeOn = true;
    ClickList(kLocationKind, state, catalogue, host, 20);
    EXPECT_EQ(host.helpShown, std::vector<int>{2004});
}

// k2 is on the second row, at y = 32. Once the window is deactivated and the host has lost the
// focus, the row is drawn in the ordinary colours although the record is still selected.
TEST_F(ListWindowTest, SelectedRowsAreHighlightedOnlyWithTheFocus) {
    addKeywords(3);
    state.selection.add(catalogue.at(0, 1));
    paint();
    EXPECT_EQ(dc.textsAt(32)[0].color, SystemColor::HighlightText);
    EXPECT_EQ(dc.textsAt(32)[0].background, SystemColor::Highlight);
    EXPECT_EQ(dc.textsAt(16)[0].color, SystemColor::WindowText);
    ActivateList(state, host, false);
    host.focus = false;
    paint();
    EXPECT_EQ(dc.textsAt(32)[0].color, SystemColor::WindowText);
}

// Graphics is picked before DOS, the reverse of name order, so the text shows that Copy goes by
// the selection. Each line is the name, a tab, the count with its thousands separator, and CR LF.
TEST_F(ListWindowTest, KeywordCopyFollowsTheSelectionOrder) {
    const std::uint32_t graphics = catalogue.add({"Graphics", 0, 0, 0, 0, 0, 1234});
    const std::uint32_t dos = catalogue.add({"DOS", 0, 0, 0, 0, 0, 1});
    state.selection.add(graphics);
    state.selection.add(dos);
    EXPECT_TRUE(ListCommand(kKeywordKind, state, catalogue, host, kCmdCopy));
    EXPECT_EQ(host.clipboard, "Graphics\t1,234\r\nDOS\t1\r\n");
}

// Copy writes the month as its stored number through the regional date picture, so a season stays
// a code such as 14. The tabs of an empty date or volume remain, so each line has four fields.
TEST_F(ListWindowTest, LocationCopyWritesTheNumericDate) {
    struct Case {
        const char* label;
        ListRow row;
        const char* picture;
        std::string expected;
    };
    const Case cases[] = {
        {"issue", {"Byte", 3, 5, 92, 3, 1, 2}, "M/d/yy", "Byte\t3/5/92\tV03-01\t2\r\n"},
        {"season as its code",
         {"Byte", 14, 0, 91, 1, 0, 1},
         "M/d/yy",
         "Byte\t14/0/91\tV01-00\t1\r\n"},
        {"empty volume",
         {"PC", 5, 1, 90, 0, 0, 12345},
         "dd.MM.yyyy",
         "PC\t01.05.1990\t\t12,345\r\n"},
        {"no issue at all", {"PC", 0, 0, 0, 0, 0, 3}, "M/d/yy", "PC\t\t\t3\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        display::SetRegionalSettings({",", c.picture, ","});
        FakeListCatalogue one;
        ListWindowState s;
        s.nBaseFile = 0;
        s.selection.add(one.add(c.row));
        EXPECT_EQ(ListCopyText(kLocationKind, s, one), c.expected);
        // TearDown empties the fixture's selection but not this local one, and its pool check
        // covers them all.
        s.selection.clear();
    }
}

// Copy takes the whole selection (71,100 bytes here, beyond the old
// platform's 64,512-byte block); Select All takes every entry, beyond the old
// platform's 9,999 entries of all record lists together.
TEST_F(ListWindowTest, CopyTakesTheWholeSelectionAndSelectAllEveryEntry) {
    // Message boxes are recorded instead of shown, so a warning about a limit would turn up in
    // shown() and fail the test.
    platform::ScopedRecordingMessages messages;
    // 63-character name and a count of 4,294,967,295: 79 bytes a line.
    for (int i = 0; i < 900; ++i)
        ASSERT_TRUE(state.selection.add(catalogue.add(
            {std::string(60, 'x') + std::to_string(100 + i), 0, 0, 0, 0, 0, 4294967295u})));
    const std::string text = ListCopyText(kKeywordKind, state, catalogue);
    EXPECT_EQ(text.size(), 900u * 79u);
    EXPECT_EQ(text.substr(0, 79), std::string(60, 'x') + "100\t4,294,967,295\r\n");
    EXPECT_TRUE(messages->shown().empty());

    state.selection.clear();
    // Adds 10,050 - 900 = 9,150 records to the 900 already there, which makes the 10,050 expected
    // of Select All.
    for (int i = 900; i < 10050; ++i) catalogue.add({"k" + std::to_string(i), 0, 0, 0, 0, 0, 1});
    ListCommand(kKeywordKind, state, catalogue, host, kCmdSelectAll);
    EXPECT_EQ(state.selection.size(), 10050u);
    EXPECT_TRUE(messages->shown().empty());
}

// Sorting changes the order and sends the view back to the start, but the selection holds record
// positions and so survives. The menu's check marks move to the order in force.
TEST_F(ListWindowTest, SortSwitchingKeepsTheSelection) {
    addKeywords(5);  // k1 is the most used, k5 the least
    paint();
    click(2);
    const std::vector<std::uint32_t> selected = selection();
    ActivateList(state, host, true);
    EXPECT_TRUE(host.menuChecked.at(kCmdSortByName));
    // Scrolls away from the start so that the topRecord of 0 checked below is the work of the sort
    // command.
    scroll(ScrollCode::LineDown);
    EXPECT_TRUE(ListCommand(kKeywordKind, state, catalogue, host, kCmdSortByUsage));
    EXPECT_EQ(state.sortType, 1);
    EXPECT_FALSE(host.menuChecked.at(kCmdSortByName));
    EXPECT_TRUE(host.menuChecked.at(kCmdSortByUsage));
    EXPECT_EQ(state.topRecord, 0u);
    EXPECT_EQ(selection(), selected);
    paint();
    // Usage order runs from the least used to the most used, so k2, with four uses, moves from row
    // 2 to row 4 and takes its highlight along.
    EXPECT_EQ(names(), (std::vector<std::string>{"k5", "k4", "k3", "k2", "k1", ""}));
    EXPECT_EQ(dc.textsAt(4 * 16)[0].color, SystemColor::HighlightText) << "k2 still selected";
    ListCommand(kKeywordKind, state, catalogue, host, kCmdSelectAll);
    EXPECT_EQ(selection().front(), catalogue.at(1, 0)) << "Select All in the order in force";
    ListCommand(kKeywordKind, state, catalogue, host, kCmdSortByName);
    EXPECT_EQ(state.sortType, 0);
    EXPECT_EQ(selection().size(), 5u);
}

TEST_F(ListWindowTest, TheKeyboardCursorSelectsWithShiftAndSpace) {
    addKeywords(12);  // 6 lines: rows 1 to 5 wholly visible, a page is 4
    paint();
    auto key = [&](shell::ListKey k, bool shift = false) {
        return ListKeyDown(state, catalogue, host, k, shift);
    };
    click(2);  // k2, and the cursor there
    EXPECT_EQ(state.cursorRecord, catalogue.at(0, 1));
    // The click on k2 set both the anchor and the cursor. Each Down with Shift moves the cursor by
    // one and stretches the selection to it: k2, k3, k4.
    key(shell::ListKey::Down, true);
    key(shell::ListKey::Down, true);
    EXPECT_EQ(selection(), (std::vector<std::uint32_t>{catalogue.at(0, 1), catalogue.at(0, 2),
                                                       catalogue.at(0, 3)}));
    EXPECT_TRUE(host.menuEnabled.at(kCmdCopy));
    // Cursor and view both move by a page of four, the cursor from 4 to 8 and the top from 1 to 5.
    // Without Shift the selection is left as it was, and Space then adds the cursor's record at
    // its end.
    key(shell::ListKey::PageDown);
    EXPECT_EQ(state.topIndex, 5u);
    EXPECT_EQ(state.cursorIndex, 8u);
    key(shell::ListKey::Space);
    EXPECT_EQ(selection().back(), catalogue.at(0, 7));
    paint();
    const auto frames = std::count_if(dc.ops().begin(), dc.ops().end(), [](const auto& op) {
        return op.kind == platform::RecordingDeviceContext::Op::FocusRect;
    });
    EXPECT_EQ(frames, 1);
    // The twelfth record has to be the fifth row, so the top is 12 - 5 + 1 = 8.
    key(shell::ListKey::End);
    EXPECT_EQ(state.cursorRecord, catalogue.at(0, 11));
    EXPECT_EQ(state.topIndex, 8u) << "the last keyword is the last row wholly visible";
    EXPECT_EQ(key(shell::ListKey::Menu), shell::KeyOutcome::ContextMenu);
    EXPECT_EQ(key(shell::ListKey::Delete), shell::KeyOutcome::Handled);
    EXPECT_EQ(selection().size(), 4u) << "Delete deletes nothing here";
    ListCommand(kKeywordKind, state, catalogue, host, kCmdSortByUsage);
    EXPECT_EQ(state.cursorRecord, 0u) << "another order: the cursor starts again";
}

// In help mode a command shows its own topic instead of running, and that ends the mode, so the
// loop turns it on again for each one. The keyword and location windows have topics of their own
// for the same command.
TEST_F(ListWindowTest, HelpModeCommands) {
    addKeywords(2);
    const std::pair<int, int> keyword[] = {
        {kCmdCopy, 1000}, {kCmdSelectAll, 1001}, {kCmdSortByName, 1002}, {kCmdSortByUsage, 1003}};
    for (auto [id, context] : keyword) {
        host.helpModeOn = true;
        host.helpShown.clear();
        EXPECT_TRUE(ListCommand(kKeywordKind, state, catalogue, host, id));
        EXPECT_EQ(host.helpShown, std::vector<int>{context});
        EXPECT_FALSE(host.helpModeOn);
    }
    host.helpModeOn = true;
    host.helpShown.clear();
    ListCommand(kLocationKind, state, catalogue, host, kCmdSortByUsage);
    EXPECT_EQ(host.helpShown, std::vector<int>{2003});
    EXPECT_EQ(state.sortType, 0) << "nothing sorted in help mode";
    EXPECT_TRUE(selection().empty());
    // A return of false says that the command does not belong to a list window, so the caller can
    // offer it elsewhere.
    EXPECT_FALSE(ListCommand(kKeywordKind, state, catalogue, host, kCmdDeleteArticle));
}

// A change keeps the view where it was, and the selection holds only the
// records that are still there: not one whose key is gone, nor the record
// that took its position.
TEST_F(ListWindowTest, AChangeKeepsThePlaceAndSelectsOnlyWhatIsStillThere) {
    addKeywords(8);
    paint();
    // A page in this window is four rows, so the top becomes k5 with index 5. The records erased
    // and kept below, k3 and k2, both lie before it.
    scroll(ScrollCode::PageDown);
    const std::uint32_t top = state.topRecord, topIndex = state.topIndex;
    ASSERT_GT(topIndex, 1u);
    const std::uint32_t kept = catalogue.at(0, 1), gone = catalogue.at(0, 2);
    state.selection.add(gone);
    state.selection.add(kept);
    // The place has to be noted before the catalogue changes, while the record about to go can
    // still be read; afterwards its position may hold something else.
    const ListPlace place = NoteListPlace(state, catalogue);
    catalogue.erase(gone);  // its last article was deleted ...
    ListRow other;
    // The new name sorts after the top record, so putting it in does not make up for the one lost
    // before the top: the index goes from 5 to 4.
    other.name = "z-new";
    other.count = 1;
    catalogue.put(gone, other);  // ... and a new keyword took its room
    FollowListChange(state, catalogue, host, place);
    EXPECT_EQ(state.topRecord, top);
    EXPECT_EQ(state.topIndex, topIndex - 1) << "one record less before it";
    EXPECT_EQ(selection(), std::vector<std::uint32_t>{kept});
    ListCommand(kKeywordKind, state, catalogue, host, kCmdCopy);
    EXPECT_EQ(host.clipboard, "k2\t7\r\n");
    EXPECT_EQ(catalogue.failedReads, 0);

    // The top record itself goes: the one that followed it takes its place.
    const std::uint32_t next = catalogue.at(0, state.topIndex);  // 0-based: the one after
    // A fresh place is needed for the second change, as the first one describes a list that has
    // since moved. Now k5 goes from the top and k6 follows it, which is the "k" + (5 + 1) expected
    // at the end.
    const ListPlace again = NoteListPlace(state, catalogue);
    catalogue.erase(top);
    FollowListChange(state, catalogue, host, again);
    EXPECT_EQ(state.topRecord, next);
    paint();
    EXPECT_EQ(names()[0], "k" + std::to_string(topIndex + 1));
}

// Type-to-find goes to the first name that begins with what was typed, in
// the order in force, letter case ignored; the selection stays.
TEST_F(ListWindowTest, TypeToFindGoesToTheFirstNameThatBeginsSo) {
    for (const auto& [name, count] : std::vector<std::pair<std::string, std::uint32_t>>{
             {"Assembly", 9}, {"Bees", 4}, {"beetles", 2}, {"Beetroot", 3}, {"Birds", 1}})
        catalogue.add({name, 0, 0, 0, 0, 0, count});
    // The twenty extra records make the list longer than the window, so finding Z119 has to
    // scroll. Their 50 uses put them last in usage order too, where they cannot come between the
    // names searched for.
    for (int i = 0; i < 20; ++i) catalogue.add({"Z" + std::to_string(100 + i), 0, 0, 0, 0, 0, 50});
    paint();
    state.selection.add(catalogue.at(0, 0));
    struct Case {
        int sortType;
        const char* typed;
        const char* cursor;  // "" when nothing is found
    };
    // The same letters can lead to different records: "b" finds Bees by name, but by usage Birds
    // comes first with one use, and "bee" finds beetles with two.
    const Case cases[] = {
        {0, "b", "Bees"},      {0, "BEET", "beetles"}, {0, "beetr", "Beetroot"}, {0, "Bx", ""},
        {1, "bee", "beetles"}, {1, "b", "Birds"},      {0, "z119", "Z119"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        state.sortType = static_cast<std::uint16_t>(c.sortType);
        // Starting each search without a cursor lets the failed one show that it left the cursor
        // alone.
        state.cursorRecord = 0;
        const bool found = FindTyped(state, catalogue, host, c.typed);
        EXPECT_EQ(found, *c.cursor != '\0');
        ListRow row;
        if (found) {
            ASSERT_TRUE(catalogue.read(state.cursorRecord, &row));
            EXPECT_EQ(row.name, c.cursor);
            EXPECT_GE(state.cursorIndex, state.topIndex) << "in view";
            EXPECT_LE(state.cursorIndex, state.topIndex + 4) << "in view";
        } else {
            EXPECT_EQ(state.cursorRecord, 0u);
        }
        EXPECT_EQ(selection(), std::vector<std::uint32_t>{catalogue.at(0, 0)});
    }
}

}  // namespace
}  // namespace lists::test
