/*
 * Keeps, for each word, the articles and places that hold it, and finds the words a pattern
 * matches. Bulk articles pass through the Builder into sorted main arrays; later additions go to
 * the recent_ map, and compact merges both into new main arrays. An article goes by a Doc number
 * that indexes position_, issue_ and rank_, and position 0 marks a number no longer in use. A
 * build runs beginBuild, the articles, then finishBuild; add, remove and searches must wait until
 * it ends. Added articles get their place in the name order when settleOrder runs.
 */
#include "query/WordIndex.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <utility>

#include "platform/Assert.h"

namespace query {

namespace {

// Marks a Doc without a place in order_: removed, or added and still waiting for settleOrder.
constexpr std::uint32_t kNoRank = std::numeric_limits<std::uint32_t>::max();

template <typename T>
std::size_t BytesOf(const std::vector<T>& v) {
    // Capacity rather than size, so that room allocated but not yet filled is counted too.
    return v.capacity() * sizeof(T);
}

IssueValues IssueOf(const store::ArticleRecord& a) {
    return IssueValues{a.month, a.day, a.year, a.volumeMajor, a.volumeMinor, a.page};
}

bool StartsWith(std::string_view word, std::string_view prefix) {
    return word.size() >= prefix.size() && word.compare(0, prefix.size(), prefix) == 0;
}

// Whether the pattern is a literal start followed by one "*" and nothing
// else: every word of its range matches.
bool IsPlainPrefix(const WordPattern& pattern) {
    const std::string& t = pattern.text();
    // A lone "*" passes too: its literal start is empty and every word matches. "ab*" passes,
    // "a*b" and "a*b*" do not.
    return !t.empty() && t.back() == '*' && t.find('*') == t.size() - 1;
}

}  // namespace

// Collects the words of articles given in number order and makes them the
// main part: each word interned once, then the postings placed word by word
// in folded order.
class WordIndex::Builder {
  public:
    explicit Builder(std::size_t expectedArticles) {
        docEnd_.reserve(expectedArticles);
        words_.reserve(expectedArticles * 16);
        places_.reserve(expectedArticles * 16);
        table_.assign(1u << 16, 0);
    }

    void add(const store::ArticleRecord& article) {
        begin();
        ForEachArticleWord(article, [&](std::string_view word, Place place) { hold(word, place); });
        end();
    }

    // The articles packed one after another (PackArticleTexts).
    void addPacked(std::string_view packed) {
        // The loop has no step of its own and relies on ForEachPackedWord to move `at` past one
        // article. Each round closes one Doc, so the articles are numbered in the order they lie.
        for (std::size_t at = 0; at < packed.size();) {
            begin();
            ForEachPackedWord(packed, at,
                              [&](std::string_view word, Place place) { hold(word, place); });
            end();
        }
    }

    // Makes the main part of `index` from the articles added, numbered from 0.
    void finish(WordIndex& index) {
        const std::size_t count = start_.size() - 1;
        // Sorted by their first eight bytes as a number (most words differ
        // there), then by the rest.
        std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed(count);
        for (std::uint32_t id = 0; id < count; ++id) {
            const std::string_view w = word(id);
            // The first byte goes highest and a short word is filled up with zeros: "ab" gives
            // 0x6162000000000000, below the key of "abc". Bytes are taken as unsigned, as
            // string_view compares them, so key order and word order agree.
            std::uint64_t key = 0;
            for (std::size_t i = 0; i < 8; ++i)
                key = (key << 8) | (i < w.size() ? static_cast<unsigned char>(w[i]) : 0u);
            keyed[id] = {key, id};
        }
        std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
            if (a.first != b.first)
                return a.first < b.first;
            return word(a.second) < word(b.second);
        });
        // `sorted` leads from rank to word number, `rank` the other way. With plum, fig and pear
        // interned as 0, 1 and 2, sorted is {1, 2, 0} and rank is {2, 0, 1}.
        std::vector<std::uint32_t> sorted(count);
        for (std::size_t r = 0; r < count; ++r) sorted[r] = keyed[r].second;
        keyed = {};
        std::vector<std::uint32_t> rank(count);
        for (std::uint32_t r = 0; r < count; ++r) rank[sorted[r]] = r;

