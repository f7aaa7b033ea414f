// import, export: the tab-separated exchange files and the bibliographies
// (BibTeX, RIS, CSL-JSON, CSV); merge: another catalogue's articles;
// export-html: the pages of a published index.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "CommandLine.h"
#include "Commands.h"
#include "ToolCatalogue.h"
#include "ToolIo.h"
#include "exchange/ArticleFormat.h"
#include "exchange/Export.h"
#include "exchange/HtmlExport.h"
#include "exchange/Import.h"
#include "exchange/Merge.h"
#include "exchange/TextEncoding.h"
#include "platform/EndSignals.h"
#include "store/ImportMark.h"

namespace tool {

namespace {

// --encoding: code page 1252 (the default, as Tabrix writes its files) or
// UTF-8. Fails with a message for any other name.
std::optional<exchange::TextEncoding> EncodingOption(const Invocation& line) {
    // Without the option the result is Cp1252, just as if cp1252 had been asked for. A caller that
    // must tell the two apart asks line.has("--encoding") as well, as Import and Export both do.
    // An empty result means one thing, a bad name that has been reported, and both callers turn it
    // into kExitUsage.
    const Option* o = line.find("--encoding");
    if (!o) {
        return exchange::TextEncoding::Cp1252;
    }
    auto encoding = exchange::TextEncodingNamed(o->value);
    if (!encoding) {
        Fail("the encoding \"" + o->value + "\" is neither utf-8 nor cp1252");
    }
    return encoding;
}

// The format of FILE: --format, else the file name's extension, else the
// tab-separated format. Fails with a message for an unknown name.
std::optional<exchange::FormatId> FormatOption(const Invocation& line, const std::string& path) {
    // A given --format settles the matter and the extension is not looked at, so FILE may carry a
    // misleading one. An unknown name ends here with an empty result; it does not fall through to
    // the extension, which could read or write the file in a format nobody asked for.
    if (const Option* o = line.find("--format")) {
        const exchange::FormatInfo* format = exchange::FormatNamed(o->value);
        if (!format) {
            Fail("the format \"" + o->value +
                 "\" is none of tab, bibtex, biblatex, ris, csl-json and csv");
            return std::nullopt;
        }
        return format->id;
    }
    // An extension that names no format is no error, unlike an unknown --format: the null pointer
    // becomes Tab.
    const exchange::FormatInfo* format = exchange::FormatOfPath(path);
    return format ? format->id : exchange::FormatId::Tab;
}

// --map name=Title,location=Journal,...: which CSV column feeds each field.
std::optional<exchange::ColumnMap> MapOption(const Invocation& line) {
    // An absent --map gives an engaged optional holding no columns, so an empty optional is left
    // to mean a malformed pair that has been reported.
    exchange::ColumnMap map;
    const Option* o = line.find("--map");
    if (!o)
        return map;
    std::size_t start = 0;
    const std::string& text = o->value;
    // For "name=Title,location=Journal" the first round finds the comma at 10, takes "name=Title"
    // and sets start to 11; the second finds none and takes the rest up to size 27. The test is
    // <=, not <, so that an empty value or a trailing comma still gives one last empty pair, which
    // is refused below instead of being ignored.
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string pair = text.substr(start, end - start);
        start = end + 1;
        // The first equals sign splits the pair, so a column name may contain others: "name=a=b"
        // maps name to column "a=b". A comma ends the pair wherever it stands, so a column whose
        // name has one cannot be given here.
        const std::size_t eq = pair.find('=');
        // The missing sign must be caught before the name is looked up. A bare "name" would
        // otherwise pass as a field, and eq + 1 would wrap round to 0 and make the whole pair its
        // column.
        const auto field = eq == std::string::npos
                               ? std::nullopt
                               : exchange::ArticleFieldNamed(pair.substr(0, eq));
        if (!field) {
            Fail(
                "--map takes FIELD=COLUMN pairs separated by commas, FIELD being one of name, "
                "location, month, day, year, volume, number, page, keywords, authors and "
                "description; \"" +
                pair + "\" is not one");
            return std::nullopt;
        }
        // Pairs are appended in the order given, with no check for a field named twice or for an
        // empty column name, as in "name=".
        map.columns.emplace_back(*field, pair.substr(eq + 1));
        if (end == text.size())
            break;
    }
    return map;
}

// Every entry passed over and every warning, one line each.
void PrintNotes(const exchange::ImportReport& r) {
    for (const exchange::EntryNote& note : r.notes) {
        std::cout << Utf8(exchange::PlaceText(note.place))
                  << (note.passedOver() ? ": passed over: " : ": warning: ")
                  << Utf8(exchange::NoteText(note)) << '\n';
    }
    // The report counts every note but may keep fewer of them. With 70 entries passed over, 50
    // warnings and 100 notes kept, the last line says that 20 more were not kept. The comparison
    // comes before the subtraction because the numbers are unsigned and would wrap below zero.
    const std::uint64_t all = r.passedOver + r.warnings;
    if (all > r.notes.size())
        std::cout << all - r.notes.size() << " more notes were not kept\n";
}

// "Read 3 lines, added 2 articles, skipped 1; ended: end of file." and the
// skipped articles, one line each.
void PrintImportSummary(const exchange::ImportReport& r, const exchange::ImportOptions& options) {
    // The report itself says whether its source is counted in entries or in lines. Passed-over
    // entries and warnings are part of the sentence for entries alone; the notes printed after it
    // do not depend on this.
    if (r.countsEntries) {
        std::cout << "Read " << r.entriesRead << (r.entriesRead == 1 ? " entry" : " entries")
                  << ", added " << r.added << (r.added == 1 ? " article" : " articles")
                  << ", passed over " << r.passedOver;
    } else {
        std::cout << "Read " << r.linesRead << (r.linesRead == 1 ? " line" : " lines") << ", added "
                  << r.added << (r.added == 1 ? " article" : " articles");
    }
    // Shown whenever the option was given, even for a count of 0, so that the user sees it was in
    // force.
    if (options.skipDuplicates) {
        std::cout << ", skipped " << r.skipped << " already in the catalogue";
    }
    if (r.countsEntries)
        std::cout << ", " << r.warnings << (r.warnings == 1 ? " warning" : " warnings");
    std::cout << "; ended: " << exchange::ImportEndText(r.end) << ".\n";
    PrintNotes(r);
    // A line number of 0 marks an article whose position is held in place instead, so the two
    // forms of position share one list.
    for (const exchange::SkippedArticle& a : r.skippedArticles) {
        if (a.line != 0)
            std::cout << "skipped line " << a.line << ": " << Utf8(a.name) << '\n';
        else
            std::cout << "skipped " << Utf8(exchange::PlaceText(a.place)) << ": " << Utf8(a.name)
                      << '\n';
    }
    // As with the notes, the list of skipped articles may be shorter than their count; the
    // remainder is given as a number.
    if (r.skipped > r.skippedArticles.size()) {
        std::cout << "skipped " << r.skipped - r.skippedArticles.size() << " more\n";
    }
}

// The progress call of a merge or an HTML export: SIGTERM, SIGINT or
// SIGHUP ends it after the article it is on, as Stop does; a second one
// ends the tool at once.
std::function<void(std::uint64_t)> StopOnEndSignal(exchange::ExchangeControl& control) {
    // The handlers are installed as soon as the call is made, before the work starts, so a signal
    // arriving in between is already recorded for the first progress call.
    platform::InstallEndSignals();
    // The call holds a reference to the control that it is then stored in, so that object has to
    // stay where it is until the work ends: a copy would still set the stop flag of the original.
    // It ignores the running count and merely sets the flag; the loop that reads the flag does the
    // ending.
    return [&control](std::uint64_t) {
        if (platform::EndSignal() != 0)
            control.stop = true;
    };
}

// The other catalogue of a merge takes the slot after the first.
constexpr int kOtherSlot = kSlot + 1;

}  // namespace

