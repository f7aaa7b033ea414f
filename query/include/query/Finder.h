// Finding the articles of one open catalogue by any word: the filter box and
// the query language, over a word index (WordIndex.h) of the catalogue.
//
// The index lives in memory. It is made on first use (prepare, or the first
// find) by reading every article in name order, and is kept up to date as
// the catalogue's changes add and take away articles: the Finder watches the
// catalogue (store::ArticleWatcher), so every add, edit, delete, undo and
// redo made through store::Catalogue and store::History reaches it. It is
// made again from the catalogue, never trusted, when a transaction that
// held changes was undone, when its article count differs from the
// catalogue's, or when the name order of the catalogue does not fit it.
//
// For a large catalogue (keepFrom() articles or more) the index is also
// kept in a file, so that the next opening need not read every article
// before the first find: when the catalogue closes, the index is written to
// the user's cache folder ($XDG_CACHE_HOME/tabrix, by default
// ~/.cache/tabrix), marked with the catalogue's full path and the identity
// of its file as closed (store::FileIdentity: device, inode, size,
// modification and change times). At the next first use it is read instead
// of the catalogue only when the catalogue has not been changed since it
// was opened and its file was found at opening exactly as that mark says;
// anything else (another program wrote the file, it was copied back, the
// index file is damaged or of another catalogue) makes it again from the
// catalogue. The index file is derived data: deleting it costs one reading
// of the catalogue.
//
// A GUI owns one Finder per open catalogue, beside the catalogue's handle,
// which must outlive it, and closes the catalogue (store::Catalogue::close,
// or its destruction) while the Finder still lives, so that the index is
// kept; the tool makes one for a command. No Qt, no boxes of its own:
// reading the catalogue shows the store's boxes where it fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "query/Query.h"
#include "query/WordIndex.h"
#include "store/Catalogue.h"

namespace query {

// The articles a find gives: their positions in the catalogue's name order
// (the article window's order), which the GUI may order otherwise.
class Matches {
  public:
    Matches() = default;
    explicit Matches(std::vector<store::RecPos> inNameOrder)
        : inNameOrder_(std::move(inNameOrder)) {}

    const std::vector<store::RecPos>& inNameOrder() const { return inNameOrder_; }
    std::size_t size() const { return inNameOrder_.size(); }
    bool empty() const { return inNameOrder_.empty(); }
    // Whether an article is among them (logarithmic, after one sort on the
    // first call).
    bool contains(store::RecPos position) const;
    // The positions ascending, as a set to intersect with (a result of the
    // search dialog that the filter narrows).
    const std::vector<store::RecPos>& sorted() const;

  private:
    std::vector<store::RecPos> inNameOrder_;
    mutable std::vector<store::RecPos> sorted_;
    mutable bool sortedMade_ = false;
};

// What the last making of the index cost.
struct BuildCost {
    std::size_t articles = 0;
    double seconds = 0;
    // Of which: until every article was read in name order (their words are
    // found meanwhile on a second thread).
    double readingSeconds = 0;
    bool fromFile = false;  // read from the index file instead
};

class Finder final : public store::ArticleWatcher {
  public:
    explicit Finder(store::Catalogue& catalogue);
    ~Finder() override;
    Finder(const Finder&) = delete;
    Finder& operator=(const Finder&) = delete;

    // Makes the index when it is not made, or made again when it may not
    // match the catalogue. A failure to read the catalogue (reported by the
    // store) leaves no index; the next call tries again.
    store::Status prepare();

    // The articles the query finds, in name order. The status is that of
    // prepare (the matches are then empty).
    store::Result<Matches> find(const Query& query);
    // Articles given by position (a result of the search dialog) in name
    // order; those the catalogue does not hold are left out.
    store::Result<Matches> inNameOrder(const std::vector<store::RecPos>& positions);
    // The filter box's words (Query::Filter): each keystroke's answer.
    store::Result<Matches> filter(std::string_view typed) { return find(Query::Filter(typed)); }

    // Whether the index is made and trusted; what it takes in memory; what
    // its last making cost.
    bool ready() const { return ready_; }
    IndexMemory memory() const { return index_.memory(); }
    const BuildCost& lastBuild() const { return lastBuild_; }
    // How many times the index has been made (or read from its file).
    std::size_t builds() const { return builds_; }

    // Catalogues of this many articles or more keep their index in a file
    // (20,000 unless set; reading a smaller one takes a tenth of a second).
    std::size_t keepFrom() const { return keepFrom_; }
    void setKeepFrom(std::size_t articles) { keepFrom_ = articles; }
    // The index file of the catalogue.
    const std::string& indexFile() const { return indexFile_; }
    const WordIndex& index() const { return index_; }

    // store::ArticleWatcher: the catalogue's changes.
    void articleAdded(store::RecPos position, const store::ArticleRecord& article) override;
    void articleRemoved(store::RecPos position) override;
    void changesUndone() override;
    void catalogueClosing() override;
    void catalogueClosed() override;

  private:
    store::Status build();
    // Reads the index file when it may be trusted; false when it is not read.
    bool readKept();
    // The mark of an index made from the catalogue's file of that identity.
    std::string markOf(const store::FileIdentity& identity) const;
    // Whether the index still fits the catalogue (its stored count moved as
    // the index's did), the name order settled.
    bool fits();

    store::Catalogue& catalogue_;
    WordIndex index_;
    bool ready_ = false;
    long long countOffset_ = 0;  // the stored count less the index's, at the build
    BuildCost lastBuild_;
    std::size_t builds_ = 0;
    std::size_t keepFrom_ = 20000;
    std::string fullPath_;
    std::string indexFile_;
    // Whether the index is as read from its file, unchanged since; and
    // whether it is to be kept when the catalogue closes.
    bool asKept_ = false;
    bool keep_ = false;
};

}  // namespace query
