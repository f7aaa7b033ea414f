#include "btree.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "format.h"
#include "keybytes.h"
#include "tabrixdb/errors.h"

namespace tabrixdb::btree {
namespace {

// Deeper than any tree this handler can build over 32-bit positions; a
// descent that goes further is following a cycle in a damaged file.
constexpr int kMaxDepth = 40;
constexpr int kMaxKeyBytes = 256;  // key lengths are below 256 (checked on open)

using NodePtr = std::shared_ptr<Node>;

struct Sep {
    std::vector<std::uint8_t> key;
    std::uint32_t pos = 0;
};

int Compare(const TreeDesc& t, const std::uint8_t* a, const std::uint8_t* b) {
    return std::memcmp(a, b, t.fmt.keyLength);
}

// A bound between the greatest key `a` of one node and the least key `b` of
// the next (a < b): some S with a <= S < b, as short as the packing allows.
// With padding compression that is b's first l + 1 bytes padded out, where l
// is the prefix a and b share, when that stays below b (b must go on, after
// those bytes, with a byte above the padding byte); otherwise a itself.
void Separator(const TreeDesc& t, const std::uint8_t* a, const std::uint8_t* b,
               std::vector<std::uint8_t>* out) {
    const KeyFormat& f = t.fmt;
    out->assign(a, a + f.keyLength);
    if (!f.padding || f.duplicates)
        return;
    const int len = f.keyLength;
    int l = 0;
    while (l < len && a[l] == b[l]) ++l;
    const int m = l + 1;
    if (m >= len)
        return;
    int j = m;
    while (j < len && b[j] == f.padByte) ++j;
    if (j == len || b[j] < f.padByte)
        return;
    std::memcpy(out->data(), b, m);
    std::memset(out->data() + m, f.padByte, len - m);
}

// First entry whose key is >= key (or > key when `strict`). The keys between
// the two ends of the search share with `key` at least the shorter of the
// prefixes the ends share with it, so each comparison starts there.
int Bound(const TreeDesc& t, const Node& n, const std::uint8_t* key, bool strict) {
    const int len = t.fmt.keyLength;
    int lo = 0, hi = n.Count();
    int loShared = 0, hiShared = 0;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        int shared = 0;
        const int c =
            keybytes::CompareFrom(n.Key(mid), key, std::min(loShared, hiShared), len, &shared);
        if (c < 0 || (strict && c == 0)) {
            lo = mid + 1;
            loShared = shared;
        } else {
            hi = mid;
            hiShared = shared;
        }
    }
    return lo;
}

int Limit(const TreeDesc& t, const Node& n) {
    return n.leaf ? t.leafLimit : t.innerLimit;
}

void Touch(const TreeDesc& t, const NodePtr& n) {
    t.host->MarkDirty(n);
    ++t.owner->version;
}

// For the searches and steps, which change nothing: no share taken.
int Peek(const TreeDesc& t, std::uint32_t pos, const Node** out) {
    return t.host->PeekNode(t, pos, out);
}

int Load(const TreeDesc& t, std::uint32_t pos, NodePtr* out) {
    return t.host->GetNode(t, pos, out);
}

int ChildCount(const TreeDesc& t, const Node& n, int i, int depth, std::uint32_t* out,
               NodePtr* child);

// The number of leaf entries below `n` (invariant 6), worked out from the
// children when an inner node does not know it.
int CountBelow(const TreeDesc& t, Node& n, int depth, std::uint32_t* out) {
    if (n.leaf) {
        *out = static_cast<std::uint32_t>(n.Count());
        return 0;
    }
    if (n.spare != 0) {
        *out = n.spare;
        return 0;
    }
    if (depth > kMaxDepth)
        return kFileCorrupt;
    std::uint64_t sum = 0;
    for (int i = 0; i < n.Count(); ++i) {
        std::uint32_t k = 0;
        if (int rc = ChildCount(t, n, i, depth, &k, nullptr); rc != 0)
            return rc;
        sum += k;
    }
    n.spare = static_cast<std::uint32_t>(sum);
    *out = n.spare;
    return 0;
}

// The entries below child i of the inner node n (at `depth`); the child
// itself in *child when asked for.
int ChildCount(const TreeDesc& t, const Node& n, int i, int depth, std::uint32_t* out,
               NodePtr* child) {
    NodePtr c;
    int rc = Load(t, n.ptrs[i], &c);
    if (rc != 0)
        return rc;
    rc = CountBelow(t, *c, depth + 1, out);
    if (rc == 0 && child != nullptr)
        *child = std::move(c);
    return rc;
}

// Sets the count of an inner node from its children, when they know theirs
// (else leaves it unknown).
int Recount(const TreeDesc& t, Node& n) {
    if (n.leaf)
        return 0;
    std::uint64_t sum = 0;
    for (int i = 0; i < n.Count(); ++i) {
        NodePtr c;
        int rc = Load(t, n.ptrs[i], &c);
        if (rc != 0)
            return rc;
        if (!c->leaf && c->spare == 0) {
            n.spare = 0;
            return 0;
        }
        sum += c->leaf ? static_cast<std::uint64_t>(c->Count()) : c->spare;
    }
    n.spare = static_cast<std::uint32_t>(sum);
    return 0;
}

// Gives a node back: out of its level's chain and the cache, its space to
// the free list (later, for the free-space index's own nodes).
int FreeNode(const TreeDesc& t, const NodePtr& n) {
    if (n->prev != 0) {
        NodePtr p;
        int rc = Load(t, n->prev, &p);
        if (rc != 0)
            return rc;
        p->next = n->next;
        Touch(t, p);
    }
    if (n->next != 0) {
        NodePtr q;
        int rc = Load(t, n->next, &q);
        if (rc != 0)
            return rc;
        q->prev = n->prev;
        Touch(t, q);
    }
    n->freed = true;
    n->dirty = false;
    t.host->cache().Erase(n->pos);
    ++t.owner->version;
    if (Host::IsProvisional(n->pos))
        return 0;  // never placed, so it takes no space
    const std::uint32_t rec = n->pos - format::kRecordHeaderSize;
    const std::uint32_t total = format::kRecordHeaderSize + t.nodeSize;
    if (t.freeSpaceTree) {
        // Entered into the free-space index once the current change is done.
        t.host->QueueFreeNode(rec);
        return 0;
    }
    return t.host->FreeSpace(rec, total, t.memberId, format::kMarkMemberFree, 0);
}

int AllocNode(const TreeDesc& t, bool leaf, NodePtr* out) {
    std::uint32_t rec = 0;
    int rc = t.host->AllocNodeSpace(format::kRecordHeaderSize + t.nodeSize, t.aligned, &rec);
    if (rc != 0)
        return rc;
    *out = t.host->NewNode(t, rec + format::kRecordHeaderSize, leaf);
    return 0;
}

// Where to cut an overfull node: the start index of every part after the
// first.
std::vector<int> SplitPoints(const TreeDesc& t, const Node& n, bool append) {
    const int count = n.Count();
    const int limit = Limit(t, n);
    std::vector<int> alone(count), chained(count);  // packed size as first / after previous
    for (int i = 0; i < count; ++i) {
        alone[i] = EntryBytes(t.fmt, n.leaf, nullptr, n.Key(i));
        chained[i] = i > 0 ? EntryBytes(t.fmt, n.leaf, n.Key(i - 1), n.Key(i)) : alone[i];
    }
    std::vector<int> prefix(count + 1, 0);  // prefix[i] = bytes of entries [0, i) as one node
    for (int i = 0; i < count; ++i) prefix[i + 1] = prefix[i] + chained[i];
    auto range = [&](int a, int b) { return alone[a] + (prefix[b] - prefix[a + 1]); };
    if (append && count >= 2 && range(0, count - 1) <= limit && alone[count - 1] <= limit)
        return {count - 1};
    int best = -1, bestSize = 0;
    // At the right end of a level (entries arriving in key order) every
    // part but the last is packed full: nothing will come between them.
    for (int s = 1; s < count && !append; ++s) {
        const int l = range(0, s), r = range(s, count);
        if (l > limit || r > limit)
            continue;
        const int worst = l > r ? l : r;
        if (best < 0 || worst < bestSize) {
            best = s;
            bestSize = worst;
        }
    }
    if (best > 0)
        return {best};
    std::vector<int> cuts;  // more than two parts, or an append: pack greedily
    int start = 0;
    for (int i = 1; i < count; ++i) {
        if (range(start, i + 1) > limit) {
            cuts.push_back(i);
            start = i;
        }
    }
    return cuts;
}

// The entry that stands for the last part of a node in its parent: the
// bound it had (`bound`, null at the root), raised to the greatest key when
// that grew beyond it.
Sep LastSep(const TreeDesc& t, const Node& n, const std::uint8_t* bound) {
    const std::uint8_t* k =
        bound != nullptr && Compare(t, bound, n.LastKey()) >= 0 ? bound : n.LastKey();
    return Sep{std::vector<std::uint8_t>(k, k + t.fmt.keyLength), n.pos};
}

// After `n` was changed: empty nodes go, overfull nodes split. *out gets the
// entries that stand for `n` in its parent (none, one, or several); `bound`
// is the key of the entry that stands for it now (null at the root).
int Settle(const TreeDesc& t, const NodePtr& n, bool append, const std::uint8_t* bound,
           std::vector<Sep>* out) {
    out->clear();
    if (n->Count() == 0)
        return FreeNode(t, n);
    if (NodeBytes(t.fmt, *n) > Limit(t, *n)) {
        std::vector<int> cuts = SplitPoints(t, *n, append);
        cuts.push_back(n->Count());
        std::vector<NodePtr> parts{n};
        for (std::size_t g = 0; g + 1 < cuts.size(); ++g) {
            NodePtr p;
            int rc = AllocNode(t, n->leaf, &p);
            if (rc != 0)
                return rc;
            const int a = cuts[g], b = cuts[g + 1];
            ReserveRounded(p->keys, static_cast<std::size_t>(b - a) * t.fmt.keyLength);
            ReserveRounded(p->ptrs, static_cast<std::size_t>(b - a));
            p->keys.assign(n->Key(a),
                           n->Key(a) + static_cast<std::size_t>(b - a) * t.fmt.keyLength);
            p->ptrs.assign(n->ptrs.begin() + a, n->ptrs.begin() + b);
            p->packedBytes = -1;
            parts.push_back(p);
        }
        const std::uint32_t oldNext = n->next;
        // The bound of the last part is kept before n loses its keys.
        Sep last = LastSep(t, *n, bound);
        last.pos = parts.back()->pos;
        n->keys.resize(static_cast<std::size_t>(cuts[0]) * t.fmt.keyLength);
        n->ptrs.resize(cuts[0]);
        n->packedBytes = -1;
        for (std::size_t i = 1; i < parts.size(); ++i) {
            parts[i - 1]->next = parts[i]->pos;
            parts[i]->prev = parts[i - 1]->pos;
        }
        parts.back()->next = oldNext;
        if (oldNext != 0) {
            NodePtr q;
            int rc = Load(t, oldNext, &q);
            if (rc != 0)
                return rc;
            q->prev = parts.back()->pos;
            Touch(t, q);
        }
        if (!n->leaf) {
            const bool known = n->spare != 0;
            for (auto& p : parts) {
                if (!known) {
                    p->spare = 0;
                } else if (int rc = Recount(t, *p); rc != 0) {
                    return rc;
                }
            }
        }
        for (std::size_t i = 0; i < parts.size(); ++i) {
            Touch(t, parts[i]);
            if (i + 1 == parts.size()) {
                out->push_back(std::move(last));
            } else {
                // Between leaves a new bound can be made; between inner
                // nodes the bound of the left part's last child stays (keys
                // under the right part's first child may lie below its own
                // first entry).
                Sep s{{}, parts[i]->pos};
                if (n->leaf)
                    Separator(t, parts[i]->LastKey(), parts[i + 1]->Key(0), &s.key);
                else
                    s.key.assign(parts[i]->LastKey(), parts[i]->LastKey() + t.fmt.keyLength);
                out->push_back(std::move(s));
            }
        }
        return 0;
    }
    out->push_back(LastSep(t, *n, bound));
    return 0;
}

// Puts `seps` in place of entry i of inner node n. Returns whether n changed.
bool Replace(const TreeDesc& t, Node& n, int i, const std::vector<Sep>& seps) {
    if (seps.size() == 1 && seps[0].pos == n.ptrs[i] &&
        Compare(t, seps[0].key.data(), n.Key(i)) == 0)
        return false;
    EraseEntry(t.fmt, n, i);
    for (std::size_t k = 0; k < seps.size(); ++k)
        InsertEntry(t.fmt, n, i + static_cast<int>(k), seps[k].key.data(), seps[k].pos);
    return true;
}

// An overfull leaf `child` (entry i of n, within its bound) passes entries
// to the neighbour under n that can take them: its first entries to the
// left neighbour's end, or its last ones to the right neighbour's start,
// as few as make it fit. The bound between the two is made again. *moved
// says whether it happened; then n's entries changed.
int Redistribute(const TreeDesc& t, const NodePtr& n, int i, const NodePtr& child, bool* moved) {
    *moved = false;
    const int limit = Limit(t, *child);
    for (int j : {i - 1, i + 1}) {
        if (j < 0 || j >= n->Count())
            continue;
        NodePtr sib;
        int rc = Load(t, n->ptrs[j], &sib);
        if (rc != 0)
            return rc;
        if (!sib->leaf)
            return kFileCorrupt;
        if (NodeBytes(t.fmt, *sib) + t.fmt.MaxEntryBytes() / 2 > limit)
            continue;  // hardly room for one entry
        Node c = *child, s = *sib;
        bool ok = true;
        while (NodeBytes(t.fmt, c) > limit) {
            if (c.Count() <= 1) {
                ok = false;
                break;
            }
            if (j < i) {
                InsertEntry(t.fmt, s, s.Count(), c.Key(0), c.ptrs[0]);
                EraseEntry(t.fmt, c, 0);
            } else {
                InsertEntry(t.fmt, s, 0, c.LastKey(), c.ptrs[c.Count() - 1]);
                EraseEntry(t.fmt, c, c.Count() - 1);
            }
            if (NodeBytes(t.fmt, s) > limit) {
                ok = false;
                break;
            }
        }
        if (!ok)
            continue;
        child->keys = std::move(c.keys);
        child->ptrs = std::move(c.ptrs);
        child->packedBytes = c.packedBytes;
        sib->keys = std::move(s.keys);
        sib->ptrs = std::move(s.ptrs);
        sib->packedBytes = s.packedBytes;
        Touch(t, child);
        Touch(t, sib);
        const Node& left = j < i ? *sib : *child;
        const Node& right = j < i ? *child : *sib;
        std::vector<std::uint8_t> sep;
        Separator(t, left.LastKey(), right.Key(0), &sep);
        const int at = j < i ? j : i;
        const std::uint32_t ptr = n->ptrs[at];
        EraseEntry(t.fmt, *n, at);
        InsertEntry(t.fmt, *n, at, sep.data(), ptr);
        *moved = true;
        return 0;
    }
    return 0;
}

// A run of new entries, in ascending key order: keys[i] is the i-th key
// (keyLength bytes each), ptrs[i] its pointer.
struct Run {
    const std::uint8_t* keys = nullptr;
    const std::uint32_t* ptrs = nullptr;
    int count = 0;
    int keyLength = 0;
    const std::uint8_t* Key(int i) const { return keys + static_cast<std::size_t>(i) * keyLength; }
    Run Slice(int begin, int end) const {
        return Run{Key(begin), ptrs + begin, end - begin, keyLength};
    }
};

// Puts the entries of `run` into leaf n in key order. kKeyExists, and n
// unchanged, when one of them is there already.
int MergeIntoLeaf(const TreeDesc& t, Node& n, const Run& run) {
    if (run.count == 1) {
        const int i = Bound(t, n, run.Key(0), false);
        if (i < n.Count() && Compare(t, n.Key(i), run.Key(0)) == 0)
            return kKeyExists;
        InsertEntry(t.fmt, n, i, run.Key(0), run.ptrs[0]);
        return 0;
    }
    const std::size_t len = static_cast<std::size_t>(t.fmt.keyLength);
    KeyBytes keys;
    Pointers ptrs;
    ReserveRounded(keys, (static_cast<std::size_t>(n.Count()) + run.count) * len);
    ReserveRounded(ptrs, static_cast<std::size_t>(n.Count()) + run.count);
    int a = 0, b = 0;
    while (a < n.Count() || b < run.count) {
        int c = 0;
        if (a == n.Count())
            c = 1;
        else if (b == run.count)
            c = -1;
        else
            c = Compare(t, n.Key(a), run.Key(b));
        if (c == 0)
            return kKeyExists;
        const std::uint8_t* k = c < 0 ? n.Key(a) : run.Key(b);
        keys.insert(keys.end(), k, k + len);
        ptrs.push_back(c < 0 ? n.ptrs[a++] : run.ptrs[b++]);
    }
    n.keys = std::move(keys);
    n.ptrs = std::move(ptrs);
    n.packedBytes = -1;
    return 0;
}

// Inserts the entries of `run` (ascending, all belonging below n) below n,
// whose entry in its parent has the key `bound` (null at the root).
// *changed says whether the entries that stand for n in its parent changed
// (its bound, or a split); only then is *out set. An overfull leaf that
// stays within its bound is left to its parent (*changed with *out empty),
// which may pass entries to a neighbour.
int InsertRange(const TreeDesc& t, const NodePtr& n, const Run& run, const std::uint8_t* bound,
                int depth, std::vector<Sep>* out, bool* changed) {
    *changed = false;
    if (depth > kMaxDepth)
        return kFileCorrupt;
    if (n->leaf) {
        if (int rc = MergeIntoLeaf(t, *n, run); rc != 0)
            return rc;
        Touch(t, n);
        const std::uint8_t* greatest = run.Key(run.count - 1);
        const bool last = Compare(t, n->LastKey(), greatest) == 0;
        const bool within = !last || (bound != nullptr && Compare(t, greatest, bound) <= 0);
        const bool fits = NodeBytes(t.fmt, *n) <= Limit(t, *n);
        if (within && fits)
            return 0;
        *changed = true;
        const bool append = last && n->next == 0;
        if (!fits && within && !append && bound != nullptr) {
            out->clear();  // overfull: the parent may pass entries to a neighbour
            return 0;
        }
        return Settle(t, n, append, bound, out);
    }
    // The entries each child takes: child i those up to its key, the last
    // child the rest. Worked from the right, so that the entries that
    // replace a child's do not move the children still to come.
    struct Part {
        int child, begin, end;
    };
    std::vector<Part> parts;
    for (int b = 0; b < run.count;) {
        int i = Bound(t, *n, run.Key(b), false);
        if (i == n->Count())
            i = n->Count() - 1;
        int e = b + 1;
        if (i == n->Count() - 1)
            e = run.count;
        else
            while (e < run.count && Compare(t, run.Key(e), n->Key(i)) <= 0) ++e;
        parts.push_back({i, b, e});
        b = e;
    }
    const int lastChild = n->Count() - 1;
    bool mine = false;
    bool appendAtLast = false;
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        const int i = part->child;
        NodePtr child;
        int rc = Load(t, n->ptrs[i], &child);
        if (rc != 0)
            return rc;
        std::vector<Sep> sub;
        bool childChanged = false;
        // Copied: the entry may move while the child's subtree changes.
        std::uint8_t childBound[kMaxKeyBytes];
        std::memcpy(childBound, n->Key(i), t.fmt.keyLength);
        rc = InsertRange(t, child, run.Slice(part->begin, part->end), childBound, depth + 1, &sub,
                         &childChanged);
        if (rc != 0)
            return rc;
        if (!childChanged)
            continue;
        if (sub.empty()) {
            // An overfull leaf: entries go to a neighbour that has room, else
            // it splits.
            bool moved = false;
            rc = Redistribute(t, n, i, child, &moved);
            if (rc != 0)
                return rc;
            if (moved) {
                mine = true;
                continue;
            }
            rc = Settle(t, child, false, childBound, &sub);
            if (rc != 0)
                return rc;
        }
        if (Replace(t, *n, i, sub)) {
            mine = true;
            appendAtLast = appendAtLast || (i == lastChild && sub.size() > 1);
        }
    }
    if (n->spare != 0) {
        n->spare += static_cast<std::uint32_t>(run.count);
        Touch(t, n);
    }
    if (!mine)
        return 0;
    Touch(t, n);
    *changed = true;
    return Settle(t, n, appendAtLast && n->next == 0, bound, out);
}

