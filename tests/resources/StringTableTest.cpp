/*
 * Looks texts up by number and holds them against literals written out here, the entries of
 * strings.inc, and the helpers that work out an id from a month code or a member offset. The
 * literals catch an edit to strings.inc itself, which a comparison with that same list would let
 * through. Numbers outside the table must give null, and two texts are also held to a length
 * limit. The tests share no changing state, so they can run in any order.
 */
#include "resources/StringIds.h"
#include "resources/StringTable.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string_view>

namespace {

using resources::FindString;

struct Quoted {
    int id;
    const char* text;
};

// Texts across every group, byte for byte, including ones with printf
// formats, line breaks and quotes.
constexpr Quoted kQuoted[] = {
    {317, "Copying %s"},
    {332, "app.copy.appstuff"},
    {359,
     "There is not enough free space there: stop the installation, make room and try again.\n"},
    {432, "Tabrix is not completely installed yet.\nDo you want to stop the installation?"},
    {435, "There is not enough free space in that folder\nto install Tabrix."},
    {436, "tabrix.inf"},
    {1000, "Tabrix"},
    {1001, ".HLP"},
    {1003, "Not enough memory to perform requested action."},
    {1009, "Articles"},
    {1056, "None"},
    {1068, "December"},
    {1072, "Winter"},
    {2000, "Version %s"},
    {3000, "Delete article '%s'?"},
    {4008, "Page number must be between 0 and 32767"},
    {5000, "Exporting from database %s to file %s."},
    {6000, "Importing from file %s to database %s."},
    {7002, "Day must be between 0 and 31 or '*'"},
    {9009, "!ART.DAT"},
    {9018, "!LOCUSE.NDX"},
    {9028, "Cannot create file %s. Error %d."},
    {9031, "File %s is write protected. Change permission setting to allow reads and writes?"},
    {16004, "M/d/yy"},
    {16025, "MinLocationWin"},
    {19000, "Too many databases are open."},
    {20000, "Error #%d; unable to copy file"},
    {20032, "Network error; unable to copy file"},
    {21002, "%s on %s"},
    {21006, "RightMargin"},
};

TEST(StringTable, QuotedTextsAppearByteForByte) {
    for (const Quoted& q : kQuoted) {
        const char* text = FindString(q.id);
        ASSERT_NE(text, nullptr) << "id " << q.id;
        EXPECT_STREQ(text, q.text) << "id " << q.id;
    }
}

TEST(StringTable, EveryEntryIsFoundUnderItsNumberAndItsName) {
    int entries = 0;
// strings.inc supplies TABRIX_STRING(name, number, text) entries, and this definition turns each
// one into a count and two checks. An entry added there is therefore covered without touching this
// test.
#define TABRIX_STRING(name, number, text)            \
    ++entries;                                       \
    EXPECT_STREQ(FindString(number), text) << #name; \
    EXPECT_EQ(resources::Text(resources::name), FindString(number)) << #name;
#include "resources/strings.inc"
#undef TABRIX_STRING
    // A floor, not the exact count: if the include yielded no entries, the checks above would pass
    // by never running.
    EXPECT_GT(entries, 400);
}

TEST(StringTable, IdsNotInTheTableGiveNull) {
    // Gaps between and around the groups, and the extremes of int.
    for (int id : {0, -1, 316, 999, 1004, 1011, 1055, 1073, 9025, 16007, 16015, 16027, 20001, 20030,
                   21008, 65535, INT_MIN, INT_MAX}) {
        EXPECT_EQ(FindString(id), nullptr) << "id " << id;
    }
}

TEST(StringTable, NamedIdGroupsAreComplete) {
    // Every month code 0..16 has a name, and every member offset 2..11 a suffix
    // that begins with the member separator.
    for (int code = 0; code < resources::kMonthCodeCount; ++code) {
        EXPECT_NE(FindString(resources::MonthNameId(code)), nullptr) << "month " << code;
    }
    // Codes above 12 are seasons. The literals agree: None is 1056, December 1056 + 12 = 1068 and
    // Winter 1056 + 16 = 1072.
    EXPECT_STREQ(FindString(resources::MonthNameId(5)), "May");
    EXPECT_STREQ(FindString(resources::MonthNameId(13)), "Spring");
    for (int offset = 2; offset <= 11; ++offset) {
        const char* suffix = FindString(resources::MemberSuffixId(offset));
        // Stops the test on null, because the next check reads the first character.
        ASSERT_NE(suffix, nullptr) << "offset " << offset;
        EXPECT_EQ(suffix[0], '!') << "offset " << offset;
    }
    EXPECT_STREQ(FindString(resources::MemberSuffixId(6)), "!KEY.DAT");
    // Counts through the numbers, both ends included, so a hole anywhere between the two names
    // fails.
    for (int id = resources::kKeyDefViewKeywords; id <= resources::kKeyMinLocationWin; ++id) {
        EXPECT_NE(FindString(id), nullptr) << "id " << id;
    }
    EXPECT_STREQ(FindString(resources::kProgramName), "Tabrix");
    EXPECT_STREQ(FindString(resources::kNoMemoryText),
                 "Not enough memory to perform requested action.");
}

// strlen leaves out the terminating zero. The texts now take 6 and 46 characters.
TEST(StringTable, TextsFitTheBuffersTheyAreLoadedInto) {
    // The program name is kept in 29 characters and the out-of-memory text
    // in 79.
    EXPECT_LE(std::strlen(FindString(resources::kProgramName)), 29u);
    EXPECT_LE(std::strlen(FindString(resources::kNoMemoryText)), 79u);
}

}  // namespace
