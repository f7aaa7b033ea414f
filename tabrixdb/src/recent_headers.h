// The record headers a host read or wrote last, kept so that the calls one
// store operation makes on a record (read it, ask its length, write it) do
// not read its header from the file each time.
//
// The copies always equal the file: every write the host makes is passed to
// Written, which patches the bytes of any copy it overlaps; Forget drops all
// of them (after a failed write, when the file's bytes are no longer known).
// Fixed size: a few headers, replaced in turn.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "format.h"

namespace tabrixdb {

class RecentHeaders {
  public:
    static constexpr std::uint32_t kSize = format::kRecordHeaderSize;

    // Copies the header at pos into out; false when none is kept.
    bool Find(std::uint32_t pos, std::uint8_t* out) const {
        for (const Slot& s : slots_) {
            if (s.used && s.pos == pos) {
                std::memcpy(out, s.bytes.data(), kSize);
                return true;
            }
        }
        return false;
    }

    // Keeps the kSize bytes at pos as they are in the file.
    void Keep(std::uint32_t pos, const std::uint8_t* bytes) {
        for (Slot& s : slots_) {
            if (s.used && s.pos == pos) {
                std::memcpy(s.bytes.data(), bytes, kSize);
                return;
            }
        }
        Slot& s = slots_[next_];
        next_ = (next_ + 1) % slots_.size();
        s.used = true;
        s.pos = pos;
        std::memcpy(s.bytes.data(), bytes, kSize);
    }

    // n bytes were written at pos.
    void Written(std::uint32_t pos, const void* buf, std::uint32_t n) {
        const std::uint64_t begin = pos, end = begin + n;
        for (Slot& s : slots_) {
            const std::uint64_t sb = s.pos, se = sb + kSize;
            if (!s.used || se <= begin || end <= sb)
                continue;
            const std::uint64_t from = sb > begin ? sb : begin;
            const std::uint64_t to = se < end ? se : end;
            std::memcpy(s.bytes.data() + (from - sb),
                        static_cast<const std::uint8_t*>(buf) + (from - begin), to - from);
        }
    }

    void Forget() {
        for (Slot& s : slots_) s.used = false;
    }

  private:
    struct Slot {
        bool used = false;
        std::uint32_t pos = 0;
        std::array<std::uint8_t, kSize> bytes{};
    };
    std::array<Slot, 8> slots_{};
    std::size_t next_ = 0;
};

}  // namespace tabrixdb
