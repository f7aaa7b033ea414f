// The names of the string table's texts. resources/strings.inc lists every
// text with its name and its number; here the names become the enum
// StringId, each with its text's number as its value. Load a text with
// platform::LoadText(id); how to add one is written at the top of strings.inc.
#pragma once

#include <cassert>
#include <iterator>

namespace resources {

// Unscoped, so that a name still reads as its number where one is wanted; an
// int does not turn into a StringId by itself, so a number computed at run
// time goes through FindString (resources/StringTable.h).
enum StringId : int {
#define TABRIX_STRING(name, number, text) name = number,
#include "resources/strings.inc"
#undef TABRIX_STRING
};

// Month and season names by month code: 0 ("None"), 1 to 12 the months, 13
// to 16 the seasons.
inline constexpr int kMonthCodeCount = 17;
inline constexpr StringId kMonthNames[] = {
    kMonthNone,     kMonthJanuary, kMonthFebruary, kMonthMarch,     kMonthApril,   kMonthMay,
    kMonthJune,     kMonthJuly,    kMonthAugust,   kMonthSeptember, kMonthOctober, kMonthNovember,
    kMonthDecember, kSeasonSpring, kSeasonSummer,  kSeasonFall,     kSeasonWinter,
};
static_assert(std::size(kMonthNames) == kMonthCodeCount);
// Requires 0 <= monthCode < kMonthCodeCount.
constexpr StringId MonthNameId(int monthCode) {
    assert(monthCode >= 0 && monthCode < kMonthCodeCount);
    return kMonthNames[monthCode];
}

// The member suffixes of a catalogue ("!ART.DAT" ...), appended to its path,
// for the file offsets 2 to 11 of a database slot.
inline constexpr StringId kMemberSuffixes[] = {
    kMemberArticleData,  kMemberArticleName,   kMemberArticleLocation, kMemberArticleKeyword,
    kMemberKeywordData,  kMemberKeywordName,   kMemberKeywordUsage,    kMemberLocationData,
    kMemberLocationName, kMemberLocationUsage,
};
static_assert(std::size(kMemberSuffixes) == 10);
// Requires 2 <= fileOffset <= 11.
constexpr StringId MemberSuffixId(int fileOffset) {
    assert(fileOffset >= 2 && fileOffset <= 11);
    return kMemberSuffixes[fileOffset - 2];
}

// The installer's copy errors: the text numbered kInstDosErrorBase + DOS
// error code when the table has one; otherwise kInstDosError ("Error #%d;
// ...") up to code 32 and kInstNetworkError above.
inline constexpr int kInstDosErrorBase = kInstDosError;

}  // namespace resources
