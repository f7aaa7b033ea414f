// Folders and files for tests: a temporary folder of the test's own, whole
// files read and written in one call, and environment variables read as
// numbers and set for a scope.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace support {

// A new, empty folder under the system's temporary folder, named
// PREFIX-XXXXXX, removed with everything in it when the object goes (files
// and folders a test made read-only too). A folder that cannot be made fails
// the test and throws, so that nothing is written relative to an empty path.
class TempDir {
  public:
    explicit TempDir(std::string_view prefix = "tabrix-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // A name in the folder, as a string.
    std::string path(std::string_view name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

// The bytes of a file; "" when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// Makes `bytes` the whole file, and its folder when missing. A file that
// cannot be written fails the test.
void WriteFile(const std::filesystem::path& path, std::string_view bytes);

// The whole number an environment variable holds (how a long test is asked
// for more runs or another seed); `fallback` when it is unset or empty.
int EnvNumber(const char* name, int fallback);

// Gives an environment variable back the value it had (or unsets it again)
// when the object goes; the second form also sets it (unsets it, for
// nullopt) at once.
class ScopedEnv {
  public:
    explicit ScopedEnv(std::string name);
    ScopedEnv(std::string name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::optional<std::string> saved_;
};

}  // namespace support
