/*
 * Puts patterns, issues and whole runs into words, with the wording taken from the string
 * resources. The small functions yield a pattern's name, an issue's date and volume, or a count of
 * issues. RunSentence fits these into the sentence that sums a run up: why no pattern was
 * accepted, or else the pattern, the span and the gaps.
 */
#include "runs/RunText.h"

#include "display/Format.h"
#include "platform/MessageBox.h"
#include "platform/TextFormat.h"
#include "resources/StringIds.h"

namespace runs {

using store::RunPattern;

// `issuesPerVolume` matters only for Volumes; the other patterns ignore it.
std::string PatternName(RunPattern pattern, int issuesPerVolume) {
    using namespace resources;
    switch (pattern) {
        case RunPattern::None:
            return platform::LoadText(kRunPatternNone);
        case RunPattern::Weekly:
            return platform::LoadText(kRunPatternWeekly);
        case RunPattern::Monthly:
            return platform::LoadText(kRunPatternMonthly);
        case RunPattern::BimonthlyOdd:
            return platform::LoadText(kRunPatternBimonthlyOdd);
        case RunPattern::BimonthlyEven:
            return platform::LoadText(kRunPatternBimonthlyEven);
        case RunPattern::Quarterly:
            return platform::LoadText(kRunPatternQuarterly);
        case RunPattern::Seasons:
            return platform::LoadText(kRunPatternSeasons);
        case RunPattern::Annual:
            return platform::LoadText(kRunPatternAnnual);
        case RunPattern::Volumes:
            return platform::FormatTextId(kRunPatternVolumes, {issuesPerVolume});
    }
    return {};
}

// The space is added only between two parts that both have text, so a lone month or a lone year
// carries no stray blank.
std::string DateText(const store::RunIssue& issue) {
    const std::string month = display::MonthName(issue.month);
    const std::string dayYear = display::FormatDayYear(issue.day, issue.year);
    if (month.empty() || dayYear.empty())
        return month + dayYear;
    return month + " " + dayYear;
}

// Joins date and volume by the same rule as DateText. An issue with neither gets a text of its
// own, so that cells and sentences show no hole.
std::string IssueText(const store::RunIssue& issue) {
    const std::string date = DateText(issue);
    const std::string volume = display::FormatVolume(issue.volumeMajor, issue.volumeMinor);
    if (date.empty() && volume.empty())
        return platform::LoadText(resources::kRunNoIssueText);
    if (date.empty() || volume.empty())
        return date + volume;
    return date + " " + volume;
}

// Missing takes precedence over off pattern; an ordinary issue has an empty note.
std::string NoteText(const store::RunIssue& issue) {
    if (issue.missing)
        return platform::LoadText(resources::kRunNoteMissing);
    if (issue.offPattern)
        return platform::LoadText(resources::kRunNoteOffPattern);
    return {};
}

// Only 1 takes the singular text, so 0 is worded like 2.
std::string IssueCount(std::uint32_t count) {
    if (count == 1)
        return platform::LoadText(resources::kTextOneIssue);
    return platform::FormatTextId(resources::kTextIssues, {display::FormatCount(count)});
}

// Each doubt returns its own explanation from the switch. Only a run without doubt reaches the
// part below, which relies on `run.pattern`, the first and last issue and the missing count.
std::string RunSentence(const store::Run& run) {
    using namespace resources;
    using store::RunDoubt;
    // The pattern that came closest, named in the two doubts where one was tried and turned down.
    const std::string nearest = PatternName(run.nearest, run.issuesPerVolume);
    switch (run.doubt) {
        case RunDoubt::None:
            break;
        case RunDoubt::TooFewIssues:
            return platform::FormatTextId(kRunTooFewIssues, {IssueCount(run.held)});
        case RunDoubt::NothingToGoBy:
            return platform::LoadText(kRunNothingToGoBy);
        case RunDoubt::OffPattern:
            // The issues off the nearest pattern are set against all those held, say 5 of 12.
            return platform::FormatTextId(
                kRunTooManyOff,
                {nearest, display::FormatCount(run.nearestOff), IssueCount(run.held)});
        case RunDoubt::TooManyGaps:
            // Here the gaps are set against the issues that lie on the nearest pattern, not
            // against all those held.
            return platform::FormatTextId(
                kRunTooManyGaps,
                {nearest, display::FormatCount(run.nearestGaps), IssueCount(run.nearestOn)});
    }
    const std::string pattern = PatternName(run.pattern, run.issuesPerVolume);
    // Both texts take the same first four values in the same order; the one for gaps takes the
    // missing count as a fifth.
    std::string sentence =
        run.missing == 0
            ? platform::FormatTextId(kRunComplete, {pattern, IssueCount(run.held),
                                                    IssueText(run.first()), IssueText(run.last())})
            : platform::FormatTextId(kRunWithGaps,
                                     {pattern, IssueCount(run.held), IssueText(run.first()),
                                      IssueText(run.last()), display::FormatCount(run.missing)});
    // Nothing is put between the two sentences, so any space there has to come from the resource
    // text.
    if (run.offPattern > 0)
        sentence += platform::FormatTextId(kRunOffPattern, {IssueCount(run.offPattern)});
    return sentence;
}

}  // namespace runs
