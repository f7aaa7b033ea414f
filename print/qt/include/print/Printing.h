// Printing in the program: the frame's commands Page Setup (105), Print
// (106) and Print Preview (107), the reading of the default printer at
// start-up, and the print settings of the whole program (the printer names
// live in the Application; the print dialog's printer, the copies and "Only
// Selected" here).
//
// Print prints the active catalogue window through its list printer
// (CatalogueWindow::listPrinter): with the common-dialog module the common
// Print dialog chooses printer, All or Selection and copies; without it the
// program's own "PrintSetup" dialog chooses copies and "Only Selected" and
// the default printer of WIN.INI is used. While the job runs the "Printing"
// dialog is modal for the whole program, so nothing can change the
// catalogue; its Cancel stops the job and nothing is printed.
#pragma once

#include <functional>
#include <memory>

#include "print/PrintSettings.h"
#include "resources/StringIds.h"
#include "shell/ListPrinter.h"

class QDialog;
class QWidget;

namespace print::qt {

// Sets the frame's handlers of 105, 106 and 107 and the start-up reader of
// the default printer. Called once, before the program starts.
void RegisterPrinting();

// The commands (the frame calls them; tests too).
void RunPageSetup();
void RunPrint();
void RunPrintPreview();

// What a window prints: its list printer, for all of it or only what is
// selected, taken when the job starts.
using PrinterSource = std::function<std::unique_ptr<shell::ListPrinter>(bool onlySelected)>;
// Print and Print Preview of a window that is not a catalogue window (the
// magazine runs): the same dialogs, settings, margins and job, with the
// printer that `source` gives. `owner` owns the Print dialog; nothing is
// printed when it goes before the job starts. An `owner` that is a window of
// its own also owns the Printing and Print Preview dialogs (else the frame).
void RunPrintOf(QWidget* owner, const PrinterSource& source);
void RunPrintPreviewOf(const PrinterSource& source, QWidget* owner = nullptr);

// The printer in use, as the Application holds it, and where it prints.
PrinterNames CurrentPrinter();
PrinterTarget CurrentTarget();
// The printer line of Page Setup and PrintSetup: "device on port" (code
// page 1252), naming the PDF file or the system's default printer when no
// printer is named.
std::string PrinterLine(resources::StringId patternId);

// For tests: called after each page of a print job with the abort dialog
// and the pages ended so far (the program's events have just been
// handled).
void SetPageHook(std::function<void(QDialog* abortDialog, int pages)> hook);

}  // namespace print::qt
