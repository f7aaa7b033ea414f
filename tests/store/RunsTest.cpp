// Magazine runs: the pattern inferred from the issues held, the gaps it
// finds, and the runs read from a catalogue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestCatalogue.h"
#include "store/Runs.h"
#include "support/Runs.h"

namespace store_test {
namespace {

using store::RunDoubt;
using store::RunIssue;
using store::RunPattern;
using support::MakeRun;

// Month code, day, year byte; volume major and minor.
RunIssue Dated(std::uint8_t month, std::uint8_t day, std::uint8_t year) {
    // With both volume numbers zero, only the date can place the issue. The year byte runs on past
    // 99, so 100 is the year 2000.
    return {month, day, year, 0, 0, 0, false, false};
}
// The reverse of Dated: month, day and year stay zero, so the pattern has to come from the volume
// numbers alone.
RunIssue Volume(std::uint8_t major, std::uint8_t minor) {
    return {0, 0, 0, major, minor, 0, false, false};
}
// The issue is taken by value, so marking it missing leaves the caller's copy as it was.
RunIssue Gap(RunIssue issue) {
    issue.missing = true;
    return issue;
}

// Gaps are collected in the order the run lists them, so comparing the result with an expected
// vector checks their order as well as their contents.
std::vector<RunIssue> GapsOf(const store::Run& run) {
    std::vector<RunIssue> gaps;
    for (const RunIssue& i : run.issues)
        if (i.missing)
            gaps.push_back(i);
    return gaps;
}

// One run to infer: the issues handed in and what must come back. Cases that leave out the last
// field expect every held issue to fit the pattern.
struct RunCase {
    const char* what;
    std::vector<RunIssue> held;
    RunPattern pattern;
    std::vector<RunIssue> gaps;  // as the run lists them
    std::uint32_t offPattern = 0;
};

// The list is returned by copy, so it outlives the temporary MadeRun that the case tables pass in.
std::vector<RunIssue> HeldOf(const support::MadeRun& run) {
    return run.held;
}

// The extra issues go at the end, not at their place by date, so these cases also hand InferRun a
// list that is out of order.
std::vector<RunIssue> With(std::vector<RunIssue> issues, std::vector<RunIssue> more) {
    issues.insert(issues.end(), more.begin(), more.end());
    return issues;
}

TEST(RunInference, FindsThePatternAndTheGapsOfGeneratedRuns) {
    // MakeRun takes the first issue, the length of the whole run and the zero-based positions to
    // leave out. Monthly from January 1990 with {2, 19} omits March 1990 and August 1991, so 22 of
    // the 24 are held. Weekly from 5 November 1999, position 9 is 63 days on, 7 January 2000. With
    // six issues to a volume, position 9 is volume 2 number 4 and position 12 is volume 3 number
    // 1.
    const RunCase cases[] = {
        {"monthly, two months missing",
         HeldOf(MakeRun("M", RunPattern::Monthly, Dated(1, 0, 90), 24, {2, 19})),
         RunPattern::Monthly,
         {Gap(Dated(3, 0, 90)), Gap(Dated(8, 0, 91))}},
        {"bimonthly, odd months",
         HeldOf(MakeRun("M", RunPattern::BimonthlyOdd, Dated(1, 0, 95), 18, {8})),
         RunPattern::BimonthlyOdd,
         {Gap(Dated(5, 0, 96))}},
        {"bimonthly, even months",
         HeldOf(MakeRun("M", RunPattern::BimonthlyEven, Dated(2, 0, 95), 12, {3})),
         RunPattern::BimonthlyEven,
         {Gap(Dated(8, 0, 95))}},
        {"quarterly",
         HeldOf(MakeRun("M", RunPattern::Quarterly, Dated(3, 0, 90), 16, {6})),
         RunPattern::Quarterly,
         {Gap(Dated(9, 0, 91))}},
        {"seasons, Fall 1997 missing",
         HeldOf(MakeRun("M", RunPattern::Seasons, Dated(13, 0, 96), 16, {6})),
         RunPattern::Seasons,
         {Gap(Dated(15, 0, 97))}},
        {"weekly across 1999 and 2000, one week missing",
         HeldOf(MakeRun("M", RunPattern::Weekly, Dated(11, 5, 99), 20, {9})),
         RunPattern::Weekly,
         {Gap(Dated(1, 7, 100))}},
        {"annual",
         HeldOf(MakeRun("M", RunPattern::Annual, Dated(0, 0, 80), 16, {7})),
         RunPattern::Annual,
         {Gap(Dated(0, 0, 87))}},
        {"annual in one month",
         HeldOf(MakeRun("M", RunPattern::Annual, Dated(12, 0, 95), 8, {1, 5})),
         RunPattern::Annual,
         {Gap(Dated(12, 0, 96)), Gap(Dated(12, 0, 100))}},
        {"numbered within volumes of six",
         HeldOf(MakeRun("M", RunPattern::Volumes, Volume(1, 1), 24, {9, 12}, 6)),
         RunPattern::Volumes,
         {Gap(Volume(2, 4)), Gap(Volume(3, 1))}},
        {"monthly across 1999 and 2000, December and January missing",
         HeldOf(MakeRun("M", RunPattern::Monthly, Dated(7, 0, 99), 12, {5, 6})),
         RunPattern::Monthly,
         {Gap(Dated(12, 0, 99)), Gap(Dated(1, 0, 100))}},
        {"monthly with a summer special off the pattern",
         With(HeldOf(MakeRun("M", RunPattern::Monthly, Dated(1, 0, 90), 20)), {Dated(14, 0, 90)}),
         RunPattern::Monthly,
         {},
         1},
        {"monthly with two issues in May",
         With(HeldOf(MakeRun("M", RunPattern::Monthly, Dated(1, 0, 90), 12, {7})),
              {Dated(5, 15, 90)}),
         RunPattern::Monthly,
         {Gap(Dated(8, 0, 90))},
         1},
        {"monthly whose volumes follow the years: the dates go first",
         {{1, 0, 90, 1, 1}, {2, 0, 90, 1, 2}, {4, 0, 90, 1, 4}, {5, 0, 90, 1, 5}},
         RunPattern::Monthly,
         {Gap(Dated(3, 0, 90))}},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.what);
        const store::Run run = store::InferRun("Magazine", c.held);
        EXPECT_EQ(run.pattern, c.pattern);
        EXPECT_EQ(run.doubt, RunDoubt::None);
        EXPECT_EQ(GapsOf(run), c.gaps);
        EXPECT_EQ(run.missing, c.gaps.size());
        EXPECT_EQ(run.held, c.held.size());
        EXPECT_EQ(run.offPattern, c.offPattern);
        // Issues off the pattern are still listed. The case with two issues in May holds 11 + 1
        // and has one gap, so 13 are listed.
        EXPECT_EQ(run.issues.size(), c.held.size() + c.gaps.size());
    }
}

TEST(RunInference, SaysWhyNoPatternFits) {
    // The nearest pattern and the number of issues off it are reported even though that pattern
    // was turned down; they stay None and 0 when there was too little to try one on.
    struct DoubtCase {
        const char* what;
        std::vector<RunIssue> held;
        RunDoubt doubt;
        RunPattern nearest;
        std::uint32_t nearestOff;
    };
    // The limits are tried from the far side of the cases above. January, February, March and
    // December 1990 fit monthly exactly, but 4 held issues would leave 8 gaps. One issue off the
    // pattern in 12 was accepted above; two in 14 are not.
    const DoubtCase cases[] = {
        {"two issues",
         {Dated(1, 0, 90), Dated(2, 0, 90)},
         RunDoubt::TooFewIssues,
         RunPattern::None,
         0},
        {"months without years",
         {Dated(5, 0, 0), Dated(6, 0, 0), Dated(7, 0, 0), Dated(8, 0, 0)},
         RunDoubt::NothingToGoBy,
         RunPattern::None,
         0},
        // Bimonthly places January, July and November 1990 with only nine
        // gaps, but June and February lie off it; monthly would need 33.
        {"irregular",
         {Dated(1, 0, 90), Dated(6, 0, 90), Dated(7, 0, 90), Dated(11, 0, 91), Dated(2, 0, 93)},
         RunDoubt::OffPattern,
         RunPattern::BimonthlyOdd,
         2},
        {"monthly, but more gaps than issues",
         {Dated(1, 0, 90), Dated(2, 0, 90), Dated(3, 0, 90), Dated(12, 0, 90)},
         RunDoubt::TooManyGaps,
         RunPattern::Monthly,
         0},
        {"monthly with two specials in fourteen",
         With(HeldOf(MakeRun("M", RunPattern::Monthly, Dated(1, 0, 90), 12)),
              {Dated(14, 0, 90), Dated(16, 0, 90)}),
         RunDoubt::OffPattern, RunPattern::Monthly, 2},
    };
    for (const DoubtCase& c : cases) {
        SCOPED_TRACE(c.what);
        const store::Run run = store::InferRun("Magazine", c.held);
        EXPECT_EQ(run.pattern, RunPattern::None);
        EXPECT_EQ(run.doubt, c.doubt);
        EXPECT_EQ(run.nearest, c.nearest);
        EXPECT_EQ(run.nearestOff, c.nearestOff);
        // Without a pattern no gaps may be claimed, not even those the nearest one would give, so
        // the run lists just the held issues.
        EXPECT_EQ(run.missing, 0u);
        EXPECT_TRUE(GapsOf(run).empty());
        EXPECT_EQ(run.issues.size(), c.held.size());
    }
}

TEST(RunInference, ListsTheIssuesInRunOrderWithTheGapsInPlace) {
    // Given out of order; 1999 before 2000, the gaps where they belong.
    std::vector<RunIssue> held =
        HeldOf(MakeRun("M", RunPattern::Monthly, Dated(10, 0, 99), 6, {2}));
    // March 2000 now comes first and October 1999 last, which is why run.first() is compared with
    // held.back() below.
    std::swap(held.front(), held.back());
    const store::Run run = store::InferRun("Magazine", held);
    std::vector<std::pair<int, int>> order;
    // A missing issue is written with its month negated, so one pair shows both its place and that
    // it is a gap: -12 is the absent December.
    for (const RunIssue& i : run.issues) order.emplace_back(i.year, i.missing ? -i.month : i.month);
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{
                         {99, 10}, {99, 11}, {99, -12}, {100, 1}, {100, 2}, {100, 3}}));
    EXPECT_EQ(run.first(), held.back());
    EXPECT_EQ(run.last().year, 100);
    EXPECT_EQ(run.last().month, 3);
    // One term for each of the five held issues, 9 in all; the gap adds nothing.
    EXPECT_EQ(run.articles, 1u + 2u + 1u + 2u + 3u);

    // Volumes go by their numbers, whatever dates they carry.
    const store::Run volumes = store::InferRun(
        "Magazine", {{0, 0, 0, 2, 1}, {0, 0, 0, 1, 3}, {0, 0, 0, 1, 1}, {0, 0, 0, 2, 3}});
    EXPECT_EQ(volumes.pattern, RunPattern::Volumes);
    // The highest number seen in either volume is 3, which makes 1.2 and 2.2 the gaps in the list
    // below.
    EXPECT_EQ(volumes.issuesPerVolume, 3);
    std::vector<std::pair<int, int>> numbers;
    for (const RunIssue& i : volumes.issues) numbers.emplace_back(i.volumeMajor, i.volumeMinor);
    EXPECT_EQ(numbers,
              (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}}));
}

