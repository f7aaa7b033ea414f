// The texts of the frame's status bar: the active catalogue's counts, and
// what the active window shows of it (the number selected; in result mode
// "Result: n of N").
#pragma once

#include <cstdint>
#include <string>

namespace shell {

struct CatalogueCounts {
    std::uint32_t articles = 0;
    std::uint32_t keywords = 0;
    std::uint32_t locations = 0;
};

// What a catalogue window reports for the status bar.
struct WindowStatus {
    std::uint32_t selected = 0;
    bool resultMode = false;    // the article window shows a search result
    std::uint32_t results = 0;  // its size
    // The filter box narrows the window: it shows `filterShown` of the
    // `filterOf` articles it filters (the result's, or the catalogue's).
    bool filtered = false;
    std::uint32_t filterShown = 0;
    std::uint32_t filterOf = 0;
};

// "Articles: 3,696   Keywords: 1,204   Locations: 310".
std::string CountsText(const CatalogueCounts& counts);
// "Filter: 12 of 40" while the filter box narrows the window, else
// "Result: 40 of 3,696" in result mode, then "12 selected" when something
// is selected, two blanks between; empty when there is neither.
std::string WindowStatusText(const WindowStatus& status, std::uint32_t articles);

}  // namespace shell
