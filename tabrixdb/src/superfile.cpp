/*
 * Creates, opens, copies and closes hosts: single disk files that hold several members, each
 * described by a header inside a record of its own. A member directory, itself a member with a
 * tree, maps padded names to header positions: creating a member adds an entry there, opening one
 * looks it up. The host header and the directory's state must therefore be in place before other
 * members can be found or made. CheckHeader judges the headers read from disk. Open members live
 * as MemberState objects in the host's list until CloseMember drops them.
 */
#include "superfile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "btree.h"
#include "resources.h"
#include "tabrixdb/errors.h"

namespace tabrixdb {

using format::FileHeader;

// Also applied to hosts and data members, since AddState and CheckHeader call it for those too.
// The header's numeric duplicates field becomes a flag here, so CheckHeader has to refuse values
// above 1 separately.
KeyFormat FormatOf(const FileHeader& h) {
    return KeyFormat::ForKeyType(h.keyLength, h.keyType, h.duplicates != 0, h.padByte);
}

// Longer names are cut to the key size, so two names that differ only beyond it give the same key.
// Trailing spaces do not count either: "ab" and "ab " lead to one directory entry.
std::string DirectoryKey(const std::string& name) {
    std::string key(format::kMemberNameSize, ' ');
    std::memcpy(key.data(), name.data(), name.size() < key.size() ? name.size() : key.size());
    return key;
}

// Returns 0 or the code of the first check that fails, so moving a check changes what callers see
// for a header with several faults. The sizes are checked here against each other; positions are
// left to OpenHost and ReadMemberHeader, which know the file's end.
int CheckHeader(const FileHeader& h, FileKind expected, int sectors) {
    if (h.fileType >= 3 || h.role >= 7)
        return kUnknownFileType;
    if (expected == FileKind::kHost) {
        if (h.nodeSize != format::kHostNodeSize)
            return kSuperfileBlockSize;
    } else if (h.fileType == format::kTypeIndex) {
        // With 32 sectors the largest node accepted is 32 * 128 = 4096 bytes. Data members pass
        // through neither branch, so their node size is not limited here.
        if (h.nodeSize > sectors * 128)
            return kNodeTooLarge;
    }
    if (h.version != format::kVersion)
        return kVersionMismatch;
    if (h.keyLength >= 256)
        return kKeyTooLong;
    if (h.updateFlag == format::kFlagCompacted)
        return kFileCompacted;
    // This handler keeps one index per index file.
    if (h.extraMembers != 0 || h.memberNumber != 0)
        return kBadIndexMembers;

    switch (expected) {
        case FileKind::kHost:
            if (h.role != format::kRoleHost || h.fileType != format::kTypeVariable)
                return kUnknownFileType;
            break;
        case FileKind::kDirectory:
            if (h.role != format::kRoleDirectory || h.fileType != format::kTypeIndex)
                return kUnknownFileType;
            break;
        // Both kinds ask for the member role alone. The file type is not compared, because
        // ReadMemberHeader picks between the two from that very type.
        case FileKind::kData:
        case FileKind::kIndex:
            if (h.role != format::kRoleMember)
                return kUnknownFileType;
            break;
    }
    // A host is included although its type is variable, because its header carries key and leaf
    // sizes as well. Data members skip the whole block.
    if (h.fileType == format::kTypeIndex || expected == FileKind::kHost) {
        // The tree code relies on these.
        const int usable = h.nodeSize - static_cast<int>(format::kNodeHeaderSize);
        KeyFormat f = FormatOf(h);
        // With duplicates, the largest leaf entry is taken as 4 bytes less than the largest entry
        // of any kind: a maximum of 50 gives 46 here, and 50 without duplicates.
        const int maxLeafEntry = f.MaxEntryBytes() - (f.duplicates ? 4 : 0);
        // With duplicates the key length has to exceed 4: a length of 4 is refused and 5 passes.
        // Without duplicates, 1 is enough.
        if (h.keyLength == 0 || (f.duplicates && h.keyLength <= 4))
            return kFileCorrupt;
        // Bits 2 and 3 are the only ones allowed, so key types 0, 4, 8 and 12 pass and, for
        // example, 16 is refused. The member directory uses 12.
        if ((h.keyType & ~0x0C) != 0)
            return kFileCorrupt;
        // A leaf must take two of the largest leaf entries and a node three of the largest
        // entries. With 100-byte entries and no duplicates, that means a leaf capacity of at least
        // 200 and a usable size of at least 300.
        if (h.usable != usable || h.leafCapacity > usable || h.leafCapacity < 2 * maxLeafEntry ||
            usable < 3 * f.MaxEntryBytes())
            return kFileCorrupt;
        // The leaf capacity follows from node size, key length, key type and
        // duplicates flag. Holding the header to it also catches a damaged
        // key length, which would otherwise make the calls read and write
        // past the key buffers their callers size for the real one.
        if (h.leafCapacity !=
                format::LeafCapacity(h.nodeSize, h.keyLength, h.keyType, f.duplicates) ||
            h.nodeQuarter != h.nodeSize / 4 || h.duplicates > 1)
            return kFileCorrupt;
    }
    // A host's key settings are fixed. These are the values CreateHost writes, so a change there
    // has to be made here too, or new hosts could not be opened again.
    if (expected == FileKind::kHost &&
        (h.keyLength != format::kFreeKeyLength || h.duplicates != 1 || h.keyType != 0))
        return kFileCorrupt;
    return 0;
}

namespace {

// Fills in a header in memory only; CreateMember encodes and writes it. The kind decides the first
// half, and the sizes at the end are derived from what that half has set, so they must stay last.
FileHeader NewMemberHeader(const MemberParams& s, int sectors, std::uint32_t id,
                           std::uint32_t hdrPos) {
    FileHeader h;
    h.version = format::kVersion;
    h.memberId = id;
    h.headerPos = hdrPos;
    h.updateFlag = format::kFlagOpen;
    h.byte96 = 255;
    if (s.kind == FileKind::kData) {
        h.nodeSize = format::kDataNodeSize;
        h.extensionSize = static_cast<std::uint16_t>(s.extension);
        h.fileMode = static_cast<std::uint16_t>(s.mode | format::kModeMemberBit);
        h.keyType = 0;
        h.duplicates = 1;
        h.byte59 = 1;
        h.padByte = 0;
        h.fileType = format::kTypeVariable;
        h.keyLength = format::kFreeKeyLength;
        h.role = format::kRoleMember;
    } else {
        // Leaves room for the record header, so that node and record header together take sectors
        // * 128 bytes. With 8 sectors that is 1024 bytes, of which the node gets 1024 less the
        // record header.
        h.nodeSize = static_cast<std::uint16_t>(sectors * 128 - format::kRecordHeaderSize);
        h.keyType = static_cast<std::uint8_t>(s.keyType);
        h.duplicates = s.duplicates ? 1 : 0;
        h.byte59 = static_cast<std::uint8_t>((s.keyType >> 4) & 1);
        h.padByte = ' ';
        h.fileType = format::kTypeIndex;
        h.keyLength = static_cast<std::uint16_t>(s.keyLength);
        if (s.kind == FileKind::kDirectory) {
            h.fileMode = format::kModeDirectory;
            h.extensionSize = static_cast<std::uint16_t>(s.keyLength);
            h.role = format::kRoleDirectory;
        } else {
            h.fileMode = static_cast<std::uint16_t>(s.mode | format::kModeMemberBit);
            h.extensionSize = static_cast<std::uint16_t>(s.extension);
            h.role = format::kRoleMember;
        }
    }
    // Needs the final file mode, including the member bit added above for data and index members.
    h.permanentMode = h.fileMode & format::kModePermanentMask;
    // Ends are offsets of the last byte, not lengths, hence the 1 taken off.
    h.physicalEnd = h.nodeSize - 1u;
    h.logicalEnd = h.physicalEnd;
    // For an index, CheckHeader works out this value and the two below again on the next open and
    // refuses the file when they differ. They have to be computed the same way in both places.
    h.usable = static_cast<std::uint16_t>(h.nodeSize - format::kNodeHeaderSize);
    h.leafCapacity = format::LeafCapacity(h.nodeSize, h.keyLength, h.keyType, h.duplicates != 0);
    h.nodeQuarter = h.nodeSize / 4;
    return h;
}

// Gives 0 and the header position, kFileNotOpened when the directory has no such name, or another
// code when the search itself failed. CreateMember depends on that difference: kFileNotOpened is
// what tells it the name is free.
int LookUpMember(Host& host, const std::string& name, std::uint32_t* hdrPos) {
    MemberState* dir = nullptr;
    for (auto& m : host.members())
        if (m->kind == FileKind::kDirectory)
            dir = m.get();
    // CreateHost and OpenHost put the directory's state in the list, so a host without one cannot
    // be searched.
    if (dir == nullptr)
        return kFileCorrupt;
    std::string key = DirectoryKey(name);
    Cursor c;
    bool found = false;
    int rc = btree::Find(host.TreeOf(*dir), btree::Seek::kEqual,
                         reinterpret_cast<const std::uint8_t*>(key.data()), &c, &found);
    if (rc != 0)
        return rc;
    if (!found)
        return kFileNotOpened;
    *hdrPos = c.ptr;
    return 0;
}

// Reads and checks the header of a member at hdrPos, with its member record.
int ReadMemberHeader(Host& host, std::uint32_t hdrPos, FileKind expected, int sectors,
                     FileHeader* out) {
    // Checked before the subtraction below: the positions are unsigned, so a small one would wrap
    // around to a huge record position. It also keeps members out of the reserved area at the
    // start of the file.
    if (hdrPos < format::kHostReserved + format::kMemberHeaderOffset)
        return kFileCorrupt;
    format::RecordHeader rh;
    int rc = host.ReadRecordHeader(hdrPos - format::kMemberHeaderOffset, &rh);
    if (rc != 0)
        return rc;
    // The record has to be in use, belong to the host (owner 0) and have exactly the data length
    // that CreateMember gives it. A stale or damaged position is thus caught before the header is
    // decoded.
    if (rh.mark != format::kMarkInUse || rh.memberId != 0 ||
        rh.dataLength != format::kMemberRecordData)
        return kFileCorrupt;
    std::uint8_t b[format::kHeaderSize];
    rc = host.ReadAt(hdrPos, b, sizeof b);
    if (rc != 0)
        return rc;
    FileHeader h = FileHeader::Decode(b);
    // Callers that do not know the type pass kIndex, and the header settles it. For the directory
    // the expectation stands, so a variable file in its place is refused by CheckHeader.
    if (expected != FileKind::kDirectory && h.fileType == format::kTypeVariable)
        expected = FileKind::kData;
    rc = CheckHeader(h, expected, sectors);
    if (rc != 0)
        return rc;
    // A header stores its own position, which exposes a pointer to the wrong place. Ids are handed
    // out by the host's counter from 1 on: with a counter of 5, ids 1 to 5 pass, 0 and 6 do not.
    if (h.headerPos != hdrPos || h.memberId == 0 || h.memberId > host.self().hdr.counter)
        return kFileCorrupt;
    // Member positions are offsets in the host file, so the host's logical end bounds them, not
    // the member's own.
    const std::uint32_t end = host.self().hdr.logicalEnd;
    if (h.root > end || h.resourceAnchor > end || h.counter > end)
        return kFileCorrupt;
    *out = h;
    return 0;
}

// The state is a separate heap object, so the pointer returned stays valid while the list grows.
// The host owns it; it ends when CloseMember erases it or the host goes.
MemberState* AddState(Host& host, FileKind kind, const FileHeader& h, std::uint32_t hdrPos,
                      const std::string& name) {
    auto m = std::make_unique<MemberState>();
    m->kind = kind;
    m->hdr = h;
    m->hdrPos = hdrPos;
    m->name = name;
    m->fmt = FormatOf(h);
    host.members().push_back(std::move(m));
    return host.members().back().get();
}

}  // namespace

// The steps run from the inside out: id, record with header, state in memory, resource anchor, and
// the directory entry last. A failure before the last step leaves no name that leads to a
// half-made member. `out` is set only on success.
int CreateMember(Host& host, const std::string& name, const MemberParams& params,
                 MemberState** out) {
    if (host.broken())
        return host.broken();
    const bool directory = params.kind == FileKind::kDirectory;
    // The directory is made while no directory exists, so there is nothing to look its name up in.
    if (!directory) {
        std::uint32_t existing = 0;
        int rc = LookUpMember(host, name, &existing);
        if (rc == 0)
            return kFileExists;
        if (rc != kFileNotOpened)
            return rc;
    }
    host.NoteNewMember();
    MemberState& hs = host.self();
    // The raised counter goes into the host header as well: a counter of 7 gives id 8 and becomes
    // 8. ReadMemberHeader refuses ids above the counter, so the two must not drift apart.
    const std::uint32_t id = hs.hdr.counter + 1;
    hs.hdr.counter = id;
    hs.dirty = true;
    std::uint32_t pos = 0, total = 0;
    const std::uint32_t need = format::kRecordHeaderSize + format::kMemberRecordData;
    int rc = host.AllocRecord(0, need, &pos, &total);
    if (rc != 0)
        return rc;
    // The directory and the host header store the position of the file header inside the record,
    // not of the record. ReadMemberHeader takes the same offset off again to reach the record
    // header.
    const std::uint32_t hdrPos = pos + format::kMemberHeaderOffset;
    FileHeader h = NewMemberHeader(params, host.options().sectors, id, hdrPos);

    std::vector<std::uint8_t> rec(need, 0);
    format::RecordHeader rh;
    rh.mark = format::kMarkInUse;
    rh.total = total;
    rh.dataLength = format::kMemberRecordData;
    rh.Encode(rec.data());
    // The directory has no name, so its name field keeps the zeros the buffer was filled with.
    if (!directory) {
        std::memset(rec.data() + format::kRecordHeaderSize, ' ', format::kMemberNameSize);
        std::memcpy(rec.data() + format::kRecordHeaderSize, name.data(), name.size());
    }
    h.Encode(rec.data() + format::kMemberHeaderOffset);
    rc = host.WriteAt(pos, rec.data(), need);
    if (rc != 0)
        return rc;
    // The anchor and the tree work on a MemberState, so the state has to exist before either is
    // written.
    MemberState* m = AddState(host, params.kind, h, hdrPos, name);
    if ((h.fileMode & format::kModeNoResources) == 0) {
        rc = WriteAnchor(host, *m);
        if (rc != 0)
            return rc;
    }
    // The directory cannot list itself; the host header is what leads OpenHost to it.
    if (directory) {
        hs.hdr.directoryPos = hdrPos;
    } else {
        MemberState* dir = nullptr;
        for (auto& s : host.members())
            if (s->kind == FileKind::kDirectory)
                dir = s.get();
        if (dir == nullptr)
            return kFileCorrupt;
        std::string key = DirectoryKey(name);
        rc = btree::Insert(host.TreeOf(*dir), reinterpret_cast<const std::uint8_t*>(key.data()),
                           hdrPos);
        if (rc != 0)
            return rc;
    }
    *out = m;
    return 0;
}

// On failure after the file was made, the file is removed again. The header is filled in first,
// then written, and only then is the directory created, because that allocates its record through
// the host.
int CreateHost(const std::string& path, int extension, int mode, const HostOptions& opts,
               std::shared_ptr<Host>* out) {
    FileSystem& fs = CurrentFileSystem();
    std::unique_ptr<Pager> pager;
    int rc = Pager::Create(fs, path, &pager);
    if (rc != 0) {
        // These codes tell the caller something specific about the path and pass through. Other
        // failures become the general kCannotCreateData.
        if (rc == kFileExists || rc == kFileLocked || rc == kNoPermission || rc == kFileNotOpened ||
            rc == kNotRegularFile || rc == kUnsafeName)
            return rc;
        return kCannotCreateData;
    }
    // Taken before the pager is moved into the host, after which it can no longer be asked here.
    const std::string resolved = pager->resolvedPath();
    auto host = std::make_shared<Host>(path, resolved, std::move(pager), opts);
    FileHeader& h = host->self().hdr;
    h.physicalEnd = format::kHostReserved - 1;
    h.logicalEnd = format::kHostReserved - 1;
    h.version = format::kVersion;
    h.nodeSize = format::kHostNodeSize;
    h.extensionSize =
        static_cast<std::uint16_t>(extension > 0 ? extension : format::kHostExtension);
    h.fileMode = static_cast<std::uint16_t>(mode);
    h.permanentMode = h.fileMode & format::kModePermanentMask;
    // The key length, key type and duplicates are passed as constants because the header's own
    // fields are set further down. They have to equal those.
    h.leafCapacity = format::LeafCapacity(h.nodeSize, format::kFreeKeyLength, 0, true);
    h.usable = h.nodeSize - format::kNodeHeaderSize;
    h.updateFlag = format::kFlagOpen;
    h.keyType = 0;
    h.duplicates = 1;
    h.byte59 = 1;
    h.padByte = 0;
    h.fileType = format::kTypeVariable;
    h.keyLength = format::kFreeKeyLength;
    h.role = format::kRoleHost;
    h.nodeQuarter = h.nodeSize / 4;
    h.byte96 = 255;
    // Must follow the assignments above, since FormatOf reads the key length, key type, duplicates
    // and pad byte.
    host->self().fmt = FormatOf(h);

    rc = host->file().Resize(format::kHostReserved);
    host->SetFileSize(format::kHostReserved);
    if (rc == 0) {
        std::uint8_t b[format::kHeaderSize];
        h.Encode(b);
        rc = host->WriteAt(0, b, sizeof b);
    }
    if (rc == 0)
        rc = WriteAnchor(*host, host->self());
    MemberState* dir = nullptr;
    if (rc == 0) {
        MemberParams params;
        params.kind = FileKind::kDirectory;
        params.keyLength = format::kMemberNameSize;
        params.keyType = 12;
        rc = CreateMember(*host, "", params, &dir);
    }
    if (rc == 0)
        rc = host->EndCall();
    // The new file and its name are on the disk before anything builds on it.
    if (rc == 0)
        rc = host->pager().Created();
    if (rc != 0) {
        // A host that could not be made whole is of no use: it goes again.
        host.reset();
        fs.Remove(path);
        return rc == kWriteFailed ? kCannotCreateData : rc;
    }
    *out = std::move(host);
    return 0;
}

// The checks go from cheap to costly: file size, host header, ends, update flag, then the
// directory. Opening for update changes the disk at two points, restoring a missing tail and
// marking the headers, both after the host header has passed.
int OpenHost(const std::string& path, const HostOptions& opts, const OpenOptions& how,
             std::shared_ptr<Host>* out) {
    FileSystem& fs = CurrentFileSystem();
    std::unique_ptr<Pager> pager;
    int rc = Pager::Open(fs, path, how.readOnly, &pager, how.checked);
    if (rc != 0)
        return rc;
    std::uint64_t size = 0;
    rc = pager->Size(&size);
    if (rc != 0)
        return rc;
    if (size < format::kHostReserved)
        return kFileCorrupt;
    std::uint8_t b[format::kHeaderSize];
    rc = pager->Read(0, b, sizeof b);
    if (rc != 0)
        return rc;
    FileHeader h = FileHeader::Decode(b);
    rc = CheckHeader(h, FileKind::kHost, opts.sectors);
    if (rc != 0)
        return rc;
    // The sum is done in 64 bits, as a logical end of 0xFFFFFFFF plus 1 would otherwise wrap to 0
    // and pass. A host's own header carries member id 0 and position 0.
    if (h.logicalEnd < format::kHostReserved - 1 || h.logicalEnd > h.physicalEnd ||
        static_cast<std::uint64_t>(h.logicalEnd) + 1 > size || h.root > h.logicalEnd ||
        h.resourceAnchor > h.logicalEnd || h.memberId != 0 || h.headerPos != 0)
        return kFileCorrupt;
    // The file grows by whole extension steps only when the logical end passes
    // the physical end, so the physical end lies less than one step beyond it.
    // A file that is shorter than a physical end further out is damaged, not
    // missing a tail to restore below. A file that really is that long is
    // opened: its space is there, and another writer may have grown it so
    // (the check still names it).
    const std::uint32_t step = h.extensionSize ? h.extensionSize : format::kHostExtension;
    // With a step of 1024 and a logical end of 9999, a physical end of 11023 lies a whole step
    // beyond, so a file shorter than 11024 bytes is refused. At 11022 the same shortage is
    // repaired below. The subtraction cannot wrap, as the order of the ends was checked above.
    if (h.physicalEnd - h.logicalEnd >= step &&
        size < static_cast<std::uint64_t>(h.physicalEnd) + 1)
        return kFileCorrupt;
    // A file left open for update without a journal (a crash of a program
    // that keeps none, or before ours made one) may be damaged anywhere: it
    // is not written before it has been checked.
    if (!how.readOnly && !how.checked && h.updateFlag != format::kFlagClosed &&
        !pager->hadJournal())
        return kNotClosedProperly;
    if (!how.readOnly && h.updateFlag != format::kFlagClosed && pager->hadJournal())
        pager->NoteLeftOpen();
    const std::string resolved = pager->resolvedPath();
    auto host = std::make_shared<Host>(path, resolved, std::move(pager), opts);
    if (!how.readOnly && size < static_cast<std::uint64_t>(h.physicalEnd) + 1) {
        // Only the unused tail is missing: extend the file to its physical end again.
        rc = host->file().Resize(static_cast<std::uint64_t>(h.physicalEnd) + 1);
        if (rc != 0)
            return rc;
        size = static_cast<std::uint64_t>(h.physicalEnd) + 1;
    }
    host->SetFileSize(size);
    // Has to be set before the directory is read: ReadMemberHeader checks ids and positions
    // against this header's counter and logical end.
    host->self().hdr = h;
    host->self().fmt = FormatOf(h);
    FileHeader dh;
    rc = ReadMemberHeader(*host, h.directoryPos, FileKind::kDirectory, opts.sectors, &dh);
    if (rc != 0)
        return rc;
    // LookUpMember searches with keys of exactly this length and expects one entry a name, so a
    // directory of another shape is of no use.
    if (dh.keyLength != format::kMemberNameSize || dh.duplicates != 0)
        return kFileCorrupt;
    MemberState* dir = AddState(*host, FileKind::kDirectory, dh, h.directoryPos, "");
    if (!how.readOnly) {
        // The journal first: a folder that cannot take one refuses the open
        // before a byte of the file changes, so that the open for reading
        // only that follows finds the file as it was. A crash between the
        // two leaves an empty journal beside a file closed properly.
        rc = host->pager().Arm();
        if (rc != 0)
            return rc;
        host->self().hdr.updateFlag = format::kFlagOpen;
        dir->hdr.updateFlag = format::kFlagOpen;
        rc = host->WriteFlagHeader(0, host->self().hdr);
        if (rc == 0)
            rc = host->WriteFlagHeader(dir->hdrPos, dir->hdr);
        if (rc != 0)
            return rc;
    }
    *out = std::move(host);
    return 0;
}

// The type of the member is not known beforehand; it comes from the header found. Opened for
// reading only, the member's update flag stays as it is on disk.
int OpenMember(Host& host, const std::string& name, MemberState** out) {
    if (host.broken())
        return host.broken();
    std::uint32_t hdrPos = 0;
    int rc = LookUpMember(host, name, &hdrPos);
    if (rc != 0)
        return rc;
    // Compares positions, not names, because differently written names can share a directory key.
    // A second state for the same header would hold its own copy of it, and the two could
    // overwrite each other.
    for (auto& m : host.members())
        if (m->hdrPos == hdrPos)
            return kFileLocked;  // already open under another number
    FileHeader h;
    rc = ReadMemberHeader(host, hdrPos, FileKind::kIndex, host.options().sectors, &h);
    if (rc != 0)
        return rc;
    if (h.role != format::kRoleMember)
        return kUnknownFileType;
    const FileKind kind = h.fileType == format::kTypeIndex ? FileKind::kIndex : FileKind::kData;
    if (kind == FileKind::kData && (h.fileMode & 0x0004) == 0)
        return kUnknownFileType;
    MemberState* m = AddState(host, kind, h, hdrPos, name);
    if (!host.readOnly()) {
        m->hdr.updateFlag = format::kFlagOpen;
        rc = host.WriteFlagHeader(hdrPos, m->hdr);
        if (rc != 0)
            return rc;
    }
    *out = m;
    return 0;
}

// Works in three stages: settle the open transaction and collect header positions, write a
// complete copy under the temporary name, then put it in place. Until the rename, a file already
// at the destination is untouched.
int CopyHost(Host& host, const std::string& destination) {
    int rc = host.EndCall();
    if (rc != 0)
        return rc;
    // Where the copy's update flags are: the host's, the directory's and
    // every member's that the directory lists.
    std::vector<std::uint32_t> headers = {0};
    for (auto& m : host.members()) {
        if (m->kind != FileKind::kDirectory)
            continue;
        headers.push_back(m->hdrPos);
        Cursor c;
        bool found = false;
        rc = btree::Find(host.TreeOf(*m), btree::Seek::kFirst, nullptr, &c, &found);
        // An empty directory gives found == false at once, leaving just the host's and the
        // directory's positions.
        while (rc == 0 && found) {
            headers.push_back(c.ptr);
            rc = btree::Step(host.TreeOf(*m), true, &c, &found);
        }
        if (rc != 0)
            return rc;
    }
    FileSystem& fs = CurrentFileSystem();
    const std::string temporary = destination + "-new";
    std::unique_ptr<File> out;
    // A new file under the temporary name (never opened through a link or
    // over a file that is there): one left by a copy that did not end is
    // removed first, a link or what is not a regular file is refused.
    rc = fs.Open(temporary, OpenMode::kNewBeside, &out);
    if (rc == kFileExists) {
        std::unique_ptr<File> old;
        rc = fs.Open(temporary, OpenMode::kReadJournal, &old);
        old.reset();
        if (rc == 0 && fs.Remove(temporary) == 0)
            rc = fs.Open(temporary, OpenMode::kNewBeside, &out);
        if (rc == kFileExists || rc == kFileNotOpened)
            rc = kUnsafeName;
    }
    if (rc != 0)
        return rc;
    // The copy holds the catalogue's bytes: it takes its permissions.
    FileInfo info;
    rc = host.file().Info(&info);
    // Owner read and write are added to the source's permissions: 0440 becomes 0640.
    if (rc == 0)
        rc = out->SetPermissions(info.mode | 0600, info.group);
    if (rc != 0) {
        out.reset();
        fs.Remove(temporary);
        return rc;
    }
    std::uint64_t size = 0;
    host.file().Size(&size);
    std::vector<std::uint8_t> buf(1u << 20);
    // Goes in pieces of up to 1 MiB; a file of 2.5 MiB takes two full ones and a half. The first
    // failed read or write ends the loop.
    for (std::uint64_t at = 0; at < size && rc == 0;) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), size - at));
        rc = host.file().Read(at, buf.data(), n);
        if (rc == 0)
            rc = out->Write(at, buf.data(), n);
        at += n;
    }
    const std::uint8_t closed = format::kFlagClosed;
    // Changes the copy alone, one byte a header. The source stays marked open for update, as it
    // still is.
    for (std::uint32_t pos : headers) {
        if (rc != 0)
            break;
        if (pos + format::kHeaderSize <= size)
            rc = out->Write(pos + format::kUpdateFlagOffset, &closed, 1);
    }
    // The order counts: the bytes are synced before the rename gives them the final name, and the
    // folder is synced after it. Renaming first could leave the destination name on incomplete
    // contents after a crash.
    if (rc == 0)
        rc = out->Sync();
    out.reset();
    if (rc == 0)
        rc = fs.Rename(temporary, destination);
    if (rc == 0)
        rc = fs.SyncDirectory(destination);
    // If just the folder sync failed, the temporary name is already gone and the new copy stays at
    // the destination, although an error is returned.
    if (rc != 0)
        fs.Remove(temporary);
    return rc;
}

// The state is dropped even when ending the call or writing the flag fails, so `m` must not be
// used afterwards whatever the result. With an error the header on disk may still say open.
int CloseMember(Host& host, MemberState* m) {
    int rc = host.EndCall();
    if (rc == 0 && !host.readOnly()) {
        m->hdr.updateFlag = format::kFlagClosed;
        rc = host.WriteFlagHeader(m->hdrPos, m->hdr);
    }
    auto& ms = host.members();
    for (auto it = ms.begin(); it != ms.end(); ++it) {
        if (it->get() == m) {
            ms.erase(it);
            break;
        }
    }
    return rc;
}

}  // namespace tabrixdb
