// The shell's dialogs (Preferences, Get Information, About, and the
// program's own Create Database and Open Database dialogs), the way every
// modal dialog is run, and dialog help.
#pragma once

#include <QDialog>
#include <QEvent>
#include <functional>
#include <string>

namespace shell {

class OpenCatalogue;

// Centres a window over the frame, kept on the screen.
void CenterOverFrame(QWidget* dialog);

// Runs a modal dialog. A test seam: a function queued with
// OnNextDialog runs once the next dialog is up, with that dialog (it can
// set fields and press buttons); tests queue one per dialog they expect.
int RunModal(QDialog* dialog);
void OnNextDialog(std::function<void(QDialog*)> drive);
bool HasPendingDialogDrivers();
void ClearDialogDrivers();
// Runs the next queued driver on a dialog that is already running (the
// common-dialog module calls this through its hook).
void RunPendingDialogDriver(QDialog* dialog);

// The event that F1 in a dialog becomes (the dialog never sees the key).
QEvent::Type HelpHookEvent();
// Installs the application-wide filter that turns F1 in a dialog into
// HelpHookEvent posted to the dialog. Returns false when no event type
// could be had.
bool InstallDialogHelpHook();
void RemoveDialogHelpHook();

// A dialog with a help topic: its Help button and F1 request it; 0 = none.
class HelpDialog : public QDialog {
    Q_OBJECT
  public:
    HelpDialog(QWidget* parent, int helpContext);
    int helpContext() const { return helpContext_; }
    void showHelp();

  protected:
    bool event(QEvent* event) override;

  private:
    int helpContext_;
};

// Preferences: edits and writes the Preferences. Returns 1 for OK.
int RunPreferencesDialog(QWidget* owner);
// Get Information for an open catalogue.
int RunGetInfoDialog(QWidget* owner, const OpenCatalogue& catalogue);
// About Tabrix.
int RunAboutDialog(QWidget* owner);

// The program's own file dialogs. They fill *path and return true, or
// return false when cancelled.
bool RunCreateFilesDialog(QWidget* owner, std::string* path);
// With `readOnly`, the dialog has a "Read Only" box whose state comes back there.
bool RunOpenFilesDialog(QWidget* owner, std::string* path, bool* readOnly = nullptr);

}  // namespace shell
