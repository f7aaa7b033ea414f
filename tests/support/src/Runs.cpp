/*
 * Makes magazine runs by stepping an issue forward under a pattern and sorting each step into held
 * issues or gaps. Next computes one step, MakeRun repeats it, and ArticlesOf turns the held issues
 * into article records. Gaps yield no articles, so a catalogue filled from the result lacks
 * exactly those issues.
 */
#include "support/Runs.h"

#include <algorithm>
#include <chrono>

#include "support/Catalogues.h"

namespace support {

namespace {

using store::RunIssue;
using store::RunPattern;

void AddMonths(RunIssue& i, int months) {
    // Months are counted from 0 for the division: November plus 3 gives 13, which is one year on
    // and month 2.
    const int m = i.month - 1 + months;
    i.year = static_cast<std::uint8_t>(i.year + m / 12);
    i.month = static_cast<std::uint8_t>(m % 12 + 1);
}

RunIssue Next(RunIssue i, RunPattern pattern, int perVolume) {
    switch (pattern) {
        case RunPattern::Weekly: {
            using namespace std::chrono;
            // The year is kept as an offset from 1900, and going through sys_days lets the
            // calendar carry over: 29 December of year 99 becomes 5 January of year 100.
            const sys_days date =
                sys_days(year_month_day{year(1900 + i.year), month(i.month), day(i.day)}) + days(7);
            const year_month_day next{date};
            i.year = static_cast<std::uint8_t>(static_cast<int>(next.year()) - 1900);
            i.month = static_cast<std::uint8_t>(static_cast<unsigned>(next.month()));
            i.day = static_cast<std::uint8_t>(static_cast<unsigned>(next.day()));
            break;
        }
        case RunPattern::Monthly:
            AddMonths(i, 1);
            break;
        case RunPattern::BimonthlyOdd:
        case RunPattern::BimonthlyEven:
            AddMonths(i, 2);
            break;
        case RunPattern::Quarterly:
            AddMonths(i, 3);
            break;
        case RunPattern::Seasons:
            // Seasons use the month codes 13 to 16, and the year changes after 16.
            if (i.month == 16) {
                i.month = 13;
                ++i.year;
            } else {
                ++i.month;
            }
            break;
        case RunPattern::Annual:
            ++i.year;
            break;
        case RunPattern::Volumes:
            // With perVolume 12, volume 3 number 12 is followed by volume 4 number 1.
            if (i.volumeMinor == perVolume) {
                i.volumeMinor = 1;
                ++i.volumeMajor;
            } else {
                ++i.volumeMinor;
            }
            break;
        case RunPattern::None:
            break;
    }
    return i;
}

}  // namespace

MadeRun MakeRun(std::string name, RunPattern pattern, RunIssue first, int steps,
                const std::vector<int>& gaps, int perVolume) {
    MadeRun run;
    run.name = std::move(name);
    run.pattern = pattern;
    RunIssue at = first;
    // The position moves on after a gap too, so leaving a step out does not shift the later
    // issues.
    for (int step = 0; step < steps; ++step, at = Next(at, pattern, perVolume)) {
        // Marks go on a copy, so a gap's missing flag is not carried into the next step.
        RunIssue issue = at;
        if (std::find(gaps.begin(), gaps.end(), step) != gaps.end()) {
            issue.missing = true;
            issue.articles = 0;
            run.gaps.push_back(issue);
        } else {
            // Steps 0, 1, 2 and 3 get 1, 2, 3 and 1 articles. The step decides, not the number of
            // issues held so far.
            issue.articles = static_cast<std::uint32_t>(1 + step % 3);
            run.held.push_back(issue);
        }
    }
    return run;
}

std::vector<store::ArticleRecord> ArticlesOf(const MadeRun& run) {
    std::vector<store::ArticleRecord> articles;
    int n = 0;
    for (const RunIssue& i : run.held) {
        // Held issues are numbered, not steps: if step 1 is a gap, step 2 is issue 2, and its last
        // article is "NAME 3 of issue 2".
        ++n;
        for (std::uint32_t a = 1; a <= i.articles; ++a) {
            const std::string name =
                run.name + " " + std::to_string(a) + " of issue " + std::to_string(n);
            articles.push_back(Article(
                name, run.name, {i.month, i.day, i.year, i.volumeMajor, i.volumeMinor}, {"Run"}));
        }
    }
    return articles;
}

}  // namespace support
