/*
 * Gives tests temporary folders, whole-file reads and writes, and environment variables that are
 * restored on leaving a scope. TempDir and ScopedEnv do their undoing in destructors, so it also
 * happens when a test returns early. Reading reports no failure, while a failed write or a folder
 * that cannot be made fails the test.
 */
#include "support/Files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace support {
namespace {

namespace fs = std::filesystem;

// Gives the owner every right on the folders below `dir` (and on `dir`), so
// that remove_all can empty them.
void OpenUp(const fs::path& dir) {
    std::error_code ec;
    // Rights come before the listing, since a folder its owner may not read cannot be listed.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        // is_directory follows links, so without the second check folders outside the tree could
        // have their rights changed.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            OpenUp(it->path());
    }
}

}  // namespace

TempDir::TempDir(std::string_view prefix) {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    std::string pattern = ((ec ? fs::path("/tmp") : base) / prefix).string() + "-XXXXXX";
    // mkdtemp replaces the X's in place, so afterwards the pattern holds the folder's real name.
    if (::mkdtemp(pattern.data()) == nullptr) {
        const std::string why = pattern + ": " + std::strerror(errno);
        ADD_FAILURE() << "Cannot make the test's temporary folder " << why;
        // A constructor that throws gets no destructor call, so no removal is tried for this
        // object.
        throw std::runtime_error("no temporary folder: " + why);
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    OpenUp(path_);
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::error_code ec;
    if (path.has_parent_path())
        fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so an error that shows only then is still seen by the check
    // below.
    out.close();
    EXPECT_TRUE(out) << "Cannot write " << path;
}

int EnvNumber(const char* name, int fallback) {
    const char* v = std::getenv(name);
    // Text that is set but does not start with a number gives 0, not the fallback.
    return v != nullptr && *v != '\0' ? std::atoi(v) : fallback;
}

ScopedEnv::ScopedEnv(std::string name) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str()))
        saved_ = old;
}

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value)
    : ScopedEnv(std::move(name)) {
    // The delegated constructor has already saved the old value, which must happen before this
    // change.
    if (value)
        ::setenv(name_.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv() {
    if (saved_)
        ::setenv(name_.c_str(), saved_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

}  // namespace support
