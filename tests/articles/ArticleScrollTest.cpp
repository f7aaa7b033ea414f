// Vertical scrolling of the article window by articles, with the thumb as a
// percentage of the display sequence, and the view reset on size.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "ArticleFixture.h"

namespace articles::test {
namespace {

using shell::ScrollBar;
using shell::ScrollCode;

class ArticleScrollTest : public ArticleWindowTest {
  protected:
    void scroll(ScrollCode code, int thumb = 0) {
        VScrollArticles(state, catalogue, dc, host, code, thumb);
    }
    int thumb() const { return host.scrollRange(ScrollBar::Vertical).pos; }
};

TEST_F(ArticleScrollTest, LineUpOnTheFirstArticleChangesNothing) {
    catalogue.addNumbered(30);
    paint();
    scroll(ScrollCode::LineUp);
    EXPECT_EQ(state.topRecord, catalogue.at(0));
    EXPECT_EQ(state.topIndex, 1u);
    EXPECT_EQ(thumb(), 0);
}

TEST_F(ArticleScrollTest, LineAndPageStepsMoveByArticlesAndPlaceTheThumb) {
    catalogue.addNumbered(30);  // one line each; lines 1 to 10 are wholly visible
    paint();
    scroll(ScrollCode::LineDown);
    EXPECT_EQ(state.topRecord, catalogue.at(1));
    EXPECT_EQ(thumb(), 2 * 100 / 30);
    scroll(ScrollCode::PageDown);  // to the article on the cut eleventh line
    EXPECT_EQ(state.topIndex, 12u);
    EXPECT_EQ(state.topRecord, catalogue.at(11));
    EXPECT_EQ(thumb(), 12 * 100 / 30);
    scroll(ScrollCode::PageUp);
    EXPECT_EQ(state.topIndex, 2u);
    EXPECT_EQ(thumb(), 2 * 100 / 30);
    scroll(ScrollCode::PageUp);  // stops at the first article
    EXPECT_EQ(state.topIndex, 1u);
    EXPECT_EQ(state.topRecord, catalogue.at(0));
    EXPECT_EQ(thumb(), 0);
    EXPECT_GE(host.invalidations, 4);
}

// Page Down makes the first article that is not wholly visible the top one,
// Page Up the reverse: paging through blocks of different heights shows
// every article wholly on some page, in both directions. (A page of W - 2
// articles skipped most of them when blocks were taller than one line.)
TEST_F(ArticleScrollTest, PagingOverWrappedBlocksShowsEveryArticle) {
    state.viewLocations = state.viewKeywords = true;
    for (int i = 1; i <= 40; ++i) {
        std::vector<std::string> keywords;
        for (int k = 0; k < (i % 4) * 9 + 1; ++k) keywords.push_back("keyword" + std::to_string(k));
        char name[32];
        std::snprintf(name, sizeof name, "Article %02d", i);
        catalogue.add({name, "Byte", 3, 1, 91, 0, 0, 1, keywords});
    }
    // The articles wholly inside lines 1 to 10 of the window as painted.
    auto whollyVisible = [&] {
        paint();
        std::vector<std::uint32_t> seen;
        for (std::int32_t j = 0;; ++j) {
            int last = -1;
            for (int line = 1; line < static_cast<int>(state.lineTable.size()); ++line)
                if (state.lineTable[static_cast<std::size_t>(line)] == j)
                    last = line;
            if (last < 0 || last > 10 || state.lineTable[11] == j)
                break;
            seen.push_back(state.topIndex + static_cast<std::uint32_t>(j));
        }
        return seen;
    };
    for (const bool down : {true, false}) {
        SCOPED_TRACE(down ? "Page Down" : "Page Up");
        scroll(down ? ScrollCode::Top : ScrollCode::Bottom);
        std::map<std::uint32_t, int> pagesShowing;
        for (int page = 0; page < 60; ++page) {
            for (std::uint32_t ordinal : whollyVisible()) ++pagesShowing[ordinal];
            const std::uint32_t before = state.topIndex;
            scroll(down ? ScrollCode::PageDown : ScrollCode::PageUp);
            if (state.topIndex == before)
                break;
        }
        for (std::uint32_t ordinal = 1; ordinal <= 40; ++ordinal)
            EXPECT_GE(pagesShowing[ordinal], 1) << "article " << ordinal << " was never shown";
    }
    // A block taller than the window still pages on by one article.
    scroll(ScrollCode::Top);
    host.resize(1200, 3 * 16);
    scroll(ScrollCode::PageDown);
    EXPECT_EQ(state.topIndex, 2u);
    scroll(ScrollCode::PageUp);
    EXPECT_EQ(state.topIndex, 1u);
}

TEST_F(ArticleScrollTest, BottomShowsTheLastArticleAloneAndTopReturns) {
    catalogue.addNumbered(30);
    paint();
    scroll(ScrollCode::Bottom);
    EXPECT_EQ(state.topRecord, catalogue.at(29));
    EXPECT_EQ(state.topIndex, 30u);
    EXPECT_EQ(thumb(), 100);
    paint();
    EXPECT_EQ(textsOnLine(1)[0].text, "Article 0030");
    EXPECT_EQ(state.lineTable[1], 0);
    EXPECT_EQ(state.lineTable[2], -1);
    EXPECT_EQ(thumb(), 100);
    scroll(ScrollCode::LineDown);  // the last article stays on top
    EXPECT_EQ(state.topRecord, catalogue.at(29));
    scroll(ScrollCode::Top);
    EXPECT_EQ(state.topRecord, catalogue.at(0));
    EXPECT_EQ(state.topIndex, 1u);
    EXPECT_EQ(thumb(), 0);
}

// A drop at p % shows the article at p % of the name order, and the thumb
// then stands where that article really is; while the thumb is dragged the
// view follows it.
TEST_F(ArticleScrollTest, ThumbDropShowsTheArticleAtThatPercentAndTheThumbFollowsIt) {
    state.viewDescriptions = true;  // two lines per article
    catalogue.addNumbered(200);
    paint();
    scroll(ScrollCode::ThumbPosition, 50);
    EXPECT_EQ(catalogue.lastFraction, 50);
    EXPECT_EQ(state.topRecord, catalogue.at(100)) << "round(199 / 2), counted from 0";
    EXPECT_EQ(state.topIndex, 101u);
    EXPECT_EQ(thumb(), 50);
    scroll(ScrollCode::LineDown);
    EXPECT_EQ(state.topIndex, 102u);
    EXPECT_EQ(thumb(), 51);
    scroll(ScrollCode::ThumbTrack, 80);
    EXPECT_EQ(state.topRecord, catalogue.at(159));
    EXPECT_EQ(state.topIndex, 160u);
    EXPECT_EQ(thumb(), 51) << "the thumb stays where the mouse holds it";
    scroll(ScrollCode::ThumbPosition, 80);
    EXPECT_EQ(thumb(), 80);
    scroll(ScrollCode::ThumbPosition, 100);
    EXPECT_EQ(state.topRecord, catalogue.at(199));
    EXPECT_EQ(thumb(), 100);
    scroll(ScrollCode::ThumbPosition, 0);
    EXPECT_EQ(state.topRecord, catalogue.at(0));
    EXPECT_EQ(thumb(), 0);
}

TEST_F(ArticleScrollTest, ThumbDropInResultModeMovesTheViewThroughTheResults) {
    catalogue.addNumbered(40);
    for (int i = 39; i >= 20; --i)  // 20 results in reverse name order
        ASSERT_TRUE(state.results.add(catalogue.at(i)));
    paint();
    EXPECT_EQ(state.topRecord, catalogue.at(39));
    scroll(ScrollCode::ThumbPosition, 50);
    EXPECT_EQ(catalogue.lastFraction, -1) << "the name index is not used for results";
    EXPECT_EQ(state.topIndex, 10u);
    EXPECT_EQ(state.topRecord, catalogue.at(30));  // the 10th result
    EXPECT_EQ(thumb(), 50);
    scroll(ScrollCode::LineDown);
    EXPECT_EQ(state.topRecord, catalogue.at(29));
    scroll(ScrollCode::Bottom);
    EXPECT_EQ(state.topRecord, catalogue.at(20));
    EXPECT_EQ(state.topIndex, 20u);
    scroll(ScrollCode::LineUp);
    EXPECT_EQ(state.topRecord, catalogue.at(21));
}

TEST_F(ArticleScrollTest, EnlargingUntilEverythingFitsResetsTheView) {
    catalogue.addNumbered(30);
    paint();
    scroll(ScrollCode::PageDown);
    host.resize(1200, 20 * 16);  // 20 lines: 30 still do not fit
    SizeArticles(state, catalogue, host);
    EXPECT_EQ(state.topIndex, 11u);
    EXPECT_EQ(host.scrollRange(ScrollBar::Vertical).max, 100);

    host.resize(1200, 31 * 16);  // 31 lines > 30 total lines
    SizeArticles(state, catalogue, host);
    EXPECT_EQ(state.topRecord, 0u);
    EXPECT_EQ(state.topIndex, 0u);
    EXPECT_EQ(thumb(), 0);
    EXPECT_EQ(host.scrollRange(ScrollBar::Vertical).max, 0);
    paint();
    EXPECT_EQ(textsOnLine(1)[0].text, "Article 0001");
}

TEST_F(ArticleScrollTest, HelpModeShowsTheScrollBarHelpAndDoesNotScroll) {
    catalogue.addNumbered(30);
    paint();
    host.helpModeOn = true;
    scroll(ScrollCode::LineDown);
    EXPECT_EQ(state.topIndex, 1u);
    EXPECT_EQ(host.helpShown, std::vector<int>{249});
    EXPECT_FALSE(host.helpModeOn);
}

}  // namespace
}  // namespace articles::test
