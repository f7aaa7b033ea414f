// The B+tree of one index (or of the host's free-space index).
//
// Invariants (kept by every call here, verified by the checker):
//  1. All leaves are on one level; each level is a chain of nodes linked by
//     their next and previous links in key order.
//  2. Keys are unique within the tree and ascend along each level.
//  3. The key of an inner entry bounds its child's subtree: it is at least
//     the greatest key in it and less than every key of the subtrees after
//     it. Where a leaf split makes a new bound between two leaves of an
//     index with padding compression, the bound is the
//     shortest prefix of the right node's least key that is still greater
//     than the left node's greatest key, padded out: its padding is left
//     out when it is stored, so that inner nodes hold a few bytes per entry
//     instead of whole keys. (Elsewhere the bound is the left greatest key.)
//  4. No node is empty; a leaf holds at most leafLimit bytes of entries, an
//     inner node at most innerLimit.
//  5. The owner header's entry count is the number of leaf entries and its
//     root the top node (0 when the tree is empty).
//  6. Node header bytes 12-15 count the leaf entries in the node's subtree
//     (a leaf: its own entries). An inner node of a file written without
//     these counts says 0; its count is then worked out from its children
//     when first needed and kept in memory (written with the node's next
//     change). Every insert and delete keeps the counts along its path, so
//     that the fraction lookup and the ordinal of an entry stay logarithmic.
//
// Node fill: an overfull node is split where the two halves are closest in
// packed bytes (into more parts, packed full but the last, when two are not
// enough), except that a node that grows at the right end of its level
// (ascending inserts) keeps its entries and passes only the new last entry
// on, or is packed full but its last part, so that data arriving in key
// order packs nodes full. After a delete, a
// node below a quarter of its limit is merged with a neighbour under the same
// parent when the two fit in three quarters of a node (the slack keeps a
// following insert from splitting it again); an emptied node is removed, and
// a root with one child gives way to the child. The tree therefore stays
// balanced and nodes stay more than a quarter full except at the edges of
// sparse trees. Removed nodes are given back as free space of their member.
#pragma once

#include <cstdint>

#include "host.h"

namespace tabrixdb::btree {

// Adds `key` (keyLength bytes) with pointer `ptr` (record position in a leaf).
// Returns 0, kKeyExists when the key is present, or an error.
int Insert(const TreeDesc& t, const std::uint8_t* key, std::uint32_t ptr);

// Adds `count` entries at once: keys[i] (keyLength bytes each, back to back,
// strictly ascending, else kBadParameter and nothing added) with ptrs[i].
// Each node below which entries go is visited once, its new entries merged
// in and the node settled (split into as many parts as it needs), so that a
// sorted batch costs about one descent per node it changes. The tree is the
// same kind of tree as one made by single inserts. A failure after the first
// node changed (kKeyExists when a key is present, or an error) leaves some
// of the entries in: the change is half done (host.h, T3).
int InsertSorted(const TreeDesc& t, const std::uint8_t* keys, const std::uint32_t* ptrs, int count);

// Removes the entry with `key`; with `checkPtr` only if its pointer is `ptr`.
// Returns 0, kDeleteNotFound, or an error.
int Erase(const TreeDesc& t, const std::uint8_t* key, std::uint32_t ptr, bool checkPtr);

enum class Seek { kEqual, kGreaterEqual, kGreater, kLess, kFirst, kLast };

// Finds an entry. On success *found tells whether there is one; when there
// is, *c holds it (valid). `key` is ignored for kFirst and kLast.
int Find(const TreeDesc& t, Seek s, const std::uint8_t* key, Cursor* c, bool* found);

// The entry after (forward) or before the cursor's entry.
int Step(const TreeDesc& t, bool forward, Cursor* c, bool* found);

// The entry at `percent` (0..100) of the key order: the one with ordinal
// round((entries - 1) x percent / 100), found by descending the tree with
// the subtree counts.
int Fraction(const TreeDesc& t, int percent, Cursor* c, bool* found);

// The ordinal of `key` in the key order: the number of entries below it
// (so the entry with that key, if there is one, has this ordinal).
int Ordinal(const TreeDesc& t, const std::uint8_t* key, std::uint32_t* ordinal);

}  // namespace tabrixdb::btree
