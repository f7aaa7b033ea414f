/*
 * Turns a command line into a printed list: the arguments become Options, the catalogue is opened
 * read-only, and a list printer chosen by window supplies the pages of a print job. RunPrint sets
 * up the Qt application, the message boxes and the file handler around that work, and closes the
 * catalogue before the handler stops. Print works in between and turns the job's end into a
 * message and an exit status. A signal reaches the running job through one flag, which the job's
 * callback polls.
 */
#include "PrintCommand.h"

#include <QGuiApplication>
#include <csignal>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "../catalogue/ToolIo.h"
#include "articles/ArticlePrinter.h"
#include "display/Regional.h"
#include "lists/ListPrinter.h"
#include "platform/MessageBox.h"
#include "print/PrintJob.h"
#include "print/PrinterOutput.h"
#include "resources/StringIds.h"
#include "resources/Version.h"
#include "store/Catalogue.h"
#include "store/FileHandler.h"

namespace tool {

namespace {

// Written by the signal handler and read by the job's callback; this type is one a handler may
// portably write. It is not reset, as the process runs a single job.
volatile std::sig_atomic_t g_interrupted = 0;

void Interrupt(int) {
    g_interrupted = 1;
}

// An empty string means the option was not given. Parse rejects an empty file or window, while an
// empty pdf sends Print to look for a printer.
struct Options {
    std::string file;
    std::string window;
    std::string pdf;
    int copies = 1;
    bool byUsage = false;
    articles::ArticleViews views;
};

// Options may stand before or after the file, and a repeated option replaces its earlier value. On
// false the message has already been written.
bool Parse(const std::vector<std::string>& args, Options* o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument whatever it looks like and moves i past it, so the loop does not
        // read it again: "--pdf --by-usage" names a PDF file "--by-usage".
        auto value = [&](std::string* to) {
            if (i + 1 >= args.size()) {
                Fail("the option " + a + " needs a value");
                return false;
            }
            *to = args[++i];
            return true;
        };
        std::string copies;
        if (a == "--window") {
            if (!value(&o->window))
                return false;
        } else if (a == "--pdf") {
            if (!value(&o->pdf))
                return false;
        } else if (a == "--copies") {
            if (!value(&copies))
                return false;
            // "0", "32768" and "2x" all give nullopt and end in the same message.
            const std::optional<int> n = WholeNumber(copies, 1, 32767);
            if (!n) {
                Fail("--copies takes a whole number from 1 to 32767");
                return false;
            }
            o->copies = *n;
        } else if (a == "--by-usage") {
            o->byUsage = true;
        } else if (a == "--locations") {
            o->views.locations = true;
        } else if (a == "--keywords") {
            o->views.keywords = true;
        } else if (a == "--descriptions") {
            o->views.descriptions = true;
        } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            // Only arguments longer than "--" itself get here; a lone "--" or a word such as "-x"
            // is taken as the file below.
            Fail("unknown option " + a);
            return false;
        } else if (o->file.empty()) {
            o->file = a;
        } else {
            // A second file empties the field, so the test after the loop reports it like a
            // missing one. Without the break, a third argument would fill the field again and be
            // accepted.
            o->file.clear();
            break;
        }
    }
    // tabrix-tool has read the command line against its command table; what
    // is left to check is what the table cannot say.
    if (o->file.empty()) {
        Fail("print takes one catalogue and its options (tabrix-tool --help describes them)");
        return false;
    }
    // Once this has passed, Print can treat a window that is neither articles nor locations as
    // keywords.
    if (o->window != "articles" && o->window != "keywords" && o->window != "locations") {
        Fail(o->window.empty() ? "print needs --window articles, keywords or locations"
                               : "--window takes articles, keywords or locations");
        return false;
    }
    return true;
}

