/*
 * Reports a failed assertion on stderr, with the file path cut after its last slash, and aborts
 * the process.
 */
#include "platform/Assert.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

void AssertFailed(const char* expression, const char* file, int line) {
    const char* slash = std::strrchr(file, '/');
    std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expression,
                 slash ? slash + 1 : file, line);
    std::fflush(stderr);
    std::abort();
}

}  // namespace platform
