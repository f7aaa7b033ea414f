// tabrix-print: prints a window's list of a catalogue, as the program prints
// it, to a PDF file or a printer. tabrix-tool print runs it.
#include <QGuiApplication>

#include "PrintCommand.h"

int main(int argc, char** argv) {
    // No window is shown: the pages are drawn without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);
    return tool::RunPrint(argc, argv);
}
