/*
 * Looks up encodings by name and judges whether bytes are ASCII, UTF-8 or something else.
 * Utf8Check takes its input in pieces of any size: need_, low_ and high_ carry an unfinished
 * sequence from one feed() to the next, and bad_ stays set once a byte does not fit. result() is
 * therefore meant for after the last piece. ScanText feeds it one buffer, ScanFileText a file
 * block by block.
 */
#include "exchange/TextEncoding.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/Cp1252.h"

namespace exchange {

std::optional<TextEncoding> TextEncodingNamed(std::string_view name) {
    const std::string upper = platform::AnsiUpper(name);
    if (upper == "UTF-8" || upper == "UTF8")
        return TextEncoding::Utf8;
    if (upper == "CP1252" || upper == "1252" || upper == "WINDOWS-1252")
        return TextEncoding::Cp1252;
    return std::nullopt;
}

void Utf8Check::feed(std::string_view bytes) {
    for (const char ch : bytes) {
        if (bad_)
            return;
        const auto c = static_cast<unsigned char>(ch);
        if (need_ > 0) {
            if (c < low_ || c > high_) {
                bad_ = true;
                return;
            }
            --need_;
            // A narrowed range holds for one byte only: after E0 the next byte must be A0 to BF,
            // the one after it 80 to BF.
            low_ = 0x80;
            high_ = 0xBF;
            continue;
        }
        if (c < 0x80)
            continue;
        nonAscii_ = true;
        // The lead byte gives the length and, for some leads, a narrower
        // range of the first continuation byte.
        if (c >= 0xC2 && c <= 0xDF) {
            need_ = 1;
        } else if (c == 0xE0) {
            need_ = 2;
            low_ = 0xA0;  // no overlong three-byte forms
        } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
            need_ = 2;
        } else if (c == 0xED) {
            need_ = 2;
            high_ = 0x9F;  // no surrogates
        } else if (c == 0xF0) {
            need_ = 3;
            low_ = 0x90;  // no overlong four-byte forms
        } else if (c >= 0xF1 && c <= 0xF3) {
            need_ = 3;
        } else if (c == 0xF4) {
            need_ = 3;
            high_ = 0x8F;  // nothing above U+10FFFF
        } else {
            bad_ = true;
        }
    }
}

FileText Utf8Check::result() const {
    // A sequence still open at the end, such as a final C3, also makes the text Other.
    if (bad_ || need_ > 0)
        return FileText::Other;
    return nonAscii_ ? FileText::Utf8 : FileText::Ascii;
}

FileText ScanText(std::string_view bytes) {
    Utf8Check check;
    check.feed(bytes);
    return check.result();
}

FileText ScanFileText(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; fstat() then turns away
    // whatever is not a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return FileText::Unknown;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return FileText::Unknown;
    }
    Utf8Check check;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return FileText::Unknown;
        }
        if (n == 0)
            break;
        check.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
        // No later byte can change the result, so the rest of the file is not read.
        if (check.failed())
            break;
    }
    ::close(fd);
    return check.result();
}

bool StartsWithUtf8Bom(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    char start[3];
    std::size_t have = 0;
    // read() may return fewer bytes than asked for, so it is repeated until three are there or the
    // file ends.
    while (have < sizeof start) {
        const ssize_t n = ::read(fd, start + have, sizeof start - have);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        have += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return std::string_view(start, have) == kUtf8Bom;
}

}  // namespace exchange
