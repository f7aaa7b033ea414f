// The program-wide state that the frame, the catalogue windows and the
// dialogs share. One copy for the running program; a test that starts the
// frame again starts from ResetApp().
#pragma once

#include <array>
#include <string>

class QWidget;

namespace tabrixdb {
struct CtreeGlobals;
}

namespace shell {

class FrameWindow;
class CatalogueWindow;
class ArticleWindow;

inline constexpr int kDatabaseSlots = 5;
inline constexpr int kFilesPerSlot = 12;
inline constexpr int kWindowTableSize = kDatabaseSlots * 3;

// Which common dialog is open, for its Help button.
enum class CommonDialogKind {
    None = 0,
    CreateDatabase = 1,
    OpenDatabase = 2,
    Import = 3,
    Export = 4,
    Print = 5
};

struct AppGlobals {
    std::string programName;   // string 1000, frame title and box caption
    std::string noMemoryText;  // string 1003
    std::string programPath;   // the executable
    std::string programDir;    // its directory
    std::string helpFile;      // the executable's path with ".hlp"

    FrameWindow* frame = nullptr;

    bool shellLibrary = false;   // the drop module is loaded
    bool commonDialogs = false;  // the common-dialog module is loaded
    CommonDialogKind commonDialogKind = CommonDialogKind::None;

    tabrixdb::CtreeGlobals* fileHandler = nullptr;

    // Default printer: names of the printer in use.
    std::string printerDriver;
    std::string printerDevice;
    std::string printerPort;

    std::array<bool, kDatabaseSlots> databaseSlotUsed{};
    // slot * 3 + 0 article window, + 1 location window, + 2 keyword window.
    std::array<CatalogueWindow*, kWindowTableSize> windowTable{};
    // The window remembered as maximized, maximized once all remembered
    // catalogues are open.
    CatalogueWindow* maximizeAtStart = nullptr;

    // The two modeless dialogs and the article windows that own them.
    QWidget* searchDialog = nullptr;
    ArticleWindow* searchDialogOwner = nullptr;
    QWidget* editorDialog = nullptr;
    ArticleWindow* editorDialogOwner = nullptr;
};

AppGlobals& App();
// Back to the state before start-up (keeps nothing of a previous run).
void ResetApp();

}  // namespace shell
