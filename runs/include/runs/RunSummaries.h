// The runs summary: one row per magazine with its first and last issue, its
// pattern, the issues held and missing and the articles, as the run window
// shows it, sorts it, prints it and writes it as a CSV file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "store/Runs.h"

namespace runs {

enum class SummaryColumn { Magazine, First, Last, Pattern, Held, Missing, Articles };
inline constexpr std::array<SummaryColumn, 7> kSummaryColumns = {
    SummaryColumn::Magazine, SummaryColumn::First, SummaryColumn::Last,
    SummaryColumn::Pattern,  SummaryColumn::Held,  SummaryColumn::Missing,
    SummaryColumn::Articles,
};

// Whether a column holds numbers (right-aligned).
constexpr bool IsCount(SummaryColumn column) {
    return column == SummaryColumn::Held || column == SummaryColumn::Missing ||
           column == SummaryColumn::Articles;
}

// The column's heading ("Magazine", "First Issue" ...).
std::string Heading(SummaryColumn column);
// A cell as shown: the name, the issue texts, the pattern's name, the counts
// with the thousands separator. Missing is empty for a magazine without a
// pattern (nothing is known to be missing).
std::string Cell(const store::RunSummary& row, SummaryColumn column);

struct SummaryOrder {
    SummaryColumn column = SummaryColumn::Magazine;
    bool descending = false;
};

// Sorts the rows by the column: names as the catalogue orders them (letter
// case ignored), issues by year, month code, day and volume, patterns in the
// order of store::RunPattern, counts by value (a magazine without a pattern
// has fewer missing than one with none missing). Rows that the column does
// not tell apart stay in the order of their names.
void SortSummaries(std::vector<store::RunSummary>& rows, SummaryOrder order);

// How many magazines, how many of them have gaps, and the gaps in all.
struct SummaryTotals {
    std::uint32_t magazines = 0;
    std::uint32_t withGaps = 0;
    std::uint32_t missing = 0;
};
SummaryTotals TotalsOf(const std::vector<store::RunSummary>& rows);

// The rows as a CSV file (RFC 4180): a heading line, then one line per row
// in the order given, fields quoted when they hold a comma, a quote or a
// line break, lines ended by CR LF, in UTF-8. Counts are plain numbers.
std::string SummaryCsv(const std::vector<store::RunSummary>& rows);

// Writes SummaryCsv(rows) to `path`. The file is written whole beside its
// place first and then takes it, so that a failure leaves an older file as
// it was. Refused with a box: a catalogue that is open (in Tabrix or another
// program), an existing file unless the user answers OK to "File %s already
// exists. Replace existing file?" (not asked when `dialogAsked`: the file
// dialog asked), and a file that cannot be written ("Cannot write %s: %s.",
// with the system's reason). True when the file was written.
bool ExportSummaryCsv(const std::string& path, const std::vector<store::RunSummary>& rows,
                      bool dialogAsked);

}  // namespace runs
