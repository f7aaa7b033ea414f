/*
 * Looks for articles at one location that may be the same one entered twice, and puts them into
 * words. Two rules serve: names alike but for case, spaces and punctuation in the same issue, and
 * the same name and page in adjoining issues. FindSimilarArticles tests one article against the
 * catalogue, while FindSimilarPairs goes through the whole catalogue, proposing pairs by hash and
 * deciding on records read again. Results are held as ArticleSummary copies, which DescribeArticle
 * and SimilarArticleQuestion turn into text. A failed read or search ends the work and its status
 * is returned with the results filled so far.
 */
#include "store/Similar.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>

#include "Hash.h"
#include "display/Format.h"
#include "platform/Cp1252.h"
#include "platform/TextFormat.h"
#include "resources/StringIds.h"
#include "store/Catalogue.h"
#include "store/Changes.h"
#include "store/Maintenance.h"

namespace store {

namespace {

// Works on Windows-1252 bytes, so accented letters count through their case pairs. The codes
// listed are the sharp s, the micro sign, the two ordinal signs and the florin sign; without them
// those characters would drop out of name shapes.
bool IsLetterOrDigit(unsigned char c) {
    if (c >= '0' && c <= '9')
        return true;
    // Letters have a case pair, but for the few that have none.
    return platform::AnsiUpperChar(c) != platform::AnsiLowerChar(c) || c == 0xDF || c == 0xB5 ||
           c == 0xAA || c == 0xBA || c == 0x83;
}

// The issue in the location window's order.
using IssueOrder = std::tuple<std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t>;

// Volume weighs more than date, and year more than month: volume 2 number 1 comes before volume 2
// number 2 whatever their dates. Which issues are neighbours follows from this order.
IssueOrder OrderOf(const LocationRecord& l) {
    return {l.volumeMajor, l.volumeMinor, l.year, l.month, l.day};
}

bool SameIssue(const ArticleRecord& a, const ArticleRecord& b) {
    return a.month == b.month && a.day == b.day && a.year == b.year &&
           a.volumeMajor == b.volumeMajor && a.volumeMinor == b.volumeMinor;
}

// Compares name keys, not raw text, so spellings that give one key count as one location.
// FindSimilarPairs groups by the same key.
bool SameLocationName(const ArticleRecord& a, const ArticleRecord& b) {
    return MakeKeywordNameKey(TextOf(a.location)) == MakeKeywordNameKey(TextOf(b.location));
}

// Folds case but keeps spaces and punctuation, so this is a stricter comparison than NameShape.
std::string UpperName(const ArticleRecord& a) {
    return platform::AnsiUpper(TextOf(a.name));
}

// Leaves name, location and page as they are, so a copy can be moved to another issue for a
// search.
void SetIssue(ArticleRecord& a, const LocationRecord& l) {
    a.month = l.month;
    a.day = l.day;
    a.year = l.year;
    a.volumeMajor = l.volumeMajor;
    a.volumeMinor = l.volumeMinor;
}

}  // namespace

// "Mini-Golf 2" and "MINI GOLF2" both become "MINIGOLF2". A name without letters or digits gives
// an empty shape, so two such names have the same shape.
std::string NameShape(std::string_view name) {
    std::string shape;
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsLetterOrDigit(c))
            shape += static_cast<char>(platform::AnsiUpperChar(c));
    }
    return shape;
}

// The texts are copied into strings, because callers read the next article into the same record
// while keeping the summary.
ArticleSummary ArticleSummary::Of(RecPos position, const ArticleRecord& a) {
    ArticleSummary s;
    s.position = position;
    s.name = std::string(TextOf(a.name));
    s.location = std::string(TextOf(a.location));
    s.month = a.month;
    s.day = a.day;
    s.year = a.year;
    s.volumeMajor = a.volumeMajor;
    s.volumeMinor = a.volumeMinor;
    s.page = a.page;
    return s;
}

