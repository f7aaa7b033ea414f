#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Sequence.h"
#include "articles/ArticleSearch.h"
#include "articles/ArticleWindow.h"
#include "display/Format.h"
#include "platform/TextFormat.h"
#include "resources/StringIds.h"
#include "store/Search.h"

namespace articles {

namespace {

using store::RecPos;

// The list again from `positions`, in their order.
void Refill(recordlists::RecordList& list, const std::vector<RecPos>& positions) {
    list.clear();
    std::size_t appended = 0;
    list.append(positions, &appended);
}

// The window as a change that may have left the catalogue between two
// states leaves it: the whole catalogue from its first article, nothing
// selected.
void StartAgain(ArticleWindowState& state, WindowHost& host) {
    state.reset();
    state.selection.clear();
    state.results.clear();
    state.emptyResult = false;
    host.setScrollPos(shell::ScrollBar::Vertical, 0, false);
    host.updateMenus();
    host.invalidate(false);
}

// The top's and the cursor's places in the display sequence taken again; the
// thumb placed, the menu and the window redrawn.
void Settle(ArticleWindowState& state, ArticleCatalogue& catalogue, WindowHost& host) {
    auto buffer = detail::AllocateRecord();
    if (!buffer)
        return;
    detail::DisplaySequence sequence(state, catalogue, *buffer);
    state.topIndex = sequence.ordinalOf(state.topRecord);
    if (state.topIndex == 0)
        state.resetTop();
    state.cursorIndex = sequence.ordinalOf(state.cursorRecord);
    if (state.cursorIndex == 0)
        state.cursorRecord = 0;
    state.anchorRecord = state.cursorRecord;
    state.anchorOffset = 0;
    host.setScrollPos(shell::ScrollBar::Vertical, shell::ThumbOf(state, sequence.size()), false);
    host.updateMenus();
    host.invalidate(false);
}

}  // namespace

ArticlePlace NoteArticlePlace(const ArticleWindowState& state, ArticleCatalogue& catalogue) {
    ArticlePlace place;
    if (state.nBaseFile == -1)
        return place;
    store::ArticleRecord record;
    if (state.topRecord != 0 && catalogue.read(state.topRecord, record).ok())
        place.top = record;
    return place;
}

void FollowArticleChange(ArticleWindowState& state, ArticleCatalogue& catalogue, WindowHost& host,
                         const ArticlePlace& place, const store::ChangeOutcome& outcome) {
    if (state.nBaseFile == -1)
        return;
    if (outcome.end == store::ChangeEnd::Broken) {
        StartAgain(state, host);
        return;
    }
    if (!outcome.done())
        return;  // refused, or undone at once: every article is where it was
    // Where each article the change took away went (0: nowhere), and every
    // article it put in.
    std::unordered_map<RecPos, RecPos> moved;
    std::vector<RecPos> added;
    for (std::size_t i = 0; i < outcome.positions.size() && i < outcome.removed.size(); ++i) {
        if (outcome.removed[i] != 0)
            moved[outcome.removed[i]] = outcome.positions[i];
        if (outcome.positions[i] != 0)
            added.push_back(outcome.positions[i]);
    }
    auto follow = [&moved](RecPos position) {
        const auto it = moved.find(position);
        return it == moved.end() ? position : it->second;
    };

    // The selection follows its articles; those that are gone leave it.
    std::vector<RecPos> selected;
    for (RecPos position : state.selection)
        if (const RecPos now = follow(position);
            now != 0 && std::find(selected.begin(), selected.end(), now) == selected.end())
            selected.push_back(now);
    Refill(state.selection, selected);

    RecPos top = state.topRecord != 0 ? follow(state.topRecord) : 0;
    if (!state.results.empty()) {
        // The result keeps the articles that still match where they stood,
        // and takes the others the change put in that match at its end.
        const store::SearchCriteria criteria = SearchCriteriaOf(state);
        store::ArticleRecord record;
        std::vector<RecPos> kept;
        std::unordered_set<RecPos> in;
        std::uint32_t left = 0;
        std::string leftName;
        bool topGone = false;
        RecPos afterTop = 0;  // the first article kept after a top that went
        auto keep = [&](RecPos position) {
            kept.push_back(position);
            in.insert(position);
            if (topGone && afterTop == 0)
                afterTop = position;
        };
        for (RecPos position : state.results) {
            const bool wasTop = position == state.topRecord;
            const auto it = moved.find(position);
            if (it == moved.end()) {
                keep(position);
            } else if (it->second != 0 && catalogue.read(it->second, record).ok()) {
                if (store::ArticleMatches(criteria, record)) {
                    keep(it->second);
                } else {
                    ++left;
                    leftName = store::TextOf(record.name);
                    topGone = topGone || wasTop;
                }
            } else {
                topGone = topGone || wasTop;
            }
        }
        for (RecPos position : added)
            if (!in.count(position) && catalogue.read(position, record).ok() &&
                store::ArticleMatches(criteria, record))
                keep(position);
        if (topGone)
            top = afterTop != 0 ? afterTop : (kept.empty() ? 0 : kept.back());
        Refill(state.results, kept);
        if (left > 0)
            host.showNote(left == 1
                              ? platform::FormatTextId(resources::kTextLeftResultOne, {leftName})
                              : platform::FormatTextId(resources::kTextLeftResultMany,
                                                       {display::FormatCount(left)}));
    } else if (state.topRecord != 0 && top == 0 && place.top) {
        // The top article went: the one that follows where it stood.
        top = catalogue.next(0, *place.top).position;
        if (top == 0)
            top = catalogue.last().position;
    }
    state.topRecord = top;
    state.cursorRecord = state.cursorRecord != 0 ? follow(state.cursorRecord) : 0;
    Settle(state, catalogue, host);
}

void CatalogueChangedArticles(ArticleWindowState& state, ArticleCatalogue& catalogue,
                              WindowHost& host) {
    if (state.nBaseFile == -1)
        return;
    Settle(state, catalogue, host);
}

void ShowStoredArticle(ArticleWindowState& state, ArticleCatalogue& catalogue,
                       platform::DeviceContext& dc, WindowHost& host, RecPos position) {
    if (state.nBaseFile == -1 || position == 0)
        return;
    auto buffer = detail::AllocateRecord();
    if (!buffer || !catalogue.read(position, *buffer).ok())
        return;
    if (!state.results.empty() && !state.results.contains(position)) {
        host.showNote(platform::FormatTextId(resources::kTextStoredNotInResult,
                                             {std::string(store::TextOf(buffer->name))}));
        return;
    }
    detail::DisplaySequence sequence(state, catalogue, *buffer);
    const std::uint32_t ordinal = sequence.ordinalOf(position);
    if (ordinal == 0)
        return;
    state.selection.clear();
    state.selection.add(position);
    state.selectionCommandsGrayed = false;
    shell::PlaceCursor(state, position, ordinal);
    detail::ArticleRows rows(state, catalogue, dc, host, *buffer);
    shell::ShowCursor(host, state, sequence, rows);
    host.setScrollPos(shell::ScrollBar::Vertical, shell::ThumbOf(state, sequence.size()), false);
    host.updateMenus();
    host.invalidate(false);
}

}  // namespace articles
