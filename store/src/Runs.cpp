/*
 * Works out how regularly a magazine appeared from the issues held, and which issues are missing
 * between the first and last that follow the pattern. Each candidate pattern maps issues to
 * integer steps; a fit counts the issues on and off those steps and the gaps between them, and the
 * fitting pattern with the lowest sum of off issues and gaps wins. The inference works on plain
 * issue lists. Two readers feed it from the catalogue: one collects a single location through the
 * name index, the other groups the whole usage index by name and keeps only summaries.
 */
#include "store/Runs.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <tuple>

#include "Ops.h"
#include "Report.h"
#include "store/Catalogue.h"
#include "tabrixdb/tabrixdb.h"

namespace store {

namespace {

constexpr int kYearBase = 1900;  // the year of byte 0 (display/Year.h)
constexpr std::uint8_t kFirstSeason = 13;
constexpr std::uint8_t kLastSeason = 16;
constexpr std::uint8_t kSeasonsInYear = 4;
constexpr std::uint8_t kMonthsInYear = 12;

// The patterns tried, each with its step; bimonthly and quarterly settle
// which months (odd or even, which third) from the issues.
enum class Kind { Weekly, Monthly, Bimonthly, Quarterly, Seasons, Annual, Volumes };
// The distance between neighbouring issues, in the unit SlotOf counts for the kind: days for
// Weekly, months for Monthly to Quarterly, and seasons, years or issue numbers for the rest.
struct Candidate {
    Kind kind;
    int step;
};
// The order matters on equal scores: InferRun replaces a fit only with a strictly lower score, so
// the earlier entry stays.
constexpr std::array<Candidate, 7> kCandidates = {{{Kind::Weekly, 7},
                                                   {Kind::Monthly, 1},
                                                   {Kind::Bimonthly, 2},
                                                   {Kind::Quarterly, 3},
                                                   {Kind::Seasons, 1},
                                                   {Kind::Annual, 1},
                                                   {Kind::Volumes, 1}}};

// Year byte 0 counts as no year, and the season codes 13 to 16 are not months.
bool HasMonth(const RunIssue& i) {
    return i.year != 0 && i.month >= 1 && i.month <= kMonthsInYear;
}

// An impossible date such as 30 February gives no date, so a weekly pattern counts that issue as
// off instead of placing it on some other day.
std::optional<std::chrono::sys_days> DateOf(const RunIssue& i) {
    if (!HasMonth(i) || i.day == 0)
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(kYearBase + i.year),
                                           std::chrono::month(i.month), std::chrono::day(i.day)};
    if (!date.ok())
        return std::nullopt;
    return std::chrono::sys_days(date);
}

// What the issues settle before the steps can be counted: the month code of
// an annual run and the issues per volume.
struct Settled {
    std::uint8_t annualMonth = 0;
    int perVolume = 0;
};

// Both values are fixed once per run because SlotOf and GapAt must use the same ones; otherwise a
// gap would not turn back into the issue its step stands for.
Settled Settle(const std::vector<RunIssue>& held) {
    Settled s;
    std::array<std::uint32_t, 256> months{};
    for (const RunIssue& i : held)
        if (i.year != 0)
            ++months[i.month];
    // Month codes are counted as they are, so seasons and 0 can win too. On a tie the lowest code
    // is taken, as max_element returns the first maximum.
    s.annualMonth =
        static_cast<std::uint8_t>(std::max_element(months.begin(), months.end()) - months.begin());

    // The highest minor of each volume major, then the one most volumes
    // reach (the larger on a tie).
    std::array<int, 256> highest{};
    for (const RunIssue& i : held)
        if (i.volumeMinor >= 1)
            highest[i.volumeMajor] = std::max<int>(highest[i.volumeMajor], i.volumeMinor);
    std::array<std::uint32_t, 256> reach{};
    for (int h : highest)
        if (h > 0)
            ++reach[static_cast<std::size_t>(h)];
    // Counting down with a strict comparison keeps the larger number on a tie. If three volumes
    // end at 12, 12 and 10, reach[12] is 2 and reach[10] is 1, so perVolume becomes 12. With no
    // minors at all it stays 0, which rules out the Volumes pattern.
    for (int n = 255; n >= 1; --n)
        if (reach[static_cast<std::size_t>(n)] > reach[static_cast<std::size_t>(s.perVolume)])
            s.perVolume = n;
    return s;
}

// The step of a pattern an issue lies on, before the choice of months.
std::optional<std::int64_t> SlotOf(Kind kind, const RunIssue& i, const Settled& s) {
    switch (kind) {
        case Kind::Weekly:
            if (const auto date = DateOf(i))
                return date->time_since_epoch().count();
            return std::nullopt;
        case Kind::Monthly:
        case Kind::Bimonthly:
        case Kind::Quarterly:
            if (!HasMonth(i))
                return std::nullopt;
            // March of year byte 95 gives 95 * 12 + 2 = 1142. December and the following January
            // differ by 1, so the year end is no break.
            return std::int64_t{i.year} * kMonthsInYear + (i.month - 1);
        case Kind::Seasons:
            if (i.year == 0 || i.month < kFirstSeason || i.month > kLastSeason)
                return std::nullopt;
            // Code 14 in year byte 95 gives 95 * 4 + 1 = 381.
            return std::int64_t{i.year} * kSeasonsInYear + (i.month - kFirstSeason);
        case Kind::Annual:
            if (i.year == 0 || i.month != s.annualMonth)
                return std::nullopt;
            return std::int64_t{i.year};
        case Kind::Volumes:
            if (s.perVolume == 0 || i.volumeMinor < 1 || i.volumeMinor > s.perVolume)
                return std::nullopt;
            // With 12 issues per volume, volume 3 number 12 gives 47 and volume 4 number 1 gives
            // 48. A minor above perVolume was refused because it would land on a step of the next
            // volume.
            return std::int64_t{i.volumeMajor} * s.perVolume + (i.volumeMinor - 1);
    }
    return std::nullopt;
}

// The issue that stands on a step as a gap.
RunIssue GapAt(Kind kind, std::int64_t slot, const Settled& s) {
    RunIssue gap;
    gap.missing = true;
    switch (kind) {
        case Kind::Weekly: {
            const std::chrono::year_month_day date{std::chrono::sys_days(std::chrono::days(slot))};
            gap.year = static_cast<std::uint8_t>(static_cast<int>(date.year()) - kYearBase);
            gap.month = static_cast<std::uint8_t>(static_cast<unsigned>(date.month()));
            gap.day = static_cast<std::uint8_t>(static_cast<unsigned>(date.day()));
            break;
        }
        case Kind::Monthly:
        case Kind::Bimonthly:
        case Kind::Quarterly:
            gap.year = static_cast<std::uint8_t>(slot / kMonthsInYear);
            gap.month = static_cast<std::uint8_t>(slot % kMonthsInYear + 1);
            break;
        case Kind::Seasons:
            gap.year = static_cast<std::uint8_t>(slot / kSeasonsInYear);
            gap.month = static_cast<std::uint8_t>(slot % kSeasonsInYear + kFirstSeason);
            break;
        case Kind::Annual:
            gap.year = static_cast<std::uint8_t>(slot);
            gap.month = s.annualMonth;
            break;
        case Kind::Volumes:
            gap.volumeMajor = static_cast<std::uint8_t>(slot / s.perVolume);
            gap.volumeMinor = static_cast<std::uint8_t>(slot % s.perVolume + 1);
            break;
    }
    return gap;
}

// The % operator keeps the sign of the value, so -1 % 7 is -1. Adding the step gives 6, which
// keeps the result from 0 to step - 1 and usable as an array index.
std::int64_t Modulo(std::int64_t value, int step) {
    const std::int64_t r = value % step;
    return r < 0 ? r + step : r;
}

// How one pattern takes the issues (held in the pattern's run order).
struct Fit {
    Candidate candidate{};
    std::int64_t residue = 0;
    std::vector<std::int64_t> steps;  // the steps held, ascending
    std::vector<bool> on;             // per held issue
    std::uint32_t onCount = 0;
    std::uint32_t offCount = 0;
    std::uint32_t gaps = 0;
    bool fits = false;
    std::uint32_t score() const { return offCount + gaps; }
};

// Places the issues on the candidate's steps and counts what disagrees. An issue is off when it
// has no step, has another residue than most, or shares its step with an earlier issue.
Fit Try(const Candidate& candidate, const std::vector<RunIssue>& held, const Settled& s) {
    Fit fit;
    fit.candidate = candidate;
    std::vector<std::optional<std::int64_t>> slots;
    slots.reserve(held.size());
    for (const RunIssue& i : held) slots.push_back(SlotOf(candidate.kind, i, s));

    // The months (or weekday) most issues take.
    if (candidate.step > 1) {
        // Seven counters suffice because 7 is the largest step in kCandidates. A candidate with a
        // longer step needs a larger array.
        std::array<std::uint32_t, 7> residues{};
        for (const auto& slot : slots)
            if (slot)
                ++residues[static_cast<std::size_t>(Modulo(*slot, candidate.step))];
        // On a tie the lowest residue wins. For Weekly the residue is the weekday: step 0 was a
        // Thursday, so residue 0 means Thursdays.
        fit.residue = std::max_element(residues.begin(), residues.begin() + candidate.step) -
                      residues.begin();
    }
    fit.on.assign(held.size(), false);
    for (std::size_t k = 0; k < held.size(); ++k) {
        const auto& slot = slots[k];
        if (!slot || Modulo(*slot, candidate.step) != fit.residue)
            continue;
        // The insertion point keeps the steps ascending and without duplicates, which the span
        // below and the gap loop in InferRun rely on.
        const auto at = std::lower_bound(fit.steps.begin(), fit.steps.end(), *slot);
        if (at != fit.steps.end() && *at == *slot)
            continue;  // a second issue on a step taken
        fit.steps.insert(at, *slot);
        fit.on[k] = true;
    }
    fit.onCount = static_cast<std::uint32_t>(fit.steps.size());
    fit.offCount = static_cast<std::uint32_t>(held.size()) - fit.onCount;
    if (fit.onCount > 0) {
        // Steps share one residue, so the division is exact. Steps 10, 12 and 16 at a distance of
        // 2 span (16 - 10) / 2 + 1 = 4 places; 3 are held, so there is 1 gap.
        const std::int64_t span = (fit.steps.back() - fit.steps.front()) / candidate.step + 1;
        fit.gaps = static_cast<std::uint32_t>(span - fit.onCount);
    }
    // One issue in ten may be off, rounded down: 29 held issues allow 2, and fewer than 10 allow
    // none. InferRun computes allowedOff by the same rule and must stay in step with it.
    const auto allowed = static_cast<std::uint32_t>(held.size() / 10);
    fit.fits = fit.onCount >= kRunLeastIssues && fit.offCount <= allowed && fit.gaps <= fit.onCount;
    return fit;
}

RunPattern PatternOf(const Fit& fit) {
    switch (fit.candidate.kind) {
        case Kind::Weekly:
            return RunPattern::Weekly;
        case Kind::Monthly:
            return RunPattern::Monthly;
        case Kind::Bimonthly:
            // Month m lies on step year * 12 + m - 1: January is residue 0.
            return fit.residue == 0 ? RunPattern::BimonthlyOdd : RunPattern::BimonthlyEven;
        case Kind::Quarterly:
            return RunPattern::Quarterly;
        case Kind::Seasons:
            return RunPattern::Seasons;
        case Kind::Annual:
            return RunPattern::Annual;
        case Kind::Volumes:
            return RunPattern::Volumes;
    }
    return RunPattern::None;
}

// The tuple holds references into the issue, so it may be used only while the issue lives. It
// compares field by field from the left.
auto DateKey(const RunIssue& i) {
    return std::tie(i.year, i.month, i.day, i.volumeMajor, i.volumeMinor);
}
auto VolumeKey(const RunIssue& i) {
    return std::tie(i.volumeMajor, i.volumeMinor, i.year, i.month, i.day);
}

void SortRun(std::vector<RunIssue>& issues, bool byVolume) {
    std::sort(issues.begin(), issues.end(), [byVolume](const RunIssue& a, const RunIssue& b) {
        return RunOrderLess(a, b, byVolume);
    });
}

}  // namespace

