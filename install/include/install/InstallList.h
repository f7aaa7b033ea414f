// The list of what an installation put into its folder, kept beside the
// files as "tabrix-install.list" so that an uninstall removes exactly that:
//
//   # comment lines
//   file <path relative to the folder>
//   group <menu group name>
//   made-folders <n>
//
// made-folders: how many folders the first installation made for the folder
// (0: none, 1: the folder itself, 2: also its parent ...), which an
// uninstall removes again when they are left empty. A list without it (of an
// older installer) counts as 1.
//
// One entry a line, UTF-8. Entries that would reach outside the folder
// (absolute paths, "..", empty parts) are never written and are refused when
// read.
#pragma once

#include <string>
#include <vector>

namespace install {

inline constexpr const char* kInstallListName = "tabrix-install.list";

struct InstallList {
    std::vector<std::string> files;  // relative to the folder, in install order
    std::vector<std::string> groups;
    int madeFolders = -1;  // not recorded

    // Adds what is not there yet, keeping the order.
    void addFile(const std::string& relative);
    void addGroup(const std::string& group);
};

// A path that may stand in the list: relative, without "." or ".." parts,
// empty parts or line breaks.
bool IsListPath(const std::string& relative);
// The path of a file under the folder, relative to it; "" when it is not
// under it.
std::string PathUnder(const std::string& folder, const std::string& path);

std::string InstallListPath(const std::string& folder);
// Reads the list of a folder: false with `why` (the system's reason) when it
// cannot be read. Lines that are not entries, or that name paths outside the
// folder, go to `refused`.
bool ReadInstallList(const std::string& folder, InstallList& list, std::string& why,
                     std::vector<std::string>* refused = nullptr);
// Writes it through a temporary file renamed over the old list.
bool WriteInstallList(const std::string& folder, const InstallList& list, std::string& why);

}  // namespace install
