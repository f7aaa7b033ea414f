/*
 * Turns requests to end the program into bytes on a pipe, so that ordinary code can wait for them
 * on a descriptor. InstallEndSignals makes the pipe before it sets the handler, which notes the
 * first signal and writes its number; EndSignalFd and EndSignal give the two to the caller.
 */
#include "platform/EndSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace platform {

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

int g_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_first = 0;

extern "C" void NoteEndSignal(int number) {
    if (g_first != 0) {
        // Asked again while ending: now.
        ::signal(number, SIG_DFL);
        ::raise(number);
        // The signal is blocked while its handler runs, so the raised one takes its default action
        // once this returns.
        return;
    }
    g_first = number;
    // The write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

bool InstallEndSignals() {
    if (g_pipe[0] >= 0)
        return true;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return false;
    }
    struct sigaction action {};
    action.sa_handler = NoteEndSignal;
    sigemptyset(&action.sa_mask);
    // While one of them is handled the others wait, so that two that come
    // together are taken one after the other.
    for (const int number : kEndSignals) sigaddset(&action.sa_mask, number);
    action.sa_flags = SA_RESTART;
    bool all = true;
    for (const int number : kEndSignals) all = ::sigaction(number, &action, nullptr) == 0 && all;
    return all;
}

void UninstallEndSignals() {
    if (g_pipe[0] < 0)
        return;
    // The handlers go first, since one that ran after the close would write to a closed
    // descriptor.
    for (const int number : kEndSignals) ::signal(number, SIG_DFL);
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
    g_first = 0;
}

int EndSignalFd() {
    return g_pipe[0];
}

int EndSignal() {
    return g_first;
}

const char* EndSignalName(int signal) {
    switch (signal) {
        case SIGTERM:
            return "SIGTERM";
        case SIGINT:
            return "SIGINT";
        case SIGHUP:
            return "SIGHUP";
        default:
            break;
    }
    return "a signal";
}

}  // namespace platform
