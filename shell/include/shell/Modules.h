// The two modules loaded at start-up when they lie beside the executable:
// the drop module (files dropped from a file manager) and the common-dialog
// module (the file and print dialogs). They are loaded only from that
// directory, by absolute path, and their entries are resolved by name.
#pragma once

#include <string>

#include "platform/qt/CommonDialogs.h"
#include "platform/qt/ShellDrop.h"

class QWidget;

namespace shell {

inline constexpr const char* kDropModuleName = "libtabrixshelldrop.so";
inline constexpr const char* kCommonDialogModuleName = "libtabrixcommdlg.so";

struct DropModule {
    DragAcceptFilesProc dragAcceptFiles = nullptr;
    DragQueryFileProc dragQueryFile = nullptr;
    DragFinishProc dragFinish = nullptr;
};

struct CommonDialogModule {
    GetOpenFileNameProc getOpenFileName = nullptr;
    GetSaveFileNameProc getSaveFileName = nullptr;
    PrintDlgProc printDlg = nullptr;
};

enum class ModuleLoad { Missing, Failed, Loaded };

// Loads the module from dir when the file is there.
ModuleLoad LoadDropModule(const std::string& dir);
ModuleLoad LoadCommonDialogModule(const std::string& dir);
void UnloadModules();

const DropModule& Drop();
const CommonDialogModule& CommonDialogs();

// The check box a file dialog's template adds ("Only Selected"): its text
// (code page 1252), and its state when the dialog opens and when it closes.
struct FileDialogCheck {
    std::string text;
    bool checked = false;
};

// Runs the common Print dialog over the printer that pd.printer names, owned
// by `owner` (null: the frame's workspace), with its Help button leading to
// the print dialog's topic and the test seam of the other dialogs. Returns
// PRINTDLG's result; false without the module.
bool RunCommonPrintDialog(TabrixPrintDlg& pd, QWidget* owner = nullptr);

// Runs the common Save or Open dialog with the Help button leading to the
// help of the current common-dialog kind. Returns true with *path set (and,
// with a check box, check->checked). `owner` null: the frame's workspace.
// `filterIndex`, when given, is the 1-based filter shown first and receives
// the one chosen.
bool RunCommonFileDialog(bool save, const std::string& title, const char* filter,
                         const std::string& initialName, unsigned flags, std::string* path,
                         FileDialogCheck* check = nullptr, QWidget* owner = nullptr,
                         int* filterIndex = nullptr);

}  // namespace shell
