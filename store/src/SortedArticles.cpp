/*
 * Keeps a compact table of the catalogue's articles in memory, with the sort orders made from it,
 * so that lists can be shown without reading the records each time. build() fills the table from
 * the article-name index, and makeOrder() derives an order when it is first asked for. Changes the
 * catalogue reports are only noted; the next use applies them together, or builds anew if they are
 * too many or the counts disagree. make() and arrange() reach the table through table(), which
 * does this catching up. A Sequence reads its owner's arrays in place.
 */
#include "store/SortedArticles.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <numeric>
#include <utility>

namespace store {

namespace {

// Where the parts of an article-name key stand (Records.h).
constexpr std::size_t kKeyLocation = 128;
// The issue takes one byte a part. Month and day stand before the year here, so the bytes as they
// lie are not in date order; keyOf() puts the year first.
constexpr std::size_t kKeyVolumeMajor = 192;
constexpr std::size_t kKeyVolumeMinor = 193;
constexpr std::size_t kKeyMonth = 194;
constexpr std::size_t kKeyDay = 195;
constexpr std::size_t kKeyYear = 196;

// Moves the signed range up to 0 .. 65535 so that unsigned comparison keeps the order: -32768
// gives 0, page 0 gives 32768 and 32767 gives 65535.
constexpr std::uint16_t PageBits(std::int16_t page) {
    return static_cast<std::uint16_t>(static_cast<std::int32_t>(page) + 32768);
}

// The positions of `keyed` by their keys, each once.
template <typename Key>
std::vector<RecPos> InKeyOrder(std::vector<std::pair<Key, RecPos>>& keyed) {
    std::sort(keyed.begin(), keyed.end());
    keyed.erase(std::unique(keyed.begin(), keyed.end()), keyed.end());
    std::vector<RecPos> arranged;
    arranged.reserve(keyed.size());
    for (const auto& [key, position] : keyed) arranged.push_back(position);
    return arranged;
}

Status NoMemory() {
    return Status::Failure("SortArticles", Fault::NoMemory, 0, false);
}

}  // namespace

// Invariants:
//  1. While ready_, the entries in use (position not 0) are exactly the
//     articles of the catalogue as of the last apply; byPosition_ lists each
//     once, by position; their nameRanks are 0 .. live_ - 1 in the order of
//     the article-name index.
//  2. Every change told since the last apply is in pendingRemoved_ (the
//     articles that went, which the table may hold) or pendingAdded_ (those
//     that came and are still there, which it does not hold).
//  3. For a made order, orders_ holds every entry in use once, ascending by
//     keyOf, and places_ gives each entry in use its index there.
//  4. Not ready_: nothing is kept and no change is noted.

SortedArticles::SortedArticles(Catalogue& catalogue) : catalogue_(catalogue) {
    // The catalogue is held by reference and told again in the destructor, so it must outlive this
    // object.
    catalogue_.watch(this);
}

SortedArticles::~SortedArticles() {
    catalogue_.unwatch(this);
}

// Goes back to the state of invariant 4. Pending changes go too, because the next build reads the
// catalogue as it is then. The remembered failure and the build figures stay.
void SortedArticles::drop() {
    ready_ = false;
    pagesKnown_ = false;
    entries_ = {};
    freeEntries_ = {};
    live_ = 0;
    byPosition_ = {};
    locations_ = {};
    locationIds_ = {};
    locationRank_ = {};
    made_ = {};
    for (auto& order : orders_) order = {};
    for (auto& places : places_) places = {};
    pendingRemoved_ = {};
    pendingAdded_ = {};
}

// Gives each distinct location text a small number, its index in locations_. The number stays the
// same until drop(), while the rank may change whenever a location is added.
std::uint32_t SortedArticles::locationOf(const std::uint8_t* keyText) {
    const std::string text(reinterpret_cast<const char*>(keyText), kKeyTextWidth);
    const auto [it, fresh] =
        locationIds_.try_emplace(text, static_cast<std::uint32_t>(locations_.size()));
    if (fresh) {
        locations_.push_back(text);
        // The emptied vector differs in size from locations_, which is how rankLocations() knows
        // there is work to do.
        locationRank_.clear();  // ranked again before the next use
    }
    return it->second;
}

void SortedArticles::rankLocations() {
    if (locationRank_.size() == locations_.size())
        return;
    // Sorts the numbers by their texts and then inverts the result. With texts C, A, B as 0, 1, 2
    // the sorted numbers are 1, 2, 0, and the ranks by number 2, 0, 1. A new text moves ranks up
    // but does not change how the others compare, so orders already made stay sorted.
    std::vector<std::uint32_t> ids(locations_.size());
    std::iota(ids.begin(), ids.end(), 0u);
    std::sort(ids.begin(), ids.end(),
              [this](std::uint32_t a, std::uint32_t b) { return locations_[a] < locations_[b]; });
    locationRank_.assign(locations_.size(), 0);
    for (std::uint32_t rank = 0; rank < ids.size(); ++rank) locationRank_[ids[rank]] = rank;
}

SortedArticles::Entry SortedArticles::entryFrom(RecPos position, const std::uint8_t* key,
                                                std::uint32_t nameRank) {
    Entry e;
    e.position = position;
    e.nameRank = nameRank;
    e.location = locationOf(key + kKeyLocation);
    // The key carries no page. This stands in until readPages() or apply() puts in the real one.
    e.page = PageBits(0);
    e.year = key[kKeyYear];
    e.month = key[kKeyMonth];
    e.day = key[kKeyDay];
    e.volumeMajor = key[kKeyVolumeMajor];
    e.volumeMinor = key[kKeyVolumeMinor];
    return e;
}

// Packs the sort fields into two words, the weightiest in the highest bits, so that comparing keys
// compares the fields in turn. The name rank comes last and is unique, so no two entries tie. For
// ByIssue and ByPage the location ranks must be up to date.
SortedArticles::Key SortedArticles::keyOf(ArticleSort sort, const Entry& e) const {
    // Takes 24 bits, a byte for each part: year 84, month 3, day 0 gives 0x540300.
    const std::uint64_t date = std::uint64_t{e.year} << 16 | std::uint64_t{e.month} << 8 | e.day;
    switch (sort) {
        case ArticleSort::ByName:
            return {e.nameRank, 0};
        case ArticleSort::ByDate:
            return {date << 40 | e.nameRank, 0};
        case ArticleSort::ByIssue:
        case ArticleSort::ByPage: {
            // Location rank is in the upper 32 bits, then the date in 24 bits and the major volume
            // in the last 8. The second word has the minor volume from bit 48, the page from bit
            // 32 and the name rank below.
            const std::uint64_t hi =
                std::uint64_t{locationRank_[e.location]} << 32 | date << 8 | e.volumeMajor;
            // ByIssue leaves the page out, so its order is the same whether or not the pages have
            // been read.
            const std::uint64_t page = sort == ArticleSort::ByPage ? e.page : 0;
            return {hi, std::uint64_t{e.volumeMinor} << 48 | page << 32 | e.nameRank};
        }
    }
    return {};
}

// Halving needs byPosition_ sorted by position; build() and apply() leave it so.
std::uint32_t SortedArticles::entryOf(RecPos position) const {
    const auto it =
        std::lower_bound(byPosition_.begin(), byPosition_.end(), position,
                         [](const Place& place, RecPos p) { return place.position < p; });
    return it != byPosition_.end() && it->position == position ? it->entry : kNone;
}

Status SortedArticles::build() {
    drop();
    const auto started = std::chrono::steady_clock::now();
    try {
        // The count only sizes the reservations; the walk decides what goes into the table.
        const std::int32_t count = catalogue_.recordCount(RecordKind::Article).value;
        if (count > 0) {
            entries_.reserve(static_cast<std::size_t>(count));
            byPosition_.reserve(static_cast<std::size_t>(count));
        }
        std::uint32_t rank = 0;
        const Status walked =
            catalogue_.walkKeys(Order::ArticleName, [&](RecPos position, const std::uint8_t* key) {
                // The walk goes in name order, so counting along gives the name ranks 0, 1, 2 and
                // on.
                entries_.push_back(entryFrom(position, key, rank++));
                return true;
            });
        if (!walked.ok()) {
            drop();
            return walked;
        }
        live_ = entries_.size();
        for (std::uint32_t i = 0; i < entries_.size(); ++i)
            byPosition_.push_back({entries_[i].position, i});
        std::sort(byPosition_.begin(), byPosition_.end(),
                  [](const Place& a, const Place& b) { return a.position < b.position; });
        rankLocations();
    } catch (const std::bad_alloc&) {
        drop();
        return NoMemory();
    }
    // Set once the table is complete; an earlier failure leaves it dropped. From here on noting()
    // lets changes be recorded.
    ready_ = true;
    for (int s = 0; s < kArticleSorts; ++s)
        sequences_[s].emplace(*this, static_cast<ArticleSort>(s));
    ++builds_;
    lastBuild_ = {live_,
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
                  false};
    return {};
}

// Reads every article's record, so it is put off until an order by page is wanted. Pages of later
// articles come with their changes.
Status SortedArticles::readPages() {
    const auto started = std::chrono::steady_clock::now();
    try {
        auto record = std::make_unique<ArticleRecord>();
        // In position order, which is the order of the file.
        for (const Place& place : byPosition_) {
            const Status read = catalogue_.read(place.position, *record);
            if (!read.ok())
                return read;
            entries_[place.entry].page = PageBits(record->page);
        }
    } catch (const std::bad_alloc&) {
        return NoMemory();
    }
    // Stays false if a read fails part way, so the next request reads all the pages again.
    pagesKnown_ = true;
    lastBuild_.seconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    lastBuild_.pagesRead = true;
    return {};
}

void SortedArticles::makeOrder(ArticleSort sort) {
    const auto s = static_cast<std::size_t>(sort);
    rankLocations();
    std::vector<std::pair<Key, std::uint32_t>> keyed;
    keyed.reserve(live_);
    // Position 0 marks a freed slot waiting for reuse; it must not get into an order.
    for (std::uint32_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].position != 0)
            keyed.push_back({keyOf(sort, entries_[i]), i});
    std::sort(keyed.begin(), keyed.end());
    orders_[s].resize(keyed.size());
    for (std::size_t k = 0; k < keyed.size(); ++k) orders_[s][k] = keyed[k].second;
    placeOrder(sort);
    made_[s] = true;
}

