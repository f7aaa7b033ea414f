#include "platform/TextFormat.h"

#include <gtest/gtest.h>

#include "resources/StringIds.h"

namespace platform {
namespace {

TEST(TextFormat, FillsFieldsInOrder) {
    struct Case {
        const char* pattern;
        std::string expected;
        std::string got;
    };
    const Case cases[] = {
        {"Could not add duplicate article '%s'", "Could not add duplicate article 'Trees'",
         FormatText("Could not add duplicate article '%s'", {"Trees"})},
        {"Error %d. File Number %d.", "Error 14. File Number 3.",
         FormatText("Error %d. File Number %d.", {14, 3})},
        {"%d%% of %u", "-5% of 4294967295",
         FormatText("%d%% of %u", {-5, std::uint32_t{4294967295u}})},
        // A field without an argument, an unknown field and a lone % at the
        // end stay as written; extra arguments are ignored.
        {"%s and %s", "one and %s", FormatText("%s and %s", {"one"})},
        {"%x %", "%x %", FormatText("%x %", {7})},
        {"none", "none", FormatText("none", {1, "two"})},
        // A text is inserted as it stands, even when it holds a field.
        {"'%s'", "'%d'", FormatText("'%s'", {"%d"})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.expected) << c.pattern;
    }
    const std::string path(5000, 'p');
    EXPECT_EQ(FormatText("File %s.", {path}).size(), path.size() + 6) << "nothing is cut";
}

TEST(TextFormat, LoadsThePatternFromTheStringTable) {
    EXPECT_EQ(FormatTextId(resources::kProgramName, {}), "Tabrix");
    EXPECT_EQ(FormatTextId(resources::kTextStatusResult, {"3", "12"}), "Result: 3 of 12");
}

}  // namespace
}  // namespace platform
