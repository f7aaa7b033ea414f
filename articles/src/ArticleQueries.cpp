/*
 * Runs typed queries and saved searches and puts what they find into the article window. RunQuery
 * and RunSavedSearch both note in the window's state what was searched for, and both end in
 * ShowFound, which fills the window and tells the user about an empty or shortened result.
 * CurrentSearch goes the other way and makes a saved search from that state. The menu of saved
 * searches rests on a fixed range of command numbers, which SavedSearchEntries hands out and
 * SavedSearchIndex turns back into an index.
 */
#include "articles/ArticleQueries.h"

#include "Inform.h"
#include "articles/ArticleFilter.h"
#include "articles/ArticleSearch.h"
#include "platform/MessageBox.h"
#include "platform/TextFormat.h"
#include "resources/CommandIds.h"
#include "resources/StringIds.h"

namespace articles {

namespace {

using detail::Inform;

// Shows what a query or a saved search found (in name order); says when nothing was found,
// or when memory ran out before the window held it all (`found`: how many
// there were).
bool ShowFound(const std::vector<store::RecPos>& positions, std::size_t found,
               store::ArticleSorter* sorter, ArticleWindowState& state, shell::WindowHost& host) {
    // The window takes the result before any box is shown, even an empty one. The memory box below
    // is for a list that was already short when it came here: 500 found, 300 positions and 300
    // shown brings it up, while 300 positions of which 200 are shown does not.
    const std::size_t shown =
        ShowPositions(state, SorterFromNameOrder(state, sorter), positions, false, host);
    if (found == 0) {
        Inform(platform::LoadText(resources::kNoEntriesFound));
        return false;
    }
    // A result holds every match; only memory that ran out leaves some out.
    if (shown < found && shown == positions.size())
        platform::OutOfMemoryBox();
    return shown > 0;
}

}  // namespace

// A query that cannot be parsed returns its error before the state is touched, so the window keeps
// its previous search.
QueryRun RunQuery(const std::string& text, query::Finder& finder, store::ArticleSorter* sorter,
                  ArticleWindowState& state, shell::WindowHost& host) {
    QueryRun run;
    const query::Parsed parsed = query::Query::Parse(text);
    if (!parsed.ok()) {
        run.error = parsed.error;
        return run;
    }
    host.showWaitCursor();
    // Noted before the search runs, so the query counts as the last search even when the finder
    // fails.
    state.searchQuery = text;
    state.lastSearch = ArticleWindowState::LastSearch::Query;
    const store::Result<query::Matches> found = finder.find(*parsed.query);
    if (!found.status.ok())
        return run;  // the store has said why
    const std::vector<store::RecPos>& positions = found.value.inNameOrder();
    run.close = ShowFound(positions, positions.size(), sorter, state, host);
    return run;
}

// Gives nothing when the window has not been searched yet. The query case leaves the kind at its
// default; only a dialog search sets it.
std::optional<query::SavedSearch> CurrentSearch(const ArticleWindowState& state, std::string name) {
    query::SavedSearch search;
    search.name = std::move(name);
    switch (state.lastSearch) {
        case ArticleWindowState::LastSearch::None:
            return std::nullopt;
        case ArticleWindowState::LastSearch::Query:
            search.query = state.searchQuery;
            return search;
        case ArticleWindowState::LastSearch::Dialog:
            break;
    }
    search.kind = query::SavedSearch::Kind::Dialog;
    search.criteria = SearchCriteriaOf(state);
    return search;
}

// Entries past kSavedSearchCount are left out, since the command range ends there.
std::vector<SavedSearchEntry> SavedSearchEntries(const std::vector<query::SavedSearch>& saved) {
    std::vector<SavedSearchEntry> entries;
    for (std::size_t i = 0; i < saved.size() && i < resources::kSavedSearchCount; ++i) {
        // The number's last digit is the mnemonic while it tells the entry
        // apart: 1 to 9, then 10 (its 0).
        std::string text;
        if (i < 9)
            text = '&' + std::to_string(i + 1);
        else if (i == 9)
            text = "1&0";
        else
            text = std::to_string(i + 1);
        text += ' ';
        // An ampersand in the name is doubled so that the menu shows it instead of taking the next
        // letter as the mnemonic: "Q&A" as the second entry becomes "&2 Q&&A".
        for (const char c : saved[i].name) {
            text += c;
            if (c == '&')
                text += '&';
        }
        entries.push_back({resources::kCmdSavedSearchFirst + static_cast<int>(i), std::move(text)});
    }
    return entries;
}

// The inverse of the numbering above; a command outside the range gives no index.
std::optional<std::size_t> SavedSearchIndex(int command) {
    const int i = command - resources::kCmdSavedSearchFirst;
    if (i < 0 || i >= resources::kSavedSearchCount)
        return std::nullopt;
    return static_cast<std::size_t>(i);
}

// Returns true only when the window shows at least one article. A search that is wrong in itself
// is reported and leaves the window's state alone.
bool RunSavedSearch(const query::SavedSearch& search, query::Finder& finder,
                    store::Catalogue& catalogue, store::ArticleSorter* sorter,
                    ArticleWindowState& state, shell::WindowHost& host) {
    host.showWaitCursor();
    const query::SavedRun run = query::RunSaved(search, finder, catalogue);
    if (run.error) {
        Inform(platform::FormatTextId(resources::kSavedSearchWrong,
                                      {search.name, query::Describe(*run.error)}));
        return false;
    }
    if (search.kind == query::SavedSearch::Kind::Query) {
        state.searchQuery = search.query;
        state.lastSearch = ArticleWindowState::LastSearch::Query;
    } else {
        const store::SearchCriteria& c = search.criteria;
        // The criteria go into the window's own search fields, the state from which CurrentSearch
        // builds a dialog search.
        state.searchLocation = c.location;
        state.searchIssue = {c.month, c.day, c.year, c.volumeMajor, c.volumeMinor};
        state.searchKeywords = c.keywords;
        state.searchAnd = c.andConnector;
        state.searchQuery.clear();
        state.lastSearch = ArticleWindowState::LastSearch::Dialog;
    }
    // A run that failed part way but has matches goes on, and those matches are shown.
    if (!run.matches.status.ok() && run.matches.value.empty())
        return false;  // the store has said why
    const std::vector<store::RecPos>& positions = run.matches.value.inNameOrder();
    // A dialog search may have counted more than it could keep: 500 counted with 300 positions
    // gives 500, which lets ShowFound notice the gap. The larger figure is taken, so the count is
    // never below the list's length.
    const std::size_t found = search.kind == query::SavedSearch::Kind::Dialog
                                  ? std::max<std::size_t>(run.dialogFound, positions.size())
                                  : positions.size();
    return ShowFound(positions, found, sorter, state, host);
}

}  // namespace articles
