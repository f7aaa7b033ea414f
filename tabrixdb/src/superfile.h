// Creating, opening and closing superfile hosts and their members.
#pragma once

#include <memory>
#include <string>

#include "host.h"

namespace tabrixdb {

struct MemberParams {
    FileKind kind = FileKind::kData;  // kData, kIndex or kDirectory
    int keyLength = 0;
    int keyType = 0;
    bool duplicates = false;
    int extension = 0;
    int mode = 0;  // file mode as the caller passed it
};

// Checks a file header read on open, in this order: file type 3 or more or
// role 7 or more (kUnknownFileType); node size: a host's must be 2048
// (kSuperfileBlockSize), an index's at most sectors * 128 (kNodeTooLarge);
// version (kVersionMismatch); key length 256 or more (kKeyTooLong); update
// flag 99 (kFileCompacted); further index members or a member number other
// than 0 (kBadIndexMembers). Then the values this handler relies on: role
// and type of the expected kind (kUnknownFileType) and sizes that hold
// together (kFileCorrupt).
int CheckHeader(const format::FileHeader& h, FileKind expected, int sectors);

// Creates a new host file with its resource anchor and member directory.
int CreateHost(const std::string& path, int extension, int mode, const HostOptions& opts,
               std::shared_ptr<Host>* out);
struct OpenOptions {
    bool readOnly = false;  // shared lock, nothing written
    bool checked = false;   // for update although not closed properly (checked by the caller)
};
// Opens a host and its member directory after handling a journal beside it
// (pager.h); for update, marks both open for update and arms the journal. A
// file for update whose update flag says it was not closed properly, and
// that had no journal, is refused with kNotClosedProperly unless `checked`.
int OpenHost(const std::string& path, const HostOptions& opts, const OpenOptions& how,
             std::shared_ptr<Host>* out);
// Creates a member (name after "!") and enters it in the member directory.
int CreateMember(Host& host, const std::string& name, const MemberParams& params,
                 MemberState** out);
// Opens a member found in the member directory.
int OpenMember(Host& host, const std::string& name, MemberState** out);
// Copies the host's file, as it is between transactions, to `destination`
// (through a temporary name, synced, renamed), with every update flag 0.
int CopyHost(Host& host, const std::string& destination);
// Writes a member's header with update flag 0 and forgets it.
int CloseMember(Host& host, MemberState* m);
// The key format of an index header.
KeyFormat FormatOf(const format::FileHeader& h);
// The member directory's key of a member name (space padded to 255 bytes).
std::string DirectoryKey(const std::string& name);

}  // namespace tabrixdb
