#include "node_cache.h"

namespace tabrixdb {

std::shared_ptr<Node> NodeCache::Find(std::uint32_t pos) {
    auto it = map_.find(pos);
    if (it == map_.end())
        return nullptr;
    lru_.splice(lru_.begin(), lru_, it->second.lru);
    return it->second.node;
}

void NodeCache::Insert(std::shared_ptr<Node> node) {
    const std::uint32_t pos = node->pos;
    Erase(pos);
    lru_.push_front(pos);
    const std::size_t bytes = node->MemoryBytes();
    bytes_ += bytes;
    map_.emplace(pos, Slot{std::move(node), lru_.begin(), bytes});
}

void NodeCache::Erase(std::uint32_t pos) {
    auto it = map_.find(pos);
    if (it == map_.end())
        return;
    bytes_ -= it->second.bytes;
    lru_.erase(it->second.lru);
    map_.erase(it);
}

void NodeCache::Trim() {
    auto it = lru_.end();
    while ((map_.size() > maxNodes_ || bytes_ > maxBytes_) && it != lru_.begin()) {
        --it;
        auto m = map_.find(*it);
        const Node& n = *m->second.node;
        if (n.dirty || m->second.node.use_count() > 1)
            continue;
        bytes_ -= m->second.bytes;
        map_.erase(m);
        it = lru_.erase(it);
    }
}

void NodeCache::Refresh(std::uint32_t pos) {
    auto it = map_.find(pos);
    if (it == map_.end())
        return;
    bytes_ -= it->second.bytes;
    it->second.bytes = it->second.node->MemoryBytes();
    bytes_ += it->second.bytes;
}

void NodeCache::Clear() {
    map_.clear();
    lru_.clear();
    bytes_ = 0;
}

void NodeCache::SetLimits(std::size_t maxNodes, std::size_t maxBytes) {
    maxNodes_ = maxNodes;
    maxBytes_ = maxBytes;
}

}  // namespace tabrixdb