TEST(RunInference, AVolumeWithAnExtraIssueDoesNotAddAStepToEveryVolume) {
    // Volumes of four, one of which has a fifth: the fifth is off the pattern.
    std::vector<RunIssue> held = HeldOf(MakeRun("M", RunPattern::Volumes, Volume(1, 1), 40, {}, 4));
    // Taking five issues to a volume would place this one, but leave a missing fifth in eight
    // other volumes between the first and last held.
    held.push_back(Volume(3, 5));
    const store::Run run = store::InferRun("Magazine", held);
    EXPECT_EQ(run.pattern, RunPattern::Volumes);
    EXPECT_EQ(run.issuesPerVolume, 4);
    EXPECT_EQ(run.missing, 0u);
    EXPECT_EQ(run.offPattern, 1u);
}

class RunsInCatalogueTest : public StoreTest {};

TEST_F(RunsInCatalogueTest, ReadsTheRunsOfTheMagazinesItHolds) {
    // Thirty months from June 1998 without positions 4 and 20, which are October 1998 and February
    // 2000, leave 28 held.
    const support::MadeRun monthly =
        MakeRun("Monthly Review", RunPattern::Monthly, Dated(6, 0, 98), 30, {4, 20});
    std::vector<store::ArticleRecord> articles = support::ArticlesOf(monthly);
    // Another spelling is the same magazine and, here, the same issue.
    articles.push_back(Article("Spelled otherwise", "MONTHLY REVIEW", {6, 0, 98}));
    // Byte and Byte Extra share a beginning, so a lookup that matched only the start of a name
    // would merge them.
    articles.push_back(Article("One", "Byte", {1, 0, 90}));
    articles.push_back(Article("Two", "Byte", {2, 0, 90}));
    articles.push_back(Article("Three", "Byte Extra", {0, 0, 90}));
    AddAll(articles);

    const store::Result<store::Run> run = store::ReadRun(*cat_, "monthly review");
    ASSERT_TRUE(run.status.ok());
    // The name comes back as the catalogue's records spell it, not as the caller typed it.
    EXPECT_EQ(run.value.name, "Monthly Review");
    EXPECT_EQ(run.value.pattern, RunPattern::Monthly);
    EXPECT_EQ(GapsOf(run.value),
              (std::vector<RunIssue>{Gap(Dated(10, 0, 98)), Gap(Dated(2, 0, 100))}));
    EXPECT_EQ(run.value.held, 28u);
    // The article under the capitalised spelling joins June 1998: that issue gains one article
    // while the number of held issues stays 28.
    EXPECT_EQ(run.value.issues.front().articles, monthly.held.front().articles + 1);

    // A magazine the catalogue lacks is no error: the status is ok and the run is empty, doubted
    // for having too few issues.
    const store::Result<store::Run> none = store::ReadRun(*cat_, "Not Here");
    EXPECT_TRUE(none.status.ok());
    EXPECT_EQ(none.value.held, 0u);
    EXPECT_EQ(none.value.doubt, RunDoubt::TooFewIssues);

    const store::Result<std::vector<store::RunSummary>> all = store::ReadRunSummaries(*cat_);
    ASSERT_TRUE(all.status.ok());
    // Stops the test here on a wrong count, since the lines below index up to 2.
    ASSERT_EQ(all.value.size(), 3u);
    EXPECT_EQ(all.value[0].name, "Byte");
    EXPECT_EQ(all.value[0].held, 2u);
    EXPECT_EQ(all.value[0].doubt, RunDoubt::TooFewIssues);
    EXPECT_EQ(all.value[1].name, "Byte Extra");
    EXPECT_EQ(all.value[1].articles, 1u);
    EXPECT_EQ(all.value[2].name, "Monthly Review");
    EXPECT_EQ(all.value[2].pattern, RunPattern::Monthly);
    EXPECT_EQ(all.value[2].missing, 2u);
    // All the articles added, less the two of Byte and the one of Byte Extra; the one with the
    // other spelling stays counted.
    EXPECT_EQ(all.value[2].articles, articles.size() - 3);
    EXPECT_EQ(all.value[2].first, run.value.first());
    EXPECT_EQ(all.value[2].last, run.value.last());
    EXPECT_TRUE(Shown(messages_.service()).empty());
}

}  // namespace
}  // namespace store_test