bool RunOrderLess(const RunIssue& a, const RunIssue& b, bool byVolume) {
    return byVolume ? VolumeKey(a) < VolumeKey(b) : DateKey(a) < DateKey(b);
}

RunIssue IssueOf(const LocationRecord& location) {
    RunIssue issue;
    issue.month = location.month;
    issue.day = location.day;
    issue.year = location.year;
    issue.volumeMajor = location.volumeMajor;
    issue.volumeMinor = location.volumeMinor;
    // A negative count becomes 0 instead of wrapping to a huge unsigned number.
    issue.articles = location.count > 0 ? static_cast<std::uint32_t>(location.count) : 0;
    return issue;
}

// Gaps are skipped, so the result is an issue really held. A run without one gives a default
// RunIssue.
RunIssue Run::first() const {
    for (const RunIssue& i : issues)
        if (!i.missing)
            return i;
    return {};
}

RunIssue Run::last() const {
    for (auto i = issues.rbegin(); i != issues.rend(); ++i)
        if (!i->missing)
            return *i;
    return {};
}

// Tries each pattern on the held issues. With a fit, the result lists the held issues and the gaps
// in run order; without one, it lists the held issues alone and says why no pattern was accepted.
Run InferRun(std::string name, std::vector<RunIssue> held) {
    Run run;
    run.name = std::move(name);
    // Whatever is passed in counts as held: old flags are cleared, so a gap from an earlier run
    // must not be in the list.
    for (RunIssue& i : held) {
        i.missing = false;
        i.offPattern = false;
        run.articles += i.articles;
    }
    run.held = static_cast<std::uint32_t>(held.size());
    run.allowedOff = run.held / 10;

    std::optional<Fit> best;
    std::optional<Fit> nearest;
    const Settled settled = Settle(held);
    if (run.held >= kRunLeastIssues) {
        std::vector<RunIssue> byDate = held;
        SortRun(byDate, false);
        std::vector<RunIssue> byVolume = held;
        SortRun(byVolume, true);
        for (const Candidate& c : kCandidates) {
            // Volumes has to be judged in volume order, since the result is sorted that way when
            // it wins, and the order decides which of two issues on one step counts as on.
            const std::vector<RunIssue>& ordered = c.kind == Kind::Volumes ? byVolume : byDate;
            Fit fit = Try(c, ordered, settled);
            if (fit.onCount < kRunLeastIssues)
                continue;
            // Candidates that break a limit compete separately, so the closest miss can still be
            // named when nothing fits. Those with too few issues on their steps were dropped even
            // from that.
            std::optional<Fit>& slot = fit.fits ? best : nearest;
            if (!slot || fit.score() < slot->score())
                slot = std::move(fit);
        }
    }

    if (!best) {
        run.doubt = run.held < kRunLeastIssues ? RunDoubt::TooFewIssues : RunDoubt::NothingToGoBy;
        if (nearest) {
            run.nearest = PatternOf(*nearest);
            run.nearestOn = nearest->onCount;
            run.nearestOff = nearest->offCount;
            run.nearestGaps = nearest->gaps;
            if (nearest->candidate.kind == Kind::Volumes)
                run.issuesPerVolume = settled.perVolume;
            // A nearest fit has enough issues on its steps, so it failed on off issues or on gaps.
            // If the off issues are within the limit, the gaps must be the cause.
            run.doubt =
                nearest->offCount > run.allowedOff ? RunDoubt::OffPattern : RunDoubt::TooManyGaps;
        }
        std::uint32_t dated = 0, numbered = 0;
        for (const RunIssue& i : held) {
            dated += i.year != 0;
            numbered += i.volumeMajor != 0 || i.volumeMinor != 0;
        }
        run.issues = std::move(held);
        // Without a pattern, the order follows what more issues carry: with 4 dated and 6
        // numbered, volume order is used. Equal counts give date order.
        SortRun(run.issues, numbered > dated);
        return run;
    }

    const Fit& fit = *best;
    const bool byVolume = fit.candidate.kind == Kind::Volumes;
    run.pattern = PatternOf(fit);
    run.doubt = RunDoubt::None;
    run.issuesPerVolume = byVolume ? settled.perVolume : 0;
    run.offPattern = fit.offCount;
    run.missing = fit.gaps;
    run.issues = std::move(held);
    SortRun(run.issues, byVolume);
    // This relies on run.issues being sorted here exactly as the list given to Try was, so that
    // index k means the same issue. The gaps may be added only afterwards, as they have no flag in
    // fit.on.
    for (std::size_t k = 0; k < run.issues.size(); ++k) run.issues[k].offPattern = !fit.on[k];
    run.issues.reserve(run.issues.size() + fit.gaps);
    auto taken = fit.steps.begin();
    // Steps 10, 12 and 16 at a distance of 2 add one gap, at 14. The last step is a held one, so
    // `taken` reaches the end only as the loop finishes and is not read there.
    for (std::int64_t s = fit.steps.front(); s <= fit.steps.back(); s += fit.candidate.step) {
        if (*taken == s) {
            ++taken;
            continue;
        }
        run.issues.push_back(GapAt(fit.candidate.kind, s, settled));
    }
    // The gaps were appended at the end; sorting again puts them between their held neighbours.
    SortRun(run.issues, byVolume);
    return run;
}

