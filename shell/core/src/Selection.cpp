/*
 * Computes how many list elements are still free and builds the message box that reports this room
 * beside the maximum and the number wanted; the caller decides when to show it.
 */
#include "shell/Selection.h"

#include "display/Format.h"
#include "platform/MessageBox.h"
#include "platform/TextFormat.h"
#include "recordlists/RecordList.h"
#include "resources/StringIds.h"

namespace shell {

std::size_t SelectionRoom() {
    const int used = recordlists::ListPoolExists() ? recordlists::ListSlotsInUse() : 0;
    // Clamped before the cast: one slot over the maximum gives -1, which as std::size_t would be
    // an enormous room instead of 0.
    return static_cast<std::size_t>(std::max(recordlists::ListMaxElements - used, 0));
}

void ShowSelectionLimit(std::size_t room, std::uint32_t wanted) {
    platform::MessageBoxRequest box;
    box.owner = platform::Owner::ActiveWindow;
    box.caption = platform::LoadText(resources::kProgramName);
    box.text = platform::FormatTextId(
        resources::kTextSelectionLimit,
        {display::FormatCount(static_cast<std::uint32_t>(recordlists::ListMaxElements)),
         display::FormatCount(static_cast<std::uint32_t>(room)), display::FormatCount(wanted)});
    box.icon = platform::Icon::Information;
    box.buttons = platform::Buttons::Ok;
    platform::Messages().show(box);
}

}  // namespace shell
