#include "store/RecordOps.h"

#include <new>
#include <string>
#include <vector>

#include "Bytes.h"
#include "Ops.h"
#include "Report.h"
#include "platform/MessageBox.h"
#include "tabrixdb/tabrixdb.h"

namespace store {

using tabrixdb::uerr_cod;
using internal::ErrorBoxId;
using internal::FileMessageId;
using internal::NoMemory;

namespace {

// Status of an operation: 0 while every step succeeded, a handler error
// number, -1 when an inner operation failed and has reported it, -2 when an
// index walk ran off the end without meeting the entry it looked for.
constexpr int kReported = -1;
constexpr int kEntryNotFound = -2;

// Offsets of the indexes from their data file.
constexpr int kNameIndex = 1;
constexpr int kUsageIndex = 2;
constexpr int kArticleLocationIndexFromData = kArticleLocationIndex - kArticleData;
constexpr int kArticleKeywordIndexFromData = kArticleKeywordIndex - kArticleData;
constexpr int kKeywordDataFromArticleData = kKeywordData - kArticleData;
constexpr int kLocationDataFromArticleData = kLocationData - kArticleData;

// A position of 0 from a call that returns positions: the handler's last
// error, which is never 0 for a failed allocation.
int PositionError() {
    const int error = uerr_cod();
    return error != 0 ? error : tabrixdb::kZeroPosition;
}

// Removes this article's entry from a duplicates index: walks forward from
// the entry's key (position bytes 0) until it meets an entry that points at
// `position`. The walk passes over other articles' entries, whatever their key.
template <std::size_t N>
int RemoveDuplicateEntry(int indexFile, std::array<std::uint8_t, N> key, RecPos position) {
    std::array<std::uint8_t, N> found{};
    for (;;) {
        const RecPos at = tabrixdb::GTKEY(indexFile, key.data(), found.data());
        if (at == 0) {
            const int error = uerr_cod();
            return error != 0 ? error : kEntryNotFound;
        }
        if (at == position)
            return tabrixdb::DELCHK(indexFile, found.data(), position);
        key = found;
    }
}

// How the keyword and location records are read, written and keyed, for the
// steps that both kinds share.
struct KeywordTraits {
    using Record = KeywordRecord;
    static constexpr std::size_t kBufferSize = kMaxStoredKeywordSize;
    static bool Decode(const std::uint8_t* data, std::size_t size, Record* r) {
        return DecodeKeywordRecord(data, size, r);
    }
    static std::vector<std::uint8_t> Encode(const Record& r) { return EncodeKeywordRecord(r); }
    static KeywordKeys Keys(const Record& r) { return MakeKeywordKeys(r); }
    static constexpr std::size_t kCountOffset = 0;
};

struct LocationTraits {
    using Record = LocationRecord;
    static constexpr std::size_t kBufferSize = kMaxStoredLocationSize;
    static bool Decode(const std::uint8_t* data, std::size_t size, Record* r) {
        return DecodeLocationRecord(data, size, r);
    }
    static std::vector<std::uint8_t> Encode(const Record& r) { return EncodeLocationRecord(r); }
    static LocationKeys Keys(const Record& r) { return MakeLocationKeys(r); }
    static constexpr std::size_t kCountOffset = 5;
};

template <typename Keys>
int AddKeys(int dataFile, const Keys& keys, RecPos position) {
    int status = tabrixdb::ADDKEY(dataFile + kNameIndex, keys.name.data(), position, 0);
    if (status == 0)
        status = tabrixdb::ADDKEY(dataFile + kUsageIndex, keys.usage.data(), position, 0);
    return status;
}

template <typename Keys>
int DeleteKeys(int dataFile, const Keys& keys, RecPos position) {
    int status = tabrixdb::DELCHK(dataFile + kNameIndex, keys.name.data(), position);
    if (status == 0)
        status = tabrixdb::DELCHK(dataFile + kUsageIndex, keys.usage.data(), position);
    return status;
}

// Changes the count of the record at `position` by delta (+1 or -1). Its name
// and usage entries are taken out first and, while the count stays above 0,
// put back with the new count; at 0 the record is given back and "NumRecs"
// counted down.
template <typename Traits>
int RecountRecord(int dataFile, RecPos position, int delta) {
    std::uint8_t buffer[Traits::kBufferSize] = {};
    int status = tabrixdb::RDVREC(dataFile, position, buffer, sizeof buffer);
    if (status != 0)
        return status;
    typename Traits::Record record;
    Traits::Decode(buffer, sizeof buffer, &record);
    status = DeleteKeys(dataFile, Traits::Keys(record), position);
    if (status != 0)
        return status;
    record.count += delta;
    if (record.count == 0) {
        status = tabrixdb::RETVREC(dataFile, position);
        if (status == 0)
            status = internal::CountNumRecs(dataFile, -1);
        return status;
    }
    internal::PutLittleEndian32(buffer + Traits::kCountOffset,
                                static_cast<std::uint32_t>(record.count));
    const std::uint32_t length = tabrixdb::GTVLEN(dataFile, position);
    if (length == 0)
        return PositionError();
    status = tabrixdb::WRTVREC(dataFile, position, buffer, length);
    if (status == 0)
        status = AddKeys(dataFile, Traits::Keys(record), position);
    return status;
}

// Counts a record in: raises the count of the record found under `nameKey`,
// or stores `fresh` (count 1) as a new record.
template <typename Traits, typename NameKey>
int CountIn(int dataFile, const NameKey& nameKey, const typename Traits::Record& fresh) {
    const RecPos position = tabrixdb::EQLKEY(dataFile + kNameIndex, nameKey.data());
    if (position != 0)
        return RecountRecord<Traits>(dataFile, position, +1);
    if (uerr_cod() != 0)
        return uerr_cod();

    const std::vector<std::uint8_t> stored = Traits::Encode(fresh);
    const auto length = static_cast<std::uint32_t>(stored.size());
    const RecPos created = tabrixdb::NEWVREC(dataFile, length);
    if (created == 0)
        return PositionError();
    int status = tabrixdb::WRTVREC(dataFile, created, stored.data(), length);
    if (status == 0)
        status = AddKeys(dataFile, Traits::Keys(fresh), created);
    if (status == 0)
        status = internal::CountNumRecs(dataFile, +1);
    return status;
}

template <typename Traits, typename NameKey>
int CountOut(int dataFile, const NameKey& nameKey) {
    const RecPos position = tabrixdb::EQLKEY(dataFile + kNameIndex, nameKey.data());
    if (position == 0)
        return uerr_cod() != 0 ? uerr_cod() : kReported;
    return RecountRecord<Traits>(dataFile, position, -1);
}

}  // namespace

namespace internal {

Status AddKeyword(int dataFile, std::string_view keyword) {
    KeywordRecord fresh;
    SetText(fresh.name, keyword);
    fresh.count = 1;
    const int status = CountIn<KeywordTraits>(dataFile, MakeKeywordNameKey(keyword), fresh);
    if (status == 0)
        return {};
    ErrorBoxId("AddKeywordRecord", resources::kAddKeywordError, {keyword, status});
    return Status::Failure("AddKeywordRecord", status, true);
}

Status DeleteKeyword(int dataFile, std::string_view keyword) {
    const int status = CountOut<KeywordTraits>(dataFile, MakeKeywordNameKey(keyword));
    if (status == 0)
        return {};
    ErrorBoxId("DeleteKeywordRecord", resources::kDeleteKeywordError, {keyword, status});
    return Status::Failure("DeleteKeywordRecord", status, true);
}

Status AddLocation(int dataFile, std::string_view location, std::uint8_t month, std::uint8_t day,
                   std::uint8_t year, std::uint8_t volumeMajor, std::uint8_t volumeMinor) {
    LocationRecord fresh;
    SetText(fresh.name, location);
    fresh.month = month;
    fresh.day = day;
    fresh.year = year;
    fresh.volumeMajor = volumeMajor;
    fresh.volumeMinor = volumeMinor;
    fresh.count = 1;
    const int status = CountIn<LocationTraits>(
        dataFile, MakeLocationNameKey(location, month, day, year, volumeMajor, volumeMinor), fresh);
    if (status == 0)
        return {};
    ErrorBoxId("AddLocationRecord", resources::kAddLocationError, {location, status});
    return Status::Failure("AddLocationRecord", status, true);
}

Status DeleteLocation(int dataFile, std::string_view location, std::uint8_t month,
                      std::uint8_t day, std::uint8_t year, std::uint8_t volumeMajor,
                      std::uint8_t volumeMinor) {
    const int status = CountOut<LocationTraits>(
        dataFile, MakeLocationNameKey(location, month, day, year, volumeMajor, volumeMinor));
    if (status == 0)
        return {};
    ErrorBoxId("DeleteLocationRecord", resources::kDeleteLocationError, {location, status});
    return Status::Failure("DeleteLocationRecord", status, true);
}

Result<RecPos> AddArticle(int dataFile, const ArticleRecord& record) {
    constexpr std::string_view kWhere = "AddArticleRecord";
    std::vector<std::uint8_t> stored;
    std::vector<std::size_t> keywordSlots;
    std::vector<ArticleKeywordKey> keywordKeys;
    try {
        stored = EncodeArticleRecord(record);
        keywordKeys = DistinctKeywordKeys(record, &keywordSlots);
    } catch (const std::bad_alloc&) {
        return {0, NoMemory(kWhere)};
    }
    const auto length = static_cast<std::uint32_t>(stored.size());

    int status = 0;
    Status inner;  // the failure of a counting step, which reported it
    bool storedAndNamed = false;
    const RecPos position = tabrixdb::NEWVREC(dataFile, length);
    if (position == 0)
        status = PositionError();
    if (status == 0)
        status = tabrixdb::WRTVREC(dataFile, position, stored.data(), length);
    if (status == 0) {
        const ArticleNameKey nameKey = MakeArticleNameKey(record);
        status = tabrixdb::ADDKEY(dataFile + kNameIndex, nameKey.data(), position, 0);
        if (status == tabrixdb::kKeyExists) {
            FileMessageId(resources::kDuplicateArticle, platform::Buttons::Ok, 0,
                          {TextOf(record.name)});
            tabrixdb::RETVREC(dataFile, position);
            return {0, Status::Failure(kWhere, tabrixdb::kKeyExists, true)};
        }
        storedAndNamed = status == 0;
    }
    if (status == 0) {
        const ArticleLocationKey key = MakeArticleLocationKey(record);
        status =
            tabrixdb::ADDKEY(dataFile + kArticleLocationIndexFromData, key.data(), position, 0);
    }
    // One entry per distinct keyword: the same keyword twice in one article
    // (in another letter case, or with trailing blanks) is one key.
    for (const ArticleKeywordKey& key : keywordKeys) {
        if (status != 0)
            break;
        status = tabrixdb::ADDKEY(dataFile + kArticleKeywordIndexFromData, key.data(), position, 0);
    }
    if (status == 0) {
        inner = AddLocation(dataFile + kLocationDataFromArticleData, TextOf(record.location),
                            record.month, record.day, record.year, record.volumeMajor,
                            record.volumeMinor);
        if (!inner.ok())
            status = kReported;
    }
    for (const std::size_t slot : keywordSlots) {
        if (status != 0)
            break;
        inner = AddKeyword(dataFile + kKeywordDataFromArticleData, TextOf(record.keywords[slot]));
        if (!inner.ok())
            status = kReported;
    }
    // The article record exists from here on, whatever failed after it, so
    // "NumRecs" counts it: the count must stay equal to the number of records.
    // A failure to count is this operation's own and is reported here, also
    // after a counting step has failed and reported itself; only an earlier
    // failure of this operation takes precedence.
    if (storedAndNamed) {
        const int counted = internal::CountNumRecs(dataFile, +1);
        if (counted != 0 && (status == 0 || status == kReported))
            status = counted;
    }

    if (status == 0 || status == kReported)
        return {position, inner};
    ErrorBoxId(kWhere, resources::kAddArticleError, {status});
    return {0, Status::Failure(kWhere, status, true)};
}

Result<bool> DeleteArticle(int dataFile, RecPos position) {
    constexpr std::string_view kWhere = "DeleteArticleRecord";
    ArticleRecord article;
    std::vector<std::size_t> keywordSlots;
    std::vector<ArticleKeywordKey> keywordKeys;

    int status = 0;
    Status inner = ReadArticle(dataFile, position, article);
    if (!inner.ok())
        status = kReported;
    if (status == 0) {
        try {
            keywordKeys = DistinctKeywordKeys(article, &keywordSlots);
        } catch (const std::bad_alloc&) {
            return {false, NoMemory(kWhere)};
        }
    }
    if (status == 0) {
        inner = DeleteLocation(dataFile + kLocationDataFromArticleData, TextOf(article.location),
                               article.month, article.day, article.year, article.volumeMajor,
                               article.volumeMinor);
        if (!inner.ok())
            status = kReported;
    }
    for (const std::size_t slot : keywordSlots) {
        if (status != 0)
            break;
        inner =
            DeleteKeyword(dataFile + kKeywordDataFromArticleData, TextOf(article.keywords[slot]));
        if (!inner.ok())
            status = kReported;
    }
    for (const ArticleKeywordKey& key : keywordKeys) {
        if (status != 0)
            break;
        status = RemoveDuplicateEntry(dataFile + kArticleKeywordIndexFromData, key, position);
    }
    if (status == 0) {
        status = RemoveDuplicateEntry(dataFile + kArticleLocationIndexFromData,
                                      MakeArticleLocationKey(article), position);
    }
    if (status == 0) {
        const ArticleNameKey nameKey = MakeArticleNameKey(article);
        status = tabrixdb::DELCHK(dataFile + kNameIndex, nameKey.data(), position);
    }
    bool gone = false;  // the record has been given back
    if (status == 0) {
        status = tabrixdb::RETVREC(dataFile, position);
        gone = status == 0;
    }
    if (status == 0)
        status = internal::CountNumRecs(dataFile, -1);

    if (status == 0 || status == kReported)
        return {gone, inner};
    ErrorBoxId(kWhere, resources::kDeleteArticleError, {status});
    return {gone, Status::Failure(kWhere, status, true)};
}

}  // namespace internal

bool AddKeywordRecord(int dataFile, std::string_view keyword) {
    return internal::AddKeyword(dataFile, keyword).ok();
}

bool DeleteKeywordRecord(int dataFile, std::string_view keyword) {
    return internal::DeleteKeyword(dataFile, keyword).ok();
}

bool AddLocationRecord(int dataFile, std::string_view location, std::uint8_t month,
                       std::uint8_t day, std::uint8_t year, std::uint8_t volumeMajor,
                       std::uint8_t volumeMinor) {
    return internal::AddLocation(dataFile, location, month, day, year, volumeMajor, volumeMinor)
        .ok();
}

bool DeleteLocationRecord(int dataFile, std::string_view location, std::uint8_t month,
                          std::uint8_t day, std::uint8_t year, std::uint8_t volumeMajor,
                          std::uint8_t volumeMinor) {
    return internal::DeleteLocation(dataFile, location, month, day, year, volumeMajor,
                                    volumeMinor)
        .ok();
}

bool AddArticleRecord(int dataFile, const ArticleRecord& record) {
    return internal::AddArticle(dataFile, record).value != 0;
}

bool DeleteArticleRecord(int dataFile, RecPos position) {
    // True also after an inner step's failure, which that step reported; false
    // after the operation's own failure or no memory.
    const Result<bool> deleted = internal::DeleteArticle(dataFile, position);
    return deleted.status.ok() || deleted.status.where != "DeleteArticleRecord";
}

}  // namespace store
