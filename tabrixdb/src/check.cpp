// The structural check: reads a whole catalogue file (not open for update)
// and reports every inconsistency it finds, one line each. Every position is
// checked against the bytes present before it is followed, and every walk is
// bounded, so that no input can crash it or make it loop.
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

struct Rec {
    RecordHeader h;
    bool used = false;  // claimed by a structure (node, resource, member record)
};

struct TreeSpec {
    std::string what;
    KeyFormat fmt;
    int nodeSize = 0;
    int leafLimit = 0;
    int innerLimit = 0;
    std::uint16_t mark = 0;
    std::uint32_t memberId = 0;
    std::uint32_t root = 0;
    std::uint32_t numEntries = 0;
    bool aligned = false;  // member indexes: node records start on node-record boundaries
};

struct MemberInfo {
    std::string name;
    FileHeader h;
    FileKind kind = FileKind::kData;
};

class Checker {
  public:
    Checker(std::vector<std::uint8_t> bytes, int sectors)
        : f_(std::move(bytes)), sectors_(sectors) {}

    std::vector<std::string> Run();
    // The update flags that say the file was not closed properly, one line
    // each (host first), apart from the other findings.
    const std::vector<std::string>& flags() const { return flags_; }

  private:
    template <typename... A>
    void Report(const A&... parts) {
        std::ostringstream s;
        (s << ... << parts);
        out_.push_back(s.str());
    }
    template <typename... A>
    void Flag(const A&... parts) {
        std::ostringstream s;
        (s << ... << parts);
        flags_.push_back(s.str());
    }
    bool Have(std::uint64_t pos, std::uint64_t n) const { return pos + n <= limit_; }

    void CheckHostHeader();
    void WalkRecords();
    void CheckChain(const std::string& what, std::uint32_t anchor, std::uint32_t owner);
    void WalkTree(const TreeSpec& t,
                  std::vector<std::pair<std::vector<std::uint8_t>, std::uint32_t>>* entries);
    bool ReadMember(const std::string& name, std::uint32_t hdrPos, bool directory, MemberInfo* out);
    void CheckMemberHeader(const MemberInfo& m);
    void CheckMembers();
    void CheckFreeSpace();
    TreeSpec TreeOfIndex(const MemberInfo& m) const;

    std::vector<std::uint8_t> f_;
    int sectors_;  // the node-size rule's sector setting
    std::vector<std::string> flags_;
    std::vector<std::string> out_;
    FileHeader host_;
    std::uint64_t limit_ = 0;  // bytes that may be read: min(file size, logical end + 1)
    std::map<std::uint32_t, Rec> recs_;
    std::map<std::uint32_t, MemberInfo> members_;  // by member id
};

std::string Hex(std::uint32_t v) {
    std::ostringstream s;
    s << "0x" << std::hex << v;
    return s.str();
}

