// The node cache of one host file: decoded nodes by position, least recently
// used first out.
//
// Bounds: at most `maxNodes` nodes and about `maxBytes` bytes of decoded keys
// are kept, except that nodes which are dirty (not yet written) or held by a
// caller (a shared_ptr outside the cache) are never evicted; those are at
// most the nodes touched by one call, a few per tree level. Dirty nodes are
// written and become clean at the end of every call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

#include "node.h"

namespace tabrixdb {

class NodeCache {
  public:
    NodeCache(std::size_t maxNodes, std::size_t maxBytes)
        : maxNodes_(maxNodes), maxBytes_(maxBytes) {}

    // The cached node at `pos`, or null. Makes it the most recently used.
    std::shared_ptr<Node> Find(std::uint32_t pos);
    void Insert(std::shared_ptr<Node> node);
    void Erase(std::uint32_t pos);
    // Re-counts the memory of an edited node.
    void Refresh(std::uint32_t pos);
    // Evicts clean, unheld nodes until the bounds hold (or nothing can go).
    void Trim();
    void Clear();
    void SetLimits(std::size_t maxNodes, std::size_t maxBytes);
    std::size_t Size() const { return map_.size(); }

  private:
    struct Slot {
        std::shared_ptr<Node> node;
        std::list<std::uint32_t>::iterator lru;
        std::size_t bytes;
    };
    std::size_t maxNodes_;
    std::size_t maxBytes_;
    std::size_t bytes_ = 0;
    std::list<std::uint32_t> lru_;  // front = most recently used
    std::unordered_map<std::uint32_t, Slot> map_;
};

}  // namespace tabrixdb
