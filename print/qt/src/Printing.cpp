/*
 * Carries the print commands from the choice of a printer to the finished job. The printer names
 * are held by the Application and the other settings in one PrintState; CurrentTarget works out
 * the destination from the names. RunPrintOf shows one of two dialogs, stores the choice and calls
 * PrintList, which draws the job under the abort dialog and reports how it ended. The preview uses
 * the same page setup and job code but paints into its own dialog. RegisterPrinting connects the
 * commands and the start-up reader, so it has to run first.
 */
#include "print/Printing.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>
#include <memory>

#include "PrintDialogs.h"
#include "platform/MessageBox.h"
#include "platform/PathText.h"
#include "platform/TextFormat.h"
#include "platform/qt/Cp1252Text.h"
#include "platform/qt/FocusReturn.h"
#include "platform/qt/PagedPrintDevice.h"
#include "print/PrintJob.h"
#include "print/PrinterOutput.h"
#include "resources/CommandIds.h"
#include "resources/StringIds.h"
#include "shell/Application.h"
#include "shell/CatalogueWindow.h"
#include "shell/Dialogs.h"
#include "shell/Frame.h"
#include "shell/Modules.h"
#include "shell/Settings.h"
#include "shell/Startup.h"
#include "shell/Texts.h"

namespace print::qt {

namespace {

// The print settings beside the printer names: the common dialog's printer
// (kept from one use of the dialog to the next), the copies and "Only
// Selected" of the last Print, and the abort flag of the running job.
struct PrintState {
    // Null until the first use of the common dialog; ConfigurePrinter accepts that.
    std::unique_ptr<QPrinter> setup;
    int copies = 1;
    bool onlySelected = false;
    // The abort dialog writes here through a pointer while a job runs.
    bool aborted = false;
};

PrintState& State() {
    static PrintState state;
    return state;
}

std::function<void(QDialog*, int)>& PageHook() {
    static std::function<void(QDialog*, int)> hook;
    return hook;
}

void SetCurrentPrinter(const PrinterNames& names) {
    shell::Application& app = shell::App();
    app.printerDriver = names.driver;
    app.printerDevice = names.device;
    app.printerPort = names.port;
}

// The names of the printer the common dialog chose.
PrinterNames NamesOf(const QPrinter& printer) {
    // For a PDF the port carries the output file: ResolvePrinter recognises kPdfDriver and takes
    // the port as the file name, so the chosen file survives its way through the Application. For
    // a queue it is the device that decides.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return {kPdfDriver, platform::LoadText(resources::kPdfPrinterName),
                QFile::encodeName(printer.outputFileName()).toStdString()};
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer.printerName());
    return {info.makeAndModel().toStdString(), printer.printerName().toStdString(),
            platform::LoadText(resources::kCupsPortName)};
}

// The common dialog's printer (ConfigurePrinter takes its page only when it
// names the same output).
const QPrinter* SetupFor(const PrinterTarget&) {
    return State().setup.get();
}

void Tell(const std::string& text) {
    platform::MessageBoxRequest box;
    box.owner = platform::Owner::Frame;
    box.caption = shell::App().programName;
    box.text = text;
    box.icon = platform::Icon::Exclamation;
    platform::Messages().show(box);
}

std::string TargetText(const PrinterTarget& target) {
    if (target.pdf)
        return platform::PathForText(target.name);
    // An empty name stands for the default queue, whose real name is looked up for the message.
    return target.name.empty() ? platform::qt::ToAnsi(QPrinterInfo::defaultPrinter().printerName())
                               : platform::PathForText(target.name);
}

shell::CatalogueWindow* ActiveWindow() {
    shell::FrameWindow* frame = shell::App().frame;
    return frame ? frame->activeCatalogueWindow() : nullptr;
}

JobSetup Setup(int copies) {
    JobSetup setup;
    setup.copies = copies;
    setup.docName = shell::App().programName;
    // Read anew for each job, so margins just stored by Page Setup apply.
    setup.margins = ReadMarginTexts(shell::AppSettings().iniFile);
    setup.units = ReadUnits();
    return setup;
}

// The parent of the dialogs of a print started from `owner`: a window of its
// own keeps them (so that it stays in front of the frame), a window of the
// workspace leaves them to the frame.
QWidget* DialogParent(QWidget* owner) {
    if (owner && owner->isWindow())
        return owner;
    return shell::App().frame;
}

