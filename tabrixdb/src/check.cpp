// The structural check: reads a whole catalogue file (not open for update)
// and reports every inconsistency it finds, one line each. Every position is
// checked against the bytes present before it is followed, and every walk is
// bounded, so that no input can crash it or make it loop.
//
// Memory: the file is read through a small block cache (block_reader.h), not
// held; what the check keeps is six bytes for each record of the host (its
// position, mark, owner and a few flags) and, while an index is walked, one
// path from its root to the level being checked. A catalogue of 1M articles
// has about 1.6M records.
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "block_reader.h"
#include "codec.h"
#include "format.h"
#include "globals.h"
#include "node.h"
#include "pager.h"
#include "superfile.h"
#include "tabrixdb/file.h"
#include "tabrixdb/tabrixdb.h"

namespace tabrixdb {
namespace {

using format::FileHeader;
using format::RecordHeader;

// The records of the host in file order, as the walk over the record area
// found them. Each record's length is the distance to the next one (the last
// ends where the walk stopped); each keeps its mark, its owner and three
// flags.
class RecordTable {
  public:
    // Never a valid index, so a caller must compare with it before handing a result of Find to
    // mark, total or any other accessor; these index the vectors unchecked.
    static constexpr std::size_t npos = ~std::size_t{0};

    // Packs a record's mark, member id and flags into 16 bits: the mark's code in bits 0-2, the
    // three flags in bits 3-5, the id from bit 6 up. A record with code 1 and member id 5 becomes
    // 5 * 64 + 1 = 321. Records must be added in ascending position, because Find searches
    // positions_ by bisection and total takes the next position as the end of this one.
    void Add(std::uint32_t pos, std::uint16_t mark, std::uint32_t memberId) {
        std::uint16_t m = MarkCode(mark);
        // Ten bits are left for the id, and their greatest value, 1023, is kept as the escape. Ids
        // up to 1022 are stored in place; 1023 and above go to bigIds_.
        if (memberId < kIdEscape) {
            m |= static_cast<std::uint16_t>(memberId << kIdShift);
        } else {
            m |= static_cast<std::uint16_t>(kIdEscape << kIdShift);
            // The key is the index this record is about to get, so the entry has to be made before
            // positions_ grows.
            bigIds_[positions_.size()] = memberId;
        }
        positions_.push_back(pos);
        meta_.push_back(m);
    }
    // The walk ended at `end`: the last record's space reaches it. Builds
    // the coarse index that Find starts from.
    void Finish(std::uint64_t end) {
        end_ = end;
        // One entry for each 64 KiB block up to the one `end` lies in, and one more so that Find
        // can read the start of the following block as its upper bound. With `end` at 200000 the
        // last block is 3, so there are 5 entries, and the last of them equals the number of
        // records.
        const std::uint64_t blocks = (end >> kCoarseShift) + 2;
        coarse_.assign(static_cast<std::size_t>(blocks), 0);
        std::size_t i = 0;
        for (std::size_t b = 0; b < coarse_.size(); ++b) {
            // `i` is never set back, so the whole index is built in one pass over the records. A
            // block in which no record starts gets the same value as the block after it, which
            // gives Find an empty range.
            while (i < positions_.size() &&
                   (static_cast<std::uint64_t>(positions_[i]) >> kCoarseShift) < b)
                ++i;
            coarse_[b] = static_cast<std::uint32_t>(i);
        }
    }

    std::size_t size() const { return positions_.size(); }
    // The record that starts at `pos`, or npos.
    std::size_t Find(std::uint64_t pos) const {
        const std::uint64_t b = pos >> kCoarseShift;
        // Holds for positions past the walked area, and for every position while Finish has not
        // run and coarse_ is still empty.
        if (b + 1 >= coarse_.size())
            return npos;
        const auto first = positions_.begin() + coarse_[static_cast<std::size_t>(b)];
        const auto last = positions_.begin() + coarse_[static_cast<std::size_t>(b) + 1];
        const auto it = std::lower_bound(first, last, pos);
        return it != last && *it == pos ? static_cast<std::size_t>(it - positions_.begin()) : npos;
    }
    std::uint32_t pos(std::size_t i) const { return positions_[i]; }
    // Lengths are not stored. The walk steps from record to record by the length in each header,
    // so the distance to the next start is that same length; the last record is measured to end_.
    std::uint32_t total(std::size_t i) const {
        const std::uint64_t next = i + 1 < positions_.size() ? positions_[i + 1] : end_;
        return static_cast<std::uint32_t>(next - positions_[i]);
    }
    std::uint16_t mark(std::size_t i) const { return kMarks[meta_[i] & kMarkBits]; }
    std::uint32_t memberId(std::size_t i) const {
        const std::uint32_t id = meta_[i] >> kIdShift;
        return id == kIdEscape ? bigIds_.at(i) : id;
    }
    // Claimed by a structure (node, resource, member record, listed free space).
    bool used(std::size_t i) const { return (meta_[i] & kUsed) != 0; }
    // Stays set for the whole check. Run reports records in use, resource records and free-space
    // index nodes that still lack it at the end.
    void Use(std::size_t i) { meta_[i] |= kUsed; }
    // Named by the free-space index.
    bool listed(std::size_t i) const { return (meta_[i] & kListed) != 0; }
    void List(std::size_t i) { meta_[i] |= kListed; }
    // Passed by the walk under way (a tree's nodes, an allocation chain).
    bool marked(std::size_t i) const { return (meta_[i] & kMarked) != 0; }
    // This one flag is shared by tree walks and allocation chains, so two such walks must not
    // overlap. Each holds a MarksCleared for its duration.
    void Mark(std::size_t i) { meta_[i] |= kMarked; }
    void ClearMarks() {
        // Touches only the marked bit; used and listed have to outlive the walk that set them,
        // since later steps read them. It passes over every record, so each walk costs one sweep
        // of the table when it ends.
        for (auto& m : meta_) m &= static_cast<std::uint16_t>(~kMarked);
    }

