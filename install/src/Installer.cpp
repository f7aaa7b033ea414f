#include "install/Installer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "install/DosServices.h"
#include "install/Progman.h"
#include "install/TargetFolder.h"
#include "install/Text.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "resources/StringIds.h"

namespace install {
namespace {

// Which installation made each menu group: a later installation into
// another folder takes a group of the same name over, and an uninstall
// removes only the groups that are still its own. In the settings folder,
// section [Groups], key the group name, value the installation's folder.
constexpr const char* kOwnersFile = "tabrix-install.ini";
constexpr const char* kOwnersSection = "Groups";

// A name that can stand as a profile key as it is.
bool IsOwnerKey(const std::string& group) {
    return !group.empty() && group.find_first_of("=;[]\r\n") == std::string::npos &&
           group.front() != ' ' && group.back() != ' ';
}

// Empty means that no owner is on record, which is also the answer for a name that cannot be a
// key. uninstall treats such a group as its own.
std::string GroupOwner(const std::string& group) {
    return IsOwnerKey(group)
               ? platform::GetPrivateProfileString(kOwnersSection, group.c_str(), "", kOwnersFile)
               : std::string();
}

// A name that cannot be a key is skipped without notice, which is why GroupOwner has to cope with
// a missing record.
void SetGroupOwner(const std::string& group, const char* folder) {
    if (IsOwnerKey(group))
        platform::WritePrivateProfileString(kOwnersSection, group.c_str(), folder, kOwnersFile);
}

// The folder of the last installation, offered by the next run: section
// [Install], key Folder, of the same file.
constexpr const char* kLastSection = "Install";
constexpr const char* kLastFolderKey = "Folder";

std::string LastFolder() {
    return platform::GetPrivateProfileString(kLastSection, kLastFolderKey, "", kOwnersFile);
}

// Takes away the sections of the installer's settings file that hold no key
// any more, and the file when nothing is left in it: an uninstall leaves no
// trace of what the installer kept.
void DropEmptySettings() {
    const std::string path = platform::ProfilePath(kOwnersFile);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return;
    std::vector<std::pair<std::string, bool>> sections;  // name, holds a key
    bool anything = false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == ';')
            continue;
        if (line[start] == '[') {
            const size_t end = line.find(']', start);
            sections.emplace_back(
                line.substr(start + 1,
                            end == std::string::npos ? std::string::npos : end - start - 1),
                false);
        } else {
            anything = true;
            if (!sections.empty())
                sections.back().second = true;
        }
    }
    in.close();
    if (!anything) {
        ::unlink(path.c_str());
        return;
    }
    for (const auto& [name, holdsKey] : sections) {
        if (!holdsKey)
            platform::WritePrivateProfileString(name.c_str(), nullptr, nullptr, kOwnersFile);
    }
}

// How many folders, from `folder` up, do not exist yet (and an installation
// into it would make).
int MissingFolders(const std::string& folder) {
    int missing = 0;
    struct stat st;
    for (std::string dir = folder; !dir.empty() && dir != "/" && ::stat(dir.c_str(), &st) != 0;
         dir = DirectoryPart(dir))
        ++missing;
    return missing;
}

void InstallBox(const std::string& text) {
    platform::MessageBoxRequest request;
    request.caption = InstallTitle();
    request.text = text;
    request.icon = platform::Icon::Exclamation;
    platform::Messages().show(request);
}

// "heading" and the files below it, the first `named` by name.
std::string FileListText(resources::StringId heading, const std::vector<std::string>& files,
                         size_t named = kFilesNamedInDialogs) {
    std::string text = InstallText(heading);
    for (size_t i = 0; i < files.size() && i < named; ++i) text += "\n    " + files[i];
    if (files.size() > named)
        text += "\n    " + FormatInstallText(resources::kInstMoreNotCopied,
                                             {static_cast<int>(files.size() - named)});
    return text;
}

}  // namespace

