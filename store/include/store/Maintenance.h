// Keeping the keywords and locations of a whole catalogue tidy: renaming a
// keyword (onto an existing one it merges), merging keywords, deleting a
// keyword from every article, renaming a location for one issue or for every
// issue. Each is planned first: the plan says what would change (for a
// preview, or a dry run) and holds the change as a ChangeSet, which
// ApplyChanges or a History makes.
//
// The merge rule: a keyword renamed onto another keyword (compared as the
// catalogue compares keywords: letter case and trailing blanks ignored), or
// merged into it, takes that keyword's spelling as the catalogue keeps it; an
// article that held both keeps one, in the place of the first of them. A
// rename that changes only the spelling (letter case, trailing blanks) gives
// every article and the keyword record the new spelling. Locations follow the
// same rule by name: the new name takes the spelling of a location of that
// name the catalogue has already (for any issue), and a location whose issue
// exists under the new name is merged into it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/Changes.h"
#include "store/Records.h"
#include "store/Search.h"
#include "store/Status.h"

namespace store {

class Catalogue;

// Why a plan cannot be made; Ready when it can.
enum class PlanProblem {
    Ready,
    NoSuchKeyword,   // `missing` names it
    NoSuchLocation,  // no location of that name with such an issue
    EmptyName,       // the new name is empty or blanks only
    NameTooLong,     // more than 63 characters
    NameHasTab,      // a TAB (it would split the stored article)
    Unchanged,       // the new name is the old one, spelled so everywhere already
    NothingToMerge,  // a merge needs another keyword than the one kept
    Duplicates,      // renamed articles would duplicate articles that stay
};

struct KeywordPlan {
    PlanProblem problem = PlanProblem::Ready;
    std::string missing;               // NoSuchKeyword: the name given
    std::vector<std::string> sources;  // the keywords renamed, merged or deleted, as stored
    std::string target;                // the spelling the articles get ("" for a delete)
    bool merge = false;                // the target is another keyword that stays
    bool respell = false;              // only the spelling of one keyword changes
    std::uint32_t articles = 0;        // articles that change
    std::uint32_t keptOne = 0;         // of these, articles that held two of the keywords
    std::uint32_t keptLast = 0;        // delete: articles whose only keyword it is keep it
    std::uint32_t targetBefore = 0;    // uses of the target before (0 when new)
    std::uint32_t targetAfter = 0;     // and after (delete: uses of the keyword left)
    ChangeSet changes;
};

// Renames keyword `from` to `to` (onto an existing keyword: a merge).
Result<KeywordPlan> PlanKeywordRename(Catalogue& catalogue, std::string_view from,
                                      std::string_view to);
// Merges the keywords `others` into `keep` (which keeps its spelling).
Result<KeywordPlan> PlanKeywordMerge(Catalogue& catalogue, std::string_view keep,
                                     const std::vector<std::string>& others);
// Removes keyword `name` from every article but those whose only keyword it is.
Result<KeywordPlan> PlanKeywordDelete(Catalogue& catalogue, std::string_view name);

// Which issues of a location: each value, or kAnyValue for any.
struct IssueFilter {
    std::uint8_t month = kAnyValue, day = kAnyValue, year = kAnyValue, volumeMajor = kAnyValue,
                 volumeMinor = kAnyValue;
    static IssueFilter Of(const LocationRecord& issue);
    bool matches(const LocationRecord& issue) const;
};

struct LocationPlan {
    PlanProblem problem = PlanProblem::Ready;
    std::string source;                   // the location renamed, as stored (first issue)
    std::string target;                   // the spelling the articles get
    bool respell = false;                 // only the spelling changes
    std::vector<LocationRecord> issues;   // the issues renamed, as stored
    std::uint32_t merged = 0;             // of these, issues that exist under the new name
    std::uint32_t articles = 0;           // articles that change
    std::vector<std::string> duplicates;  // Duplicates: names of articles that would clash
    ChangeSet changes;
};

// Renames location `from` in the issues the filter lets through.
Result<LocationPlan> PlanLocationRename(Catalogue& catalogue, std::string_view from,
                                        const IssueFilter& issues, std::string_view to);

// The positions of the articles that carry the keyword (compared as keys),
// in article keyword index order; of the articles at the location in the
// issues the filter lets through, in article location index order. A handler
// failure shows "Error %d. File Number %d." and ends the list.
Result<std::vector<RecPos>> ArticlesWithKeyword(Catalogue& catalogue, std::string_view keyword);
Result<std::vector<RecPos>> ArticlesAtLocation(Catalogue& catalogue, std::string_view location,
                                               const IssueFilter& issues);
// The location records of that name (every issue), in location name order.
Result<std::vector<LocationRecord>> IssuesOf(Catalogue& catalogue, std::string_view location);

// The names of the keywords, or of the locations (each name once, whatever
// its issues), that begin with `prefix` (letter case ignored), in name
// order, at most `max` of them: for completing a field as the user types.
// Read through the name index from the prefix on, so that a call reads about
// `max` records whatever the size of the catalogue. A failed read ends the
// list there (status).
Result<std::vector<std::string>> KeywordNamesBeginning(Catalogue& catalogue,
                                                       std::string_view prefix, std::size_t max);
Result<std::vector<std::string>> LocationNamesBeginning(Catalogue& catalogue,
                                                        std::string_view prefix, std::size_t max);

}  // namespace store
