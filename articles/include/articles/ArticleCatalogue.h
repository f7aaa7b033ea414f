// The article window's access to its catalogue: the article data file and
// the article-name index. StoreArticleCatalogue goes to the store; tests use
// an in-memory one. Every call reports its own failures (the store's boxes);
// a 0 or false result only ends what the caller was doing.
#pragma once

#include <cstdint>
#include <functional>

#include "store/Records.h"

namespace articles {

class ArticleCatalogue {
  public:
    virtual ~ArticleCatalogue() = default;

    // The stored article count.
    virtual std::uint32_t count() = 0;
    // First and last article in name order; 0 when there is none.
    virtual std::uint32_t first() = 0;
    virtual std::uint32_t last() = 0;
    // Reads the article at position; false on failure (record unchanged).
    virtual bool read(std::uint32_t position, store::ArticleRecord* record) = 0;
    // The article after or before `record` (read from `position`) in name
    // order; 0 at either end.
    virtual std::uint32_t next(std::uint32_t position, const store::ArticleRecord& record) = 0;
    virtual std::uint32_t previous(std::uint32_t position, const store::ArticleRecord& record) = 0;
    // The article at about `percent` (0..100) of the name order; 0 if none.
    virtual std::uint32_t fraction(int percent) = 0;
    // Walks the name index from its first entry, calling visit with each
    // position until it returns false or the index ends. Reads no records.
    virtual void walk(const std::function<bool(std::uint32_t)>& visit) = 0;
    // Deletes the article; false on failure.
    virtual bool remove(std::uint32_t position) = 0;
};

// The catalogue whose first file number is nBaseFile, through the store.
class StoreArticleCatalogue : public ArticleCatalogue {
  public:
    explicit StoreArticleCatalogue(int nBaseFile) : base_(nBaseFile) {}

    std::uint32_t count() override;
    std::uint32_t first() override;
    std::uint32_t last() override;
    bool read(std::uint32_t position, store::ArticleRecord* record) override;
    std::uint32_t next(std::uint32_t position, const store::ArticleRecord& record) override;
    std::uint32_t previous(std::uint32_t position, const store::ArticleRecord& record) override;
    std::uint32_t fraction(int percent) override;
    void walk(const std::function<bool(std::uint32_t)>& visit) override;
    bool remove(std::uint32_t position) override;

  private:
    int base_;
};

}  // namespace articles
