// The settings of TABRIX.INI: the Preferences in the section named after the
// program, the workspace in the section "WinPos". Every key is named once
// here, with its default.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace shell {

// The Preferences, as read at start and as the Preferences dialog sets them.
// Every value is 0 or 1; a missing key reads as 0, but for RememberWinPos,
// which a new user has on.
struct Preferences {
    int defViewKeywords = 0;
    int defViewLocation = 0;
    int defViewDescription = 0;
    int defKeywordSortType = 0;   // 0 by keyword, 1 by usage
    int defLocationSortType = 0;  // 0 by name, 1 by usage
    int windowPlacement = 0;      // 0 cascade, 1 tile
    int maxMainWin = 0;
    int maxArticleWin = 0;
    int minKeywordWin = 0;
    int minLocationWin = 0;
    int rememberWinPos = 1;
    // A copy of each catalogue opened for changes, NAME.DAT.bak, when the
    // last one is a day old or missing.
    int dailyBackup = 0;
    bool operator==(const Preferences&) const = default;
};

// A dialog position never set.
inline constexpr int kNoPosition = 32767;

// "CacheSizeMB" in the program's section: the memory each open catalogue
// keeps of its indexes, in MiB, a whole number from 1 to 4096 (out of range
// values are brought into it). Read at start only; the Preferences dialog
// does not write it.
inline constexpr const char* kCacheSizeKey = "CacheSizeMB";
inline constexpr int kDefaultCacheSizeMB = 16;

struct Settings {
    // The INI file in use: a path, or the bare "TABRIX.INI" that the profile
    // functions take in the Windows directory.
    std::string iniFile;
    Preferences prefs;
    // Screen positions of the article editor and the search dialog.
    int artEditX = kNoPosition;
    int artEditY = kNoPosition;
    int artSearchX = kNoPosition;
    int artSearchY = kNoPosition;
    // The catalogues opened last, the most recent first (at most eight).
    std::vector<std::string> recent;
    // kCacheSizeKey.
    int cacheSizeMB = kDefaultCacheSizeMB;
};

// Section "Recent": the catalogues opened last, "File1" (the most recent)
// to "File8", each a path as the file system has it.
inline constexpr const char* kRecentSection = "Recent";
inline constexpr std::size_t kRecentFiles = 8;
std::string RecentKey(std::size_t index);  // "File%d", 1-based

// Reads the section "Recent" (whatever "RememberWinPos" says).
void ReadRecentFiles(Settings& settings);
// Puts `path` first among the recent catalogues (once) and writes the
// section.
void RememberRecentFile(Settings& settings, const std::string& path);

// The settings of the running program.
Settings& AppSettings();

// Section "WinPos" and its keys.
inline constexpr const char* kWinPosSection = "WinPos";
inline constexpr const char* kRememberWinPosKey = "RememberWinPos";
inline constexpr const char* kWindowMainKey = "WindowMain";
inline constexpr const char* kWindowOrderKey = "WindowOrder";
inline constexpr const char* kArtSearchDlgLocKey = "ArtSearchDlgLoc";
inline constexpr const char* kArtEditDlgLocKey = "ArtEditDlgLoc";
std::string DatabaseKey(int slot);     // "Database%d"
std::string WindowKey(int index);      // "Window%d"
std::string WinOptionsKey(int index);  // "WinOptions%d"

// The INI file: TABRIX.INI in the Windows directory when it exists there,
// else beside the program when it exists there, else the bare name.
std::string FindIniFile(const std::string& programDir);

// Finds the INI file and reads the Preferences and, with RememberWinPos set,
// the two dialog positions, brought onto a screen of the given size as
// ReadPlacement does. programDir is the directory of the executable.
void ReadSettings(Settings& settings, const std::string& programDir, int screenWidth,
                  int screenHeight);

// Writes the twelve Preferences keys ("RememberWinPos" last).
void WritePreferences(const Settings& settings);

// A stored rectangle or position.
struct Placement {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    bool maximized() const { return right == 32767 && bottom == 32767; }
    bool minimized() const { return right == 0 && bottom == 0; }
    bool noPosition() const { return top == kNoPosition && left == kNoPosition; }
    bool operator==(const Placement&) const = default;
};

// Reads "top left [bottom right]"; brings a rectangle onto a screen of the
// given size. Markers (maximized, minimized, no position) come back as they
// are.
Placement ReadPlacement(std::string_view text, int screenWidth, int screenHeight);

// "%d %d %d %d" of top, left, bottom, right.
std::string FormatPlacement(const Placement& p);

}  // namespace shell
