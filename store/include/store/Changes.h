// Changes of a catalogue made of whole articles, which can be made, undone
// and made again exactly: renaming, merging and deleting keywords, renaming
// locations, and adding, changing and deleting articles.
//
// A ChangeSet lists the articles a change takes away (their stored form
// before) and those it puts in (their stored form after); a changed article
// is one of each. Made forwards, each old article is deleted and its new one
// added, in the order given; undone, each new one is deleted and its old one
// added again, in the reverse order. The store keeps every count, index entry
// and "NumRecs" with each article it adds or deletes, so the keyword and
// location records follow the articles. What the articles do not carry is
// the spelling a keyword or location record keeps (the one it was first added
// with): the set reads the spellings of every record its articles touch when
// it is first made, before and after, and puts them back when it is undone
// or made again.
//
// Memory: a set keeps its articles' stored forms and the spellings in a
// spool that goes to an unnamed temporary file past 1 MiB, and where each
// article's forms are in another, so that a change of a hundred thousand
// articles, and each step of the undo history that keeps one, take a few
// hundred KiB of memory.
//
// Failures (ApplyChanges):
//  1. Before anything is written, every old article must stand in the
//     catalogue as the set expects it, and no new article may take the name,
//     location and issue of an article that stays. Otherwise nothing is
//     changed: ChangeEnd::Refused, and the user is told why.
//  2. The steps run in one transaction, so the change reaches the disk
//     whole or not at all, whatever moment the program dies. A step that
//     fails has been reported by the store where it failed; the transaction
//     is undone at once, and the user is told that the change was undone
//     (ChangeEnd::RolledBack) or, when the handler has lost track of the
//     file (a write that failed while the commit wrote, or while the undo
//     read the file back), that the catalogue may stand between the two
//     states until its journal puts it back at the next open
//     (ChangeEnd::Broken). A read-only catalogue refuses every change.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/Records.h"
#include "store/Status.h"

namespace store {

class Catalogue;
namespace internal {
class Spool;
}

// The spelling a keyword or location record keeps. The issue fields are those
// of a location (0 for a keyword).
struct RecordSpelling {
    bool location = false;
    std::string name;
    std::uint8_t month = 0, day = 0, year = 0, volumeMajor = 0, volumeMinor = 0;

    bool operator==(const RecordSpelling&) const = default;
};

RecordSpelling KeywordSpelling(std::string_view name);
RecordSpelling LocationSpelling(const LocationRecord& location);
// The location record of an article (its location and issue), count 0.
LocationRecord LocationOf(const ArticleRecord& article);

class ChangeSet {
  public:
    ChangeSet();
    ~ChangeSet();
    ChangeSet(ChangeSet&&) noexcept;
    ChangeSet& operator=(ChangeSet&&) noexcept;

    // One article before and after; an empty form: none (an add or a delete).
    struct Article {
        std::vector<std::uint8_t> before;
        std::vector<std::uint8_t> after;
    };

    // `before` is replaced by `after` (the same article or another name,
    // location and issue).
    void replace(const ArticleRecord& before, const ArticleRecord& after);
    void add(const ArticleRecord& article);
    void remove(const ArticleRecord& article);
    // Once its articles are changed, the record is to be spelled so (a
    // rename that changes only letter case or trailing blanks).
    void respell(const RecordSpelling& spelling);
    // The later change is made after this one; both become one.
    void append(ChangeSet&& later);

    bool empty() const { return count_ == 0 && respell_.empty(); }
    // The number of articles and the forms of one of them.
    std::size_t size() const { return count_; }
    Article article(std::size_t i) const;
    // Whether the change has been made once (its spellings are known).
    bool made() const { return made_; }

    // The spellings of records in the order of their name keys, each as
    // stored or, when there is no such record, one with its key.
    class Spellings {
      public:
        Spellings();
        ~Spellings();
        Spellings(Spellings&&) noexcept;
        Spellings& operator=(Spellings&&) noexcept;
        // Appends; keys must come in ascending order.
        void add(const RecordSpelling& spelling, bool present);
        std::size_t size() const { return count_; }
        // Reads the entry at `at` (0 for the first); returns where the next
        // one is, or 0 past the last.
        std::uint64_t read(std::uint64_t at, RecordSpelling* spelling, bool* present) const;

      private:
        std::unique_ptr<internal::Spool> bytes_;
        std::size_t count_ = 0;
    };

  private:
    friend struct ChangeApplier;
    // Where an article's forms lie in forms_: `before` bytes, then `after`
    // (12 bytes in entries_ for each article).
    struct Entry {
        std::uint64_t offset = 0;
        std::uint16_t before = 0;
        std::uint16_t after = 0;
    };
    static constexpr std::size_t kEntryBytes = 12;
    void put(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after);
    Entry entry(std::size_t i) const;
    std::vector<std::uint8_t> form(std::size_t i, bool after) const;

    std::size_t count_ = 0;
    std::unique_ptr<internal::Spool> entries_;
    std::unique_ptr<internal::Spool> forms_;
    std::vector<RecordSpelling> respell_;
    // The spelling of each record the articles touch, before and after the
    // change.
    Spellings spellingBefore_;
    Spellings spellingAfter_;
    bool made_ = false;
};

enum class Direction { Forward, Backward };

enum class ChangeEnd {
    Done,        // made (or undone)
    Refused,     // nothing was written (see 1 above); told
    RolledBack,  // a step failed and the change was undone; the catalogue is as before; told
    Broken,      // a step failed and the catalogue may stand between the two states; told
};

struct ChangeOutcome {
    ChangeEnd end = ChangeEnd::Done;
    // The first failure (reported where it happened), ok when Done.
    Status status;
    // When Done: for each article of the set, in its order, the position of
    // the article the change put in (its `after` made forwards, its `before`
    // undone), 0 where it puts none. Empty otherwise.
    std::vector<RecPos> positions;
    // When Done: for each article of the set, the position the article the
    // change took away had (its `before` made forwards, its `after` undone),
    // 0 where it takes none. Every other article keeps its position, so a
    // window that holds positions follows the change with the two lists.
    std::vector<RecPos> removed;
    bool done() const { return end == ChangeEnd::Done; }
};

// The article steps a change is made of: the catalogue's own by default
// (Catalogue::addArticle and deleteArticle). Tests put failures in between.
class ChangeSteps {
  public:
    virtual ~ChangeSteps() = default;
    // `stored` is the record's stored form (EncodeArticleRecord), as the
    // change set keeps it.
    virtual Result<RecPos> add(Catalogue& catalogue, const ArticleRecord& record,
                               const std::vector<std::uint8_t>& stored);
    virtual Result<bool> remove(Catalogue& catalogue, RecPos position);
};

// Makes the change (Forward) or undoes a change that was made (Backward).
// The spellings are read when the change is first made.
ChangeOutcome ApplyChanges(Catalogue& catalogue, ChangeSet& change, Direction direction,
                           ChangeSteps* steps = nullptr);

// Gives a keyword or location record the spelling (same name key: letter
// case and trailing blanks only). Nothing happens when it is spelled so
// already. Fails, with "Error changing the spelling of keyword '%s', Error
// %d." (or location), when there is no such record (-1) or the handler fails.
Status Respell(Catalogue& catalogue, const RecordSpelling& spelling);
// The record's spelling as stored; nullopt when there is none (or it could
// not be read: status).
Result<std::optional<RecordSpelling>> StoredSpelling(Catalogue& catalogue,
                                                     const RecordSpelling& key);

}  // namespace store
