#include "store/ArticleBatch.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <numeric>

#include "Bytes.h"
#include "Report.h"
#include "platform/MessageBox.h"
#include "tabrixdb/tabrixdb.h"

namespace store {

using internal::ErrorBoxId;
using internal::NoMemory;

namespace {

constexpr std::string_view kAddWhere = "AddArticleRecord";

// A position of 0 from a call that returns positions: the handler's last
// error, which is never 0 for a failed allocation.
int PositionError() {
    const int error = tabrixdb::uerr_cod();
    return error != 0 ? error : tabrixdb::kZeroPosition;
}

// Bytes a map entry of a counted keyword or location takes, about.
constexpr std::size_t kCountBytes = 160;

// Entries of one index: `length`-byte keys back to back, sorted with their
// positions, for ADDKEYS.
class Entries {
  public:
    explicit Entries(std::size_t length) : length_(length) {}
    void add(const std::uint8_t* key, RecPos position) {
        keys_.insert(keys_.end(), key, key + length_);
        positions_.push_back(position);
    }
    // Writes the position into the last 4 bytes of every key (an index with
    // duplicates orders by them), then sorts.
    void sort(bool suffix) {
        const std::size_t n = positions_.size();
        if (suffix)
            for (std::size_t i = 0; i < n; ++i)
                PutBigEndian32(&keys_[i * length_ + length_ - 4], positions_[i]);
        std::vector<std::uint32_t> order(n);
        std::iota(order.begin(), order.end(), 0u);
        std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return std::memcmp(&keys_[a * length_], &keys_[b * length_], length_) < 0;
        });
        std::vector<std::uint8_t> keys(keys_.size());
        std::vector<RecPos> positions(n);
        for (std::size_t i = 0; i < n; ++i) {
            std::memcpy(&keys[i * length_], &keys_[order[i] * length_], length_);
            positions[i] = positions_[order[i]];
        }
        keys_ = std::move(keys);
        positions_ = std::move(positions);
    }
    int write(int indexFile) const {
        return tabrixdb::ADDKEYS(indexFile, keys_.data(), positions_.data(),
                                 static_cast<std::uint32_t>(positions_.size()));
    }

  private:
    std::size_t length_;
    std::vector<std::uint8_t> keys_;
    std::vector<RecPos> positions_;
};

Status ArticleFailure(int status) {
    return internal::OperationError(kAddWhere, resources::kAddArticleError, status);
}

}  // namespace

bool ArticleBatch::queued(const ArticleNameKey& key) const {
    return names_.count(Key(key.begin(), key.end())) != 0;
}

bool ArticleBatch::holds(const ArticleRecord& record) {
    const ArticleNameKey key = MakeArticleNameKey(record);
    return queued(key) ||
           tabrixdb::EQLKEY(catalogue_.baseFile() + kArticleNameIndex, key.data()) != 0;
}

Result<bool> ArticleBatch::add(const ArticleRecord& record) {
    try {
        const ArticleNameKey nameKey = MakeArticleNameKey(record);
        if (queued(nameKey) ||
            tabrixdb::EQLKEY(catalogue_.baseFile() + kArticleNameIndex, nameKey.data()) != 0) {
            internal::FileMessageId(resources::kDuplicateArticle, platform::Buttons::Ok, 0,
                                    {TextOf(record.name)});
            return {false,
                    Status::Failure(kAddWhere, Fault::Duplicate, tabrixdb::kKeyExists, true)};
        }
        const std::vector<std::uint8_t> stored = EncodeArticleRecord(record);
        std::vector<std::size_t> slots;
        const std::vector<ArticleKeywordKey> keywordKeys = DistinctKeywordKeys(record, &slots);
        const ArticleLocationKey locationKey = MakeArticleLocationKey(record);

        starts_.push_back(records_.size());
        records_.insert(records_.end(), stored.begin(), stored.end());
        nameKeys_.insert(nameKeys_.end(), nameKey.begin(), nameKey.end());
        names_.emplace(nameKey.begin(), nameKey.end());
        locationKeys_.insert(locationKeys_.end(), locationKey.begin(), locationKey.end());
        keywordStarts_.push_back(keywordKeys_.size());
        bytes_ += stored.size() + 2 * nameKey.size() + locationKey.size() + 64;

        const LocationNameKey locationName =
            MakeLocationNameKey(TextOf(record.location), record.month, record.day, record.year,
                                record.volumeMajor, record.volumeMinor);
        Key location(locationName.begin(), locationName.end());
        auto [at, fresh] = locations_.try_emplace(location);
        if (fresh) {
            at->second.text = TextOf(record.location);
            at->second.month = record.month;
            at->second.day = record.day;
            at->second.year = record.year;
            at->second.volumeMajor = record.volumeMajor;
            at->second.volumeMinor = record.volumeMinor;
            locationOrder_.push_back(std::move(location));
            bytes_ += kCountBytes;
        }
        ++at->second.delta;
        for (std::size_t i = 0; i < keywordKeys.size(); ++i) {
            // The keyword name key is the article keyword key's text part.
            Key keyword(keywordKeys[i].begin(), keywordKeys[i].begin() + kKeywordNameKeyLength);
            keywordKeys_.insert(keywordKeys_.end(), keyword.begin(), keyword.end());
            bytes_ += keyword.size();
            auto [k, first] = keywords_.try_emplace(keyword);
            if (first) {
                k->second.text = TextOf(record.keywords[slots[i]]);
                keywordOrder_.push_back(std::move(keyword));
                bytes_ += kCountBytes;
            }
            ++k->second.delta;
        }
    } catch (const std::bad_alloc&) {
        return {false, NoMemory(kAddWhere)};
    }
    return {true, {}};
}

