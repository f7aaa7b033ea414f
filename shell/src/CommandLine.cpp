/*
 * Reads the program's command line, answers what can be answered without a window, and reports a
 * missing display in plain words before Qt would abort. ReadProgramCommandLine turns the arguments
 * into a request, and AnswerCommandLine either prints and returns an exit status or returns
 * nothing, which means the program should go on. DisplayStartGuard covers the next step, the
 * making of the Qt application: while it lives, Qt's messages are held back and a fatal one ends
 * the process with a readable message. Its destructor passes the held messages on.
 */
#include "shell/CommandLine.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "resources/Version.h"

namespace shell {

namespace {

// These two values are also promised in the text of ProgramUsage and have to agree with it.
constexpr int kExitNoDisplay = 1;
constexpr int kExitUsage = 2;

// Qt's own options (QGuiApplication and QApplication take them out of the
// command line): whether the next argument is the option's value. Qt takes
// each with one dash or two.
struct QtOption {
    std::string_view name;
    bool takesValue;
};
// Options that take a value matter most here: an entry marked wrongly would let the value be read
// as a catalogue name, or swallow a name as a value.
constexpr QtOption kQtOptions[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"qwindowicon", true},
    {"qwindowtitle", true},
    {"session", true},
    {"display", true},
    {"geometry", true},
    {"name", true},
    {"title", true},
    {"style", true},
    {"stylesheet", true},
    {"qmljsdebugger", true},
    {"reverse", false},
    {"widgetcount", false},
    {"nograb", false},
    {"dograb", false},
    {"sync", false},
};

// The Qt option an argument names ("-style", "--style", "-style=fusion"), or
// nullptr.
const QtOption* QtOptionOf(std::string_view arg, std::string_view* inlineValue) {
    // The argument must begin with a dash. "--style=fusion" gives the name "style" and the value
    // "fusion"; without "=" the caller's value is left untouched. The value is a view into the
    // argument and lives no longer than it.
    std::string_view name = arg.substr(arg.starts_with("--") ? 2 : 1);
    const std::size_t equals = name.find('=');
    if (equals != std::string_view::npos) {
        *inlineValue = name.substr(equals + 1);
        name = name.substr(0, equals);
    }
    for (const QtOption& option : kQtOptions) {
        // An option without a value does not match when one is attached, so "-reverse=1" is
        // reported as unknown.
        if (option.name == name && (option.takesValue || equals == std::string_view::npos)) {
            return &option;
        }
    }
    return nullptr;
}

bool Set(const std::optional<std::string>& value) {
    return value && !value->empty();
}

// "xvfb-run tabrix" and a desktop session: the two ways to a display.
constexpr char kDisplayAdvice[] =
    ": start it in a desktop session, or give it a virtual display with \"xvfb-run tabrix\".";

// The message of a platform plugin that could not start, and the display it
// was to use.
std::string StartFailure() {
    std::string where;
    // DISPLAY is named when it is set and not empty; WAYLAND_DISPLAY is looked at only otherwise.
    if (const char* display = std::getenv("DISPLAY"); display && *display) {
        where = std::string(" (DISPLAY=") + display + ")";
    } else if (const char* wayland = std::getenv("WAYLAND_DISPLAY"); wayland && *wayland) {
        where = std::string(" (WAYLAND_DISPLAY=") + wayland + ")";
    }
    return "tabrix: cannot open its display" + where +
           ", and it needs one (an X11 or Wayland session)" + kDisplayAdvice;
}

// What Qt said while the application was being made, passed on once it is.
struct HeldMessage {
    QtMsgType type;
    std::string category;
    std::string text;
};
std::vector<HeldMessage>& HeldMessages() {
    static std::vector<HeldMessage> messages;
    return messages;
}
QtMessageHandler g_previousHandler = nullptr;

void HoldOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // _Exit runs no destructors and no exit handlers, which would meet a half-made application. It
    // need not write out open streams either, hence the flush before it.
    if (type == QtFatalMsg) {
        // The platform plugin could not start: Qt would abort next.
        std::fprintf(stderr, "%s\n", StartFailure().c_str());
        std::fflush(stderr);
        std::_Exit(kExitNoDisplay);
    }
    // The texts are copied because the context's pointers need not outlive this call. They are
    // stored in the local 8-bit encoding and must be read back the same way.
    HeldMessages().push_back(
        {type, context.category ? context.category : "", text.toLocal8Bit().toStdString()});
}

}  // namespace

