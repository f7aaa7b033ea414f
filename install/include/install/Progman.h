// Program Manager groups: the placement in progman.ini, the command strings,
// and the building of the groups that the script lists, over a conversation
// with Program Manager (our stand-in, started when nobody answers).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace install {

class Installer;

// An argument as Program Manager reads it: as it stands when it holds no
// separator, quote or bracket, else between double quotes with inner quotes
// doubled.
std::string ProgmanArgument(const std::string& text);
std::string DeleteGroupCommand(const std::string& group);
std::string CreateGroupCommand(const std::string& group);
std::string ShowGroupCommand(const std::string& group);
// The title always stands between double quotes.
std::string AddItemCommand(const std::string& program, const std::string& title,
                           const std::string& iconFile, int iconIndex);
inline constexpr const char* kExitProgmanCommand = "[exitprogman(1)]";

// "Window" in [Settings] of progman.ini, from the screen size.
std::string ProgmanPlacement(int screenWidth, int screenHeight);
void SetProgmanPlacement(int screenWidth, int screenHeight);

// The installer's end of the conversation.
class ProgmanLink {
  public:
    virtual ~ProgmanLink() = default;
    // Connects, starting Program Manager when nobody answers.
    virtual bool connect() = 0;
    virtual bool execute(const std::string& command) = 0;
    // Forgets the conversation.
    virtual void close() = 0;
};

// Over the local socket; `program` is the stand-in to start when nobody
// answers.
std::unique_ptr<ProgmanLink> MakeSocketProgmanLink(const std::string& program);

// What building (or removing) the menu groups came to.
struct GroupsResult {
    bool listed = false;            // the script lists groups (or the list names some)
    bool answered = false;          // the menu program answered
    bool complete = false;          // every group and item was made (or removed)
    bool cancelled = false;         // the user ended the installation meanwhile
    std::vector<std::string> made;  // the groups created
};

// Builds the groups of [progman.groups]; link nullptr uses the installer's
// link (the socket link with its stand-in program unless a test set one).
// Waiting user input (Cancel, F3) is served between the commands, and a
// confirmed exit stops the building.
GroupsResult BuildProgmanGroups(Installer& installer, ProgmanLink* link = nullptr);
// Deletes the named groups (an uninstall).
GroupsResult RemoveProgmanGroups(Installer& installer, const std::vector<std::string>& groups);

}  // namespace install
