// Opening and creating catalogues with their three windows, and the
// workspace kept in the INI file.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace shell {

class OpenCatalogue;

// Opens (or with create, creates) a catalogue in the lowest free slot and
// gives it its three windows. fileName empty: the user is asked. A file name
// is the file system's own bytes; a relative one is made absolute. remembered
// is the index of the INI entries to place the windows from (0 to 4), or -1.
// Everything it reports it shows itself. A file to open that is no catalogue
// but an exchange file (exchange::LooksLikeExchangeFile) is said to be one,
// and its articles are offered for import into the active catalogue.
void OpenDatabase(bool create, const std::string& fileName, int remembered);

// Repairs the catalogue open in `slot` after a change met damage and the
// user chose the repair: closes it (its windows may refuse), repairs it in
// place (store::RepairInPlace, with its messages) and opens the repaired one.
void RepairOpenCatalogue(int slot);

// Imports the exchange file `path` into the catalogue of `window`, as File >
// Import does once its file is chosen. The article module sets it; until
// then an exchange file opened as a catalogue is only said to be one.
class CatalogueWindow;
void SetImportFileHandler(
    std::function<void(CatalogueWindow& window, const std::string& path)> handler);

// The name a given catalogue name stands for: ".DAT" appended when the file
// name has no dot after its first character.
std::string CatalogueFileName(const std::string& given);

// The name shown in window titles: the path itself up to 15 characters,
// else "/.../" and the file's base name without its extension.
std::string DisplayName(const std::string& path);
// The names of catalogues open together: as DisplayName, with as many of
// the folders before the base name as tell the paths apart
// ("/.../a/SMALL" and "/.../b/SMALL"); the whole path when only that does.
std::vector<std::string> DisplayNames(const std::vector<std::string>& paths);
// Gives the windows of every open catalogue their titles again ("%s - %s"
// with DisplayNames), after a catalogue opened or closed.
void RetitleCatalogues();

// The open catalogue with that path (the same file, whatever the name), or
// nullptr.
OpenCatalogue* FindOpenCatalogue(const std::string& path);

// Writes the section "WinPos": the open catalogues, every window's
// rectangle and options, the window order, the frame's rectangle and the two
// dialog positions.
void SaveWindowPlacement();

// Brings the windows to the top in the order of "WindowOrder".
void ApplyWindowOrder(const std::string& order);

}  // namespace shell