// Builds the inverse of the order, so an entry's place is found without a search: order 2, 0, 1
// gives places 1, 2, 0. Freed slots keep kNone.
void SortedArticles::placeOrder(ArticleSort sort) {
    const auto s = static_cast<std::size_t>(sort);
    places_[s].assign(entries_.size(), kNone);
    for (std::uint32_t k = 0; k < orders_[s].size(); ++k) places_[s][orders_[s][k]] = k;
}

// Brings the table up to the catalogue as it now stands, removals first, because a position can be
// in both lists when an article went and another came there. A failure part way leaves the table
// half changed; table() then drops it.
Status SortedArticles::apply() {
    if (pendingRemoved_.empty() && pendingAdded_.empty())
        return {};
    try {
        // The articles that went: their entries freed, and the name ranks
        // after theirs closed up.
        std::vector<std::uint32_t> goneRanks;
        for (const RecPos position : pendingRemoved_) {
            const std::uint32_t e = entryOf(position);
            // An article that came and went since the last apply is not in the table, so there is
            // nothing to free.
            if (e == kNone)
                continue;
            goneRanks.push_back(entries_[e].nameRank);
            entries_[e].position = 0;
            freeEntries_.push_back(e);
            --live_;
        }
        std::sort(goneRanks.begin(), goneRanks.end());
        if (!goneRanks.empty()) {
            // Freed entries must leave the list and the orders before their slots are given out
            // again below, or an old order would show a new article at the old one's place. Taking
            // them out keeps the rest sorted.
            std::erase_if(byPosition_,
                          [this](const Place& p) { return entries_[p.entry].position == 0; });
            for (std::size_t s = 0; s < kArticleSorts; ++s)
                if (made_[s])
                    std::erase_if(orders_[s],
                                  [this](std::uint32_t e) { return entries_[e].position == 0; });
        }

        // The articles that came, with their places in the name index as it
        // stands now; the ranks of the others move up past them: an article
        // of rank r (counted without them) ends at r + the number of those
        // whose rank less their own number among them is at most r.
        struct Coming {
            std::uint32_t rank;
            RecPos position;
            // Points into pendingAdded_, which must stay unchanged until the new entries have been
            // made.
            const Added* added;
        };
        std::vector<Coming> coming;
        coming.reserve(pendingAdded_.size());
        for (const auto& [position, added] : pendingAdded_) {
            const Result<std::int32_t> rank = catalogue_.ordinalOf(added.nameKey);
            if (!rank.status.ok() || rank.value < 0)
                return rank.status.ok() ? Status::Failure("SortArticles", Fault::Other, 0, false)
                                        : rank.status;
            coming.push_back({static_cast<std::uint32_t>(rank.value), position, &added});
        }
        std::sort(coming.begin(), coming.end(),
                  [](const Coming& a, const Coming& b) { return a.rank < b.rank; });
        // An example: of ranks 0 .. 4 those at 1 and 3 went, and two articles came at 0 and 2.
        // shifted is 0, 1. Old rank 4 closes up to 2, has two newcomers at or below it and ends at
        // 4; old 2 becomes 1, then 3; old 0 ends at 1. With the newcomers that makes 0 .. 4 again.
        std::vector<std::uint32_t> shifted(coming.size());
        for (std::size_t j = 0; j < coming.size(); ++j)
            shifted[j] = coming[j].rank - static_cast<std::uint32_t>(j);
        for (Entry& e : entries_) {
            if (e.position == 0)
                continue;
            const std::uint32_t r =
                e.nameRank - static_cast<std::uint32_t>(
                                 std::lower_bound(goneRanks.begin(), goneRanks.end(), e.nameRank) -
                                 goneRanks.begin());
            e.nameRank =
                r + static_cast<std::uint32_t>(std::upper_bound(shifted.begin(), shifted.end(), r) -
                                               shifted.begin());
        }
        std::vector<std::uint32_t> fresh;
        fresh.reserve(coming.size());
        std::vector<Place> placed;
        placed.reserve(coming.size());
        for (const Coming& c : coming) {
            Entry e = entryFrom(c.position, c.added->nameKey.data(), c.rank);
            e.page = PageBits(c.added->page);
            std::uint32_t id;
            // Freed slots are used first, so the table does not grow while as many articles go as
            // come.
            if (!freeEntries_.empty()) {
                id = freeEntries_.back();
                freeEntries_.pop_back();
                entries_[id] = e;
            } else {
                id = static_cast<std::uint32_t>(entries_.size());
                entries_.push_back(e);
            }
            ++live_;
            fresh.push_back(id);
            placed.push_back({c.position, id});
        }
        std::sort(placed.begin(), placed.end(),
                  [](const Place& a, const Place& b) { return a.position < b.position; });
        std::vector<Place> merged;
        merged.reserve(byPosition_.size() + placed.size());
        std::merge(byPosition_.begin(), byPosition_.end(), placed.begin(), placed.end(),
                   std::back_inserter(merged),
                   [](const Place& a, const Place& b) { return a.position < b.position; });
        byPosition_ = std::move(merged);
        // New articles may have brought new locations, and keyOf() looks up ranks by location
        // number, so ranking must come before the comparisons below.
        rankLocations();

        // Each order made: the new entries put in where their keys go, each
        // place found by halving, the rest of the order copied as it is.
        for (std::size_t s = 0; s < kArticleSorts; ++s) {
            if (!made_[s])
                continue;
            const auto sort = static_cast<ArticleSort>(s);
            const auto before = [&](std::uint32_t a, std::uint32_t b) {
                return keyOf(sort, entries_[a]) < keyOf(sort, entries_[b]);
            };
            std::vector<std::uint32_t> in = fresh;
            std::sort(in.begin(), in.end(), before);
            if (!in.empty()) {
                const std::vector<std::uint32_t>& old = orders_[s];
                std::vector<std::uint32_t> order;
                order.reserve(old.size() + in.size());
                auto from = old.begin();
                // Both sides are sorted, so each search can start where the last one ended. Old
                // keys 10, 20, 30 with new 15 and 40: copy 10, put 15, copy 20 and 30, put 40.
                for (const std::uint32_t id : in) {
                    const auto at = std::upper_bound(from, old.end(), id, before);
                    order.insert(order.end(), from, at);
                    order.push_back(id);
                    from = at;
                }
                order.insert(order.end(), from, old.end());
                orders_[s] = std::move(order);
            }
            // Needed even when no article came, as removals move the later places down and new
            // slots lengthen the table.
            placeOrder(sort);
        }
    } catch (const std::bad_alloc&) {
        drop();
        return NoMemory();
    }
    // Cleared at the very end, so that a change is not forgotten before it is in the table.
    pendingRemoved_.clear();
    pendingAdded_.clear();
    return {};
}

