// The words of a run, the summary's orders and CSV file, and the summary's
// printer (8-pixel columns, 16-pixel lines on a recording device).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "display/Regional.h"
#include "platform/MessageBox.h"
#include "runs/RunSummaries.h"
#include "runs/RunText.h"
#include "runs/SummaryPrinter.h"
#include "support/Files.h"
#include "support/PageReader.h"

namespace {

using runs::SummaryColumn;
using store::RunDoubt;
using store::RunIssue;
using store::RunPattern;
using store::RunSummary;

// Years count from 1900, so 99 is 1999 and 100 is 2000. The two zeros are volume and number, which
// leaves the date as the only thing a pattern can follow; day 0 means that no day is known.
RunIssue Dated(std::uint8_t month, std::uint8_t day, std::uint8_t year,
               std::uint32_t articles = 1) {
    return {month, day, year, 0, 0, articles, false, false};
}

class RunsCoreTest : public ::testing::Test {
  protected:
    // The expected texts contain separators that depend on regional settings, so these are fixed
    // before each test. The printing tests inherit this.
    void SetUp() override { display::SetRegionalSettings({",", "M/d/yy", ","}); }
};

TEST_F(RunsCoreTest, ARunSaysItsPatternItsSpanAndWhatIsMissingOrWhyItHasNoPattern) {
    // Ten months of 1999 plus January 2000 make 11 issues. The span covers 13 months, so the two
    // skipped ones, March and April, are the 2 missing.
    std::vector<RunIssue> monthly;
    for (std::uint8_t m = 1; m <= 12; ++m)
        if (m != 3 && m != 4)
            monthly.push_back(Dated(m, 0, 99));
    monthly.push_back(Dated(1, 0, 100));
    EXPECT_EQ(runs::RunSentence(store::InferRun("M", monthly)),
              "Monthly: 11 issues from January 1999 to January 2000, 2 missing.");

    // Month codes 13 to 16 stand for Spring to Winter. The seasons run 4 + 4 + 2 = 10 without a
    // hole; June 5, 1997 is the eleventh issue and lies off the pattern. It is listed after the
    // 1998 issues, yet the span still ends at Summer 1998.
    std::vector<RunIssue> special = {Dated(13, 0, 96), Dated(14, 0, 96), Dated(15, 0, 96),
                                     Dated(16, 0, 96), Dated(13, 0, 97), Dated(14, 0, 97),
                                     Dated(15, 0, 97), Dated(16, 0, 97), Dated(13, 0, 98),
                                     Dated(14, 0, 98), Dated(6, 5, 97)};
    EXPECT_EQ(runs::RunSentence(store::InferRun("M", special)),
              "Seasonal: 11 issues from Spring 1996 to Summer 1998, none missing. Off the pattern "
              "(specials, double issues), never counted as gaps: one issue.");

    struct Case {
        std::vector<RunIssue> held;
        const char* sentence;
    };
    // Each case is refused for a different reason. In the third, June and February fall off the
    // odd months: 2 of 5, where one in ten allows none. In the fourth, January to December 1990
    // has 12 monthly steps and 4 are held, leaving 8 gaps, while half would be 6.
    const Case doubts[] = {
        {{Dated(1, 0, 90)}, "No pattern: one issue held, and a pattern needs at least 3."},
        {{Dated(1, 0, 0), Dated(2, 0, 0), Dated(3, 0, 0)},
         "No pattern: the issues have no dates or volume numbers that a pattern could follow."},
        {{Dated(1, 0, 90), Dated(6, 0, 90), Dated(7, 0, 90), Dated(11, 0, 91), Dated(2, 0, 93)},
         "No pattern: the nearest pattern (Bimonthly, odd months) leaves 2 of 5 issues off its "
         "steps, and at most one in ten may lie off."},
        {{Dated(1, 0, 90), Dated(2, 0, 90), Dated(3, 0, 90), Dated(12, 0, 90)},
         "No pattern: the nearest pattern (Monthly) would have 8 gaps for 4 issues on it, and a "
         "run must be at least half there."},
    };
    for (const Case& c : doubts)
        EXPECT_EQ(runs::RunSentence(store::InferRun("M", c.held)), c.sentence);
}

TEST_F(RunsCoreTest, IssuesReadAsTheLocationWindowShowsThem) {
    // The members are month, day, year, volume and number. Day, volume and number are padded to
    // two digits.
    EXPECT_EQ(runs::IssueText({3, 5, 91, 3, 1}), "March 05, 1991 V03-01");
    // Zero parts are left out with their punctuation, down to the issue with no parts at all,
    // which gets a text of its own.
    EXPECT_EQ(runs::IssueText({14, 0, 124, 0, 0}), "Summer 2024");
    EXPECT_EQ(runs::IssueText({0, 0, 87, 0, 0}), "1987");
    EXPECT_EQ(runs::IssueText({0, 0, 0, 2, 12}), "V02-12");
    EXPECT_EQ(runs::IssueText({5, 0, 0, 0, 0}), "May");
    EXPECT_EQ(runs::IssueText({}), "(no date or volume)");
    EXPECT_EQ(runs::PatternName(RunPattern::Volumes, 6), "Volumes of 6");
}

// Rows for the sorting, CSV and printing tests, chosen for their ties and traps: names in mixed
// case and out of order, two equal first issues, last issues on both sides of 2000, and one
// magazine without a pattern.
std::vector<RunSummary> Rows() {
    // Name, pattern, first, last, held, missing, articles.
    auto row = [](const char* name, RunPattern pattern, RunIssue first, RunIssue last,
                  std::uint32_t held, std::uint32_t missing, std::uint32_t articles) {
        RunSummary s;
        s.name = name;
        s.pattern = pattern;
        // A row without a pattern also needs a doubt, so that the two members agree.
        s.doubt = pattern == RunPattern::None ? RunDoubt::TooManyGaps : RunDoubt::None;
        s.first = first;
        s.last = last;
        s.held = held;
        s.missing = missing;
        s.articles = articles;
        return s;
    };
    return {
        row("byte", RunPattern::Monthly, Dated(1, 0, 80), Dated(12, 0, 99), 200, 40, 1000),
        row("Antic", RunPattern::None, Dated(3, 0, 85), Dated(3, 0, 89), 5, 0, 12),
        row("Compute", RunPattern::Monthly, Dated(1, 0, 80), Dated(6, 0, 101), 240, 0, 3000),
        row("Dragon", RunPattern::Weekly, Dated(5, 7, 83), Dated(1, 7, 100), 30, 2, 40),
    };
}

std::vector<std::string> Names(const std::vector<RunSummary>& rows) {
    std::vector<std::string> names;
    for (const RunSummary& r : rows) names.push_back(r.name);
    return names;
}

// Ties go by name in ascending order even when the column is sorted descending, so reversing an
// ascending result would not give the descending one.
TEST_F(RunsCoreTest, TheSummarySortsByEveryColumnWithTheNamesDecidingTies) {
    using Names_ = std::vector<std::string>;
    struct Case {
        SummaryColumn column;
        bool descending;
        Names_ order;
    };
    // Names compare without regard to case: by byte value "byte" would come after "Compute" and
    // "Dragon". Patterns do not sort by their label, as No pattern and Weekly both come before
    // Monthly. Antic and Compute both store 0 missing, but descending order puts Compute first, so
    // this is no tie: a tie would put Antic first by name.
    const Case cases[] = {
        {SummaryColumn::Magazine, false, {"Antic", "byte", "Compute", "Dragon"}},
        {SummaryColumn::Magazine, true, {"Dragon", "Compute", "byte", "Antic"}},
        // byte and Compute begin alike: by name, whichever way.
        {SummaryColumn::First, false, {"byte", "Compute", "Dragon", "Antic"}},
        {SummaryColumn::First, true, {"Antic", "Dragon", "byte", "Compute"}},
        // 2000 after 1999.
        {SummaryColumn::Last, true, {"Compute", "Dragon", "byte", "Antic"}},
        {SummaryColumn::Pattern, false, {"Antic", "Dragon", "byte", "Compute"}},
        // No pattern: less than none missing.
        {SummaryColumn::Missing, false, {"Antic", "Compute", "Dragon", "byte"}},
        {SummaryColumn::Missing, true, {"byte", "Dragon", "Compute", "Antic"}},
        {SummaryColumn::Held, true, {"Compute", "byte", "Dragon", "Antic"}},
        {SummaryColumn::Articles, false, {"Antic", "Dragon", "byte", "Compute"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(runs::Heading(c.column) + (c.descending ? " descending" : ""));
        std::vector<RunSummary> rows = Rows();
        runs::SortSummaries(rows, {c.column, c.descending});
        EXPECT_EQ(Names(rows), c.order);
    }
    // Only byte (40) and Dragon (2) have gaps, which gives 2 magazines and 42 missing.
    const runs::SummaryTotals totals = runs::TotalsOf(Rows());
    EXPECT_EQ(totals.magazines, 4u);
    EXPECT_EQ(totals.withGaps, 2u);
    EXPECT_EQ(totals.missing, 42u);
}

TEST_F(RunsCoreTest, TheCsvFileQuotesWhatItMustAndWritesUtf8) {
    std::vector<RunSummary> rows = Rows();
    rows.resize(2);
    // The name is Latin-1: the byte E9 must come out as C3 A9. Its comma forces quotes around the
    // field, and the quotes inside it are doubled.
    rows[0].name = "Caf\xe9, \"Review\"";
    rows[0].articles = 1234;
    // Figures carry no thousands separator here, unlike on the printed page. Antic's missing count
    // is an empty field instead of 0, since without a pattern nothing can be counted as missing.
    EXPECT_EQ(runs::SummaryCsv(rows),
              "Magazine,First Issue,Last Issue,Pattern,Held,Missing,Articles\r\n"
              "\"Caf\xc3\xa9, \"\"Review\"\"\",January 1980,December 1999,Monthly,200,40,1234\r\n"
              "Antic,March 1985,March 1989,No pattern,5,,12\r\n");
}

TEST_F(RunsCoreTest, TheCsvFileReplacesAnOlderOneOnlyWhenAskedAndWhole) {
    platform::ScopedRecordingMessages messages;
    support::TempDir dir;
    const std::string file = dir.path("runs.csv");
    support::WriteFile(file, "older");
    const std::string csv = runs::SummaryCsv(Rows());

    // The answer must be queued before the call that asks the question.
    messages.service().queueAnswer(platform::Answer::Cancel);
    EXPECT_FALSE(runs::ExportSummaryCsv(file, Rows(), false));
    EXPECT_EQ(support::ReadFile(file), "older");
    ASSERT_EQ(messages.service().shown().size(), 1u);
    EXPECT_EQ(messages.service().shown()[0].text,
              "File " + file + " already exists. Replace existing file?");
    EXPECT_EQ(messages.service().shown()[0].defaultButton, 1);  // Cancel

    messages.service().queueAnswer(platform::Answer::Ok);
    EXPECT_TRUE(runs::ExportSummaryCsv(file, Rows(), false));
    EXPECT_EQ(support::ReadFile(file), csv);
    // The file dialog asked already: no second question.
    messages.service().clear();
    // The earlier messages were cleared, so an empty list now proves that this call asked nothing.
    // An empty summary still counts as a successful export.
    EXPECT_TRUE(runs::ExportSummaryCsv(file, {}, true));
    EXPECT_TRUE(messages.service().shown().empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);  // nothing left beside it

    const std::string nowhere = dir.path("no such folder/runs.csv");
    // The file does not exist, so no replace question comes first and the one message shown is the
    // error.
    EXPECT_FALSE(runs::ExportSummaryCsv(nowhere, Rows(), false));
    ASSERT_EQ(messages.service().shown().size(), 1u);
    EXPECT_EQ(
        messages.service().shown()[0].text,
        "Cannot write " + nowhere + ": No such file or directory. Choose another folder or name.");
}

constexpr int kCw = 8;
constexpr int kLh = 16;

// Prints onto a recording device and reads the pages back as character cells, so expected
// positions are columns and lines instead of pixels.
class SummaryPrintTest : public RunsCoreTest, protected support::PageReader {
  protected:
    SummaryPrintTest() : PageReader(kCw, kLh) {}
    // Takes a size in characters and gives pixels, height before width: 110 columns by 10 lines
    // become 160 high and 880 wide.
    static shell::PrintArea Area(int columns, int lines) {
        return {32, 48, lines * kLh, columns * kCw};
    }
    // Returns the printer's result, 0 for success. Tests print several times and read page 1 after
    // each, so they rely on startPage beginning a new recording.
    int print(const std::vector<RunSummary>& rows, const shell::PrintArea& a,
              bool selected = false) {
        runs::SummaryPrinter printer(rows, selected);
        return printer.printCopy(startPage(a), a, aborted);
    }
    // The texts of a page's line (pages from 1), left to right.
    std::vector<std::pair<int, std::string>> line(int page, int n) const {
        // Sorting the pairs by column makes the result independent of the order in which the
        // printer draws. The column of a right-aligned text is its right edge. This method hides
        // the reader's own line(), hence the qualified call below.
        std::vector<std::pair<int, std::string>> out;
        for (const Op& op : device->pageTexts(page))
            if (PageReader::line(op) == n)
                out.emplace_back(column(op), op.text);
        std::sort(out.begin(), out.end());
        return out;
    }
    bool aborted = false;
};

TEST_F(SummaryPrintTest, PagesCarryTheHeadingsAndOneLinePerMagazine) {
    std::vector<RunSummary> rows;
    // Numbering from 10 keeps each suffix at two digits, so the widest name is "Compute 12" with
    // 10 characters, and the next column starts at 10 + 2 = 12.
    for (int k = 0; k < 12; ++k) {
        RunSummary r = Rows()[static_cast<std::size_t>(k % 4)];
        r.name += " " + std::to_string(k + 10);
        rows.push_back(r);
    }
    const shell::PrintArea a = Area(110, 10);
    ASSERT_EQ(print(rows, a), 0);
    ASSERT_EQ(device->pages().size(), 2u);  // 8 magazines on lines 2 to 9, then 4
    for (int page = 1; page <= 2; ++page) {
        const auto title = line(page, 0);
        ASSERT_EQ(title.size(), 2u);
        EXPECT_EQ(title[0].second, "Magazine Runs");
        const auto headings = line(page, 1);
        ASSERT_EQ(headings.size(), 7u);
        EXPECT_EQ(headings[0], (std::pair<int, std::string>{0, "Magazine"}));
        EXPECT_EQ(headings[1].second, "First Issue");
    }
    const auto first = line(1, 2);
    ASSERT_EQ(first.size(), 7u);
    EXPECT_EQ(first[0], (std::pair<int, std::string>{0, "byte 10"}));
    // The figures follow the widest name ("Compute 12"), two columns apart.
    EXPECT_EQ(first[1], (std::pair<int, std::string>{12, "January 1980"}));
    EXPECT_EQ(line(2, 5)[0].second, "Dragon 21");
    // The articles' count ends at the last figure's right edge, inside the area.
    expectInsideArea("one line each", true);
}

TEST_F(SummaryPrintTest, WideNamesAndNarrowPagesTakeMoreLines) {
    std::vector<RunSummary> rows = Rows();
    rows[1].name = std::string(60, 'W');
    // Wide enough for the figures and short names, not for the long one.
    ASSERT_EQ(print(rows, Area(90, 20)), 0);
    // Only the magazine with the long name takes two lines; its neighbours keep the one-line
    // layout.
    EXPECT_EQ(line(1, 2).size(), 7u);  // byte
    EXPECT_EQ(line(1, 3), (std::vector<std::pair<int, std::string>>{{0, rows[1].name}}));
    EXPECT_EQ(line(1, 4).front().first, 2);  // its figures, indented
    EXPECT_EQ(line(1, 4).front().second, "March 1985");
    EXPECT_EQ(line(1, 5).front().second, "Compute");
    expectInsideArea("a long name", true);

    // Too narrow for every column: the counts beside the name, the span and
    // the pattern under it.
    ASSERT_EQ(print(Rows(), Area(72, 20), true), 0);
    EXPECT_EQ(line(1, 0)[0].second, "Selected Magazine Runs");
    // The counts end at their columns' right edges, the last at the area's.
    EXPECT_EQ(line(1, 1), (std::vector<std::pair<int, std::string>>{
                              {0, "Magazine"}, {53, "Held"}, {62, "Missing"}, {72, "Articles"}}));
    EXPECT_EQ(line(1, 2), (std::vector<std::pair<int, std::string>>{
                              {0, "byte"}, {53, "200"}, {62, "40"}, {72, "1,000"}}));
    EXPECT_EQ(
        line(1, 3),
        (std::vector<std::pair<int, std::string>>{{2, "January 1980 to December 1999, Monthly"}}));
    // Antic has no pattern: nothing is counted missing.
    EXPECT_EQ(line(1, 4), (std::vector<std::pair<int, std::string>>{
                              {0, "Antic"}, {53, "5"}, {62, ""}, {72, "12"}}));
    expectInsideArea("two lines each", true);
    // A name too long for the room before the counts: its own line above them.
    ASSERT_EQ(print(rows, Area(72, 20)), 0);
    EXPECT_EQ(line(1, 4), (std::vector<std::pair<int, std::string>>{{0, rows[1].name}}));
    EXPECT_EQ(line(1, 5),
              (std::vector<std::pair<int, std::string>>{{53, "5"}, {62, ""}, {72, "12"}}));
    EXPECT_EQ(line(1, 6).front().second, "March 1985 to March 1989, No pattern");
    EXPECT_EQ(line(1, 7).front().second, "Compute");

    EXPECT_EQ(print(Rows(), Area(40, 20)), shell::kPrintTooSmall);
    // The title and the headings use up both lines, leaving no room for a magazine.
    EXPECT_EQ(print(Rows(), Area(110, 2)), shell::kPrintTooSmall);
    // With no rows the print succeeds without producing a page.
    EXPECT_EQ(print({}, Area(110, 20)), 0);
    EXPECT_TRUE(device->pages().empty());
}

}  // namespace
