/*
 * Builds the status texts from the counts passed in, keeping no state between calls.
 */
#include "shell/StatusLine.h"

#include "display/Format.h"
#include "platform/TextFormat.h"
#include "resources/StringIds.h"

namespace shell {

using display::FormatCount;

std::string CountsText(const CatalogueCounts& counts) {
    return platform::FormatTextId(resources::kTextStatusCounts,
                                  {FormatCount(counts.articles), FormatCount(counts.keywords),
                                   FormatCount(counts.locations)});
}

std::string WindowStatusText(const WindowStatus& status, std::uint32_t articles) {
    std::string text;
    // The filter goes first: with both flags set the result count is left out, and `articles` is
    // read only in the result branch.
    if (status.filtered)
        text =
            platform::FormatTextId(resources::kTextStatusFiltered,
                                   {FormatCount(status.filterShown), FormatCount(status.filterOf)});
    else if (status.resultMode)
        text = platform::FormatTextId(resources::kTextStatusResult,
                                      {FormatCount(status.results), FormatCount(articles)});
    if (status.selected > 0) {
        // Two spaces set the selection apart only when a filter or result text precedes it; with
        // none of the three the text stays empty.
        if (!text.empty())
            text += "  ";
        text +=
            platform::FormatTextId(resources::kTextStatusSelected, {FormatCount(status.selected)});
    }
    return text;
}

}  // namespace shell
