/*
 * Loads two shared libraries at run time, one for dropped files and one for the common file and
 * print dialogs, and runs those dialogs through them. Each load function resolves its entry points
 * into a static table, read through Drop and CommonDialogs, and publishes the table only when all
 * its pointers were found. The library itself sits in a static holder beside the table, because
 * the pointers are good only while it stays loaded. RunCommonFileDialog and RunCommonPrintDialog
 * fill the module's structure, add the help and driver callbacks and make the call, so they return
 * false until LoadCommonDialogModule has succeeded.
 */
#include "shell/Modules.h"

#include <QFileInfo>
#include <QLibrary>
#include <QMdiArea>
#include <cstring>
#include <memory>

#include "platform/Cp1252.h"
#include "platform/qt/Cp1252Text.h"
#include "platform/qt/FocusReturn.h"
#include "resources/HelpContexts.h"
#include "shell/Application.h"
#include "shell/Dialogs.h"
#include "shell/Frame.h"
#include "shell/Help.h"

namespace shell {

namespace {

// Built on the first call and never moved, so a reference got from Drop() also shows a later load
// or unload.
DropModule& DropEntries() {
    static DropModule module;
    return module;
}

CommonDialogModule& CommonDialogEntries() {
    static CommonDialogModule module;
    return module;
}

// Destroying a QLibrary does not unload the library, which is why unload() is called before a
// holder is reset.
std::unique_ptr<QLibrary>& DropLibrary() {
    static std::unique_ptr<QLibrary> library;
    return library;
}

std::unique_ptr<QLibrary>& CommonDialogLibrary() {
    static std::unique_ptr<QLibrary> library;
    return library;
}

// Only a file of that name in that directory, by its absolute path: never
// the library search path or the current directory.
ModuleLoad Load(const std::string& dir, const char* name, std::unique_ptr<QLibrary>& library) {
    // With an empty directory the path below would become "/name", a file in the root directory.
    if (dir.empty()) {
        return ModuleLoad::Missing;
    }
    const QString path =
        QFileInfo(QString::fromStdString(dir) + QLatin1Char('/') + QLatin1String(name))
            .absoluteFilePath();
    // Tested before loading so that the caller can tell a module that is not installed (Missing)
    // from one that is there but unusable (Failed).
    if (!QFileInfo(path).isFile()) {
        return ModuleLoad::Missing;
    }
    // Kept in a local until it has loaded, so a failed load leaves the caller's holder as it was.
    auto lib = std::make_unique<QLibrary>(path);
    if (!lib->load()) {
        return ModuleLoad::Failed;
    }
    library = std::move(lib);
    return ModuleLoad::Loaded;
}

// The argument is ignored: the topic comes from commonDialogKind alone. RunCommonPrintDialog sets
// that itself, but RunCommonFileDialog does not, so its caller must set it first.
void CommonDialogHelp(void*) {
    // The Help button of a common dialog shows the topic of the dialog that
    // is open.
    switch (App().commonDialogKind) {
        case CommonDialogKind::CreateDatabase:
            ShowHelpContext(resources::kHelpCreateDatabaseDialog);
            break;
        case CommonDialogKind::OpenDatabase:
            ShowHelpContext(resources::kHelpOpenDatabaseDialog);
            break;
        case CommonDialogKind::Print:
            ShowHelpContext(resources::kHelpPrintDialog);
            break;
        case CommonDialogKind::Import:
            ShowHelpContext(resources::kHelpImportDialog);
            break;
        case CommonDialogKind::Export:
            ShowHelpContext(resources::kHelpExportDialog);
            break;
        case CommonDialogKind::ExportHtml:
            ShowHelpContext(resources::kHelpArticleExportHtml);
            break;
        case CommonDialogKind::None:
            break;
    }
}

// The pointer must have started as a QDialog*, since a cast from void* cannot adjust it.
void DriveDialog(void* dialog, void*) {
    // The dialog is already running: the test seam of RunModal drives it.
    RunPendingDialogDriver(static_cast<QDialog*>(dialog));
}

}  // namespace

// The old entries are cleared first, so every failing return leaves the table empty instead of
// pointing at an earlier load.
ModuleLoad LoadDropModule(const std::string& dir) {
    DropEntries() = DropModule{};
    const ModuleLoad result = Load(dir, kDropModuleName, DropLibrary());
    if (result != ModuleLoad::Loaded) {
        return result;
    }
    QLibrary& lib = *DropLibrary();
    DropModule m;
    m.dragAcceptFiles = reinterpret_cast<DragAcceptFilesProc>(lib.resolve("DRAGACCEPTFILES"));
    m.dragQueryFile = reinterpret_cast<DragQueryFileProc>(lib.resolve("DRAGQUERYFILE"));
    m.dragFinish = reinterpret_cast<DragFinishProc>(lib.resolve("DRAGFINISH"));
    // All or nothing: one name that does not resolve drops the whole library, so users of the
    // table need not expect a half-filled one.
    if (!m.dragAcceptFiles || !m.dragQueryFile || !m.dragFinish) {
        DropLibrary()->unload();
        DropLibrary().reset();
        return ModuleLoad::Failed;
    }
    DropEntries() = m;
    return ModuleLoad::Loaded;
}

ModuleLoad LoadCommonDialogModule(const std::string& dir) {
    CommonDialogEntries() = CommonDialogModule{};
    const ModuleLoad result = Load(dir, kCommonDialogModuleName, CommonDialogLibrary());
    if (result != ModuleLoad::Loaded) {
        return result;
    }
    QLibrary& lib = *CommonDialogLibrary();
    CommonDialogModule m;
    m.getOpenFileName = reinterpret_cast<GetOpenFileNameProc>(lib.resolve("GETOPENFILENAME"));
    m.getSaveFileName = reinterpret_cast<GetSaveFileNameProc>(lib.resolve("GETSAVEFILENAME"));
    m.printDlg = reinterpret_cast<PrintDlgProc>(lib.resolve("PRINTDLG"));
    if (!m.getOpenFileName || !m.getSaveFileName || !m.printDlg) {
        CommonDialogLibrary()->unload();
        CommonDialogLibrary().reset();
        return ModuleLoad::Failed;
    }
    CommonDialogEntries() = m;
    return ModuleLoad::Loaded;
}

void UnloadModules() {
    // The entries go before the library, so that no pointer into unloaded code can be fetched.
    CommonDialogEntries() = CommonDialogModule{};
    if (CommonDialogLibrary()) {
        CommonDialogLibrary()->unload();
        CommonDialogLibrary().reset();
    }
    // The drop module stays loaded until the process ends (the widgets that
    // it filters may outlive this call); its entries are forgotten.
    DropEntries() = DropModule{};
}

const DropModule& Drop() {
    return DropEntries();
}

const CommonDialogModule& CommonDialogs() {
    return CommonDialogEntries();
}

// False means either that no module is loaded or that printDlg returned 0. The caller's pd gets a
// new owner, hook and help, while its flags are only added to.
bool RunCommonPrintDialog(TabrixPrintDlg& pd, QWidget* owner) {
    if (!CommonDialogs().printDlg) {
        return false;
    }
    App().commonDialogKind = CommonDialogKind::Print;
    pd.owner = owner         ? owner
               : App().frame ? static_cast<QWidget*>(App().frame->mdiArea())
                             : nullptr;
    pd.flags |= kPdShowHelp;
    pd.hook = &DriveDialog;
    pd.help = &CommonDialogHelp;
    const platform::qt::FocusReturn focus;
    return CommonDialogs().printDlg(&pd) != 0;
}

// On false, path, check and filterIndex are left untouched. The filter must not be null, and path
// must point to a string; check, owner and filterIndex may be null.
bool RunCommonFileDialog(bool save, const std::string& title, const char* filter,
                         const std::string& initialName, unsigned flags, std::string* path,
                         FileDialogCheck* check, QWidget* owner, int* filterIndex) {
    const CommonDialogModule& m = CommonDialogs();
    auto proc = save ? m.getSaveFileName : m.getOpenFileName;
    if (!proc) {
        return false;
    }
    // Zero-filled, so the module finds an empty string here, not stray bytes.
    std::string buffer(4096, '\0');
    TabrixOpenFileName ofn{};
    ofn.owner = owner         ? owner
                : App().frame ? static_cast<QWidget*>(App().frame->mdiArea())
                              : nullptr;
    // The module takes UTF-8 texts; ours are code page 1252.
    const std::string utf8Title = platform::Cp1252ToUtf8(title);
    std::string utf8Filter;
    // The filter is a run of NUL-terminated strings closed by an empty one. "Text\0*.txt\0\0"
    // takes two rounds, p stopping at the empty string; each text is converted by itself because a
    // conversion of the whole would end at the first NUL.
    for (const char* p = filter; *p; p += std::strlen(p) + 1) {
        utf8Filter += platform::Cp1252ToUtf8(p);
        utf8Filter += '\0';
    }
    utf8Filter += '\0';
    ofn.title = utf8Title.c_str();
    ofn.filter = utf8Filter.c_str();
    ofn.filterIndex = filterIndex ? *filterIndex : 1;
    ofn.initialName = initialName.c_str();
    ofn.file = buffer.data();
    ofn.maxFile = buffer.size();
    ofn.flags = flags;
    ofn.hook = &DriveDialog;
    ofn.help = &CommonDialogHelp;
    // Declared outside the if because ofn keeps only a pointer to its characters, which must live
    // until proc returns.
    const std::string utf8Check = check ? platform::Cp1252ToUtf8(check->text) : std::string();
    if (check) {
        // The read-only flag carries the state of the caller's own check box, in both directions:
        // set here from check->checked and read back after the call. The hide flag must therefore
        // be off.
        ofn.flags |= kOfnEnableTemplate | (check->checked ? kOfnReadOnly : 0u);
        ofn.flags &= ~static_cast<unsigned>(kOfnHideReadOnly);
        ofn.templateCheckText = utf8Check.c_str();
    }
    int chosen = 0;
    {
        // The inner block ends the guard's life as soon as the dialog has returned, before the
        // results are used.
        const platform::qt::FocusReturn focus;
        chosen = proc(&ofn);
    }
    if (!chosen) {
        return false;
    }
    if (check) {
        check->checked = (ofn.flags & kOfnReadOnly) != 0;
    }
    if (filterIndex)
        *filterIndex = ofn.filterIndex;
    // Cuts the 4096 bytes at the first NUL; "/a/b.txt" leaves a string of 8.
    buffer.resize(std::strlen(buffer.c_str()));
    *path = buffer;  // the file system's own name
    return true;
}

}  // namespace shell
