// The printer of the runs summary: every magazine (or the selected ones) in
// the order the run window shows them, under the title "Magazine Runs" or
// "Selected Magazine Runs" with the page number, and the column headings on
// line 1 of every page (magazines from line 2).
//
// Wide form, when the page holds every column with ten or more columns of
// name: one line per magazine with the window's columns (the magazine, the
// first and the last issue, the pattern, then held, missing and articles
// right-aligned), each as wide as its widest text or heading and two columns
// apart; a name wider than its column goes on a line of its own, its figures
// under it, indented.
//
// Narrow form, otherwise: the magazine with held, missing and articles
// right-aligned at the right edge, and under it, indented, "FIRST to LAST,
// PATTERN"; a name that does not fit before the counts takes a line of its
// own above them. A page too narrow for that, or of fewer than three lines,
// prints nothing (kPrintTooSmall).
#pragma once

#include <vector>

#include "shell/ListPrinter.h"
#include "store/Runs.h"

namespace runs {

class SummaryPrinter : public shell::ListPrinter {
  public:
    // `rows` in the order they are printed; `selected`: they are a selection.
    SummaryPrinter(std::vector<store::RunSummary> rows, bool selected);

    int printCopy(platform::PrintDevice& device, const shell::PrintArea& area,
                  const bool& aborted) override;

  private:
    std::vector<store::RunSummary> rows_;
    bool selected_;
};

}  // namespace runs