// The page plays no part: two entries on different pages of one issue can still match.
bool SimilarByShape(const ArticleRecord& a, const ArticleRecord& b) {
    // The same name in another letter case is the same article, which the
    // catalogue refuses as a duplicate.
    return SameLocationName(a, b) && SameIssue(a, b) &&
           MakeArticleNameKey(a) != MakeArticleNameKey(b) &&
           NameShape(TextOf(a.name)) == NameShape(TextOf(b.name));
}

// Sees for itself only that the issues differ; whether they adjoin is for the caller to establish
// and pass as neighbours. Two articles with page 0 do not match, since 0 means that no page is
// given.
bool SimilarInNeighbourIssues(const ArticleRecord& a, const ArticleRecord& b, bool neighbours) {
    return neighbours && SameLocationName(a, b) && !SameIssue(a, b) && a.page != 0 &&
           a.page == b.page && UpperName(a) == UpperName(b);
}

// self is the position of the article if it is already stored, so that it is not reported as
// similar to itself.
Result<std::vector<SimilarArticle>> FindSimilarArticles(Catalogue& catalogue,
                                                        const ArticleRecord& article, RecPos self) {
    std::vector<SimilarArticle> similar;
    // 1. The articles at the same location and issue.
    const LocationRecord here = LocationOf(article);
    Result<std::vector<RecPos>> sameIssue =
        ArticlesAtLocation(catalogue, TextOf(article.location), IssueFilter::Of(here));
    if (!sameIssue.status.ok())
        return {std::move(similar), sameIssue.status};
    ArticleRecord other;
    for (const RecPos p : sameIssue.value) {
        if (p == self)
            continue;
        const Status read = catalogue.read(p, other);
        if (!read.ok())
            return {std::move(similar), read};
        if (SimilarByShape(article, other))
            similar.push_back({SimilarRule::SameIssue, ArticleSummary::Of(p, other)});
    }
    // 2. The same name in the issues either side of this one.
    if (article.page == 0)
        return {std::move(similar), {}};
    Result<std::vector<LocationRecord>> issues = IssuesOf(catalogue, TextOf(article.location));
    if (!issues.status.ok())
        return {std::move(similar), issues.status};
    // The article's own issue need not be in the list, as only its place in the order is used.
    const IssueOrder at = OrderOf(here);
    const LocationRecord* before = nullptr;
    const LocationRecord* after = nullptr;
    // Relies on the list being in ascending order: the last smaller issue and the first greater
    // one are kept. With issues 1, 3 and 5, an article of issue 3 or of an unlisted 2 has 1 before
    // it, and 5 or 3 after it. Either pointer stays null at an end of the list.
    for (const LocationRecord& l : issues.value) {
        if (OrderOf(l) < at)
            before = &l;
        else if (OrderOf(l) > at && !after)
            after = &l;
    }
    for (const LocationRecord* neighbour : {before, after}) {
        if (!neighbour)
            continue;
        // Asking for the article as if it stood in the neighbouring issue finds a namesake there
        // by one search, without reading that whole issue. The page is compared afterwards, on the
        // record read.
        ArticleRecord probe = article;
        SetIssue(probe, *neighbour);
        const Found found = catalogue.find(probe);
        if (!found.status.ok())
            return {std::move(similar), found.status};
        // The article itself can turn up here when its stored record still has the neighbouring
        // issue and the one passed in has a new one.
        if (!found || found.position == self)
            continue;
        const Status read = catalogue.read(found.position, other);
        if (!read.ok())
            return {std::move(similar), read};
        if (SimilarInNeighbourIssues(article, other, true))
            similar.push_back(
                {SimilarRule::NeighbourIssue, ArticleSummary::Of(found.position, other)});
    }
    return {std::move(similar), {}};
}

