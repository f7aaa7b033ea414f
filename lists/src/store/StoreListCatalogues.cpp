#include "lists/ListCatalogue.h"
#include "shell/VerticalScroll.h"

namespace lists {

namespace {

using store::KeywordOrder;
using store::LocationOrder;

KeywordOrder KeywordSort(int sortType) {
    return sortType == 0 ? KeywordOrder::ByName : KeywordOrder::ByUsage;
}

LocationOrder LocationSort(int sortType) {
    return sortType == 0 ? LocationOrder::ByName : LocationOrder::ByUsage;
}

std::uint32_t Count(const store::Result<std::int32_t>& n) {
    return n.value > 0 ? static_cast<std::uint32_t>(n.value) : 0;
}

void Walk(store::Catalogue& catalogue, store::Order order,
          const std::function<bool(std::uint32_t)>& visit) {
    catalogue.walk(order, [&](store::RecPos position) { return visit(position); });
}

// The entry at a percentage of an order, and the place of an entry in it,
// exactly. The handler's FRCKEY only estimates the entry at a percentage and
// has no call for the place of a key yet, so both walk the index (reading no
// records): linear in its entries, which a keyword or location index keeps
// few of. A handler that counts the entries below each node answers both in
// logarithmic time.
std::uint32_t EntryAtPercent(store::Catalogue& catalogue, store::Order order, std::uint32_t n,
                             int percent) {
    if (percent < 0 || percent > 100)
        return catalogue.atPercent(order, percent).position;
    if (n == 0)
        return 0;
    const std::uint64_t target = shell::OrdinalAtPercent(n, percent);
    std::uint32_t found = 0;
    std::uint64_t i = 1;
    catalogue.walk(order, [&](store::RecPos position) {
        found = position;
        return i++ < target;
    });
    return found;
}

std::uint32_t PlaceOf(store::Catalogue& catalogue, store::Order order, std::uint32_t position) {
    std::uint32_t place = 0;
    std::uint32_t i = 0;
    catalogue.walk(order, [&](store::RecPos entry) {
        ++i;
        if (entry == position)
            place = i;
        return place == 0;
    });
    return place;
}

store::KeywordRecord KeywordOf(const ListRow& row) {
    store::KeywordRecord record;
    store::SetText(record.name, row.name);
    record.count = static_cast<std::int32_t>(row.count);
    return record;
}

}  // namespace

store::LocationRecord LocationRecordOf(const ListRow& row) {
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

std::uint32_t StoreKeywordCatalogue::count() {
    return Count(catalogue_.recordCount(store::RecordKind::Keyword));
}

std::uint32_t StoreKeywordCatalogue::first(int sortType) {
    return catalogue_.first(store::OrderOf(KeywordSort(sortType))).position;
}

std::uint32_t StoreKeywordCatalogue::last(int sortType) {
    return catalogue_.last(store::OrderOf(KeywordSort(sortType))).position;
}

bool StoreKeywordCatalogue::read(std::uint32_t position, ListRow* row) {
    store::KeywordRecord record;
    if (!catalogue_.read(position, record).ok())
        return false;
    *row = ListRow{};
    row->name = std::string(store::TextOf(record.name));
    row->count = static_cast<std::uint32_t>(record.count);
    return true;
}

std::uint32_t StoreKeywordCatalogue::next(int sortType, std::uint32_t, const ListRow& row) {
    return catalogue_.findNext(KeywordSort(sortType), KeywordOf(row)).position;
}

std::uint32_t StoreKeywordCatalogue::previous(int sortType, std::uint32_t, const ListRow& row) {
    return catalogue_.findPrevious(KeywordSort(sortType), KeywordOf(row)).position;
}

std::uint32_t StoreKeywordCatalogue::fraction(int sortType, int percent) {
    return EntryAtPercent(catalogue_, store::OrderOf(KeywordSort(sortType)), count(), percent);
}

std::uint32_t StoreKeywordCatalogue::ordinal(int sortType, std::uint32_t position, const ListRow&) {
    return PlaceOf(catalogue_, store::OrderOf(KeywordSort(sortType)), position);
}

void StoreKeywordCatalogue::walk(int sortType, const std::function<bool(std::uint32_t)>& visit) {
    Walk(catalogue_, store::OrderOf(KeywordSort(sortType)), visit);
}

std::uint32_t StoreLocationCatalogue::count() {
    return Count(catalogue_.recordCount(store::RecordKind::Location));
}

std::uint32_t StoreLocationCatalogue::first(int sortType) {
    return catalogue_.first(store::OrderOf(LocationSort(sortType))).position;
}

std::uint32_t StoreLocationCatalogue::last(int sortType) {
    return catalogue_.last(store::OrderOf(LocationSort(sortType))).position;
}

bool StoreLocationCatalogue::read(std::uint32_t position, ListRow* row) {
    store::LocationRecord record;
    if (!catalogue_.read(position, record).ok())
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
    return catalogue_.findNext(LocationSort(sortType), LocationRecordOf(row)).position;
}

std::uint32_t StoreLocationCatalogue::previous(int sortType, std::uint32_t, const ListRow& row) {
    return catalogue_.findPrevious(LocationSort(sortType), LocationRecordOf(row)).position;
}

std::uint32_t StoreLocationCatalogue::fraction(int sortType, int percent) {
    return EntryAtPercent(catalogue_, store::OrderOf(LocationSort(sortType)), count(), percent);
}

std::uint32_t StoreLocationCatalogue::ordinal(int sortType, std::uint32_t position,
                                              const ListRow&) {
    return PlaceOf(catalogue_, store::OrderOf(LocationSort(sortType)), position);
}

void StoreLocationCatalogue::walk(int sortType, const std::function<bool(std::uint32_t)>& visit) {
    Walk(catalogue_, store::OrderOf(LocationSort(sortType)), visit);
}

}  // namespace lists
