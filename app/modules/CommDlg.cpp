// The common-dialog module: the Qt file and print dialogs behind the entries
// of platform/qt/CommonDialogs.h.
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QTimer>
#include <cstring>

#include "platform/qt/CommonDialogs.h"

// Shows Qt's file and print dialogs for callers that describe them in a plain struct, and writes
// the user's choice back into that struct. Both file entries run through RunFileDialog and differ
// only in its save flag; the print entry either reports the default printer without a dialog or
// runs one. An entry returns 1 when the struct holds a result, 0 otherwise. Help callbacks and
// hooks run inside the dialog's event loop, so the data they point to must live until the entry
// returns.
#define TABRIX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Walks the pairs until an empty description, so the list must end with an extra NUL; a null or
// empty filter gives an empty list.
QStringList FiltersOf(const char* filter) {
    // "Description\0pattern\0...\0\0" becomes Qt's "Description (pattern)";
    // the description already shows the pattern, so Qt's own text is the
    // description with the real pattern.
    QStringList filters;
    const char* p = filter;
    while (p && *p) {
        const QString description = QString::fromUtf8(p);
        p += std::strlen(p) + 1;
        const QString pattern = QString::fromUtf8(p);
        p += std::strlen(p) + 1;
        QString name = description;
        const qsizetype paren = name.indexOf(QLatin1Char('('));
        // Cutting at the first parenthesis keeps the pattern from showing twice: "Data (*.dat)"
        // with pattern "*.dat" becomes "Data", then "Data (*.dat)" again.
        if (paren >= 0) {
            name = name.left(paren).trimmed();
        }
        filters << QStringLiteral("%1 (%2)").arg(name, pattern);
    }
    return filters;
}

// A question or a refusal over the file dialog, as the common dialogs have
// their own: the hook (the program's test seam) sees it as it runs.
bool AskOver(QFileDialog& dialog, const TabrixOpenFileName* ofn, const QString& text,
             bool question) {
    QMessageBox box(question ? QMessageBox::Question : QMessageBox::Warning, dialog.windowTitle(),
                    text, question ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok,
                    &dialog);
    box.setObjectName(QStringLiteral("fileDialogMessage"));
    box.setDefaultButton(question ? QMessageBox::Yes : QMessageBox::Ok);
    // Wide enough that the window manager can show the dialog's title beside
    // the buttons of its title bar (a message box takes its text's width).
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const int width = box.fontMetrics().horizontalAdvance(box.windowTitle()) +
                          6 * box.style()->pixelMetric(QStyle::PM_TitleBarHeight);
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    if (ofn->hook) {
        auto* hook = ofn->hook;
        void* data = ofn->hookData;
        QTimer::singleShot(0, &box, [hook, data, &box] { hook(&box, data); });
    }
    return box.exec() == QMessageBox::Yes;
}