        // A counting sort: postings are counted one slot to the right of their word's rank, then
        // summed into starts. In the example above, words_ {0, 1, 0, 2} gives counts {0, 1, 1, 2}
        // and starts {0, 1, 2, 4}, so plum owns postings 2 and 3.
        std::vector<std::uint32_t> postingStart(count + 1, 0);
        for (const std::uint32_t w : words_) ++postingStart[rank[w] + 1];
        for (std::size_t r = 0; r < count; ++r) postingStart[r + 1] += postingStart[r];

        index.mainDocList_.assign(words_.size(), 0);
        index.mainPlaces_.assign(words_.size(), 0);
        // A copy whose entries move on as postings are placed; postingStart itself must stay as it
        // is, for it becomes mainPostingStart_.
        std::vector<std::uint32_t> next(postingStart.begin(), postingStart.end() - 1);
        std::size_t k = 0;
        // Going through the articles by rising Doc leaves each word's postings in rising Doc
        // order. k is not reset, because docEnd_ holds running totals; an article without words
        // adds nothing.
        for (Doc doc = 0; doc < docEnd_.size(); ++doc) {
            for (; k < docEnd_[doc]; ++k) {
                const std::uint32_t at = next[rank[words_[k]]]++;
                index.mainDocList_[at] = doc;
                index.mainPlaces_[at] = places_[k];
            }
        }
        index.mainPostingStart_ = std::move(postingStart);

        index.mainText_.clear();
        index.mainText_.reserve(text_.size());
        index.mainWordStart_.assign(1, 0);
        index.mainWordStart_.reserve(count + 1);
        for (const std::uint32_t w : sorted) {
            index.mainText_ += word(w);
            index.mainWordStart_.push_back(static_cast<std::uint32_t>(index.mainText_.size()));
        }
    }

  private:
    std::string_view word(std::uint32_t id) const {
        return std::string_view(text_).substr(start_[id], start_[id + 1] - start_[id]);
    }

    // The word's number; open addressing, the table at most half full. A
    // slot holds the number + 1 and the hash's upper half, which rules out
    // most other words without reading their text.
    std::uint32_t intern(std::string_view w, std::size_t hash) {
        // Done before the search so that a free slot exists and the probing below ends. The first
        // table of 65536 slots doubles at the first lookup after 32768 words are in it.
        if ((start_.size() - 1) * 2 >= table_.size())
            grow();
        // The mask works as a remainder only because the table size is a power of two, which
        // doubling keeps.
        const std::size_t mask = table_.size() - 1;
        const auto tag = static_cast<std::uint32_t>(hash >> 32);
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const std::uint64_t entry = table_[slot];
            if (entry == 0) {
                const auto id = static_cast<std::uint32_t>(start_.size() - 1);
                text_.append(w);
                start_.push_back(static_cast<std::uint32_t>(text_.size()));
                // Storing id + 1 leaves 0 free to mean an empty slot, even for word 0 with a tag
                // of 0.
                table_[slot] = (std::uint64_t{tag} << 32) | (id + 1);
                return id;
            }
            const auto id = static_cast<std::uint32_t>(entry) - 1;
            if (static_cast<std::uint32_t>(entry >> 32) == tag && word(id) == w)
                return id;
        }
    }

    void grow() {
        std::vector<std::uint64_t> old = std::move(table_);
        table_.assign(old.size() * 2, 0);
        const std::size_t mask = table_.size() - 1;
        for (const std::uint64_t entry : old) {
            if (entry == 0)
                continue;
            // The entry carries only the upper half of its hash, so the hash is computed again
            // from the text. The entries are distinct words, so the first free slot will do
            // without comparing.
            std::size_t slot =
                std::hash<std::string_view>()(word(static_cast<std::uint32_t>(entry) - 1)) & mask;
            while (table_[slot] != 0) slot = (slot + 1) & mask;
            table_[slot] = entry;
        }
    }

    // An article's words are held first, each with its hash and its slot
    // fetched ahead, so that looking them up does not wait for memory one by
    // one.
    void begin() {
        pending_.clear();
        pendingText_.clear();
    }
    void hold(std::string_view word, Place place) {
        const std::size_t hash = std::hash<std::string_view>()(word);
        __builtin_prefetch(&table_[hash & (table_.size() - 1)]);
        // An offset and a length are kept rather than a view, since pendingText_ may move as it
        // grows.
        pending_.push_back(Pending{hash, static_cast<std::uint32_t>(pendingText_.size()),
                                   static_cast<std::uint32_t>(word.size()), place});
        pendingText_.append(word);
    }
    void end() {
        for (const Pending& p : pending_) {
            words_.push_back(intern(std::string_view(pendingText_).substr(p.at, p.length), p.hash));
            places_.push_back(p.place);
        }
        // The entry's index is the article's Doc, so end must run once for each article, even one
        // without words; otherwise later Docs would no longer match position_.
        docEnd_.push_back(words_.size());
    }

    struct Pending {
        std::size_t hash;
        std::uint32_t at, length;
        Place place;
    };
    std::vector<Pending> pending_;
    std::string pendingText_;

    std::string text_;
    // Word `id` runs from start_[id] to start_[id + 1] in text_. The leading 0 is the first word's
    // start, so there are start_.size() - 1 words.
    std::vector<std::uint32_t> start_{0};
    std::vector<std::uint64_t> table_;
    std::vector<std::uint32_t> words_;
    std::vector<Place> places_;
    std::vector<std::size_t> docEnd_;
};