  private:
    // The index in this array is the code kept in meta_. MarkCode looks it up when a record is
    // added and mark() turns it back into the mark of the file format.
    static constexpr std::uint16_t kMarks[5] = {format::kMarkInUse, format::kMarkFree,
                                                format::kMarkMemberFree, format::kMarkResource,
                                                format::kMarkFreeIndexNode};
    static constexpr std::uint16_t kMarkBits = 0x7;
    static constexpr std::uint16_t kUsed = 0x8;
    static constexpr std::uint16_t kListed = 0x10;
    static constexpr std::uint16_t kMarked = 0x20;
    static constexpr int kIdShift = 6;
    static constexpr std::uint32_t kIdEscape = 0x3FF;  // the id is in bigIds_
    static constexpr int kCoarseShift = 16;

    static std::uint16_t MarkCode(std::uint16_t mark) {
        for (std::uint16_t c = 0; c < 5; ++c)
            if (kMarks[c] == mark)
                return c;
        return 0;  // the walk takes only the known marks
    }

    std::vector<std::uint32_t> positions_;
    std::vector<std::uint16_t> meta_;
    // Member ids too large for meta_, by record index. It has an entry exactly for those records
    // whose id field holds kIdEscape, which is what lets memberId use at().
    std::unordered_map<std::size_t, std::uint32_t> bigIds_;
    std::vector<std::uint32_t> coarse_;  // first record at or after each 64 KiB
    std::uint64_t end_ = 0;
};

// Clears the table's marks when the walk that set them ends.
class MarksCleared {
  public:
    explicit MarksCleared(RecordTable& t) : t_(t) {}
    ~MarksCleared() { t_.ClearMarks(); }
    MarksCleared(const MarksCleared&) = delete;
    MarksCleared& operator=(const MarksCleared&) = delete;

  private:
    RecordTable& t_;
};

// What WalkTree needs to know about an index, so that one walk serves the member directory, the
// member indexes and the host's free-space index. `mark` and `memberId` are what each node's
// record must carry; `numEntries` is the header's claim, compared with the leaves.
struct TreeSpec {
    std::string what;
    KeyFormat fmt;
    int nodeSize = 0;
    // The most bytes of entries a leaf may hold. It is kept apart from innerLimit because a leaf
    // is held to the header's leaf capacity, while an inner node may fill all the space behind its
    // node header.
    int leafLimit = 0;
    int innerLimit = 0;
    std::uint16_t mark = 0;
    std::uint32_t memberId = 0;
    std::uint32_t root = 0;
    std::uint32_t numEntries = 0;
    bool aligned = false;  // member indexes: node records start on node-record boundaries
};

struct MemberInfo {
    // Without its trailing spaces; empty for the member directory, and the callers build their
    // report text on that.
    std::string name;
    FileHeader h;
    FileKind kind = FileKind::kData;
};

// Joins its arguments by streaming them into one string. A one-byte integer would come out as a
// character, which is why callers wrap such fields as int{...}.
template <typename... A>
std::string Text(const A&... parts) {
    std::ostringstream s;
    (s << ... << parts);
    return s.str();
}

// A leaf entry of a tree, in key order: the whole key and its pointer.
using EntryVisit = std::function<void(const std::uint8_t* key, std::uint32_t ptr)>;

// Holds the state of one check. The steps depend on what earlier ones left behind: limit_ from the
// host header, then the record table, then the members. Findings pile up in out_, so an object is
// meant for a single Run.
class Checker {
  public:
    // The reader is kept by reference and must outlive the checker.
    Checker(BlockReader& f, int sectors) : f_(f), sectors_(sectors) {}

    std::vector<std::string> Run();
    // The update flags that say the file was not closed properly, one line
    // each (host first), apart from the other findings.
    const std::vector<std::string>& flags() const { return flags_; }

  private:
    template <typename... A>
    void Report(const A&... parts) {
        out_.push_back(Text(parts...));
    }
    template <typename... A>
    void Flag(const A&... parts) {
        flags_.push_back(Text(parts...));
    }
    // Tells whether `n` bytes from `pos` lie within the part that may be read. The sum is taken in
    // 64 bits, so a 32-bit position plus a 32-bit length from the file cannot wrap round to a
    // small number.
    bool Have(std::uint64_t pos, std::uint64_t n) const { return pos + n <= limit_; }

    void CheckHostHeader();
    void WalkRecords();
    void CheckChain(const std::string& what, std::uint32_t anchor, std::uint32_t owner);
    void WalkTree(const TreeSpec& t, const EntryVisit& visit);
    bool ReadNode(const TreeSpec& t, std::uint32_t pos, Node* n);
    std::uint64_t CountSubtree(const TreeSpec& t, std::uint32_t pos);
    bool ReadMember(const std::string& name, std::uint32_t hdrPos, bool directory, MemberInfo* out);
    void CheckMemberHeader(const MemberInfo& m);
    void CheckMembers();
    void CheckFreeSpace();
    TreeSpec TreeOfIndex(const MemberInfo& m) const;

    // LevelWalk goes down the tree with the private ReadNode and reads leaf flags straight from
    // f_.
    friend class LevelWalk;

