/*
 * Keeps the program's settings in an INI file: preferences, cache size, recent files and window
 * positions. ReadSettings comes first, because it finds the file and stores its path in
 * settings.iniFile, which the other reads and writes use; App().programName must be set before it,
 * as it names the section of the preferences. One table, kPrefKeys, drives both the reading and
 * the writing of the preferences. Positions are stored as plain numbers that FormatPlacement
 * writes and ReadPlacement parses and, if needed, brings back onto the screen.
 */
#include "shell/Settings.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "resources/StringIds.h"
#include "shell/Application.h"
#include "store/FileHandler.h"

namespace shell {

// The two defaults are declared apart; the build stops if one is changed without the other.
static_assert(kDefaultCacheSizeMB == store::kDefaultCacheMiB);

Settings& AppSettings() {
    return App().settings;
}

std::string DatabaseKey(int slot) {
    return "Database" + std::to_string(slot);
}
std::string WindowKey(int index) {
    return "Window" + std::to_string(index);
}
std::string WinOptionsKey(int index) {
    return "WinOptions" + std::to_string(index);
}
// Recent files count from 1 ("File1"), unlike the database slots, which the start-up counts from
// 0.
std::string RecentKey(std::size_t index) {
    return "File" + std::to_string(index);
}

// Empty slots are skipped, so File1 and File3 alone give a list of two. Of equal paths the first,
// the more recent, is kept.
void ReadRecentFiles(Settings& settings) {
    settings.recent.clear();
    for (std::size_t i = 1; i <= kRecentFiles; ++i) {
        std::string path = platform::GetPrivateProfileString(kRecentSection, RecentKey(i).c_str(),
                                                             "", settings.iniFile.c_str());
        if (!path.empty() && std::find(settings.recent.begin(), settings.recent.end(), path) ==
                                 settings.recent.end())
            settings.recent.push_back(std::move(path));
    }
}

// Puts path at the front, newest first: A, B, C with B remembered becomes B, A, C. The path must
// not refer to an element of settings.recent, because the erase shifts the strings before it is
// inserted.
void RememberRecentFile(Settings& settings, const std::string& path) {
    std::vector<std::string>& recent = settings.recent;
    recent.erase(std::remove(recent.begin(), recent.end(), path), recent.end());
    recent.insert(recent.begin(), path);
    if (recent.size() > kRecentFiles)
        recent.resize(kRecentFiles);
    // Every slot is rewritten, since one insertion can shift them all. Slots past the end of the
    // list get a null value, which in the Windows call of this name deletes the key.
    for (std::size_t i = 1; i <= kRecentFiles; ++i)
        platform::WritePrivateProfileString(kRecentSection, RecentKey(i).c_str(),
                                            i <= recent.size() ? recent[i - 1].c_str() : nullptr,
                                            settings.iniFile.c_str());
}

namespace {

// The Preferences keys in the order in which they are read and written.
struct PrefKey {
    std::optional<resources::StringId> stringId;  // none: the name is fixedName
    const char* fixedName;
    // A pointer to member, so that one loop can reach each preference in whatever Settings it is
    // given.
    int Preferences::*value;
};

// A new int preference needs a row here to be both read and written. Each row has either a string
// id or a fixed name.
constexpr PrefKey kPrefKeys[] = {
    {resources::kKeyDefViewKeywords, nullptr, &Preferences::defViewKeywords},
    {resources::kKeyDefViewLocation, nullptr, &Preferences::defViewLocation},
    {resources::kKeyDefViewDescription, nullptr, &Preferences::defViewDescription},
    {resources::kKeyDefKeywordSortType, nullptr, &Preferences::defKeywordSortType},
    {resources::kKeyDefLocationSortType, nullptr, &Preferences::defLocationSortType},
    {resources::kKeyWindowPlacement, nullptr, &Preferences::windowPlacement},
    {resources::kKeyMaxMainWin, nullptr, &Preferences::maxMainWin},
    {resources::kKeyMaxArticleWin, nullptr, &Preferences::maxArticleWin},
    {resources::kKeyMinKeywordWin, nullptr, &Preferences::minKeywordWin},
    {resources::kKeyMinLocationWin, nullptr, &Preferences::minLocationWin},
    {resources::kKeyDailyBackup, nullptr, &Preferences::dailyBackup},
    {std::nullopt, kRememberWinPosKey, &Preferences::rememberWinPos},
};

// A row without a string id must have a fixedName, as a std::string cannot be made from null.
std::string KeyName(const PrefKey& key) {
    return key.stringId ? platform::LoadText(*key.stringId) : key.fixedName;
}

// With the error code, a path that cannot be examined counts as absent instead of throwing.
bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

// The Windows directory wins over the program's own. When neither holds the file the bare name is
// returned, which leaves its place to the profile functions.
std::string FindIniFile(const std::string& programDir) {
    const std::string name = platform::LoadText(resources::kIniFileName);
    std::string windows = platform::WindowsDirectory();
    if (windows.empty() || windows.back() != '/') {
        windows += '/';
    }
    if (Exists(windows + name)) {
        return windows + name;
    }
    std::string own = programDir;
    if (!own.empty() && own.back() != '/') {
        own += '/';
    }
    // An empty program directory is passed over; the name alone would be looked for in the current
    // directory.
    if (!own.empty() && Exists(own + name)) {
        return own + name;
    }
    return name;
}

void ReadSettings(Settings& settings, const std::string& programDir, int screenWidth,
                  int screenHeight) {
    // Everything gets its default first, so a second call keeps nothing from the one before.
    settings.prefs = Preferences{};
    settings.artEditX = settings.artEditY = kNoPosition;
    settings.artSearchX = settings.artSearchY = kNoPosition;
    settings.cacheSizeMB = kDefaultCacheSizeMB;
    // Must come before any read below, as they all take their path from it.
    settings.iniFile = FindIniFile(programDir);
    ReadRecentFiles(settings);
    const std::string section = App().programName;
    settings.cacheSizeMB = platform::GetPrivateProfileInt(
        section.c_str(), kCacheSizeKey, kDefaultCacheSizeMB, settings.iniFile.c_str());
    for (const PrefKey& key : kPrefKeys) {
        // A new user's workspace is remembered until the Preferences say
        // otherwise; every other key that is missing reads as 0.
        const int missing = key.value == &Preferences::rememberWinPos ? 1 : 0;
        settings.prefs.*key.value = platform::GetPrivateProfileInt(
            section.c_str(), KeyName(key).c_str(), missing, settings.iniFile.c_str());
    }
    // Otherwise both dialogs keep the kNoPosition set above.
    if (settings.prefs.rememberWinPos) {
        // A position off the screen (one saved on a larger screen) is
        // brought back onto it; "no position" stays as it is.
        auto readPosition = [&](const char* key, int* x, int* y) {
            const std::string text = platform::GetPrivateProfileString(
                kWinPosSection, key, "32767 32767", settings.iniFile.c_str());
            const Placement p = ReadPlacement(text, screenWidth, screenHeight);
            *y = p.top;
            *x = p.left;
        };
        readPosition(kArtEditDlgLocKey, &settings.artEditX, &settings.artEditY);
        readPosition(kArtSearchDlgLocKey, &settings.artSearchX, &settings.artSearchY);
    }
}

void WritePreferences(const Settings& settings) {
    const std::string section = App().programName;
    for (const PrefKey& key : kPrefKeys) {
        const std::string value = std::to_string(settings.prefs.*key.value);
        platform::WritePrivateProfileString(section.c_str(), KeyName(key).c_str(), value.c_str(),
                                            settings.iniFile.c_str());
    }
}

// The order is top, left, bottom, right: "10 20 300 400" gives top 10 and left 20. Text with only
// two numbers is accepted too, and gets 20 for bottom and right.
Placement ReadPlacement(std::string_view text, int screenWidth, int screenHeight) {
    std::size_t i = 0;
    auto readNumber = [&]() {
        int value = 0;
        bool negative = false;
        // A minus anywhere in the run makes the number negative. Exactly one separator is
        // expected: "10  20" with two spaces reads as top 10, left 0, bottom 20, because the
        // second space ends an empty number.
        while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '-')) {
            if (text[i] == '-') {
                negative = true;
            } else if (value < 100000000) {  // keeps a long run of digits from overflowing
                value = value * 10 + (text[i] - '0');
            }
            ++i;
        }
        if (i < text.size()) {
            ++i;  // the character that ended the number
        }
        return negative ? -value : value;
    };
    Placement p;
    p.top = readNumber();
    p.left = readNumber();
    if (i < text.size()) {
        p.bottom = readNumber();
        p.right = readNumber();
    } else {
        p.bottom = 20;
        p.right = 20;
    }
    // These states are returned as read, since the corrections below would overwrite the numbers
    // that mark them.
    if (p.maximized() || p.minimized() || p.noPosition()) {
        return p;
    }
    // At least 10 pixels must stay in reach. On a screen 800 wide, left 790 is kept but 795
    // becomes left 0, right 200, so the old width is lost.
    if (p.left > screenWidth - 10 || p.right < 10) {
        p.left = 0;
        p.right = 200;
    }
    // Checked apart from the horizontal pair: a window below the screen keeps its left and right.
    if (p.top > screenHeight - 10 || p.bottom < 10) {
        p.top = 0;
        p.bottom = 200;
    }
    return p;
}

// Must keep the order in which ReadPlacement reads, with single spaces between the numbers.
std::string FormatPlacement(const Placement& p) {
    return std::to_string(p.top) + ' ' + std::to_string(p.left) + ' ' + std::to_string(p.bottom) +
           ' ' + std::to_string(p.right);
}

}  // namespace shell
