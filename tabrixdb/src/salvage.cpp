// What can still be read of a damaged catalogue, for a repair that builds a
// new one. Nothing here follows a pointer: the records of the host lie back
// to back from position 2048, each header giving the length of its space, so
// the walk needs no index, chain or directory.
//
// A header is taken when it holds together: a known mark, a length that
// stays inside the file, data that fits, and the exact lengths of the
// records whose size is fixed (member records, index nodes of a member
// named by a member record found before them, nodes of the free-space
// index). Where one does not hold together, the one before it may have
// given a wrong length (which would have hidden the records it jumped
// over), so the walk looks again, byte by byte, from just after the header
// it last took, for the next header that holds together and is followed by
// one that does too (or by the zero tail of the file).
#include <algorithm>
#include <cstring>
#include <memory>

#include "format.h"
#include "pager.h"
#include "tabrixdb/file.h"
#include "tabrixdb/tabrixdb.h"

namespace tabrixdb {
namespace {

using format::RecordHeader;

constexpr std::uint32_t kMemberRecordTotal =
    format::kRecordHeaderSize + format::kMemberRecordData;  // as CreateMember makes them
constexpr std::uint32_t kFreeNodeTotal = format::kRecordHeaderSize + format::kHostNodeSize;

class Walker {
  public:
    explicit Walker(const std::vector<std::uint8_t>& f) : f_(f), zeroFrom_(f.size()) {
        while (zeroFrom_ > 0 && f_[zeroFrom_ - 1] == 0) --zeroFrom_;
    }
    // Where the records end: past it the file holds only zeros.
    std::uint64_t zeroFrom() const { return zeroFrom_; }

    // Node sizes of the index members whose member records were taken.
    void NoteIndex(std::uint32_t memberId, std::uint32_t nodeSize) {
        indexNodes_[memberId] = nodeSize;
    }

    bool Plausible(std::uint64_t pos) const {
        if (pos < format::kHostReserved || pos + format::kRecordHeaderSize > zeroFrom_)
            return false;
        const RecordHeader h = RecordHeader::Decode(f_.data() + pos);
        if (h.total < format::kRecordHeaderSize || pos + h.total > f_.size())
            return false;
        switch (h.mark) {
            case format::kMarkInUse: {
                if (h.dataLength > h.total - format::kRecordHeaderSize)
                    return false;
                if (h.memberId == 0 && h.dataLength == format::kMemberRecordData)
                    return h.total == kMemberRecordTotal;
                const auto node = indexNodes_.find(h.memberId);
                return node == indexNodes_.end() ||
                       (h.dataLength == node->second &&
                        h.total == node->second + format::kRecordHeaderSize);
            }
            case format::kMarkFree:
            case format::kMarkMemberFree:
                return h.dataLength == 0;
            case format::kMarkFreeIndexNode:
                return h.total == kFreeNodeTotal && h.dataLength == format::kHostNodeSize;
            case format::kMarkResource:
                // The resource header has the length of the resource at 6.
                return h.total >= format::kResourceHeaderSize &&
                       h.dataLength <= h.total - format::kResourceHeaderSize;
            default:
                return false;
        }
    }

    // A header that holds together and is followed by one that does too, or
    // by nothing but zeros.
    bool Sound(std::uint64_t pos) const {
        if (!Plausible(pos))
            return false;
        const std::uint64_t next = pos + RecordHeader::Decode(f_.data() + pos).total;
        return next >= zeroFrom_ || Plausible(next);
    }

  private:
    const std::vector<std::uint8_t>& f_;
    std::uint64_t zeroFrom_;
    std::map<std::uint32_t, std::uint32_t> indexNodes_;
};

}  // namespace

int SalvageFile(const std::string& path, SalvagedFile* out) {
    *out = SalvagedFile{};
    std::unique_ptr<Pager> file;
    int rc = Pager::Open(CurrentFileSystem(), path, true, &file);
    if (rc != 0)
        return rc;
    std::uint64_t size = 0;
    file->Size(&size);
    if (size > 0xFFFFFFFFull)
        return kFileCorrupt;
    std::vector<std::uint8_t> f(size);
    if (size > 0)
        rc = file->Read(0, f.data(), f.size());
    file->Close();
    if (rc != 0)
        return rc;
    if (size < format::kHostReserved)
        return kFileCorrupt;

    // The whole file is walked up to its zero tail: the logical end in the
    // header may be damaged too, and past the real one lies only the unused
    // tail.
    Walker walk(f);
    const std::uint64_t end = walk.zeroFrom();
    std::map<std::uint32_t, bool> isData;  // member id: a data member?
    std::vector<std::pair<std::uint64_t, RecordHeader>> records;
    std::uint64_t pos = format::kHostReserved;
    std::uint64_t taken = 0;  // the start of the header taken last, 0 for none
    while (pos + format::kRecordHeaderSize <= end) {
        if (walk.Plausible(pos)) {
            const RecordHeader h = RecordHeader::Decode(f.data() + pos);
            records.emplace_back(pos, h);
            taken = pos;
            if (h.mark == format::kMarkInUse && h.memberId == 0 &&
                h.dataLength == format::kMemberRecordData) {
                // A member record: its name and header tell the member's kind.
                const std::uint8_t* name = f.data() + pos + format::kRecordHeaderSize;
                const format::FileHeader mh =
                    format::FileHeader::Decode(f.data() + pos + format::kMemberHeaderOffset);
                std::string text(reinterpret_cast<const char*>(name), format::kMemberNameSize);
                text.erase(text.find_last_not_of(' ') + 1);
                if (mh.memberId != 0 && !text.empty() && text.find('\0') == std::string::npos) {
                    out->memberIds[text] = mh.memberId;
                    isData[mh.memberId] = mh.fileType == format::kTypeVariable;
                    if (mh.fileType == format::kTypeIndex && mh.nodeSize > 0)
                        walk.NoteIndex(mh.memberId, mh.nodeSize);
                }
            }
            pos += h.total;
            continue;
        }
        // A damaged span. The header taken last may have named a wrong
        // length, so the search starts right after it.
        const std::uint64_t from = pos;
        pos = taken != 0 ? taken + format::kRecordHeaderSize : pos + 1;
        while (pos + format::kRecordHeaderSize <= end && !walk.Sound(pos)) ++pos;
        ++out->damagedSpans;
        out->skippedBytes += pos > from ? std::min(pos, end) - from : 0;
    }
    for (const auto& [at, h] : records) {
        if (h.mark != format::kMarkInUse || h.memberId == 0 || h.dataLength == 0)
            continue;
        auto kind = isData.find(h.memberId);
        if (kind != isData.end() && !kind->second)
            continue;  // an index node
        SalvagedRecord r;
        r.pos = static_cast<RecPos>(at);
        const std::uint8_t* data = f.data() + at + format::kRecordHeaderSize;
        r.data.assign(data, data + h.dataLength);
        out->records[h.memberId].push_back(std::move(r));
    }
    return 0;
}

}  // namespace tabrixdb
