#include "install/Progman.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdio>

#include "install/DdeChannel.h"
#include "install/Installer.h"
#include "platform/Profile.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"

namespace install {
namespace {

class SocketProgmanLink : public ProgmanLink {
  public:
    explicit SocketProgmanLink(std::string program) : program_(std::move(program)) {}
    ~SocketProgmanLink() override { close(); }

    bool connect() override {
        if (conversation_.initiate("PROGMAN", "PROGMAN"))
            return true;
        if (program_.empty() || !startProgman())
            return false;
        return conversation_.initiate("PROGMAN", "PROGMAN");
    }

    bool execute(const std::string& command) override { return conversation_.execute(command); }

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
        process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_->start(QString::fromStdString(program_), QStringList());
        if (!process_->waitForStarted(5000)) {
            process_.reset();
            return false;
        }
        while (!process_->canReadLine()) {
            if (!process_->waitForReadyRead(5000)) {
                process_->kill();
                process_->waitForFinished(1000);
                process_.reset();
                return false;
            }
        }
        return process_->readLine().trimmed() == "ready";
    }

    std::string program_;
    DdeConversation conversation_;
    std::unique_ptr<QProcess> process_;
};

std::string Text(int id) {
    const char* text = resources::FindString(id);
    return text ? text : "";
}

}  // namespace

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

void BuildProgmanGroups(Installer& installer, ProgmanLink* link) {
    int width = 0, height = 0;
    installer.ui().screenSize(width, height);
    SetProgmanPlacement(width, height);
    const InfScript* script = installer.context().script;
    InfLine first = InfFindSection(Text(resources::kInstGroupsSection).c_str(), script);
    if (!first)
        return;
    std::unique_ptr<ProgmanLink> own;
    if (!link) {
        own = MakeSocketProgmanLink(installer.progmanProgram());
        link = own.get();
    }
    Progress& progress = installer.progress();
    progress.open();
    progress.setText(kProgressLine1, Text(resources::kInstBuildingGroups));
    progress.setRange(static_cast<std::uint32_t>(InfCountLines(first)));
    bool connected = false;
    for (InfLine line = first; line; line = InfNextLine(line)) {
        std::string group;
        InfGetField(line, 1, group);
        progress.setText(kProgressLine2, group);
        if (!connected)
            connected = link->connect();
        if (connected) {
            link->execute(DeleteGroupCommand(group));
            link->execute(CreateGroupCommand(group));
            for (InfLine item = InfFindSection(group.c_str(), script); item;
                 item = InfNextLine(item)) {
                std::string title, program, icon, index;
                InfGetField(item, 1, title);
                InfGetField(item, 2, program);
                InfGetField(item, 3, icon);
                int iconIndex =
                    InfGetField(item, 4, index) ? static_cast<int>(ParseDecimal(index)) : 0;
                size_t cut = program.find_last_of("\\/:");
                std::string name = cut == std::string::npos ? program : program.substr(cut + 1);
                std::string path = JoinSubPath(installer.context().targetDir, name);
                progress.setText(kProgressLine3, title);
                link->execute(AddItemCommand(path, title, icon, iconIndex));
            }
        }
        progress.step(1);
    }
    if (connected) {
        std::string field;
        for (InfLine line = first; line; line = InfNextLine(line)) {
            std::string group;
            InfGetField(line, 1, group);
            if (!InfGetField(line, 2, field) || field.empty())
                link->execute(ShowGroupCommand(group));
        }
        for (InfLine line = first; line; line = InfNextLine(line)) {
            if (InfGetField(line, 2, field)) {
                std::string group;
                InfGetField(line, 1, group);
                link->execute(CreateGroupCommand(group));
                break;
            }
        }
        link->execute(kExitProgmanCommand);
        link->close();
    }
    progress.close();
}

}  // namespace install
