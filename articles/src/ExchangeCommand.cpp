/*
 * Supplies what the export, import and merge commands need around the transfer itself: the source
 * of an export, the path and format chosen in the file dialog, the questions asked beforehand and
 * the messages at the end. Before a transfer, OwnDialogPath and ChosenFormat settle the file's
 * name and format, PrepareExportFile clears the way for an export, and AskImportEncoding finds out
 * how to read an import. Afterwards the message functions turn a report into text, and the Report
 * functions show it. An empty text means that there is nothing to show.
 */
#include "articles/ExchangeCommand.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "display/Format.h"
#include "platform/Cp1252.h"
#include "platform/MessageBox.h"
#include "platform/PathText.h"
#include "platform/TextFormat.h"
#include "resources/StringIds.h"
#include "store/FileSet.h"

namespace articles {

using namespace resources;

namespace {

// The system's reason for an error number, as message text (the C library
// gives it in the locale's character set, UTF-8 here).
std::string ReasonText(int error) {
    // Converted at once, before another strerror call can overwrite the text in the C library.
    return platform::PathForText(std::strerror(error));
}

// defaultButton counts from 0, so 1 is the second button of the box.
platform::Answer Show(const std::string& caption, const std::string& text, platform::Icon icon,
                      platform::Buttons buttons = platform::Buttons::Ok, int defaultButton = 0) {
    platform::MessageBoxRequest box;
    box.owner = platform::Owner::ActiveWindow;
    box.caption = caption;
    box.text = text;
    box.icon = icon;
    box.buttons = buttons;
    box.defaultButton = defaultButton;
    return platform::Messages().show(box);
}

// A file message of the program: its name as the caption, the stop icon.
platform::Answer FileMessage(resources::StringId id, const std::string& path,
                             platform::Buttons buttons = platform::Buttons::Ok,
                             int defaultButton = 0) {
    // The path is converted for display only; callers go on using the original bytes for file
    // calls.
    return Show(platform::LoadText(kProgramName),
                platform::FormatTextId(id, {platform::PathForText(path)}), platform::Icon::Stop,
                buttons, defaultButton);
}

// lstat does not follow a symbolic link, so a link whose target is gone still counts as existing.
// If the call fails for another reason, such as a directory that may not be searched, the answer
// is no.
bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The articles an import or a merge passed over as already there: their
// count (string `countId`), the first kNamedSkipped as `describe` gives
// them, and how many more.
template <typename Describe>
void AppendSkipped(std::string& text, const exchange::ImportReport& report, StringId countId,
                   Describe describe) {
    // Nothing is appended when nothing was skipped, not even a count of 0.
    if (report.skipped == 0)
        return;
    text += "\n\n" + platform::FormatTextId(countId, {report.skipped});
    // Counts the articles named in the text. The rest is worked out from report.skipped and not
    // from the list, which may hold fewer: with 50 skipped and 10 named, the last line speaks of
    // 40 more.
    std::size_t named = 0;
    for (const exchange::SkippedArticle& skipped : report.skippedArticles) {
        if (named == kNamedSkipped)
            break;
        text += "\n" + describe(skipped);
        ++named;
    }
    if (report.skipped > named)
        text += "\n" + platform::FormatTextId(kImportSkippedMore, {report.skipped - named});
}

// The end message of an import or a merge, when there is one: information
// when it read everything or the user stopped it, a warning otherwise.
void ShowImportEnd(const exchange::ImportReport& report, const std::string& text) {
    if (text.empty())
        return;
    const bool asExpected =
        report.end == exchange::ImportEnd::EndOfFile || report.end == exchange::ImportEnd::Stopped;
    Show(platform::LoadText(kTextImportCaption), text,
         asExpected ? platform::Icon::Information : platform::Icon::Exclamation);
}

}  // namespace

// The source only points to the catalogue, the selection and the results, so they must stay alive
// and unchanged until the export ends. Without an open catalogue its pointer is null.
exchange::ExportSource ExportSourceOf(const ArticleWindowState& state, store::Catalogue& catalogue,
                                      bool onlySelected) {
    exchange::ExportSource source;
    source.catalogue = state.nBaseFile == -1 ? nullptr : &catalogue;
    source.onlySelected = onlySelected;
    source.selection = &state.selection;
    source.results = &state.results;
    return source;
}

// A name that begins with a slash is complete and the directory is ignored. Otherwise the two are
// joined with exactly one slash between them: "/home/a" and "list" give "/home/a/list", and
// "/home/a/" gives the same.
std::string OwnDialogPath(std::string_view directory, std::string_view name,
                          std::string_view extension) {
    std::string path;
    if (name.empty() || name.front() != '/') {
        path = directory;
        if (path.empty() || path.back() != '/')
            path += '/';
    }
    path += name;
    return platform::WithDefaultExtension(path, extension);
}

// True means that no file stands at the path any more and the export may create it. On false the
// user has refused or has been told why. The check for an open catalogue comes first, so that not
// even a confirmed replacement can remove one.
bool PrepareExportFile(const std::string& path, bool dialogAsked) {
    // Deleting or truncating a file that a catalogue has open succeeds here,
    // and the catalogue would be lost: such a file is never an export file.
    if (store::IsOpenCatalogueFile(path)) {
        FileMessage(kExportOntoCatalogue, path);
        return false;
    }
    if (!Exists(path))
        return true;
    // A file dialog that has already asked about replacing is not followed by a second question.
    // Otherwise Cancel is the default button, and only OK goes on.
    if (!dialogAsked && FileMessage(kReplaceExistingFile, path, platform::Buttons::OkCancel, 1) !=
                            platform::Answer::Ok)
        return false;
    // Removing the name instead of truncating the file leaves other hard links with their old
    // contents, and of a symbolic link only the link goes.
    if (::unlink(path.c_str()) != 0) {
        FileMessage(kDeleteFileError, path);
        return false;
    }
    return true;
}

// No value means that the user cancelled, and the import should not begin.
std::optional<exchange::TextEncoding> AskImportEncoding(const std::string& path) {
    // A byte-order mark says what the file is: no question.
    if (exchange::StartsWithUtf8Bom(path))
        return exchange::TextEncoding::Utf8;
    // Only text that passes as UTF-8 leaves a doubt, because the same bytes can be read both ways:
    // C3 A9 is one accented e in UTF-8 but two characters in code page 1252. Anything else is
    // taken as code page 1252 without asking.
    if (exchange::ScanFileText(path) != exchange::FileText::Utf8)
        return exchange::TextEncoding::Cp1252;
    const std::string text =
        platform::FormatTextId(kImportUtf8Question, {platform::PathForText(path)});
    switch (Show(platform::LoadText(kTextImportCaption), text, platform::Icon::Question,
                 platform::Buttons::YesNoCancel, 0)) {
        case platform::Answer::Yes:
            return exchange::TextEncoding::Utf8;
        case platform::Answer::No:
            return exchange::TextEncoding::Cp1252;
        // Closing the box without choosing counts as Cancel.
        default:
            return std::nullopt;
    }
}

// Has a text only for exports that failed. For the other ends it is empty, and ReportExportEnd
// goes on to ExportDoneText.
std::string ExportEndMessage(const exchange::ExportReport& report, const std::string& path) {
    using exchange::ExportEnd;
    const std::string file = platform::PathForText(path);
    switch (report.end) {
        case ExportEnd::CannotCreate:
            return platform::FormatTextId(kExportCannotCreate, {file, ReasonText(report.error)});
        // The counts tell the user how far the file got, for instance 120 of 300 articles.
        case ExportEnd::WriteFailed:
            return platform::FormatTextId(
                kExportWriteFailed, {file, ReasonText(report.error), report.written, report.total});
        case ExportEnd::ReadFailed:
            return platform::FormatTextId(kExportReadFailed, {file, report.written, report.total});
        case ExportEnd::Incomplete:
            return platform::FormatTextId(kExportFoundFewer, {file, report.written, report.total});
        // Listed by name instead of under a default, so that a compiler can point out an end added
        // later.
        case ExportEnd::Completed:
        case ExportEnd::Stopped:
        case ExportEnd::NoMemory:
            break;
    }
    return {};
}

// The counterpart of ExportEndMessage: it has a text only for an export that was completed or that
// the user stopped.
std::string ExportDoneText(const exchange::ExportReport& report, const std::string& path) {
    const std::string file = platform::PathForText(path);
    switch (report.end) {
        case exchange::ExportEnd::Completed:
            // One article has a wording of its own; no other count, 0 included, is treated apart.
            return report.written == 1
                       ? platform::FormatTextId(kExportDoneOne, {file})
                       : platform::FormatTextId(kExportDoneMany,
                                                {display::FormatCount(report.written), file});
        case exchange::ExportEnd::Stopped:
            return platform::FormatTextId(
                kExportDoneStopped,
                {file, display::FormatCount(report.written), display::FormatCount(report.total)});
        default:
            return {};
    }
}

// A failure gets a warning box and no note. A success or a stop gets a note in the window.
void ReportExportEnd(const exchange::ExportReport& report, const std::string& path,
                     std::chrono::milliseconds took, shell::WindowHost& host) {
    if (const std::string failure = ExportEndMessage(report, path); !failure.empty()) {
        Show(platform::LoadText(kTextExportCaption), failure, platform::Icon::Exclamation);
        return;
    }
    const std::string done = ExportDoneText(report, path);
    if (done.empty())
        return;  // the out-of-memory box said it all
    host.showNote(done);
    // An export that took at least kExportBoxAfter shows the same text in a box as well, since the
    // user may have looked away by then.
    if (took >= kExportBoxAfter)
        Show(platform::LoadText(kTextExportCaption), done, platform::Icon::Information);
}

// An import that never began gets one sentence or none. Any other gets a summary, how it ended,
// the notes on entries and the skipped articles, in that order. `held` is used only in the
// sentence about a full catalogue.
std::string ImportEndMessage(const exchange::ImportReport& report, const std::string& path,
                             std::uint32_t held) {
    using exchange::ImportEnd;
    const std::string file = platform::PathForText(path);
    switch (report.end) {
        case ImportEnd::NoMemory:
            return {};
        case ImportEnd::CannotOpen:
            // This value has a message of its own and must not reach ReasonText, which would look
            // it up as an error number of the system.
            if (report.error == exchange::ExchangeInput::kNotRegularFile)
                return platform::FormatTextId(kImportNotRegularFile, {file});
            return platform::FormatTextId(kImportCannotOpen, {file, ReasonText(report.error)});
        case ImportEnd::BackupFailed:
            return platform::LoadText(kImportNotBegun);
        default:
            break;
    }
    // A format that counts entries reports entries, passed-over ones and warnings; the others
    // report the lines read.
    std::string text =
        report.countsEntries
            ? platform::FormatTextId(kImportSummaryEntries, {file, report.entriesRead, report.added,
                                                             report.passedOver, report.warnings})
            : platform::FormatTextId(kImportSummary, {file, report.linesRead, report.added});
    text += "\n\n";
    const std::string where = exchange::PlaceText(report.place);
    // Marks where the sentence about the ending begins, so that the one about a full catalogue can
    // replace it and leave the summary standing.
    const std::size_t ending = text.size();
    switch (report.end) {
        case ImportEnd::EndOfFile:
            text += platform::LoadText(kImportEndedComplete);
            break;
        case ImportEnd::BadLine:
            text += platform::FormatTextId(kImportEndedBadLine,
                                           {report.line, exchange::LineFaultText(report.badLine)});
            break;
        case ImportEnd::Refused:
            // In a format that counts entries a duplicate is located by its place; the other
            // refusals here are located by line number.
            if (report.countsEntries && report.refusedDuplicate)
                text +=
                    platform::FormatTextId(kImportEndedDuplicateAt, {where, report.refusedName});
            else
                text += platform::FormatTextId(
                    report.refusedDuplicate ? kImportEndedDuplicate : kImportEndedRefused,
                    {report.line, report.refusedName});
            break;
        case ImportEnd::Stopped:
            text += platform::FormatTextId(kImportEndedStopped, {report.line});
            break;
        case ImportEnd::ReadFailed:
            text += platform::FormatTextId(kImportEndedReadFailed,
                                           {report.line, ReasonText(report.error)});
            break;
        case ImportEnd::FileShrank:
            text += platform::FormatTextId(kImportEndedShrank, {report.line});
            break;
        case ImportEnd::WriteFailed:
            // The user learns how many articles were taken back, as the added ones may not all
            // have stayed.
            text += platform::FormatTextId(kImportEndedWriteFailed, {report.undone});
            break;
        // These three have returned above; they are named so that the switch needs no default.
        case ImportEnd::CannotOpen:
        case ImportEnd::NoMemory:
        case ImportEnd::BackupFailed:
            break;
    }
    // However it ended (an article refused, a group that could not be
    // written), an import that filled the catalogue says that instead.
    if (report.status.is(store::Fault::Full))
        text.replace(ending, std::string::npos, platform::FormatTextId(kImportEndedFull, {held}));
    if (!report.notes.empty()) {
        text += "\n\n" + platform::LoadText(kImportNotesHeading);
        // Counts the notes written out, at most kNamedNotes of them.
        std::size_t named = 0;
        for (const exchange::EntryNote& note : report.notes) {
            if (named == kNamedNotes)
                break;
            text += "\n" + platform::FormatTextId(
                               note.passedOver() ? kImportNotePassedOver : kImportNoteWarning,
                               {exchange::PlaceText(note.place), exchange::NoteText(note)});
            ++named;
        }
        // The total comes from the report's own counters, because the list of notes may be
        // shorter: 3 passed over and 9 warnings with 10 notes named leave 2 more.
        const std::uint64_t all = report.passedOver + report.warnings;
        if (all > named)
            text += "\n" + platform::FormatTextId(kImportNotesMore, {all - named});
    }
    AppendSkipped(text, report, kImportSkippedCount, [](const exchange::SkippedArticle& skipped) {
        // A line number of 0 means that the format gives none, so the place in the file stands in
        // for it.
        return skipped.line != 0
                   ? platform::FormatTextId(kImportSkippedLine, {skipped.line, skipped.name})
                   : exchange::PlaceText(skipped.place) + ": " + skipped.name;
    });
    return text;
}

void ReportImportEnd(const exchange::ImportReport& report, const std::string& path,
                     std::uint32_t held) {
    ShowImportEnd(report, ImportEndMessage(report, path, held));
}

// A merge uses the report of an import, but some ends mean something else here, so the texts are
// its own. As with an import, an empty text shows no box.
std::string MergeEndMessage(const exchange::ImportReport& report, const std::string& path) {
    using exchange::ImportEnd;
    switch (report.end) {
        case ImportEnd::NoMemory:
            return {};
        // For a merge this end stands for a catalogue that was to be merged into itself, not for a
        // file that could not be opened.
        case ImportEnd::CannotOpen:
            return platform::FormatTextId(kMergeIntoItself, {platform::PathForText(path)});
        case ImportEnd::BackupFailed:
            return platform::LoadText(kMergeNotBegun);
        default:
            break;
    }
    // A merge counts entries of the other catalogue, so no line numbers appear in its texts.
    std::string text = platform::FormatTextId(
        kMergeSummary, {platform::PathForText(path), report.entriesRead, report.added});
    text += "\n\n";
    switch (report.end) {
        case ImportEnd::Stopped:
            text += platform::FormatTextId(kMergeEndedStopped, {report.entriesRead});
            break;
        case ImportEnd::Refused:
            // The entry's number and its name show which article stopped the merge.
            text += platform::FormatTextId(kMergeEndedRefused,
                                           {report.place.entry, report.refusedName});
            break;
        case ImportEnd::WriteFailed:
            text += platform::FormatTextId(kMergeEndedWriteFailed, {report.undone});
            break;
        case ImportEnd::EndOfFile:
            text += platform::LoadText(kMergeEndedComplete);
            break;
        default:  // the other catalogue could not be read whole
            text += platform::FormatTextId(kMergeEndedReadFailed, {report.entriesRead});
            break;
    }
    // Articles already there are listed as after an import, but each by its entry number.
    AppendSkipped(text, report, kMergeSkippedCount, [](const exchange::SkippedArticle& skipped) {
        return platform::FormatTextId(kMergeSkippedArticle, {skipped.place.entry, skipped.name});
    });
    return text;
}

// Goes through the same box as an import, with the same caption and the same choice of icon.
void ReportMergeEnd(const exchange::ImportReport& report, const std::string& path) {
    ShowImportEnd(report, MergeEndMessage(report, path));
}

// An extension in the path that belongs to a known format wins over the filter chosen in the
// dialog. The path may be changed, so the caller has to go on with the new one.
exchange::FormatId ChosenFormat(std::string* path, int filterIndex, bool isExport) {
    if (const exchange::FormatInfo* named = exchange::FormatOfPath(*path))
        return named->id;
    const std::vector<exchange::FormatInfo>& formats = exchange::Formats();
    // The filter index counts from 1 in the order of Formats(): 2 picks formats[1]. An index of 0
    // or past the end falls through to the tab format.
    if (filterIndex >= 1 && static_cast<std::size_t>(filterIndex) <= formats.size()) {
        const exchange::FormatInfo& chosen = formats[static_cast<std::size_t>(filterIndex) - 1];
        // An export file gets the first extension of its format, so "list" becomes "list.abc"
        // where that is "abc". The tab format leaves the path alone, and so does an import, whose
        // file already exists under the name given.
        if (isExport && chosen.id != exchange::FormatId::Tab)
            *path += "." + std::string(chosen.extensions.front());
        return chosen.id;
    }
    return exchange::FormatId::Tab;
}

}  // namespace articles
