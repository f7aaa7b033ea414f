#pragma once

namespace shell {

// The kind of a catalogue window, which every window answers (0 article,
// 1 location, 2 keyword); also its offset in a slot's three window-table
// entries.
enum class WindowKind { Article = 0, Location = 1, Keyword = 2 };

}  // namespace shell
