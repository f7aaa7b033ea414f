#include "lists/ListCatalogue.h"

namespace lists {

namespace {

using store::KeywordOrder;
using store::LocationOrder;

// Sort type 0 is by name; any other value, negative ones included, sorts by usage.
KeywordOrder KeywordSort(int sortType) {
    return sortType == 0 ? KeywordOrder::ByName : KeywordOrder::ByUsage;
}

LocationOrder LocationSort(int sortType) {
    return sortType == 0 ? LocationOrder::ByName : LocationOrder::ByUsage;
}

// Zero and negative values both become 0, so a -1 does not turn into 4294967295 when made
// unsigned.
std::uint32_t Count(const store::Result<std::int32_t>& n) {
    return n.value > 0 ? static_cast<std::uint32_t>(n.value) : 0;
}

// The visitor's answer is handed back to the store's walk unchanged.
void Walk(store::Catalogue& catalogue, store::Order order,
          const std::function<bool(std::uint32_t)>& visit) {
    catalogue.walk(order, [&](store::RecPos position) { return visit(position); });
}

// The place of an entry counted from 1; 0 after a failure (-1).
std::uint32_t Place(const store::Result<std::int32_t>& below) {
    // With no entries below, the place is 1; with 41 below it is 42. The conversion comes before
    // the addition, so even the largest 32-bit signed value cannot overflow.
    return below.value >= 0 ? static_cast<std::uint32_t>(below.value) + 1 : 0;
}

// Rebuilds the record that serves as search key. Both name and count are filled in because the
// same key is used for either order.
store::KeywordRecord KeywordOf(const ListRow& row) {
    store::KeywordRecord record;
    store::SetText(record.name, row.name);
    record.count = static_cast<std::int32_t>(row.count);
    return record;
}

}  // namespace

// The inverse of StoreLocationCatalogue::read: it carries over every field that read sets. The
// rename form also uses it to keep the selected issue.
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

// Returns false without touching the row when the record cannot be read; otherwise the row is
// reset first, so fields a keyword does not have hold their defaults instead of leftovers from an
// earlier read.
bool StoreKeywordCatalogue::read(std::uint32_t position, ListRow* row) {
    store::KeywordRecord record;
    if (!catalogue_.read(position, record).ok())
        return false;
    *row = ListRow{};
    row->name = std::string(store::TextOf(record.name));
    row->count = static_cast<std::uint32_t>(record.count);
    return true;
}

// The position is ignored: the neighbour is found from the row's name and count under the chosen
// order.
std::uint32_t StoreKeywordCatalogue::next(int sortType, std::uint32_t, const ListRow& row) {
    return catalogue_.findNext(KeywordSort(sortType), KeywordOf(row)).position;
}

std::uint32_t StoreKeywordCatalogue::previous(int sortType, std::uint32_t, const ListRow& row) {
    return catalogue_.findPrevious(KeywordSort(sortType), KeywordOf(row)).position;
}

// Gives the position of the entry that lies percent of the way through the chosen order, as the
// store works it out.
std::uint32_t StoreKeywordCatalogue::fraction(int sortType, int percent) {
    return catalogue_.atPercent(store::OrderOf(KeywordSort(sortType)), percent).position;
}

// Counted from 1, with 0 meaning that the store could not tell.
std::uint32_t StoreKeywordCatalogue::ordinal(int sortType, std::uint32_t, const ListRow& row) {
    return Place(catalogue_.ordinalOf(KeywordSort(sortType), KeywordOf(row)));
}

void StoreKeywordCatalogue::walk(int sortType, const std::function<bool(std::uint32_t)>& visit) {
    Walk(catalogue_, store::OrderOf(KeywordSort(sortType)), visit);
}

std::uint32_t StoreKeywordCatalogue::find(const ListRow& row) {
    return catalogue_.find(KeywordOrder::ByName, KeywordOf(row)).position;
}

std::uint32_t StoreKeywordCatalogue::seek(int sortType, const ListRow& row) {
    const store::KeywordRecord record = KeywordOf(row);
    const store::Found at = catalogue_.find(KeywordSort(sortType), record);
    return at.position != 0 ? at.position
                            : catalogue_.findNext(KeywordSort(sortType), record).position;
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

// On failure the row keeps its former contents. Several rows can share a name, so date and volume
// are read too: they tell one issue from another.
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

// Searches with the whole record, date and volume included, since the name alone would not single
// out one issue. The position is ignored, as for keywords.
std::uint32_t StoreLocationCatalogue::next(int sortType, std::uint32_t, const ListRow& row) {
    return catalogue_.findNext(LocationSort(sortType), LocationRecordOf(row)).position;
}

std::uint32_t StoreLocationCatalogue::previous(int sortType, std::uint32_t, const ListRow& row) {
    return catalogue_.findPrevious(LocationSort(sortType), LocationRecordOf(row)).position;
}

std::uint32_t StoreLocationCatalogue::fraction(int sortType, int percent) {
    return catalogue_.atPercent(store::OrderOf(LocationSort(sortType)), percent).position;
}

// The place counts issues, not distinct names, because each issue is a record of its own.
std::uint32_t StoreLocationCatalogue::ordinal(int sortType, std::uint32_t, const ListRow& row) {
    return Place(catalogue_.ordinalOf(LocationSort(sortType), LocationRecordOf(row)));
}

void StoreLocationCatalogue::walk(int sortType, const std::function<bool(std::uint32_t)>& visit) {
    Walk(catalogue_, store::OrderOf(LocationSort(sortType)), visit);
}

std::uint32_t StoreLocationCatalogue::find(const ListRow& row) {
    return catalogue_.find(LocationOrder::ByName, LocationRecordOf(row)).position;
}

std::uint32_t StoreLocationCatalogue::seek(int sortType, const ListRow& row) {
    const store::LocationRecord record = LocationRecordOf(row);
    const store::Found at = catalogue_.find(LocationSort(sortType), record);
    return at.position != 0 ? at.position
                            : catalogue_.findNext(LocationSort(sortType), record).position;
}

}  // namespace lists