// Merges a small child of `n` at index i into a neighbour under n; *merged
// says whether it did (and so changed n).
int MaybeMerge(const TreeDesc& t, const NodePtr& n, int i, bool* merged) {
    *merged = false;
    NodePtr child;
    int rc = Load(t, n->ptrs[i], &child);
    if (rc != 0)
        return rc;
    const int limit = Limit(t, *child);
    if (NodeBytes(t.fmt, *child) >= limit / 4)
        return 0;
    for (int j : {i + 1, i - 1}) {
        if (j < 0 || j >= n->Count())
            continue;
        NodePtr sib;
        rc = Load(t, n->ptrs[j], &sib);
        if (rc != 0)
            return rc;
        if (sib->leaf != child->leaf)
            return kFileCorrupt;
        NodePtr left = j < i ? sib : child, right = j < i ? child : sib;
        Node joined;
        joined.leaf = left->leaf;
        joined.keyLength = t.fmt.keyLength;
        joined.keys = left->keys;
        joined.keys.insert(joined.keys.end(), right->keys.begin(), right->keys.end());
        joined.ptrs = left->ptrs;
        joined.ptrs.insert(joined.ptrs.end(), right->ptrs.begin(), right->ptrs.end());
        if (NodeBytes(t.fmt, joined) > limit * 3 / 4)
            continue;
        left->keys = std::move(joined.keys);
        left->ptrs = std::move(joined.ptrs);
        left->packedBytes = joined.packedBytes;
        if (!left->leaf)
            left->spare = left->spare != 0 && right->spare != 0 ? left->spare + right->spare : 0;
        Touch(t, left);
        right->keys.clear();
        right->ptrs.clear();
        right->packedBytes = -1;
        rc = FreeNode(t, right);  // also links left to right's successor
        if (rc != 0)
            return rc;
        // The merged node keeps the right one's bound.
        const int li = j < i ? j : i;
        n->ptrs[li + 1] = left->pos;
        n->Erase(li);
        Touch(t, n);
        *merged = true;
        return 0;
    }
    return 0;
}

