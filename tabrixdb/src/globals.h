// The instance-global block: everything the handler calls act on.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "host.h"

namespace tabrixdb {

struct FileSlot {
    std::shared_ptr<Host> host;     // null when the number is free
    MemberState* member = nullptr;  // &host->self() for the host itself
};

struct CtreeGlobals {
    bool initialised = false;
    int buffers = 0;
    int sectors = 8;
    int lastError = 0;
    int bulk = 0;  // BeginBulkWrites depth: write at most once a second
    std::vector<FileSlot> slots;
    // Node cache bounds for each host opened through this block: at least
    // the INTREE buffer count, by default 262144 nodes and 16 MiB of decoded
    // nodes per host (SetNodeCacheSize).
    std::size_t cacheNodes = 1u << 18;
    std::size_t cacheBytes = kDefaultNodeCacheBytes;
    // What a bulk transaction's pages may take before they go to the file.
    std::size_t spillBytes = 16u << 20;
    // The changed pages a large transaction keeps in memory (pager.h, P13).
    std::size_t transactionPages = Pager::kDefaultMemoryPages;
};

// For tests: bounds the node cache of the current block's hosts, including
// those already open (a few nodes make eviction happen on every call).
void SetNodeCacheLimits(std::size_t maxNodes, std::size_t maxBytes);
// For tests: what a bulk transaction's pages may take before they are
// written into the file, for the hosts opened from now on (a few pages make
// them go to the file all the time).
void SetBulkSpillBytes(std::size_t bytes);
// For tests: the changed pages a transaction of the current block's hosts
// keeps in memory, including those already open (a few make the pages go to
// the scratch file all the time).
void SetTransactionPageLimit(std::size_t pages);

}  // namespace tabrixdb
