#include "Sequence.h"

#include <algorithm>
#include <new>

#include "articles/ArticleWindow.h"
#include "platform/MessageBox.h"
#include "recordlists/RecordList.h"

namespace articles {

std::uint32_t ArticleCount(const ArticleWindowState& state, ArticleCatalogue& catalogue) {
    if (state.nBaseFile == -1)
        return 0;
    if (state.results != 0)
        return static_cast<std::uint32_t>(recordlists::ListNum(state.results));
    return catalogue.count();
}

int LinesPerArticle(const ArticleWindowState& state) {
    return 1 + int{state.viewLocations} + int{state.viewKeywords} + int{state.viewDescriptions};
}

namespace detail {

namespace {

// The element at `ordinal` (1-based) of the result list, or its last one.
std::uint32_t ResultAt(const ArticleWindowState& state, std::uint32_t ordinal) {
    recordlists::ListLink link = state.results;
    std::uint32_t i = 1;
    while (link != 0 && i < ordinal) {
        const recordlists::ListLink next = recordlists::ListNext(link);
        if (next == 0)
            break;
        link = next;
        ++i;
    }
    return recordlists::ListData(link);
}

}  // namespace

std::unique_ptr<store::ArticleRecord> AllocateRecord() {
    try {
        return std::make_unique<store::ArticleRecord>();
    } catch (const std::bad_alloc&) {
        platform::OutOfMemoryBox();
        return nullptr;
    }
}

std::uint32_t DisplaySequence::size() {
    return ArticleCount(state_, catalogue_);
}

std::uint32_t DisplaySequence::first() {
    return state_.results != 0 ? recordlists::ListData(state_.results) : catalogue_.first();
}

std::uint32_t DisplaySequence::last() {
    return state_.results != 0 ? ResultAt(state_, size()) : catalogue_.last();
}

std::uint32_t DisplaySequence::step(std::uint32_t from, bool forward) {
    return forward ? StepForward(state_, catalogue_, from, buffer_)
                   : StepBack(state_, catalogue_, from, buffer_);
}

std::uint32_t DisplaySequence::atPercent(int percent) {
    if (state_.results == 0)
        return catalogue_.fraction(percent);
    // In a result list the view goes to the element at p * N / 100.
    const std::uint32_t n = size();
    return ResultAt(state_, std::max<std::uint32_t>(static_cast<std::uint32_t>(percent) * n / 100, 1));
}

void ChooseTop(ArticleWindowState& state, ArticleCatalogue& catalogue, std::uint32_t n) {
    if (n == 0 || state.topRecord != 0)
        return;
    state.topRecord =
        state.results != 0 ? recordlists::ListData(state.results) : catalogue.first();
    state.topIndex = 1;
}

std::uint32_t StepForward(const ArticleWindowState& state, ArticleCatalogue& catalogue,
                          std::uint32_t current, store::ArticleRecord& buffer) {
    if (current == 0)
        return 0;
    if (state.results != 0) {
        const recordlists::ListLink link = recordlists::ListFind(state.results, current);
        if (link == 0)
            return 0;
        const recordlists::ListLink next = recordlists::ListNext(link);
        return next != 0 ? recordlists::ListData(next) : 0;
    }
    if (!catalogue.read(current, &buffer))
        return 0;
    return catalogue.next(current, buffer);
}

std::uint32_t StepBack(const ArticleWindowState& state, ArticleCatalogue& catalogue,
                       std::uint32_t current, store::ArticleRecord& buffer) {
    if (current == 0)
        return 0;
    if (state.results != 0) {
        const recordlists::ListLink link = recordlists::ListFind(state.results, current);
        if (link == 0)
            return 0;
        const recordlists::ListLink prev = recordlists::ListPrev(state.results, link);
        return prev != 0 ? recordlists::ListData(prev) : 0;
    }
    if (!catalogue.read(current, &buffer))
        return 0;
    return catalogue.previous(current, buffer);
}

}  // namespace detail
}  // namespace articles
