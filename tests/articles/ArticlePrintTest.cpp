// The article list printer on a recording print device (8-pixel columns,
// 16-pixel lines): page headers and numbers, the order printed, the
// location line's two layouts, wrapping within the printable width, blocks
// taller than a page, pages too small, and a printout that keeps to what it
// was given when the window's lists change.
#include <gtest/gtest.h>

#include <algorithm>

#include "FakeArticleCatalogue.h"
#include "articles/ArticlePrinter.h"
#include "display/Regional.h"
#include "platform/RecordingPrintDevice.h"
#include "recordlists/RecordList.h"
#include "support/PageReader.h"

namespace articles::test {
namespace {

using platform::RecordingPrintDevice;
using Op = platform::RecordingDeviceContext::Op;

constexpr int kCw = 8;
constexpr int kLh = 16;

class ArticlePrintTest : public ::testing::Test, protected support::PageReader {
  protected:
    ArticlePrintTest() : PageReader(kCw, kLh) {}
    void SetUp() override {
        display::SetRegionalSettings({",", "M/d/yy", ","});
        state.nBaseFile = 0;
    }
    void TearDown() override {
        state.selection.clear();
        state.results.clear();
        EXPECT_FALSE(recordlists::ListPoolExists());
    }
    // An area of `columns` x `lines` at (40, 24) on a page with room around.
    static shell::PrintArea Area(int columns, int lines) {
        return {24, 40, lines * kLh, columns * kCw};
    }
    int print(const shell::PrintArea& a, bool onlySelected = false) {
        auto printer = MakeArticlePrinter(catalogue, state, onlySelected);
        return printer->printCopy(startPage(a), a, aborted);
    }
    std::vector<std::string> bodyTexts(int page) const {
        std::vector<std::string> out;
        for (const Op& op : body(page)) out.push_back(op.text);
        return out;
    }
    // Whether every op of every page is a text inside the area.
    void expectInsideArea(const std::string& what) const {
        PageReader::expectInsideArea(what, true);
    }