// Prints what the source gives: the job with its abort dialog.
void PrintList(const PrinterSource& source, int copies, bool onlySelected, QWidget* owner) {
    // Works from the names in the Application, so the caller has to store the chosen printer
    // before this.
    const PrinterTarget target = CurrentTarget();
    // What is printed is taken from its window now.
    std::unique_ptr<shell::ListPrinter> printer = source(onlySelected);
    std::unique_ptr<PrinterOutput> output = PrinterOutput::Open(target, SetupFor(target));
    if (!output) {
        Tell(platform::FormatTextId(resources::kPrintCannotStart, {TargetText(target)}));
        return;
    }
    PrintState& state = State();
    // A flag left over from a cancelled job would otherwise cancel this one too.
    state.aborted = false;
    JobOutcome outcome;
    {
        const platform::qt::FocusReturn focus;  // back once the abort dialog is gone
        AbortDialog dialog(DialogParent(owner), &state.aborted);
        dialog.show();
        QCoreApplication::processEvents();
        platform::PrintDevice& device = output->device();
        // Handling events between pages is what lets a click on Cancel reach state.aborted. The
        // hook comes after that, so it sees the dialog up to date.
        outcome = RunJob(device, printer.get(), Setup(copies), state.aborted, [&] {
            QCoreApplication::processEvents();
            if (PageHook())
                PageHook()(&dialog, device.pageCount());
        });
        // Hiding does not pass through reject() or closeEvent(), so the flag stays as the job left
        // it. The block then destroys the dialog, which is modal for the whole program, before a
        // message is shown.
        dialog.QWidget::hide();
    }
    switch (outcome.end) {
        case JobEnd::NotStarted:
        case JobEnd::Failed:
            Tell(platform::FormatTextId(resources::kPrintCannotStart, {TargetText(target)}));
            break;
        case JobEnd::NoRoom:
        case JobEnd::TooSmall:
            Tell(JobMessage(outcome));
            break;
        case JobEnd::Printed:
            // No page at all: the printer (or the PDF file, which stays as it
            // was) gets nothing, and the user is told why.
            if (outcome.pages == 0)
                Tell(platform::LoadText(onlySelected ? resources::kPrintNothingSelected
                                                     : resources::kPrintListEmpty));
            break;
        case JobEnd::Cancelled:
            break;
    }
}

void ReadPrinterAtStart(shell::ModuleLoad commonDialogs) {
    // Starting over also drops the dialog's printer, so that its page setup does not outlast the
    // names read below.
    State() = PrintState{};
    switch (commonDialogs) {
        case shell::ModuleLoad::Missing: {
            // Begins with the present names because ReadDefaultPrinter leaves them alone when
            // there is no usable entry.
            PrinterNames names = CurrentPrinter();
            ReadDefaultPrinter(names);
            SetCurrentPrinter(names);
            break;
        }
        case shell::ModuleLoad::Failed:
            break;
        case shell::ModuleLoad::Loaded: {
            TabrixPrintDlg pd{};
            pd.flags = kPdReturnDefault;
            if (shell::CommonDialogs().printDlg(&pd))
                SetCurrentPrinter(
                    {pd.driver, pd.device, platform::LoadText(resources::kCupsPortName)});
            break;
        }
    }
}

}  // namespace

void RegisterPrinting() {
    shell::SetFrameCommandHandler(resources::kCmdPageSetup, &RunPageSetup);
    shell::SetFrameCommandHandler(resources::kCmdPrint, &RunPrint);
    shell::SetFrameCommandHandler(resources::kCmdPrintPreview, &RunPrintPreview);
    shell::SetDefaultPrinterReader(&ReadPrinterAtStart);
    // The dialog's printer goes before the application does.
    qAddPostRoutine([] { State().setup.reset(); });
}

PrinterNames CurrentPrinter() {
    const shell::Application& app = shell::App();
    return {app.printerDriver, app.printerDevice, app.printerPort};
}

PrinterTarget CurrentTarget() {
    return ResolvePrinter(CurrentPrinter(), HaveDefaultQueue(), FallbackPdfFile());
}

std::string PrinterLine(resources::StringId patternId) {
    // Only this copy is filled in. The Application's device stays empty, so the next job looks for
    // the default printer again.
    PrinterNames names = CurrentPrinter();
    if (names.device.empty()) {
        const PrinterTarget target = CurrentTarget();
        names.device =
            target.pdf ? platform::LoadText(resources::kPdfPrinterName) : TargetText(target);
        names.port = target.pdf ? target.name : platform::LoadText(resources::kCupsPortName);
    }
    return platform::FormatTextId(
        patternId, {platform::PathForText(names.device), platform::PathForText(names.port)});
}

