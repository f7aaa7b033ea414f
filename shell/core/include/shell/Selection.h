// The limit of a selection. Selections and search results are record lists,
// which all together hold at most recordlists::ListMaxElements entries; a
// command that would select more says so instead of claiming that memory
// ran out.
#pragma once

#include <cstddef>
#include <cstdint>

namespace shell {

// The entries that the record lists can still take.
std::size_t SelectionRoom();

// Tells the user that only the first `room` of `wanted` entries can be
// selected (an information box owned by the active window).
void ShowSelectionLimit(std::size_t room, std::uint32_t wanted);

}  // namespace shell
