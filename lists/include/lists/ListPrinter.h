// The list printer of the keyword and location windows: all keywords (or
// locations) in the window's order, or only the selected ones in selection
// order, under the title "Keywords", "Selected Keywords", "Locations" or
// "Selected Locations" with the page number.
//
// Page lines N = height / line height; entries on lines 2 to N - 1. A
// keyword's count ends at column 77, or at the right edge of a narrower
// page. A location stays on one line when the page is 103 columns wide (its
// count ends at column 103); otherwise the issue and the count go on a line
// of their own under the name, ending at column 43. Long names wrap within
// the printable width; an entry taller than a page is continued on the next.
// A page too small for the narrowest layout, or of fewer than three lines,
// prints nothing (kPrintTooSmall).
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "lists/ListCatalogue.h"
#include "lists/ListWindow.h"
#include "lists/ListWindowState.h"
#include "shell/ListPrinter.h"

namespace lists {

class ListWindowPrinter : public shell::ListPrinter {
  public:
    // What the printer prints: `selection` in its order, or every record in
    // the order of `sortType` when it is nullopt.
    ListWindowPrinter(const ListKind& kind, std::unique_ptr<ListCatalogue> catalogue, bool attached,
                      int sortType, std::optional<std::vector<std::uint32_t>> selection);

    int printCopy(platform::PrintDevice& device, const shell::PrintArea& area,
                  const bool& aborted) override;

  private:
    const ListKind& kind_;
    std::unique_ptr<ListCatalogue> catalogue_;
    bool attached_;
    int sortType_;
    std::optional<std::vector<std::uint32_t>> selection_;
};

// The printer of a list window, with a copy of its selection taken now when
// only the selection is printed.
std::unique_ptr<ListWindowPrinter> MakeListPrinter(const ListKind& kind,
                                                   std::unique_ptr<ListCatalogue> catalogue,
                                                   const ListWindowState& state, bool onlySelected);

}  // namespace lists
