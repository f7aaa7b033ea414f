#include "records.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "format.h"
#include "tabrixdb/errors.h"

namespace tabrixdb {

using format::RecordHeader;

namespace {

// The header of a record of this member that is in use. Any position that
// is not the start of such a record is kNotActiveRecord; a header that is
// in use but cannot be right is kFileCorrupt.
int InUse(Host& host, MemberState& m, std::uint32_t pos, RecordHeader* h) {
    if (pos == 0)
        return kZeroPosition;
    if (pos < format::kHostReserved || static_cast<std::uint64_t>(pos) + format::kRecordHeaderSize >
                                           host.self().hdr.logicalEnd + 1ull)
        return kNotActiveRecord;
    int rc = host.ReadRecordHeader(pos, h);
    if (rc == kFileCorrupt)
        return kNotActiveRecord;
    if (rc != 0)
        return rc;
    if (h->mark != format::kMarkInUse || h->memberId != m.hdr.memberId)
        return kNotActiveRecord;
    if (h->dataLength > h->total - format::kRecordHeaderSize)
        return kFileCorrupt;
    return 0;
}

}  // namespace

namespace {

// A new record with room for `len` bytes, holding `data` (len bytes) or,
// when data is null, nothing yet.
int Allocate(Host& host, MemberState& m, const void* data, std::uint32_t len, std::uint32_t* pos) {
    if (len == 0)
        return kZeroLength;
    if (len > 0xFFFF0000u)
        return kBadParameter;
    std::uint32_t total = 0;
    int rc = host.AllocRecord(m.hdr.memberId, format::kRecordHeaderSize + len, pos, &total);
    if (rc != 0)
        return rc;
    RecordHeader h;
    h.mark = format::kMarkInUse;
    h.total = total;
    h.dataLength = data != nullptr ? len : 0;
    h.memberId = m.hdr.memberId;
    h.link = m.hdr.counter;
    std::uint8_t b[format::kRecordHeaderSize];
    h.Encode(b);
    if (data == nullptr) {
        rc = host.WriteAt(*pos, b, sizeof b);
    } else {
        std::vector<std::uint8_t> whole(format::kRecordHeaderSize + len);
        std::memcpy(whole.data(), b, sizeof b);
        std::memcpy(whole.data() + sizeof b, data, len);
        rc = host.WriteAt(*pos, whole.data(), static_cast<std::uint32_t>(whole.size()));
    }
    if (rc != 0)
        return rc;
    host.KeepRecordHeader(*pos, b);
    m.hdr.counter = *pos;
    m.dirty = true;
    return 0;
}

}  // namespace

int NewRecord(Host& host, MemberState& m, std::uint32_t len, std::uint32_t* pos) {
    return Allocate(host, m, nullptr, len, pos);
}

int AddRecord(Host& host, MemberState& m, const void* data, std::uint32_t len, std::uint32_t* pos) {
    return Allocate(host, m, data, len, pos);
}

int WriteRecord(Host& host, MemberState& m, std::uint32_t pos, const void* data,
                std::uint32_t len) {
    if (len == 0)
        return kZeroLength;
    RecordHeader h;
    int rc = InUse(host, m, pos, &h);
    if (rc != 0)
        return rc;
    if (len > h.total - format::kRecordHeaderSize)
        return kRecordTooLong;
    std::vector<std::uint8_t> b(format::kRecordHeaderSize + len);
    h.dataLength = len;
    h.Encode(b.data());
    std::memcpy(b.data() + format::kRecordHeaderSize, data, len);
    return host.WriteAt(pos, b.data(), static_cast<std::uint32_t>(b.size()));
}

// Reads the header with the first bytes of the data, and the rest of the
// data, if any, straight into buf: a record is usually much shorter than the
// caller's buffer, so that most records take one small read. The header is
// checked as InUse does, from the bytes read with it.
int ReadRecord(Host& host, MemberState& m, std::uint32_t pos, void* buf, std::uint32_t bufsiz) {
    if (pos == 0)
        return kZeroPosition;
    const std::uint64_t end =
        std::min<std::uint64_t>(host.self().hdr.logicalEnd + 1ull, host.fileSize());
    if (pos < format::kHostReserved ||
        pos + static_cast<std::uint64_t>(format::kRecordHeaderSize) > end)
        return kNotActiveRecord;
    // What the record may occupy: its header and at most bufsiz data bytes.
    const std::uint64_t n = std::min<std::uint64_t>(
        end - pos, format::kRecordHeaderSize + static_cast<std::uint64_t>(bufsiz));
    std::uint8_t first[512];
    const std::uint32_t got = static_cast<std::uint32_t>(std::min<std::uint64_t>(n, sizeof first));
    int rc = host.ReadAt(pos, first, got);
    if (rc != 0)
        return rc;
    host.KeepRecordHeader(pos, first);
    RecordHeader h = RecordHeader::Decode(first);
    if (h.total < format::kRecordHeaderSize ||
        pos + static_cast<std::uint64_t>(h.total) > host.self().hdr.logicalEnd + 1ull)
        return kNotActiveRecord;
    if (h.mark != format::kMarkInUse || h.memberId != m.hdr.memberId)
        return kNotActiveRecord;
    if (h.dataLength > h.total - format::kRecordHeaderSize)
        return kFileCorrupt;
    if (h.dataLength == 0)
        return kZeroLength;
    if (bufsiz < h.dataLength)
        return kBufferTooSmall;
    if (format::kRecordHeaderSize + static_cast<std::uint64_t>(h.dataLength) > n)
        return kFileCorrupt;
    const std::uint32_t inFirst = std::min(h.dataLength, got - format::kRecordHeaderSize);
    std::memcpy(buf, first + format::kRecordHeaderSize, inFirst);
    if (inFirst == h.dataLength)
        return 0;
    return host.ReadAt(pos + format::kRecordHeaderSize + inFirst,
                       static_cast<std::uint8_t*>(buf) + inFirst, h.dataLength - inFirst);
}

int RecordLength(Host& host, MemberState& m, std::uint32_t pos, std::uint32_t* len) {
    RecordHeader h;
    int rc = InUse(host, m, pos, &h);
    if (rc != 0)
        return rc;
    if (h.dataLength == 0)
        return kZeroLength;
    *len = h.dataLength;
    return 0;
}

int ReturnRecord(Host& host, MemberState& m, std::uint32_t pos) {
    RecordHeader h;
    int rc = InUse(host, m, pos, &h);
    if (rc != 0)
        return rc;
    return host.FreeSpace(pos, h.total, m.hdr.memberId, format::kMarkMemberFree, h.link);
}

}  // namespace tabrixdb
