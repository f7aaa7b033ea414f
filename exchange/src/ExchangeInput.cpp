/*
 * Supplies bytes from a file descriptor or a block of memory through one buffer, and cuts them
 * into tab-separated fields. The pointers cur_ and end_ bound the unread part; when they meet,
 * refill() overwrites the buffer with the next chunk, so nothing unread may remain by then. A
 * prefix can be skipped only before the first byte is taken. Numbers are parsed from a field's
 * collected text alone, without touching the input.
 */
#include "exchange/ExchangeInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace exchange {

namespace {
constexpr std::size_t kReadChunk = 64 * 1024;
}

ExchangeInput::ExchangeInput(int fd, bool owned) : fd_(fd), owned_(owned), buffer_(kReadChunk) {
    struct stat st;
    if (fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) {
        size_ = static_cast<std::uint64_t>(st.st_size);
        // The descriptor may already stand past the start of the file; a failed lseek gives -1,
        // which counts as offset 0.
        const off_t at = lseek(fd_, 0, SEEK_CUR);
        start_ = at > 0 ? static_cast<std::uint64_t>(at) : 0;
    }
    cur_ = end_ = buffer_.data();
}

// The bytes are copied into the buffer, so the view need not outlive the constructor, and refill()
// adds nothing to them.
ExchangeInput::ExchangeInput(std::string_view bytes)
    : memory_(true), size_(bytes.size()), buffer_(bytes.begin(), bytes.end()) {
    cur_ = buffer_.data();
    end_ = cur_ + buffer_.size();
}

ExchangeInput::~ExchangeInput() {
    if (owned_ && fd_ >= 0) {
        close(fd_);
    }
}

std::unique_ptr<ExchangeInput> ExchangeInput::Open(const std::string& path) {
    // O_NONBLOCK: opening a pipe must not wait for a writer; it is refused
    // below.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // The reason is kept aside because close may change errno, which tells the caller why it
        // got null.
        const int saved = fstat(fd, &st) != 0   ? errno
                          : S_ISDIR(st.st_mode) ? EISDIR
                                                : kNotRegularFile;
        close(fd);
        errno = saved;
        return nullptr;
    }
    // Only the opening needed O_NONBLOCK; later reads run in the usual blocking mode.
    const int flags = fcntl(fd, F_GETFL);
    if (flags != -1) {
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    return std::make_unique<ExchangeInput>(fd, true);
}

bool ExchangeInput::refill() {
    if (memory_ || failed_ || fd_ < 0) {
        return false;
    }
    for (;;) {
        ssize_t n = read(fd_, buffer_.data(), buffer_.size());
        if (n > 0) {
            cur_ = buffer_.data();
            end_ = cur_ + n;
            return true;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            failed_ = true;
            error_ = errno;
        } else if (start_ + position_ < size_) {
            // The file ended before the size seen at construction: with start 100, 400 bytes taken
            // and size 1000, 500 < 1000.
            shrank_ = true;
        }
        return false;
    }
}

bool ExchangeInput::skipPrefix(std::string_view prefix) {
    if (position_ != 0 || (cur_ == end_ && !refill()))
        return false;
    const auto have = static_cast<std::size_t>(end_ - cur_);
    if (have < prefix.size() ||
        std::string_view(reinterpret_cast<const char*>(cur_), prefix.size()) != prefix)
        return false;
    cur_ += prefix.size();
    position_ += prefix.size();
    return true;
}

// '\r' and '\n' each end a field, so after "a\r\n" the next call gives an empty field with
// LineEnd. Bytes past the limit are consumed but dropped: with limit 3, "abcd" leaves "abc" and
// sets tooLong.
FieldStatus ReadExchangeField(ExchangeInput& in, ExchangeField& field, std::size_t limit) {
    field.text.clear();
    field.tooLong = false;
    field.hasNul = false;
    for (;;) {
        int c = in.next();
        switch (c) {
            case -1:
                return FieldStatus::FileEnd;
            case '\t':
                return FieldStatus::MoreFields;
            case '\r':
            case '\n':
                return FieldStatus::LineEnd;
            case '\0':
                field.hasNul = true;
                return FieldStatus::LineEnd;
            default:
                break;
        }
        if (field.text.size() < limit) {
            field.text.push_back(static_cast<char>(c));
        } else {
            field.tooLong = true;
        }
    }
}

// Spaces around the number are allowed and a field without digits counts as 0: "" gives 0 and "
// -12 " gives -12, but "+" and "1 2" give nullopt.
std::optional<std::int64_t> ReadExchangeNumber(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ') ++i;
    bool negative = false;
    const bool sign = i < n && (text[i] == '+' || text[i] == '-');
    if (sign) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t digits = i;
    std::int64_t value = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Capping at each digit, not at the end, keeps a long run of digits from growing until it
        // overflows.
        value = std::min(value * 10 + (text[i] - '0'), kNumberFieldCap);
    }
    const bool anyDigit = i > digits;
    while (i < n && text[i] == ' ') ++i;
    if (i != n || (sign && !anyDigit))
        return std::nullopt;
    return negative ? -value : value;
}

}  // namespace exchange
