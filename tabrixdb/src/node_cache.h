// The node cache of one host file: decoded nodes by position.
//
// Bounds: at most `maxNodes` nodes and about `maxBytes` bytes of decoded
// nodes are kept, except that nodes which are dirty (not yet written) or held
// by a caller (a shared_ptr outside the cache) are never evicted; those are
// at most the nodes touched by the calls since the last write.
//
// Replacement is the clock algorithm: a lookup only sets the slot's
// reference bit; eviction sweeps the slots, clearing set bits and taking the
// first slot whose bit is clear. Positions are found through an open
// addressing table, so that a lookup touches little memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "node.h"

namespace tabrixdb {

class NodeCache {
  public:
    NodeCache(std::size_t maxNodes, std::size_t maxBytes)
        : maxNodes_(maxNodes), maxBytes_(maxBytes) {}

    // The cached node at `pos`, or null.
    std::shared_ptr<Node> Find(std::uint32_t pos);
    // The same without taking a share of it: valid until the node leaves the
    // cache (Erase, Trim, Clear).
    Node* Peek(std::uint32_t pos);
    void Insert(std::shared_ptr<Node> node);
    void Erase(std::uint32_t pos);
    // Re-counts the memory of an edited node.
    void Refresh(std::uint32_t pos);
    // Evicts clean, unheld nodes until the bounds hold (or nothing can go);
    // with `fill` below 1, until that part of them holds.
    void Trim(double fill = 1.0);
    // Whether the nodes kept are more than `fill` times the bounds.
    bool Over(double fill = 1.0) const {
        return static_cast<double>(count_) > static_cast<double>(maxNodes_) * fill ||
               static_cast<double>(bytes_) > static_cast<double>(maxBytes_) * fill;
    }
    void Clear();
    void SetLimits(std::size_t maxNodes, std::size_t maxBytes);
    std::size_t Size() const { return count_; }
    std::size_t Bytes() const { return bytes_; }

  private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    // A slot: its position lives apart in positions_, so that a probe reads
    // four bytes a slot and the table's probing part stays in the CPU cache.
    struct Entry {
        bool referenced = false;
        std::size_t bytes = 0;
        std::shared_ptr<Node> node;
    };

    std::size_t Locate(std::uint32_t pos) const;  // table index holding pos, or npos
    void Place(std::uint32_t pos, Entry e);
    void EraseAt(std::size_t at);
    void Grow();

    std::size_t maxNodes_;
    std::size_t maxBytes_;
    std::size_t bytes_ = 0;
    std::size_t count_ = 0;
    // Open addressing with linear probing; at most half full.
    std::vector<std::uint32_t> positions_;
    std::vector<Entry> table_;
    std::size_t hand_ = 0;
};

}  // namespace tabrixdb
