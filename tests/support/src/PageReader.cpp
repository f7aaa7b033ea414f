/*
 * Sets up a recording print device for a page and checks what was drawn on it against the
 * printable area. startPage comes first, because the other methods read the device and area it
 * stores.
 */
#include "support/PageReader.h"

#include <gtest/gtest.h>

namespace support {

platform::RecordingPrintDevice& PageReader::startPage(const shell::PrintArea& a) {
    area = a;
    const int leading = 2;
    // Margins are mirrored: left 50 and width 600 make a page 700 wide. A line height of 16
    // becomes characters of 14 and a leading of 2.
    device = std::make_unique<platform::RecordingPrintDevice>(
        platform::PageCaps{a.left * 2 + a.width, a.top * 2 + a.height, 96, 96}, charWidth_,
        lineHeight_ - leading, leading);
    device->failAtPage(1000);
    return *device;
}

std::vector<PageReader::Op> PageReader::body(int page) const {
    std::vector<Op> texts;
    for (const Op& op : device->pageTexts(page))
        if (line(op) >= 2)
            texts.push_back(op);
    return texts;
}

void PageReader::expectInsideArea(const std::string& what, bool textOnly) const {
    for (const auto& page : device->pages())
        for (const Op& op : page) {
            if (textOnly) {
                // The assertion leaves the whole method at the first op that is not text; the
                // expectations below go on and report each op outside.
                ASSERT_EQ(op.kind, Op::Text) << what << ": only text is drawn on paper";
            }
            const platform::Rect cell = device->recording().extent(op);
            EXPECT_GE(cell.left, area.left) << what << ": " << op.text;
            EXPECT_LE(cell.right, area.left + area.width) << what << ": " << op.text;
            EXPECT_GE(cell.top, area.top) << what << ": " << op.text;
            EXPECT_LE(cell.bottom, area.top + area.height) << what << ": " << op.text;
        }
}

}  // namespace support
