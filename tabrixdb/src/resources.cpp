/*
 * Keeps resources in circular doubly linked chains, one for the host and one for each member that
 * has an anchor, and looks them up by their first 8 bytes, type and number. Find walks a chain
 * from its anchor and serves adding, reading and updating alike; it reports an absent resource as
 * success with position 0. New records are linked in just before the anchor, which is the end of
 * the chain. WriteAnchor has to come first, since Find answers an anchor position of 0 with
 * kWrongFileKind. It sets that position only in the header in memory and marks the header dirty.
 */
#include "resources.h"

#include <cstring>
#include <vector>

#include "codec.h"
#include "format.h"
#include "tabrixdb/errors.h"

namespace tabrixdb {

using format::ResourceHeader;

namespace {

// Owner 0 stands for the host itself; CreateMember numbers members from the host's counter plus 1,
// so the chains cannot be mistaken for each other.
std::uint32_t OwnerId(const MemberState& m) {
    return m.kind == FileKind::kHost ? 0 : m.hdr.memberId;
}

int ReadHeader(Host& host, const MemberState& m, std::uint32_t pos, ResourceHeader* h) {
    if (pos < format::kHostReserved)
        return kFileCorrupt;
    std::uint8_t b[format::kResourceHeaderSize];
    int rc = host.ReadAt(pos, b, sizeof b);
    if (rc != 0)
        return rc;
    *h = ResourceHeader::Decode(b);
    // The record must belong to this owner, its data must fit its space, and the space must end
    // within the logical end. The end is added up in 64 bits so that a huge total cannot wrap
    // round and pass.
    if (h->mark != format::kMarkResource || h->memberId != OwnerId(m) ||
        h->total < format::kResourceHeaderSize + h->length ||
        static_cast<std::uint64_t>(pos) + h->total >
            static_cast<std::uint64_t>(host.self().hdr.logicalEnd) + 1)
        return kFileCorrupt;
    return 0;
}

// Offset 14 of a resource header holds the next link and 18 the previous one. Only these 4 bytes
// are written, so the rest of the neighbour stays as it is.
int WriteLink(Host& host, std::uint32_t pos, bool next, std::uint32_t value) {
    std::uint8_t b[4];
    codec::PutU32(b, value);
    return host.WriteAt(pos + (next ? 14 : 18), b, 4);
}

// Walks the chain for type and number; a chain longer than the file could
// hold is a loop in a damaged file.
int Find(Host& host, MemberState& m, const std::uint8_t* res, std::uint32_t* pos,
         ResourceHeader* out) {
    *pos = 0;
    const std::uint32_t anchor = m.hdr.resourceAnchor;
    if (anchor == 0)
        return kWrongFileKind;
    ResourceHeader h;
    int rc = ReadHeader(host, m, anchor, &h);
    if (rc != 0)
        return rc;
    const std::uint64_t bound = host.self().hdr.logicalEnd / format::kResourceHeaderSize + 2;
    std::uint32_t at = h.next;
    for (std::uint64_t steps = 0; at != anchor; ++steps) {
        if (steps > bound)
            return kFileCorrupt;
        rc = ReadHeader(host, m, at, &h);
        if (rc != 0)
            return rc;
        // Data under 8 bytes cannot hold a type and number; such a record is passed over rather
        // than treated as an error.
        if (h.length >= 8) {
            std::uint8_t id[8];
            rc = host.ReadAt(at + format::kResourceHeaderSize, id, 8);
            if (rc != 0)
                return rc;
            if (std::memcmp(id, res, 8) == 0) {
                *pos = at;
                *out = h;
                return 0;
            }
        }
        at = h.next;
    }
    return 0;
}

}  // namespace

int WriteAnchor(Host& host, MemberState& m) {
    const std::uint32_t len = format::kResourceHeaderSize + format::kAnchorData;
    std::uint32_t pos = 0, total = 0;
    int rc = host.AllocRecord(OwnerId(m), len, &pos, &total);
    if (rc != 0)
        return rc;
    std::vector<std::uint8_t> b(len, 0);
    ResourceHeader h;
    h.total = total;
    h.length = format::kAnchorData;
    h.memberId = OwnerId(m);
    // An empty chain is the anchor linked to itself both ways: Find then ends before its first
    // step, and AddResource finds the anchor as the last record.
    h.next = pos;
    h.prev = pos;
    h.Encode(b.data());
    rc = host.WriteAt(pos, b.data(), len);
    if (rc != 0)
        return rc;
    m.hdr.resourceAnchor = pos;
    m.dirty = true;
    return 0;
}

int AddResource(Host& host, MemberState& m, const std::uint8_t* res, std::uint32_t len) {
    // The upper limit leaves room to add the header size below without overflowing 32 bits.
    if (len < 8 || len > 0xFFFF0000u)
        return kBadParameter;
    std::uint32_t existing = 0;
    ResourceHeader eh;
    int rc = Find(host, m, res, &existing, &eh);
    if (rc != 0)
        return rc;
    if (existing != 0)
        return kResourceExists;
    const std::uint32_t anchor = m.hdr.resourceAnchor;
    ResourceHeader ah;
    rc = ReadHeader(host, m, anchor, &ah);
    if (rc != 0)
        return rc;
    // In an empty chain the last record is the anchor itself; lh then stays the anchor's header,
    // and both links written below go into that one record.
    const std::uint32_t last = ah.prev;
    ResourceHeader lh = ah;
    if (last != anchor) {
        rc = ReadHeader(host, m, last, &lh);
        if (rc != 0)
            return rc;
    }
    if (lh.next != anchor)
        return kFileCorrupt;  // the chain does not close through the anchor
    std::uint32_t pos = 0, total = 0;
    rc = host.AllocRecord(OwnerId(m), format::kResourceHeaderSize + len, &pos, &total);
    if (rc != 0)
        return rc;
    std::vector<std::uint8_t> b(format::kResourceHeaderSize + len);
    ResourceHeader h;
    h.total = total;
    h.length = len;
    h.memberId = OwnerId(m);
    h.next = anchor;
    h.prev = last;
    h.Encode(b.data());
    std::memcpy(b.data() + format::kResourceHeaderSize, res, len);
    // The record goes out complete, with its own links, before a neighbour points to it, so a
    // failure here leaves the chain unchanged.
    rc = host.WriteAt(pos, b.data(), static_cast<std::uint32_t>(b.size()));
    if (rc == 0)
        rc = WriteLink(host, last, true, pos);
    if (rc == 0)
        rc = WriteLink(host, anchor, false, pos);
    return rc;
}

int GetResource(Host& host, MemberState& m, const std::uint8_t* res, std::uint8_t* buf,
                std::uint32_t bufsiz, std::uint32_t* pos) {
    ResourceHeader h;
    int rc = Find(host, m, res, pos, &h);
    if (rc != 0 || *pos == 0)
        return rc;
    // A resource longer than the buffer is cut short without an error.
    const std::uint32_t n = h.length < bufsiz ? h.length : bufsiz;
    rc = host.ReadAt(*pos + format::kResourceHeaderSize, buf, n);
    if (rc != 0)
        *pos = 0;
    return rc;
}

int UpdateResource(Host& host, MemberState& m, const std::uint8_t* res, std::uint32_t len) {
    if (len < 8 || len > 0xFFFF0000u)
        return kBadParameter;
    std::uint32_t pos = 0;
    ResourceHeader h;
    int rc = Find(host, m, res, &pos, &h);
    if (rc != 0)
        return rc;
    if (pos == 0)
        return kResourceNotFound;
    // The measure is the whole space of the record, not its present length, so a resource that was
    // shortened can grow again in place.
    if (format::kResourceHeaderSize + len <= h.total) {
        std::vector<std::uint8_t> b(format::kResourceHeaderSize + len);
        h.length = len;
        h.Encode(b.data());
        std::memcpy(b.data() + format::kResourceHeaderSize, res, len);
        return host.WriteAt(pos, b.data(), static_cast<std::uint32_t>(b.size()));
    }
    // Too long for its space: out of the chain, space given back, added anew.
    // Both neighbours must be resource records of this file that link to it;
    // a damaged link would otherwise have the unlinking write anywhere.
    ResourceHeader ph, nh;
    rc = ReadHeader(host, m, h.prev, &ph);
    if (rc == 0)
        rc = ReadHeader(host, m, h.next, &nh);
    if (rc != 0)
        return rc;
    if (ph.next != pos || nh.prev != pos)
        return kFileCorrupt;
    // With a single resource both neighbours are the anchor; the two writes still do not collide,
    // as they go to different offsets.
    rc = WriteLink(host, h.prev, true, h.next);
    if (rc == 0)
        rc = WriteLink(host, h.next, false, h.prev);
    if (rc != 0)
        return rc;
    const std::uint32_t owner = OwnerId(m);
    rc = host.FreeSpace(pos, h.total, owner,
                        owner == 0 ? format::kMarkFree : format::kMarkMemberFree, 0);
    if (rc != 0)
        return rc;
    // The old record is out of the chain by now, otherwise the search in AddResource would answer
    // kResourceExists.
    return AddResource(host, m, res, len);
}

}  // namespace tabrixdb
