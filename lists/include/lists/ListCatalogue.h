// A keyword or location window's access to its catalogue: the records and
// their two orders (sort type 0 = by name, 1 = by usage). StoreKeywordCatalogue
// and StoreLocationCatalogue go to the store; tests use an in-memory one.
// Every call reports its own failures; a 0 or false result only ends what the
// caller was doing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "store/Catalogue.h"

namespace lists {

// One keyword or location as the windows show it. Keywords leave the issue
// fields 0.
struct ListRow {
    std::string name;
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint8_t year = 0;
    std::uint8_t volumeMajor = 0;
    std::uint8_t volumeMinor = 0;
    std::uint32_t count = 0;
};

// The location record a row shows.
store::LocationRecord LocationRecordOf(const ListRow& row);

class ListCatalogue {
  public:
    virtual ~ListCatalogue() = default;

    // The stored record count of the data file.
    virtual std::uint32_t count() = 0;
    // First and last record of the order; 0 when there is none.
    virtual std::uint32_t first(int sortType) = 0;
    virtual std::uint32_t last(int sortType) = 0;
    // Reads the record at position; false on failure (row unchanged).
    virtual bool read(std::uint32_t position, ListRow* row) = 0;
    // The record after or before `row` (read from `position`) in the order;
    // 0 at either end.
    virtual std::uint32_t next(int sortType, std::uint32_t position, const ListRow& row) = 0;
    virtual std::uint32_t previous(int sortType, std::uint32_t position, const ListRow& row) = 0;
    // The record at `percent` (0..100) of the order, the one with ordinal
    // round((n - 1) * percent / 100) counted from 0; 0 if none.
    virtual std::uint32_t fraction(int sortType, int percent) = 0;
    // The 1-based place of the record at `position` (read into `row`) in the
    // order; 0 when it cannot be had.
    virtual std::uint32_t ordinal(int sortType, std::uint32_t position, const ListRow& row) = 0;
    // Walks the order's index from its first entry, calling visit with each
    // position until it returns false or the index ends. Reads no records.
    virtual void walk(int sortType, const std::function<bool(std::uint32_t)>& visit) = 0;
    // The record with the row's name (and, for a location, its issue),
    // letter case ignored; 0 when there is none.
    virtual std::uint32_t find(const ListRow& row) = 0;
    // The first record whose key in the order is the row's or comes after
    // it (by usage the row's count counts); 0 when none does.
    virtual std::uint32_t seek(int sortType, const ListRow& row) = 0;
};

// The keywords or locations of an open catalogue, through the store's
// handle. Sort type 0 is the order by name, 1 by usage.
class StoreKeywordCatalogue : public ListCatalogue {
  public:
    explicit StoreKeywordCatalogue(store::Catalogue& catalogue) : catalogue_(catalogue) {}
    std::uint32_t count() override;
    std::uint32_t first(int sortType) override;
    std::uint32_t last(int sortType) override;
    bool read(std::uint32_t position, ListRow* row) override;
    std::uint32_t next(int sortType, std::uint32_t position, const ListRow& row) override;
    std::uint32_t previous(int sortType, std::uint32_t position, const ListRow& row) override;
    std::uint32_t fraction(int sortType, int percent) override;
    std::uint32_t ordinal(int sortType, std::uint32_t position, const ListRow& row) override;
    void walk(int sortType, const std::function<bool(std::uint32_t)>& visit) override;
    std::uint32_t find(const ListRow& row) override;
    std::uint32_t seek(int sortType, const ListRow& row) override;

  private:
    store::Catalogue& catalogue_;
};

class StoreLocationCatalogue : public ListCatalogue {
  public:
    explicit StoreLocationCatalogue(store::Catalogue& catalogue) : catalogue_(catalogue) {}
    std::uint32_t count() override;
    std::uint32_t first(int sortType) override;
    std::uint32_t last(int sortType) override;
    bool read(std::uint32_t position, ListRow* row) override;
    std::uint32_t next(int sortType, std::uint32_t position, const ListRow& row) override;
    std::uint32_t previous(int sortType, std::uint32_t position, const ListRow& row) override;
    std::uint32_t fraction(int sortType, int percent) override;
    std::uint32_t ordinal(int sortType, std::uint32_t position, const ListRow& row) override;
    void walk(int sortType, const std::function<bool(std::uint32_t)>& visit) override;
    std::uint32_t find(const ListRow& row) override;
    std::uint32_t seek(int sortType, const ListRow& row) override;

  private:
    store::Catalogue& catalogue_;
};

}  // namespace lists
