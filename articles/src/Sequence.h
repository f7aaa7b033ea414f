// Stepping through the display sequence of an article window.
#pragma once

#include <cstdint>
#include <memory>

#include "articles/ArticleCatalogue.h"
#include "articles/ArticleWindowState.h"

namespace articles::detail {

// The record buffer of one paint, scroll step or click; null (after the
// out-of-memory box) when it cannot be had.
std::unique_ptr<store::ArticleRecord> AllocateRecord();

// When N > 0 and no top is set: the first article of the sequence becomes
// the top, with ordinal 1.
void ChooseTop(ArticleWindowState& state, ArticleCatalogue& catalogue, std::uint32_t n);

// The neighbour of `current` in the display sequence, or 0 at either end or
// when the read fails. `buffer` receives the record read, if any.
std::uint32_t StepForward(const ArticleWindowState& state, ArticleCatalogue& catalogue,
                          std::uint32_t current, store::ArticleRecord& buffer);
std::uint32_t StepBack(const ArticleWindowState& state, ArticleCatalogue& catalogue,
                       std::uint32_t current, store::ArticleRecord& buffer);

}  // namespace articles::detail
