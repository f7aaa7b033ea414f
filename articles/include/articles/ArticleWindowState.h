#pragma once

// The per-window data of an article window. The article window owns one of
// these; the paint, scroll, click and command functions of this module work
// on it. No Qt here: the logic is tested without a display.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "recordlists/RecordList.h"
#include "shell/VerticalScroll.h"
#include "store/ArticleSort.h"

namespace articles {

// Month code, day, year, volume major and volume minor of an issue, as the
// article record stores them.
struct IssueCode {
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint8_t year = 0;
    std::uint8_t volumeMajor = 0;
    std::uint8_t volumeMinor = 0;
};

// An issue criterion that matches any issue: month ANY, the others "*".
inline constexpr IssueCode kAnyIssue{255, 255, 255, 255, 255};

// topIndex and topRecord (shell::ScrollView) are the article on the first
// row, in the display sequence.
struct ArticleWindowState : shell::ScrollView {
    // First file number of the catalogue; -1 while no catalogue is attached.
    std::int16_t nBaseFile = -1;
    // The catalogue is open for reading only: every command that would
    // change it is grayed.
    bool readOnly = false;
    // View options. The creator sets them from the default view of the
    // preferences.
    bool viewLocations = false;
    bool viewKeywords = false;
    bool viewDescriptions = false;
    // The window's order: the whole catalogue, a result and what Copy and
    // printing take come in it.
    store::ArticleSort sort = store::ArticleSort::ByName;
    // The selected articles, and the current result (empty = the whole
    // catalogue is shown), kept in the window's order.
    recordlists::RecordList selection;
    recordlists::RecordList results;
    // The window shows a result that holds no article (the filter box
    // matched none): an empty sequence, not the whole catalogue.
    bool emptyResult = false;
    // Display All grays Copy, Edit Article and Delete Article while the
    // selection stays; a click, Select All or the next activation makes
    // them follow the selection again.
    bool selectionCommandsGrayed = false;
    // What the editor stored last.
    std::string lastLocation;
    IssueCode lastIssue;
    // Criteria of the last search; before the first, every issue field any,
    // so that a location alone finds all its articles.
    std::string searchLocation;
    IssueCode searchIssue = kAnyIssue;
    std::array<std::string, 5> searchKeywords;
    // Connector between keyword criterion i and i + 1: true = And, false = Or.
    std::array<bool, 4> searchAnd{};
    // The query of the search dialog's advanced field, and which kind of
    // search the window ran last (what Save Search keeps).
    std::string searchQuery;
    enum class LastSearch { None, Dialog, Query } lastSearch = LastSearch::None;
    // For each client line (index = y / line height) the number of the article
    // drawn on it, counted from 0 at the top article; -1 = no article. Entry 0
    // belongs to the blank top line and stays 0. Paint sizes it by the client
    // height and never writes past it; a line beyond it has no article.
    std::vector<std::int32_t> lineTable;
};

// The list the window shows, or null when it shows the whole catalogue.
inline const recordlists::RecordList* ShownList(const ArticleWindowState& state) {
    return state.results.empty() && !state.emptyResult ? nullptr : &state.results;
}

}  // namespace articles
