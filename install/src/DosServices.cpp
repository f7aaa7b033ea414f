/*
 * Wraps POSIX file and directory calls so that callers get DOS error codes, with 0 for success,
 * and DOS rules for matching names. The working directory belongs to the whole process, and the
 * directory test here moves it for a moment, so relative paths used meanwhile resolve elsewhere. A
 * file search reads its directory once into a sorted list, which later steps only walk through.
 * Making nested folders and measuring free space both work upwards from a path, one parent at a
 * time.
 */
#include "install/DosServices.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>

namespace install {
namespace {

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Each '*' tries the remaining pattern at every later position of the name by recursion, while '?'
// takes exactly one character. Letters compare without regard to case in ASCII only.
bool Match(const char* p, const char* n) {
    for (;;) {
        if (*p == '\0')
            return *n == '\0';
        if (*p == '*') {
            while (*p == '*') ++p;
            // "*." at the end of a pattern also matches a name without a dot,
            // so that "*.*" matches every name.
            if (*p == '.' && p[1] == '\0' &&
                std::char_traits<char>::find(n, std::char_traits<char>::length(n), '.') == nullptr)
                return true;
            if (*p == '.' && p[1] == '*' && p[2] == '\0')
                return true;
            // The end of the name is tried too, since '*' may stand for all that is left: "a*"
            // against "abc" succeeds there with both strings used up.
            for (const char* s = n;; ++s) {
                if (Match(p, s))
                    return true;
                if (*s == '\0')
                    return false;
            }
        }
        // With the name used up, only an optional dot and stars may remain: "readme.*" matches
        // "README", but "readme?" does not.
        if (*n == '\0') {
            // The end of a name without an extension matches ".", ".*".
            if (*p == '.')
                ++p;
            while (*p == '*') ++p;
            return *p == '\0';
        }
        if (*p != '?' && Lower(*p) != Lower(*n))
            return false;
        ++p;
        ++n;
    }
}

}  // namespace

// Unlisted errors count as access denied. ENOENT means a missing file here, so the directory
// functions turn it into path not found themselves.
int DosErrorFromErrno(int error) {
    switch (error) {
        case ENOENT:
            return kDosFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
            return kDosPathNotFound;
        case EMFILE:
        case ENFILE:
            return kDosTooManyFiles;
        case ENOMEM:
            return kDosNoMemory;
        case EISDIR:
        case EEXIST:
            return kDosFileExists;
        case ENOSPC:
        case EDQUOT:
        case EIO:
        case EFBIG:
            return kDosWriteFault;
        default:
            return kDosAccessDenied;
    }
}

std::string CurrentDirectory() {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::current_path(ec);
    return ec ? std::string() : p.string();
}

int ChangeDirectory(const std::string& path) {
    if (::chdir(path.c_str()) == 0)
        return 0;
    return errno == ENOENT ? kDosPathNotFound : DosErrorFromErrno(errno);
}

bool DirectoryExists(const std::string& path) {
    if (path.empty())
        return false;
    std::string previous = CurrentDirectory();
    if (ChangeDirectory(path) != 0)
        return false;
    ChangeDirectory(previous);
    return true;
}

int MakeDirectory(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) == 0)
        return 0;
    if (errno == ENOENT)
        return kDosPathNotFound;
    return DosErrorFromErrno(errno);
}

// Recursion makes the parents first: for "/a/b/c" with only "/a" present, it stops at "/a", then
// makes "/a/b" and "/a/b/c". An existing directory counts as success.
int MakeDirectories(const std::string& path) {
    if (path.empty())
        return kDosPathNotFound;
    if (DirectoryExists(path))
        return 0;
    const std::string parent = DirectoryPart(path);
    if (!parent.empty() && parent != path) {
        if (int code = MakeDirectories(parent); code != 0)
            return code;
    }
    int code = MakeDirectory(path);
    // Made meanwhile by someone else, or the path ended in "/".
    return code != 0 && DirectoryExists(path) ? 0 : code;
}

bool MatchDosPattern(const std::string& pattern, const std::string& name) {
    return Match(pattern.c_str(), name.c_str());
}

int FileFinder::findFirst(const std::string& path) {
    directory_ = DirectoryPart(path);
    std::string pattern = NamePart(path);
    names_.clear();
    index_ = 0;
    DIR* dir = ::opendir(directory_.empty() ? "." : directory_.c_str());
    if (!dir)
        return kDosPathNotFound;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == ".." || !MatchDosPattern(pattern, name))
            continue;
        std::string full = directory_.empty() ? name : directory_ + "/" + name;
        struct stat st;
        // stat follows links, so a link to a regular file is listed, while directories and
        // dangling links are not.
        if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            names_.push_back(name);
    }
    ::closedir(dir);
    // readdir gives no fixed order; sorting by byte value makes the first match predictable, with
    // capitals before small letters.
    std::sort(names_.begin(), names_.end());
    return names_.empty() ? kDosFileNotFound : 0;
}

bool FileFinder::findNext() {
    // Adding to the index instead of subtracting from the size keeps an empty list from wrapping
    // around.
    if (index_ + 1 >= names_.size())
        return false;
    ++index_;
    return true;
}

// The folder may not exist yet, so the nearest existing parent is measured. Returns -1 when no
// figure can be had.
std::int64_t FreeBytes(const std::string& path) {
    if (path.empty())
        return -1;
    std::filesystem::path p =
        std::filesystem::absolute(std::filesystem::path(path)).lexically_normal();
    for (;;) {
        struct stat st;
        if (::stat(p.c_str(), &st) == 0) {
            struct statvfs vfs;
            if (::statvfs(p.c_str(), &vfs) != 0)
                return -1;
            // The product is formed in 128 bits and capped, so a huge file system cannot overflow
            // into a negative figure.
            unsigned __int128 bytes = static_cast<unsigned __int128>(vfs.f_bavail) *
                                      static_cast<unsigned __int128>(vfs.f_frsize);
            return bytes > static_cast<unsigned __int128>(INT64_MAX)
                       ? INT64_MAX
                       : static_cast<std::int64_t>(bytes);
        }
        // The root is its own parent, so without this stop the loop would never end.
        if (!p.has_relative_path())
            return -1;
        p = p.parent_path();
    }
}

// Gives "a" for "a/b", "/" for "/a" and an empty string for a bare name. "/" yields itself, so
// loops that climb must stop there as well as at empty.
std::string DirectoryPart(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NamePart(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace install
