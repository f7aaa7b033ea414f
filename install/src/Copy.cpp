/*
 * Copies the files that script entries name from their disk folders into one destination
 * directory. WsCopy turns a section or a single entry into a list, works through it disk by disk
 * and puts every decision to a callback. Each entry is resolved to a path, CopyFilePattern copies
 * what matches it, and CopyOne replaces each target file in one step. The CopyContext carries the
 * outcome between calls: the files written, those not copied, and the folders the user gave for
 * disks. Errors travel as DOS codes, with 0 for success.
 */
#include "install/Copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <vector>

#include "install/DosServices.h"
#include "install/Text.h"
#include "platform/Cp1252.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"

namespace install {
namespace {

size_t g_bufferSize = 61440;

// Changes ASCII letters only, so comparisons do not depend on the locale and UTF-8 bytes stay as
// they are.
char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

std::string Slashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string DropDotSlashes(std::string text) {
    while (text.size() >= 2 && text[0] == '.' && (text[1] == '/' || text[1] == '\\'))
        text.erase(0, 2);
    return text;
}

// The file-name part of a script entry: after its last "\\", "/" or ":".
std::string EntryName(const std::string& item) {
    size_t cut = item.find_last_of("\\/:");
    return cut == std::string::npos ? item : item.substr(cut + 1);
}

bool HasDiskId(const std::string& item) {
    return item.size() >= 2 && item[1] == ':';
}

// The identifier of disk n: 1 to 9, then A onwards.
char DiskIdOf(int n) {
    // 9 gives '9', 10 gives 'A' and 35, the last disk, gives 'Z'.
    return n <= 9 ? static_cast<char>('0' + n) : static_cast<char>('A' + (n - 10));
}
constexpr int kLastDisk = 9 + 26;

// Whether the last folders of `path` are `tail` ("a/DISK1" ends with
// "disk1", not "mydisk1"), letters compared without regard to case.
bool EndsWithFolders(const std::string& path, const std::string& tail) {
    if (tail.empty() || tail.size() > path.size())
        return false;
    const size_t start = path.size() - tail.size();
    // The tail must begin at a folder boundary. For "a/DISK1" and "disk1" it starts at 7 - 5 = 2,
    // and the character before it is "/".
    if (start > 0 && path[start - 1] != '/')
        return false;
    for (size_t i = 0; i < tail.size(); ++i) {
        if (Upper(path[start + i]) != Upper(tail[i]))
            return false;
    }
    return true;
}

// Halves the size until the memory is granted: 61440, 30720, 15360 and so on. An empty result
// means that not even one byte could be had.
std::vector<char> TakeBuffer() {
    for (size_t size = g_bufferSize; size > 0; size /= 2) {
        try {
            return std::vector<char>(size);
        } catch (const std::bad_alloc&) {
        }
    }
    return {};
}

CopyFileOps g_systemOps;
// Writing, syncing and renaming go through this pointer, so that SetCopyFileOps can put other
// operations in their place.
CopyFileOps* g_ops = &g_systemOps;

// write() may take only part of the data, so the rest is offered again. A write of 0 bytes sets no
// errno, so a full disk is assumed in place of a stale value.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t written = g_ops->write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// The umask can be read only by setting it, so it is 0 for a moment and then put back.
mode_t CurrentUmask() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Copies one file to `to` through a temporary file beside it, renamed over
// `to` once it is whole; 0 or a DOS error with failedPath set.
int CopyOne(const std::string& from, const std::string& to, std::vector<char>& buffer,
            std::string& failedPath) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        failedPath = from;
        return DosErrorFromErrno(errno);
    }
    struct stat st;
    if (::fstat(in, &st) != 0) {
        failedPath = from;
        int code = DosErrorFromErrno(errno);
        ::close(in);
        return code;
    }
    // A directory in the way cannot be replaced by a file.
    struct stat old;
    // lstat() does not follow links, so a symbolic link to a directory passes here, and the rename
    // replaces the link itself.
    if (::lstat(to.c_str(), &old) == 0 && S_ISDIR(old.st_mode)) {
        failedPath = to;
        ::close(in);
        return kDosFileExists;
    }
    // The temporary file has to be in the target's own directory, because rename() cannot cross
    // file systems. For "/t/A.EXE" the pattern is "/t/.A.EXE.XXXXXX", and mkostemp() fills in the
    // end, hence the writable copy.
    std::string temporaryName = JoinSubPath(DirectoryPart(to), "." + NamePart(to) + ".XXXXXX");
    std::vector<char> temporary(temporaryName.begin(), temporaryName.end());
    temporary.push_back('\0');
    int out = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (out < 0) {
        failedPath = to;
        int code = DosErrorFromErrno(errno);
        ::close(in);
        return code;
    }
    int code = 0;
    // Only notes the fault; control still runs down to the closes and the unlink, so no descriptor
    // or temporary file is left.
    auto fail = [&](const std::string& path, int dosCode) {
        failedPath = path;
        code = dosCode;
    };
    for (;;) {
        ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            fail(from, DosErrorFromErrno(errno));
            break;
        }
        if (got == 0)
            break;
        if (!WriteAll(out, buffer.data(), static_cast<size_t>(got))) {
            fail(to, kDosWriteFault);
            break;
        }
    }
    // The owner can always replace the file on a later run; other permission
    // bits (an executable's x bits) come from the disk, less the umask.
    const mode_t mode = ((st.st_mode & 0777) & ~CurrentUmask()) | S_IRUSR | S_IWUSR;
    // mkostemp() creates the file for its owner only, so the mode must be set: 0444 under umask
    // 022 becomes 0644. The times follow the last write, which would otherwise change them again.
    if (code == 0) {
        struct timespec times[2] = {st.st_atim, st.st_mtim};
        if (::fchmod(out, mode) != 0 || ::futimens(out, times) != 0)
            fail(to, DosErrorFromErrno(errno));
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (code == 0 && g_ops->fsync(out) != 0)
        fail(to, kDosWriteFault);
    // Some file systems report a failed write only at close. An earlier fault keeps its code.
    if (::close(out) != 0 && code == 0)
        fail(to, kDosWriteFault);
    ::close(in);
    // Up to this point an existing target is untouched, so a failed copy leaves the old file in
    // place.
    if (code == 0 && g_ops->rename(temporary.data(), to.c_str()) != 0)
        fail(to, DosErrorFromErrno(errno));
    if (code != 0)
        ::unlink(temporary.data());
    return code;
}

}  // namespace

