// The folder to install into, from what the user typed (or the script's
// default): the path rules and the checks made before anything is copied.
#pragma once

#include <string>

namespace install {

// The typed text made a full path: blanks around it dropped; a leading "~",
// "~/...", "~name/...", "$HOME" or "${HOME}" expanded; a relative name joined
// to `currentDir`; ".", ".." and doubled or trailing slashes resolved in the
// text. "" when nothing was typed.
std::string ExpandTargetFolder(const std::string& typed, const std::string& home,
                               const std::string& currentDir);

// Why the installer cannot install into a full path, as the user reads it;
// "" when it can: the folder, or the nearest folder above it that exists, must
// be a folder that the user may write into (missing levels are made when
// copying starts).
std::string TargetFolderProblem(const std::string& folder);

// The user's home folder: $HOME, else the password database's.
std::string HomeFolder();

}  // namespace install
