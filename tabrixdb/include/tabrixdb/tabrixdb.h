// The catalogue file handler: the calls through which the store reads and
// writes catalogue files.
//
// Every call acts on the instance-global block that is current (SETCTREEGV).
// File numbers run from 0 to the number given to INTREE minus one. A record
// position is the byte position of a record in its disk file; 0 means none.
//
// Results: calls that return `int` give 0 for success and an error number from
// errors.h otherwise. Calls that return a record position give 0 when nothing
// was found or on failure; uerr_cod() then tells the two apart (0 = not found).
// Every call sets uerr_cod() (0 on success).
//
// Writing: inside a transaction (below) nothing reaches the file until the
// transaction commits, and then all of it does or none of it does, whatever
// moment the program dies or the machine loses its power. Outside one, what
// a call changed is written to the file (handed to the operating system)
// before it returns, except in bulk work (below), with nothing to protect the
// file from a crash in the middle; CLSFIL also syncs it to disk. After a
// write has failed, every call on that file fails with kWriteFailed until it
// is closed, because its state in memory no longer matches the disk.
//
// Calls never throw: when memory cannot be had they fail with kNoMemory (the
// running transaction then has to be undone; outside one the file breaks as
// after a failed write).
//
// Memory: each open host keeps a cache of decoded index nodes, of at most
// SetNodeCacheSize bytes (16 MiB unless set; never fewer nodes than INTREE's
// buffers), plus the nodes changed since its last write. A catalogue of 1M
// articles has about 420,000 nodes; the cache holds the upper levels of its
// trees and a part of the leaves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tabrixdb/errors.h"

