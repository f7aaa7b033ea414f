/*
 * Carries out the article window's export, import, merge and HTML commands from the first question
 * to the closing message. Each command gets a Choice from a dialog, prepares the file, reader or
 * folder, runs the exchange under a status window whose control object is handed to the loop, and
 * then reports the result. The shell's commonDialogs setting selects between two sets of dialogs.
 * Cursor and status objects live in narrow scopes so that they are gone before a message appears.
 * After an import or merge that added articles, the undo history is dropped, and the windows are
 * told in either case.
 */
#include "articles/ExchangeCommands.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "articles/ArticleWindowWidget.h"
#include "articles/ExchangeCommand.h"
#include "articles/ExchangeStatusWindow.h"
#include "exchange/ArticleFormat.h"
#include "exchange/HtmlExport.h"
#include "exchange/Merge.h"
#include "platform/Cp1252.h"
#include "platform/MessageBox.h"
#include "platform/PathText.h"
#include "platform/TextFormat.h"
#include "platform/qt/CommonDialogs.h"
#include "platform/qt/Cp1252Text.h"
#include "platform/qt/FocusReturn.h"
#include "resources/HelpContexts.h"
#include "resources/StringIds.h"
#include "shell/Application.h"
#include "shell/Dialogs.h"
#include "shell/FileListDialog.h"
#include "shell/Modules.h"
#include "shell/OpenCatalogue.h"
#include "shell/Texts.h"
#include "store/History.h"