    BlockReader& f_;
    int sectors_;  // the node-size rule's sector setting
    std::vector<std::string> flags_;
    std::vector<std::string> out_;
    FileHeader host_;
    std::uint64_t limit_ = 0;  // bytes that may be read: min(file size, logical end + 1)
    RecordTable recs_;
    // The order of the ids matters, not just the lookup: CheckMembers runs through them in
    // ascending order to find the data file that belongs to an index.
    std::map<std::uint32_t, MemberInfo> members_;  // by member id
};

std::string Hex(std::uint32_t v) {
    std::ostringstream s;
    s << "0x" << std::hex << v;
    return s.str();
}

// The order of the steps is fixed. CheckHostHeader sets limit_, which bounds WalkRecords; every
// later step looks positions up in the table that walk builds; and the sweep at the end relies on
// the used flags and on members_ being complete. A header that is refused ends the check, as
// nothing after it could be interpreted.
std::vector<std::string> Checker::Run() {
    if (f_.size() < format::kHostReserved) {
        Report("file is ", f_.size(), " bytes long, shorter than its 2048-byte header area");
        return out_;
    }
    std::uint8_t head[format::kHeaderSize];
    f_.Read(0, head, sizeof head);
    host_ = FileHeader::Decode(head);
    const int rc = CheckHeader(host_, FileKind::kHost, sectors_);
    if (rc != 0) {
        Report("host header refused on open: error ", rc, " (", ErrorText(rc), ")");
        return out_;
    }
    CheckHostHeader();
    WalkRecords();
    CheckChain("host", host_.resourceAnchor, 0);
    CheckMembers();
    CheckFreeSpace();
    // Looks for records no structure has claimed. Unclaimed records in use of a data member pass
    // without a line, since they are ordinary data; free records are left out because
    // CheckFreeSpace compares them with its index.
    for (std::size_t i = 0; i < recs_.size(); ++i) {
        if (recs_.used(i))
            continue;
        const std::uint32_t pos = recs_.pos(i);
        const std::uint16_t mark = recs_.mark(i);
        const std::uint32_t memberId = recs_.memberId(i);
        if (mark == format::kMarkInUse && memberId != 0) {
            // A member whose header was refused is not in members_ either, so its records show up
            // here as belonging to an id that does not exist.
            auto m = members_.find(memberId);
            if (m == members_.end())
                Report("record at ", pos, " belongs to member id ", memberId,
                       ", which does not exist");
            else if (m->second.kind != FileKind::kData)
                Report("node record at ", pos, " of ", m->second.name, " is not part of its index");
        } else if (mark == format::kMarkInUse) {
            Report("host record at ", pos, " is no member record of the directory");
        } else if (mark == format::kMarkResource) {
            Report("resource record at ", pos, " is in no resource chain");
        } else if (mark == format::kMarkFreeIndexNode) {
            Report("free-space index node record at ", pos, " is not part of the free-space index");
        }
    }
    return out_;
}

void Checker::CheckHostHeader() {
    const FileHeader& h = host_;
    if (h.updateFlag != format::kFlagClosed)
        Flag("host update flag is ", int{h.updateFlag}, ": the file was not closed properly");
    // logicalEnd is the position of the last byte, not a length. A host without any record
    // therefore ends at kHostReserved - 1.
    if (h.logicalEnd < format::kHostReserved - 1)
        Report("host logical end ", h.logicalEnd, " is inside the header area");
    if (h.logicalEnd > h.physicalEnd)
        Report("host logical end ", h.logicalEnd, " is beyond the physical end ", h.physicalEnd);
    else if (h.physicalEnd - h.logicalEnd >=
             (h.extensionSize ? h.extensionSize : format::kHostExtension))
        Report("host physical end ", h.physicalEnd, " is an extension step or more beyond the",
               " logical end ", h.logicalEnd);
    // Widened before adding 1, because a physical end of 0xFFFFFFFF would otherwise wrap to 0.
    if (static_cast<std::uint64_t>(h.physicalEnd) + 1 != f_.size())
        Report("file is ", f_.size(), " bytes long, physical end + 1 is ", h.physicalEnd + 1ull);
    // The smaller of the two claims wins. With a file of 10240 bytes and a logical end of 8191,
    // reading stops at 8192; if the file were only 6000 bytes long, at 6000. WalkRecords later
    // tells a truncated file by limit_ being less than logical end + 1.
    limit_ = std::min<std::uint64_t>(f_.size(), static_cast<std::uint64_t>(h.logicalEnd) + 1);
    if (h.memberId != 0 || h.headerPos != 0)
        Report("host header names a member id or header position");
    if (h.leafCapacity != format::LeafCapacity(h.nodeSize, h.keyLength, h.keyType, true))
        Report("host leaf capacity ", h.leafCapacity, " does not follow from its node size");
    // Compares the permanent mode with the file mode under its mask as well as checking the file
    // mode itself, so a header in which only one of the two has changed is noticed too.
    if (h.fileMode != 0x0204 || h.permanentMode != (h.fileMode & format::kModePermanentMask))
        Report("host file mode ", Hex(h.fileMode), " / ", Hex(h.permanentMode),
               " is not that of a superfile host");
    if (h.nodeQuarter != h.nodeSize / 4 || h.byte59 != 1 || h.padByte != 0 || h.format61 != 2 ||
        h.format62 != 1)
        Report("host header bytes 59-62 or 94-95 differ from a superfile host's");
}

// Steps through the record area by the length in each header and fills recs_. There is no other
// way to find a record's start, so the first header that makes no sense ends the walk, and
// everything behind it is unknown to the later checks.
void Checker::WalkRecords() {
    std::uint64_t pos = format::kHostReserved;
    while (pos < limit_) {
        if (!Have(pos, format::kRecordHeaderSize)) {
            Report("record area ends in a partial record header at ", pos);
            break;
        }
        std::uint8_t b[format::kRecordHeaderSize];
        f_.Read(pos, b, sizeof b);
        RecordHeader h = RecordHeader::Decode(b);
        const bool known = h.mark == format::kMarkInUse || h.mark == format::kMarkFree ||
                           h.mark == format::kMarkMemberFree || h.mark == format::kMarkResource ||
                           h.mark == format::kMarkFreeIndexNode;
        // These three tests are what the rest of the check builds on. A length of at least a
        // header makes each step move forward, so the loop ends; Have keeps the whole record
        // within limit_; and a known mark is what RecordTable can encode.
        if (!known || h.total < format::kRecordHeaderSize || !Have(pos, h.total)) {
            Report("record at ", pos, " has a bad header (mark ", Hex(h.mark), ", length ", h.total,
                   "); records after it cannot be found");
            break;
        }
        const std::uint32_t head = h.mark == format::kMarkResource ? format::kResourceHeaderSize
                                                                   : format::kRecordHeaderSize;
        // A resource record has a longer header than the others, and its space may be shorter than
        // that. The min makes the room left 0 in that case, where a plain unsigned subtraction
        // would wrap to a huge number and let any data length pass.
        if (h.dataLength > h.total - std::min(h.total, head))
            Report("record at ", pos, " has ", h.dataLength, " bytes of data in a space of ",
                   h.total);
        // Both kinds of free record are held to the same rule: the space is described by its total
        // length alone, and the data length is 0.
        if ((h.mark == format::kMarkFree || h.mark == format::kMarkMemberFree) && h.dataLength != 0)
            Report("free record at ", pos, " has a data length of ", h.dataLength);
        recs_.Add(static_cast<std::uint32_t>(pos), h.mark, h.memberId);
        pos += h.total;
    }
    // Needed after a break as well: Find works only once the coarse index exists, and the records
    // found so far are still checked.
    recs_.Finish(pos);
    // The loop was left by a break, and its reason has been reported already.
    if (pos < limit_)
        return;
    if (pos != limit_ && limit_ == host_.logicalEnd + 1ull)
        Report("last record ends beyond the logical end");
    // Gets here when the file ends exactly where a record or the header area does. A cut inside a
    // record has stopped the loop above with its own line.
    if (limit_ < host_.logicalEnd + 1ull)
        Report("file is truncated: logical end ", host_.logicalEnd, " is beyond its size ",
               f_.size());
}

// Follows a ring of resource records linked both ways, starting and ending at the anchor. Each
// must be a resource record of `owner`, 0 for the host. A position is looked up in the record
// table before its links are read, and a broken link ends the chain, as there is nothing reliable
// to follow after it.
void Checker::CheckChain(const std::string& what, std::uint32_t anchor, std::uint32_t owner) {
    if (anchor == 0) {
        Report(what, " has no resource anchor");
        return;
    }
    // Each turn of the loop adds a new position or leaves, so the chain ends after at most as many
    // steps as there are records.
    std::set<std::uint32_t> seen;
    std::uint32_t at = anchor, prev = 0;
    bool first = true;
    while (true) {
        const std::size_t i = recs_.Find(at);
        if (i == RecordTable::npos || recs_.mark(i) != format::kMarkResource ||
            recs_.memberId(i) != owner) {
            Report(what, ": resource chain reaches ", at,
                   ", which is no resource record of its own");
            return;
        }
        // The record walk vouches only for the record's own space, which can be shorter than a
        // resource header, so the two links need their own test against the readable bytes.
        if (!Have(at, format::kResourceHeaderSize))
            return;
        const std::uint32_t next = f_.U32(at + 14ull);
        const std::uint32_t back = f_.U32(at + 18ull);
        // The anchor's back link names the last record of the ring, which is not known yet on the
        // first turn; it is compared after the loop.
        if (!first && back != prev)
            Report(what, ": resource at ", at, " links back to ", back, " instead of ", prev);
        if (first && f_.U32(at + 6ull) != format::kAnchorData)
            Report(what, ": resource anchor at ", at, " has length ", f_.U32(at + 6ull));
        // Claimed even if its links are wrong: the record is in the chain, so Run should not
        // report it a second time as belonging to none.
        recs_.Use(i);
        seen.insert(at);
        prev = at;
        at = next;
        first = false;
        if (at == anchor)
            break;
        // Catches a ring that closes in the wrong place. For anchor A and links A to B to C to B,
        // the second arrival at B ends the walk, as A would never come up again.
        if (seen.count(at)) {
            Report(what, ": resource chain loops at ", at, " without returning to its anchor");
            return;
        }
    }
    // By now `prev` is the last record before the ring closed. For a ring of 2048 and 3000 the
    // anchor must link back to 3000; an anchor alone must name itself.
    if (f_.U32(anchor + 18ull) != prev)
        Report(what, ": resource anchor links back to ", f_.U32(anchor + 18ull), " instead of ",
               prev);
}

// Describes a member index, or the directory when the name is empty, from its header. The header
// must have passed ReadMember, since the node size taken here sets the size of the buffers and
// reads of the walk.
TreeSpec Checker::TreeOfIndex(const MemberInfo& m) const {
    TreeSpec t;
    t.what = m.name.empty() ? std::string("member directory") : m.name;
    t.fmt = FormatOf(m.h);
    t.nodeSize = m.h.nodeSize;
    t.leafLimit = m.h.leafCapacity;
    t.innerLimit = m.h.nodeSize - format::kNodeHeaderSize;
    t.mark = format::kMarkInUse;
    t.memberId = m.h.memberId;
    t.root = m.h.root;
    t.numEntries = m.h.numEntries;
    t.aligned = true;
    return t;
}

// Decodes the node at `pos`, whose record the level walk has checked.
bool Checker::ReadNode(const TreeSpec& t, std::uint32_t pos, Node* n) {
    // Makes no check of `pos` itself. It may be called only for nodes of a level WalkTree has
    // finished, whose records are known to be exactly one node long.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(t.nodeSize));
    f_.Read(pos, bytes.data(), bytes.size());
    if (DecodeNode(t.fmt, bytes.data(), bytes.size(), n) != 0)
        return false;
    n->pos = pos;
    return true;
}

// The nodes of one level of a tree in key order, each with the entry that
// points at it and the entry before that one (or before an ancestor), which
// bound its keys: the children of the inner nodes of the level above, found
// by going down from the root again. The levels above have been checked
// whole, so going down again reads what the check read.
class LevelWalk {
  public:
    struct Item {
        std::uint32_t pos = 0;
        std::vector<std::uint8_t> parentKey;  // empty for the root
        std::vector<std::uint8_t> lowKey;     // empty when nothing lies before
    };

