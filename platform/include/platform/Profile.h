// Profile files (INI) with Windows semantics: sections and keys compared
// without regard to case, the first match wins, lines and comments not
// touched stay as they were, writing a key with no value (nullptr) removes
// it, a missing file or key gives the default. Writes are atomic: the whole
// file is written to a temporary file beside it and renamed over it.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform {

// The Windows directory: $TABRIX_WINDIR when set, else
// $XDG_CONFIG_HOME/tabrix (default ~/.config/tabrix). Created on first write.
std::string WindowsDirectory();
// win.ini in the Windows directory.
std::string WinIniPath();
// A profile file name without a directory is taken in the Windows directory
// (as "TABRIX.INI" is); a path with "/" is used as it stands.
std::string ProfilePath(const std::string& fileName);

// Copies the value (or the default) into buffer, at most size - 1 characters;
// returns the number of characters copied.
int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                            char* buffer, int size, const char* fileName);
std::string GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                    const char* fileName);
// The leading decimal integer of the value; the default when the key is
// missing or the value does not begin with a number.
int GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                         const char* fileName);
// Every entry of the file's first section of that name, in file order: the
// keys as written (the first of two that differ only in letter case) and
// their values, trimmed. Empty when the section or the file is missing.
std::vector<std::pair<std::string, std::string>> GetPrivateProfileSection(const char* section,
                                                                          const char* fileName);
// value == nullptr removes the key; key == nullptr removes the section.
// Returns false when the file could not be written.
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* fileName);

// The same on win.ini.
int GetProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                     int size);
std::string GetProfileString(const char* section, const char* key, const char* defaultValue);
int GetProfileInt(const char* section, const char* key, int defaultValue);
bool WriteProfileString(const char* section, const char* key, const char* value);

}  // namespace platform
