// Many articles added as one piece of work inside a running Transaction (an
// import's group): each is checked when it is queued, and the queued
// articles are written together by flush. Written together, their records
// go to the file in the order they were queued, their index entries go in
// in key order, and each keyword and location is counted once per flush
// however many of the articles use it. The steps differ from adding the
// articles one by one with Catalogue::addArticle; the catalogue they leave
// holds the same records, entries and counts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
    // A batch of a catalogue that holds no articles when the batch is made
    // knows every article the catalogue comes to hold (it queued them all),
    // and so looks an article up in the catalogue only when it may be one
    // of them. Nothing else may add articles while such a batch lives.
    explicit ArticleBatch(Catalogue& catalogue);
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

    // Writes the queued articles into the catalogue's running transaction,
    // tells the catalogue's watchers of them (ArticleWatcher) and empties
    // the queue. On failure (reported by the step that failed:
    // "Error adding Article, Error %d.", or the keyword's or location's box)
    // part of them may be written: the transaction is doomed and must be
    // undone.
    Status flush();
    // Drops the queued articles without writing them.
    void clear();

    // The articles queued, and about how much memory they take.
    std::size_t size() const { return recordStarts_.size(); }
    std::size_t bytes() const;

  private:
    // A keyword or location counted in by the queued articles.
    struct Count {
        std::string key;   // KeywordNameKey or LocationNameKey
        std::string text;  // as the first article that names it spells it
        // A location's ArticleLocationKey, its position bytes 0.
        std::array<std::uint8_t, kArticleLocationKeyLength> articleKey{};
        std::uint8_t month = 0, day = 0, year = 0, volumeMajor = 0, volumeMinor = 0;
        std::int32_t delta = 0;
    };
    // The set of queued name keys, by index into nameKeys_, looked up by
    // a key and its hash.
    struct NameProbe {
        const std::uint8_t* key;
        std::uint64_t hash;
    };
    struct NameHash {
        using is_transparent = void;
        const ArticleBatch* batch;
        std::size_t operator()(std::uint32_t i) const { return batch->nameHashes_[i]; }
        std::size_t operator()(const NameProbe& p) const { return p.hash; }
    };
    struct NameEqual {
        using is_transparent = void;
        const ArticleBatch* batch;
        const std::uint8_t* Key(std::uint32_t i) const {
            return batch->nameKeys_.data() + std::size_t{i} * kArticleNameKeyLength;
        }
        static const std::uint8_t* Key(const NameProbe& p) { return p.key; }
        template <typename A, typename B>
        bool operator()(const A& a, const B& b) const {
            return std::memcmp(Key(a), Key(b), kArticleNameKeyLength) == 0;
        }
    };

    // Whether the name key (with its hash) is queued, or may be in the
    // catalogue.
    bool queued(const ArticleNameKey& key, std::uint64_t hash);
    bool inCatalogue(const ArticleNameKey& key, std::uint64_t hash) const;
    std::uint32_t counted(std::vector<Count>& counts,
                          std::unordered_map<std::string, std::uint32_t>& byKey, std::string key,
                          bool* fresh);
    Status writeRecords(std::vector<RecPos>* positions);
    Status writeArticleEntries(const std::vector<RecPos>& positions);
    Status writeCounts(bool keywords);
    // Tells the catalogue's watchers of the written articles.
    void tell(const std::vector<RecPos>& positions);

    Catalogue& catalogue_;
    // The stored records back to back, with where each begins.
    std::vector<std::uint8_t> records_;
    std::vector<std::uint32_t> recordStarts_;
    // Per article its name key (and the key's hash), its location (index
    // into locations_) and its keywords (indexes into keywords_, from
    // keywordStarts_ on).
    std::vector<std::uint8_t> nameKeys_;
    std::vector<std::uint64_t> nameHashes_;
    std::vector<std::uint32_t> articleLocations_;
    std::vector<std::uint32_t> articleKeywords_;
    std::vector<std::uint32_t> keywordStarts_;
    std::unordered_set<std::uint32_t, NameHash, NameEqual> names_;
    // Keywords and locations in the order they were first met (the new ones
    // are stored in that order), found by key.
    std::vector<Count> locations_, keywords_;
    std::unordered_map<std::string, std::uint32_t> locationIndex_, keywordIndex_;
    // With a catalogue empty at first: a Bloom filter of every name key
    // queued since, so that a key it has not seen is in the catalogue
    // neither.
    bool knowsAll_ = false;
    std::vector<std::uint64_t> seen_;
};

}  // namespace store
