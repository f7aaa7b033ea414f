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
#define TABRIX_STRING(name, number, text) {number, text},
#include "resources/strings.inc"
#undef TABRIX_STRING
};

// The number of the first entry that does not come after the one before it
// (a number out of order, or taken twice), or 0 when every number ascends.
constexpr int FirstNumberOutOfOrder() {
    for (std::size_t i = 1; i < std::size(kStrings); ++i) {
        if (kStrings[i - 1].id >= kStrings[i].id)
            return kStrings[i].id;
    }
    return 0;
}
// On failure the compiler shows the number that is out of order or twice in
// strings.inc.
static_assert(FirstNumberOutOfOrder() == 0, "strings.inc: numbers must ascend, each once");

}  // namespace

const char* FindString(int id) {
    const auto* end = std::end(kStrings);
    const auto* it = std::lower_bound(std::begin(kStrings), end, id,
                                      [](const StringEntry& e, int key) { return e.id < key; });
    // For a missing id the search stops at the next larger one or the end: with ids 10 and 20, 15
    // lands on 20 and gives null.
    return it != end && it->id == id ? it->text : nullptr;
}

const char* Text(StringId id) {
    const char* text = FindString(id);
    // Only a StringId cast from a number outside the table can miss.
    return text ? text : "";
}

}  // namespace resources
