// The full path of a file as the query module names catalogues (in saved
// searches and index files): absolute, with symbolic links and ".."
// resolved as far as the path exists.
#pragma once

#include <filesystem>
#include <string>

namespace query::internal {

inline std::string FullPath(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec)
        return path;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, ec);
    return (ec ? absolute.lexically_normal() : canonical).string();
}

}  // namespace query::internal