int Print(const Options& o, store::Catalogue& catalogue) {
    // The printer: the PDF file asked for, else the default printer of
    // win.ini, else the system's, else Tabrix.pdf in the home folder.
    print::PrinterTarget target{true, o.pdf};
    // With --pdf the target stays as built above and no printer setting is consulted.
    if (o.pdf.empty()) {
        print::PrinterNames names;
        print::ReadDefaultPrinter(names);
        target = print::ResolvePrinter(names, print::HaveDefaultQueue(), print::FallbackPdfFile());
    }
    const std::string where = target.pdf            ? target.name
                              : target.name.empty() ? std::string("the default printer")
                                                    : "the printer " + target.name;

    std::unique_ptr<shell::ListPrinter> printer;
    // Reaches only the keyword and location lists, as o.views reaches only the article list.
    const int sortType = o.byUsage ? 1 : 0;
    if (o.window == "articles") {
        printer = std::make_unique<articles::ArticleListPrinter>(catalogue.articles(), true,
                                                                 o.views, std::nullopt, false);
    } else {
        // Ownership moves into the printer, which is local to Print and so is gone before RunPrint
        // closes the catalogue.
        std::unique_ptr<lists::ListCatalogue> records;
        const bool locations = o.window == "locations";
        if (locations)
            records = std::make_unique<lists::StoreLocationCatalogue>(catalogue);
        else
            records = std::make_unique<lists::StoreKeywordCatalogue>(catalogue);
        printer = std::make_unique<lists::ListWindowPrinter>(
            locations ? lists::kLocationKind : lists::kKeywordKind, std::move(records), true,
            sortType, std::nullopt);
    }

    std::unique_ptr<print::PrinterOutput> output = print::PrinterOutput::Open(target, nullptr);
    if (!output) {
        Fail("could not print to " + where);
        return kExitFailed;
    }
    print::JobSetup setup;
    setup.copies = o.copies;
    setup.docName = platform::LoadText(resources::kProgramName);
    setup.margins = print::ReadMarginTexts(platform::LoadText(resources::kIniFileName));
    setup.units = print::ReadUnits();
    bool aborted = false;
    // The signals set the flag only while the job runs; afterwards the default handling returns
    // and a signal ends the program.
    std::signal(SIGINT, Interrupt);
    std::signal(SIGTERM, Interrupt);
    // The callback merges the signal flag into aborted with "or", so a stop that is already set
    // stays set.
    const print::JobOutcome outcome =
        print::RunJob(output->device(), printer.get(), setup, aborted,
                      [&aborted] { aborted = aborted || g_interrupted != 0; });
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    switch (outcome.end) {
        case print::JobEnd::Printed:
            // An empty list counts as success, so it exits with 0 although no page was made.
            if (outcome.pages == 0) {
                std::cout << "Nothing to print: the list is empty.\n";
            } else {
                std::cout << "Printed " << outcome.pages
                          << (outcome.pages == 1 ? " page" : " pages") << " to " << where << ".\n";
            }
            return kExitOk;
        case print::JobEnd::Cancelled:
            Fail("printing was stopped; nothing was printed");
            return kExitFailed;
        case print::JobEnd::NoRoom:
        case print::JobEnd::TooSmall:
            // The job's message is code page 1252 text and must be converted before it is written.
            Fail(Utf8(print::JobMessage(outcome)));
            return kExitFailed;
        // These ends share the message after the switch.
        case print::JobEnd::NotStarted:
        case print::JobEnd::Failed:
            break;
    }
    Fail("could not print to " + where);
    return kExitFailed;
}

}  // namespace

constexpr char kUsage[] =
    "usage: tabrix-print FILE --window articles|keywords|locations [--pdf OUT.pdf]\n"
    "                    [--copies N] [--by-usage] [--locations] [--keywords]\n"
    "                    [--descriptions]\n"
    "       tabrix-print --help | --version\n"
    "\n"
    "tabrix-print draws the pages of \"tabrix-tool print\", which runs it: see\n"
    "tabrix-tool print --help for what it prints and where.\n";

int RunPrint(int argc, char** argv) {
    SetProgramName("tabrix-print");
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Help and version are recognised only as the sole argument; beside others they go to Parse
    // like the rest.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kUsage;
        return kExitOk;
    }
    if (args.size() == 1 && args[0] == "--version") {
        std::cout << "tabrix-print (Tabrix) " << resources::kVersionText << '\n';
        return kExitOk;
    }
    Options options;
    if (!Parse(args, &options))
        return kExitUsage;
    // Tested before Qt and the file handler start, so a wrong path ends early and no box offers to
    // create a catalogue.
    if (NoSuchCatalogue(options.file))
        return kExitFailed;
    // No window is shown: the pages are drawn without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps a reference to this count, so it is declared before the application and outlives
    // it. The value 1 shows Qt only the program name, so it does not pick options out of the
    // tool's arguments.
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);
    StderrBoxes boxes;
    // The service is given the address of a local, so both returns below reset it to nullptr
    // first.
    platform::SetMessageBoxService(&boxes);
    display::ReadRegionalSettings();
    int status = kExitFailed;
    if (store::StartFileHandler().ok()) {
        // Needs the started handler, and comes before the catalogue is opened. A bad value is a
        // usage error, so this path undoes the setup itself and returns.
        if (!TakeCacheSize()) {
            store::StopFileHandler();
            platform::SetMessageBoxService(nullptr);
            return kExitUsage;
        }
        // The catalogue lives only inside this block, so it is destroyed before the file handler
        // stops. If opening fails, status keeps its starting value of failure.
        if (std::unique_ptr<store::Catalogue> catalogue =
                std::move(store::Catalogue::Open(0, options.file, store::Access::ReadOnly).value)) {
            status = Print(options, *catalogue);
            // close() stands first in the condition so that it runs even after a failed print. Its
            // failure turns success into failure but leaves an earlier failing status alone.
            if (!catalogue->close().ok() && status == kExitOk)
                status = kExitFailed;
        }
        store::StopFileHandler();
    }
    platform::SetMessageBoxService(nullptr);
    return status;
}

}  // namespace tool