    // Keeps the TreeSpec by reference, so it must outlive the walk. Depth 0 is the root itself.
    LevelWalk(Checker& c, const TreeSpec& t, int depth) : c_(c), t_(t), depth_(depth) {}

    // Gives the next node of the level, or false when there is none. The position is taken from
    // the parent's entry and the node at it is not read here, so a bad pointer reaches the caller
    // before it is followed.
    bool Next(Item* out) {
        if (depth_ == 0) {
            if (started_)
                return false;
            started_ = true;
            *out = Item{t_.root, {}, {}};
            return true;
        }
        const std::size_t k = static_cast<std::size_t>(t_.fmt.keyLength);
        while (true) {
            // An empty stack means either that the descent has yet to start or that the root's
            // last child is done; started_ tells the two apart.
            if (stack_.empty()) {
                if (started_)
                    return false;
                started_ = true;
                Frame root;
                if (!c_.ReadNode(t_, t_.root, &root.node))
                    return false;
                stack_.push_back(std::move(root));
                continue;
            }
            Frame& f = stack_.back();
            // A leaf has no level below it, so its pointers, which name data, are never taken for
            // children.
            if (f.node.leaf || f.next >= f.node.Count()) {
                stack_.pop_back();
                continue;
            }
            const int e = f.next++;
            // The bound below a child is the key of the entry before it. The first child has none
            // in this node and inherits the node's own bound: if this node hangs behind an entry
            // with key 10, its first child must also lie above 10.
            std::vector<std::uint8_t> low =
                e > 0 ? std::vector<std::uint8_t>(f.node.Key(e - 1), f.node.Key(e - 1) + k) : f.low;
            const std::uint32_t child = f.node.ptrs[static_cast<std::size_t>(e)];
            // The stack holds the path from the root, so its size is the depth of the top node's
            // children. For depth 2 that is the root and one inner node, whose children are then
            // given out.
            if (static_cast<int>(stack_.size()) == depth_) {
                *out = Item{child, std::vector<std::uint8_t>(f.node.Key(e), f.node.Key(e) + k),
                            std::move(low)};
                return true;
            }
            // A leaf has no children: its flag byte is enough.
            if (c_.f_.Byte(child + 17ull) == 1)
                continue;
            Frame below;
            below.low = std::move(low);
            // Pushing can move the frames, so the reference `f` must not be used after this; the
            // loop takes it anew from the top of the stack. The key bytes and the child position
            // were copied out beforehand.
            if (c_.ReadNode(t_, child, &below.node))
                stack_.push_back(std::move(below));
        }
    }

