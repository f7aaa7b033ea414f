// Adding the articles of another catalogue to a catalogue (a merge), so that
// catalogues kept apart (volunteers who index different magazines) become
// one.
//
// The other catalogue is only read: it is opened for reading only by the
// caller (or is one the caller has open already) and its articles are read
// in name order by a reader of the import's kind, so that the merge is the
// import loop with its groups of about a second, its copy of the catalogue
// first, its gauge and its Stop. An article the catalogue holds already (the
// same name, location and issue) is passed over and listed, never added
// twice; it does not end the merge.
#pragma once

#include <cstdint>
#include <string>

#include "exchange/ArticleFormat.h"
#include "exchange/ExchangeControl.h"
#include "exchange/Import.h"
#include "store/Catalogue.h"
#include "store/Status.h"

namespace exchange {

// Every article of an open catalogue in name order, one entry each (entry
// numbers count the articles from 1; the gauge counts articles of the
// catalogue's count). A read or a step that fails (the store has shown its
// box) ends the reading as a failed read (failed(), error() EIO, status()),
// and so does an index that ends before the catalogue's count: the other
// catalogue is damaged. The catalogue must stay open while the reader lives
// and must not change meanwhile.
class CatalogueReader : public ArticleReader {
  public:
    explicit CatalogueReader(store::Catalogue& other);

    ReadEntry next(store::ArticleRecord& record) override;
    std::uint64_t position() const override { return read_; }
    std::uint64_t size() const override { return count_ > read_ ? count_ : read_; }
    std::uint64_t read() const override { return read_; }
    bool failed() const override { return failed_; }
    int error() const override;

    // The store's failure that ended the reading; Ok when there was none
    // (also when the index ended before the count).
    const store::Status& status() const { return status_; }
    // True when the index ended before the catalogue's article count.
    bool foundFewer() const { return foundFewer_; }

  private:
    store::ArticleCursor cursor_;
    std::uint64_t count_ = 0;
    std::uint64_t read_ = 0;
    store::RecPos current_ = 0;
    store::ArticleRecord last_;  // the article at current_, for the next step
    bool started_ = false;
    bool ended_ = false;
    bool failed_ = false;
    bool foundFewer_ = false;
    store::Status status_;
};

// Whether two paths name one file (the same device and inode, whatever the
// names: a link, a second name); false when either cannot be looked at.
bool SameFile(const std::string& a, const std::string& b);

// Adds every article of `other` to `catalogue` as ImportArticles adds the
// entries of a reader, with duplicates always passed over (skipped and
// listed in the report). `other` is only read. A catalogue merged into
// itself (the same file) is refused before anything is done: the report
// then ends CannotOpen with the error EINVAL. When the other catalogue
// could not be read whole, the report ends ReadFailed (error EIO) and its
// status holds the store's failure, if there was one.
ImportReport MergeArticles(store::Catalogue& catalogue, store::Catalogue& other,
                           ExchangeControl& control);

}  // namespace exchange
