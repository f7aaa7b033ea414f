// The display sequence of articles, as the article window shows it, the
// export writes it and the printer prints it: the articles of a record list
// in list order (a selection, a search result), or every article of the
// catalogue in name order.
#pragma once

#include <cstdint>
#include <functional>

#include "recordlists/RecordList.h"
#include "store/Records.h"
#include "store/Status.h"

namespace store {

// The articles of a catalogue in name order. Catalogue::articles() gives the
// one over the catalogue files; tests implement it in memory. Each call
// reports its own failures (the store's boxes) and says so in its status.
class ArticleOrder {
  public:
    virtual ~ArticleOrder() = default;

    // The stored article count ("NumRecs"); 0 when it cannot be read.
    virtual Result<std::uint32_t> count() = 0;
    // The first and last article; position 0 when there is none.
    virtual Found first() = 0;
    virtual Found last() = 0;
    // Reads the article at `position`; `record` is unchanged on failure.
    virtual Status read(RecPos position, ArticleRecord& record) = 0;
    // The article after or before `record` (read from `position`); position 0
    // at either end. Depends on nothing but the record's key, so other code
    // may use the catalogue in between.
    virtual Found next(RecPos position, const ArticleRecord& record) = 0;
    virtual Found previous(RecPos position, const ArticleRecord& record) = 0;
    // The article at about `percent` (0 to 100) of the order. Reports
    // nothing; outside 0 to 100 the position is 0.
    virtual Found atPercent(int percent) = 0;
    // Calls `visit` with each position from the first on, until it returns
    // false or the order ends. Reads no records.
    virtual Status walk(const std::function<bool(RecPos)>& visit) = 0;
};

// A display sequence held in memory: articles in an order, with the place of
// each (SortedArticles keeps the catalogue's). Valid until the next call of
// its owner that may change it.
class ArticleSequence {
  public:
    virtual ~ArticleSequence() = default;
    virtual std::uint32_t size() const = 0;
    // The article at `index` (from 0); 0 beyond the end.
    virtual RecPos at(std::uint32_t index) const = 0;
    // The 1-based place of an article; 0 when the sequence does not hold it.
    virtual std::uint32_t ordinalOf(RecPos position) const = 0;
};

// A cursor over one display sequence: stateless, so any number of places may
// step through the same sequence from positions of their own. The order and
// the list or sequence must outlive the cursor.
class ArticleCursor {
  public:
    // `list` null: every article of `order` in name order. Otherwise the
    // articles of the list in list order (an empty list is an empty sequence).
    explicit ArticleCursor(ArticleOrder& order, const recordlists::RecordList* list = nullptr)
        : order_(order), list_(list) {}
    // The articles of a sequence in memory, in its order (read through
    // `order`).
    ArticleCursor(ArticleOrder& order, const ArticleSequence& sequence)
        : order_(order), list_(nullptr), sequence_(&sequence) {}

    bool inListOrder() const { return list_ != nullptr; }
    // The sequence in memory, or null.
    const ArticleSequence* sequence() const { return sequence_; }
    ArticleOrder& order() const { return order_; }

    // The number of articles: the list's size, or the stored article count.
    Result<std::uint32_t> size() const;
    Found first() const;
    Found last() const;
    // The neighbour of `current`; position 0 at either end, and in list order
    // when `current` is not in the list. In name order `record` must hold the
    // article read from `current`; in list order it is not used.
    Found next(RecPos current, const ArticleRecord& record) const;
    Found previous(RecPos current, const ArticleRecord& record) const;
    // The same, reading `current` into `buffer` first when the name order
    // needs its record (a failed read ends the step with its status).
    Found stepForward(RecPos current, ArticleRecord& buffer) const;
    Found stepBack(RecPos current, ArticleRecord& buffer) const;
    // The article at about `percent` (0 to 100): in name order the order's
    // own; in list order the element at ordinal percent * size / 100 (the
    // first for 0); in a sequence the one at round((size - 1) * percent /
    // 100), as the name order counts. Outside 0 to 100 the position is 0
    // (nothing shown).
    Found atPercent(int percent) const;
    // Reads an article of the sequence.
    Status read(RecPos position, ArticleRecord& record) const {
        return order_.read(position, record);
    }

  private:
    ArticleOrder& order_;
    const recordlists::RecordList* list_;
    const ArticleSequence* sequence_ = nullptr;
};

}  // namespace store
