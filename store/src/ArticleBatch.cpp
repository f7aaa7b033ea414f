/*
 * Gathers new articles in memory and writes them out together, so that each index gets its entries
 * in key order. add() refuses duplicates, then appends the encoded record, its keys and its
 * location and keyword counts to parallel arrays in which one index stands for one article.
 * flush() writes the data records first, because the index entries need their positions, then the
 * article entries, the location counts and the keyword counts, and finally tells the watchers. The
 * queue is emptied after a flush whether it succeeded or not, but the filter of names seen lives
 * as long as the batch.
 */
#include "store/ArticleBatch.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <numeric>
#include <type_traits>

#include "Bytes.h"
#include "Ops.h"
#include "Report.h"
#include "platform/MessageBox.h"
#include "tabrixdb/tabrixdb.h"

namespace store {

using internal::ErrorBoxId;
using internal::NoMemory;

namespace {

// The operation name that failures of this batch carry, also for memory running out in flush().
constexpr std::string_view kAddWhere = "AddArticleRecord";

// A position of 0 from a call that returns positions: the handler's last
// error, which is never 0 for a failed allocation.
int PositionError() {
    const int error = tabrixdb::uerr_cod();
    return error != 0 ? error : tabrixdb::kZeroPosition;
}

// A 64-bit hash of key bytes.
std::uint64_t HashOf(const std::uint8_t* p, std::size_t n) {
    // The length goes into the seed, so that keys which differ only in trailing zero bytes still
    // start from different values.
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    // The last 0 to 7 bytes are padded with zeros to a full word. A key whose length is a multiple
    // of 8 mixes in a zero word here.
    std::uint64_t w = 0;
    std::memcpy(&w, p, n);
    h = (h ^ w) * 0x94D049BB133111EBull;
    return h ^ (h >> 29);
}

// The Bloom filter of a batch that knows every article: 2^24 bits (2 MiB),
// four bits a key, wrong about one key in 500 with a million keys.
constexpr std::size_t kSeenWords = (std::size_t{1} << 24) / 64;
constexpr int kSeenBits = 4;

// Calls `bit(word, mask)` for each filter bit of a hash; adding and testing must both go through
// here so that they agree on the bits. Bit number 130, for example, is word 2 with the mask 1 <<
// 2.
template <typename Bit>
void SeenBits(std::uint64_t hash, Bit bit) {
    // The step is made odd: as the number of bits is a power of two, the four positions hash, hash
    // + step, hash + 2 * step and hash + 3 * step are then distinct.
    const std::uint64_t step = (hash >> 32) | 1;
    for (int i = 0; i < kSeenBits; ++i) {
        const std::uint64_t b = (hash + static_cast<std::uint64_t>(i) * step) % (kSeenWords * 64);
        bit(b / 64, std::uint64_t{1} << (b % 64));
    }
}

// Entries of an index written in key order, a run of them at a time:
// `put(i, key)` writes the key of entry `order[i]` (position bytes
// included), `positions[order[i]]` is its record.
constexpr std::size_t kEntriesPerCall = 256;

// Stops at the first failing call and returns its code, leaving the runs before it written. An
// empty `order` writes nothing and returns 0.
template <typename Put>
int WriteEntries(int indexFile, std::size_t keyLength, const std::vector<std::uint32_t>& order,
                 const std::vector<RecPos>& positions, Put put) {
    // Room for one run only, filled again for each: 600 entries go out as runs of 256, 256 and 88.
    std::vector<std::uint8_t> keys(std::min(order.size(), kEntriesPerCall) * keyLength);
    std::vector<RecPos> at;
    at.reserve(std::min(order.size(), kEntriesPerCall));
    for (std::size_t from = 0; from < order.size(); from += kEntriesPerCall) {
        const std::size_t n = std::min(kEntriesPerCall, order.size() - from);
        at.clear();
        for (std::size_t i = 0; i < n; ++i) {
            put(order[from + i], &keys[i * keyLength]);
            // `positions` is indexed by the entry's own number, not by its rank in `order`, so
            // callers sort the numbers and leave the positions alone.
            at.push_back(positions[order[from + i]]);
        }
        if (int rc =
                tabrixdb::ADDKEYS(indexFile, keys.data(), at.data(), static_cast<std::uint32_t>(n)))
            return rc;
    }
    return 0;
}

// The numbers 0 to n - 1, to be sorted in place of the entries themselves.
std::vector<std::uint32_t> Indexes(std::size_t n) {
    std::vector<std::uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    return order;
}

// Reports a handler error with the text for adding an article and returns it as a status.
Status ArticleFailure(int status) {
    return internal::OperationError(kAddWhere, resources::kAddArticleError, status);
}

}  // namespace

// The set of names keeps article numbers, and its hash and equality are given this batch to look
// the keys up in, so they depend on the batch staying at its address.
ArticleBatch::ArticleBatch(Catalogue& catalogue)
    : catalogue_(catalogue), names_(0, NameHash{this}, NameEqual{this}) {
    // With no articles stored at the start, each stored article came through this batch and is in
    // the filter. That holds only while nothing else adds articles to the catalogue during the
    // batch's life.
    knowsAll_ = catalogue.recordCount(RecordKind::Article).value == 0;
    if (knowsAll_) {
        try {
            seen_.assign(kSeenWords, 0);
        } catch (const std::bad_alloc&) {
            knowsAll_ = false;  // every article looked up instead
        }
    }
}

// The probe carries the key and its hash, so a name can be looked for before it has a number in
// the batch.
bool ArticleBatch::queued(const ArticleNameKey& key, std::uint64_t hash) {
    return names_.find(NameProbe{key.data(), hash}) != names_.end();
}

// Looks in the filter first, when there is one, and goes to the name index only if the filter
// cannot rule the name out.
bool ArticleBatch::inCatalogue(const ArticleNameKey& key, std::uint64_t hash) const {
    if (knowsAll_) {
        // One clear bit proves the name was never added. Four set bits may have come from other
        // names, so the index has the last word.
        bool all = true;
        SeenBits(hash,
                 [&](std::size_t word, std::uint64_t bit) { all = all && (seen_[word] & bit); });
        if (!all)
            return false;  // never queued, so never added
    }
    return tabrixdb::EQLKEY(catalogue_.baseFile() + kArticleNameIndex, key.data()) != 0;
}

// Makes the same test as add(), without a message and without queueing anything.
bool ArticleBatch::holds(const ArticleRecord& record) {
    const ArticleNameKey key = MakeArticleNameKey(record);
    const std::uint64_t hash = HashOf(key.data(), key.size());
    return queued(key, hash) || inCatalogue(key, hash);
}

// Counts one more use of a key and returns its number in `counts`. The map holds that number, so
// map and vector must grow and be cleared together. A first keyword gets number 0 with a delta of
// 1; met again, it returns 0 and the delta becomes 2.
std::uint32_t ArticleBatch::counted(std::vector<Count>& counts,
                                    std::unordered_map<std::string, std::uint32_t>& byKey,
                                    std::string key, bool* fresh) {
    // The size is taken before the element is appended, which makes it the number the new element
    // will have.
    auto [at, added] = byKey.try_emplace(std::move(key), static_cast<std::uint32_t>(counts.size()));
    *fresh = added;
    if (added) {
        counts.emplace_back();
        counts.back().key = at->first;
    }
    ++counts[at->second].delta;
    return at->second;
}

// Returns true once the article is queued. A duplicate, whether queued or stored, gives false with
// a status marked as reported, since the message has been shown here. Nothing reaches the files
// before flush().
Result<bool> ArticleBatch::add(const ArticleRecord& record) {
    try {
        const ArticleNameKey nameKey = MakeArticleNameKey(record);
        const std::uint64_t hash = HashOf(nameKey.data(), nameKey.size());
        if (queued(nameKey, hash) || inCatalogue(nameKey, hash)) {
            internal::FileMessageId(resources::kDuplicateArticle, platform::Buttons::Ok, 0,
                                    {TextOf(record.name)});
            return {false,
                    Status::Failure(kAddWhere, Fault::Duplicate, tabrixdb::kKeyExists, true)};
        }
        const std::vector<std::uint8_t> stored = EncodeArticleRecord(record);
        std::vector<std::size_t> slots;
        const std::vector<ArticleKeywordKey> keywordKeys = DistinctKeywordKeys(record, &slots);

        // The article's number, shared by the parallel arrays. Only the start of each record is
        // kept: records of 120 and 80 bytes start at 0 and 120, and the second ends at the 200
        // bytes held in all.
        const auto index = static_cast<std::uint32_t>(recordStarts_.size());
        recordStarts_.push_back(static_cast<std::uint32_t>(records_.size()));
        records_.insert(records_.end(), stored.begin(), stored.end());
        nameKeys_.insert(nameKeys_.end(), nameKey.begin(), nameKey.end());
        nameHashes_.push_back(hash);
        // Goes in after the key and hash are appended, because the set holds the bare number and
        // finds the name through the batch.
        names_.insert(index);
        if (knowsAll_)
            SeenBits(hash, [&](std::size_t word, std::uint64_t bit) { seen_[word] |= bit; });

        // The key covers the issue as well as the name, so two issues of one periodical are
        // counted as two locations.
        const LocationNameKey locationName =
            MakeLocationNameKey(TextOf(record.location), record.month, record.day, record.year,
                                record.volumeMajor, record.volumeMinor);
        bool fresh = false;
        const std::uint32_t location =
            counted(locations_, locationIndex_,
                    std::string(locationName.begin(), locationName.end()), &fresh);
        // Only the first article of a location fills in its text, issue and index key. Later ones
        // share them, as the text part of the key is the same for all of them.
        if (fresh) {
            Count& c = locations_.back();
            c.text = TextOf(record.location);
            CopyIssue(record, c);
            c.articleKey = MakeArticleLocationKey(record);
        }
        articleLocations_.push_back(location);
        // Noted before the keywords are appended. An article without keywords gets the same start
        // as the one after it, which makes its range empty.
        keywordStarts_.push_back(static_cast<std::uint32_t>(articleKeywords_.size()));
        // The keys are distinct within the article, so a keyword entered twice in one article
        // counts once. `slots[i]` tells which of the record's keywords the key came from.
        for (std::size_t i = 0; i < keywordKeys.size(); ++i) {
            // The keyword name key is the article keyword key's text part.
            const std::uint32_t k = counted(
                keywords_, keywordIndex_,
                std::string(keywordKeys[i].begin(), keywordKeys[i].begin() + kKeywordNameKeyLength),
                &fresh);
            if (fresh)
                keywords_.back().text = TextOf(record.keywords[slots[i]]);
            articleKeywords_.push_back(k);
        }
    } catch (const std::bad_alloc&) {
        return {false, NoMemory(kAddWhere)};
    }
    return {true, {}};
}

// An estimate of the memory the queue holds. Capacities are used rather than sizes, because
// clear() empties the vectors without having to give their memory back. The filter, whose size is
// fixed, is not included.
std::size_t ArticleBatch::bytes() const {
    // Each element of the set, the maps and the counts, with its node, about.
    constexpr std::size_t kSetElement = 40, kCount = sizeof(Count) + 200;
    return records_.capacity() + recordStarts_.capacity() * 4 + nameKeys_.capacity() +
           nameHashes_.capacity() * 8 + articleLocations_.capacity() * 4 +
           articleKeywords_.capacity() * 4 + keywordStarts_.capacity() * 4 +
           names_.size() * kSetElement + names_.bucket_count() * 8 +
           (locations_.size() + keywords_.size()) * kCount;
}

// Empties the queue but keeps `seen_` and `knowsAll_`: the flushed articles are in the catalogue
// now, and the filter must go on knowing them.
void ArticleBatch::clear() {
    records_.clear();
    recordStarts_.clear();
    nameKeys_.clear();
    nameHashes_.clear();
    articleLocations_.clear();
    articleKeywords_.clear();
    keywordStarts_.clear();
    names_.clear();
    locations_.clear();
    keywords_.clear();
    locationIndex_.clear();
    keywordIndex_.clear();
}

// Stores the records in the order they were queued, so that `positions[i]` is the place of article
// i. The functions that follow rely on this pairing.
Status ArticleBatch::writeRecords(std::vector<RecPos>* positions) {
    const int data = catalogue_.baseFile() + kArticleData;
    positions->reserve(recordStarts_.size());
    for (std::size_t i = 0; i < recordStarts_.size(); ++i) {
        // A record ends where the next one starts, and the last one at the end of the buffer.
        const std::size_t end =
            i + 1 < recordStarts_.size() ? recordStarts_[i + 1] : records_.size();
        const RecPos at = tabrixdb::ADDVREC(data, &records_[recordStarts_[i]],
                                            static_cast<std::uint32_t>(end - recordStarts_[i]));
        if (at == 0)
            return ArticleFailure(PositionError());
        positions->push_back(at);
    }
    return {};
}

// Writes the name, location and keyword entries of the queued articles, each index sorted by its
// own key, and then raises the record count. The first failure skips the rest.
Status ArticleBatch::writeArticleEntries(const std::vector<RecPos>& positions) {
    const int base = catalogue_.baseFile();
    const std::size_t n = positions.size();
    const std::uint8_t* names = nameKeys_.data();
    // Widened before the multiplication, so that the offset is not computed in 32 bits.
    auto name = [&](std::uint32_t i) { return names + std::size_t{i} * kArticleNameKeyLength; };
    std::vector<std::uint32_t> order = Indexes(n);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return std::memcmp(name(a), name(b), kArticleNameKeyLength) < 0;
    });
    int status = WriteEntries(base + kArticleNameIndex, kArticleNameKeyLength, order, positions,
                              [&](std::uint32_t i, std::uint8_t* key) {
                                  std::memcpy(key, name(i), kArticleNameKeyLength);
                              });
    // Entries of an index with duplicates: its text, then the position.
    constexpr std::size_t kLocationText = kArticleLocationKeyLength - 4;
    auto location = [&](std::uint32_t i) {
        return locations_[articleLocations_[i]].articleKey.data();
    };
    if (status == 0) {
        order = Indexes(n);
        std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            // Articles of one location are ordered by position. The position is stored most
            // significant byte first, so this is also the order of the complete keys.
            const int c = std::memcmp(location(a), location(b), kLocationText);
            return c < 0 || (c == 0 && positions[a] < positions[b]);
        });
        status = WriteEntries(base + kArticleLocationIndex, kArticleLocationKeyLength, order,
                              positions, [&](std::uint32_t i, std::uint8_t* key) {
                                  std::memcpy(key, location(i), kLocationText);
                                  // The shared key supplies the text only; its last four bytes are
                                  // replaced by this article's own position.
                                  PutBigEndian32(key + kLocationText, positions[i]);
                              });
    }
    if (status == 0) {
        // One entry per keyword of each article: (keyword, article) pairs.
        std::vector<std::uint32_t> article(articleKeywords_.size());
        // Turns the starts into an owner for each pair. With starts 0, 2, 2 and three pairs, the
        // owners are 0, 0, 2: article 1 has no keywords.
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t end = i + 1 < n ? keywordStarts_[i + 1] : articleKeywords_.size();
            for (std::size_t k = keywordStarts_[i]; k < end; ++k)
                article[k] = static_cast<std::uint32_t>(i);
        }
        // The positions are spread out to one per pair, because WriteEntries looks them up by the
        // number it is writing, which here is a pair and not an article.
        std::vector<RecPos> at(article.size());
        for (std::size_t k = 0; k < article.size(); ++k) at[k] = positions[article[k]];
        auto keyword = [&](std::uint32_t k) {
            return reinterpret_cast<const std::uint8_t*>(keywords_[articleKeywords_[k]].key.data());
        };
        order = Indexes(article.size());
        std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            const int c = std::memcmp(keyword(a), keyword(b), kKeywordNameKeyLength);
            return c < 0 || (c == 0 && at[a] < at[b]);
        });
        status = WriteEntries(base + kArticleKeywordIndex, kArticleKeywordKeyLength, order, at,
                              [&](std::uint32_t k, std::uint8_t* key) {
                                  std::memcpy(key, keyword(k), kKeywordNameKeyLength);
                                  PutBigEndian32(key + kKeywordNameKeyLength, at[k]);
                              });
    }
    // The count is raised by all the articles at once, and only after their entries are in.
    if (status == 0)
        status = internal::CountNumRecs(base + kArticleData, static_cast<int>(n));
    return status == 0 ? Status{} : ArticleFailure(status);
}

