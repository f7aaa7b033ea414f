// Every help context the programs request, by name, and the commands and
// window parts that lead to them. The help file (resources/help/tabrix.hlp)
// has a topic for each; a test keeps the two in step.
#pragma once

#include <span>

#include "resources/CommandIds.h"

namespace resources {

// Help menu and dialogs of the shell.
inline constexpr int kHelpAboutDialog = 20;
inline constexpr int kHelpKeyboard = 100;     // Help > Keyboard
inline constexpr int kHelpCommands = 230;     // Help > Commands
inline constexpr int kHelpProcedures = 6000;  // Help > Procedures

// Window parts clicked in help mode.
inline constexpr int kHelpCaption = 240;
inline constexpr int kHelpSizeBox = 241;
inline constexpr int kHelpMinimizeButton = 242;
inline constexpr int kHelpMaximizeButton = 243;
inline constexpr int kHelpSystemMenu = 244;
inline constexpr int kHelpSizingBorder = 245;
inline constexpr int kHelpMenuBar = 246;
inline constexpr int kHelpWorkspace = 247;
inline constexpr int kHelpHorizontalScrollBar = 248;
inline constexpr int kHelpVerticalScrollBar = 249;

// Commands of the frame chosen in help mode.
inline constexpr int kHelpNew = 500;
inline constexpr int kHelpOpen = 501;
inline constexpr int kHelpPageSetup = 503;
inline constexpr int kHelpPrint = 504;
inline constexpr int kHelpPrintPreview = 505;
inline constexpr int kHelpExit = 506;
inline constexpr int kHelpTile = 507;
inline constexpr int kHelpCascade = 508;
inline constexpr int kHelpArrangeIcons = 509;
inline constexpr int kHelpAbout = 511;
inline constexpr int kHelpGetInfo = 512;
inline constexpr int kHelpPreferences = 513;
inline constexpr int kHelpUndo = 514;
inline constexpr int kHelpRedo = 515;
inline constexpr int kHelpMagazineRuns = 516;

// Keyword window.
inline constexpr int kHelpKeywordCopy = 1000;
inline constexpr int kHelpKeywordSelectAll = 1001;
inline constexpr int kHelpKeywordByKeyword = 1002;
inline constexpr int kHelpKeywordByUsage = 1003;
inline constexpr int kHelpKeywordWindow = 1004;  // a click in the client area
inline constexpr int kHelpRenameKeyword = 1005;
inline constexpr int kHelpMergeKeywords = 1006;
inline constexpr int kHelpDeleteKeyword = 1007;

// Location window.
inline constexpr int kHelpLocationCopy = 2000;
inline constexpr int kHelpLocationSelectAll = 2001;
inline constexpr int kHelpLocationByLocation = 2002;
inline constexpr int kHelpLocationByUsage = 2003;
inline constexpr int kHelpLocationWindow = 2004;  // a click in the client area
inline constexpr int kHelpRenameLocation = 2005;
inline constexpr int kHelpShowRun = 2006;

// Article window.
inline constexpr int kHelpArticleImport = 3000;
inline constexpr int kHelpArticleExport = 3001;
inline constexpr int kHelpArticleCopy = 3002;
inline constexpr int kHelpArticleSelectAll = 3003;
inline constexpr int kHelpArticleAdd = 3004;
inline constexpr int kHelpArticleEdit = 3005;
inline constexpr int kHelpArticleDelete = 3006;
inline constexpr int kHelpSearchNew = 3007;
inline constexpr int kHelpSearchNarrow = 3008;
inline constexpr int kHelpDisplayAll = 3009;
inline constexpr int kHelpViewDescriptions = 3010;
inline constexpr int kHelpViewKeywords = 3011;
inline constexpr int kHelpViewLocations = 3012;
inline constexpr int kHelpArticleWindow = 3013;  // a click in the client area
inline constexpr int kHelpArticlesByName = 3014;
inline constexpr int kHelpArticlesByIssue = 3015;
inline constexpr int kHelpArticlesByDate = 3016;
inline constexpr int kHelpArticlesByPage = 3017;
inline constexpr int kHelpFilter = 3018;
inline constexpr int kHelpSavedSearches = 3019;
inline constexpr int kHelpArticleExportHtml = 3020;

// Dialogs (Help button and F1).
inline constexpr int kHelpPreferencesDialog = 4000;
inline constexpr int kHelpCreateDatabaseDialog = 4001;
inline constexpr int kHelpOpenDatabaseDialog = 4002;
inline constexpr int kHelpExportDialog = 4003;
inline constexpr int kHelpImportDialog = 4004;
inline constexpr int kHelpArticleEditorDialog = 4005;
inline constexpr int kHelpSearchDialog = 4006;
inline constexpr int kHelpPageSetupDialog = 4008;
inline constexpr int kHelpPrintDialog = 4009;
inline constexpr int kHelpRenameKeywordDialog = 4010;
inline constexpr int kHelpMergeKeywordsDialog = 4011;
inline constexpr int kHelpRenameLocationDialog = 4012;
inline constexpr int kHelpRunsWindow = 4013;  // the magazine runs window (Help, F1)
// The query language (the search dialog's advanced field, tabrix-tool query).
inline constexpr int kHelpQueryLanguage = 4020;

// A command and the help context it shows when chosen in help mode.
struct CommandHelp {
    int command;
    int context;
};

// Frame commands that show a topic in help mode instead of acting. (Close,
// Close All and the Help menu act in help mode as well.) The magazine runs'
// two commands are the frame's too: the runs module carries them out.
inline constexpr CommandHelp kFrameCommandHelp[] = {
    {kCmdNew, kHelpNew},
    {kCmdOpen, kHelpOpen},
    {kCmdPageSetup, kHelpPageSetup},
    {kCmdPrint, kHelpPrint},
    {kCmdPrintPreview, kHelpPrintPreview},
    {kCmdExit, kHelpExit},
    {kCmdGetInfo, kHelpGetInfo},
    {kCmdPreferences, kHelpPreferences},
    {kCmdUndo, kHelpUndo},
    {kCmdRedo, kHelpRedo},
    {kCmdTile, kHelpTile},
    {kCmdCascade, kHelpCascade},
    {kCmdArrangeIcons, kHelpArrangeIcons},
    {kCmdAbout, kHelpAbout},
    {kCmdMagazineRuns, kHelpMagazineRuns},
    {kCmdShowRun, kHelpShowRun},
};

inline constexpr CommandHelp kArticleCommandHelp[] = {
    {kCmdImport, kHelpArticleImport},
    {kCmdExport, kHelpArticleExport},
    {kCmdExportHtml, kHelpArticleExportHtml},
    {kCmdCopy, kHelpArticleCopy},
    {kCmdSelectAll, kHelpArticleSelectAll},
    {kCmdAddArticle, kHelpArticleAdd},
    {kCmdEditArticle, kHelpArticleEdit},
    {kCmdDeleteArticle, kHelpArticleDelete},
    {kCmdSearchNew, kHelpSearchNew},
    {kCmdSearchNarrow, kHelpSearchNarrow},
    {kCmdDisplayAll, kHelpDisplayAll},
    {kCmdFilter, kHelpFilter},
    {kCmdSaveSearch, kHelpSavedSearches},
    {kCmdDeleteSavedSearch, kHelpSavedSearches},
    {kCmdViewLocations, kHelpViewLocations},
    {kCmdViewKeywords, kHelpViewKeywords},
    {kCmdViewDescriptions, kHelpViewDescriptions},
    {kCmdArticlesByName, kHelpArticlesByName},
    {kCmdArticlesByIssue, kHelpArticlesByIssue},
    {kCmdArticlesByDate, kHelpArticlesByDate},
    {kCmdArticlesByPage, kHelpArticlesByPage},
};

inline constexpr CommandHelp kKeywordCommandHelp[] = {
    {kCmdCopy, kHelpKeywordCopy},
    {kCmdSelectAll, kHelpKeywordSelectAll},
    {kCmdSortByName, kHelpKeywordByKeyword},
    {kCmdSortByUsage, kHelpKeywordByUsage},
    {kCmdRenameKeyword, kHelpRenameKeyword},
    {kCmdMergeKeywords, kHelpMergeKeywords},
    {kCmdDeleteKeyword, kHelpDeleteKeyword},
};

inline constexpr CommandHelp kLocationCommandHelp[] = {
    {kCmdCopy, kHelpLocationCopy},
    {kCmdSelectAll, kHelpLocationSelectAll},
    {kCmdSortByName, kHelpLocationByLocation},
    {kCmdSortByUsage, kHelpLocationByUsage},
    {kCmdRenameLocation, kHelpRenameLocation},
};

// The help context of a command in one of the tables above, or 0 when the
// table has none for it.
constexpr int FindCommandHelp(std::span<const CommandHelp> table, int command) {
    for (const CommandHelp& entry : table) {
        if (entry.command == command)
            return entry.context;
    }
    return 0;
}

// The topic for the Help button of a common file or print dialog, by the
// kind of dialog that is open: 1 Create Database, 2 Open Database, 3 import,
// 4 export, 5 print, 6 the folder of an HTML export. 0 for any other kind.
constexpr int CommonDialogHelpContext(int kind) {
    switch (kind) {
        case 1:
            return kHelpCreateDatabaseDialog;
        case 2:
            return kHelpOpenDatabaseDialog;
        case 3:
            return kHelpImportDialog;
        case 4:
            return kHelpExportDialog;
        case 5:
            return kHelpPrintDialog;
        case 6:
            return kHelpArticleExportHtml;
        default:
            return 0;
    }
}

// Every context number the programs may request.
inline constexpr int kAllHelpContexts[] = {
    kHelpAboutDialog,
    kHelpKeyboard,
    kHelpCommands,
    kHelpProcedures,
    kHelpCaption,
    kHelpSizeBox,
    kHelpMinimizeButton,
    kHelpMaximizeButton,
    kHelpSystemMenu,
    kHelpSizingBorder,
    kHelpMenuBar,
    kHelpWorkspace,
    kHelpHorizontalScrollBar,
    kHelpVerticalScrollBar,
    kHelpNew,
    kHelpOpen,
    kHelpPageSetup,
    kHelpPrint,
    kHelpPrintPreview,
    kHelpExit,
    kHelpTile,
    kHelpCascade,
    kHelpArrangeIcons,
    kHelpAbout,
    kHelpGetInfo,
    kHelpPreferences,
    kHelpUndo,
    kHelpRedo,
    kHelpMagazineRuns,
    kHelpKeywordCopy,
    kHelpKeywordSelectAll,
    kHelpKeywordByKeyword,
    kHelpKeywordByUsage,
    kHelpKeywordWindow,
    kHelpRenameKeyword,
    kHelpMergeKeywords,
    kHelpDeleteKeyword,
    kHelpLocationCopy,
    kHelpLocationSelectAll,
    kHelpLocationByLocation,
    kHelpLocationByUsage,
    kHelpLocationWindow,
    kHelpRenameLocation,
    kHelpShowRun,
    kHelpArticleImport,
    kHelpArticleExport,
    kHelpArticleCopy,
    kHelpArticleSelectAll,
    kHelpArticleAdd,
    kHelpArticleEdit,
    kHelpArticleDelete,
    kHelpSearchNew,
    kHelpSearchNarrow,
    kHelpDisplayAll,
    kHelpViewDescriptions,
    kHelpViewKeywords,
    kHelpViewLocations,
    kHelpArticleWindow,
    kHelpArticlesByName,
    kHelpArticlesByIssue,
    kHelpArticlesByDate,
    kHelpArticlesByPage,
    kHelpFilter,
    kHelpSavedSearches,
    kHelpArticleExportHtml,
    kHelpPreferencesDialog,
    kHelpCreateDatabaseDialog,
    kHelpOpenDatabaseDialog,
    kHelpExportDialog,
    kHelpImportDialog,
    kHelpArticleEditorDialog,
    kHelpSearchDialog,
    kHelpPageSetupDialog,
    kHelpPrintDialog,
    kHelpRenameKeywordDialog,
    kHelpMergeKeywordsDialog,
    kHelpRenameLocationDialog,
    kHelpRunsWindow,
    kHelpQueryLanguage,
};

}  // namespace resources
