// Article search by keyword and by location and issue, and the combination of
// criteria used by the search dialog.
//
// A search is a cursor kept in a key buffer that the caller owns: the First
// call positions it at the first index entry at or after the search key, each
// Next call moves it on. A call returns the record position of the next
// matching article, and 0 when there is none. A keyword search yields the run
// of entries whose keyword matches the text. A location search walks the run
// of entries whose location matches the text (and that share the issue
// values given before the first one left as any, in key order: volume major,
// volume minor, month, day, year) and returns those that match every given
// issue value, so a year given with any volume finds every article of that
// year.
//
// Matching: letter case is ignored. In a text, "*" ends what counts: the name
// must begin with the characters before the first "*" (the rest is ignored).
// Without "*" the whole name must equal the text (k = 63 bytes of the key's
// text part are compared, padding included). An issue value of kAnyValue
// matches any; other values must be equal.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "recordlists/RecordList.h"
#include "store/Records.h"

namespace store {

inline constexpr std::uint8_t kAnyValue = 255;

// The number of key text bytes compared for a criterion text: the position of
// its first "*", or 63 when it has none.
std::size_t MatchLength(std::string_view text);

// The First call builds the search key from the criterion and writes into
// `key` the key of the last entry it reached (position bytes included), also
// when that entry does not match; each Next call continues from `key` and
// writes the key of the last entry it reached into it. The caller passes the same criterion to
// every step and leaves `key` alone between them. A handler failure shows the
// error box "Error %d." captioned with the call's name and gives 0; reaching
// the end shows nothing.

// Keyword searches over the article keyword index (nBaseFile + 5).
RecPos SearchFirstArticleKeyword(int nBaseFile, ArticleKeywordKey* key, std::string_view text);
RecPos SearchNextArticleKeyword(int nBaseFile, ArticleKeywordKey* key, std::string_view text);

// Location searches over the article location index (nBaseFile + 4).
RecPos SearchFirstArticleLocation(int nBaseFile, ArticleLocationKey* key, std::string_view text,
                                  std::uint8_t month, std::uint8_t day, std::uint8_t year,
                                  std::uint8_t volumeMajor, std::uint8_t volumeMinor);
RecPos SearchNextArticleLocation(int nBaseFile, ArticleLocationKey* key, std::string_view text,
                                 std::uint8_t month, std::uint8_t day, std::uint8_t year,
                                 std::uint8_t volumeMajor, std::uint8_t volumeMinor);

// ---------------------------------------------------------------------------
// Combining criteria over record lists.

// Appends to `list` every article the keyword criterion matches that the list
// does not hold yet, in article keyword index order. Stops early, keeping what
// it added, when the record-list pool is full. Returns false only when the
// key buffer could not be had (nothing was searched).
bool KeywordMatches(int nBaseFile, recordlists::RecordList& list, std::string_view text);
// The same for a location criterion, in article location index order.
bool LocationMatches(int nBaseFile, recordlists::RecordList& list, std::string_view location,
                     std::uint8_t month, std::uint8_t day, std::uint8_t year,
                     std::uint8_t volumeMajor, std::uint8_t volumeMinor);

// Removes from p every position that q does not hold.
bool ListIntersect(recordlists::RecordList& p, const recordlists::RecordList& q);
// Appends to p every position of q that p does not hold, in q's order; stops
// at the first that cannot be added.
bool ListUnion(recordlists::RecordList& p, const recordlists::RecordList& q);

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

// The articles matching the criteria, appended to `results` (which should be
// empty), each once. Keywords combine strictly left to right, with no
// precedence: ((((k1 c1 k2) c2 k3) c3 k4) c4 k5). An empty keyword field is
// passed over together with the connector before it, so the first field that
// is not empty starts the result. A location criterion narrows the keyword
// result, or is the result when no keyword is given; a criterion that matches
// nothing makes the result empty. The order is that of the matches: the
// first keyword's in article keyword index order with each later one's
// appended (Or), or the location's in article location index order.
// `results` takes as many as the record-list pool has room for, without the
// pool's box (Catalogue::findMatchingArticles says how many matched). Returns
// false when memory for the search could not be had (the caller shows the
// out-of-memory box); `results` is then empty.
bool FindMatchingArticles(int nBaseFile, const SearchCriteria& criteria,
                          recordlists::RecordList& results);

}  // namespace store
