#include "store/Search.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/MessageBox.h"
#include "recordlists/RecordList.h"
#include "tabrixdb/tabrixdb.h"

namespace store {

using tabrixdb::uerr_cod;

namespace {

// The key text of a criterion: the characters before its first "*".
std::string_view CriterionText(std::string_view text) {
    return text.substr(0, std::min(text.find('*'), text.size()));
}

template <std::size_t N>
bool SameText(const std::array<std::uint8_t, N>& a, const std::array<std::uint8_t, N>& b,
              std::size_t k) {
    return std::memcmp(a.data(), b.data(), k) == 0;
}

// The issue bytes of an article location key, in key order, and whether each
// given value (not kAnyValue) equals the entry's byte.
struct IssueCriterion {
    std::uint8_t month, day, year, volumeMajor, volumeMinor;

    bool Matches(const ArticleLocationKey& entry) const {
        const std::uint8_t given[5] = {volumeMajor, volumeMinor, month, day, year};
        for (int i = 0; i < 5; ++i) {
            if (given[i] != kAnyValue && entry[64 + i] != given[i])
                return false;
        }
        return true;
    }
    static std::uint8_t KeyByte(std::uint8_t value) { return value == kAnyValue ? 0 : value; }
};

RecPos StepReported(const char* caption, RecPos position) {
    if (position == 0 && uerr_cod() != 0)
        platform::ErrorBox(caption, "Error %d.", uerr_cod());
    return position;
}

}  // namespace

std::size_t MatchLength(std::string_view text) {
    return std::min(text.find('*'), kKeyTextWidth);
}

RecPos SearchFirstArticleKeyword(int nBaseFile, ArticleKeywordKey* key, std::string_view text) {
    const ArticleKeywordKey search = MakeArticleKeywordKey(CriterionText(text));
    ArticleKeywordKey found{};
    *key = search;
    const RecPos position = StepReported(
        "SearchFirstArticleKeyword",
        tabrixdb::GTEKEY(nBaseFile + kArticleKeywordIndex, search.data(), found.data()));
    if (position == 0)
        return 0;
    *key = found;
    return SameText(found, search, MatchLength(text)) ? position : 0;
}

RecPos SearchNextArticleKeyword(int nBaseFile, ArticleKeywordKey* key, std::string_view text) {
    ArticleKeywordKey found{};
    const RecPos position =
        StepReported("SearchNextArticleKeyword",
                     tabrixdb::GTKEY(nBaseFile + kArticleKeywordIndex, key->data(), found.data()));
    if (position == 0)
        return 0;
    const bool match = SameText(found, *key, MatchLength(text));
    *key = found;
    return match ? position : 0;
}

RecPos SearchFirstArticleLocation(int nBaseFile, ArticleLocationKey* key, std::string_view text,
                                  std::uint8_t month, std::uint8_t day, std::uint8_t year,
                                  std::uint8_t volumeMajor, std::uint8_t volumeMinor) {
    const IssueCriterion issue{month, day, year, volumeMajor, volumeMinor};
    const ArticleLocationKey search = MakeArticleLocationKey(
        CriterionText(text), IssueCriterion::KeyByte(month), IssueCriterion::KeyByte(day),
        IssueCriterion::KeyByte(year), IssueCriterion::KeyByte(volumeMajor),
        IssueCriterion::KeyByte(volumeMinor));
    ArticleLocationKey found{};
    *key = search;
    const RecPos position = StepReported(
        "SearchFirstArticleLocation",
        tabrixdb::GTEKEY(nBaseFile + kArticleLocationIndex, search.data(), found.data()));
    if (position == 0)
        return 0;
    *key = found;
    return SameText(found, search, MatchLength(text)) && issue.Matches(found) ? position : 0;
}

RecPos SearchNextArticleLocation(int nBaseFile, ArticleLocationKey* key, std::string_view text,
                                 std::uint8_t month, std::uint8_t day, std::uint8_t year,
                                 std::uint8_t volumeMajor, std::uint8_t volumeMinor) {
    const IssueCriterion issue{month, day, year, volumeMajor, volumeMinor};
    ArticleLocationKey found{};
    const RecPos position =
        StepReported("SearchNextArticleLocation",
                     tabrixdb::GTKEY(nBaseFile + kArticleLocationIndex, key->data(), found.data()));
    if (position == 0)
        return 0;
    const bool match = SameText(found, *key, MatchLength(text)) && issue.Matches(found);
    *key = found;
    return match ? position : 0;
}

// ---------------------------------------------------------------------------

namespace {

// Adds a match unless the list holds it; false when the pool is full.
bool AddMatch(std::uint16_t* list, RecPos position) {
    return recordlists::ListCheck(list, position) || recordlists::ListAdd(list, position);
}

}  // namespace

bool KeywordMatches(int nBaseFile, std::uint16_t* list, std::string_view text) {
    std::unique_ptr<ArticleKeywordKey> key(new (std::nothrow) ArticleKeywordKey{});
    if (!key)
        return false;
    for (RecPos r = SearchFirstArticleKeyword(nBaseFile, key.get(), text); r != 0;
         r = SearchNextArticleKeyword(nBaseFile, key.get(), text)) {
        if (!AddMatch(list, r))
            break;
    }
    return true;
}

bool LocationMatches(int nBaseFile, std::uint16_t* list, std::string_view location,
                     std::uint8_t month, std::uint8_t day, std::uint8_t year,
                     std::uint8_t volumeMajor, std::uint8_t volumeMinor) {
    std::unique_ptr<ArticleLocationKey> key(new (std::nothrow) ArticleLocationKey{});
    if (!key)
        return false;
    for (RecPos r = SearchFirstArticleLocation(nBaseFile, key.get(), location, month, day, year,
                                               volumeMajor, volumeMinor);
         r != 0; r = SearchNextArticleLocation(nBaseFile, key.get(), location, month, day, year,
                                               volumeMajor, volumeMinor)) {
        if (!AddMatch(list, r))
            break;
    }
    return true;
}

bool ListIntersect(std::uint16_t* p, std::uint16_t* q) {
    for (;;) {
        RecPos missing = 0;
        for (std::uint16_t link = *p; link != 0; link = recordlists::ListNext(link)) {
            const RecPos position = recordlists::ListData(link);
            if (!recordlists::ListCheck(q, position)) {
                missing = position;
                break;
            }
        }
        if (missing == 0)
            return true;
        recordlists::ListRemove(p, missing);
    }
}

bool ListUnion(std::uint16_t* p, std::uint16_t* q) {
    for (std::uint16_t link = *q; link != 0; link = recordlists::ListNext(link)) {
        const RecPos position = recordlists::ListData(link);
        if (!recordlists::ListCheck(p, position) && !recordlists::ListAdd(p, position))
            break;
    }
    return true;
}

bool FindMatchingArticles(int nBaseFile, const SearchCriteria& criteria, std::uint16_t* results) {
    std::uint16_t& p = *results;
    std::uint16_t q = 0;
    bool ok = true;
    if (!criteria.keywords[0].empty())
        ok = KeywordMatches(nBaseFile, &p, criteria.keywords[0]);
    for (std::size_t i = 1; ok && i < criteria.keywords.size(); ++i) {
        if (criteria.keywords[i].empty())
            continue;
        ok = KeywordMatches(nBaseFile, &q, criteria.keywords[i]);
        if (!ok)
            break;
        if (criteria.andConnector[i - 1]) {
            ListIntersect(&p, &q);
        } else {
            ListUnion(&p, &q);
        }
        recordlists::ListFree(&q);
    }
    if (ok && !criteria.location.empty()) {
        ok = LocationMatches(nBaseFile, &q, criteria.location, criteria.month, criteria.day,
                             criteria.year, criteria.volumeMajor, criteria.volumeMinor);
        if (ok) {
            if (p == 0) {
                p = q;  // the location's matches are the result
                q = 0;
            } else {
                ListIntersect(&p, &q);
                recordlists::ListFree(&q);
            }
        }
    }
    return ok;
}

}  // namespace store
