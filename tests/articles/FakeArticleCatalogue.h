// An in-memory article catalogue for the window tests: articles at record
// positions 10, 20, 30 ..., name order by upper-cased name. Counts reads and
// can be told to fail one read.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "articles/ArticleCatalogue.h"
#include "shell/VerticalScroll.h"

namespace articles::test {

// Builds article records from plain values, keeps them in a map keyed by position, and keeps the
// positions apart in a vector sorted by upper-cased name. Stepping, ordinals and percentages are
// answered from the vector, contents from the map, so adding and removing must change both
// together. Position 0 stands for no article in both classes. The sorter reads the catalogue
// through a reference, so the catalogue must outlive it, and its own sequence stays empty until
// everything() has succeeded once.
struct ArticleFields {
    std::string name;
    std::string location = "";
    std::uint8_t month = 0, day = 0, year = 0, volumeMajor = 0, volumeMinor = 0;
    std::int16_t page = 0;
    std::vector<std::string> keywords = {};
    std::string description = "";
};

inline store::ArticleRecord MakeRecord(const ArticleFields& s) {
    store::ArticleRecord r;
    store::SetText(r.name, s.name);
    store::SetText(r.location, s.location);
    r.month = s.month;
    r.day = s.day;
    r.year = s.year;
    r.volumeMajor = s.volumeMajor;
    r.volumeMinor = s.volumeMinor;
    r.page = s.page;
    for (std::size_t i = 0; i < s.keywords.size() && i < store::kKeywordSlots; ++i)
        store::SetText(r.keywords[i], s.keywords[i]);
    store::SetText(r.description, s.description);
    return r;
}

class FakeArticleCatalogue : public ArticleCatalogue {
  public:
    // Adds an article and returns its position.
    std::uint32_t add(const ArticleFields& fields) {
        // Positions start at 10 and are not handed out again after a remove, so a removed position
        // stays unknown. The third article added is at 30 whatever its ordinal.
        const std::uint32_t pos = nextPosition_;
        nextPosition_ += 10;
        // The record goes in before the sort, because the comparison looks names up with
        // operator[], which would insert an empty record for a position that has none.
        records_[pos] = MakeRecord(fields);
        order_.push_back(pos);
        std::sort(order_.begin(), order_.end(), [this](std::uint32_t a, std::uint32_t b) {
            return upper(records_[a].name) < upper(records_[b].name);
        });
        return pos;
    }
    // Adds n articles named "Article 0001" ... in name order.
    void addNumbered(int n) {
        for (int i = 1; i <= n; ++i) {
            char name[32];
            // Four digits with leading zeros make text order the number order up to 9999: 0002
            // comes before 0010, where a plain 2 would come after 10.
            std::snprintf(name, sizeof name, "Article %04d", i);
            add({name});
        }
    }
    std::uint32_t at(std::size_t ordinal) const { return order_.at(ordinal); }
    bool contains(std::uint32_t pos) const { return records_.count(pos) != 0; }
    const store::ArticleRecord& record(std::uint32_t pos) const { return records_.at(pos); }
    std::string nameOf(std::uint32_t pos) const { return records_.at(pos).name; }
    // The window's orders, when set (FakeSorter).
    store::ArticleSorter* sorter() override { return sorterToUse; }
    store::ArticleSorter* sorterToUse = nullptr;

    store::Result<std::uint32_t> count() override {
        return {static_cast<std::uint32_t>(order_.size()), {}};
    }
    store::Found first() override { return {order_.empty() ? 0 : order_.front(), {}}; }
    store::Found last() override { return {order_.empty() ? 0 : order_.back(), {}}; }
    store::Status read(store::RecPos position, store::ArticleRecord& record) override {
        ++reads;
        auto it = records_.find(position);
        // With failRead at 0 no stored article is refused, since positions start at 10. Once set,
        // that position fails on each read until failRead changes; record is left untouched, and
        // reads has still gone up.
        if (position == failRead || it == records_.end())
            return store::Status::Failure("ReadArticleRecord", 29, true);
        record = it->second;
        return {};
    }
    // As the store's: the article after the record's key (which may be gone).
    store::Found next(store::RecPos position, const store::ArticleRecord& record) override {
        auto it = std::find(order_.begin(), order_.end(), position);
        // A removed position is placed by its record's name: with A, B and C at 10, 20 and 30 and
        // 20 removed, next(20, B's record) gives 30. previous() has no such fallback and gives 0.
        if (it == order_.end()) {
            const std::string key = upper(record.name);
            for (std::uint32_t p : order_)
                if (upper(records_.at(p).name) > key)
                    return {p, {}};
            return {0, {}};
        }
        return {it + 1 == order_.end() ? 0 : *(it + 1), {}};
    }
    store::Found previous(store::RecPos position, const store::ArticleRecord&) override {
        auto it = std::find(order_.begin(), order_.end(), position);
        return {it == order_.end() || it == order_.begin() ? 0 : *(it - 1), {}};
    }
    // Exact: the entry with ordinal round((n - 1) * percent / 100).
    store::Found atPercent(int percent) override {
        lastFraction = percent;
        if (order_.empty() || percent < 0 || percent > 100)
            return {};
        return {order_[shell::OrdinalAtPercent(order_.size(), percent) - 1], {}};
    }
    std::uint32_t ordinal(store::RecPos position, const store::ArticleRecord&) override {
        ++ordinals;
        auto it = std::find(order_.begin(), order_.end(), position);
        return it == order_.end() ? 0 : static_cast<std::uint32_t>(it - order_.begin() + 1);
    }
    store::Status walk(const std::function<bool(store::RecPos)>& visit) override {
        // Runs over order_ itself, so visit must not add or remove articles; that would invalidate
        // the loop's iterators.
        for (std::uint32_t pos : order_)
            if (!visit(pos))
                break;
        return {};
    }
    bool remove(store::RecPos position) override {
        // failRemove is tested first, so a refused article keeps its record. A position that was
        // erased from the map is in order_ as well, so the find below cannot return end(), which
        // erase must not be given.
        if (position == failRemove || !records_.erase(position))
            return false;
        order_.erase(std::find(order_.begin(), order_.end(), position));
        return true;
    }

