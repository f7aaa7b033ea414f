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
    int left = 0;    // x of column 0 (a view scrolled sideways by h columns: -h * charWidth)
    int top = 0;     // y of the block's first line
    int right = 0;   // x where the background of each line ends
    int charWidth = 1;
    int lineHeight = 1;
};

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
                        const store::ArticleRecord& record, const ArticleViews& views);

// Draws the block, every line filled with colors.fill first, and returns the
// number of lines it took.
int DrawArticleBlock(platform::DeviceContext& dc, const BlockPlace& place,
                     const store::ArticleRecord& record, const ArticleViews& views,
                     const BlockColors& colors);

}  // namespace articles