// Counts the queued articles' keywords (or locations) in: each one's record
// gets its new count once and its usage entry moves; those not stored yet
// are stored with their count, in the order they were first met. The name
// entry of a record stays where it is (its key does not change with the
// count). The records are looked for, and their old usage entries taken
// out, in key order, and the new entries go in in key order, so that each
// node is visited about once.
Status ArticleBatch::writeCounts(bool keywordKind) {
    const int base = catalogue_.baseFile();
    const int data = base + (keywordKind ? kKeywordData : kLocationData);
    // Relies on the file numbering: the name index and then the usage index directly follow their
    // data file.
    const int nameIndex = data + 1, usageIndex = data + 2;
    const std::string_view where = keywordKind ? "AddKeywordRecord" : "AddLocationRecord";
    const resources::StringId errorText =
        keywordKind ? resources::kAddKeywordError : resources::kAddLocationError;
    const std::vector<Count>& counts = keywordKind ? keywords_ : locations_;
    const std::size_t nameLength = keywordKind ? kKeywordNameKeyLength : kLocationNameKeyLength;
    const std::size_t usageLength = keywordKind ? kKeywordUsageKeyLength : kLocationUsageKeyLength;
    const std::size_t n = counts.size();
    // Running out of memory has its own message; other errors are shown with the text of the
    // keyword or location concerned. Both give a status to return straight away.
    auto failed = [&](const Count& c, int status) {
        if (status == tabrixdb::kNoMemory)
            return NoMemory(where);
        ErrorBoxId(where, errorText, {c.text, status});
        return Status::Failure(where, status, true);
    };
    auto name = [&](std::uint32_t i) {
        return reinterpret_cast<const std::uint8_t*>(counts[i].key.data());
    };
    std::vector<std::uint32_t> byName = Indexes(n);
    std::sort(byName.begin(), byName.end(), [&](std::uint32_t a, std::uint32_t b) {
        return std::memcmp(name(a), name(b), nameLength) < 0;
    });
    // Where each is stored (0: not yet), and its old and new usage keys.
    std::vector<RecPos> positions(n, 0);
    for (std::uint32_t i : byName) {
        positions[i] = tabrixdb::EQLKEY(nameIndex, name(i));
        // A position of 0 means either that the key is absent or that the search failed; the
        // handler's error code tells which.
        if (positions[i] == 0 && tabrixdb::uerr_cod() != 0)
            return failed(counts[i], tabrixdb::uerr_cod());
    }
    // Row i belongs to `counts[i]` whatever order the loops take. The old rows of entries not
    // stored yet stay zero and are not read.
    std::vector<std::uint8_t> oldUsages(n * usageLength), usages(n * usageLength);
    // Chooses the key maker by record type at compile time, since keywords and locations have
    // different key structures.
    auto usageKey = [&](std::uint8_t* out, const auto& record) {
        if constexpr (std::is_same_v<std::decay_t<decltype(record)>, KeywordRecord>) {
            const KeywordKeys keys = MakeKeywordKeys(record);
            std::memcpy(out, keys.usage.data(), usageLength);
        } else {
            const LocationKeys keys = MakeLocationKeys(record);
            std::memcpy(out, keys.usage.data(), usageLength);
        }
    };
    std::uint8_t buffer[kMaxStoredLocationSize > kMaxStoredKeywordSize ? kMaxStoredLocationSize
                                                                       : kMaxStoredKeywordSize];
    const std::uint32_t size = keywordKind ? kMaxStoredKeywordSize : kMaxStoredLocationSize;
    std::vector<std::uint32_t> stored;  // the ones stored already, in key order
    for (std::uint32_t i : byName) {
        if (positions[i] == 0)
            continue;
        const Count& c = counts[i];
        // The decoder is given the full buffer size, not the record's length, so bytes left from a
        // longer record before must not remain.
        std::memset(buffer, 0, sizeof buffer);
        int status = tabrixdb::RDVREC(data, positions[i], buffer, size);
        // The record is written back with its own length, so only the count changes and the
        // position found above stays valid for the new usage entry.
        const std::uint32_t length = status == 0 ? tabrixdb::GTVLEN(data, positions[i]) : 0;
        if (status == 0 && length == 0)
            status = PositionError();
        if (status == 0) {
            // The count comes first in a keyword record and after five other bytes in a location
            // record. It is patched in place, leaving the other bytes as they were read.
            std::uint8_t* count = buffer + (keywordKind ? 0 : 5);
            const std::uint32_t value = internal::GetLittleEndian32(count);
            if (keywordKind) {
                KeywordRecord r;
                DecodeKeywordRecord(buffer, size, &r);
                // The old key must be made before the count changes, or the entry to take out
                // could not be found. With 7 stored and 3 queued, the old key holds 7 and the new
                // key and record hold 10.
                usageKey(&oldUsages[i * usageLength], r);
                r.count += c.delta;
                usageKey(&usages[i * usageLength], r);
            } else {
                LocationRecord r;
                DecodeLocationRecord(buffer, size, &r);
                usageKey(&oldUsages[i * usageLength], r);
                r.count += c.delta;
                usageKey(&usages[i * usageLength], r);
            }
            internal::PutLittleEndian32(count, value + static_cast<std::uint32_t>(c.delta));
            status = tabrixdb::WRTVREC(data, positions[i], buffer, length);
        }
        if (status != 0)
            return failed(c, status);
        stored.push_back(i);
    }
    std::sort(stored.begin(), stored.end(), [&](std::uint32_t a, std::uint32_t b) {
        return std::memcmp(&oldUsages[a * usageLength], &oldUsages[b * usageLength], usageLength) <
               0;
    });
    // All old entries go before a new one is written. The position is passed along with the key to
    // name the entry of this very record.
    for (std::uint32_t i : stored) {
        if (int status = tabrixdb::DELCHK(usageIndex, &oldUsages[i * usageLength], positions[i]))
            return failed(counts[i], status);
    }
    // The new ones, in the order they were first met.
    std::vector<std::uint32_t> created;
    // A position still 0 marks a record to be created. Filling it in here lets the index writing
    // below treat old and new records alike.
    for (std::uint32_t i = 0; i < n; ++i) {
        if (positions[i] != 0)
            continue;
        const Count& c = counts[i];
        std::vector<std::uint8_t> record;
        if (keywordKind) {
            KeywordRecord r;
            SetText(r.name, c.text);
            r.count = c.delta;
            record = EncodeKeywordRecord(r);
            usageKey(&usages[i * usageLength], r);
        } else {
            LocationRecord r;
            SetText(r.name, c.text);
            CopyIssue(c, r);
            r.count = c.delta;
            record = EncodeLocationRecord(r);
            usageKey(&usages[i * usageLength], r);
        }
        positions[i] =
            tabrixdb::ADDVREC(data, record.data(), static_cast<std::uint32_t>(record.size()));
        if (positions[i] == 0)
            return failed(c, PositionError());
        created.push_back(i);
    }
    // Created in the order met, but the name index needs them in key order.
    std::sort(created.begin(), created.end(), [&](std::uint32_t a, std::uint32_t b) {
        return std::memcmp(name(a), name(b), nameLength) < 0;
    });
    int status = WriteEntries(
        nameIndex, nameLength, created, positions,
        [&](std::uint32_t i, std::uint8_t* key) { std::memcpy(key, name(i), nameLength); });
    // Covers all n, as the records with a changed count lost their usage entry above and need a
    // new one just as the created ones do.
    std::vector<std::uint32_t> byUsage = Indexes(n);
    std::sort(byUsage.begin(), byUsage.end(), [&](std::uint32_t a, std::uint32_t b) {
        return std::memcmp(&usages[a * usageLength], &usages[b * usageLength], usageLength) < 0;
    });
    if (status == 0)
        status = WriteEntries(usageIndex, usageLength, byUsage, positions,
                              [&](std::uint32_t i, std::uint8_t* key) {
                                  std::memcpy(key, &usages[i * usageLength], usageLength);
                              });
    // Only created records add to the record count; a changed count adds no record.
    if (status == 0 && !created.empty())
        status = internal::CountNumRecs(data, static_cast<int>(created.size()));
    return status == 0 ? Status{} : ArticleFailure(status);
}

