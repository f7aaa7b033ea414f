// What a magazine run says in words: its pattern, its issues and the line
// that sums it up (or says why it has no pattern). Code page 1252 texts of
// the string table, filled in with the display formats, for the run window,
// its printout and CSV file, and tabrix-tool.
#pragma once

#include <cstdint>
#include <string>

#include "store/Runs.h"

namespace runs {

// "Monthly", "Bimonthly, odd months", "Volumes of 6" ... "No pattern".
std::string PatternName(store::RunPattern pattern, int issuesPerVolume);
// The date as the location window shows it: the month or season name, then
// the day and year ("March 05, 1991", "Spring 1999", "1987"); "" without.
std::string DateText(const store::RunIssue& issue);
// The date and the volume ("March 1991 V03-01"), either alone, or "(no
// date or volume)".
std::string IssueText(const store::RunIssue& issue);
// "missing" for a gap, "off the pattern" for an issue off its steps, "".
std::string NoteText(const store::RunIssue& issue);
// "one issue", "1,234 issues".
std::string IssueCount(std::uint32_t count);
// The run in one sentence: the pattern, the issues held from the first to
// the last and how many are missing, and those off the pattern; or "No
// pattern: " and why (the rule of store/Runs.h).
std::string RunSentence(const store::Run& run);

}  // namespace runs