  private:
    struct Frame {
        Node node;
        int next = 0;                   // the entry whose child comes next
        std::vector<std::uint8_t> low;  // the low key of this node
    };
    Checker& c_;
    const TreeSpec& t_;
    int depth_;
    bool started_ = false;
    std::vector<Frame> stack_;
};

// Checks an index level by level from the root and hands each leaf entry to `visit` in the order
// met. A pointer or node that cannot be relied on ends the walk, since the next level would be
// reached through it; other findings are reported and the walk goes on. A caller must therefore
// expect that `visit` has seen only some of the entries.
void Checker::WalkTree(const TreeSpec& t, const EntryVisit& visit) {
    if (t.root == 0) {
        if (t.numEntries != 0)
            Report(t.what, ": empty index with an entry count of ", t.numEntries);
        return;
    }
    // Nodes reached so far are marked, so that one reached twice shows.
    const MarksCleared cleared(recs_);
    std::vector<std::uint8_t> lastKey;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(t.nodeSize));
    std::uint64_t leafEntries = 0;
    for (int depth = 0;; ++depth) {
        LevelWalk walk(*this, t, depth);
        LevelWalk::Item item, next;
        bool have = walk.Next(&item);
        if (!have)
            break;
        // The marks already stop a loop. This bound is for a long thin chain of nodes, where going
        // down from the root again for each level would cost more with every level.
        if (depth > 40) {
            Report(t.what, ": tree deeper than 40 levels");
            return;
        }
        bool inner = false;  // an inner node of this level has children below it
        std::uint32_t prevPos = 0;
        int leafFlag = -1;
        lastKey.clear();
        while (have) {
            // Reads one node ahead, because the link to the right neighbour can be compared only
            // when that neighbour is known.
            const bool haveNext = walk.Next(&next);
            const std::uint32_t pos = item.pos;
            // Node pointers name the node itself, behind its record header, while the table knows
            // records by their start. The comparison keeps the subtraction from wrapping for a
            // pointer smaller than a header.
            const std::size_t at = pos >= format::kRecordHeaderSize
                                       ? recs_.Find(pos - format::kRecordHeaderSize)
                                       : RecordTable::npos;
            if (at != RecordTable::npos && recs_.marked(at)) {
                Report(t.what, ": node ", pos, " is reached twice");
                return;
            }
            if (at != RecordTable::npos)
                recs_.Mark(at);
            // The length must match exactly, not just suffice: it guarantees that the read of
            // nodeSize bytes below stays inside this record, and so inside the part of the file
            // that was walked.
            if (at == RecordTable::npos || recs_.mark(at) != t.mark ||
                recs_.memberId(at) != t.memberId ||
                recs_.total(at) !=
                    format::kRecordHeaderSize + static_cast<std::uint32_t>(t.nodeSize)) {
                Report(t.what, ": node pointer ", pos, " does not point at a node of this index");
                return;
            }
            recs_.Use(at);
            // A member's node record takes the sector setting's 1024 bytes
            // (node size + header) and starts where they begin.
            const std::uint32_t span = format::kRecordHeaderSize + t.nodeSize;
            // With a span of 1024, a node record at 3072 is in place, while one at 3100 is
            // reported. It is only reported, as the node can be read all the same.
            if (t.aligned && (pos - format::kRecordHeaderSize) % span != 0)
                Report(t.what, ": node record at ", pos - format::kRecordHeaderSize,
                       " does not start on a ", span, "-byte boundary");
            f_.Read(pos, bytes.data(), bytes.size());
            Node n;
            // An empty node is refused along with an undecodable one, because the code below takes
            // its first and last keys without asking whether there are any.
            if (DecodeNode(t.fmt, bytes.data(), bytes.size(), &n) != 0 || n.Count() == 0) {
                Report(t.what, ": node ", pos,
                       " cannot be read (counts, lengths or key order wrong)");
                return;
            }
            n.pos = pos;
            // Compared with the node just before it on the level, so a single leaf among inner
            // nodes gives one line where it starts and another where the inner nodes go on.
            if (leafFlag >= 0 && leafFlag != (n.leaf ? 1 : 0))
                Report(t.what, ": node ", pos, " is a ", n.leaf ? "leaf" : "inner node",
                       " among nodes of another kind");
            leafFlag = n.leaf ? 1 : 0;
            if (n.memberNumber != 0)
                Report(t.what, ": node ", pos, " names member number ", int{n.memberNumber});
            const int used = NodeBytes(t.fmt, n);
            const int limit = n.leaf ? t.leafLimit : t.innerLimit;
            if (used > limit)
                Report(t.what, ": node ", pos, " holds ", used, " bytes of entries, more than ",
                       limit);
            // The node keeps its own count of bytes in use at offset 10; it is compared with the
            // count worked out from the decoded entries, independently of the limit above.
            if (codec::GetU16(bytes.data() + 10) != used)
                Report(t.what, ": node ", pos, " counts ", codec::GetU16(bytes.data() + 10),
                       " bytes in use for ", used);
            if (n.prev != prevPos)
                Report(t.what, ": node ", pos, " links back to ", n.prev, " instead of ", prevPos);
            // The last node of a level must link on to 0, just as the first must link back to 0,
            // the value prevPos starts with.
            const std::uint32_t expectNext = haveNext ? next.pos : 0;
            if (n.next != expectNext)
                Report(t.what, ": node ", pos, " links on to ", n.next, " instead of ", expectNext);
            // Equal keys count as wrong too. lastKey runs across the whole level, so the order is
            // tested over the borders between nodes of different parents; within a node it is left
            // to DecodeNode.
            if (!lastKey.empty() && std::memcmp(lastKey.data(), n.Key(0), t.fmt.keyLength) >= 0)
                Report(t.what, ": keys of node ", pos,
                       " do not follow those of the node before it");
            // Every key of a subtree lies above the entry before the one
            // pointing at it and at most at that entry.
            if (!item.parentKey.empty() &&
                std::memcmp(item.parentKey.data(), n.LastKey(), t.fmt.keyLength) < 0)
                Report(t.what, ": the entry pointing at node ", pos,
                       " is less than its greatest key");
            // Suppose a parent has entries 10 and 20, and this node hangs under 20. Its keys may
            // then be 11 to 20: a least key of 10 is reported here, a greatest key of 21 by the
            // test above.
            if (!item.lowKey.empty() &&
                std::memcmp(item.lowKey.data(), n.Key(0), t.fmt.keyLength) >= 0)
                Report(t.what, ": the least key of node ", pos,
                       " is not above the entry before the one pointing at it");
            lastKey.assign(n.LastKey(), n.LastKey() + t.fmt.keyLength);
            if (n.leaf) {
                for (int e = 0; e < n.Count(); ++e) {
                    ++leafEntries;
                    if (visit)
                        visit(n.Key(e), n.ptrs[static_cast<std::size_t>(e)]);
                }
            } else {
                inner = true;
            }
            prevPos = pos;
            item = std::move(next);
            have = haveNext;
        }
        if (leafFlag == 1 && inner)
            Report(t.what, ": leaves with children");
    }
    // Reached only when no level was cut short. After an early return the leaves seen would be too
    // few, and the comparison would add a misleading second finding.
    if (leafEntries != t.numEntries)
        Report(t.what, ": header counts ", t.numEntries, " entries, the leaves hold ", leafEntries);
    // Header bytes 12-15: the entries of each subtree (0 in an inner node:
    // not kept). Every node was reached once, so the tree is a tree.
    CountSubtree(t, t.root);
}

// The leaf entries below the node at `pos`, with a line for a node whose
// header counts another number; children before their parent.
std::uint64_t Checker::CountSubtree(const TreeSpec& t, std::uint32_t pos) {
    // The recursion needs no guard of its own: WalkTree calls this only after it has passed every
    // node, none of them twice and none deeper than its level bound.
    Node n;
    if (!ReadNode(t, pos, &n))
        return 0;
    std::uint64_t k = static_cast<std::uint64_t>(n.Count());
    if (!n.leaf) {
        k = 0;
        // Adds up what the children really hold and not what their headers claim, so one wrong
        // count gives one line and does not spread to the nodes above.
        for (const std::uint32_t child : n.ptrs) k += CountSubtree(t, child);
    }
    // Two leaves with 30 and 25 entries make 55 for their parent; a parent that stores 50 is
    // reported, one that stores 0 is not.
    if (n.spare != 0 && n.spare != k)
        Report(t.what, ": node ", pos, " counts ", n.spare, " entries in its subtree, it holds ",
               k);
    // The counted number, whether or not the stored one agreed.
    return k;
}

// Reads and checks the header of one member, or of the directory, and enters it in members_ under
// its id. False means the position or header cannot be used and the caller must leave the member
// out; lesser faults are reported and still give true, so that its tree or chains get checked.
bool Checker::ReadMember(const std::string& name, std::uint32_t hdrPos, bool directory,
                         MemberInfo* out) {
    const std::string what = directory ? "member directory" : name;
    const std::size_t i = hdrPos >= format::kMemberHeaderOffset
                              ? recs_.Find(hdrPos - format::kMemberHeaderOffset)
                              : RecordTable::npos;
    // Member records belong to the host, hence owner 0. The data length must be the exact one of a
    // member record, and the space must hold it, so that the reads of the name and header below
    // stay within the record.
    if (i == RecordTable::npos || recs_.mark(i) != format::kMarkInUse || recs_.memberId(i) != 0 ||
        f_.U32(recs_.pos(i) + 6ull) != format::kMemberRecordData ||
        recs_.total(i) < format::kRecordHeaderSize + format::kMemberRecordData) {
        Report(what, ": header position ", hdrPos, " is not inside a member record");
        return false;
    }
    recs_.Use(i);
    const std::uint32_t rec = hdrPos - format::kMemberHeaderOffset;
    if (!directory) {
        std::string stored(format::kMemberNameSize, '\0');
        f_.Read(rec + static_cast<std::uint64_t>(format::kRecordHeaderSize), stored.data(),
                stored.size());
        // The directory's key and the name in the record are two copies of the same thing. The
        // directory itself has no entry to compare with, so it skips this.
        if (stored != DirectoryKey(name))
            Report(what, ": member record holds another name");
    }
    out->name = name;
    std::uint8_t head[format::kHeaderSize];
    f_.Read(hdrPos, head, sizeof head);
    out->h = FileHeader::Decode(head);
    const FileHeader& h = out->h;
    const int rc = CheckHeader(
        h,
        directory ? FileKind::kDirectory
                  : (h.fileType == format::kTypeIndex ? FileKind::kIndex : FileKind::kData),
        sectors_);
    // A refused header must go no further: its node size and key length would set the buffers and
    // offsets of the tree walk.
    if (rc != 0) {
        Report(what, ": header refused on open: error ", rc, " (", ErrorText(rc), ")");
        return false;
    }
    out->kind = directory ? FileKind::kDirectory
                          : (h.fileType == format::kTypeIndex ? FileKind::kIndex : FileKind::kData);
    if (h.headerPos != hdrPos)
        Report(what, ": header names header position ", h.headerPos, ", it lies at ", hdrPos);
    // Ids run from 1 to the host's counter, as 0 stands for the host. If two members claim one id,
    // the first one read keeps its place in members_.
    if (h.memberId == 0 || h.memberId > host_.counter)
        Report(what, ": member id ", h.memberId, " outside 1 to ", host_.counter);
    else if (members_.count(h.memberId))
        Report(what, ": member id ", h.memberId, " used twice");
    else
        members_[h.memberId] = *out;
    CheckMemberHeader(*out);
    return true;
}

void Checker::CheckMemberHeader(const MemberInfo& m) {
    const FileHeader& h = m.h;
    const std::string what = m.name.empty() ? "member directory" : m.name;
    if (h.updateFlag != format::kFlagClosed)
        Flag(what, ": update flag is ", int{h.updateFlag}, ": not closed properly");
    // For a node size of 512 both ends must be 511. A member has no file of its own whose end
    // could grow.
    if (h.physicalEnd != h.nodeSize - 1u || h.logicalEnd != h.physicalEnd)
        Report(what, ": physical or logical end is not node size - 1");
    if (h.permanentMode != (h.fileMode & format::kModePermanentMask))
        Report(what, ": permanent mode ", Hex(h.permanentMode), " does not follow from mode ",
               Hex(h.fileMode));
    if (h.nodeQuarter != h.nodeSize / 4)
        Report(what, ": bytes 94-95 are not node size / 4");
    const std::uint32_t end = host_.logicalEnd;
    // For a member, these three are positions in the host file, so they are held against the
    // host's logical end and not the member's own.
    if (h.root > end || h.resourceAnchor > end || h.counter > end)
        Report(what, ": header points beyond the logical end");
    if (m.kind == FileKind::kData) {
        if (h.nodeSize != format::kDataNodeSize || h.keyLength != format::kFreeKeyLength ||
            h.duplicates != 1 || h.byte59 != 1 ||
            h.leafCapacity != format::LeafCapacity(h.nodeSize, 12, 0, true))
            Report(what, ": data file header values differ from a data member's");
        // The free space of a data member is listed in the host's index with the member's id as
        // owner, so its own index has to stay empty.
        if (h.root != 0 || h.numEntries != 0)
            Report(what, ": data member has entries in its own free-space index");
    } else {
        if (h.leafCapacity !=
            format::LeafCapacity(h.nodeSize, h.keyLength, h.keyType, h.duplicates != 0))
            Report(what, ": leaf capacity ", h.leafCapacity,
                   " does not follow from node size and key");
        // Byte 59 must repeat bit 4 of the key type: a key type of 18 (0x12) asks for 1, a key
        // type of 2 for 0.
        if (h.padByte != ' ' || h.byte59 != ((h.keyType >> 4) & 1))
            Report(what, ": padding byte or byte 59 wrong");
    }
}

// Goes from the directory to the members it lists, then through the resources, chains and trees of
// each. All members are read before any is examined, because an index needs to know the data
// members to find the one it belongs to. If the directory cannot be read, members_ stays empty.
void Checker::CheckMembers() {
    MemberInfo dir;
    if (!ReadMember("", host_.directoryPos, true, &dir))
        return;
    if (dir.h.keyLength != format::kMemberNameSize || dir.h.duplicates != 0 ||
        dir.h.fileMode != format::kModeDirectory)
        Report("member directory: key length, duplicates flag or mode wrong");
    if (dir.h.resourceAnchor != 0)
        Report("member directory has a resource anchor");
    std::vector<std::pair<std::string, std::uint32_t>> names;
    const TreeSpec dirTree = TreeOfIndex(dir);
    // Only collects the names and header positions; the members are read once the walk is over.
    // The string copies the key, since the pointer leads into a node that the walk discards.
    WalkTree(dirTree, [&](const std::uint8_t* key, std::uint32_t ptr) {
        names.emplace_back(std::string(reinterpret_cast<const char*>(key),
                                       static_cast<std::size_t>(dirTree.fmt.keyLength)),
                           ptr);
    });
    std::vector<MemberInfo> list;
    for (auto& [key, hdrPos] : names) {
        std::string name = key;
        // Cuts the padding: in "abc   " the last other character is at 2, so erasing starts at 3.
        // For a key of spaces only, npos + 1 wraps to 0 and the name becomes empty.
        name.erase(name.find_last_not_of(' ') + 1);
        MemberInfo m;
        if (ReadMember(name, hdrPos, false, &m))
            list.push_back(m);
    }
    // The host's counter includes the directory: with 12 names listed it must be 13.
    if (names.size() + 1 != host_.counter)
        Report("host counts ", host_.counter, " members, the directory lists ", names.size(),
               " besides itself");

    // Data records in use, by position, for the index entries to point at.
    for (const MemberInfo& m : list) {
        if ((m.h.fileMode & format::kModeNoResources) == 0)
            CheckChain(m.name, m.h.resourceAnchor, m.h.memberId);
        if (m.kind == FileKind::kData) {
            // The allocation chain: newest first, each link to a record of the
            // member. Reused space can make it come back on itself.
            const MarksCleared cleared(recs_);
            // Ends in one of three ways: at link 0, at a record already passed, which is allowed
            // here, or at one that is not this member's, which is reported. The mark makes the
            // chain finite without a set of positions.
            for (std::uint32_t at = m.h.counter; at != 0;) {
                const std::size_t i = recs_.Find(at);
                if (i != RecordTable::npos && recs_.marked(i))
                    break;
                if (i == RecordTable::npos || recs_.memberId(i) != m.h.memberId ||
                    (recs_.mark(i) != format::kMarkInUse &&
                     recs_.mark(i) != format::kMarkMemberFree)) {
                    Report(m.name, ": allocation chain reaches ", at,
                           ", which is no record of this member");
                    break;
                }
                recs_.Mark(i);
                at = f_.U32(at + 14ull);
            }
            continue;
        }
        const TreeSpec t = TreeOfIndex(m);
        // The data file of an index is the data member created last before it.
        std::uint32_t dataId = 0;
        // The ids ascend, so the last assignment wins. With data members 2 and 5, an index with id
        // 6 or 7 belongs to 5 and one with id 3 to 2. If there is none, dataId stays 0 and no
        // entry can pass the test below.
        for (const auto& [id, other] : members_)
            if (other.kind == FileKind::kData && id < m.h.memberId)
                dataId = id;
        // The entries' findings follow those of the tree's walk.
        std::vector<std::string> entryLines;
        // Shared by both tests below and raised only when one of them fails, so an index gives at
        // most 20 lines about its entries however many are wrong.
        std::size_t reported = 0;
        WalkTree(t, [&](const std::uint8_t* key, std::uint32_t pos) {
            const std::size_t i = recs_.Find(pos);
            // The entry must hit the exact start of a record in use of the right data member.
            // Freed space counts as wrong even when it belonged to that member.
            const bool ok = i != RecordTable::npos && recs_.mark(i) == format::kMarkInUse &&
                            recs_.memberId(i) == dataId && dataId != 0;
            if (!ok && reported++ < 20)
                entryLines.push_back(Text(m.name, ": entry points at ", pos,
                                          ", where its data file has no record in use"));
            // In an index that allows duplicates, the last four bytes of each key repeat the
            // record position; for a key length of 24 these are bytes 20 to 23. That also keeps
            // entries with the same value apart, which the strict key order in WalkTree relies on.
            if (t.fmt.duplicates && codec::GetU32Msb(key + t.fmt.keyLength - 4) != pos &&
                reported++ < 20)
                entryLines.push_back(
                    Text(m.name, ": entry suffix differs from its record position ", pos));
        });
        out_.insert(out_.end(), entryLines.begin(), entryLines.end());
    }
}

// Compares the free-space index with the free records in both directions: each entry must describe
// a free record as its header does, and each free record must have been named by an entry. The
// index is a tree in the host's own header, walked like any other except that `aligned` stays
// false.
void Checker::CheckFreeSpace() {
    TreeSpec t;
    t.what = "free-space index";
    t.fmt = FormatOf(host_);
    t.nodeSize = host_.nodeSize;
    t.leafLimit = host_.leafCapacity;
    t.innerLimit = host_.nodeSize - format::kNodeHeaderSize;
    t.mark = format::kMarkFreeIndexNode;
    t.memberId = 0;
    t.root = host_.root;
    t.numEntries = host_.numEntries;
    // The entries' findings follow those of the tree's walk.
    std::vector<std::string> entryLines;
    WalkTree(t, [&](const std::uint8_t* key, std::uint32_t) {
        // An entry is all key: owner in bytes 0-3, length in 4-7 and position in 8-11. The entry's
        // pointer is not used.
        const std::uint32_t owner = codec::GetU32Msb(key);
        const std::uint32_t length = codec::GetU32Msb(key + 4);
        const std::uint32_t pos = codec::GetU32Msb(key + 8);
        const std::size_t i = recs_.Find(pos);
        if (i == RecordTable::npos ||
            (recs_.mark(i) != format::kMarkFree && recs_.mark(i) != format::kMarkMemberFree)) {
            entryLines.push_back(Text("free space of ", length, " bytes at ", pos,
                                      " overlaps a record in use or no record starts there"));
            return;
        }
        if (recs_.total(i) != length || recs_.memberId(i) != owner)
            entryLines.push_back(Text("free space at ", pos, " is listed with length ", length,
                                      " and owner ", owner, ", its header says ", recs_.total(i),
                                      " and ", recs_.memberId(i)));
        // Two identical keys would already break the key order. What shows here is one position
        // listed under different lengths or owners.
        if (recs_.listed(i))
            entryLines.push_back(Text("free space at ", pos, " is listed twice"));
        recs_.List(i);
        recs_.Use(i);
    });
    out_.insert(out_.end(), entryLines.begin(), entryLines.end());
    // The other direction, possible only now that every entry has been visited. If the walk of the
    // index stopped early, the free records it did not get to are reported here as well.
    for (std::size_t i = 0; i < recs_.size(); ++i) {
        const std::uint16_t mark = recs_.mark(i);
        if ((mark == format::kMarkFree || mark == format::kMarkMemberFree) && !recs_.listed(i))
            Report("free record at ", recs_.pos(i), " (", recs_.total(i),
                   " bytes) is not in the free-space index");
    }
}

}  // namespace

