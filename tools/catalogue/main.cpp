// tabrix-tool: scripting, checking and timing catalogues without the GUI.
#include "RunTool.h"

int main(int argc, char** argv) {
    return tool::RunTool(argc, argv);
}
