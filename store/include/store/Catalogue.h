// One open catalogue: its file set in one database slot, closed when the
// handle goes. Every read, find, walk, count, change and search of the
// catalogue goes through the handle, named by record kind and sort order
// instead of file numbers.
//
// Each call shows the store's boxes where a failure happens (the same boxes
// as the free functions of FileSet.h, Read.h, RecordOps.h and Search.h, on
// which the handle is built) and returns, besides its value, a Status that
// says what failed; callers decide from it and show nothing more.
//
// The handler keeps one current entry per index: first, last, next,
// previous, atPercent and walk set it (next and previous step from it); the
// find calls start from the key of the record handed in and depend on it not.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "recordlists/RecordList.h"
#include "store/ArticleCursor.h"
#include "store/Records.h"
#include "store/Search.h"
#include "store/Status.h"

namespace store {

// The seven sort orders of a catalogue, one per index.
enum class Order {
    ArticleName,      // article name, location, issue
    ArticleLocation,  // article location and issue (article key order)
    ArticleKeyword,   // article keyword, one entry per keyword of each article
    KeywordName,
    KeywordUsage,  // least used first, equal counts by name
    LocationName,
    LocationUsage,
};

// The two orders of each list window (the values are the sort types that
// the settings keep: 0 by name, 1 by usage).
enum class KeywordOrder { ByName = 0, ByUsage = 1 };
enum class LocationOrder { ByName = 0, ByUsage = 1 };

constexpr Order OrderOf(KeywordOrder order) {
    return order == KeywordOrder::ByUsage ? Order::KeywordUsage : Order::KeywordName;
}
constexpr Order OrderOf(LocationOrder order) {
    return order == LocationOrder::ByUsage ? Order::LocationUsage : Order::LocationName;
}

// The three kinds of record, each in a data file of its own.
enum class RecordKind { Article, Keyword, Location };

// How a change of an article ended (Catalogue::editArticle).
enum class EditEnd {
    // The changed article is stored; the old one is gone.
    Replaced,
    // Nothing changed: the old article could not be read, the changed one
    // would duplicate another article, or the old one could not be deleted.
    // The old article is still stored where it was.
    Unchanged,
    // The old article was deleted but the changed one could not be added;
    // the old article has been stored again (at a new position).
    Restored,
    // Neither the changed article nor the old one could be stored.
    Lost,
};

struct Edit {
    // Where the article stands now: the changed one (Replaced), the old one
    // (Unchanged, Restored); 0 when none is stored (Lost).
    RecPos position = 0;
    EditEnd end = EditEnd::Unchanged;
};

class Catalogue {
  public:
    using Opened = Result<std::unique_ptr<Catalogue>>;

    // Creates the catalogue file at `path` in slot 0 to 4 (replacing any file
    // there) and leaves it open; CreateDatabaseFiles with all its messages.
    // On failure the value is null and nothing stays open under the slot.
    static Opened Create(int slot, const std::string& path);
    // Opens the catalogue at `path` in slot 0 to 4; OpenDatabaseFiles with
    // its questions (a missing file is created when the user answers OK, a
    // read-only one made writable) and messages.
    static Opened Open(int slot, const std::string& path);

    // Closes the files if they are still open (with close messages).
    ~Catalogue();
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    // Closes the files: CloseDatabaseFiles, one message per file that fails
    // to close. The status is the first failure; the handle is closed
    // afterwards in any case. A second close does nothing.
    Status close();
    bool isOpen() const { return open_; }

    int slot() const { return slot_; }
    const std::string& path() const { return path_; }
    // The slot's first file number, for code still on the free functions.
    int baseFile() const { return slot_ * kFilesPerCatalogue; }

    // Counts: "NumRecs" of a kind's data file (0 when it cannot be read), and
    // the entries of an index.
    Result<std::int32_t> recordCount(RecordKind kind);
    Result<std::int32_t> entryCount(Order order);

    // Reads the record at `position`; `record` is unchanged on failure.
    Status read(RecPos position, ArticleRecord& record);
    Status read(RecPos position, KeywordRecord& record);
    Status read(RecPos position, LocationRecord& record);

    // The entry equal to, after or before the key built from a record in an
    // order of its kind; position 0 when there is none. find of an article
    // (name, location and issue) reports nothing.
    Found find(const ArticleRecord& record);
    Found find(KeywordOrder order, const KeywordRecord& record);
    Found find(LocationOrder order, const LocationRecord& record);
    Found findNext(const ArticleRecord& record);
    Found findNext(KeywordOrder order, const KeywordRecord& record);
    Found findNext(LocationOrder order, const LocationRecord& record);
    Found findPrevious(const ArticleRecord& record);
    Found findPrevious(KeywordOrder order, const KeywordRecord& record);
    Found findPrevious(LocationOrder order, const LocationRecord& record);

