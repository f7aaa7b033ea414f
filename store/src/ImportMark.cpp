/*
 * Writes the import file's name into a small file beside the catalogue and deletes that file when
 * the ImportMark object is destroyed. A mark found later is one whose destructor did not remove
 * it; TakeLeftImportMark returns its text and deletes it.
 */
#include "store/ImportMark.h"

#include <fcntl.h>
#include <unistd.h>

namespace store {

namespace {

// The longest import file name a mark holds (a path is at most this long).
constexpr std::size_t kMaxMark = 4096;

}  // namespace

std::string ImportMarkPath(const std::string& cataloguePath) {
    return cataloguePath + "-import";
}

ImportMark::ImportMark(const std::string& cataloguePath, const std::string& importPath) {
    const std::string path = ImportMarkPath(cataloguePath);
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const std::string text = importPath.substr(0, kMaxMark);
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    // path_ stays empty unless the whole name was written, so the destructor removes only a
    // finished mark.
    if (written)
        path_ = path;
    else
        ::unlink(path.c_str());
}

ImportMark::~ImportMark() {
    if (!path_.empty())
        ::unlink(path_.c_str());
}

std::optional<std::string> TakeLeftImportMark(const std::string& cataloguePath) {
    const std::string path = ImportMarkPath(cataloguePath);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string text(kMaxMark, '\0');
    const ssize_t n = ::read(fd, text.data(), text.size());
    ::close(fd);
    ::unlink(path.c_str());
    // A failed read gives an empty string, not nullopt, as the mark did exist.
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}

}  // namespace store
