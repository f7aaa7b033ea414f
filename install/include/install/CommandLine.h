// The installer's command line, and the dialogs of a run that nobody
// watches: an unattended installation answers them itself and writes what
// they would show to standard error.
#pragma once

#include <string>
#include <vector>

#include "install/Installer.h"

namespace install {

struct InstallOptions {
    bool help = false;
    bool version = false;
    bool yes = false;       // --yes: no dialogs, no questions
    std::string target;     // --target DIR
    std::string uninstall;  // --uninstall DIR
    std::string error;      // what is wrong with the command line; "" when nothing
};

// The arguments after the program's name, read by QCommandLineParser (so
// --target=DIR and -yh work as well); the first fault is in `error`.
InstallOptions ParseInstallArguments(const std::vector<std::string>& arguments);
// What --help prints; the lines of the options come from the same table
// that the parser reads them with.
std::string InstallUsage();
// What --version prints.
std::string InstallVersion();

class UnattendedUi : public InstallerUi {
  public:
    std::optional<std::string> installDialog(Installer&, const std::string&) override {
        return std::nullopt;
    }
    // A missing disk: said once for each disk, and cancelled.
    std::optional<std::string> diskPrompt(Installer& installer, const std::string& label,
                                          const std::string& directory,
                                          const std::string& problem) override;
    // A copy error: said, and the file is passed over (Ignore), so that every
    // file that can be copied is, and the end message names every one that
    // was not.
    int copyErrorDialog(Installer& installer, const std::string& text) override;

  private:
    std::vector<std::string> disksSaid_;
};

}  // namespace install
