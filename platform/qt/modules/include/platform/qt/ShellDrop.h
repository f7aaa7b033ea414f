// The entries of the drop module (libtabrixshelldrop.so), which the program
// loads at start-up when it lies beside the executable and resolves by name:
// DRAGACCEPTFILES, DRAGQUERYFILE and DRAGFINISH. With it, a widget that
// accepts files receives a DropFilesEvent for every drop of local files from
// a file manager; the event carries a drop handle that the receiver queries
// and finishes.
#pragma once

#include <QEvent>

extern "C" {
// accept != 0: the widget takes dropped files; 0: it no longer does.
typedef void (*DragAcceptFilesProc)(void* widget, int accept);
// index 0xFFFFFFFF: the number of files. Otherwise copies the name of file
// `index` (the file system's bytes) into buffer, at most size - 1 bytes and a NUL, and returns
// its length; with buffer nullptr only returns the length.
typedef unsigned (*DragQueryFileProc)(void* drop, unsigned index, char* buffer, unsigned size);
// Releases the drop handle.
typedef void (*DragFinishProc)(void* drop);
}

namespace platform::qt {

inline constexpr QEvent::Type kDropFilesEvent = static_cast<QEvent::Type>(QEvent::User + 563);

class DropFilesEvent : public QEvent {
  public:
    explicit DropFilesEvent(void* drop) : QEvent(kDropFilesEvent), drop_(drop) {}
    void* drop() const { return drop_; }

  private:
    void* drop_;
};

}  // namespace platform::qt
