// The tool's commands that keep keywords and locations tidy across a
// catalogue, and the list of similar articles. Commands.cpp reads their
// command lines and opens the catalogue; these plan the change, print what
// changed (or, with a dry run, what would change) and make it.
#pragma once

#include <string>
#include <vector>

#include "store/Maintenance.h"

namespace store {
class Catalogue;
}

namespace tool {

// Each returns the exit status; the catalogue stays open for the caller to
// close. `status` receives the first store failure (reported).
int RenameKeywordIn(store::Catalogue& catalogue, const std::string& from, const std::string& to,
                    bool dryRun, store::Status& status);
int MergeKeywordsIn(store::Catalogue& catalogue, const std::string& keep,
                    const std::vector<std::string>& others, bool dryRun, store::Status& status);
int DeleteKeywordIn(store::Catalogue& catalogue, const std::string& name, bool dryRun,
                    store::Status& status);
int RenameLocationIn(store::Catalogue& catalogue, const std::string& from,
                     const store::IssueFilter& issues, bool allIssues, const std::string& to,
                     bool dryRun, store::Status& status);
int ListDuplicates(store::Catalogue& catalogue, store::Status& status);

}  // namespace tool
