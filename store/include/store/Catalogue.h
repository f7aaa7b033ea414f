// One open catalogue: its file set in one database slot, closed when the
// handle goes. Every read, find, walk, count, change and search of the
// catalogue goes through the handle, named by record kind and sort order
// instead of file numbers.
//
// Each call shows the store's boxes where a failure happens (an error box
// captioned with the name of the operation it stands for, as
// "ReadArticleRecord" or "SearchNextArticleKeyword"; the file-set boxes of
// FileSet.h) and returns, besides its value, a Status that says what failed
// (its fault kind is what callers decide on); callers show nothing more.
//
// The handler keeps one current entry per index: first, last, next,
// previous, atPercent and walk set it (next and previous step from it); the
// find calls start from the key of the record handed in and depend on it not.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.h"
#include "recordlists/RecordList.h"
#include "resources/StringIds.h"
#include "store/ArticleCursor.h"
#include "store/Records.h"
#include "store/Search.h"
#include "store/Status.h"

namespace store {

namespace internal {
struct Watching;
}  // namespace internal

// Told of the articles that the changes of a catalogue add and take away
// (Catalogue::watch), so that what is kept beside the catalogue (the word
// index) follows it. Every change of an article (an add, a delete, an edit,
// each step of a ChangeSet, the undo history's steps, an import) tells its
// watchers when its own transaction has been committed; a change that fails
// tells nothing. A transaction that held told changes and is then undone
// (a group that is aborted, or whose commit fails) tells changesUndone: what
// was told since it began is no longer so. The calls come while the store
// runs: a watcher must not use the catalogue in them.
class ArticleWatcher {
  public:
    virtual ~ArticleWatcher() = default;
    virtual void articleAdded(RecPos position, const ArticleRecord& article) = 0;
    virtual void articleRemoved(RecPos position) = 0;
    virtual void changesUndone() = 0;
    // The catalogue is about to be closed (it can still be read), and then
    // its files were closed: the file on disk is as it will be found at its
    // next opening, unless something else writes it.
    virtual void catalogueClosing() {}
    virtual void catalogueClosed() {}
};

// What identifies a file's state on disk without reading it: a write, a
// truncation, a rename over it or a change of its permissions gives another
// identity (the change time cannot be set back by any program).
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // nanoseconds since the epoch
    std::int64_t changed = 0;   // nanoseconds since the epoch

    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file at `path` now; nullopt when it cannot be had.
std::optional<FileIdentity> IdentityOf(const std::string& path);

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
    // Nothing changed: the changed article would duplicate another one, or
    // the delete or the add failed and both were undone. The old article is
    // still stored where it was.
    Unchanged,
};

struct Edit {
    // Where the article stands now: the changed one (Replaced) or the old
    // one (Unchanged).
    RecPos position = 0;
    EditEnd end = EditEnd::Unchanged;
};

// How a catalogue is opened.
enum class Access {
    // For reading and writing. A catalogue that cannot be written (a
    // read-only file the user keeps so, a read-only folder or disk) is opened
    // for reading only instead, with a message.
    Update,
    // For reading only, by choice: nothing is written, not even the flag
    // that says the file is open; every change is refused.
    ReadOnly,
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
    // read-only one made writable, or else opened for reading only) and
    // messages. Before anything reads the file, a change that a crash left
    // unfinished is undone, and the user is told in one sentence. A file
    // that was not closed properly and has no journal to undo with is
    // checked before it is written; when the check finds damage the user is
    // asked whether to repair it (into a new file, keeping the damaged one
    // as PATH.damaged, then opened) or to open it for reading only.
    static Opened Open(int slot, const std::string& path, Access access = Access::Update);

    // Closes the files if they are still open (with close messages).
    ~Catalogue();
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    // Closes the files: CloseDatabaseFiles, one message per file that fails
    // to close. The status is the first failure; the handle is closed
    // afterwards in any case. A second close does nothing.
    Status close();
    bool isOpen() const { return open_; }
    // Opened for reading only (by choice, or because it cannot be written):
    // every change is refused with "%s is open for reading only; it cannot
    // be changed." (where = the operation).
    bool readOnly() const { return readOnly_; }

    int slot() const { return slot_; }
    const std::string& path() const { return path_; }
    // The file as it was found when it was opened, before anything was
    // written to it (the flag that says it is open, a journal rolled back);
    // nullopt for a catalogue that was created, or a file that could not be
    // looked at.
    const std::optional<FileIdentity>& identityAtOpen() const { return identityAtOpen_; }
    // The slot's first file number, for the handler's own calls (tests that
    // damage a catalogue, the check).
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
    // before its current entry, and the entry at `percent` (0 to 100: the one
    // whose place is round((entries - 1) x percent / 100), 0 the first, 100
    // the last; reports nothing, outside the range position 0). A handler
    // error shows "Error %d. File Number %d." (GetFirstRecord ...); the end of
    // the order shows nothing.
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
    Result<std::int32_t> ordinalOf(const ArticleNameKey& key);
    Result<std::int32_t> ordinalOf(KeywordOrder order, const KeywordRecord& record);
    Result<std::int32_t> ordinalOf(LocationOrder order, const LocationRecord& record);
    // Calls `visit` with each position of the order from its first entry on,
    // until it returns false or the order ends.
    Status walk(Order order, const std::function<bool(RecPos)>& visit);
    // The same with each entry's key (valid during the call; the length of
    // the order's keys).
    Status walkKeys(Order order, const std::function<bool(RecPos, const std::uint8_t*)>& visit);

