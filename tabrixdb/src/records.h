// Variable-length data records of a data member.
//
// A new record has data length 0 until it is first written. Each record's
// header names the record the member allocated before it, and the member
// header the newest one. Freed records keep their link, and a reused space
// takes a new one, so after reuse the chain can come back on itself; it is
// a history of allocations, not a list of the records in use.
#pragma once

#include <cstdint>

#include "host.h"

namespace tabrixdb {

// Allocates a record with room for `len` data bytes (nothing in use yet);
// it joins the member's allocation chain.
int NewRecord(Host& host, MemberState& m, std::uint32_t len, std::uint32_t* pos);
// NewRecord and WriteRecord in one: a new record holding `len` bytes.
int AddRecord(Host& host, MemberState& m, const void* data, std::uint32_t len, std::uint32_t* pos);
// Writes `len` bytes as the record's data; kRecordTooLong beyond its space.
int WriteRecord(Host& host, MemberState& m, std::uint32_t pos, const void* data, std::uint32_t len);
// Reads the record's data into buf (kBufferTooSmall when bufsiz is less).
int ReadRecord(Host& host, MemberState& m, std::uint32_t pos, void* buf, std::uint32_t bufsiz);
int RecordLength(Host& host, MemberState& m, std::uint32_t pos, std::uint32_t* len);
// Gives the record's space back (mark 0xFCFC, entered as free space).
int ReturnRecord(Host& host, MemberState& m, std::uint32_t pos);

}  // namespace tabrixdb
