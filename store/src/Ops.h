// The store's operations with their status. The public free functions
// (FileSet.h, Read.h, RecordOps.h, Search.h) and the catalogue handle are
// both built on these; each shows the same boxes as its public counterpart
// and returns, besides the value, what failed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/Records.h"
#include "store/Status.h"

namespace store {
enum class Access;
}

namespace recordlists {
class RecordList;
}

namespace store {
struct Edit;
struct SearchCriteria;
}  // namespace store

namespace store::internal {

// File set (FileSet.h). `where` is "CreateDatabaseFiles", "OpenDatabaseFiles"
// or "CloseDatabaseFiles".
Status CreateFiles(int nBaseFile, const std::string& path);
// *readOnly tells whether the files were opened for reading only (by
// choice, or because the catalogue cannot be written, or after damage).
Status OpenFiles(int nBaseFile, const std::string& path, Access access, bool* readOnly);
Status CloseFiles(int nBaseFile);

// The consistency check of a catalogue file that is not open, opened for
// reading only under nBaseFile: its structure, then the store's invariants.
// Update flags that say it was not closed properly are no problem here;
// they go to *flagLines.
std::vector<std::string> VerifyContents(const std::string& path, int nBaseFile,
                                        std::vector<std::string>* flagLines = nullptr);

// Reads, finds, walks and counts (Read.h).
Status ReadArticle(int dataFile, RecPos position, ArticleRecord& record);
Status ReadKeyword(int dataFile, RecPos position, KeywordRecord& record);
Status ReadLocation(int dataFile, RecPos position, LocationRecord& record);
Found FindArticle(int indexFile, const ArticleRecord& record);
Found FindKeyword(int indexFile, int indexType, const KeywordRecord& record);
Found FindLocation(int indexFile, int indexType, const LocationRecord& record);
Found FindNextArticle(int indexFile, int indexType, const ArticleRecord& record);
Found FindNextKeyword(int indexFile, int indexType, const KeywordRecord& record);
Found FindNextLocation(int indexFile, int indexType, const LocationRecord& record);
Found FindPreviousArticle(int indexFile, int indexType, const ArticleRecord& record);
Found FindPreviousKeyword(int indexFile, int indexType, const KeywordRecord& record);
Found FindPreviousLocation(int indexFile, int indexType, const LocationRecord& record);
Found FirstEntry(int indexFile, void* key);
Found LastEntry(int indexFile, void* key);
Found NextEntry(int indexFile, void* key);
Found PreviousEntry(int indexFile, void* key);
Found FractionEntry(int indexFile, void* key, int fraction);
Result<std::int32_t> NumKeys(int indexFile);
// ORDKEY with its box ("Error %d. File Number %d.", caption GetRecordOrdinal).
Result<std::int32_t> EntryOrdinal(int indexFile, const void* key);
Result<std::int32_t> NumRecords(int dataFile);

// Adding and deleting (RecordOps.cpp), each one change: done whole or
// undone. AddArticle gives the new article's position (0 when it failed);
// DeleteArticle gives whether the article is gone. After an inner step's
// failure (reported by it) the status is that step's; the operation's own
// failures and no memory have the operation's where. ReplaceArticle deletes
// the article at `position` and adds `record` as one change, with the
// failures of AddArticle ("AddArticleRecord").
Result<RecPos> AddArticle(int dataFile, const ArticleRecord& record);
Result<bool> DeleteArticle(int dataFile, RecPos position);
Result<RecPos> ReplaceArticle(int dataFile, RecPos position, const ArticleRecord& record);
// Changing an article (Catalogue::editArticle, Edit.cpp).
Result<Edit> EditArticle(int nBaseFile, RecPos old, const ArticleRecord& record);
Status AddKeyword(int dataFile, std::string_view keyword);
Status DeleteKeyword(int dataFile, std::string_view keyword);
Status AddLocation(int dataFile, std::string_view location, std::uint8_t month, std::uint8_t day,
                   std::uint8_t year, std::uint8_t volumeMajor, std::uint8_t volumeMinor);
Status DeleteLocation(int dataFile, std::string_view location, std::uint8_t month, std::uint8_t day,
                      std::uint8_t year, std::uint8_t volumeMajor, std::uint8_t volumeMinor);

// Search (Search.h). A status that is not ok comes from a search step's
// handler error (reported) or from no memory for a key buffer (not reported:
// the caller shows the out-of-memory box, where "FindMatchingArticles" or the
// Matches call).
Found SearchFirstKeyword(int nBaseFile, ArticleKeywordKey& key, std::string_view text);
Found SearchNextKeyword(int nBaseFile, ArticleKeywordKey& key, std::string_view text);
Found SearchFirstLocation(int nBaseFile, ArticleLocationKey& key, std::string_view text,
                          std::uint8_t month, std::uint8_t day, std::uint8_t year,
                          std::uint8_t volumeMajor, std::uint8_t volumeMinor);
Found SearchNextLocation(int nBaseFile, ArticleLocationKey& key, std::string_view text,
                         std::uint8_t month, std::uint8_t day, std::uint8_t year,
                         std::uint8_t volumeMajor, std::uint8_t volumeMinor);
Status MatchKeyword(int nBaseFile, recordlists::RecordList& list, std::string_view text);
Status MatchLocation(int nBaseFile, recordlists::RecordList& list, std::string_view location,
                     std::uint8_t month, std::uint8_t day, std::uint8_t year,
                     std::uint8_t volumeMajor, std::uint8_t volumeMinor);
// The number of matching articles; `results` holds as many as the record-list
// pool had room for.
Result<std::uint32_t> MatchArticles(int nBaseFile, const SearchCriteria& criteria,
                                    recordlists::RecordList& results);

}  // namespace store::internal