WordIndex::WordIndex() = default;
WordIndex::~WordIndex() = default;

void WordIndex::clear() {
    position_.clear();
    issue_.clear();
    mainByPosition_.clear();
    recentDocOf_.clear();
    live_ = 0;
    mainDocs_ = 0;
    mainText_.clear();
    // One entry of 0 stands for "no words"; with an empty vector, the `size() - 1` in mainRange,
    // compact and wordCount would wrap round.
    mainWordStart_.assign(1, 0);
    mainPostingStart_.assign(1, 0);
    mainDocList_.clear();
    mainPlaces_.clear();
    recent_.clear();
    recentPostings_ = 0;
    order_.clear();
    rank_.clear();
    pending_.clear();
    orderDirty_ = false;
    builder_.reset();
}

void WordIndex::beginBuild(std::size_t expectedArticles) {
    clear();
    builder_ = std::make_unique<Builder>(expectedArticles);
    position_.reserve(expectedArticles);
    issue_.reserve(expectedArticles);
    order_.reserve(expectedArticles);
    mainByPosition_.reserve(expectedArticles);
}

void WordIndex::addInNameOrder(store::RecPos position, const store::ArticleRecord& article) {
    noteInNameOrder(position, article);
    builder_->add(article);
}

// The Doc is the count of articles noted before, and it goes to the end of order_, so calls must
// come in name order. When called without addInNameOrder, the same articles must reach
// addPackedWords in the same order, since the Builder counts its Docs by itself.
void WordIndex::noteInNameOrder(store::RecPos position, const store::ArticleRecord& article) {
    TABRIX_ASSERT(builder_ != nullptr && position != 0);
    const Doc doc = static_cast<Doc>(position_.size());
    position_.push_back(position);
    issue_.push_back(IssueOf(article));
    mainByPosition_.emplace_back(position, doc);
    order_.push_back(doc);
    ++live_;
}

void WordIndex::addPackedWords(std::string_view packed) {
    builder_->addPacked(packed);
}

void WordIndex::finishBuild() {
    TABRIX_ASSERT(builder_ != nullptr);
    builder_->finish(*this);
    builder_.reset();
    mainDocs_ = static_cast<Doc>(position_.size());
    std::sort(mainByPosition_.begin(), mainByPosition_.end());
    // A position given twice keeps its last article: the earlier one is no
    // longer in use.
    for (std::size_t i = 1; i < mainByPosition_.size(); ++i) {
        // Sorting put equal positions side by side, the lower Doc first. If position 40 came as
        // Docs 2 and 5, position_[2] becomes 0 here, while the postings of Doc 2 stay until
        // compact drops them.
        if (mainByPosition_[i].first == mainByPosition_[i - 1].first) {
            const Doc stale = mainByPosition_[i - 1].second;
            if (position_[stale] != 0) {
                position_[stale] = 0;
                --live_;
                orderDirty_ = true;
            }
        }
    }
    rank_.assign(position_.size(), kNoRank);
    for (std::uint32_t r = 0; r < order_.size(); ++r) rank_[order_[r]] = r;
}

