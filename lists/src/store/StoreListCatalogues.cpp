#include <array>

#include "lists/ListCatalogue.h"
#include "store/Read.h"

namespace lists {

namespace {

using Key = std::array<std::uint8_t, store::kMaxKeyLength>;

std::uint32_t Count(int dataFile) {
    const std::int32_t n = store::GetNumRecords(dataFile);
    return n > 0 ? static_cast<std::uint32_t>(n) : 0;
}

std::uint32_t First(int indexFile) {
    Key key{};
    return store::GetFirstRecord(indexFile, key.data());
}

std::uint32_t Last(int indexFile) {
    Key key{};
    return store::GetLastRecord(indexFile, key.data());
}

std::uint32_t Fraction(int indexFile, int percent) {
    Key key{};
    return store::GetFractionRecord(indexFile, key.data(), percent);
}

void Walk(int indexFile, const std::function<bool(std::uint32_t)>& visit) {
    Key key{};
    for (std::uint32_t pos = store::GetFirstRecord(indexFile, key.data()); pos != 0;
         pos = store::GetNextRecord(indexFile, key.data())) {
        if (!visit(pos))
            break;
    }
}

store::KeywordRecord KeywordOf(const ListRow& row) {
    store::KeywordRecord record;
    store::SetText(record.name, row.name);
    record.count = static_cast<std::int32_t>(row.count);
    return record;
}

store::LocationRecord LocationOf(const ListRow& row) {
    store::LocationRecord record;
    store::SetText(record.name, row.name);
    record.month = row.month;
    record.day = row.day;
    record.year = row.year;
    record.volumeMajor = row.volumeMajor;
    record.volumeMinor = row.volumeMinor;
    record.count = static_cast<std::int32_t>(row.count);
    return record;
}

}  // namespace

// Keywords: data file + 6, name index + 7, usage index + 8.

std::uint32_t StoreKeywordCatalogue::count() {
    return Count(base_ + store::kKeywordData);
}

std::uint32_t StoreKeywordCatalogue::first(int sortType) {
    return First(base_ + store::kKeywordNameIndex + sortType);
}

std::uint32_t StoreKeywordCatalogue::last(int sortType) {
    return Last(base_ + store::kKeywordNameIndex + sortType);
}

bool StoreKeywordCatalogue::read(std::uint32_t position, ListRow* row) {
    store::KeywordRecord record;
    if (!store::ReadKeywordRecord(base_ + store::kKeywordData, position, &record))
        return false;
    *row = ListRow{};
    row->name = std::string(store::TextOf(record.name));
    row->count = static_cast<std::uint32_t>(record.count);
    return true;
}

std::uint32_t StoreKeywordCatalogue::next(int sortType, std::uint32_t, const ListRow& row) {
    const int type = store::kIndexKeywordName + sortType;
    return store::FindNextKeywordRecord(base_ + type, type, KeywordOf(row));
}

std::uint32_t StoreKeywordCatalogue::previous(int sortType, std::uint32_t, const ListRow& row) {
    const int type = store::kIndexKeywordName + sortType;
    return store::FindPreviousKeywordRecord(base_ + type, type, KeywordOf(row));
}

std::uint32_t StoreKeywordCatalogue::fraction(int sortType, int percent) {
    return Fraction(base_ + store::kKeywordNameIndex + sortType, percent);
}

void StoreKeywordCatalogue::walk(int sortType, const std::function<bool(std::uint32_t)>& visit) {
    Walk(base_ + store::kKeywordNameIndex + sortType, visit);
}

// Locations: data file + 9, name index + 10, usage index + 11.

std::uint32_t StoreLocationCatalogue::count() {
    return Count(base_ + store::kLocationData);
}

std::uint32_t StoreLocationCatalogue::first(int sortType) {
    return First(base_ + store::kLocationNameIndex + sortType);
}

std::uint32_t StoreLocationCatalogue::last(int sortType) {
    return Last(base_ + store::kLocationNameIndex + sortType);
}

bool StoreLocationCatalogue::read(std::uint32_t position, ListRow* row) {
    store::LocationRecord record;
    if (!store::ReadLocationRecord(base_ + store::kLocationData, position, &record))
        return false;
    row->name = std::string(store::TextOf(record.name));
    row->month = record.month;
    row->day = record.day;
    row->year = record.year;
    row->volumeMajor = record.volumeMajor;
    row->volumeMinor = record.volumeMinor;
    row->count = static_cast<std::uint32_t>(record.count);
    return true;
}

std::uint32_t StoreLocationCatalogue::next(int sortType, std::uint32_t, const ListRow& row) {
    const int type = store::kIndexLocationName + sortType;
    return store::FindNextLocationRecord(base_ + type, type, LocationOf(row));
}

std::uint32_t StoreLocationCatalogue::previous(int sortType, std::uint32_t, const ListRow& row) {
    const int type = store::kIndexLocationName + sortType;
    return store::FindPreviousLocationRecord(base_ + type, type, LocationOf(row));
}

std::uint32_t StoreLocationCatalogue::fraction(int sortType, int percent) {
    return Fraction(base_ + store::kLocationNameIndex + sortType, percent);
}

void StoreLocationCatalogue::walk(int sortType, const std::function<bool(std::uint32_t)>& visit) {
    Walk(base_ + store::kLocationNameIndex + sortType, visit);
}

}  // namespace lists
