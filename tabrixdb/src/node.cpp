/*
 * Packs index nodes into their disk bytes, unpacks them again, and hands out the memory behind
 * their key and pointer vectors. PackingOf decides which bytes of a key are left out; the size
 * arithmetic and EncodeNode both go through it, so EntryBytes measures exactly what EncodeNode
 * writes for an entry. DecodeNode rebuilds each key from the one before it, so entries can only be
 * read front to back. The memory pools are shared by the whole process and take no lock.
 */
#include "node.h"

#include <cstring>
#include <memory>
#include <vector>

#include "codec.h"
#include "format.h"
#include "keybytes.h"
#include "tabrixdb/errors.h"

namespace tabrixdb {

namespace {

constexpr std::size_t kSmallest = 64;
constexpr int kClasses = 10;  // 64 bytes to 32 KiB
// A power of two like the block sizes, so a slab divides without remainder: 4096 blocks of 64
// bytes, or 8 of 32 KiB.
constexpr std::size_t kSlabBytes = 256u << 10;

// The slabs own the memory and the free lists hold bare pointers into it. No slab is ever
// released, which is what keeps those pointers valid.
struct Classes {
    std::vector<void*> free[kClasses];
    std::vector<std::unique_ptr<std::uint8_t[]>> slabs;
};

// Never destroyed: a catalogue left open in an object of static storage is
// closed after the pools would have gone, and gives its nodes back to them.
Classes& Pools() {
    static Classes* pools = new Classes;
    return *pools;
}

// The class of a block of `bytes`, or -1 when it is larger than any.
int ClassOf(std::size_t bytes) {
    // 100 bytes do not fit 64 but fit 128, so they get class 1; 0 bytes get class 0 and 32769
    // bytes get -1.
    std::size_t size = kSmallest;
    for (int c = 0; c < kClasses; ++c, size *= 2)
        if (bytes <= size)
            return c;
    return -1;
}

}  // namespace

void* NodeMemory(std::size_t bytes) {
    const int c = ClassOf(bytes);
    if (c < 0)
        return ::operator new(bytes);
    Classes& pools = Pools();
    std::vector<void*>& free = pools.free[c];
    if (free.empty()) {
        const std::size_t size = kSmallest << c;
        pools.slabs.emplace_back(new std::uint8_t[kSlabBytes]);
        free.reserve(free.size() + kSlabBytes / size);
        for (std::size_t at = 0; at + size <= kSlabBytes; at += size)
            free.push_back(pools.slabs.back().get() + at);
    }
    // Taken from the back, so the block given back last is the first to be used again.
    void* p = free.back();
    free.pop_back();
    return p;
}

// `bytes` must be the size asked for at allocation: a block carries no record of its class, so
// another size could put it on the wrong list, or pass pool memory to the heap.
void FreeNodeMemory(void* p, std::size_t bytes) {
    const int c = ClassOf(bytes);
    if (c < 0) {
        ::operator delete(p);
        return;
    }
    Pools().free[c].push_back(p);  // room reserved when its slab was made
}

KeyFormat KeyFormat::ForKeyType(int keyLength, int keyType, bool duplicates, std::uint8_t padByte) {
    KeyFormat f;
    f.keyLength = keyLength;
    f.duplicates = duplicates;
    f.leading = (keyType & 4) != 0;
    f.padding = (keyType & 8) != 0;
    f.padByte = padByte;
    return f;
}

// `i` may equal Count(), which appends. `key` must not point into this node's own keys, since the
// vector moves them while inserting.
void Node::Insert(int i, const std::uint8_t* key, std::uint32_t ptr) {
    packedBytes = -1;
    keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(i) * keyLength, key, key + keyLength);
    ptrs.insert(ptrs.begin() + i, ptr);
}

void Node::Erase(int i) {
    packedBytes = -1;
    auto b = keys.begin() + static_cast<std::ptrdiff_t>(i) * keyLength;
    keys.erase(b, b + keyLength);
    ptrs.erase(ptrs.begin() + i);
}

// The packed length is dropped because a new key changes the L of the entry after it as well as
// its own.
void Node::SetKey(int i, const std::uint8_t* key) {
    packedBytes = -1;
    std::memcpy(Key(i), key, keyLength);
}

