#include "store/Read.h"

#include <new>
#include <vector>

#include "Report.h"
#include "platform/MessageBox.h"
#include "tabrixdb/tabrixdb.h"

namespace store {

using tabrixdb::uerr_cod;

namespace {

void HandlerError(const char* caption, int error, int file) {
    platform::ErrorBox(caption, "Error %d. File Number %d.", error, file);
}

void BadParameter(const char* caption, int file) {
    platform::ErrorBox(caption, "Bad Parameter 1. File Number %d.", file);
}

// A position of 0 from a handler call: an error box when the handler's last
// error says it was a failure rather than nothing found.
RecPos Reported(const char* caption, int file, RecPos position) {
    if (position == 0 && uerr_cod() != 0)
        HandlerError(caption, uerr_cod(), file);
    return position;
}

using KeySearch = RecPos (*)(int, const void*, void*);

// The key of `record` for an index type; false for a type the call does not
// accept.
bool KeyFor(int indexType, const KeywordRecord& record, std::vector<std::uint8_t>* key) {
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

bool KeyFor(int indexType, const ArticleRecord& record, std::vector<std::uint8_t>* key) {
    if (indexType != kIndexArticleName)
        return false;
    const ArticleNameKey name = MakeArticleNameKey(record);
    key->assign(name.begin(), name.end());
    return true;
}

// A search from the key of `record` with GTKEY or LTKEY.
template <typename Record>
RecPos FindFrom(const char* caption, KeySearch search, int indexFile, int indexType,
                const Record& record) {
    std::vector<std::uint8_t> key;
    std::vector<std::uint8_t> found;
    try {
        found.resize(kMaxKeyLength);
        if (!KeyFor(indexType, record, &key)) {
            BadParameter(caption, indexFile);
            return 0;
        }
    } catch (const std::bad_alloc&) {
        platform::OutOfMemoryBox();
        return 0;
    }
    return Reported(caption, indexFile, search(indexFile, key.data(), found.data()));
}

template <typename Record>
RecPos FindEqual(const char* caption, int indexFile, int indexType, const Record& record) {
    std::vector<std::uint8_t> key;
    try {
        if (!KeyFor(indexType, record, &key)) {
            BadParameter(caption, indexFile);
            return 0;
        }
    } catch (const std::bad_alloc&) {
        platform::OutOfMemoryBox();
        return 0;
    }
    return Reported(caption, indexFile, tabrixdb::EQLKEY(indexFile, key.data()));
}

}  // namespace

bool ReadArticleRecord(int dataFile, RecPos position, ArticleRecord* record) {
    // Room for the longest stored article.
    std::vector<std::uint8_t> buffer;
    try {
        buffer.resize(kMaxStoredArticleSize);
    } catch (const std::bad_alloc&) {
        platform::OutOfMemoryBox();
        return false;
    }
    const int rc = tabrixdb::RDVREC(dataFile, position, buffer.data(),
                                    static_cast<std::uint32_t>(buffer.size()));
    if (rc != 0) {
        HandlerError("ReadArticleRecord", rc, dataFile);
        return false;
    }
    DecodeArticleRecord(buffer.data(), buffer.size(), record);
    return true;
}

bool ReadKeywordRecord(int dataFile, RecPos position, KeywordRecord* record) {
    std::uint8_t buffer[kMaxStoredKeywordSize] = {};
    const int rc = tabrixdb::RDVREC(dataFile, position, buffer, sizeof buffer);
    if (rc != 0) {
        HandlerError("ReadKeywordRecord", rc, dataFile);
        return false;
    }
    DecodeKeywordRecord(buffer, sizeof buffer, record);
    return true;
}

bool ReadLocationRecord(int dataFile, RecPos position, LocationRecord* record) {
    std::uint8_t buffer[kMaxStoredLocationSize] = {};
    const int rc = tabrixdb::RDVREC(dataFile, position, buffer, sizeof buffer);
    if (rc != 0) {
        HandlerError("ReadLocationRecord", rc, dataFile);
        return false;
    }
    DecodeLocationRecord(buffer, sizeof buffer, record);
    return true;
}

RecPos FindArticleRecord(int indexFile, int /*indexType*/, const ArticleRecord& record) {
    const ArticleNameKey key = MakeArticleNameKey(record);
    return tabrixdb::EQLKEY(indexFile, key.data());
}

RecPos FindKeywordRecord(int indexFile, int indexType, const KeywordRecord& record) {
    return FindEqual("FindKeywordRecord", indexFile, indexType, record);
}

RecPos FindLocationRecord(int indexFile, int indexType, const LocationRecord& record) {
    return FindEqual("FindLocationRecord", indexFile, indexType, record);
}

RecPos FindNextArticleRecord(int indexFile, int indexType, const ArticleRecord& record) {
    return FindFrom("FindNextArticleRecord", tabrixdb::GTKEY, indexFile, indexType, record);
}

RecPos FindNextKeywordRecord(int indexFile, int indexType, const KeywordRecord& record) {
    return FindFrom("FindNextKeywordRecord", tabrixdb::GTKEY, indexFile, indexType, record);
}

RecPos FindNextLocationRecord(int indexFile, int indexType, const LocationRecord& record) {
    return FindFrom("FindNextLocationRecord", tabrixdb::GTKEY, indexFile, indexType, record);
}

RecPos FindPreviousArticleRecord(int indexFile, int indexType, const ArticleRecord& record) {
    return FindFrom("FindPreviousArticleRecord", tabrixdb::LTKEY, indexFile, indexType, record);
}

RecPos FindPreviousKeywordRecord(int indexFile, int indexType, const KeywordRecord& record) {
    return FindFrom("FindPreviousKeywordRecord", tabrixdb::LTKEY, indexFile, indexType, record);
}

RecPos FindPreviousLocationRecord(int indexFile, int indexType, const LocationRecord& record) {
    return FindFrom("FindPreviousLocationRecord", tabrixdb::LTKEY, indexFile, indexType, record);
}

RecPos GetFirstRecord(int indexFile, void* key) {
    return Reported("GetFirstRecord", indexFile, tabrixdb::FRSKEY(indexFile, key));
}

RecPos GetLastRecord(int indexFile, void* key) {
    return Reported("GetLastRecord", indexFile, tabrixdb::LSTKEY(indexFile, key));
}

RecPos GetNextRecord(int indexFile, void* key) {
    return Reported("GetNextRecord", indexFile, tabrixdb::NXTKEY(indexFile, key));
}

RecPos GetPreviousRecord(int indexFile, void* key) {
    return Reported("GetPreviousRecord", indexFile, tabrixdb::PRVKEY(indexFile, key));
}

RecPos GetFractionRecord(int indexFile, void* key, int fraction) {
    return tabrixdb::FRCKEY(indexFile, key, fraction);
}

std::int32_t GetNumKeys(int indexFile) {
    const std::int32_t n = tabrixdb::IDXENT(indexFile);
    if (n == 0 && uerr_cod() != 0)
        HandlerError("GetNumKeys", uerr_cod(), indexFile);
    return n;
}

std::int32_t GetNumRecords(int dataFile) {
    std::int32_t count = 0;
    if (internal::ReadNumRecs(dataFile, &count) != 0) {
        if (uerr_cod() != 0)
            HandlerError("GetNumRecords", uerr_cod(), dataFile);
        return 0;
    }
    return count;
}

}  // namespace store
