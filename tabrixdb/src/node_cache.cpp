#include "node_cache.h"

namespace tabrixdb {
namespace {

constexpr std::size_t kNpos = static_cast<std::size_t>(-1);

std::size_t Hash(std::uint32_t pos, std::size_t mask) {
    // Node positions are sector multiples plus 18 (or spaced by 2066): mix
    // the bits before masking.
    const std::uint64_t h = pos * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h >> 32) & mask;
}

}  // namespace

std::size_t NodeCache::Locate(std::uint32_t pos) const {
    if (table_.empty())
        return kNpos;
    const std::size_t mask = table_.size() - 1;
    for (std::size_t i = Hash(pos, mask);; i = (i + 1) & mask) {
        if (table_[i].pos == pos)
            return i;
        if (table_[i].pos == kEmpty)
            return kNpos;
    }
}

void NodeCache::Place(Entry e) {
    const std::size_t mask = table_.size() - 1;
    std::size_t i = Hash(e.pos, mask);
    while (table_[i].pos != kEmpty) i = (i + 1) & mask;
    table_[i] = std::move(e);
}

void NodeCache::Grow() {
    std::vector<Entry> old = std::move(table_);
    table_.clear();
    table_.resize(old.empty() ? 64 : old.size() * 2);
    for (Entry& e : old)
        if (e.pos != kEmpty)
            Place(std::move(e));
    hand_ = 0;
}

// Backward-shift deletion keeps every probe sequence unbroken.
void NodeCache::EraseAt(std::size_t at) {
    bytes_ -= table_[at].bytes;
    --count_;
    const std::size_t mask = table_.size() - 1;
    std::size_t hole = at;
    for (std::size_t i = (at + 1) & mask; table_[i].pos != kEmpty; i = (i + 1) & mask) {
        const std::size_t home = Hash(table_[i].pos, mask);
        // The entry may fill the hole unless its home lies in (hole, i].
        const bool stays = hole <= i ? (home > hole && home <= i) : (home > hole || home <= i);
        if (!stays) {
            table_[hole] = std::move(table_[i]);
            hole = i;
        }
    }
    table_[hole] = Entry{};
}

std::shared_ptr<Node> NodeCache::Find(std::uint32_t pos) {
    const std::size_t at = Locate(pos);
    if (at == kNpos)
        return nullptr;
    table_[at].referenced = true;
    return table_[at].node;
}

void NodeCache::Insert(std::shared_ptr<Node> node) {
    Erase(node->pos);
    if ((count_ + 1) * 2 > table_.size())
        Grow();
    Entry e;
    e.pos = node->pos;
    e.referenced = true;
    e.bytes = node->MemoryBytes();
    e.node = std::move(node);
    bytes_ += e.bytes;
    ++count_;
    Place(std::move(e));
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
    e.bytes = e.node->MemoryBytes();
    bytes_ += e.bytes;
}

void NodeCache::Trim() {
    // Two full sweeps at most: the first may only clear reference bits.
    std::size_t budget = table_.size() * 2;
    while ((count_ > maxNodes_ || bytes_ > maxBytes_) && budget-- > 0 && !table_.empty()) {
        hand_ = (hand_ + 1) & (table_.size() - 1);
        Entry& e = table_[hand_];
        if (e.pos == kEmpty)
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

void NodeCache::Clear() {
    table_.clear();
    bytes_ = 0;
    count_ = 0;
    hand_ = 0;
}

void NodeCache::SetLimits(std::size_t maxNodes, std::size_t maxBytes) {
    maxNodes_ = maxNodes;
    maxBytes_ = maxBytes;
}

}  // namespace tabrixdb