    // Walks of an order: its first and last entry, the entries after and
    // before its current entry, and the entry at about `percent` (0 to 100;
    // reports nothing, outside the range position 0).
    Found first(Order order);
    Found last(Order order);
    Found next(Order order);
    Found previous(Order order);
    Found atPercent(Order order, int percent);
    // The place of a record's entry in an order, counted from 0 (the number
    // of entries below its key; -1 after a reported failure). With
    // entryCount it says where a view that starts at the record stands, for
    // example for a scroll thumb. Logarithmic; moves no current entry.
    Result<std::int32_t> ordinalOf(const ArticleRecord& record);
    Result<std::int32_t> ordinalOf(KeywordOrder order, const KeywordRecord& record);
    Result<std::int32_t> ordinalOf(LocationOrder order, const LocationRecord& record);
    // Calls `visit` with each position of the order from its first entry on,
    // until it returns false or the order ends.
    Status walk(Order order, const std::function<bool(RecPos)>& visit);

    // Adds an article (AddArticleRecord). The value is its position when it
    // was added, also when counting its location or a keyword in failed (the
    // status is then that step's, reported); 0 when it was refused: a
    // duplicate ("Could not add duplicate article '%s'"), a handler failure
    // ("Error adding Article, Error %d.") or no memory.
    Result<RecPos> addArticle(const ArticleRecord& record);
    // Whether the status of an addArticle that gave 0 says it was a
    // duplicate: the catalogue holds an article of that name, location and
    // issue already.
    static bool IsDuplicate(const Status& added);
    // Deletes an article (DeleteArticleRecord). The value says whether the
    // article is gone (its record given back): false when an inner step (the
    // read, the location or a keyword) failed and reported it, or after the
    // operation's own failure ("Error deleting Article. Error %d.") or no
    // memory; the article then stays where the failing step stopped. True
    // also when only counting "NumRecs" down failed (the status says so).
    Result<bool> deleteArticle(RecPos position);
    // Changes the article at `old` into `record`: deletes the old one and
    // adds the changed one, as one operation (see EditEnd). A changed article
    // that would duplicate another one is refused before anything is deleted
    // ("Could not add duplicate article '%s'"); an old article that is not
    // gone after its delete gets no second copy; when the changed one cannot
    // be added, the old one is added again. Every failure is reported where
    // it happens (the status is the first); what became of the article is for
    // the caller to tell.
    Result<Edit> editArticle(RecPos old, const ArticleRecord& record);

    // Appends the articles matching the criteria to `results` (which should
    // be empty); see FindMatchingArticles. The value is the number of
    // articles that match; `results` holds fewer when the record-list pool
    // has no room for them all (no box: the caller says so). A search step's
    // handler error is reported by it and ends that criterion's matches; no
    // memory for the search shows the out-of-memory box and leaves `results`
    // empty; a pool that cannot be had at all shows its box.
    Result<std::uint32_t> findMatchingArticles(const SearchCriteria& criteria,
                                               recordlists::RecordList& results);

    // The consistency check (VerifyCatalogue): one line per problem, empty
    // when the catalogue is sound. Shows no boxes; moves every index's
    // current entry.
    std::vector<std::string> verify();
    // The check of a catalogue file that is not open (VerifyCatalogueFile):
    // its structure, then, opened in `slot`, the catalogue.
    static std::vector<std::string> VerifyFile(const std::string& path, int slot = 0);

    // The articles in name order, for an ArticleCursor. Valid while the
    // handle lives.
    ArticleOrder& articles() { return *articles_; }

  private:
    Catalogue(int slot, std::string path);
    int file(Order order) const;

    int slot_;
    std::string path_;
    bool open_ = true;
    std::array<std::uint8_t, kMaxKeyLength> key_{};  // the key of the last walk step
    std::unique_ptr<ArticleOrder> articles_;
};

// Groups the writes of a run of changes (an import): the handler keeps the
// index nodes and headers they change in memory and writes them about once a
// second and when the group ends, instead of at the end of every call.
// Groups nest. The group ends at end() or when the guard goes; a failed
// write shows "Error writing the catalogue, Error %d." captioned `where` (a
// static text, the name of the operation that groups its writes).
// Today the handler groups the writes of every open catalogue while a group
// is open; a group names its catalogue so that call sites stay as they are
// when groups become per catalogue.
class WriteGroup {
  public:
    WriteGroup(Catalogue& catalogue, std::string_view where);
    ~WriteGroup();
    WriteGroup(const WriteGroup&) = delete;
    WriteGroup& operator=(const WriteGroup&) = delete;

    // Ends the group and writes what it kept; the status of those writes
    // (where = the `where` given, error = the handler's). A second end does
    // nothing and gives ok.
    Status end();

  private:
    std::string_view where_;
    bool open_ = true;
};

}  // namespace store
