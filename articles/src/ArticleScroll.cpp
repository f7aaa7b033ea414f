#include <algorithm>

#include "Sequence.h"
#include "articles/ArticleWindow.h"
#include "recordlists/RecordList.h"
#include "resources/HelpContexts.h"

namespace articles {

void VScrollArticles(ArticleWindowState& state, ArticleCatalogue& catalogue, WindowHost& host,
                     shell::ScrollCode code, int thumb) {
    if (host.helpMode()) {
        shell::ListWndVScrollHelp(host, code);
        return;
    }
    auto buffer = detail::AllocateRecord();
    if (!buffer)
        return;
    const int lh = host.lineHeight();
    const int windowLines = lh > 0 ? host.clientHeight() / lh : 0;
    detail::DisplaySequence sequence(state, catalogue, *buffer);
    shell::ScrollVertically(host, state, sequence, code, thumb, std::max(windowLines - 2, 1));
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
            if (state.selection.contains(target))
                state.selection.remove(target);
            else
                state.selection.add(target);
        }
    } else {
        state.selection.clear();
        if (target != 0)
            state.selection.add(target);
    }
    host.updateMenus();
    host.invalidate(false);
}

}  // namespace articles
