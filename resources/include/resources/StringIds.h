// Names for the string-table ids that code refers to (resources/strings.inc
// holds the texts). Load a text with resources::FindString(id).
#pragma once

namespace resources {

// General texts.
inline constexpr int kProgramName = 1000;        // "Tabrix"
inline constexpr int kHelpFileExtension = 1001;  // ".HLP"
inline constexpr int kIniFileName = 1002;        // "TABRIX.INI"
inline constexpr int kNoMemoryText = 1003;       // out-of-memory box text
inline constexpr int kLocationsTitle = 1008;     // window title suffixes
inline constexpr int kArticlesTitle = 1009;
inline constexpr int kKeywordsTitle = 1010;
// The file handler's start-up boxes.
inline constexpr int kHandlerStartFailed = 1020;  // "Could not initialize the C-Tree DLL."
inline constexpr int kHandlerInitError = 1021;    // "C-Tree initialization error %d."
// Record-list failures.
inline constexpr int kListLockError = 1030;      // "GlobalLock Error"
inline constexpr int kListNoPool = 1031;         // "No list"
inline constexpr int kListIndexTooLarge = 1032;  // "List index too large"

// Month and season names: kMonthNameBase + month code, 0 ("None") to 16.
inline constexpr int kMonthNameBase = 1056;
inline constexpr int kMonthCodeCount = 17;
constexpr int MonthNameId(int monthCode) {
    return kMonthNameBase + monthCode;
}

// Texts of the shell's dialogs and the help viewer (1100s) and of the
// article window (3100s).
inline constexpr int kTextPreferencesTitle = 1100;
inline constexpr int kTextArticleWindowGroup = 1101;
inline constexpr int kTextViewLocations = 1102;
inline constexpr int kTextViewKeywords = 1103;
inline constexpr int kTextViewDescriptions = 1104;
inline constexpr int kTextMaximizeArticleOnOpen = 1105;
inline constexpr int kTextKeywordWindowGroup = 1106;
inline constexpr int kTextByKeyword = 1107;
inline constexpr int kTextKeywordByUsage = 1108;
inline constexpr int kTextMinimizeKeywordOnOpen = 1109;
inline constexpr int kTextLocationWindowGroup = 1110;
inline constexpr int kTextByName = 1111;
inline constexpr int kTextLocationByUsage = 1112;
inline constexpr int kTextMinimizeLocationOnOpen = 1113;
inline constexpr int kTextGeneralGroup = 1114;
inline constexpr int kTextCascade = 1115;
inline constexpr int kTextTile = 1116;
inline constexpr int kTextMaximizeMainOnOpen = 1117;
inline constexpr int kTextRememberSettings = 1118;
inline constexpr int kTextDailyBackup = 1119;
inline constexpr int kTextGetInfoTitle = 1120;
inline constexpr int kTextDatabaseFileLabel = 1121;
inline constexpr int kTextArticleCountLabel = 1122;
inline constexpr int kTextKeywordCountLabel = 1123;
inline constexpr int kTextLocationCountLabel = 1124;
inline constexpr int kTextOk = 1125;
inline constexpr int kTextAboutTitle = 1130;
inline constexpr int kTextAboutName = 1131;
inline constexpr int kTextAboutSubtitle = 1132;
inline constexpr int kTextCopyrightNotice = 1133;
inline constexpr int kTextHandlerNotice = 1134;
inline constexpr int kTextCreateDatabaseTitle = 1140;
inline constexpr int kTextOpenDatabaseTitle = 1141;
inline constexpr int kTextFileNameLabel = 1142;
inline constexpr int kTextDirectoryLabel = 1143;
inline constexpr int kTextFilesLabel = 1144;
inline constexpr int kTextDirectoriesLabel = 1145;
inline constexpr int kTextCreateButton = 1146;
inline constexpr int kTextOpenButton = 1147;
inline constexpr int kTextReplaceQuestion = 1148;
inline constexpr int kTextCreateCatalogueTitle = 1149;
inline constexpr int kTextOpenCatalogueTitle = 1150;
inline constexpr int kTextCatalogueFilterName = 1151;
inline constexpr int kTextAllFilesFilterName = 1152;
inline constexpr int kTextHelpContentsButton = 1160;
inline constexpr int kTextHelpBackButton = 1161;
inline constexpr int kTextHelpOnHelpButton = 1162;
inline constexpr int kTextHelpTitle = 1163;
inline constexpr int kTextHelpUnavailable = 1164;
inline constexpr int kTextHelpNoTopic = 1165;
inline constexpr int kTextHelpOnHelpTitle = 1166;
inline constexpr int kTextHelpOnHelpPage = 1167;
inline constexpr int kTextReadOnlyTitle = 1168;  // " (read only)" after a window's title
inline constexpr int kTextOpenReadOnly = 1169;   // the Open dialogs' "&Read Only" box
// The workspace (1200s).
inline constexpr int kTextSysRestore = 1200;
inline constexpr int kTextSysMove = 1201;
inline constexpr int kTextSysSize = 1202;
inline constexpr int kTextSysMinimize = 1203;
inline constexpr int kTextSysMaximize = 1204;
inline constexpr int kTextSysClose = 1205;
inline constexpr int kTextSysNext = 1206;
inline constexpr int kTextStatusCounts = 1210;    // "Articles: %s   Keywords: %s ..."
inline constexpr int kTextStatusSelected = 1211;  // "%s selected"
inline constexpr int kTextStatusResult = 1212;    // "Result: %s of %s"
inline constexpr int kTextStatusNoCatalogue = 1213;
inline constexpr int kTextTaskSelecting = 1214;
inline constexpr int kTextTaskCopying = 1215;
inline constexpr int kTextRecentEntry = 1220;          // "&%d", then the path
inline constexpr int kTextSelectionLimit = 1230;       // "Selections ... hold at most %s entries"
inline constexpr int kTextAccessibleArticles = 1240;   // "Articles of %s"
inline constexpr int kTextAccessibleKeywords = 1241;   // "Keywords of %s"
inline constexpr int kTextAccessibleLocations = 1242;  // "Locations of %s"
inline constexpr int kTextAccessibleUsage = 1243;      // "%s, used %s times"
inline constexpr int kTextAccessibleJoin = 1244;       // "%s, %s"
inline constexpr int kTextKeywordsLabel = 3100;
inline constexpr int kTextDescriptionLabel = 3101;

inline constexpr int kVersionFormat = 2000;          // "Version %s"
inline constexpr int kDeleteArticleQuestion = 3000;  // "Delete article '%s'?"

// Article editor.
inline constexpr int kAddArticleCaption = 4000;
inline constexpr int kEditArticleCaption = 4001;
inline constexpr int kNameRequired = 4002;
inline constexpr int kLocationRequired = 4003;
inline constexpr int kDayRange = 4004;
inline constexpr int kYearRange = 4005;
inline constexpr int kVolumeMajorRange = 4006;
inline constexpr int kVolumeMinorRange = 4007;
inline constexpr int kPageRange = 4008;
inline constexpr int kKeywordRequired = 4009;
// Labels and buttons of the editor, in the order of its controls.
inline constexpr int kEditorNameLabel = 4100;
inline constexpr int kEditorLocationLabel = 4101;
inline constexpr int kEditorMonthLabel = 4102;
inline constexpr int kEditorDayLabel = 4103;
inline constexpr int kEditorYearLabel = 4104;
inline constexpr int kEditorVolumeMajorLabel = 4105;
inline constexpr int kEditorVolumeMinorLabel = 4106;
inline constexpr int kEditorPageLabel = 4107;
inline constexpr int kEditorKeywordListLabel = 4108;
inline constexpr int kEditorAddButton = 4109;
inline constexpr int kEditorRemoveButton = 4110;
inline constexpr int kEditorDescriptionLabel = 4111;
inline constexpr int kEditorHelpButton = 4112;
inline constexpr int kEditorCancelButton = 4113;
// "The character %s cannot be stored in a catalogue and was not taken."
// (both dialogs' fields).
inline constexpr int kCharacterRefused = 4114;

inline constexpr int kExportStatus = 5000;   // "Exporting from database %s to file %s."
inline constexpr int kExportEndBase = 5010;  // + exchange::ExportEnd: "completed" ...
// The export's dialogs, its status window and its messages.
inline constexpr int kTextExportCaption = 5100;       // "Export"
inline constexpr int kTextOnlySelected = 5101;        // "&Only Selected"
inline constexpr int kTextExportButton = 5102;        // "&Export"
inline constexpr int kTextStopButton = 5103;          // "Stop" (both status windows)
inline constexpr int kTextExportFileTitle = 5104;     // "Create Tabrix Export File"
inline constexpr int kTextExchangeFilterName = 5105;  // "Text Files (*.TXT)" (both dialogs)
inline constexpr int kExportCannotCreate = 5110;      // "Cannot create the export file %s: %s. ..."
inline constexpr int kExportWriteFailed = 5111;    // "Writing the export file %s failed: %s. ..."
inline constexpr int kExportReadFailed = 5112;     // "... The file %s is incomplete ..."
inline constexpr int kExportFoundFewer = 5114;     // "The export found fewer ..."
inline constexpr int kExportOntoCatalogue = 5113;  // "%s is a catalogue that is open ..."

inline constexpr int kImportStatus = 6000;   // "Importing from file %s to database %s."
inline constexpr int kImportEndBase = 6010;  // + exchange::ImportEnd: "end of file" ...
inline constexpr int kFieldNameBase = 6020;  // + exchange::ExchangeFieldId (1 to 10): "name" ...
inline constexpr int kFaultTextBase = 6040;  // + exchange::LineFault (1 to 4): "too long" ...
// The import's dialogs, its status window and its messages.
inline constexpr int kTextImportCaption = 6100;    // "Import"
inline constexpr int kTextImportButton = 6101;     // "&Import"
inline constexpr int kTextImportFileTitle = 6102;  // "Open Tabrix Import File"
inline constexpr int kTextSkipDuplicates = 6103;   // "&Skip articles already in the catalogue"
inline constexpr int kImportCannotOpen = 6104;     // "Cannot open the import file %s: %s."
inline constexpr int kImportUtf8Question = 6105;   // "The file %s is written in UTF-8 ..."
// The end-of-import message: the counts, then one sentence on how it ended.
inline constexpr int kImportSummary = 6110;        // "Import from %s ... Lines read: %u ..."
inline constexpr int kImportEndedComplete = 6111;  // "The whole file was read."
inline constexpr int kImportEndedBadLine = 6112;   // "The import ended at line %u: %s. ..."
inline constexpr int kImportEndedDuplicate = 6113;
inline constexpr int kImportEndedRefused = 6114;
inline constexpr int kImportEndedStopped = 6115;
inline constexpr int kImportEndedReadFailed = 6116;
inline constexpr int kImportEndedShrank = 6117;
inline constexpr int kImportEndedWriteFailed = 6118;
inline constexpr int kImportSkippedCount =
    6119;                                        // "Articles already in the catalogue, skipped: %u"
inline constexpr int kImportSkippedLine = 6120;  // "line %u: %s"
inline constexpr int kImportSkippedMore = 6121;  // "and %u more"
inline constexpr int kImportNotBegun = 6122;
// Faults and ends the lower-numbered tables have no room for.
inline constexpr int kFaultTooManyKeywords = 6140;  // "more than 100 keywords"
inline constexpr int kFaultNotUtf8 = 6141;          // "not valid UTF-8"
inline constexpr int kFaultNotCp1252 = 6142;        // "a character code page 1252 cannot hold"
inline constexpr int kImportEndShrank = 6145;       // "the file became shorter while it was read"
// What is wrong with a bad line: + exchange::LineFault (1 to 7), "the %s
// field is too long" ...
inline constexpr int kLineFieldFaultBase = 6150;

// Search dialog.
inline constexpr int kNoEntriesFound = 7000;
inline constexpr int kSearchNeedsCriterion = 7001;
inline constexpr int kSearchDayRange = 7002;
inline constexpr int kSearchYearRange = 7003;
inline constexpr int kSearchVolumeMajorRange = 7004;
inline constexpr int kSearchVolumeMinorRange = 7005;
inline constexpr int kSearchStepError = 7010;  // "Error %d." (a search step's handler error)
inline constexpr int kSearchCaption = 7100;
inline constexpr int kSearchLocationGroup = 7101;
inline constexpr int kSearchMonthLabel = 7102;
inline constexpr int kSearchDayLabel = 7103;
inline constexpr int kSearchYearLabel = 7104;
inline constexpr int kSearchVolumeMajorLabel = 7105;
inline constexpr int kSearchVolumeMinorLabel = 7106;
inline constexpr int kSearchAndBetweenGroups = 7107;
inline constexpr int kSearchKeywordsGroup = 7108;
inline constexpr int kSearchOrButton = 7109;
inline constexpr int kSearchAndButton = 7110;
inline constexpr int kSearchAnyMonth = 7111;  // "ANY", the Month list's last entry
inline constexpr int kSearchHelpButton = 7112;
inline constexpr int kSearchCancelButton = 7113;
// "The search found %u articles, more than a result can hold now: the first
// %u are shown."
inline constexpr int kSearchIncomplete = 7114;
inline constexpr int kSearchNoRoom = 7115;  // found %u, none can be held

// Keeping keywords and locations tidy, undo and redo, near-duplicate articles
// (8000s).
inline constexpr int kChangeUndone = 8000;          // "The change could not be finished. ..."
inline constexpr int kChangeBroken = 8001;          // "... undoing it failed too ..."
inline constexpr int kChangeStale = 8002;           // "The catalogue no longer holds ... '%s' ..."
inline constexpr int kRespellKeywordError = 8003;   // "Error changing the spelling of keyword ..."
inline constexpr int kRespellLocationError = 8004;  // "Error changing the spelling of location ..."
inline constexpr int kTextArticlePage = 8005;       // "page %d"
// The dialogs of the keyword and location windows that rename, merge and
// delete keywords and rename locations, and their previews.
inline constexpr int kTextRenameKeywordCaption = 8010;  // "Rename Keyword"
inline constexpr int kTextRenameKeywordLabel = 8011;    // "Rename the keyword '%s' to:"
inline constexpr int kRenameKeywordPreview = 8012;      // "'%s' becomes '%s' in %s."
inline constexpr int kMergeKeywordPreview = 8013;       // "'%s' is merged into '%s' in %s; ..."
inline constexpr int kKeptOnePreview = 8014;         // "Articles that held more than one ...: %s."
inline constexpr int kRespellKeywordPreview = 8015;  // "The keyword will be spelled '%s' in %s."
inline constexpr int kKeywordNameRequired = 8016;    // "Keyword name required"
inline constexpr int kKeywordSpelledSo = 8017;       // "The keyword is spelled so already"
inline constexpr int kKeywordGone = 8018;            // "The keyword '%s' is not in the catalogue"
inline constexpr int kTextOneArticle = 8020;         // "one article"
inline constexpr int kTextArticles = 8021;           // "%s articles"
inline constexpr int kTextOneIssue = 8022;           // "one issue"
inline constexpr int kTextIssues = 8023;             // "%s issues"
inline constexpr int kTextMergeKeywordsCaption = 8030;  // "Merge Keywords"
inline constexpr int kTextKeepKeywordLabel = 8031;      // "&Keep this keyword:"
inline constexpr int kMergeKeywordsPreview = 8032;   // "The others are merged into '%s' in %s; ..."
inline constexpr int kTextKeywordAndCount = 8033;    // "%s (%s)"
inline constexpr int kDeleteKeywordQuestion = 8040;  // "Delete the keyword '%s' from %s?"
inline constexpr int kDeleteKeywordKeptQuestion = 8041;  // "... It stays with %s, whose only ..."
inline constexpr int kDeleteKeywordNothing = 8042;       // "'%s' is the only keyword of ..."
inline constexpr int kTextRenameLocationCaption = 8050;  // "Rename Location"
inline constexpr int kTextRenameIssueLabel = 8051;       // "Rename '%s' (%s) to:"
inline constexpr int kTextRenameLocationLabel = 8052;    // "Rename '%s' to:"
inline constexpr int kTextEveryIssue = 8053;             // "&Every issue of this location (%s)"
inline constexpr int kRenameLocationPreview = 8054;      // "'%s' becomes '%s' in %s of %s."
inline constexpr int kMergedIssuesPreview = 8055;        // "Merged into issues ...: %s."
inline constexpr int kRespellLocationPreview = 8056;     // "The location will be spelled '%s' ..."
inline constexpr int kLocationDuplicates = 8057;         // "Not possible: %s would then ..."
inline constexpr int kLocationNameRequired = 8058;       // "Location name required"
inline constexpr int kLocationSpelledSo = 8059;          // "The location is spelled so already"
inline constexpr int kSimilarArticleQuestion = 8060;     // "A similar article exists: %s. ..."

// File names and patterns.
inline constexpr int kCatalogueExtension = 9008;    // ".DAT"
inline constexpr int kCatalogueFilePattern = 9019;  // "*.DAT"
inline constexpr int kDefaultBaseName = 9020;       // "TABRIX"
inline constexpr int kExportFilePattern = 9021;     // "*.TXT"
inline constexpr int kExportExtension = 9022;       // ".TXT"
inline constexpr int kImportFilePattern = 9023;     // "*.TXT"
inline constexpr int kImportExtension = 9024;       // ".TXT"

// Member suffixes of a catalogue, appended to its path: kMemberSuffixBase +
// offset - 2 for the file offsets 2 to 11 of a database slot.
inline constexpr int kMemberArticleData = 9009;      // "!ART.DAT"
inline constexpr int kMemberArticleName = 9010;      // "!ARTNAME.NDX"
inline constexpr int kMemberArticleLocation = 9011;  // "!ARTLOC.NDX"
inline constexpr int kMemberArticleKeyword = 9012;   // "!ARTKEY.NDX"
inline constexpr int kMemberKeywordData = 9013;      // "!KEY.DAT"
inline constexpr int kMemberKeywordName = 9014;      // "!KEYNAME.NDX"
inline constexpr int kMemberKeywordUsage = 9015;     // "!KEYUSE.NDX"
inline constexpr int kMemberLocationData = 9016;     // "!LOC.DAT"
inline constexpr int kMemberLocationName = 9017;     // "!LOCNAME.NDX"
inline constexpr int kMemberLocationUsage = 9018;    // "!LOCUSE.NDX"
inline constexpr int kMemberSuffixBase = kMemberArticleData;
constexpr int MemberSuffixId(int fileOffset) {
    return kMemberSuffixBase + fileOffset - 2;
}

// File messages.
inline constexpr int kCannotCreateDiskFull = 9026;
inline constexpr int kReplaceExistingFile = 9027;
inline constexpr int kCannotCreateFile = 9028;
inline constexpr int kCloseFileError = 9029;
inline constexpr int kDeleteFileError = 9030;
inline constexpr int kWriteProtected = 9031;
inline constexpr int kCannotChangePermission = 9032;
inline constexpr int kCreateMissingFile = 9033;
inline constexpr int kCannotOpenFile = 9034;
inline constexpr int kDuplicateArticle = 9035;  // "Could not add duplicate article '%s'"

// What a file error means and what the user can do (after 9028, 9029, 9034).
inline constexpr int kFileErrorMissing = 9100;
inline constexpr int kFileErrorNotCatalogue = 9101;
inline constexpr int kFileErrorLocked = 9102;
inline constexpr int kFileErrorRead = 9103;
inline constexpr int kFileErrorDiskFull = 9104;
inline constexpr int kFileErrorClose = 9105;
inline constexpr int kFileErrorMemory = 9106;
inline constexpr int kFileErrorCompacted = 9107;

// Error boxes of the record operations (captioned with the operation's name).
inline constexpr int kHandlerErrorInFile = 9040;   // "Error %d. File Number %d."
inline constexpr int kBadIndexType = 9041;         // "Bad Parameter 1. File Number %d."
inline constexpr int kAddArticleError = 9042;      // "Error adding Article, Error %d."
inline constexpr int kDeleteArticleError = 9043;   // "Error deleting Article. Error %d."
inline constexpr int kAddKeywordError = 9044;      // "Error adding keyword '%s', Error %d."
inline constexpr int kDeleteKeywordError = 9045;   // "Error deleting keyword %s, Error %d."
inline constexpr int kAddLocationError = 9046;     // "Error adding location '%s', Error %d."
inline constexpr int kDeleteLocationError = 9047;  // "Error deleting location %s, Error %d."
inline constexpr int kGroupedWritesError = 9048;   // "Error writing the catalogue, Error %d."

// Crashes, read-only catalogues, damage and repair.
inline constexpr int kUnfinishedChangeUndone = 9200;  // "The last change to %s was not ..."
inline constexpr int kUnfinishedChangeUndoneForReading = 9201;  // "... undone for reading, but ..."
inline constexpr int kForeignJournal = 9202;     // "A journal beside %s belonged to another ..."
inline constexpr int kDamagedAfterCrash = 9203;  // "%s was not closed properly, ... damaged ..."
inline constexpr int kOpenedReadOnly = 9204;     // "%s cannot be written ...; it is open for ..."
inline constexpr int kReadOnlyCatalogue = 9205;  // "%s is open for reading only; it cannot ..."
inline constexpr int kCannotCreateNoPermission = 9206;
inline constexpr int kCannotCreateNoFolder = 9207;
inline constexpr int kBackupError = 9208;   // "Cannot keep a backup of %s as %s. Error %d."
inline constexpr int kRepaired = 9209;      // "%s was repaired: %u articles kept, %u dropped ..."
inline constexpr int kDamagedIndex = 9210;  // "The index is damaged: ... Error %d. File Number %d."
inline constexpr int kCannotRepair = 9211;  // "Cannot repair %s. Error %d."
inline constexpr int kLeftOpen = 9214;      // "%s was not closed properly ...; every change ..."

// Regional settings of WIN.INI: section, keys and defaults.
inline constexpr int kIntlSection = 16000;       // "intl"
inline constexpr int kListSepKey = 16001;        // "sList"
inline constexpr int kListSepDefault = 16002;    // ","
inline constexpr int kShortDateKey = 16003;      // "sShortDate"
inline constexpr int kShortDateDefault = 16004;  // "M/d/yy"
inline constexpr int kThousandKey = 16005;       // "sThousand"
inline constexpr int kThousandDefault = 16006;   // ","

// Preferences keys of TABRIX.INI.
inline constexpr int kKeyDefViewKeywords = 16016;
inline constexpr int kKeyDefViewLocation = 16017;
inline constexpr int kKeyDefViewDescription = 16018;
inline constexpr int kKeyDefKeywordSortType = 16019;
inline constexpr int kKeyDefLocationSortType = 16020;
inline constexpr int kKeyWindowPlacement = 16021;
inline constexpr int kKeyMaxMainWin = 16022;
inline constexpr int kKeyMaxArticleWin = 16023;
inline constexpr int kKeyMinKeywordWin = 16024;
inline constexpr int kKeyMinLocationWin = 16025;
inline constexpr int kKeyDailyBackup = 16026;

inline constexpr int kTooManyDatabases = 19000;

// Printing.
inline constexpr int kUnitsInches = 21000;           // "in."
inline constexpr int kUnitsMillimetres = 21001;      // "mm"
inline constexpr int kPageSetupPrinterLine = 21002;  // "%s on %s"
inline constexpr int kKeyTopMargin = 21003;
inline constexpr int kKeyBottomMargin = 21004;
inline constexpr int kKeyLeftMargin = 21005;
inline constexpr int kKeyRightMargin = 21006;
inline constexpr int kPrintSetupPrinterLine = 21007;  // "%s on %s"
inline constexpr int kTextPageNumber = 21100;         // "Page %d"
inline constexpr int kTitleArticles = 21101;
inline constexpr int kTitleSelectedArticles = 21102;
inline constexpr int kTitleKeywords = 21103;
inline constexpr int kTitleSelectedKeywords = 21104;
inline constexpr int kTitleLocations = 21105;
inline constexpr int kTitleSelectedLocations = 21106;
inline constexpr int kTextPageSetupTitle = 21110;
inline constexpr int kTextMarginsGroup = 21111;
inline constexpr int kTextTopMargin = 21112;
inline constexpr int kTextBottomMargin = 21113;
inline constexpr int kTextLeftMargin = 21114;
inline constexpr int kTextRightMargin = 21115;
inline constexpr int kMarginNotANumber = 21116;  // "The %s margin must be a number ..."
inline constexpr int kMarginNegative = 21117;    // "The %s margin must not be negative"
inline constexpr int kMarginsLeaveNoRoom = 21118;
inline constexpr int kMarginNameBase = 21120;  // + 0 top, 1 bottom, 2 left, 3 right
inline constexpr int kTextPrintTitle = 21130;
inline constexpr int kTextCopies = 21131;
inline constexpr int kTextPrintOnlySelected = 21132;
inline constexpr int kTextPrinting = 21140;
inline constexpr int kTextCancel = 21141;
inline constexpr int kPrintPageTooSmall = 21150;  // "... (%d lines of %d characters ..."
inline constexpr int kPrintNoRoom = 21151;
inline constexpr int kPrintCannotStart = 21152;  // "Could not print to %s. ..."
inline constexpr int kTextPrintPreviewTitle = 21153;
inline constexpr int kPdfPrinterName = 21160;  // "PDF"
inline constexpr int kCupsPortName = 21161;    // "CUPS"

// Installer.
inline constexpr int kInstCopyingFile = 317;    // "Copying %s"
inline constexpr int kInstCopyingFiles = 319;   // "Install is copying files..."
inline constexpr int kInstDisksSection = 329;   // "disks"
inline constexpr int kInstCopySection = 332;    // "app.copy.appstuff"
inline constexpr int kInstGroupsSection = 354;  // "progman.groups"
inline constexpr int kInstLowDiskSpace = 359;
inline constexpr int kInstNoScript = 372;
inline constexpr int kInstScriptUnreadable = 373;  // script path, reason
inline constexpr int kInstNoMemory = 393;
inline constexpr int kInstBuildingGroups = 431;
inline constexpr int kInstExitQuestion = 432;
inline constexpr int kInstErrorCaption = 433;  // "Install Error"
inline constexpr int kInstNoSpace = 435;
inline constexpr int kInstScriptName = 436;  // "tabrix.inf"
inline constexpr int kInstDefDirRef = 437;   // "data.defdir"
inline constexpr int kInstComplete = 438;
inline constexpr int kInstNoTarget = 439;
inline constexpr int kInstTargetNotFolder = 440;    // target, the file in the way
inline constexpr int kInstTargetNotWritable = 441;  // target, the folder refused
inline constexpr int kInstTargetUnusable = 442;     // target, the reason
inline constexpr int kInstIncomplete = 443;
inline constexpr int kInstNotCopied = 444;
inline constexpr int kInstMoreNotCopied = 445;  // "and %d more"
inline constexpr int kInstGroupsMade = 446;
inline constexpr int kInstGroupsNoAnswer = 447;
inline constexpr int kInstGroupsRefused = 448;
inline constexpr int kInstListNotWritten = 449;     // list path, reason
inline constexpr int kInstNoInstallation = 450;     // folder, list path, reason
inline constexpr int kInstUninstallQuestion = 451;  // folder
inline constexpr int kInstUninstalled = 452;        // folder
inline constexpr int kInstNotUninstalled = 453;     // folder
inline constexpr int kInstFilesLeft = 454;
inline constexpr int kInstGroupsNotRemoved = 455;
// The installer's caption and dialog texts.
inline constexpr int kInstCaption = 460;  // "Tabrix Install"
inline constexpr int kInstDlgHeading = 461;
inline constexpr int kInstDlgWhere = 462;
inline constexpr int kInstDlgOther = 463;
inline constexpr int kInstDlgBegin = 464;
inline constexpr int kInstDlgCopyTo = 465;
inline constexpr int kInstDlgContinue = 466;
inline constexpr int kInstDlgCancel = 467;
inline constexpr int kInstDiskNeeded = 468;
inline constexpr int kInstDiskOk = 469;
inline constexpr int kInstCopyErrorCaption = 470;
inline constexpr int kInstCopyErrorRetry = 471;
inline constexpr int kInstCopyErrorIgnore = 472;
inline constexpr int kInstCopyErrorExit = 473;
inline constexpr int kInstProgressF3 = 474;
// Copy errors: kInstDosErrorBase + DOS code when the table has that id;
// otherwise kInstDosErrorBase itself ("Error #%d; ...") up to code 32 and
// kInstNetworkError above.
inline constexpr int kInstDosErrorBase = 20000;
inline constexpr int kInstNetworkError = 20032;

}  // namespace resources
