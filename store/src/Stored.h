// The keyword or location record of a name (and issue) as the catalogue
// keeps it, for the changes and plans that need the stored spelling and
// count. nullopt when there is none, or when the find or read failed (the
// status says so; the store has reported it).
#pragma once

#include <optional>
#include <string_view>

#include "store/Records.h"
#include "store/Status.h"

namespace store {
class Catalogue;
}

namespace store::internal {

Result<std::optional<KeywordRecord>> StoredKeyword(Catalogue& catalogue, std::string_view name);
Result<std::optional<LocationRecord>> StoredLocation(Catalogue& catalogue,
                                                     const LocationRecord& probe);

}  // namespace store::internal
