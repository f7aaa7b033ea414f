#include "node_cache.h"

namespace tabrixdb {
namespace {

constexpr std::size_t kNpos = static_cast<std::size_t>(-1);

// What an entry costs besides the node's own bytes: its two slots of the
// table (kept at most half full), the shared pointer's control block and the
// heap's headers of the node's three blocks.
constexpr std::size_t kEntryOverhead = 2 * (sizeof(std::uint32_t) + 32) + 16 + 3 * 16;

std::size_t Cost(const Node& n) {
    return n.MemoryBytes() + kEntryOverhead;
}

std::size_t Hash(std::uint32_t pos, std::size_t mask) {
    // Node positions are sector multiples plus 18 (or spaced by 2066): mix
    // the bits before masking.
    const std::uint64_t h = pos * 0x9E3779B97F4A7C15ull;
    // The low bits of a product depend only on the low bits of pos, which many positions share;
    // the upper half depends on more of them.
    return static_cast<std::size_t>(h >> 32) & mask;
}

}  // namespace

std::size_t NodeCache::Locate(std::uint32_t pos) const {
    if (positions_.empty())
        return kNpos;
    // Works as a mask because the size is a power of two: 64, then doubled.
    const std::size_t mask = positions_.size() - 1;
    const std::uint32_t* p = positions_.data();
    // The search ends because a table at most half full has an empty slot.
    for (std::size_t i = Hash(pos, mask);; i = (i + 1) & mask) {
        if (p[i] == pos)
            return i;
        if (p[i] == kEmpty)
            return kNpos;
    }
}

// Expects that pos is absent and a slot is free; the caller keeps count_ and bytes_.
void NodeCache::Place(std::uint32_t pos, Entry e) {
    const std::size_t mask = positions_.size() - 1;
    std::size_t i = Hash(pos, mask);
    while (positions_[i] != kEmpty) i = (i + 1) & mask;
    positions_[i] = pos;
    table_[i] = std::move(e);
}

void NodeCache::Grow() {
    std::vector<std::uint32_t> oldPositions = std::move(positions_);
    std::vector<Entry> old = std::move(table_);
    const std::size_t size = old.empty() ? 64 : old.size() * 2;
    positions_.assign(size, kEmpty);
    table_.clear();
    table_.resize(size);
    for (std::size_t i = 0; i < old.size(); ++i)
        if (oldPositions[i] != kEmpty)
            Place(oldPositions[i], std::move(old[i]));
    hand_ = 0;
}

// Backward-shift deletion keeps every probe sequence unbroken.
void NodeCache::EraseAt(std::size_t at) {
    bytes_ -= table_[at].bytes;
    --count_;
    const std::size_t mask = positions_.size() - 1;
    std::size_t hole = at;
    for (std::size_t i = (at + 1) & mask; positions_[i] != kEmpty; i = (i + 1) & mask) {
        // With hole 62 and i 1 in 64 slots, home 63 stays, while home 60 moves, as its search
        // would stop at the hole.
        const std::size_t home = Hash(positions_[i], mask);
        // The entry may fill the hole unless its home lies in (hole, i].
        const bool stays = hole <= i ? (home > hole && home <= i) : (home > hole || home <= i);
        if (!stays) {
            positions_[hole] = positions_[i];
            table_[hole] = std::move(table_[i]);
            hole = i;
        }
    }
    positions_[hole] = kEmpty;
    table_[hole] = Entry{};
}

std::shared_ptr<Node> NodeCache::Find(std::uint32_t pos) {
    const std::size_t at = Locate(pos);
    if (at == kNpos)
        return nullptr;
    table_[at].referenced = true;
    return table_[at].node;
}

Node* NodeCache::Peek(std::uint32_t pos) {
    const std::size_t at = Locate(pos);
    if (at == kNpos)
        return nullptr;
    table_[at].referenced = true;
    return table_[at].node.get();
}

void NodeCache::Insert(std::shared_ptr<Node> node) {
    Erase(node->pos);
    if ((count_ + 1) * 2 > table_.size())
        Grow();
    const std::uint32_t pos = node->pos;
    Entry e;
    e.referenced = true;
    e.bytes = Cost(*node);
    e.node = std::move(node);
    bytes_ += e.bytes;
    ++count_;
    Place(pos, std::move(e));
}

void NodeCache::Erase(std::uint32_t pos) {
    const std::size_t at = Locate(pos);
    if (at != kNpos)
        EraseAt(at);
}

void NodeCache::Refresh(std::uint32_t pos) {
    const std::size_t at = Locate(pos);
    if (at == kNpos)
        return;
    Entry& e = table_[at];
    bytes_ -= e.bytes;
    e.bytes = Cost(*e.node);
    bytes_ += e.bytes;
}

void NodeCache::Trim(double fill) {
    // Two full sweeps at most: the first may only clear reference bits.
    std::size_t budget = table_.size() * 2;
    while (Over(fill) && budget-- > 0 && !table_.empty()) {
        hand_ = (hand_ + 1) & (table_.size() - 1);
        Entry& e = table_[hand_];
        if (positions_[hand_] == kEmpty)
            continue;
        if (e.referenced) {
            e.referenced = false;
            continue;
        }
        if (e.node->dirty || e.node.use_count() > 1)
            continue;
        EraseAt(hand_);
    }
}

// Drops dirty nodes too, without writing them.
void NodeCache::Clear() {
    positions_.clear();
    table_.clear();
    bytes_ = 0;
    count_ = 0;
    hand_ = 0;
}

// Takes effect at the next Trim.
void NodeCache::SetLimits(std::size_t maxNodes, std::size_t maxBytes) {
    maxNodes_ = maxNodes;
    maxBytes_ = maxBytes;
}

}  // namespace tabrixdb