    FakeArticleCatalogue catalogue;
    ArticleWindowState state;
    bool aborted = false;
};

TEST_F(ArticlePrintTest, PagesHoldPMinusThreeOneLineArticlesUnderTheirHeader) {
    catalogue.addNumbered(25);
    EXPECT_EQ(print(Area(80, 10)), 0);
    // P = 10: line 0 the header, line 1 blank, lines 2 to 8, line 9 unused.
    ASSERT_EQ(device->pages().size(), 4u);
    for (int page = 1; page <= 4; ++page) {
        const auto texts = device->pageTexts(page);
        ASSERT_GE(texts.size(), 2u);
        EXPECT_EQ(texts[0].text, "Articles");
        EXPECT_EQ(texts[0].x, area.left);
        EXPECT_EQ(texts[0].y, area.top);
        EXPECT_EQ(texts[1].text, "Page " + std::to_string(page));
        EXPECT_EQ(texts[1].align, platform::TextAlign::Right);
        EXPECT_EQ(texts[1].x, area.left + area.width);
        EXPECT_EQ(texts[1].y, area.top);
        const auto entries = body(page);
        ASSERT_EQ(entries.size(), page < 4 ? 7u : 4u);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(line(entries[i]), 2 + static_cast<int>(i));
            EXPECT_EQ(entries[i].x, area.left) << "the name at column 0";
        }
    }
    EXPECT_EQ(body(2).front().text, "Article 0008");
    EXPECT_EQ(body(4).back().text, "Article 0025");
    EXPECT_TRUE(device->unfinishedPage().empty()) << "every page is ended";
}

TEST_F(ArticlePrintTest, SelectionOrResultInListOrderOrTheCatalogueByName) {
    catalogue.addNumbered(5);
    state.selection.add(catalogue.at(2));
    state.selection.add(catalogue.at(0));
    state.selection.add(catalogue.at(1));
    state.results.add(catalogue.at(4));
    state.results.add(catalogue.at(3));
    EXPECT_EQ(print(Area(80, 20), true), 0);
    EXPECT_EQ(device->pageTexts(1)[0].text, "Selected Articles");
    EXPECT_EQ(bodyTexts(1),
              (std::vector<std::string>{"Article 0003", "Article 0001", "Article 0002"}));
    // Without Only Selected the result set, in result order, as "Articles".
    EXPECT_EQ(print(Area(80, 20)), 0);
    EXPECT_EQ(device->pageTexts(1)[0].text, "Articles");
    EXPECT_EQ(bodyTexts(1), (std::vector<std::string>{"Article 0005", "Article 0004"}));
    state.results.clear();
    EXPECT_EQ(print(Area(80, 20)), 0);
    EXPECT_EQ(bodyTexts(1).size(), 5u);
    // Only Selected with nothing selected, or no catalogue: no page at all.
    state.selection.clear();
    EXPECT_EQ(print(Area(80, 20), true), 0);
    EXPECT_TRUE(device->pages().empty());
    EXPECT_TRUE(device->recording().ops().empty());
    state.nBaseFile = -1;
    EXPECT_EQ(print(Area(80, 20)), 0);
    EXPECT_TRUE(device->recording().ops().empty());
}

TEST_F(ArticlePrintTest, TheLocationLineKeepsToTheWidthItNeeds) {
    catalogue.add({"Choosing keyboards", "80 Micro", 9, 24, 90, 2, 5, 1234});
    state.viewLocations = true;
    struct Case {
        int columns;
        bool ownLine;
    };
    // The location line ends at column 106: a page of 102 to 105 columns
    // would put the page number outside.
    for (const Case c : {Case{101, true}, Case{102, true}, Case{105, true}, Case{106, false},
                         Case{130, false}, Case{43, true}}) {
        EXPECT_EQ(print(Area(c.columns, 20)), 0) << c.columns;
        const auto texts = body(1);
        auto find = [&](const std::string& text) {
            const auto it = std::find_if(texts.begin(), texts.end(),
                                         [&](const Op& op) { return op.text == text; });
            EXPECT_NE(it, texts.end()) << text;
            return it == texts.end() ? Op{} : *it;
        };
        EXPECT_EQ(line(find("Choosing keyboards")), 2);
        const Op location = find("80 Micro");
        EXPECT_EQ(line(location), 3);
        EXPECT_EQ(column(location), 4);
        const Op month = find("September");
        const Op date = find("24, 1990");
        const Op volume = find("V02-05");
        const Op page = find("1,234");
        const int issueLine = c.ownLine ? 4 : 3;
        for (const Op& op : {month, date, volume, page})
            EXPECT_EQ(line(op), issueLine) << c.columns;
        if (c.ownLine) {
            EXPECT_EQ(column(month), 6);
            EXPECT_EQ(column(date), 24);
            EXPECT_EQ(column(volume), 25);
            EXPECT_EQ(column(page), 43);
        } else {
            EXPECT_EQ(column(month), 69);
            EXPECT_EQ(column(date), 87);
            EXPECT_EQ(column(volume), 88);
            EXPECT_EQ(column(page), 106);
        }
        expectInsideArea(std::to_string(c.columns) + " columns");
    }
}

TEST_F(ArticlePrintTest, LongNamesLocationsAndTextsWrapWithinThePrintableWidth) {
    const std::string name =
        "A very long article name that runs well past the right margin of "
        "a page with Supercalifragilisticexpialidociousnessitudes";
    const std::string location = "The Journal of Applied Microcomputing and Small Business Systems";
    std::vector<std::string> keywords;
    for (int i = 0; i < 100; ++i) keywords.push_back("Keyword" + std::to_string(i));
    catalogue.add({name, location, 13, 0, 85, 12, 3, 32000, keywords,
                   std::string(300, 'x') + " and the end of the description"});
    catalogue.add({"Second", "Byte"});
    state.viewLocations = state.viewKeywords = state.viewDescriptions = true;
    for (int columns : {43, 50, 75, 101, 106, 140}) {
        EXPECT_EQ(print(Area(columns, 60)), 0) << columns;
        expectInsideArea(std::to_string(columns) + " columns");
        // Every character of the name and the location is printed, in order.
        std::string printed;
        for (const auto& page : device->pages())
            for (const Op& op : page) printed += op.text;
        std::string squeezed;
        for (char ch : name + location)
            if (ch != ' ')
                squeezed += ch;
        printed.erase(std::remove(printed.begin(), printed.end(), ' '), printed.end());
        EXPECT_NE(printed.find(squeezed.substr(0, 40)), std::string::npos) << columns;
        EXPECT_NE(printed.find("Supercalifragilistic"), std::string::npos) << columns;
        EXPECT_NE(printed.find("Keyword99"), std::string::npos) << columns;
        EXPECT_NE(printed.find("theendofthedescription"), std::string::npos) << columns;
        EXPECT_NE(printed.find("Second"), std::string::npos) << columns;
    }
}

TEST_F(ArticlePrintTest, ABlockTallerThanAPageGoesOnOverTheNextPages) {
    std::string description;
    for (int i = 1; i <= 60; ++i) description += "word" + std::to_string(i) + " ";
    catalogue.add({"Alpha", "", 0, 0, 0, 0, 0, 0, {}, description});
    catalogue.add({"Beta"});
    state.viewDescriptions = true;
    // P = 8: the body is lines 2 to 6. The description at 40 columns wraps
    // to many more lines than that.
    device.reset();
    area = Area(40, 8);
    device =
        std::make_unique<RecordingPrintDevice>(platform::PageCaps{400, 400, 96, 96}, kCw, 14, 2);
    device->failAtPage(100);  // a guard: a job without end fails here
    auto printer = MakeArticlePrinter(catalogue, state, false);
    EXPECT_EQ(printer->printCopy(*device, area, aborted), 0) << "the job ends";
    const auto pages = device->pages();
    ASSERT_GE(pages.size(), 3u);
    std::vector<std::string> words;
    for (int page = 1; page <= static_cast<int>(pages.size()); ++page) {
        EXPECT_EQ(device->pageTexts(page)[1].text, "Page " + std::to_string(page));
        for (const Op& op : body(page)) {
            EXPECT_LE(line(op), 6) << "the page's last line stays empty";
            std::size_t from = 0;
            while (from < op.text.size()) {
                std::size_t to = op.text.find(' ', from);
                if (to == std::string::npos)
                    to = op.text.size();
                if (to > from)
                    words.push_back(op.text.substr(from, to - from));
                from = to + 1;
            }
        }
        if (page > 1) {
            EXPECT_EQ(line(body(page).front()), 2) << "continued under the header";
        }
    }
    // The whole description, in order, then the next article (with its
    // empty description).
    std::vector<std::string> expected{"Alpha", "Description", ":"};
    for (int i = 1; i <= 60; ++i) expected.push_back("word" + std::to_string(i));
    for (const char* w : {"Beta", "Description", ":"}) expected.push_back(w);
    auto joined = [](const std::vector<std::string>& list) {
        std::string text;
        for (const std::string& w : list) text += w + " ";
        return text;
    };
    EXPECT_EQ(joined(words), joined(expected));
}

TEST_F(ArticlePrintTest, ABlockThatDoesNotFitTheRestStartsTheNextPage) {
    for (const char* name : {"One", "Two", "Three"})
        catalogue.add({name, "Byte", 0, 0, 0, 0, 0, 0, {"Sorting"}});
    state.viewLocations = state.viewKeywords = true;
    // Three lines an article; P = 10 leaves lines 2 to 8: two articles.
    EXPECT_EQ(print(Area(130, 10)), 0);
    ASSERT_EQ(device->pages().size(), 2u);
    EXPECT_EQ(bodyTexts(1).front(), "One");
    EXPECT_EQ(line(body(1).back()), 7);
    EXPECT_EQ(bodyTexts(2).front(), "Two") << "name order: One, Three, Two";
    EXPECT_EQ(line(body(2).front()), 2);
}

TEST_F(ArticlePrintTest, APageTooSmallForOneArticlePrintsNothing) {
    catalogue.addNumbered(3);
    // Three lines: the header, the blank line and the unused last line.
    EXPECT_EQ(print(Area(80, 3)), shell::kPrintTooSmall);
    EXPECT_TRUE(device->recording().ops().empty());
    EXPECT_EQ(print(Area(80, 4)), 0);
    EXPECT_EQ(device->pages().size(), 3u) << "one article a page";
    // Too narrow for the header ("Articles", a column and "Page 99999"), or
    // with locations for the issue line.
    EXPECT_EQ(print(Area(18, 30)), shell::kPrintTooSmall);
    EXPECT_EQ(print(Area(19, 30)), 0);
    state.viewLocations = true;
    EXPECT_EQ(print(Area(42, 30)), shell::kPrintTooSmall);
    EXPECT_TRUE(device->recording().ops().empty());
    EXPECT_EQ(print(Area(43, 30)), 0);
}

TEST_F(ArticlePrintTest, PrintsTheListsAsTheyWereWhenTheJobStarted) {
    catalogue.addNumbered(4);
    state.selection.add(catalogue.at(3));
    state.selection.add(catalogue.at(1));
    auto printer = MakeArticlePrinter(catalogue, state, true);
    // While the job runs an editor stores an article: the window's lists are
    // emptied and freed.
    state.selection.clear();
    state.results.clear();
    state.selection.add(catalogue.at(0));
    area = Area(80, 20);
    device =
        std::make_unique<RecordingPrintDevice>(platform::PageCaps{800, 800, 96, 96}, kCw, 14, 2);
    EXPECT_EQ(printer->printCopy(*device, area, aborted), 0);
    EXPECT_EQ(bodyTexts(1), (std::vector<std::string>{"Article 0004", "Article 0002"}));
}

TEST_F(ArticlePrintTest, AbortsFailuresAndUnreadableArticles) {
    catalogue.addNumbered(30);
    // Aborted: the page in progress is finished, then printing stops.
    aborted = true;
    EXPECT_EQ(print(Area(80, 10)), 0);
    EXPECT_EQ(device->pages().size(), 1u);
    aborted = false;
    // A failing NEWFRAME is returned at once.
    area = Area(80, 10);
    device =
        std::make_unique<RecordingPrintDevice>(platform::PageCaps{800, 800, 96, 96}, kCw, 14, 2);
    device->failAtPage(2);
    EXPECT_EQ(MakeArticlePrinter(catalogue, state, false)->printCopy(*device, area, aborted),
              platform::kSpError);
    EXPECT_EQ(device->pages().size(), 1u);
    // An article that cannot be read ends the list; its page is still ended.
    catalogue.failRead = catalogue.at(9);
    EXPECT_EQ(print(Area(80, 10)), 0);
    ASSERT_EQ(device->pages().size(), 2u);
    EXPECT_EQ(bodyTexts(2), (std::vector<std::string>{"Article 0008", "Article 0009"}));
}

}  // namespace
}  // namespace articles::test
