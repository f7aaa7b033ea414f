// The parts of the article window's Import and Export commands that need no
// display: the set an export writes, the file names the program's own file
// dialogs make, the preparing of an export file, the question whether to
// read a file as UTF-8, and the messages that say how an import or export
// ended. The dialogs and the status window are in articles/qt.
//
// Every box goes through the message-box service, owned by the active
// window; the texts are in the string table (5100s export, 6100s import).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "articles/ArticleWindowState.h"
#include "exchange/Export.h"
#include "exchange/Import.h"
#include "exchange/TextEncoding.h"
#include "shell/WindowHost.h"
#include "store/Catalogue.h"

namespace articles {

// What the window shows, as the export writes it: with `onlySelected` the
// selection in selection order, otherwise the search result when there is
// one, otherwise the whole catalogue in name order. Nothing while no
// catalogue is attached. The state must outlive the source.
exchange::ExportSource ExportSourceOf(const ArticleWindowState& state, store::Catalogue& catalogue,
                                      bool onlySelected);

// The file named in the program's own Export or Import dialog: `name` (typed,
// or chosen from the file list) in `directory`, unless it is a full path;
// `extension` (".TXT") is appended only when the file name has none. The case
// of every part is kept, and a dot in a directory name is no extension.
std::string OwnDialogPath(std::string_view directory, std::string_view name,
                          std::string_view extension);

// Readies the export file `path`, chosen in a dialog; true when the export
// may go on. A file that is open as a catalogue (here or in another program)
// is refused with a message: deleting or truncating it would destroy the
// catalogue. An existing file is replaced: without the common Save dialog,
// which has asked already (`dialogAsked`), only after "File %s already
// exists. Replace existing file?" answered OK; then it is deleted, and
// "Error occurred while attempting to delete file %s." ends the command
// when that fails.
bool PrepareExportFile(const std::string& path, bool dialogAsked);

// A file that starts with a UTF-8 byte-order mark is read as UTF-8. For
// another file that is valid UTF-8 with letters outside ASCII, asks whether
// to read it as UTF-8 (Yes, the default) or as code page 1252 (No); Cancel
// gives nothing and ends the command. Every other file is read as code page
// 1252 without a question.
std::optional<exchange::TextEncoding> AskImportEncoding(const std::string& path);

// The message after an export that did not complete, or "" when there is
// nothing to say (it completed, the user stopped it, or the out-of-memory box
// said it all): a file that could not be created or written, with the
// system's reason, and for a file left incomplete how many articles it holds.
std::string ExportEndMessage(const exchange::ExportReport& report, const std::string& path);
// What an export that completed or was stopped wrote: how many articles, and
// the file; "" after a failure (ExportEndMessage says that).
std::string ExportDoneText(const exchange::ExportReport& report, const std::string& path);
// An export that took at least this long says at its end in a box, too, what
// it wrote (the user may have looked away).
inline constexpr std::chrono::milliseconds kExportBoxAfter{3000};
// The end of an export: a failure in a box; otherwise what was written in the
// status bar (through `host`), and also in a box when it took `took` of at
// least kExportBoxAfter.
void ReportExportEnd(const exchange::ExportReport& report, const std::string& path,
                     std::chrono::milliseconds took, shell::WindowHost& host);

// The message at the end of an import: the file, the lines read, the
// articles added, how the import ended (the line and the reason when it ended
// early: which field and why, the duplicate's name, the system's reason for a
// read error) and the duplicates skipped (the first twenty by line and name).
// A file that could not be opened gets its own message; after the
// out-of-memory box there is nothing to say (""). An import that filled the
// catalogue says so with `held`, the articles the catalogue holds now.
std::string ImportEndMessage(const exchange::ImportReport& report, const std::string& path,
                             std::uint32_t held = 0);
// Shows it: an information box when the whole file was read or the user
// stopped, a warning otherwise.
void ReportImportEnd(const exchange::ImportReport& report, const std::string& path,
                     std::uint32_t held = 0);

// The message at the end of a merge of the catalogue at `path`: the
// articles read and added, how the merge ended and the articles passed over
// as already there (the first twenty by their number in that catalogue and
// their name). A merge into the catalogue itself gets its own message;
// after the out-of-memory box there is nothing to say ("").
std::string MergeEndMessage(const exchange::ImportReport& report, const std::string& path);
// Shows it: an information box when the whole catalogue was read or the
// user stopped, a warning otherwise.
void ReportMergeEnd(const exchange::ImportReport& report, const std::string& path);

// The format of the file chosen in a file dialog whose filters are the
// formats in the order of exchange::Formats() and then all files: the
// file name's extension when it names a format, else the chosen filter's
// format (an export file then gets that format's extension), else the tab
// format.
exchange::FormatId ChosenFormat(std::string* path, int filterIndex, bool isExport);

// The number of notes on entries the end-of-import message names.
inline constexpr std::size_t kNamedNotes = 20;

// The number of skipped articles the end-of-import message names.
inline constexpr std::size_t kNamedSkipped = 20;

}  // namespace articles
