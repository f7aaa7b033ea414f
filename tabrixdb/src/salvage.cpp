// What can still be read of a damaged catalogue, for a repair that builds a
// new one. Nothing here follows a pointer: the records of the host lie back
// to back from position 2048, each header giving the length of its space, so
// the walk needs no index, chain or directory. A header that does not hold
// together starts a damaged span, over which the walk looks, byte by byte,
// for the next header that does and whose successor does too.
#include <algorithm>
#include <cstring>
#include <memory>

#include "file.h"
#include "format.h"
#include "pager.h"
#include "tabrixdb/tabrixdb.h"

namespace tabrixdb {
namespace {

using format::RecordHeader;

class Walker {
  public:
    explicit Walker(const std::vector<std::uint8_t>& f) : f_(f), zeroFrom_(f.size()) {
        while (zeroFrom_ > 0 && f_[zeroFrom_ - 1] == 0) --zeroFrom_;
    }

    // Whether a record header at `pos` holds together.
    bool Plausible(std::uint64_t pos) const {
        if (pos + format::kRecordHeaderSize > f_.size())
            return false;
        const RecordHeader h = RecordHeader::Decode(f_.data() + pos);
        if (h.total < format::kRecordHeaderSize || pos + h.total > f_.size())
            return false;
        switch (h.mark) {
            case format::kMarkInUse:
            case format::kMarkFree:
            case format::kMarkMemberFree:
            case format::kMarkFreeIndexNode:
                return h.dataLength <= h.total - format::kRecordHeaderSize;
            case format::kMarkResource:
                // The resource header has the length of the resource at 6.
                return h.total >= format::kResourceHeaderSize &&
                       h.dataLength <= h.total - format::kResourceHeaderSize;
            default:
                return false;
        }
    }

    // A header that holds together and is followed by one that does too, or
    // by nothing but zeros (the unused tail).
    bool Sound(std::uint64_t pos) const {
        if (!Plausible(pos))
            return false;
        const std::uint64_t next = pos + RecordHeader::Decode(f_.data() + pos).total;
        return next >= zeroFrom_ || Plausible(next);
    }

    std::uint64_t zeroFrom() const { return zeroFrom_; }

  private:
    const std::vector<std::uint8_t>& f_;
    std::uint64_t zeroFrom_;  // only zeros from here on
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

    // First the member records (host records of 383 bytes naming a member
    // and holding its header): which member ids hold data.
    const Walker walk(f);
    // The whole file is walked up to its zero tail: the logical end in the
    // header may be damaged too, and past the real one lies only the unused
    // tail.
    const std::uint64_t end = walk.zeroFrom();
    std::vector<std::pair<std::uint64_t, RecordHeader>> records;
    std::uint64_t pos = format::kHostReserved;
    while (pos + format::kRecordHeaderSize <= end) {
        if (walk.Sound(pos)) {
            const RecordHeader h = RecordHeader::Decode(f.data() + pos);
            records.emplace_back(pos, h);
            pos += h.total;
            continue;
        }
        // A damaged span: on to the next sound header.
        const std::uint64_t from = pos;
        ++pos;
        while (pos + format::kRecordHeaderSize <= end && !walk.Sound(pos)) ++pos;
        ++out->damagedSpans;
        out->skippedBytes += std::min(pos, end) - from;
    }
    std::map<std::uint32_t, bool> isData;  // member id: a data member?
    for (const auto& [at, h] : records) {
        if (h.mark != format::kMarkInUse || h.memberId != 0 ||
            h.dataLength != format::kMemberRecordData)
            continue;
        const std::uint8_t* name = f.data() + at + format::kRecordHeaderSize;
        const format::FileHeader mh =
            format::FileHeader::Decode(f.data() + at + format::kMemberHeaderOffset);
        std::string text(reinterpret_cast<const char*>(name), format::kMemberNameSize);
        text.erase(text.find_last_not_of(' ') + 1);
        if (mh.memberId == 0 || text.empty() || text.find('\0') != std::string::npos)
            continue;
        out->memberIds[text] = mh.memberId;
        isData[mh.memberId] = mh.fileType == format::kTypeVariable;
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
