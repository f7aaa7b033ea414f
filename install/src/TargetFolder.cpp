/*
 * Turns a folder as typed into an absolute, normalised path and tells what stands in the way of
 * using it. ExpandTargetFolder works on the text, with the home and current folders passed in, and
 * looks up an account only for "~name". TargetFolderProblem then asks the file system, creates
 * nothing, and returns an empty string when it finds no objection.
 */
#include "install/TargetFolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "install/Text.h"
#include "resources/StringIds.h"

namespace install {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string Trimmed(const std::string& text) {
    size_t first = 0;
    while (first < text.size() && IsBlank(text[first])) ++first;
    size_t last = text.size();
    while (last > first && IsBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// The home folder of a named user; "" when there is none.
std::string HomeOf(const std::string& user) {
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    // The entry's strings live in the local buffer, so the result is a copy. An entry too large
    // for the buffer counts as no user.
    if (::getpwnam_r(user.c_str(), &entry, buffer, sizeof buffer, &found) != 0 || !found ||
        !found->pw_dir)
        return std::string();
    return found->pw_dir;
}

// "$HOME", "${HOME}", "~" and "~name" at the start of the text, up to the
// first "/" or the end.
std::string ExpandHome(const std::string& text, const std::string& home) {
    const size_t slash = text.find('/');
    const std::string head = text.substr(0, slash);
    const std::string rest = slash == std::string::npos ? std::string() : text.substr(slash);
    if (head == "$HOME" || head == "${HOME}" || head == "~")
        return home + rest;
    if (head.size() > 1 && head[0] == '~') {
        std::string other = HomeOf(head.substr(1));
        if (!other.empty())
            return other + rest;
    }
    // An unknown name stays as typed, so "~ghost/x" is later taken as a path relative to the
    // current folder.
    return text;
}

}  // namespace

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    // A relative or empty HOME is passed over in favour of the account's own entry.
    if (home && *home == '/')
        return home;
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found &&
        found->pw_dir)
        return found->pw_dir;
    return "/";
}

std::string ExpandTargetFolder(const std::string& typed, const std::string& home,
                               const std::string& currentDir) {
    std::string text = Trimmed(typed);
    if (text.empty())
        return text;
    text = ExpandHome(text, home);
    std::filesystem::path path(text);
    if (path.is_relative())
        path = std::filesystem::path(currentDir) / path;
    // Only the text is normalised, links are not followed: "/a/b/../c/" becomes "/a/c/" and then
    // loses its last slash, while "/" alone is kept.
    std::string out = path.lexically_normal().string();
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

std::string TargetFolderProblem(const std::string& folder) {
    std::string existing = folder;
    struct stat st;
    // Climbs to the nearest ancestor that exists: for "/opt/x/y" with only "/opt" present it tries
    // "/opt/x", then "/opt". ENOTDIR climbs too, so a plain file in the middle of the path is
    // reached and reported as not a folder.
    while (::stat(existing.c_str(), &st) != 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            return FormatInstallText(resources::kInstTargetUnusable,
                                     {folder, existing + ": " + std::strerror(errno)});
        const size_t slash = existing.rfind('/');
        if (slash == std::string::npos || existing == "/")
            return FormatInstallText(resources::kInstTargetUnusable, {folder, existing});
        // The parent of "/opt" is "/"; substr would give an empty path there.
        existing = slash == 0 ? "/" : existing.substr(0, slash);
    }
    if (!S_ISDIR(st.st_mode))
        return FormatInstallText(resources::kInstTargetNotFolder, {folder, existing});
    // Making an entry in a folder takes both write and search permission.
    if (::access(existing.c_str(), W_OK | X_OK) != 0)
        return FormatInstallText(resources::kInstTargetNotWritable, {folder, existing});
    return std::string();
}

}  // namespace install
