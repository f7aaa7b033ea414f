// Creating, opening and closing the file set of a catalogue: the superfile
// host at nBaseFile and its ten members at nBaseFile + 2 .. nBaseFile + 11
// (the handler keeps the member directory at nBaseFile + 1).
//
// Messages about whole files are shown through the message-box service, owned
// by the MDI client, captioned with the program name, with the stop icon.
#pragma once

#include <string>

#include "store/FileHandler.h"

namespace store {

// Deletes any file of that path, then creates the host, the three data files
// with their resources ("Revision" and "NumRecs" 0 in the article data file,
// "NumRecs" 0 in the others) and the seven indexes, and leaves them open.
// Returns true when all exist and are open. On failure the message has been
// shown, every file created so far is closed again (without close messages)
// and the half-made catalogue file is removed, so that nothing stays open
// under the slot's numbers and nothing on disk looks like a catalogue.
bool CreateDatabaseFiles(int nBaseFile, const std::string& path);

// Opens the host and its ten members. A missing file is created when the user
// answers OK to "File %s does not exist. Create it?"; a read-only file is
// made writable when the user answers OK to "... is write protected ...".
// Returns true when all files are open. On failure or refusal returns false
// after the message (if any) and with every file it opened closed again.
bool OpenDatabaseFiles(int nBaseFile, const std::string& path);

// Whether the file at `path` is open as a catalogue, in this program or in
// another: the handler locks every file it has open. Such a file must not be
// deleted or truncated (on Linux both succeed, and the catalogue would be
// destroyed or go on writing into a file without a name).
bool IsOpenCatalogueFile(const std::string& path);

// Closes the members from nBaseFile + 11 down to nBaseFile + 2, then the host.
// Each failure shows "An error occurred while closing file. Error %d." and
// closing goes on.
void CloseDatabaseFiles(int nBaseFile);

}  // namespace store
