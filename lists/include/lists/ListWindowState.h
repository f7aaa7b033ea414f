#pragma once

// The per-window data of a keyword or location window. The shell's window
// object owns one of these; the paint, scroll, click and command functions of
// this module work on it. No Qt here: the logic is tested without a display.

#include <cstdint>

namespace lists {

struct ListWindowState {
    // The shell's window object of the catalogue's article window; opaque
    // here, set by the code that opens the catalogue.
    void* articleWindow = nullptr;
    // 0 = by name, 1 = by usage.
    // The menu command of an order is 150 + sortType. The creator sets it from
    // the default sort of the settings.
    std::uint16_t sortType = 0;
    // First file number of the catalogue; -1 while not attached.
    std::int16_t nBaseFile = -1;
    // 1-based ordinal, in the order in force, of the record on the first row;
    // 0 = not yet counted. Only places the vertical thumb.
    std::uint32_t topIndex = 0;
    // Record position of the record on the first row; 0 = start at the first
    // record of the order in force at the next paint or scroll.
    std::uint32_t topRecord = 0;
    // Record-list head (0 = empty) of the selected records, in selection order.
    std::uint16_t selection = 0;
};

}  // namespace lists