// Removes the entry below n, whose entry in its parent has the key `bound`
// (null at the root). *changed says whether the entries that stand for n in
// its parent changed (n emptied or split, or merged below); only then is
// *out set.
int EraseRec(const TreeDesc& t, const NodePtr& n, const std::uint8_t* key, std::uint32_t ptr,
             bool checkPtr, const std::uint8_t* bound, int depth, std::vector<Sep>* out,
             bool* changed) {
    *changed = false;
    if (depth > kMaxDepth)
        return kFileCorrupt;
    const int i = Bound(t, *n, key, false);
    if (i == n->Count())
        return kDeleteNotFound;
    if (n->leaf) {
        if (Compare(t, n->Key(i), key) != 0 || (checkPtr && n->ptrs[i] != ptr))
            return kDeleteNotFound;
        EraseEntry(t.fmt, *n, i);
        Touch(t, n);
        // The bound stays valid; only an empty or (after repacking) overfull
        // leaf concerns the parent.
        if (n->Count() > 0 && NodeBytes(t.fmt, *n) <= Limit(t, *n))
            return 0;
        *changed = true;
        return Settle(t, n, false, bound, out);
    }
    NodePtr child;
    int rc = Load(t, n->ptrs[i], &child);
    if (rc != 0)
        return rc;
    std::vector<Sep> sub;
    std::uint8_t childBound[kMaxKeyBytes];
    std::memcpy(childBound, n->Key(i), t.fmt.keyLength);
    bool childChanged = false;
    rc = EraseRec(t, child, key, ptr, checkPtr, childBound, depth + 1, &sub, &childChanged);
    if (rc != 0)
        return rc;
    if (n->spare != 0) {
        --n->spare;
        Touch(t, n);
    }
    bool mine = false;
    if (childChanged && Replace(t, *n, i, sub)) {
        Touch(t, n);
        mine = true;
    }
    if (!childChanged || sub.size() == 1) {
        bool merged = false;
        rc = MaybeMerge(t, n, i, &merged);
        if (rc != 0)
            return rc;
        mine = mine || merged;
    }
    if (!mine)
        return 0;
    *changed = true;
    return Settle(t, n, false, bound, out);
}

