#include "store/Search.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_set>
#include <vector>

#include "Ops.h"
#include "Report.h"
#include "platform/Cp1252.h"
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

// Where the issue bytes of an article location key start (volume major,
// volume minor, month, day, year follow in that order).
constexpr std::size_t kIssueOffset = kKeyTextWidth + 1;

// The issue bytes of an article location key, in key order, and whether each
// given value (not kAnyValue) equals the entry's byte.
struct IssueCriterion {
    std::uint8_t month, day, year, volumeMajor, volumeMinor;

    std::array<std::uint8_t, 5> InKeyOrder() const {
        return {volumeMajor, volumeMinor, month, day, year};
    }
    bool Matches(const ArticleLocationKey& entry) const {
        const std::array<std::uint8_t, 5> given = InKeyOrder();
        for (std::size_t i = 0; i < given.size(); ++i) {
            if (given[i] != kAnyValue && entry[kIssueOffset + i] != given[i])
                return false;
        }
        return true;
    }
    // The bytes from the key's start that every entry a location search must
    // look at shares with the search key: the text before the "*" or, for a
    // whole name, the name with its padding and then each issue value given
    // before the first one left as any. Within that run each entry is tested
    // against every given value, so a value given after an "any" finds all
    // its matches, not only those before the first entry that fails.
    std::size_t RunLength(std::string_view text) const {
        const std::size_t k = MatchLength(text);
        if (k < kKeyTextWidth)
            return k;
        std::size_t length = kIssueOffset;
        for (const std::uint8_t value : InKeyOrder()) {
            if (value == kAnyValue)
                break;
            ++length;
        }
        return length;
    }
    static std::uint8_t KeyByte(std::uint8_t value) { return value == kAnyValue ? 0 : value; }
};

Found StepReported(std::string_view caption, RecPos position) {
    if (position == 0 && uerr_cod() != 0) {
        const int error = uerr_cod();
        internal::ErrorBoxId(caption, resources::kSearchStepError, {error});
        return {0, Status::Failure(caption, Fault::Handler, error, true)};
    }
    return {position, {}};
}

}  // namespace

std::size_t MatchLength(std::string_view text) {
    return std::min(text.find('*'), kKeyTextWidth);
}

bool IsKeywordPattern(std::string_view text) {
    const std::size_t star = text.find('*');
    return star != std::string_view::npos &&
           text.find_first_not_of('*', star) != std::string_view::npos;
}

namespace {

// The text part of a keyword key without its padding: the upper-cased
// keyword, as the index compares it.
std::string_view KeyText(const std::uint8_t* key) {
    std::size_t n = kKeyTextWidth;
    while (n > 0 && key[n - 1] == ' ') --n;
    return std::string_view(reinterpret_cast<const char*>(key), n);
}

// Whether `text` matches `pattern`, in which each "*" stands for any run of
// characters (none included).
bool PatternMatches(std::string_view pattern, std::string_view text) {
    return platform::StarPatternMatches(pattern, text);
}

// The criterion as the keys compare it: upper-cased, at most 63 characters,
// without trailing blanks.
struct KeywordPattern {
    explicit KeywordPattern(std::string_view text)
        : key(MakeKeywordNameKey(text)), pattern(KeyText(key.data())) {}
    KeywordNameKey key;
    std::string_view pattern;
};

}  // namespace

