// The file services the installer copies with: current and changed
// directory, one directory level, name patterns with DOS wildcards (matched
// without regard to case), file times and free space. Failures are given as
// DOS error numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace install {

inline constexpr int kDosFileNotFound = 2;
inline constexpr int kDosPathNotFound = 3;
inline constexpr int kDosTooManyFiles = 4;
inline constexpr int kDosAccessDenied = 5;
inline constexpr int kDosNoMemory = 8;
inline constexpr int kDosWriteFault = 29;
// "File exists": a folder stands where a file is to go, or a file where a
// folder is to be made.
inline constexpr int kDosFileExists = 80;

// A DOS error number for an errno value.
int DosErrorFromErrno(int error);

std::string CurrentDirectory();
// 0 or a DOS error number.
int ChangeDirectory(const std::string& path);
// True when the path names a directory that can be changed into.
bool DirectoryExists(const std::string& path);
// Makes one directory level: 0 or a DOS error number.
int MakeDirectory(const std::string& path);
// Makes a directory with every missing level above it: 0, or the DOS error
// number of the first level that could not be made.
int MakeDirectories(const std::string& path);

// "*" and "?" as DOS has them, letters compared without regard to case.
// "*.*" matches every name, also one without a dot.
bool MatchDosPattern(const std::string& pattern, const std::string& name);

// Find first/next over one directory: the regular files (read-only ones
// included) whose names match the pattern, in name order.
class FileFinder {
  public:
    // The directory and pattern of a path: the pattern is the part after the
    // last "/". Returns 0, kDosPathNotFound when the directory is missing, or
    // kDosFileNotFound when nothing matches.
    int findFirst(const std::string& path);
    bool findNext();
    const std::string& name() const { return names_[index_]; }
    const std::string& directory() const { return directory_; }

  private:
    std::string directory_;
    std::vector<std::string> names_;
    size_t index_ = 0;
};

// Free bytes of the file system that holds the path, measured at its nearest
// existing ancestor; -1 when there is none (an empty path, or one that cannot
// be measured).
std::int64_t FreeBytes(const std::string& path);

// The directory part of a path (before the last "/", "/" itself for a name in
// the root, "" for a bare name) and its name part.
std::string DirectoryPart(const std::string& path);
std::string NamePart(const std::string& path);

}  // namespace install
