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
// A GUI owns one Finder per open catalogue, beside the catalogue's handle,
// which must outlive it; the tool makes one for a command. No Qt, no boxes
// of its own: reading the catalogue shows the store's boxes where it fails.
#pragma once

#include <cstddef>
#include <cstdint>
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
    double readingSeconds = 0;  // of which walking the name order and reading articles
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
    // How many times the index has been made.
    std::size_t builds() const { return builds_; }
    const WordIndex& index() const { return index_; }

    // store::ArticleWatcher: the catalogue's changes.
    void articleAdded(store::RecPos position, const store::ArticleRecord& article) override;
    void articleRemoved(store::RecPos position) override;
    void changesUndone() override;

  private:
    store::Status build();
    // Whether the index still fits the catalogue (its stored count moved as
    // the index's did), the name order settled.
    bool fits();

    store::Catalogue& catalogue_;
    WordIndex index_;
    bool ready_ = false;
    long long countOffset_ = 0;  // the stored count less the index's, at the build
    BuildCost lastBuild_;
    std::size_t builds_ = 0;
};

}  // namespace query