Result<Run> ReadRun(Catalogue& catalogue, std::string_view location) {
    // The name's entries of the location name index, from the first at or
    // after the name with issue 0 on, each record read for its count.
    const int index = catalogue.baseFile() + kLocationNameIndex;
    const int data = catalogue.baseFile() + kLocationData;
    const LocationNameKey probe = MakeLocationNameKey(location, 0, 0, 0, 0, 0);
    LocationNameKey key{};
    std::vector<RunIssue> held;
    std::string name(location);
    Status status;
    // Issue values of 0 sort before others, so the search starts at the name's first entry.
    // Position 0 without an error number just means that no entry follows, and gives an empty run
    // without a failure.
    Found at{tabrixdb::GTEKEY(index, probe.data(), key.data()), {}};
    if (!at && tabrixdb::uerr_cod() != 0)
        at.status = internal::HandlerError("FindLocationRecord", tabrixdb::uerr_cod(), index);
    LocationRecord record;
    while (at && std::equal(probe.begin(), probe.begin() + kKeyTextWidth + 1, key.begin())) {
        status = internal::ReadLocation(data, at.position, record);
        if (!status.ok())
            break;
        // The first record gives the spelling of the name; if none is read, the name stays as the
        // caller wrote it.
        if (held.empty())
            name = std::string(TextOf(record.name));
        held.push_back(IssueOf(record));
        at = internal::NextEntry(index, key.data());
    }
    // After a failure the run is still inferred from the issues read so far, so a caller must look
    // at the status before relying on its gaps.
    status.keepFirst(at.status);
    return {InferRun(std::move(name), std::move(held)), status};
}