// Makes the entries left at the top the new root.
int SetRoot(const TreeDesc& t, std::vector<Sep> top) {
    format::FileHeader& h = t.owner->hdr;
    while (top.size() > 1) {
        NodePtr root;
        int rc = AllocNode(t, false, &root);
        if (rc != 0)
            return rc;
        for (auto& s : top) root->Insert(root->Count(), s.key.data(), s.pos);
        if (int rc2 = Recount(t, *root); rc2 != 0)
            return rc2;
        std::vector<Sep> up;
        rc = Settle(t, root, false, nullptr, &up);
        if (rc != 0)
            return rc;
        top = std::move(up);
    }
    std::uint32_t root = top.empty() ? 0 : top[0].pos;
    // A root with a single child gives way to it.
    for (int depth = 0; root != 0; ++depth) {
        if (depth > kMaxDepth)
            return kFileCorrupt;
        NodePtr n;
        int rc = Load(t, root, &n);
        if (rc != 0)
            return rc;
        if (n->leaf || n->Count() != 1)
            break;
        const std::uint32_t child = n->ptrs[0];
        rc = FreeNode(t, n);
        if (rc != 0)
            return rc;
        root = child;
    }
    if (h.root != root) {
        h.root = root;
        t.owner->dirty = true;
    }
    return 0;
}

