// The store's own steps, behind the catalogue handle (Catalogue.h), each
// with its status. A step is named in its boxes as the operation it stands
// for ("ReadArticleRecord", "AddKeywordRecord", "SearchNextArticleKeyword")
// and returns, besides its value, what failed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/Records.h"
#include "store/Status.h"

namespace store {
enum class Access;
class Catalogue;
}  // namespace store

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

// Index types of the find steps: the offset of the index in the file set.
// The caller passes the type and the matching file number (nBaseFile + type).
enum IndexType : int {
    kIndexArticleName = kArticleNameIndex,      // 3
    kIndexKeywordName = kKeywordNameIndex,      // 7
    kIndexKeywordUsage = kKeywordUsageIndex,    // 8
    kIndexLocationName = kLocationNameIndex,    // 10
    kIndexLocationUsage = kLocationUsageIndex,  // 11
};

// Reads, finds, walks and counts (Read.cpp). A handler error shows an error
// box captioned with the step's name, "Error %d. File Number %d."; finding
// nothing is not an error and shows nothing. The finds of a keyword or
// location accept the types of their kind only; another shows "Bad
// Parameter 1. File Number %d.". FindArticle reports nothing.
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

// What the changes of articles tell the catalogue's watchers (ArticleWatcher)
// after their transaction committed.
struct Watching {
    static void Added(Catalogue& catalogue, RecPos position, const ArticleRecord& article);
    static void Removed(Catalogue& catalogue, RecPos position);
    // Whether anything watches; `added` articles added with no watcher to
    // tell (they count as told all the same).
    static bool Watched(const Catalogue& catalogue);
    static void Counted(Catalogue& catalogue, std::uint64_t added);
};

// Adding and deleting (RecordOps.cpp). Each is one change of the catalogue,
// whole or not at all: a transaction of its own, or a savepoint of the one
// its caller runs (inside a group it is a part of it, and a failure dooms
// the group). A read-only catalogue refuses it with "%s is open for reading
// only; it cannot be changed.". AddArticle gives the new article's position
// (0 when it failed); `stored`, when not empty, is the record's stored form
// (EncodeArticleRecord), which a caller that holds it passes so that it is
// not made again. DeleteArticle gives whether the article is gone. After an
// inner step's failure (reported by it) the status is that step's; the
// operation's own failures and no memory have the operation's where.
// ReplaceArticle deletes the article at `position` and adds `record` as one
// change, with the failures of AddArticle ("AddArticleRecord").
Result<RecPos> AddArticle(Catalogue& catalogue, const ArticleRecord& record,
                          const std::vector<std::uint8_t>* stored = nullptr);
Result<bool> DeleteArticle(Catalogue& catalogue, RecPos position);
Result<RecPos> ReplaceArticle(Catalogue& catalogue, RecPos position, const ArticleRecord& record);
// Changing an article (Catalogue::editArticle, Edit.cpp).
Result<Edit> EditArticle(Catalogue& catalogue, RecPos old, const ArticleRecord& record);
// The refusal of a change of a catalogue open for reading only, its message
// shown; `where` is the operation.
Status RefuseChange(const Catalogue& catalogue, std::string_view where);
// Whether the handler can still read and change the catalogue at nBaseFile:
// false when a failed write has left the file's state unknown to it (the
// journal puts the file back at the next open) or while a failure dooms the
// transaction that runs. One cheap call; shows nothing.
bool Sound(int nBaseFile);

// Search (Search.cpp). A status that is not ok comes from a search step's
// handler error (reported) or, for MatchArticles, from no memory (not
// reported: the caller shows the out-of-memory box, where
// "FindMatchingArticles").
Found SearchFirstKeyword(int nBaseFile, ArticleKeywordKey& key, std::string_view text);
Found SearchNextKeyword(int nBaseFile, ArticleKeywordKey& key, std::string_view text);
Found SearchFirstLocation(int nBaseFile, ArticleLocationKey& key, std::string_view text,
                          std::uint8_t month, std::uint8_t day, std::uint8_t year,
                          std::uint8_t volumeMajor, std::uint8_t volumeMinor);
Found SearchNextLocation(int nBaseFile, ArticleLocationKey& key, std::string_view text,
                         std::uint8_t month, std::uint8_t day, std::uint8_t year,
                         std::uint8_t volumeMajor, std::uint8_t volumeMinor);
// The number of matching articles; `results` holds as many as the record-list
// pool had room for.
Result<std::uint32_t> MatchArticles(int nBaseFile, const SearchCriteria& criteria,
                                    recordlists::RecordList& results);

}  // namespace store::internal