void ArticleBatch::clear() {
    records_.clear();
    starts_.clear();
    nameKeys_.clear();
    locationKeys_.clear();
    keywordKeys_.clear();
    keywordStarts_.clear();
    names_.clear();
    locationOrder_.clear();
    keywordOrder_.clear();
    locations_.clear();
    keywords_.clear();
    bytes_ = 0;
}

Status ArticleBatch::writeRecords(std::vector<RecPos>* positions) {
    const int data = catalogue_.baseFile() + kArticleData;
    positions->reserve(starts_.size());
    for (std::size_t i = 0; i < starts_.size(); ++i) {
        const std::size_t end = i + 1 < starts_.size() ? starts_[i + 1] : records_.size();
        const RecPos at = tabrixdb::ADDVREC(data, &records_[starts_[i]],
                                            static_cast<std::uint32_t>(end - starts_[i]));
        if (at == 0)
            return ArticleFailure(PositionError());
        positions->push_back(at);
    }
    return {};
}

Status ArticleBatch::writeArticleEntries(const std::vector<RecPos>& positions) {
    const int base = catalogue_.baseFile();
    const std::size_t n = positions.size();
    Entries names(kArticleNameKeyLength), locations(kArticleLocationKeyLength),
        keywords(kArticleKeywordKeyLength);
    ArticleKeywordKey key{};
    for (std::size_t i = 0; i < n; ++i) {
        names.add(&nameKeys_[i * kArticleNameKeyLength], positions[i]);
        locations.add(&locationKeys_[i * kArticleLocationKeyLength], positions[i]);
        const std::size_t end = i + 1 < n ? keywordStarts_[i + 1] : keywordKeys_.size();
        for (std::size_t k = keywordStarts_[i]; k < end; k += kKeywordNameKeyLength) {
            std::memcpy(key.data(), &keywordKeys_[k], kKeywordNameKeyLength);
            keywords.add(key.data(), positions[i]);
        }
    }
    names.sort(false);
    locations.sort(true);
    keywords.sort(true);
    int status = names.write(base + kArticleNameIndex);
    if (status == 0)
        status = locations.write(base + kArticleLocationIndex);
    if (status == 0)
        status = keywords.write(base + kArticleKeywordIndex);
    if (status == 0)
        status = internal::CountNumRecs(base + kArticleData, static_cast<int>(n));
    return status == 0 ? Status{} : ArticleFailure(status);
}

