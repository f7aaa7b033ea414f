// What the article editor and the search dialog do with their window's
// catalogue: read the article to edit, add a new one, change one, and find
// the articles matching search criteria. StoreDialogCatalogue goes to the
// store's catalogue handle; tests use in-memory ones. Every call reports its
// own failures (the store's boxes); callers decide from the values and
// statuses and show nothing more for a reported failure.
#pragma once

#include <cstdint>
#include <vector>

#include "recordlists/RecordList.h"
#include "store/ArticleSort.h"
#include "store/Catalogue.h"
#include "store/History.h"
#include "store/Similar.h"

namespace articles {

class EditorCatalogue {
  public:
    virtual ~EditorCatalogue() = default;
    virtual store::Status read(store::RecPos position, store::ArticleRecord& record) = 0;
    // Catalogue::addArticle: the new article's position, 0 when refused.
    virtual store::Result<store::RecPos> add(const store::ArticleRecord& record) = 0;
    // Catalogue::editArticle: what became of the article and where it is.
    virtual store::Result<store::Edit> edit(store::RecPos old,
                                            const store::ArticleRecord& record) = 0;
    // The articles similar to `record` (store/Similar.h), the one at `self`
    // left out; none unless a catalogue looks.
    virtual std::vector<store::SimilarArticle> similar(const store::ArticleRecord& record,
                                                       store::RecPos self) {
        (void)record;
        (void)self;
        return {};
    }
};

class SearchCatalogue {
  public:
    virtual ~SearchCatalogue() = default;
    // Catalogue::findMatchingArticles: the number of matches; `results`
    // holds as many as the record lists have room for.
    virtual store::Result<std::uint32_t> search(const store::SearchCriteria& criteria,
                                                recordlists::RecordList& results) = 0;
    // What puts the result in the window's order; null: as found.
    virtual store::ArticleSorter* sorter() { return nullptr; }
};

// Both, over an open catalogue's handle. With the catalogue's undo history,
// adds and changes are steps of it.
class StoreDialogCatalogue final : public EditorCatalogue, public SearchCatalogue {
  public:
    explicit StoreDialogCatalogue(store::Catalogue& catalogue, store::History* history = nullptr,
                                  store::ArticleSorter* sorter = nullptr)
        : catalogue_(catalogue), history_(history), sorter_(sorter) {}

    store::Status read(store::RecPos position, store::ArticleRecord& record) override {
        return catalogue_.read(position, record);
    }
    store::Result<store::RecPos> add(const store::ArticleRecord& record) override {
        return history_ ? history_->addArticle(record) : catalogue_.addArticle(record);
    }
    store::Result<store::Edit> edit(store::RecPos old,
                                    const store::ArticleRecord& record) override {
        return history_ ? history_->changeArticle(old, record)
                        : catalogue_.editArticle(old, record);
    }
    std::vector<store::SimilarArticle> similar(const store::ArticleRecord& record,
                                               store::RecPos self) override {
        return store::FindSimilarArticles(catalogue_, record, self).value;
    }
    store::Result<std::uint32_t> search(const store::SearchCriteria& criteria,
                                        recordlists::RecordList& results) override {
        return catalogue_.findMatchingArticles(criteria, results);
    }
    store::ArticleSorter* sorter() override { return sorter_; }

  private:
    store::Catalogue& catalogue_;
    store::History* history_;
    store::ArticleSorter* sorter_;
};

}  // namespace articles