std::optional<Doc> WordIndex::docOf(store::RecPos position) const {
    // Articles added since the main part was made are found only here, as mainByPosition_ is not
    // extended between compactions.
    if (const auto it = recentDocOf_.find(position); it != recentDocOf_.end())
        return it->second;
    // Doc 0 is the lowest, so the search lands on the first pair with this position. The loop then
    // passes over Docs out of use, because a removed article's pair stays in the list.
    const auto it = std::lower_bound(mainByPosition_.begin(), mainByPosition_.end(),
                                     std::make_pair(position, Doc{0}));
    for (auto at = it; at != mainByPosition_.end() && at->first == position; ++at) {
        if (position_[at->second] != 0)
            return at->second;
    }
    return std::nullopt;
}

// position_, issue_ and rank_ must grow together, since a Doc indexes all three.
Doc WordIndex::newDoc(store::RecPos position, const store::ArticleRecord& article) {
    const Doc doc = static_cast<Doc>(position_.size());
    position_.push_back(position);
    issue_.push_back(IssueOf(article));
    rank_.push_back(kNoRank);
    recentDocOf_[position] = doc;
    ++live_;
    return doc;
}

void WordIndex::add(store::RecPos position, const store::ArticleRecord& article) {
    TABRIX_ASSERT(builder_ == nullptr && position != 0);
    // Must come before newDoc: it puts an older article at this position out of use, and it may
    // compact, which renumbers the Docs.
    remove(position);
    const Doc doc = newDoc(position, article);
    ForEachArticleWord(article, [&](std::string_view word, Place place) {
        auto it = recent_.find(word);
        if (it == recent_.end())
            it = recent_.emplace(std::string(word), Recent{}).first;
        // docs and places stay in step, one entry each per word reported. The new Doc is above all
        // earlier ones, so the list stays ascending.
        it->second.docs.push_back(doc);
        it->second.places.push_back(place);
        ++recentPostings_;
    });
    // Queued before maybeCompact so that a compaction gives this entry its new number too.
    pending_.emplace_back(doc, store::MakeArticleNameKey(article));
    maybeCompact();
}

bool WordIndex::remove(store::RecPos position) {
    TABRIX_ASSERT(builder_ == nullptr);
    const std::optional<Doc> doc = docOf(position);
    if (!doc)
        return false;
    // Only marks the number. Its postings stay in the lists until compact, so code that reads them
    // has to test position_.
    position_[*doc] = 0;
    recentDocOf_.erase(position);
    --live_;
    // A Doc without a rank is not in order_, which therefore needs no tidying; its entry in
    // pending_ is passed over later.
    if (rank_[*doc] != kNoRank) {
        rank_[*doc] = kNoRank;
        orderDirty_ = true;
    }
    maybeCompact();
    return true;
}

void WordIndex::maybeCompact() {
    // Compacting goes through the whole index, so it waits until enough has piled up. With 800000
    // main postings the recent ones must exceed 100000, and with 1000 live articles the unused
    // numbers must exceed 250, unless the fixed minimum is higher. remove does not lower
    // recentPostings_.
    const std::size_t unused = position_.size() - live_;
    if (recentPostings_ > std::max(compactRecent_, mainDocList_.size() / 8) ||
        unused > std::max(compactUnused_, live_ / 4))
        compact();
}