// Counts the queued articles' keywords (or locations) in: each one's record
// gets its new count once and its usage entry moves; those not stored yet
// are stored with their count, in the order they were first met. The name
// entry of a record stays where it is (its key does not change with the
// count); the new entries go in in key order.
Status ArticleBatch::writeCounts(bool keywordKind) {
    const int base = catalogue_.baseFile();
    const int data = base + (keywordKind ? kKeywordData : kLocationData);
    const int nameIndex = data + 1, usageIndex = data + 2;
    const std::string_view where = keywordKind ? "AddKeywordRecord" : "AddLocationRecord";
    const resources::StringId errorText =
        keywordKind ? resources::kAddKeywordError : resources::kAddLocationError;
    const std::vector<Key>& order = keywordKind ? keywordOrder_ : locationOrder_;
    const auto& counts = keywordKind ? keywords_ : locations_;
    Entries newNames(keywordKind ? kKeywordNameKeyLength : kLocationNameKeyLength);
    Entries newUsages(keywordKind ? kKeywordUsageKeyLength : kLocationUsageKeyLength);
    int created = 0;
    auto failed = [&](const Count& c, int status) {
        if (status == tabrixdb::kNoMemory)
            return NoMemory(where);
        ErrorBoxId(where, errorText, {c.text, status});
        return Status::Failure(where, status, true);
    };
    std::uint8_t buffer[kMaxStoredLocationSize > kMaxStoredKeywordSize ? kMaxStoredLocationSize
                                                                       : kMaxStoredKeywordSize];
    for (const Key& name : order) {
        const Count& c = counts.at(name);
        const auto* nameKey = reinterpret_cast<const std::uint8_t*>(name.data());
        RecPos at = tabrixdb::EQLKEY(nameIndex, nameKey);
        if (at == 0 && tabrixdb::uerr_cod() != 0)
            return failed(c, tabrixdb::uerr_cod());
        if (at != 0) {
            std::memset(buffer, 0, sizeof buffer);
            const std::uint32_t size = keywordKind ? kMaxStoredKeywordSize : kMaxStoredLocationSize;
            int status = tabrixdb::RDVREC(data, at, buffer, size);
            const std::uint32_t length = status == 0 ? tabrixdb::GTVLEN(data, at) : 0;
            if (status == 0 && length == 0)
                status = PositionError();
            std::uint8_t* count = buffer + (keywordKind ? 0 : 5);
            const std::uint32_t value = internal::GetLittleEndian32(count);
            if (status == 0) {
                std::vector<std::uint8_t> usage;
                if (keywordKind) {
                    KeywordRecord r;
                    DecodeKeywordRecord(buffer, size, &r);
                    const KeywordKeys keys = MakeKeywordKeys(r);
                    status = tabrixdb::DELCHK(usageIndex, keys.usage.data(), at);
                    r.count += c.delta;
                    const KeywordKeys moved = MakeKeywordKeys(r);
                    usage.assign(moved.usage.begin(), moved.usage.end());
                } else {
                    LocationRecord r;
                    DecodeLocationRecord(buffer, size, &r);
                    const LocationKeys keys = MakeLocationKeys(r);
                    status = tabrixdb::DELCHK(usageIndex, keys.usage.data(), at);
                    r.count += c.delta;
                    const LocationKeys moved = MakeLocationKeys(r);
                    usage.assign(moved.usage.begin(), moved.usage.end());
                }
                internal::PutLittleEndian32(count, value + static_cast<std::uint32_t>(c.delta));
                if (status == 0)
                    status = tabrixdb::WRTVREC(data, at, buffer, length);
                if (status == 0)
                    newUsages.add(usage.data(), at);
            }
            if (status != 0)
                return failed(c, status);
            continue;
        }
        std::vector<std::uint8_t> stored, usage;
        if (keywordKind) {
            KeywordRecord r;
            SetText(r.name, c.text);
            r.count = c.delta;
            stored = EncodeKeywordRecord(r);
            const KeywordKeys keys = MakeKeywordKeys(r);
            usage.assign(keys.usage.begin(), keys.usage.end());
        } else {
            LocationRecord r;
            SetText(r.name, c.text);
            r.month = c.month;
            r.day = c.day;
            r.year = c.year;
            r.volumeMajor = c.volumeMajor;
            r.volumeMinor = c.volumeMinor;
            r.count = c.delta;
            stored = EncodeLocationRecord(r);
            const LocationKeys keys = MakeLocationKeys(r);
            usage.assign(keys.usage.begin(), keys.usage.end());
        }
        at = tabrixdb::ADDVREC(data, stored.data(), static_cast<std::uint32_t>(stored.size()));
        if (at == 0)
            return failed(c, PositionError());
        newNames.add(nameKey, at);
        newUsages.add(usage.data(), at);
        ++created;
    }
    newNames.sort(false);
    newUsages.sort(false);
    int status = newNames.write(nameIndex);
    if (status == 0)
        status = newUsages.write(usageIndex);
    if (status == 0 && created > 0)
        status = internal::CountNumRecs(data, created);
    return status == 0 ? Status{} : ArticleFailure(status);
}

Status ArticleBatch::flush() {
    if (starts_.empty())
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
    } catch (const std::bad_alloc&) {
        status = NoMemory(kAddWhere);
    }
    clear();
    return status;
}

}  // namespace store
