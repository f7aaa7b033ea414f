// The one catalogue a command works on: opening it for reading or for
// changes, the outcome of the store's calls, and closing it.
#pragma once

#include <memory>
#include <string>

#include "store/Catalogue.h"
#include "store/Status.h"

namespace tool {

// The one catalogue a command works on takes the first slot.
inline constexpr int kSlot = 0;

// What the store said while a command ran: the command has done what was
// asked only when every call succeeded. The store has shown its boxes; the
// exit status follows from the statuses, not from what was shown.
class Outcome {
  public:
    void note(const store::Status& status) { first_.keepFirst(status); }
    template <typename T>
    T note(const store::Result<T>& result) {
        note(result.status);
        return result.value;
    }
    store::RecPos note(const store::Found& found) {
        note(found.status);
        return found.position;
    }
    bool ok() const { return first_.ok(); }
    int exit() const;

  private:
    store::Status first_;
};

// Opens an existing catalogue for reading: nothing is written to it (not
// even the flag that says it is open), so it works on files, folders and
// disks that cannot be written. Null after the store's message, or after
// "FILE: no such catalogue" when there is none.
std::unique_ptr<store::Catalogue> Open(const std::string& path);

// Opens an existing catalogue to change it; a missing one is not created
// (nor asked about). Null after the store's message or that one, and when it could only be opened
// for reading (then closed again, with a message saying why).
std::unique_ptr<store::Catalogue> OpenToChange(const std::string& path);

// Closes the catalogue (a failure to close is a failure of the command) and
// gives the exit status.
int Finish(store::Catalogue& catalogue, Outcome& outcome);

bool Exists(const std::string& path);
// Whether the two paths name one file.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace tool
