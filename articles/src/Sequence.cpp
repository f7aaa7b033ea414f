#include "Sequence.h"

#include <new>

#include "articles/ArticleWindow.h"
#include "platform/MessageBox.h"

namespace articles {

std::uint32_t ArticleCount(const ArticleWindowState& state, ArticleCatalogue& catalogue) {
    if (state.nBaseFile == -1)
        return 0;
    return detail::CursorOf(state, catalogue).size().value;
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

std::uint32_t DisplaySequence::size() {
    return ArticleCount(state_, catalogue_);
}

void ChooseTop(ArticleWindowState& state, ArticleCatalogue& catalogue, std::uint32_t n) {
    if (n == 0 || state.topRecord != 0)
        return;
    state.topRecord = CursorOf(state, catalogue).first().position;
    state.topIndex = 1;
}

std::uint32_t StepForward(const ArticleWindowState& state, ArticleCatalogue& catalogue,
                          std::uint32_t current, store::ArticleRecord& buffer) {
    if (current == 0)
        return 0;
    return CursorOf(state, catalogue).stepForward(current, buffer).position;
}

}  // namespace detail
}  // namespace articles
