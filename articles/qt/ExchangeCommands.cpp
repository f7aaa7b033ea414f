#include "articles/ExchangeCommands.h"

#include <QApplication>
#include <QCheckBox>
#include <optional>

#include "articles/ArticleWindowWidget.h"
#include "articles/ExchangeCommand.h"
#include "articles/ExchangeStatusWindow.h"
#include "platform/MessageBox.h"
#include "platform/PathText.h"
#include "platform/TextFormat.h"
#include "platform/qt/CommonDialogs.h"
#include "platform/qt/Cp1252Text.h"
#include "resources/HelpContexts.h"
#include "resources/StringIds.h"
#include "shell/Application.h"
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
    explicit CursorOverride(Qt::CursorShape shape) { QApplication::setOverrideCursor(shape); }
    ~CursorOverride() { QApplication::restoreOverrideCursor(); }
    CursorOverride(const CursorOverride&) = delete;
    CursorOverride& operator=(const CursorOverride&) = delete;
};

// The filters of both common dialogs: text files first, then all files.
std::string ExchangeFilter() {
    using namespace std::string_literals;
    return platform::LoadText(kTextExchangeFilterName) + "\0*.txt\0"s +
           platform::LoadText(kTextAllFilesFilterName) + "\0*\0"s;
}

struct Choice {
    std::string path;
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
    if (isExport)
        setup.defaultNameId = kDefaultBaseName;
    const StringId extensionId = isExport ? kExportExtension : kImportExtension;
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
    return choice;
}

std::optional<Choice> AskForFile(QWidget* owner, bool isExport) {
    shell::Application& app = shell::App();
    if (!app.commonDialogs)
        return RunOwnDialog(owner, isExport);
    const std::string filter = ExchangeFilter();
    Choice choice;
    shell::FileDialogCheck check;
    check.text = platform::LoadText(isExport ? kTextOnlySelected : kTextSkipDuplicates);
    bool chosen = false;
    if (isExport) {
        app.commonDialogKind = shell::CommonDialogKind::Export;
        const std::string initialName =
            platform::LoadText(kDefaultBaseName) + platform::LoadText(kExportExtension);
        chosen = shell::RunCommonFileDialog(
            true, platform::LoadText(kTextExportFileTitle), filter.c_str(), initialName,
            kOfnOverwritePrompt | kOfnShowHelp | kOfnEnableTemplate | kOfnPathMustExist |
                kOfnCreatePrompt,
            &choice.path, &check, owner);
        choice.dialogAsked = true;
    } else {
        app.commonDialogKind = shell::CommonDialogKind::Import;
        chosen = shell::RunCommonFileDialog(
            false, platform::LoadText(kTextImportFileTitle), filter.c_str(), std::string(),
            kOfnFileMustExist | kOfnPathMustExist | kOfnShowHelp | kOfnEnableTemplate, &choice.path,
            &check, owner);
    }
    app.commonDialogKind = shell::CommonDialogKind::None;
    if (!chosen || choice.path.empty())
        return std::nullopt;
    choice.checked = check.checked;
    return choice;
}

}  // namespace

exchange::ExportReport ExportWithStatus(QWidget* owner, const exchange::ExportSource& source,
                                        const std::string& path) {
    const std::string database = source.catalogue ? source.catalogue->path() : std::string();
    const std::string text = platform::FormatTextId(
        kExportStatus, {platform::PathForText(database), platform::PathForText(path)});
    CursorOverride busy(Qt::BusyCursor);
    ExchangeStatusWindow status(owner, ExchangeStatusWindow::Kind::Export, text);
    return exchange::ExportArticles(source, path, status.control());
}

exchange::ImportReport ImportWithStatus(QWidget* owner, store::Catalogue& catalogue,
                                        const std::string& path,
                                        const exchange::ImportOptions& options) {
    const std::string text = platform::FormatTextId(
        kImportStatus, {platform::PathForText(path), platform::PathForText(catalogue.path())});
    CursorOverride busy(Qt::BusyCursor);
    ExchangeStatusWindow status(owner, ExchangeStatusWindow::Kind::Import, text);
    return exchange::ImportArticles(catalogue, path, status.control(), options);
}

void RunExportCommand(ArticleWindowWidget& window) {
    const std::optional<Choice> choice = AskForFile(&window, true);
    if (!choice)
        return;
    {
        CursorOverride wait(Qt::WaitCursor);
        if (!PrepareExportFile(choice->path, choice->dialogAsked))
            return;
    }
    const exchange::ExportReport report = ExportWithStatus(
        &window, ExportSourceOf(window.state(), window.catalogue().files(), choice->checked),
        choice->path);
    ReportExportEnd(report, choice->path);
}

bool RunImportCommand(ArticleWindowWidget& window) {
    const std::optional<Choice> choice = AskForFile(&window, false);
    if (!choice)
        return false;
    exchange::ImportOptions options;
    options.skipDuplicates = choice->checked;
    {
        std::optional<exchange::TextEncoding> encoding;
        {
            CursorOverride wait(Qt::WaitCursor);
            encoding = AskImportEncoding(choice->path);
        }
        if (!encoding)
            return true;
        options.encoding = *encoding;
    }
    const exchange::ImportReport report =
        ImportWithStatus(&window, window.catalogue().files(), choice->path, options);
    // The import adds past the undo history, whose steps then no longer
    // know every article.
    if (report.added > 0)
        window.catalogue().history().forget();
    // The keyword and location windows return to their first rows; all three
    // repaint with what was added.
    window.notifyCatalogueChanged();
    window.invalidate(false);
    ReportImportEnd(report, choice->path);
    return true;
}

}  // namespace articles::qt
