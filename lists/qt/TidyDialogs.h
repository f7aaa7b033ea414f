// The dialogs of the keyword and location windows that rename, merge and
// delete keywords and rename locations (their logic: lists/Tidy.h). Each runs
// modally over `owner` and, on OK, makes the change through the catalogue's
// undo history; every window of the catalogue then starts again at its first
// row. Each returns true when it tried a change (made, or failed and told).
#pragma once

#include <QWidget>
#include <string>

#include "lists/Tidy.h"

namespace shell {
class OpenCatalogue;
}

namespace lists::qt {

bool RunRenameKeywordDialog(QWidget* owner, shell::OpenCatalogue& catalogue,
                            RenameKeywordForm form);
bool RunMergeKeywordsDialog(QWidget* owner, shell::OpenCatalogue& catalogue,
                            MergeKeywordsForm form);
// Asks in a message box ("Delete the keyword '%s' from %s? ...").
bool RunDeleteKeyword(shell::OpenCatalogue& catalogue, const std::string& name);
bool RunRenameLocationDialog(QWidget* owner, shell::OpenCatalogue& catalogue,
                             RenameLocationForm form);

}  // namespace lists::qt