std::vector<std::string> ScriptSearchDirectories(const std::string& programDir) {
    // The script of the installer's own install set first: started from
    // another set's folder, it must not install that set.
    std::vector<std::string> dirs;
    if (!programDir.empty())
        dirs.push_back(programDir);
    dirs.push_back(CurrentDirectory());
    dirs.push_back(platform::WindowsDirectory());
    return dirs;
}

// Returns an empty string when no directory has the file. The path is built from the name the
// finder reports, which may differ in case from the name asked for.
std::string FindScript(const std::vector<std::string>& directories, const std::string& name) {
    for (const std::string& dir : directories) {
        if (dir.empty())
            continue;
        FileFinder finder;
        // The name holds no wildcards, so the pattern match is a comparison
        // without regard to case.
        if (finder.findFirst(JoinSubPath(dir, name)) == 0)
            return JoinSubPath(dir, finder.name());
    }
    return std::string();
}

// Exactly the needed amount is enough.
bool EnoughSpace(std::int64_t freeBytes, std::int64_t needed) {
    return freeBytes >= needed;
}

EndReport InstallEndReport(const std::vector<std::string>& notCopied, const GroupsResult& groups,
                           const std::string& listProblem, size_t namedFiles) {
    EndReport report;
    const bool groupsDone = !groups.listed || groups.complete;
    report.complete = notCopied.empty() && groupsDone && listProblem.empty();
    if (report.complete) {
        report.text = InstallText(resources::kInstComplete);
        return report;
    }
    report.text = InstallText(resources::kInstIncomplete);
    if (!notCopied.empty())
        report.text += "\n\n" + FileListText(resources::kInstNotCopied, notCopied, namedFiles);
    if (groups.listed) {
        const resources::StringId groupsText = groups.complete   ? resources::kInstGroupsMade
                                               : groups.answered ? resources::kInstGroupsRefused
                                                                 : resources::kInstGroupsNoAnswer;
        report.text += "\n\n" + InstallText(groupsText);
    }
    if (!listProblem.empty())
        report.text += "\n\n" + listProblem;
    return report;
}

bool ConfirmExit() {
    platform::MessageBoxRequest request;
    request.owner = platform::Owner::SystemModal;
    request.caption = InstallTitle();
    request.text = InstallText(resources::kInstExitQuestion);
    request.icon = platform::Icon::Exclamation;
    request.buttons = platform::Buttons::YesNo;
    request.defaultButton = 1;
    return platform::Messages().show(request) == platform::Answer::Yes;
}

// The home and start folders are read once here, so that folders typed later expand the same way
// even if the current directory has changed by then.
Installer::Installer(InstallerUi& ui)
    : ui_(ui),
      progress_([this]() { return ui_.makeProgressView(*this); }),
      home_(HomeFolder()),
      startDir_(CurrentDirectory()) {
    context_.sourceDir = startDir_;
}

Installer::~Installer() {
    // Another installer may have registered its own script meanwhile; that one must stay
    // registered.
    if (CurrentInfScript() == script_.get())
        SetInfScript(nullptr);
}

// On false the user has already been told why, so the caller need not show a message of its own.
bool Installer::startUp(const std::vector<std::string>& searchDirectories) {
    std::string path = FindScript(searchDirectories, InstallText(resources::kInstScriptName));
    if (path.empty()) {
        InstallBox(InstallText(resources::kInstNoScript));
        return false;
    }
    std::unique_ptr<InfScript> script = ReadInfScript(path);
    if (!script) {
        InstallBox(
            FormatInstallText(resources::kInstScriptUnreadable, {path, std::strerror(errno)}));
        return false;
    }
    useScript(std::move(script));
    // Disks resolve against the folder of the script, wherever the installer
    // was started from.
    context_.sourceDir = ExpandTargetFolder(DirectoryPart(path), home_, startDir_);
    return true;
}

// script_ owns the script, while the global pointer and the context only borrow it. The assignment
// destroys any earlier script, so both borrowed pointers must be renewed before the next lookup,
// and line pointers from the earlier script are void.
void Installer::useScript(std::unique_ptr<InfScript> script) {
    script_ = std::move(script);
    SetInfScript(script_.get());
    context_.script = script_.get();
}

