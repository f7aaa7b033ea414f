#include "store/Search.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "Ops.h"
#include "Report.h"
#include "platform/MessageBox.h"
#include "recordlists/RecordList.h"
#include "tabrixdb/tabrixdb.h"

namespace store {

using recordlists::RecordList;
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

Found StepReported(std::string_view caption, RecPos position) {
    if (position == 0 && uerr_cod() != 0) {
        const int error = uerr_cod();
        internal::ErrorBoxId(caption, resources::kSearchStepError, {error});
        return {0, Status::Failure(caption, error, true)};
    }
    return {position, {}};
}

}  // namespace

std::size_t MatchLength(std::string_view text) {
    return std::min(text.find('*'), kKeyTextWidth);
}

namespace internal {

Found SearchFirstKeyword(int nBaseFile, ArticleKeywordKey& key, std::string_view text) {
    const ArticleKeywordKey search = MakeArticleKeywordKey(CriterionText(text));
    ArticleKeywordKey found{};
    key = search;
    Found step = StepReported(
        "SearchFirstArticleKeyword",
        tabrixdb::GTEKEY(nBaseFile + kArticleKeywordIndex, search.data(), found.data()));
    if (step.position == 0)
        return step;
    key = found;
    if (!SameText(found, search, MatchLength(text)))
        step.position = 0;
    return step;
}

Found SearchNextKeyword(int nBaseFile, ArticleKeywordKey& key, std::string_view text) {
    ArticleKeywordKey found{};
    Found step =
        StepReported("SearchNextArticleKeyword",
                     tabrixdb::GTKEY(nBaseFile + kArticleKeywordIndex, key.data(), found.data()));
    if (step.position == 0)
        return step;
    const bool match = SameText(found, key, MatchLength(text));
    key = found;
    if (!match)
        step.position = 0;
    return step;
}

Found SearchFirstLocation(int nBaseFile, ArticleLocationKey& key, std::string_view text,
                          std::uint8_t month, std::uint8_t day, std::uint8_t year,
                          std::uint8_t volumeMajor, std::uint8_t volumeMinor) {
    const IssueCriterion issue{month, day, year, volumeMajor, volumeMinor};
    const ArticleLocationKey search = MakeArticleLocationKey(
        CriterionText(text), IssueCriterion::KeyByte(month), IssueCriterion::KeyByte(day),
        IssueCriterion::KeyByte(year), IssueCriterion::KeyByte(volumeMajor),
        IssueCriterion::KeyByte(volumeMinor));
    ArticleLocationKey found{};
    key = search;
    Found step = StepReported(
        "SearchFirstArticleLocation",
        tabrixdb::GTEKEY(nBaseFile + kArticleLocationIndex, search.data(), found.data()));
    if (step.position == 0)
        return step;
    key = found;
    if (!SameText(found, search, MatchLength(text)) || !issue.Matches(found))
        step.position = 0;
    return step;
}

Found SearchNextLocation(int nBaseFile, ArticleLocationKey& key, std::string_view text,
                         std::uint8_t month, std::uint8_t day, std::uint8_t year,
                         std::uint8_t volumeMajor, std::uint8_t volumeMinor) {
    const IssueCriterion issue{month, day, year, volumeMajor, volumeMinor};
    ArticleLocationKey found{};
    Found step =
        StepReported("SearchNextArticleLocation",
                     tabrixdb::GTKEY(nBaseFile + kArticleLocationIndex, key.data(), found.data()));
    if (step.position == 0)
        return step;
    const bool match = SameText(found, key, MatchLength(text)) && issue.Matches(found);
    key = found;
    if (!match)
        step.position = 0;
    return step;
}

namespace {

// The record-list pool could not take a match: its box has been shown, and
// the search keeps what it found so far.
Status PoolFull(std::string_view where) {
    return Status::Failure(where, 0, true);
}

// Appends the positions of q that p lacks; false at the first that cannot be
// added.
bool Union(RecordList& p, const RecordList& q) {
    for (const RecPos position : q) {
        if (!p.addUnique(position))
            return false;
    }
    return true;
}

}  // namespace

Status MatchKeyword(int nBaseFile, RecordList& list, std::string_view text) {
    std::unique_ptr<ArticleKeywordKey> key(new (std::nothrow) ArticleKeywordKey{});
    if (!key)
        return Status::Failure("KeywordMatches", 0, false);
    Found step = SearchFirstKeyword(nBaseFile, *key, text);
    for (; step.position != 0; step = SearchNextKeyword(nBaseFile, *key, text)) {
        if (!list.addUnique(step.position))
            return PoolFull("KeywordMatches");
    }
    return step.status;
}

Status MatchLocation(int nBaseFile, RecordList& list, std::string_view location,
                     std::uint8_t month, std::uint8_t day, std::uint8_t year,
                     std::uint8_t volumeMajor, std::uint8_t volumeMinor) {
    std::unique_ptr<ArticleLocationKey> key(new (std::nothrow) ArticleLocationKey{});
    if (!key)
        return Status::Failure("LocationMatches", 0, false);
    Found step = SearchFirstLocation(nBaseFile, *key, location, month, day, year, volumeMajor,
                                     volumeMinor);
    for (; step.position != 0; step = SearchNextLocation(nBaseFile, *key, location, month, day,
                                                          year, volumeMajor, volumeMinor)) {
        if (!list.addUnique(step.position))
            return PoolFull("LocationMatches");
    }
    return step.status;
}

Status MatchArticles(int nBaseFile, const SearchCriteria& criteria, RecordList& results) {
    RecordList& p = results;
    Status status;
    // Whether a criterion could be searched at all; a step's handler error
    // only ends that criterion's run, as the end of its matches would.
    // No memory for a key buffer ends the search and comes first, since the
    // caller has to show it.
    auto searched = [&status](const Status& s) {
        if (!s.ok() && !s.reported) {
            status = s;
            return false;
        }
        status.keepFirst(s);
        return true;
    };
    bool ok = true;
    if (!criteria.keywords[0].empty())
        ok = searched(MatchKeyword(nBaseFile, p, criteria.keywords[0]));
    for (std::size_t i = 1; ok && i < criteria.keywords.size(); ++i) {
        if (criteria.keywords[i].empty())
            continue;
        RecordList q;
        ok = searched(MatchKeyword(nBaseFile, q, criteria.keywords[i]));
        if (!ok)
            break;
        if (criteria.andConnector[i - 1]) {
            ListIntersect(p, q);
        } else if (!Union(p, q)) {
            status.keepFirst(PoolFull("FindMatchingArticles"));
        }
    }
    if (ok && !criteria.location.empty()) {
        RecordList q;
        ok = searched(MatchLocation(nBaseFile, q, criteria.location, criteria.month, criteria.day,
                                    criteria.year, criteria.volumeMajor, criteria.volumeMinor));
        if (ok) {
            if (p.empty()) {
                p = std::move(q);  // the location's matches are the result
            } else {
                ListIntersect(p, q);
            }
        }
    }
    return status;
}

}  // namespace internal

