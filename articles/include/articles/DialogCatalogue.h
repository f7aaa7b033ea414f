// What the article editor and the search dialog do with their window's
// catalogue: read the article to edit, add a new one, change one, and find
// the articles matching search criteria. StoreDialogCatalogue goes to the
// store's catalogue handle; tests use in-memory ones. Every call reports its
// own failures (the store's boxes); callers decide from the values and
// statuses and show nothing more for a reported failure.
#pragma once

#include <cstdint>

#include "recordlists/RecordList.h"
#include "store/Catalogue.h"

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
};

class SearchCatalogue {
  public:
    virtual ~SearchCatalogue() = default;
    // Catalogue::findMatchingArticles: the number of matches; `results`
    // holds as many as the record lists have room for.
    virtual store::Result<std::uint32_t> search(const store::SearchCriteria& criteria,
                                                recordlists::RecordList& results) = 0;
};

// Both, over an open catalogue's handle.
class StoreDialogCatalogue final : public EditorCatalogue, public SearchCatalogue {
  public:
    explicit StoreDialogCatalogue(store::Catalogue& catalogue) : catalogue_(catalogue) {}

    store::Status read(store::RecPos position, store::ArticleRecord& record) override {
        return catalogue_.read(position, record);
    }
    store::Result<store::RecPos> add(const store::ArticleRecord& record) override {
        return catalogue_.addArticle(record);
    }
    store::Result<store::Edit> edit(store::RecPos old,
                                    const store::ArticleRecord& record) override {
        return catalogue_.editArticle(old, record);
    }
    store::Result<std::uint32_t> search(const store::SearchCriteria& criteria,
                                        recordlists::RecordList& results) override {
        return catalogue_.findMatchingArticles(criteria, results);
    }

  private:
    store::Catalogue& catalogue_;
};

}  // namespace articles
