// Many articles added as one piece of work inside a running Transaction (an
// import's group): each is checked when it is queued, and the queued
// articles are written together by flush. Written together, their records
// go to the file in the order they were queued, their index entries go in
// in key order, and each keyword and location is counted once per flush
// however many of the articles use it. The steps differ from adding the
// articles one by one with Catalogue::addArticle; the catalogue they leave
// holds the same records, entries and counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "store/Catalogue.h"
#include "store/Records.h"
#include "store/Status.h"

namespace store {

class ArticleBatch {
  public:
    explicit ArticleBatch(Catalogue& catalogue) : catalogue_(catalogue) {}
    ArticleBatch(const ArticleBatch&) = delete;
    ArticleBatch& operator=(const ArticleBatch&) = delete;

    // Queues an article. false when it is refused, with nothing written: an
    // article of that name, location and issue (compared in upper case) is
    // in the catalogue or queued already ("Could not add duplicate article
    // '%s'"; Catalogue::IsDuplicate then holds for the status), or no
    // memory (its box).
    Result<bool> add(const ArticleRecord& record);
    // Whether an article of that name, location and issue is in the
    // catalogue or queued (no box).
    bool holds(const ArticleRecord& record);

    // Writes the queued articles into the catalogue's running transaction
    // and empties the queue. On failure (reported by the step that failed:
    // "Error adding Article, Error %d.", or the keyword's or location's box)
    // part of them may be written: the transaction is doomed and must be
    // undone.
    Status flush();
    // Drops the queued articles without writing them.
    void clear();

    // The articles queued, and about how much memory they take.
    std::size_t size() const { return starts_.size(); }
    std::size_t bytes() const { return bytes_; }

  private:
    // A keyword or location counted in by the queued articles.
    struct Count {
        std::string text;  // as the first article that names it spells it
        std::uint8_t month = 0, day = 0, year = 0, volumeMajor = 0, volumeMinor = 0;
        std::int32_t delta = 0;
    };
    using Key = std::string;  // key bytes

    bool queued(const ArticleNameKey& key) const;
    Status writeRecords(std::vector<RecPos>* positions);
    Status writeArticleEntries(const std::vector<RecPos>& positions);
    Status writeCounts(bool keywords);

    Catalogue& catalogue_;
    // The stored records back to back, with where each begins; the name and
    // location keys of each (position bytes left 0); the keyword keys of
    // each (the text parts, 64 bytes each) back to back.
    std::vector<std::uint8_t> records_;
    std::vector<std::size_t> starts_;
    std::vector<std::uint8_t> nameKeys_, locationKeys_, keywordKeys_;
    std::vector<std::size_t> keywordStarts_;  // in keywordKeys_, per article
    std::unordered_set<Key> names_;
    // Keywords and locations by name key, and the keys in the order they
    // were first met: the new ones are stored in that order.
    std::vector<Key> locationOrder_, keywordOrder_;
    std::unordered_map<Key, Count> locations_, keywords_;
    std::size_t bytes_ = 0;
};

}  // namespace store
