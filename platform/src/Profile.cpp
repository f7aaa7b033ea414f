#include "platform/Profile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/Cp1252.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// One line of a profile file, with the line ending it had ("\n", "\r\n" or
// nothing for a last line without one). Lines are kept byte for byte so that
// a write changes only the line it is about.
struct Line {
    std::string text;
    std::string eol;
};

// The result is a view into s and lives no longer than its characters. '\r' counts as blank
// because SplitLines removes just one: "a=1\r\r\n" would otherwise have the value "1\r".
std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Folds case byte by byte in code page 1252, so 0xC4 matches 0xE4. One byte folds to one byte,
// which is why different lengths can be ruled out first.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AnsiLowerChar(static_cast<unsigned char>(a[i])) !=
            AnsiLowerChar(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// "[name]" gives the name between the brackets, blanks trimmed; a header
// without its closing bracket runs to the end of the line.
std::optional<std::string_view> SectionOf(const Line& line) {
    std::string_view s = Trim(line.text);
    if (s.empty() || s.front() != '[')
        return std::nullopt;
    s.remove_prefix(1);
    const auto close = s.find(']');
    if (close != std::string_view::npos)
        s = s.substr(0, close);
    return Trim(s);
}

// "key=value": both trimmed. Comments (first non-blank ';'), headers and lines
// without '=' are not entries.
bool EntryOf(const Line& line, std::string_view* key, std::string_view* value) {
    const std::string_view s = Trim(line.text);
    if (s.empty() || s.front() == ';' || s.front() == '[')
        return false;
    // The first '=' divides the line, so "a=b=c" has the key "a" and the value "b=c".
    const auto eq = s.find('=');
    if (eq == std::string_view::npos)
        return false;
    *key = Trim(s.substr(0, eq));
    *value = Trim(s.substr(eq + 1));
    return true;
}

// Joining text and eol of the lines in order gives back the content exactly. "a\r\nb" becomes
// {"a", "\r\n"} and {"b", ""}; empty content gives no lines.
std::vector<Line> SplitLines(const std::string& content) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < content.size()) {
        const auto nl = content.find('\n', pos);
        Line line;
        if (nl == std::string::npos) {
            line.text = content.substr(pos);
            pos = content.size();
        } else {
            std::size_t end = nl;
            if (end > pos && content[end - 1] == '\r')
                --end;
            line.text = content.substr(pos, end - pos);
            line.eol = content.substr(end, nl + 1 - end);
            pos = nl + 1;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// Missing and Failed are kept apart because a write may create a file that is not there but has to
// give up on one it cannot read.
enum class ReadResult { Ok, Missing, Failed };

ReadResult ReadFile(const std::string& path, std::string* content) {
    content->clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal may interrupt the read before data arrives; that is no error, so it is tried
        // again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return ReadResult::Failed;
        }
        if (n == 0)
            break;
        content->append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ReadResult::Ok;
}

// The lines of the file's first section of that name: [first, end) are the
// lines after the header up to the next header. Returns false when there is
// no such section.
bool FindSection(const std::vector<Line>& lines, std::string_view section, std::size_t* header,
                 std::size_t* end) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = SectionOf(lines[i]);
        if (!name || !EqualNoCase(*name, section))
            continue;
        std::size_t j = i + 1;
        while (j < lines.size() && !SectionOf(lines[j])) ++j;
        *header = i;
        *end = j;
        return true;
    }
    return false;
}

// The first match wins, so a duplicate further down is neither read nor changed. The index is
// valid until lines are inserted or erased.
std::optional<std::size_t> FindKey(const std::vector<Line>& lines, std::size_t first,
                                   std::size_t end, std::string_view key) {
    for (std::size_t i = first; i < end; ++i) {
        std::string_view k, v;
        if (EntryOf(lines[i], &k, &v) && EqualNoCase(k, key))
            return i;
    }
    return std::nullopt;
}

// A null argument, an unreadable file, a missing section and a missing key all give nullopt, which
// callers answer with their default. A line "key=" is found and gives an empty string instead.
std::optional<std::string> LookUp(const char* section, const char* key, const char* fileName) {
    if (section == nullptr || key == nullptr || fileName == nullptr)
        return std::nullopt;
    std::string content;
    if (ReadFile(ProfilePath(fileName), &content) != ReadResult::Ok)
        return std::nullopt;
    const auto lines = SplitLines(content);
    std::size_t header, end;
    if (!FindSection(lines, section, &header, &end))
        return std::nullopt;
    const auto at = FindKey(lines, header + 1, end, key);
    if (!at)
        return std::nullopt;
    std::string_view k, v;
    // FindKey has already parsed this line, so the call succeeds. The view points into lines,
    // hence the copy on return.
    EntryOf(lines[*at], &k, &v);
    return std::string(v);
}

