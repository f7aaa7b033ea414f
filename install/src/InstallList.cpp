/*
 * Keeps the record of an installation as a text file inside the installed folder, one entry per
 * line, which an uninstall later reads to know what to remove. Paths are checked by the same rule
 * when written and when read, so an entry edited by hand cannot lead out of the folder. Writing
 * goes through a temporary file that replaces the old list only once it is complete.
 */
#include "install/InstallList.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "install/Copy.h"

namespace install {

// Installing again over an old list adds no second entry, and the order of first adding is kept.
void InstallList::addFile(const std::string& relative) {
    if (std::find(files.begin(), files.end(), relative) == files.end())
        files.push_back(relative);
}

void InstallList::addGroup(const std::string& group) {
    if (std::find(groups.begin(), groups.end(), group) == groups.end())
        groups.push_back(group);
}

// An uninstall joins these paths to its folder and deletes them, so absolute paths and ".." are
// refused; a line break would split the entry in two.
bool IsListPath(const std::string& relative) {
    if (relative.empty() || relative[0] == '/' ||
        relative.find_first_of("\r\n") != std::string::npos)
        return false;
    size_t start = 0;
    for (;;) {
        const size_t slash = relative.find('/', start);
        // Without a further slash the count is huge and substr cuts it to the rest. "a//b" and
        // "a/" both give an empty part and are refused.
        const std::string part = relative.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}

// The closing slash keeps "/opt/app" from claiming "/opt/app2/x"; "/opt/app/bin/x" gives "bin/x".
// An empty result means not below the folder.
std::string PathUnder(const std::string& folder, const std::string& path) {
    std::string prefix = folder;
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0)
        return std::string();
    std::string relative = path.substr(prefix.size());
    return IsListPath(relative) ? relative : std::string();
}

std::string InstallListPath(const std::string& folder) {
    return JoinSubPath(folder, kInstallListName);
}

bool ReadInstallList(const std::string& folder, InstallList& list, std::string& why,
                     std::vector<std::string>* refused) {
    // Cleared before the file is opened, so a caller that finds no list can go on filling an empty
    // one.
    list = InstallList();
    std::ifstream in(InstallListPath(folder), std::ios::binary);
    if (!in) {
        why = std::strerror(errno);
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line.compare(0, 5, "file ") == 0 && IsListPath(line.substr(5)))
            list.addFile(line.substr(5));
        else if (line.compare(0, 6, "group ") == 0 && line.size() > 6)
            list.addGroup(line.substr(6));
        else if (line.compare(0, 13, "made-folders ") == 0 &&
                 line.find_first_not_of("0123456789", 13) == std::string::npos &&
                 line.size() > 13 && line.size() < 17)
            list.madeFolders = std::stoi(line.substr(13));
        else if (refused)
            refused->push_back(line);
    }
    if (in.bad()) {
        why = std::strerror(errno);
        return false;
    }
    return true;
}

bool WriteInstallList(const std::string& folder, const InstallList& list, std::string& why) {
    const std::string path = InstallListPath(folder);
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << "# What tabrix-install put here; \"tabrix-install --uninstall "
               "FOLDER\" removes it.\n";
        for (const std::string& file : list.files) {
            if (IsListPath(file))
                out << "file " << file << '\n';
        }
        for (const std::string& group : list.groups) {
            if (group.find_first_of("\r\n") == std::string::npos)
                out << "group " << group << '\n';
        }
        if (list.madeFolders >= 0)
            out << "made-folders " << list.madeFolders << '\n';
        // Buffered data may fail only when it reaches the disk, so the flush must come before the
        // check.
        out.flush();
        if (!out) {
            why = std::strerror(errno ? errno : EIO);
            ::unlink(temporary.c_str());
            return false;
        }
    }
    // Both names lie in the same folder, so the rename replaces the old list in one step, and a
    // failure leaves it as it was.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        why = std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace install
