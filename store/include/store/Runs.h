// Magazine runs: which issues of a magazine (a location name) the catalogue
// holds, the pattern of publication they follow, and the issues that pattern
// says are missing between the first and the last one held.
//
// The rule (InferRun), as the user is told it:
//
//  1. The issues of a magazine are its location records: one per issue,
//     names compared as the catalogue compares them (letter case and
//     trailing blanks ignored). A pattern needs at least kRunLeastIssues (3)
//     issues on it.
//  2. Each pattern puts an issue on one of its steps, or leaves it off:
//       weekly      a full date (month 1-12, a day that month has, a year):
//                   steps of 7 days, on the weekday most issues fall on
//       monthly     month 1-12 and a year (a day may be given too): every
//                   month
//       bimonthly   the same, every second month: the odd months (January,
//                   March ...) or the even ones, whichever most issues take
//       quarterly   the same, every third month (January, April, July,
//                   October, or the months one or two later)
//       seasons     season codes 13-16 (Spring, Summer, Fall, Winter) and a
//                   year: every season, Spring first, Winter last in a year
//       annual      a year, with the month code most issues have (usually
//                   none): every year
//       volumes     volume minor 1 to n within each volume major, where n is
//                   the number of issues a volume has: the highest minor
//                   that most volumes reach (on a tie the larger)
//     Years go by the year byte (display/Year.h), so a run goes on from 1999
//     to 2000 like any other year.
//  3. A pattern fits when at least three issues lie on its steps, at most one
//     issue in ten (rounded down) lies off them (an issue off the steps, or a
//     second issue on a step already taken: a special or a double issue), and
//     the steps between the first and the last issue on it that the
//     catalogue lacks, the gaps, are no more than the issues on it: a run
//     that is at least half there.
//  4. Of the patterns that fit, the one with the fewest gaps and off-pattern
//     issues together is the run's; on a tie the one earlier in the list
//     above (so dates go before volumes).
//  5. When none fits the run has no pattern and no gaps, and says why (Doubt):
//     too few issues, nothing a pattern could go by (no dates or volumes), or
//     the nearest pattern with what kept it out: too many issues off its
//     steps, or more gaps than issues.
//
// Off-pattern issues stay in the run as held issues; they are never gaps.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/Records.h"
#include "store/Status.h"

namespace store {

class Catalogue;

inline constexpr std::uint32_t kRunLeastIssues = 3;

// In the order in which a tie is decided (rule 4).
enum class RunPattern {
    None,
    Weekly,
    Monthly,
    BimonthlyOdd,
    BimonthlyEven,
    Quarterly,
    Seasons,
    Annual,
    Volumes,
};

// Why a run has no pattern.
enum class RunDoubt {
    None,           // it has one
    TooFewIssues,   // fewer than kRunLeastIssues issues held
    NothingToGoBy,  // no pattern can place three of the issues
    OffPattern,     // the nearest pattern leaves too many issues off its steps
    TooManyGaps,    // the nearest pattern would have more gaps than issues
};

// One issue of a run: held (with the articles the catalogue has of it) or a
// gap. A gap carries what its pattern knows of it: the date for the date
// patterns, the volume numbers for volumes; the other fields are 0.
struct RunIssue {
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint8_t year = 0;  // the year byte (display/Year.h)
    std::uint8_t volumeMajor = 0;
    std::uint8_t volumeMinor = 0;
    std::uint32_t articles = 0;  // the location record's count; 0 for a gap
    bool missing = false;        // a gap
    bool offPattern = false;     // held, but on none of the pattern's steps

    bool operator==(const RunIssue&) const = default;
};

// The issue a location record stands for.
RunIssue IssueOf(const LocationRecord& location);

struct Run {
    std::string name;  // as the catalogue spells it (its first issue's record)
    RunPattern pattern = RunPattern::None;
    int issuesPerVolume = 0;  // volumes (the run's, or the nearest pattern's): n
    // Held issues and gaps in run order: by volume major and minor for
    // volumes (and for a run without a pattern whose issues have volume
    // numbers more often than years), else by year, month code, day, volume.
    std::vector<RunIssue> issues;
    std::uint32_t held = 0;
    std::uint32_t missing = 0;
    std::uint32_t offPattern = 0;
    std::uint32_t articles = 0;  // of every held issue
    // Without a pattern: why, and the nearest pattern (rule 5) with its
    // figures (OffPattern, TooManyGaps).
    RunDoubt doubt = RunDoubt::TooFewIssues;
    RunPattern nearest = RunPattern::None;
    std::uint32_t nearestOn = 0;    // issues on its steps
    std::uint32_t nearestOff = 0;   // issues off them
    std::uint32_t nearestGaps = 0;  // gaps it would have
    std::uint32_t allowedOff = 0;   // issues allowed off the steps (held / 10)

    // The first and the last held issue in run order (a default issue when
    // none is held).
    RunIssue first() const;
    RunIssue last() const;
};

// The run of the issues held (in any order; each issue once).
Run InferRun(std::string name, std::vector<RunIssue> held);

// The run of one magazine of the catalogue: its location records of that
// name. A magazine the catalogue does not hold gives an empty run (held 0).
// A read that fails has shown its box and ends the issues read.
Result<Run> ReadRun(Catalogue& catalogue, std::string_view location);

// One magazine of the catalogue as the runs summary shows it.
struct RunSummary {
    std::string name;
    RunPattern pattern = RunPattern::None;
    int issuesPerVolume = 0;
    RunDoubt doubt = RunDoubt::TooFewIssues;
    RunIssue first;
    RunIssue last;
    std::uint32_t held = 0;
    std::uint32_t missing = 0;
    std::uint32_t articles = 0;
};

RunSummary SummaryOf(const Run& run);

// Every magazine of the catalogue, in location name order, each with its run
// inferred. One walk of the location records; a failure has shown its box
// and ends the list.
Result<std::vector<RunSummary>> ReadRunSummaries(Catalogue& catalogue);

// Which comes first of two held issues or gaps in the order of a run that is
// by volume (`byVolume`) or by date.
bool RunOrderLess(const RunIssue& a, const RunIssue& b, bool byVolume);

}  // namespace store
