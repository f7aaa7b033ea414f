// Internal consistency checks: what the program itself guarantees, never
// anything that input can reach. A failed check writes the expression, the
// source module and the line to standard error and ends the program.
#pragma once

namespace platform {

[[noreturn]] void AssertFailed(const char* expression, const char* file, int line);

}  // namespace platform

#define TABRIX_ASSERT(expression)        \
    ((expression) ? static_cast<void>(0) \
                  : ::platform::AssertFailed(#expression, __FILE__, __LINE__))
