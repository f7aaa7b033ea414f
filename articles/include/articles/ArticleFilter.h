// The filter box of the article window, without a display: the text typed
// turns into the articles the window shows, within the window's result when
// it shows one, and into the status bar's "Filter: n of N".
//
// The words are the finder's (query::Finder::filter): every word typed must
// start a word of the article's name, description, keywords or location,
// whatever the letter case and the accents. The finder answers from its word
// index, so a keystroke costs what its matches cost, not a pass over the
// catalogue. A text without a word narrows nothing: the window shows its
// result again, or the whole catalogue.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "articles/ArticleWindowState.h"
#include "query/Finder.h"
#include "shell/StatusLine.h"
#include "shell/WindowHost.h"
#include "store/ArticleSort.h"
#include "store/Status.h"

namespace articles {

class ArticleFilter {
  public:
    // What the filter narrows: a result (its positions in the window's
    // order), or, once cleared, the whole catalogue.
    void setBase(std::vector<store::RecPos> positions);
    void clearBase();
    bool hasBase() const { return hasBase_; }
    const std::vector<store::RecPos>& base() const { return base_; }

    // Applies the text typed (code page 1252): afterwards positions() holds
    // what the window is to show. `catalogueArticles` is the catalogue's
    // article count (the N of "n of N" without a result). A failure to
    // make the finder's index (the store has shown why) narrows nothing.
    store::Status apply(std::string_view typed, query::Finder& finder,
                        std::uint32_t catalogueArticles);
    // Forgets the text (Esc, Display All): nothing is narrowed.
    void clearText();

    const std::string& text() const { return text_; }
    // Whether the text holds a word, so that the window shows positions().
    bool narrowing() const { return narrowing_; }
    // While narrowing: the articles in name order (within the base; the
    // window shows them in its own order), and
    // how many were filtered (the base's size, or the catalogue's count).
    const std::vector<store::RecPos>& positions() const { return shown_; }
    std::uint32_t of() const { return of_; }

  private:
    std::vector<store::RecPos> base_;
    std::vector<store::RecPos> sortedBase_;
    bool hasBase_ = false;
    std::string text_;
    bool narrowing_ = false;
    std::vector<store::RecPos> shown_;
    std::uint32_t of_ = 0;
};

// Puts `positions` into the window as its result (ShowArticleSet: in the
// window's order by `sorter`, from its first article with nothing
// selected); an empty list shows an empty window when `emptyShowsNothing`,
// else the whole catalogue. Returns how many went in (fewer only when memory
// ran out).
std::size_t ShowPositions(ArticleWindowState& state, store::ArticleSorter* sorter,
                          const std::vector<store::RecPos>& positions, bool emptyShowsNothing,
                          shell::WindowHost& host);

// The sorter that puts articles in name order into the window's order: none
// when that is name order (they are in it already).
inline store::ArticleSorter* SorterFromNameOrder(const ArticleWindowState& state,
                                                 store::ArticleSorter* sorter) {
    return state.sort == store::ArticleSort::ByName ? nullptr : sorter;
}

// Shows what the filter gives: its positions while it narrows, else its
// base (or the whole catalogue without one).
void ShowFiltered(const ArticleFilter& filter, ArticleWindowState& state,
                  store::ArticleSorter* sorter, shell::WindowHost& host);

// The status bar's part of the window: selection, result, and the filter's
// "n of N" while it narrows (n as the window holds it).
shell::WindowStatus FilteredStatus(const ArticleWindowState& state, const ArticleFilter& filter);

}  // namespace articles