// A failed apply is not reported: the table is dropped and built again, and only a failure of
// that, or of reading the pages, reaches the caller.
Status SortedArticles::table(bool pages) {
    if (ready_) {
        const Status applied = apply();
        // A table that no longer fits the catalogue is made again.
        const Result<std::int32_t> count = catalogue_.recordCount(RecordKind::Article);
        if (!applied.ok() || !count.status.ok() || count.value < 0 ||
            static_cast<std::size_t>(count.value) != live_)
            drop();
    }
    if (!ready_) {
        const Status built = build();
        if (!built.ok())
            return built;
    }
    if (pages && !pagesKnown_)
        return readPages();
    return {};
}

// Forgets an earlier failure and tries again, whereas everything() and arrange() go on returning
// it.
Status SortedArticles::prepare(ArticleSort sort) {
    failed_.reset();
    return make(sort);
}

Status SortedArticles::make(ArticleSort sort) {
    // A remembered failure is returned at once, so that repeated calls do not each start another
    // long build. prepare() or a change in the catalogue clears it.
    if (failed_)
        return *failed_;
    const Status ready = table(sort == ArticleSort::ByPage);
    if (!ready.ok()) {
        failed_ = ready;
        return ready;
    }
    if (!made_[static_cast<std::size_t>(sort)]) {
        try {
            makeOrder(sort);
        } catch (const std::bad_alloc&) {
            drop();
            return NoMemory();
        }
    }
    return {};
}

