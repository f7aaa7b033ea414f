// import, export: the tab-separated exchange files.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "CommandLine.h"
#include "Commands.h"
#include "ToolCatalogue.h"
#include "ToolIo.h"
#include "exchange/Export.h"
#include "exchange/Import.h"
#include "exchange/TextEncoding.h"

namespace tool {

namespace {

// --encoding: code page 1252 (the default, as Tabrix writes its files) or
// UTF-8. Fails with a message for any other name.
std::optional<exchange::TextEncoding> EncodingOption(const Invocation& line) {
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

// "Read 3 lines, added 2 articles, skipped 1; ended: end of file." and the
// skipped articles, one line each.
void PrintImportSummary(const exchange::ImportReport& r, const exchange::ImportOptions& options) {
    std::cout << "Read " << r.linesRead << (r.linesRead == 1 ? " line" : " lines") << ", added "
              << r.added << (r.added == 1 ? " article" : " articles");
    if (options.skipDuplicates) {
        std::cout << ", skipped " << r.skipped << " already in the catalogue";
    }
    std::cout << "; ended: " << exchange::ImportEndText(r.end) << ".\n";
    for (const exchange::SkippedArticle& a : r.skippedArticles) {
        std::cout << "skipped line " << a.line << ": " << Utf8(a.name) << '\n';
    }
    if (r.skipped > r.skippedArticles.size()) {
        std::cout << "skipped " << r.skipped - r.skippedArticles.size() << " more\n";
    }
}

// Set by SIGINT and SIGTERM during an import: it ends after the line it is
// on, with what it has added committed.
volatile std::sig_atomic_t g_stopImport = 0;

extern "C" void StopImport(int) {
    g_stopImport = 1;
}

}  // namespace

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
    // "-" is standard input; any other name must be a regular file, as a
    // catalogue must (a pipe would wait for a writer that may never come).
    std::unique_ptr<exchange::ExchangeInput> in =
        text == "-" ? std::make_unique<exchange::ExchangeInput>(STDIN_FILENO, false)
                    : exchange::ExchangeInput::Open(text);
    if (!in) {
        if (errno == exchange::ExchangeInput::kNotRegularFile || errno == EISDIR) {
            Fail(text +
                 " is not a regular file (a folder, a pipe or a device); give an exchange "
                 "file, or - to read standard input");
        } else {
            Fail("cannot open " + text + ": " + std::strerror(errno));
        }
        return kExitFailed;
    }
    std::unique_ptr<store::Catalogue> cat = OpenToChange(line.operands()[0]);
    if (!cat) {
        return kExitFailed;
    }
    exchange::ExchangeControl control;
    control.commitEvery = commitEvery;
    control.progress = [&control](std::uint64_t) {
        if (g_stopImport != 0)
            control.stop = true;
    };
    if (line.has("--report-commits")) {
        control.committed = [](std::uint32_t committed) {
            std::cout << "Committed " << committed << " articles.\n" << std::flush;
        };
    }
    g_stopImport = 0;
    struct sigaction stop {};
    stop.sa_handler = StopImport;
    sigemptyset(&stop.sa_mask);
    struct sigaction oldInt {};
    struct sigaction oldTerm {};
    sigaction(SIGINT, &stop, &oldInt);
    sigaction(SIGTERM, &stop, &oldTerm);
    const exchange::ImportReport r = exchange::ImportArticles(*cat, *in, control, options);
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    Outcome outcome;
    outcome.note(r.status);
    const int closed = Finish(*cat, outcome);
    PrintImportSummary(r, options);
    if (r.undone > 0) {
        Fail(std::to_string(r.undone) +
             " articles read after the last commit were not kept, because writing the "
             "catalogue failed (see above); the catalogue holds the " +
             std::to_string(r.added) + " before them. Free some space and import the rest.");
    }
    const std::string where = "line " + std::to_string(r.line) + " of " + text;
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
    source.catalogue = cat.get();
    exchange::ExchangeControl control;
    const exchange::ExportReport r = exchange::ExportArticles(source, text, control, *encoding);
    Outcome outcome;
    outcome.note(r.status);
    const int closed = Finish(*cat, outcome);
    if (r.end == exchange::ExportEnd::CannotCreate || r.end == exchange::ExportEnd::WriteFailed) {
        Fail("cannot write " + text + ": " + std::strerror(r.error));
        return kExitFailed;
    }
    std::cout << "Wrote " << r.written << " of " << r.total
              << " articles; ended: " << exchange::ExportEndText(r.end) << ".\n";
    return r.end == exchange::ExportEnd::Completed ? closed : kExitFailed;
}

}  // namespace tool