int RunFileDialog(TabrixOpenFileName* ofn, bool save) {
    QFileDialog dialog(static_cast<QWidget*>(ofn->owner), QString::fromUtf8(ofn->title));
    dialog.setObjectName(save ? QStringLiteral("saveFileDialog")
                              : QStringLiteral("openFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    const bool folder = !save && (ofn->flags & kOfnChooseFolder);
    if (folder) {
        dialog.setObjectName(QStringLiteral("folderDialog"));
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog.setFileMode((ofn->flags & kOfnFileMustExist) ? QFileDialog::ExistingFile
                                                            : QFileDialog::AnyFile);
    }
    if (!(ofn->flags & kOfnOverwritePrompt)) {
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    dialog.setOption(QFileDialog::ReadOnly, false);
    const QStringList filters = folder ? QStringList() : FiltersOf(ofn->filter);
    if (!folder)
        dialog.setNameFilters(filters);
    // Patterns match names without regard to case (*.dat finds BOOKS.DAT).
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    if (ofn->filterIndex >= 1 && ofn->filterIndex <= filters.size()) {
        dialog.selectNameFilter(filters.at(ofn->filterIndex - 1));
    }
    if (ofn->initialName && *ofn->initialName) {
        dialog.selectFile(QFile::decodeName(ofn->initialName));
    }
    // Saving, a type chosen from the list gives the name typed so far that
    // type's extension, as desktop file dialogs do ("*" keeps the name).
    if (save) {
        QObject::connect(
            &dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& f) {
                const qsizetype star = f.indexOf(QStringLiteral("(*."));
                auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                if (star < 0 || !edit || edit->text().isEmpty())
                    return;
                qsizetype end = star + 3;
                while (end < f.size() && f.at(end) != QLatin1Char(' ') &&
                       f.at(end) != QLatin1Char(')'))
                    ++end;
                const QString extension = f.mid(star + 3, end - star - 3);
                QString name = edit->text();
                const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
                if (dot > 0 && name.indexOf(QLatin1Char('/'), dot) < 0)
                    name.truncate(dot);
                edit->setText(name + QLatin1Char('.') + extension);
            });
    }
    if ((ofn->flags & kOfnShowHelp) && ofn->help) {
        if (auto* box = dialog.findChild<QDialogButtonBox*>()) {
            QPushButton* help = box->addButton(QDialogButtonBox::Help);
            help->setObjectName(QStringLiteral("helpButton"));
            auto* callback = ofn->help;
            void* data = ofn->helpData;
            QObject::connect(help, &QPushButton::clicked, &dialog,
                             [callback, data] { callback(data); });
        }
    }
    // The template's check box stands where the read-only box would.
    QCheckBox* templateCheck = nullptr;
    if ((ofn->flags & kOfnEnableTemplate) && ofn->templateCheckText) {
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            templateCheck = new QCheckBox(QString::fromUtf8(ofn->templateCheckText), &dialog);
            templateCheck->setObjectName(QStringLiteral("templateCheck"));
            templateCheck->setChecked((ofn->flags & kOfnReadOnly) != 0);
            grid->addWidget(templateCheck, grid->rowCount(), 0, 1, grid->columnCount());
        }
    }
    for (;;) {
        // Each time the dialog runs (again after a refusal), the hook sees it.
        if (ofn->hook) {
            auto* hook = ofn->hook;
            void* data = ofn->hookData;
            QTimer::singleShot(0, &dialog, [hook, data, &dialog] { hook(&dialog, data); });
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return 0;
        }
        const QString chosen = dialog.selectedFiles().constFirst();
        const QFileInfo info(chosen);
        // A name in a folder that is not there: said, and the dialog again.
        if ((ofn->flags & kOfnPathMustExist) && !info.absoluteDir().exists()) {
            AskOver(
                dialog, ofn,
                QStringLiteral("%1\nThe folder %2 does not exist.\nCheck the name and try again.")
                    .arg(info.fileName(), QDir::toNativeSeparators(info.absolutePath())),
                false);
            continue;
        }
        // A file that is not there yet is made only when the user says so.
        if (save && (ofn->flags & kOfnCreatePrompt) && !info.exists() &&
            !AskOver(dialog, ofn,
                     QStringLiteral("%1\nThis file does not exist.\nDo you want to create it?")
                         .arg(QDir::toNativeSeparators(info.absoluteFilePath())),
                     true)) {
            continue;
        }
        const QByteArray bytes = QFile::encodeName(chosen);
        if (static_cast<std::size_t>(bytes.size()) + 1 > ofn->maxFile) {
            return 0;
        }
        std::memcpy(ofn->file, bytes.constData(), static_cast<std::size_t>(bytes.size()) + 1);
        ofn->filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
        if (templateCheck) {
            ofn->flags = templateCheck->isChecked() ? (ofn->flags | kOfnReadOnly)
                                                    : (ofn->flags & ~kOfnReadOnly);
        }
        return 1;
    }
}

// Writes at most 127 bytes and a NUL, so the target must have room for 128. An empty name leaves
// an empty string.
void CopyName(char* to, const QString& from) {
    const QByteArray bytes = from.toUtf8().left(127);
    std::memcpy(to, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    to[bytes.size()] = '\0';
}

}  // namespace

TABRIX_EXPORT int GETOPENFILENAME(TabrixOpenFileName* ofn) {
    return RunFileDialog(ofn, false);
}

TABRIX_EXPORT int GETSAVEFILENAME(TabrixOpenFileName* ofn) {
    return RunFileDialog(ofn, true);
}

TABRIX_EXPORT int PRINTDLG(TabrixPrintDlg* pd) {
    // Answers without showing a dialog; 0 means the system has no default printer, and the struct
    // is then unchanged.
    if (pd->flags & kPdReturnDefault) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull()) {
            return 0;
        }
        CopyName(pd->device, info.printerName());
        CopyName(pd->driver, info.makeAndModel());
        CopyName(pd->port, info.printerName());
        pd->copies = 1;
        return 1;
    }
    QPrinter own;
    // With the caller's printer, the dialog's settings stay in that object. The local one ends
    // with this call, so only what is copied into the struct survives.
    QPrinter* printer = pd->printer ? static_cast<QPrinter*>(pd->printer) : &own;
    // A count of zero or less becomes one copy.
    printer->setCopyCount(pd->copies > 0 ? pd->copies : 1);
    printer->setPrintRange((pd->flags & kPdSelection) ? QPrinter::Selection : QPrinter::AllPages);
    QPrintDialog dialog(printer, static_cast<QWidget*>(pd->owner));
    dialog.setObjectName(QStringLiteral("printDialog"));
    // All or Selection and the copies; no page ranges, no collating (each
    // copy is printed whole).
    dialog.setOption(QAbstractPrintDialog::PrintSelection, true);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, false);
    if ((pd->flags & kPdShowHelp) && pd->help) {
        if (auto* box = dialog.findChild<QDialogButtonBox*>()) {
            QPushButton* help = box->addButton(QDialogButtonBox::Help);
            help->setObjectName(QStringLiteral("helpButton"));
            auto* callback = pd->help;
            void* data = pd->helpData;
            QObject::connect(help, &QPushButton::clicked, &dialog,
                             [callback, data] { callback(data); });
        }
    }
    // The dialog enables page ranges and "Reverse" whatever its options say
    // (for a printer queue too); each copy is printed whole and in order.
    QTimer::singleShot(0, &dialog, [&dialog] {
        // Looks the widgets up by object name, so a name this dialog lacks is skipped. The timer
        // delays this until exec() is running, after the dialog has set its own widgets up.
        for (const char* name :
             {"printRange", "from", "to", "pagesRadioButton", "pagesLineEdit", "reverse"}) {
            if (auto* w = dialog.findChild<QWidget*>(QLatin1String(name))) {
                w->setEnabled(false);
            }
        }
    });
    if (pd->hook) {
        auto* hook = pd->hook;
        void* data = pd->hookData;
        QTimer::singleShot(0, &dialog, [hook, data, &dialog] { hook(&dialog, data); });
    }
    if (dialog.exec() != QDialog::Accepted) {
        return 0;
    }
    // Replaces only the selection bit, so the caller's other flags survive.
    pd->flags = (pd->flags & ~kPdSelection) |
                (printer->printRange() == QPrinter::Selection ? kPdSelection : 0u);
    pd->copies = printer->copyCount();
    CopyName(pd->device, printer->printerName());
    // When printing to a file, the port receives the file's name instead of the printer's.
    CopyName(pd->port, printer->outputFileName().isEmpty() ? printer->printerName()
                                                           : printer->outputFileName());
    return 1;
}
