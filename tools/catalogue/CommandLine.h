// A command's command line, read against its entry in the command table:
// the operands and the options in the order given, and the issue options
// (--month, --day, --year, --major, --minor) that several commands share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CommandTable.h"

namespace tool {

struct Option {
    std::string name;   // "--month"
    std::string value;  // "" for a flag
};

class Invocation {
  public:
    Invocation(const CommandEntry& command, std::vector<std::string> arguments,
               std::vector<std::string> operands, std::vector<Option> options);

    const CommandEntry& command() const { return *command_; }
    // The arguments after the command's name, as given.
    const std::vector<std::string>& arguments() const { return arguments_; }
    const std::vector<std::string>& operands() const { return operands_; }
    const std::vector<Option>& options() const { return options_; }

    // The option as given last, or nullptr.
    const Option* find(const std::string& name) const;
    bool has(const std::string& name) const { return find(name) != nullptr; }

    // Writes "usage: tabrix-tool NAME USAGE" to standard error and gives the
    // exit status of a wrong command line.
    int usageFailure() const;

  private:
    const CommandEntry* command_;
    std::vector<std::string> arguments_;
    std::vector<std::string> operands_;
    std::vector<Option> options_;
};

// Splits the arguments after the command's name. An argument starting with
// "--" is one of the command's options (anything else is an error), "--"
// ends the options; then the number of operands is checked. nullopt after a
// message on standard error.
std::optional<Invocation> ReadCommandLine(const CommandEntry& command,
                                          const std::vector<std::string>& args);

// "usage: tabrix-tool NAME USAGE".
std::string UsageLine(const CommandEntry& command);

struct Issue {
    std::uint8_t month = 0, day = 0, year = 0, volumeMajor = 0, volumeMinor = 0;

    // Into an article record or search criteria.
    template <typename T>
    void setIn(T& to) const {
        to.month = month;
        to.day = day;
        to.year = year;
        to.volumeMajor = volumeMajor;
        to.volumeMinor = volumeMinor;
    }
};

// The issue options. In a search "*" stands for any value and the limits
// are those of the search dialog; for naming an article any byte value is
// accepted (imports may have stored one). A year is read as the editor
// reads it (display::ByteOfYear); naming an article, also 2155, the year
// of byte 255 that older imports stored for -1. nullopt after a message.
std::optional<Issue> IssueOptions(const Invocation& line, bool search);

// Whether any of the issue options is given.
bool HasIssueOptions(const Invocation& line);

}  // namespace tool
