// The commands of tabrix-tool, each described once: its name, its usage
// line, the operands and options it takes, a one-line summary and the text
// that --help and the man page show. The command line is read against the
// entry, and the usage messages, --help and the man page's COMMANDS section
// are made from the table. A new command is one entry in CommandTable.cpp
// and its function (declared in Commands.h, defined in the file of its
// kind).
#pragma once

#include <cstddef>
#include <limits>
#include <string_view>
#include <vector>

namespace tool {

class Invocation;

// Runs a command whose command line has been read; returns the exit status.
using CommandFunction = int (*)(const Invocation&);

struct OptionEntry {
    std::string_view name;    // "--month"
    bool takesValue = false;  // the next argument is its value
};

// Operands without an upper limit (merge-keywords KEEP OTHER...).
inline constexpr std::size_t kAnyNumber = std::numeric_limits<std::size_t>::max();

struct CommandEntry {
    std::string_view name;   // "import"
    std::string_view usage;  // what follows the name: "FILE TEXTFILE [--replace]"
    // How many operands (FILE and the names after it) the command takes.
    std::size_t leastOperands = 1;
    std::size_t mostOperands = 1;
    std::vector<OptionEntry> options = {};
    std::string_view summary;  // one line, for the short usage
    // The description: lines of at most 66 characters, paragraphs separated
    // by an empty line; --help indents it, the man page fills it.
    std::string_view details;
    CommandFunction run = nullptr;
    // false: the command runs before the file handler starts and without
    // the message boxes of the store (print hands over to tabrix-print).
    bool usesStore = true;
};

// The tool's own options, which stand in place of a command.
struct ToolOptionEntry {
    std::vector<std::string_view> names;  // {"-h", "--help"}
    std::string_view summary;             // one line
};
const std::vector<ToolOptionEntry>& ToolOptions();

// Every command, in the order --help lists them.
const std::vector<CommandEntry>& CommandTable();
// The command of that name, or nullptr.
const CommandEntry* FindCommand(std::string_view name);

}  // namespace tool
