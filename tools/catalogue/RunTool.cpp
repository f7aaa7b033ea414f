#include "RunTool.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "CommandTable.h"
#include "Help.h"
#include "ToolIo.h"
#include "display/Regional.h"
#include "platform/MessageBox.h"
#include "store/FileHandler.h"

namespace tool {

namespace {

// Runs a command whose line has been read, with message boxes on standard
// error, the regional settings of win.ini and the file handler started.
int RunWithStore(const Invocation& line) {
    StderrBoxes boxes;
    platform::SetMessageBoxService(&boxes);
    display::ReadRegionalSettings();
    // A failure has shown its box.
    if (!store::StartFileHandler().ok()) {
        platform::SetMessageBoxService(nullptr);
        return kExitFailed;
    }
    if (!TakeCacheSize()) {
        store::StopFileHandler();
        platform::SetMessageBoxService(nullptr);
        return kExitUsage;
    }
    const int status = line.command().run(line);
    std::cout.flush();
    store::StopFileHandler();
    platform::SetMessageBoxService(nullptr);
    return status;
}

}  // namespace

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
    if (args[0] == "--version") {
        std::cout << Version();
        return kExitOk;
    }
    // For the build, which writes the man page from the command table.
    if (args[0] == "--man-commands" || args[0] == "--man-options") {
        std::cout << (args[0] == "--man-commands" ? ManCommands() : ManOptions());
        return kExitOk;
    }
    const CommandEntry* command = FindCommand(args[0]);
    if (command == nullptr) {
        Fail((args[0].starts_with("-") ? "unknown option \"" : "unknown command \"") + args[0] +
             "\"; tabrix-tool --help lists the commands and options");
        return kExitUsage;
    }
    // COMMAND --help (before a "--", after which it would be an operand).
    const auto optionsEnd = std::find(args.begin(), args.end(), "--");
    if (std::find(args.begin(), optionsEnd, "--help") != optionsEnd ||
        std::find(args.begin(), optionsEnd, "-h") != optionsEnd) {
        std::cout << CommandHelp(*command);
        return kExitOk;
    }
    args.erase(args.begin());
    const std::optional<Invocation> line = ReadCommandLine(*command, args);
    if (!line) {
        return kExitUsage;
    }
    return command->usesStore ? RunWithStore(*line) : command->run(*line);
}

}  // namespace tool
