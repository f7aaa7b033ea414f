// The keyword and location list printers on a recording print device
// (8-pixel columns, 16-pixel lines): pages of N - 2 entries under their
// header, the selection in its order, the sort in force, the location's two
// layouts chosen by the width they need, counts and names within the
// printable width, entries taller than a page, and pages too small.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "FakeListCatalogue.h"
#include "display/Regional.h"
#include "lists/ListPrinter.h"
#include "platform/RecordingPrintDevice.h"
#include "recordlists/RecordList.h"
#include "support/PageReader.h"

namespace lists::test {
namespace {

using platform::RecordingPrintDevice;
using Op = platform::RecordingDeviceContext::Op;

// The device in print() is built with this width and with 14 and 2, which add up to the line
// height below. Keep them in step, or line() and column() divide by the wrong size.
constexpr int kCw = 8;
constexpr int kLh = 16;

// The printer's catalogue: the test's fake, borrowed.
class Borrowed : public ListCatalogue {
  public:
    explicit Borrowed(ListCatalogue& c) : c_(c) {}
    std::uint32_t count() override { return c_.count(); }
    std::uint32_t first(int s) override { return c_.first(s); }
    std::uint32_t last(int s) override { return c_.last(s); }
    bool read(std::uint32_t p, ListRow* r) override { return c_.read(p, r); }
    std::uint32_t next(int s, std::uint32_t p, const ListRow& r) override {
        return c_.next(s, p, r);
    }
    std::uint32_t previous(int s, std::uint32_t p, const ListRow& r) override {
        return c_.previous(s, p, r);
    }
    std::uint32_t fraction(int s, int p) override { return c_.fraction(s, p); }
    std::uint32_t ordinal(int s, std::uint32_t p, const ListRow& r) override {
        return c_.ordinal(s, p, r);
    }
    void walk(int s, const std::function<bool(std::uint32_t)>& v) override { c_.walk(s, v); }
    std::uint32_t find(const ListRow& r) override { return c_.find(r); }
    std::uint32_t seek(int s, const ListRow& r) override { return c_.seek(s, r); }

  private:
    ListCatalogue& c_;
};

class ListPrintTest : public ::testing::Test, protected support::PageReader {
  protected:
    ListPrintTest() : PageReader(kCw, kLh) {}
    void SetUp() override {
        display::SetRegionalSettings({",", "M/d/yy", ","});
        state.nBaseFile = 0;
    }
    void TearDown() override {
        state.selection.clear();
        EXPECT_FALSE(recordlists::ListPoolExists());
    }
    static shell::PrintArea Area(int columns, int lines) {
        return {32, 48, lines * kLh, columns * kCw};
    }
    int print(const ListKind& kind, const shell::PrintArea& a, bool onlySelected = false) {
        auto printer =
            MakeListPrinter(kind, std::make_unique<Borrowed>(catalogue), state, onlySelected);
        return printer->printCopy(startPage(a), a, aborted);
    }
    // The names printed at column 0 on a page, in order.
    std::vector<std::string> names(int page) const {
        std::vector<std::string> out;
        for (const Op& op : body(page))
            if (op.x == area.left && op.align == platform::TextAlign::Left)
                out.push_back(op.text);
        return out;
    }
    void addKeywords(int n) {
        for (int i = 1; i <= n; ++i) {
            char name[24];
            std::snprintf(name, sizeof name, "Keyword %03d", i);
            catalogue.add({name, 0, 0, 0, 0, 0, static_cast<std::uint32_t>(1000 - i)});
        }
    }