bool HasLineBreak(const char* s) {
    return s && std::strpbrk(s, "\r\n") != nullptr;
}

// Writes the whole content to a new file beside the target and renames it over
// the target, so that a reader sees either the old file or the new one.
bool WriteAtomically(const std::string& path, const std::string& content, bool existed) {
    std::string target = path;
    std::error_code ec;
    if (fs::is_symlink(path, ec)) {
        // Replace the file the link names, not the link.
        const fs::path resolved = fs::weakly_canonical(path, ec);
        if (ec)
            return false;
        target = resolved.string();
    }
    // A new file gets the permissions the umask allows; a rewritten one keeps
    // its own.
    std::string temp;
    int fd = -1;
    // O_EXCL refuses a name that exists, such as a leftover from an earlier process with the same
    // id, and the counter then supplies another one. Other errors end the write at once.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        static unsigned counter = 0;
        // The temporary file has to be in the target's directory because rename does not work
        // across file systems.
        temp = target + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    bool ok = true;
    struct stat st;
    // The mask drops the file type and keeps the permission, set-id and sticky bits. If they
    // cannot be carried over, the write is abandoned and the old file stays.
    if (existed && ::stat(target.c_str(), &st) == 0)
        ok = ::fchmod(fd, st.st_mode & 07777) == 0;
    std::size_t done = 0;
    while (ok && done < content.size()) {
        // A write may take fewer bytes than asked, so done moves on by what was taken and the loop
        // sends the rest.
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // The data is synced before the rename; otherwise a crash could leave the target's name on a
    // file whose content never reached the disk.
    ok = ok && ::fsync(fd) == 0;
    // close() stands first in the expression so that the descriptor is released even after a
    // failure; its own error counts too, since it can report a failed write.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename is a change to the directory, so that is synced as well. Errors are ignored here
    // because the new file is already in place.
    const std::string dir = fs::path(target).parent_path().string();
    const int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

// An empty HOME counts as unset. The user database is asked next, and the current directory is the
// last resort.
std::string HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return ".";
}

std::string JoinPath(const std::string& dir, const std::string& name) {
    if (!dir.empty() && dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

// Makes directories comparable as text: "/a/b/" normalizes to a path with an empty file name, and
// its parent path is "/a/b". Symbolic links are not resolved.
fs::path NormalDir(const fs::path& dir) {
    fs::path p = dir.lexically_normal();
    return p.has_filename() ? p : p.parent_path();
}

// Returns the count without the terminator: a value of 10 bytes in a buffer of 4 is cut to 3. A
// null buffer or a size below 1 is left alone.
int CopyOut(const std::string& value, char* buffer, int size) {
    if (buffer == nullptr || size <= 0)
        return 0;
    const std::size_t n = std::min(value.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

}  // namespace

// TABRIX_WINDIR wins and is used as given; after it come "tabrix" under XDG_CONFIG_HOME and then
// under .config in the home directory.
std::string WindowsDirectory() {
    if (const char* dir = std::getenv("TABRIX_WINDIR"); dir && *dir)
        return dir;
    // XDG: a relative XDG_CONFIG_HOME is invalid and is ignored.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') {
        return JoinPath(config, "tabrix");
    }
    return JoinPath(HomeDirectory(), ".config/tabrix");
}

std::string WinIniPath() {
    return JoinPath(WindowsDirectory(), "win.ini");
}

// A name with a slash is used as it stands, so "app.ini" lies in the Windows directory but
// "./app.ini" in the current one.
std::string ProfilePath(const std::string& fileName) {
    if (fileName.find('/') != std::string::npos)
        return fileName;
    return JoinPath(WindowsDirectory(), fileName);
}

std::string GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                    const char* fileName) {
    if (auto value = LookUp(section, key, fileName))
        return *value;
    return defaultValue ? defaultValue : "";
}

int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                            char* buffer, int size, const char* fileName) {
    return CopyOut(GetPrivateProfileString(section, key, defaultValue, fileName), buffer, size);
}

std::vector<std::pair<std::string, std::string>> GetPrivateProfileSection(const char* section,
                                                                          const char* fileName) {
    std::vector<std::pair<std::string, std::string>> entries;
    std::string content;
    if (section == nullptr || fileName == nullptr ||
        ReadFile(ProfilePath(fileName), &content) != ReadResult::Ok)
        return entries;
    const auto lines = SplitLines(content);
    std::size_t header, end;
    if (!FindSection(lines, section, &header, &end))
        return entries;
    for (std::size_t i = header + 1; i < end; ++i) {
        std::string_view k, v;
        if (!EntryOf(lines[i], &k, &v))
            continue;
        // The first of two keys that differ only in case wins, as in a lookup.
        const bool seen = std::any_of(entries.begin(), entries.end(),
                                      [&](const auto& e) { return EqualNoCase(e.first, k); });
        if (!seen)
            entries.emplace_back(std::string(k), std::string(v));
    }
    return entries;
}

// Takes an optional sign and the digits after it and ignores the rest: "12px" gives 12 and "-7"
// gives -7. A value that does not start so, like "x5" or an empty one, gives the default.
int GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                         const char* fileName) {
    const auto value = LookUp(section, key, fileName);
    if (!value)
        return defaultValue;
    const char* p = value->c_str();
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    if (*p < '0' || *p > '9')
        return defaultValue;
    long long n = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Capping at each step keeps n from overflowing however many digits follow. The cap is one
        // above INT_MAX so that INT_MIN can still be reached by negation; a positive value is
        // clamped to INT_MAX at the end.
        n = std::min<long long>(n * 10 + (*p - '0'), static_cast<long long>(INT_MAX) + 1);
    }
    if (negative)
        n = -n;
    return static_cast<int>(std::clamp<long long>(n, INT_MIN, INT_MAX));
}

