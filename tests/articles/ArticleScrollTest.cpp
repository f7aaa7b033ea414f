// Vertical scrolling of the article window by articles, with the thumb as a
// percentage of the display sequence, and the view reset on size.
#include <gtest/gtest.h>

#include "ArticleFixture.h"

namespace articles::test {
namespace {

using shell::ScrollBar;
using shell::ScrollCode;

class ArticleScrollTest : public ArticleWindowTest {
  protected:
    void scroll(ScrollCode code, int thumb = 0) {
        VScrollArticles(state, catalogue, host, code, thumb);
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
    catalogue.addNumbered(30);  // one line each, 11 window lines: a page is 9
    paint();
    scroll(ScrollCode::LineDown);
    EXPECT_EQ(state.topRecord, catalogue.at(1));
    EXPECT_EQ(thumb(), 2 * 100 / 30);
    scroll(ScrollCode::PageDown);
    EXPECT_EQ(state.topIndex, 11u);
    EXPECT_EQ(state.topRecord, catalogue.at(10));
    EXPECT_EQ(thumb(), 11 * 100 / 30);
    scroll(ScrollCode::PageUp);
    EXPECT_EQ(state.topIndex, 2u);
    EXPECT_EQ(thumb(), 2 * 100 / 30);
    scroll(ScrollCode::PageUp);  // stops at the first article
    EXPECT_EQ(state.topIndex, 1u);
    EXPECT_EQ(state.topRecord, catalogue.at(0));
    EXPECT_EQ(thumb(), 0);
    EXPECT_GE(host.invalidations, 4);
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

TEST_F(ArticleScrollTest, ThumbDropUsesTheFractionOfTheNameIndex) {
    state.viewDescriptions = true;  // two lines per article
    catalogue.addNumbered(200);
    paint();
    scroll(ScrollCode::ThumbPosition, 50);
    EXPECT_EQ(catalogue.lastFraction, 50);
    EXPECT_EQ(state.topRecord, catalogue.atPercent(50).position);
    EXPECT_EQ(state.topIndex, 100u);
    EXPECT_EQ(thumb(), 50);
    scroll(ScrollCode::LineDown);
    EXPECT_EQ(state.topIndex, 101u);
    EXPECT_EQ(thumb(), 50);  // 101 * 2 * 100 / 400
    scroll(ScrollCode::ThumbTrack, 80);
    EXPECT_EQ(state.topIndex, 101u);
    EXPECT_EQ(thumb(), 50);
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
    EXPECT_EQ(state.topIndex, 10u);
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
