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
#include "install/Progress.h"

namespace install {

// Exit codes of the program.
inline constexpr int kExitComplete = 0;
inline constexpr int kExitCancelled = 1;
inline constexpr int kExitFailed = 2;

// Caption of the installer's own boxes.
inline constexpr const char* kInstallCaption = "Tabrix Install";

class Installer;

class InstallerUi {
  public:
    virtual ~InstallerUi() = default;
    // The install dialog, started with the default directory. The entered
    // directory, or nothing when the user cancelled (and confirmed).
    virtual std::optional<std::string> installDialog(Installer& installer,
                                                     const std::string& defaultDir) = 0;
    // The disk prompt: the disk's label and the directory looked in; the
    // directory entered, or nothing for Cancel.
    virtual std::optional<std::string> diskPrompt(Installer& installer, const std::string& label,
                                                  const std::string& directory) = 0;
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

// Where the script is looked for, in order.
std::vector<std::string> ScriptSearchDirectories(const std::string& programDir);
// The script file (its name matched without regard to case) in the first of
// the directories that holds it; "" when none does.
std::string FindScript(const std::vector<std::string>& directories, const std::string& name);

// The free-space rule: the target passes when the file system that holds it
// has at least `needed` bytes free.
bool EnoughSpace(std::int64_t freeBytes, std::int64_t needed);

class Installer {
  public:
    explicit Installer(InstallerUi& ui);
    ~Installer();

    // Finds and reads the script; false after the box that says why.
    bool startUp(const std::vector<std::string>& searchDirectories);
    // Uses a script already read (tests).
    void useScript(std::unique_ptr<InfScript> script);
    // The whole run after start-up; returns the exit code.
    int run();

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
    // Measures the free bytes of a target (FreeBytes unless replaced).
    void setFreeSpaceProbe(std::function<std::int64_t(const std::string&)> probe) {
        freeSpace_ = std::move(probe);
    }

  private:
    InstallerUi& ui_;
    std::unique_ptr<InfScript> script_;
    CopyContext context_;
    Progress progress_;
    bool quit_ = false;
    std::string progmanProgram_;
    std::function<std::int64_t(const std::string&)> freeSpace_;
};

// Exit confirmation: true on Yes.
bool ConfirmExit();

}  // namespace install