// Works from the cheapest refusal to the dearest: the options first, then the input file, and the
// catalogue last. A mistyped option or an unreadable file is thus reported before the catalogue
// has been opened for changing. Once it is open, every path goes through Finish before it returns.
int Import(const Invocation& line) {
    exchange::ImportOptions options;
    options.skipDuplicates = line.has("--skip-duplicates");
    const auto encoding = EncodingOption(line);
    if (!encoding) {
        return kExitUsage;
    }
    // Not given, the import itself chooses: UTF-8 for a file that starts
    // with a byte-order mark, else code page 1252.
    if (line.has("--encoding"))
        options.encoding = *encoding;
    // Stays 0 when no interval was asked for. The option itself takes 1 to 1073741824, so a typed
    // 0 is refused and cannot be mistaken for its absence, and the upper end fits the 32-bit
    // field.
    std::uint32_t commitEvery = 0;
    if (const Option* o = line.find("--commit-every")) {
        const auto n = WholeNumber(o->value, 1, 1 << 30);
        if (!n) {
            Fail("--commit-every takes a number of articles");
            return kExitUsage;
        }
        commitEvery = static_cast<std::uint32_t>(*n);
    }
    const std::string& text = line.operands()[1];
    AddMessagePath(text);
    // Format and map are both read before either is tested, so one run reports the faults of both.
    // A malformed --map is therefore refused even for the tab format, which makes no use of it.
    const std::optional<exchange::FormatId> format = FormatOption(line, text);
    const std::optional<exchange::ColumnMap> map = MapOption(line);
    if (!format || !map) {
        return kExitUsage;
    }
    // Standard input ("-") is read in the tab format only: the others are
    // read whole from a file.
    const bool tab = *format == exchange::FormatId::Tab;
    // Shared by both ways of opening. The error is either an errno value or the input's own
    // kNotRegularFile, which has to be caught here because strerror has no text for it. Just the
    // tab format is offered "-" as a way out.
    auto cannotOpen = [&text, tab](int error) {
        if (error == exchange::ExchangeInput::kNotRegularFile || error == EISDIR) {
            Fail(text + " is not a regular file (a folder, a pipe or a device); give " +
                 (tab ? "an exchange file, or - to read standard input" : "a file"));
        } else {
            Fail("cannot open " + text + ": " + std::strerror(error));
        }
    };
    // Exactly one of the two is set by the time the catalogue is opened: in for the tab format,
    // reader for the others. The import below chooses its overload by testing reader.
    std::unique_ptr<exchange::ExchangeInput> in;
    std::unique_ptr<exchange::ArticleReader> reader;
    if (tab) {
        // "-" is standard input; any other name must be a regular file, as a
        // catalogue must (a pipe would wait for a writer that may never come).
        in = text == "-" ? std::make_unique<exchange::ExchangeInput>(STDIN_FILENO, false)
                         : exchange::ExchangeInput::Open(text);
        if (!in) {
            cannotOpen(errno);
            return kExitFailed;
        }
    } else {
        exchange::ReadOptions read;
        read.encoding = options.encoding;
        read.authorsInDescription = line.has("--authors-in-description");
        if (line.has("--map"))
            read.columns = *map;
        // A failure comes in two kinds: a nonzero error is a system error from opening the file,
        // while 0 means that the file was opened but its contents were not acceptable, with the
        // reason in message. The hint about --map is added when columns were missing.
        exchange::OpenFailure failure;
        reader = exchange::OpenReader(*format, text, read, &failure);
        if (!reader) {
            if (failure.error != 0)
                cannotOpen(failure.error);
            else
                Fail("cannot read " + text + ": " + Utf8(failure.message) +
                     (failure.missingColumns
                          ? ". Name the columns with --map name=COLUMN,location=COLUMN,..."
                          : ""));
            return kExitFailed;
        }
    }
    std::unique_ptr<store::Catalogue> cat = OpenToChange(line.operands()[0]);
    if (!cat) {
        return kExitFailed;
    }
    exchange::ExchangeControl control;
    control.commitEvery = commitEvery;
    // SIGTERM, SIGINT or SIGHUP ends the import after the line it is on, as
    // Stop does; a second one ends the tool at once.
    platform::InstallEndSignals();
    control.progress = [&control](std::uint64_t) {
        if (platform::EndSignal() != 0)
            control.stop = true;
    };
    // Each line is flushed at once, because output to a pipe or file is buffered and a program
    // following the import would otherwise learn of the commits long after they happened.
    if (line.has("--report-commits")) {
        control.committed = [](std::uint32_t committed) {
            std::cout << "Committed " << committed << " articles.\n" << std::flush;
        };
    }
    // The mark beside the catalogue names the file while the import runs.
    std::optional<store::ImportMark> mark;
    mark.emplace(cat->path(), text);
    const exchange::ImportReport r = reader
                                         ? exchange::ImportArticles(*cat, *reader, control, options)
                                         : exchange::ImportArticles(*cat, *in, control, options);
    // Ended here and not at the end of the function, so that the mark covers the import alone and
    // is gone before the catalogue is closed.
    mark.reset();
    // The signal counts only if it is what stopped the import. One that arrives after the last
    // line was read leaves the end at EndOfFile, and the finished import is not reported as
    // interrupted.
    const int interrupted = r.end == exchange::ImportEnd::Stopped ? platform::EndSignal() : 0;
    // Read before Finish, while the catalogue is still open. The message below raises a negative
    // count to 0.
    const std::int32_t held = cat->recordCount(store::RecordKind::Article).value;
    Outcome outcome;
    // Noted before Finish, so that the exit status it returns reflects a failed import as well as
    // a failed closing.
    outcome.note(r.status);
    const int closed = Finish(*cat, outcome);
    PrintImportSummary(r, options);
    // Tested ahead of the signal and of the switch, since a full catalogue can show up under more
    // than one kind of end and its advice is more useful than theirs.
    if (r.status.is(store::Fault::Full)) {
        // However it ended (an article refused, a group not written).
        Fail(line.operands()[0] + " is full: it holds " + std::to_string(std::max(0, held)) +
             " articles, and its file has reached the largest size a catalogue can have "
             "(3.875 GiB). The " +
             std::to_string(r.added) +
             " articles of this file added before it filled stay in it. Put the rest of the "
             "file, the articles after those added, into a second catalogue (tabrix-tool "
             "create NEW.DAT).");
        return kExitFailed;
    }
    if (interrupted != 0) {
        Fail(std::string("the import was interrupted by ") + platform::EndSignalName(interrupted) +
             " after " +
             (r.countsEntries ? Utf8(exchange::PlaceText(r.place))
                              : "line " + std::to_string(r.line)) +
             "; the " + std::to_string(r.added) +
             " articles added before are committed and the catalogue was closed properly. Give "
             "--skip-duplicates to import the rest of the file.");
        // A failure in closing outranks the signal. Otherwise the status tells the signal by its
        // number: SIGINT, which is 2, gives kExitSignalled + 2.
        return closed == kExitOk ? kExitSignalled + interrupted : closed;
    }
    // Adds its message and goes on: the switch below still explains the end and settles the exit
    // status.
    if (r.undone > 0) {
        Fail(std::to_string(r.undone) +
             " articles read after the last commit were not kept, because writing the "
             "catalogue failed (see above); the catalogue holds the " +
             std::to_string(r.added) + " before them. Free some space and import the rest.");
    }
    const std::string where =
        (r.countsEntries ? Utf8(exchange::PlaceText(r.place)) : "line " + std::to_string(r.line)) +
        " of " + text;
    switch (r.end) {
        case exchange::ImportEnd::EndOfFile:
            return closed;
        // Reached when the import was stopped with no end signal recorded, since the signalled
        // case has returned above.
        case exchange::ImportEnd::Stopped:
            Fail("the import was stopped; the " + std::to_string(r.added) +
                 " articles added before are kept");
            return kExitFailed;
        case exchange::ImportEnd::BadLine:
            Fail(where + ": " + exchange::LineFaultText(r.badLine) +
                 ". The import ended there; the articles before it stay in the catalogue. "
                 "Correct the line and import the rest of the file.");
            return kExitFailed;
        // One end with two causes: a duplicate met without --skip-duplicates, for which the option
        // is suggested, or an article that could not be added, whose reason has been printed
        // already.
        case exchange::ImportEnd::Refused:
            Fail(where +
                 (r.refusedDuplicate ? ": the article is in the catalogue already"
                                     : " was not added (see the message above)") +
                 ". The import ended there; the articles before it stay in the catalogue." +
                 (r.refusedDuplicate ? " Give --skip-duplicates to pass over such articles." : ""));
            return kExitFailed;
        case exchange::ImportEnd::ReadFailed:
            Fail("reading " + text + " failed at line " + std::to_string(r.line) + ": " +
                 std::strerror(r.error));
            return kExitFailed;
        case exchange::ImportEnd::FileShrank:
            Fail("warning: " + text +
                 " became shorter while it was read (another program "
                 "changed it); the import ended at line " +
                 std::to_string(r.line) + ", which was not added");
            return kExitFailed;
        default:
            return kExitFailed;
    }
}

