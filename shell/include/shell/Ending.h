// The program ended by the system rather than by the user: SIGTERM (a
// logout, a shutdown, kill), SIGINT (Ctrl+C), SIGHUP (the terminal went
// away), and the display going away.
//
// A signal ends the program as File > Exit does, without asking anything
// (EndProgram): a running import or export stops after its current line and
// commits what it read, as Stop does; open dialogs are cancelled; the
// workspace is saved and every catalogue is closed properly; the program
// exits with status 0. A second signal meanwhile ends it at once
// (platform/EndSignals.h).
//
// The display going away: Qt ends the program itself (exit status 1) right
// after it warns that its connection to the display broke, and runs no
// event loop any more. From that warning the catalogues are closed properly
// and the workspace is saved, and the program exits with status 0 at once;
// only a commit being written at that moment is left to the journal (the
// next open undoes it).
#pragma once

#include <memory>

#include "platform/MessageBox.h"

class QSocketNotifier;

namespace shell {

// While it lives, the end signals are watched: the first one that comes
// calls EndProgram from the event loop (the signal handler itself only
// notes it). Made before start-up, so that a question of the start-up (a
// catalogue to create) is cancelled too.
class EndSignalWatcher {
  public:
    EndSignalWatcher();
    ~EndSignalWatcher();
    EndSignalWatcher(const EndSignalWatcher&) = delete;
    EndSignalWatcher& operator=(const EndSignalWatcher&) = delete;

  private:
    std::unique_ptr<QSocketNotifier> notifier_;
};

// Ends the program as File > Exit does, without a question:
//  E1. From now on Ending() is true: message boxes are not shown but
//      answered as cancelled (EndingMessageBoxes), and a running import or
//      export stops after its current line (its status window asks).
//  E2. Every modal dialog (message boxes and the status windows included)
//      is cancelled and every open menu closed.
//  E3. Once the loops they ran have returned (nothing modal is up and only
//      the program's own loop runs), the frame is closed as by Exit: the
//      workspace is saved and every catalogue closed with its windows and
//      its modeless dialogs (the editor, the search dialog). Until the frame
//      has closed, E2 and E3 are tried again every few milliseconds (a
//      dialog that a cancelled one led to, a catalogue that could not close
//      yet).
// Does nothing without an Application or when it is ending already.
void EndProgram();

// Whether the program is ending: EndProgram was called, or an end signal
// came (which EndProgram follows as soon as the event loop runs).
bool Ending();

// The program's message boxes while it ends: each is written to standard
// error ("caption: text [answered Cancel]", as the command-line tool writes
// them) and answered as if it was cancelled (platform::CancelAnswer);
// otherwise `shown` shows it.
class EndingMessageBoxes : public platform::MessageBoxService {
  public:
    explicit EndingMessageBoxes(platform::MessageBoxService& shown) : shown_(shown) {}
    platform::Answer show(const platform::MessageBoxRequest& request) override;

  private:
    platform::MessageBoxService& shown_;
};

// While it lives, Qt's warning that the connection to the display broke
// closes the catalogues and saves the workspace before Qt ends the program
// (the file comment); other messages go on to the handler before it.
class DisplayLossGuard {
  public:
    DisplayLossGuard();
    ~DisplayLossGuard();
    DisplayLossGuard(const DisplayLossGuard&) = delete;
    DisplayLossGuard& operator=(const DisplayLossGuard&) = delete;
};

}  // namespace shell
