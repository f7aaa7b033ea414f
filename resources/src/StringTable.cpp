/*
 * Maps numeric ids to texts by binary search in a constant table, whose order is checked at
 * compile time.
 */
#include "resources/StringTable.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace resources {
namespace {

struct StringEntry {
    int id;
    const char* text;
};

constexpr StringEntry kStrings[] = {
#define TABRIX_STRING(id, text) {id, text},
#include "strings.inc"
#undef TABRIX_STRING
};

constexpr bool IdsStrictlyAscend() {
    for (std::size_t i = 1; i < std::size(kStrings); ++i) {
        if (kStrings[i - 1].id >= kStrings[i].id)
            return false;
    }
    return true;
}
// The binary search in FindString relies on this order.
static_assert(IdsStrictlyAscend(), "strings.inc: ids must ascend, each id once");

}  // namespace

const char* FindString(int id) {
    const auto* end = std::end(kStrings);
    const auto* it = std::lower_bound(std::begin(kStrings), end, id,
                                      [](const StringEntry& e, int key) { return e.id < key; });
    // For a missing id the search stops at the next larger one or the end: with ids 10 and 20, 15
    // lands on 20 and gives null.
    return it != end && it->id == id ? it->text : nullptr;
}

}  // namespace resources