int Export(const Invocation& line) {
    const auto encoding = EncodingOption(line);
    if (!encoding) {
        return kExitUsage;
    }
    const std::string& catalogue = line.operands()[0];
    const std::string& text = line.operands()[1];
    AddMessagePath(text);
    const std::optional<exchange::FormatId> format = FormatOption(line, text);
    if (!format) {
        return kExitUsage;
    }
    // Asks whether the option was given, not just what EncodingOption returned: its default is
    // Cp1252, so testing the value alone would refuse every BibTeX or RIS export made without
    // --encoding.
    if (*format != exchange::FormatId::Tab && line.has("--encoding") &&
        *encoding != exchange::TextEncoding::Utf8) {
        Fail("the " + std::string(exchange::FormatOf(*format).title) +
             " format is written in UTF-8");
        return kExitUsage;
    }
    // Stands apart from the test for an existing file because --replace must not override it: the
    // export would otherwise be written over the catalogue it is reading.
    if (SameFile(catalogue, text)) {
        Fail("the export file is the catalogue itself; name another file");
        return kExitUsage;
    }
    if (Exists(text) && !line.has("--replace")) {
        Fail(text + " exists already; give --replace to replace it");
        return kExitFailed;
    }
    std::unique_ptr<store::Catalogue> cat = Open(catalogue);
    if (!cat) {
        return kExitFailed;
    }
    exchange::ExportSource source;
    // A borrowed pointer: cat keeps ownership and must outlive the export.
    source.catalogue = cat.get();
    exchange::ExchangeControl control;
    const std::unique_ptr<exchange::ArticleWriter> writer =
        exchange::MakeWriter(*format, *encoding);
    const exchange::ExportReport r = exchange::ExportArticles(source, text, control, *writer);
    Outcome outcome;
    outcome.note(r.status);
    // Closes the catalogue before the result is looked at, so the failure returns below leave
    // nothing open.
    const int closed = Finish(*cat, outcome);
    if (r.end == exchange::ExportEnd::CannotCreate || r.end == exchange::ExportEnd::WriteFailed) {
        Fail("cannot write " + text + ": " + std::strerror(r.error));
        return kExitFailed;
    }
    std::cout << "Wrote " << r.written << " of " << r.total
              << " articles; ended: " << exchange::ExportEndText(r.end) << ".\n";
    return r.end == exchange::ExportEnd::Completed ? closed : kExitFailed;
}

