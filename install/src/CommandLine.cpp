/*
 * Turns the arguments of tabrix-install into InstallOptions, builds its help and version texts,
 * and answers the copy questions of a run without dialogs. One option table feeds both the parser
 * and the option list in the help, so an option added there appears in both. Parsing prints
 * nothing and does not exit: a fault comes back as text in the error field, and the caller must
 * look there before using the rest. The unattended answers never wait for anybody; they report on
 * standard error and let the copy go on.
 */
#include "install/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "install/Text.h"
#include "resources/StringIds.h"
#include "resources/Version.h"

namespace install {

namespace {

// The installer's options, with what --help says of each.
struct OptionText {
    QCommandLineOption option;
    const char* help;  // the option's lines in --help, after its name
};

// Built on first use and kept until the program ends, which Option() relies on when it hands out
// references into it.
const std::vector<OptionText>& Options() {
    static const std::vector<OptionText> options = {
        {QCommandLineOption(QStringLiteral("target"), QString(), QStringLiteral("DIR")),
         "the directory offered in the install dialog"},
        {QCommandLineOption(QStringList{QStringLiteral("y"), QStringLiteral("yes")}),
         "installs into DIR (or the script's default) without\n"
         "dialogs: a file that cannot be copied (a missing disk,\n"
         "a copy error) is passed over, and the end message names\n"
         "every such file; messages go to standard error"},
        {QCommandLineOption(QStringLiteral("uninstall"), QString(), QStringLiteral("DIR")),
         "removes what an installation put into DIR (the files\n"
         "named in DIR/tabrix-install.list, and its menu groups);\n"
         "asks first unless --yes is given"},
        {QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}),
         "prints this text"},
        {QCommandLineOption(QStringLiteral("version")), "prints the version"},
    };
    return options;
}

// Finds an option by its short or long name. An unknown name is a programming error, not a user's,
// so it aborts.
const QCommandLineOption& Option(const char* name) {
    for (const OptionText& o : Options())
        if (o.option.names().contains(QLatin1String(name)))
            return o.option;
    std::abort();  // a name of this file's own table
}

std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

// "--target DIR", "--yes": the long name and the value it takes.
std::string Synopsis(const QCommandLineOption& option) {
    // The long name is the last in each list of the table ("y", then "yes"), so a new option must
    // keep that order.
    std::string text = "--" + Utf8(option.names().back());
    if (!option.valueName().isEmpty())
        text += " " + Utf8(option.valueName());
    return text;
}

}  // namespace

// Expects the arguments without the program name. The first fault found ends the work, and fields
// not reached by then keep their defaults.
InstallOptions ParseInstallArguments(const std::vector<std::string>& arguments) {
    QCommandLineParser parser;
    for (const OptionText& o : Options()) parser.addOption(o.option);
    // Qt takes the first entry for the program's name and skips it, so one is put in front;
    // without it the first real argument would be lost.
    QStringList line{QStringLiteral("tabrix-install")};
    for (const std::string& a : arguments)
        line << QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()));

    InstallOptions options;
    // parse() only reports a fault, whereas process() would print its own message and end the
    // program.
    if (!parser.parse(line)) {
        // The parser stops at the first fault: an unknown option, or one
        // without its value.
        if (!parser.unknownOptionNames().isEmpty()) {
            // The parser gives the name without dashes, so they are put back by its length: "x"
            // becomes "-x" and "colour" becomes "--colour".
            const QString name = parser.unknownOptionNames().first();
            options.error =
                std::string("unknown argument: ") + (name.size() == 1 ? "-" : "--") + Utf8(name);
        } else {
            // Qt's own message stands unless it quotes one of the two options that take a value;
            // then a plainer one replaces it.
            options.error = Utf8(parser.errorText());
            for (const char* name : {"target", "uninstall"})
                if (parser.errorText().contains(QStringLiteral("'--") + QLatin1String(name) +
                                                QLatin1Char('\'')))
                    options.error = std::string("--") + name + " needs a directory";
        }
        return options;
    }
    options.help = parser.isSet(Option("help"));
    options.version = parser.isSet(Option("version"));
    options.yes = parser.isSet(Option("yes"));
    // No bare words are accepted, so "tabrix-install /opt/x" fails here, naming "/opt/x".
    if (!parser.positionalArguments().isEmpty()) {
        options.error = "unknown argument: " + Utf8(parser.positionalArguments().first());
        return options;
    }
    for (const char* name : {"target", "uninstall"}) {
        const QCommandLineOption& option = Option(name);
        if (!parser.isSet(option))
            continue;
        // The last one given counts; an empty one names no directory.
        const QString value = parser.values(option).last();
        // "--target=a --target=" therefore fails, although the first value was usable.
        if (value.isEmpty()) {
            options.error = std::string("--") + name + " needs a directory";
            return options;
        }
        (std::string_view(name) == "target" ? options.target : options.uninstall) = Utf8(value);
    }
    if (!options.target.empty() && !options.uninstall.empty())
        options.error = "--target and --uninstall cannot be given together";
    return options;
}