    // The search steps (Search.h): searchFirst positions the cursor `key` at
    // the first entry at or after the criterion, each searchNext moves it on
    // from `key`; each gives the matching article, position 0 at the first
    // entry that does not match or at the end. `key` holds the key of the
    // last entry reached, also when it did not match; the caller passes the
    // same criterion to every step and leaves `key` alone between them. A
    // handler error shows "Error %d." captioned SearchFirstArticleKeyword,
    // SearchNextArticleKeyword, SearchFirstArticleLocation or
    // SearchNextArticleLocation. Keywords: over the article keyword index;
    // locations: over the article location index.
    Found searchFirst(ArticleKeywordKey& key, std::string_view keyword);
    Found searchNext(ArticleKeywordKey& key, std::string_view keyword);
    Found searchFirst(ArticleLocationKey& key, const LocationCriterion& criterion);
    Found searchNext(ArticleLocationKey& key, const LocationCriterion& criterion);

    // Adds an article (AddArticleRecord). The value is its position when it
    // was added; 0 when it was refused: a duplicate ("Could not add
    // duplicate article '%s'"; Fault::Duplicate), a handler failure ("Error
    // adding Article, Error %d."), a failure of counting its location or a
    // keyword in ("Error adding location '%s', Error %d.", "Error adding
    // keyword '%s', Error %d."; the status is then that step's) or no memory.
    Result<RecPos> addArticle(const ArticleRecord& record);
    // Whether the status of an addArticle that gave 0 says it was a
    // duplicate: the catalogue holds an article of that name, location and
    // issue already.
    static bool IsDuplicate(const Status& added) { return added.is(Fault::Duplicate); }
    // Deletes an article (DeleteArticleRecord). The value is true when it was
    // deleted; false after the operation's own failure ("Error deleting
    // Article. Error %d."; -2 when one of its entries is missing from its
    // index), an inner step's (the read, the location or a keyword: "Error
    // deleting location %s, Error %d.", "Error deleting keyword %s, Error
    // %d.", with -1 for a record that is missing; the status says which) or
    // no memory, and the article then stays as it was.
    //
    // Each change is whole or not at all, whatever moment the program dies
    // or the machine loses its power: the article with its index entries,
    // its keyword and location counts and "NumRecs". A change that fails
    // part way is undone, and reported as failed (value 0 or false), also
    // when it was an inner step (counting the location or a keyword) that
    // failed. Inside a Transaction a change is undone alone.
    //
    // A change that would carry the file past the largest size a catalogue
    // can have (tabrixdb::kLargestFileBytes, 3.875 GiB) is undone and
    // refused with Fault::Full, told once it is undone: "The catalogue %s is
    // full: it holds %u articles ...". Inside a caller's Transaction it is
    // not told: the caller undoes its run and says so (the import, in its
    // report).
    Result<bool> deleteArticle(RecPos position);
    // A change whose own steps meet damage (an index entry that does not
    // match its record or is missing, an index walk that does not move on, a
    // count that does not agree with the records) is undone and refused with
    // a message saying that the catalogue is damaged and how to repair it;
    // the status then has the error that showed the damage. With an offer
    // set, the message asks instead whether to repair the catalogue now, and
    // on Yes the offer is called: before the change has returned, so it
    // must only arrange for the repair (close the catalogue, RepairInPlace,
    // open it again) once the operation is over.
    void setRepairOffer(std::function<void()> offer);
    const std::function<void()>& repairOffer() const { return repairOffer_; }
    // Changes the article at `old` into `record`: deletes the old one and
    // adds the changed one, as one change (see EditEnd). A changed article
    // that would duplicate another one is refused before anything is deleted
    // ("Could not add duplicate article '%s'"); when the delete or the add
    // fails, both are undone. Every failure is reported where it happens
    // (the status says which).
    Result<Edit> editArticle(RecPos old, const ArticleRecord& record);

    // Keeps a copy of the catalogue as it stands between changes, taken
    // while the file is locked, as backupPath() (replacing an older one),
    // with the catalogue's permissions; "Cannot keep a backup of %s as %s.
    // Error %d." on failure. Refused, as a change is, when the catalogue is
    // open for reading only.
    Status backUp();
    // Beside the catalogue file itself (a link that named it resolved):
    // NAME.DAT.bak.
    std::string backupPath() const;
    // The same when the copy there is older than `age` of `clock`'s
    // calendar time or missing; nothing for a catalogue that is open for
    // reading only.
    Status backUpWhenOlder(std::chrono::seconds age,
                           const platform::Clock& clock = platform::SystemClock());