    int reads = 0;
    std::uint32_t failRead = 0;
    std::uint32_t failRemove = 0;
    int lastFraction = -1;
    // FakeSorter raises this too: each comparison builds two keys, and each key asks for an
    // ordinal.
    int ordinals = 0;

  private:
    static std::string upper(const char* s) {
        std::string u(s);
        for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return u;
    }
    std::map<std::uint32_t, store::ArticleRecord> records_;
    std::vector<std::uint32_t> order_;
    std::uint32_t nextPosition_ = 10;
};

// The window's orders over a FakeArticleCatalogue, sorted afresh from the
// records at each call: by issue (location, year, month, day, volume), by
// date (year, month, day) or by page (as by issue, then the page), the name
// order deciding between equals. Can be told to fail.
class FakeSorter : public store::ArticleSorter, public store::ArticleSequence {
  public:
    explicit FakeSorter(FakeArticleCatalogue& catalogue) : catalogue_(catalogue) {}

    store::Status prepare(store::ArticleSort) override {
        ++prepared;
        return fail ? failure() : store::Status{};
    }
    // Hands out the sorter itself as the sequence, so a later call changes what an earlier
    // caller's pointer shows. When told to fail, it leaves the last sequence as it was.
    store::Result<const store::ArticleSequence*> everything(store::ArticleSort sort) override {
        if (fail)
            return {nullptr, failure()};
        std::vector<store::RecPos> all;
        for (std::uint32_t n = catalogue_.count().value, i = 0; i < n; ++i)
            all.push_back(catalogue_.at(i));
        sequence_ = arrange(sort, all).value;
        return {this, {}};
    }
    store::Result<std::vector<store::RecPos>> arrange(
        store::ArticleSort sort, std::span<const store::RecPos> positions) override {
        if (fail)
            return {{}, failure()};
        std::vector<store::RecPos> held;
        // Unknown positions and repeats are dropped before sorting, as key() would throw on a
        // position without a record: {20, 20, 99} becomes {20} if 99 is not in the catalogue.
        for (const store::RecPos p : positions)
            if (catalogue_.contains(p) && std::find(held.begin(), held.end(), p) == held.end())
                held.push_back(p);
        std::stable_sort(held.begin(), held.end(), [&](store::RecPos a, store::RecPos b) {
            return key(sort, a) < key(sort, b);
        });
        return {held, {}};
    }

    std::uint32_t size() const override { return static_cast<std::uint32_t>(sequence_.size()); }
    store::RecPos at(std::uint32_t index) const override {
        return index < sequence_.size() ? sequence_[index] : 0;
    }
    std::uint32_t ordinalOf(store::RecPos position) const override {
        const auto it = std::find(sequence_.begin(), sequence_.end(), position);
        return it == sequence_.end() ? 0 : static_cast<std::uint32_t>(it - sequence_.begin() + 1);
    }

    bool fail = false;
    int prepared = 0;

  private:
    static store::Status failure() { return store::Status::Failure("SortArticles", 29, true); }
    using Key = std::tuple<std::string, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t,
                           std::uint8_t, std::int16_t, std::uint32_t>;
    // Fields the order does not use are blanked, so they tie and the comparison moves on to the
    // next. An article of year 87, month 5, day 0 sorted by date has the key "", 87, 5, 0, 0, 0,
    // 0, rank; by name only the rank is left. Ranks differ between articles, so no two keys are
    // equal.
    Key key(store::ArticleSort sort, store::RecPos p) const {
        const store::ArticleRecord& r = catalogue_.record(p);
        const std::uint32_t rank = catalogue_.ordinal(p, r);
        const bool issue =
            sort == store::ArticleSort::ByIssue || sort == store::ArticleSort::ByPage;
        const bool dated = sort != store::ArticleSort::ByName;
        return std::make_tuple(issue ? std::string(r.location) : std::string(), dated ? r.year : 0,
                               dated ? r.month : 0, dated ? r.day : 0, issue ? r.volumeMajor : 0,
                               issue ? r.volumeMinor : 0,
                               sort == store::ArticleSort::ByPage ? r.page : std::int16_t{0}, rank);
    }

    FakeArticleCatalogue& catalogue_;
    std::vector<store::RecPos> sequence_;
};

}  // namespace articles::test
