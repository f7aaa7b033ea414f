// The writers of a catalogue: adding and deleting articles, and counting
// keywords and locations in and out as articles come and go.
//
// Invariants kept when every step succeeds (checked by VerifyCatalogue):
//  1. Each stored article has one ArticleNameKey entry, one ArticleLocationKey
//     entry and one ArticleKeywordKey entry per distinct keyword (keywords
//     that give the same key count once), all pointing at it.
//  2. Each location (name and issue, compared upper-cased) and each keyword
//     (compared upper-cased) used by an article has one stored record whose
//     count is the number of articles using it; no record has count 0.
//  3. Each keyword and location record has one name entry and one usage entry
//     holding its current count.
//  4. "NumRecs" of each data file equals the number of records in it.
//
// Each article operation is one change of the catalogue, whole or not at all
// (a Transaction of its own, or a savepoint of the one its caller runs): a
// failing step ends the operation and undoes every step done before it, and
// the operation fails. Every handler failure is reported once, by the step
// in which it happened, with an error box captioned with the step's name
// (AddArticleRecord, AddKeywordRecord, DeleteLocationRecord ...; running out
// of memory shows the out-of-memory box). An outer step that sees an inner
// one fail shows nothing more.
#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "Bytes.h"
#include "Ops.h"
#include "Report.h"
#include "platform/MessageBox.h"
#include "platform/PathText.h"
#include "store/Catalogue.h"
#include "tabrixdb/tabrixdb.h"

