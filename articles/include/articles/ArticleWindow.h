// The article window's logic: painting, vertical scrolling, clicks, commands,
// activation and the menu state, as plain functions over its state block, its
// catalogue, a device context and the window host. The Qt window forwards its
// events here.
//
// The display sequence is the result list in list order when state.results
// is not empty, else every article in name order. N is its length, L the
// lines of one article block (name plus one line per view option, before
// wrapping), T = N * L. Client line 0 stays blank; blocks start at line 1.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "articles/ArticleBlock.h"
#include "articles/ArticleCatalogue.h"
#include "articles/ArticleWindowState.h"
#include "platform/DeviceContext.h"
#include "shell/KeyboardCursor.h"
#include "shell/MenuState.h"
#include "shell/WindowHost.h"
#include "store/Changes.h"

namespace articles {

using shell::WindowHost;

// N, L and T of the window as it stands. N is 0 while no catalogue is
// attached.
std::uint32_t ArticleCount(const ArticleWindowState& state, ArticleCatalogue& catalogue);

// The cursor over what the window shows, in the window's order: the result,
// or the whole catalogue.
store::ArticleCursor ArticleDisplayCursor(const ArticleWindowState& state,
                                          ArticleCatalogue& catalogue);
int LinesPerArticle(const ArticleWindowState& state);

// The view options as the block drawing takes them.
inline ArticleViews ViewsOf(const ArticleWindowState& state) {
    return {state.viewLocations, state.viewKeywords, state.viewDescriptions};
}

// Paints the client area from the top article down to the last full or cut
// line, sets the scroll ranges (redrawing) and rebuilds state.lineTable.
void PaintArticles(ArticleWindowState& state, ArticleCatalogue& catalogue,
                   platform::DeviceContext& dc, WindowHost& host);

// After a size change: when everything fits, the view returns to the first
// article; then the scroll ranges follow the new client size (no redraw).
void SizeArticles(ArticleWindowState& state, ArticleCatalogue& catalogue, WindowHost& host);

// Vertical scroll bar. In help mode only the scroll bar's help is shown.
// `thumb` is the percentage of a thumb drop or drag. Page Down makes the
// first article that is not wholly visible the top one, Page Up the reverse;
// `dc` measures the blocks (the window's font; nothing is drawn).
void VScrollArticles(ArticleWindowState& state, ArticleCatalogue& catalogue,
                     platform::DeviceContext& dc, WindowHost& host, shell::ScrollCode code,
                     int thumb);

// A key pressed in the window: the help keys, sideways scrolling, and the
// keyboard cursor (Up, Down, Page Up, Page Down, Home, End, with Shift
// extending the selection; Space selects or deselects the cursor's article;
// Enter makes it the selection, to be edited; Delete is Delete Article; the
// Menu key asks for the context menu). `dc` measures the blocks.
shell::KeyOutcome ArticleKeyDown(ArticleWindowState& state, ArticleCatalogue& catalogue,
                                 platform::DeviceContext& dc, WindowHost& host,
                                 const shell::ProgramState& program, shell::ListKey key,
                                 bool shift);

// The article on client line y (pixels), or 0 when there is none.
std::uint32_t ArticleAtY(const ArticleWindowState& state, ArticleCatalogue& catalogue,
                         const WindowHost& host, int y);

// Left button press at client y. In help mode shows the click help and ends
// help mode. Otherwise selects as shell::ClickSelect does (Ctrl adds or
// takes out one article, Shift selects the range from the anchor), puts the
// keyboard cursor on the article clicked and invalidates.
void ClickArticles(ArticleWindowState& state, ArticleCatalogue& catalogue, WindowHost& host, int y,
                   shell::ClickKeys keys = {});

// Runs a command of the article menu. Returns false for ids the window does
// not handle (they go on to the default handling). In help mode a known
// command shows its help instead and ends help mode.
bool ArticleCommand(ArticleWindowState& state, ArticleCatalogue& catalogue, WindowHost& host,
                    int id);

// Activation or deactivation of the window.
void ActivateArticles(ArticleWindowState& state, WindowHost& host, bool active);

// The state of the article menu: Copy and Delete Article by the selection,
// Import and Delete Article grayed on a catalogue open for reading only, the
// view options checked, and grayed the commands whose dialogs are not
// available.
shell::MenuState ArticleMenuState(const ArticleWindowState& state,
                                  const shell::ProgramState& program);

// What a screen reader reads for an article: its name, then, as the views
// show them, its location and issue, its keywords and its description.
std::string ArticleSpokenText(const ArticleWindowState& state, const store::ArticleRecord& record);

// The clipboard text of the selection (Copy), in the window's order; the empty
// text when the record buffer cannot be had. Stops at the first article that
// cannot be read, and, after the out-of-memory box, where memory runs out.
// Exposed for tests; Copy hands it to the clipboard.
std::string ArticleCopyText(const ArticleWindowState& state, ArticleCatalogue& catalogue);

// Shows a set of articles as the window's result (the search dialog's, and
// the filter box's or a query's): in the window's order, each once, from
// the first article, without positions that hold no article. With
// `newResult` the selection is emptied; without it (the same result in
// another order) it stays. An empty set shows the whole catalogue. Memory
// that runs out keeps what fitted, after the out-of-memory box.
// `sorter` null: in the order given.
void ShowArticleSet(ArticleWindowState& state, store::ArticleSorter* sorter, WindowHost& host,
                    std::span<const store::RecPos> articles, bool newResult = true);

// Articles were added past the undo history (an import): the articles the
// window holds stay where they are; the places of its top and cursor in the
// display sequence are taken again.
void CatalogueChangedArticles(ArticleWindowState& state, ArticleCatalogue& catalogue,
                              WindowHost& host);

// The article at the top, noted before a change of the catalogue, so that
// the window can go on from where it stood when that article goes.
struct ArticlePlace {
    std::optional<store::ArticleRecord> top;
};
ArticlePlace NoteArticlePlace(const ArticleWindowState& state, ArticleCatalogue& catalogue);

// The catalogue's undo history made, undid or made again a change (outcome;
// `place` was noted before it). The window keeps its place and its result:
// the articles it holds (the top, the cursor, the selection, the result)
// follow the change to their new positions; one that is gone leaves the
// selection, and a top that is gone gives way to the article that follows
// where it stood. In result mode an article that the change put in keeps the
// place of the one it replaced in the result, or comes at its end, when it
// matches the window's criteria; articles that no longer match leave the
// result, and the status bar says so. After a change that may have left the catalogue
// between two states, the window starts again at the first article of the
// whole catalogue with nothing selected.
void FollowArticleChange(ArticleWindowState& state, ArticleCatalogue& catalogue, WindowHost& host,
                         const ArticlePlace& place, const store::ChangeOutcome& outcome);

// The editor stored the article at `position`: it alone is selected and the
// keyboard cursor goes to it, scrolled into view (`dc` measures the blocks).
// When the window shows a result that does not hold it, the status bar says
// so instead.
void ShowStoredArticle(ArticleWindowState& state, ArticleCatalogue& catalogue,
                       platform::DeviceContext& dc, WindowHost& host, store::RecPos position);

}  // namespace articles
