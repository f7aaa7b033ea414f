/*
 * Opens the catalogue of a command, for reading or for changes, and closes it with an exit status.
 * A missing file is reported before the store is asked, and the path is registered before opening
 * so that the store's messages can show it as it was typed. A null pointer means the reason has
 * been reported; otherwise the caller ends with Finish.
 */
#include "ToolCatalogue.h"

#include <sys/stat.h>

#include "ToolIo.h"

namespace tool {

int Outcome::exit() const {
    return ok() ? kExitOk : kExitFailed;
}

std::unique_ptr<store::Catalogue> Open(const std::string& path) {
    if (NoSuchCatalogue(path)) {
        return nullptr;
    }
    AddMessagePath(path);
    return std::move(store::Catalogue::Open(kSlot, path, store::Access::ReadOnly).value);
}

std::unique_ptr<store::Catalogue> OpenToChange(const std::string& path) {
    if (NoSuchCatalogue(path)) {
        return nullptr;
    }
    AddMessagePath(path);
    std::unique_ptr<store::Catalogue> cat =
        std::move(store::Catalogue::Open(kSlot, path, store::Access::Update).value);
    // Opening for update can still yield a read-only catalogue; it is closed here, so the caller
    // has nothing to finish.
    if (cat && cat->readOnly()) {
        cat->close();
        Fail(path + " can be read but not changed (see above); nothing was changed");
        return nullptr;
    }
    return cat;
}

int Finish(store::Catalogue& catalogue, Outcome& outcome) {
    // Closing can fail too, so its status is noted before the exit status is worked out.
    outcome.note(catalogue.close());
    return outcome.exit();
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Compares device and inode, so links and different spellings of a path count as one file; if
// either cannot be examined the answer is false.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace tool