void WordIndex::compact() {
    // New numbers in the order of the old ones, so that postings stay
    // ascending.
    std::vector<Doc> renumber(position_.size(), 0);
    std::vector<store::RecPos> positions;
    std::vector<IssueValues> issues;
    positions.reserve(live_);
    issues.reserve(live_);
    for (Doc d = 0; d < position_.size(); ++d) {
        if (position_[d] == 0)
            continue;
        renumber[d] = static_cast<Doc>(positions.size());
        positions.push_back(position_[d]);
        issues.push_back(issue_[d]);
    }

    std::string text;
    std::vector<std::uint32_t> wordStart{0}, postingStart{0};
    std::vector<Doc> docs;
    std::vector<Place> places;
    text.reserve(mainText_.size());
    docs.reserve(mainDocList_.size() + recentPostings_);
    places.reserve(mainDocList_.size() + recentPostings_);
    // position_ is tested by the old number first, because renumber holds 0 for an unused Doc,
    // which would otherwise pass for the first article.
    const auto take = [&](const Postings& p) {
        for (std::size_t k = 0; k < p.docs.size(); ++k) {
            if (position_[p.docs[k]] == 0)
                continue;
            docs.push_back(renumber[p.docs[k]]);
            places.push_back(p.places[k]);
        }
    };
    const auto close = [&](std::string_view word) {
        if (docs.size() == postingStart.back())
            return;  // no article holds it any more
        text += word;
        wordStart.push_back(static_cast<std::uint32_t>(text.size()));
        postingStart.push_back(static_cast<std::uint32_t>(docs.size()));
    };
    std::size_t m = 0;
    const std::size_t mainWords = mainWordStart_.size() - 1;
    auto r = recent_.begin();
    // Merges two lists that must be sorted alike. Where both hold the word, both flags are set and
    // the main postings go first: their Docs are below those in recent_, so the joined list still
    // ascends. Main {bar, fig} and recent {cat, fig} give bar, cat, fig.
    while (m < mainWords || r != recent_.end()) {
        const bool fromMain = m < mainWords && (r == recent_.end() || mainWord(m) <= r->first);
        const bool fromRecent = r != recent_.end() && (m >= mainWords || r->first <= mainWord(m));
        // Taken before m and r move on; the text behind the view stays in place until the loop is
        // over.
        std::string_view word = fromMain ? mainWord(m) : std::string_view(r->first);
        if (fromMain)
            take(mainPostings(m++));
        if (fromRecent) {
            take(Postings{r->second.docs, r->second.places});
            ++r;
        }
        close(word);
    }

    mainText_ = std::move(text);
    mainWordStart_ = std::move(wordStart);
    mainPostingStart_ = std::move(postingStart);
    mainDocList_ = std::move(docs);
    mainPlaces_ = std::move(places);
    recent_.clear();
    recentPostings_ = 0;

    // The name order and the articles held apart keep their articles under
    // the new numbers.
    std::vector<Doc> order;
    order.reserve(live_);
    for (const Doc d : order_) {
        if (position_[d] != 0)
            order.push_back(renumber[d]);
    }
    order_ = std::move(order);
    orderDirty_ = false;
    std::vector<std::pair<Doc, store::ArticleNameKey>> pending;
    for (auto& [doc, key] : pending_) {
        if (position_[doc] != 0)
            pending.emplace_back(renumber[doc], key);
    }
    pending_ = std::move(pending);

    // position_ keeps the old numbering up to here, because the postings, order_ and pending_ are
    // all filtered by old number above.
    position_ = std::move(positions);
    issue_ = std::move(issues);
    mainDocs_ = static_cast<Doc>(position_.size());
    mainByPosition_.clear();
    mainByPosition_.reserve(position_.size());
    for (Doc d = 0; d < position_.size(); ++d) mainByPosition_.emplace_back(position_[d], d);
    std::sort(mainByPosition_.begin(), mainByPosition_.end());
    recentDocOf_.clear();
    rank_.assign(position_.size(), kNoRank);
    for (std::uint32_t i = 0; i < order_.size(); ++i) rank_[order_[i]] = i;
}

bool WordIndex::settleOrder(const OrdinalOf& ordinalOf) {
    if (orderSettled())
        return true;
    if (orderDirty_) {
        // Removed Docs go first, since `total` and the places worked out below count each entry of
        // order_.
        std::erase_if(order_, [&](Doc d) { return position_[d] == 0; });
        orderDirty_ = false;
    }
    std::vector<std::pair<std::uint32_t, Doc>> placed;
    placed.reserve(pending_.size());
    for (const auto& [doc, key] : pending_) {
        if (position_[doc] == 0)
            continue;
        const std::optional<std::uint32_t> ordinal = ordinalOf(key);
        // Leaves pending_ as it was, so a later call can try the same articles again.
        if (!ordinal)
            return false;
        placed.emplace_back(*ordinal, doc);
    }
    pending_.clear();
    std::sort(placed.begin(), placed.end());
    // An ordinal is the article's place in the finished order. With order_ {0, 1, 2} and Docs 3
    // and 4 at ordinals 1 and 4, total is 5 and the merge gives {0, 3, 1, 2, 4}.
    const std::size_t total = order_.size() + placed.size();
    std::vector<Doc> order;
    order.reserve(total);
    std::size_t old = 0;
    for (const auto& [ordinal, doc] : placed) {
        if (ordinal >= total || ordinal < order.size())
            return false;  // two articles at one place, or beyond the end
        while (order.size() < ordinal) order.push_back(order_[old++]);
        order.push_back(doc);
    }
    while (old < order_.size()) order.push_back(order_[old++]);
    order_ = std::move(order);
    // Old ranks are wiped first, since a Doc dropped from order_ gets no new one from the loop.
    std::fill(rank_.begin(), rank_.end(), kNoRank);
    for (std::uint32_t i = 0; i < order_.size(); ++i) rank_[order_[i]] = i;
    return true;
}

