// The program's command line, read before anything else starts (no display is
// needed to answer --help or --version), and the check that a display is
// there before Qt is asked to open one.
//
//   tabrix [OPTIONS] [FILE.DAT ...] [-- FILE ...]
//
// Every argument that is not an option names a catalogue. Qt's own options
// (-platform NAME, -style NAME, -display HOST:N ...) are left to Qt; any other
// argument that begins with "-" is an unknown option, unless it follows "--".
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace shell {

struct ProgramCommandLine {
    enum class Action {
        Run,       // the program with its windows
        HelpFile,  // the help viewer alone (--help-file)
        Help,      // --help: the usage on standard output
        Version,   // --version
        Wrong,     // a wrong command line: `error` says why
    };
    Action action = Action::Run;
    // The catalogues named, in order, as the file system's bytes.
    std::vector<std::string> files;
    // --help-file FILE; empty for the program's own help file.
    std::string helpFile;
    // The platform that -platform names ("" when none is given).
    std::string platform;
    std::string error;
};

// Reads the arguments after the program's name.
ProgramCommandLine ReadProgramCommandLine(const std::vector<std::string>& args);
ProgramCommandLine ReadProgramCommandLine(int argc, char** argv);

// What --help prints.
std::string ProgramUsage();
// What --version prints: "tabrix (Tabrix) 1.3".
std::string ProgramVersion();

// Why the program cannot open a window, in one line ("" when it can): no
// display to show its windows on. `platform` is the one the command line
// names; `env` reads an environment variable (nullopt when it is not set).
std::string DisplayProblem(const std::string& platform,
                           const std::function<std::optional<std::string>(const char*)>& env);

// Answers what the command line asks without starting the program: --help,
// --version, a wrong command line, or a missing display (the message on
// standard error). The exit status when the program is to end now.
std::optional<int> AnswerCommandLine(const ProgramCommandLine& line);

// While it lives, a platform plugin that cannot start (a display that does
// not answer) ends the program with the one-line message and exit status 1
// instead of Qt's abort. Made just before the QApplication, released once it
// is made; Qt's other messages in between are passed on afterwards.
class DisplayStartGuard {
  public:
    DisplayStartGuard();
    ~DisplayStartGuard();
    DisplayStartGuard(const DisplayStartGuard&) = delete;
    DisplayStartGuard& operator=(const DisplayStartGuard&) = delete;
};

}  // namespace shell