// Without watchers only the catalogue's change counter moves on, which saves decoding the articles
// again.
void ArticleBatch::tell(const std::vector<RecPos>& positions) {
    if (!internal::Watching::Watched(catalogue_)) {
        internal::Watching::Counted(catalogue_, positions.size());
        return;
    }
    // One record is reused for all the articles, so what a watcher is given holds good only during
    // the call.
    const auto article = std::make_unique<ArticleRecord>();
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const std::size_t end =
            i + 1 < recordStarts_.size() ? recordStarts_[i + 1] : records_.size();
        DecodeArticleRecord(&records_[recordStarts_[i]], end - recordStarts_[i], article.get());
        internal::Watching::Added(catalogue_, positions[i], *article);
    }
}

// Does nothing when no article is queued. A failure part way leaves the earlier writes in the
// files, as nothing is taken back here; undoing them is up to a transaction around the call.
Status ArticleBatch::flush() {
    if (recordStarts_.empty())
        return {};
    Status status;
    try {
        std::vector<RecPos> positions;
        status = writeRecords(&positions);
        if (status.ok())
            status = writeArticleEntries(positions);
        if (status.ok())
            status = writeCounts(false);
        if (status.ok())
            status = writeCounts(true);
        // The watchers hear of the articles only when every index and count is written. This must
        // come before clear(), because the articles are decoded from the queue.
        if (status.ok())
            tell(positions);
    } catch (const std::bad_alloc&) {
        status = NoMemory(kAddWhere);
    }
    clear();
    return status;
}

}  // namespace store
