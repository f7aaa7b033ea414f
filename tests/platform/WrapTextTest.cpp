// Word wrap as DrawText does it, and with long words broken (printed pages):
// every line within the width, blanks dropped at the breaks, nothing lost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/RecordingDeviceContext.h"

namespace {

std::vector<std::string> Wrap(std::string_view text, int columns, bool breakWords) {
    platform::RecordingDeviceContext dc(8, 14, 2);  // every character 8 pixels
    std::vector<std::string> out;
    for (std::string_view line : dc.wrapLines(text, columns * 8, breakWords))
        out.emplace_back(line);
    return out;
}

TEST(WrapText, LongWordsStandAloneOrAreBrokenWhereTheLineEnds) {
    using Lines = std::vector<std::string>;
    struct Case {
        const char* text;
        int columns;
        bool breakWords;
        Lines lines;
    };
    const Case cases[] = {
        {"Sorting and searching", 40, false, {"Sorting and searching"}},
        {"Sorting and searching", 11, false, {"Sorting and", "searching"}},
        {"Sorting and searching", 11, true, {"Sorting and", "searching"}},
        {"a Supercalifragilistic word", 8, false, {"a", "Supercalifragilistic", "word"}},
        {"a Supercalifragilistic word", 8, true, {"a", "Supercal", "ifragili", "stic", "word"}},
        {"abcdef", 1, true, {"a", "b", "c", "d", "e", "f"}},
        {"two\nlines", 20, true, {"two", "lines"}},
        {"", 5, true, {""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Wrap(c.text, c.columns, c.breakWords), c.lines) << c.text << " " << c.columns;
}

}  // namespace
