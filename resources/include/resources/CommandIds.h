// Command ids of the menus and accelerators. A command reaches the frame with
// its id; what the frame does not carry out itself goes unchanged to the
// active catalogue window.
#pragma once

namespace resources {

// File
inline constexpr int kCmdNew = 100;
inline constexpr int kCmdOpen = 101;
inline constexpr int kCmdClose = 102;
inline constexpr int kCmdImport = 103;
inline constexpr int kCmdExport = 104;
inline constexpr int kCmdPageSetup = 105;
inline constexpr int kCmdPrint = 106;
inline constexpr int kCmdPrintPreview = 107;
inline constexpr int kCmdExit = 108;
inline constexpr int kCmdExportHtml = 109;
// Edit
inline constexpr int kCmdUndo = 110;
inline constexpr int kCmdCut = 111;
inline constexpr int kCmdCopy = 112;
inline constexpr int kCmdPaste = 113;
inline constexpr int kCmdClear = 114;
inline constexpr int kCmdSelectAll = 115;
inline constexpr int kCmdAddArticle = 116;
inline constexpr int kCmdEditArticle = 117;
inline constexpr int kCmdDeleteArticle = 118;
inline constexpr int kCmdGetInfo = 119;
inline constexpr int kCmdPreferences = 120;
inline constexpr int kCmdRedo = 121;
// Search
inline constexpr int kCmdSearchNew = 130;
inline constexpr int kCmdSearchNarrow = 131;
inline constexpr int kCmdDisplayAll = 132;
inline constexpr int kCmdFilter = 133;  // to the filter box
inline constexpr int kCmdSaveSearch = 134;
inline constexpr int kCmdDeleteSavedSearch = 135;
// Search: the active catalogue's saved searches, in the order saved (the
// article window's).
inline constexpr int kCmdSavedSearchFirst = 200;
inline constexpr int kSavedSearchCount = 20;
// View
inline constexpr int kCmdViewLocations = 140;
inline constexpr int kCmdViewKeywords = 141;
inline constexpr int kCmdViewDescriptions = 142;
// View: the article window's order, 143 + sort type (0 by name, 1 by
// magazine and issue, 2 by date, 3 by page within an issue)
inline constexpr int kCmdArticlesByName = 143;
inline constexpr int kCmdArticlesByIssue = 144;
inline constexpr int kCmdArticlesByDate = 145;
inline constexpr int kCmdArticlesByPage = 146;
// Sort: 150 + sort type (0 by name, 1 by usage)
inline constexpr int kCmdSortByName = 150;
inline constexpr int kCmdSortByUsage = 151;
// Keeping keywords and locations tidy (Edit menus of the list windows)
inline constexpr int kCmdRenameKeyword = 180;
inline constexpr int kCmdMergeKeywords = 181;
inline constexpr int kCmdDeleteKeyword = 182;
inline constexpr int kCmdRenameLocation = 183;
// Magazine runs: the run of the selected location's magazine (Edit menu of
// the location window)
inline constexpr int kCmdShowRun = 184;
// Window
inline constexpr int kCmdTile = 160;
inline constexpr int kCmdCascade = 161;
inline constexpr int kCmdArrangeIcons = 162;
inline constexpr int kCmdCloseAll = 163;
inline constexpr int kCmdMagazineRuns = 164;  // the runs of the active catalogue
// Help
inline constexpr int kCmdHelpContents = 170;
inline constexpr int kCmdHelpKeyboard = 171;
inline constexpr int kCmdHelpCommands = 172;
inline constexpr int kCmdHelpProcedures = 173;
inline constexpr int kCmdHelpOnHelp = 174;
inline constexpr int kCmdAbout = 175;

// File: the recently opened catalogues, most recent first (the frame's).
inline constexpr int kCmdRecentFirst = 190;
inline constexpr int kRecentCount = 8;

// Id of the first child window in the window list; the list's entries count
// up from here.
inline constexpr int kFirstChildWindowId = 500;

}  // namespace resources