int Merge(const Invocation& line) {
    const std::string& path = line.operands()[0];
    const std::string& otherPath = line.operands()[1];
    // The other catalogue is looked for first, so a mistyped name is found before the first one is
    // opened for changing.
    if (NoSuchCatalogue(otherPath))
        return kExitFailed;
    if (SameFile(path, otherPath)) {
        Fail("a catalogue cannot be merged into itself; name another catalogue");
        return kExitUsage;
    }
    std::unique_ptr<store::Catalogue> cat = OpenToChange(path);
    if (!cat)
        return kExitFailed;
    AddMessagePath(otherPath);
    // Only read: nothing is written to it, not even the flag that says it
    // is open.
    std::unique_ptr<store::Catalogue> other =
        std::move(store::Catalogue::Open(kOtherSlot, otherPath, store::Access::ReadOnly).value);
    // The first catalogue is already open for changing at this point and has to be closed properly
    // before leaving. The exit status is a failure however that closing goes.
    if (!other) {
        Outcome closing;
        Finish(*cat, closing);
        return kExitFailed;
    }
    exchange::ExchangeControl control;
    control.progress = StopOnEndSignal(control);
    const exchange::ImportReport r = exchange::MergeArticles(*cat, *other, control);
    Outcome outcome;
    outcome.note(r.status);
    // Closed by hand, not left to the destructor, so that a failure in closing it reaches the exit
    // status too.
    outcome.note(other->close());
    const int closed = Finish(*cat, outcome);
    std::cout << "Read " << r.entriesRead << (r.entriesRead == 1 ? " article" : " articles")
              << " of " << otherPath << ", added " << r.added << ", skipped " << r.skipped
              << " already in the catalogue; ended: " << exchange::ImportEndText(r.end) << ".\n";
    // The number is the article's position in the other catalogue, since a merge has no lines to
    // refer to.
    for (const exchange::SkippedArticle& a : r.skippedArticles)
        std::cout << "skipped article " << a.place.entry << ": " << Utf8(a.name) << '\n';
    if (r.skipped > r.skippedArticles.size())
        std::cout << "skipped " << r.skipped - r.skippedArticles.size() << " more\n";
    if (r.undone > 0) {
        Fail(std::to_string(r.undone) +
             " articles read after the last commit were not kept, because writing the "
             "catalogue failed (see above); the catalogue holds the " +
             std::to_string(r.added) + " before them. Free some space and merge again.");
    }
    // Begins with its own semicolon because the cases below append it to an unfinished sentence,
    // as in "the merge was stopped; the 12 articles added are kept".
    const std::string kept = "; the " + std::to_string(r.added) + " articles added are kept";
    switch (r.end) {
        case exchange::ImportEnd::EndOfFile:
            return closed;
        case exchange::ImportEnd::Stopped: {
            const int signal = platform::EndSignal();
            Fail("the merge was stopped" +
                 (signal != 0 ? std::string(" by ") + platform::EndSignalName(signal) : "") + kept +
                 ". Merge again to add the rest (the articles already there are skipped).");
            // The signal's status is given only if the catalogue also closed well; a stop without
            // a signal, or a failed closing, gives kExitFailed.
            return signal != 0 && closed == kExitOk ? kExitSignalled + signal : kExitFailed;
        }
        case exchange::ImportEnd::ReadFailed:
            Fail(otherPath +
                 " could not be read whole (see above), or it holds fewer articles than it "
                 "counts" +
                 kept + ". Check it with tabrix-tool check.");
            return kExitFailed;
        case exchange::ImportEnd::Refused:
            Fail("article " + std::to_string(r.place.entry) + " of " + otherPath +
                 " was not added (see the message above)" + kept + ".");
            return kExitFailed;
        default:
            return kExitFailed;
    }
}