std::string InstallUsage() {
    std::string text =
        "tabrix-install: installs Tabrix from its install set, as the script tabrix.inf\n"
        "beside it says, and makes its menu group.\n"
        "\n"
        "usage: tabrix-install [--target DIR] [--yes]\n"
        "       tabrix-install --uninstall DIR [--yes]\n"
        "       tabrix-install --help | --version\n"
        "\n"
        "  (nothing)          asks for the directory to install into, then copies the\n"
        "                     files disk by disk and makes the menu group\n";
    for (const OptionText& o : Options()) {
        std::string name = "  " + Synopsis(o.option);
        // Pads the name to the column where the help starts: "  --target DIR" has 14 characters
        // and gets 7 blanks. A name of 21 or more would be cut or run into its help.
        name.resize(21, ' ');
        std::string_view help = o.help;
        // Splits the help at its newlines; the first line follows the name, the others are
        // indented by 21 blanks to stand below it. The last piece has no newline, so the whole
        // rest is taken off and the loop ends.
        for (bool first = true; !help.empty(); first = false) {
            const std::size_t end = help.find('\n');
            text += (first ? name : std::string(21, ' ')) + std::string(help.substr(0, end)) + "\n";
            help.remove_prefix(end == std::string_view::npos ? help.size() : end + 1);
        }
    }
    return text +
           "\n"
           "The script is looked for beside tabrix-install, then in the current\n"
           "directory, then in the settings directory ($TABRIX_WINDIR, else\n"
           "~/.config/tabrix). Its text is UTF-8; the disk directories it names resolve\n"
           "against its own directory. A target may start with ~ or $HOME; a relative\n"
           "one is taken from the current directory, and missing directories are made.\n"
           "\n"
           "Exit status: 0 done, 1 cancelled by the user, 2 failed or not complete\n"
           "(the message says which files were not copied and whether the menu\n"
           "groups were made), also for a wrong command line.\n";
}

std::string InstallVersion() {
    return std::string("tabrix-install (Tabrix) ") + resources::kVersionText + "\n";
}

// Gives no folder, so the file cannot be found elsewhere. The question comes again for each file
// of a missing disk, so each pair of label and directory is reported only once.
std::optional<std::string> UnattendedUi::diskPrompt(Installer&, const std::string& label,
                                                    const std::string& directory,
                                                    const std::string&) {
    const std::string said = label + '\n' + directory;
    if (std::find(disksSaid_.begin(), disksSaid_.end(), said) == disksSaid_.end()) {
        disksSaid_.push_back(said);
        std::fprintf(stderr, "tabrix-install: %s is not in %s\n", label.c_str(), directory.c_str());
    }
    return std::nullopt;
}

// Joins the message into one line for standard error. WsCopy takes kAnswerIgnore as leave to list
// the file in notCopied and go on.
int UnattendedUi::copyErrorDialog(Installer&, const std::string& text) {
    std::string line = text;
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::fprintf(stderr, "tabrix-install: %s\n", line.c_str());
    return kAnswerIgnore;
}

}  // namespace install
