// print: a window's list on paper or in a PDF, drawn by tabrix-print (the
// one part of the tool that needs Qt), which lies beside this program.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Commands.h"
#include "ToolIo.h"

namespace tool {

// Runs tabrix-print from this program's folder with the arguments after
// "print". Returns only when it cannot be run.
int Print(const Invocation& line) {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string program;
    if (n > 0) {
        self[n] = '\0';
        program = self;
        program = program.substr(0, program.rfind('/') + 1);
    }
    program += "tabrix-print";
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