void Fill(const TreeDesc& t, const Node& n, int i, Cursor* c) {
    c->valid = true;
    c->key.assign(n.Key(i), n.Key(i) + t.fmt.keyLength);
    c->ptr = n.ptrs[i];
    c->leaf = n.pos;
    c->index = i;
    c->version = t.owner->version;
}

}  // namespace

int InsertSorted(const TreeDesc& t, const std::uint8_t* keys, const std::uint32_t* ptrs,
                 int count) {
    if (count <= 0)
        return 0;
    for (int i = 1; i < count; ++i) {
        const std::size_t len = static_cast<std::size_t>(t.fmt.keyLength);
        if (Compare(t, keys + (i - 1) * len, keys + i * len) >= 0)
            return kBadParameter;  // not ascending, or a key twice
    }
    const Run run{keys, ptrs, count, t.fmt.keyLength};
    format::FileHeader& h = t.owner->hdr;
    std::vector<Sep> top;
    bool changed = false;
    if (h.root == 0) {
        NodePtr leaf;
        int rc = AllocNode(t, true, &leaf);
        if (rc != 0)
            return rc;
        MergeIntoLeaf(t, *leaf, run);
        h.root = leaf->pos;
        rc = Settle(t, leaf, true, nullptr, &top);
        if (rc != 0)
            return rc;
        changed = top.size() != 1;
    } else {
        NodePtr root;
        int rc = Load(t, h.root, &root);
        if (rc != 0)
            return rc;
        rc = InsertRange(t, root, run, nullptr, 0, &top, &changed);
        if (rc != 0)
            return rc;
    }
    h.numEntries += static_cast<std::uint32_t>(count);
    t.owner->dirty = true;
    ++t.owner->version;
    return changed ? SetRoot(t, std::move(top)) : 0;
}

