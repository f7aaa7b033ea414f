// The commands of tabrix-tool.
#pragma once

namespace tool {

// Runs the command line (argv[1] is the command). Returns the exit status.
int RunTool(int argc, char** argv);

}  // namespace tool
