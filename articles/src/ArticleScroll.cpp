#include <algorithm>

#include "Sequence.h"
#include "articles/ArticleWindow.h"
#include "resources/HelpContexts.h"
#include "recordlists/RecordList.h"

namespace articles {

namespace {

using shell::ScrollBar;
using shell::ScrollCode;

// Moves the top `steps` articles back or forward; stops at either end.
void MoveTop(ArticleWindowState& state, ArticleCatalogue& catalogue, store::ArticleRecord& buffer,
             int steps, bool forward) {
    for (int i = 0; i < steps; ++i) {
        const std::uint32_t next =
            forward ? detail::StepForward(state, catalogue, state.topRecord, buffer)
                    : detail::StepBack(state, catalogue, state.topRecord, buffer);
        if (next == 0)
            break;
        state.topRecord = next;
        if (forward)
            ++state.topIndex;
        else if (state.topIndex > 0)
            --state.topIndex;
    }
}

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

void VScrollArticles(ArticleWindowState& state, ArticleCatalogue& catalogue, WindowHost& host,
                     ScrollCode code, int thumb) {
    if (host.helpMode()) {
        shell::ListWndVScrollHelp(host, code);
        return;
    }
    const int lh = host.lineHeight();
    const int windowLines = lh > 0 ? host.clientHeight() / lh : 0;
    const std::uint32_t n = ArticleCount(state, catalogue);
    const std::uint32_t linesPer = static_cast<std::uint32_t>(LinesPerArticle(state));
    const std::uint32_t total = n * linesPer;
    detail::ChooseTop(state, catalogue, n);
    const int page = std::max(windowLines - 2, 1);
    auto positionAfterStep = [&] {
        return static_cast<int>(shell::ListWndThumbPos(state.topIndex * linesPer, total));
    };

    int position = host.scrollRange(ScrollBar::Vertical).pos;
    switch (code) {
        case ScrollCode::LineUp:
        case ScrollCode::PageUp:
        case ScrollCode::LineDown:
        case ScrollCode::PageDown: {
            auto buffer = detail::AllocateRecord();
            if (!buffer)
                return;
            const bool forward = code == ScrollCode::LineDown || code == ScrollCode::PageDown;
            const bool byPage = code == ScrollCode::PageUp || code == ScrollCode::PageDown;
            if (n > 0)
                MoveTop(state, catalogue, *buffer, byPage ? page : 1, forward);
            position = !forward && state.topIndex == 1 ? 0 : positionAfterStep();
            break;
        }
        case ScrollCode::ThumbPosition: {
            const std::uint32_t percent = static_cast<std::uint32_t>(std::clamp(thumb, 0, 100));
            if (n > 0 && state.results == 0) {
                const std::uint32_t r = catalogue.fraction(static_cast<int>(percent));
                if (r != 0) {
                    state.topRecord = r;
                    state.topIndex = percent * n / 100;
                }
            } else if (n > 0) {
                // The view follows the thumb to the element at p * N / 100.
                const std::uint32_t r =
                    ResultAt(state, std::max<std::uint32_t>(percent * n / 100, 1));
                if (r != 0) {
                    state.topRecord = r;
                    state.topIndex = percent * n / 100;
                }
            }
            position = static_cast<int>(percent);
            break;
        }
        case ScrollCode::Top:
            if (n > 0) {
                state.topRecord =
                    state.results != 0 ? recordlists::ListData(state.results) : catalogue.first();
                state.topIndex = 1;
            }
            position = 0;
            break;
        case ScrollCode::Bottom:
            if (n > 0) {
                state.topRecord = state.results != 0 ? ResultAt(state, n) : catalogue.last();
                state.topIndex = n;
            }
            position = 100;
            break;
        case ScrollCode::ThumbTrack:
        case ScrollCode::EndScroll:
            return;
    }
    host.setScrollPos(ScrollBar::Vertical, position, false);
    host.invalidate(false);
}

std::uint32_t ArticleAtY(const ArticleWindowState& state, ArticleCatalogue& catalogue,
                         const WindowHost& host, int y) {
    const int lh = host.lineHeight();
    if (lh <= 0 || y < 0)
        return 0;
    const std::size_t line = static_cast<std::size_t>(y / lh);
    if (line >= state.lineTable.size())
        return 0;
    const std::int32_t j = state.lineTable[line];
    if (j < 0 || state.topRecord == 0)
        return 0;
    auto buffer = detail::AllocateRecord();
    if (!buffer)
        return 0;
    std::uint32_t current = state.topRecord;
    for (std::int32_t i = 0; i < j && current != 0; ++i)
        current = detail::StepForward(state, catalogue, current, *buffer);
    return current;
}

void ClickArticles(ArticleWindowState& state, ArticleCatalogue& catalogue, WindowHost& host, int y,
                   bool shift) {
    if (host.helpMode()) {
        host.setHelpMode(false);
        host.showHelpContext(resources::kHelpArticleWindow);
        return;
    }
    const std::uint32_t target = ArticleAtY(state, catalogue, host, y);
    if (shift) {
        if (target != 0) {
            if (recordlists::ListCheck(&state.selection, target))
                recordlists::ListRemove(&state.selection, target);
            else
                recordlists::ListAdd(&state.selection, target);
        }
    } else {
        recordlists::ListFree(&state.selection);
        if (target != 0)
            recordlists::ListAdd(&state.selection, target);
    }
    ApplyArticleMenuState(state, host);
    host.invalidate(false);
}

}  // namespace articles
