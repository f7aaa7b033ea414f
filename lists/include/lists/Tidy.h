// The logic of the dialogs that keep keywords and locations tidy: Rename
// Keyword, Merge Selected Keywords, Delete Keyword From All Articles (keyword
// window) and Rename Location (location window). Each form holds what the
// user chose; after every change the dialog calls its Update function, which
// plans the change (store/Maintenance.h) and says in one line what it will
// do, and whether OK is available. OK hands the plan's change to the
// catalogue's undo history. No Qt here: the forms are tested without a
// display.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lists/ListCatalogue.h"
#include "lists/ListWindowState.h"
#include "resources/StringIds.h"
#include "store/History.h"
#include "store/Maintenance.h"

namespace lists {

struct RenameKeywordForm {
    std::string from;  // the keyword as stored
    std::string to;    // the new name as typed
    store::KeywordPlan plan;
    std::string preview;  // what will happen, or why it cannot
    bool ready = false;   // OK is available
};
void UpdateRenameKeyword(store::Catalogue& catalogue, RenameKeywordForm& form);

struct MergeKeywordsForm {
    std::vector<ListRow> keywords;  // the selected keywords, in selection order
    std::size_t keep = 0;           // the one whose spelling stays
    store::KeywordPlan plan;
    std::string preview;
    bool ready = false;
};
void UpdateMergeKeywords(store::Catalogue& catalogue, MergeKeywordsForm& form);

// Delete Keyword From All Articles asks in a message box.
struct DeleteKeywordQuestion {
    store::KeywordPlan plan;
    std::string text;
    bool ask = false;  // false: nothing would change; the text only says why
};
DeleteKeywordQuestion AskDeleteKeyword(store::Catalogue& catalogue, const std::string& name);

struct RenameLocationForm {
    store::LocationRecord issue;  // the selected location, as stored
    std::string to;
    bool allIssues = false;
    std::uint32_t issues = 0;  // issues of that name in the catalogue
    store::LocationPlan plan;
    std::string preview;
    bool ready = false;
};
void UpdateRenameLocation(store::Catalogue& catalogue, RenameLocationForm& form);

// The form of the selected records, read through the window's catalogue;
// false when the selection does not fit the command (or a read failed).
bool RenameKeywordFormOf(const ListWindowState& state, ListCatalogue& catalogue,
                         RenameKeywordForm& form);
bool MergeKeywordsFormOf(const ListWindowState& state, ListCatalogue& catalogue,
                         MergeKeywordsForm& form);
bool RenameLocationFormOf(const ListWindowState& state, ListCatalogue& catalogue,
                          store::Catalogue& files, RenameLocationForm& form);

// "Rename Keyword" and the others: the name of each kind of step in the
// undo history, which Edit > Undo and Redo show.
inline constexpr resources::StringId kRenameKeywordStep = resources::kTextStepRenameKeyword;
inline constexpr resources::StringId kMergeKeywordsStep = resources::kTextStepMergeKeywords;
inline constexpr resources::StringId kDeleteKeywordStep = resources::kTextStepDeleteKeyword;
inline constexpr resources::StringId kRenameLocationStep = resources::kTextStepRenameLocation;

// "one article", "12 articles"; "one issue", "3 issues".
std::string ArticleCount(std::uint32_t n);
std::string IssueCount(std::uint32_t n);
// "May 1990, V03-01": an issue as the location window shows it.
std::string IssueText(const store::LocationRecord& issue);

}  // namespace lists
