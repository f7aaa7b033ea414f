// Index nodes in memory and their packed form on disk (layout in format.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tabrixdb {

// How the keys of one index are packed.
struct KeyFormat {
    int keyLength = 0;
    bool duplicates = false;  // last 4 key bytes are a record position suffix
    bool leading = false;     // key type bit 2: L byte
    bool padding = false;     // key type bit 3: P byte
    std::uint8_t padByte = ' ';

    int TextLength() const { return duplicates ? keyLength - 4 : keyLength; }
    // The largest packed entry: pointer, L, P and every key byte.
    int MaxEntryBytes() const { return 4 + (leading ? 1 : 0) + (padding ? 1 : 0) + keyLength; }
    static KeyFormat ForKeyType(int keyLength, int keyType, bool duplicates, std::uint8_t padByte);
};

// Memory for the vectors of decoded nodes, in power-of-two sizes from 64
// bytes to 32 KiB, each size taken from slabs of its own and kept for the
// next node when a node gives it back: nodes come and go in the cache all
// the time, in sizes that vary with their entries, and from the heap at
// large their memory would scatter it (the program's memory would grow far
// beyond what the cache holds). Larger blocks come from the heap. The
// handler's calls come from one thread, and so do these.
void* NodeMemory(std::size_t bytes);
void FreeNodeMemory(void* p, std::size_t bytes);

template <typename T>
struct NodeAllocator {
    using value_type = T;
    NodeAllocator() = default;
    template <typename U>
    NodeAllocator(const NodeAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(NodeMemory(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { FreeNodeMemory(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const NodeAllocator<U>&) const {
        return true;
    }
};
using KeyBytes = std::vector<std::uint8_t, NodeAllocator<std::uint8_t>>;
using Pointers = std::vector<std::uint32_t, NodeAllocator<std::uint32_t>>;

// A decoded node. Keys are kept unpacked, `keyLength` bytes each, in order;
// `ptrs` holds one pointer per entry (in a leaf of an index with duplicates
// the record position taken from the key's suffix). `packedBytes` remembers
// the packed length of all entries (NodeBytes), -1 when not known: every
// change of keys outside InsertEntry and EraseEntry must reset it.
struct Node {
    std::uint32_t pos = 0;
    std::uint32_t next = 0;
    std::uint32_t prev = 0;
    // Node header bytes 12-15: the number of leaf entries in the node's
    // subtree. A leaf writes its own count there; in an inner node 0 means
    // not known (a file written without it) until worked out (btree.h).
    std::uint32_t spare = 0;
    std::uint8_t memberNumber = 0;
    bool leaf = true;
    int keyLength = 0;
    KeyBytes keys;
    Pointers ptrs;

    bool dirty = false;         // to be written at the end of the call
    bool fresh = false;         // its record header is not on disk yet
    bool freed = false;         // given back as free space; never written again
    std::uint32_t ownerId = 0;  // member id of the tree it belongs to
    std::uint16_t mark = 0;     // record mark of its tree's nodes
    // The header of the node's record as it is in the file (18 bytes),
    // written with the node.
    std::array<std::uint8_t, 18> recordHeader{};
    mutable int packedBytes = -1;

    int Count() const { return static_cast<int>(ptrs.size()); }
    const std::uint8_t* Key(int i) const {
        return keys.data() + static_cast<std::size_t>(i) * keyLength;
    }
    std::uint8_t* Key(int i) { return keys.data() + static_cast<std::size_t>(i) * keyLength; }
    const std::uint8_t* LastKey() const { return Key(Count() - 1); }
    void Insert(int i, const std::uint8_t* key, std::uint32_t ptr);
    void Erase(int i);
    void SetKey(int i, const std::uint8_t* key);
    std::size_t MemoryBytes() const { return keys.capacity() + ptrs.capacity() * 4 + sizeof(Node); }
};

// Room for `n` elements in a node's vector, rounded up to a power of two
// (at least 64 bytes' worth), so that the memory of nodes that come and go
// in the cache is taken in a few sizes that fit one another.
template <typename Vector>
void ReserveRounded(Vector& v, std::size_t n) {
    using T = typename Vector::value_type;
    std::size_t bytes = 64;
    while (bytes < n * sizeof(T)) bytes *= 2;
    v.reserve(bytes / sizeof(T));
}

// Packed length of one entry; `prev` is the previous key in the node or null.
int EntryBytes(const KeyFormat& f, bool leaf, const std::uint8_t* prev, const std::uint8_t* key);
// Packed length of entries [begin, end) of `n` as the content of one node.
int RangeBytes(const KeyFormat& f, const Node& n, int begin, int end);
inline int NodeBytes(const KeyFormat& f, const Node& n) {
    if (n.packedBytes < 0)
        n.packedBytes = RangeBytes(f, n, 0, n.Count());
    return n.packedBytes;
}

// Node::Insert and Node::Erase that keep a known packed length up to date:
// only the entry itself and the one after it change their packed form.
void InsertEntry(const KeyFormat& f, Node& n, int i, const std::uint8_t* key, std::uint32_t ptr);
void EraseEntry(const KeyFormat& f, Node& n, int i);

// Writes the node (header and entries, zero after them) into `out` of
// `nodeSize` bytes. Requires that the entries fit (NodeBytes <= nodeSize - 18).
void EncodeNode(const KeyFormat& f, const Node& n, std::uint8_t* out, std::size_t nodeSize);

// Reads a node from `in` (nodeSize bytes). Returns 0, or kFileCorrupt when
// the bytes do not form a node of this index (counts, lengths, L and P values,
// key order). `n.pos` is left to the caller.
int DecodeNode(const KeyFormat& f, const std::uint8_t* in, std::size_t nodeSize, Node* n);

}  // namespace tabrixdb
