// Magazine runs made to order for tests: every step of a pattern from a
// first issue on, with chosen steps left out as the gaps a test then expects,
// and the articles that make a catalogue hold such a run.
#pragma once

#include <string>
#include <vector>

#include "store/Records.h"
#include "store/Runs.h"

namespace support {

struct MadeRun {
    std::string name;
    store::RunPattern pattern = store::RunPattern::None;
    std::vector<store::RunIssue> held;  // in run order; 1 to 3 articles each
    std::vector<store::RunIssue> gaps;  // the steps left out (missing, no articles)
};

// `steps` steps of `pattern` from `first` (weekly: 7 days on; monthly,
// bimonthly, quarterly: 1, 2 or 3 months; seasons: the next season; annual:
// the next year, same month code; volumes: the next minor, after
// `perVolume` the next major from minor 1), leaving out the steps counted
// from 0 in `gaps`. The held issues have 1 + step % 3 articles.
MadeRun MakeRun(std::string name, store::RunPattern pattern, store::RunIssue first, int steps,
                const std::vector<int>& gaps = {}, int perVolume = 0);

// One article per article of each held issue ("NAME 3 of issue 12"), with
// its issue and the keyword "Run".
std::vector<store::ArticleRecord> ArticlesOf(const MadeRun& run);

}  // namespace support
