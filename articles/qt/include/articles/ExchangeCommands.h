// The article window's Import (103) and Export (104) commands: the file
// dialog (the common Open or Save dialog when the common-dialog module is
// loaded, else the program's own "ArticleImportSelect" or
// "ArticleExportSelect"), the status window over the loop, and the messages
// that say how it ended. The display-free steps are in
// articles/ExchangeCommand.h.
#pragma once

#include <string>

#include "exchange/ArticleFormat.h"
#include "exchange/Export.h"
#include "exchange/Import.h"

class QWidget;

namespace articles::qt {

class ArticleWindowWidget;

// Export: asks for the file and whether only the selection counts, readies
// the file, writes what the window shows under the status window, and says
// what went wrong, if anything.
void RunExportCommand(ArticleWindowWidget& window);

// Import: asks for the file (and whether to skip articles the catalogue
// holds already), asks how to read a UTF-8 file, reads it under the status
// window, tells the catalogue's other windows that it changed, repaints the
// window and shows the end-of-import message. False when the user cancelled
// the file dialog.
// A catalogue file (.DAT) chosen there is merged instead: its articles are
// added under the status window, those already here passed over and listed.
bool RunImportCommand(ArticleWindowWidget& window);
// The same for a file chosen already (an exchange file that was opened as a
// catalogue): read without skipping what the catalogue holds.
void RunImportOf(ArticleWindowWidget& window, const std::string& path);

// Export as HTML: asks for the folder (and, with a search result, whether
// only the result goes there), asks before writing into a folder that holds
// something, writes the pages under the status window and says what it
// wrote or what went wrong.
void RunExportHtmlCommand(ArticleWindowWidget& window);

// The loops under their status window, owned by `owner`, as the commands run
// them; the status line names the catalogue by its path.
exchange::ExportReport ExportWithStatus(QWidget* owner, const exchange::ExportSource& source,
                                        const std::string& path);
exchange::ImportReport ImportWithStatus(QWidget* owner, store::Catalogue& catalogue,
                                        const std::string& path,
                                        const exchange::ImportOptions& options);
// The same in any format.
exchange::ExportReport ExportWithStatus(QWidget* owner, const exchange::ExportSource& source,
                                        const std::string& path, exchange::ArticleWriter& writer);
exchange::ImportReport ImportWithStatus(QWidget* owner, store::Catalogue& catalogue,
                                        const std::string& path, exchange::ArticleReader& reader,
                                        const exchange::ImportOptions& options);

}  // namespace articles::qt