ssize_t CopyFileOps::write(int fd, const void* data, size_t size) {
    return ::write(fd, data, size);
}

int CopyFileOps::fsync(int fd) {
    return ::fsync(fd);
}

int CopyFileOps::rename(const char* from, const char* to) {
    return ::rename(from, to);
}

// Null brings the system's operations back. The object is not owned and must live as long as
// copies use it.
void SetCopyFileOps(CopyFileOps* ops) {
    g_ops = ops ? ops : &g_systemOps;
}

// Zero becomes 1, as TakeBuffer would not try at all with a size of 0.
void SetCopyBufferSize(size_t bytes) {
    g_bufferSize = bytes > 0 ? bytes : 1;
}

// Puts a script path below a directory: "A:FONTS\X.FON" under "/t" gives "/t/FONTS/X.FON". Only a
// letter before the colon is dropped here, so callers cut off disk digits themselves. An empty
// path or "." means the directory itself.
std::string JoinSubPath(const std::string& directory, const std::string& subPath) {
    std::string sub = Slashes(subPath);
    if (sub.size() >= 2 && sub[1] == ':' &&
        ((sub[0] >= 'A' && sub[0] <= 'Z') || (sub[0] >= 'a' && sub[0] <= 'z')))
        sub.erase(0, 2);
    sub = DropDotSlashes(sub);
    if (sub.empty() || sub == ".")
        return directory;
    std::string out = directory;
    if (out.empty() || out.back() != '/')
        out += '/';
    return out + sub;
}

std::string DiskDirectory(const CopyContext& context, char diskId) {
    // A folder the user gave outranks the script. The keys are upper case, as WsCopy stores them.
    if (auto given = context.diskDirs.find(Upper(diskId)); given != context.diskDirs.end())
        return given->second;
    const std::string disksName = InstallText(resources::kInstDisksSection);
    for (InfLine line = InfFindSection(disksName.c_str(), context.script); line;
         line = InfNextLine(line)) {
        std::string key;
        if (!InfGetField(line, 0, key) || key.size() != 1 || Upper(key[0]) != Upper(diskId))
            continue;
        std::string dir;
        InfGetField(line, 1, dir);
        dir = Slashes(dir);
        if (!dir.empty() && dir[0] == '/')
            return dir;
        // With the script in "/set", ".\DISK1\" becomes "DISK1" and then "/set/DISK1"; with the
        // script in "/set/disk1" the result is that folder, not "/set/disk1/DISK1".
        dir = DropDotSlashes(dir);
        while (!dir.empty() && dir.back() == '/') dir.pop_back();
        // A script inside the disk's own folder: the folder is that disk.
        if (EndsWithFolders(context.sourceDir, dir))
            return context.sourceDir;
        return JoinSubPath(context.sourceDir, dir);
    }
    // Empty means that the script does not list this disk; ResolveDiskPath then uses the entry as
    // a plain path.
    return std::string();
}