namespace articles::qt {

using namespace resources;

namespace {

// The override cursor for as long as the object lives.
class CursorOverride {
  public:
    // Qt keeps override cursors on a stack, so these objects may nest; each must restore exactly
    // once, which is why copying is ruled out.
    explicit CursorOverride(Qt::CursorShape shape) { QApplication::setOverrideCursor(shape); }
    ~CursorOverride() { QApplication::restoreOverrideCursor(); }
    CursorOverride(const CursorOverride&) = delete;
    CursorOverride& operator=(const CursorOverride&) = delete;
};

// The filters of both common dialogs: text files first, then the other
// formats in the order of exchange::Formats(), then (Import: another
// catalogue to merge) catalogues, then all files.
std::string ExchangeFilter(bool withCatalogues) {
    using namespace std::string_literals;
    // The list is made of pairs, a name and its patterns, each ended by a NUL. The `s` literals
    // are needed because a plain C string would end at its first NUL and lose the patterns.
    std::string filter = platform::LoadText(kTextExchangeFilterName) + "\0*.txt\0"s;
    for (const exchange::FormatInfo& format : exchange::Formats()) {
        // The tab format already stands first, as the text files entry.
        if (format.id == exchange::FormatId::Tab)
            continue;
        std::string patterns;
        // Extensions "a" and "b" give "*.a *.b", which appears both in the visible name and as the
        // pattern itself.
        for (std::string_view extension : format.extensions)
            patterns += (patterns.empty() ? "*." : " *.") + std::string(extension);
        filter += std::string(format.title) + " (" + patterns + ")" + '\0' + patterns + '\0';
    }
    if (withCatalogues)
        filter += platform::LoadText(kCatalogueFilterName) + "\0*.DAT\0"s;
    // The string's own terminator follows the last NUL, and this double NUL ends the list for a
    // reader of c_str().
    return filter + platform::LoadText(kTextAllFilesFilterName) + "\0*\0"s;
}

// What a dialog brought back. The HTML export uses it too: there `path` is the folder, `checked`
// means only the search result, and the other two members keep their defaults.
struct Choice {
    std::string path;
    exchange::FormatId format = exchange::FormatId::Tab;
    bool checked = false;      // Only Selected, or Skip articles already in the catalogue
    bool dialogAsked = false;  // the common Save dialog asked before replacing a file
};

// The program's own dialog: the name (typed or chosen) in the current
// directory, with the extension of string `extensionId` when it has none.
std::optional<Choice> RunOwnDialog(QWidget* owner, bool isExport) {
    shell::FileListDialogSetup setup;
    setup.objectName =
        isExport ? QStringLiteral("ArticleExportSelect") : QStringLiteral("ArticleImportSelect");
    setup.title = shell::Text(isExport ? kTextExportCaption : kTextImportCaption);
    setup.helpContext = isExport ? kHelpExportDialog : kHelpImportDialog;
    setup.acceptText = shell::Text(isExport ? kTextExportButton : kTextImportButton);
    setup.acceptName = isExport ? QStringLiteral("exportButton") : QStringLiteral("importButton");
    setup.patternId = isExport ? kExportFilePattern : kImportFilePattern;
    // Only an export proposes a name; an import has to name a file that exists.
    if (isExport)
        setup.defaultNameId = kDefaultBaseName;
    const StringId extensionId = isExport ? kExportExtension : kImportExtension;
    // The extension id is captured by value because the dialog calls this later, from the setup it
    // has taken over.
    setup.choose = [extensionId](const std::string& directory, const QString& name) {
        return OwnDialogPath(directory, platform::qt::ToPath(name),
                             platform::LoadText(extensionId));
    };
    shell::FileListDialog dialog(owner, std::move(setup));
    QCheckBox* check = isExport ? dialog.addCheckBox(QStringLiteral("onlySelectedCheck"),
                                                     shell::Text(kTextOnlySelected), false)
                                : dialog.addCheckBox(QStringLiteral("skipDuplicatesCheck"),
                                                     shell::Text(kTextSkipDuplicates), false);
    Choice choice;
    if (!shell::RunFileListDialog(dialog, &choice.path))
        return std::nullopt;
    choice.checked = check->isChecked();
    // This dialog has no filter list, hence index 0. The path is passed by pointer because
    // settling the format can change it. `dialogAsked` stays false, so PrepareExportFile learns
    // that nobody has asked about replacing a file.
    choice.format = ChosenFormat(&choice.path, 0, isExport);
    return choice;
}

// Either dialog yields the same Choice, so the commands need not know which one ran. Nothing comes
// back when the user cancels.
std::optional<Choice> AskForFile(QWidget* owner, bool isExport) {
    shell::Application& app = shell::App();
    if (!app.commonDialogs)
        return RunOwnDialog(owner, isExport);
    // Catalogues are offered for import only, where choosing one leads to a merge.
    const std::string filter = ExchangeFilter(!isExport);
    Choice choice;
    shell::FileDialogCheck check;
    check.text = platform::LoadText(isExport ? kTextOnlySelected : kTextSkipDuplicates);
    bool chosen = false;
    // Starts on the first filter, the text files; the dialog receives its address so that the
    // user's selection reaches ChosenFormat.
    int filterIndex = 1;
    if (isExport) {
        // Tells the rest of the shell which common dialog is up; it is set back to None below
        // before any return.
        app.commonDialogKind = shell::CommonDialogKind::Export;
        const std::string initialName =
            platform::LoadText(kDefaultBaseName) + platform::LoadText(kExportExtension);
        chosen = shell::RunCommonFileDialog(
            true, platform::LoadText(kTextExportFileTitle), filter.c_str(), initialName,
            kOfnOverwritePrompt | kOfnShowHelp | kOfnEnableTemplate | kOfnPathMustExist |
                kOfnCreatePrompt,
            &choice.path, &check, owner, &filterIndex);
        // The overwrite prompt flag above makes the dialog ask the question itself.
        choice.dialogAsked = true;
    } else {
        app.commonDialogKind = shell::CommonDialogKind::Import;
        chosen = shell::RunCommonFileDialog(
            false, platform::LoadText(kTextImportFileTitle), filter.c_str(), std::string(),
            kOfnFileMustExist | kOfnPathMustExist | kOfnShowHelp | kOfnEnableTemplate, &choice.path,
            &check, owner, &filterIndex);
    }
    app.commonDialogKind = shell::CommonDialogKind::None;
    if (!chosen || choice.path.empty())
        return std::nullopt;
    choice.checked = check.checked;
    // Kept for comparison, because ChosenFormat may add an extension. If "list" becomes
    // "list.txt", the dialog's question was about "list" and must be asked again for the real
    // file.
    const std::string named = choice.path;
    choice.format = ChosenFormat(&choice.path, filterIndex, isExport);
    // The dialog asked about the name without the extension that the
    // format added: the file itself has not been asked about.
    if (choice.path != named)
        choice.dialogAsked = false;
    return choice;
}

// Asks which CSV column holds each field, starting from what the column
// names tell; nothing when the user cancels.
std::optional<exchange::ColumnMap> AskColumns(QWidget* owner, const std::string& path,
                                              const std::vector<std::string>& header) {
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("CsvColumnsDialog"));
    dialog.setWindowTitle(shell::Text(kCsvMapCaption));
    auto* layout = new QVBoxLayout(&dialog);
    // The message text is in code page 1252 and is converted for Qt, whereas the column names
    // further down are taken as UTF-8.
    auto* intro = new QLabel(QString::fromStdString(platform::Cp1252ToUtf8(platform::FormatTextId(
                                 kCsvMapText, {platform::PathForText(path)}))),
                             &dialog);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    // The guess only preselects boxes; the user can change every one of them.
    const exchange::ColumnMap guessed = exchange::GuessColumns(header);
    std::vector<QComboBox*> boxes;
    for (int f = 0; f < exchange::kArticleFieldCount; ++f) {
        const auto field = static_cast<exchange::ArticleField>(f);
        auto* box = new QComboBox(&dialog);
        const QString name =
            QString::fromUtf8(exchange::ArticleFieldName(field).data(),
                              static_cast<qsizetype>(exchange::ArticleFieldName(field).size()));
        box->setObjectName(name + QStringLiteral("Column"));
        // Entry 0 stands for no column, so everywhere below an index above 0 means that a column
        // was chosen.
        box->addItem(shell::Text(kCsvMapNone));
        for (const std::string& column : header) box->addItem(QString::fromStdString(column));
        if (const std::string* column = guessed.find(field)) {
            const int at = box->findText(QString::fromStdString(*column));
            // A guessed name that is not in the list leaves the box on its first entry.
            if (at >= 0)
                box->setCurrentIndex(at);
        }
        form->addRow(name, box);
        // Boxes are added in field order from 0, so a field's enum value is also its index here.
        boxes.push_back(box);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->setObjectName(QStringLiteral("buttons"));
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("okButton"));
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // OK only while the name and the location have a column.
    auto check = [&boxes, ok] {
        ok->setEnabled(boxes[static_cast<int>(exchange::ArticleField::Name)]->currentIndex() > 0 &&
                       boxes[static_cast<int>(exchange::ArticleField::Location)]->currentIndex() >
                           0);
    };
    for (QComboBox* box : boxes)
        QObject::connect(box, &QComboBox::currentIndexChanged, &dialog, check);
    // The guesses were set before the signals were connected, so the button's first state has to
    // be worked out by hand.
    check();
    shell::CenterOverFrame(&dialog);
    if (shell::RunModal(&dialog) != QDialog::Accepted)
        return std::nullopt;
    exchange::ColumnMap map;
    for (int f = 0; f < exchange::kArticleFieldCount; ++f)
        if (boxes[static_cast<std::size_t>(f)]->currentIndex() > 0)
            map.columns.emplace_back(
                static_cast<exchange::ArticleField>(f),
                boxes[static_cast<std::size_t>(f)]->currentText().toStdString());
    return map;
}

// The reader of a bibliography or CSV file; for a CSV file whose column
// names do not tell where the name and the location are, after asking.
// Nothing (after a message) when the file cannot be read or the user
// cancels.
std::unique_ptr<exchange::ArticleReader> OpenBibliography(QWidget* owner, const Choice& choice) {
    exchange::ReadOptions options;
    exchange::OpenFailure failure;
    std::unique_ptr<exchange::ArticleReader> reader;
    {
        // The scope ends the wait cursor before a dialog or message can appear.
        CursorOverride wait(Qt::WaitCursor);
        reader = exchange::OpenReader(choice.format, choice.path, options, &failure);
    }
    // Only missing columns lead to a question; any other failure goes straight to the message
    // below.
    if (!reader && failure.missingColumns) {
        std::vector<std::string> header;
        // A header that cannot be read fills `failure` in turn, so the message gives that newer
        // reason.
        if (exchange::ReadCsvHeader(choice.path, std::nullopt, &header, &failure)) {
            const std::optional<exchange::ColumnMap> map = AskColumns(owner, choice.path, header);
            // Cancelling is the user's own decision and gets no message.
            if (!map)
                return nullptr;
            options.columns = *map;
            // Clears the first attempt's result, so that a message after the second attempt speaks
            // only of that one.
            failure = {};
            reader = exchange::OpenReader(choice.format, choice.path, options, &failure);
        }
    }
    if (!reader) {
        const std::string file = platform::PathForText(choice.path);
        // A nonzero error is a system error number and is put into words by strerror; with 0 the
        // reader's own message explains what is wrong with the contents.
        const std::string why = failure.error != 0
                                    ? platform::PathForText(std::strerror(failure.error))
                                    : failure.message;
        platform::MessageBoxRequest box;
        box.owner = platform::Owner::ActiveWindow;
        box.caption = platform::LoadText(kTextImportCaption);
        box.text = platform::FormatTextId(
            failure.error != 0 ? kImportCannotOpen : kImportCannotRead, {file, why});
        box.icon = platform::Icon::Exclamation;
        platform::Messages().show(box);
    }
    return reader;
}

// A file of the catalogue's own kind: the import merges it.
bool IsCatalogueName(const std::string& path) {
    // The dot must belong to the file name, not to a folder. In "/data.d/list" the last dot is at
    // 5 and the last slash at 7, so there is no extension; "books.dat" passes because case is
    // ignored. The file itself is not opened.
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    return platform::AnsiUpper(path.substr(dot)) == ".DAT";
}

void ShowBox(StringId caption, const std::string& text, platform::Icon icon) {
    platform::MessageBoxRequest box;
    box.owner = platform::Owner::ActiveWindow;
    box.caption = platform::LoadText(caption);
    box.text = text;
    box.icon = icon;
    platform::Messages().show(box);
}

// Merges the catalogue at `path` into the window's: one the workspace has
// open is read where it is, another is opened for reading only in a free
// slot for as long as the merge runs.
void RunMerge(ArticleWindowWidget& window, const std::string& path) {
    store::Catalogue& catalogue = window.catalogue().files();
    // Has to come before the search for an open catalogue, which could find the window's own and
    // make it both source and target of the merge.
    if (exchange::SameFile(catalogue.path(), path)) {
        ShowBox(kTextImportCaption,
                platform::FormatTextId(kMergeIntoItself, {platform::PathForText(path)}),
                platform::Icon::Exclamation);
        return;
    }
    shell::Application& app = shell::App();
    store::Catalogue* other = nullptr;
    // Stays empty when the other catalogue was already open, and so decides at the end whether
    // there is something to close.
    std::unique_ptr<store::Catalogue> opened;
    if (shell::OpenCatalogue* open = app.findCatalogue(path)) {
        other = &open->files();
    } else {
        const int slot = app.freeSlot();
        // A negative slot means that none is free; nothing has been opened or changed by then.
        if (slot < 0) {
            ShowBox(kTextImportCaption, platform::LoadText(kMergeNoSlot), platform::Icon::Stop);
            return;
        }
        // The store says why it cannot open the file.
        CursorOverride wait(Qt::WaitCursor);
        opened = std::move(store::Catalogue::Open(slot, path, store::Access::ReadOnly).value);
        if (!opened)
            return;
        other = opened.get();
    }
    exchange::ImportReport report;
    {
        // Text, cursor and status window live in this block only, so they are gone before the end
        // is reported.
        const std::string text = platform::FormatTextId(
            kMergeStatus, {platform::PathForText(path), platform::PathForText(catalogue.path())});
        CursorOverride busy(Qt::BusyCursor);
        ExchangeStatusWindow status(&window, ExchangeStatusWindow::Kind::Import, text);
        report = exchange::MergeArticles(catalogue, *other, status.control());
    }
    // Only the catalogue opened here is closed; one the workspace had open remains so.
    if (opened)
        (void)opened->close();
    // Articles added by the merge are not in the undo steps. When nothing was added the steps
    // still fit and are kept.
    if (report.added > 0)
        window.catalogue().history().forget();
    window.notifyCatalogueChanged();
    window.invalidate(false);
    ReportMergeEnd(report, path);
}

// The folder for the HTML pages, and whether only the search result goes
// there; nothing when the user cancels.
std::optional<Choice> AskForFolder(QWidget* owner, bool hasResult) {
    // `hasResult` decides whether the check box is offered at all. Without a search result
    // `checked` comes back false and the whole catalogue is exported.
    shell::Application& app = shell::App();
    Choice choice;
    choice.checked = hasResult;
    if (app.commonDialogs) {
        shell::FileDialogCheck check;
        check.text = platform::LoadText(kTextOnlyResult);
        check.checked = hasResult;
        app.commonDialogKind = shell::CommonDialogKind::ExportHtml;
        // The filter is built as a temporary, which lives until this call returns. The pattern
        // serves as both the visible name and the pattern of its single entry.
        const bool chosen = shell::RunCommonFileDialog(
            false, platform::LoadText(kTextExportHtmlTitle),
            (platform::LoadText(kHtmlFolderPattern) + '\0' +
             platform::LoadText(kHtmlFolderPattern) + '\0')
                .c_str(),
            // No name: one typed that does not exist
            // yet would keep Choose grayed.
            std::string(), kOfnChooseFolder | kOfnShowHelp | kOfnPathMustExist, &choice.path,
            hasResult ? &check : nullptr, owner);
        app.commonDialogKind = shell::CommonDialogKind::None;
        if (!chosen || choice.path.empty())
            return std::nullopt;
        // Without a result the dialog was given no check box, so its state must not count.
        choice.checked = hasResult && check.checked;
        return choice;
    }
    QFileDialog dialog(owner, shell::Text(kTextExportHtmlTitle));
    dialog.setObjectName(QStringLiteral("folderDialog"));
    // Qt's own dialog is needed because a native one has no layout to which the check box could be
    // added.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // The check box below the dialog's fields, as the common dialog has it.
    QCheckBox* only = nullptr;
    // The box is added only if the layout really is a grid; otherwise `only` stays null and is
    // read as unchecked below.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()); grid && hasResult) {
        only = new QCheckBox(shell::Text(kTextOnlyResult), &dialog);
        only->setObjectName(QStringLiteral("onlyResultCheck"));
        only->setChecked(true);
        // The row count is the index of the first free row, and the box spans all columns of it.
        grid->addWidget(only, grid->rowCount(), 0, 1, grid->columnCount());
    }
    if (shell::RunModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    choice.path = platform::qt::ToPath(dialog.selectedFiles().front());
    choice.checked = only != nullptr && only->isChecked();
    return choice;
}

}  // namespace