std::vector<std::string> Checker::Run() {
    if (f_.size() < format::kHostReserved) {
        Report("file is ", f_.size(), " bytes long, shorter than its 2048-byte header area");
        return out_;
    }
    host_ = FileHeader::Decode(f_.data());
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
    for (const auto& [pos, r] : recs_) {
        if (r.used)
            continue;
        const std::uint16_t mark = r.h.mark;
        if (mark == format::kMarkInUse && r.h.memberId != 0) {
            auto m = members_.find(r.h.memberId);
            if (m == members_.end())
                Report("record at ", pos, " belongs to member id ", r.h.memberId,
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
    if (h.logicalEnd < format::kHostReserved - 1)
        Report("host logical end ", h.logicalEnd, " is inside the header area");
    if (h.logicalEnd > h.physicalEnd)
        Report("host logical end ", h.logicalEnd, " is beyond the physical end ", h.physicalEnd);
    else if (h.physicalEnd - h.logicalEnd >=
             (h.extensionSize ? h.extensionSize : format::kHostExtension))
        Report("host physical end ", h.physicalEnd, " is an extension step or more beyond the",
               " logical end ", h.logicalEnd);
    if (static_cast<std::uint64_t>(h.physicalEnd) + 1 != f_.size())
        Report("file is ", f_.size(), " bytes long, physical end + 1 is ", h.physicalEnd + 1ull);
    limit_ = std::min<std::uint64_t>(f_.size(), static_cast<std::uint64_t>(h.logicalEnd) + 1);
    if (h.memberId != 0 || h.headerPos != 0)
        Report("host header names a member id or header position");
    if (h.leafCapacity != format::LeafCapacity(h.nodeSize, h.keyLength, h.keyType, true))
        Report("host leaf capacity ", h.leafCapacity, " does not follow from its node size");
    if (h.fileMode != 0x0204 || h.permanentMode != (h.fileMode & format::kModePermanentMask))
        Report("host file mode ", Hex(h.fileMode), " / ", Hex(h.permanentMode),
               " is not that of a superfile host");
    if (h.nodeQuarter != h.nodeSize / 4 || h.byte59 != 1 || h.padByte != 0 || h.format61 != 2 ||
        h.format62 != 1)
        Report("host header bytes 59-62 or 94-95 differ from a superfile host's");
}

void Checker::WalkRecords() {
    std::uint64_t pos = format::kHostReserved;
    while (pos < limit_) {
        if (!Have(pos, format::kRecordHeaderSize)) {
            Report("record area ends in a partial record header at ", pos);
            return;
        }
        RecordHeader h = RecordHeader::Decode(f_.data() + pos);
        const bool known = h.mark == format::kMarkInUse || h.mark == format::kMarkFree ||
                           h.mark == format::kMarkMemberFree || h.mark == format::kMarkResource ||
                           h.mark == format::kMarkFreeIndexNode;
        if (!known || h.total < format::kRecordHeaderSize || !Have(pos, h.total)) {
            Report("record at ", pos, " has a bad header (mark ", Hex(h.mark), ", length ", h.total,
                   "); records after it cannot be found");
            return;
        }
        const std::uint32_t head = h.mark == format::kMarkResource ? format::kResourceHeaderSize
                                                                   : format::kRecordHeaderSize;
        if (h.dataLength > h.total - std::min(h.total, head))
            Report("record at ", pos, " has ", h.dataLength, " bytes of data in a space of ",
                   h.total);
        if ((h.mark == format::kMarkFree || h.mark == format::kMarkMemberFree) && h.dataLength != 0)
            Report("free record at ", pos, " has a data length of ", h.dataLength);
        recs_[static_cast<std::uint32_t>(pos)] = Rec{h, false};
        pos += h.total;
    }
    if (pos != limit_ && limit_ == host_.logicalEnd + 1ull)
        Report("last record ends beyond the logical end");
    if (limit_ < host_.logicalEnd + 1ull)
        Report("file is truncated: logical end ", host_.logicalEnd, " is beyond its size ",
               f_.size());
}

void Checker::CheckChain(const std::string& what, std::uint32_t anchor, std::uint32_t owner) {
    if (anchor == 0) {
        Report(what, " has no resource anchor");
        return;
    }
    std::set<std::uint32_t> seen;
    std::uint32_t at = anchor, prev = 0;
    bool first = true;
    while (true) {
        auto it = recs_.find(at);
        if (it == recs_.end() || it->second.h.mark != format::kMarkResource ||
            it->second.h.memberId != owner) {
            Report(what, ": resource chain reaches ", at,
                   ", which is no resource record of its own");
            return;
        }
        if (!Have(at, format::kResourceHeaderSize))
            return;
        const std::uint32_t next = codec::GetU32(f_.data() + at + 14);
        const std::uint32_t back = codec::GetU32(f_.data() + at + 18);
        if (!first && back != prev)
            Report(what, ": resource at ", at, " links back to ", back, " instead of ", prev);
        if (first && it->second.h.dataLength != format::kAnchorData)
            Report(what, ": resource anchor at ", at, " has length ", it->second.h.dataLength);
        it->second.used = true;
        seen.insert(at);
        prev = at;
        at = next;
        first = false;
        if (at == anchor)
            break;
        if (seen.count(at)) {
            Report(what, ": resource chain loops at ", at, " without returning to its anchor");
            return;
        }
    }
    if (codec::GetU32(f_.data() + anchor + 18) != prev)
        Report(what, ": resource anchor links back to ", codec::GetU32(f_.data() + anchor + 18),
               " instead of ", prev);
}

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

void Checker::WalkTree(const TreeSpec& t,
                       std::vector<std::pair<std::vector<std::uint8_t>, std::uint32_t>>* entries) {
    if (t.root == 0) {
        if (t.numEntries != 0)
            Report(t.what, ": empty index with an entry count of ", t.numEntries);
        return;
    }
    struct Item {
        std::uint32_t pos;
        std::vector<std::uint8_t> parentKey;  // the entry that points here (empty for the root)
        std::vector<std::uint8_t> lowKey;  // the entry before it, or before an ancestor (or empty)
    };
    std::vector<Item> level{{t.root, {}, {}}};
    struct Counted {
        std::uint32_t declared = 0;  // node header bytes 12-15
        bool leaf = false;
        std::uint32_t entries = 0;
        std::vector<std::uint32_t> children;
    };
    std::map<std::uint32_t, Counted> counts;
    std::set<std::uint32_t> seen;
    std::vector<std::uint8_t> lastKey;
    std::uint64_t leafEntries = 0;
    for (int depth = 0; !level.empty(); ++depth) {
        if (depth > 40) {
            Report(t.what, ": tree deeper than 40 levels");
            return;
        }
        std::vector<Item> below;
        std::uint32_t prevPos = 0;
        int leafFlag = -1;
        lastKey.clear();
        for (std::size_t i = 0; i < level.size(); ++i) {
            const std::uint32_t pos = level[i].pos;
            if (!seen.insert(pos).second) {
                Report(t.what, ": node ", pos, " is reached twice");
                return;
            }
            auto it = recs_.find(pos - format::kRecordHeaderSize);
            if (pos < format::kRecordHeaderSize || it == recs_.end() ||
                it->second.h.mark != t.mark || it->second.h.memberId != t.memberId ||
                it->second.h.total !=
                    format::kRecordHeaderSize + static_cast<std::uint32_t>(t.nodeSize)) {
                Report(t.what, ": node pointer ", pos, " does not point at a node of this index");
                return;
            }
            it->second.used = true;
            // A member's node record takes the sector setting's 1024 bytes
            // (node size + header) and starts where they begin.
            const std::uint32_t span = format::kRecordHeaderSize + t.nodeSize;
            if (t.aligned && (pos - format::kRecordHeaderSize) % span != 0)
                Report(t.what, ": node record at ", pos - format::kRecordHeaderSize,
                       " does not start on a ", span, "-byte boundary");
            Node n;
            if (DecodeNode(t.fmt, f_.data() + pos, t.nodeSize, &n) != 0 || n.Count() == 0) {
                Report(t.what, ": node ", pos,
                       " cannot be read (counts, lengths or key order wrong)");
                return;
            }
            n.pos = pos;
            counts[pos] =
                Counted{n.spare, n.leaf, static_cast<std::uint32_t>(n.Count()),
                        n.leaf ? std::vector<std::uint32_t>()
                               : std::vector<std::uint32_t>(n.ptrs.begin(), n.ptrs.end())};
            if (leafFlag >= 0 && leafFlag != (n.leaf ? 1 : 0))
                Report(t.what, ": node ", pos, " is a ", n.leaf ? "leaf" : "inner node",
                       " among nodes of another kind");
            leafFlag = n.leaf ? 1 : 0;
            if (n.memberNumber != 0)
                Report(t.what, ": node ", pos, " names member number ", int{n.memberNumber});
            const int bytes = NodeBytes(t.fmt, n);
            const int limit = n.leaf ? t.leafLimit : t.innerLimit;
            if (bytes > limit)
                Report(t.what, ": node ", pos, " holds ", bytes, " bytes of entries, more than ",
                       limit);
            if (codec::GetU16(f_.data() + pos + 10) != bytes)
                Report(t.what, ": node ", pos, " counts ", codec::GetU16(f_.data() + pos + 10),
                       " bytes in use for ", bytes);
            if (n.prev != prevPos)
                Report(t.what, ": node ", pos, " links back to ", n.prev, " instead of ", prevPos);
            const std::uint32_t expectNext = i + 1 < level.size() ? level[i + 1].pos : 0;
            if (n.next != expectNext)
                Report(t.what, ": node ", pos, " links on to ", n.next, " instead of ", expectNext);
            if (!lastKey.empty() && std::memcmp(lastKey.data(), n.Key(0), t.fmt.keyLength) >= 0)
                Report(t.what, ": keys of node ", pos,
                       " do not follow those of the node before it");
            // Every key of a subtree lies above the entry before the one
            // pointing at it and at most at that entry.
            if (!level[i].parentKey.empty() &&
                std::memcmp(level[i].parentKey.data(), n.LastKey(), t.fmt.keyLength) < 0)
                Report(t.what, ": the entry pointing at node ", pos,
                       " is less than its greatest key");
            if (!level[i].lowKey.empty() &&
                std::memcmp(level[i].lowKey.data(), n.Key(0), t.fmt.keyLength) >= 0)
                Report(t.what, ": the least key of node ", pos,
                       " is not above the entry before the one pointing at it");
            lastKey.assign(n.LastKey(), n.LastKey() + t.fmt.keyLength);
            for (int e = 0; e < n.Count(); ++e) {
                std::vector<std::uint8_t> key(n.Key(e), n.Key(e) + t.fmt.keyLength);
                if (n.leaf) {
                    ++leafEntries;
                    if (entries)
                        entries->emplace_back(std::move(key), n.ptrs[e]);
                } else {
                    std::vector<std::uint8_t> low =
                        e > 0 ? std::vector<std::uint8_t>(n.Key(e - 1),
                                                          n.Key(e - 1) + t.fmt.keyLength)
                              : level[i].lowKey;
                    below.push_back(Item{n.ptrs[e], std::move(key), std::move(low)});
                }
            }
            prevPos = pos;
        }
        if (leafFlag == 1 && !below.empty())
            Report(t.what, ": leaves with children");
        level = std::move(below);
    }
    if (leafEntries != t.numEntries)
        Report(t.what, ": header counts ", t.numEntries, " entries, the leaves hold ", leafEntries);
    // Header bytes 12-15: the entries of each subtree (0 in an inner node: not kept).
    std::map<std::uint32_t, std::uint64_t> below;
    std::function<std::uint64_t(std::uint32_t)> countOf = [&](std::uint32_t pos) -> std::uint64_t {
        auto b = below.find(pos);
        if (b != below.end())
            return b->second;
        const Counted& c = counts[pos];
        std::uint64_t k = c.entries;
        if (!c.leaf) {
            k = 0;
            for (std::uint32_t child : c.children) k += counts.count(child) ? countOf(child) : 0;
        }
        below[pos] = k;
        if (c.declared != 0 && c.declared != k)
            Report(t.what, ": node ", pos, " counts ", c.declared,
                   " entries in its subtree, it holds ", k);
        return k;
    };
    if (counts.count(t.root))
        countOf(t.root);
}

bool Checker::ReadMember(const std::string& name, std::uint32_t hdrPos, bool directory,
                         MemberInfo* out) {
    const std::string what = directory ? "member directory" : name;
    auto it = hdrPos >= format::kMemberHeaderOffset
                  ? recs_.find(hdrPos - format::kMemberHeaderOffset)
                  : recs_.end();
    if (it == recs_.end() || it->second.h.mark != format::kMarkInUse ||
        it->second.h.memberId != 0 || it->second.h.dataLength != format::kMemberRecordData ||
        it->second.h.total < format::kRecordHeaderSize + format::kMemberRecordData) {
        Report(what, ": header position ", hdrPos, " is not inside a member record");
        return false;
    }
    it->second.used = true;
    const std::uint32_t rec = hdrPos - format::kMemberHeaderOffset;
    if (!directory) {
        const std::string stored(
            reinterpret_cast<const char*>(f_.data() + rec + format::kRecordHeaderSize),
            format::kMemberNameSize);
        if (stored != DirectoryKey(name))
            Report(what, ": member record holds another name");
    }
    out->name = name;
    out->h = FileHeader::Decode(f_.data() + hdrPos);
    const FileHeader& h = out->h;
    const int rc = CheckHeader(
        h,
        directory ? FileKind::kDirectory
                  : (h.fileType == format::kTypeIndex ? FileKind::kIndex : FileKind::kData),
        sectors_);
    if (rc != 0) {
        Report(what, ": header refused on open: error ", rc, " (", ErrorText(rc), ")");
        return false;
    }
    out->kind = directory ? FileKind::kDirectory
                          : (h.fileType == format::kTypeIndex ? FileKind::kIndex : FileKind::kData);
    if (h.headerPos != hdrPos)
        Report(what, ": header names header position ", h.headerPos, ", it lies at ", hdrPos);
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
    if (h.physicalEnd != h.nodeSize - 1u || h.logicalEnd != h.physicalEnd)
        Report(what, ": physical or logical end is not node size - 1");
    if (h.permanentMode != (h.fileMode & format::kModePermanentMask))
        Report(what, ": permanent mode ", Hex(h.permanentMode), " does not follow from mode ",
               Hex(h.fileMode));
    if (h.nodeQuarter != h.nodeSize / 4)
        Report(what, ": bytes 94-95 are not node size / 4");
    const std::uint32_t end = host_.logicalEnd;
    if (h.root > end || h.resourceAnchor > end || h.counter > end)
        Report(what, ": header points beyond the logical end");
    if (m.kind == FileKind::kData) {
        if (h.nodeSize != format::kDataNodeSize || h.keyLength != format::kFreeKeyLength ||
            h.duplicates != 1 || h.byte59 != 1 ||
            h.leafCapacity != format::LeafCapacity(h.nodeSize, 12, 0, true))
            Report(what, ": data file header values differ from a data member's");
        if (h.root != 0 || h.numEntries != 0)
            Report(what, ": data member has entries in its own free-space index");
    } else {
        if (h.leafCapacity !=
            format::LeafCapacity(h.nodeSize, h.keyLength, h.keyType, h.duplicates != 0))
            Report(what, ": leaf capacity ", h.leafCapacity,
                   " does not follow from node size and key");
        if (h.padByte != ' ' || h.byte59 != ((h.keyType >> 4) & 1))
            Report(what, ": padding byte or byte 59 wrong");
    }
}

void Checker::CheckMembers() {
    MemberInfo dir;
    if (!ReadMember("", host_.directoryPos, true, &dir))
        return;
    if (dir.h.keyLength != format::kMemberNameSize || dir.h.duplicates != 0 ||
        dir.h.fileMode != format::kModeDirectory)
        Report("member directory: key length, duplicates flag or mode wrong");
    if (dir.h.resourceAnchor != 0)
        Report("member directory has a resource anchor");
    std::vector<std::pair<std::vector<std::uint8_t>, std::uint32_t>> names;
    WalkTree(TreeOfIndex(dir), &names);
    std::vector<MemberInfo> list;
    for (const auto& [key, hdrPos] : names) {
        std::string name(key.begin(), key.end());
        name.erase(name.find_last_not_of(' ') + 1);
        MemberInfo m;
        if (ReadMember(name, hdrPos, false, &m))
            list.push_back(m);
    }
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
            std::set<std::uint32_t> seen;
            for (std::uint32_t at = m.h.counter; at != 0 && seen.insert(at).second;) {
                auto it = recs_.find(at);
                if (it == recs_.end() || it->second.h.memberId != m.h.memberId ||
                    (it->second.h.mark != format::kMarkInUse &&
                     it->second.h.mark != format::kMarkMemberFree)) {
                    Report(m.name, ": allocation chain reaches ", at,
                           ", which is no record of this member");
                    break;
                }
                at = it->second.h.link;
            }
            continue;
        }
        std::vector<std::pair<std::vector<std::uint8_t>, std::uint32_t>> entries;
        TreeSpec t = TreeOfIndex(m);
        WalkTree(t, &entries);
        // The data file of an index is the data member created last before it.
        std::uint32_t dataId = 0;
        for (const auto& [id, other] : members_)
            if (other.kind == FileKind::kData && id < m.h.memberId)
                dataId = id;
        std::size_t reported = 0;
        for (const auto& [key, pos] : entries) {
            auto it = recs_.find(pos);
            const bool ok = it != recs_.end() && it->second.h.mark == format::kMarkInUse &&
                            it->second.h.memberId == dataId && dataId != 0;
            if (!ok && reported++ < 20)
                Report(m.name, ": entry points at ", pos,
                       ", where its data file has no record in use");
            if (t.fmt.duplicates && codec::GetU32Msb(key.data() + t.fmt.keyLength - 4) != pos &&
                reported++ < 20)
                Report(m.name, ": entry suffix differs from its record position ", pos);
        }
    }
}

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
    std::vector<std::pair<std::vector<std::uint8_t>, std::uint32_t>> entries;
    WalkTree(t, &entries);
    std::set<std::uint32_t> listed;
    for (const auto& [key, ptr] : entries) {
        const std::uint32_t owner = codec::GetU32Msb(key.data());
        const std::uint32_t length = codec::GetU32Msb(key.data() + 4);
        const std::uint32_t pos = codec::GetU32Msb(key.data() + 8);
        auto it = recs_.find(pos);
        if (it == recs_.end() || (it->second.h.mark != format::kMarkFree &&
                                  it->second.h.mark != format::kMarkMemberFree)) {
            Report("free space of ", length, " bytes at ", pos,
                   " overlaps a record in use or no record starts there");
            continue;
        }
        if (it->second.h.total != length || it->second.h.memberId != owner)
            Report("free space at ", pos, " is listed with length ", length, " and owner ", owner,
                   ", its header says ", it->second.h.total, " and ", it->second.h.memberId);
        if (!listed.insert(pos).second)
            Report("free space at ", pos, " is listed twice");
        it->second.used = true;
    }
    for (const auto& [pos, r] : recs_) {
        if ((r.h.mark == format::kMarkFree || r.h.mark == format::kMarkMemberFree) &&
            !listed.count(pos))
            Report("free record at ", pos, " (", r.h.total,
                   " bytes) is not in the free-space index");
    }
}

}  // namespace

