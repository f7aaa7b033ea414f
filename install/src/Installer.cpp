#include "install/Installer.h"

#include <dirent.h>

#include <cstdio>

#include "install/DosServices.h"
#include "install/Progman.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"

namespace install {
namespace {

std::string Text(int id) {
    const char* text = resources::FindString(id);
    return text ? text : "";
}

void InstallBox(int id) {
    platform::MessageBoxRequest request;
    request.caption = kInstallCaption;
    request.text = Text(id);
    request.icon = platform::Icon::Exclamation;
    platform::Messages().show(request);
}

}  // namespace

std::vector<std::string> ScriptSearchDirectories(const std::string& programDir) {
    std::vector<std::string> dirs{CurrentDirectory(), platform::WindowsDirectory()};
    if (!programDir.empty())
        dirs.push_back(programDir);
    return dirs;
}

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

bool EnoughSpace(std::int64_t freeBytes, std::int64_t needed) {
    return freeBytes >= needed;
}

bool ConfirmExit() {
    platform::MessageBoxRequest request;
    request.owner = platform::Owner::SystemModal;
    request.caption = Text(resources::kInstErrorCaption);
    request.text = Text(resources::kInstExitQuestion);
    request.icon = platform::Icon::Exclamation;
    request.buttons = platform::Buttons::YesNo;
    request.defaultButton = 1;
    return platform::Messages().show(request) == platform::Answer::Yes;
}

Installer::Installer(InstallerUi& ui)
    : ui_(ui), progress_([this]() { return ui_.makeProgressView(*this); }) {
    context_.sourceDir = CurrentDirectory();
}

Installer::~Installer() {
    if (CurrentInfScript() == script_.get())
        SetInfScript(nullptr);
}

bool Installer::startUp(const std::vector<std::string>& searchDirectories) {
    std::string path = FindScript(searchDirectories, Text(resources::kInstScriptName));
    if (path.empty()) {
        InstallBox(resources::kInstNoScript);
        return false;
    }
    std::unique_ptr<InfScript> script = ReadInfScript(path);
    if (!script) {
        InstallBox(resources::kInstNoMemory);
        return false;
    }
    useScript(std::move(script));
    return true;
}

void Installer::useScript(std::unique_ptr<InfScript> script) {
    script_ = std::move(script);
    SetInfScript(script_.get());
    context_.script = script_.get();
}

int Installer::run() {
    for (;;) {
        std::optional<std::string> dir =
            ui_.installDialog(*this, InfLookupText(Text(resources::kInstDefDirRef).c_str()));
        if (!dir)
            return kExitCancelled;
        context_.targetDir = *dir;
        std::int64_t needed = ParseDecimal(InfLookupText("needed.space.minspace"));
        std::int64_t free =
            freeSpace_ ? freeSpace_(context_.targetDir) : FreeBytes(context_.targetDir);
        if (EnoughSpace(free, needed))
            break;
        platform::MessageBoxRequest request;
        request.owner = platform::Owner::SystemModal;
        request.caption = Text(resources::kInstErrorCaption);
        request.text = Text(resources::kInstNoSpace);
        request.icon = platform::Icon::Exclamation;
        platform::Messages().show(request);
    }
    progress_.open();
    if (!copyFileList(Text(resources::kInstCopySection)))
        return kExitFailed;
    BuildProgmanGroups(*this);
    platform::MessageBoxRequest request;
    request.caption = kInstallCaption;
    request.text = Text(resources::kInstComplete);
    platform::Messages().show(request);
    return kExitComplete;
}

void Installer::requestExit() {
    if (quit_ || !ConfirmExit())
        return;
    progress_.close();
    quit_ = true;
}

bool Installer::copyFileList(const std::string& section) {
    InfLine first = InfFindSection(section.c_str(), context_.script);
    if (!first)
        return false;
    progress_.setText(kProgressLine1, Text(resources::kInstCopyingFiles));
    std::uint32_t total = 0;
    for (InfLine line = first; line; line = InfNextLine(line)) {
        std::string source;
        InfGetField(line, 1, source);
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
                if (InfGetField(text.c_str(), 2, description)) {
                    char buffer[256];
                    std::snprintf(buffer, sizeof buffer, Text(resources::kInstCopyingFile).c_str(),
                                  description.c_str());
                    progress_.setText(kProgressLine2, buffer);
                }
            } else {
                progress_.step(1);
            }
            ui_.pumpEvents(*this);
            return quit_ ? 0 : 1;
        }
        case kEventDisk: {
            // The label is field 2 of the disk's line.
            InfLine line = nullptr;
            for (line = InfFindSection(Text(resources::kInstDisksSection).c_str(), context_.script);
                 line; line = InfNextLine(line)) {
                std::string id;
                if (InfGetField(line, 0, id) && id.size() == 1 &&
                    (id[0] | 0x20) == (static_cast<char>(number) | 0x20))
                    break;
            }
            std::string label;
            if (line)
                InfGetField(line, 2, label);
            std::optional<std::string> dir = ui_.diskPrompt(*this, label, text);
            if (!dir)
                return kDiskCancel;
            text = *dir;
            context_.sourceDir = *dir;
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

std::string Installer::dialogText(const std::string& text) const {
    std::string value;
    if (InfLookup(text.substr(0, 128).c_str(), value, context_.script))
        return value;
    return text;
}

}  // namespace install
