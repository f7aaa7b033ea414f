#include "progman/ProgmanMenu.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace progman {
namespace fs = std::filesystem;

namespace {

const char* kPrefix = "tabrix-progman-";

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

void SkipBlanks(const std::string& text, size_t& i) {
    while (i < text.size() &&
           (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;
}

// Writes a file through a temporary file beside it.
bool WriteFile(const fs::path& path, const std::string& content) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    fs::path temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out.flush())
            return false;
    }
    fs::rename(temporary, path, ec);
    return !ec;
}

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
    if (!fs::is_regular_file(file, ec) || ::access(path.c_str(), X_OK) == 0)
        return DesktopExecArgument(path);
    std::string extension = file.extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    for (char& c : extension) c = Lower(c);
    for (const DocumentViewer& viewer : kViewers) {
        const fs::path program = file.parent_path() / viewer.program;
        if (extension == viewer.extension && ::access(program.c_str(), X_OK) == 0)
            return DesktopExecArgument(program.string()) + " " + viewer.option + " " +
                   DesktopExecArgument(path);
    }
    return "xdg-open " + DesktopExecArgument(path);
}

}  // namespace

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
        while (i < text.size() && text[i] != '(' && text[i] != ']' && text[i] != ' ')
            command.name += Lower(text[i++]);
        if (command.name.empty())
            return false;
        SkipBlanks(text, i);
        if (i < text.size() && text[i] == '(') {
            ++i;
            for (;;) {
                SkipBlanks(text, i);
                std::string argument;
                if (i < text.size() && text[i] == '"') {
                    ++i;
                    for (;;) {
                        if (i >= text.size())
                            return false;
                        if (text[i] == '"') {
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

std::string SafeFileName(const std::string& name) {
    std::string out;
    for (unsigned char c : name)
        out += (c == '/' || c < 0x20 || c == 0x7f) ? '_' : static_cast<char>(c);
    if (out.empty() || out == "." || out == "..")
        return std::string();
    return out;
}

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

bool ProgmanMenu::groupExists(const std::string& group) const {
    fs::path folder = groupFolder(group);
    std::error_code ec;
    return !folder.empty() && fs::is_directory(folder, ec);
}

bool ProgmanMenu::execute(const std::string& commands) {
    std::vector<Command> parsed;
    if (!ParseCommands(commands, parsed))
        return false;
    bool ok = true;
    for (const Command& command : parsed) ok = apply(command) && ok;
    return ok;
}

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
    fs::create_directories(folder, ec);
    if (ec)
        return false;
    std::string safe = SafeFileName(group);
    std::string directory = "[Desktop Entry]\nType=Directory\nName=" + DesktopValue(group) + "\n";
    std::string menu = "<Menu>\n  <Name>Applications</Name>\n  <Menu>\n    <Name>" +
                       XmlText(kPrefix + safe) + "</Name>\n    <Directory>" +
                       XmlText(kPrefix + safe) + ".directory</Directory>\n    <Include><Category>" +
                       Category(group) + "</Category></Include>\n  </Menu>\n</Menu>\n";
    if (!WriteFile(directoryFile(group), directory) || !WriteFile(menuFile(group), menu))
        return false;
    current_ = group;
    return true;
}

bool ProgmanMenu::deleteGroup(const std::string& group) {
    if (!groupExists(group))
        return false;
    std::error_code ec;
    fs::remove_all(groupFolder(group), ec);
    bool ok = !ec;
    fs::remove(menuFile(group), ec);
    fs::remove(directoryFile(group), ec);
    if (current_ == group)
        current_.clear();
    return ok;
}

bool ProgmanMenu::addItem(const std::vector<std::string>& args) {
    if (current_.empty() || !groupExists(current_))
        return false;
    const std::string& program = args[0];
    if (program.empty())
        return false;
    std::string title =
        args.size() > 1 && !args[1].empty() ? args[1] : fs::path(program).filename().string();
    std::string safeTitle = SafeFileName(title);
    if (safeTitle.empty())
        return false;
    std::string entry = "[Desktop Entry]\nType=Application\nName=" + DesktopValue(title) +
                        "\nExec=" + ExecLine(program) + "\n";
    if (args.size() > 2 && !args[2].empty())
        entry += "Icon=" + DesktopValue(args[2]) + "\n";
    std::string directory = fs::path(program).parent_path().string();
    if (!directory.empty())
        entry += "Path=" + DesktopValue(directory) + "\n";
    entry += "Categories=" + Category(current_) + ";\n";
    return WriteFile(groupFolder(current_) / (safeTitle + ".desktop"), entry);
}

}  // namespace progman
