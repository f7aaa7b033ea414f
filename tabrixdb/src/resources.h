// Resource records: a circular doubly linked chain per file through the
// anchor record named in the file's header (layout in format.h).
#pragma once

#include <cstdint>

#include "host.h"

namespace tabrixdb {

// Writes the anchor of a new file (a 9-byte empty resource linked to itself)
// and records it in the file's header.
int WriteAnchor(Host& host, MemberState& m);

// `res` is type (4), number (4), name, payload; `len` bytes in all.
// Returns 0, kResourceExists (same type and number present) or an error.
int AddResource(Host& host, MemberState& m, const std::uint8_t* res, std::uint32_t len);
// Finds the resource whose type and number equal those at `res`; copies at
// most `bufsiz` bytes of it to `buf`. *pos = 0 when there is none.
int GetResource(Host& host, MemberState& m, const std::uint8_t* res, std::uint8_t* buf,
                std::uint32_t bufsiz, std::uint32_t* pos);
// Rewrites the resource with the type and number at `res`: in place when
// the new length fits its space, else moved. kResourceNotFound when absent.
int UpdateResource(Host& host, MemberState& m, const std::uint8_t* res, std::uint32_t len);

}  // namespace tabrixdb