void Installer::box(const std::string& text, bool systemModal) {
    platform::MessageBoxRequest request;
    request.owner = systemModal ? platform::Owner::SystemModal : platform::Owner::None;
    request.caption = InstallTitle();
    request.text = text;
    request.icon = platform::Icon::Exclamation;
    platform::Messages().show(request);
}

std::optional<std::string> Installer::chooseTarget(const RunOptions& options, int& code) {
    const std::string defaultDir =
        InfLookupText(InstallText(resources::kInstDefDirRef).c_str(), context_.script);
    // The script's default may name the home folder; the dialog shows it as
    // the full path it stands for.
    const std::string expandedDefault =
        defaultDir.empty() ? defaultDir : ExpandTargetFolder(defaultDir, home_, startDir_);
    // A new installation is offered the folder of the last one while that
    // one is still there.
    std::string offered = expandedDefault;
    const std::string last = LastFolder();
    InstallList lastList;
    std::string why;
    if (!last.empty() && ReadInstallList(last, lastList, why))
        offered = last;
    std::string shown = options.target.empty() ? offered : options.target;
    for (;;) {
        std::string typed = shown;
        if (!options.unattended) {
            std::optional<std::string> dir = ui_.installDialog(*this, shown);
            if (!dir) {
                code = kExitCancelled;
                return std::nullopt;
            }
            typed = *dir;
        }
        const std::string folder = ExpandTargetFolder(typed, home_, startDir_);
        std::string problem =
            folder.empty() ? InstallText(resources::kInstNoTarget) : TargetFolderProblem(folder);
        if (problem.empty()) {
            std::int64_t needed = ParseDecimal(InfLookupText("needed.space.minspace"));
            std::int64_t free = freeSpace_ ? freeSpace_(folder) : FreeBytes(folder);
            if (EnoughSpace(free, needed))
                return folder;
            box(InstallText(resources::kInstNoSpace), true);
            // A new attempt starts again from the folder offered first.
            shown = offered;
        } else {
            // A refused folder says why, and the dialog keeps what was typed
            // so that it can be mended.
            box(problem, true);
            shown = typed;
        }
        if (options.unattended) {
            code = kExitFailed;
            return std::nullopt;
        }
    }
}

int Installer::run(const RunOptions& options) {
    int code = kExitFailed;
    std::optional<std::string> target = chooseTarget(options, code);
    if (!target)
        return code;
    context_.targetDir = *target;
    madeFolders_ = MissingFolders(*target);
    context_.written.clear();
    context_.notCopied.clear();
    groups_ = GroupsResult();
    progress_.open();
    const bool copied = copyFileList(InstallText(resources::kInstCopySection));
    if (copied && !quit_)
        groups_ = BuildProgmanGroups(*this);
    for (const std::string& group : groups_.made) SetGroupOwner(group, context_.targetDir.c_str());
    // Whatever happened, what is there can be uninstalled.
    const std::string listProblem = keepInstallList();
    InstallList kept;
    std::string why;
    if (ReadInstallList(context_.targetDir, kept, why))
        platform::WritePrivateProfileString(kLastSection, kLastFolderKey,
                                            context_.targetDir.c_str(), kOwnersFile);
    if (quit_)
        return kExitCancelled;
    if (!copied)
        return kExitFailed;
    EndReport report =
        InstallEndReport(context_.notCopied, groups_, listProblem,
                         options.unattended ? context_.notCopied.size() : kFilesNamedInDialogs);
    platform::MessageBoxRequest request;
    request.caption = InstallTitle();
    request.text = report.text;
    if (!report.complete)
        request.icon = platform::Icon::Exclamation;
    platform::Messages().show(request);
    return report.complete ? kExitComplete : kExitFailed;
}