// Exports in the tab format for callers that have no writer of their own; the writer lives until
// the export has returned.
exchange::ExportReport ExportWithStatus(QWidget* owner, const exchange::ExportSource& source,
                                        const std::string& path) {
    const std::unique_ptr<exchange::ArticleWriter> writer =
        exchange::MakeWriter(exchange::FormatId::Tab);
    return ExportWithStatus(owner, source, path, *writer);
}

exchange::ExportReport ExportWithStatus(QWidget* owner, const exchange::ExportSource& source,
                                        const std::string& path, exchange::ArticleWriter& writer) {
    // A source without a catalogue gives an empty name in the status text.
    const std::string database = source.catalogue ? source.catalogue->path() : std::string();
    const std::string text = platform::FormatTextId(
        kExportStatus, {platform::PathForText(database), platform::PathForText(path)});
    // The focus goes back once the status window is gone.
    const platform::qt::FocusReturn focus;
    CursorOverride busy(Qt::BusyCursor);
    // Declared last and so destroyed first: the window goes, then the cursor is restored, then the
    // focus returns.
    ExchangeStatusWindow status(owner, ExchangeStatusWindow::Kind::Export, text);
    return exchange::ExportArticles(source, path, status.control(), writer);
}

// Reads an exchange file by its path. The declaration order matters as in ExportWithStatus: the
// focus object must outlive the status window.
exchange::ImportReport ImportWithStatus(QWidget* owner, store::Catalogue& catalogue,
                                        const std::string& path,
                                        const exchange::ImportOptions& options) {
    const std::string text = platform::FormatTextId(
        kImportStatus, {platform::PathForText(path), platform::PathForText(catalogue.path())});
    const platform::qt::FocusReturn focus;
    CursorOverride busy(Qt::BusyCursor);
    ExchangeStatusWindow status(owner, ExchangeStatusWindow::Kind::Import, text);
    return exchange::ImportArticles(catalogue, path, status.control(), options);
}

