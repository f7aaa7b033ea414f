// The installer's run: find and read the script, ask for the target
// directory, check the free space, copy the product files, build the
// Program Manager groups and report completion. The dialogs come through
// InstallerUi, so that the run works the same under the Qt widgets and in
// tests.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "install/Copy.h"
#include "install/InfScript.h"
#include "install/InstallList.h"
#include "install/Progman.h"
#include "install/Progress.h"

namespace install {

// Exit codes of the program: done, cancelled by the user, failed (or not
// complete).
inline constexpr int kExitComplete = 0;
inline constexpr int kExitCancelled = 1;
inline constexpr int kExitFailed = 2;

class Installer;

class InstallerUi {
  public:
    virtual ~InstallerUi() = default;
    // The install dialog, started with the default directory. The entered
    // directory, or nothing when the user cancelled (and confirmed).
    virtual std::optional<std::string> installDialog(Installer& installer,
                                                     const std::string& defaultDir) = 0;
    // The disk prompt: the disk's label and the directory looked in, and
    // why it is asked again ("" the first time; else that the folder given
    // does not hold the disk's files); the directory entered, or nothing for
    // Cancel.
    virtual std::optional<std::string> diskPrompt(Installer& installer, const std::string& label,
                                                  const std::string& directory,
                                                  const std::string& problem) = 0;
    // The copy error dialog: kAnswerExit, kAnswerIgnore or kAnswerRetry.
    virtual int copyErrorDialog(Installer& installer, const std::string& text) = 0;
    // Serves waiting user input while files are copied (Cancel, F3).
    virtual void pumpEvents(Installer&) {}
    // The view of the progress dialog when it opens; nullptr for none.
    virtual std::unique_ptr<ProgressView> makeProgressView(Installer&) { return nullptr; }
    // Screen size for the Program Manager placement.
    virtual void screenSize(int& width, int& height) {
        width = 640;
        height = 480;
    }
};

// Where the script is looked for, in order: beside the installer
// (`programDir`), then the current directory, then the Windows directory.
std::vector<std::string> ScriptSearchDirectories(const std::string& programDir);
// The script file (its name matched without regard to case) in the first of
// the directories that holds it; "" when none does.
std::string FindScript(const std::vector<std::string>& directories, const std::string& name);

// The free-space rule: the target passes when the file system that holds it
// has at least `needed` bytes free.
bool EnoughSpace(std::int64_t freeBytes, std::int64_t needed);

// The end message of an installation and whether it is the message of a
// complete one: the files that were not copied, whether the menu groups
// were made, and a list of installed files that could not be written
// (listProblem, "" when it was).
struct EndReport {
    std::string text;
    bool complete = false;
};
// A dialog names the first few files and counts the rest; an unattended
// run names them all (`namedFiles`).
inline constexpr size_t kFilesNamedInDialogs = 10;
EndReport InstallEndReport(const std::vector<std::string>& notCopied, const GroupsResult& groups,
                           const std::string& listProblem,
                           size_t namedFiles = kFilesNamedInDialogs);

// How a run goes.
struct RunOptions {
    // The folder shown in the install dialog; "" for [data] defdir.
    std::string target;
    // Installs into `target` (or defdir) without the install dialog: a
    // folder that cannot be used ends the run as failed.
    bool unattended = false;
};

class Installer {
  public:
    explicit Installer(InstallerUi& ui);
    ~Installer();

    // Finds and reads the script; false after the box that says why.
    bool startUp(const std::vector<std::string>& searchDirectories);
    // Uses a script already read (tests).
    void useScript(std::unique_ptr<InfScript> script);
    // The whole run after start-up; returns the exit code.
    int run(const RunOptions& options = {});
    // Removes what the list in a folder names: its menu groups, its files,
    // the list, and the folders left empty. `ask`: confirm first.
    int uninstall(const std::string& folder, bool ask);

    // The exit request (F3, the progress dialog's Cancel): asks, and on Yes
    // closes the progress dialog one level and stops the copying.
    void requestExit();
    bool quitRequested() const { return quit_; }

    // Copies what a copy-list section names; false when it is missing or
    // empty, or a copy failed or was stopped.
    bool copyFileList(const std::string& section);
    // The callback that wsCopy reports to.
    int copyEvent(int event, int number, std::string& text);

    // The dialog set-up's text rule: a text that is a script reference
    // becomes the referenced value.
    std::string dialogText(const std::string& text) const;

    CopyContext& context() { return context_; }
    Progress& progress() { return progress_; }
    InstallerUi& ui() { return ui_; }
    // Where the Program Manager stand-in is started from ("" for the one
    // beside the installer).
    void setProgmanProgram(const std::string& path) { progmanProgram_ = path; }
    const std::string& progmanProgram() const { return progmanProgram_; }
    // The link to the menu program; nullptr (the default) for the socket
    // link with the stand-in program. Not owned.
    void setProgmanLink(ProgmanLink* link) { progmanLink_ = link; }
    ProgmanLink* progmanLink() const { return progmanLink_; }
    // Measures the free bytes of a target (FreeBytes unless replaced).
    void setFreeSpaceProbe(std::function<std::int64_t(const std::string&)> probe) {
        freeSpace_ = std::move(probe);
    }
    // What "~" and a relative target are taken against: the user's home
    // folder and the current folder when the installer started.
    void setFolders(const std::string& home, const std::string& current) {
        home_ = home;
        startDir_ = current;
    }
    // What the last run did: the groups and the files not copied.
    const GroupsResult& groups() const { return groups_; }

  private:
    // The target folder from the dialog (or the options); nothing when the
    // run ends before copying, with `code` its exit code.
    std::optional<std::string> chooseTarget(const RunOptions& options, int& code);
    // Adds what this run wrote and made to the folder's list; "" or why not.
    std::string keepInstallList();
    void box(const std::string& text, bool systemModal = false);

    InstallerUi& ui_;
    std::unique_ptr<InfScript> script_;
    CopyContext context_;
    Progress progress_;
    bool quit_ = false;
    std::string progmanProgram_;
    ProgmanLink* progmanLink_ = nullptr;
    std::function<std::int64_t(const std::string&)> freeSpace_;
    std::string home_;
    std::string startDir_;
    GroupsResult groups_;
    // How many folders the running installation makes for its target.
    int madeFolders_ = 0;
    // The disk last asked for and the folder given for it, until one of its
    // files is copied.
    int promptedDisk_ = 0;
    std::string promptedFolder_;
};

// Exit confirmation: true on Yes.
bool ConfirmExit();

}  // namespace install