ProgramCommandLine ReadProgramCommandLine(const std::vector<std::string>& args) {
    using Action = ProgramCommandLine::Action;
    ProgramCommandLine line;
    bool optionsEnded = false;
    // Starts from a fresh result, so nothing read before the error, such as file names, is passed
    // on with it.
    auto wrong = [](std::string error) {
        ProgramCommandLine refused;
        refused.action = Action::Wrong;
        refused.error = std::move(error);
        return refused;
    };
    // Read from left to right, and the first help, version or wrong option ends it: "--help
    // --bogus" prints the help, "--bogus --help" is refused.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.empty()) {
            continue;
        }
        // A single "-" counts as a file name, as does everything after "--".
        if (optionsEnded || arg[0] != '-' || arg == "-") {
            line.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            // Answered whatever else the line holds.
            line.action = Action::Help;
            line.files.clear();
            return line;
        } else if (arg == "--version") {
            line.action = Action::Version;
            line.files.clear();
            return line;
        } else if (arg == "--help-file" || arg.starts_with("--help-file=")) {
            line.action = Action::HelpFile;
            // "--help-file" has 11 characters, so a longer argument has "=" at index 11 and the
            // name from 12 on. "--help-file=" leaves the name empty.
            if (arg.size() > 11) {
                line.helpFile = arg.substr(12);
            } else if (i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '-') {
                // The next argument is the name only if it is not empty and does not begin with
                // "-". Stepping i past it keeps it from being read again as a catalogue.
                line.helpFile = args[++i];
            }
        } else {
            std::string_view value;
            const QtOption* qt = QtOptionOf(arg, &value);
            const bool hasInlineValue = arg.find('=') != std::string::npos;
            if (!qt) {
                return wrong("unknown option \"" + arg +
                             "\" (tabrix --help lists the options; a catalogue whose name "
                             "begins with \"-\" is named after \"--\")");
            }
            std::string given(value);
            if (qt->takesValue && !hasInlineValue) {
                if (i + 1 >= args.size()) {
                    return wrong("the option " + arg + " needs a value");
                }
                // The next argument is taken as it is, even if it is empty or begins with a dash.
                given = args[++i];
            }
            // The other options are only checked and stepped over; Qt reads them itself. The
            // platform is kept for DisplayProblem, and the last one given counts.
            if (qt->name == "platform") {
                line.platform = given;
            }
        }
    }
    // Tested after the loop because the files may stand on either side of the option, as in "a.dat
    // --help-file".
    if (line.action == Action::HelpFile && !line.files.empty()) {
        return wrong("--help-file shows the help alone and opens no catalogue (\"" +
                     line.files.front() + "\")");
    }
    return line;
}

ProgramCommandLine ReadProgramCommandLine(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        // A null entry becomes an empty argument, which the reader skips.
        args.emplace_back(argv[i] ? argv[i] : "");
    }
    return ReadProgramCommandLine(args);
}

std::string ProgramUsage() {
    return R"(usage: tabrix [FILE.DAT ...]
       tabrix --help-file [HELPFILE]

Tabrix keeps catalogues of magazine articles. It reopens the catalogues that
were open when it last ended, then opens those named on the command line.
Only one copy runs for a user: starting it again with file names opens them
in the running copy.

Options:
  --help-file [HELPFILE]  shows only the help viewer, on the contents of
                          HELPFILE (the program's own help file when none is
                          named)
  -h, --help              prints this text
  --version               prints the version
  --                      ends the options: every argument after it names a
                          catalogue, also one that begins with "-"

Qt's own options (-platform NAME, -style NAME, -display HOST:N ...) are taken
as Qt takes them. The program needs a display (an X11 or Wayland session);
xvfb-run tabrix gives it a virtual one.

Exit status: 0 when the program ends, 1 when it finds no display, 2 for a
wrong command line.
)";
}

std::string ProgramVersion() {
    return std::string("tabrix (Tabrix) ") + resources::kVersionText + "\n";
}