// Takes the articles from an already opened reader; `path` is used only for the status text.
exchange::ImportReport ImportWithStatus(QWidget* owner, store::Catalogue& catalogue,
                                        const std::string& path, exchange::ArticleReader& reader,
                                        const exchange::ImportOptions& options) {
    const std::string text = platform::FormatTextId(
        kImportStatus, {platform::PathForText(path), platform::PathForText(catalogue.path())});
    CursorOverride busy(Qt::BusyCursor);
    ExchangeStatusWindow status(owner, ExchangeStatusWindow::Kind::Import, text);
    return exchange::ImportArticles(catalogue, reader, status.control(), options);
}

void RunExportCommand(ArticleWindowWidget& window) {
    const std::optional<Choice> choice = AskForFile(&window, true);
    if (!choice)
        return;
    {
        CursorOverride wait(Qt::WaitCursor);
        // False ends the command before a writer is made. `dialogAsked` tells it whether the
        // question about replacing a file has already been put.
        if (!PrepareExportFile(choice->path, choice->dialogAsked))
            return;
    }
    const std::unique_ptr<exchange::ArticleWriter> writer = exchange::MakeWriter(choice->format);
    // Taken after the dialogs and the preparation, so that the time the user spends answering does
    // not make an export count as long.
    const auto began = std::chrono::steady_clock::now();
    const exchange::ExportReport report = ExportWithStatus(
        &window, ExportSourceOf(window.state(), window.catalogue().files(), choice->checked),
        choice->path, *writer);
    // The status bar says what was written, and for the tab format a box as
    // well after a long export; a bibliography says it in a box always, for
    // the reference manager that is to read it.
    const bool bibliography = choice->format != exchange::FormatId::Tab;
    // A bibliography passes 0 milliseconds, which never counts as long, so the user does not get a
    // second box on top of the one below.
    ReportExportEnd(report, choice->path,
                    bibliography ? std::chrono::milliseconds(0)
                                 : std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now() - began),
                    window);
    // A stopped export has written a part too, and the box gives the number written next to the
    // total. Other ends get no box here.
    if (bibliography && (report.end == exchange::ExportEnd::Completed ||
                         report.end == exchange::ExportEnd::Stopped)) {
        platform::MessageBoxRequest box;
        box.owner = platform::Owner::ActiveWindow;
        box.caption = platform::LoadText(kTextExportCaption);
        box.text = platform::FormatTextId(
            kExportWrote, {report.written, report.total, platform::PathForText(choice->path),
                           std::string(exchange::FormatOf(choice->format).title)});
        box.icon = platform::Icon::Information;
        platform::Messages().show(box);
    }
}

