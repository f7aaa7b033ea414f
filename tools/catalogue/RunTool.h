// tabrix-tool's command line: the command named by argv[1], run as its entry
// in the command table says.
#pragma once

namespace tool {

// Runs the command line (argv[1] is the command). Returns the exit status.
int RunTool(int argc, char** argv);

}  // namespace tool
