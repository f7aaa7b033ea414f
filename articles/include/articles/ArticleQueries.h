// Queries and saved searches in the article window, without a display: the
// search dialog's advanced field, Save Search, the saved searches on the
// Search menu and running one again.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "articles/ArticleWindowState.h"
#include "query/Finder.h"
#include "query/SavedSearches.h"
#include "shell/WindowHost.h"
#include "store/Catalogue.h"

namespace articles {

// OK with a query in the advanced field (code page 1252). A query that
// cannot be read gives its error, and nothing else happens. Otherwise the
// window keeps the query and shows what it finds, in name order, from its
// first article with nothing selected, in the window's order by `sorter`
// (null: name order); when it finds nothing, "No entries
// found." is shown with the whole catalogue. `close`: the dialog is done
// (something was found).
struct QueryRun {
    bool close = false;
    std::optional<query::QueryError> error;
};
QueryRun RunQuery(const std::string& text, query::Finder& finder, store::ArticleSorter* sorter,
                  ArticleWindowState& state, shell::WindowHost& host);

// The search the window ran last (a query, or the dialog's criteria), to be
// saved under `name`; none before the first search.
std::optional<query::SavedSearch> CurrentSearch(const ArticleWindowState& state, std::string name);

// The saved searches' entries of the Search menu: the first
// resources::kSavedSearchCount of them, numbered from 1 with the number as
// mnemonic ("&1 TeX", "1&0 Fonts", "11 Kerning"), "&" in a name doubled,
// each with its command.
struct SavedSearchEntry {
    int command = 0;
    std::string text;
};
std::vector<SavedSearchEntry> SavedSearchEntries(const std::vector<query::SavedSearch>& saved);
// The index in the list of a saved search's command; none for another id.
std::optional<std::size_t> SavedSearchIndex(int command);

// Runs a saved search as its kind runs: the window then holds its query or
// criteria (so Narrow shows them) and shows what it finds, as RunQuery
// does. A query that no longer reads says where it is wrong in a box.
// True when something was found.
bool RunSavedSearch(const query::SavedSearch& search, query::Finder& finder,
                    store::Catalogue& catalogue, store::ArticleSorter* sorter,
                    ArticleWindowState& state, shell::WindowHost& host);

}  // namespace articles
