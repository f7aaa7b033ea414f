// One article as the article window lays it out, drawn through a device
// context: the window draws a block per visible article, a printer page a
// block per article that fits. Columns are average character widths of the
// device's font.
//
//   line 1  name (column 1)
//   line 2  location (column 4), month (69), day and year (right-aligned at
//           69 + 18), volume (70 + 18), page (right-aligned at 71 + 18 + 6 + 11)
//           -- with the locations view
//   next    "Keywords : " (column 4) and the keywords, joined by the list
//           separator and a blank, wrapped within column 130 -- keyword view
//   next    "Description : " (column 4) and the description, wrapped the same
//           way -- description view
#pragma once

#include <string>

#include "platform/DeviceContext.h"
#include "store/Records.h"

namespace articles {

// Width of an article line in character columns: the horizontal extent and
// the wrap edge of keyword and description text.
inline constexpr int kArticleRowWidth = 130;

struct ArticleViews {
    bool locations = false;
    bool keywords = false;
    bool descriptions = false;
};

// Where a block goes on the device.
struct BlockPlace {
    int left = 0;   // x of column 0 (a view scrolled sideways by h columns: -h * charWidth)
    int top = 0;    // y of the block's first line
    int right = 0;  // x where the background of each line ends
    int charWidth = 1;
    int lineHeight = 1;
};

// How a block is laid out beyond its place: the window's form (the default),
// or a printed page's. On paper the name starts at column 0; name, location,
// keywords and description wrap within `right` (a word wider than a line is
// broken), nothing is filled, and only the lines [firstLine, firstLine +
// lineCount) of the block are drawn, line firstLine at place.top, so that a
// block can be continued on the next page. With issueOwnLine (a page
// narrower than the location line) month, day and year, volume and page
// stand on the line after the location: the month at column 6, the day and
// year right-aligned at 6 + 18, the volume at 7 + 18, the page right-aligned
// at 8 + 18 + 6 + 11.
struct BlockForm {
    bool paper = false;
    int right = 0;
    bool issueOwnLine = false;
    int firstLine = 0;
    int lineCount = 1 << 30;
};

// Columns of the location line: where the page number ends in the window's
// layout, and in the layout with the issue on a line of its own.
inline constexpr int kLocationLineEnd = 106;
inline constexpr int kIssueLineEnd = 43;

// The colours of a block: the window's, or the selection's.
struct BlockColors {
    platform::SystemColor text = platform::SystemColor::WindowText;
    platform::SystemColor fill = platform::SystemColor::Window;
};

// The keyword line's text: the keywords of the used slots, joined by the
// regional list separator and a blank.
std::string KeywordText(const store::ArticleRecord& record);

// The number of lines the block takes (at least 1), measured as DrawArticleBlock
// would wrap it.
int MeasureArticleBlock(platform::DeviceContext& dc, const BlockPlace& place,
                        const store::ArticleRecord& record, const ArticleViews& views,
                        const BlockForm& form = {});

// Draws the block, every line filled with colors.fill first (in the window's
// form), and returns the number of lines the whole block takes.
int DrawArticleBlock(platform::DeviceContext& dc, const BlockPlace& place,
                     const store::ArticleRecord& record, const ArticleViews& views,
                     const BlockColors& colors, const BlockForm& form = {});

}  // namespace articles
