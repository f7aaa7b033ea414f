// The word index of a catalogue's articles, in memory: for each folded word
// (Words.h) the articles that hold it and where, and each article's issue and
// page, so that a query (Query.h) is answered without reading an article.
//
// Articles are numbered in the index (Doc) in the order they came in; an
// article taken out leaves its number unused, and one put in takes the next
// number. The words live in two parts:
//  1. the main part: every word once, in folded order, with its postings
//     (article numbers ascending, each with the place of the word) in one
//     array; made in one go (build, compaction);
//  2. the recent part: the words of articles put in since, each with its
//     postings. Their numbers are above every number of the main part, so a
//     word's postings are those of the main part followed by those of the
//     recent part, still ascending.
// When the recent part or the unused numbers grow past a share of the whole,
// both parts are made into a new main part with the articles numbered anew
// (compaction).
//
// The name order (the order of the catalogue's article name index) is kept
// as the list of numbers in that order. Articles put in after a build are
// held apart with their name keys until the order is next needed, and then
// placed by their ordinals in the catalogue's name order (settleOrder).
//
// Not thread-safe; one owner calls it (the GUI thread, or the tool).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "query/Words.h"
#include "store/Records.h"
#include "store/Status.h"

namespace query {

using Doc = std::uint32_t;

// The issue and page of an article, as it holds them.
struct IssueValues {
    std::uint8_t month = 0, day = 0, year = 0, volumeMajor = 0, volumeMinor = 0;
    std::int16_t page = 0;
};

// Where the index's memory goes, in bytes.
struct IndexMemory {
    std::size_t words = 0;     // the folded words and their tables
    std::size_t postings = 0;  // article numbers and places
    std::size_t articles = 0;  // positions, issues, the name order and its ranks
    std::size_t total() const { return words + postings + articles; }
};

class WordIndex {
  public:
    WordIndex();
    ~WordIndex();
    WordIndex(const WordIndex&) = delete;
    WordIndex& operator=(const WordIndex&) = delete;

    // Building in name order: each article comes after the ones before it in
    // the catalogue's name order. finishBuild() makes the main part; until
    // then nothing may be asked.
    void beginBuild(std::size_t expectedArticles = 0);
    void addInNameOrder(store::RecPos position, const store::ArticleRecord& article);
    // addInNameOrder in two halves, so that a build may find the words on
    // another thread than the one that reads the articles: noteInNameOrder
    // takes an article's position and issue; addPackedWords the words of
    // articles packed with PackArticleTexts, in the same order. The two may
    // run at the same time (they share nothing) but each on one thread, and
    // both must be done before finishBuild.
    void noteInNameOrder(store::RecPos position, const store::ArticleRecord& article);
    void addPackedWords(std::string_view packed);
    void finishBuild();

    // Changes after a build. add() puts in an article (an article at the same
    // position is taken out first); remove() takes one out and says whether
    // it was there.
    void add(store::RecPos position, const store::ArticleRecord& article);
    bool remove(store::RecPos position);
    void clear();

    // The number of articles in the index.
    std::size_t size() const { return live_; }
    bool contains(store::RecPos position) const { return docOf(position).has_value(); }
    // The number of the article at a position, nullopt when it is not in.
    std::optional<Doc> docOf(store::RecPos position) const;

    // --- For the matcher. -------------------------------------------------
    // Numbers run from 0 to docLimit() - 1; those not in use have position 0.
    Doc docLimit() const { return static_cast<Doc>(position_.size()); }
    bool inUse(Doc doc) const { return position_[doc] != 0; }
    store::RecPos positionOf(Doc doc) const { return position_[doc]; }
    const IssueValues& issueOf(Doc doc) const { return issue_[doc]; }

    // The postings of one word: article numbers ascending (an article once
    // per place at which it holds the word; numbers no longer in use among
    // them) and the place of each.
    struct Postings {
        std::span<const Doc> docs;
        std::span<const Place> places;
    };
    // Calls visit(postings) for each part of each word the pattern matches.
    void forEachMatch(const WordPattern& pattern,
                      const std::function<void(const Postings&)>& visit) const;
    // How many postings forEachMatch would give (for choosing a way to
    // gather them).
    std::size_t countMatches(const WordPattern& pattern) const;

