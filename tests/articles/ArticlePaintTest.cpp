// Painting of the article window into the recording device context: block
// heights, the location line's columns, wrapping, the selection colours and
// the line table.
#include <gtest/gtest.h>

#include "ArticleFixture.h"

namespace articles::test {
namespace {

using platform::SystemColor;
using platform::TextAlign;

// Paints articles into a recording context and checks the recorded texts, positions and colours
// together with state.lineTable. A paint starts at the top article, reads the visible ones and
// enters each one's index for the client lines its block covers; -1 marks lines without an
// article, and entry 0 belongs to the blank top line. ArticleAtY turns a y coordinate back into a
// catalogue position, with 0 for none. Tests that change a view, a scroll position or the focus
// paint again before they look.
TEST_F(ArticleWindowTest, AllViewsGiveFourLinesPerArticleFromLineOne) {
    state.viewLocations = state.viewKeywords = state.viewDescriptions = true;
    catalogue.addNumbered(4);
    paint();
    // 11 window lines: three whole blocks would need 12, so the third is cut.
    EXPECT_EQ(state.lineTable, (std::vector<std::int32_t>{0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2}));
    EXPECT_TRUE(textsOnLine(0).empty());
    ASSERT_FALSE(textsOnLine(1).empty());
    EXPECT_EQ(textsOnLine(1)[0].text, "Article 0001");
    EXPECT_EQ(textsOnLine(1)[0].x, 8);
    EXPECT_EQ(textsOnLine(3)[0].text, "Keywords : ");
    EXPECT_EQ(textsOnLine(4)[0].text, "Description : ");
    EXPECT_EQ(textsOnLine(5)[0].text, "Article 0002");
    EXPECT_EQ(textsOnLine(9)[0].text, "Article 0003");
    EXPECT_EQ(catalogue.reads, 3) << "only the visible articles are read";
}

TEST_F(ArticleWindowTest, LinesBelowTheLastArticleAreFilledAndMarkedEmpty) {
    catalogue.addNumbered(2);
    paint();
    EXPECT_EQ(state.lineTable,
              (std::vector<std::int32_t>{0, 0, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
    for (int line = 1; line <= 11; ++line)
        EXPECT_EQ(fillColorOfLine(line), SystemColor::Window) << line;
}

TEST_F(ArticleWindowTest, WrappedKeywordsMakeTheBlockTallerAndClicksMapOntoIt) {
    state.viewLocations = state.viewKeywords = state.viewDescriptions = true;
    // 30 keywords of 9 characters: "keyword01, keyword02, ..." wraps into
    // three lines of ten in the 115 columns right of "Keywords : ".
    ArticleFields wrapped{"Alpha"};
    for (int i = 1; i <= 30; ++i) {
        char k[24];
        std::snprintf(k, sizeof k, "keyword%02d", i);
        wrapped.keywords.push_back(k);
    }
    const std::uint32_t alpha = catalogue.add(wrapped);
    const std::uint32_t beta = catalogue.add({"Beta"});
    paint();
    EXPECT_EQ(state.lineTable, (std::vector<std::int32_t>{0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, -1}));
    EXPECT_EQ(textsOnLine(6)[0].text, "Description : ");
    EXPECT_EQ(textsOnLine(7)[0].text, "Beta");
    ASSERT_EQ(textsOnLine(5).size(), 1u);
    EXPECT_EQ(textsOnLine(5)[0].text.substr(0, 10), "keyword21,");

    // The text rectangle starts right of the label, ends at column 130 and
    // grows by the two extra lines, whose background is filled.
    const auto wrappedOp = findOp(platform::RecordingDeviceContext::Op::Wrapped, 3 * 16);
    ASSERT_TRUE(wrappedOp);
    EXPECT_EQ(wrappedOp->rect, (platform::Rect{4 * 8 + 11 * 8, 48, 130 * 8, 96}));
    EXPECT_TRUE(hasFill({0, 4 * 16, 1200, 96}));

    for (int line : {1, 3, 4, 5, 6})
        EXPECT_EQ(ArticleAtY(state, catalogue, host, line * 16 + 3), alpha) << line;
    EXPECT_EQ(ArticleAtY(state, catalogue, host, 7 * 16), beta);
    EXPECT_EQ(ArticleAtY(state, catalogue, host, 11 * 16), 0u);
}

struct LocationCase {
    const char* label;
    ArticleFields article;
    std::vector<std::pair<std::string, int>> texts;  // text, x in columns
};

// Month 14 is shown as Summer. Day 0 leaves the year alone, while month 0 with year 0 drops the
// whole date even with day 9. Volume and number are padded to two digits, so 0 and 7 give V00-07,
// but both 0 give an empty text; page 0 is still shown as "0". Five texts are recorded even when
// some are empty.
TEST_F(ArticleWindowTest, LocationLineColumns) {
    const LocationCase cases[] = {
        {"full issue",
         {"Name", "Byte", 3, 5, 91, 3, 12, 1234},
         {{"Byte", 4}, {"March", 69}, {"05, 1991", 87}, {"V03-12", 88}, {"1,234", 106}}},
        {"season, year only",
         {"Name", "Byte", 14, 0, 91, 0, 7, 5},
         {{"Byte", 4}, {"Summer", 69}, {"1991", 87}, {"V00-07", 88}, {"5", 106}}},
        {"no issue, page 0",
         {"Name", "Byte", 0, 9, 0, 0, 0, 0},
         {{"Byte", 4}, {"", 69}, {"", 87}, {"", 88}, {"0", 106}}},
    };
    // For a right-aligned text x is its right edge, so the date ends at column 87 and the volume
    // starts at 88.
    const TextAlign aligns[] = {TextAlign::Left, TextAlign::Left, TextAlign::Right, TextAlign::Left,
                                TextAlign::Right};
    state.viewLocations = true;
    for (const LocationCase& c : cases) {
        SCOPED_TRACE(c.label);
        FakeArticleCatalogue one;
        one.add(c.article);
        dc.clear();
        PaintArticles(state, one, dc, host);
        const auto texts = dc.textsAt(2 * 16);
        ASSERT_EQ(texts.size(), 5u);
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(texts[i].text, c.texts[i].first) << i;
            EXPECT_EQ(texts[i].x, c.texts[i].second * 8) << i;
            EXPECT_EQ(texts[i].align, aligns[i]) << i;
        }
        // Each case has its own catalogue, so the top article must not carry over from the one
        // before.
        state.topRecord = 0;
    }
}

// With a proportional font a location or a month can be wider than its
// column: it is cut with an ellipsis a blank before the next column begins
// (the recording context's blank is one column wide).
TEST_F(ArticleWindowTest, NoTextOfTheLocationLineRunsIntoTheNextColumn) {
    state.viewLocations = true;
    for (char c = 'a'; c <= 'z'; ++c) dc.setCharWidth(c, 12);
    for (char c = '0'; c <= '9'; ++c) dc.setCharWidth(c, 11);
    dc.setCharWidth('W', 16);
    catalogue.add({std::string(127, 'W'), std::string(63, 'W'), 9, 24, 90, 12, 34, 32767});
    paint();
    const auto name = textsOnLine(1);
    ASSERT_EQ(name.size(), 1u);
    // 127 letters of 16 pixels would take 2,032; from column 1 to the row's edge at column 130
    // there are 1,032.
    EXPECT_LE(dc.textWidth(name[0].text), (130 - 1) * 8) << "the name ends at the row's edge";
    EXPECT_EQ(name[0].text.back(), '\x85');

    const auto texts = textsOnLine(2);
    ASSERT_EQ(texts.size(), 5u);
    // location, month, day and year, volume (up to the page number), page
    const int limits[] = {68, 87, 88, 107, 107};
    int previousEnd = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const int width = dc.textWidth(texts[i].text);
        const int left =
            texts[i].align == platform::TextAlign::Left ? texts[i].x : texts[i].x - width;
        EXPECT_GE(left, previousEnd) << texts[i].text << " overlaps the text before it";
        EXPECT_LE(left + width, limits[i] * 8) << texts[i].text;
        previousEnd = left + width;
    }
    EXPECT_EQ(texts[0].text.back(), '\x85');
    // September would take 8 + 8 * 12 = 104 pixels from x = 552, up to 656, but "24, 1990" is 82
    // wide, ends at 696 and so begins at 614. The month is therefore cut by the date's actual
    // start, not by a fixed column.
    EXPECT_EQ(texts[1].text.substr(0, 2), "Se");
    EXPECT_EQ(texts[2].text, "24, 1990");
    EXPECT_EQ(texts[3].text, "V12-34") << "wider than its six columns, but the page leaves room";
    EXPECT_EQ(texts[4].text, "32,767");
}

TEST_F(ArticleWindowTest, HorizontalScrollMovesColumnsAndTheWrapEdge) {
    state.viewLocations = state.viewKeywords = true;
    catalogue.add({"Name", "Byte", 3, 5, 91, 0, 0, 1, {"one", "two"}});
    host.resize(800, 184);  // 100 columns: horizontal range 0..30
    paint();
    // The row is 130 columns wide and the window shows 100, which leaves 30 to scroll.
    EXPECT_EQ(host.scrollRange(shell::ScrollBar::Horizontal).max, 30);
    host.setScrollPos(shell::ScrollBar::Horizontal, 10, false);
    paint();
    EXPECT_EQ(textsOnLine(1)[0].x, (1 - 10) * 8);
    EXPECT_EQ(textsOnLine(2)[0].x, (4 - 10) * 8);
    EXPECT_EQ(textsOnLine(2)[4].x, (106 - 10) * 8);
    const auto wrappedOp = findOp(platform::RecordingDeviceContext::Op::Wrapped, 3 * 16);
    ASSERT_TRUE(wrappedOp);
    EXPECT_EQ(wrappedOp->rect.left, (4 - 10) * 8 + 11 * 8);
    // The edge moves with the text, so the width stays 115 columns and scrolling does not change
    // the wrapping; the edge at 960 lies beyond the window's 800 pixels.
    EXPECT_EQ(wrappedOp->rect.right, (130 - 10) * 8);
    EXPECT_EQ(wrappedOp->text, "one, two");
}

// "Inverted" is the palette's highlight, not black bars.
TEST_F(ArticleWindowTest, SelectionIsHighlightedOnlyWhileTheWindowHasTheFocus) {
    state.viewDescriptions = true;
    catalogue.addNumbered(3);
    state.selection.add(catalogue.at(1));
    paint();
    EXPECT_EQ(fillColorOfLine(1), SystemColor::Window);
    EXPECT_EQ(fillColorOfLine(3), SystemColor::Highlight);
    EXPECT_EQ(fillColorOfLine(4), SystemColor::Highlight);
    EXPECT_EQ(textsOnLine(3)[0].color, SystemColor::HighlightText);
    EXPECT_EQ(textsOnLine(3)[0].background, SystemColor::Highlight);

    host.focus = false;
    paint();
    EXPECT_EQ(fillColorOfLine(3), SystemColor::Window);
    EXPECT_EQ(textsOnLine(3)[0].color, SystemColor::WindowText);
}

TEST_F(ArticleWindowTest, NothingButBackgroundWithoutCatalogueOrArticles) {
    catalogue.addNumbered(3);
    state.nBaseFile = -1;
    paint();
    FakeArticleCatalogue empty;
    ArticleWindowState attached;
    attached.nBaseFile = 0;
    // Called directly and not through paint(), so the operations of the first painting stay and
    // the loop below checks both: three articles with no file attached, then an attached but empty
    // catalogue.
    PaintArticles(attached, empty, dc, host);
    for (const auto& op : dc.ops()) EXPECT_NE(op.kind, platform::RecordingDeviceContext::Op::Text);
    EXPECT_EQ(host.scrollRange(shell::ScrollBar::Vertical).max, 0);
    EXPECT_EQ(host.scrollRange(shell::ScrollBar::Horizontal).max, 0);
    EXPECT_EQ(catalogue.reads + empty.reads, 0);
}

TEST_F(ArticleWindowTest, AFailedReadBlanksTheRestOfTheWindow) {
    catalogue.addNumbered(5);
    // The third read fails, and the two articles after it are not shown either: the table looks as
    // if only two existed.
    catalogue.failRead = catalogue.at(2);
    paint();
    EXPECT_EQ(state.lineTable,
              (std::vector<std::int32_t>{0, 0, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
}

TEST_F(ArticleWindowTest, LineTableFollowsATallWindowAndClicksBeyondItFindNothing) {
    catalogue.addNumbered(200);
    // The height of 2,410 pixels gives 150 whole lines and a part of one more, so the table has
    // entries 0 to 150.
    host.resize(1200, 150 * 16 + 10);
    paint();
    ASSERT_EQ(state.lineTable.size(), 151u);
    EXPECT_EQ(state.lineTable[150], 149);
    EXPECT_EQ(ArticleAtY(state, catalogue, host, 150 * 16), catalogue.at(149));
    EXPECT_EQ(ArticleAtY(state, catalogue, host, 151 * 16 + 2), 0u);
    EXPECT_EQ(ArticleAtY(state, catalogue, host, 400 * 16), 0u);
}

}  // namespace
}  // namespace articles::test