namespace {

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
    if (rc == 0 && size > 0xFFFFFFFFull)
        return {"file is larger than 4 GiB: no catalogue"};
    std::vector<std::uint8_t> bytes(rc == 0 ? size : 0);
    if (rc == 0 && size > 0)
        rc = file->Read(0, bytes.data(), bytes.size());
    file->Close();
    if (rc != 0)
        return {"cannot read " + path + ": error " + std::to_string(rc) + " (" + ErrorText(rc) +
                ")"};
    // The node-size rule uses the current block's sector setting, or the
    // program's 8 when there is none.
    const CtreeGlobals* g = GETCTREEGV();
    Checker checker(std::move(bytes), g != nullptr && g->initialised ? g->sectors : 8);
    std::vector<std::string> lines = checker.Run();
    const std::vector<std::string>& flags = checker.flags();
    if (flagLines != nullptr)
        *flagLines = flags;
    if (flag)
        lines.insert(lines.begin(), flags.begin(), flags.end());
    return lines;
}

}  // namespace

std::vector<std::string> CheckFile(const std::string& path) {
    return Check(path, true, nullptr);
}

std::vector<std::string> CheckFileContents(const std::string& path,
                                           std::vector<std::string>* flagLines) {
    return Check(path, false, flagLines);
}

}  // namespace tabrixdb