Result<const ArticleSequence*> SortedArticles::everything(ArticleSort sort) {
    const Status prepared = make(sort);
    if (!prepared.ok())
        return {nullptr, prepared};
    // The sequence belongs to this object and reads its arrays in place, so what it shows changes
    // when the table is next applied or dropped.
    return {&*sequences_[static_cast<std::size_t>(sort)], {}};
}

Result<std::vector<RecPos>> SortedArticles::arrange(ArticleSort sort,
                                                    std::span<const RecPos> positions) {
    if (failed_)
        return {{}, *failed_};
    // A few articles in name order before the table is made: their name keys
    // are the index's own (compared byte by byte, each unique), so reading
    // them costs less than walking a large catalogue's index.
    if (sort == ArticleSort::ByName && !ready_ && positions.size() <= directLimit_)
        return arrangeByName(positions);
    // Only the table is needed, not a made order, because just the given positions are sorted.
    const Status ready = table(sort == ArticleSort::ByPage);
    if (!ready.ok()) {
        failed_ = ready;
        return {{}, ready};
    }
    try {
        rankLocations();
        std::vector<std::pair<Key, RecPos>> keyed;
        keyed.reserve(positions.size());
        for (const RecPos position : positions) {
            const std::uint32_t e = entryOf(position);
            // Positions the table does not hold are left out, so the result can be shorter than
            // the input.
            if (e != kNone)
                keyed.push_back({keyOf(sort, entries_[e]), position});
        }
        return {InKeyOrder(keyed), {}};
    } catch (const std::bad_alloc&) {
        return {{}, NoMemory()};
    }
}

