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
    void Insert(std::shared_ptr<Node> node);
    void Erase(std::uint32_t pos);
    // Re-counts the memory of an edited node.
    void Refresh(std::uint32_t pos);
    // Evicts clean, unheld nodes until the bounds hold (or nothing can go).
    void Trim();
    void Clear();
    void SetLimits(std::size_t maxNodes, std::size_t maxBytes);
    std::size_t Size() const { return count_; }
    std::size_t Bytes() const { return bytes_; }

  private:
    struct Slot {
        std::shared_ptr<Node> node;  // null: free slot
        std::size_t bytes = 0;
        bool referenced = false;
    };
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

    std::size_t Locate(std::uint32_t pos) const;  // table index holding pos, or npos
    void TableInsert(std::uint32_t pos, std::uint32_t slot);
    void TableErase(std::size_t at);
    void Grow();
    void RemoveSlot(std::uint32_t slot);

    std::size_t maxNodes_;
    std::size_t maxBytes_;
    std::size_t bytes_ = 0;
    std::size_t count_ = 0;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    // Open addressing, linear probing: (position, slot) pairs; kEmpty = free.
    std::vector<std::uint32_t> keys_;
    std::vector<std::uint32_t> values_;
    std::size_t hand_ = 0;
};

}  // namespace tabrixdb
