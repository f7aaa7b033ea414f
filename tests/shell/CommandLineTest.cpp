// The program's command line and its display check, without starting it.
#include "shell/CommandLine.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Action = shell::ProgramCommandLine::Action;

// One command line and what must be read from it. The last two members default to empty, so a case
// that leaves them out still checks that no help file or platform was taken.
struct LineCase {
    std::vector<std::string> args;
    Action action;
    std::vector<std::string> files;
    std::string helpFile = "";
    std::string platform = "";
};

TEST(ProgramCommandLine, OptionsAreTakenAndOnlyTheOtherArgumentsNameCatalogues) {
    const std::string utf8 = "/home/u/Katalog/jos\xC3\xA9/a.DAT";
    // E9 would have to be followed by continuation bytes in UTF-8, and here a slash follows. A
    // conversion to Unicode and back could not be relied on to keep this name.
    const std::string latin1 = "/home/u/jos\xE9/b.DAT";  // not UTF-8 at all
    // The refused lines differ in cause: a value given to an option that takes none (--version=2,
    // -reverse=1), an unknown option, a value missing at the end (-style), and an argument left
    // over after the help file. A lone "-" counts as a name, not as an option.
    const LineCase cases[] = {
        {{}, Action::Run, {}},
        // Names stay the file system's bytes; empty arguments name nothing.
        {{utf8, "", latin1}, Action::Run, {utf8, latin1}},
        // --help and --version win wherever they stand, and open nothing.
        {{"a.DAT", "--version"}, Action::Version, {}},
        {{"--help", "a.DAT"}, Action::Help, {}},
        {{"-h"}, Action::Help, {}},
        // After "--" every argument is a name, also "--help" and "-x.DAT".
        {{"--", "--help", "-x.DAT"}, Action::Run, {"--help", "-x.DAT"}},
        {{"-"}, Action::Run, {"-"}},
        {{"--help-file"}, Action::HelpFile, {}},
        {{"--help-file", "other.hlp"}, Action::HelpFile, {}, "other.hlp"},
        {{"--help-file=other.hlp"}, Action::HelpFile, {}, "other.hlp"},
        // Qt's options and their values are Qt's, in either spelling.
        {{"-style", "fusion", "a.DAT", "--platform", "offscreen"},
         Action::Run,
         {"a.DAT"},
         "",
         "offscreen"},
        {{"-platform=xcb", "-reverse", "b.DAT"}, Action::Run, {"b.DAT"}, "", "xcb"},
        {{"--version=2"}, Action::Wrong, {}},
        {{"--bogus", "a.DAT"}, Action::Wrong, {}},
        {{"-x"}, Action::Wrong, {}},
        {{"-reverse=1"}, Action::Wrong, {}},
        {{"a.DAT", "-style"}, Action::Wrong, {}},
        {{"--help-file", "x.hlp", "a.DAT"}, Action::Wrong, {}},
    };
    for (const LineCase& c : cases) {
        std::string shown;
        // The brackets make an empty argument visible in the failure message.
        for (const std::string& a : c.args) shown += " [" + a + "]";
        SCOPED_TRACE(shown);
        const shell::ProgramCommandLine line = shell::ReadProgramCommandLine(c.args);
        EXPECT_EQ(line.action, c.action);
        // This holds for refused lines too: "--bogus a.DAT" must give no files, although a.DAT
        // alone would be one.
        EXPECT_EQ(line.files, c.files);
        EXPECT_EQ(line.helpFile, c.helpFile);
        EXPECT_EQ(line.platform, c.platform);
        // An error text is present exactly when the line is refused.
        EXPECT_EQ(line.error.empty(), c.action != Action::Wrong) << line.error;
    }
}

TEST(ProgramCommandLine, AWrongLineSaysWhatIsWrongAndHowToNameAFileThatLooksLikeAnOption) {
    // The message must quote the argument as typed, point to the help and mention "--", the way to
    // pass a name that begins with a dash.
    const shell::ProgramCommandLine line = shell::ReadProgramCommandLine({"--versoin"});
    EXPECT_NE(line.error.find("\"--versoin\""), std::string::npos) << line.error;
    EXPECT_NE(line.error.find("tabrix --help"), std::string::npos) << line.error;
    EXPECT_NE(line.error.find("\"--\""), std::string::npos) << line.error;
    EXPECT_EQ(line.error.find('\n'), std::string::npos);
}

TEST(ProgramCommandLine, TheUsageNamesEveryOptionTheProgramTakes) {
    const std::string usage = shell::ProgramUsage();
    for (const char* option : {"--help-file", "--help", "--version", "--", "-platform"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // version itself open.
    EXPECT_EQ(shell::ProgramVersion().rfind("tabrix (Tabrix) ", 0), 0u);
}

// A platform, an environment and whether start-up must be refused. A variable missing from the map
// is unset, which is different from one present with an empty value.
struct DisplayCase {
    std::string platform;  // the command line's -platform
    std::map<std::string, std::string> env;
    bool problem;
};

TEST(DisplayProblem, ADisplayIsNeededOnlyForThePlatformsThatShowWindowsInASession) {
    // With no platform named, either display variable will do. A named one needs its own: xcb
    // looks for DISPLAY and wayland-egl for WAYLAND_DISPLAY, and the other variable does not help.
    // In a list such as "wayland;xcb" one usable entry is enough. What follows a colon, as in
    // "xcb:nomitshm", does not change which platform is meant.
    const DisplayCase cases[] = {
        {"", {}, true},
        {"", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, true},  // set but empty
        {"", {{"DISPLAY", ":0"}}, false},
        {"", {{"WAYLAND_DISPLAY", "wayland-0"}}, false},
        {"", {{"QT_QPA_PLATFORM", "offscreen"}}, false},
        {"", {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "wayland-0"}}, true},
        {"", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":1"}}, false},
        {"", {{"QT_QPA_PLATFORM", "wayland-egl"}, {"DISPLAY", ":1"}}, true},
        {"", {{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", ":1"}}, false},
        {"", {{"QT_QPA_PLATFORM", "wayland;xcb"}}, true},
        {"", {{"QT_QPA_PLATFORM", "vnc:size=800x600"}}, false},
        // The command line's platform comes before the environment's.
        {"offscreen", {{"QT_QPA_PLATFORM", "xcb"}}, false},
        {"xcb", {{"QT_QPA_PLATFORM", "offscreen"}}, true},
        {"xcb:nomitshm", {{"DISPLAY", ":2"}}, false},
    };
    for (const DisplayCase& c : cases) {
        std::string shown = "-platform " + c.platform;
        for (const auto& [name, value] : c.env) shown += " " + name + "=" + value;
        SCOPED_TRACE(shown);
        // The check reads variables through this function, so the test passes in the case's map
        // and does not depend on the display of the machine it runs on.
        const std::string problem =
            shell::DisplayProblem(c.platform, [&c](const char* name) -> std::optional<std::string> {
                auto it = c.env.find(name);
                // Unset gives nullopt, while a variable set to nothing gives an empty string, so
                // the check sees both forms.
                return it == c.env.end() ? std::nullopt : std::optional<std::string>(it->second);
            });
        // An empty result means that the program can start.
        EXPECT_EQ(!problem.empty(), c.problem) << problem;
        if (c.problem) {
            // One line that says what is missing and how to give it a display.
            EXPECT_EQ(problem.find('\n'), std::string::npos);
            EXPECT_NE(problem.find("display"), std::string::npos);
            EXPECT_NE(problem.find("xvfb-run tabrix"), std::string::npos);
        }
    }
}

}  // namespace
