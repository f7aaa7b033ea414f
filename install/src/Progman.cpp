#include "install/Progman.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdio>

#include "install/DdeChannel.h"
#include "install/Installer.h"
#include "install/Text.h"
#include "platform/Profile.h"
#include "resources/StringIds.h"

namespace install {
namespace {

class SocketProgmanLink : public ProgmanLink {
  public:
    explicit SocketProgmanLink(std::string program) : program_(std::move(program)) {}
    ~SocketProgmanLink() override { close(); }

    // A Program Manager that is already running is preferred. Only if none answers is the program
    // started, and the second attempt waits until it has reported ready.
    bool connect() override {
        if (conversation_.initiate("PROGMAN", "PROGMAN"))
            return true;
        if (program_.empty() || !startProgman())
            return false;
        return conversation_.initiate("PROGMAN", "PROGMAN");
    }

    bool execute(const std::string& command) override { return conversation_.execute(command); }

    // The destructor calls this again after an explicit close; process_ is null by then, so there
    // is no second wait.
    void close() override {
        conversation_.terminate();
        // A stand-in that we started ends on "exitprogman"; give it the time.
        if (process_) {
            if (!process_->waitForFinished(3000)) {
                process_->kill();
                process_->waitForFinished(1000);
            }
            process_.reset();
        }
    }

  private:
    // Starts the stand-in and waits until it says that it listens.
    bool startProgman() {
        process_ = std::make_unique<QProcess>();
        // Error output goes straight to the installer's own, while standard output stays readable
        // here for the ready line.
        process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_->start(QString::fromStdString(program_), QStringList());
        if (!process_->waitForStarted(5000)) {
            process_.reset();
            return false;
        }
        // Data can arrive in pieces, so one wait may not bring a whole line. The 5 seconds apply
        // to each wait and not to the loop as a whole.
        while (!process_->canReadLine()) {
            if (!process_->waitForReadyRead(5000)) {
                process_->kill();
                process_->waitForFinished(1000);
                process_.reset();
                return false;
            }
        }
        // On any other line the process is kept in process_, and close ends it.
        return process_->readLine().trimmed() == "ready";
    }

