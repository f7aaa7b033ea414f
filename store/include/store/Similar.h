// Near-duplicate articles: articles that are probably one article entered
// twice, although the catalogue takes them as two.
//
// Two articles are similar when
//  1. (SameIssue) they stand at the same location and issue and their names
//     have the same shape: they differ only in letter case, blanks or
//     punctuation ("Sorting Notes" and "Sorting-notes."); or
//  2. (NeighbourIssue) their names are the same (letter case ignored), their
//     pages are the same and given (not 0), and they stand at the same
//     location in neighbouring issues: issues with no issue of that location
//     between them in the catalogue (in the location window's order: volume
//     major, volume minor, year, month, day).
// An article is never similar to itself, nor to one of the same name (letter
// case aside), location and issue: that is a duplicate, which the catalogue
// refuses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/Records.h"
#include "store/Status.h"

namespace store {

class Catalogue;

// The name upper-cased with everything but letters and digits left out.
std::string NameShape(std::string_view name);

enum class SimilarRule { SameIssue, NeighbourIssue };

// What a list of similar articles shows of one.
struct ArticleSummary {
    RecPos position = 0;
    std::string name;
    std::string location;
    std::uint8_t month = 0, day = 0, year = 0, volumeMajor = 0, volumeMinor = 0;
    std::int16_t page = 0;

    static ArticleSummary Of(RecPos position, const ArticleRecord& article);
};

struct SimilarArticle {
    SimilarRule rule = SimilarRule::SameIssue;
    ArticleSummary article;
};

// Whether two articles are similar by rule 1 or 2, given whether their
// issues neighbour (rule 2 needs it; the caller knows the catalogue's
// issues).
bool SimilarByShape(const ArticleRecord& a, const ArticleRecord& b);
bool SimilarInNeighbourIssues(const ArticleRecord& a, const ArticleRecord& b, bool neighbours);

// The articles of the catalogue similar to `article` (a new article, or a
// changed one standing at `self`, which is left out).
Result<std::vector<SimilarArticle>> FindSimilarArticles(Catalogue& catalogue,
                                                        const ArticleRecord& article,
                                                        RecPos self = 0);

// Every pair of similar articles of the catalogue, each pair once, the pairs
// in article name order of their first article.
struct SimilarPair {
    SimilarRule rule = SimilarRule::SameIssue;
    ArticleSummary first;
    ArticleSummary second;
};
Result<std::vector<SimilarPair>> FindSimilarPairs(Catalogue& catalogue);

// "Sorting Notes, Monthly Review, May 1990, V03-01, page 12": what the
// near-duplicate question shows of an article (the issue as the location
// window shows it).
std::string DescribeArticle(const ArticleSummary& article);

// The question the editor asks before it stores an article that has similar
// ones (Yes stores it): "A similar article exists: %s. Store this article
// all the same?", the similar articles described one after the other.
std::string SimilarArticleQuestion(const std::vector<SimilarArticle>& similar);

}  // namespace store