std::string Installer::keepInstallList() {
    const std::string& folder = context_.targetDir;
    InstallList list;
    std::string why;
    // None yet on a first install, which records the folders it made.
    if (!ReadInstallList(folder, list, why))
        list.madeFolders = madeFolders_;
    size_t before = list.files.size() + list.groups.size();
    for (const std::string& path : context_.written) {
        std::string relative = PathUnder(folder, path);
        if (!relative.empty())
            list.addFile(relative);
    }
    for (const std::string& group : groups_.made) list.addGroup(group);
    if (list.files.size() + list.groups.size() == before && before == 0)
        return std::string();  // nothing installed, nothing to keep
    if (WriteInstallList(folder, list, why))
        return std::string();
    return FormatInstallText(resources::kInstListNotWritten, {InstallListPath(folder), why});
}

int Installer::uninstall(const std::string& typedFolder, bool ask) {
    const std::string folder = ExpandTargetFolder(typedFolder, home_, startDir_);
    InstallList list;
    std::string why;
    std::vector<std::string> refused;
    if (folder.empty() || !ReadInstallList(folder, list, why, &refused)) {
        if (folder.empty())
            why = std::strerror(ENOENT);
        InstallBox(FormatInstallText(resources::kInstNoInstallation,
                                     {folder, InstallListPath(folder), why}));
        return kExitFailed;
    }
    if (ask) {
        platform::MessageBoxRequest request;
        request.caption = InstallTitle();
        request.text = FormatInstallText(resources::kInstUninstallQuestion, {folder});
        request.icon = platform::Icon::Question;
        request.buttons = platform::Buttons::YesNo;
        request.defaultButton = 1;
        if (platform::Messages().show(request) != platform::Answer::Yes)
            return kExitCancelled;
    }
    // The groups first: their entries name the programs about to go. A
    // group that a later installation elsewhere took over stays.
    std::vector<std::string> ownGroups;
    for (const std::string& group : list.groups) {
        const std::string owner = GroupOwner(group);
        if (owner.empty() || owner == folder)
            ownGroups.push_back(group);
    }
    GroupsResult groups = RemoveProgmanGroups(*this, ownGroups);
    if (groups.complete) {
        for (const std::string& group : ownGroups) SetGroupOwner(group, nullptr);
    }
    if (LastFolder() == folder)
        platform::WritePrivateProfileString(kLastSection, kLastFolderKey, nullptr, kOwnersFile);
    DropEmptySettings();
    std::vector<std::string> left = refused;
    std::vector<std::string> folders;
    for (const std::string& relative : list.files) {
        const std::string path = JoinSubPath(folder, relative);
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            left.push_back(path);
            continue;
        }
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            left.push_back(path);
        for (std::string dir = DirectoryPart(relative); !dir.empty(); dir = DirectoryPart(dir))
            folders.push_back(dir);
    }
    // The list stays while something it names is left, so that a second
    // uninstall can finish the work.
    const bool groupsGone = !groups.listed || groups.complete;
    if (left.empty() && groupsGone && ::unlink(InstallListPath(folder).c_str()) != 0 &&
        errno != ENOENT)
        left.push_back(InstallListPath(folder));
    // The folders the files were in, deepest first, and the folder itself,
    // each when nothing else is left in it.
    std::sort(folders.begin(), folders.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& dir : folders) ::rmdir(JoinSubPath(folder, dir).c_str());
    // The folder, and the folders above it that the installation made, each
    // when nothing else is left in it.
    std::string made = folder;
    const int levels = list.madeFolders < 0 ? 1 : list.madeFolders;
    for (int level = 0; level < levels; ++level) {
        if (::rmdir(made.c_str()) != 0)
            break;
        made = DirectoryPart(made);
    }
    const bool complete = left.empty() && groupsGone;
    std::string text = FormatInstallText(
        complete ? resources::kInstUninstalled : resources::kInstNotUninstalled, {folder});
    if (!left.empty())
        text += "\n\n" + FileListText(resources::kInstFilesLeft, left);
    if (groups.listed && !groups.complete)
        text += "\n\n" + InstallText(resources::kInstGroupsNotRemoved);
    platform::MessageBoxRequest request;
    request.caption = InstallTitle();
    request.text = text;
    if (!complete)
        request.icon = platform::Icon::Exclamation;
    platform::Messages().show(request);
    return complete ? kExitComplete : kExitFailed;
}

