// The mark of an import that is running into a catalogue: the file
// NAME.DAT-import beside the catalogue names the exchange file being read
// while the import runs. An import that ends, however it ends, takes it away
// again; one that a crash or a kill ended leaves it, and the next open of the
// catalogue says how many articles it holds and how to finish the import.
#pragma once

#include <optional>
#include <string>

namespace store {

// The mark's file beside a catalogue.
std::string ImportMarkPath(const std::string& cataloguePath);

class ImportMark {
  public:
    // Writes the mark (nothing when it cannot be written: the catalogue's
    // folder may be read-only; the import goes on without it).
    ImportMark(const std::string& cataloguePath, const std::string& importPath);
    // Takes it away.
    ~ImportMark();
    ImportMark(const ImportMark&) = delete;
    ImportMark& operator=(const ImportMark&) = delete;

  private:
    std::string path_;
};

// The exchange file that a mark left beside the catalogue names, or nullopt
// when there is none. The mark is taken away once read (the user is then
// told). A symbolic link is not followed.
std::optional<std::string> TakeLeftImportMark(const std::string& cataloguePath);

}  // namespace store
