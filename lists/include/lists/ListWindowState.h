#pragma once

// The per-window data of a keyword or location window. The window owns one
// of these; the paint, scroll, click and command functions of this module
// work on it. No Qt here: the logic is tested without a display.

#include <cstdint>

#include "recordlists/RecordList.h"
#include "shell/VerticalScroll.h"

namespace lists {

// topIndex and topRecord (shell::ScrollView) are the record on the first
// row, in the order in force.
struct ListWindowState : shell::ScrollView {
    // 0 = by name, 1 = by usage.
    // The menu command of an order is 150 + sortType. The creator sets it from
    // the default sort of the settings.
    std::uint16_t sortType = 0;
    // First file number of the catalogue; -1 while not attached.
    std::int16_t nBaseFile = -1;
    // The selected records, in selection order.
    recordlists::RecordList selection;
};

}  // namespace lists
