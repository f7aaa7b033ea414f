// The texts that describe tabrix-tool, made from the command table: the short
// usage of a wrong command line, --help, and the COMMANDS section of the man
// page.
#pragma once

#include <string>
#include <string_view>

#include "CommandTable.h"

namespace tool {

// The command line's form and one line per command, for a wrong command
// line.
std::string Usage();
// Every command with its arguments and what it does.
std::string Help();
// One command's usage line and what it does (COMMAND --help).
std::string CommandHelp(const CommandEntry& command);
// "tabrix-tool (Tabrix) 1.3".
std::string Version();
// The man page's COMMANDS section (roff): one tagged paragraph per command.
// The build writes it into packaging/tabrix-tool.1.in.
std::string ManCommands();
// The man page's OPTIONS section (roff), from the tool's own options.
std::string ManOptions();

// `text` (paragraphs separated by empty lines) filled into lines of at most
// `width` characters, each indented by `indent` blanks.
std::string Wrapped(std::string_view text, std::size_t indent, std::size_t width);

}  // namespace tool
