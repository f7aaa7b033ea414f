// The running program's shared state: its names and paths, the frame, the
// loaded modules, the file handler's state, the printer in use, the settings,
// the open catalogues by database slot and the two modeless dialogs. The
// start-up code owns the one Application (RunTabrix, or a test); App() reaches
// it from everywhere in the shell.
#pragma once

#include <QPointer>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "shell/MenuState.h"
#include "shell/Settings.h"
#include "shell/WindowKind.h"
#include "store/Records.h"

class QWidget;

namespace shell {

class FrameWindow;
class CatalogueWindow;
class OpenCatalogue;

// The window table's size: slot * 3 + the window kind indexes a window. A
// database slot is the store's catalogue slot (store::kMaxCatalogues of
// them, each with store::kFilesPerCatalogue file numbers).
inline constexpr int kWindowTableSize = store::kMaxCatalogues * 3;

// Which common dialog is open, for its Help button.
enum class CommonDialogKind {
    None = 0,
    CreateDatabase = 1,
    OpenDatabase = 2,
    Import = 3,
    Export = 4,
    Print = 5,
    ExportHtml = 6
};

// The two modeless dialogs; one of each can be open in the whole program.
enum class ModelessKind { Search = 0, Editor = 1 };

class Application {
  public:
    // The new object is the program's Application until it goes.
    Application();
    // Closes the catalogues still open (their windows, then their files).
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    std::string programName;   // string 1000, frame title and box caption
    std::string noMemoryText;  // string 1003
    std::string programPath;   // the executable
    std::string programDir;    // its directory
    std::string helpFile;      // the executable's path with ".hlp"

    FrameWindow* frame = nullptr;

    bool shellLibrary = false;   // the drop module is loaded
    bool commonDialogs = false;  // the common-dialog module is loaded
    CommonDialogKind commonDialogKind = CommonDialogKind::None;

    // Default printer: names of the printer in use.
    std::string printerDriver;
    std::string printerDevice;
    std::string printerPort;

    Settings settings;

    // The window remembered as maximized, maximized once all remembered
    // catalogues are open.
    QPointer<CatalogueWindow> maximizeAtStart;

    // Start-up is over (StartTabrix returned true): the program's loop runs.
    bool started = false;
    // The program is ending without questions (shell/Ending.h).
    bool ending = false;

    // The open catalogues. Each has one slot (0 to 4); the lowest free slot
    // is taken by the next to open.
    OpenCatalogue* catalogue(int slot) const;
    bool slotUsed(int slot) const { return catalogue(slot) != nullptr; }
    // The lowest free slot, or -1.
    int freeSlot() const;
    // In slot order.
    std::vector<OpenCatalogue*> catalogues() const;
    // Takes the catalogue into its slot.
    OpenCatalogue& adopt(std::unique_ptr<OpenCatalogue> catalogue);
    // Closes the catalogue: its modeless dialogs, its windows, then its
    // files. `catalogue` is gone afterwards.
    void close(OpenCatalogue& catalogue);
    void closeAll();
    // The open catalogue whose file is `path` (the same file, whatever the
    // name), or nullptr.
    OpenCatalogue* findCatalogue(const std::string& path) const;
    // The window of a slot and kind by its window-table index (slot * 3 +
    // kind), or nullptr.
    CatalogueWindow* windowAt(int index) const;

    // The modeless dialogs and the windows they belong to. Setting one (or
    // nullptr when it closes) applies the menu state again.
    void setModeless(ModelessKind kind, QWidget* dialog, CatalogueWindow* owner);
    QWidget* modeless(ModelessKind kind) const;
    CatalogueWindow* modelessOwner(ModelessKind kind) const;

    // What the windows' menu states take from the program; with the active
    // window's catalogue, also what its undo history offers.
    ProgramState programState(const OpenCatalogue* active = nullptr) const;

  private:
    struct Modeless {
        QPointer<QWidget> dialog;
        QPointer<CatalogueWindow> owner;
    };
    std::array<std::unique_ptr<OpenCatalogue>, store::kMaxCatalogues> catalogues_;
    std::array<Modeless, 2> modeless_;
};

// The program's Application. There must be one.
Application& App();
// Whether there is one (code that may run after it went asks first).
bool HasApp();

}  // namespace shell
