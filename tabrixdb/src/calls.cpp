// The handler calls: argument checks, file numbers, and the last error code.
// The work is done by the layers below; every call that reaches a host ends
// with Host::EndCall, which writes what the call changed (inside a
// transaction: keeps it for the commit). No exception leaves a call: running
// out of memory is kNoMemory (Guarded).
#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string>

#include "btree.h"
#include "codec.h"
#include "globals.h"
#include "records.h"
#include "resources.h"
#include "superfile.h"
#include "tabrixdb/tabrixdb.h"

namespace tabrixdb {
namespace {

// Owns the blocks through unique_ptr, so the raw pointers that INITCTREEGV hands out stay good
// when the vector grows. A block lives until FREECTREEGV erases it.
std::vector<std::unique_ptr<CtreeGlobals>>& Blocks() {
    static std::vector<std::unique_ptr<CtreeGlobals>> blocks;
    return blocks;
}

// The block that calls work on, not owned here: Blocks() owns it. Null until INITCTREEGV runs, and
// again after FREECTREEGV frees the selected block. It is one plain global, so selecting a block
// selects it for the whole process.
CtreeGlobals* g_current = nullptr;
// Holds the last error while no block is selected, so that uerr_cod can still report why a call
// was refused.
int g_errorWithoutBlock = 0;

// Hands its argument back so that a caller can record and return an error in one statement. Calls
// that answer with a position or a count write `return SetError(rc), 0`: the comma records the
// code and returns 0.
int SetError(int err) {
    if (g_current)
        g_current->lastError = err;
    else
        g_errorWithoutBlock = err;
    return err;
}

// The host the running call works on, for Guarded.
Host* g_callHost = nullptr;

// Errors after which a changing call may have left half a change in memory.
bool HalfDone(int err) {
    // Codes not listed here, such as kKeyExists or kBadParameter, count as refusals: Finish lets
    // the running transaction go on after them.
    return err == kFileCorrupt || err == kReadFailed || err == kWriteFailed || err == kNoMemory ||
           err == kDamagedIndex || err == kCatalogueFull;
}

// Ends a call on `host`: writes what it changed; a failed write becomes the
// call's error unless it failed already. A changing call that failed half
// way dooms the running transaction (host.h, T3).
int Finish(Host* host, int err, bool changes = false) {
    if (host != nullptr) {
        // Doom comes before EndCall, so the host already carries the error when EndCall runs.
        if (changes && HalfDone(err))
            host->Doom(err);
        // The argument is true while a BeginBulkWrites is open. EndBulkWrites later calls EndCall
        // without it on each open host.
        const int w = host->EndCall(g_current != nullptr && g_current->bulk > 0);
        // A duplicate key or a missing entry is an ordinary answer, so a failed write outranks it:
        // kKeyExists followed by kWriteFailed reports kWriteFailed. With w == 0 the kKeyExists
        // stays, and an earlier kReadFailed is kept even if the write fails too.
        if (err == 0 || err == kKeyExists || err == kDeleteNotFound)
            err = w ? w : err;
    }
    return SetError(err);
}

// Runs a call's body; memory that cannot be had ends it with kNoMemory. What
// the call had done by then is undone with the transaction it belongs to,
// or, outside one, makes the file unusable until it is closed.
template <typename R, typename Body>
R Guarded(R failure, Body&& body) {
    // Cleared first, so that running out of memory before Resolve has picked a host cannot doom or
    // break the host of an earlier call.
    g_callHost = nullptr;
    try {
        return body();
    } catch (const std::bad_alloc&) {
        // Null when the call had not reached a host yet; then there is nothing to undo and only
        // the error is recorded.
        if (g_callHost != nullptr) {
            if (g_callHost->inTransaction())
                g_callHost->Doom(kNoMemory);
            else
                g_callHost->SetBroken(kNoMemory);
        }
        SetError(kNoMemory);
        return failure;
    }
}

// Ends a reading call that answers with a position. If EndCall fails, the position is dropped and
// 0 returned, so a nonzero answer means that the whole call succeeded. Finish runs without
// `changes`, so an error here does not doom a transaction.
RecPos FinishPos(Host* host, int err, RecPos pos) {
    err = Finish(host, err);
    return err == 0 ? pos : 0;
}

// Gathers the block's settings for a host about to be created or opened. The host gets the values
// of that moment; later changes reach an open host only through a setter that passes them on, such
// as SetNodeCacheLimits.
HostOptions OptionsOf(const CtreeGlobals& g) {
    HostOptions o;
    o.sectors = g.sectors;
    // The larger of the two wins: cacheNodes 100 with buffers 250 gives 250, cacheNodes 1000 with
    // buffers 250 gives 1000.
    o.cacheNodes = g.cacheNodes > static_cast<std::size_t>(g.buffers) ? g.cacheNodes : g.buffers;
    o.cacheBytes = g.cacheBytes;
    o.spillBytes = g.spillBytes;
    o.transactionPages = g.transactionPages;
    return o;
}

// A selected block is not enough: INTREE must have set `initialised`, since it also makes the
// slots that the file numbers index.
int CheckBlock() {
    if (g_current == nullptr || !g_current->initialised)
        return kNotInitialised;
    return 0;
}

// Returns 0 when `filno` can take a new file. INTREE with 10 files allows 0 to 9, so a host asked
// for at 9 is refused: its directory would need number 10, which gives kBadFileNumber.
int FreeNumber(int filno) {
    if (int rc = CheckBlock())
        return rc;
    if (filno < 0 || filno >= static_cast<int>(g_current->slots.size()))
        return kBadFileNumber;
    if (g_current->slots[filno].host)
        return kFileNumberInUse;
    return 0;
}

// The open file under `filno`, of one of the kinds allowed; a call that
// `changes` the file is refused on a read-only host.
int Resolve(int filno, FileSlot** out, std::initializer_list<FileKind> kinds,
            bool changes = false) {
    if (int rc = CheckBlock())
        return rc;
    if (filno < 0 || filno >= static_cast<int>(g_current->slots.size()))
        return kBadFileNumber;
    FileSlot& s = g_current->slots[filno];
    if (!s.host)
        return kFileNotActive;
    bool ok = false;
    // One match is enough; the list names the kinds that the calling function can work on.
    for (FileKind k : kinds) ok = ok || s.member->kind == k;
    if (!ok)
        return kWrongFileKind;
    // Broken and doomed hosts are refused here for every call that resolves its number this way.
    // ResolveHost leaves these tests out, so that a transaction on such a host can still be ended.
    if (s.host->broken())
        return s.host->broken();
    if (s.host->doomed())
        return s.host->doomed();
    if (changes && s.host->readOnly())
        return kReadOnly;
    // Set only once every check has passed, so a refused call leaves Guarded no host to doom. The
    // pointer stored in `*out` points into the slots vector and lasts until INTREE assigns the
    // slots anew.
    g_callHost = s.host.get();
    *out = &s;
    return 0;
}

// The host open under `filno` (any of its file numbers), for the calls that
// act on a whole host.
int ResolveHost(int filno, std::shared_ptr<Host>* out) {
    // Makes no test for broken, doomed or read-only hosts; callers that care test for themselves,
    // as CopyCatalogue does. The shared_ptr handed out keeps the host alive for the length of the
    // call.
    if (int rc = CheckBlock())
        return rc;
    if (filno < 0 || filno >= static_cast<int>(g_current->slots.size()))
        return kBadFileNumber;
    const FileSlot& s = g_current->slots[filno];
    if (!s.host)
        return kFileNotActive;
    g_callHost = s.host.get();
    *out = s.host;
    return 0;
}

// Whether `found` lies where a search with `seek` from `target` may find
// an entry; a damaged tree can hand back one that does not.
bool OnAskedSide(btree::Seek seek, const std::uint8_t* found, const void* target, int length) {
    // Must come before the memcmp: FRSKEY and LSTKEY pass a null target.
    if (seek == btree::Seek::kFirst || seek == btree::Seek::kLast)
        return true;
    // memcmp compares bytes as unsigned values over the whole key, including the position suffix
    // in an index with duplicates.
    const int c = std::memcmp(found, target, static_cast<std::size_t>(length));
    switch (seek) {
        case btree::Seek::kEqual:
            return c == 0;
        case btree::Seek::kGreaterEqual:
            return c >= 0;
        case btree::Seek::kGreater:
            return c > 0;
        case btree::Seek::kLess:
            return c < 0;
        default:
            return true;
    }
}

// Splits "host!member"; false when there is no "!".
bool SplitName(const std::string& name, std::string* host, std::string* member) {
    // Only the first "!" splits: "a!b!c" gives host "a" and member "b!c". "a!" gives an empty
    // member, which CheckMemberName then refuses.
    const auto bang = name.find('!');
    if (bang == std::string::npos)
        return false;
    *host = name.substr(0, bang);
    *member = name.substr(bang + 1);
    return true;
}

// Finds an open host by its canonical path or by the path text it holds. The selected block must
// exist; callers make sure by running FreeNumber first.
int FindHost(const std::string& path, std::shared_ptr<Host>* out) {
    const std::string canonical = CurrentFileSystem().Canonical(path);
    for (FileSlot& s : g_current->slots) {
        // Only the slot of kind kHost counts. The directory and the members hold the same host
        // pointer under their own numbers and would only repeat the match.
        if (s.host && s.member->kind == FileKind::kHost &&
            (s.host->canonical() == canonical || s.host->path() == path)) {
            *out = s.host;
            return 0;
        }
    }
    return kHostNotOpen;
}

// Accepts 1 to kMemberNameSize bytes, both ends included.
int CheckMemberName(const std::string& member) {
    if (member.empty() || member.size() > format::kMemberNameSize)
        return kBadParameter;
    return 0;
}

// Copies the current entry's full key, with its position suffix if the index has duplicates. The
// caller's buffer must have room for the whole key; null means that the key is not wanted.
void CopyKey(const MemberState& m, void* idxval) {
    if (idxval != nullptr)
        std::memcpy(idxval, m.cursor.key.data(), m.cursor.key.size());
}

// A key of the index's length with, in an index with duplicates, the record
// position written over its last four bytes (most significant byte first).
// Keys are shorter than 256 bytes (CREIDX), so it fits on the stack.
using KeyBuffer = std::array<std::uint8_t, 256>;
// With keyLength 12, duplicates and pos 0x01020304, bytes 0 to 7 come from `key` and bytes 8 to 11
// become 01 02 03 04. All 12 bytes of `key` are read first, so the caller must supply the full
// length. Most significant byte first makes a bytewise comparison order equal keys by position.
void EntryKey(const MemberState& m, const void* key, RecPos pos, KeyBuffer* k) {
    std::memcpy(k->data(), key, m.fmt.keyLength);
    if (m.fmt.duplicates)
        codec::PutU32Msb(k->data() + m.fmt.keyLength - 4, pos);
}

// Whether a GTKEY or LTKEY can step from the current entry: its target is
// the current entry's key and the tree has not changed since it was found.
bool FromCurrentEntry(const MemberState& m, btree::Seek seek, const void* target) {
    // Only the strict searches can be answered by one step; an equal or greater-or-equal search
    // for the current key has to find that key itself.
    if (seek != btree::Seek::kGreater && seek != btree::Seek::kLess)
        return false;
    // The version test rejects a cursor whose tree has changed since, because its leaf and place
    // may no longer hold the entry. The length test comes before memcmp so that the comparison
    // stays within both keys.
    const Cursor& c = m.cursor;
    return c.valid && c.leaf != 0 && c.version == m.version &&
           c.key.size() == static_cast<std::size_t>(m.fmt.keyLength) &&
           std::memcmp(target, c.key.data(), c.key.size()) == 0;
}

// Common body of EQLKEY, GTEKEY, GTKEY, LTKEY, FRSKEY and LSTKEY. On success the entry found
// becomes the member's current entry, its key goes to `idxval` and its position is returned. The
// target is compared over the index's full key length; no position suffix is added to it here.
RecPos Search(int keyno, btree::Seek seek, const void* target, void* idxval) {
    FileSlot* s = nullptr;
    int rc = Resolve(keyno, &s, {FileKind::kIndex, FileKind::kDirectory});
    if (rc != 0)
        return SetError(rc), 0;
    // The first and last entry are found without a target, so a null one is an error only for the
    // other searches.
    const bool needsTarget = seek != btree::Seek::kFirst && seek != btree::Seek::kLast;
    if (needsTarget && target == nullptr)
        return SetError(kBadParameter), 0;
    MemberState& m = *s->member;
    bool found = false;
    if (FromCurrentEntry(m, seek, target)) {
        // The entry after (before) the current one is the first key above
        // (the last below) the current key: one step instead of a descent.
        // The cursor changes only when an entry is found.
        rc = btree::Step(s->host->TreeOf(m), seek == btree::Seek::kGreater, &m.cursor, &found);
    } else {
        // Find sets the cursor only when it finds an entry.
        rc = btree::Find(s->host->TreeOf(m), seek, static_cast<const std::uint8_t*>(target),
                         &m.cursor, &found);
    }
    if (rc == 0 && found && !OnAskedSide(seek, m.cursor.key.data(), target, m.fmt.keyLength)) {
        // Drops the misplaced entry, so that a following NXTKEY or PRVKEY ends with
        // kNoCurrentEntry instead of walking on from it.
        m.cursor.valid = false;
        return FinishPos(s->host.get(), kDamagedIndex, 0);
    }
    if (rc == 0 && found) {
        CopyKey(m, idxval);
        return FinishPos(s->host.get(), 0, m.cursor.ptr);
    }
    // Reached when nothing was found as well as on errors. Nothing found leaves rc at 0, so the
    // caller sees position 0 with uerr_cod 0; a real error shows its code there. The former
    // current entry stays in place when nothing was found.
    return FinishPos(s->host.get(), rc, 0);
}

// Common body of NXTKEY and PRVKEY: moves the member's cursor by one entry and returns the new
// position, or 0 with error 0 at the end of the index.
RecPos StepKey(int keyno, bool forward, void* idxval) {
    FileSlot* s = nullptr;
    int rc = Resolve(keyno, &s, {FileKind::kIndex, FileKind::kDirectory});
    if (rc != 0)
        return SetError(rc), 0;
    MemberState& m = *s->member;
    // The cursor is set by a search, an earlier step or FRCKEY; without one of these there is no
    // place to step from.
    if (!m.cursor.valid)
        return SetError(kNoCurrentEntry), 0;
    // Step overwrites the cursor's key, so the old key is copied beforehand for the order test
    // below. The copy is held to the buffer's 256 bytes.
    KeyBuffer from;
    const std::size_t length = m.cursor.key.size();
    std::memcpy(from.data(), m.cursor.key.data(), std::min(length, from.size()));
    bool found = false;
    rc = btree::Step(s->host->TreeOf(m), forward, &m.cursor, &found);
    // The new key must lie strictly above the old one going forward and strictly below it going
    // back. Since every accepted step moves on in key order, a loop of NXTKEY calls cannot circle
    // for ever through a damaged tree.
    if (rc == 0 && found &&
        !OnAskedSide(forward ? btree::Seek::kGreater : btree::Seek::kLess, m.cursor.key.data(),
                     from.data(), static_cast<int>(std::min(length, from.size())))) {
        m.cursor.valid = false;
        return FinishPos(s->host.get(), kDamagedIndex, 0);
    }
    if (rc == 0 && found) {
        CopyKey(m, idxval);
        return FinishPos(s->host.get(), 0, m.cursor.ptr);
    }
    return FinishPos(s->host.get(), rc, 0);
}

}  // namespace

// Stores the limits for hosts opened later and applies them to those already open. Trim follows
// SetLimits so that a lower limit acts at once and not at some later use of the cache.
void SetNodeCacheLimits(std::size_t maxNodes, std::size_t maxBytes) {
    if (g_current == nullptr)
        return;
    g_current->cacheNodes = maxNodes;
    g_current->cacheBytes = maxBytes;
    for (FileSlot& s : g_current->slots) {
        // Each open host has one slot of kind kHost, so its cache is handled once however many
        // members are open.
        if (s.host && s.member->kind == FileKind::kHost) {
            s.host->cache().SetLimits(maxNodes, maxBytes);
            s.host->cache().Trim();
        }
    }
}

// Changes the block's setting only; OptionsOf passes it to hosts created or opened from then on.
void SetBulkSpillBytes(std::size_t bytes) {
    if (g_current != nullptr)
        g_current->spillBytes = bytes;
}

// Unlike the spill limit, this one is also handed to the pager of each host that is already open.
void SetTransactionPageLimit(std::size_t pages) {
    if (g_current == nullptr)
        return;
    g_current->transactionPages = pages;
    for (FileSlot& s : g_current->slots)
        if (s.host && s.member->kind == FileKind::kHost)
            s.host->pager().SetMemoryPages(pages);
}

void SetNodeCacheSize(std::size_t bytes) {
    if (g_current == nullptr)
        return;
    // Keeps the node limit and changes the byte limit, with a floor of 64 KiB: asking for 1000
    // bytes gives 65536.
    SetNodeCacheLimits(g_current->cacheNodes, std::max<std::size_t>(bytes, 64u << 10));
}

std::size_t NodeCacheSize() {
    return g_current != nullptr ? g_current->cacheBytes : 0;
}

// ---- instance globals ----

CtreeGlobals* INITCTREEGV() {
    // Every call adds a further block and selects it; blocks made before stay alive and can be
    // selected again with SETCTREEGV.
    Blocks().push_back(std::make_unique<CtreeGlobals>());
    g_current = Blocks().back().get();
    return g_current;
}

CtreeGlobals* GETCTREEGV() {
    return g_current;
}

// Stores the pointer as given, without looking it up in Blocks(). It must come from INITCTREEGV
// and not have been freed; null leaves no block selected.
void SETCTREEGV(CtreeGlobals* globals) {
    g_current = globals;
}

// A pointer that is not in the list is ignored. Freeing a block also drops its slots and with them
// their references to open hosts.
void FREECTREEGV(CtreeGlobals* globals) {
    auto& blocks = Blocks();
    for (auto it = blocks.begin(); it != blocks.end(); ++it) {
        if (it->get() == globals) {
            // Cleared before the erase so that no call can reach the freed block. From here
            // uerr_cod reads g_errorWithoutBlock until another block is selected.
            if (g_current == globals)
                g_current = nullptr;
            blocks.erase(it);
            return;
        }
    }
}

// Sets up the selected block, making one first if there is none. It may be repeated to change the
// sizes once all files are closed; a refused call leaves the settings as they were.
int INTREE(int buffers, int files, int sectors) {
    if (g_current == nullptr)
        INITCTREEGV();
    if (buffers < 1 || files < 1 || files > 32767 || sectors < 1 || sectors > 511)
        return SetError(kBadParameter);
    // The assign below replaces every slot and would drop open files without closing them.
    for (FileSlot& s : g_current->slots)
        if (s.host)
            return SetError(kFileNumberInUse);
    g_current->initialised = true;
    g_current->buffers = buffers;
    g_current->sectors = sectors;
    g_current->slots.assign(files, FileSlot{});
    return SetError(0);
}

// Calls nest: after two Begins the first EndBulkWrites only lowers the count to 1, and the second
// lowers it to 0 and runs EndCall on the hosts.
void BeginBulkWrites() {
    if (g_current != nullptr)
        ++g_current->bulk;
}

int EndBulkWrites() {
    if (int rc = CheckBlock())
        return SetError(rc);
    // An End without a Begin is no error: the count stays at 0 and the hosts still get their
    // EndCall.
    if (g_current->bulk > 0)
        --g_current->bulk;
    if (g_current->bulk > 0)
        return SetError(0);
    // Keeps the first error but goes on through the remaining hosts, so that one failing host does
    // not keep the others from ending their writes.
    int err = 0;
    for (FileSlot& s : g_current->slots) {
        if (s.host && s.member->kind == FileKind::kHost) {
            const int rc = s.host->EndCall();
            if (err == 0)
                err = rc;
        }
    }
    return SetError(err);
}

// Reading the code does not clear it. It belongs to the selected block, so switching blocks also
// switches the error reported.
int uerr_cod() {
    return g_current ? g_current->lastError : g_errorWithoutBlock;
}

// ---- creating, opening, closing ----

namespace {

// Creates a member of the open host `hostPath` and opens it under filno. A
// write that fails while the member is made is reported as `writeError`
// (the data or index file could not be created: a full disk).
int CreateMemberFile(int filno, const std::string& hostPath, const std::string& member,
                     const MemberParams& params, int writeError) {
    std::shared_ptr<Host> host;
    if (int rc = FindHost(hostPath, &host))
        return SetError(rc);
    // Tested here because Resolve cannot be: it looks at the slot of a file number, and `filno` is
    // still empty. Callers have already passed it through FreeNumber.
    if (host->broken())
        return SetError(host->broken());
    if (host->readOnly())
        return SetError(kReadOnly);
    g_callHost = host.get();
    MemberState* m = nullptr;
    int rc = CreateMember(*host, member, params, &m);
    if (rc == 0) {
        m->filno = filno;
        g_current->slots[filno] = FileSlot{host, m};
    }
    rc = Finish(host.get(), rc, true);
    // Finish has already recorded rc; this second SetError replaces kWriteFailed by the creation
    // error, so that uerr_cod and the return value agree.
    return SetError(rc == kWriteFailed ? writeError : rc);
}

// Puts an opened host and its member directory under filno and filno + 1.
void PlaceHost(int filno, const std::shared_ptr<Host>& host) {
    // Relies on the directory being the first entry of members(). A host placed at 4 has its
    // directory at 5, so callers must have found both numbers free.
    MemberState* dir = host->members().front().get();
    dir->filno = filno + 1;
    host->self().filno = filno;
    g_current->slots[filno] = FileSlot{host, &host->self()};
    g_current->slots[filno + 1] = FileSlot{host, dir};
}

}  // namespace

// A name without "!" creates a host and needs kModeSuperfileHost; "host!member" creates a data
// member in a host that is already open and must not have that flag. Either way the number is
// checked first, which also ensures that g_current is set for the code below.
int CREDAT(int filno, const char* name, int datlen, int xtdsiz, int filmod) {
    return Guarded<int>(kNoMemory, [&]() -> int {
        if (int rc = FreeNumber(filno))
            return SetError(rc);
        if (name == nullptr || xtdsiz < 0 || xtdsiz > 0xFFFF)
            return SetError(kBadParameter);
        // Records have no fixed part in this handler: every record is variable.
        if (datlen != 0 || (filmod & kModeVariableLength) == 0)
            return SetError(kBadFileMode);
        std::string hostPath, member;
        if (!SplitName(name, &hostPath, &member)) {
            if ((filmod & kModeSuperfileHost) == 0)
                return SetError(kBadFileMode);
            // The directory's number is checked before CreateHost, so that a call refused for lack
            // of a number has not created a file.
            if (int rc = FreeNumber(filno + 1))
                return SetError(rc);
            std::shared_ptr<Host> host;
            int rc = CreateHost(name, xtdsiz, filmod, OptionsOf(*g_current), &host);
            if (rc != 0)
                return SetError(rc);
            PlaceHost(filno, host);
            return SetError(0);
        }
        if ((filmod & kModeSuperfileHost) != 0)
            return SetError(kBadFileMode);
        if (int rc = CheckMemberName(member))
            return SetError(rc);
        MemberParams params;
        params.kind = FileKind::kData;
        params.extension = xtdsiz;
        params.mode = filmod;
        return CreateMemberFile(filno, hostPath, member, params, kCannotCreateData);
    });
}

// Creates an index member of an open host. All checks on the key and the node size come before
// CreateMemberFile, so a refused call leaves the host unchanged.
int CREIDX(int keyno, const char* name, int keylen, int keytyp, int keydup, int nomemb, int xtdsiz,
           int filmod) {
    return Guarded<int>(kNoMemory, [&]() -> int {
        if (int rc = FreeNumber(keyno))
            return SetError(rc);
        if (name == nullptr || xtdsiz < 0 || xtdsiz > 0xFFFF)
            return SetError(kBadParameter);
        // Keys of up to 255 bytes fit a KeyBuffer, which EntryKey and StepKey rely on. Tested
        // apart from the lower bound so that a long key gets its own error.
        if (keylen >= 256)
            return SetError(kKeyTooLong);
        // Only the bits 0x04 and 0x08 may be set in keytyp, so 0, 4, 8 and 12 pass. With
        // duplicates the last four bytes hold the record position, so 5 is the shortest length
        // that leaves a byte for the key itself.
        if (keylen < 1 || (keytyp & ~0x0C) != 0 || (keydup != 0 && keydup != 1) ||
            (keydup && keylen <= 4))
            return SetError(kBadParameter);
        if (nomemb != 0)
            return SetError(kBadIndexMembers);  // one index per index file
        if ((filmod & (kModeSuperfileHost | kModeVariableLength)) != 0)
            return SetError(kBadFileMode);
        std::string hostPath, member;
        if (!SplitName(name, &hostPath, &member))
            return SetError(kBadFileMode);  // members only
        if (int rc = CheckMemberName(member))
            return SetError(rc);
        // The room left in a node after its record header: 16 sectors give 16 * 128 = 2048 bytes
        // less kRecordHeaderSize.
        const int nodeSize = g_current->sectors * 128 - static_cast<int>(format::kRecordHeaderSize);
        // A capacity of 0 means that not even one key of this length and type fits into a leaf, so
        // the index could never hold an entry.
        if (format::LeafCapacity(nodeSize, keylen, keytyp, keydup != 0) == 0)
            return SetError(kTooFewKeysPerNode);
        MemberParams params;
        params.kind = FileKind::kIndex;
        params.keyLength = keylen;
        params.keyType = keytyp;
        params.duplicates = keydup != 0;
        params.extension = xtdsiz;
        params.mode = filmod;
        return CreateMemberFile(keyno, hostPath, member, params, kCannotCreateIndex);
    });
}

// A name without "!" opens a host and takes two numbers, `filno` and the next one for the
// directory. "host!member" opens a member of a host that is already open; `filmod` is read only
// for hosts.
int OPNFIL(int filno, const char* name, int filmod) {
    return Guarded<int>(kNoMemory, [&]() -> int {
        if (int rc = FreeNumber(filno))
            return SetError(rc);
        if (name == nullptr)
            return SetError(kBadParameter);
        std::string hostPath, member;
        if (!SplitName(name, &hostPath, &member)) {
            if (int rc = FreeNumber(filno + 1))
                return SetError(rc);
            OpenOptions how;
            how.readOnly = (filmod & kOpenReadOnly) != 0;
            how.checked = (filmod & kOpenChecked) != 0;
            std::shared_ptr<Host> host;
            int rc = OpenHost(name, OptionsOf(*g_current), how, &host);
            if (rc != 0)
                return SetError(rc);
            PlaceHost(filno, host);
            return SetError(0);
        }
        if (int rc = CheckMemberName(member))
            return SetError(rc);
        std::shared_ptr<Host> host;
        if (int rc = FindHost(hostPath, &host))
            return SetError(rc);
        if (host->broken())
            return SetError(host->broken());
        // Members are neither opened nor closed while a transaction runs; CLSFIL refuses with the
        // same error.
        if (host->inTransaction())
            return SetError(kTransactionState);
        g_callHost = host.get();
        MemberState* m = nullptr;
        int rc = OpenMember(*host, member, &m);
        if (rc == 0) {
            m->filno = filno;
            g_current->slots[filno] = FileSlot{host, m};
        }
        // Opening does not pass `changes`, so a member that cannot be opened does not doom the
        // host.
        return Finish(host.get(), rc);
    });
}

// Closes one member, or a host with everything open in it. It checks the number itself instead of
// using Resolve, because a broken or doomed host must still be closable.
int CLSFIL(int filno, int /*filmod*/) {
    return Guarded<int>(kNoMemory, [&]() -> int {
        if (int rc = CheckBlock())
            return SetError(rc);
        if (filno < 0 || filno >= static_cast<int>(g_current->slots.size()))
            return SetError(kBadFileNumber);
        // A copy, not a reference: its shared_ptr keeps the host alive while the slots that hold
        // it are cleared below.
        FileSlot s = g_current->slots[filno];
        if (!s.host)
            return SetError(kFileNotActive);
        g_callHost = s.host.get();
        switch (s.member->kind) {
            case FileKind::kDirectory:
                return SetError(kBadParameter);  // it closes with its host
            case FileKind::kData:
            case FileKind::kIndex: {
                // Its changes of the running transaction are not written yet.
                if (s.host->inTransaction())
                    return SetError(kTransactionState);
                const int rc = CloseMember(*s.host, s.member);
                // The number is freed even if CloseMember failed, so the caller need not close it
                // again.
                g_current->slots[filno] = FileSlot{};
                return SetError(rc != 0 || s.host->broken() ? kCloseFailed : 0);
            }
            case FileKind::kHost:
                break;
        }
        // Frees the numbers of the host, its directory and all its open members before the file is
        // closed, so none of them can lead to a closed host.
        for (FileSlot& other : g_current->slots)
            if (other.host == s.host)
                other = FileSlot{};
        // Read before CloseFile, so the result does not depend on the state that closing leaves
        // behind. A host that was broken reports kCloseFailed even if the close itself works.
        const bool wasBroken = s.host->broken() != 0;
        const int rc = s.host->CloseFile();
        return SetError(rc != 0 || wasBroken ? kCloseFailed : 0);
    });
}

bool FileExists(const std::string& path) {
    return CurrentFileSystem().Exists(path);
}

// The error is only returned; the value that uerr_cod gives is not changed. The same holds for
// RenameFile.
int RemoveFile(const std::string& path) {
    return CurrentFileSystem().Remove(path);
}

int RenameFile(const std::string& from, const std::string& to) {
    return CurrentFileSystem().Rename(from, to);
}

// Built on the canonical path, the form FindHost also compares, with "-journal" put after the
// whole name, extension included.
std::string JournalPathOf(const std::string& path) {
    return CurrentFileSystem().Canonical(path) + "-journal";
}

// An empty string means that the number has no open file. The last error is left as it was.
std::string ResolvedPath(int filno) {
    std::shared_ptr<Host> host;
    if (ResolveHost(filno, &host) != 0)
        return {};
    return host->canonical();
}

int TakePermissions(int filno, const std::string& model) {
    return Guarded<int>(kNoMemory, [&]() -> int {
        std::shared_ptr<Host> host;
        if (int rc = ResolveHost(filno, &host))
            return SetError(rc);
        if (host->readOnly())
            return SetError(kReadOnly);
        FileInfo info;
        // The model's information is read first; if that fails, the host's file is not touched.
        if (int rc = CurrentFileSystem().InfoOf(model, &info))
            return SetError(rc);
        return SetError(host->pager().TakePermissions(info));
    });
}

// kNone is also the answer for a number that is not open, so it does not prove that a host is
// there.
Recovery RecoveryOf(int filno) {
    std::shared_ptr<Host> host;
    if (ResolveHost(filno, &host) != 0)
        return Recovery::kNone;
    return host->pager().recovery();
}

// ---- transactions and copies ----

int BeginTransaction(int filno, int flags) {
    return Guarded<int>(kNoMemory, [&]() -> int {
        std::shared_ptr<Host> host;
        if (int rc = ResolveHost(filno, &host))
            return SetError(rc);
        // kTransactionBulk implies the group setting: with that flag alone Begin gets true, true,
        // false.
        return SetError(host->Begin((flags & (kTransactionGroup | kTransactionBulk)) != 0,
                                    (flags & kTransactionBulk) != 0,
                                    (flags & kTransactionLarge) != 0));
    });
}

int CommitTransaction(int filno) {
    return Guarded<int>(kNoMemory, [&]() -> int {
        std::shared_ptr<Host> host;
        if (int rc = ResolveHost(filno, &host))
            return SetError(rc);
        // A broken host is not committed. Its transaction is undone until none is left, and the
        // caller gets the error that broke it, read before Abort runs.
        if (host->broken() && host->inTransaction()) {
            const int err = host->broken();
            while (host->inTransaction()) host->Abort();
            return SetError(err);
        }
        // Caught here and not left to Guarded, which would only doom the transaction and leave it
        // open. After a commit that ran out of memory no transaction is left.
        try {
            return SetError(host->Commit());
        } catch (const std::bad_alloc&) {
            // A commit that cannot be made is undone, like every failed one
            // (the pager takes what it needs before it writes anything).
            while (host->inTransaction()) host->Abort();
            return SetError(kNoMemory);
        }
    });
}

// Works on a broken or doomed host too, since ResolveHost does not refuse those.
int AbortTransaction(int filno) {
    return Guarded<int>(kNoMemory, [&]() -> int {
        std::shared_ptr<Host> host;
        if (int rc = ResolveHost(filno, &host))
            return SetError(rc);
        return SetError(host->Abort());
    });
}

// False also when the number is not open. Like the two queries below, it leaves the last error
// alone.
bool InTransaction(int filno) {
    std::shared_ptr<Host> host;
    return ResolveHost(filno, &host) == 0 && host->inTransaction();
}

bool InBulkTransaction(int filno) {
    std::shared_ptr<Host> host;
    return ResolveHost(filno, &host) == 0 && host->pager().bulk();
}

std::size_t TransactionBytes(int filno) {
    std::shared_ptr<Host> host;
    if (ResolveHost(filno, &host) != 0 || !host->inTransaction())
        return 0;
    return host->pager().transactionBytes();
}

int CopyCatalogue(int filno, const char* destination) {
    return Guarded<int>(kNoMemory, [&]() -> int {
        std::shared_ptr<Host> host;
        if (int rc = ResolveHost(filno, &host))
            return SetError(rc);
        if (destination == nullptr)
            return SetError(kBadParameter);
        if (host->broken())
            return SetError(host->broken());
        // Refused while a transaction runs, whose changes are kept for its commit and not yet
        // written.
        if (host->inTransaction())
            return SetError(kTransactionState);
        return SetError(CopyHost(*host, destination));
    });
}

// ---- records ----

RecPos NEWVREC(int datno, std::uint32_t varlen) {
    return Guarded<RecPos>(0, [&]() -> RecPos {
        FileSlot* s = nullptr;
        if (int rc = Resolve(datno, &s, {FileKind::kData}, true))
            return SetError(rc), 0;
        RecPos pos = 0;
        int rc = NewRecord(*s->host, *s->member, varlen, &pos);
        rc = Finish(s->host.get(), rc, true);
        // A position is returned only if both making the record and the EndCall in Finish
        // succeeded; otherwise it is dropped.
        return rc == 0 ? pos : 0;
    });
}

RecPos ADDVREC(int datno, const void* rec, std::uint32_t varlen) {
    return Guarded<RecPos>(0, [&]() -> RecPos {
        FileSlot* s = nullptr;
        if (int rc = Resolve(datno, &s, {FileKind::kData}, true))
            return SetError(rc), 0;
        // Null is refused whatever the length, while WRTVREC accepts a null record when varlen is
        // 0.
        if (rec == nullptr)
            return SetError(kBadParameter), 0;
        RecPos pos = 0;
        int rc = AddRecord(*s->host, *s->member, rec, varlen, &pos);
        rc = Finish(s->host.get(), rc, true);
        return rc == 0 ? pos : 0;
    });
}

int WRTVREC(int datno, RecPos pos, const void* rec, std::uint32_t varlen) {
    return Guarded<int>(kNoMemory, [&]() -> int {
        FileSlot* s = nullptr;
        if (int rc = Resolve(datno, &s, {FileKind::kData}, true))
            return SetError(rc);
        if (rec == nullptr && varlen > 0)
            return SetError(kBadParameter);
        return Finish(s->host.get(), WriteRecord(*s->host, *s->member, pos, rec, varlen), true);
    });
}

int RDVREC(int datno, RecPos pos, void* rec, std::uint32_t bufsiz) {
    return Guarded<int>(kNoMemory, [&]() -> int {
        FileSlot* s = nullptr;
        if (int rc = Resolve(datno, &s, {FileKind::kData}))
            return SetError(rc);
        if (rec == nullptr && bufsiz > 0)
            return SetError(kBadParameter);
        // A read also ends with Finish, but without `changes`: a failed read does not doom the
        // transaction.
        return Finish(s->host.get(), ReadRecord(*s->host, *s->member, pos, rec, bufsiz));
    });
}

std::uint32_t GTVLEN(int datno, RecPos pos) {
    return Guarded<std::uint32_t>(0, [&]() -> std::uint32_t {
        FileSlot* s = nullptr;
        if (int rc = Resolve(datno, &s, {FileKind::kData}))
            return SetError(rc), 0;
        std::uint32_t len = 0;
        int rc = RecordLength(*s->host, *s->member, pos, &len);
        // Uses FinishPos for a length: 0 comes back on failure, and uerr_cod tells why.
        return FinishPos(s->host.get(), rc, len);
    });
}

int RETVREC(int datno, RecPos pos) {
    return Guarded<int>(kNoMemory, [&]() -> int {
        FileSlot* s = nullptr;
        if (int rc = Resolve(datno, &s, {FileKind::kData}, true))
            return SetError(rc);
        return Finish(s->host.get(), ReturnRecord(*s->host, *s->member, pos), true);
    });
}

// ---- keys ----

namespace {

// The index of an ADDKEY or DELCHK and the full key of its entry (the
// position suffix written for an index with duplicates); 0 or the error.
int ResolveEntry(int keyno, const void* key, RecPos pos, FileSlot** s, KeyBuffer* k) {
    // Only kIndex is allowed, so the member directory can be searched and stepped through but not
    // changed by ADDKEY or DELCHK.
    if (int rc = Resolve(keyno, s, {FileKind::kIndex}, true))
        return rc;
    if (key == nullptr)
        return kBadParameter;
    // Position 0 is what the searches return for "no entry", so an entry with it could not be told
    // from a miss.
    if (pos == 0)
        return kZeroPosition;
    EntryKey(*(*s)->member, key, pos, k);
    return 0;
}

}  // namespace

// The stack buffer holds the complete entry key for Insert; in an index without duplicates it
// equals the key given.
int ADDKEY(int keyno, const void* key, RecPos pos, int /*typadd*/) {
    return Guarded<int>(kNoMemory, [&]() -> int {
        FileSlot* s = nullptr;
        KeyBuffer k;
        if (int rc = ResolveEntry(keyno, key, pos, &s, &k))
            return SetError(rc);
        return Finish(s->host.get(), btree::Insert(s->host->TreeOf(*s->member), k.data(), pos),
                      true);
    });
}

// Adds `count` entries whose keys lie one after another in `keys`, each of the index's key length.
// They must be in ascending order; the positions are checked before the tree is touched.
int ADDKEYS(int keyno, const void* keys, const RecPos* positions, std::uint32_t count) {
    return Guarded<int>(kNoMemory, [&]() -> int {
        FileSlot* s = nullptr;
        if (int rc = Resolve(keyno, &s, {FileKind::kIndex}, true))
            return SetError(rc);
        // Tested before the pointers, so an empty batch succeeds even with null arrays.
        if (count == 0)
            return SetError(0);
        // InsertSorted takes the count as an int, and 0x7FFFFFFF is the largest one.
        if (keys == nullptr || positions == nullptr || count > 0x7FFFFFFFu)
            return SetError(kBadParameter);
        const MemberState& m = *s->member;
        const std::size_t length = static_cast<std::size_t>(m.fmt.keyLength);
        const auto* in = static_cast<const std::uint8_t*>(keys);
        // The keys as given, unless an index with duplicates needs the
        // position suffixes written into a copy.
        bool asGiven = true;
        for (std::uint32_t i = 0; i < count; ++i) {
            if (positions[i] == 0)
                return SetError(kZeroPosition);
            // With key length 12 the suffix of entry 1 starts at 1 * 12 + 12 - 4 = 20 and fills
            // bytes 20 to 23. One suffix that differs from its position is enough to need the
            // copy.
            if (m.fmt.duplicates && codec::GetU32Msb(in + i * length + length - 4) != positions[i])
                asGiven = false;
        }
        std::vector<std::uint8_t> entries;
        if (!asGiven) {
            entries.assign(in, in + length * count);
            for (std::uint32_t i = 0; i < count; ++i)
                codec::PutU32Msb(entries.data() + i * length + length - 4, positions[i]);
        }
        Host* host = s->host.get();
        // Taken before the insert: if the version has moved when an error comes back, part of the
        // batch is already in the tree.
        const std::uint64_t version = s->member->version;
        int rc = btree::InsertSorted(host->TreeOf(*s->member), asGiven ? in : entries.data(),
                                     positions, static_cast<int>(count));
        // Refused before anything changed (keys out of order), or half done.
        if (rc != 0 && s->member->version != version) {
            // Half a batch cannot be left in place. Inside a transaction the rollback removes it;
            // outside there is nothing to roll back to, so the host is marked unusable.
            if (host->inTransaction())
                host->Doom(rc);
            else
                host->SetBroken(kWriteFailed);
        }
        return Finish(host, rc, true);
    });
}

// Builds the same entry key as ADDKEY, so in an index with duplicates it names the one entry for
// this key and position. Erase gets the position as well, for indexes whose keys do not contain
// it.
int DELCHK(int keyno, const void* key, RecPos pos) {
    return Guarded<int>(kNoMemory, [&]() -> int {
        FileSlot* s = nullptr;
        KeyBuffer k;
        if (int rc = ResolveEntry(keyno, key, pos, &s, &k))
            return SetError(rc);
        return Finish(s->host.get(), btree::Erase(s->host->TreeOf(*s->member), k.data(), pos, true),
                      true);
    });
}

// Passes no idxval, since a key that is found equals the target. The entry still becomes the
// current one, so NXTKEY can go on from it.
RecPos EQLKEY(int keyno, const void* target) {
    return Guarded<RecPos>(0, [&] { return Search(keyno, btree::Seek::kEqual, target, nullptr); });
}
RecPos GTEKEY(int keyno, const void* target, void* idxval) {
    return Guarded<RecPos>(
        0, [&] { return Search(keyno, btree::Seek::kGreaterEqual, target, idxval); });
}
// Repeating this with the key just returned takes the one-step path in Search as long as the tree
// is unchanged.
RecPos GTKEY(int keyno, const void* target, void* idxval) {
    return Guarded<RecPos>(0, [&] { return Search(keyno, btree::Seek::kGreater, target, idxval); });
}
RecPos LTKEY(int keyno, const void* target, void* idxval) {
    return Guarded<RecPos>(0, [&] { return Search(keyno, btree::Seek::kLess, target, idxval); });
}
RecPos FRSKEY(int keyno, void* idxval) {
    return Guarded<RecPos>(0, [&] { return Search(keyno, btree::Seek::kFirst, nullptr, idxval); });
}
RecPos LSTKEY(int keyno, void* idxval) {
    return Guarded<RecPos>(0, [&] { return Search(keyno, btree::Seek::kLast, nullptr, idxval); });
}
RecPos NXTKEY(int keyno, void* idxval) {
    return Guarded<RecPos>(0, [&] { return StepKey(keyno, true, idxval); });
}
RecPos PRVKEY(int keyno, void* idxval) {
    return Guarded<RecPos>(0, [&] { return StepKey(keyno, false, idxval); });
}

RecPos FRCKEY(int keyno, void* idxval, int fraction) {
    return Guarded<RecPos>(0, [&]() -> RecPos {
        FileSlot* s = nullptr;
        if (int rc = Resolve(keyno, &s, {FileKind::kIndex, FileKind::kDirectory}))
            return SetError(rc), 0;
        // Both ends are allowed: 0 and 100 are valid fractions.
        if (fraction < 0 || fraction > 100)
            return SetError(kBadFraction), 0;
        MemberState& m = *s->member;
        // A separate cursor, moved into the member only when an entry is found, so a failed call
        // keeps the former current entry.
        Cursor c;
        bool found = false;
        int rc = btree::Fraction(s->host->TreeOf(m), fraction, &c, &found);
        if (rc == 0 && found) {
            m.cursor = std::move(c);
            CopyKey(m, idxval);
            return FinishPos(s->host.get(), 0, m.cursor.ptr);
        }
        return FinishPos(s->host.get(), rc, 0);
    });
}

// Returns -1 on failure and not 0, so that an ordinal of 0 stays a valid answer. It does not move
// the current entry.
std::int32_t ORDKEY(int keyno, const void* target) {
    FileSlot* s = nullptr;
    if (int rc = Resolve(keyno, &s, {FileKind::kIndex, FileKind::kDirectory}))
        return SetError(rc), -1;
    if (target == nullptr)
        return SetError(kBadParameter), -1;
    std::uint32_t ordinal = 0;
    const int rc = btree::Ordinal(s->host->TreeOf(*s->member),
                                  static_cast<const std::uint8_t*>(target), &ordinal);
    return Finish(s->host.get(), rc) == 0 ? static_cast<std::int32_t>(ordinal) : -1;
}

std::int32_t IDXENT(int keyno) {
    FileSlot* s = nullptr;
    g_callHost = nullptr;
    if (int rc = Resolve(keyno, &s, {FileKind::kIndex, FileKind::kDirectory}))
        return SetError(rc), 0;
    // Finish is not called here, as only the entry count in memory is read. Error 0 must be set by
    // hand so that a result of 0 for an empty index can be told from a refusal.
    SetError(0);
    return static_cast<std::int32_t>(s->member->hdr.numEntries);
}

// ---- resources ----

int ADDRES(int datno, const void* resptr, std::uint32_t varlen) {
    return Guarded<int>(kNoMemory, [&]() -> int {
        FileSlot* s = nullptr;
        // Resources can belong to a host, a data file or an index; the member directory is not in
        // the list.
        if (int rc = Resolve(datno, &s, {FileKind::kHost, FileKind::kData, FileKind::kIndex}, true))
            return SetError(rc);
        if (resptr == nullptr)
            return SetError(kBadParameter);
        return Finish(
            s->host.get(),
            AddResource(*s->host, *s->member, static_cast<const std::uint8_t*>(resptr), varlen),
            true);
    });
}

RecPos GETRES(int datno, const void* resptr, void* bufptr, std::uint32_t bufsiz, int resmode) {
    return Guarded<RecPos>(0, [&]() -> RecPos {
        FileSlot* s = nullptr;
        if (int rc = Resolve(datno, &s, {FileKind::kHost, FileKind::kData, FileKind::kIndex}))
            return SetError(rc), 0;
        // A null buffer is accepted with bufsiz 0, for a caller that wants only the position.
        // Searching by type and number is the one mode supported.
        if (resptr == nullptr || (bufptr == nullptr && bufsiz > 0) ||
            resmode != kResFindByTypeAndNumber)
            return SetError(kBadParameter), 0;
        RecPos pos = 0;
        int rc = GetResource(*s->host, *s->member, static_cast<const std::uint8_t*>(resptr),
                             static_cast<std::uint8_t*>(bufptr), bufsiz, &pos);
        // Unlike a key search, which reports a miss as 0 with no error, a missing resource gets an
        // error code of its own.
        if (rc == 0 && pos == 0)
            rc = kResourceNotFound;
        return FinishPos(s->host.get(), rc, pos);
    });
}

// Takes the same kinds of file as ADDRES and also ends as a changing call, so a half-done update
// dooms the transaction.
int UPDRES(int datno, const void* resptr, std::uint32_t varlen) {
    return Guarded<int>(kNoMemory, [&]() -> int {
        FileSlot* s = nullptr;
        if (int rc = Resolve(datno, &s, {FileKind::kHost, FileKind::kData, FileKind::kIndex}, true))
            return SetError(rc);
        if (resptr == nullptr)
            return SetError(kBadParameter);
        return Finish(
            s->host.get(),
            UpdateResource(*s->host, *s->member, static_cast<const std::uint8_t*>(resptr), varlen),
            true);
    });
}

}  // namespace tabrixdb
