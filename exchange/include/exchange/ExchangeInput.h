// Reading exchange files: a buffered byte source over a file descriptor or a
// piece of memory, and the field reader that splits it at TAB, CR and LF.
//
// Exchange files hold code page 1252 bytes, one article per line, fields
// separated by one TAB, lines ended by CR LF (a lone CR or a lone LF ends a
// line as well). There is no quoting: a field is every byte up to the next
// TAB, CR or LF.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace exchange {

// A byte source read one byte at a time through a buffer. The position is the
// number of bytes handed out so far (the file position reached). It also
// counts line breaks as a text editor does: CR LF, a lone CR and a lone LF
// each end one line.
class ExchangeInput {
  public:
    // Reads the open descriptor `fd` from its current offset; `owned` closes it
    // on destruction.
    ExchangeInput(int fd, bool owned);
    // Reads a copy of `bytes`.
    explicit ExchangeInput(std::string_view bytes);
    ~ExchangeInput();
    ExchangeInput(const ExchangeInput&) = delete;
    ExchangeInput& operator=(const ExchangeInput&) = delete;

    // Opens `path` for reading. Returns nullptr when it cannot be opened (errno
    // tells why). Only a regular file is read: a folder (EISDIR), a pipe or a
    // device (kNotRegularFile) is refused at once, without waiting for a
    // writer that may never come.
    static std::unique_ptr<ExchangeInput> Open(const std::string& path);
    // The errno of Open for what is neither a regular file nor a folder.
    static constexpr int kNotRegularFile = EINVAL;

    // The next byte (0 to 255), or -1 at the end of the input or after a read
    // error.
    int next() {
        if (cur_ == end_ && !refill()) {
            return -1;
        }
        ++position_;
        int c = *cur_++;
        if (c == '\r' || (c == '\n' && prev_ != '\r')) {
            ++lineBreaks_;
        }
        prev_ = c;
        return c;
    }

    std::uint64_t position() const { return position_; }
    // The line (from 1) that the next byte belongs to, where the LF of a
    // CR LF counts to the next line.
    std::uint64_t currentLine() const { return lineBreaks_ + 1; }
    // Number of lines begun so far: line breaks seen, plus one when bytes
    // follow the last of them.
    std::uint64_t lines() const {
        return lineBreaks_ + (position_ != 0 && prev_ != '\r' && prev_ != '\n' ? 1 : 0);
    }
    // True once a read from the descriptor has failed (the input then ends).
    bool failed() const { return failed_; }
    // True when a regular file ended before the size it had when the input
    // was made: it was cut short while it was read (the input then ends).
    bool shrank() const { return shrank_; }
    // errno of the failed read.
    int error() const { return error_; }
    // Size of the file behind the descriptor, or of the memory, in bytes; 0
    // when it cannot be told.
    std::uint64_t size() const { return size_; }

    // Passes over `prefix` when the input starts with it (a byte-order
    // mark); true when it did. Only before the first byte is taken.
    bool skipPrefix(std::string_view prefix);

  private:
    bool refill();

    int fd_ = -1;
    bool owned_ = false;
    bool failed_ = false;
    bool shrank_ = false;
    int error_ = 0;
    std::uint64_t start_ = 0;  // the descriptor's offset when the input was made
    bool memory_ = false;
    std::uint64_t position_ = 0;
    std::uint64_t lineBreaks_ = 0;
    int prev_ = -1;
    std::uint64_t size_ = 0;
    std::vector<unsigned char> buffer_;
    const unsigned char* cur_ = nullptr;
    const unsigned char* end_ = nullptr;
};

// How a field ended.
enum class FieldStatus : int {
    MoreFields = 0,  // a TAB: more fields follow on this line
    LineEnd = 1,     // a CR or an LF: the line is complete
    FileEnd = 2,     // the input ended before the field was ended
};

// The longest field kept, in characters (the field buffer holds these and a
// NUL).
inline constexpr std::size_t kMaxFieldLength = 1023;

// One field as read. `text` holds at most the reader's limit of bytes; a
// longer field sets `tooLong` and keeps only its first bytes. A NUL byte
// sets `hasNul` and ends the field (it is not kept in `text`).
struct ExchangeField {
    std::string text;
    bool tooLong = false;
    bool hasNul = false;
};

// Reads one field: empties `field`, then takes bytes up to the next TAB (status
// MoreFields), CR or LF (LineEnd), or the end of the input (FileEnd). CR and LF
// are not paired: the LF of a CR LF pair is read by the next call as an empty
// field that ends a line of its own. A NUL byte ends the field at once with
// hasNul set and status LineEnd: no exchange file holds one, so the bytes
// after it are not a line (reading /dev/zero would otherwise never end).
// `limit` is the number of bytes kept.
FieldStatus ReadExchangeField(ExchangeInput& in, ExchangeField& field,
                              std::size_t limit = kMaxFieldLength);

// The value of a number field: optional blanks, an optional sign ('+' or
// '-'), digits, optional blanks. An empty field, or one of blanks only, is 0.
// Anything else ("12abc", "0x10", "abc", a sign without digits) is not a
// number: nullopt. The value never wraps: digits beyond kNumberFieldCap give
// the cap (with its sign), which is out of every field's range.
inline constexpr std::int64_t kNumberFieldCap = 1'000'000'000;
std::optional<std::int64_t> ReadExchangeNumber(std::string_view text);

}  // namespace exchange