RecPos SearchFirstArticleKeyword(int nBaseFile, ArticleKeywordKey* key, std::string_view text) {
    return internal::SearchFirstKeyword(nBaseFile, *key, text).position;
}

RecPos SearchNextArticleKeyword(int nBaseFile, ArticleKeywordKey* key, std::string_view text) {
    return internal::SearchNextKeyword(nBaseFile, *key, text).position;
}

RecPos SearchFirstArticleLocation(int nBaseFile, ArticleLocationKey* key, std::string_view text,
                                  std::uint8_t month, std::uint8_t day, std::uint8_t year,
                                  std::uint8_t volumeMajor, std::uint8_t volumeMinor) {
    return internal::SearchFirstLocation(nBaseFile, *key, text, month, day, year, volumeMajor,
                                         volumeMinor)
        .position;
}

RecPos SearchNextArticleLocation(int nBaseFile, ArticleLocationKey* key, std::string_view text,
                                 std::uint8_t month, std::uint8_t day, std::uint8_t year,
                                 std::uint8_t volumeMajor, std::uint8_t volumeMinor) {
    return internal::SearchNextLocation(nBaseFile, *key, text, month, day, year, volumeMajor,
                                        volumeMinor)
        .position;
}

// ---------------------------------------------------------------------------

bool KeywordMatches(int nBaseFile, RecordList& list, std::string_view text) {
    const Status status = internal::MatchKeyword(nBaseFile, list, text);
    return status.ok() || status.reported;
}

bool LocationMatches(int nBaseFile, RecordList& list, std::string_view location,
                     std::uint8_t month, std::uint8_t day, std::uint8_t year,
                     std::uint8_t volumeMajor, std::uint8_t volumeMinor) {
    const Status status = internal::MatchLocation(nBaseFile, list, location, month, day, year,
                                                  volumeMajor, volumeMinor);
    return status.ok() || status.reported;
}

bool ListIntersect(RecordList& p, const RecordList& q) {
    for (;;) {
        RecPos missing = 0;
        for (const RecPos position : p) {
            if (!q.contains(position)) {
                missing = position;
                break;
            }
        }
        if (missing == 0)
            return true;
        p.remove(missing);
    }
}

bool ListUnion(RecordList& p, const RecordList& q) {
    internal::Union(p, q);
    return true;
}

bool FindMatchingArticles(int nBaseFile, const SearchCriteria& criteria, RecordList& results) {
    const Status status = internal::MatchArticles(nBaseFile, criteria, results);
    return status.ok() || status.reported;
}

}  // namespace store
