// The writers of a catalogue: adding and deleting articles, and counting
// keywords and locations in and out as articles come and go.
//
// Invariants kept when every step succeeds (checked by VerifyCatalogue):
//  1. Each stored article has one ArticleNameKey entry, one ArticleLocationKey
//     entry and one ArticleKeywordKey entry per distinct keyword (keywords
//     that give the same key count once), all pointing at it.
//  2. Each location (name and issue, compared upper-cased) and each keyword
//     (compared upper-cased) used by an article has one stored record whose
//     count is the number of articles using it; no record has count 0.
//  3. Each keyword and location record has one name entry and one usage entry
//     holding its current count.
//  4. "NumRecs" of each data file equals the number of records in it.
//
// Each operation is one change of the catalogue, whole or not at all (a
// transaction of the handler, or a savepoint of the one its caller runs): a
// failing step ends the operation and undoes every step done before it, and
// the operation fails. Every handler failure is reported once, by the
// operation in which it happened, with an error box (caption = the
// operation's name; running out of memory shows the out-of-memory box). An
// outer operation that sees an inner one fail shows nothing more.
#pragma once

#include <cstdint>
#include <string_view>

#include "store/Records.h"

namespace store {

// dataFile = nBaseFile + kArticleData. Stores the record, adds its three kinds
// of index entries, counts its location and keywords in and raises "NumRecs".
// Returns false for a duplicate article (same name, location and issue in any
// letter case; "Could not add duplicate article '%s'" shown), a handler
// failure ("Error adding Article, Error %d."), a failure of counting the
// location or a keyword in (reported by that step) or no memory; nothing of
// the article is left behind then. Returns true when added.
bool AddArticleRecord(int dataFile, const ArticleRecord& record);

// dataFile = nBaseFile + kArticleData. Counts the article's location and
// keywords out, removes its index entries and its record and lowers
// "NumRecs". Returns false after a reported handler failure ("Error deleting
// Article. Error %d."; -2 when one of its entries was not found in its index),
// a failure of an inner step (the read, the location or a keyword; reported
// by it) or no memory, and the article then stays as it was; true when
// deleted.
bool DeleteArticleRecord(int dataFile, RecPos position);

// dataFile = nBaseFile + kKeywordData. Counts the keyword in: raises the
// count of the existing record (compared upper-cased; the stored spelling
// stays) or creates a record with count 1 in the spelling given. Returns true
// when counted in; false after its error box "Error adding keyword '%s',
// Error %d." with the handler's error number.
bool AddKeywordRecord(int dataFile, std::string_view keyword);
// Counts the keyword out; a record whose count falls to 0 is removed and
// "NumRecs" lowered. Returns true when counted out; false after its error box
// "Error deleting keyword %s, Error %d.", where a keyword that has no record
// gives error -1.
bool DeleteKeywordRecord(int dataFile, std::string_view keyword);

// dataFile = nBaseFile + kLocationData. The same for a location and issue,
// with the boxes "Error adding location '%s', Error %d." and "Error deleting
// location %s, Error %d.".
bool AddLocationRecord(int dataFile, std::string_view location, std::uint8_t month,
                       std::uint8_t day, std::uint8_t year, std::uint8_t volumeMajor,
                       std::uint8_t volumeMinor);
bool DeleteLocationRecord(int dataFile, std::string_view location, std::uint8_t month,
                          std::uint8_t day, std::uint8_t year, std::uint8_t volumeMajor,
                          std::uint8_t volumeMinor);

}  // namespace store