namespace {

// Import of `path` with `options` chosen, from a bibliography's `reader` or
// (none) an exchange file: how to read a UTF-8 exchange file, the loop, the
// other windows told, the end message.
void Import(ArticleWindowWidget& window, const std::string& path, exchange::ImportOptions options,
            exchange::ArticleReader* reader) {
    // A reader already deals with its file's encoding, so only a plain exchange file needs the
    // question.
    if (!reader) {
        std::optional<exchange::TextEncoding> encoding;
        {
            CursorOverride wait(Qt::WaitCursor);
            encoding = AskImportEncoding(path);
        }
        // Leaves before the catalogue is touched.
        if (!encoding)
            return;
        options.encoding = *encoding;
    }
    // Both branches end in the same report, so everything after this line is common to the two
    // kinds of import.
    const exchange::ImportReport report =
        reader ? ImportWithStatus(&window, window.catalogue().files(), path, *reader, options)
               : ImportWithStatus(&window, window.catalogue().files(), path, options);
    // The import adds past the undo history, whose steps then no longer
    // know every article.
    if (report.added > 0)
        window.catalogue().history().forget();
    // The keyword and location windows keep their places; all three repaint
    // with what was added.
    window.notifyCatalogueChanged();
    window.invalidate(false);
    // The status bar counts what was added while the end is said.
    window.updateMenus();
    // Read after the import so that the new articles are included. A negative count is raised to 0
    // before the cast, since -1 would become 4294967295 as an unsigned number.
    const std::int32_t held =
        window.catalogue().files().recordCount(store::RecordKind::Article).value;
    ReportImportEnd(report, path, static_cast<std::uint32_t>(std::max(0, held)));
}

}  // namespace