    std::string program_;
    DdeConversation conversation_;
    std::unique_ptr<QProcess> process_;
};

}  // namespace

// Quotes the text only if it holds a character that has a meaning in a command, and doubles inner
// quotes: `My "App"` becomes `"My ""App"""`. Plain text passes unchanged.
std::string ProgmanArgument(const std::string& text) {
    if (text.find_first_of(",()[]\" \t") == std::string::npos)
        return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

std::string DeleteGroupCommand(const std::string& group) {
    return "[deletegroup(" + ProgmanArgument(group) + ")]";
}

std::string CreateGroupCommand(const std::string& group) {
    return "[creategroup(" + ProgmanArgument(group) + ")]";
}

std::string ShowGroupCommand(const std::string& group) {
    return "[showgroup(" + ProgmanArgument(group) + ",2)]";
}

// The title is quoted even when it is plain. Without an icon file its place stays empty, so the
// index is still the fourth argument: `[additem(/opt/x/app,"App",,0)]`.
std::string AddItemCommand(const std::string& program, const std::string& title,
                           const std::string& iconFile, int iconIndex) {
    std::string quotedTitle = "\"";
    for (char c : title) {
        if (c == '"')
            quotedTitle += '"';
        quotedTitle += c;
    }
    quotedTitle += '"';
    return "[additem(" + ProgmanArgument(program) + "," + quotedTitle + "," +
           (iconFile.empty() ? std::string() : ProgmanArgument(iconFile)) + "," +
           std::to_string(iconIndex) + ")]";
}

std::string ProgmanPlacement(int w, int h) {
    char buffer[80];
    // For 640 by 480 this gives `64 48 576 384 1`. Integer division drops the remainder, so 645
    // also has a tenth of 64.
    std::snprintf(buffer, sizeof buffer, "%d %d %d %d 1", w / 10, h / 10, w - w / 10,
                  h - 2 * (h / 10));
    return buffer;
}

void SetProgmanPlacement(int screenWidth, int screenHeight) {
    platform::WritePrivateProfileString(
        "Settings", "Window", ProgmanPlacement(screenWidth, screenHeight).c_str(), "progman.ini");
}

std::unique_ptr<ProgmanLink> MakeSocketProgmanLink(const std::string& program) {
    return std::make_unique<SocketProgmanLink>(program);
}

namespace {

// The file-name part of a script path (after the last "\\", "/" or ":").
std::string FileNamePart(const std::string& path) {
    // Any folder or disk part is dropped: `1:bin\app.exe` gives `app.exe`.
    size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Blanks outside quotes do not survive in a section header, so the section
// of a group whose name has blanks is found by the name without them.
std::string SectionName(const std::string& group) {
    // Must drop the same blanks as CondenseInfScript: the group `Main Tools` has its items under
    // `[MainTools]`.
    std::string out;
    for (char c : group) {
        if (c != ' ' && c != '\t')
            out += c;
    }
    return out;
}

// Picks the link in a fixed order: the one passed in, the installer's, then a new one. A borrowed
// link is left to its owner; a new one goes away with this object, and its destructor closes it.
class OwnLink {
  public:
    OwnLink(Installer& installer, ProgmanLink* given)
        : link_(given ? given : installer.progmanLink()) {
        if (!link_) {
            own_ = MakeSocketProgmanLink(installer.progmanProgram());
            link_ = own_.get();
        }
    }
    ProgmanLink* operator->() const { return link_; }

  private:
    std::unique_ptr<ProgmanLink> own_;
    ProgmanLink* link_;
};

}  // namespace

// Without a groups section the result keeps `listed` false, which the end report takes as nothing
// to do. Otherwise `answered` tells whether a connection was made, and `complete` that no counted
// command was refused and the user did not cancel.
GroupsResult BuildProgmanGroups(Installer& installer, ProgmanLink* given) {
    GroupsResult result;
    int width = 0, height = 0;
    installer.ui().screenSize(width, height);
    SetProgmanPlacement(width, height);
    const InfScript* script = installer.context().script;
    InfLine first = InfFindSection(InstallText(resources::kInstGroupsSection).c_str(), script);
    if (!first)
        return result;
    result.listed = true;
    OwnLink link(installer, given);
    Progress& progress = installer.progress();
    progress.open();
    progress.setText(kProgressLine1, InstallText(resources::kInstBuildingGroups));
    progress.setRange(static_cast<std::uint32_t>(InfCountLines(first)));
    bool connected = false;
    bool refused = false;
    // Serves Cancel and F3 as the copy loop does; true when the user ended
    // the installation.
    auto stopped = [&installer]() {
        installer.ui().pumpEvents(installer);
        return installer.quitRequested();
    };
    for (InfLine line = first; line && !result.cancelled; line = InfNextLine(line)) {
        std::string group;
        InfGetField(line, 1, group);
        progress.setText(kProgressLine2, group);
        // Until a connection succeeds, it is tried again at each group line.
        if (!connected)
            connected = link->connect();
        if (connected) {
            // Deleting a group that is not there is refused; that is no fault.
            link->execute(DeleteGroupCommand(group));
            bool made = link->execute(CreateGroupCommand(group));
            refused = refused || !made;
            if (made)
                result.made.push_back(group);
            // A group that could not be created gets no items, so they do not land in some other
            // group.
            for (InfLine item = made ? InfFindSection(SectionName(group).c_str(), script) : nullptr;
                 item && !result.cancelled; item = InfNextLine(item)) {
                std::string title, program, icon, index;
                InfGetField(item, 1, title);
                InfGetField(item, 2, program);
                InfGetField(item, 3, icon);
                int iconIndex =
                    InfGetField(item, 4, index) ? static_cast<int>(ParseDecimal(index)) : 0;
                const std::string& target = installer.context().targetDir;
                // Items point straight into the target folder, whatever folder the script line
                // names.
                std::string path = JoinSubPath(target, FileNamePart(program));
                // The icon is one of the installed files unless the script
                // names a full path.
                if (!icon.empty() && icon[0] != '/')
                    icon = JoinSubPath(target, FileNamePart(icon));
                progress.setText(kProgressLine3, title);
                // The command stands to the left of `||` on purpose: the other way round, one
                // refusal would keep all later items from being sent.
                refused = !link->execute(AddItemCommand(path, title, icon, iconIndex)) || refused;
                result.cancelled = stopped();
            }
        }
        progress.step(1);
        // Keeps a cancel from the item loop and then skips another round of events.
        result.cancelled = result.cancelled || stopped();
    }
    if (connected) {
        std::string field;
        // Runs after all groups exist. Lines whose second field is missing or empty have their
        // group shown.
        for (InfLine line = first; line && !result.cancelled; line = InfNextLine(line)) {
            std::string group;
            InfGetField(line, 1, group);
            if (!InfGetField(line, 2, field) || field.empty())
                refused = !link->execute(ShowGroupCommand(group)) || refused;
        }
        for (InfLine line = first; line && !result.cancelled; line = InfNextLine(line)) {
            if (InfGetField(line, 2, field)) {
                std::string group;
                InfGetField(line, 1, group);
                // Done for the first line with a second field only. The answer is not counted, so
                // a refusal here does not make the result incomplete.
                link->execute(CreateGroupCommand(group));
                break;
            }
        }
        link->execute(kExitProgmanCommand);
        link->close();
    }
    result.answered = connected;
    result.complete = connected && !refused && !result.cancelled;
    progress.close();
    return result;
}

// Refusals are not counted here, unlike in the building: `complete` means that a connection was
// made and each delete command was sent. With no groups, `listed` stays false and no connection is
// tried.
GroupsResult RemoveProgmanGroups(Installer& installer, const std::vector<std::string>& groups) {
    GroupsResult result;
    result.listed = !groups.empty();
    if (groups.empty())
        return result;
    OwnLink link(installer, nullptr);
    result.answered = link->connect();
    if (!result.answered)
        return result;
    // A group that is gone already is refused; what counts is that none is
    // left.
    for (const std::string& group : groups) link->execute(DeleteGroupCommand(group));
    link->execute(kExitProgmanCommand);
    link->close();
    result.complete = true;
    return result;
}

}  // namespace install
