/*
 * Narrows a list of articles by typed words and puts the outcome in the article window. A base,
 * when set, limits the matches; without one they come from the whole catalogue. Setting or
 * clearing the base leaves the last matches alone, so apply must run again before ShowFiltered or
 * FilteredStatus reads them.
 */
#include "articles/ArticleFilter.h"

#include <algorithm>

#include "articles/ArticleWindow.h"

namespace articles {

void ArticleFilter::setBase(std::vector<store::RecPos> positions) {
    base_ = std::move(positions);
    // The base keeps its own order for showing; the sorted copy serves only the binary search in
    // apply.
    sortedBase_ = base_;
    std::sort(sortedBase_.begin(), sortedBase_.end());
    hasBase_ = true;
}

void ArticleFilter::clearBase() {
    base_.clear();
    sortedBase_.clear();
    hasBase_ = false;
}

void ArticleFilter::clearText() {
    text_.clear();
    narrowing_ = false;
    shown_.clear();
    of_ = 0;
}

store::Status ArticleFilter::apply(std::string_view typed, query::Finder& finder,
                                   std::uint32_t catalogueArticles) {
    text_ = std::string(typed);
    const query::Query words = query::Query::Filter(typed);
    narrowing_ = words.root().kind != query::Node::Kind::All;
    shown_.clear();
    of_ = hasBase_ ? static_cast<std::uint32_t>(base_.size()) : catalogueArticles;
    if (!narrowing_)
        return {};
    store::Result<query::Matches> found = finder.find(words);
    if (!found.status.ok()) {
        // A failed search counts as no filter, so ShowFiltered falls back to the base rather than
        // to an empty window.
        narrowing_ = false;
        return found.status;
    }
    const std::vector<store::RecPos>& matches = found.value.inNameOrder();
    if (!hasBase_) {
        shown_ = matches;
        return {};
    }
    // The matches keep their name order; the base only says which stay.
    shown_.reserve(std::min(matches.size(), sortedBase_.size()));
    for (const store::RecPos p : matches) {
        // With base {9, 4, 7} and matches {7, 2, 9}, shown_ becomes {7, 9} and of_ stays 3.
        if (std::binary_search(sortedBase_.begin(), sortedBase_.end(), p))
            shown_.push_back(p);
    }
    return {};
}

std::size_t ShowPositions(ArticleWindowState& state, store::ArticleSorter* sorter,
                          const std::vector<store::RecPos>& positions, bool emptyShowsNothing,
                          shell::WindowHost& host) {
    ShowArticleSet(state, sorter, host, positions);
    state.selectionCommandsGrayed = false;
    if (positions.empty() && emptyShowsNothing) {
        // After the whole catalogue that ShowArticleSet shows for nothing.
        state.emptyResult = true;
        // ShowArticleSet updated the menus while emptyResult was still false; the second update
        // lets Export gray.
        state.reset();
        host.invalidate(true);
        host.updateMenus();
    }
    // Can be less than positions.size() when memory ran out while the list was filled.
    return state.results.size();
}

void ShowFiltered(const ArticleFilter& filter, ArticleWindowState& state,
                  store::ArticleSorter* sorter, shell::WindowHost& host) {
    if (filter.narrowing())
        ShowPositions(state, SorterFromNameOrder(state, sorter), filter.positions(), true, host);
    else
        ShowPositions(state, sorter, filter.base(), false, host);
}

shell::WindowStatus FilteredStatus(const ArticleWindowState& state, const ArticleFilter& filter) {
    shell::WindowStatus status{static_cast<std::uint32_t>(state.selection.size()),
                               ShownList(state) != nullptr,
                               static_cast<std::uint32_t>(state.results.size())};
    if (filter.narrowing()) {
        status.filtered = true;
        status.filterShown = static_cast<std::uint32_t>(state.results.size());
        status.filterOf = filter.of();
    }
    return status;
}

}  // namespace articles