    FakeListCatalogue catalogue;
    ListWindowState state;
    // Handed to printCopy() with each job; no test here sets it.
    bool aborted = false;
};

TEST_F(ListPrintTest, KeywordPagesHoldNMinusTwoEntriesNumberedFromOne) {
    addKeywords(130);
    EXPECT_EQ(print(kKeywordKind, Area(80, 62)), 0);
    ASSERT_EQ(device->pages().size(), 3u);
    // 62 lines less the two of the header leave 60 entries a page, and 130 = 60 + 60 + 10.
    const std::size_t expected[] = {60, 60, 10};
    for (int page = 1; page <= 3; ++page) {
        const auto texts = device->pageTexts(page);
        EXPECT_EQ(texts[0].text, "Keywords");
        EXPECT_EQ(texts[0].x, area.left);
        EXPECT_EQ(line(texts[0]), 0);
        EXPECT_EQ(texts[1].text, "Page " + std::to_string(page));
        EXPECT_EQ(texts[1].x, area.left + area.width);
        EXPECT_EQ(texts[1].align, platform::TextAlign::Right);
        EXPECT_EQ(names(page).size(), expected[page - 1]);
    }
    // Lines 2 to N - 1, the name at column 0 and the count ending at 77.
    const auto first = body(1);
    EXPECT_EQ(first[0].text, "Keyword 001");
    EXPECT_EQ(line(first[0]), 2);
    EXPECT_EQ(first[1].text, "999");
    EXPECT_EQ(column(first[1]), 77);
    EXPECT_EQ(first[1].align, platform::TextAlign::Right);
    EXPECT_EQ(line(body(1).back()), 61);
    EXPECT_EQ(names(3).back(), "Keyword 130");
}

TEST_F(ListPrintTest, TheSelectionInItsOrderAndTheSortInForce) {
    addKeywords(5);
    // Third, then first and second (Ctrl+clicks).
    state.selection.add(catalogue.at(0, 2));
    state.selection.add(catalogue.at(0, 0));
    state.selection.add(catalogue.at(0, 1));
    EXPECT_EQ(print(kKeywordKind, Area(80, 20), true), 0);
    EXPECT_EQ(device->pageTexts(1)[0].text, "Selected Keywords");
    // The order of the clicks wins over the name order, though the sort in force is still by name.
    EXPECT_EQ(names(1), (std::vector<std::string>{"Keyword 003", "Keyword 001", "Keyword 002"}));
    // By usage the least used first.
    state.sortType = 1;
    EXPECT_EQ(print(kKeywordKind, Area(80, 20)), 0);
    // The three selected keywords are still in the state, but without onlySelected the job takes
    // the whole catalogue: 995 uses come first and 999 last.
    EXPECT_EQ(names(1).front(), "Keyword 005");
    EXPECT_EQ(names(1).back(), "Keyword 001");
    // Only Selected with nothing selected, or no catalogue: nothing at all.
    state.selection.clear();
    EXPECT_EQ(print(kKeywordKind, Area(80, 20), true), 0);
    // Not even a header is drawn, and the result is still 0, so an empty job is no error. The
    // device is new, so the check sees this job alone.
    EXPECT_TRUE(device->recording().ops().empty());
    state.nBaseFile = -1;
    EXPECT_EQ(print(kLocationKind, Area(80, 20)), 0);
    EXPECT_TRUE(device->recording().ops().empty());
}

TEST_F(ListPrintTest, TheSelectionIsTakenWhenThePrinterIsMade) {
    addKeywords(4);
    state.selection.add(catalogue.at(0, 3));
    state.selection.add(catalogue.at(0, 1));
    // Built by hand instead of through print(), because the selection has to change between making
    // the printer and running it.
    auto printer =
        MakeListPrinter(kKeywordKind, std::make_unique<Borrowed>(catalogue), state, true);
    state.selection.clear();  // the window changes while the job runs
    // names() compares against the stored area, so it must be set here as print() would do.
    area = Area(80, 20);
    device =
        std::make_unique<RecordingPrintDevice>(platform::PageCaps{900, 900, 96, 96}, kCw, 14, 2);
    EXPECT_EQ(printer->printCopy(*device, area, aborted), 0);
    EXPECT_EQ(names(1), (std::vector<std::string>{"Keyword 004", "Keyword 002"}));
}

TEST_F(ListPrintTest, LocationsOnOneLineOnlyWhereTheRowEndsInside) {
    // After the name come month, day, year, volume, number and usage count. "80 Micro" has no
    // month, day or volume, which leaves some of its texts empty.
    catalogue.add({"Byte", 9, 24, 90, 2, 5, 1234});
    catalogue.add({"80 Micro", 0, 0, 81, 0, 0, 7});
    catalogue.add({"Compute!", 13, 0, 85, 1, 1, 2});
    // The row's count ends at column 103: 102 columns are not enough.
    // Five texts a location (an empty month too), "80 Micro" first.
    for (int columns : {103, 104, 140}) {
        // The count's right end falls at column 103, which is exactly the right edge of a
        // 103-column area, so the single-line layout still fits there.
        EXPECT_EQ(print(kLocationKind, Area(columns, 20)), 0);
        const auto texts = body(1);
        ASSERT_EQ(texts.size(), 15u) << columns;
        EXPECT_EQ(texts[5].text, "Byte");
        EXPECT_EQ(line(texts[5]), 3);
        EXPECT_EQ(texts[6].text, "September");
        EXPECT_EQ(column(texts[6]), 66);
        EXPECT_EQ(texts[7].text, "24, 1990");
        EXPECT_EQ(column(texts[7]), 84);
        EXPECT_EQ(texts[8].text, "V02-05");
        EXPECT_EQ(column(texts[8]), 85);
        EXPECT_EQ(texts[9].text, "1,234");
        EXPECT_EQ(column(texts[9]), 103);
        EXPECT_EQ(line(texts[9]), 3);
        expectInsideArea(std::to_string(columns));
    }
    for (int columns : {43, 80, 102}) {
        EXPECT_EQ(print(kLocationKind, Area(columns, 20)), 0);
        const auto texts = body(1);
        ASSERT_EQ(texts.size(), 15u) << columns;
        EXPECT_EQ(texts[5].text, "Byte");
        EXPECT_EQ(line(texts[5]), 4);
        for (int i = 6; i <= 9; ++i) EXPECT_EQ(line(texts[static_cast<std::size_t>(i)]), 5);
        EXPECT_EQ(column(texts[6]), 5);
        EXPECT_EQ(column(texts[7]), 24);
        EXPECT_EQ(column(texts[8]), 25);
        // The issue line ends at column 43, which makes 43 the narrowest area that holds a
        // location.
        EXPECT_EQ(column(texts[9]), 43);
        expectInsideArea(std::to_string(columns));
    }
    EXPECT_EQ(device->pageTexts(1)[0].text, "Locations");
}

TEST_F(ListPrintTest, NarrowLocationsTakeTwoLinesAndPagesEndBeforeLineN) {
    for (int i = 1; i <= 7; ++i) catalogue.add({"Magazine " + std::to_string(i), 1, 1, 90});
    // N = 9: lines 2-3, 4-5 and 6-7 hold three locations a page.
    EXPECT_EQ(print(kLocationKind, Area(80, 9)), 0);
    ASSERT_EQ(device->pages().size(), 3u);
    EXPECT_EQ(names(1), (std::vector<std::string>{"Magazine 1", "Magazine 2", "Magazine 3"}));
    std::vector<int> lines;
    for (const Op& op : body(1)) lines.push_back(line(op));
    EXPECT_EQ(lines, (std::vector<int>{2, 3, 3, 3, 3, 4, 5, 5, 5, 5, 6, 7, 7, 7, 7}));
    EXPECT_EQ(names(3), (std::vector<std::string>{"Magazine 7"}));
}

TEST_F(ListPrintTest, KeywordCountsAndLongNamesStayWithinTheWidth) {
    catalogue.add({"Short", 0, 0, 0, 0, 0, 12345});
    const std::string longName =
        "A keyword far too long for one printed line Pneumonoultramicroscopicsilicovolcano";
    catalogue.add({longName, 0, 0, 0, 0, 0, 3});
    // The count ends at column 77, or at the right edge of a narrower page;
    // names wrap before the count.
    for (int columns : {40, 60, 76, 77, 100}) {
        EXPECT_EQ(print(kKeywordKind, Area(columns, 30)), 0) << columns;
        expectInsideArea(std::to_string(columns));
        const auto texts = body(1);
        const auto count = std::find_if(texts.begin(), texts.end(),
                                        [](const Op& op) { return op.text == "12,345"; });
        ASSERT_NE(count, texts.end());
        // On 40 columns the count ends at column 40, on 100 columns at 77.
        EXPECT_EQ(column(*count), std::min(columns, 77));
        std::string printed;
        for (const Op& op : texts)
            if (op.x == area.left)
                printed += op.text;
        // Blanks can vanish where a name wraps, so both sides are compared without them. This
        // still shows that no letter is lost or doubled, and that the long name comes before
        // "Short".
        printed.erase(std::remove(printed.begin(), printed.end(), ' '), printed.end());
        std::string squeezed = "A" + longName + "Short";
        squeezed.erase(std::remove(squeezed.begin(), squeezed.end(), ' '), squeezed.end());
        EXPECT_EQ(printed, squeezed.substr(1)) << columns;
    }
    // Locations too: the name wraps before the month on wide pages.
    catalogue.add({"The Journal of Applied Microcomputing and Small Business Systems", 9, 1, 90});
    // 43 columns give the two-line layout, 103 and 120 the single line. The two keywords added
    // above are still in the catalogue and print as locations without an issue.
    for (int columns : {43, 103, 120}) {
        EXPECT_EQ(print(kLocationKind, Area(columns, 30)), 0);
        expectInsideArea("locations " + std::to_string(columns));
    }
}

TEST_F(ListPrintTest, EntriesTallerThanAPageGoOnAndTinyPagesPrintNothing) {
    catalogue.add({"Byte", 1, 1, 90, 0, 0, 4});
    catalogue.add({"Creative Computing", 2, 2, 91, 0, 0, 5});
    // N = 3: one entry line a page; a narrow location's two lines go over
    // two pages.
    EXPECT_EQ(print(kLocationKind, Area(60, 3)), 0);
    // Two locations of two lines each, at one line a page, make four pages: names on pages 1 and
    // 3, issue lines on 2 and 4.
    ASSERT_EQ(device->pages().size(), 4u);
    EXPECT_EQ(names(1), (std::vector<std::string>{"Byte"}));
    EXPECT_EQ(body(2).front().text, "January");
    EXPECT_EQ(line(body(2).front()), 2);
    EXPECT_EQ(names(3), (std::vector<std::string>{"Creative Computing"}));
    // Two lines or fewer hold no entry; a page narrower than the issue line
    // holds no location.
    EXPECT_EQ(print(kLocationKind, Area(60, 2)), shell::kPrintTooSmall);
    EXPECT_EQ(print(kKeywordKind, Area(60, 1)), shell::kPrintTooSmall);
    EXPECT_EQ(print(kLocationKind, Area(42, 30)), shell::kPrintTooSmall);
    EXPECT_TRUE(device->recording().ops().empty());
    // The width that was too small for a location is enough for keywords, whose count moves in to
    // the right edge, and three lines leave room for one entry a page.
    EXPECT_EQ(print(kKeywordKind, Area(42, 3)), 0);
}

}  // namespace
}  // namespace lists::test
