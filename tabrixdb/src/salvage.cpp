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
//
// The file is read through a small block cache (block_reader.h) and walked
// twice, so that what is found goes to the caller record by record instead
// of being held.
#include <algorithm>
#include <cstring>
#include <memory>

#include "block_reader.h"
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
    explicit Walker(BlockReader& f) : f_(f), zeroFrom_(f.size()) {
        // Back from the end in blocks, then byte by byte in the last one
        // that is not all zeros.
        std::vector<std::uint8_t> block(BlockReader::kBlockBytes);
        while (zeroFrom_ > 0) {
            const std::uint64_t n = std::min<std::uint64_t>(block.size(), zeroFrom_);
            f_.Read(zeroFrom_ - n, block.data(), static_cast<std::size_t>(n));
            std::uint64_t i = n;
            while (i > 0 && block[static_cast<std::size_t>(i - 1)] == 0) --i;
            zeroFrom_ -= n - i;
            if (i > 0)
                break;
        }
    }
    // Where the records end: past it the file holds only zeros.
    std::uint64_t zeroFrom() const { return zeroFrom_; }

    // Node sizes of the index members whose member records were taken.
    void NoteIndex(std::uint32_t memberId, std::uint32_t nodeSize) {
        indexNodes_[memberId] = nodeSize;
    }

    RecordHeader HeaderAt(std::uint64_t pos) {
        std::uint8_t b[format::kRecordHeaderSize];
        f_.Read(pos, b, sizeof b);
        return RecordHeader::Decode(b);
    }

    bool Plausible(std::uint64_t pos) {
        if (pos < format::kHostReserved || pos + format::kRecordHeaderSize > zeroFrom_)
            return false;
        const RecordHeader h = HeaderAt(pos);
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
    bool Sound(std::uint64_t pos) {
        if (!Plausible(pos))
            return false;
        const std::uint64_t next = pos + HeaderAt(pos).total;
        return next >= zeroFrom_ || Plausible(next);
    }

  private:
    BlockReader& f_;
    std::uint64_t zeroFrom_;
    std::map<std::uint32_t, std::uint32_t> indexNodes_;
};

// One walk over the whole file up to its zero tail (the logical end in the
// header may be damaged too, and past the real one lies only the unused
// tail): `take` gets every header taken, in file order. Fills the scan's
// member ids, the kinds of the members (`isData`) and the damaged spans.
template <typename Take>
void Walk(BlockReader& f, SalvageScan* scan, std::map<std::uint32_t, bool>* isData, Take take) {
    Walker walk(f);
    const std::uint64_t end = walk.zeroFrom();
    std::uint64_t pos = format::kHostReserved;
    std::uint64_t taken = 0;  // the start of the header taken last, 0 for none
    while (pos + format::kRecordHeaderSize <= end) {
        if (walk.Plausible(pos)) {
            const RecordHeader h = walk.HeaderAt(pos);
            take(pos, h);
            taken = pos;
            if (h.mark == format::kMarkInUse && h.memberId == 0 &&
                h.dataLength == format::kMemberRecordData) {
                // A member record: its name and header tell the member's kind.
                std::string text(format::kMemberNameSize, '\0');
                f.Read(pos + format::kRecordHeaderSize, text.data(), text.size());
                std::uint8_t head[format::kHeaderSize];
                f.Read(pos + format::kMemberHeaderOffset, head, sizeof head);
                const format::FileHeader mh = format::FileHeader::Decode(head);
                text.erase(text.find_last_not_of(' ') + 1);
                if (mh.memberId != 0 && !text.empty() && text.find('\0') == std::string::npos) {
                    scan->memberIds[text] = mh.memberId;
                    (*isData)[mh.memberId] = mh.fileType == format::kTypeVariable;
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
        ++scan->damagedSpans;
        scan->skippedBytes += pos > from ? std::min(pos, end) - from : 0;
    }
}

}  // namespace

int SalvageEach(const std::string& path, SalvageScan* scan, const SalvageVisit& visit) {
    *scan = SalvageScan{};
    std::unique_ptr<Pager> file;
    int rc = Pager::Open(CurrentFileSystem(), path, true, &file);
    if (rc != 0)
        return rc;
    std::uint64_t size = 0;
    file->Size(&size);
    if (size > 0xFFFFFFFFull)
        return kFileCorrupt;
    if (size < format::kHostReserved) {
        file->Close();
        return kFileCorrupt;
    }
    BlockReader f(*file, size);
    // The first walk finds the members, so that the second knows which
    // owners are data members; both take the same headers.
    std::map<std::uint32_t, bool> isData;
    Walk(f, scan, &isData, [](std::uint64_t, const RecordHeader&) {});
    if (f.error() != 0) {
        file->Close();
        return f.error();
    }
    SalvageScan again;
    std::map<std::uint32_t, bool> unused;
    std::vector<std::uint8_t> data;
    bool going = true;
    Walk(f, &again, &unused, [&](std::uint64_t at, const RecordHeader& h) {
        if (!going || h.mark != format::kMarkInUse || h.memberId == 0 || h.dataLength == 0)
            return;
        auto kind = isData.find(h.memberId);
        if (kind != isData.end() && !kind->second)
            return;  // an index node
        data.resize(h.dataLength);
        f.Read(at + format::kRecordHeaderSize, data.data(), data.size());
        // Nothing that was not read whole goes to the caller.
        going =
            f.error() == 0 && visit(h.memberId, static_cast<RecPos>(at), data.data(), h.dataLength);
    });
    file->Close();
    return f.error();
}

int SalvageFile(const std::string& path, SalvagedFile* out) {
    *out = SalvagedFile{};
    SalvageScan scan;
    const int rc = SalvageEach(
        path, &scan,
        [&](std::uint32_t owner, RecPos pos, const std::uint8_t* data, std::uint32_t length) {
            out->records[owner].push_back(
                SalvagedRecord{pos, std::vector<std::uint8_t>(data, data + length)});
            return true;
        });
    out->memberIds = std::move(scan.memberIds);
    out->damagedSpans = scan.damagedSpans;
    out->skippedBytes = scan.skippedBytes;
    if (rc != 0)
        out->records.clear();
    return rc;
}

}  // namespace tabrixdb