// "0:" stands for the target directory, other identifiers for a disk's folder. If disk 1 is
// "/set/disk1", then "1:SYS\A.DLL" becomes "/set/disk1/SYS/A.DLL".
std::string ResolveDiskPath(const CopyContext& context, const std::string& item) {
    if (HasDiskId(item)) {
        if (item[0] == '0')
            return JoinSubPath(context.targetDir, item.substr(2));
        std::string dir = DiskDirectory(context, item[0]);
        if (!dir.empty())
            return JoinSubPath(dir, item.substr(2));
    }
    return Slashes(item);
}

// Copies every file that matches the path and stops at the first failure. Files copied before it
// stay and are already in `written`, which may be null.
int CopyFilePattern(const std::string& sourcePath, const std::string& destinationDir,
                    std::string& failedPath, std::vector<std::string>* written) {
    std::vector<char> buffer = TakeBuffer();
    if (buffer.empty()) {
        failedPath = sourcePath;
        return kDosNoMemory;
    }
    // A system file may stand on the disk with "$" as its last character
    // (HIMEM.SY$) and is written under its listed name.
    std::string listedName = NamePart(sourcePath);
    // The first dot counts, so the rule applies to "HIMEM.SYS" but not to "A.B.SYS", where five
    // characters follow it.
    size_t dot = listedName.find('.');
    FileFinder finder;
    bool systemRule = false;
    if (dot != std::string::npos && listedName.size() - dot - 1 == 3) {
        std::string ext = listedName.substr(dot + 1);
        std::transform(ext.begin(), ext.end(), ext.begin(), Upper);
        if (ext == "SYS") {
            // The "$" name is tried first and wins when both are on the disk; if it is not found,
            // the listed name is searched as usual.
            std::string packed = sourcePath;
            packed.back() = '$';
            systemRule = finder.findFirst(packed) == 0;
        }
    }
    if (!systemRule) {
        int code = finder.findFirst(sourcePath);
        if (code != 0) {
            failedPath = sourcePath;
            return code;
        }
    }
    do {
        // Without a directory the name stands alone, as a "/" in front would point to the root.
        std::string from =
            finder.directory().empty() ? finder.name() : finder.directory() + "/" + finder.name();
        std::string to = JoinSubPath(destinationDir, systemRule ? listedName : finder.name());
        int code = CopyOne(from, to, buffer, failedPath);
        if (code != 0)
            return code;
        if (written)
            written->push_back(to);
    } while (finder.findNext());
    return 0;
}

std::string CopyErrorText(int code, const std::string& path, std::int64_t destinationFree) {
    // Codes with a text of their own have it under kInstDosErrorBase + code.
    const char* own =
        code > 0 ? resources::FindString(resources::kInstDosErrorBase + code) : nullptr;
    // Three steps: the code's own text, else a general one with the number for codes up to 32,
    // else the network text.
    std::string text;
    if (own)
        text = platform::Cp1252ToUtf8(own);
    else if (code <= 32)
        text = FormatInstallText(resources::kInstDosError, {code});
    else
        text = InstallText(resources::kInstNetworkError);
    text += '\n';
    // A write fault often means a full disk, so with less than 50000 free the text says so.
    if (code == kDosWriteFault && destinationFree < 50000)
        text += InstallText(resources::kInstLowDiskSpace);
    return text + path;
}