namespace {

struct Packing {
    int lead = 0;  // L
    int pad = 0;   // P
};

// The L and P of `key` after `prev`. L counts shared leading text bytes and
// P trailing padding bytes; where the two would overlap (a text that is
// mostly padding), P is kept whole and L shortened, so that L + P never
// exceeds the text length.
Packing PackingOf(const KeyFormat& f, const std::uint8_t* prev, const std::uint8_t* key) {
    Packing p;
    const int t = f.TextLength();
    if (f.padding)
        p.pad = keybytes::TrailingPad(key, t, f.padByte);
    if (f.leading && prev != nullptr) {
        p.lead = keybytes::SharedPrefix(prev, key, 0, t);
        // With 8 text bytes and blank padding, "AB", three blanks, "C", two blanks followed by
        // "AB" and six blanks share 5 bytes while P is 6. As 11 exceeds 8, L becomes 2 and no text
        // byte is stored.
        if (p.lead + p.pad > t)
            p.lead = t - p.pad;
    }
    return p;
}

// In a leaf with duplicates the key's suffix already is the record position, so a pointer would
// repeat it. Inner nodes store a pointer beside the suffix.
bool HasPointer(const KeyFormat& f, bool leaf) {
    return !(f.duplicates && leaf);
}

}  // namespace

// For a 14-byte key with duplicates, L and P, where L is 3 and P is 2, the text leaves 5 bytes: a
// leaf entry takes 1 + 1 + 5 + 4 = 11, an inner one 15.
int EntryBytes(const KeyFormat& f, bool leaf, const std::uint8_t* prev, const std::uint8_t* key) {
    Packing p = PackingOf(f, prev, key);
    int n = HasPointer(f, leaf) ? 4 : 0;
    if (f.leading)
        ++n;
    if (f.padding)
        ++n;
    n += f.TextLength() - p.lead - p.pad;
    if (f.duplicates)
        n += 4;
    return n;
}

// The entry at `begin` is measured without a predecessor, as it would be when first in a node. The
// tail of a node can therefore need more bytes on its own than it takes in place.
int RangeBytes(const KeyFormat& f, const Node& n, int begin, int end) {
    int total = 0;
    for (int i = begin; i < end; ++i)
        total += EntryBytes(f, n.leaf, i > begin ? n.Key(i - 1) : nullptr, n.Key(i));
    return total;
}

void InsertEntry(const KeyFormat& f, Node& n, int i, const std::uint8_t* key, std::uint32_t ptr) {
    // Saved first, because Insert resets the node's packed length to -1.
    const int known = n.packedBytes;
    n.Insert(i, key, ptr);
    if (known < 0)
        return;
    const std::uint8_t* before = i > 0 ? n.Key(i - 1) : nullptr;
    int bytes = known + EntryBytes(f, n.leaf, before, n.Key(i));
    if (i + 1 < n.Count()) {
        // The following entry was packed against `before` and now follows the new key. With 4-byte
        // keys, L and pointers only, AAAA and BBBB take 9 + 9; putting BBBA between them adds 9
        // and shrinks BBBB from 9 to 6, giving 24.
        bytes += EntryBytes(f, n.leaf, n.Key(i), n.Key(i + 1)) -
                 EntryBytes(f, n.leaf, before, n.Key(i + 1));
    }
    n.packedBytes = bytes;
}

void EraseEntry(const KeyFormat& f, Node& n, int i) {
    // All measuring is done before Erase, while the entry and its neighbours are still in place;
    // the result is stored afterwards because Erase resets it. An unknown length stays -1.
    int bytes = n.packedBytes;
    if (bytes >= 0) {
        const std::uint8_t* before = i > 0 ? n.Key(i - 1) : nullptr;
        bytes -= EntryBytes(f, n.leaf, before, n.Key(i));
        if (i + 1 < n.Count()) {
            bytes += EntryBytes(f, n.leaf, before, n.Key(i + 1)) -
                     EntryBytes(f, n.leaf, n.Key(i), n.Key(i + 1));
        }
    }
    n.Erase(i);
    n.packedBytes = bytes;
}

