#include "Sequence.h"

#include <new>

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

std::unique_ptr<store::ArticleRecord> AllocateRecord() {
    try {
        return std::make_unique<store::ArticleRecord>();
    } catch (const std::bad_alloc&) {
        platform::OutOfMemoryBox();
        return nullptr;
    }
}

void ChooseTop(ArticleWindowState& state, ArticleCatalogue& catalogue, std::uint32_t n) {
    if (n == 0 || state.topRecord != 0)
        return;
    state.topRecord = state.results != 0 ? recordlists::ListData(state.results) : catalogue.first();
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
