// tabrix-print: prints a window's list of a catalogue, as the program prints
// it, to a PDF file or a printer. tabrix-tool print runs it.
#include "PrintCommand.h"

int main(int argc, char** argv) {
    return tool::RunPrint(argc, argv);
}
