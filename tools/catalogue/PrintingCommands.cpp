// print: a window's list on paper or in a PDF, drawn by tabrix-print (the
// one part of the tool that needs Qt), a helper installed with the program.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Commands.h"
#include "ToolIo.h"

namespace tool {

namespace {

// tabrix-print beside this program (the build, an install set), else where
// an installation puts it: the program's folder (../libexec/tabrix from bin/).
std::string PrintProgram() {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string folder;
    if (n > 0) {
        self[n] = '\0';
        folder = self;
        folder = folder.substr(0, folder.rfind('/') + 1);
    }
    const std::string beside = folder + "tabrix-print";
    if (::access(beside.c_str(), X_OK) == 0) {
        return beside;
    }
    return folder + TABRIX_PRINT_FROM_BIN;
}

}  // namespace

// Runs tabrix-print with the arguments after "print". Returns only when it
// cannot be run.
int Print(const Invocation& line) {
    std::string program = PrintProgram();
    std::vector<std::string> arguments = line.arguments();
    std::vector<char*> argv{program.data()};
    for (std::string& a : arguments) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    Fail("printing is not available: " + program + " cannot be run (" + std::strerror(errno) + ")");
    return kExitFailed;
}

}  // namespace tool
