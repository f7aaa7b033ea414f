// The Program Manager stand-in's work: it reads bracketed command strings
// such as "[creategroup(Tabrix)][additem(/opt/tabrix/tabrix,"Tabrix",,0)]"
// and applies them to the desktop menu of the XDG base directories. A group
// is a menu folder (a .menu file that merges into the applications menu and
// a .directory entry); an item is a .desktop entry in the group's folder of
// applications. Names never become paths of their own: a "/" in a group or
// item name is kept out of the file names.
//
// A program that brings its own desktop entry, PROGRAM.desktop beside it (the
// one its package installs), gives its item what that entry says about
// documents: the field code of its Exec (%F ...), MimeType, StartupWMClass,
// Comment, GenericName, Keywords and StartupNotify; a MIME package beside it,
// PROGRAM.xml, goes into the user's MIME database while the group is there.
// The MIME and desktop databases are refreshed when such an item comes or
// goes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace progman {

struct Command {
    std::string name;  // lower case
    std::vector<std::string> arguments;
};

// Splits a command block into its commands; false on a syntax error.
bool ParseCommands(const std::string& text, std::vector<Command>& out);

class ProgmanMenu {
  public:
    // dataHome and configHome: $XDG_DATA_HOME and $XDG_CONFIG_HOME.
    ProgmanMenu(std::filesystem::path dataHome, std::filesystem::path configHome);
    // Both from the environment, with the XDG defaults.
    static ProgmanMenu FromEnvironment();

    // Applies a command block; false when it does not parse or a command
    // fails. exitRequested() tells whether it held "exitprogman".
    bool execute(const std::string& commands);
    bool exitRequested() const { return exit_; }

    // Where a group's parts live; empty paths for a name that cannot be a
    // file name.
    std::filesystem::path groupFolder(const std::string& group) const;
    std::filesystem::path menuFile(const std::string& group) const;
    std::filesystem::path directoryFile(const std::string& group) const;
    // The MIME package that an item of the group brought.
    std::filesystem::path mimePackage(const std::string& group, const std::string& title) const;
    bool groupExists(const std::string& group) const;

  private:
    bool apply(const Command& command);
    bool createGroup(const std::string& group);
    bool deleteGroup(const std::string& group);
    bool addItem(const std::vector<std::string>& arguments);

    // Runs update-mime-database and update-desktop-database on the data
    // folder, when they are installed.
    void refreshDatabases() const;

    std::filesystem::path dataHome_;
    std::filesystem::path configHome_;
    std::string current_;
    bool exit_ = false;
};

// A name made fit to be one file name: "/" and control characters become
// "_"; "" when nothing usable is left ("", "." or "..").
std::string SafeFileName(const std::string& name);
// A desktop entry string value with its escapes; an Exec argument in quotes.
std::string DesktopValue(const std::string& text);
std::string DesktopExecArgument(const std::string& path);

}  // namespace progman
