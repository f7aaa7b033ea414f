// The dialogs of the keyword and location windows that rename, merge and
// delete keywords and rename locations (their logic: lists/Tidy.h). Each runs
// modally over `owner` and, on OK, makes the change through the catalogue's
// undo history, whose windows follow it. The renames and the merge give the
// keyword or location that the change made (to be shown), none when nothing
// was changed (cancelled, or failed and told).
#pragma once

#include <QWidget>
#include <optional>
#include <string>

#include "lists/Tidy.h"

namespace shell {
class OpenCatalogue;
}

namespace lists::qt {

std::optional<ListRow> RunRenameKeywordDialog(QWidget* owner, shell::OpenCatalogue& catalogue,
                                              RenameKeywordForm form);
std::optional<ListRow> RunMergeKeywordsDialog(QWidget* owner, shell::OpenCatalogue& catalogue,
                                              MergeKeywordsForm form);
// Asks in a message box ("Delete the keyword '%s' from %s? ..."); true when
// the keyword was deleted.
bool RunDeleteKeyword(shell::OpenCatalogue& catalogue, const std::string& name);
std::optional<ListRow> RunRenameLocationDialog(QWidget* owner, shell::OpenCatalogue& catalogue,
                                               RenameLocationForm form);

}  // namespace lists::qt