namespace {

// What the pairing keeps of each article of one location name: the hashes
// of the two names the rules compare, its issue and page, and where it is.
struct Candidate {
    std::uint64_t shape;  // hash of NameShape
    std::uint64_t upper;  // hash of the upper-cased name
    IssueOrder issue;
    std::int16_t page;
    RecPos position;
};

// A pair found, by the articles' places in name order.
struct Pair {
    // first is the smaller ordinal; a goes with first and b with second, so a pair comes out in
    // name order whichever member was met first.
    std::int32_t first, second;
    SimilarRule rule;
    RecPos a, b;
    bool operator<(const Pair& o) const {
        return std::tie(first, second, rule) < std::tie(o.first, o.second, o.rule);
    }
};

}  // namespace

// The articles are taken one location name at a time, in the article
// location index, since both rules pair articles of one location name only:
// what is held is a few words for each article of the location with the
// most articles, and the pairs found.
Result<std::vector<SimilarPair>> FindSimilarPairs(Catalogue& catalogue) {
    std::vector<SimilarPair> pairs;
    std::vector<Pair> found;
    std::vector<Candidate> group;
    KeywordNameKey groupName{};
    // These records are shared by the walk and by pairGroup(), which therefore overwrites a.
    ArticleRecord a, b;
    Status failed;

    // Pairs of one location name; the hashes only propose them, the names
    // read again decide.
    auto pairGroup = [&]() -> Status {
        if (group.empty())
            return {};
        std::string location;
        if (const Status read = catalogue.read(group.front().position, a); !read.ok())
            return read;
        location = std::string(TextOf(a.location));
        // The issues of the location in order: the place of each among them.
        Result<std::vector<LocationRecord>> issues = IssuesOf(catalogue, location);
        if (!issues.status.ok())
            return issues.status;
        std::map<IssueOrder, int> places;
        // Issues are numbered from 0 in order, so adjoining ones differ by 1. A repeated issue
        // keeps its first number and uses up no other.
        for (const LocationRecord& l : issues.value)
            places.emplace(OrderOf(l), static_cast<int>(places.size()));
        auto place = [&](const Candidate& c) {
            const auto it = places.find(c.issue);
            // -2 is two away from place 0, so an issue not in the list adjoins none; -1 would pass
            // as the neighbour of the first issue.
            return it == places.end() ? -2 : it->second;
        };
        auto propose = [&](const Candidate& x, const Candidate& y, SimilarRule rule) -> Status {
            if (Status read = catalogue.read(x.position, a); !read.ok())
                return read;
            if (Status read = catalogue.read(y.position, b); !read.ok())
                return read;
            // Location, issue and page were compared by value before this, so the names are all
            // that a hash could have got wrong. Unlike names are no failure: the pair is just not
            // recorded.
            const bool alike = rule == SimilarRule::SameIssue
                                   ? NameShape(TextOf(a.name)) == NameShape(TextOf(b.name))
                                   : UpperName(a) == UpperName(b);
            if (!alike)
                return {};
            Result<std::int32_t> ra = catalogue.ordinalOf(a);
            Result<std::int32_t> rb = catalogue.ordinalOf(b);
            if (!ra.status.ok())
                return ra.status;
            if (!rb.status.ok())
                return rb.status;
            if (ra.value < rb.value)
                found.push_back({ra.value, rb.value, rule, x.position, y.position});
            else
                found.push_back({rb.value, ra.value, rule, y.position, x.position});
            return {};
        };
        // 1. The same issue and names of the same shape.
        std::sort(group.begin(), group.end(), [](const Candidate& x, const Candidate& y) {
            return std::tie(x.issue, x.shape, x.position) < std::tie(y.issue, y.shape, y.position);
        });
        for (std::size_t i = 0; i < group.size();) {
            std::size_t j = i + 1;
            while (j < group.size() && group[j].issue == group[i].issue &&
                   group[j].shape == group[i].shape)
                ++j;
            // Takes each two members of the run once: a run of three gives three pairs.
            for (std::size_t x = i; x < j; ++x)
                for (std::size_t y = x + 1; y < j; ++y)
                    if (Status s = propose(group[x], group[y], SimilarRule::SameIssue); !s.ok())
                        return s;
            i = j;
        }
        // 2. The same name and page (not 0) in neighbouring issues.
        std::sort(group.begin(), group.end(), [](const Candidate& x, const Candidate& y) {
            return std::tie(x.upper, x.page, x.position) < std::tie(y.upper, y.page, y.position);
        });
        for (std::size_t i = 0; i < group.size();) {
            std::size_t j = i + 1;
            while (j < group.size() && group[j].upper == group[i].upper &&
                   group[j].page == group[i].page)
                ++j;
            if (group[i].page != 0)
                for (std::size_t x = i; x < j; ++x)
                    for (std::size_t y = x + 1; y < j; ++y)
                        if (std::abs(place(group[x]) - place(group[y])) == 1)
                            if (Status s = propose(group[x], group[y], SimilarRule::NeighbourIssue);
                                !s.ok())
                                return s;
            i = j;
        }
        group.clear();
        return {};
    };

    // Returning false stops the walk, with the reason left in failed.
    Status status = catalogue.walk(Order::ArticleLocation, [&](RecPos p) {
        failed = catalogue.read(p, a);
        if (!failed.ok())
            return false;
        const KeywordNameKey where = MakeKeywordNameKey(TextOf(a.location));
        if (!group.empty() && where != groupName) {
            // The walk has moved on: the records read for the pairs do not
            // touch the location index's current entry.
            const ArticleRecord next = a;
            failed = pairGroup();
            if (!failed.ok())
                return false;
            // pairGroup() has read other articles into a; without this the new group would start
            // with the wrong names and issue.
            a = next;
        }
        groupName = where;
        group.push_back({internal::HashBytes(NameShape(TextOf(a.name))),
                         internal::HashBytes(UpperName(a)), OrderOf(LocationOf(a)), a.page, p});
        return true;
    });
    status.keepFirst(failed);
    // No later article closes the last group, so it is paired after the walk. In an empty
    // catalogue the group is empty and nothing happens.
    if (status.ok())
        status = pairGroup();
    if (!status.ok())
        return {std::move(pairs), status};

    // Pairs were found location by location; this puts them in name order over the whole
    // catalogue.
    std::sort(found.begin(), found.end());
    for (const Pair& p : found) {
        if (Status read = catalogue.read(p.a, a); !read.ok())
            return {std::move(pairs), read};
        if (Status read = catalogue.read(p.b, b); !read.ok())
            return {std::move(pairs), read};
        pairs.push_back({p.rule, ArticleSummary::Of(p.a, a), ArticleSummary::Of(p.b, b)});
    }
    return {std::move(pairs), {}};
}

// Parts that are not given are left out together with their commas: with no date, volume or page
// the text is just "Name, Location".
std::string DescribeArticle(const ArticleSummary& a) {
    std::string text = a.name + ", " + a.location;
    std::string issue = display::MonthName(a.month);
    const std::string dayYear = display::FormatDayYear(a.day, a.year);
    // The space goes in only when a month stands before it.
    if (!dayYear.empty())
        issue += (issue.empty() ? "" : " ") + dayYear;
    if (!issue.empty())
        text += ", " + issue;
    const std::string volume = display::FormatVolume(a.volumeMajor, a.volumeMinor);
    if (!volume.empty())
        text += ", " + volume;
    if (a.page != 0)
        text += ", " + platform::FormatTextId(resources::kTextArticlePage, {int{a.page}});
    return text;
}

// Several articles are joined by semicolons, since each description has commas of its own.
std::string SimilarArticleQuestion(const std::vector<SimilarArticle>& similar) {
    std::string described;
    for (const SimilarArticle& s : similar)
        described += (described.empty() ? "" : "; ") + DescribeArticle(s.article);
    return platform::FormatTextId(resources::kSimilarArticleQuestion, {described});
}

}  // namespace store
