// The article window's list printer: the articles of the window in the
// window's block layout with its view options, a page header with the title
// ("Articles", or "Selected Articles" for the selection only) and the page
// number.
//
// Printed, in the window's order: with "Only Selected" the selection;
// otherwise the result when there is one; otherwise every article. Nothing
// when no catalogue is attached.
//
// Page lines P = height / line height; the body is lines 2 to P - 2 (a block
// is printed only when it ends before the page's last line). The location
// line stays on one line when the page is 106 columns wide, else month,
// date, volume and page go on a line of their own. Long names, locations,
// keywords and descriptions wrap within the printable width; a block taller
// than a page is continued on the next page. A page narrower than the
// narrowest layout or shorter than four lines is too small (kPrintTooSmall).
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "articles/ArticleBlock.h"
#include "articles/ArticleWindowState.h"
#include "shell/ListPrinter.h"
#include "store/ArticleCursor.h"
#include "store/ArticleSort.h"

namespace articles {

class ArticleListPrinter : public shell::ListPrinter {
  public:
    // What the printer prints: `positions` in their order, or every article
    // of `order` in name order when there are none (nullopt). The order must
    // outlive the printer.
    ArticleListPrinter(store::ArticleOrder& order, bool attached, ArticleViews views,
                       std::optional<std::vector<store::RecPos>> positions, bool onlySelected);

    int printCopy(platform::PrintDevice& device, const shell::PrintArea& area,
                  const bool& aborted) override;

  private:
    store::ArticleOrder& order_;
    bool attached_;
    ArticleViews views_;
    std::optional<std::vector<store::RecPos>> positions_;
    bool onlySelected_;
};

// The printer of an article window, with a copy of the list it prints taken
// now (the selection, the result, or the whole catalogue in an order other
// than by name), put in the window's order by `sorter` (null: name order
// only, the selection as selected).
std::unique_ptr<ArticleListPrinter> MakeArticlePrinter(store::ArticleOrder& order,
                                                       const ArticleWindowState& state,
                                                       bool onlySelected,
                                                       store::ArticleSorter* sorter = nullptr);

}  // namespace articles