void SetPageHook(std::function<void(QDialog*, int)> hook) {
    PageHook() = std::move(hook);
}

void RunPageSetup() {
    const PrinterTarget target = CurrentTarget();
    // Measured for the present target with the setup a job would use, so the margins are checked
    // against the pages that would be printed.
    RunPageSetupDialog(shell::App().frame, QueryGeometry(target, SetupFor(target)));
}

void RunPrint() {
    shell::CatalogueWindow* owner = ActiveWindow();
    if (!owner)
        return;
    // Becomes null if the window is closed while the print dialog is open; the source then gives
    // no list printer.
    const QPointer<shell::CatalogueWindow> window = owner;
    RunPrintOf(owner, [window](bool onlySelected) {
        return window ? window->listPrinter(onlySelected) : nullptr;
    });
}

void RunPrintOf(QWidget* owner, const PrinterSource& source) {
    const QPointer<QWidget> guard = owner;
    PrintState& state = State();
    if (shell::App().commonDialogs) {
        // Only the first use takes over the current target; later ones begin with what the dialog
        // left in this printer.
        if (!state.setup) {
            state.setup = std::make_unique<QPrinter>(QPrinter::HighResolution);
            const PrinterTarget target = CurrentTarget();
            if (target.pdf)
                state.setup->setOutputFileName(
                    QFile::decodeName(QByteArray::fromStdString(target.name)));
            else if (!target.name.empty())
                state.setup->setPrinterName(QString::fromStdString(target.name));
        }
        TabrixPrintDlg pd{};
        pd.copies = 1;
        pd.printer = state.setup.get();
        if (!shell::RunCommonPrintDialog(pd, owner && owner->isWindow() ? owner : nullptr))
            return;
        // Reached only after OK, so a cancelled dialog leaves the copies and the selection of the
        // last print.
        state.onlySelected = (pd.flags & kPdSelection) != 0;
        state.copies = pd.copies;
        SetCurrentPrinter(NamesOf(*state.setup));
    } else {
        if (!RunPrintSetupDialog(owner, &state.copies, &state.onlySelected))
            return;
        PrinterNames names = CurrentPrinter();
        // Read again after OK, so a default printer changed since the start is used; without a
        // usable entry the names stay.
        ReadDefaultPrinter(names);
        SetCurrentPrinter(names);
    }
    // The owner may have gone while the dialog was open. A null owner also ends here, with nothing
    // printed.
    if (guard)
        PrintList(source, state.copies, state.onlySelected, guard);
}

void RunPrintPreview() {
    shell::CatalogueWindow* owner = ActiveWindow();
    if (!owner)
        return;
    // A plain pointer is enough: RunPrintPreviewOf calls the source at once, before a dialog could
    // let the window close.
    RunPrintPreviewOf([owner](bool onlySelected) { return owner->listPrinter(onlySelected); });
}

void RunPrintPreviewOf(const PrinterSource& source, QWidget* owner) {
    // The whole list, taken once and drawn again for each repaint below.
    std::unique_ptr<shell::ListPrinter> printer = source(false);
    const PrinterTarget target = CurrentTarget();
    QPrinter preview(QPrinter::HighResolution);
    ConfigurePrinter(preview, target, SetupFor(target));
    QPrintPreviewDialog dialog(&preview, DialogParent(owner));
    dialog.setObjectName(QStringLiteral("printPreview"));
    dialog.setWindowTitle(shell::Text(resources::kTextPrintPreviewTitle));
    std::string told;
    // The signal comes each time the preview needs its pages, for example after a change of
    // orientation, so the whole job runs again on a new device.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* paper) {
        platform::qt::PagedPrintDevice device(*paper, PrinterFont());
        // Nothing sets this flag, as a preview has no abort dialog.
        bool aborted = false;
        const JobOutcome outcome = RunJob(device, printer.get(), Setup(1), aborted);
        const std::string message = JobMessage(outcome);
        // Each repaint would bring the same message again, so only the first one is told.
        if (!message.empty() && told.empty()) {
            told = message;
            // The message box waits until painting has returned to the event loop. With the dialog
            // as context, the call is dropped if the dialog has gone by then.
            QTimer::singleShot(0, &dialog, [message] { Tell(message); });
        }
    });
    shell::RunModal(&dialog);
}

}  // namespace print::qt
