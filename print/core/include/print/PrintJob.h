// The print job: the document on a print device, the printable area from the
// margins, and the list printer called once per copy.
//
//   1. startDoc with the document name; a result not above 0: NotStarted.
//   2. The device's size and resolution, the margins in pixels, the area.
//      No width or height left: the document is ended, NoRoom.
//   3. Copies 1 to n: printCopy. A negative result fails the job (Cancelled
//      when the abort function stopped it); `aborted` ends the loop
//      (Cancelled); kPrintTooSmall ends it too (TooSmall: nothing printed).
//   4. A job that did not fail and was not cancelled is ended (endDoc; its
//      failure, such as a file that cannot be kept, fails the job);
//      otherwise the document is dropped (abortDoc).
//
// The abort function the device calls after each page runs `pump` (the
// program's events: the abort dialog's Cancel) and answers !aborted.
#pragma once

#include <functional>
#include <string>

#include "platform/PrintDevice.h"
#include "print/PrintSettings.h"
#include "shell/ListPrinter.h"

namespace print {

struct JobSetup {
    int copies = 1;
    std::string docName;
    MarginTexts margins{kMarginDefault, kMarginDefault, kMarginDefault, kMarginDefault};
    Units units = Units::Inches;
};

enum class JobEnd { Printed, NotStarted, NoRoom, TooSmall, Failed, Cancelled };

struct JobOutcome {
    JobEnd end = JobEnd::Printed;
    shell::PrintArea area;
    // The area in lines and average characters of the device's font.
    int lines = 0;
    int columns = 0;
    int pages = 0;  // pages ended
};

// Runs the job. `printer` null prints nothing (a window kind without a
// printer); the document is still started and ended.
JobOutcome RunJob(platform::PrintDevice& device, shell::ListPrinter* printer, const JobSetup& setup,
                  bool& aborted, const std::function<void()>& pump = {});

// The message for a job that printed nothing because its area is too small
// (TooSmall) or there is none (NoRoom); empty for the other ends. Code page
// 1252.
std::string JobMessage(const JobOutcome& outcome);

}  // namespace print
