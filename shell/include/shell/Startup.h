// The program's life: start-up, the loop and shutdown.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QApplication;

namespace shell {

enum class ModuleLoad;  // shell/Modules.h

struct StartOptions {
    // The catalogues named on the command line, in order.
    std::vector<std::string> files;
    // Where the drop and common-dialog modules are looked for: the
    // executable's directory when empty.
    std::string moduleDir;
    // Guard against a second copy (the program; tests switch it off).
    bool singleInstance = true;
    // The show command: the frame shown maximized or minimized from the
    // start.
    bool showMaximized = false;
    bool showMinimized = false;
};

// The start-up steps up to the reopened catalogues, into the Application
// that the caller made (App()). Returns false when the program is to end at
// once (another copy runs, or start-up failed); the exit code is then 0.
bool StartTabrix(const StartOptions& options);

// Shutdown after the loop: frees the modules and checks that no record list
// is left.
void ShutdownTabrix();

// The whole program with an Application of its own: start-up, the loop,
// shutdown. Returns the exit code.
int RunTabrix(QApplication& app, const StartOptions& options);

// Reads the default printer into the Application's printer names at
// start-up, once the common-dialog module was looked for (the printing
// module sets it; without one the names stay empty).
void SetDefaultPrinterReader(std::function<void(ModuleLoad commonDialogs)> reader);

// The name of the one-copy server (a socket in $XDG_RUNTIME_DIR) of a user
// on one display in one session: a second start hands its catalogues over
// to a copy that runs on the same display (X11 or Wayland) in the same
// session only; on another display or in another session it runs a copy of
// its own.
std::string OneCopyServerName(unsigned uid, const std::string& display,
                              const std::string& waylandDisplay, const std::string& session);

}  // namespace shell