// Unlike the way through the table, a position that cannot be read fails the whole call.
Result<std::vector<RecPos>> SortedArticles::arrangeByName(std::span<const RecPos> positions) {
    try {
        std::vector<std::pair<ArticleNameKey, RecPos>> keyed;
        keyed.reserve(positions.size());
        auto record = std::make_unique<ArticleRecord>();
        for (const RecPos position : positions) {
            const Status read = catalogue_.read(position, *record);
            if (!read.ok())
                return {{}, read};
            keyed.push_back({MakeArticleNameKey(*record), position});
        }
        return {InKeyOrder(keyed), {}};
    } catch (const std::bad_alloc&) {
        return {{}, NoMemory()};
    }
}

std::size_t SortedArticles::memory() const {
    std::size_t bytes = entries_.capacity() * sizeof(Entry) +
                        byPosition_.capacity() * sizeof(Place) +
                        freeEntries_.capacity() * sizeof(std::uint32_t);
    for (std::size_t s = 0; s < kArticleSorts; ++s)
        bytes += (orders_[s].capacity() + places_[s].capacity()) * sizeof(std::uint32_t);
    // Counted twice because the text is held both in locations_ and as a key in locationIds_. The
    // figure is an estimate: the map's own nodes and the pending changes are not included.
    for (const std::string& text : locations_) bytes += 2 * (sizeof text + text.capacity());
    return bytes;
}

