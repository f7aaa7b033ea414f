// One open superfile host: its disk file, its header, the headers of its open
// members, the node cache, and the space of the file (growth, allocation and
// the free-space index).
//
// Space:
//  1. Records of the host's members are placed in the smallest free space of
//     the same owner (member id; 0 for the host's own records) that is at
//     least the length needed and less than twice it, else at the logical
//     end + 1. A reused space keeps its whole length.
//  2. Index nodes of members always go to the logical end + 1, moved forward
//     to the next sector boundary (sectors x 128); the gap before them
//     becomes free space of the host (mark 0xFDFD, owner 0), widened by one
//     boundary step when it would be shorter than a record header. A new
//     node is placed there when it is first written (EndCall); until then it
//     has a provisional position (kProvisionalBase and up, beyond every real
//     position), by which its parent, its neighbours, its member's header and
//     the cursors know it. So the nodes made between two writes lie side by
//     side with one gap before them, instead of each leaving a gap after the
//     records allocated since the node before it. A node freed before it was
//     placed never takes space.
//  3. The free-space index is a B+tree like the others (12-byte keys, no
//     compression, duplicates) whose nodes are host records of their own
//     (mark 0xFBBF, 18 + 2048 bytes). They too go to the logical end + 1,
//     without alignment, so that taking space never needs space. A node of
//     it that empties becomes free space of the host once the index change
//     under way is complete.
//  4. Space given back by a member (records, resources, emptied index nodes)
//     is marked 0xFCFC and listed under its owner, so only that member can
//     use it again: emptied index nodes are therefore never reused, which is
//     why the trees merge nodes sparingly (btree.h).
//  5. When the logical end passes the physical end the file is extended in
//     steps of the host's extension size (32768 bytes).
//  6. Nothing is placed at kProvisionalBase or beyond: a record or node that
//     would reach it fails with kCatalogueFull (the file is as large as a
//     catalogue can be), which leaves the call half done like a failed write.
//
// Writes go through the pager (pager.h). Outside a transaction record bytes
// are written as they are made; nodes and file headers changed by a call are
// written when the call ends (EndCall), so that everything a call changed has
// been handed to the operating system when it returns. After a failed write
// the host is "broken": every later call on it fails with kWriteFailed, and
// closing it leaves the update flag at 255 so that the damage shows when the
// file is opened again.
//
// Transactions (Begin, Commit, Abort; nested ones are savepoints):
//  T1. Inside a transaction the calls keep changed nodes and headers in
//      memory (the cache never evicts them); they go to the pager when a
//      savepoint is taken, when the cache outgrows its bounds, and at
//      commit, and reach the disk only when the outermost transaction
//      commits. The pager keeps a large transaction's pages bounded too
//      (pager.h, P13).
//  T2. Undoing (Abort, or a commit that failed and was undone) drops every
//      decoded node and copy of recent reads and reads the headers of the
//      host and of its open members again from the pager, so that memory
//      agrees with the file as it now is. Cursors keep their keys; their
//      hints go stale with the trees' change counts.
//  T3. A call that fails inside a transaction in a way that may have left
//      half a change in memory dooms the transaction: every later call on
//      the host fails with that error until it is undone, and a commit of it
//      undoes it instead.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "format.h"
#include "node.h"
#include "node_cache.h"
#include "pager.h"
#include "recent_reads.h"
#include "tabrixdb/file.h"