// Once the user has agreed to end, further requests return without asking again. Nothing is
// interrupted here; the running loops see the flag after they have pumped events.
void Installer::requestExit() {
    if (quit_ || !ConfirmExit())
        return;
    progress_.close();
    quit_ = true;
}

// Goes through the section twice: once to count the steps for the progress bar, once to copy. A
// line is either one file or `#` and the name of a section that lists files.
bool Installer::copyFileList(const std::string& section) {
    InfLine first = InfFindSection(section.c_str(), context_.script);
    if (!first)
        return false;
    progress_.setText(kProgressLine1, InstallText(resources::kInstCopyingFiles));
    std::uint32_t total = 0;
    for (InfLine line = first; line; line = InfNextLine(line)) {
        std::string source;
        InfGetField(line, 1, source);
        // With a section of 12 files and two single files the total is 14. A section that is not
        // found adds 0.
        if (!source.empty() && source[0] == '#')
            total += InfCountLines(InfFindSection(source.c_str() + 1, context_.script));
        else
            total += 1;
    }
    progress_.setRange(total);
    CopyCallback callback = [this](int event, int number, std::string& text) {
        return copyEvent(event, number, text);
    };
    for (InfLine line = first; line; line = InfNextLine(line)) {
        std::string source, destination;
        InfGetField(line, 1, source);
        InfGetField(line, 2, destination);
        // The first failure ends the whole list; the lines after it are not tried.
        if (WsCopy(context_, destination, source, callback) != 0)
            return false;
    }
    return true;
}

int Installer::copyEvent(int event, int number, std::string& text) {
    switch (event) {
        case kEventError: {
            std::int64_t free = -1;
            if (number == kDosWriteFault)
                free = FreeBytes(DirectoryPart(text));
            return ui_.copyErrorDialog(*this, CopyErrorText(number, text, free));
        }
        case kEventFile: {
            if (number == 0) {
                std::string description;
                if (InfGetField(text.c_str(), 2, description))
                    progress_.setText(kProgressLine2, FormatInstallText(resources::kInstCopyingFile,
                                                                        {description}));
            } else {
                progress_.step(1);
                promptedFolder_.clear();  // that disk was found
            }
            ui_.pumpEvents(*this);
            return quit_ ? 0 : 1;
        }
        case kEventDisk: {
            // The label is field 2 of the disk's line.
            InfLine line = nullptr;
            for (line = InfFindSection(InstallText(resources::kInstDisksSection).c_str(),
                                       context_.script);
                 line; line = InfNextLine(line)) {
                std::string id;
                if (InfGetField(line, 0, id) && id.size() == 1 &&
                    (id[0] | 0x20) == (static_cast<char>(number) | 0x20))
                    break;
            }
            std::string label;
            if (line)
                InfGetField(line, 2, label);
            // Asked again for the disk just given: the folder given lacks
            // its files, and the prompt says so.
            const std::string problem =
                promptedDisk_ == number && !promptedFolder_.empty()
                    ? FormatInstallText(resources::kInstDiskNotThere, {promptedFolder_})
                    : std::string();
            std::optional<std::string> dir = ui_.diskPrompt(*this, label, text, problem);
            const std::string folder =
                dir ? ExpandTargetFolder(*dir, home_, startDir_) : std::string();
            promptedDisk_ = number;
            promptedFolder_ = folder;
            if (folder.empty())
                return kDiskCancel;
            text = folder;
            return kDiskOk;
        }
        case kEventFilter: {
            std::string item;
            InfGetField(text.c_str(), 1, item);
            size_t cut = item.find_last_of("\\/:");
            std::string name = cut == std::string::npos ? item : item.substr(cut + 1);
            return !name.empty() && name[0] == '*' ? 0 : 1;
        }
        default:
            return 1;
    }
}

// Treats the text as a `section.key` reference and falls back to the text itself. Only the first
// 128 characters are tried as a reference, but the fallback returns all of it. A key that exists
// with an empty value gives an empty text.
std::string Installer::dialogText(const std::string& text) const {
    std::string value;
    if (InfLookup(text.substr(0, 128).c_str(), value, context_.script))
        return value;
    return text;
}

}  // namespace install
