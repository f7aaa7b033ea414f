// Reading records, finding entries by a record's key, walking indexes and
// counting. Each call wraps one handler call (two for the reads) with the
// program's error reporting: a handler error shows an error box captioned
// with the call's name, "Error %d. File Number %d."; finding nothing is not
// an error and shows nothing.
//
// The handler keeps one current entry per index. Every search or walk on an
// index sets it; GetNextRecord and GetPreviousRecord step from it, whoever
// set it. The Find calls start from the key of the record handed in and do
// not depend on it.
#pragma once

#include <cstdint>

#include "store/Records.h"

namespace store {

// Index types of the Find calls: the offset of the index in the file set.
// The caller passes the type and the matching file number (nBaseFile + type).
enum IndexType : int {
    kIndexArticleName = kArticleNameIndex,      // 3
    kIndexKeywordName = kKeywordNameIndex,      // 7
    kIndexKeywordUsage = kKeywordUsageIndex,    // 8
    kIndexLocationName = kLocationNameIndex,    // 10
    kIndexLocationUsage = kLocationUsageIndex,  // 11
};

// Reads the record at `position` of the data file (nBaseFile + kArticleData,
// + kKeywordData, + kLocationData). Returns false after showing the error
// box (or, for an article, the out-of-memory box when its read buffer cannot
// be had); `record` is then unchanged.
bool ReadArticleRecord(int dataFile, RecPos position, ArticleRecord* record);
bool ReadKeywordRecord(int dataFile, RecPos position, KeywordRecord* record);
bool ReadLocationRecord(int dataFile, RecPos position, LocationRecord* record);

// The entry whose key equals the key built from `record`. FindArticleRecord
// ignores the type (indexFile must be the article name index) and reports
// nothing. The others accept the keyword types 7 and 8 or the location types
// 10 and 11; any other type shows "Bad Parameter 1. File Number %d." and
// gives 0.
RecPos FindArticleRecord(int indexFile, int indexType, const ArticleRecord& record);
RecPos FindKeywordRecord(int indexFile, int indexType, const KeywordRecord& record);
RecPos FindLocationRecord(int indexFile, int indexType, const LocationRecord& record);

// The first entry after (Next) or the last entry before (Previous) the key
// built from `record`. The article calls accept type 3 only.
RecPos FindNextArticleRecord(int indexFile, int indexType, const ArticleRecord& record);
RecPos FindNextKeywordRecord(int indexFile, int indexType, const KeywordRecord& record);
RecPos FindNextLocationRecord(int indexFile, int indexType, const LocationRecord& record);
RecPos FindPreviousArticleRecord(int indexFile, int indexType, const ArticleRecord& record);
RecPos FindPreviousKeywordRecord(int indexFile, int indexType, const KeywordRecord& record);
RecPos FindPreviousLocationRecord(int indexFile, int indexType, const LocationRecord& record);

// Index walks. The key of the entry found is copied into `key`, which must
// hold the index's key length (kMaxKeyLength holds any). 0 = none.
RecPos GetFirstRecord(int indexFile, void* key);
RecPos GetLastRecord(int indexFile, void* key);
RecPos GetNextRecord(int indexFile, void* key);
RecPos GetPreviousRecord(int indexFile, void* key);
// The entry at `fraction` percent (0 to 100) of the index order: the one
// whose place is round((entries - 1) x fraction / 100), 0 the first, 100
// the last.
// Reports nothing; outside 0 to 100 the result is 0.
RecPos GetFractionRecord(int indexFile, void* key, int fraction);

// The place of the entry with `key` (a whole key of the index, as the walks
// copy it out) in the index order, counted from 0: the number of entries
// below that key. -1 on failure (reported). With GetNumKeys it says where a
// view stands, for example for a scroll thumb.
std::int32_t GetRecordOrdinal(int indexFile, const void* key);

// Number of entries of the index; 0 on failure (reported).
std::int32_t GetNumKeys(int indexFile);
// The count of the data file's "NumRecs" resource; 0 when it cannot be read
// (a handler error is reported).
std::int32_t GetNumRecords(int dataFile);

}  // namespace store
