// The window's order: a set of articles shown as the result in it, the View
// commands that change it, and what follows it (painting, scrolling, Select
// All, Copy).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ArticleFixture.h"
#include "resources/CommandIds.h"

namespace articles::test {
namespace {

using namespace resources;
using store::ArticleSort;
using Names = std::vector<std::string>;

class ArticleOrderTest : public ArticleWindowTest {
  protected:
    void SetUp() override {
        ArticleWindowTest::SetUp();
        // Name order: Apple, Kiwi, Lime, Mango, Zebra.
        zebra = catalogue.add({"Zebra", "Byte", 5, 1, 91, 0, 0, 40});
        apple = catalogue.add({"Apple", "Byte", 5, 1, 91, 0, 0, 50});
        mango = catalogue.add({"Mango", "Acm", 0, 0, 88, 0, 0, 7});
        kiwi = catalogue.add({"Kiwi", "Wired", 12, 31, 124, 0, 0, 1});
        lime = catalogue.add({"Lime", "Byte", 5, 1, 91, 0, 0, 2});
        catalogue.sorterToUse = &sorter;
    }
    bool command(int id) { return ArticleCommand(state, catalogue, host, id); }
    Names names(const std::vector<std::uint32_t>& positions) const {
        Names n;
        for (const std::uint32_t p : positions) n.push_back(catalogue.nameOf(p));
        return n;
    }
    // The names the window paints, top to bottom.
    Names painted() {
        paint();
        Names n;
        for (int line = 1; line <= 11; ++line)
            if (!textsOnLine(line).empty())
                n.push_back(textsOnLine(line)[0].text);
        return n;
    }

    FakeSorter sorter{catalogue};
    std::uint32_t zebra = 0, apple = 0, mango = 0, kiwi = 0, lime = 0;
};

// A set handed to the window becomes its result in the window's order, each
// article once and without positions that hold none; an empty set shows the
// whole catalogue.
TEST_F(ArticleOrderTest, ASetIsShownInTheWindowsOrder) {
    struct Case {
        ArticleSort sort;
        std::vector<std::uint32_t> set;
        Names shown;
    };
    const Case cases[] = {
        {ArticleSort::ByName, {zebra, lime, apple, zebra, 999}, {"Apple", "Lime", "Zebra"}},
        {ArticleSort::ByDate, {kiwi, zebra, lime, mango}, {"Mango", "Lime", "Zebra", "Kiwi"}},
        {ArticleSort::ByIssue, {zebra, kiwi, mango, lime}, {"Mango", "Lime", "Zebra", "Kiwi"}},
        {ArticleSort::ByPage, {zebra, apple, lime}, {"Lime", "Zebra", "Apple"}},
        {ArticleSort::ByDate, {}, {"Mango", "Apple", "Lime", "Zebra", "Kiwi"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.sort));
        state.sort = c.sort;
        state.selection.add(apple);
        VScrollArticles(state, catalogue, dc, host, shell::ScrollCode::LineDown, 0);
        ShowArticleSet(state, &sorter, host, c.set);
        EXPECT_EQ(names(listOf(state.results)), c.set.empty() ? Names{} : c.shown);
        EXPECT_EQ(painted(), c.shown);
        EXPECT_TRUE(state.selection.empty());
        EXPECT_EQ(catalogue.nameOf(state.topRecord), c.shown.front());
        EXPECT_EQ(host.scrollRange(shell::ScrollBar::Vertical).pos, 0);
        state.results.clear();
    }
}

// View > By ...: the check moves, the whole catalogue and a result take the
// new order from their first article, the selection stays, and Select All and
// Copy follow the order.
TEST_F(ArticleOrderTest, ViewOrdersTheCatalogueAndTheResultAndWhatTheyHandOn) {
    EXPECT_EQ(painted(), (Names{"Apple", "Kiwi", "Lime", "Mango", "Zebra"}));
    EXPECT_TRUE(command(kCmdArticlesByDate));
    EXPECT_EQ(state.sort, ArticleSort::ByDate);
    EXPECT_TRUE(host.menuChecked[kCmdArticlesByDate]);
    EXPECT_FALSE(host.menuChecked[kCmdArticlesByName]);
    EXPECT_EQ(painted(), (Names{"Mango", "Apple", "Lime", "Zebra", "Kiwi"}));
    EXPECT_EQ(state.topRecord, mango);
    EXPECT_EQ(ArticleCount(state, catalogue), 5u);

    // Select All in the window's order; Copy of a selection made in another
    // order comes in the window's.
    command(kCmdSelectAll);
    EXPECT_EQ(names(listOf(state.selection)), (Names{"Mango", "Apple", "Lime", "Zebra", "Kiwi"}));
    state.selection.clear();
    for (const std::uint32_t p : {zebra, kiwi, mango}) state.selection.add(p);
    command(kCmdCopy);
    EXPECT_EQ(host.clipboard, "Mango\r\nZebra\r\nKiwi\r\n");

    // A result in another order keeps its articles and the selection.
    const std::vector<std::uint32_t> found = {kiwi, zebra, lime};
    ShowArticleSet(state, &sorter, host, found);
    state.selection.add(zebra);
    EXPECT_EQ(painted(), (Names{"Lime", "Zebra", "Kiwi"}));
    command(kCmdArticlesByName);
    EXPECT_EQ(names(listOf(state.results)), (Names{"Kiwi", "Lime", "Zebra"}));
    EXPECT_EQ(listOf(state.selection), std::vector<std::uint32_t>{zebra});
    EXPECT_EQ(painted(), (Names{"Kiwi", "Lime", "Zebra"}));

    // Scrolling walks the order: line down twice from the top, then up.
    command(kCmdArticlesByPage);
    EXPECT_EQ(names(listOf(state.results)), (Names{"Lime", "Zebra", "Kiwi"}));
    command(kCmdDisplayAll);
    EXPECT_EQ(painted(), (Names{"Mango", "Lime", "Zebra", "Apple", "Kiwi"}));
    VScrollArticles(state, catalogue, dc, host, shell::ScrollCode::LineDown, 0);
    VScrollArticles(state, catalogue, dc, host, shell::ScrollCode::LineDown, 0);
    EXPECT_EQ(painted(), (Names{"Zebra", "Apple", "Kiwi"}));
    VScrollArticles(state, catalogue, dc, host, shell::ScrollCode::LineUp, 0);
    EXPECT_EQ(painted(), (Names{"Lime", "Zebra", "Apple", "Kiwi"}));
}

// An order that cannot be had (the store has said why) leaves the window as
// it was; a catalogue without orders offers name order only.
TEST_F(ArticleOrderTest, AnOrderThatCannotBeHadLeavesTheWindowAsItWas) {
    sorter.fail = true;
    command(kCmdArticlesByDate);
    EXPECT_EQ(state.sort, ArticleSort::ByName);
    EXPECT_EQ(sorter.prepared, 1);
    catalogue.sorterToUse = nullptr;
    command(kCmdArticlesByIssue);
    EXPECT_EQ(state.sort, ArticleSort::ByName);
    EXPECT_EQ(painted(), (Names{"Apple", "Kiwi", "Lime", "Mango", "Zebra"}));
}

}  // namespace
}  // namespace articles::test
