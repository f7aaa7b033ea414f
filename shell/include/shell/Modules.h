// The two modules loaded at start-up when they lie beside the executable:
// the drop module (files dropped from a file manager) and the common-dialog
// module (the file and print dialogs). They are loaded only from that
// directory, by absolute path, and their entries are resolved by name.
#pragma once

#include <string>

#include "platform/qt/CommonDialogs.h"
#include "platform/qt/ShellDrop.h"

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

// Runs the common Save or Open dialog with the Help button leading to the
// help of the current common-dialog kind. Returns true with *path set.
bool RunCommonFileDialog(bool save, const std::string& title, const char* filter,
                         const std::string& initialName, unsigned flags, std::string* path);

}  // namespace shell
