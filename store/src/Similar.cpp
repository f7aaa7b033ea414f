/*
 * Finds articles that look like one another under two rules and words them for a question to the
 * user. The first rule takes articles of one location and issue whose names differ only in
 * characters that NameShape drops; the second takes the same name and page in two issues that
 * follow each other. FindSimilarArticles tests one article by lookups, while FindSimilarPairs
 * walks the catalogue and groups its articles by keys built from the same rules. Both hand out
 * ArticleSummary copies, which DescribeArticle turns into text. A change to a rule has to be made
 * in both searches.
 */
#include "store/Similar.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>

#include "display/Format.h"
#include "platform/Cp1252.h"
#include "platform/TextFormat.h"
#include "resources/StringIds.h"
#include "store/Catalogue.h"
#include "store/Changes.h"
#include "store/Maintenance.h"

namespace store {

namespace {

bool IsLetterOrDigit(unsigned char c) {
    if (c >= '0' && c <= '9')
        return true;
    // Letters have a case pair, but for the few that have none.
    return platform::AnsiUpperChar(c) != platform::AnsiLowerChar(c) || c == 0xDF || c == 0xB5 ||
           c == 0xAA || c == 0xBA || c == 0x83;
}

// The issue in the location window's order.
using IssueOrder = std::tuple<std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t>;

// Tuples compare from the left, so the volume decides before the date: volume 3.1 of December
// sorts before volume 3.2 of January in the same year.
IssueOrder OrderOf(const LocationRecord& l) {
    return {l.volumeMajor, l.volumeMinor, l.year, l.month, l.day};
}

bool SameIssue(const ArticleRecord& a, const ArticleRecord& b) {
    return a.month == b.month && a.day == b.day && a.year == b.year &&
           a.volumeMajor == b.volumeMajor && a.volumeMinor == b.volumeMinor;
}

// Compares index keys, not raw text, which matches the keys FindSimilarPairs groups by.
bool SameLocationName(const ArticleRecord& a, const ArticleRecord& b) {
    return MakeKeywordNameKey(TextOf(a.location)) == MakeKeywordNameKey(TextOf(b.location));
}

// Folds the case only. Punctuation and spaces still count here, unlike in NameShape.
std::string UpperName(const ArticleRecord& a) {
    return platform::AnsiUpper(TextOf(a.name));
}

void SetIssue(ArticleRecord& a, const LocationRecord& l) {
    a.month = l.month;
    a.day = l.day;
    a.year = l.year;
    a.volumeMajor = l.volumeMajor;
    a.volumeMinor = l.volumeMinor;
}

}  // namespace

// "Read-me 2" and "README2" both give "README2". A name without a letter or digit gives an empty
// shape.
std::string NameShape(std::string_view name) {
    std::string shape;
    for (const char ch : name) {
        // Where char is signed, bytes from 0x80 up would be negative, so they are made unsigned
        // before the comparisons and case lookups.
        const auto c = static_cast<unsigned char>(ch);
        if (IsLetterOrDigit(c))
            shape += static_cast<char>(platform::AnsiUpperChar(c));
    }
    return shape;
}

// Copies the text into strings of its own, because both searches read the next article into the
// same record afterwards.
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

bool SimilarByShape(const ArticleRecord& a, const ArticleRecord& b) {
    // The same name in another letter case is the same article, which the
    // catalogue refuses as a duplicate.
    return SameLocationName(a, b) && SameIssue(a, b) &&
           MakeArticleNameKey(a) != MakeArticleNameKey(b) &&
           NameShape(TextOf(a.name)) == NameShape(TextOf(b.name));
}

// Two records alone cannot show whether their issues are adjacent, so the caller passes that in.
// Page 0 stands for no page and never matches, or all unpaged articles of one name would look
// alike.
bool SimilarInNeighbourIssues(const ArticleRecord& a, const ArticleRecord& b, bool neighbours) {
    return neighbours && SameLocationName(a, b) && !SameIssue(a, b) && a.page != 0 &&
           a.page == b.page && UpperName(a) == UpperName(b);
}

// `self` is the position of the article's own stored record, which must not be reported as similar
// to itself. On a failure the matches found so far come back with the failed status, so test the
// status before using the list.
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
    const IssueOrder at = OrderOf(here);
    const LocationRecord* before = nullptr;
    const LocationRecord* after = nullptr;
    // Needs the issues in ascending order: `before` is overwritten until the last smaller issue,
    // `after` keeps the first greater one. With issues 3.1, 3.2 and 3.4 and the article in 3.2,
    // they end at 3.1 and 3.4. The article's own issue need not be in the list.
    for (const LocationRecord& l : issues.value) {
        if (OrderOf(l) < at)
            before = &l;
        else if (OrderOf(l) > at && !after)
            after = &l;
    }
    for (const LocationRecord* neighbour : {before, after}) {
        if (!neighbour)
            continue;
        // A copy of the article moved to the neighbour issue lets one find replace reading that
        // whole issue.
        ArticleRecord probe = article;
        SetIssue(probe, *neighbour);
        const Found found = catalogue.find(probe);
        if (!found.status.ok())
            return {std::move(similar), found.status};
        // The article's own record can turn up here when its issue is being changed to the one
        // next to the stored issue.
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

Result<std::vector<SimilarPair>> FindSimilarPairs(Catalogue& catalogue) {
    std::vector<SimilarPair> pairs;
    // The issues of each location, in order: the place of an issue among them.
    std::map<KeywordNameKey, std::map<IssueOrder, int>> issueIndex;
    LocationRecord location;
    Status status = catalogue.walk(Order::LocationName, [&](RecPos p) {
        status = catalogue.read(p, location);
        if (!status.ok())
            return false;
        auto& issues = issueIndex[MakeKeywordNameKey(TextOf(location.name))];
        // The size before the insert is the issue's place: 0, 1, 2 and so on. This needs the walk
        // to deliver a location's issues in ascending order. A repeated issue is not inserted
        // again and leaves no gap in the numbers.
        const int next = static_cast<int>(issues.size());
        issues.emplace(OrderOf(location), next);
        return true;
    });
    if (!status.ok())
        return {std::move(pairs), status};

    // Every article once, in name order, grouped by the two rules' keys.
    std::vector<ArticleSummary> articles;
    std::map<std::tuple<KeywordNameKey, IssueOrder, std::string>, std::vector<std::size_t>> byShape;
    std::map<std::tuple<KeywordNameKey, std::string, std::int16_t>, std::vector<std::size_t>>
        byName;
    ArticleRecord a;
    Status read;
    status = catalogue.walk(Order::ArticleName, [&](RecPos p) {
        read = catalogue.read(p, a);
        if (!read.ok())
            return false;
        // Groups hold indexes because these stay valid when the vector grows, which pointers to
        // its elements would not.
        const std::size_t i = articles.size();
        articles.push_back(ArticleSummary::Of(p, a));
        const KeywordNameKey where = MakeKeywordNameKey(TextOf(a.location));
        byShape[{where, OrderOf(LocationOf(a)), NameShape(TextOf(a.name))}].push_back(i);
        if (a.page != 0)
            byName[{where, UpperName(a), a.page}].push_back(i);
        return true;
    });
    // A failed read ends the walk from inside the callback, so its status is joined to the walk's
    // own before the test.
    status.keepFirst(read);
    if (!status.ok())
        return {std::move(pairs), status};

    // Pairs as indexes into `articles` (name order), each once.
    std::vector<std::tuple<std::size_t, std::size_t, SimilarRule>> found;
    // Indexes enter a group in rising order, so x before y gives each pair once with the earlier
    // name first. A group of three yields three pairs.
    for (const auto& [key, group] : byShape)
        for (std::size_t x = 0; x < group.size(); ++x)
            for (std::size_t y = x + 1; y < group.size(); ++y)
                found.emplace_back(group[x], group[y], SimilarRule::SameIssue);
    for (const auto& [key, group] : byName) {
        const auto& issues = issueIndex[std::get<0>(key)];
        auto place = [&](std::size_t i) {
            const ArticleSummary& s = articles[i];
            const auto it = issues.find({s.volumeMajor, s.volumeMinor, s.year, s.month, s.day});
            // -2 keeps an unknown issue from ever being a neighbour: against place 0 the
            // difference is 2, and two unknown issues give 0. With -1, an unknown issue would pair
            // with the first one.
            return it == issues.end() ? -2 : it->second;
        };
        for (std::size_t x = 0; x < group.size(); ++x)
            for (std::size_t y = x + 1; y < group.size(); ++y)
                if (std::abs(place(group[x]) - place(group[y])) == 1)
                    found.emplace_back(group[x], group[y], SimilarRule::NeighbourIssue);
    }
    // Restores name order across the two rules. No pair occurs under both, since articles of one
    // issue have a place difference of 0.
    std::sort(found.begin(), found.end());
    for (const auto& [x, y, rule] : found) pairs.push_back({rule, articles[x], articles[y]});
    return {std::move(pairs), {}};
}

// Parts that are empty are left out together with their separator, so an article without date,
// volume and page reads as name and location alone.
std::string DescribeArticle(const ArticleSummary& a) {
    std::string text = a.name + ", " + a.location;
    std::string issue = display::MonthName(a.month);
    const std::string dayYear = display::FormatDayYear(a.day, a.year);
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

// Puts all matches into a single question, separated by semicolons because the descriptions
// contain commas themselves.
std::string SimilarArticleQuestion(const std::vector<SimilarArticle>& similar) {
    std::string described;
    for (const SimilarArticle& s : similar)
        described += (described.empty() ? "" : "; ") + DescribeArticle(s.article);
    return platform::FormatTextId(resources::kSimilarArticleQuestion, {described});
}

}  // namespace store