// Called before a change is recorded, and says whether to record it. Any change clears the
// remembered failure, since the next attempt may go differently.
bool SortedArticles::noting() {
    failed_.reset();
    if (!ready_)
        return false;
    // With 80,000 articles the bound is 10,000 waiting changes, unless applyLimit_ is higher. The
    // change at hand need not be noted after the drop, as the next build will find it in the
    // catalogue.
    if (pendingAdded_.size() + pendingRemoved_.size() >= std::max(applyLimit_, live_ / 8)) {
        drop();  // made again at the next use: cheaper than applying so many
        return false;
    }
    return true;
}

void SortedArticles::articleAdded(RecPos position, const ArticleRecord& article) {
    // Keeps the key and page so that apply() need not read the record. A removal noted for the
    // same position stays, as it concerns the article that was there before.
    if (noting())
        pendingAdded_[position] = {MakeArticleNameKey(article), article.page};
}

void SortedArticles::articleRemoved(RecPos position) {
    if (!noting())
        return;
    pendingAdded_.erase(position);
    // Noted even if the article came since the last apply, because the table may hold an older one
    // at this position; apply() passes over positions it does not know.
    pendingRemoved_.insert(position);
}

// The call does not say which changes were taken back, so the table cannot be corrected and is
// made afresh at the next use.
void SortedArticles::changesUndone() {
    failed_.reset();
    drop();
}

std::uint32_t SortedArticles::Sequence::size() const {
    return static_cast<std::uint32_t>(owner_.live_);
}

RecPos SortedArticles::Sequence::at(std::uint32_t index) const {
    const auto& order = owner_.orders_[static_cast<std::size_t>(sort_)];
    // An index past the end gives 0, the position no article has.
    return index < order.size() ? owner_.entries_[order[index]].position : 0;
}

// Counts from 1, so that 0 can mean that the article is not in the table. The order must have been
// made, which everything() sees to before handing out the sequence.
std::uint32_t SortedArticles::Sequence::ordinalOf(RecPos position) const {
    const std::uint32_t e = owner_.entryOf(position);
    if (e == kNone)
        return 0;
    const std::uint32_t place = owner_.places_[static_cast<std::size_t>(sort_)][e];
    return place == kNone ? 0 : place + 1;
}

}  // namespace store
