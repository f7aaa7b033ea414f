/*
 * Turns the command-line words into an InstallOptions value, holds the usage text, and gives the
 * answers used when no dialogs are shown. Parsing stops at the first wrong argument and leaves a
 * message in `error`, so a caller must look there before it uses the other fields. The two
 * UnattendedUi methods print what went wrong on standard error and return a refusal at once,
 * because there is no user to wait for.
 */
#include "install/CommandLine.h"

#include <cstdio>

#include "install/Text.h"
#include "resources/StringIds.h"

namespace install {

InstallOptions ParseInstallArguments(const std::vector<std::string>& arguments) {
    InstallOptions options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // The branch that takes a value moves i on to it, so the loop does not read the value as
        // an argument of its own. With --target /opt/x --yes, i goes from 0 to 1 there and the
        // next round starts at --yes.
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--yes" || argument == "-y") {
            options.yes = true;
        } else if ((argument == "--target" || argument == "--uninstall") && hasValue &&
                   !arguments[i + 1].empty()) {
            (argument == "--target" ? options.target : options.uninstall) = arguments[++i];
        } else if (argument == "--target" || argument == "--uninstall") {
            // Reached when the option is the last argument or is followed by an empty one; the
            // branch above has taken the other cases.
            options.error = argument + " needs a directory";
        } else {
            options.error = "unknown argument: " + argument;
        }
        // Returning here keeps a later mistake from replacing the first message.
        if (!options.error.empty())
            return options;
    }
    // Checked after the loop because the two options may come in either order. An empty string
    // stands for "not given", which works because the loop refuses empty values.
    if (!options.target.empty() && !options.uninstall.empty())
        options.error = "--target and --uninstall cannot be given together";
    return options;
}

// The option names are written out by hand, so a change to the branches of ParseInstallArguments
// needs the same change here.
std::string InstallUsage() {
    return "tabrix-install: installs Tabrix from its install set, as the script tabrix.inf\n"
           "beside it says, and makes its menu group.\n"
           "\n"
           "usage: tabrix-install [--target DIR] [--yes]\n"
           "       tabrix-install --uninstall DIR [--yes]\n"
           "\n"
           "  (nothing)          asks for the directory to install into, then copies the\n"
           "                     files disk by disk and makes the menu group\n"
           "  --target DIR       the directory offered in the install dialog\n"
           "  --yes              installs into DIR (or the script's default) without\n"
           "                     dialogs: a missing disk or a copy error ends the\n"
           "                     installation; messages go to standard error\n"
           "  --uninstall DIR    removes what an installation put into DIR (the files\n"
           "                     named in DIR/tabrix-install.list, and its menu groups);\n"
           "                     asks first unless --yes is given\n"
           "  --help             prints this text\n"
           "\n"
           "The script is looked for in the current directory, then in the settings\n"
           "directory ($TABRIX_WINDIR, else ~/.config/tabrix), then beside\n"
           "tabrix-install. Its text is UTF-8; the disk directories it names resolve\n"
           "against its own directory. A target may start with ~ or $HOME; a relative\n"
           "one is taken from the current directory, and missing directories are made.\n"
           "\n"
           "Exit status: 0 done, 1 cancelled by the user, 2 failed or not complete\n"
           "(the message says which files were not copied and whether the menu\n"
           "groups were made), also for a wrong command line.\n";
}

std::optional<std::string> UnattendedUi::diskPrompt(Installer&, const std::string& label,
                                                    const std::string& directory) {
    std::fprintf(stderr, "%s: %s is not in %s\n", InstallText(resources::kInstCaption).c_str(),
                 label.c_str(), directory.c_str());
    // No value means that no other folder is offered for the disk.
    return std::nullopt;
}

int UnattendedUi::copyErrorDialog(Installer&, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", InstallText(resources::kInstCopyErrorCaption).c_str(),
                 text.c_str());
    // In WsCopy this is the answer that ends the copy with the error's own code.
    return kAnswerExit;
}

}  // namespace install
