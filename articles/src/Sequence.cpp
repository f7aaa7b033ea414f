/*
 * Answers which articles the window shows, in what order, and how many lines they take. Movement
 * goes through the cursor from CursorOf, which walks the shown result list, else the sorter's
 * sequence, else name order. DisplaySequence and ArticleRows offer this to the scrolling code;
 * they hold references to the state, catalogue and record buffer, which must outlive them, and
 * reading a record overwrites that buffer.
 */
#include "Sequence.h"

#include <algorithm>
#include <new>

#include "articles/ArticleWindow.h"
#include "platform/MessageBox.h"

namespace articles {

std::uint32_t ArticleCount(const ArticleWindowState& state, ArticleCatalogue& catalogue) {
    if (state.nBaseFile == -1)
        return 0;
    return detail::CursorOf(state, catalogue).size().value;
}

store::ArticleCursor ArticleDisplayCursor(const ArticleWindowState& state,
                                          ArticleCatalogue& catalogue) {
    return detail::CursorOf(state, catalogue);
}

// Each view switched on adds a line: locations and keywords give 1 + 1 + 1 + 0 = 3. Wrapping is
// left to ArticleRows::linesOf.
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

const store::ArticleSequence* SortedSequence(const ArticleWindowState& state,
                                             ArticleCatalogue& catalogue) {
    store::ArticleSorter* sorter = catalogue.sorter();
    if (state.sort == store::ArticleSort::ByName || sorter == nullptr)
        return nullptr;
    // When the sorter yields null, CursorOf falls back to name order, just as for ByName.
    return sorter->everything(state.sort).value;
}

std::vector<store::RecPos> InWindowOrder(const ArticleWindowState& state,
                                         store::ArticleSorter* sorter,
                                         std::vector<store::RecPos> positions) {
    if (sorter != nullptr) {
        // The positions are not moved into the call, since they are still the answer when
        // arranging fails.
        store::Result<std::vector<store::RecPos>> arranged = sorter->arrange(state.sort, positions);
        if (arranged.status.ok())
            return std::move(arranged.value);
    }
    return positions;
}

std::uint32_t DisplaySequence::size() {
    return ArticleCount(state_, catalogue_);
}

std::uint32_t DisplaySequence::ordinalOf(std::uint32_t entry) {
    if (entry == 0)
        return 0;
    // A linear search: in the results {40, 7, 12} entry 12 has ordinal 3, and an entry not listed
    // has 0.
    if (!state_.results.empty()) {
        std::uint32_t i = 0;
        for (const std::uint32_t position : state_.results) {
            ++i;
            if (position == entry)
                return i;
        }
        return 0;
    }
    if (const store::ArticleSequence* sorted = cursor_.sequence())
        return sorted->ordinalOf(entry);
    // In name order the place is found from the record's contents, so it has to be read first.
    if (!catalogue_.read(entry, buffer_).ok())
        return 0;
    return catalogue_.ordinal(entry, buffer_);
}

int ArticleRows::linesOf(std::uint32_t entry) {
    // An article that cannot be read still counts one line.
    if (entry == 0 || !catalogue_.read(entry, buffer_).ok())
        return 1;
    const BlockPlace place{0, 0, host_.clientWidth(), dc_.averageCharWidth(),
                           std::max(dc_.lineHeight(), 1)};
    return MeasureArticleBlock(dc_, place, buffer_, ViewsOf(state_));
}

int ArticleRows::visibleLines() {
    // Line v is wholly visible when it ends within the client area; line 0
    // stays blank.
    const int lh = std::max(dc_.lineHeight(), 1);
    // A height of 100 with lines of 16 gives 100 / 16 - 1 = 5. Raising lh to 1 prevents a division
    // by zero, and a tiny window still counts one line.
    return std::max(host_.clientHeight() / lh - 1, 1);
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
