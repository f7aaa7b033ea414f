// An in-memory article catalogue for the window tests: articles at record
// positions 10, 20, 30 ..., name order by upper-cased name. Counts reads and
// can be told to fail one read.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "articles/ArticleCatalogue.h"
#include "shell/VerticalScroll.h"

namespace articles::test {

// The values a test gives for one article, all but the name defaulted, so that addNumbered can
// pass a name alone.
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
    // Keywords past the last slot are dropped without an error.
    for (std::size_t i = 0; i < s.keywords.size() && i < store::kKeywordSlots; ++i)
        store::SetText(r.keywords[i], s.keywords[i]);
    store::SetText(r.description, s.description);
    return r;
}

// records_ maps a position to its record, and order_ holds the same positions by name; add and
// remove change both, and the lookups rely on the two agreeing. Position 0 means no article in the
// answers of first, last, next and previous; real positions start at 10.
class FakeArticleCatalogue : public ArticleCatalogue {
  public:
    // Adds an article and returns its position.
    std::uint32_t add(const ArticleFields& fields) {
        const std::uint32_t pos = nextPosition_;
        nextPosition_ += 10;
        records_[pos] = MakeRecord(fields);
        order_.push_back(pos);
        // The new record must be in records_ by now, as the comparison reads both names through
        // it. Adding "b" and then "A" gives positions 10 and 20 and the order 20, 10. Equal names
        // may end up in either order.
        std::sort(order_.begin(), order_.end(), [this](std::uint32_t a, std::uint32_t b) {
            return upper(records_[a].name) < upper(records_[b].name);
        });
        return pos;
    }
    // Adds n articles named "Article 0001" ... in name order.
    void addNumbered(int n) {
        for (int i = 1; i <= n; ++i) {
            char name[32];
            // Leading zeros make text order equal number order up to 9999; "Article 10000" would
            // sort before "Article 1001".
            std::snprintf(name, sizeof name, "Article %04d", i);
            add({name});
        }
    }
    // Counts from 0, unlike ordinal, which counts from 1; an index past the end throws
    // std::out_of_range.
    std::uint32_t at(std::size_t ordinal) const { return order_.at(ordinal); }
    bool contains(std::uint32_t pos) const { return records_.count(pos) != 0; }

    store::Result<std::uint32_t> count() override {
        return {static_cast<std::uint32_t>(order_.size()), {}};
    }
    store::Found first() override { return {order_.empty() ? 0 : order_.front(), {}}; }
    store::Found last() override { return {order_.empty() ? 0 : order_.back(), {}}; }
    store::Status read(store::RecPos position, store::ArticleRecord& record) override {
        ++reads;
        auto it = records_.find(position);
        // A failed read has been counted too, and leaves record as it was.
        if (position == failRead || it == records_.end())
            return store::Status::Failure("ReadArticleRecord", 29, true);
        record = it->second;
        return {};
    }
    store::Found next(store::RecPos position, const store::ArticleRecord&) override {
        auto it = std::find(order_.begin(), order_.end(), position);
        // The test for end() comes first, because it + 1 is not valid there. The last article and
        // an unknown position both give 0.
        return {it == order_.end() || it + 1 == order_.end() ? 0 : *(it + 1), {}};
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
        // The visitor must not add or remove articles, since the loop runs over order_ itself.
        // Stopping early still counts as success.
        for (std::uint32_t pos : order_)
            if (!visit(pos))
                break;
        return {};
    }
    bool remove(store::RecPos position) override {
        // failRemove is tested before the erase, so a refused article stays in both containers.
        if (position == failRemove || !records_.erase(position))
            return false;
        order_.erase(std::find(order_.begin(), order_.end(), position));
        return true;
    }

    int reads = 0;
    std::uint32_t failRead = 0;
    std::uint32_t failRemove = 0;
    int lastFraction = -1;
    int ordinals = 0;

  private:
    static std::string upper(const char* s) {
        std::string u(s);
        // toupper takes an unsigned char value; a negative char, such as an accented letter, would
        // be undefined behaviour.
        for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return u;
    }
    std::map<std::uint32_t, store::ArticleRecord> records_;
    std::vector<std::uint32_t> order_;
    std::uint32_t nextPosition_ = 10;
};

}  // namespace articles::test