std::string DisplayProblem(const std::string& platform,
                           const std::function<std::optional<std::string>(const char*)>& env) {
    const bool x11 = Set(env("DISPLAY"));
    const bool wayland = Set(env("WAYLAND_DISPLAY"));
    // The platforms Qt is to try, in order: the command line's, else
    // QT_QPA_PLATFORM's ("wayland;xcb" tries both), else the default, which
    // takes whichever session there is.
    std::string platforms = platform;
    if (platforms.empty()) {
        platforms = env("QT_QPA_PLATFORM").value_or("");
    }
    if (platforms.empty()) {
        return x11 || wayland ? std::string()
                              : std::string(
                                    "tabrix: needs a display (an X11 or Wayland "
                                    "session), and neither DISPLAY nor WAYLAND_DISPLAY "
                                    "is set") +
                                    kDisplayAdvice;
    }
    std::string needed;
    std::size_t start = 0;
    // Each part ends at ";" or at the end of the text. "wayland;xcb" has 11 characters: the parts
    // start at 0 and 8, then start becomes 12 and the loop ends.
    while (start <= platforms.size()) {
        std::size_t end = platforms.find(';', start);
        if (end == std::string::npos) {
            end = platforms.size();
        }
        // "xcb:option=value": the name before the options.
        std::string name = platforms.substr(start, end - start);
        name = name.substr(0, name.find(':'));
        start = end + 1;
        if (name == "xcb") {
            // One platform that can start is enough, so the first one found ends the search
            // without a problem.
            if (x11) {
                return std::string();
            }
            // Collects the variables that were missing, in the order tried: "wayland;xcb" gives
            // "WAYLAND_DISPLAY nor DISPLAY", and the message then begins with "neither".
            needed += needed.empty() ? "DISPLAY" : " nor DISPLAY";
        } else if (name.starts_with("wayland")) {
            if (wayland) {
                return std::string();
            }
            needed += needed.empty() ? "WAYLAND_DISPLAY" : " nor WAYLAND_DISPLAY";
        } else if (!name.empty()) {
            return std::string();  // offscreen, vnc, eglfs ...: no session needed
        }
    }
    // Only empty names were listed, as in ";", so there is nothing to report.
    if (needed.empty()) {
        return std::string();
    }
    return "tabrix: needs a display for the platform \"" + platforms + "\", and " +
           (needed.find(" nor ") != std::string::npos ? "neither " : "") + needed +
           (needed.find(" nor ") != std::string::npos ? " is set" : " is not set") + kDisplayAdvice;
}

std::optional<int> AnswerCommandLine(const ProgramCommandLine& line) {
    using Action = ProgramCommandLine::Action;
    switch (line.action) {
        case Action::Help:
            std::fputs(ProgramUsage().c_str(), stdout);
            return 0;
        case Action::Version:
            std::fputs(ProgramVersion().c_str(), stdout);
            return 0;
        case Action::Wrong:
            std::fprintf(stderr, "tabrix: %s\n", line.error.c_str());
            return kExitUsage;
        case Action::Run:
        case Action::HelpFile:
            // The help viewer is a window too, so both go on to the display check.
            break;
    }
    const std::string problem =
        DisplayProblem(line.platform, [](const char* name) -> std::optional<std::string> {
            const char* value = std::getenv(name);
            return value ? std::optional<std::string>(value) : std::nullopt;
        });
    // An empty text means that no problem was found.
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return kExitNoDisplay;
    }
    return std::nullopt;
}

DisplayStartGuard::DisplayStartGuard() {
    HeldMessages().clear();
    // The earlier handler is kept in one global, so only one guard may live at a time: a second
    // would store HoldOrEnd as the handler to return to.
    g_previousHandler = qInstallMessageHandler(&HoldOrEnd);
}

DisplayStartGuard::~DisplayStartGuard() {
    // The handler is put back before the messages are passed on; otherwise they could end up in
    // the held list again.
    qInstallMessageHandler(g_previousHandler);
    std::vector<HeldMessage> held;
    // Swapping empties the shared list first, so a handler that logs something itself cannot
    // disturb the loop below.
    held.swap(HeldMessages());
    for (const HeldMessage& m : held) {
        const QMessageLogContext context(nullptr, 0, nullptr,
                                         m.category.empty() ? nullptr : m.category.c_str());
        const QString text = QString::fromLocal8Bit(m.text.data(), qsizetype(m.text.size()));
        if (g_previousHandler) {
            g_previousHandler(m.type, context, text);
        } else {
            std::fprintf(stderr, "%s\n", m.text.c_str());
        }
    }
}

}  // namespace shell
