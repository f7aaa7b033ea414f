// The printer of the runs summary: every magazine (or the selected ones) in
// the order the run window shows them, under the title "Magazine Runs" or
// "Selected Magazine Runs" with the page number.
//
// The columns follow the window's: the magazine, the first and the last
// issue, the pattern, then held, missing and articles right-aligned, each
// column as wide as its widest text or heading, two columns apart. The
// headings stand on line 1 of every page, under the title; magazines from
// line 2. The magazine column takes what the figures leave of the width; a
// name wider than that goes on a line of its own with its figures on the
// next, and when the figures leave the names less than ten columns, every
// magazine takes two lines so. A page narrower than the figures, or of
// fewer than three lines, prints nothing (kPrintTooSmall).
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