// Words that share a prefix lie together, so one binary search finds the first word not below it
// and a second, from there on, finds where the prefix ends. For art, bar, bark, base, cat and the
// prefix "bar" the result is {1, 3}, the end not included. An empty prefix gives all words.
std::pair<std::size_t, std::size_t> WordIndex::mainRange(std::string_view prefix) const {
    const std::size_t words = mainWordStart_.size() - 1;
    std::size_t lo = 0, hi = words;
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (mainWord(mid) < prefix)
            lo = mid + 1;
        else
            hi = mid;
    }
    const std::size_t first = lo;
    hi = words;
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (StartsWith(mainWord(mid), prefix))
            lo = mid + 1;
        else
            hi = mid;
    }
    return {first, lo};
}

// The result is a pair of views into the main arrays, good only until these are rebuilt or
// cleared.
WordIndex::Postings WordIndex::mainPostings(std::size_t i) const {
    const std::size_t begin = mainPostingStart_[i], end = mainPostingStart_[i + 1];
    return Postings{std::span<const Doc>(mainDocList_).subspan(begin, end - begin),
                    std::span<const Place>(mainPlaces_).subspan(begin, end - begin)};
}

// A word held in both the main part and recent_ is visited twice, once with each list. The lists
// may still name removed Docs.
void WordIndex::forEachMatch(const WordPattern& pattern,
                             const std::function<void(const Postings&)>& visit) const {
    TABRIX_ASSERT(builder_ == nullptr);
    if (!pattern.hasWildcard()) {
        // A word equal to the text sorts before the longer words that start with it, so if present
        // it is the first of the range.
        const auto [first, last] = mainRange(pattern.text());
        for (std::size_t i = first; i < last; ++i) {
            if (mainWord(i) == pattern.text()) {
                visit(mainPostings(i));
                break;
            }
        }
        if (const auto it = recent_.find(pattern.text()); it != recent_.end())
            visit(Postings{it->second.docs, it->second.places});
        return;
    }
    // Only words with the literal start can match. "b*r" tests the words on "b" one by one, "bar*"
    // takes its range untested, and "*ing" has an empty start and so tests every word.
    const std::string_view prefix = pattern.literalPrefix();
    const bool every = IsPlainPrefix(pattern);
    const auto [first, last] = mainRange(prefix);
    for (std::size_t i = first; i < last; ++i) {
        if (every || pattern.matches(mainWord(i)))
            visit(mainPostings(i));
    }
    for (auto it = recent_.lower_bound(prefix);
         it != recent_.end() && StartsWith(it->first, prefix); ++it) {
        if (every || pattern.matches(it->first))
            visit(Postings{it->second.docs, it->second.places});
    }
}

// Counts postings, not articles: a word reported twice for one article counts twice, and removed
// articles count until compact.
std::size_t WordIndex::countMatches(const WordPattern& pattern) const {
    std::size_t n = 0;
    forEachMatch(pattern, [&](const Postings& p) { n += p.docs.size(); });
    return n;
}

// A word present in both parts counts twice, and words left only in removed articles still count.
std::size_t WordIndex::wordCount() const {
    return (mainWordStart_.size() - 1) + recent_.size();
}

IndexMemory WordIndex::memory() const {
    IndexMemory m;
    m.words = mainText_.capacity() + BytesOf(mainWordStart_) + BytesOf(mainPostingStart_);
    m.postings = BytesOf(mainDocList_) + BytesOf(mainPlaces_);
    for (const auto& [word, recent] : recent_) {
        // A map node: its links and colour, the word and the two lists.
        m.words += 4 * sizeof(void*) + sizeof(std::string) + word.capacity();
        m.postings += sizeof(Recent) + BytesOf(recent.docs) + BytesOf(recent.places);
    }
    // An estimate where recentDocOf_ is concerned: its pair and two pointers for each entry.
    m.articles = BytesOf(position_) + BytesOf(issue_) + BytesOf(mainByPosition_) +
                 recentDocOf_.size() * (sizeof(std::pair<store::RecPos, Doc>) + 2 * sizeof(void*)) +
                 BytesOf(order_) + BytesOf(rank_) + BytesOf(pending_);
    return m;
}

}  // namespace query