namespace store {

using internal::ErrorBoxId;
using internal::FileMessageId;
using internal::NoMemory;
using tabrixdb::uerr_cod;

namespace {

// Status of an operation: 0 while every step succeeded, a handler error
// number, -1 when an inner operation failed and has reported it (or, when
// counting out, the record that should be there is not), -2 when an index
// walk ran off the end without meeting the entry it looked for; damage that
// a step meets (internal::IsDamage) is told by the change (ReportDamage).
constexpr int kReported = -1;
constexpr int kEntryNotFound = -2;

// The kind of a failed step's status.
Fault FaultOf(int status) {
    return status == kReported || status == kEntryNotFound ? Fault::Missing : Fault::Handler;
}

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
// `position`. The walk passes over other articles' entries, whatever their
// key; an entry of this article under another key than its record gives is
// damage (kDamagedEntry), as is no entry at all (kEntryNotFound).
template <std::size_t N>
int RemoveDuplicateEntry(int indexFile, std::array<std::uint8_t, N> key, RecPos position) {
    const std::array<std::uint8_t, N> wanted = key;
    std::array<std::uint8_t, N> found{};
    for (;;) {
        const RecPos at = tabrixdb::GTKEY(indexFile, key.data(), found.data());
        if (at == 0) {
            const int error = uerr_cod();
            return error != 0 ? error : kEntryNotFound;
        }
        if (at == position) {
            if (!std::equal(found.begin(), found.end() - 4, wanted.begin()))
                return internal::kDamagedEntry;
            return tabrixdb::DELCHK(indexFile, found.data(), position);
        }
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

// Changes the count of the record at `position`, found under `nameKey`, by
// delta (+1 or -1). Its name and usage entries are taken out first and,
// while the count stays above 0, put back with the new count; at 0 the
// record is given back and "NumRecs" counted down. A record that is not what
// its key says, or whose count is not above 0, is damage.
template <typename Traits, typename NameKey>
int RecountRecord(int dataFile, RecPos position, const NameKey& nameKey, int delta) {
    std::uint8_t buffer[Traits::kBufferSize] = {};
    int status = tabrixdb::RDVREC(dataFile, position, buffer, sizeof buffer);
    if (status != 0)
        return status;
    typename Traits::Record record;
    if (!Traits::Decode(buffer, sizeof buffer, &record) || !(Traits::Keys(record).name == nameKey))
        return internal::kDamagedEntry;
    if (record.count <= 0)
        return internal::kDamagedCount;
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
        return RecountRecord<Traits>(dataFile, position, nameKey, +1);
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
    return RecountRecord<Traits>(dataFile, position, nameKey, -1);
}

// The number of entries of a duplicates index whose key text is that of
// `key` (all but its last 4 bytes, the position), from two ordinals.
template <std::size_t N>
int EntriesUnder(int indexFile, std::array<std::uint8_t, N> key, std::int32_t* entries) {
    std::fill(key.end() - 4, key.end(), std::uint8_t{0x00});
    const std::int32_t below = tabrixdb::ORDKEY(indexFile, key.data());
    std::fill(key.end() - 4, key.end(), std::uint8_t{0xFF});
    const std::int32_t upTo = tabrixdb::ORDKEY(indexFile, key.data());
    if (below < 0 || upTo < 0)
        return uerr_cod();
    *entries = upTo - below;  // no record lies at position FFFFFFFF
    return 0;
}

// Whether the record under `nameKey` (none: count 0) counts as many
// articles as the article index holds entries under `articleKey`: a count
// that does not is damage.
template <typename Traits, typename NameKey, std::size_t N>
int CheckCounted(int dataFile, const NameKey& nameKey, int articleIndex,
                 const std::array<std::uint8_t, N>& articleKey) {
    std::int32_t count = 0;
    const RecPos at = tabrixdb::EQLKEY(dataFile + kNameIndex, nameKey.data());
    if (at == 0 && uerr_cod() != 0)
        return uerr_cod();
    if (at != 0) {
        std::uint8_t buffer[Traits::kBufferSize] = {};
        if (const int rc = tabrixdb::RDVREC(dataFile, at, buffer, sizeof buffer))
            return rc;
        typename Traits::Record record;
        if (!Traits::Decode(buffer, sizeof buffer, &record))
            return internal::kDamagedEntry;
        count = record.count;
    }
    std::int32_t entries = 0;
    if (const int rc = EntriesUnder(articleIndex, articleKey, &entries))
        return rc;
    return entries == count ? 0 : internal::kDamagedCount;
}

}  // namespace

namespace {

// The steps of counting a keyword or location in or out, with the step's
// error box, inside the transaction of an operation.
Status CountKeywordIn(int dataFile, std::string_view keyword) {
    KeywordRecord fresh;
    SetText(fresh.name, keyword);
    fresh.count = 1;
    const int status = CountIn<KeywordTraits>(dataFile, MakeKeywordNameKey(keyword), fresh);
    if (status == 0)
        return {};
    if (status == tabrixdb::kNoMemory)
        return NoMemory("AddKeywordRecord");
    if (status == tabrixdb::kCatalogueFull)  // told once the change is undone
        return internal::FullStatus("AddKeywordRecord");
    if (internal::IsDamage(status))  // told by the change
        return Status::Failure("AddKeywordRecord", Fault::Damaged, status, false);
    ErrorBoxId("AddKeywordRecord", resources::kAddKeywordError, {keyword, status});
    return Status::Failure("AddKeywordRecord", FaultOf(status), status, true);
}

Status CountKeywordOut(int dataFile, std::string_view keyword) {
    const int status = CountOut<KeywordTraits>(dataFile, MakeKeywordNameKey(keyword));
    if (status == 0)
        return {};
    if (status == tabrixdb::kNoMemory)
        return NoMemory("DeleteKeywordRecord");
    if (status == tabrixdb::kCatalogueFull)  // told once the change is undone
        return internal::FullStatus("DeleteKeywordRecord");
    if (internal::IsDamage(status))  // told by the change
        return Status::Failure("DeleteKeywordRecord", Fault::Damaged, status, false);
    ErrorBoxId("DeleteKeywordRecord", resources::kDeleteKeywordError, {keyword, status});
    return Status::Failure("DeleteKeywordRecord", FaultOf(status), status, true);
}

Status CountLocationIn(int dataFile, std::string_view location, std::uint8_t month,
                       std::uint8_t day, std::uint8_t year, std::uint8_t volumeMajor,
                       std::uint8_t volumeMinor) {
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
    if (status == tabrixdb::kNoMemory)
        return NoMemory("AddLocationRecord");
    if (status == tabrixdb::kCatalogueFull)  // told once the change is undone
        return internal::FullStatus("AddLocationRecord");
    if (internal::IsDamage(status))  // told by the change
        return Status::Failure("AddLocationRecord", Fault::Damaged, status, false);
    ErrorBoxId("AddLocationRecord", resources::kAddLocationError, {location, status});
    return Status::Failure("AddLocationRecord", FaultOf(status), status, true);
}

Status CountLocationOut(int dataFile, std::string_view location, std::uint8_t month,
                        std::uint8_t day, std::uint8_t year, std::uint8_t volumeMajor,
                        std::uint8_t volumeMinor) {
    const int status = CountOut<LocationTraits>(
        dataFile, MakeLocationNameKey(location, month, day, year, volumeMajor, volumeMinor));
    if (status == 0)
        return {};
    if (status == tabrixdb::kNoMemory)
        return NoMemory("DeleteLocationRecord");
    if (status == tabrixdb::kCatalogueFull)  // told once the change is undone
        return internal::FullStatus("DeleteLocationRecord");
    if (internal::IsDamage(status))  // told by the change
        return Status::Failure("DeleteLocationRecord", Fault::Damaged, status, false);
    ErrorBoxId("DeleteLocationRecord", resources::kDeleteLocationError, {location, status});
    return Status::Failure("DeleteLocationRecord", FaultOf(status), status, true);
}

// Whether a change checks the counts of the catalogue (CheckCounts) and,
// for an article, the article index entries of its location and keywords
// (CheckArticleCounts): when it is a transaction of its own (a change the
// user makes, the tool's add and delete). Inside a caller's transaction (an
// import's group, the keyword and location steps, a repair), which makes
// many changes, the checks of each step's records do: the two ordinals of
// each keyword would make an import about a quarter slower.
bool CountsEntries(const Catalogue& catalogue) {
    return !tabrixdb::InTransaction(catalogue.baseFile());
}

// Runs `steps` as one change: committed when they succeed, undone when they
// fail, run out of memory or cannot be committed. `where` and `errorText`
// are the operation's caption and error text for the failures it reports
// itself (beginning, committing); the steps report their own, but for
// damage: a change whose steps meet damage, or after which the counts of
// the catalogue's records and index entries do not agree, is undone and
// refused with the message to repair it (ReportDamage).
template <typename T, typename Steps>
Result<T> AsOneChange(Catalogue& catalogue, std::string_view where, resources::StringId errorText,
                      Steps steps) {
    if (catalogue.readOnly())
        return {T{}, internal::RefuseChange(catalogue, where)};
    const bool alone = CountsEntries(catalogue);
    Transaction change(catalogue, where, Transaction::Nesting::Change, errorText);
    if (!change.running())
        return {T{}, internal::OperationError(where, errorText, change.begun().error)};
    Result<T> result;
    try {
        result = steps(catalogue.baseFile() + kArticleData, alone);
        if (result.status.ok() && alone) {
            if (const int counted = internal::CheckCounts(catalogue.baseFile()))
                result.status = internal::IsDamage(counted)
                                    ? Status::Failure(where, Fault::Damaged, counted, false)
                                    : internal::OperationError(where, errorText, counted);
        }
    } catch (const std::bad_alloc&) {
        return {T{}, NoMemory(where)};
    }
    if (result.status.is(Fault::Damaged) && !result.status.reported) {
        change.abort();
        return {T{}, internal::ReportDamage(catalogue, result.status.where, result.status.error)};
    }
    // A full catalogue is told once the change is undone, unless it ran in
    // a caller's transaction: the caller undoes that and tells.
    if (result.status.is(Fault::Full)) {
        change.abort();
        return {T{}, internal::ReportFull(catalogue, result.status)};
    }
    if (!result.status.ok())
        return {T{}, result.status};  // undone when `change` goes
    if (const Status written = change.commit(); !written.ok())
        return {T{}, internal::ReportFull(catalogue, written)};
    return result;
}

constexpr std::string_view kAddWhere = "AddArticleRecord";
constexpr std::string_view kDeleteWhere = "DeleteArticleRecord";

// After the steps of adding or deleting `article`: its location and each of
// its keywords count as many articles as their entries in the article
// indexes say (logarithmic: two ordinals each).
int CheckArticleCounts(int dataFile, const ArticleRecord& article,
                       const std::vector<ArticleKeywordKey>& keywordKeys,
                       const std::vector<std::size_t>& keywordSlots) {
    int status = CheckCounted<LocationTraits>(
        dataFile + kLocationDataFromArticleData,
        MakeLocationNameKey(TextOf(article.location), article.month, article.day, article.year,
                            article.volumeMajor, article.volumeMinor),
        dataFile + kArticleLocationIndexFromData, MakeArticleLocationKey(article));
    for (std::size_t i = 0; status == 0 && i < keywordKeys.size(); ++i)
        status = CheckCounted<KeywordTraits>(
            dataFile + kKeywordDataFromArticleData,
            MakeKeywordNameKey(TextOf(article.keywords[keywordSlots[i]])),
            dataFile + kArticleKeywordIndexFromData, keywordKeys[i]);
    return status;
}

// The steps of adding an article, inside its transaction. The status is
// the first failure (reported by the step that failed); the position 0
// then. `countEntries`: CheckArticleCounts at the end (CountsEntries).
Result<RecPos> AddArticleSteps(int dataFile, const ArticleRecord& record,
                               const std::vector<std::uint8_t>& stored, bool countEntries) {
    std::vector<std::size_t> keywordSlots;
    const std::vector<ArticleKeywordKey> keywordKeys = DistinctKeywordKeys(record, &keywordSlots);
    const auto length = static_cast<std::uint32_t>(stored.size());
    auto failed = [](int status) -> Result<RecPos> {
        if (internal::IsDamage(status))  // told by the change
            return {0, Status::Failure(kAddWhere, Fault::Damaged, status, false)};
        return {0, internal::OperationError(kAddWhere, resources::kAddArticleError, status)};
    };

    const RecPos position = tabrixdb::NEWVREC(dataFile, length);
    if (position == 0)
        return failed(PositionError());
    int status = tabrixdb::WRTVREC(dataFile, position, stored.data(), length);
    if (status != 0)
        return failed(status);
    const ArticleNameKey nameKey = MakeArticleNameKey(record);
    status = tabrixdb::ADDKEY(dataFile + kNameIndex, nameKey.data(), position, 0);
    if (status == tabrixdb::kKeyExists) {
        FileMessageId(resources::kDuplicateArticle, platform::Buttons::Ok, 0,
                      {TextOf(record.name)});
        return {0, Status::Failure(kAddWhere, Fault::Duplicate, tabrixdb::kKeyExists, true)};
    }
    // The entry just added must lead back to the article: an index that
    // does not find it is damaged.
    if (status == 0 && tabrixdb::EQLKEY(dataFile + kNameIndex, nameKey.data()) != position)
        status = uerr_cod() != 0 ? uerr_cod() : internal::kDamagedEntry;
    if (status != 0)
        return failed(status);
    const ArticleLocationKey locationKey = MakeArticleLocationKey(record);
    status =
        tabrixdb::ADDKEY(dataFile + kArticleLocationIndexFromData, locationKey.data(), position, 0);
    if (status != 0)
        return failed(status);
    // One entry per distinct keyword: the same keyword twice in one article
    // (in another letter case, or with trailing blanks) is one key.
    for (const ArticleKeywordKey& key : keywordKeys) {
        status = tabrixdb::ADDKEY(dataFile + kArticleKeywordIndexFromData, key.data(), position, 0);
        if (status != 0)
            return failed(status);
    }
    Status inner = CountLocationIn(dataFile + kLocationDataFromArticleData, TextOf(record.location),
                                   record.month, record.day, record.year, record.volumeMajor,
                                   record.volumeMinor);
    for (const std::size_t slot : keywordSlots) {
        if (!inner.ok())
            break;
        inner =
            CountKeywordIn(dataFile + kKeywordDataFromArticleData, TextOf(record.keywords[slot]));
    }
    if (!inner.ok())
        return {0, inner};
    status = internal::CountNumRecs(dataFile, +1);
    if (status == 0 && countEntries)
        status = CheckArticleCounts(dataFile, record, keywordKeys, keywordSlots);
    if (status != 0)
        return failed(status);
    return {position, {}};
}

// The steps of deleting an article, inside its transaction.
Result<bool> DeleteArticleSteps(int dataFile, RecPos position, bool countEntries) {
    ArticleRecord article;
    Status inner = internal::ReadArticle(dataFile, position, article);
    if (!inner.ok())
        return {false, inner};
    std::vector<std::size_t> keywordSlots;
    const std::vector<ArticleKeywordKey> keywordKeys = DistinctKeywordKeys(article, &keywordSlots);
    auto failed = [](int status) -> Result<bool> {
        if (internal::IsDamage(status))  // told by the change
            return {false, Status::Failure(kDeleteWhere, Fault::Damaged, status, false)};
        return {false,
                internal::OperationError(kDeleteWhere, resources::kDeleteArticleError, status)};
    };
    inner = CountLocationOut(dataFile + kLocationDataFromArticleData, TextOf(article.location),
                             article.month, article.day, article.year, article.volumeMajor,
                             article.volumeMinor);
    for (const std::size_t slot : keywordSlots) {
        if (!inner.ok())
            break;
        inner =
            CountKeywordOut(dataFile + kKeywordDataFromArticleData, TextOf(article.keywords[slot]));
    }
    if (!inner.ok())
        return {false, inner};
    for (const ArticleKeywordKey& key : keywordKeys) {
        if (int status =
                RemoveDuplicateEntry(dataFile + kArticleKeywordIndexFromData, key, position))
            return failed(status);
    }
    if (int status = RemoveDuplicateEntry(dataFile + kArticleLocationIndexFromData,
                                          MakeArticleLocationKey(article), position))
        return failed(status);
    const ArticleNameKey nameKey = MakeArticleNameKey(article);
    int status = tabrixdb::DELCHK(dataFile + kNameIndex, nameKey.data(), position);
    if (status == 0)
        status = tabrixdb::RETVREC(dataFile, position);
    if (status == 0)
        status = internal::CountNumRecs(dataFile, -1);
    if (status == 0 && countEntries)
        status = CheckArticleCounts(dataFile, article, keywordKeys, keywordSlots);
    if (status != 0)
        return failed(status);
    return {true, {}};
}

}  // namespace

namespace internal {

Result<RecPos> AddArticle(Catalogue& catalogue, const ArticleRecord& record,
                          const std::vector<std::uint8_t>* stored) {
    const Result<RecPos> added = AsOneChange<RecPos>(
        catalogue, kAddWhere, resources::kAddArticleError, [&](int dataFile, bool alone) {
            if (stored != nullptr && !stored->empty())
                return AddArticleSteps(dataFile, record, *stored, alone);
            return AddArticleSteps(dataFile, record, EncodeArticleRecord(record), alone);
        });
    if (added.value != 0)
        Watching::Added(catalogue, added.value, record);
    return added;
}

Result<bool> DeleteArticle(Catalogue& catalogue, RecPos position) {
    const Result<bool> deleted = AsOneChange<bool>(
        catalogue, kDeleteWhere, resources::kDeleteArticleError,
        [&](int dataFile, bool alone) { return DeleteArticleSteps(dataFile, position, alone); });
    if (deleted.value)
        Watching::Removed(catalogue, position);
    return deleted;
}

Result<RecPos> ReplaceArticle(Catalogue& catalogue, RecPos position, const ArticleRecord& record) {
    const Result<RecPos> added = AsOneChange<RecPos>(
        catalogue, kAddWhere, resources::kAddArticleError, [&](int dataFile, bool alone) {
            const Result<bool> deleted = DeleteArticleSteps(dataFile, position, alone);
            if (!deleted.status.ok())
                return Result<RecPos>{0, deleted.status};
            return AddArticleSteps(dataFile, record, EncodeArticleRecord(record), alone);
        });
    if (added.value != 0) {
        Watching::Removed(catalogue, position);
        Watching::Added(catalogue, added.value, record);
    }
    return added;
}

Status RefuseChange(const Catalogue& catalogue, std::string_view where) {
    FileMessageId(resources::kReadOnlyCatalogue, platform::Buttons::Ok, 0,
                  {platform::PathForText(catalogue.path())});
    return Status::Failure(where, Fault::ReadOnly, tabrixdb::kReadOnly, true);
}

bool Sound(int nBaseFile) {
    // Every call on a file whose state the handler has lost, or inside a
    // doomed transaction, fails with that error before it does anything. The
    // count of the member directory reads nothing and takes no memory.
    tabrixdb::IDXENT(nBaseFile + kMemberDirectory);
    return uerr_cod() == 0;
}

}  // namespace internal

}  // namespace store