    // --- Name order. ------------------------------------------------------
    // The ordinal of an article's name key in the catalogue's name order
    // (nullopt: it cannot be had; the order is then given up and the caller
    // rebuilds).
    using OrdinalOf = std::function<std::optional<std::uint32_t>(const store::ArticleNameKey&)>;
    // Places the articles put in since the last call. False when the
    // ordinals do not fit together (the index no longer matches the
    // catalogue).
    bool settleOrder(const OrdinalOf& ordinalOf);
    bool orderSettled() const { return pending_.empty() && !orderDirty_; }
    // How many articles put in wait for settleOrder (each with its name key).
    std::size_t awaitingOrder() const { return pending_.size(); }
    // The articles' numbers in name order (after settleOrder), and the rank
    // of a number in it (for numbers in use).
    const std::vector<Doc>& nameOrder() const { return order_; }
    std::uint32_t rankOf(Doc doc) const { return rank_[doc]; }

    // Compaction happens when the recent part holds more postings than
    // max(recentPostings, an eighth of the main part's), or more numbers are
    // unused than max(unusedNumbers, a quarter of those in use). Tests make
    // it happen sooner.
    void setCompaction(std::size_t recentPostings, std::size_t unusedNumbers) {
        compactRecent_ = recentPostings;
        compactUnused_ = unusedNumbers;
    }

    // Writes the index to `file` (through a new file renamed over it),
    // marked with `mark`, what it was made from. Its recent part is first
    // made part of the main part; the name order must be settled. False
    // when it could not be written (no file is left then).
    bool writeTo(const std::string& file, std::string_view mark);
    // Reads an index written so, in place of this one. False, with the index
    // left empty, when the file is missing, was made from something else
    // (another mark), or is damaged in any way (its checksums, or any value
    // that does not fit the others): nothing of it is trusted then.
    bool readFrom(const std::string& file, std::string_view mark);
    // Gives an index file marked `oldMark` the mark `newMark` (of the same
    // length), its body unchanged: what it was made from has been found
    // again under another identity. False when the file is not one marked
    // so or cannot be written.
    static bool Remark(const std::string& file, std::string_view oldMark, std::string_view newMark);

    IndexMemory memory() const;
    // How many words the index holds (both parts; a word in both counts
    // twice).
    std::size_t wordCount() const;

  private:
    struct Recent {
        std::vector<Doc> docs;
        std::vector<Place> places;
    };
    class Builder;

    Doc newDoc(store::RecPos position, const store::ArticleRecord& article);
    void maybeCompact();
    void compact();
    // [first, last) of the main part's words that begin with `prefix`.
    std::pair<std::size_t, std::size_t> mainRange(std::string_view prefix) const;
    std::string_view mainWord(std::size_t i) const {
        return std::string_view(mainText_).substr(mainWordStart_[i],
                                                  mainWordStart_[i + 1] - mainWordStart_[i]);
    }
    Postings mainPostings(std::size_t i) const;

    // Articles.
    std::vector<store::RecPos> position_;
    std::vector<IssueValues> issue_;
    // The numbers of positions: those of the main part sorted by position
    // (an entry whose number is no longer in use is stale), those put in
    // since in a map.
    std::vector<std::pair<store::RecPos, Doc>> mainByPosition_;
    std::unordered_map<store::RecPos, Doc> recentDocOf_;
    std::size_t live_ = 0;
    Doc mainDocs_ = 0;  // numbers below it are those of the main part

    // The main part.
    std::string mainText_;
    std::vector<std::uint32_t> mainWordStart_{0};
    std::vector<std::uint32_t> mainPostingStart_{0};
    std::vector<Doc> mainDocList_;
    std::vector<Place> mainPlaces_;

    // The recent part.
    std::map<std::string, Recent, std::less<>> recent_;
    std::size_t recentPostings_ = 0;

    // Name order.
    std::vector<Doc> order_;
    std::vector<std::uint32_t> rank_;
    std::vector<std::pair<Doc, store::ArticleNameKey>> pending_;
    bool orderDirty_ = false;  // numbers in order_ no longer in use

    std::unique_ptr<Builder> builder_;
    std::size_t compactRecent_ = 1u << 16;
    std::size_t compactUnused_ = 1024;
};

}  // namespace query
