// The keyboard cursor of a list window: the entry that the keys act on,
// drawn with a focus frame. Up, Down, Page Up, Page Down, Home and End move
// it, and the view follows so that it stays wholly visible; with Shift the
// entries from where the movement started (the anchor) to the cursor are
// selected, and those the cursor goes back over are deselected again; Space
// selects or deselects the cursor's entry. A click puts the cursor on the
// entry clicked. Moving the cursor alone does not change the selection, so a
// keyboard user can pick entries one by one with Space.
#pragma once

#include <cstdint>

#include "recordlists/RecordList.h"
#include "shell/VerticalScroll.h"
#include "shell/WindowHost.h"

namespace shell {

enum class CursorKey { Up, Down, PageUp, PageDown, Home, End };

// What a key asks of the window besides what its logic did: nothing more,
// to open the cursor's entry (the article editor), or to show the window's
// context menu.
enum class KeyOutcome { Handled, OpenEntry, ContextMenu };

// The cursor key of a list-window key, if it is one.
bool CursorKeyOf(ListKey key, CursorKey* cursorKey);

// Moves the cursor. Without a cursor yet, Up and Down put it on the top
// entry, Home and End on the first and last; Page Up and Page Down page the
// view and take it along from the top. `pageSteps` is the number of
// entries the window's page moves its top in that direction (for Page Up
// and Page Down): the view pages and the cursor moves with it, to the first
// or last entry when the view cannot move. With `extend` the selection
// follows from the anchor; the selection stops growing when a record list
// is full. Places the thumb, applies the menu state when the selection
// changed, and invalidates the client area.
void MoveCursor(WindowHost& host, ScrollView& view, ScrollSequence& sequence, RowLayout& rows,
                recordlists::RecordList& selection, CursorKey key, bool extend, int pageSteps);

// Space: selects the cursor's entry or deselects it; the anchor moves there.
// Returns false when there is no cursor.
bool ToggleAtCursor(WindowHost& host, ScrollView& view, recordlists::RecordList& selection);

// A click on an entry (its record and ordinal): the cursor and the anchor go
// there. 0 removes the cursor.
void PlaceCursor(ScrollView& view, std::uint32_t record, std::uint32_t ordinal);

// The keys held with a click.
struct ClickKeys {
    bool shift = false;
    bool ctrl = false;
};

// The selection after a click on `entry` (ordinal `ordinal`; 0: below the
// last entry), as desktop lists select:
//   alone        the entry alone is selected (nothing, below the last one);
//   Ctrl         the entry is added to the selection, or taken out of it;
//   Shift        the entries from the anchor to the entry are selected
//                (with Ctrl as well, added to the selection);
// the cursor goes to the entry, and the anchor too except with Shift, so
// that a later Shift+click or Shift+arrow goes on from the same anchor. A
// range larger than the record lists can take is said, and its first
// entries are selected. Ctrl or Shift on no entry changes nothing.
void ClickSelect(ScrollView& view, ScrollSequence& sequence, recordlists::RecordList& selection,
                 std::uint32_t entry, std::uint32_t ordinal, ClickKeys keys);

// Scrolls the view, if need be, so that the cursor's entry is wholly visible:
// a cursor above the top becomes the top; one below the last wholly visible
// entry becomes the last one wholly visible (or the top, when it is taller
// than the window).
void ShowCursor(ListWndHost& host, ScrollView& view, ScrollSequence& sequence, RowLayout& rows);

}  // namespace shell
