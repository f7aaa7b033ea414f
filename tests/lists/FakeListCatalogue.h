// An in-memory keyword or location list for the window tests: records at
// positions 100, 200, ...; by name (upper-cased name, then volume, year,
// month, day) and by usage (count first).
#pragma once

#include <algorithm>
#include <cctype>
#include <map>
#include <tuple>
#include <vector>

#include "lists/ListCatalogue.h"
#include "shell/VerticalScroll.h"

namespace lists::test {

// Nothing is cached: each ordered query sorts the records afresh, so add, put and erase take
// effect at once. Position 0 stands for "no such record" in the results, so no record may be
// stored there.
class FakeListCatalogue : public ListCatalogue {
  public:
    // Positions are not handed out twice: after 100, 200 and 300, erasing 200 makes the next one
    // 400. put() does not move the counter, so a record put at 400 beforehand would be
    // overwritten.
    std::uint32_t add(const ListRow& row) {
        const std::uint32_t pos = next_;
        next_ += 100;
        rows_[pos] = row;
        return pos;
    }
    void erase(std::uint32_t pos) { rows_.erase(pos); }
    // A record at a position that another one had (as the file handler
    // reuses the room of a deleted record).
    void put(std::uint32_t pos, const ListRow& row) { rows_[pos] = row; }
    // Position of the record at ordinal i (0-based) of the order.
    std::uint32_t at(int sortType, std::size_t i) const { return order(sortType).at(i); }

    std::uint32_t count() override { return static_cast<std::uint32_t>(rows_.size()); }
    std::uint32_t first(int sortType) override {
        auto o = order(sortType);
        return o.empty() ? 0 : o.front();
    }
    std::uint32_t last(int sortType) override {
        auto o = order(sortType);
        return o.empty() ? 0 : o.back();
    }
    // A failed read counts in both counters and leaves *row as it was.
    bool read(std::uint32_t position, ListRow* row) override {
        ++reads;
        auto it = rows_.find(position);
        if (it == rows_.end()) {
            ++failedReads;
            return false;
        }
        *row = it->second;
        return true;
    }
    // Gives 0 after the last record and also for a position that is gone; the row passed in is not
    // used to find the place again.
    std::uint32_t next(int sortType, std::uint32_t position, const ListRow&) override {
        auto o = order(sortType);
        auto it = std::find(o.begin(), o.end(), position);
        return it == o.end() || it + 1 == o.end() ? 0 : *(it + 1);
    }
    std::uint32_t previous(int sortType, std::uint32_t position, const ListRow&) override {
        auto o = order(sortType);
        auto it = std::find(o.begin(), o.end(), position);
        return it == o.end() || it == o.begin() ? 0 : *(it - 1);
    }
    // Exact: the record with ordinal round((n - 1) * percent / 100).
    std::uint32_t fraction(int sortType, int percent) override {
        auto o = order(sortType);
        if (o.empty() || percent < 0 || percent > 100)
            return 0;
        // The helper counts from 1 and the vector from 0. With five records, 50 percent gives
        // index 2, the third.
        return o[shell::OrdinalAtPercent(o.size(), percent) - 1];
    }
    // Counts from 1, with 0 for a missing position, whereas at() counts from 0.
    std::uint32_t ordinal(int sortType, std::uint32_t position, const ListRow&) override {
        auto o = order(sortType);
        auto it = std::find(o.begin(), o.end(), position);
        return it == o.end() ? 0 : static_cast<std::uint32_t>(it - o.begin() + 1);
    }
    void walk(int sortType, const std::function<bool(std::uint32_t)>& visit) override {
        // Loops over a copy of the positions, so visit may change the list; a record erased
        // meanwhile is still visited.
        for (std::uint32_t pos : order(sortType))
            if (!visit(pos))
                break;
    }

    // Compares by the name key, so letter case and usage count do not matter. Among duplicates the
    // lowest position wins.
    std::uint32_t find(const ListRow& row) override {
        for (const auto& [pos, r] : rows_)
            if (keyOf(0, r) == keyOf(0, row))
                return pos;
        return 0;
    }
    // The first record whose key is not below the row's, or 0 if all are below. By usage, with
    // counts 5 and 7, a row with count 6 finds the 7.
    std::uint32_t seek(int sortType, const ListRow& row) override {
        for (std::uint32_t pos : order(sortType))
            if (!(keyOf(sortType, rows_.at(pos)) < keyOf(sortType, row)))
                return pos;
        return 0;
    }

    int reads = 0;
    int failedReads = 0;

  private:
    using Key = std::tuple<std::uint32_t, std::string, std::uint8_t, std::uint8_t, std::uint8_t,
                           std::uint8_t, std::uint8_t>;
    static Key keyOf(int sortType, const ListRow& r) {
        std::string u = r.name;
        // toupper is undefined for negative values, hence the cast for characters above 127.
        for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Outside the usage sort the count is a constant 0, so the name decides first.
        return std::make_tuple(sortType == 1 ? r.count : 0u, u, r.volumeMajor, r.volumeMinor,
                               r.year, r.month, r.day);
    }
    std::vector<std::uint32_t> order(int sortType) const {
        std::vector<std::uint32_t> o;
        for (const auto& [pos, row] : rows_) o.push_back(pos);
        auto key = [&](std::uint32_t p) { return keyOf(sortType, rows_.at(p)); };
        // Records with equal keys have no promised order among themselves.
        std::sort(o.begin(), o.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });
        return o;
    }
    std::map<std::uint32_t, ListRow> rows_;
    std::uint32_t next_ = 100;
};

}  // namespace lists::test