// A null key removes the whole section, a null value removes one entry, and otherwise the entry is
// changed or added. Removing something that is not there succeeds without rewriting the file.
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* fileName) {
    if (section == nullptr || fileName == nullptr)
        return false;
    // A line break would end the entry early and could start a new section.
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value))
        return false;
    const std::string path = ProfilePath(fileName);
    std::string content;
    const ReadResult read = ReadFile(path, &content);
    if (read == ReadResult::Failed)
        return false;  // never replace a file that could not be read
    const bool existed = read == ReadResult::Ok;
    // Renaming over a file needs write permission for its directory, not for the file, so without
    // this test a read-only file would be replaced.
    if (existed && ::access(path.c_str(), W_OK) != 0)
        return false;

    auto lines = SplitLines(content);
    // Added lines take the ending of the file's first line; a new file gets "\n".
    const std::string eol = !lines.empty() && lines.front().eol == "\r\n" ? "\r\n" : "\n";
    std::size_t header = 0, end = 0;
    const bool found = FindSection(lines, section, &header, &end);

    if (key == nullptr) {
        if (!found)
            return true;
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(header),
                    lines.begin() + static_cast<std::ptrdiff_t>(end));
    } else if (value == nullptr) {
        if (!found)
            return true;
        const auto at = FindKey(lines, header + 1, end, key);
        if (!at)
            return true;
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*at));
    } else {
        const std::string entry = std::string(key) + "=" + value;
        if (found) {
            if (const auto at = FindKey(lines, header + 1, end, key)) {
                // The line keeps its own ending, its place and the rest of the file; only its text
                // is replaced, with the key spelled as the caller gave it.
                lines[*at].text = entry;
            } else {
                // After the section's last line that is not blank, so that a
                // blank line before the next section stays where it is.
                std::size_t last = end;
                while (last > header + 1 && Trim(lines[last - 1].text).empty()) --last;
                // The line before the insertion, at the least the header, may be the last of the
                // file and lack an ending; "[a]" and "k=v" would then run together as "[a]k=v".
                if (lines[last - 1].eol.empty())
                    lines[last - 1].eol = eol;
                lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last), Line{entry, eol});
            }
        } else {
            if (!lines.empty()) {
                if (lines.back().eol.empty())
                    lines.back().eol = eol;
                // Sets the new section off with a blank line, unless the file already ends in one.
                if (!Trim(lines.back().text).empty())
                    lines.push_back(Line{"", eol});
            }
            lines.push_back(Line{"[" + std::string(section) + "]", eol});
            lines.push_back(Line{entry, eol});
        }
    }

    std::string out;
    out.reserve(content.size() + 64);
    for (const Line& line : lines) out += line.text + line.eol;

    if (!existed) {
        const fs::path dir = fs::path(path).parent_path();
        std::error_code ec;
        if (!dir.empty() && !fs::exists(dir, ec)) {
            // Only the Windows directory is made on demand; a directory the
            // caller named must exist.
            if (NormalDir(WindowsDirectory()) != NormalDir(dir)) {
                return false;
            }
            fs::create_directories(dir, ec);
            if (ec)
                return false;
        }
    }
    return WriteAtomically(path, out, existed);
}

int GetProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                     int size) {
    // WinIniPath() contains a slash, so ProfilePath passes it through and the directory is not
    // added twice.
    return GetPrivateProfileString(section, key, defaultValue, buffer, size, WinIniPath().c_str());
}

std::string GetProfileString(const char* section, const char* key, const char* defaultValue) {
    return GetPrivateProfileString(section, key, defaultValue, WinIniPath().c_str());
}

int GetProfileInt(const char* section, const char* key, int defaultValue) {
    return GetPrivateProfileInt(section, key, defaultValue, WinIniPath().c_str());
}

bool WriteProfileString(const char* section, const char* key, const char* value) {
    return WritePrivateProfileString(section, key, value, WinIniPath().c_str());
}

}  // namespace platform