bool KeywordMatchesCriterion(std::string_view text, std::string_view keyword) {
    if (keyword.empty())
        return false;
    const KeywordNameKey entry = MakeKeywordNameKey(keyword);
    if (IsKeywordPattern(text)) {
        const KeywordPattern criterion(text);
        return PatternMatches(criterion.pattern, KeyText(entry.data()));
    }
    const KeywordNameKey search = MakeKeywordNameKey(CriterionText(text));
    return std::memcmp(entry.data(), search.data(), MatchLength(text)) == 0;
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

namespace {

// From the entry a step reached (`step`, its key in `found`): the first entry
// of the location's run that matches every given issue value, stepping on
// within the run; 0 once the run or the index ends. `key` keeps the key of
// the last entry reached.
Found FirstMatchInRun(int nBaseFile, ArticleLocationKey& key, const ArticleLocationKey& search,
                      std::size_t run, const IssueCriterion& issue, std::string_view caption,
                      Found step, ArticleLocationKey& found) {
    for (;;) {
        if (step.position == 0)
            return step;
        key = found;
        if (!SameText(found, search, run)) {
            step.position = 0;
            return step;
        }
        if (issue.Matches(found))
            return step;
        step = StepReported(
            caption, tabrixdb::GTKEY(nBaseFile + kArticleLocationIndex, key.data(), found.data()));
    }
}

ArticleLocationKey LocationSearchKey(std::string_view text, const IssueCriterion& issue) {
    return MakeArticleLocationKey(
        CriterionText(text), IssueCriterion::KeyByte(issue.month),
        IssueCriterion::KeyByte(issue.day), IssueCriterion::KeyByte(issue.year),
        IssueCriterion::KeyByte(issue.volumeMajor), IssueCriterion::KeyByte(issue.volumeMinor));
}

}  // namespace

Found SearchFirstLocation(int nBaseFile, ArticleLocationKey& key, std::string_view text,
                          std::uint8_t month, std::uint8_t day, std::uint8_t year,
                          std::uint8_t volumeMajor, std::uint8_t volumeMinor) {
    constexpr std::string_view kCaption = "SearchFirstArticleLocation";
    const IssueCriterion issue{month, day, year, volumeMajor, volumeMinor};
    const ArticleLocationKey search = LocationSearchKey(text, issue);
    ArticleLocationKey found{};
    key = search;
    const Found step = StepReported(
        kCaption, tabrixdb::GTEKEY(nBaseFile + kArticleLocationIndex, search.data(), found.data()));
    return FirstMatchInRun(nBaseFile, key, search, issue.RunLength(text), issue, kCaption, step,
                           found);
}

Found SearchNextLocation(int nBaseFile, ArticleLocationKey& key, std::string_view text,
                         std::uint8_t month, std::uint8_t day, std::uint8_t year,
                         std::uint8_t volumeMajor, std::uint8_t volumeMinor) {
    constexpr std::string_view kCaption = "SearchNextArticleLocation";
    const IssueCriterion issue{month, day, year, volumeMajor, volumeMinor};
    const ArticleLocationKey search = LocationSearchKey(text, issue);
    ArticleLocationKey found{};
    const Found step = StepReported(
        kCaption, tabrixdb::GTKEY(nBaseFile + kArticleLocationIndex, key.data(), found.data()));
    return FirstMatchInRun(nBaseFile, key, search, issue.RunLength(text), issue, kCaption, step,
                           found);
}

namespace {

// The record-list pool could not take a match: its box has been shown, and
// the search keeps what it found so far.
Status PoolFull(std::string_view where) {
    return Status::Failure(where, Fault::Other, 0, true);
}

using Positions = std::vector<RecPos>;

// The articles of one keyword (the text part of its key, padding included),
// appended in article keyword index order unless `seen` holds them.
Status CollectKeywordKey(int nBaseFile, const std::uint8_t* keywordKey,
                         std::unordered_set<RecPos>& seen, Positions& out) {
    ArticleKeywordKey key{};
    std::memcpy(key.data(), keywordKey, kKeyTextWidth + 1);
    ArticleKeywordKey found{};
    const int index = nBaseFile + kArticleKeywordIndex;
    Found step = StepReported("SearchFirstArticleKeyword",
                              tabrixdb::GTEKEY(index, key.data(), found.data()));
    while (step.position != 0 && SameText(found, key, kKeyTextWidth)) {
        if (seen.insert(step.position).second)
            out.push_back(step.position);
        key = found;
        step = StepReported("SearchNextArticleKeyword",
                            tabrixdb::GTKEY(index, key.data(), found.data()));
    }
    return step.status;
}

// Every article a keyword pattern matches, once each: the keywords of the
// catalogue (its keyword index, a record per keyword, however many articles
// carry it) that begin with what stands before the first "*" are matched
// against the pattern, and each one that matches gives its articles. So the
// articles come by keyword, as in the article keyword index.
Status CollectKeywordPattern(int nBaseFile, std::string_view text, Positions& out) {
    const KeywordPattern criterion(text);
    const std::size_t k = MatchLength(text);
    const int index = nBaseFile + kKeywordNameIndex;
    std::unordered_set<RecPos> seen;
    KeywordNameKey key = MakeKeywordNameKey(CriterionText(text));
    const KeywordNameKey start = key;
    KeywordNameKey found{};
    Status status;
    Found step = StepReported("SearchFirstArticleKeyword",
                              tabrixdb::GTEKEY(index, key.data(), found.data()));
    while (step.position != 0 && SameText(found, start, k)) {
        if (PatternMatches(criterion.pattern, KeyText(found.data()))) {
            status = CollectKeywordKey(nBaseFile, found.data(), seen, out);
            if (!status.ok())
                return status;
        }
        key = found;
        step = StepReported("SearchNextArticleKeyword",
                            tabrixdb::GTKEY(index, key.data(), found.data()));
    }
    return step.status;
}

// Every article a keyword criterion matches, once each, in article keyword
// index order. An article carries each keyword once, so only a text with "*"
// can reach an article twice. A step's handler error (reported) ends the
// matches there.
Status CollectKeyword(int nBaseFile, std::string_view text, Positions& out) {
    if (IsKeywordPattern(text))
        return CollectKeywordPattern(nBaseFile, text, out);
    ArticleKeywordKey key{};
    const bool repeats = MatchLength(text) < kKeyTextWidth;
    std::unordered_set<RecPos> seen;
    Found step = SearchFirstKeyword(nBaseFile, key, text);
    for (; step.position != 0; step = SearchNextKeyword(nBaseFile, key, text)) {
        if (!repeats || seen.insert(step.position).second)
            out.push_back(step.position);
    }
    return step.status;
}

// Every article a location criterion matches (each has one location entry),
// in article location index order.
Status CollectLocation(int nBaseFile, const SearchCriteria& c, Positions& out) {
    ArticleLocationKey key{};
    Found step = SearchFirstLocation(nBaseFile, key, c.location, c.month, c.day, c.year,
                                     c.volumeMajor, c.volumeMinor);
    for (; step.position != 0; step = SearchNextLocation(nBaseFile, key, c.location, c.month, c.day,
                                                         c.year, c.volumeMajor, c.volumeMinor)) {
        out.push_back(step.position);
    }
    return step.status;
}

// The positions of p that q holds, in p's order.
Positions Intersect(const Positions& p, const Positions& q) {
    const std::unordered_set<RecPos> in(q.begin(), q.end());
    Positions both;
    for (const RecPos position : p) {
        if (in.count(position))
            both.push_back(position);
    }
    return both;
}

// p, then the positions of q that p does not hold, in q's order.
void Unite(Positions& p, const Positions& q) {
    std::unordered_set<RecPos> in(p.begin(), p.end());
    for (const RecPos position : q) {
        if (in.insert(position).second)
            p.push_back(position);
    }
}

// The criteria combined over plain lists; see SearchCriteria.
Status Match(int nBaseFile, const SearchCriteria& criteria, Positions& p) {
    Status status;
    bool keywordGiven = false;
    for (std::size_t i = 0; i < criteria.keywords.size(); ++i) {
        const std::string& keyword = criteria.keywords[i];
        if (keyword.empty())
            continue;  // skipped with its connector
        if (!keywordGiven) {
            keywordGiven = true;
            status.keepFirst(CollectKeyword(nBaseFile, keyword, p));
            continue;
        }
        const bool andConnector = criteria.andConnector[i - 1];
        if (andConnector && p.empty())
            continue;  // nothing And anything is nothing
        Positions q;
        status.keepFirst(CollectKeyword(nBaseFile, keyword, q));
        if (andConnector) {
            p = Intersect(p, q);
        } else {
            Unite(p, q);
        }
    }
    // A keyword criterion that matched nothing leaves nothing for the
    // location to narrow.
    if (!criteria.location.empty() && !(keywordGiven && p.empty())) {
        Positions q;
        status.keepFirst(CollectLocation(nBaseFile, criteria, q));
        p = keywordGiven ? Intersect(p, q) : std::move(q);
    }
    return status;
}

}  // namespace

Result<std::uint32_t> MatchArticles(int nBaseFile, const SearchCriteria& criteria,
                                    RecordList& results) {
    Positions p;
    Status status;
    try {
        status = Match(nBaseFile, criteria, p);
    } catch (const std::bad_alloc&) {
        return {0, Status::Failure("FindMatchingArticles", Fault::NoMemory, 0, false)};
    }
    std::size_t appended = 0;
    if (!results.append(p, &appended))
        status.keepFirst(PoolFull("FindMatchingArticles"));
    return {static_cast<std::uint32_t>(p.size()), status};
}

}  // namespace internal

