// The articles of an open catalogue in the orders the article window offers
// (ArticleSort), kept in memory while the catalogue is open and kept up to
// date with every change made through store::Catalogue and store::History
// (SortedArticles watches the catalogue: adds, edits, deletes, undo, redo,
// imports and the keyword and location steps all reach it).
//
// The orders:
//   ByName   the article-name index: name, then location and issue (the
//            order the window has always shown)
//   ByIssue  magazine and issue: the location (letter case ignored), then
//            the issue by year, month, day, volume major and volume minor,
//            then the name
//   ByDate   year, month and day, then the name
//   ByPage   magazine and issue as ByIssue, then the page, then the name
// A month code orders as it is stored: the months 1 to 12, then Spring,
// Summer, Fall and Winter; no year, month or day (0) comes first. The name
// decides between equals, so every order is total and none depends on where
// an article happens to be stored.
//
// The table behind them is made on first use from one walk of the
// article-name index (its keys hold the location and the issue, so no
// article is read); ByPage reads every article once more for its page.
// Changes are noted as the catalogue tells them and applied at the next use,
// in one pass over the table; a transaction that is undone, a very large run
// of changes (an import) or a table that no longer fits the catalogue's
// count make it again from the catalogue.
//
// Memory: about 20 bytes an article for the table, and 8 more for each order
// asked for (its sequence and the place of each article in it).
//
// No Qt, no boxes of its own: reading the catalogue shows the store's boxes
// where it fails, and the status says so.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "store/ArticleSort.h"
#include "store/Catalogue.h"

namespace store {

// What the last making of the table cost.
struct SortCost {
    std::size_t articles = 0;
    double seconds = 0;
    bool pagesRead = false;
};

class SortedArticles final : public ArticleSorter, public ArticleWatcher {
  public:
    // Watches `catalogue`, which must outlive it.
    explicit SortedArticles(Catalogue& catalogue);
    ~SortedArticles() override;
    SortedArticles(const SortedArticles&) = delete;
    SortedArticles& operator=(const SortedArticles&) = delete;

    // Makes the table and the order (or brings them up to date with the
    // changes since); the status of reading the catalogue. Tries again after
    // a failure.
    Status prepare(ArticleSort sort) override;

    Result<const ArticleSequence*> everything(ArticleSort sort) override;
    // While the table is not made, a few articles (setDirectLimit) are put
    // in name order from their records without making it; a
    // position that cannot be read then fails the whole (the store has said
    // why).
    Result<std::vector<RecPos>> arrange(ArticleSort sort,
                                        std::span<const RecPos> positions) override;

    // Whether the table is made and up to date; how many times it was made;
    // what the last making cost; the bytes the table and the orders take.
    bool ready() const { return ready_ && pendingRemoved_.empty() && pendingAdded_.empty(); }
    std::size_t builds() const { return builds_; }
    const SortCost& lastBuild() const { return lastBuild_; }
    std::size_t memory() const;
    // Changes beyond this many (at least; more in a larger catalogue) make
    // the table again instead of being applied one by one.
    void setApplyLimit(std::size_t changes) { applyLimit_ = changes; }
    // Up to this many articles (2048 unless set) are put in name order from
    // their records while the table is not made.
    void setDirectLimit(std::size_t articles) { directLimit_ = articles; }

    // ArticleWatcher: the catalogue's changes.
    void articleAdded(RecPos position, const ArticleRecord& article) override;
    void articleRemoved(RecPos position) override;
    void changesUndone() override;

  private:
    // One article as the orders compare it. `nameRank` is its place in the
    // article-name index, from 0. An entry whose position is 0 is free.
    struct Entry {
        RecPos position;
        std::uint32_t nameRank;
        std::uint32_t location;  // into locations_
        std::uint16_t page;      // the page + 32768, so that it orders unsigned
        std::uint8_t year, month, day, volumeMajor, volumeMinor;
    };
    // An order's key: compared as (hi, lo).
    struct Key {
        std::uint64_t hi = 0, lo = 0;
        auto operator<=>(const Key&) const = default;
    };
    // An article the catalogue told of that is not in the table yet: its
    // name key holds its name, location and issue.
    struct Added {
        ArticleNameKey nameKey;
        std::int16_t page;
    };
    struct Place {
        RecPos position;
        std::uint32_t entry;
    };
    class Sequence final : public ArticleSequence {
      public:
        Sequence(const SortedArticles& owner, ArticleSort sort) : owner_(owner), sort_(sort) {}
        std::uint32_t size() const override;
        RecPos at(std::uint32_t index) const override;
        std::uint32_t ordinalOf(RecPos position) const override;

      private:
        const SortedArticles& owner_;
        ArticleSort sort_;
    };
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    // The table made and up to date, with the pages when `pages`.
    Status table(bool pages);
    // arrange by name from the articles' records.
    Result<std::vector<RecPos>> arrangeByName(std::span<const RecPos> positions);
    // prepare without trying again after a failure.
    Status make(ArticleSort sort);
    Status build();
    Status readPages();
    Status apply();
    void drop();
    // Whether a change told now is to be noted (a table too far behind is
    // dropped instead).
    bool noting();
    void makeOrder(ArticleSort sort);
    void placeOrder(ArticleSort sort);
    Key keyOf(ArticleSort sort, const Entry& entry) const;
    // The entry of an article; kNone when the table does not hold it.
    std::uint32_t entryOf(RecPos position) const;
    std::uint32_t locationOf(const std::uint8_t* keyText);
    void rankLocations();
    Entry entryFrom(RecPos position, const std::uint8_t* nameKey, std::uint32_t nameRank);

    Catalogue& catalogue_;
    // The failure of the last making, given again without reading until
    // prepare or a change.
    std::optional<Status> failed_;
    bool ready_ = false;
    bool pagesKnown_ = false;
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> freeEntries_;
    std::size_t live_ = 0;
    std::vector<Place> byPosition_;  // every entry in use, by position
    // The location texts (the upper-cased key text, padding included) in the
    // order first met, and the place of each among them in key order.
    std::vector<std::string> locations_;
    std::unordered_map<std::string, std::uint32_t> locationIds_;
    std::vector<std::uint32_t> locationRank_;
    // Per order: made or not, the entries in order, and for each entry its
    // place in the order (kNone for a free one).
    std::array<bool, kArticleSorts> made_{};
    std::array<std::vector<std::uint32_t>, kArticleSorts> orders_;
    std::array<std::vector<std::uint32_t>, kArticleSorts> places_;
    std::array<std::optional<Sequence>, kArticleSorts> sequences_;
    std::unordered_set<RecPos> pendingRemoved_;
    std::unordered_map<RecPos, Added> pendingAdded_;
    std::size_t applyLimit_ = 20000;
    std::size_t directLimit_ = 2048;
    std::size_t builds_ = 0;
    SortCost lastBuild_;
};

}  // namespace store
