// The article window's access to its catalogue: the articles in name order
// (store::ArticleOrder, which the display-sequence cursor walks), the place
// of an article in that order, the window's other orders
// (store::ArticleSorter), and the deletion of an article. StoreArticleCatalogue goes to the
// store's catalogue handle; tests use an in-memory one. Every call reports its own failures (the
// store's boxes); a 0 or false result only ends what the caller was doing.
#pragma once

#include "store/ArticleCursor.h"
#include "store/ArticleSort.h"
#include "store/Catalogue.h"
#include "store/History.h"

namespace articles {

class ArticleCatalogue : public store::ArticleOrder {
  public:
    // Deletes the article; false on failure.
    virtual bool remove(store::RecPos position) = 0;
    // The 1-based place of the article at `position` (its record is `record`,
    // whose key decides) in name order; 0 when it cannot be had. With
    // atPercent it places the thumb where the view really is.
    virtual std::uint32_t ordinal(store::RecPos position, const store::ArticleRecord& record) = 0;
    // What puts the articles in the window's orders; null when the
    // catalogue offers name order only.
    virtual store::ArticleSorter* sorter() { return nullptr; }
};

// The articles of an open catalogue, through the store's handle. With the
// catalogue's undo history, deletions go through it: the articles that one
// object deletes (one Delete command) are one step. With the catalogue's kept
// orders (store::SortedArticles), the window offers them.
class StoreArticleCatalogue : public ArticleCatalogue {
  public:
    explicit StoreArticleCatalogue(store::Catalogue& catalogue, store::History* history = nullptr,
                                   store::ArticleSorter* sorter = nullptr)
        : catalogue_(catalogue), order_(catalogue.articles()), history_(history), sorter_(sorter) {}

    store::Result<std::uint32_t> count() override { return order_.count(); }
    store::Found first() override { return order_.first(); }
    store::Found last() override { return order_.last(); }
    store::Status read(store::RecPos position, store::ArticleRecord& record) override {
        return order_.read(position, record);
    }
    store::Found next(store::RecPos position, const store::ArticleRecord& record) override {
        return order_.next(position, record);
    }
    store::Found previous(store::RecPos position, const store::ArticleRecord& record) override {
        return order_.previous(position, record);
    }
    // The article with ordinal round((N - 1) * percent / 100), counted from
    // 0 (the handler's fraction is exact).
    store::Found atPercent(int percent) override { return order_.atPercent(percent); }
    store::Status walk(const std::function<bool(store::RecPos)>& visit) override {
        return order_.walk(visit);
    }
    bool remove(store::RecPos position) override;
    std::uint32_t ordinal(store::RecPos position, const store::ArticleRecord& record) override;
    store::ArticleSorter* sorter() override { return sorter_; }

  private:
    store::Catalogue& catalogue_;
    store::ArticleOrder& order_;
    store::History* history_;
    store::ArticleSorter* sorter_;
    bool joinNext_ = false;  // a deletion made: the next joins its step
};

}  // namespace articles