bool ArticleMatches(const SearchCriteria& criteria, const ArticleRecord& article) {
    auto keywordMatches = [&](const std::string& text) {
        const ArticleKeywordKey search = MakeArticleKeywordKey(CriterionText(text));
        const std::size_t k = MatchLength(text);
        for (const auto& slot : article.keywords) {
            const std::string_view keyword = TextOf(slot);
            if (!keyword.empty() && SameText(MakeArticleKeywordKey(keyword), search, k))
                return true;
        }
        return false;
    };
    bool keywordGiven = false;
    bool match = false;
    for (std::size_t i = 0; i < criteria.keywords.size(); ++i) {
        const std::string& keyword = criteria.keywords[i];
        if (keyword.empty())
            continue;  // skipped with its connector
        const bool here = keywordMatches(keyword);
        if (!keywordGiven)
            match = here;
        else
            match = criteria.andConnector[i - 1] ? match && here : match || here;
        keywordGiven = true;
    }
    if (criteria.location.empty())
        return keywordGiven && match;
    if (keywordGiven && !match)
        return false;
    const ArticleLocationKey search =
        MakeArticleLocationKey(CriterionText(criteria.location), 0, 0, 0, 0, 0);
    const IssueCriterion issue{criteria.month, criteria.day, criteria.year, criteria.volumeMajor,
                               criteria.volumeMinor};
    const ArticleLocationKey key = MakeArticleLocationKey(article);
    return SameText(key, search, MatchLength(criteria.location)) && issue.Matches(key);
}

}  // namespace store
