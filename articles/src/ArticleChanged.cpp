#include "articles/ArticleWindow.h"

namespace articles {

void CatalogueChangedArticles(ArticleWindowState& state, WindowHost& host) {
    state.reset();
    state.selection.clear();
    state.results.clear();
    state.emptyResult = false;
    host.setScrollPos(shell::ScrollBar::Vertical, 0, false);
    host.updateMenus();
}

}  // namespace articles