// Returns 0 also when files were passed over, so the caller must look at notCopied to know whether
// the copy is complete. Other results are the DOS code the user stopped at, or kCopyStoppedBefore
// or kCopyStoppedAfter when the callback ended it. An empty argument or a missing section returns
// 0 without any event.
int WsCopy(CopyContext& context, const std::string& destination, const std::string& source,
           const CopyCallback& callback) {
    if (destination.empty() || source.empty())
        return 0;
    std::string scratch;
    std::string destDir = ResolveDiskPath(context, destination);
    // The entries: the lines of a section, or the one file entry.
    std::vector<std::string> lines;
    if (source[0] == '#') {
        InfLine line = InfFindSection(source.c_str() + 1, context.script);
        if (!line)
            return 0;
        for (; line; line = InfNextLine(line)) lines.emplace_back(line);
    } else {
        lines.push_back(source);
    }
    // entries[i] belongs to lines[i], so lines without a file name stay in as empty strings; only
    // the others are counted in `remaining`.
    std::vector<std::string> entries;
    int remaining = 0;
    for (const std::string& line : lines) {
        std::string item;
        InfGetField(line.c_str(), 1, item);
        entries.push_back(item);
        if (!item.empty())
            ++remaining;
    }
    // The destination with every missing level. Retry tries again, Ignore
    // passes over the files of this copy, Exit ends it.
    for (;;) {
        int code = MakeDirectories(destDir);
        if (code == 0)
            break;
        scratch = destDir;
        int answer = callback(kEventError, code, scratch);
        if (answer == kAnswerRetry)
            continue;
        // No kEventStart has been sent yet, so both ways out of this loop return without
        // kEventEnd.
        if (answer == kAnswerExit)
            return code;
        for (const std::string& item : entries) {
            if (!item.empty())
                context.notCopied.push_back(JoinSubPath(destDir, EntryName(item)));
        }
        return 0;
    }
    scratch.clear();
    callback(kEventStart, 0, scratch);
    int result = 0;
    std::vector<bool> handled(entries.size(), false);
    auto finish = [&](int code) {
        std::string none;
        callback(kEventEnd, code, none);
        return code;
    };
    // Copies entry i; returns 0 to go on or the code that ends the copy.
    auto copyEntry = [&](size_t i, char diskId) -> int {
        const std::string& item = entries[i];
        std::string line = lines[i];
        // A filtered entry is left out on purpose and so appears neither in `written` nor in
        // notCopied.
        if (callback(kEventFilter, static_cast<int>(i), line) == 0)
            return 0;
        // The callback gets its text by reference and may change it, so each event starts from a
        // fresh copy.
        line = lines[i];
        if (callback(kEventFile, 0, line) == 0)
            return kCopyStoppedBefore;
        // A relative name without a disk identifier is on disk 1.
        const std::string entry =
            HasDiskId(item) || item[0] == '/' || item[0] == '\\' ? item : "1:" + item;
        std::string sourcePath = ResolveDiskPath(context, entry);
        const std::string fileName = NamePart(sourcePath);
        const bool onDisk = HasDiskId(entry) && entry[0] != '0';
        for (;;) {
            std::string failedPath;
            int code = CopyFilePattern(sourcePath, destDir, failedPath, &context.written);
            if (code == 0)
                break;
            // A missing file first counts as a missing disk. The error question follows only if
            // the callback does not return kDiskOk.
            if (code == kDosFileNotFound || code == kDosPathNotFound) {
                // The prompt shows the disk's folder; the folder given
                // stands for that disk from now on.
                std::string dir =
                    onDisk ? DiskDirectory(context, entry[0]) : DirectoryPart(sourcePath);
                if (callback(kEventDisk, diskId, dir) == kDiskOk) {
                    dir = Slashes(dir);
                    if (onDisk) {
                        // DiskDirectory looks here first, so the remaining entries of this disk
                        // use the new folder without another question.
                        context.diskDirs[Upper(entry[0])] = dir;
                        sourcePath = ResolveDiskPath(context, entry);
                    } else {
                        sourcePath = JoinSubPath(dir, fileName);
                    }
                    continue;
                }
            }
            std::string shown =
                code == kDosWriteFault ? JoinSubPath(destDir, fileName) : failedPath;
            int answer = callback(kEventError, code, shown);
            if (answer == kAnswerRetry) {
                // Resolved afresh, so a folder given for an entry without a disk applies no longer
                // after Retry.
                sourcePath = ResolveDiskPath(context, entry);
                continue;
            }
            if (answer == kAnswerExit)
                return code;
            // Ignore, and any other answer: the file counts as done but is
            // not there.
            context.notCopied.push_back(JoinSubPath(destDir, fileName));
            break;
        }
        line = lines[i];
        // Sent for an ignored file too, so progress reaches 100 either way.
        if (callback(kEventFile, 100, line) == 0)
            return kCopyStoppedAfter;
        return 0;
    };
    // Goes by disk, not by line, so that disks need not be changed back and forth: "2:A", "1:B",
    // "C" are copied as B, C, A. Within a disk the script's order holds.
    for (int n = 1; n <= kLastDisk && remaining > 0 && result == 0; ++n) {
        char id = DiskIdOf(n);
        for (size_t i = 0; i < entries.size() && result == 0; ++i) {
            const std::string& item = entries[i];
            bool onDisk = HasDiskId(item) ? Upper(item[0]) == id : (!item.empty() && n == 1);
            if (!onDisk || handled[i])
                continue;
            handled[i] = true;
            --remaining;
            result = copyEntry(i, id);
        }
    }
    // Entries whose identifier names no disk of the sequence.
    for (size_t i = 0; i < entries.size() && result == 0 && remaining > 0; ++i) {
        // "0:A.TXT" or "?:A.TXT" ends up here. Only Exit stops the copy; any other answer, Retry
        // included, passes over the entry.
        if (handled[i] || entries[i].empty())
            continue;
        handled[i] = true;
        --remaining;
        std::string shown = entries[i];
        if (callback(kEventError, kDosInvalidDrive, shown) == kAnswerExit)
            result = kDosInvalidDrive;
        else
            context.notCopied.push_back(JoinSubPath(destDir, EntryName(entries[i])));
    }
    // Success and failure both leave through here, so each kEventStart is matched by one kEventEnd
    // carrying the result.
    return finish(result);
}

}  // namespace install