    // Appends the articles matching the criteria to `results` (which should
    // be empty), each once; see SearchCriteria. The value is the number of
    // articles that match; `results` holds fewer only when memory runs out
    // before it holds them all (no box: the caller says so). A search step's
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

    // Tells `watcher` of every change from now on (ArticleWatcher), until
    // unwatch or the handle goes; the watcher must outlive its watching.
    void watch(ArticleWatcher* watcher);
    void unwatch(ArticleWatcher* watcher);
    // How many times watchers have been told of a change since the
    // catalogue was opened: 0 while its articles are as they were found.
    std::uint64_t changesTold() const { return told_; }

  private:
    friend struct internal::Watching;
    friend class Transaction;
    Catalogue(int slot, std::string path, bool readOnly);
    int file(Order order) const;

    int slot_;
    std::string path_;
    bool open_ = true;
    bool readOnly_ = false;
    std::array<std::uint8_t, kMaxKeyLength> key_{};  // the key of the last walk step
    std::unique_ptr<ArticleOrder> articles_;
    std::function<void()> repairOffer_;
    std::vector<ArticleWatcher*> watchers_;
    std::optional<FileIdentity> identityAtOpen_;
    // How many changes have been told; a transaction that is undone after
    // this grew tells changesUndone.
    std::uint64_t told_ = 0;
};

// A run of changes made whole or not at all (an import's group of about a
// second): what the catalogue's operations change between the begin and the
// commit reaches the disk together at the commit, or, after an abort or a
// crash, not at all. The operations inside join it instead of keeping each
// a savepoint of its own (which costs writing every node a change touches):
// one that fails dooms the whole run, whose commit then fails and undoes it,
// so the owner undoes it (abort) and does again what it wants kept. The
// transaction begins when the guard is made and is undone when the guard
// goes uncommitted.
class Transaction {
  public:
    // How it runs inside a transaction that runs already.
    enum class Nesting {
        // A run of changes: those inside join it (the class comment).
        Group,
        // One change (each of the catalogue's operations is one): inside
        // another transaction it is a savepoint, undone alone; inside a
        // group, a part of it, whose failure dooms the group.
        Change,
        // A group that makes a new (small) catalogue large, as an import
        // into one: the catalogue as it was is kept in the journal from the
        // beginning, so that what the group changes can go to the file
        // whenever it takes too much memory; a crash, a failure or an abort
        // leaves the catalogue as it was before. A larger catalogue gets a
        // plain group (bulk() says which).
        Bulk,
        // A group that must stay whole however large it grows (a keyword
        // step over the whole catalogue): its memory stays bounded, what
        // does not fit waiting in a scratch file beside the catalogue
        // (tabrixdb's kTransactionLarge).
        LargeGroup,
    };

    // `where` is a static text, the name of the operation that runs it. A
    // commit that fails shows the box of string `errorText` ("Error writing
    // the catalogue, Error %d." unless told) with the handler's error
    // number, captioned `where`.
    Transaction(Catalogue& catalogue, std::string_view where, Nesting nesting = Nesting::Group,
                resources::StringId errorText = resources::kGroupedWritesError);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Whether it is running (began, and not yet committed or undone).
    bool running() const { return running_; }
    // The status of its last beginning (a read-only or broken catalogue);
    // not reported: the owner says so.
    const Status& begun() const { return begun_; }
    // Begins a new run after a commit or an abort.
    Status begin();
    // Writes what it holds; when that fails it is undone, with the box of
    // `errorText` captioned `where` (but for a full catalogue, Fault::Full,
    // which its owner tells). With `again` a new run begins after a commit
    // that worked.
    Status commit(bool again = false);
    // Undoes everything since it began.
    void abort();
    // About the memory it holds until its commit (0 when not running).
    std::size_t bytes() const;
    // Whether it runs as a bulk run.
    bool bulk() const;

  private:
    Catalogue& catalogue_;
    std::string_view where_;
    Nesting nesting_;
    resources::StringId errorText_;
    bool running_ = false;
    Status begun_;
    std::uint64_t toldAtBegin_ = 0;
    // Tells the watchers when changes were told since it began.
    void undone();
};

// While one lives, `pump` is called every few milliseconds of work while a
// commit of any catalogue writes, so that a long commit does not hold a
// program's windows still. `pump` must not use the store: the commit is half
// way. One lives at a time.
class WhileCommitting {
  public:
    explicit WhileCommitting(std::function<void()> pump);
    ~WhileCommitting();
    WhileCommitting(const WhileCommitting&) = delete;
    WhileCommitting& operator=(const WhileCommitting&) = delete;

    // True while a pump runs: the program is inside a commit, and must not
    // use the store (nor close a catalogue) before the pump returns.
    static bool Writing();

  private:
    static void Call(void* self);
    std::function<void()> pump_;
};

}  // namespace store
