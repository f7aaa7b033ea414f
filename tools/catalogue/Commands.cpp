/*
 * Carries out one command line of tabrix-tool against a catalogue file and turns the result into
 * an exit status. RunTool picks a function by the first argument, sets up the message box service,
 * the regional settings and the file handler, and passes on the remaining arguments. A typical
 * command reads them with Parse and Operands, checks its values, opens the catalogue with Open or
 * OpenToChange, notes the statuses of the store in an Outcome and ends with Finish, which closes
 * the catalogue and gives the exit status. Checking the command line comes before opening, so a
 * mistake in it leaves the catalogue untouched.
 */
#include "Commands.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Help.h"
#include "Tidy.h"
#include "ToolIo.h"
#include "display/Format.h"
#include "display/Regional.h"
#include "display/Year.h"
#include "exchange/Export.h"
#include "exchange/Import.h"
#include "exchange/TextEncoding.h"
#include "platform/Cp1252.h"
#include "platform/TextFormat.h"
#include "recordlists/RecordList.h"
#include "resources/StringIds.h"
#include "store/ArticleCursor.h"
#include "store/Catalogue.h"
#include "store/FileHandler.h"
#include "store/Records.h"
#include "store/Repair.h"
#include "store/Search.h"
#include "store/Space.h"
#include "store/Status.h"

namespace tool {

namespace {

using store::RecPos;
using store::TextOf;

// The one catalogue a command works on takes the first slot.
constexpr int kSlot = 0;

// ---------------------------------------------------------------------------
// Command lines.

struct Option {
    std::string name;   // "--month"
    std::string value;  // "" for a flag
};

// The arguments of one command, sorted by Parse. The commands here take their catalogue file as
// operands[0].
struct CommandLine {
    std::vector<std::string> operands;
    std::vector<Option> options;  // in the order given

