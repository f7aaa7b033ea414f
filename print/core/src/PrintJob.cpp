/*
 * Drives one print job through the device and words the outcomes that need explaining. The
 * caller's `aborted` flag ties the parts together: the pump or the list printer may set it, the
 * abort function reports it to the device, and RunJob reads it after each copy to choose between
 * ending and dropping the document.
 */
#include "print/PrintJob.h"

#include <algorithm>

#include "platform/MessageBox.h"
#include "platform/TextFormat.h"
#include "print/Margins.h"
#include "resources/StringIds.h"

namespace print {

JobOutcome RunJob(platform::PrintDevice& device, shell::ListPrinter* printer, const JobSetup& setup,
                  bool& aborted, const std::function<void()>& pump) {
    JobOutcome outcome;
    aborted = false;
    // The lambda keeps references to the caller's flag and pump, so the device may call it only
    // while both are alive.
    device.setAbortProc([&aborted, &pump] {
        if (pump)
            pump();
        return !aborted;
    });
    if (device.startDoc(setup.docName) <= 0) {
        outcome.end = JobEnd::NotStarted;
        return outcome;
    }
    outcome.area = ComputePrintArea(device.caps(), setup.margins, setup.units);
    const platform::DeviceContext& dc = device.dc();
    // The floor of 1 avoids a division by zero. An area 6000 pixels high with lines of 100 gives
    // 60 lines.
    outcome.lines = outcome.area.height / std::max(dc.lineHeight(), 1);
    outcome.columns = outcome.area.width / std::max(dc.averageCharWidth(), 1);
    if (outcome.area.width <= 0 || outcome.area.height <= 0) {
        device.endDoc();
        outcome.end = JobEnd::NoRoom;
        return outcome;
    }
    bool failed = false;
    // Without a printer, or with copies below 1, the loop is skipped and the job still ends as
    // Printed.
    for (int copy = 1; printer != nullptr && copy <= setup.copies; ++copy) {
        const int result = printer->printCopy(device, outcome.area, aborted);
        if (result < 0) {
            failed = true;
            break;
        }
        // Tested before the result for a small page, so a cancelled job is not reported as
        // TooSmall.
        if (aborted)
            break;
        if (result == shell::kPrintTooSmall) {
            outcome.end = JobEnd::TooSmall;
            break;
        }
    }
    outcome.pages = device.pageCount();
    if (failed || aborted) {
        device.abortDoc();
        outcome.end = aborted ? JobEnd::Cancelled : JobEnd::Failed;
        return outcome;
    }
    // A TooSmall job also comes here; a failing endDoc replaces that outcome with Failed.
    if (device.endDoc() <= 0)
        outcome.end = JobEnd::Failed;
    return outcome;
}

std::string JobMessage(const JobOutcome& outcome) {
    switch (outcome.end) {
        case JobEnd::TooSmall:
            // The counts can be negative when the area is, and the message shows them as 0 at the
            // least.
            return platform::FormatTextId(
                resources::kPrintPageTooSmall,
                {std::max(outcome.lines, 0), std::max(outcome.columns, 0)});
        case JobEnd::NoRoom:
            return platform::LoadText(resources::kPrintNoRoom);
        default:
            return {};
    }
}

}  // namespace print