namespace tabrixdb {

class Host;

enum class FileKind { kHost, kDirectory, kData, kIndex };

// The cursor of one index: the current entry that searches and walks set.
// `leaf`/`index` are a hint valid while the tree's change count is `version`.
struct Cursor {
    bool valid = false;
    std::vector<std::uint8_t> key;
    std::uint32_t ptr = 0;
    std::uint32_t leaf = 0;
    int index = 0;
    std::uint64_t version = 0;
};

// The header of one file of the host (the host itself or a member) with what
// the handler keeps beside it while the file is open.
struct MemberState {
    FileKind kind = FileKind::kData;
    format::FileHeader hdr;
    std::uint32_t hdrPos = 0;  // where hdr lives (0 for the host)
    bool dirty = false;        // hdr to be written at the end of the call
    std::string name;          // member name (after "!")
    int filno = -1;            // file number it is open under
    KeyFormat fmt;             // indexes and the free-space index
    Cursor cursor;
    std::uint64_t version = 0;  // bumped on every change of the tree
};

// What the B-tree code needs to know about one tree.
struct TreeDesc {
    Host* host = nullptr;
    MemberState* owner = nullptr;  // root and entry count live in owner->hdr
    KeyFormat fmt;
    int nodeSize = 0;
    int leafLimit = 0;   // most entry bytes in a leaf
    int innerLimit = 0;  // most entry bytes in an inner node
    std::uint16_t mark = format::kMarkInUse;
    std::uint32_t memberId = 0;
    bool aligned = true;  // nodes start on sector boundaries (member indexes)
    bool freeSpaceTree = false;
};

struct HostOptions {
    int sectors = 8;
    std::size_t cacheNodes = 1u << 18;
    std::size_t cacheBytes = kDefaultNodeCacheBytes;
    // What the pages of a bulk transaction may take before they are
    // written into the file (pager.h, P12).
    std::size_t spillBytes = 16u << 20;
    // The changed pages a large transaction keeps in memory (pager.h, P13).
    std::size_t transactionPages = Pager::kDefaultMemoryPages;
};

class Host {
  public:
    Host(std::string path, std::string canonical, std::unique_ptr<Pager> pager, HostOptions opts);

    const std::string& path() const { return path_; }
    const std::string& canonical() const { return canonical_; }
    MemberState& self() { return self_; }
    NodeCache& cache() { return cache_; }
    const HostOptions& options() const { return opts_; }
    File& file() { return *pager_; }
    Pager& pager() { return *pager_; }
    bool readOnly() const { return pager_->readOnly(); }
    int broken() const { return broken_; }
    // The error that doomed the running transaction (T3), or 0.
    int doomed() const { return doomed_; }
    void Doom(int err) {
        if (doomed_ == 0 && pager_->depth() > 0)
            doomed_ = err;
    }
    bool inTransaction() const { return pager_->depth() > 0; }
    // A member was created inside the running transaction: undoing it would
    // leave a member state without its header, so undoing breaks the host.
    void NoteNewMember() {
        if (pager_->depth() > 0)
            newMemberInTransaction_ = true;
    }
    // A write that failed. Inside a transaction it only reached the pager's
    // pages in memory, so undoing the transaction puts everything back: the
    // transaction is doomed. Outside one the disk may hold half of it, and
    // the host is broken until it is closed.
    void WriteFailed(int err) {
        if (inTransaction())
            Doom(err);
        else
            SetBroken(err);
    }
    void SetBroken(int err) {
        if (broken_ == 0)
            broken_ = err;
    }
    std::uint64_t fileSize() const { return fileSize_; }
    void SetFileSize(std::uint64_t s) { fileSize_ = s; }

    // Members open under some file number (the directory among them).
    std::vector<std::unique_ptr<MemberState>>& members() { return members_; }

    // Reads inside [0, logical end]; a range outside is kFileCorrupt. Small
    // reads may be answered from the copies of recent small reads.
    int ReadAt(std::uint32_t pos, void* buf, std::uint32_t n);
    // Writes; a failure breaks the host.
    int WriteAt(std::uint32_t pos, const void* buf, std::uint32_t n);
    // Writes a file header whose only change is its update flag: a torn
    // write of it leaves the file whole, so it is written outside any
    // transaction without giving up the journal (pager.h, P6).
    int WriteFlagHeader(std::uint32_t hdrPos, const format::FileHeader& h);
    // Reads and checks a record header: inside the records area, total
    // length at least the header and ending inside the file.
    int ReadRecordHeader(std::uint32_t pos, format::RecordHeader* h);
    // The header bytes of a record as they now are in the file (just read or
    // written), for the next ReadRecordHeader of it.
    void KeepRecordHeader(std::uint32_t pos, const std::uint8_t* bytes) {
        recentReads_.Keep(pos, bytes, format::kRecordHeaderSize);
    }