namespace {

// Shared by both public entry points. Failures to open or read come back as a single line in place
// of findings, so a caller sees every outcome in the same form. `flag` puts the update-flag lines
// in front of the findings; `flagLines` may be null.
std::vector<std::string> Check(const std::string& path, bool flag,
                               std::vector<std::string>* flagLines) {
    // Opening read-only rolls a hot journal back first (pager.h).
    std::unique_ptr<Pager> file;
    int rc = Pager::Open(CurrentFileSystem(), path, true, &file);
    if (rc != 0)
        return {"cannot open " + path + ": error " + std::to_string(rc) + " (" + ErrorText(rc) +
                ")"};
    std::uint64_t size = 0;
    rc = file->Size(&size);
    // Positions are held in 32 bits throughout the check, so a longer file could not be addressed.
    if (rc == 0 && size > 0xFFFFFFFFull)
        return {"file is larger than 4 GiB: no catalogue"};
    auto unreadable = [&](int error) {
        return std::vector<std::string>{"cannot read " + path + ": error " + std::to_string(error) +
                                        " (" + ErrorText(error) + ")"};
    };
    if (rc != 0) {
        file->Close();
        return unreadable(rc);
    }
    // The node-size rule uses the current block's sector setting, or the
    // program's 8 when there is none.
    const CtreeGlobals* g = GETCTREEGV();
    BlockReader bytes(*file, size);
    Checker checker(bytes, g != nullptr && g->initialised ? g->sectors : 8);
    // The reader works on the open pager, so the file may be closed only after this.
    std::vector<std::string> lines = checker.Run();
    file->Close();
    // The reader keeps its error instead of returning it from each read, so the checker runs on to
    // its end regardless. Findings made from bytes that never arrived mean nothing, and the whole
    // list is replaced by the read error.
    if (bytes.error() != 0)
        return unreadable(bytes.error());
    const std::vector<std::string>& flags = checker.flags();
    // Left untouched on each of the error returns above, so the caller's vector then still holds
    // what it held before.
    if (flagLines != nullptr)
        *flagLines = flags;
    if (flag)
        lines.insert(lines.begin(), flags.begin(), flags.end());
    return lines;
}

}  // namespace

// An empty result means that nothing was found, including no flag for a file that was not closed
// properly.
std::vector<std::string> CheckFile(const std::string& path) {
    return Check(path, true, nullptr);
}

// For callers that judge the contents apart from the way the file was closed: the update flags go
// to `flagLines` only, so an empty result can go together with flag lines.
std::vector<std::string> CheckFileContents(const std::string& path,
                                           std::vector<std::string>* flagLines) {
    return Check(path, false, flagLines);
}

}  // namespace tabrixdb
