// The texts of tabrix-tool --help.
#pragma once

#include <string>

namespace tool {

// One line per command, for a wrong command line.
std::string Usage();
// Every command with its arguments and what it prints.
std::string Help();

}  // namespace tool