    // Space. AllocRecord finds room for `need` bytes (record header included)
    // for the owner `memberId`: the smallest free space of that owner that is
    // at least `need` and less than twice it, else the logical end. The
    // record's total length is returned in *total (the whole free space).
    int AllocRecord(std::uint32_t memberId, std::uint32_t need, std::uint32_t* pos,
                    std::uint32_t* total);
    // Room for a node record of `total` bytes at the logical end, moved to a
    // sector boundary when `aligned`; the gap before it becomes free space.
    // For an aligned node the position is provisional until it is written
    // (space rule 2).
    int AllocNodeSpace(std::uint32_t total, bool aligned, std::uint32_t* pos);
    static constexpr std::uint32_t kProvisionalBase = 0xF8000000u;
    static_assert(kProvisionalBase == kLargestFileBytes);
    static bool IsProvisional(std::uint32_t pos) { return pos >= kProvisionalBase; }
    // Gives a record's space back: writes its header with `mark`, data
    // length 0 and `link`, and enters it in the free-space index.
    int FreeSpace(std::uint32_t pos, std::uint32_t total, std::uint32_t memberId,
                  std::uint16_t mark, std::uint32_t link);

    // A node of the free-space index that was emptied; it becomes free
    // space once the index change under way is complete.
    void QueueFreeNode(std::uint32_t rec) { pendingFrees_.push_back(rec); }

    TreeDesc FreeTree();
    TreeDesc TreeOf(MemberState& m);

    // Nodes.
    int GetNode(const TreeDesc& t, std::uint32_t pos, std::shared_ptr<Node>* out);
    // For reading within one call: the node without a share of it, valid
    // until the call ends (the cache trims only in EndCall).
    int PeekNode(const TreeDesc& t, std::uint32_t pos, const Node** out);
    std::shared_ptr<Node> NewNode(const TreeDesc& t, std::uint32_t pos, bool leaf);
    void MarkDirty(std::shared_ptr<Node> n);
    void MarkDirty(MemberState& m) { m.dirty = true; }

    // Writes what the call changed. Returns 0 or kWriteFailed.
    int EndCall();
    // Writes every changed node and header to the pager (inside a
    // transaction into its memory).
    int Flush();
    // In bulk work: writes only when a second has passed since the last
    // write; otherwise as EndCall.
    int EndCall(bool bulk);
    // Final headers with update flag 0 (unless broken) and fsync; a
    // transaction still running is undone first.
    int CloseFile();

    // Transactions (T1 to T3). With `bulk`, an outermost group is a bulk
    // transaction when the file is small (pager.h, P12). Begin fails on a
    // read-only or broken host;
    // Commit returns 0 or the error by which the transaction was undone
    // (the host breaks when the disk's state is not known afterwards).
    int Begin(bool group = false, bool bulk = false, bool large = false);
    int Commit();
    int Abort();

  private:
    // Whether anything waits to be written (nodes, headers).
    bool Changed() const;
    int AllocEnd(std::uint32_t total, std::uint32_t* pos);
    int PlaceNewNodes();
    int Extend(std::uint32_t newLogicalEnd);
    int DrainPendingFrees();
    int Reload();

    std::string path_;
    std::string canonical_;
    std::unique_ptr<Pager> pager_;
    HostOptions opts_;
    MemberState self_;
    NodeCache cache_;
    std::vector<std::unique_ptr<MemberState>> members_;
    std::vector<std::shared_ptr<Node>> dirtyNodes_;
    std::vector<std::uint32_t> pendingFrees_;         // free-space index nodes given back
    std::vector<std::shared_ptr<Node>> provisional_;  // nodes not yet placed, in order
    std::uint32_t provisionalSpan_ = 0;               // record bytes of each
    int freeDepth_ = 0;
    int broken_ = 0;
    int doomed_ = 0;
    bool group_ = false;  // the outermost transaction is a group (T4)
    int joined_ = 0;      // transactions that joined the group
    bool newMemberInTransaction_ = false;
    std::uint64_t fileSize_ = 0;
    std::int64_t lastWriteMs_ = 0;
    RecentReads recentReads_;
    RecentRecords recentRecords_;
    void ForgetRecent() {
        recentReads_.Forget();
        recentRecords_.Forget();
    }
    void RecentWritten(std::uint32_t pos, const void* buf, std::uint32_t n) {
        recentReads_.Written(pos, buf, n);
        recentRecords_.Written(pos, buf, n);
    }
};

}  // namespace tabrixdb