    // The pointer leads into `options`, so it holds only as long as this object lives and its
    // options do not change. Search walks the options itself, because there repeated ones and
    // their order matter.
    const Option* find(const std::string& name) const {
        const Option* found = nullptr;
        for (const auto& o : options) {
            if (o.name == name) {
                found = &o;  // the last one given counts
            }
        }
        return found;
    }
    bool has(const std::string& name) const { return find(name) != nullptr; }
};

// Splits the arguments of a command. `valued` lists the options that take a
// value, `flags` those that do not; anything else starting with "--" is an
// error. "--" ends the options.
std::optional<CommandLine> Parse(const std::vector<std::string>& args,
                                 const std::vector<std::string>& valued,
                                 const std::vector<std::string>& flags) {
    CommandLine cl;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Arguments shorter than three characters are never options here, so "-" and "-x" become
        // operands. "--" also comes this way and is picked out below. After it, a name such as
        // "--draft" can be given as an operand.
        if (optionsEnded || a.size() < 3 || a.compare(0, 2, "--") != 0) {
            if (a == "--") {
                optionsEnded = true;
                continue;
            }
            cl.operands.push_back(a);
            continue;
        }
        auto is = [&a](const std::vector<std::string>& names) {
            for (const auto& n : names) {
                if (n == a) {
                    return true;
                }
            }
            return false;
        };
        if (is(flags)) {
            cl.options.push_back({a, ""});
        } else if (is(valued)) {
            // The next argument is taken as it stands, even when it starts with "--", so a value
            // may look like an option. The ++i below keeps the loop from reading it a second time.
            if (i + 1 >= args.size()) {
                Fail("the option " + a + " needs a value");
                return std::nullopt;
            }
            cl.options.push_back({a, args[++i]});
        } else {
            Fail("unknown option " + a);
            return std::nullopt;
        }
    }
    return cl;
}

// Prints the usage line when the number of operands is wrong. Callers test the result of Parse
// first with `!cl ||`, which keeps an empty optional from being used and prevents a second
// message, since Parse has already reported its own failure.
bool Operands(const CommandLine& cl, std::size_t n, const char* usage) {
    if (cl.operands.size() != n) {
        Fail(std::string("usage: tabrix-tool ") + usage);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// The open catalogue.

// What the store said while a command ran: the command has done what was
// asked only when every call succeeded. The store has shown its boxes; the
// exit status follows from the statuses, not from what was shown.
class Outcome {
  public:
    // The overloads below hand back the value they were given, so a call to the store can be noted
    // and used in one expression. The value is returned on failure too; a caller that must not use
    // it then has to look at the status itself.
    void note(const store::Status& status) { first_.keepFirst(status); }
    template <typename T>
    T note(const store::Result<T>& result) {
        note(result.status);
        return result.value;
    }
    store::RecPos note(const store::Found& found) {
        note(found.status);
        return found.position;
    }
    bool ok() const { return first_.ok(); }
    int exit() const { return ok() ? kExitOk : kExitFailed; }

  private:
    store::Status first_;
};

// Opens an existing catalogue for reading: nothing is written to it (not
// even the flag that says it is open), so it works on files, folders and
// disks that cannot be written. Null after the store's message.
std::unique_ptr<store::Catalogue> Open(const std::string& path) {
    AddMessagePath(path);
    return std::move(store::Catalogue::Open(kSlot, path, store::Access::ReadOnly).value);
}

// Opens an existing catalogue to change it; a missing one is not created
// (the store's question is answered Cancel). Null after the store's
// message, and when it could only be opened for reading (then closed again,
// with a message saying why).
std::unique_ptr<store::Catalogue> OpenToChange(const std::string& path) {
    AddMessagePath(path);
    std::unique_ptr<store::Catalogue> cat =
        std::move(store::Catalogue::Open(kSlot, path, store::Access::Update).value);
    // The open can succeed for reading alone although changing was asked for. The catalogue is
    // closed here and null returned, so a caller with a non-null pointer can rely on being able to
    // write.
    if (cat && cat->readOnly()) {
        cat->close();
        Fail(path + " can be read but not changed (see above); nothing was changed");
        return nullptr;
    }
    return cat;
}

// Closes the catalogue (a failure to close is a failure of the command) and
// gives the exit status.
int Finish(store::Catalogue& catalogue, Outcome& outcome) {
    // Closing comes before the exit status is worked out, because the close can itself fail and
    // must count. A command that returned outcome.exit() without it would miss that failure.
    outcome.note(catalogue.close());
    return outcome.exit();
}

// Links are followed, so a link to a missing file counts as missing. Every failure of stat gives
// false, also one caused by a folder that may not be searched.
bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// ---------------------------------------------------------------------------
// Rows as the windows show them, tab-separated.

std::string Page(std::int16_t page) {
    // FormatCount takes an unsigned number, so the sign is written separately: -5 becomes "-" and
    // "5", where a direct cast would give 4294967291. The negation is done in int, so even -32768
    // has a positive counterpart.
    return page < 0 ? "-" + display::FormatCount(static_cast<std::uint32_t>(-page))
                    : display::FormatCount(static_cast<std::uint32_t>(page));
}

// name, location, month, day and year, volume, page, keywords, description.
std::string ArticleRow(const store::ArticleRecord& r) {
    // Empty slots are passed over, so a gap between keywords leaves no doubled separator: with ","
    // as the list separator, the slots "Rail", "" and "Steam" give "Rail, Steam".
    std::string keywords;
    for (const auto& slot : r.keywords) {
        if (slot[0] == '\0') {
            continue;
        }
        if (!keywords.empty()) {
            keywords += display::Regional().list + " ";
        }
        keywords += TextOf(slot);
    }
    // The row is joined from unconverted pieces and converted once at the end. A piece that went
    // through Utf8 before would be converted twice.
    std::string row;
    row += TextOf(r.name);
    row += '\t';
    row += TextOf(r.location);
    row += '\t' + display::MonthName(r.month);
    row += '\t' + display::FormatDayYear(r.day, r.year);
    row += '\t' + display::FormatVolume(r.volumeMajor, r.volumeMinor);
    row += '\t' + Page(r.page);
    row += '\t' + keywords;
    row += '\t';
    row += TextOf(r.description);
    return Utf8(row);
}

// The name comes first and the usage count last, and the whole row is converted at once as in
// ArticleRow.
std::string KeywordRow(const store::KeywordRecord& k) {
    return Utf8(std::string(TextOf(k.name)) + '\t' +
                display::FormatCount(static_cast<std::uint32_t>(k.count)));
}

// Uses the same columns for the issue as ArticleRow, without a page, and ends with the count of
// the location.
std::string LocationRow(const store::LocationRecord& l) {
    std::string row(TextOf(l.name));
    row += '\t' + display::MonthName(l.month);
    row += '\t' + display::FormatDayYear(l.day, l.year);
    row += '\t' + display::FormatVolume(l.volumeMajor, l.volumeMinor);
    row += '\t' + display::FormatCount(static_cast<std::uint32_t>(l.count));
    return Utf8(row);
}

// ---------------------------------------------------------------------------
// Issue values given on the command line.

// A month code: a number, a month or season name, "none"; with `allowAny`
// also "any" (255).
std::optional<std::uint8_t> MonthArgument(const std::string& text, bool allowAny, int high) {
    // A number is tried before any name, and `high` bounds it. A search passes
    // display::MonthWinter, so there 255 is refused as a number and can only be asked for as
    // "any"; naming an article, 255 is accepted as a plain byte.
    if (auto v = WholeNumber(text, 0, high)) {
        return static_cast<std::uint8_t>(*v);
    }
    const std::string upper = platform::AnsiUpper(text);
    if (allowAny && upper == "ANY") {
        return store::kAnyValue;
    }
    if (upper == "NONE") {
        return 0;
    }
    // Both sides are put in upper case, so the case of a name does not matter. The loop starts at
    // 1 because code 0 has been dealt with as "none". The names are those display::MonthName
    // gives, the same ones the rows show.
    for (int code = 1; code <= display::MonthWinter; ++code) {
        if (platform::AnsiUpper(display::MonthName(code)) == upper) {
            return static_cast<std::uint8_t>(code);
        }
    }
    Fail("the month \"" + text + "\" is not a month code (0 to " + std::to_string(high) +
         "), a month or season name" + (allowAny ? ", none or any" : " or none"));
    return std::nullopt;
}

// The issue as catalogue bytes. A part that is not given on the command line stays 0.
struct Issue {
    std::uint8_t month = 0, day = 0, year = 0, volumeMajor = 0, volumeMinor = 0;
};

// The issue options. In a search "*" stands for any value and the limits
// are those of the search dialog; for naming an article any byte value is
// accepted (imports may have stored one). A year is read as the editor
// reads it (display::ByteOfYear); naming an article, also 2155, the year
// of byte 255 that older imports stored for -1.
std::optional<Issue> IssueOptions(const CommandLine& cl, bool search) {
    Issue issue;
    if (const Option* o = cl.find("--month")) {
        auto m = MonthArgument(o->value, search, search ? display::MonthWinter : 255);
        if (!m) {
            return std::nullopt;
        }
        issue.month = *m;
    }
    // One row per numeric option: where its value goes, the upper limit in a search and the
    // message for a value outside it. The year has no limit or message here, since its branch in
    // the loop ends before they are used.
    struct Field {
        const char* option;
        std::uint8_t* value;
        int high;
        const char* message;
    };
    const Field fields[] = {
        {"--day", &issue.day, 31, "Day must be between 0 and 31"},
        {"--year", &issue.year, 0, nullptr},  // the year rule, below
        {"--major", &issue.volumeMajor, 255, "Volume Major must be between 0 and 255"},
        {"--minor", &issue.volumeMinor, 255, "Volume Minor must be between 0 and 255"},
    };
    for (const Field& f : fields) {
        // An empty value counts as not given and leaves the part at 0, so a script may pass --day
        // "" for an unknown day.
        const Option* o = cl.find(f.option);
        if (!o || o->value.empty()) {
            continue;
        }
        if (search && o->value == "*") {
            *f.value = store::kAnyValue;
            continue;
        }
        // The range is wider than a byte on purpose. A year such as 1987 has to get through, and a
        // day of 300 should reach the check below, where the message names the field and its
        // limits.
        auto v = WholeNumber(o->value, -32768, 32767);
        // The year has its own rule, as it is given in full and stored as one byte. Outside a
        // search, kYearBase + 255 is turned into byte 255 here, before ByteOfYear is asked. Text
        // that is no number leaves `byte` empty and gets the same message as a year out of range.
        if (f.value == &issue.year) {
            std::optional<std::uint8_t> byte;
            if (v)
                byte = !search && *v == display::kYearBase + 255 ? std::optional<std::uint8_t>(255)
                                                                 : display::ByteOfYear(*v);
            if (!byte) {
                // The editor's and the search dialog's own messages.
                Fail(Utf8(platform::LoadText(search ? resources::kSearchYearRange
                                                    : resources::kYearRange)));
                return std::nullopt;
            }
            issue.year = *byte;
            continue;
        }
        // With --day 40, a search stops with "Day must be between 0 and 31 or '*'", while delete
        // accepts it, so that an article stored with such a day can still be named. Because of
        // this check the cast to a byte below loses nothing.
        const int high = search ? f.high : 255;
        if (!v || *v < 0 || *v > high) {
            if (search) {
                Fail(std::string(f.message) + " or '*'");
            } else {
                Fail(std::string(f.option) + " must be between 0 and 255");
            }
            return std::nullopt;
        }
        *f.value = static_cast<std::uint8_t>(*v);
    }
    return issue;
}

// ---------------------------------------------------------------------------
// Commands. Each gets the arguments after its name.

using Command = std::function<int(const std::vector<std::string>&)>;

// Makes an empty catalogue and closes it again at once. An existing file is replaced only with
// --replace; the test comes before Catalogue::Create, so a refusal leaves the file as it was.
int Create(const std::vector<std::string>& args) {
    auto cl = Parse(args, {}, {"--replace"});
    if (!cl || !Operands(*cl, 1, "create FILE [--replace]")) {
        return kExitUsage;
    }
    const std::string& path = cl->operands[0];
    if (Exists(path) && !cl->has("--replace")) {
        Fail(path + " exists already; give --replace to replace it with an empty catalogue");
        return kExitFailed;
    }
    AddMessagePath(path);
    store::Catalogue::Opened created = store::Catalogue::Create(kSlot, path);
    if (!created.value) {
        return kExitFailed;
    }
    // Nothing has been noted yet, so the exit status depends on the close alone.
    Outcome outcome;
    return Finish(*created.value, outcome);
}

// The factor 100.0 makes the division one of floating-point numbers: 1 of 8 gives "12.5 %". A
// whole of 0, as for a kind of node that does not occur, gives "0.0 %" and no division by zero.
std::string Percent(std::uint64_t part, std::uint64_t whole) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f %%", whole ? 100.0 * part / whole : 0.0);
    return b;
}

std::string Bytes(std::uint64_t n) {
    return display::FormatCount(static_cast<std::uint32_t>(n)) + " bytes";
}

// Where the bytes of the file go: one row per kind of space, tab-separated.
int PrintSpace(const std::string& path) {
    // Works from the path and not from an open catalogue, so Info calls it after closing its own.
    // A failure is reported here, with the error number from the report's status.
    const store::Result<store::SpaceReport> report = store::SpaceOfCatalogueFile(path);
    if (!report.status.ok()) {
        Fail("cannot walk the records of " + path + ": error " +
             std::to_string(report.status.error) + "; tabrix-tool check tells more");
        return kExitFailed;
    }
    const store::SpaceReport& s = report.value;
    // The third column is optional. Its TAB is written only when there is text for it, so short
    // rows have no empty column at the end.
    auto row = [&](const std::string& what, std::uint64_t bytes, const std::string& more) {
        std::cout << what << '\t' << Bytes(bytes) << '\t' << Percent(bytes, s.fileBytes)
                  << (more.empty() ? "" : "\t") << more << '\n';
    };
    // Describes one level of an index. The share filled is the bytes in use against the capacity
    // of those nodes, not against the size of the file, which is what the percentage in the second
    // column measures.
    auto nodes = [](const char* what, const store::SpaceNodes& n) {
        return std::string(what) + " " + display::FormatCount(static_cast<std::uint32_t>(n.nodes)) +
               " (" + display::FormatCount(static_cast<std::uint32_t>(n.entries)) +
               " entries, filled " + Percent(n.bytesInUse, n.capacity) + ")";
    };
    std::cout << "Space of " << path << ": " << Bytes(s.fileBytes) << '\n';
    row("header area", s.headerBytes, "");
    // An index is described by its leaves and inner nodes, any other member by its records and the
    // share of its bytes that is data.
    for (const store::SpacePart& p : s.members) {
        if (p.index) {
            row(p.name, p.bytes, nodes("leaves", p.leaves) + ", " + nodes("inner nodes", p.inner));
        } else {
            row(p.name, p.bytes,
                display::FormatCount(static_cast<std::uint32_t>(p.records)) + " records, " +
                    Percent(p.dataBytes, p.bytes) + " of it data");
        }
    }
    row("member records", s.hostRecords.bytes, "");
    row("resources", s.resources.bytes, "");
    row("free space of the file", s.hostFree.bytes,
        display::FormatCount(static_cast<std::uint32_t>(s.hostFree.count)) +
            " records (mostly the gaps before index nodes)");
    row("free space of members", s.memberFree.bytes,
        display::FormatCount(static_cast<std::uint32_t>(s.memberFree.count)) + " records");
    row("free-space index", s.freeIndexNodes.bytes,
        display::FormatCount(static_cast<std::uint32_t>(s.freeIndexNodes.count)) + " nodes");
    row("unused tail", s.tailBytes, "");
    return kExitOk;
}

int Info(const std::vector<std::string>& args) {
    auto cl = Parse(args, {}, {"--space"});
    if (!cl || !Operands(*cl, 1, "info FILE [--space]")) {
        return kExitUsage;
    }
    std::unique_ptr<store::Catalogue> cat = Open(cl->operands[0]);
    if (!cat) {
        return kExitFailed;
    }
    Outcome outcome;
    // Notes a failed count and still gives a number to print. The lines therefore appear in any
    // case, and the exit status tells whether they can be relied on.
    auto count = [&](store::RecordKind kind) {
        return display::FormatCount(
            static_cast<std::uint32_t>(outcome.note(cat->recordCount(kind))));
    };
    std::cout << "Database File: " << cl->operands[0] << '\n'
              << "Number of Articles: " << count(store::RecordKind::Article) << '\n'
              << "Number of Keywords: " << count(store::RecordKind::Keyword) << '\n'
              << "Number of Locations: " << count(store::RecordKind::Location) << '\n';
    const int exit = Finish(*cat, outcome);
    // The walk reads the file once it is closed.
    return exit == kExitOk && cl->has("--space") ? PrintSpace(cl->operands[0]) : exit;
}

// --encoding: code page 1252 (the default, as Tabrix writes its files) or
// UTF-8. Fails with a message for any other name.
std::optional<exchange::TextEncoding> EncodingOption(const CommandLine& cl) {
    // An empty result means the message has been shown. Code page 1252 is returned both when it is
    // named and when the option is missing, so Import has to ask has("--encoding") to tell the two
    // apart.
    const Option* o = cl.find("--encoding");
    if (!o) {
        return exchange::TextEncoding::Cp1252;
    }
    auto encoding = exchange::TextEncodingNamed(o->value);
    if (!encoding) {
        Fail("the encoding \"" + o->value + "\" is neither utf-8 nor cp1252");
    }
    return encoding;
}

// "Read 3 lines, added 2 articles, skipped 1; ended: end of file." and the
// skipped articles, one line each.
void PrintImportSummary(const exchange::ImportReport& r, const exchange::ImportOptions& options) {
    std::cout << "Read " << r.linesRead << (r.linesRead == 1 ? " line" : " lines") << ", added "
              << r.added << (r.added == 1 ? " article" : " articles");
    // The number of skipped articles is mentioned only when skipping was asked for, even if it is
    // 0.
    if (options.skipDuplicates) {
        std::cout << ", skipped " << r.skipped << " already in the catalogue";
    }
    std::cout << "; ended: " << exchange::ImportEndText(r.end) << ".\n";
    for (const exchange::SkippedArticle& a : r.skippedArticles) {
        std::cout << "skipped line " << a.line << ": " << Utf8(a.name) << '\n';
    }
    // The list of skipped articles can be shorter than their count, and the rest is given as a
    // number: 120 skipped with 100 listed prints "skipped 20 more".
    if (r.skipped > r.skippedArticles.size()) {
        std::cout << "skipped " << r.skipped - r.skippedArticles.size() << " more\n";
    }
}

// Set by SIGINT and SIGTERM during an import: it ends after the line it is
// on, with what it has added committed.
volatile std::sig_atomic_t g_stopImport = 0;

// Does nothing but set the flag, since little else is allowed inside a signal handler. The
// progress callback in Import looks at the flag and asks the import to stop.
extern "C" void StopImport(int) {
    g_stopImport = 1;
}

// Checks the options, opens the text and then the catalogue, runs the import with the stop signals
// caught, closes the catalogue and prints the summary. How the import ended decides the message
// and the exit status.
int Import(const std::vector<std::string>& args) {
    auto cl =
        Parse(args, {"--encoding", "--commit-every"}, {"--skip-duplicates", "--report-commits"});
    if (!cl || !Operands(*cl, 2,
                         "import FILE TEXTFILE [--skip-duplicates] [--encoding utf-8|cp1252] "
                         "[--commit-every N] [--report-commits]")) {
        return kExitUsage;
    }
    exchange::ImportOptions options;
    options.skipDuplicates = cl->has("--skip-duplicates");
    const auto encoding = EncodingOption(*cl);
    if (!encoding) {
        return kExitUsage;
    }
    // Not given, the import itself chooses: UTF-8 for a file that starts
    // with a byte-order mark, else code page 1252.
    if (cl->has("--encoding"))
        options.encoding = *encoding;
    std::uint32_t commitEvery = 0;
    if (const Option* o = cl->find("--commit-every")) {
        // The upper limit of 1 << 30 fits both int and the 32-bit field. 0 is refused because
        // commitEvery 0 is what the import gets when the option is left out.
        const auto n = WholeNumber(o->value, 1, 1 << 30);
        if (!n) {
            Fail("--commit-every takes a number of articles");
            return kExitUsage;
        }
        commitEvery = static_cast<std::uint32_t>(*n);
    }
    const std::string& text = cl->operands[1];
    AddMessagePath(text);
    // The text is opened before the catalogue, so a mistyped text file never leads to a catalogue
    // being opened for changes. errno is read directly after the failure, before another call can
    // change it.
    std::unique_ptr<exchange::ExchangeInput> in = exchange::ExchangeInput::Open(text);
    if (!in) {
        Fail("cannot open " + text + ": " + std::strerror(errno));
        return kExitFailed;
    }
    std::unique_ptr<store::Catalogue> cat = OpenToChange(cl->operands[0]);
    if (!cat) {
        return kExitFailed;
    }
    // The progress callback refers to this very object in order to set its stop flag. The object
    // must therefore stay where it is until the import has returned; a copy would carry a callback
    // that stops the original.
    exchange::ExchangeControl control;
    control.commitEvery = commitEvery;
    control.progress = [&control](std::uint64_t) {
        if (g_stopImport != 0)
            control.stop = true;
    };
    if (cl->has("--report-commits")) {
        // Flushed each time, because output to a pipe or file is otherwise held back, and a
        // program that follows the import would learn of the commits late.
        control.committed = [](std::uint32_t committed) {
            std::cout << "Committed " << committed << " articles.\n" << std::flush;
        };
    }
    // Cleared before the handlers are installed, so a signal that arrives directly afterwards is
    // not lost.
    g_stopImport = 0;
    struct sigaction stop {};
    stop.sa_handler = StopImport;
    sigemptyset(&stop.sa_mask);
    struct sigaction oldInt {};
    struct sigaction oldTerm {};
    sigaction(SIGINT, &stop, &oldInt);
    sigaction(SIGTERM, &stop, &oldTerm);
    // The two signals are caught only around this call. Their former handling is put back straight
    // afterwards, so that later an interrupt no longer just sets a flag that nothing reads.
    const exchange::ImportReport r = exchange::ImportArticles(*cat, *in, control, options);
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    Outcome outcome;
    outcome.note(r.status);
    // The catalogue is closed before anything is printed. A failed close shows up in `closed`,
    // which matters at the end of the file; the other ends give a failure anyway.
    const int closed = Finish(*cat, outcome);
    PrintImportSummary(r, options);
    // Articles read since the last commit can be lost when writing fails. `added` does not include
    // them, so the message can name it as what the catalogue holds. The switch below still runs
    // and may add its own message.
    if (r.undone > 0) {
        Fail(std::to_string(r.undone) +
             " articles read after the last commit were not kept, because writing the "
             "catalogue failed (see above); the catalogue holds the " +
             std::to_string(r.added) + " before them. Free some space and import the rest.");
    }
    const std::string where = "line " + std::to_string(r.line) + " of " + text;
    // Only reaching the end of the file can succeed, and then only if the import's status and the
    // close were good too. The other ends return a failure although earlier articles were kept, so
    // a script notices that the text was not read to its end.
    switch (r.end) {
        case exchange::ImportEnd::EndOfFile:
            return closed;
        case exchange::ImportEnd::Stopped:
            Fail("the import was stopped; the " + std::to_string(r.added) +
                 " articles added before are kept");
            return kExitFailed;
        case exchange::ImportEnd::BadLine:
            Fail(where + ": " + exchange::LineFaultText(r.badLine) +
                 ". The import ended there; the articles before it stay in the catalogue. "
                 "Correct the line and import the rest of the file.");
            return kExitFailed;
        case exchange::ImportEnd::Refused:
            // A refused duplicate is explained here, with the option that passes over it. Other
            // refusals point to the message already shown.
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

// Compares device and inode, so two spellings of a path or a link to the same file are recognised.
// If either file is missing the answer is false, which suits an output that does not exist yet.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// The output is examined before the catalogue is opened. Whether it is the catalogue itself is
// asked before --replace is considered, so that option can never cause the catalogue to be
// overwritten by its own export.
int Export(const std::vector<std::string>& args) {
    auto cl = Parse(args, {"--encoding"}, {"--replace"});
    if (!cl || !Operands(*cl, 2, "export FILE TEXTFILE [--replace] [--encoding utf-8|cp1252]")) {
        return kExitUsage;
    }
    const auto encoding = EncodingOption(*cl);
    if (!encoding) {
        return kExitUsage;
    }
    AddMessagePath(cl->operands[1]);
    if (SameFile(cl->operands[0], cl->operands[1])) {
        Fail("the export file is the catalogue itself; name another file");
        return kExitUsage;
    }
    if (Exists(cl->operands[1]) && !cl->has("--replace")) {
        Fail(cl->operands[1] + " exists already; give --replace to replace it");
        return kExitFailed;
    }
    std::unique_ptr<store::Catalogue> cat = Open(cl->operands[0]);
    if (!cat) {
        return kExitFailed;
    }
    const std::string& text = cl->operands[1];
    exchange::ExportSource source;
    source.catalogue = cat.get();
    exchange::ExchangeControl control;
    const exchange::ExportReport r = exchange::ExportArticles(source, text, control, *encoding);
    Outcome outcome;
    outcome.note(r.status);
    const int closed = Finish(*cat, outcome);
    // The reason comes from the report and not from errno, which closing the catalogue may have
    // changed in the meantime.
    if (r.end == exchange::ExportEnd::CannotCreate || r.end == exchange::ExportEnd::WriteFailed) {
        Fail("cannot write " + text + ": " + std::strerror(r.error));
        return kExitFailed;
    }
    std::cout << "Wrote " << r.written << " of " << r.total
              << " articles; ended: " << exchange::ExportEndText(r.end) << ".\n";
    // An export that ended early is a failure even when the catalogue closed well; a complete one
    // still depends on the status noted and on the close.
    return r.end == exchange::ExportEnd::Completed ? closed : kExitFailed;
}

int Articles(const std::vector<std::string>& args) {
    auto cl = Parse(args, {"--at", "--count"}, {});
    if (!cl || !Operands(*cl, 1, "articles FILE [--at PERCENT] [--count N]")) {
        return kExitUsage;
    }
    std::optional<int> at, count;
    if (const Option* o = cl->find("--at")) {
        // The assignment inside the condition tests whether a number was read, not whether it is
        // zero, so --at 0 is valid. The same holds for --count 0 below, which prints no rows.
        if (!(at = WholeNumber(o->value, 0, 100))) {
            Fail("--at takes a percentage from 0 to 100");
            return kExitUsage;
        }
    }
    if (const Option* o = cl->find("--count")) {
        if (!(count = WholeNumber(o->value, 0, 1 << 30))) {
            Fail("--count takes a number of articles");
            return kExitUsage;
        }
    }
    std::unique_ptr<store::Catalogue> cat = Open(cl->operands[0]);
    if (!cat) {
        return kExitFailed;
    }
    Outcome outcome;
    const store::ArticleCursor cursor(cat->articles());
    // Position 0 means there is no article, so an empty catalogue skips the loop. Without --count
    // the loop runs on to the end.
    RecPos pos = outcome.note(at ? cursor.atPercent(*at) : cursor.first());
    store::ArticleRecord r;
    for (int n = 0; pos != 0 && (!count || n < *count); ++n) {
        const store::Status read = cursor.read(pos, r);
        outcome.note(read);
        // The loop stops at a record that cannot be read, because the step to the next one needs
        // the record just read. The rows printed so far stand, and the noted status makes the
        // command fail.
        if (!read.ok()) {
            break;
        }
        std::cout << ArticleRow(r) << '\n';
        pos = outcome.note(cursor.next(pos, r));
    }
    return Finish(*cat, outcome);
}

// Walks one of the two keyword orders from its first entry to position 0 and prints a row for each
// record.
int Keywords(const std::vector<std::string>& args) {
    auto cl = Parse(args, {}, {"--by-usage"});
    if (!cl || !Operands(*cl, 1, "keywords FILE [--by-usage]")) {
        return kExitUsage;
    }
    std::unique_ptr<store::Catalogue> cat = Open(cl->operands[0]);
    if (!cat) {
        return kExitFailed;
    }
    Outcome outcome;
    const store::KeywordOrder order =
        cl->has("--by-usage") ? store::KeywordOrder::ByUsage : store::KeywordOrder::ByName;
    // The first position and findNext must use the same order. With different ones the walk would
    // go on in another sequence and could leave out or repeat keywords.
    RecPos pos = outcome.note(cat->first(store::OrderOf(order)));
    store::KeywordRecord k;
    while (pos != 0) {
        const store::Status read = cat->read(pos, k);
        outcome.note(read);
        if (!read.ok()) {
            break;
        }
        std::cout << KeywordRow(k) << '\n';
        // Goes on from the record in `k`, so `k` must still hold the keyword just printed.
        pos = outcome.note(cat->findNext(order, k));
    }
    return Finish(*cat, outcome);
}

// The same walk as in Keywords, over the locations; `l` carries the place in the order from one
// step to the next.
int Locations(const std::vector<std::string>& args) {
    auto cl = Parse(args, {}, {"--by-usage"});
    if (!cl || !Operands(*cl, 1, "locations FILE [--by-usage]")) {
        return kExitUsage;
    }
    std::unique_ptr<store::Catalogue> cat = Open(cl->operands[0]);
    if (!cat) {
        return kExitFailed;
    }
    Outcome outcome;
    const store::LocationOrder order =
        cl->has("--by-usage") ? store::LocationOrder::ByUsage : store::LocationOrder::ByName;
    RecPos pos = outcome.note(cat->first(store::OrderOf(order)));
    store::LocationRecord l;
    while (pos != 0) {
        const store::Status read = cat->read(pos, l);
        outcome.note(read);
        if (!read.ok()) {
            break;
        }
        std::cout << LocationRow(l) << '\n';
        pos = outcome.note(cat->findNext(order, l));
    }
    return Finish(*cat, outcome);
}

// Builds the criteria from the options, has the store collect the matching positions in a record
// list, then reads and prints each article. Rows go to standard output and remarks to standard
// error, so the rows can be piped on.
int Search(const std::vector<std::string>& args) {
    auto cl = Parse(args,
                    {"--keyword", "--and", "--or", "--location", "--month", "--day", "--year",
                     "--major", "--minor"},
                    {});
    const char* usage =
        "search FILE [--keyword K1] [--and K | --or K]... [--location L [--month M] "
        "[--day D] [--year Y] [--major V] [--minor V]]";
    if (!cl || !Operands(*cl, 1, usage)) {
        return kExitUsage;
    }
    store::SearchCriteria criteria;
    std::size_t keywords = 0;
    // The keyword options are taken in the order given, as each connector belongs between two
    // keywords. "--keyword Rail --and Steam --or Tram" fills keywords with Rail, Steam, Tram and
    // andConnector with true, false.
    for (const Option& o : cl->options) {
        if (o.name != "--keyword" && o.name != "--and" && o.name != "--or") {
            continue;
        }
        // The first test fails in both wrong cases: --and or --or before any keyword, and a second
        // --keyword. The other one stops before the array would overflow.
        if ((o.name == "--keyword") != (keywords == 0) || keywords == criteria.keywords.size()) {
            Fail("give --keyword once, first, and then up to four --and or --or keywords");
            return kExitUsage;
        }
        auto text = CatalogueText(o.value, "keyword");
        if (!text) {
            return kExitUsage;
        }
        // Measured on the text that CatalogueText returns, not on the argument as typed.
        if (text->size() > store::kKeyTextWidth) {
            Fail("a keyword has at most 63 characters");
            return kExitUsage;
        }
        if (keywords > 0) {
            // Connector number k joins keyword k with keyword k + 1, hence the index one below
            // that of the keyword being added. The first keyword has none.
            criteria.andConnector[keywords - 1] = o.name == "--and";
        }
        criteria.keywords[keywords++] = *text;
    }
    if (const Option* o = cl->find("--location")) {
        auto text = CatalogueText(o->value, "location");
        if (!text) {
            return kExitUsage;
        }
        if (text->size() > store::kKeyTextWidth) {
            Fail("a location has at most 63 characters");
            return kExitUsage;
        }
        criteria.location = *text;
    }
    // An empty keyword takes up a slot but gives nothing to search for, so the texts are looked at
    // and not the number of options.
    bool anyKeyword = false;
    for (const auto& k : criteria.keywords) {
        anyKeyword = anyKeyword || !k.empty();
    }
    if (criteria.location.empty() && !anyKeyword) {
        Fail("Need a Location or at least one Keyword");
        return kExitUsage;
    }
    // The issue narrows down a location, so its options are read only when there is one. Without a
    // location they have no effect and their values are not checked.
    if (!criteria.location.empty()) {
        auto issue = IssueOptions(*cl, true);
        if (!issue) {
            return kExitUsage;
        }
        criteria.month = issue->month;
        criteria.day = issue->day;
        criteria.year = issue->year;
        criteria.volumeMajor = issue->volumeMajor;
        criteria.volumeMinor = issue->volumeMinor;
    }

    std::unique_ptr<store::Catalogue> cat = Open(cl->operands[0]);
    if (!cat) {
        return kExitFailed;
    }
    Outcome outcome;
    recordlists::RecordList results;
    const std::uint32_t found = outcome.note(cat->findMatchingArticles(criteria, results));
    store::ArticleRecord r;
    for (const RecPos position : results) {
        const store::Status read = cat->read(position, r);
        outcome.note(read);
        if (!read.ok()) {
            break;
        }
        std::cout << ArticleRow(r) << '\n';
    }
    // Standard output is flushed so that the rows come before the remark on standard error when
    // both go to the same terminal.
    std::cout.flush();
    const auto shown = static_cast<std::uint32_t>(results.size());
    // No match is not a failure: the remark is shown and the exit status stays good. The remark is
    // left out when the search itself failed, since then a count of 0 says nothing.
    if (found == 0 && outcome.ok()) {
        std::cerr << Utf8(platform::LoadText(resources::kNoEntriesFound)) << '\n';
    } else if (shown < found) {
        // The result holds what the record lists have room for, as in the
        // program; the rows printed are those it shows.
        const resources::StringId id =
            shown == 0 ? resources::kSearchNoRoom : resources::kSearchIncomplete;
        std::cerr << Utf8(platform::FormatTextId(id, {found, shown})) << '\n';
        // No call to the store failed here, so a failure is noted by hand. Otherwise a script
        // would take a shortened list for the full result.
        outcome.note(store::Status::Failure("FindMatchingArticles", 0, true));
    }
    return Finish(*cat, outcome);
}

// Reads one article line from standard input and adds it. The line is read and checked in full
// before the catalogue is opened, so bad input changes nothing and the catalogue is not held open
// while waiting for input.
int Add(const std::vector<std::string>& args) {
    auto cl = Parse(args, {}, {});
    if (!cl || !Operands(*cl, 1, "add FILE < LINE")) {
        return kExitUsage;
    }
    exchange::ExchangeInput in(STDIN_FILENO, false);
    store::ArticleRecord r;
    const exchange::LineOutcome o = exchange::ReadExchangeLine(in, r);
    if (in.failed()) {
        Fail(std::string("reading standard input failed: ") + std::strerror(in.error()));
        return kExitFailed;
    }
    if (o.bad()) {
        Fail(exchange::LineFaultText(o) + "; nothing was added");
        return kExitFailed;
    }
    if (o.end != exchange::LineEnd::Complete) {
        Fail(
            "the line ends before its keyword fields; an article line has a name, a "
            "location, six numbers, a description and at least one keyword field, "
            "separated by TABs");
        return kExitFailed;
    }
    // Reads on to the end of the input. Line ends after the article are accepted, any other
    // character means there is more than one line.
    for (int c; (c = in.next()) >= 0;) {
        if (c != '\r' && c != '\n') {
            Fail(
                "standard input holds more than one line; add takes one article (use import "
                "for a file of them)");
            return kExitFailed;
        }
    }
    std::unique_ptr<store::Catalogue> cat = OpenToChange(cl->operands[0]);
    if (!cat) {
        return kExitFailed;
    }
    Outcome outcome;
    // A refusal needs no branch of its own: the noted status turns into the exit status in Finish.
    outcome.note(cat->addArticle(r));
    return Finish(*cat, outcome);
}

// An article is named by its name, location and whole issue. Parts of the issue that are left out
// are looked for as 0, not as any value.
int Delete(const std::vector<std::string>& args) {
    auto cl = Parse(args, {"--month", "--day", "--year", "--major", "--minor"}, {});
    if (!cl || !Operands(*cl, 3,
                         "delete FILE NAME LOCATION [--month M] [--day D] [--year Y] "
                         "[--major V] [--minor V]")) {
        return kExitUsage;
    }
    // All three are read before the test, so several mistakes in one command line are reported
    // together.
    auto name = CatalogueText(cl->operands[1], "name");
    auto location = CatalogueText(cl->operands[2], "location");
    auto issue = IssueOptions(*cl, false);
    if (!name || !location || !issue) {
        return kExitUsage;
    }
    store::ArticleRecord r;
    // SetText refuses a text that does not fit its field. Stopping here keeps a shortened name
    // from matching, and deleting, some other article.
    if (!store::SetText(r.name, *name) || !store::SetText(r.location, *location)) {
        Fail("a name has at most 127 characters and a location at most 63");
        return kExitUsage;
    }
    r.month = issue->month;
    r.day = issue->day;
    r.year = issue->year;
    r.volumeMajor = issue->volumeMajor;
    r.volumeMinor = issue->volumeMinor;

    std::unique_ptr<store::Catalogue> cat = OpenToChange(cl->operands[0]);
    if (!cat) {
        return kExitFailed;
    }
    Outcome outcome;
    const RecPos pos = outcome.note(cat->find(r));
    // Position 0 can mean that there is no such article or that the search failed; the statuses
    // noted so far tell which. The catalogue is closed in both cases, and the result of Finish is
    // not needed as the command fails anyway.
    if (pos == 0) {
        if (outcome.ok()) {
            Fail("the catalogue holds no article \"" + cl->operands[1] + "\" at \"" +
                 cl->operands[2] + "\" with that issue; nothing was deleted");
        } else {
            Fail("the catalogue could not be searched for the article; nothing was deleted");
        }
        Finish(*cat, outcome);
        return kExitFailed;
    }
    outcome.note(cat->deleteArticle(pos));
    return Finish(*cat, outcome);
}

// Works on the path through VerifyFile and does not open the catalogue with Open. Any problem
// makes the command fail, also when only the update flags are concerned.
int Check(const std::vector<std::string>& args) {
    auto cl = Parse(args, {}, {});
    if (!cl || !Operands(*cl, 1, "check FILE")) {
        return kExitUsage;
    }
    const std::string& path = cl->operands[0];
    if (!Exists(path)) {
        Fail(path + " does not exist");
        return kExitFailed;
    }
    // The check shows no boxes: what it finds is its output.
    const std::vector<std::string> problems = store::Catalogue::VerifyFile(path, kSlot);
    for (const auto& p : problems) {
        std::cout << Utf8(p) << '\n';
    }
    if (problems.empty()) {
        std::cout << "No problems found.\n";
        return kExitOk;
    }
    // A crash leaves the update flags set on a file that is sound otherwise.
    const bool onlyFlags = std::all_of(problems.begin(), problems.end(), [](const std::string& p) {
        return p.find("update flag is ") != std::string::npos;
    });
    if (onlyFlags)
        std::cout << "Apart from its update flags the catalogue is sound: it was not closed "
                     "properly, and the next open for changes (the program, add, delete or "
                     "import) clears them.\n";
    return kExitFailed;
}

// The commands that keep keywords and locations tidy, and the list of similar
// articles (Tidy.cpp): FILE and at least `least` (with `more`, also more)
// names as catalogue text, --dry-run where a change is made; then `run` on the
// opened catalogue.
using TidyRun = std::function<int(store::Catalogue&, const CommandLine&,
                                  const std::vector<std::string>&, store::Status&)>;
int Tidy(const std::vector<std::string>& args, const char* usage, std::size_t least, bool more,
         const std::vector<std::string>& valued, std::vector<std::string> flags,
         const TidyRun& run) {
    // `flags` is used twice: here to read the options, and below to decide whether the command
    // makes changes at all.
    auto cl = Parse(args, valued, flags);
    if (!cl) {
        return kExitUsage;
    }
    const std::size_t n = cl->operands.size();
    // The file comes on top of the names, hence least + 1. For merge-keywords, with a least of 2
    // and more allowed, three or more operands are needed; for duplicates, with 0, exactly one.
    if (n < least + 1 || (!more && n > least + 1)) {
        Fail(std::string("usage: tabrix-tool ") + usage);
        return kExitUsage;
    }
    std::vector<std::string> names;
    for (std::size_t i = 1; i < n; ++i) {
        auto text = CatalogueText(cl->operands[i], "name");
        if (!text)
            return kExitUsage;
        names.push_back(*text);
    }
    // A command that takes --dry-run changes the catalogue unless it is given.
    const bool changes =
        std::find(flags.begin(), flags.end(), "--dry-run") != flags.end() && !cl->has("--dry-run");
    // A dry run opens for reading, so it also works on a catalogue that cannot be written.
    std::unique_ptr<store::Catalogue> cat =
        changes ? OpenToChange(cl->operands[0]) : Open(cl->operands[0]);
    if (!cat) {
        return kExitFailed;
    }
    Outcome outcome;
    store::Status status;
    // `run` reports in two ways: its own exit status, and through `status` what the store said.
    // Its exit status wins if it is not kExitOk; otherwise the noted status and the close decide.
    const int exit = run(*cat, *cl, names, status);
    outcome.note(status);
    const int closed = Finish(*cat, outcome);
    return exit != kExitOk ? exit : closed;
}

// Tidy makes sure that there are exactly two names before the function is called, so both indexes
// are valid.
int RenameKeyword(const std::vector<std::string>& args) {
    return Tidy(args, "rename-keyword FILE OLD NEW [--dry-run]", 2, false, {}, {"--dry-run"},
                [](store::Catalogue& c, const CommandLine& cl, const auto& names, auto& status) {
                    return RenameKeywordIn(c, names[0], names[1], cl.has("--dry-run"), status);
                });
}

int MergeKeywords(const std::vector<std::string>& args) {
    return Tidy(args, "merge-keywords FILE KEEP OTHER... [--dry-run]", 2, true, {}, {"--dry-run"},
                [](store::Catalogue& c, const CommandLine& cl, const auto& names, auto& status) {
                    // The first name is the keyword to keep and the rest are merged into it: "Rail
                    // Rails Railway" keeps Rail and passes Rails and Railway. Tidy requires two
                    // names, so this list is never empty.
                    const std::vector<std::string> others(names.begin() + 1, names.end());
                    return MergeKeywordsIn(c, names[0], others, cl.has("--dry-run"), status);
                });
}

int DeleteKeyword(const std::vector<std::string>& args) {
    return Tidy(args, "delete-keyword FILE NAME [--dry-run]", 1, false, {}, {"--dry-run"},
                [](store::Catalogue& c, const CommandLine& cl, const auto& names, auto& status) {
                    return DeleteKeywordIn(c, names[0], cl.has("--dry-run"), status);
                });
}

// The command line is read twice: here for the issue filter, then by Tidy for the names and
// --dry-run. The lists of options in both places must be the same, or one reading would refuse
// what the other accepts.
int RenameLocation(const std::vector<std::string>& args) {
    const char* usage =
        "rename-location FILE OLD NEW [--month M] [--day D] [--year Y] [--major V] "
        "[--minor V] | --all-issues [--dry-run]";
    auto cl = Parse(args, {"--month", "--day", "--year", "--major", "--minor"},
                    {"--all-issues", "--dry-run"});
    if (!cl) {
        return kExitUsage;
    }
    const bool all = cl->has("--all-issues");
    const bool issueGiven = cl->has("--month") || cl->has("--day") || cl->has("--year") ||
                            cl->has("--major") || cl->has("--minor");
    if (all && issueGiven) {
        Fail("give the issue options or --all-issues, not both");
        return kExitUsage;
    }
    // The issue as search takes it ("*" any value, left out 0).
    auto issue = IssueOptions(*cl, true);
    if (!issue) {
        return kExitUsage;
    }
    // With --all-issues the filter keeps its initial values and `all` is passed on beside it.
    store::IssueFilter filter;
    if (!all) {
        filter = {issue->month, issue->day, issue->year, issue->volumeMajor, issue->volumeMinor};
    }
    return Tidy(args, usage, 2, false, {"--month", "--day", "--year", "--major", "--minor"},
                {"--all-issues", "--dry-run"},
                [&](store::Catalogue& c, const CommandLine& line, const auto& names, auto& status) {
                    return RenameLocationIn(c, names[0], filter, all, names[1],
                                            line.has("--dry-run"), status);
                });
}

// Without --dry-run among its flags, Tidy treats this as a command that changes nothing and opens
// the catalogue for reading.
int Duplicates(const std::vector<std::string>& args) {
    return Tidy(args, "duplicates FILE", 0, false, {}, {},
                [](store::Catalogue& c, const CommandLine&, const auto&, auto& status) {
                    return ListDuplicates(c, status);
                });
}

// Reads the damaged file and writes what can be recovered to another one. It passes both paths to
// the store and opens no catalogue itself, so there is no Finish.
int Repair(const std::vector<std::string>& args) {
    auto cl = Parse(args, {"--output"}, {"--replace"});
    if (!cl || !Operands(*cl, 1, "repair FILE --output NEW.DAT [--replace]") ||
        !cl->has("--output")) {
        // Only a missing --output gets this far without a message; Parse and Operands have
        // reported the other mistakes themselves.
        if (cl && cl->operands.size() == 1)
            Fail("usage: tabrix-tool repair FILE --output NEW.DAT [--replace]");
        return kExitUsage;
    }
    const std::string& damaged = cl->operands[0];
    const std::string& output = cl->find("--output")->value;
    if (!Exists(damaged)) {
        Fail(damaged + " does not exist");
        return kExitFailed;
    }
    // Tested before --replace is considered, so that option cannot lead to the damaged file being
    // written over.
    if (SameFile(damaged, output)) {
        Fail("the new catalogue must be another file; the damaged one is kept as it is");
        return kExitUsage;
    }
    if (Exists(output) && !cl->has("--replace")) {
        Fail(output + " exists already; give --replace to replace it");
        return kExitFailed;
    }
    const store::RepairReport r = store::RepairCatalogue(damaged, output, kSlot);
    if (!r.status.ok()) {
        // The status tells whether a message has already been shown, so a failure is explained
        // once and not twice.
        if (!r.status.reported)
            Fail("cannot read " + damaged + " (error " + std::to_string(r.status.error) +
                 "); it is not a catalogue, or it is open elsewhere");
        return kExitFailed;
    }
    std::cout << "Wrote " << output << " from " << damaged << " (kept as it was).\n"
              << "Articles: " << r.articles << " kept, " << r.unreadable << " dropped as damaged, "
              << r.duplicates << " dropped as repeated.\n"
              << "Keywords: " << r.keywords << ", Locations: " << r.locations
              << " (counted anew from the articles; " << r.keywordRecords << " keyword and "
              << r.locationRecords << " location records were readable, " << r.spellingsKept
              << " spellings taken from them).\n"
              << "Unreadable stretches: " << r.damagedSpans << " (" << r.skippedBytes
              << " bytes).\n";
    return kExitOk;
}

// The functions by name, built at the first call. RunTool looks names up here; help and print are
// dealt with before that.
const std::map<std::string, Command>& Commands() {
    static const std::map<std::string, Command> commands = {
        {"create", Create},
        {"info", Info},
        {"import", Import},
        {"export", Export},
        {"articles", Articles},
        {"keywords", Keywords},
        {"locations", Locations},
        {"search", Search},
        {"add", Add},
        {"delete", Delete},
        {"check", Check},
        {"rename-keyword", RenameKeyword},
        {"merge-keywords", MergeKeywords},
        {"delete-keyword", DeleteKeyword},
        {"rename-location", RenameLocation},
        {"duplicates", Duplicates},
        {"repair", Repair},
    };
    return commands;
}

// print: tabrix-print beside this program, with the rest of the command
// line. Returns only when it cannot be run.
int RunPrinter(int argc, char** argv) {
    char self[4096];
    // readlink does not end the text with a zero, so one byte is kept free for it.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string program;
    if (n > 0) {
        self[n] = '\0';
        program = self;
        // Keeps the folder with its slash: "/usr/bin/tabrix-tool" becomes "/usr/bin/". If the link
        // cannot be read, the bare name is used, which execv looks for in the current folder
        // because it does not search PATH.
        program = program.substr(0, program.rfind('/') + 1);
    }
    program += "tabrix-print";
    // The pointer to the text of `program` is taken only now that the name is complete, since
    // appending to it could move the text. The loop starts at 2 to leave out the tool's own name
    // and the word "print".
    std::vector<char*> args{program.data()};
    for (int i = 2; i < argc; ++i) {
        args.push_back(argv[i]);
    }
    args.push_back(nullptr);
    ::execv(program.c_str(), args.data());
    Fail("printing is not available: " + program + " cannot be run (" + std::strerror(errno) + ")");
    return kExitFailed;
}

}  // namespace

// The entry point of the tool. Help and printing are dealt with first, as they need neither the
// file handler nor the message boxes; for the other commands both are set up before the command
// and taken down after it.
int RunTool(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << Usage();
        return kExitUsage;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::cout << Help();
        return kExitOk;
    }
    if (args[0] == "print" && std::none_of(args.begin(), args.end(),
                                           [](const std::string& a) { return a == "--help"; })) {
        return RunPrinter(argc, argv);
    }
    auto it = Commands().find(args[0]);
    if (it == Commands().end()) {
        Fail("unknown command \"" + args[0] + "\"; tabrix-tool --help lists the commands");
        return kExitUsage;
    }
    // Looks at every argument, so --help wins wherever it stands, even in the place of an option's
    // value, and the command does not run.
    for (const auto& a : args) {
        if (a == "--help") {
            std::cout << Help();
            return kExitOk;
        }
    }

    // `boxes` is a local object that the platform keeps a pointer to. Each return below this point
    // must therefore first set the service back to nullptr.
    StderrBoxes boxes;
    platform::SetMessageBoxService(&boxes);
    display::ReadRegionalSettings();
    // A failure has shown its box.
    if (!store::StartFileHandler().ok()) {
        platform::SetMessageBoxService(nullptr);
        return kExitFailed;
    }
    args.erase(args.begin());
    // The command holds its catalogue in a local variable, so the catalogue is gone by the time
    // the file handler is stopped. The message box service is removed last and can still show what
    // goes wrong while stopping.
    const int status = it->second(args);
    std::cout.flush();
    store::StopFileHandler();
    platform::SetMessageBoxService(nullptr);
    return status;
}

}  // namespace tool
