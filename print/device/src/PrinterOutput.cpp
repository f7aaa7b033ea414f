/*
 * Draws a print job as a PDF into a temporary file and decides at the end what becomes of it. Open
 * configures the printer, makes the file and gives the paged device two callbacks, keep and drop.
 * keep renames the file over the PDF asked for or hands it to CUPS, and drop removes it.
 * temporary_ names the file as long as there is one to remove, which is how the destructor knows
 * whether to clear up. QueryGeometry configures its printer the same way, so its measurements fit
 * the job's pages.
 */
#include "print/PrinterOutput.h"

#include <cups/cups.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPrinterInfo>
#include <QTemporaryFile>
#include <cstdio>

namespace print {

namespace {

QString FromPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// The end of a PDF written completely.
bool EndsAsPdf(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 8)
        return false;
    // The end marker is looked for in the last 64 bytes; a file of 30 bytes is read from its
    // start.
    f.seek(std::max<qint64>(0, f.size() - 64));
    return f.readAll().contains("%%EOF");
}

// The permissions of a new file under the process's umask.
void SetNewFilePermissions(const QString& file) {
    // The umask can only be read by setting it, so it is put back at once. A mask of 022 gives the
    // file 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(file).constData(), 0666 & ~mask);
}

bool SameOutput(const QPrinter& setup, const PrinterTarget& target) {
    if (target.pdf)
        return setup.outputFormat() == QPrinter::PdfFormat;
    return setup.outputFormat() == QPrinter::NativeFormat &&
           (target.name.empty() || setup.printerName() == QString::fromStdString(target.name));
}

}  // namespace

QFont PrinterFont() {
    QFont font(QStringLiteral("Monospace"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(10);
    return font;
}

bool HaveDefaultQueue() {
    return !QPrinterInfo::defaultPrinter().isNull();
}

bool HaveQueue(const std::string& name) {
    return !QPrinterInfo::printerInfo(QString::fromStdString(name)).isNull();
}

void ConfigurePrinter(QPrinter& printer, const PrinterTarget& target, const QPrinter* setup) {
    QPageLayout layout;
    // The page comes from the dialog's printer when that names the same output, else from the
    // queue itself, or for a PDF from QPrinter's defaults.
    if (setup != nullptr && SameOutput(*setup, target)) {
        layout = setup->pageLayout();
    } else if (!target.pdf) {
        QPrinter queue;
        if (!target.name.empty())
            queue.setPrinterName(QString::fromStdString(target.name));
        layout = queue.pageLayout();
    } else {
        layout = QPrinter(QPrinter::HighResolution).pageLayout();
    }
    printer.setOutputFormat(QPrinter::PdfFormat);
    if (target.pdf)
        layout.setMargins(QMarginsF(0, 0, 0, 0));
    printer.setPageLayout(layout);
    // A PDF page has no edge that cannot be printed on; a printer's has.
    printer.setFullPage(target.pdf);
}

PrinterGeometry QueryGeometry(const PrinterTarget& target, const QPrinter* setup) {
    QPrinter printer(QPrinter::HighResolution);
    ConfigurePrinter(printer, target, setup);
    const QFontMetrics metrics(PrinterFont(), &printer);
    PrinterGeometry g;
    g.caps = {printer.width(), printer.height(), printer.logicalDpiX(), printer.logicalDpiY()};
    // The lower bounds keep the line height and the character width at 1 or more, even if the font
    // reports 0.
    g.lineHeight = std::max(1, metrics.height()) + std::max(0, metrics.leading());
    g.charWidth = std::max(1, metrics.averageCharWidth());
    return g;
}

PrinterOutput::PrinterOutput(const PrinterTarget& target) : target_(target) {}

PrinterOutput::~PrinterOutput() {
    // The device goes first, while the printer and the file name that it and its callbacks use are
    // still there.
    device_.reset();
    if (!temporary_.empty())
        QFile::remove(FromPath(temporary_));
}

std::unique_ptr<PrinterOutput> PrinterOutput::Open(const PrinterTarget& target,
                                                   const QPrinter* setup) {
    if (!target.pdf && !target.name.empty() && !HaveQueue(target.name))
        return nullptr;
    std::unique_ptr<PrinterOutput> output(new PrinterOutput(target));
    ConfigurePrinter(output->printer_, target, setup);
    // A file of our own beside the PDF (renamed over it at the end), or in
    // the temporary folder for a queue.
    const QString pattern = target.pdf
                                ? QFileInfo(FromPath(target.name)).absolutePath() +
                                      QStringLiteral("/.tabrix-print-XXXXXX.pdf")
                                : QDir::tempPath() + QStringLiteral("/tabrix-print-XXXXXX.pdf");
    QTemporaryFile file(pattern);
    // The file has to outlast the QTemporaryFile object, which only finds a free name and creates
    // it; from then on temporary_ is responsible for removing it.
    file.setAutoRemove(false);
    if (!file.open())
        return nullptr;
    output->temporary_ = QFile::encodeName(file.fileName()).toStdString();
    file.close();
    output->printer_.setOutputFileName(file.fileName());
    output->device_ =
        std::make_unique<platform::qt::PagedPrintDevice>(output->printer_, PrinterFont());
    // The callbacks hold a plain pointer. The object is on the heap and owns device_, so its
    // address stays the same when the unique_ptr is moved.
    PrinterOutput* self = output.get();
    output->device_->setEnd([self](int pages) { return self->keep(pages); },
                            [self] { self->drop(); });
    return output;
}

bool PrinterOutput::keep(int pages) {
    const QString temporary = FromPath(temporary_);
    if (pages == 0) {
        drop();  // nothing printed: nothing written, nothing sent
        return true;
    }
    if (!EndsAsPdf(temporary)) {
        drop();
        return false;
    }
    if (target_.pdf) {
        // QTemporaryFile creates the file for its owner alone, so the usual permissions are set
        // before the rename puts it in place.
        SetNewFilePermissions(temporary);
        // The temporary file lies in the target's own folder, so the rename stays in one file
        // system and replaces an older PDF in one step.
        if (std::rename(temporary_.c_str(), target_.name.c_str()) != 0) {
            drop();
            return false;
        }
        // The old name no longer exists; clearing it leaves the destructor nothing to remove.
        temporary_.clear();
        return true;
    }
    // The options Qt's own printing gives: the paper, and the orientation.
    const QPageLayout layout = printer_.pageLayout();
    cups_option_t* options = nullptr;
    int count = cupsAddOption("media", layout.pageSize().key().toUtf8().constData(), 0, &options);
    if (layout.orientation() == QPageLayout::Landscape)
        count = cupsAddOption("landscape", "", count, &options);
    const QString queue = target_.name.empty() ? QPrinterInfo::defaultPrinter().printerName()
                                               : QString::fromStdString(target_.name);
    const QByteArray title = printer_.docName().toUtf8();
    // CUPS has taken over the file's contents when this returns, so drop() may remove the file. A
    // job number of 0 means failure.
    const int job = cupsPrintFile(queue.toLocal8Bit().constData(), temporary_.c_str(),
                                  title.constData(), count, options);
    cupsFreeOptions(count, options);
    drop();
    return job > 0;
}

void PrinterOutput::drop() {
    if (!temporary_.empty()) {
        QFile::remove(FromPath(temporary_));
        temporary_.clear();
    }
}

}  // namespace print
