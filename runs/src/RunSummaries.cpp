#include "runs/RunSummaries.h"

#include <algorithm>
#include <tuple>

#include "display/Format.h"
#include "platform/Cp1252.h"
#include "platform/MessageBox.h"
#include "platform/TextFormat.h"
#include "resources/StringIds.h"
#include "runs/RunText.h"

namespace runs {

namespace {

using store::RunSummary;

bool HasPattern(const RunSummary& row) {
    return row.pattern != store::RunPattern::None;
}

// Ascending, before the names decide.
int Compare(const RunSummary& a, const RunSummary& b, SummaryColumn column) {
    auto three = [](const auto& x, const auto& y) { return x < y ? -1 : (y < x ? 1 : 0); };
    auto issue = [](const store::RunIssue& i) {
        return std::tie(i.year, i.month, i.day, i.volumeMajor, i.volumeMinor);
    };
    switch (column) {
        case SummaryColumn::Magazine:
            return 0;
        case SummaryColumn::First:
            return three(issue(a.first), issue(b.first));
        case SummaryColumn::Last:
            return three(issue(a.last), issue(b.last));
        case SummaryColumn::Pattern:
            return three(std::make_tuple(a.pattern, a.issuesPerVolume),
                         std::make_tuple(b.pattern, b.issuesPerVolume));
        case SummaryColumn::Held:
            return three(a.held, b.held);
        case SummaryColumn::Missing: {
            auto missing = [](const RunSummary& r) {
                return HasPattern(r) ? std::int64_t{r.missing} : -1;
            };
            return three(missing(a), missing(b));
        }
        case SummaryColumn::Articles:
            return three(a.articles, b.articles);
    }
    return 0;
}

int CompareNames(const RunSummary& a, const RunSummary& b) {
    const std::string x = platform::AnsiUpper(a.name);
    const std::string y = platform::AnsiUpper(b.name);
    if (x != y)
        return x < y ? -1 : 1;
    return a.name < b.name ? -1 : (b.name < a.name ? 1 : 0);
}

std::string CsvField(const std::string& cp1252) {
    const std::string text = platform::Cp1252ToUtf8(cp1252);
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

}  // namespace

std::string Heading(SummaryColumn column) {
    using namespace resources;
    switch (column) {
        case SummaryColumn::Magazine:
            return platform::LoadText(kRunHeadMagazine);
        case SummaryColumn::First:
            return platform::LoadText(kRunHeadFirst);
        case SummaryColumn::Last:
            return platform::LoadText(kRunHeadLast);
        case SummaryColumn::Pattern:
            return platform::LoadText(kRunHeadPattern);
        case SummaryColumn::Held:
            return platform::LoadText(kRunHeadHeld);
        case SummaryColumn::Missing:
            return platform::LoadText(kRunHeadMissing);
        case SummaryColumn::Articles:
            return platform::LoadText(kRunHeadArticles);
    }
    return {};
}

std::string Cell(const RunSummary& row, SummaryColumn column) {
    switch (column) {
        case SummaryColumn::Magazine:
            return row.name;
        case SummaryColumn::First:
            return IssueText(row.first);
        case SummaryColumn::Last:
            return IssueText(row.last);
        case SummaryColumn::Pattern:
            return PatternName(row.pattern, row.issuesPerVolume);
        case SummaryColumn::Held:
            return display::FormatCount(row.held);
        case SummaryColumn::Missing:
            return HasPattern(row) ? display::FormatCount(row.missing) : std::string();
        case SummaryColumn::Articles:
            return display::FormatCount(row.articles);
    }
    return {};
}

void SortSummaries(std::vector<RunSummary>& rows, SummaryOrder order) {
    std::stable_sort(rows.begin(), rows.end(), [&](const RunSummary& a, const RunSummary& b) {
        int c = Compare(a, b, order.column);
        if (c == 0)
            c = CompareNames(a, b);
        if (order.column == SummaryColumn::Magazine || Compare(a, b, order.column) != 0)
            return order.descending ? c > 0 : c < 0;
        return c < 0;  // the names decide, always ascending
    });
}

SummaryTotals TotalsOf(const std::vector<RunSummary>& rows) {
    SummaryTotals totals;
    for (const RunSummary& row : rows) {
        ++totals.magazines;
        totals.withGaps += row.missing > 0;
        totals.missing += row.missing;
    }
    return totals;
}

std::string SummaryCsv(const std::vector<RunSummary>& rows) {
    std::string csv;
    auto line = [&](auto&& field) {
        for (std::size_t k = 0; k < kSummaryColumns.size(); ++k) {
            if (k > 0)
                csv += ',';
            csv += CsvField(field(kSummaryColumns[k]));
        }
        csv += "\r\n";
    };
    line([](SummaryColumn c) { return Heading(c); });
    for (const RunSummary& row : rows) {
        line([&](SummaryColumn c) {
            switch (c) {
                case SummaryColumn::Held:
                    return std::to_string(row.held);
                case SummaryColumn::Missing:
                    return HasPattern(row) ? std::to_string(row.missing) : std::string();
                case SummaryColumn::Articles:
                    return std::to_string(row.articles);
                default:
                    return Cell(row, c);
            }
        });
    }
    return csv;
}

}  // namespace runs
