// The print command of tabrix-tool, in a program of its own (tabrix-print)
// because it draws with Qt, which the other commands do without.
#pragma once

namespace tool {

// argv[1] is the catalogue, then the options (see tabrix-tool --help), or
// --help or --version. Makes the application that draws the pages (without
// a display) once the command line is read. Returns the exit status.
int RunPrint(int argc, char** argv);

}  // namespace tool
