#include "node_cache.h"

namespace tabrixdb {
namespace {

constexpr std::size_t kNpos = static_cast<std::size_t>(-1);

std::size_t Hash(std::uint32_t pos, std::size_t mask) {
    // Node positions are multiples of 1024 plus 18 (or spaced by 2066):
    // mix the bits before masking.
    std::uint64_t h = pos * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h >> 32) & mask;
}

}  // namespace

std::size_t NodeCache::Locate(std::uint32_t pos) const {
    if (keys_.empty())
        return kNpos;
    const std::size_t mask = keys_.size() - 1;
    for (std::size_t i = Hash(pos, mask);; i = (i + 1) & mask) {
        if (keys_[i] == pos)
            return i;
        if (keys_[i] == kEmpty)
            return kNpos;
    }
}

void NodeCache::Grow() {
    std::vector<std::uint32_t> oldKeys = std::move(keys_), oldValues = std::move(values_);
    const std::size_t size = oldKeys.empty() ? 64 : oldKeys.size() * 2;
    keys_.assign(size, kEmpty);
    values_.assign(size, 0);
    for (std::size_t i = 0; i < oldKeys.size(); ++i)
        if (oldKeys[i] != kEmpty)
            TableInsert(oldKeys[i], oldValues[i]);
}

void NodeCache::TableInsert(std::uint32_t pos, std::uint32_t slot) {
    const std::size_t mask = keys_.size() - 1;
    std::size_t i = Hash(pos, mask);
    while (keys_[i] != kEmpty) i = (i + 1) & mask;
    keys_[i] = pos;
    values_[i] = slot;
}

// Backward-shift deletion keeps every probe sequence unbroken.
void NodeCache::TableErase(std::size_t at) {
    const std::size_t mask = keys_.size() - 1;
    std::size_t hole = at;
    for (std::size_t i = (at + 1) & mask; keys_[i] != kEmpty; i = (i + 1) & mask) {
        const std::size_t home = Hash(keys_[i], mask);
        // Move the entry into the hole if its home is not between hole and i.
        const bool between = hole <= i ? (home > hole && home <= i) : (home > hole || home <= i);
        if (!between) {
            keys_[hole] = keys_[i];
            values_[hole] = values_[i];
            hole = i;
        }
    }
    keys_[hole] = kEmpty;
}

std::shared_ptr<Node> NodeCache::Find(std::uint32_t pos) {
    const std::size_t at = Locate(pos);
    if (at == kNpos)
        return nullptr;
    Slot& s = slots_[values_[at]];
    s.referenced = true;
    return s.node;
}

void NodeCache::Insert(std::shared_ptr<Node> node) {
    Erase(node->pos);
    if ((count_ + 1) * 2 > keys_.size())
        Grow();
    std::uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[slot];
    s.bytes = node->MemoryBytes();
    s.referenced = true;
    TableInsert(node->pos, slot);
    s.node = std::move(node);
    bytes_ += s.bytes;
    ++count_;
}

void NodeCache::RemoveSlot(std::uint32_t slot) {
    Slot& s = slots_[slot];
    bytes_ -= s.bytes;
    s.node.reset();
    s.bytes = 0;
    freeSlots_.push_back(slot);
    --count_;
}

void NodeCache::Erase(std::uint32_t pos) {
    const std::size_t at = Locate(pos);
    if (at == kNpos)
        return;
    const std::uint32_t slot = values_[at];
    TableErase(at);
    RemoveSlot(slot);
}

void NodeCache::Refresh(std::uint32_t pos) {
    const std::size_t at = Locate(pos);
    if (at == kNpos)
        return;
    Slot& s = slots_[values_[at]];
    bytes_ -= s.bytes;
    s.bytes = s.node->MemoryBytes();
    bytes_ += s.bytes;
}

void NodeCache::Trim() {
    // Two full sweeps at most: the first may only clear reference bits.
    std::size_t budget = slots_.size() * 2;
    while ((count_ > maxNodes_ || bytes_ > maxBytes_) && budget-- > 0 && !slots_.empty()) {
        hand_ = (hand_ + 1) % slots_.size();
        Slot& s = slots_[hand_];
        if (!s.node)
            continue;
        if (s.referenced) {
            s.referenced = false;
            continue;
        }
        if (s.node->dirty || s.node.use_count() > 1)
            continue;
        const std::size_t at = Locate(s.node->pos);
        if (at != kNpos)
            TableErase(at);
        RemoveSlot(static_cast<std::uint32_t>(hand_));
    }
}

void NodeCache::Clear() {
    slots_.clear();
    freeSlots_.clear();
    keys_.clear();
    values_.clear();
    bytes_ = 0;
    count_ = 0;
    hand_ = 0;
}

void NodeCache::SetLimits(std::size_t maxNodes, std::size_t maxBytes) {
    maxNodes_ = maxNodes;
    maxBytes_ = maxBytes;
}

}  // namespace tabrixdb
