#include "host.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "btree.h"
#include "codec.h"
#include "tabrixdb/errors.h"

namespace tabrixdb {

using format::FileHeader;
using format::RecordHeader;

Host::Host(std::string path, std::string canonical, std::unique_ptr<Pager> pager, HostOptions opts)
    : path_(std::move(path)),
      canonical_(std::move(canonical)),
      pager_(std::move(pager)),
      opts_(opts),
      cache_(opts.cacheNodes, opts.cacheBytes) {
    self_.kind = FileKind::kHost;
    pager_->SetMemoryPages(opts.transactionPages);
}

int Host::ReadAt(std::uint32_t pos, void* buf, std::uint32_t n) {
    const std::uint64_t end = static_cast<std::uint64_t>(pos) + n;
    if (end > static_cast<std::uint64_t>(self_.hdr.logicalEnd) + 1 || end > fileSize_)
        return kFileCorrupt;
    const bool small = n <= RecentReads::kMaxBytes;
    if (small ? recentReads_.Find(pos, buf, n) : recentRecords_.Find(pos, buf, n))
        return 0;
    const int rc = pager_->Read(pos, buf, n);
    if (rc == 0) {
        if (small)
            recentReads_.Keep(pos, buf, n);
        else
            recentRecords_.Keep(pos, buf, n);  // a record's first bytes (ReadRecord)
    }
    return rc;
}

int Host::WriteFlagHeader(std::uint32_t hdrPos, const FileHeader& h) {
    if (broken_)
        return broken_;
    std::uint8_t b[format::kHeaderSize];
    h.Encode(b);
    const int rc = pager_->WriteSafely(hdrPos, b, sizeof b);
    if (rc != 0) {
        WriteFailed(rc);
        ForgetRecent();
    } else {
        RecentWritten(hdrPos, b, sizeof b);
    }
    return rc;
}

int Host::WriteAt(std::uint32_t pos, const void* buf, std::uint32_t n) {
    if (broken_)
        return broken_;
    int rc = pager_->Write(pos, buf, n);
    if (rc != 0) {
        WriteFailed(rc);
        ForgetRecent();
    } else {
        RecentWritten(pos, buf, n);
    }
    // A file cut short in its unused tail grows again as it is written.
    if (rc == 0 && static_cast<std::uint64_t>(pos) + n > fileSize_)
        fileSize_ = static_cast<std::uint64_t>(pos) + n;
    return rc;
}

int Host::ReadRecordHeader(std::uint32_t pos, RecordHeader* h) {
    if (pos < format::kHostReserved)
        return kFileCorrupt;
    std::uint8_t b[format::kRecordHeaderSize];
    int rc = ReadAt(pos, b, sizeof b);
    if (rc != 0)
        return rc;
    *h = RecordHeader::Decode(b);
    // A length shorter than the header would describe a record that does not contain itself. The
    // end is compared in 64 bits because a damaged length may be close to 4 GiB.
    if (h->total < format::kRecordHeaderSize ||
        static_cast<std::uint64_t>(pos) + h->total >
            static_cast<std::uint64_t>(self_.hdr.logicalEnd) + 1)
        return kFileCorrupt;
    return 0;
}

// Grows the logical end to `newLogicalEnd`, extending the file in steps of
// the extension size when it passes the physical end.
int Host::Extend(std::uint32_t newLogicalEnd) {
    FileHeader& h = self_.hdr;
    if (newLogicalEnd > h.physicalEnd) {
        const std::uint64_t step = h.extensionSize ? h.extensionSize : format::kHostExtension;
        std::uint64_t phys = h.physicalEnd;
        while (phys < newLogicalEnd) phys += step;
        if (phys > 0xFFFFFFFEull)
            return kCatalogueFull;  // positions are 32 bits
        if (broken_)
            return broken_;
        int rc = pager_->Resize(phys + 1);
        if (rc != 0) {
            WriteFailed(rc);
            return rc;
        }
        fileSize_ = phys + 1;
        h.physicalEnd = static_cast<std::uint32_t>(phys);
    }
    h.logicalEnd = newLogicalEnd;
    self_.dirty = true;
    return 0;
}

int Host::AllocEnd(std::uint32_t total, std::uint32_t* pos) {
    const std::uint64_t start = static_cast<std::uint64_t>(self_.hdr.logicalEnd) + 1;
    if (start + total - 1 >= kProvisionalBase)
        return kCatalogueFull;  // positions are 32 bits, the last ones provisional (space rule 6)
    int rc = Extend(static_cast<std::uint32_t>(start + total - 1));
    if (rc != 0)
        return rc;
    *pos = static_cast<std::uint32_t>(start);
    return 0;
}

namespace {

// Most significant byte first, so comparing keys byte by byte orders them by owner, then length,
// then position. AllocRecord's search for the smallest fitting space depends on that order.
void FreeKey(std::uint8_t* k, std::uint32_t memberId, std::uint32_t length, std::uint32_t pos) {
    codec::PutU32Msb(k, memberId);
    codec::PutU32Msb(k + 4, length);
    codec::PutU32Msb(k + 8, pos);
}

}  // namespace

// The descriptor is a snapshot of sizes and format, but root and entry count are reached through
// owner. A fresh descriptor therefore sees the current root, and owner 0 matches the member id in
// the index nodes' record headers.
TreeDesc Host::FreeTree() {
    TreeDesc t;
    t.host = this;
    t.owner = &self_;
    t.fmt = self_.fmt;
    t.nodeSize = self_.hdr.nodeSize;
    t.leafLimit = self_.hdr.leafCapacity;
    t.innerLimit = self_.hdr.nodeSize - format::kNodeHeaderSize;
    t.mark = format::kMarkFreeIndexNode;
    t.memberId = 0;
    t.aligned = false;
    t.freeSpaceTree = true;
    return t;
}

// The descriptor borrows m, so it must not be used after the member state is destroyed.
TreeDesc Host::TreeOf(MemberState& m) {
    TreeDesc t;
    t.host = this;
    t.owner = &m;
    t.fmt = m.fmt;
    t.nodeSize = m.hdr.nodeSize;
    t.leafLimit = m.hdr.leafCapacity;
    t.innerLimit = m.hdr.nodeSize - format::kNodeHeaderSize;
    t.mark = format::kMarkInUse;
    t.memberId = m.hdr.memberId;
    t.aligned = true;
    return t;
}

// Searching for (memberId, need, 0) lands on the owner's shortest space that fits, at the lowest
// position among equals. For a need of 100, a space of 199 is taken because 199 / 2 is 99, but one
// of 200 is left and the record goes to the end of the file.
int Host::AllocRecord(std::uint32_t memberId, std::uint32_t need, std::uint32_t* pos,
                      std::uint32_t* total) {
    if (broken_)
        return broken_;
    TreeDesc ft = FreeTree();
    std::uint8_t key[format::kFreeKeyLength];
    FreeKey(key, memberId, need, 0);
    Cursor c;
    bool found = false;
    int rc = btree::Find(ft, btree::Seek::kGreaterEqual, key, &c, &found);
    if (rc != 0)
        return rc;
    if (found) {
        // The search can run past this owner's last entry into the next owner's, so the owner has
        // to be compared as well.
        const std::uint32_t owner = codec::GetU32Msb(c.key.data());
        const std::uint32_t length = codec::GetU32Msb(c.key.data() + 4);
        const std::uint32_t at = codec::GetU32Msb(c.key.data() + 8);
        // A space of twice the need or more stays for a larger record.
        if (owner == memberId && length / 2 < need) {
            RecordHeader h;
            rc = ReadRecordHeader(at, &h);
            if (rc != 0)
                return rc;
            // The index entry and the record header must agree before the space is handed out;
            // otherwise a stale entry could give away a record in use.
            if ((h.mark != format::kMarkFree && h.mark != format::kMarkMemberFree) ||
                h.total != length || h.memberId != memberId)
                return kFileCorrupt;
            // Erasing may empty index nodes, which are queued. The raised depth keeps them from
            // being inserted into the tree while it is still being changed; they are drained right
            // after.
            ++freeDepth_;
            rc = btree::Erase(ft, c.key.data(), 0, false);
            --freeDepth_;
            if (rc == 0)
                rc = DrainPendingFrees();
            if (rc != 0)
                return rc;
            *pos = at;
            *total = length;
            return 0;
        }
    }
    rc = AllocEnd(need, pos);
    if (rc == 0)
        *total = need;
    return rc;
}

// Provisional positions are numbered by the count of waiting nodes: with 2066 bytes each, the
// third gets kProvisionalBase + 4132. The caller must pass the node to NewNode before asking
// again, or the same position is given out twice.
int Host::AllocNodeSpace(std::uint32_t total, bool aligned, std::uint32_t* pos) {
    if (broken_)
        return broken_;
    if (!aligned)
        return AllocEnd(total, pos);
    // Waiting nodes must share one record length, because PlaceNewNodes recovers a node's number
    // by dividing by it. A different length forces placement first.
    if (provisionalSpan_ == 0 || provisionalSpan_ == total) {
        const std::uint64_t at =
            kProvisionalBase + static_cast<std::uint64_t>(provisional_.size()) * total;
        // The range from kProvisionalBase to the top of 32 bits is 128 MiB, enough for 64965
        // waiting nodes of 2066 bytes.
        if (at + total - 1 <= 0xFFFFFFFFull) {
            provisionalSpan_ = total;
            *pos = static_cast<std::uint32_t>(at);
            return 0;  // NewNode files the node under provisional_
        }
    }
    // Out of provisional positions: place what waits, then this one.
    int rc = PlaceNewNodes();
    if (rc != 0)
        return rc;
    // Placement has emptied the list and reset the span, so the second pass starts at the first
    // provisional position.
    return AllocNodeSpace(total, aligned, pos);
}

// Places the nodes made since the last write side by side at the logical
// end, on a sector boundary, and gives every reference to them (parents'
// entries, level links, member roots, cursors) the real positions. Every
// node that refers to a provisional node was changed after it was made, so
// it is among the dirty nodes.
int Host::PlaceNewNodes() {
    if (provisional_.empty())
        return 0;
    const std::uint32_t span = provisionalSpan_;
    std::vector<std::uint32_t> placed(provisional_.size(), 0);
    std::uint32_t live = 0;
    for (auto& n : provisional_) live += n->freed ? 0 : 1;
    std::uint32_t first = 0;  // record position of the first node placed
    std::uint64_t gapStart = 0, gapEnd = 0;
    if (live > 0) {
        const std::uint32_t align = static_cast<std::uint32_t>(opts_.sectors) * 128u;
        const std::uint64_t start = static_cast<std::uint64_t>(self_.hdr.logicalEnd) + 1;
        std::uint64_t at = (start + align - 1) / align * align;
        if (at > start && at - start < format::kRecordHeaderSize)
            at += align;
        const std::uint64_t last = at + static_cast<std::uint64_t>(live) * span - 1;
        if (last >= kProvisionalBase)
            return kCatalogueFull;
        int rc = Extend(static_cast<std::uint32_t>(last));
        if (rc != 0)
            return rc;
        first = static_cast<std::uint32_t>(at);
        gapStart = start;
        gapEnd = at;
    }
    std::uint32_t next = first;
    for (std::size_t i = 0; i < provisional_.size(); ++i) {
        Node& n = *provisional_[i];
        if (n.freed)
            continue;
        placed[i] = next + format::kRecordHeaderSize;
        next += span;
    }
    auto real = [&](std::uint32_t pos) {
        if (!IsProvisional(pos))
            return pos;
        const std::size_t i = (pos - format::kRecordHeaderSize - kProvisionalBase) / span;
        return i < placed.size() ? placed[i] : pos;
    };
    for (auto& n : provisional_)
        if (!n->freed)
            cache_.Erase(n->pos);
    for (std::size_t i = 0; i < provisional_.size(); ++i) {
        if (!provisional_[i]->freed) {
            provisional_[i]->pos = placed[i];
            cache_.Insert(provisional_[i]);
        }
    }
    for (auto& n : dirtyNodes_) {
        if (n->freed)
            continue;
        n->next = real(n->next);
        n->prev = real(n->prev);
        if (!n->leaf)
            for (auto& p : n->ptrs) p = real(p);
    }
    for (auto& m : members_) {
        if (IsProvisional(m->hdr.root))
            m->hdr.root = real(m->hdr.root);
        m->cursor.leaf = real(m->cursor.leaf);
    }
    provisional_.clear();
    provisionalSpan_ = 0;
    if (gapEnd > gapStart)
        return FreeSpace(static_cast<std::uint32_t>(gapStart),
                         static_cast<std::uint32_t>(gapEnd - gapStart), 0, format::kMarkFree, 0);
    return 0;
}

// The header is written at once, but the index entry only changes nodes in memory that wait for
// the next Flush. The key holds owner, length and position, so an equal key means the same space
// is being freed twice.
int Host::FreeSpace(std::uint32_t pos, std::uint32_t total, std::uint32_t memberId,
                    std::uint16_t mark, std::uint32_t link) {
    RecordHeader h;
    h.mark = mark;
    h.total = total;
    h.dataLength = 0;
    h.memberId = memberId;
    h.link = link;
    std::uint8_t b[format::kRecordHeaderSize];
    h.Encode(b);
    int rc = WriteAt(pos, b, sizeof b);
    if (rc != 0)
        return rc;
    std::uint8_t key[format::kFreeKeyLength];
    FreeKey(key, memberId, total, pos);
    ++freeDepth_;
    rc = btree::Insert(FreeTree(), key, pos);
    --freeDepth_;
    if (rc == kKeyExists)
        rc = kFileCorrupt;  // the space was listed as free already
    if (rc == 0)
        rc = DrainPendingFrees();
    return rc;
}

// Free-space index nodes emptied while the index is being changed are
// entered into it afterwards, once the change is complete.
int Host::DrainPendingFrees() {
    // Inside a change of the index nothing is done; the call that brings the depth back to 0
    // drains the queue.
    if (freeDepth_ > 0)
        return 0;
    while (!pendingFrees_.empty()) {
        const std::uint32_t at = pendingFrees_.back();
        // Removed before FreeSpace runs, because FreeSpace drains the queue itself and would
        // otherwise free the same node again.
        pendingFrees_.pop_back();
        int rc =
            FreeSpace(at, format::kRecordHeaderSize + self_.hdr.nodeSize, 0, format::kMarkFree, 0);
        if (rc != 0)
            return rc;
    }
    return 0;
}

// Saves the shared pointer's reference count on the common path. The pointer is borrowed and must
// not be kept beyond the call; when loading fails it is set to null.
int Host::PeekNode(const TreeDesc& t, std::uint32_t pos, const Node** out) {
    if (const Node* n = cache_.Peek(pos)) {
        // The cache knows nodes by position alone. A damaged child pointer could name a node of
        // another tree, so owner, mark and key length are compared even on a hit.
        if (n->ownerId != t.memberId || n->mark != t.mark || n->keyLength != t.fmt.keyLength ||
            n->freed)
            return kFileCorrupt;
        *out = n;
        return 0;
    }
    std::shared_ptr<Node> loaded;
    const int rc = GetNode(t, pos, &loaded);
    *out = loaded.get();  // the cache keeps it
    return rc;
}

int Host::GetNode(const TreeDesc& t, std::uint32_t pos, std::shared_ptr<Node>* out) {
    if (auto n = cache_.Find(pos)) {
        if (n->ownerId != t.memberId || n->mark != t.mark || n->keyLength != t.fmt.keyLength ||
            n->freed)
            return kFileCorrupt;
        *out = std::move(n);
        return 0;
    }
    if (pos < format::kHostReserved + format::kRecordHeaderSize)
        return kFileCorrupt;
    const std::uint32_t rec = pos - format::kRecordHeaderSize;
    std::vector<std::uint8_t> buf(format::kRecordHeaderSize + t.nodeSize);
    int rc = ReadAt(rec, buf.data(), static_cast<std::uint32_t>(buf.size()));
    if (rc != 0)
        return rc;
    RecordHeader h = RecordHeader::Decode(buf.data());
    if (h.mark != t.mark || h.memberId != t.memberId || h.total != buf.size())
        return kFileCorrupt;
    auto n = std::make_shared<Node>();
    rc = DecodeNode(t.fmt, buf.data() + format::kRecordHeaderSize, t.nodeSize, n.get());
    if (rc != 0)
        return rc;
    if (n->Count() == 0)
        return kFileCorrupt;
    n->pos = pos;
    n->ownerId = t.memberId;
    n->mark = t.mark;
    std::memcpy(n->recordHeader.data(), buf.data(), format::kRecordHeaderSize);
    cache_.Insert(n);
    *out = std::move(n);
    return 0;
}

// The node is marked dirty at once, which keeps it in the cache, and fresh, which makes the first
// write include its record header. Filing it in provisional_ in order of creation is what makes
// its position match its index there.
std::shared_ptr<Node> Host::NewNode(const TreeDesc& t, std::uint32_t pos, bool leaf) {
    auto n = std::make_shared<Node>();
    n->pos = pos;
    n->leaf = leaf;
    n->keyLength = t.fmt.keyLength;
    n->ownerId = t.memberId;
    n->mark = t.mark;
    n->fresh = true;
    cache_.Insert(n);
    MarkDirty(n);
    if (IsProvisional(pos))
        provisional_.push_back(n);
    return n;
}

void Host::MarkDirty(std::shared_ptr<Node> n) {
    // The cache counts the node's memory as it grows with its entries, so
    // that its bounds hold for nodes being filled too.
    cache_.Refresh(n->pos);
    if (!n->dirty) {
        n->dirty = true;
        dirtyNodes_.push_back(std::move(n));
    }
}

int Host::EndCall() {
    return Flush();
}

int Host::Flush() {
    int err = broken_;
    if (err == 0)
        err = PlaceNewNodes();
    if (err == 0) {
        std::vector<std::uint8_t> buf;
        std::size_t written = 0;
        for (auto& n : dirtyNodes_) {
            if (n->freed || !n->dirty)
                continue;
            if (inTransaction() && (++written & 127) == 0)
                WhileWriting();
            // Node size of the tree the node belongs to.
            std::uint32_t nodeSize = self_.hdr.nodeSize;
            if (n->mark == format::kMarkInUse) {
                nodeSize = 0;
                for (auto& m : members_)
                    if (m->hdr.memberId == n->ownerId)
                        nodeSize = m->hdr.nodeSize;
            }
            if (nodeSize == 0)
                continue;  // its member was closed without a flush
            const KeyFormat* fmt = &self_.fmt;
            for (auto& m : members_)
                if (n->mark == format::kMarkInUse && m->hdr.memberId == n->ownerId)
                    fmt = &m->fmt;
            buf.assign(format::kRecordHeaderSize + nodeSize, 0);
            if (n->fresh) {
                RecordHeader h;
                h.mark = n->mark;
                h.total = static_cast<std::uint32_t>(buf.size());
                h.dataLength = nodeSize;
                h.memberId = n->ownerId;
                h.Encode(n->recordHeader.data());
            }
            // The record whole, its header as it is in the file (or new), so
            // that a node that fills its page is written without reading it.
            std::memcpy(buf.data(), n->recordHeader.data(), format::kRecordHeaderSize);
            EncodeNode(*fmt, *n, buf.data() + format::kRecordHeaderSize, nodeSize);
            err = WriteAt(n->pos - format::kRecordHeaderSize, buf.data(),
                          static_cast<std::uint32_t>(buf.size()));
            if (err != 0)
                break;
            n->fresh = false;
            n->dirty = false;
            cache_.Refresh(n->pos);
        }
    }
    if (err == 0) {
        std::uint8_t b[format::kHeaderSize];
        for (auto& m : members_) {
            if (!m->dirty)
                continue;
            m->hdr.Encode(b);
            err = WriteAt(m->hdrPos, b, sizeof b);
            if (err != 0)
                break;
            m->dirty = false;
        }
        if (err == 0 && self_.dirty) {
            self_.hdr.Encode(b);
            err = WriteAt(0, b, sizeof b);
            if (err == 0)
                self_.dirty = false;
        }
    }
    if (err != 0) {
        WriteFailed(err);
        // Nothing more will be written; let the cache go back to its bounds.
        for (auto& n : dirtyNodes_) n->dirty = false;
    }
    dirtyNodes_.clear();
    cache_.Trim();
    return err;
}

namespace {

// The coarse clock: a few milliseconds of resolution are plenty for a
// one-second rule, and it is read from memory without asking the hardware.
std::int64_t NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

int Host::EndCall(bool bulk) {
    if (pager_->depth() > 0) {
        // Written when a savepoint is taken or the transaction commits (T1);
        // the cache is trimmed then too, when its changed nodes are clean
        // again (sweeping past them at every call would cost more than it
        // frees). A long transaction whose nodes outgrow the cache's bounds
        // by an eighth hands them to the pager now (T1), and the cache is
        // trimmed to seven eighths of its bounds, so that it stays bounded.
        if (broken_ == 0 && doomed_ == 0 && cache_.Over(1.125)) {
            const int rc = Flush();
            cache_.Trim(0.875);
            if (rc != 0)
                return rc;
        }
        // A bulk transaction writes its pages into the file when they take
        // more than their share of memory (pager.h, P12).
        if (broken_ == 0 && doomed_ == 0 && pager_->bulk() &&
            pager_->transactionBytes() > opts_.spillBytes) {
            int rc = Flush();
            if (rc == 0)
                rc = pager_->Spill(opts_.spillBytes / 2);
            if (rc != 0) {
                WriteFailed(rc);
                return rc;
            }
        }
        return broken_;
    }
    if (!Changed()) {
        // A call that only read: nothing to write (the common case of the
        // walks and searches), only the cache to keep within its bounds.
        if (cache_.Over())
            cache_.Trim();
        return broken_;
    }
    const std::int64_t now = NowMs();
    if (bulk && broken_ == 0 && now - lastWriteMs_ < 1000)
        return 0;
    lastWriteMs_ = now;
    return EndCall();
}

bool Host::Changed() const {
    if (!dirtyNodes_.empty() || !provisional_.empty() || self_.dirty)
        return true;
    for (const auto& m : members_)
        if (m->dirty)
            return true;
    return false;
}

// Abort only lowers joined_ while group members are outstanding, so the loop may need several
// passes per level. The closed flags are written only after everything else succeeded, the host's
// last; any earlier error leaves that flag as it was. Clearing members_ invalidates every pointer
// to a member state, such as FileSlot::member.
int Host::CloseFile() {
    int err = 0;
    while (pager_->depth() > 0 && err == 0) err = Abort();
    if (err == 0)
        err = EndCall();
    if (err == 0 && !pager_->readOnly()) {
        for (auto& m : members_) {
            m->hdr.updateFlag = format::kFlagClosed;
            err = WriteFlagHeader(m->hdrPos, m->hdr);
            if (err != 0)
                break;
        }
        if (err == 0) {
            self_.hdr.updateFlag = format::kFlagClosed;
            err = WriteFlagHeader(0, self_.hdr);
        }
        if (err == 0)
            err = pager_->Sync();
    }
    members_.clear();
    cache_.Clear();
    pager_->Close();
    return err;
}

int Host::Begin(bool group, bool bulk, bool large) {
    if (pager_->readOnly())
        return kReadOnly;
    if (broken_)
        return broken_;
    if (doomed_)
        return doomed_;
    if (pager_->depth() > 0 && group_) {
        ++joined_;  // T4: no savepoint
        return 0;
    }
    // A savepoint needs the pager to hold everything changed so far; the
    // outermost begin writes what bulk work kept (T1).
    int rc = Flush();
    if (rc == 0)
        rc = pager_->Begin(group && bulk, group && large);
    if (rc == 0 && pager_->depth() == 1)
        group_ = group;
    return rc;
}

int Host::Commit() {
    const int depth = pager_->depth();
    if (depth == 0)
        return kTransactionState;
    if (joined_ > 0) {
        --joined_;
        return doomed_;
    }
    if (doomed_) {
        const int err = doomed_;
        joined_ = 0;
        while (pager_->depth() > 0) Abort();
        return err;
    }
    bool broken = false;
    int rc = 0;
    if (depth == 1) {
        rc = Flush();
        if (rc == 0)
            rc = pager_->Commit(&broken);
        else
            broken = pager_->Rollback() != 0;
    } else {
        rc = pager_->Commit(&broken);
    }
    if (pager_->depth() == 0) {
        group_ = false;
        doomed_ = 0;  // a write that failed in the flush above, undone with the rest
    }
    if (rc == 0) {
        if (pager_->depth() == 0)
            newMemberInTransaction_ = false;
        return 0;
    }
    if (broken)
        SetBroken(rc);
    Reload();
    return rc;
}

int Host::Reload() {
    if (newMemberInTransaction_) {
        SetBroken(kTransactionState);
        newMemberInTransaction_ = pager_->depth() > 0;
    }
    cache_.Clear();
    dirtyNodes_.clear();
    pendingFrees_.clear();
    provisional_.clear();  // nodes made in the undone work: never placed
    provisionalSpan_ = 0;
    freeDepth_ = 0;
    ForgetRecent();
    std::uint64_t size = 0;
    pager_->Size(&size);
    fileSize_ = size;
    std::uint8_t b[format::kHeaderSize];
    int rc = pager_->Read(0, b, sizeof b);
    if (rc == 0) {
        self_.hdr = FileHeader::Decode(b);
        self_.dirty = false;
        ++self_.version;
    }
    for (auto& m : members_) {
        if (rc != 0)
            break;
        rc = pager_->Read(m->hdrPos, b, sizeof b);
        if (rc == 0) {
            m->hdr = FileHeader::Decode(b);
            m->dirty = false;
            ++m->version;
        }
    }
    if (rc != 0)
        SetBroken(rc);  // a member made inside the undone transaction, or a failing disk
    return rc;
}

int Host::Abort() {
    if (pager_->depth() == 0)
        return kTransactionState;
    if (joined_ > 0) {
        // A part of a group cannot be undone alone: the group must be (T4).
        --joined_;
        Doom(kTransactionState);
        return 0;
    }
    // A bulk transaction's pages in the file that cannot be put back leave
    // the file as the journal will make it at the next open: broken now.
    if (const int rc = pager_->Rollback(); rc != 0)
        SetBroken(rc);
    doomed_ = 0;
    if (pager_->depth() == 0)
        group_ = false;
    return Reload();
}

}  // namespace tabrixdb
