// Where the bytes of a catalogue file go: one pass over the record area of a
// host that is not open, in large reads, adding up every record by its mark
// and owner. Member names and index limits come from the member records.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "codec.h"
#include "format.h"
#include "pager.h"
#include "tabrixdb/file.h"
#include "tabrixdb/tabrixdb.h"

namespace tabrixdb {
namespace {

// 1,048,576 bytes, so a walk over small records refills the buffer about once per mebibyte instead
// of once per record.
constexpr std::uint32_t kChunk = 1u << 20;

// Reads the file through one buffer of kChunk bytes (more when one record
// asks for it).
class Reader {
  public:
    Reader(File& f, std::uint64_t size) : f_(f), size_(size) {}
    // The bytes [pos, pos + n), or null when they lie outside the file or
    // cannot be read.
    const std::uint8_t* At(std::uint64_t pos, std::uint32_t n) {
        // A returned pointer lasts only until the next call, which may resize or overwrite the
        // buffer; callers must decode or copy what they need first.
        if (pos + n > size_)
            return nullptr;
        if (pos < start_ || pos + n > start_ + have_) {
            // The cap at the file's end never cuts below n, because pos + n was checked above.
            // With size_ 3,000,000, pos 2,500,000 and n 24, want is 500,000.
            const std::uint64_t want = std::min<std::uint64_t>(std::max(n, kChunk), size_ - pos);
            buf_.resize(want);
            if (f_.Read(pos, buf_.data(), want) != 0)
                return nullptr;
            start_ = pos;
            have_ = want;
        }
        return buf_.data() + (pos - start_);
    }

  private:
    File& f_;
    std::uint64_t size_;
    std::uint64_t start_ = 0, have_ = 0;
    std::vector<std::uint8_t> buf_;
};

}  // namespace

// The result is reset first and filled during the walk. After an error part way it holds the
// totals so far, but no members, since those are added only at the end.
int SpaceOf(const std::string& path, SpaceReport* out) {
    *out = SpaceReport{};
    // Opening read-only rolls a hot journal back first (pager.h).
    std::unique_ptr<Pager> file;
    int rc = Pager::Open(CurrentFileSystem(), path, true, &file);
    if (rc != 0)
        return rc;
    std::uint64_t size = 0;
    rc = file->Size(&size);
    if (rc != 0)
        return rc;
    out->fileBytes = size;
    Reader r(*file, size);
    const std::uint8_t* head = r.At(0, format::kHeaderSize);
    if (head == nullptr)
        return kFileCorrupt;
    const format::FileHeader host = format::FileHeader::Decode(head);
    if (host.role != format::kRoleHost || host.logicalEnd < format::kHostReserved - 1)
        return kFileCorrupt;
    out->headerBytes = format::kHostReserved;
    // logicalEnd is the last position in use, so end is one past it. With logicalEnd 4095 and a
    // file of 8192 bytes, end is 4096 and the tail 4096; a file shorter than its logical end has
    // no tail.
    const std::uint64_t end = std::min<std::uint64_t>(size, host.logicalEnd + 1ull);
    out->tailBytes = size > end ? size - end : 0;

    struct Limits {
        int leaf = 0, inner = 0;
    };
    // Filled as the walk meets member records, so a node is counted as a node only when its
    // index's member record lies before it.
    std::map<std::uint32_t, Limits> limits;  // of each index member, by member id
    std::map<std::uint32_t, SpacePart> parts;
    std::uint64_t pos = format::kHostReserved;
    while (pos < end) {
        const std::uint8_t* b = r.At(pos, format::kRecordHeaderSize);
        if (b == nullptr)
            return kFileCorrupt;
        const format::RecordHeader h = format::RecordHeader::Decode(b);
        // The lower bound keeps the walk moving forward, since a total of 0 would repeat the same
        // position forever; the upper bound keeps it from passing end.
        if (h.total < format::kRecordHeaderSize || pos + h.total > end)
            return kFileCorrupt;
        switch (h.mark) {
            case format::kMarkInUse:
                if (h.memberId == 0) {
                    out->hostRecords.count++;
                    out->hostRecords.bytes += h.total;
                    // A member record: its name and header say what the member is.
                    const std::uint8_t* m = r.At(pos, h.total);
                    // A record too short for a member header is still counted above, but names no
                    // member.
                    if (m != nullptr &&
                        h.total >= format::kMemberHeaderOffset + format::kHeaderSize) {
                        const auto mh = format::FileHeader::Decode(m + format::kMemberHeaderOffset);
                        SpacePart& p = parts[mh.memberId];
                        std::string name(
                            reinterpret_cast<const char*>(m + format::kRecordHeaderSize),
                            format::kMemberNameSize);
                        // Cuts the blank padding: "ABC" followed by blanks is erased from index 3.
                        // For an all-blank name npos + 1 wraps to 0, which leaves it empty.
                        name.erase(name.find_last_not_of(' ') + 1);
                        p.name =
                            mh.role == format::kRoleDirectory || name.empty() || name[0] == '\0'
                                ? "member directory"
                                : name;
                        p.index = mh.fileType == format::kTypeIndex;
                        if (p.index)
                            limits[mh.memberId] = {mh.leafCapacity,
                                                   mh.nodeSize - int{format::kNodeHeaderSize}};
                    }
                } else {
                    SpacePart& p = parts[h.memberId];
                    // This call may invalidate b, but h was decoded by value. Null is harmless for
                    // a data record, which may lie too near the file's end to hold a node header.
                    const std::uint8_t* n =
                        r.At(pos, format::kRecordHeaderSize + format::kNodeHeaderSize);
                    auto lim = limits.find(h.memberId);
                    if (lim != limits.end() && n != nullptr) {
                        const std::uint8_t* node = n + format::kRecordHeaderSize;
                        const bool leaf = node[17] == 1;
                        const std::uint16_t used = codec::GetU16(node + 10);
                        const std::uint16_t entries = codec::GetU16(node + 8);
                        SpaceNodes& s = leaf ? p.leaves : p.inner;
                        s.nodes++;
                        s.entries += entries;
                        s.bytesInUse += used;
                        // Adds one node's limit, so that capacity compares with bytesInUse: three
                        // leaves with a limit of 1000 give 3000.
                        s.capacity +=
                            static_cast<std::uint64_t>(leaf ? lim->second.leaf : lim->second.inner);
                    } else {
                        p.records++;
                        p.dataBytes += h.dataLength;
                    }
                    // The whole space, header and unused room included: a record with total 64 and
                    // dataLength 30 adds 64 here and 30 to dataBytes.
                    p.bytes += h.total;
                }
                break;
            case format::kMarkResource:
                out->resources.count++;
                out->resources.bytes += h.total;
                break;
            case format::kMarkFree:
                out->hostFree.count++;
                out->hostFree.bytes += h.total;
                break;
            // Space freed by a member goes into one total for the file, not into that member's
            // part.
            case format::kMarkMemberFree:
                out->memberFree.count++;
                out->memberFree.bytes += h.total;
                break;
            case format::kMarkFreeIndexNode:
                out->freeIndexNodes.count++;
                out->freeIndexNodes.bytes += h.total;
                break;
            default:
                return kFileCorrupt;
        }
        pos += h.total;
    }
    // Members come out in order of id. One whose records were met without a member record is still
    // listed, with an empty name; id 0 is left out.
    for (auto& [id, p] : parts)
        if (id != 0 && (p.bytes > 0 || !p.name.empty()))
            out->members.push_back(std::move(p));
    return 0;
}

}  // namespace tabrixdb
