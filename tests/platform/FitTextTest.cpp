// Texts cut to the width of their column, with an ellipsis.
#include <gtest/gtest.h>

#include "platform/DeviceContext.h"
#include "platform/RecordingDeviceContext.h"

namespace platform {
namespace {

TEST(FitText, CutsWithAnEllipsisOnlyWhatDoesNotFit) {
    RecordingDeviceContext dc(8, 14, 2);
    dc.setCharWidth('W', 16);
    struct Case {
        const char* text;
        int width;
        std::string expected;
    };
    const Case cases[] = {
        {"Byte", 32, "Byte"},          // exactly fits
        {"Byte", 31, "By\x85"},        // two letters and the ellipsis
        {"WWWW", 40, "WW\x85"},        // wide letters leave room for two
        {"Big Words", 40, "Big\x85"},  // no blank before the ellipsis
        {"Byte", 8, "\x85"},           // only the ellipsis
        {"Byte", 7, ""},               // not even that
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        const std::string fitted = FitText(dc, c.text, c.width);
        EXPECT_EQ(fitted, c.expected) << c.text << " in " << c.width;
        EXPECT_LE(dc.textWidth(fitted), c.width);
    }
}

TEST(FitText, TextOutWithinStopsBeforeTheLimitOnEitherSide) {
    RecordingDeviceContext dc(8, 14, 2);
    TextOutWithin(dc, 8, 0, TextAlign::Left, "September", 8 + 5 * 8);
    TextOutWithin(dc, 200, 16, TextAlign::Right, "12,345", 200 - 4 * 8);
    TextOutWithin(dc, 0, 32, TextAlign::Left, "fits", 100);
    ASSERT_EQ(dc.ops().size(), 3u);
    EXPECT_EQ(dc.ops()[0].text, "Sept\x85");
    EXPECT_EQ(dc.ops()[1].text, "12,\x85");
    EXPECT_EQ(dc.ops()[1].x, 200);
    EXPECT_EQ(dc.ops()[2].text, "fits");
}

}  // namespace
}  // namespace platform