// Returns false only when the user cancels the file dialog. Later failures and cancellations still
// return true, so true does not mean that articles were added.
bool RunImportCommand(ArticleWindowWidget& window) {
    const std::optional<Choice> choice = AskForFile(&window, false);
    if (!choice)
        return false;
    // The name is tested before the format, so a catalogue is merged whatever filter was selected.
    // The check box for duplicates has no effect on a merge.
    if (IsCatalogueName(choice->path)) {
        RunMerge(window, choice->path);
        return true;
    }
    exchange::ImportOptions options;
    options.skipDuplicates = choice->checked;
    std::unique_ptr<exchange::ArticleReader> reader;
    if (choice->format != exchange::FormatId::Tab) {
        reader = OpenBibliography(&window, *choice);
        // OpenBibliography has already told the user, or the user cancelled.
        if (!reader)
            return true;
    }
    // The reader stays owned here and is only lent, so it must live until Import returns.
    Import(window, choice->path, options, reader.get());
    return true;
}

// Imports without a file dialog. The path is always read as an exchange file, whatever its
// extension, and the options keep their defaults.
void RunImportOf(ArticleWindowWidget& window, const std::string& path) {
    Import(window, path, {}, nullptr);
}

}  // namespace articles::qt

namespace articles::qt {

void RunExportHtmlCommand(ArticleWindowWidget& window) {
    const ArticleWindowState& state = window.state();
    const bool hasResult = !state.results.empty();
    const std::optional<Choice> choice = AskForFolder(&window, hasResult);
    if (!choice)
        return;
    const std::string folder = platform::PathForText(choice->path);
    int error = 0;
    // The folder is examined before anything is written. `error` receives the system's error
    // number, which the Unreadable case turns into words.
    switch (exchange::InspectHtmlFolder(choice->path, &error)) {
        case exchange::HtmlFolder::NotAFolder:
            ShowBox(kTextExportHtmlCaption, platform::FormatTextId(kHtmlNotAFolder, {folder}),
                    platform::Icon::Exclamation);
            return;
        case exchange::HtmlFolder::Unreadable:
            ShowBox(kTextExportHtmlCaption,
                    platform::FormatTextId(kHtmlFolderUnreadable,
                                           {folder, platform::PathForText(std::strerror(error))}),
                    platform::Icon::Exclamation);
            return;
        case exchange::HtmlFolder::NotEmpty: {
            platform::MessageBoxRequest box;
            box.owner = platform::Owner::ActiveWindow;
            box.caption = platform::LoadText(kTextExportHtmlCaption);
            box.text = platform::FormatTextId(kHtmlFolderNotEmpty, {folder});
            box.icon = platform::Icon::Question;
            box.buttons = platform::Buttons::OkCancel;
            // Any answer other than OK, closing the box included, leaves the folder as it is.
            if (platform::Messages().show(box) != platform::Answer::Ok)
                return;
            break;
        }
        // A folder that does not exist yet is no obstacle and is treated like an empty one.
        case exchange::HtmlFolder::Missing:
        case exchange::HtmlFolder::Empty:
            break;
    }
    store::Catalogue& catalogue = window.catalogue().files();
    exchange::HtmlSource source;
    source.catalogue = &catalogue;
    // Null stands for the whole catalogue. Otherwise this points at the window's own result list,
    // not at a copy, so the list must stay in place while the export runs.
    source.results = choice->checked ? &state.results : nullptr;
    source.title = exchange::HtmlTitleFor(catalogue.path());
    exchange::HtmlReport report;
    {
        const std::string text = platform::FormatTextId(
            kExportHtmlStatus, {platform::PathForText(catalogue.path()), folder});
        // As with the other commands, the block removes the status window and cursor before the
        // result is shown.
        CursorOverride busy(Qt::BusyCursor);
        ExchangeStatusWindow status(&window, ExchangeStatusWindow::Kind::Export, text);
        report = exchange::ExportHtml(source, choice->path, status.control());
    }
    // The start page's path is named in the messages for both a completed and a stopped export.
    const std::string index =
        platform::PathForText(choice->path + "/" + std::string(exchange::kHtmlIndexPage));
    // Empty when no system error was recorded, because strerror(0) would put a misleading success
    // text into a failure message.
    const std::string reason =
        report.error != 0 ? platform::PathForText(std::strerror(report.error)) : std::string();
    switch (report.end) {
        case exchange::HtmlEnd::Completed:
            ShowBox(kTextExportHtmlCaption,
                    platform::FormatTextId(kHtmlWrote,
                                           {folder, report.pages, report.counts.articles,
                                            report.keywordPages, report.magazinePages, index}),
                    platform::Icon::Information);
            break;
        case exchange::HtmlEnd::Stopped:
            ShowBox(kTextExportHtmlCaption,
                    platform::FormatTextId(kHtmlStoppedMessage, {folder, index}),
                    platform::Icon::Information);
            break;
        case exchange::HtmlEnd::CannotCreate:
            ShowBox(kTextExportHtmlCaption,
                    platform::FormatTextId(
                        kHtmlCannotCreate,
                        {folder, report.file.empty() ? folder : platform::PathForText(report.file),
                         reason}),
                    platform::Icon::Exclamation);
            break;
        case exchange::HtmlEnd::WriteFailed:
            ShowBox(kTextExportHtmlCaption,
                    platform::FormatTextId(kHtmlWriteFailed,
                                           {platform::PathForText(report.file), folder, reason}),
                    platform::Icon::Exclamation);
            break;
        case exchange::HtmlEnd::ReadFailed:
            ShowBox(kTextExportHtmlCaption, platform::FormatTextId(kHtmlReadFailed, {folder}),
                    platform::Icon::Exclamation);
            break;
        case exchange::HtmlEnd::NoMemory:
            break;
    }
}

}  // namespace articles::qt
