// The four menus of the frame and the accelerator table "TabrixAcc", as data.
// The GUI builds its menu bars and shortcuts from these tables, so each text,
// id and key is written once.
//
// Item texts are as the menus show them: "&" marks the mnemonic, and the text
// after a "\t" is the shortcut shown at the right edge. The "\t" is part of
// the text; Qt's QAction shows it the same way. Shortcut texts are display
// only: the keys themselves are in kAccelerators, which belong to the frame,
// not to the menu items.
#pragma once

#include <span>
#include <string_view>

#include "resources/CommandIds.h"

namespace resources {

// Flags of a menu item as loaded. Child windows enable, gray and check items
// at run time; kMenuCheckable marks those that carry a check mark at times
// (none is checked as loaded).
enum MenuItemFlags : unsigned {
    kMenuSeparator = 1u << 0,
    kMenuGrayed = 1u << 1,
    kMenuChecked = 1u << 2,
    kMenuCheckable = 1u << 3,
};

struct MenuItem {
    int id;            // command id; 0 for a separator
    const char* text;  // nullptr for a separator
    unsigned flags;
    constexpr bool IsSeparator() const { return (flags & kMenuSeparator) != 0; }
};

struct MenuPopup {
    const char* title;
    std::span<const MenuItem> items;
};

struct Menu {
    const char* name;  // resource name, e.g. "MenuArticle"
    std::span<const MenuPopup> popups;
    int windowPopup;  // index of the popup to which the window list is appended
};

namespace menu_detail {

inline constexpr MenuItem kSep{0, nullptr, kMenuSeparator};

inline constexpr MenuItem kNew{kCmdNew, "&New...\tCtrl+N", 0};
inline constexpr MenuItem kOpen{kCmdOpen, "&Open...\tCtrl+O", 0};
inline constexpr MenuItem kClose{kCmdClose, "&Close", 0};
inline constexpr MenuItem kImport{kCmdImport, "&Import...", 0};
inline constexpr MenuItem kExport{kCmdExport, "&Export...", 0};
inline constexpr MenuItem kExportHtml{kCmdExportHtml, "Export as &HTML...", 0};
inline constexpr MenuItem kPageSetup{kCmdPageSetup, "Page Set&up...", 0};
inline constexpr MenuItem kPrint{kCmdPrint, "&Print...", 0};
inline constexpr MenuItem kPrintPreview{kCmdPrintPreview, "Print Pre&view...", 0};
inline constexpr MenuItem kExit{kCmdExit, "E&xit\tCtrl+Q", 0};

inline constexpr MenuItem kUndo{kCmdUndo, "&Undo\tCtrl+Z", kMenuGrayed};
inline constexpr MenuItem kRedo{kCmdRedo, "&Redo\tCtrl+Y", kMenuGrayed};
inline constexpr MenuItem kCut{kCmdCut, "Cu&t\tCtrl+X", kMenuGrayed};
inline constexpr MenuItem kCopy{kCmdCopy, "&Copy\tCtrl+C", kMenuGrayed};
inline constexpr MenuItem kPaste{kCmdPaste, "&Paste\tCtrl+V", kMenuGrayed};
inline constexpr MenuItem kClear{kCmdClear, "Cl&ear\t", kMenuGrayed};
inline constexpr MenuItem kSelectAll{kCmdSelectAll, "Select &All\tCtrl+Shift+A", 0};
inline constexpr MenuItem kSelectAllGrayed{kCmdSelectAll, "Select &All\tCtrl+Shift+A", kMenuGrayed};
inline constexpr MenuItem kAddArticle{kCmdAddArticle, "Add Artic&le...\tCtrl+A", 0};
inline constexpr MenuItem kEditArticle{kCmdEditArticle, "E&dit Article...", 0};
inline constexpr MenuItem kDeleteArticle{kCmdDeleteArticle, "Delete Art&icle...", 0};
inline constexpr MenuItem kGetInfo{kCmdGetInfo, "Get I&nfo...", 0};
inline constexpr MenuItem kGetInfoGrayed{kCmdGetInfo, "Get I&nfo...", kMenuGrayed};
inline constexpr MenuItem kPreferences{kCmdPreferences, "Pre&ferences...", 0};

inline constexpr MenuItem kInitFile[] = {kNew, kOpen, kSep, kExit};
inline constexpr MenuItem kInitEdit[] = {kUndo, kRedo,          kSep,        kCut,
                                         kCopy, kPaste,         kClear,      kSelectAllGrayed,
                                         kSep,  kGetInfoGrayed, kPreferences};
inline constexpr MenuItem kHelp[] = {
    {kCmdHelpContents, "&Contents", 0},      {kCmdHelpKeyboard, "&Keyboard", 0},
    {kCmdHelpCommands, "Co&mmands", 0},      {kCmdHelpProcedures, "&Procedures", 0},
    {kCmdHelpOnHelp, "&How to Use Help", 0}, kSep,
    {kCmdAbout, "&About Tabrix...", 0},
};

inline constexpr MenuItem kArticleFile[] = {kNew,          kOpen,       kClose, kSep,       kImport,
                                            kExport,       kExportHtml, kSep,   kPageSetup, kPrint,
                                            kPrintPreview, kSep,        kExit};
inline constexpr MenuItem kArticleEdit[] = {
    kUndo, kRedo,       kSep,         kCut,           kCopy, kPaste,   kClear,      kSelectAll,
    kSep,  kAddArticle, kEditArticle, kDeleteArticle, kSep,  kGetInfo, kPreferences};
// The article window puts the catalogue's saved searches above Display All.
// The article window puts the catalogue's saved searches above Display All.
inline constexpr MenuItem kSearch[] = {{kCmdSearchNew, "&New...", 0},
                                       {kCmdSearchNarrow, "Na&rrow...", 0},
                                       {kCmdFilter, "&Filter\tCtrl+F", 0},
                                       kSep,
                                       {kCmdSaveSearch, "&Save Search...", 0},
                                       {kCmdDeleteSavedSearch, "De&lete Saved Search...", 0},
                                       kSep,
                                       {kCmdDisplayAll, "&Display All", 0}};
inline constexpr MenuItem kView[] = {
    {kCmdViewLocations, "&Locations", kMenuCheckable},
    {kCmdViewKeywords, "&Keywords", kMenuCheckable},
    {kCmdViewDescriptions, "&Descriptions", kMenuCheckable},
    kSep,
    {kCmdArticlesByName, "By &Name", kMenuCheckable},
    {kCmdArticlesByIssue, "By &Magazine and Issue", kMenuCheckable},
    {kCmdArticlesByDate, "By Da&te", kMenuCheckable},
    {kCmdArticlesByPage, "By &Page Within Issue", kMenuCheckable}};
inline constexpr MenuItem kWindow[] = {{kCmdTile, "&Tile", 0},
                                       {kCmdCascade, "&Cascade", 0},
                                       {kCmdArrangeIcons, "Arrange &Icons", 0},
                                       {kCmdCloseAll, "Close &All", 0},
                                       kSep,
                                       {kCmdMagazineRuns, "Magazine &Runs...", 0}};

inline constexpr MenuItem kListFile[] = {kNew,   kOpen,         kClose, kSep, kPageSetup,
                                         kPrint, kPrintPreview, kSep,   kExit};
inline constexpr MenuItem kRenameKeyword{kCmdRenameKeyword, "Rena&me Keyword...", 0};
inline constexpr MenuItem kMergeKeywords{kCmdMergeKeywords, "Mer&ge Selected Keywords...", 0};
inline constexpr MenuItem kDeleteKeyword{kCmdDeleteKeyword, "&Delete Keyword From All Articles...",
                                         0};
inline constexpr MenuItem kRenameLocation{kCmdRenameLocation, "Rena&me Location...", 0};
inline constexpr MenuItem kShowRun{kCmdShowRun, "&Show Run...", 0};
inline constexpr MenuItem kKeywordEdit[] = {
    kUndo, kRedo,          kSep,           kCut,           kCopy, kPaste,   kClear,      kSelectAll,
    kSep,  kRenameKeyword, kMergeKeywords, kDeleteKeyword, kSep,  kGetInfo, kPreferences};
inline constexpr MenuItem kLocationEdit[] = {
    kUndo, kRedo,           kSep,     kCut, kCopy,    kPaste,      kClear, kSelectAll,
    kSep,  kRenameLocation, kShowRun, kSep, kGetInfo, kPreferences};
inline constexpr MenuItem kKeywordSort[] = {{kCmdSortByName, "By &Keyword", kMenuCheckable},
                                            {kCmdSortByUsage, "By &Usage", kMenuCheckable}};
inline constexpr MenuItem kLocationSort[] = {{kCmdSortByName, "By &Location", kMenuCheckable},
                                             {kCmdSortByUsage, "By &Usage", kMenuCheckable}};

inline constexpr MenuPopup kInitPopups[] = {
    {"&File", kInitFile}, {"&Edit", kInitEdit}, {"&Help", kHelp}};
inline constexpr MenuPopup kArticlePopups[] = {{"&File", kArticleFile}, {"&Edit", kArticleEdit},
                                               {"&Search", kSearch},    {"&View", kView},
                                               {"&Window", kWindow},    {"&Help", kHelp}};
inline constexpr MenuPopup kKeywordPopups[] = {{"&File", kListFile},
                                               {"&Edit", kKeywordEdit},
                                               {"&Sort", kKeywordSort},
                                               {"&Window", kWindow},
                                               {"&Help", kHelp}};
inline constexpr MenuPopup kLocationPopups[] = {{"&File", kListFile},
                                                {"&Edit", kLocationEdit},
                                                {"&Sort", kLocationSort},
                                                {"&Window", kWindow},
                                                {"&Help", kHelp}};

}  // namespace menu_detail

// Shown while no catalogue window is active; its File popup takes the window list.
inline constexpr Menu kMenuInit{"MenuInit", menu_detail::kInitPopups, 0};
// Shown while an article, keyword or location window is active.
inline constexpr Menu kMenuArticle{"MenuArticle", menu_detail::kArticlePopups, 4};
inline constexpr Menu kMenuKeyword{"MenuKeyword", menu_detail::kKeywordPopups, 3};
inline constexpr Menu kMenuLocation{"MenuLocation", menu_detail::kLocationPopups, 3};

inline constexpr const Menu* kMenus[] = {&kMenuInit, &kMenuArticle, &kMenuKeyword, &kMenuLocation};

// The menu with this resource name (compared exactly), or nullptr.
constexpr const Menu* FindMenu(std::string_view name) {
    for (const Menu* menu : kMenus) {
        if (name == menu->name)
            return menu;
    }
    return nullptr;
}

// The first item of the menu with this command id, or nullptr.
constexpr const MenuItem* FindMenuItem(const Menu& menu, int id) {
    for (const MenuPopup& popup : menu.popups) {
        for (const MenuItem& item : popup.items) {
            if (!item.IsSeparator() && item.id == id)
                return &item;
        }
    }
    return nullptr;
}

// Accelerator table "TabrixAcc". Keys are Windows virtual-key codes (letters
// as their capital ASCII code); the GUI maps them to its own key codes.
enum AccelModifiers : unsigned {
    kAccelShift = 1u << 0,
    kAccelCtrl = 1u << 1,
    kAccelAlt = 1u << 2,
};

inline constexpr int kVkBack = 0x08;
inline constexpr int kVkInsert = 0x2D;
inline constexpr int kVkDelete = 0x2E;
inline constexpr int kVkF4 = 0x73;
inline constexpr int kVkF5 = 0x74;

struct Accelerator {
    int key;             // virtual-key code
    unsigned modifiers;  // AccelModifiers
    int command;
    // The key in the portable form that QKeySequence::fromString reads
    // ("Ctrl+Z", "Shift+Del", "Alt+Backspace").
    const char* portableText;
};

inline constexpr Accelerator kAccelerators[] = {
    {kVkBack, kAccelAlt, kCmdUndo, "Alt+Backspace"},
    {'Z', kAccelCtrl, kCmdUndo, "Ctrl+Z"},
    {'Y', kAccelCtrl, kCmdRedo, "Ctrl+Y"},
    {kVkDelete, kAccelShift, kCmdCut, "Shift+Del"},
    {'X', kAccelCtrl, kCmdCut, "Ctrl+X"},
    {kVkInsert, kAccelCtrl, kCmdCopy, "Ctrl+Ins"},
    {'C', kAccelCtrl, kCmdCopy, "Ctrl+C"},
    {kVkInsert, kAccelShift, kCmdPaste, "Shift+Ins"},
    {'V', kAccelCtrl, kCmdPaste, "Ctrl+V"},
    {kVkDelete, 0, kCmdClear, "Del"},
    {'A', kAccelCtrl, kCmdAddArticle, "Ctrl+A"},
    {'F', kAccelCtrl, kCmdFilter, "Ctrl+F"},
    {kVkF4, kAccelShift, kCmdTile, "Shift+F4"},
    {kVkF5, kAccelShift, kCmdCascade, "Shift+F5"},
};
inline constexpr const char* kAcceleratorTableName = "TabrixAcc";

// The desktop's standard keys for Select All, New, Open and Exit, beside
// "TabrixAcc": none of them takes a key of that table (Ctrl+A stays Add
// Article, so Select All is Ctrl+Shift+A).
inline constexpr Accelerator kStandardShortcuts[] = {
    {'A', kAccelCtrl | kAccelShift, kCmdSelectAll, "Ctrl+Shift+A"},
    {'N', kAccelCtrl, kCmdNew, "Ctrl+N"},
    {'O', kAccelCtrl, kCmdOpen, "Ctrl+O"},
    {'Q', kAccelCtrl, kCmdExit, "Ctrl+Q"},
};

}  // namespace resources