int Insert(const TreeDesc& t, const std::uint8_t* key, std::uint32_t ptr) {
    return InsertSorted(t, key, &ptr, 1);
}

int Erase(const TreeDesc& t, const std::uint8_t* key, std::uint32_t ptr, bool checkPtr) {
    format::FileHeader& h = t.owner->hdr;
    if (h.root == 0)
        return kDeleteNotFound;
    NodePtr root;
    int rc = Load(t, h.root, &root);
    if (rc != 0)
        return rc;
    std::vector<Sep> top;
    bool changed = false;
    rc = EraseRec(t, root, key, ptr, checkPtr, nullptr, 0, &top, &changed);
    if (rc != 0)
        return rc;
    if (h.numEntries > 0)
        --h.numEntries;
    t.owner->dirty = true;
    return changed ? SetRoot(t, std::move(top)) : 0;
}

int Find(const TreeDesc& t, Seek s, const std::uint8_t* key, Cursor* c, bool* found) {
    *found = false;
    std::uint32_t pos = t.owner->hdr.root;
    if (pos == 0)
        return 0;
    const Node* n = nullptr;
    for (int depth = 0;; ++depth) {
        if (depth > kMaxDepth)
            return kFileCorrupt;
        int rc = Peek(t, pos, &n);
        if (rc != 0)
            return rc;
        if (n->leaf)
            break;
        int i = 0;
        switch (s) {
            case Seek::kFirst:
                i = 0;
                break;
            case Seek::kLast:
                i = n->Count() - 1;
                break;
            case Seek::kGreater:
                i = Bound(t, *n, key, true);
                break;
            case Seek::kLess:
                i = Bound(t, *n, key, false);
                if (i == n->Count())
                    i = n->Count() - 1;
                break;
            default:
                i = Bound(t, *n, key, false);
                break;
        }
        // Past the last entry: every key below n is smaller than the target,
        // and the answer (if any) follows n's last leaf.
        if (i == n->Count())
            i = n->Count() - 1;
        pos = n->ptrs[i];
    }
    int i = 0;
    switch (s) {
        case Seek::kFirst:
            i = 0;
            break;
        case Seek::kLast:
            i = n->Count() - 1;
            break;
        case Seek::kGreater:
            i = Bound(t, *n, key, true);
            break;
        case Seek::kLess:
            i = Bound(t, *n, key, false) - 1;
            if (i < 0) {
                if (n->prev == 0)
                    return 0;
                int rc = Peek(t, n->prev, &n);
                if (rc != 0)
                    return rc;
                if (!n->leaf)
                    return kFileCorrupt;
                i = n->Count() - 1;
            }
            break;
        default:
            i = Bound(t, *n, key, false);
            break;
    }
    if (i >= n->Count()) {
        // The target lies between this leaf's greatest key and its bound:
        // the entry is the next leaf's first.
        if (n->next == 0)
            return 0;
        int rc = Peek(t, n->next, &n);
        if (rc != 0)
            return rc;
        if (!n->leaf)
            return kFileCorrupt;
        i = 0;
    }
    if (s == Seek::kEqual && Compare(t, n->Key(i), key) != 0)
        return 0;
    Fill(t, *n, i, c);
    *found = true;
    return 0;
}

