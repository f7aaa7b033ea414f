// The search dialog's logic, without a display: its fields and their rules,
// the criteria an article window keeps between searches, and the search that
// puts the window into result mode. The search dialog (articles/qt) shows a
// SearchFields, hands it the user's changes, and runs OK here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "articles/ArticleWindowState.h"
#include "articles/DialogCatalogue.h"
#include "resources/StringIds.h"
#include "shell/WindowHost.h"
#include "store/Search.h"

namespace articles {

// The Month list: the month codes 0 ("None") to 16 ("Winter"), then "ANY".
inline constexpr int kAnyMonthEntry = 17;
inline constexpr std::size_t kSearchTextLimit = store::kKeyTextWidth;  // 63

struct SearchFields {
    std::string location;
    int month = 0;  // the Month list's entry
    std::string day;
    std::string year;
    std::string volumeMajor;
    std::string volumeMinor;
    std::array<std::string, 5> keywords;
    // And checked in connector i (between keywords i + 1 and i + 2); Or
    // otherwise.
    std::array<bool, 4> andChecked{};
};

// The fields Narrow shows: the window's criteria, with 0 shown as an empty
// field and 255 as "*" (month 255 as "ANY"), a year as its four digits.
SearchFields SearchFieldsOf(const ArticleWindowState& state);
// The window's criteria as the store searches with them.
store::SearchCriteria SearchCriteriaOf(const ArticleWindowState& state);
// New: the window forgets its criteria: no location or keywords, every issue
// field any (month "ANY", the others "*"), connectors Or.
void ClearSearchCriteria(ArticleWindowState& state);

// The string id of the first rule the fields break, none when none: a location
// or a keyword is needed; with a location, day, year and the volumes must be
// empty, "*" or a number in range (the year as YearFieldByte reads it).
std::optional<resources::StringId> SearchMessage(const SearchFields& fields);

// The criteria of the fields: "ANY" and "*" as 255 (any), an empty field as
// 0, the year as YearFieldByte reads it, other numbers by the decimal
// conversion.
store::SearchCriteria CriteriaOf(const SearchFields& fields);

// OK: keeps the criteria in the window and searches the whole catalogue. The
// window then shows the result in its order (ShowArticleSet) from its first
// article with nothing selected
// (or, when nothing was found, the whole catalogue). True when the dialog is
// to close: something was found. A result holds every article found; when
// memory runs out before, the out-of-memory box says so and the result holds
// what fitted. When nothing was found "No entries found." is shown and the
// dialog stays open.
bool RunSearch(const SearchFields& fields, SearchCatalogue& catalogue, ArticleWindowState& state,
               shell::WindowHost& host);

}  // namespace articles
