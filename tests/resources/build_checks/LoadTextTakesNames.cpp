// Compiled, never linked, by the string-table build checks (CMakeLists.txt):
// a text is loaded by its name; with TABRIX_CHECK_NUMBER a bare number is
// passed, which the compiler must refuse.
#include "platform/MessageBox.h"
#include "platform/TextFormat.h"

std::string LoadedByName() {
    return platform::LoadText(resources::kProgramName) +
           platform::FormatTextId(resources::kVersionFormat, {"1.3"});
}

#ifdef TABRIX_CHECK_NUMBER
std::string LoadedByNumber() {
    return platform::LoadText(1000);
}
#endif
