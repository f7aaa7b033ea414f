// Article search by keyword and by location and issue, and the combination of
// criteria used by the search dialog (Catalogue::searchFirst, searchNext and
// findMatchingArticles).
//
// A search is a cursor kept in a key buffer that the caller owns: the first
// step positions it at the first index entry at or after the search key, each
// next step moves it on. A step returns the record position of the next
// matching article, and 0 when there is none. A keyword search yields the run
// of entries whose keyword matches the text. A location search walks the run
// of entries whose location matches the text (and that share the issue
// values given before the first one left as any, in key order: volume major,
// volume minor, month, day, year) and returns those that match every given
// issue value, so a year given with any volume finds every article of that
// year.
//
// Matching of the steps: letter case is ignored. In a text, "*" ends what
// counts: the name must begin with the characters before the first "*" (the
// rest is ignored). Without "*" the whole name must equal the text (k = 63
// bytes of the key's text part are compared, padding included). An issue
// value of kAnyValue matches any; other values must be equal.
//
// A keyword criterion of the search dialog (SearchCriteria) with a "*" that
// other characters follow is a pattern of the whole keyword
// (KeywordMatchesCriterion): each "*" stands for any run of characters, none
// included, and the rest must stand in the keyword as written, letter case
// ignored: "*TeX" finds TeX and LaTeX, "hyph*tion" hyphenation. A text whose
// "*"s all stand at its end ("SORT*") finds what the steps find.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/Records.h"

namespace store {

inline constexpr std::uint8_t kAnyValue = 255;

// The number of key text bytes compared for a criterion text: the position of
// its first "*", or 63 when it has none.
std::size_t MatchLength(std::string_view text);

// Whether a keyword criterion is a pattern: a "*" that a character other
// than "*" follows.
bool IsKeywordPattern(std::string_view text);

// Whether a keyword (as stored) matches a keyword criterion as the search
// dialog's criteria match: equal but for letter case, beginning with what
// comes before a "*" at the end, or as a pattern.
bool KeywordMatchesCriterion(std::string_view text, std::string_view keyword);

// A location criterion of the search steps: the location text and the issue
// values, each kAnyValue for any.
struct LocationCriterion {
    std::string_view location;
    std::uint8_t month = kAnyValue;
    std::uint8_t day = kAnyValue;
    std::uint8_t year = kAnyValue;
    std::uint8_t volumeMajor = kAnyValue;
    std::uint8_t volumeMinor = kAnyValue;
};

// The criteria of the search dialog. Keywords combine strictly left to
// right, with no precedence: ((((k1 c1 k2) c2 k3) c3 k4) c4 k5). An empty
// keyword field is passed over together with the connector before it, so the
// first field that is not empty starts the result. A location criterion
// narrows the keyword result, or is the result when no keyword is given; a
// criterion that matches nothing makes the result empty. Each article is in
// the result once, in the order of the matches: the first keyword's in
// article keyword index order, each later one's appended (Or) or taken out
// (And: the result keeps its order), or the location's in article location
// index order.
struct SearchCriteria {
    std::string location;    // empty = no location criterion
    std::uint8_t month = 0;  // 0..16, or kAnyValue
    std::uint8_t day = 0;    // each of the four: the value, or kAnyValue
    std::uint8_t year = 0;
    std::uint8_t volumeMajor = 0;
    std::uint8_t volumeMinor = 0;
    std::array<std::string, 5> keywords;  // empty = not used
    // andConnector[i] joins keyword i + 1 to what comes before it: true = And,
    // false = Or.
    std::array<bool, 4> andConnector = {};
};

// Whether one article is among those the criteria find (as
// FindMatchingArticles would find it): for a window that keeps a result and
// sees an article change. Criteria that give neither a keyword nor a location
// match nothing.
bool ArticleMatches(const SearchCriteria& criteria, const ArticleRecord& article);

}  // namespace store