int Step(const TreeDesc& t, bool forward, Cursor* c, bool* found) {
    *found = false;
    if (c->valid && c->version == t.owner->version && c->leaf != 0) {
        const Node* n = nullptr;
        int rc = Peek(t, c->leaf, &n);
        if (rc != 0)
            return rc;
        if (!n->leaf || c->index >= n->Count())
            return kFileCorrupt;
        int i = c->index + (forward ? 1 : -1);
        if (i < 0 || i >= n->Count()) {
            const std::uint32_t link = forward ? n->next : n->prev;
            if (link == 0)
                return 0;
            rc = Peek(t, link, &n);
            if (rc != 0)
                return rc;
            if (!n->leaf)
                return kFileCorrupt;
            i = forward ? 0 : n->Count() - 1;
        }
        Fill(t, *n, i, c);
        *found = true;
        return 0;
    }
    std::vector<std::uint8_t> key = c->key;
    Cursor next;
    int rc = Find(t, forward ? Seek::kGreater : Seek::kLess, key.data(), &next, found);
    if (rc == 0 && *found)
        *c = std::move(next);
    return rc;
}

int Fraction(const TreeDesc& t, int percent, Cursor* c, bool* found) {
    *found = false;
    std::uint32_t pos = t.owner->hdr.root;
    if (pos == 0)
        return 0;
    NodePtr n;
    int rc = Load(t, pos, &n);
    if (rc != 0)
        return rc;
    std::uint32_t total = 0;
    rc = CountBelow(t, *n, 0, &total);
    if (rc != 0)
        return rc;
    std::uint64_t target =
        total > 0 ? (static_cast<std::uint64_t>(total - 1) * percent + 50) / 100 : 0;
    for (int depth = 0;; ++depth) {
        if (depth > kMaxDepth)
            return kFileCorrupt;
        if (n->leaf) {
            int i = static_cast<int>(std::min<std::uint64_t>(target, n->Count() - 1));
            Fill(t, *n, i, c);
            *found = true;
            return 0;
        }
        NodePtr child;
        for (int i = 0; i < n->Count(); ++i) {
            std::uint32_t k = 0;
            if ((rc = ChildCount(t, *n, i, depth, &k, &child)) != 0)
                return rc;
            if (target < k || i == n->Count() - 1)
                break;
            target -= k;
        }
        n = std::move(child);
    }
}

int Ordinal(const TreeDesc& t, const std::uint8_t* key, std::uint32_t* ordinal) {
    *ordinal = 0;
    std::uint32_t pos = t.owner->hdr.root;
    std::uint64_t below = 0;
    for (int depth = 0; pos != 0; ++depth) {
        if (depth > kMaxDepth)
            return kFileCorrupt;
        NodePtr n;
        int rc = Load(t, pos, &n);
        if (rc != 0)
            return rc;
        int i = Bound(t, *n, key, false);
        if (n->leaf) {
            below += static_cast<std::uint64_t>(i);
            break;
        }
        if (i == n->Count())
            i = n->Count() - 1;
        for (int j = 0; j < i; ++j) {
            std::uint32_t k = 0;
            if ((rc = ChildCount(t, *n, j, depth, &k, nullptr)) != 0)
                return rc;
            below += k;
        }
        pos = n->ptrs[i];
    }
    *ordinal = static_cast<std::uint32_t>(below);
    return 0;
}

}  // namespace tabrixdb::btree
