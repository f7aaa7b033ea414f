// The orders in which the article window can show articles, and what puts
// articles in them (store::SortedArticles over a catalogue; tests of the
// window implement it in memory).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "store/ArticleCursor.h"
#include "store/Status.h"

namespace store {

// The values are the sort types the settings keep. SortedArticles.h says
// what each order compares.
enum class ArticleSort : std::uint8_t { ByName = 0, ByIssue = 1, ByDate = 2, ByPage = 3 };
inline constexpr int kArticleSorts = 4;

class ArticleSorter {
  public:
    virtual ~ArticleSorter() = default;
    // Makes the order ready (reading the catalogue where it must); the status
    // of that reading, whose failures are reported where they happen.
    virtual Status prepare(ArticleSort sort) = 0;
    // Every article of the catalogue in `sort`; null after a failure (the
    // status says which; a failure is reported once, and the same failure is
    // given again without reading until prepare or a change of the
    // catalogue).
    virtual Result<const ArticleSequence*> everything(ArticleSort sort) = 0;
    // The articles at `positions` in `sort`, each once; positions that hold
    // no article of the catalogue are left out. Fails as everything does.
    virtual Result<std::vector<RecPos>> arrange(ArticleSort sort,
                                                std::span<const RecPos> positions) = 0;
};

}  // namespace store