namespace tabrixdb {

using RecPos = std::uint32_t;

// File mode bits that the program passes.
inline constexpr int kModeSuperfileHost = 0x0200;
inline constexpr int kModeVariableLength = 0x0004;

// GETRES mode: find by type and number.
inline constexpr int kResFindByTypeAndNumber = 2;

// OPNFIL modes of a host (members follow their host).
// Read only: a shared lock, so that other readers may open it too; nothing is
// written (not even the update flag), and every changing call fails with
// kReadOnly. Works on files, folders and disks that cannot be written.
inline constexpr int kOpenReadOnly = 0x1000;
// For update although the file was not closed properly and has no journal:
// the caller has checked it (see OPNFIL).
inline constexpr int kOpenChecked = 0x2000;

struct CtreeGlobals;

// Instance globals. INITCTREEGV makes a new block, makes it current and
// returns it (nullptr when no memory). GETCTREEGV returns the current block.
// SETCTREEGV makes a block current. A block lives until the program ends or
// FREECTREEGV releases it (closing nothing: close files first).
CtreeGlobals* INITCTREEGV();
CtreeGlobals* GETCTREEGV();
void SETCTREEGV(CtreeGlobals* globals);
void FREECTREEGV(CtreeGlobals* globals);

// Initialises the current block for `files` file numbers, `buffers` node
// buffers (the cache may keep more) and `sectors` × 128 bytes per index node.
int INTREE(int buffers, int files, int sectors);

// The memory of the node cache of each host of the current block: decoded
// nodes of about `bytes` in all, counted with what the cache spends on each
// (at least 64 KiB; never fewer nodes than INTREE's buffers). It applies to
// the hosts open already and those opened later.
inline constexpr std::size_t kDefaultNodeCacheBytes = std::size_t{16} << 20;
void SetNodeCacheSize(std::size_t bytes);
// The current block's setting (0 without a block).
std::size_t NodeCacheSize();

// Creating. The file stays open under filno. A name containing "!" names a
// member of the superfile host given before the "!", which must be open.
// Creating a host (mode 0x0200) also creates its member directory under
// filno + 1.
int CREDAT(int filno, const char* name, int datlen, int xtdsiz, int filmod);
int CREIDX(int keyno, const char* name, int keylen, int keytyp, int keydup, int nomemb, int xtdsiz,
           int filmod);

// Opening and closing. Opening a host also opens its member directory under
// filno + 1. A host open for update is locked exclusively; a second open of
// the same file, by this or another program, fails with kFileLocked (a
// read-only open takes a shared lock instead). A name that is not a regular
// file is refused at once with kNotRegularFile; one that may not be written
// gives kNoPermission for update (open it read-only). A file with more than
// one name (hard links) is refused for update with kHardLinked, nothing
// written: a journal beside one of its names would not be found through
// another (open it read-only).
//
// The journal of a file stands beside the file itself: its path with every
// link resolved (JournalPathOf), whatever name opened it. Before anything
// reads the file, a journal left there by a crash is rolled back, so that
// the file is as it was before the change the crash interrupted (RecoveryOf
// tells what was found); for reading only, in memory: a read-only open
// writes nothing and leaves every journal where it is. A journal belongs to
// the file it was written for, and to a copy of it taken with the journal
// (a copy of both, a restore, a move to another disk), known by its length
// and its header; such a copy is refused for update with
// kNotClosedProperly until it has been checked with the journal undone in
// memory (a read-only open sees it so), and rolled back on the disk when it
// is opened with kOpenChecked. A link, or what is not a regular file, at the
// journal's name is refused with kUnsafeName, nothing written. A file for
// update whose update flag says it was not closed properly and that had no
// journal (a crash of a program that keeps none) is refused with
// kNotClosedProperly and nothing written: check it (read-only open, or
// CheckFile) and open it again with kOpenChecked.
// Opening checks the file's header and refuses it with kUnknownFileType,
// kNodeTooLarge (index files only), kSuperfileBlockSize (host),
// kVersionMismatch, kKeyTooLong, kFileCompacted, kBadIndexMembers or, for
// values that cannot hold together or point outside the file, kFileCorrupt.
// A member already open under another number is refused with kFileLocked.
// An open file shows update flag 255 on disk until it is closed.
//
// CLSFIL writes the file's final header with update flag 0; closing a host
// also closes whatever of its members is still open and its member directory
// (which cannot be closed on its own: kBadParameter), then syncs the file to
// disk and drops the lock. kCloseFailed when a write or the sync failed, or
// when an earlier write had failed: the update flag then stays 255 on disk.
int OPNFIL(int filno, const char* name, int filmod);
int CLSFIL(int filno, int filmod);

// Whether a file of that name exists (a link counts, whatever it points
// at), removing one (0, or kFileNotOpened) and renaming one (replacing a
// file of the new name), on the disk the handler uses (tests may replace
// it).
bool FileExists(const std::string& path);
int RemoveFile(const std::string& path);
int RenameFile(const std::string& from, const std::string& to);
// Where the journal of the file at `path` stands: beside the file itself,
// every link of the path resolved, "-journal" appended.
std::string JournalPathOf(const std::string& path);
// The path of the open host of `filno` with every link resolved: its
// journal and its copies belong beside it. Empty when it is not open.
std::string ResolvedPath(int filno);
// Gives the host of `filno` (open for update) and its journal the
// permission bits and the group of the file at `model`, the group only
// where the user may give it (else the group may not read them): a file
// made from another one's contents is no more open than it. The owner may
// always read and write them.
int TakePermissions(int filno, const std::string& model);

// What opening the host of `filno` found beside it.
enum class Recovery {
    kNone,                // nothing to undo
    kRolledBack,          // a change that a crash interrupted was undone
    kRolledBackInMemory,  // the same, for reading only: the file cannot be
                          // written, so the journal stays beside it
    kForeignJournal,      // the journal beside it belonged to another file;
                          // it was set aside as NAME-journal-other, unused
    kForeignJournalLeft,  // the same, for reading only: it was left where it
                          // is, unused (it is set aside when the file is
                          // opened for update)
    kLeftOpen,            // opened for update, it had been left open (a
                          // crash) with nothing to undo: its empty journal
                          // says every finished change is in it
};
Recovery RecoveryOf(int filno);

// Transactions on the host of `filno` (any file number of the catalogue).
// Everything the calls change between BeginTransaction and
// CommitTransaction reaches the file at once, or not at all: the commit
// writes the old contents of what it overwrites to the journal and syncs it
// before the file is written, syncs the file, then empties the journal.
// Transactions nest; an inner one is a savepoint that AbortTransaction undoes
// alone. A transaction begun with kTransactionGroup takes no savepoints: one
// begun inside it joins it, and aborting that one dooms the group (it must be
// undone whole, and its commit undoes it), which saves the work of a
// savepoint for each of many small changes. CommitTransaction returns 0, or the error by which the
// transaction failed and was undone; it then also fails with kWriteFailed for every later call when
// the file's state is no longer known (the journal undoes it at the next open). After a call has
// failed inside a transaction in a way that may have left half a change, every later call but Abort
// fails with that error, and a commit undoes it. Members cannot be opened or closed inside a
// transaction (kTransactionState); CLSFIL of the host undoes a running transaction. A read-only
// host cannot begin one (kReadOnly).
inline constexpr int kTransactionGroup = 1;
// kTransactionBulk: a group for a run of changes that makes a small file
// large (an import into a new catalogue). The whole file, when it is at
// most 1 MiB, goes to the journal as the transaction begins, so that what
// the transaction changes can be written into the file whenever it takes
// too much memory, and a crash or an abort puts the whole file back as it
// was. A larger file gets a plain group (InBulkTransaction tells).
inline constexpr int kTransactionBulk = 2;
// kTransactionLarge (with kTransactionGroup): a group that must stay
// whole however large it grows (a keyword step over a whole catalogue):
// its changed nodes go to its pages when the node cache outgrows its
// bounds, and past a few MiB its pages wait in a scratch file without a
// name until the commit, so that its memory stays bounded. Other
// transactions keep what they change in memory until they commit.
inline constexpr int kTransactionLarge = 4;
int BeginTransaction(int filno, int flags = 0);
int CommitTransaction(int filno);
int AbortTransaction(int filno);
// Whether a transaction is running on the host of `filno`, and whether it
// is a bulk one.
bool InTransaction(int filno);
bool InBulkTransaction(int filno);
// About the memory the running transaction on the host of `filno` holds
// for its commit (its changed pages, and the old bytes the commit will
// read of those the file had); 0 outside one. A long run of changes can
// commit when it grows large.
std::size_t TransactionBytes(int filno);

// A function the handler calls every few milliseconds of work while a
// commit writes a transaction (between runs of its writes), so that a
// program can keep its windows alive during a long commit; nullptr for none.
// The hook must not call the handler: the commit is half way.
using WritingHook = void (*)(void* data);
void SetWritingHook(WritingHook hook, void* data);

// Copies the catalogue of `filno` to `destination` as it stands on the disk
// between transactions (kTransactionState inside one), as a consistent
// snapshot taken while the file is locked, marked closed properly. The copy
// is made under a temporary name (DESTINATION-new, made new: one left by a
// copy that did not end is removed, a link or what is not a regular file
// there is refused with kUnsafeName), with the catalogue's permission bits
// and group, synced and renamed, so that an old copy of that name is
// replaced only by a whole one.
int CopyCatalogue(int filno, const char* destination);

// Variable-length records (data members only; other files: kWrongFileKind).
// NEWVREC returns the position of a new record with room for varlen bytes
// and no data yet (reading it gives kZeroLength); WRTVREC writes at most the
// room the record has (kRecordTooLong beyond); RDVREC needs a buffer of at
// least the record's data length (kBufferTooSmall); a position that is not a
// record of this file in use gives kNotActiveRecord, 0 gives kZeroPosition.
// RETVREC gives the space back for later records of the same file.
RecPos NEWVREC(int datno, std::uint32_t varlen);
// NEWVREC and WRTVREC in one call: a new record holding the varlen bytes
// of rec (varlen > 0), placed and written as the two calls would.
RecPos ADDVREC(int datno, const void* rec, std::uint32_t varlen);
int WRTVREC(int datno, RecPos pos, const void* rec, std::uint32_t varlen);
int RDVREC(int datno, RecPos pos, void* rec, std::uint32_t bufsiz);
std::uint32_t GTVLEN(int datno, RecPos pos);  // 0 on failure (see uerr_cod)
int RETVREC(int datno, RecPos pos);

// Keys. `key` holds the index's key length. In an index with duplicates the
// last 4 bytes of a key are the record position, most significant byte first:
// ADDKEY and DELCHK write them from `pos`; the searches compare all bytes.
// ADDKEY returns kKeyExists (2) when an index without duplicates holds the key
// already. typadd is accepted for compatibility and ignored.
int ADDKEY(int keyno, const void* key, RecPos pos, int typadd);
// Many ADDKEYs at once: entry i has the key at keys + i x the key length and
// the record position positions[i]. The entries must come in ascending order
// of their whole keys (in an index with duplicates with the position suffix
// that ADDKEY writes), each once, every position above 0; else
// kBadParameter (kZeroPosition) and nothing is added. The index's nodes are
// each visited once for the entries that go below them, which makes a
// sorted batch much cheaper than as many ADDKEYs. A failure after that
// (kKeyExists when an index without duplicates holds one of the keys
// already, or any other) leaves part of the entries added: it dooms the
// running transaction, and outside one the file fails every later call as
// after a failed write.
int ADDKEYS(int keyno, const void* keys, const RecPos* positions, std::uint32_t count);
int DELCHK(int keyno, const void* key, RecPos pos);

// Searches and walks. Each sets the index's current entry to the entry found;
// NXTKEY and PRVKEY step from it (kNoCurrentEntry when no call has set one
// since the file was opened). A call that finds nothing returns 0 with
// uerr_cod() 0 and leaves the current entry as it was. The current entry is
// a key: after it is deleted, NXTKEY and PRVKEY give the entries after and
// before that key. Where `idxval` is given, the found entry's full key is
// copied into it (the index's key length). EQLKEY does not copy.
// A damaged index cannot make a walk go round: an entry found that does not
// lie on the asked side of the target (GTKEY above it, LTKEY below it,
// GTEKEY at or above, EQLKEY equal), or a step that does not move past the
// current entry, fails with kDamagedIndex and leaves no current entry.
RecPos EQLKEY(int keyno, const void* target);
RecPos GTEKEY(int keyno, const void* target, void* idxval);
RecPos GTKEY(int keyno, const void* target, void* idxval);
RecPos LTKEY(int keyno, const void* target, void* idxval);
RecPos FRSKEY(int keyno, void* idxval);
RecPos LSTKEY(int keyno, void* idxval);
RecPos NXTKEY(int keyno, void* idxval);
RecPos PRVKEY(int keyno, void* idxval);
// The entry at `fraction` percent (0 to 100) of the index order, exactly:
// the one with ordinal round((entries - 1) x fraction / 100), so 0 gives the
// first entry and 100 the last; error kBadFraction outside that range.
RecPos FRCKEY(int keyno, void* idxval, int fraction);
// The ordinal of `target` (a whole key, position suffix included in an
// index with duplicates) in the index order: the number of entries whose
// keys are below it, so that an entry's own key gives its place counted
// from 0. Does not move the current entry. -1 with uerr_cod() set on
// failure. Like FRCKEY it descends the tree once (logarithmic).
std::int32_t ORDKEY(int keyno, const void* target);
// Number of entries in the index; 0 with uerr_cod() set on failure.
std::int32_t IDXENT(int keyno);

// Resources. A resource is type (4), number (4), name (NUL-terminated), then
// payload, as laid out by the caller. ADDRES and UPDRES return an error
// number; GETRES copies the resource (at most bufsiz bytes) and returns its
// record position; 0 with kResourceNotFound when the file has no resource of
// that type and number.
int ADDRES(int datno, const void* resptr, std::uint32_t varlen);
RecPos GETRES(int datno, const void* resptr, void* bufptr, std::uint32_t bufsiz, int resmode);
int UPDRES(int datno, const void* resptr, std::uint32_t varlen);

// Grouped writes. Between BeginBulkWrites and EndBulkWrites the calls on the
// current block's files keep the index nodes and file headers they change in
// memory and write them once a second has passed since the last write
// (looked at when each call ends), at the outermost EndBulkWrites and at
// CLSFIL; record data is written by its call as always. So at most about one
// second of work is unwritten. The pairs nest: a store operation may wrap its
// calls in one pair, so that it writes once when it returns, and an import
// may wrap the whole loop in another, so that it writes about once a second.
// A write that fails is reported by the call at whose end it was made (or by
// EndBulkWrites), and every later call on that file fails too. Outside such
// a pair every call writes what it changed before it returns. EndBulkWrites
// returns 0 or the error of its writes and sets uerr_cod().
void BeginBulkWrites();
int EndBulkWrites();

// The last error code of the current block.
int uerr_cod();

// Structural check of a catalogue file that is not open. Returns one line per
// inconsistency found; empty when the file is sound. Never crashes on any
// input; a file that cannot be read at all gives one line saying why (a
// file open for update elsewhere: "cannot open ...: error 412"). It checks
// the host and member headers against the values they must have, the record
// area (every record header, back to back up to the logical end), resource
// chains, the member directory, every index tree (node records, levels and
// their links, key order, greatest-key entries, byte limits, entry counts,
// entries pointing at records in use of the index's data file) and the
// free-space index against the free records.
//
// Memory: the file is read through a cache of 4 MiB, not held; the check
// keeps about six bytes for each record of the file (some 10 MiB for a
// catalogue of 1M articles) and one path of an index tree at a time.
//
// A hot journal beside the file is rolled back first (in memory when the
// file cannot be written). Update flags that say the file was not closed
// properly come first, one line each (the host's first); CheckFileContents
// leaves them out and gives them in *flagLines (empty for a file closed
// properly), so that the rest can be judged on its own.
std::vector<std::string> CheckFile(const std::string& path);
std::vector<std::string> CheckFileContents(const std::string& path,
                                           std::vector<std::string>* flagLines = nullptr);

// Where the bytes of a catalogue file go, from one pass over its records.
struct SpaceCount {
    std::uint64_t count = 0;  // records
    std::uint64_t bytes = 0;  // their space, headers included
};
struct SpaceNodes {
    std::uint64_t nodes = 0;
    std::uint64_t entries = 0;
    std::uint64_t bytesInUse = 0;  // bytes of key entries (node header bytes 10-11)
    std::uint64_t capacity = 0;    // the most the nodes may hold (leaf capacity, node size - 18)
};
struct SpacePart {  // one member file
    std::string name;
    bool index = false;
    std::uint64_t bytes = 0;                   // all its records and nodes, headers included
    std::uint64_t records = 0, dataBytes = 0;  // data records and their data in use
    SpaceNodes leaves, inner;                  // index nodes
};
struct SpaceReport {
    std::uint64_t fileBytes = 0;
    std::uint64_t headerBytes = 0;   // the reserved start with the host header
    std::vector<SpacePart> members;  // in member id order
    SpaceCount hostRecords;          // member records of the host
    SpaceCount resources;
    SpaceCount hostFree;          // free space of the file (0xFDFD), mostly the gaps before nodes
    SpaceCount memberFree;        // space members gave back (0xFCFC)
    SpaceCount freeIndexNodes;    // nodes of the free-space index
    std::uint64_t tailBytes = 0;  // after the logical end, up to the physical end
};
// Fills *out for the file at `path`, which should not be open for update.
// Returns 0, the open error, or kFileCorrupt when the record area cannot be
// walked (tabrixdb::CheckFile says why).
int SpaceOf(const std::string& path, SpaceReport* out);
// What can still be read of a damaged catalogue that is not open: the data
// of the records in use of its data members, found by walking its records
// from the start without following any pointer (a damaged record header
// starts a span that is passed over up to the next header that holds
// together). `memberIds` names the members whose member records were found;
// `records` holds, by owner member id, the records of data members and of
// owners whose member record was not found, in file order. A hot journal is
// rolled back first. Returns 0 or the error that kept the file from being
// read.
struct SalvagedRecord {
    RecPos pos = 0;
    std::vector<std::uint8_t> data;
};
struct SalvagedFile {
    std::map<std::string, std::uint32_t> memberIds;
    std::map<std::uint32_t, std::vector<SalvagedRecord>> records;
    int damagedSpans = 0;
    std::uint64_t skippedBytes = 0;
};
int SalvageFile(const std::string& path, SalvagedFile* out);
// The same without holding what is found: the file is read through a small
// cache and walked twice, the first time for the member ids (in *scan, with
// the damaged spans, before `visit` is first called), the second handing
// each record that SalvageFile would give to `visit`, in file order: its
// owner's member id, its position and its data (valid during the call).
// `visit` returns false to end the walk. Returns 0, or the error that kept
// the file from being read (after which `visit` is not called again).
struct SalvageScan {
    std::map<std::string, std::uint32_t> memberIds;
    int damagedSpans = 0;
    std::uint64_t skippedBytes = 0;
};
using SalvageVisit = std::function<bool(std::uint32_t owner, RecPos pos, const std::uint8_t* data,
                                        std::uint32_t length)>;
int SalvageEach(const std::string& path, SalvageScan* scan, const SalvageVisit& visit);

}  // namespace tabrixdb