void EncodeNode(const KeyFormat& f, const Node& n, std::uint8_t* out, std::size_t nodeSize) {
    using namespace codec;
    std::memset(out, 0, nodeSize);
    PutU32(out + 0, n.next);
    PutU32(out + 4, n.prev);
    PutU16(out + 8, static_cast<std::uint16_t>(n.Count()));
    PutU32(out + 12, n.leaf ? static_cast<std::uint32_t>(n.Count()) : n.spare);
    out[16] = n.memberNumber;
    out[17] = n.leaf ? 1 : 0;
    std::uint8_t* p = out + format::kNodeHeaderSize;
    const int t = f.TextLength();
    for (int i = 0; i < n.Count(); ++i) {
        const std::uint8_t* key = n.Key(i);
        Packing pk = PackingOf(f, i > 0 ? n.Key(i - 1) : nullptr, key);
        if (HasPointer(f, n.leaf)) {
            PutU32(p, n.ptrs[i]);
            p += 4;
        }
        if (f.leading)
            *p++ = static_cast<std::uint8_t>(pk.lead);
        if (f.padding)
            *p++ = static_cast<std::uint8_t>(pk.pad);
        const int stored = t - pk.lead - pk.pad;
        std::memcpy(p, key + pk.lead, stored);
        p += stored;
        if (f.duplicates) {
            std::memcpy(p, key + t, 4);
            p += 4;
        }
    }
    // Written last, since the length of the entries is known only once they are all packed.
    PutU16(out + 10, static_cast<std::uint16_t>(p - out - format::kNodeHeaderSize));
}

// On kFileCorrupt the node is left partly filled and must not be used. Keys must rise strictly, so
// two equal whole keys are refused; in an index with duplicates, equal texts are told apart by
// their suffixes.
int DecodeNode(const KeyFormat& f, const std::uint8_t* in, std::size_t nodeSize, Node* n) {
    using namespace codec;
    if (nodeSize < format::kNodeHeaderSize)
        return kFileCorrupt;
    n->next = GetU32(in + 0);
    n->prev = GetU32(in + 4);
    const int count = GetU16(in + 8);
    const std::size_t used = GetU16(in + 10);
    n->spare = GetU32(in + 12);
    n->memberNumber = in[16];
    if (in[17] > 1)
        return kFileCorrupt;
    n->leaf = in[17] == 1;
    n->keyLength = f.keyLength;
    // Checked before `end` is formed, so the bounds tests in the loop measure against a limit
    // inside `in`.
    if (used > nodeSize - format::kNodeHeaderSize)
        return kFileCorrupt;
    const std::uint8_t* p = in + format::kNodeHeaderSize;
    const std::uint8_t* end = p + used;
    const int t = f.TextLength();
    const bool hasPtr = HasPointer(f, n->leaf);
    ReserveRounded(n->keys, static_cast<std::size_t>(count) * f.keyLength);
    ReserveRounded(n->ptrs, static_cast<std::size_t>(count));
    n->keys.resize(static_cast<std::size_t>(count) * f.keyLength);
    n->ptrs.assign(count, 0);
    // What the entries take as this handler packs them: their bytes in the
    // file when it wrote them, else at most these (it packs as tightly as
    // the rules allow).
    n->packedBytes = static_cast<int>(used);
    for (int i = 0; i < count; ++i) {
        std::uint8_t* key = n->Key(i);
        if (hasPtr) {
            if (end - p < 4)
                return kFileCorrupt;
            n->ptrs[i] = GetU32(p);
            p += 4;
        }
        int lead = 0, pad = 0;
        if (f.leading) {
            if (end - p < 1)
                return kFileCorrupt;
            lead = *p++;
        }
        if (f.padding) {
            if (end - p < 1)
                return kFileCorrupt;
            pad = *p++;
        }
        // Keeps `stored` from going negative and the copies inside the text. The first entry has
        // no previous key to borrow from, so its L must be 0.
        if (lead + pad > t || (i == 0 && lead != 0))
            return kFileCorrupt;
        const int stored = t - lead - pad;
        if (end - p < stored)
            return kFileCorrupt;
        if (lead > 0)
            std::memcpy(key, n->Key(i - 1), lead);
        std::memcpy(key + lead, p, stored);
        p += stored;
        std::memset(key + lead + stored, f.padByte, pad);
        if (f.duplicates) {
            if (end - p < 4)
                return kFileCorrupt;
            std::memcpy(key + t, p, 4);
            p += 4;
            if (!hasPtr)
                n->ptrs[i] = GetU32Msb(key + t);
        }
        // In order: the first `lead` bytes are the previous key's own.
        if (i > 0 && std::memcmp(n->Key(i - 1) + lead, key + lead, f.keyLength - lead) >= 0)
            return kFileCorrupt;
    }
    // Bytes left over mean that the entry count and the used length disagree; a node with no
    // entries must have a used length of 0.
    if (p != end)
        return kFileCorrupt;
    return 0;
}

}  // namespace tabrixdb
