// Where a print job's pages go, with Qt: every job is drawn as a PDF by
// Qt's PDF engine (fonts embedded), written to a temporary file and only
// kept when the document ends with pages: renamed over the PDF file asked
// for, or handed to the printing system (CUPS) for a printer queue. A job
// that is cancelled, fails or prints nothing leaves nothing behind and
// prints nothing.
//
// Used by the program and by the command-line printer (tabrix-print).
#pragma once

#include <QFont>
#include <QPrinter>
#include <memory>
#include <string>

#include "platform/PrintDevice.h"
#include "platform/qt/PagedPrintDevice.h"
#include "print/PrintSettings.h"

namespace print {

// The printer's font: fixed pitch, 10 points (a printer's Courier), so that
// the columns of the lists line up.
QFont PrinterFont();

// Whether the system has a default printer queue.
bool HaveDefaultQueue();
// Whether a queue of that name exists.
bool HaveQueue(const std::string& name);

// Sets `printer` up to draw a job for the target as a PDF: for a file the
// whole page is the printable area; for a queue the page size, orientation
// and printable area are the queue's. `setup` (the print dialog's printer,
// may be null) gives the page size and orientation when it names the same
// output. `printer` is not told where to write.
void ConfigurePrinter(QPrinter& printer, const PrinterTarget& target, const QPrinter* setup);

// The size and resolution of the target's pages and the printer font's
// line height and average character width on them (device pixels).
struct PrinterGeometry {
    platform::PageCaps caps;
    int lineHeight = 1;
    int charWidth = 1;
};
PrinterGeometry QueryGeometry(const PrinterTarget& target, const QPrinter* setup);

class PrinterOutput {
  public:
    // Prepares a job for the target; nullptr when no temporary file can be
    // made there or the queue does not exist.
    static std::unique_ptr<PrinterOutput> Open(const PrinterTarget& target, const QPrinter* setup);
    ~PrinterOutput();

    platform::PrintDevice& device() { return *device_; }
    QPrinter& printer() { return printer_; }

  private:
    explicit PrinterOutput(const PrinterTarget& target);
    bool keep(int pages);
    void drop();

    PrinterTarget target_;
    QPrinter printer_{QPrinter::HighResolution};
    std::string temporary_;  // the file system's bytes
    std::unique_ptr<platform::qt::PagedPrintDevice> device_;
};

}  // namespace print