RunSummary SummaryOf(const Run& run) {
    RunSummary s;
    s.name = run.name;
    s.pattern = run.pattern;
    s.issuesPerVolume = run.issuesPerVolume;
    s.doubt = run.doubt;
    s.first = run.first();
    s.last = run.last();
    s.held = run.held;
    s.missing = run.missing;
    s.articles = run.articles;
    return s;
}

Result<std::vector<RunSummary>> ReadRunSummaries(Catalogue& catalogue) {
    // One walk of the location usage index: its keys carry the count, the
    // name and the issue of every location, so that no record is read but
    // one per magazine, for the spelling of its name.
    Result<std::vector<RunSummary>> out;
    using NamePart = std::array<std::uint8_t, kKeyTextWidth + 1>;
    std::map<NamePart, std::vector<RunIssue>> byName;  // in location name order
    const int index = catalogue.baseFile() + kLocationUsageIndex;
    LocationUsageKey key{};
    Found at = internal::FirstEntry(index, key.data());
    while (at) {
        // Count, name, volume major, volume minor, year, month, day.
        RunIssue issue;
        const std::uint32_t count = GetBigEndian32(key.data());
        // The same rule as in IssueOf: a count with the sign bit set is a negative number and
        // becomes 0.
        issue.articles = count > 0x7FFFFFFFu ? 0 : count;
        // The offsets are fixed: 4 count bytes and a name part of 64 bytes put the volume major at
        // byte 68. A change to the key's layout or text width has to be followed here.
        issue.volumeMajor = key[68];
        issue.volumeMinor = key[69];
        issue.year = key[70];
        issue.month = key[71];
        issue.day = key[72];
        NamePart name;
        std::copy(key.begin() + 4, key.begin() + 4 + name.size(), name.begin());
        // The index runs by count first, so the issues of one name lie scattered through it and
        // are complete only after the whole walk.
        byName[name].push_back(issue);
        at = internal::NextEntry(index, key.data());
    }
    out.status = at.status;
    out.value.reserve(byName.size());
    for (auto& [name, issues] : byName) {
        // The first issue in location name order gives the spelling.
        const RunIssue& first = *std::min_element(
            issues.begin(), issues.end(),
            [](const RunIssue& a, const RunIssue& b) { return RunOrderLess(a, b, true); });
        LocationRecord probe;
        // The key's own text is the fallback name, used when no record replaces the probe. The
        // length is bounded because the text can fill the whole width.
        SetText(probe.name, std::string_view(reinterpret_cast<const char*>(name.data()),
                                             ::strnlen(reinterpret_cast<const char*>(name.data()),
                                                       kKeyTextWidth)));
        probe.month = first.month;
        probe.day = first.day;
        probe.year = first.year;
        probe.volumeMajor = first.volumeMajor;
        probe.volumeMinor = first.volumeMinor;
        const Found found = catalogue.find(LocationOrder::ByName, probe);
        LocationRecord record;
        if (found && catalogue.read(found.position, record).ok())
            probe = record;
        else
            out.status.keepFirst(found.status);
        out.value.push_back(
            SummaryOf(InferRun(std::string(TextOf(probe.name)), std::move(issues))));
    }
    return out;
}

}  // namespace store