int ExportHtmlPages(const Invocation& line) {
    const std::string& path = line.operands()[0];
    const std::string& folder = line.operands()[1];
    int error = 0;
    // The folder is judged before the catalogue is opened. A missing folder is as welcome as an
    // empty one, and one with files in it needs --replace; error is used for the unreadable case.
    switch (exchange::InspectHtmlFolder(folder, &error)) {
        case exchange::HtmlFolder::NotAFolder:
            Fail(folder + " is not a folder; name a folder, or a new one, for the pages");
            return kExitFailed;
        case exchange::HtmlFolder::Unreadable:
            Fail("cannot look into " + folder + ": " + std::strerror(error));
            return kExitFailed;
        case exchange::HtmlFolder::NotEmpty:
            if (!line.has("--replace")) {
                Fail(folder +
                     " is not empty; give --replace to write the pages into it (index.html, "
                     "keywords.html, style.css and the pages of an earlier export there are "
                     "replaced, other files are left alone)");
                return kExitFailed;
            }
            break;
        case exchange::HtmlFolder::Missing:
        case exchange::HtmlFolder::Empty:
            break;
    }
    std::unique_ptr<store::Catalogue> cat = Open(path);
    if (!cat)
        return kExitFailed;
    exchange::HtmlSource source;
    source.catalogue = cat.get();
    source.title = exchange::HtmlTitleFor(path);
    exchange::ExchangeControl control;
    control.progress = StopOnEndSignal(control);
    const exchange::HtmlReport r = exchange::ExportHtml(source, folder, control);
    Outcome outcome;
    outcome.note(r.status);
    const int closed = Finish(*cat, outcome);
    // An empty file name means that the trouble is not tied to one page, so the folder is named
    // instead: "out" as against "out/index.html".
    if (r.end == exchange::HtmlEnd::CannotCreate || r.end == exchange::HtmlEnd::WriteFailed) {
        Fail("cannot write " + (r.file.empty() ? folder : folder + "/" + r.file) + ": " +
             std::strerror(r.error));
        return kExitFailed;
    }
    // Leaves before the summary, so no page counts are printed for this end.
    if (r.end == exchange::HtmlEnd::NoMemory)
        return kExitFailed;
    std::cout << "Wrote " << r.pages << " pages for " << r.counts.articles << " articles ("
              << r.keywordPages << " keywords, " << r.magazinePages << " magazines in "
              << r.counts.issues << " issues) to " << folder
              << "; ended: " << exchange::HtmlEndText(r.end) << ".\n";
    switch (r.end) {
        case exchange::HtmlEnd::Completed:
            std::cout << "Open " << folder << "/" << exchange::kHtmlIndexPage
                      << " in a web browser.\n";
            return closed;
        // Unlike a stopped import, the pages cannot be completed by adding the rest, so the
        // message warns that the folder is incomplete. The exit status follows the same rule as in
        // Merge.
        case exchange::HtmlEnd::Stopped: {
            const int signal = platform::EndSignal();
            Fail("the export was stopped" +
                 (signal != 0 ? std::string(" by ") + platform::EndSignalName(signal) : "") +
                 "; the pages in " + folder + " hold only part of the articles");
            return signal != 0 && closed == kExitOk ? kExitSignalled + signal : kExitFailed;
        }
        default:
            return kExitFailed;
    }
}

}  // namespace tool
