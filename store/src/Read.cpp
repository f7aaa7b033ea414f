// Reading records, finding entries by a record's key, walking indexes and
// counting: the store's read steps, each one handler call (two for the
// reads) with the program's error reporting (Ops.h).
#include <cstring>
#include <new>
#include <vector>

#include "Ops.h"
#include "Report.h"
#include "platform/MessageBox.h"
#include "tabrixdb/tabrixdb.h"

namespace store {

using tabrixdb::uerr_cod;

namespace internal {

namespace {

Status BadParameter(std::string_view caption, int file) {
    ErrorBoxId(caption, resources::kBadIndexType, {file});
    return Status::Failure(caption, Fault::Other, 0, true);
}

// A position from a handler call. 0 with a last error is a failure, shown in
// an error box when `report` says so; 0 without one is simply nothing found.
Found Reported(std::string_view caption, int file, RecPos position, bool report = true) {
    Found found{position, {}};
    if (position == 0 && uerr_cod() != 0) {
        found.status = report ? HandlerError(caption, uerr_cod(), file)
                              : Status::Failure(caption, Fault::Handler, uerr_cod(), false);
    }
    return found;
}

using KeySearch = RecPos (*)(int, const void*, void*);

// The key of `record` for an index type; false for a type the call does not
// accept.
bool KeyFor(int indexType, const KeywordRecord& record, std::vector<std::uint8_t>* key) {
    // Both keys are built before the type is looked at. For a type that is refused, *key stays as
    // it was.
    const KeywordKeys keys = MakeKeywordKeys(record);
    if (indexType == kIndexKeywordName) {
        key->assign(keys.name.begin(), keys.name.end());
    } else if (indexType == kIndexKeywordUsage) {
        key->assign(keys.usage.begin(), keys.usage.end());
    } else {
        return false;
    }
    return true;
}

bool KeyFor(int indexType, const LocationRecord& record, std::vector<std::uint8_t>* key) {
    const LocationKeys keys = MakeLocationKeys(record);
    if (indexType == kIndexLocationName) {
        key->assign(keys.name.begin(), keys.name.end());
    } else if (indexType == kIndexLocationUsage) {
        key->assign(keys.usage.begin(), keys.usage.end());
    } else {
        return false;
    }
    return true;
}

Status ReadFor(int dataFile, RecPos position, KeywordRecord& record) {
    return ReadKeyword(dataFile, position, record);
}
Status ReadFor(int dataFile, RecPos position, LocationRecord& record) {
    return ReadLocation(dataFile, position, record);
}

// The data file whose records an index of `indexType` orders.
int DataFileOf(int indexFile, int indexType) {
    // An index file's number is the base number plus its type, so the subtraction gives the base
    // back. With base 10, file 10 + kIndexKeywordUsage leads to 10 + kKeywordData.
    const int base = indexFile - indexType;
    if (indexType == kIndexArticleName)
        return base + kArticleData;
    if (indexType == kIndexKeywordName || indexType == kIndexKeywordUsage)
        return base + kKeywordData;
    // Whatever is left is taken for a location type; FindFrom gets here only after KeyFor has
    // accepted the type.
    return base + kLocationData;
}

// A search from the key of `record` with GTKEY or LTKEY.
//
// The callers walk: the window, the export and the tool read the record at
// the position found and step on from the key built from it. So the entry
// found must be its own record's: an entry whose record gives another key
// (a damaged index or record) would send the next step back to where it
// was, round and round. Such an entry ends the walk with the "damaged
// index" box.
template <typename Record>
Found FindFrom(std::string_view caption, KeySearch search, int indexFile, int indexType,
               const Record& record);

// The same for the article name order, the export's and the article
// window's: the found article's key is made from its stored record as read,
// without decoding the rest of it, and no buffer is taken anew.
template <>
Found FindFrom<ArticleRecord>(std::string_view caption, KeySearch search, int indexFile,
                              int indexType, const ArticleRecord& record) {
    if (indexType != kIndexArticleName)
        return {0, BadParameter(caption, indexFile)};
    const ArticleNameKey key = MakeArticleNameKey(record);
    ArticleNameKey found{};
    Found result = Reported(caption, indexFile, search(indexFile, key.data(), found.data()));
    if (result.position == 0)
        return result;
    thread_local std::array<std::uint8_t, kMaxStoredArticleSize> stored;
    const int dataFile = DataFileOf(indexFile, indexType);
    const int rc = tabrixdb::RDVREC(dataFile, result.position, stored.data(),
                                    static_cast<std::uint32_t>(stored.size()));
    if (rc != 0)
        return {0, HandlerError("ReadArticleRecord", rc, dataFile)};
    ArticleNameKey own{};
    const std::uint32_t length = tabrixdb::GTVLEN(dataFile, result.position);
    if (!StoredArticleNameKey(stored.data(), length, &own) || own != found) {
        ErrorBoxId(caption, resources::kDamagedIndex,
                   {static_cast<int>(tabrixdb::kDamagedIndex), indexFile});
        return {0, Status::Failure(caption, tabrixdb::kDamagedIndex, true)};
    }
    return result;
}

template <typename Record>
Found FindFrom(std::string_view caption, KeySearch search, int indexFile, int indexType,
               const Record& record) {
    std::vector<std::uint8_t> key;
    std::vector<std::uint8_t> found;
    std::vector<std::uint8_t> own;
    try {
        found.resize(kMaxKeyLength);
        if (!KeyFor(indexType, record, &key))
            return {0, BadParameter(caption, indexFile)};
    } catch (const std::bad_alloc&) {
        return {0, NoMemory(caption)};
    }
    Found result = Reported(caption, indexFile, search(indexFile, key.data(), found.data()));
    if (result.position == 0)
        return result;
    Record there;
    const Status read = ReadFor(DataFileOf(indexFile, indexType), result.position, there);
    if (!read.ok())
        return {0, read};
    try {
        KeyFor(indexType, there, &own);
    } catch (const std::bad_alloc&) {
        return {0, NoMemory(caption)};
    }
    if (!std::equal(own.begin(), own.end(), found.begin())) {
        ErrorBoxId(caption, resources::kDamagedIndex,
                   {static_cast<int>(tabrixdb::kDamagedIndex), indexFile});
        return {0, Status::Failure(caption, Fault::Handler, tabrixdb::kDamagedIndex, true)};
    }
    return result;
}

// Looks for the exact key and returns the position without reading the record, so the check made
// in FindFrom has no counterpart here.
template <typename Record>
Found FindEqual(std::string_view caption, int indexFile, int indexType, const Record& record) {
    std::vector<std::uint8_t> key;
    try {
        if (!KeyFor(indexType, record, &key))
            return {0, BadParameter(caption, indexFile)};
    } catch (const std::bad_alloc&) {
        return {0, NoMemory(caption)};
    }
    return Reported(caption, indexFile, tabrixdb::EQLKEY(indexFile, key.data()));
}

// N is the longest stored size of the record type. The buffer starts as zeros, so a shorter record
// is followed by zeros when it is decoded. On failure `record` is left untouched.
template <std::size_t N, typename Record, typename Decode>
Status ReadSmall(std::string_view caption, int dataFile, RecPos position, Record& record,
                 Decode decode) {
    std::uint8_t buffer[N] = {};
    const int rc = tabrixdb::RDVREC(dataFile, position, buffer, sizeof buffer);
    if (rc != 0)
        return HandlerError(caption, rc, dataFile);
    decode(buffer, sizeof buffer, &record);
    return {};
}

}  // namespace

// On failure `record` is not written to. As the buffer belongs to the thread, two threads can read
// articles without sharing it.
Status ReadArticle(int dataFile, RecPos position, ArticleRecord& record) {
    // Room for the longest stored article, taken once and kept: the windows
    // and the export read one article after the other. What the last record
    // left in it is cleared first, so that the buffer holds zeros after the
    // record's own bytes as a new one would.
    thread_local std::vector<std::uint8_t> buffer;
    // The number of bytes at the front of the buffer that may differ from zero.
    thread_local std::size_t dirty = 0;
    // True on a thread's first call, and again after a call that ran out of memory.
    if (buffer.size() != kMaxStoredArticleSize) {
        try {
            buffer.assign(kMaxStoredArticleSize, 0);
        } catch (const std::bad_alloc&) {
            return NoMemory("ReadArticleRecord");
        }
        dirty = 0;
    }
    std::memset(buffer.data(), 0, dirty);
    // Assuming the worst before the read means that a failure below leaves the whole buffer
    // marked, and the next call clears it all.
    dirty = buffer.size();  // until the record is known
    const int rc = tabrixdb::RDVREC(dataFile, position, buffer.data(),
                                    static_cast<std::uint32_t>(buffer.size()));
    if (rc != 0)
        return HandlerError("ReadArticleRecord", rc, dataFile);
    // RDVREC wrote the record's data; its length is in the header just read.
    const std::uint32_t length = tabrixdb::GTVLEN(dataFile, position);
    // After a record of 300 bytes the next call clears 300 bytes and not the whole buffer. A
    // length of 0, or one that does not fit, is no usable bound, so the full clear stays in force.
    if (length != 0 && length < buffer.size())
        dirty = length;
    DecodeArticleRecord(buffer.data(), buffer.size(), &record);
    return {};
}

Status ReadKeyword(int dataFile, RecPos position, KeywordRecord& record) {
    return ReadSmall<kMaxStoredKeywordSize>("ReadKeywordRecord", dataFile, position, record,
                                            DecodeKeywordRecord);
}

Status ReadLocation(int dataFile, RecPos position, LocationRecord& record) {
    return ReadSmall<kMaxStoredLocationSize>("ReadLocationRecord", dataFile, position, record,
                                             DecodeLocationRecord);
}

// A failure here shows no box; it is only in the status, and telling the user is left to the
// caller.
Found FindArticle(int indexFile, const ArticleRecord& record) {
    const ArticleNameKey key = MakeArticleNameKey(record);
    return Reported("FindArticleRecord", indexFile, tabrixdb::EQLKEY(indexFile, key.data()), false);
}

Found FindKeyword(int indexFile, int indexType, const KeywordRecord& record) {
    return FindEqual("FindKeywordRecord", indexFile, indexType, record);
}

Found FindLocation(int indexFile, int indexType, const LocationRecord& record) {
    return FindEqual("FindLocationRecord", indexFile, indexType, record);
}

// The three FindNext functions use GTKEY and the three FindPrevious ones LTKEY; apart from that
// and the caption they take the same path through FindFrom.
Found FindNextArticle(int indexFile, int indexType, const ArticleRecord& record) {
    return FindFrom("FindNextArticleRecord", tabrixdb::GTKEY, indexFile, indexType, record);
}

Found FindNextKeyword(int indexFile, int indexType, const KeywordRecord& record) {
    return FindFrom("FindNextKeywordRecord", tabrixdb::GTKEY, indexFile, indexType, record);
}

Found FindNextLocation(int indexFile, int indexType, const LocationRecord& record) {
    return FindFrom("FindNextLocationRecord", tabrixdb::GTKEY, indexFile, indexType, record);
}

Found FindPreviousArticle(int indexFile, int indexType, const ArticleRecord& record) {
    return FindFrom("FindPreviousArticleRecord", tabrixdb::LTKEY, indexFile, indexType, record);
}

Found FindPreviousKeyword(int indexFile, int indexType, const KeywordRecord& record) {
    return FindFrom("FindPreviousKeywordRecord", tabrixdb::LTKEY, indexFile, indexType, record);
}

Found FindPreviousLocation(int indexFile, int indexType, const LocationRecord& record) {
    return FindFrom("FindPreviousLocationRecord", tabrixdb::LTKEY, indexFile, indexType, record);
}

// The entry functions from here on work on the index alone: the record behind the entry is not
// read or compared. `key` must point to room for a whole key of that index.
Found FirstEntry(int indexFile, void* key) {
    return Reported("GetFirstRecord", indexFile, tabrixdb::FRSKEY(indexFile, key));
}

Found LastEntry(int indexFile, void* key) {
    return Reported("GetLastRecord", indexFile, tabrixdb::LSTKEY(indexFile, key));
}

Found NextEntry(int indexFile, void* key) {
    return Reported("GetNextRecord", indexFile, tabrixdb::NXTKEY(indexFile, key));
}

Found PreviousEntry(int indexFile, void* key) {
    return Reported("GetPreviousRecord", indexFile, tabrixdb::PRVKEY(indexFile, key));
}

// Like FindArticle, this leaves a failure unshown.
Found FractionEntry(int indexFile, void* key, int fraction) {
    return Reported("GetFractionRecord", indexFile, tabrixdb::FRCKEY(indexFile, key, fraction),
                    false);
}

// A negative number is the sign of failure, so unlike in the position calls 0 is a valid answer.
Result<std::int32_t> EntryOrdinal(int indexFile, const void* key) {
    const std::int32_t n = tabrixdb::ORDKEY(indexFile, key);
    if (n < 0)
        return {-1, HandlerError("GetRecordOrdinal", uerr_cod(), indexFile)};
    return {n, {}};
}

// An empty index also gives 0, so the last error has to tell it from a failure.
Result<std::int32_t> NumKeys(int indexFile) {
    const std::int32_t n = tabrixdb::IDXENT(indexFile);
    if (n == 0 && uerr_cod() != 0)
        return {0, HandlerError("GetNumKeys", uerr_cod(), indexFile)};
    return {n, {}};
}

Result<std::int32_t> NumRecords(int dataFile) {
    std::int32_t count = 0;
    if (const int rc = ReadNumRecs(dataFile, &count); rc != 0) {
        // A resource that is missing without a handler error is shown to no
        // one, as the count has always been.
        if (uerr_cod() != 0)
            return {0, HandlerError("GetNumRecords", uerr_cod(), dataFile)};
        return {0, Status::Failure("GetNumRecords", Fault::Handler, rc, false)};
    }
    return {count, {}};
}

}  // namespace internal

}  // namespace store
