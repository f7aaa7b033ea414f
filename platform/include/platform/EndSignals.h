// The signals by which the system asks a program to end: SIGTERM (a logout,
// a shutdown, kill), SIGINT (Ctrl+C) and SIGHUP (the terminal went away).
//
// Once installed, the first of them is only noted: its number is kept for
// EndSignal() and written as one byte into a pipe, whose read end a program
// with an event loop watches (a QSocketNotifier) and a loop without one
// polls EndSignal() for. The program then ends in its own time, closing
// what it has open. A second one while it does so ends the process at once,
// by that signal's default action. The handler does nothing else: no
// memory, no locks, no Qt.
#pragma once

namespace platform {

// Installs the handlers (and makes the pipe) once; a second call does
// nothing. False when the pipe or a handler could not be had: the signals
// then keep their default action.
bool InstallEndSignals();

// The read end of the pipe (non-blocking, closed on exec), or -1 before
// InstallEndSignals. Each signal noted writes one byte: its number.
int EndSignalFd();

// The number of the first signal noted, or 0 when none came.
int EndSignal();

// Gives the signals their default action again, closes the pipe and forgets
// the signal noted: for a test that goes on after one.
void UninstallEndSignals();

// "SIGTERM", "SIGINT" or "SIGHUP" ("a signal" for any other number).
const char* EndSignalName(int signal);

}  // namespace platform
