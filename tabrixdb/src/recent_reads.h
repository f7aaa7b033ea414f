// Copies of the small pieces of the file a host read or wrote last: record
// headers, resource headers and resource names (RecentReads), so that the
// calls of one store operation on a record or a resource (read it, ask its
// length, write it; find a resource along its chain and update it) do not
// read the same bytes from the file each time; and the first bytes of the
// data records read last (RecentRecords), because a walk in key order reads
// each record it finds to check the entry, and its caller reads it again.
//
// The copies always equal the file: every write the host makes is passed to
// Written, which patches the bytes of any copy it overlaps; Forget drops all
// of them (after a failed write, when the file's bytes are no longer known).
// Fixed size: RecentReads 32 pieces of at most 32 bytes, RecentRecords 4 of
// at most 512; a piece that is not asked for again is replaced first (clock).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tabrixdb {

template <std::size_t kSlots, std::uint32_t kPieceBytes>
class RecentPieces {
  public:
    static constexpr std::uint32_t kMaxBytes = kPieceBytes;

    // Copies n bytes at pos into out when a piece holds all of them.
    bool Find(std::uint32_t pos, void* out, std::uint32_t n) {
        for (Slot& s : slots_) {
            if (s.len != 0 && s.pos <= pos &&
                std::uint64_t{pos} + n <= std::uint64_t{s.pos} + s.len) {
                std::memcpy(out, s.bytes.data() + (pos - s.pos), n);
                s.referenced = true;
                return true;
            }
        }
        return false;
    }

    // Keeps the n bytes at pos (n at most kMaxBytes) as they are in the file.
    void Keep(std::uint32_t pos, const void* bytes, std::uint32_t n) {
        if (n == 0 || n > kMaxBytes)
            return;
        Slot* slot = nullptr;
        for (Slot& s : slots_)
            if (s.len != 0 && s.pos == pos)
                slot = &s;
        while (slot == nullptr) {
            Slot& s = slots_[hand_];
            hand_ = (hand_ + 1) % slots_.size();
            if (s.len != 0 && s.referenced)
                s.referenced = false;
            else
                slot = &s;
        }
        slot->pos = pos;
        slot->len = n;
        slot->referenced = true;
        std::memcpy(slot->bytes.data(), bytes, n);
    }

    // n bytes were written at pos.
    void Written(std::uint32_t pos, const void* buf, std::uint32_t n) {
        const std::uint64_t begin = pos, end = begin + n;
        for (Slot& s : slots_) {
            const std::uint64_t sb = s.pos, se = sb + s.len;
            if (s.len == 0 || se <= begin || end <= sb)
                continue;
            const std::uint64_t from = sb > begin ? sb : begin;
            const std::uint64_t to = se < end ? se : end;
            std::memcpy(s.bytes.data() + (from - sb),
                        static_cast<const std::uint8_t*>(buf) + (from - begin), to - from);
        }
    }

    void Forget() {
        for (Slot& s : slots_) s.len = 0;
    }

  private:
    struct Slot {
        std::uint32_t pos = 0;
        std::uint32_t len = 0;  // 0: unused
        bool referenced = false;
        std::array<std::uint8_t, kMaxBytes> bytes{};
    };
    std::array<Slot, kSlots> slots_{};
    std::size_t hand_ = 0;
};

using RecentReads = RecentPieces<32, 32>;
using RecentRecords = RecentPieces<4, 512>;

}  // namespace tabrixdb
