// Copying the product files disk by disk. The engine (WsCopy) reports every
// event to a callback; the installer's callback supplies the dialogs and the
// progress display.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "install/InfScript.h"

namespace install {

// Events of the copy engine and what the callback answers.
enum CopyEvent {
    kEventError = 1,   // number: error code, text: path. Answer 0 Exit, 1 Ignore, 2 Retry.
    kEventFile = 2,    // number: 0 before, 100 after; text: the script line. 0 stops.
    kEventDisk = 3,    // number: disk identifier, text in: directory looked in, out: the
                       // directory entered. Answer 1 Cancel, 2 OK.
    kEventFilter = 4,  // number: entry index, text: the script line. 0 skips the file.
    kEventStart = 5,
    kEventEnd = 6,  // number: the result.
};
inline constexpr int kAnswerExit = 0;
inline constexpr int kAnswerIgnore = 1;
inline constexpr int kAnswerRetry = 2;
inline constexpr int kDiskCancel = 1;
inline constexpr int kDiskOk = 2;

// Stop codes of the engine.
inline constexpr int kCopyStoppedBefore = 18;
inline constexpr int kCopyStoppedAfter = 1;
// An entry whose disk identifier names none of the disks 1 to 9 and A to Z.
inline constexpr int kDosInvalidDrive = 15;

using CopyCallback = std::function<int(int event, int number, std::string& text)>;

// Where disks and the target are, and what a copy did.
struct CopyContext {
    const InfScript* script = nullptr;  // nullptr: the script in use
    // The folder that relative disk folders resolve against: the folder of
    // the script.
    std::string sourceDir;
    std::string targetDir;
    // Folders given at a disk prompt, each for its own disk (upper-case
    // identifier) only.
    std::map<char, std::string> diskDirs;
    // Every file written, in order.
    std::vector<std::string> written;
    // What was passed over after an error answered Ignore: the destination
    // path of each file (a pattern stays a pattern).
    std::vector<std::string> notCopied;
};

// Appends a sub-path to a directory: a leading "./" and a drive letter with
// its colon are dropped; "" and "." add nothing.
std::string JoinSubPath(const std::string& directory, const std::string& subPath);
// The directory of a disk: the folder given at a disk prompt for it, else
// field 1 of its [disks] line: an absolute one as it stands; a relative one
// (less its leading "./") is the script's folder itself when that folder
// already ends with it (a script inside DISK1/ with 1=.\DISK1; letters
// compared without regard to case), else joined to the script's folder;
// an empty one is the script's folder. "" when the script has no line for
// the disk.
std::string DiskDirectory(const CopyContext& context, char diskId);
// "0:sub" under the target, "n:name" on disk n, anything else unchanged.
// Backslashes are taken as directory separators.
std::string ResolveDiskPath(const CopyContext& context, const std::string& item);

// Copies the files of a source ("n:pattern" or "#section") into
// the destination directory. 0 when everything listed was dealt with, else
// the error or stop code that ended it.
int WsCopy(CopyContext& context, const std::string& destination, const std::string& source,
           const CopyCallback& callback);

// Copies one file pattern (a path, possibly with wildcards) into a
// directory. Returns 0 or a DOS error code; failedPath names what failed.
// Each file is written beside its destination and renamed over it when it
// is whole, so that a failed copy leaves the old file as it was and a
// running program can be replaced. The paths written are added to
// `written` when given.
int CopyFilePattern(const std::string& sourcePath, const std::string& destinationDir,
                    std::string& failedPath, std::vector<std::string>* written = nullptr);

// The calls through which a copy writes its files. Tests put in one that
// fails on demand (a full disk, a rename refused); nullptr restores the
// system's calls.
class CopyFileOps {
  public:
    virtual ~CopyFileOps() = default;
    virtual ssize_t write(int fd, const void* data, size_t size);
    virtual int fsync(int fd);
    virtual int rename(const char* from, const char* to);
};
void SetCopyFileOps(CopyFileOps* ops);

// The text of the copy error dialog for an error code and path.
// destinationFree: free bytes where a write fault happened (-1 unknown).
std::string CopyErrorText(int code, const std::string& path, std::int64_t destinationFree);

// The copy buffer's size; tests make it small to copy in many chunks.
void SetCopyBufferSize(size_t bytes);

}  // namespace install
