// Writing a whole buffer to a file descriptor, for the export loops.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace exchange {

// Writes every byte of `bytes` to `fd`, again after an interrupted call:
// 0 when all were written, else errno (EIO for a write that wrote nothing).
inline int WriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace exchange
