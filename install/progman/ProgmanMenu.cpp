/*
 * Carries out Program Manager command strings by writing freedesktop menu files under the user's
 * data and configuration folders. A block of bracketed commands is first parsed whole, then
 * applied one by one. Creating a group makes it the current one, and items go into the current
 * group only, so a create command has to come before its items. A group's folder of desktop
 * entries is the record that it exists, while a shared category name links those entries to the
 * group's menu file. Adding or deleting items that concern MIME types also runs the desktop's
 * database tools, whose failure does not change the answer.
 */
#include "progman/ProgmanMenu.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <system_error>

// Handed to the spawned tools, so that they see the same PATH and XDG settings as this process.
extern char** environ;

namespace progman {
namespace fs = std::filesystem;

namespace {

// Starts the names of the menu, directory and MIME files, which lie in folders shared with other
// programs. Deleting a group rebuilds these names rather than searching for them, so a changed
// prefix would leave the files of existing groups behind.
const char* kPrefix = "tabrix-progman-";

// ASCII letters only and independent of the locale, so the bytes of UTF-8 characters pass
// unchanged.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

// May leave i at the end of the text; callers compare it with the size before they read a
// character.
void SkipBlanks(const std::string& text, size_t& i) {
    while (i < text.size() &&
           (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;
}

// Writes a file through a temporary file beside it.
bool WriteFile(const fs::path& path, const std::string& content) {
    // An error here is not looked at by itself: without the folder the stream cannot open, and the
    // flush below reports it.
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    fs::path temporary = path;
    temporary += ".tmp";
    {
        // The inner block closes the stream before the rename, so that the file is complete when
        // it takes the final name.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out.flush())
            return false;
    }
    fs::rename(temporary, path, ec);
    return !ec;
}

// Escapes text for element content only; quotes stay as they are, so the result does not suit an
// attribute value.
std::string XmlText(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The category that ties a group's items to its menu, one for each group
// name: letters and digits stand as they are, every other byte as "_" and
// two hex digits.
std::string Category(const std::string& group) {
    // "Main Tools" gives "X-Tabrix-Progman-Main_20Tools". An underscore is itself written as
    // "_5F", so two different names cannot end in the same category, and a ";" in a name cannot
    // split the Categories list.
    static const char kHex[] = "0123456789ABCDEF";
    std::string out = "X-Tabrix-Progman-";
    for (unsigned char c : group) {
        if (std::isalnum(c) && c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += '_';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Programs that show documents of their own, found beside the document.
struct DocumentViewer {
    const char* extension;  // lower case, without the dot
    // Looked for in the document's own folder, and used only when it may be executed.
    const char* program;
    const char* option;
};
constexpr DocumentViewer kViewers[] = {
    {"hlp", "tabrix", "--help-file"},  // the help file, in the program's help viewer
};

// The Exec value of an item: a program runs itself; a document (a file that
// is not executable) opens with the program that shows it, else with the
// desktop's opener.
std::string ExecLine(const std::string& path) {
    std::error_code ec;
    const fs::path file(path);
    // A path that is missing or is not a regular file is also treated as a program and stands
    // alone in the Exec value.
    if (!fs::is_regular_file(file, ec) || ::access(path.c_str(), X_OK) == 0)
        return DesktopExecArgument(path);
    std::string extension = file.extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    // Lets "TABRIX.HLP" match the lower-case table. With an executable "tabrix" beside it in
    // /opt/t, the result is "/opt/t/tabrix" --help-file "/opt/t/TABRIX.HLP", both paths quoted.
    for (char& c : extension) c = Lower(c);
    for (const DocumentViewer& viewer : kViewers) {
        const fs::path program = file.parent_path() / viewer.program;
        if (extension == viewer.extension && ::access(program.c_str(), X_OK) == 0)
            return DesktopExecArgument(program.string()) + " " + viewer.option + " " +
                   DesktopExecArgument(path);
    }
    return "xdg-open " + DesktopExecArgument(path);
}

// The keys of a desktop entry's [Desktop Entry] group, as written.
std::map<std::string, std::string> DesktopEntryKeys(const fs::path& file) {
    // A file that cannot be opened gives an empty map. Values keep their escapes, so they can be
    // copied into another entry without going through DesktopValue again.
    std::map<std::string, std::string> keys;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    bool inGroup = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[') {
            // Any other header ends the group, which keeps the Exec and Name of action groups out
            // of the result.
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        const size_t equals = line.find('=');
        if (!inGroup || line.empty() || line[0] == '#' || equals == std::string::npos)
            continue;
        std::string key = line.substr(0, equals);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        size_t start = equals + 1;
        while (start < line.size() && line[start] == ' ') ++start;
        keys.emplace(key, line.substr(start));  // the first one counts
    }
    return keys;
}

// The field code for files or URLs in an Exec value ("%F"), or "".
std::string FieldCode(const std::string& exec) {
    // Moves on by two characters, so that "%%" is passed over as a literal percent sign: in "app
    // %%f %U" the "f" does not count and the result is "%U".
    for (size_t at = exec.find('%'); at != std::string::npos && at + 1 < exec.size();
         at = exec.find('%', at + 2)) {
        const char code = exec[at + 1];
        if (code == 'f' || code == 'F' || code == 'u' || code == 'U')
            return std::string("%") + code;
    }
    return std::string();
}

// Runs a program found on PATH with its output thrown away; false when it is
// not there or fails.
bool RunQuietly(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    // The argument pointers refer into these copies, because argv needs writable strings. The
    // vector must not change between here and the spawn.
    std::vector<std::string> copies = arguments;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // Gives an error number directly instead of setting errno; a program missing from PATH
    // normally shows up here.
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return false;
    int status = 0;
    // A signal can interrupt the wait before the child has ended, so it is taken up again.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// Reads blocks of the form [name(argument,"argument")], with blanks allowed between the parts. On
// false, `out` may already hold the commands before the error, so callers must not use it then.
// Text that is empty or blank is refused too.
bool ParseCommands(const std::string& text, std::vector<Command>& out) {
    out.clear();
    size_t i = 0;
    SkipBlanks(text, i);
    if (i == text.size())
        return false;
    while (i < text.size()) {
        if (text[i] != '[')
            return false;
        ++i;
        Command command;
        SkipBlanks(text, i);
        // Names are lowered here, which is why apply() compares with lower-case names only.
        while (i < text.size() && text[i] != '(' && text[i] != ']' && text[i] != ' ')
            command.name += Lower(text[i++]);
        if (command.name.empty())
            return false;
        SkipBlanks(text, i);
        if (i < text.size() && text[i] == '(') {
            ++i;
            // Each round reads one argument and then needs "," or ")". Thus "()" gives one empty
            // argument rather than none, and "(a,)" gives two.
            for (;;) {
                SkipBlanks(text, i);
                std::string argument;
                if (i < text.size() && text[i] == '"') {
                    ++i;
                    for (;;) {
                        if (i >= text.size())
                            return false;
                        if (text[i] == '"') {
                            // A doubled quote stands for one quote inside the argument: "a""b" is
                            // read as a"b. This undoes the doubling that the command strings use.
                            if (i + 1 < text.size() && text[i + 1] == '"') {
                                argument += '"';
                                i += 2;
                                continue;
                            }
                            ++i;
                            break;
                        }
                        argument += text[i++];
                    }
                    SkipBlanks(text, i);
                } else {
                    // Only a comma or a closing parenthesis ends an unquoted argument, so inner
                    // blanks and brackets belong to it; blanks at its end are cut off below.
                    while (i < text.size() && text[i] != ',' && text[i] != ')')
                        argument += text[i++];
                    while (!argument.empty() && (argument.back() == ' ' || argument.back() == '\t'))
                        argument.pop_back();
                }
                command.arguments.push_back(argument);
                if (i >= text.size())
                    return false;
                if (text[i] == ',') {
                    ++i;
                    continue;
                }
                if (text[i] != ')')
                    return false;
                ++i;
                break;
            }
            SkipBlanks(text, i);
        }
        if (i >= text.size() || text[i] != ']')
            return false;
        ++i;
        SkipBlanks(text, i);
        out.push_back(std::move(command));
    }
    return true;
}

// Makes one path component of a name: "A/B" becomes "A_B". An empty result means that the name
// cannot be used, and callers must test for it before building a path. Applying it twice changes
// nothing more, which deleteGroup() relies on.
std::string SafeFileName(const std::string& name) {
    std::string out;
    for (unsigned char c : name)
        out += (c == '/' || c < 0x20 || c == 0x7f) ? '_' : static_cast<char>(c);
    if (out.empty() || out == "." || out == "..")
        return std::string();
    return out;
}

// Escapes a string value so that it stays on one line; a line break in a title would otherwise
// begin a new key in the entry.
std::string DesktopValue(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string DesktopExecArgument(const std::string& path) {
    // Inside double quotes "`$\ are escaped with a backslash; "%" is doubled
    // so that it is not a field code. The whole is then a string value,
    // whose own escapes double the backslashes once more.
    std::string quoted = "\"";
    // A "$" in the path becomes \$ here and \\$ after DesktopValue; a single backslash ends up as
    // four. "100%" is written as "100%%".
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return DesktopValue(quoted);
}

ProgmanMenu::ProgmanMenu(fs::path dataHome, fs::path configHome)
    : dataHome_(std::move(dataHome)), configHome_(std::move(configHome)) {}

// An unset or empty HOME falls back to the current folder.
ProgmanMenu ProgmanMenu::FromEnvironment() {
    const char* home = std::getenv("HOME");
    fs::path homePath = home && *home ? fs::path(home) : fs::current_path();
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Relative values do not count, as the base directory rules say.
    fs::path dataHome = data && *data == '/' ? fs::path(data) : homePath / ".local/share";
    fs::path configHome = config && *config == '/' ? fs::path(config) : homePath / ".config";
    return ProgmanMenu(dataHome, configHome);
}

// An empty path means that the name is unusable. The test comes before the join, since joining an
// empty name would give the folder that holds all groups.
fs::path ProgmanMenu::groupFolder(const std::string& group) const {
    std::string safe = SafeFileName(group);
    if (safe.empty())
        return {};
    return dataHome_ / "applications" / "tabrix-progman" / safe;
}

fs::path ProgmanMenu::menuFile(const std::string& group) const {
    std::string safe = SafeFileName(group);
    if (safe.empty())
        return {};
    return configHome_ / "menus" / "applications-merged" / (kPrefix + safe + ".menu");
}

fs::path ProgmanMenu::directoryFile(const std::string& group) const {
    std::string safe = SafeFileName(group);
    if (safe.empty())
        return {};
    return dataHome_ / "desktop-directories" / (kPrefix + safe + ".directory");
}

// Depends on the group and the title, so that items with the same title in two groups keep
// separate packages.
fs::path ProgmanMenu::mimePackage(const std::string& group, const std::string& title) const {
    const std::string safeGroup = SafeFileName(group);
    const std::string safeTitle = SafeFileName(title);
    if (safeGroup.empty() || safeTitle.empty())
        return {};
    return dataHome_ / "mime" / "packages" / (kPrefix + safeGroup + "-" + safeTitle + ".xml");
}

// Must run after the files have been written or removed, because the tools rebuild their indexes
// from what the folders hold then.
void ProgmanMenu::refreshDatabases() const {
    std::error_code ec;
    if (fs::is_directory(dataHome_ / "mime" / "packages", ec))
        RunQuietly({"update-mime-database", (dataHome_ / "mime").string()});
    if (fs::is_directory(dataHome_ / "applications", ec))
        RunQuietly({"update-desktop-database", "-q", (dataHome_ / "applications").string()});
}

bool ProgmanMenu::groupExists(const std::string& group) const {
    fs::path folder = groupFolder(group);
    std::error_code ec;
    // The empty path of an unusable name counts as no group. The menu and directory files are not
    // consulted.
    return !folder.empty() && fs::is_directory(folder, ec);
}

bool ProgmanMenu::execute(const std::string& commands) {
    std::vector<Command> parsed;
    // Nothing is applied unless the whole block parses, so a syntax error at its end also holds
    // back the commands before it.
    if (!ParseCommands(commands, parsed))
        return false;
    bool ok = true;
    // apply() stands on the left of && so that later commands still run after one has failed; the
    // other way round, the first failure would skip the rest. One refused command makes the answer
    // for the block false.
    for (const Command& command : parsed) ok = apply(command) && ok;
    return ok;
}

// A command with an unknown name, or without the argument it needs, is refused. Showing a group
// only tests that it exists and does not make it current.
bool ProgmanMenu::apply(const Command& command) {
    const std::vector<std::string>& args = command.arguments;
    if (command.name == "creategroup" && !args.empty())
        return createGroup(args[0]);
    if (command.name == "deletegroup" && !args.empty())
        return deleteGroup(args[0]);
    if (command.name == "showgroup" && !args.empty())
        return groupExists(args[0]);
    if (command.name == "additem" && !args.empty())
        return addItem(args);
    if (command.name == "exitprogman") {
        // Only noted here; the remaining commands of the block are still applied.
        exit_ = true;
        return true;
    }
    return false;
}

bool ProgmanMenu::createGroup(const std::string& group) {
    fs::path folder = groupFolder(group);
    if (folder.empty())
        return false;
    std::error_code ec;
    // A folder that is already there is no error, so creating an existing group rewrites its two
    // files, keeps its items and makes it current again.
    fs::create_directories(folder, ec);
    if (ec)
        return false;
    std::string safe = SafeFileName(group);
    std::string directory = "[Desktop Entry]\nType=Directory\nName=" + DesktopValue(group) + "\n";
    // The outer menu carries the name Applications so that the inner one merges into the desktop's
    // application menu. The Directory value must equal the file name from directoryFile(), and the
    // Category the one that addItem() writes, or the group loses its title or its items.
    std::string menu = "<Menu>\n  <Name>Applications</Name>\n  <Menu>\n    <Name>" +
                       XmlText(kPrefix + safe) + "</Name>\n    <Directory>" +
                       XmlText(kPrefix + safe) + ".directory</Directory>\n    <Include><Category>" +
                       Category(group) + "</Category></Include>\n  </Menu>\n</Menu>\n";
    if (!WriteFile(directoryFile(group), directory) || !WriteFile(menuFile(group), menu))
        return false;
    // Set only once both files are written, so a failed creation leaves the earlier group current.
    current_ = group;
    return true;
}

bool ProgmanMenu::deleteGroup(const std::string& group) {
    if (!groupExists(group))
        return false;
    std::error_code ec;
    // The MIME packages its items brought go with them.
    bool refresh = false;
    // Has to come before the folder is removed, since the entries are the only record of which
    // packages belong to the group.
    for (const auto& item : fs::directory_iterator(groupFolder(group), ec)) {
        if (item.path().extension() != ".desktop")
            continue;
        // The entry's file is named after the item's title, made safe.
        const fs::path package = mimePackage(group, item.path().stem().string());
        if (!package.empty() && fs::remove(package, ec))
            refresh = true;
        // An entry with MIME types is part of the desktop database even when no package was
        // installed for it, so the database must be rebuilt as well.
        if (DesktopEntryKeys(item.path()).count("MimeType"))
            refresh = true;
    }
    fs::remove_all(groupFolder(group), ec);
    // Taken now because the calls below reuse ec; the answer tells whether the group's folder was
    // removed.
    bool ok = !ec;
    fs::remove(menuFile(group), ec);
    fs::remove(directoryFile(group), ec);
    // The stand-in's own folder of groups goes when its last group does.
    const fs::path groups = groupFolder(group).parent_path();
    if (fs::is_directory(groups, ec) && fs::is_empty(groups, ec))
        fs::remove(groups, ec);
    // Items that follow are then refused until another group is created.
    if (current_ == group)
        current_.clear();
    if (refresh)
        refreshDatabases();
    return ok;
}

// Takes the program, the title and the icon file in that order; only the program is required, and
// further arguments such as the icon index are not read. An item whose title gives the same file
// name is replaced.
bool ProgmanMenu::addItem(const std::vector<std::string>& args) {
    if (current_.empty() || !groupExists(current_))
        return false;
    const std::string& program = args[0];
    if (program.empty())
        return false;
    // Without a title the file name serves: "/opt/t/tabrix" gives "tabrix".
    std::string title =
        args.size() > 1 && !args[1].empty() ? args[1] : fs::path(program).filename().string();
    std::string safeTitle = SafeFileName(title);
    if (safeTitle.empty())
        return false;
    // What the program's own desktop entry says about documents.
    const fs::path own = fs::path(program + ".desktop");
    std::error_code ec;
    std::map<std::string, std::string> keys;
    // For "/opt/t/tabrix" this reads "/opt/t/tabrix.desktop". A document without execute
    // permission skips it, so its Exec line gets no field code.
    if (::access(program.c_str(), X_OK) == 0 && fs::is_regular_file(own, ec))
        keys = DesktopEntryKeys(own);
    const std::string fieldCode = FieldCode(keys["Exec"]);
    // The field code is added outside the quotes, since a quoted one would not be expanded to the
    // opened files.
    std::string entry = "[Desktop Entry]\nType=Application\nName=" + DesktopValue(title) +
                        "\nExec=" + ExecLine(program) +
                        (fieldCode.empty() ? std::string() : " " + fieldCode) + "\n";
    for (const char* key :
         {"GenericName", "Comment", "MimeType", "Keywords", "StartupNotify", "StartupWMClass"}) {
        // Copied as read, because the values are already escaped; DesktopValue would double their
        // backslashes.
        if (auto it = keys.find(key); it != keys.end() && !it->second.empty())
            entry += std::string(key) + "=" + it->second + "\n";
    }
    if (args.size() > 2 && !args[2].empty())
        entry += "Icon=" + DesktopValue(args[2]) + "\n";
    // Path is the working directory the program starts in, here its own folder; a bare program
    // name has none and gets no such line.
    std::string directory = fs::path(program).parent_path().string();
    if (!directory.empty())
        entry += "Path=" + DesktopValue(directory) + "\n";
    // The same category as in the group's menu file, which is what makes the item appear there.
    entry += "Categories=" + Category(current_) + ";\n";
    if (!WriteFile(groupFolder(current_) / (safeTitle + ".desktop"), entry))
        return false;
    // Its MIME package, so that its documents are known as its own.
    if (keys.count("MimeType")) {
        const fs::path package = fs::path(program + ".xml");
        // Built from the full title here and from the entry's file name in deleteGroup(); both
        // give the same path because SafeFileName leaves a name that it has already changed as it
        // is.
        const fs::path installed = mimePackage(current_, title);
        if (fs::is_regular_file(package, ec) && !installed.empty()) {
            fs::create_directories(installed.parent_path(), ec);
            fs::copy_file(package, installed, fs::copy_options::overwrite_existing, ec);
        }
        // Runs even without a package beside the program, because the new entry's MimeType line
        // has to reach the desktop database too.
        refreshDatabases();
    }
    return true;
}

}  // namespace progman
