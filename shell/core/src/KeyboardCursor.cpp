/*
 * Moves a keyboard cursor through a list and keeps the selection, the anchor of a range and the
 * visible part of the list in step with it. Clicks and keys both work on the same ScrollView, so a
 * Shift+movement can carry on from where a click left the cursor. MoveCursor chooses a top entry
 * first, then places or steps the cursor, and lastly lets ShowCursor bring it into view. Records
 * name the entries while ordinals only measure distances between them, so the two must change
 * together.
 */
#include "shell/KeyboardCursor.h"

#include <algorithm>

namespace shell {

// Returns false for keys that do not move the cursor, Left and Right among them, and then leaves
// *cursorKey as it was.
bool CursorKeyOf(ListKey key, CursorKey* cursorKey) {
    switch (key) {
        case ListKey::Up:
            *cursorKey = CursorKey::Up;
            return true;
        case ListKey::Down:
            *cursorKey = CursorKey::Down;
            return true;
        case ListKey::PageUp:
            *cursorKey = CursorKey::PageUp;
            return true;
        case ListKey::PageDown:
            *cursorKey = CursorKey::PageDown;
            return true;
        case ListKey::Home:
            *cursorKey = CursorKey::Home;
            return true;
        case ListKey::End:
            *cursorKey = CursorKey::End;
            return true;
        default:
            return false;
    }
}

// Makes the entry both cursor and anchor, so that the next range starts here. Record 0 removes the
// cursor, and its ordinal is forced to 0 whatever was passed.
void PlaceCursor(ScrollView& view, std::uint32_t record, std::uint32_t ordinal) {
    view.cursorRecord = view.anchorRecord = record;
    view.cursorIndex = record != 0 ? ordinal : 0;
    view.anchorOffset = 0;
}

void ClickSelect(ScrollView& view, ScrollSequence& sequence, recordlists::RecordList& selection,
                 std::uint32_t entry, std::uint32_t ordinal, ClickKeys keys) {
    // A click that hit no entry: without Shift or Ctrl it empties the selection. The cursor and
    // the anchor stay where they were in either case.
    if (entry == 0) {
        if (!keys.shift && !keys.ctrl)
            selection.clear();
        return;
    }
    const std::uint32_t anchor = view.anchorRecord;
    // The anchor's ordinal is looked up again because only its record is kept. 0 stands for no
    // Shift, no anchor or one no longer found, and all three are handled as a click on a single
    // entry.
    const std::uint32_t anchorIndex = keys.shift && anchor != 0 ? sequence.ordinalOf(anchor) : 0;
    if (anchorIndex == 0) {
        // Without an anchor (or one that is gone) a Shift+click starts one.
        if (keys.ctrl && selection.contains(entry))
            selection.remove(entry);
        else if (keys.ctrl || keys.shift)
            selection.addUnique(entry);
        else {
            selection.clear();
            selection.add(entry);
        }
        PlaceCursor(view, entry, ordinal);
        return;
    }
    // Shift alone replaces the selection by the range; with Ctrl the range is added to what is
    // selected already.
    if (!keys.ctrl)
        selection.clear();
    const bool forward = ordinal >= anchorIndex;
    // The distance, one less than the number of entries in the range. With the anchor at 5 and a
    // click on 2 it is 3, and the loop walks forward from the clicked entry over 2, 3, 4 and 5.
    const std::uint32_t count = forward ? ordinal - anchorIndex : anchorIndex - ordinal;
    // From the lower end of the range to the higher.
    std::uint32_t e = forward ? anchor : entry;
    for (std::uint32_t i = 0; e != 0 && i <= count; ++i) {
        if (!selection.contains(e) && !selection.add(e))
            break;  // memory ran out
        e = i < count ? sequence.step(e, true) : 0;
    }
    // The anchor record is left alone, so another Shift+click measures its range from the same
    // entry. In the example the offset becomes 2 - 5 = -3.
    view.cursorRecord = entry;
    view.cursorIndex = ordinal;
    view.anchorOffset = static_cast<std::int64_t>(ordinal) - static_cast<std::int64_t>(anchorIndex);
}

namespace {

// One step of the cursor; with `extend` the selection follows: going away
// from the anchor selects the entry reached, going back towards it deselects
// the entry left. False at either end, or when the selection cannot grow.
bool StepCursor(ScrollView& view, ScrollSequence& sequence, recordlists::RecordList& selection,
                bool forward, bool extend, bool* selectionChanged) {
    const std::uint32_t next = sequence.step(view.cursorRecord, forward);
    if (next == 0)
        return false;
    if (extend) {
        // At offset 0 both directions lead away from the anchor. At offset 2 a step back deselects
        // the entry left and makes the offset 1. When the entry reached cannot be added, the
        // function returns before the cursor or the offset has changed.
        const bool away = forward ? view.anchorOffset >= 0 : view.anchorOffset <= 0;
        if (away) {
            if (!selection.addUnique(next))
                return false;
        } else {
            selection.remove(view.cursorRecord);
        }
        *selectionChanged = true;
        view.anchorOffset += forward ? 1 : -1;
    }
    view.cursorRecord = next;
    if (forward)
        ++view.cursorIndex;
    else if (view.cursorIndex > 1)
        --view.cursorIndex;
    return true;
}

void Steps(ScrollView& view, ScrollSequence& sequence, recordlists::RecordList& selection,
           std::uint64_t count, bool forward, bool extend, bool* selectionChanged) {
    // The count is an upper limit: the walk ends early at either end of the sequence or when the
    // selection cannot grow.
    for (std::uint64_t i = 0; i < count; ++i)
        if (!StepCursor(view, sequence, selection, forward, extend, selectionChanged))
            break;
}

}  // namespace

void MoveCursor(WindowHost& host, ScrollView& view, ScrollSequence& sequence, RowLayout& rows,
                recordlists::RecordList& selection, CursorKey key, bool extend, int pageSteps) {
    const std::uint32_t n = sequence.size();
    if (n == 0)
        return;
    // Must come before the cursor is placed, since a first Up, Down or page key takes the top
    // entry as its cursor.
    ChooseTop(view, sequence, n);
    bool selectionChanged = false;
    bool placed = false;
    if (view.cursorRecord == 0) {
        // The first key puts the cursor in the view: Up and Down on the top
        // entry, Home and End on the first and last; the page keys page the
        // view and take the cursor along from the top.
        if (key == CursorKey::Home)
            PlaceCursor(view, sequence.first(), 1);
        else if (key == CursorKey::End)
            PlaceCursor(view, sequence.last(), n);
        else
            PlaceCursor(view, view.topRecord, view.topIndex);
        if (extend && view.cursorRecord != 0) {
            selection.addUnique(view.cursorRecord);
            selectionChanged = true;
        }
        // For the other keys the placement is the whole move; a page key still goes on to the
        // paging below.
        placed = key != CursorKey::PageUp && key != CursorKey::PageDown;
    }
    if (!placed && view.cursorRecord != 0) {
        if (extend && view.anchorOffset == 0) {
            // A selection from the anchor begins with the anchor itself.
            view.anchorRecord = view.cursorRecord;
            if (!selection.contains(view.cursorRecord)) {
                selection.addUnique(view.cursorRecord);
                selectionChanged = true;
            }
        }
        switch (key) {
            case CursorKey::Up:
            case CursorKey::Down:
                Steps(view, sequence, selection, 1, key == CursorKey::Down, extend,
                      &selectionChanged);
                break;
            case CursorKey::PageUp:
            case CursorKey::PageDown: {
                const bool forward = key == CursorKey::PageDown;
                const std::uint32_t before = view.topIndex;
                // The view moves first and the cursor then follows by the number of entries the
                // top really moved, which may be fewer than pageSteps. If the top goes from 11 to
                // 21, a cursor on 13 goes to 23.
                MoveTop(view, sequence, pageSteps, forward);
                const std::uint32_t moved =
                    forward ? view.topIndex - before : before - view.topIndex;
                // A view that cannot page any further sends the cursor to the end.
                const std::uint64_t count = moved > 0 ? moved
                                                      : (forward ? n - std::min(view.cursorIndex, n)
                                                                 : view.cursorIndex - 1);
                Steps(view, sequence, selection, count, forward, extend, &selectionChanged);
                break;
            }
            case CursorKey::Home:
            case CursorKey::End: {
                const bool forward = key == CursorKey::End;
                // Extending must visit each entry on the way to select or deselect it. With the
                // anchor at 5 and the cursor at 8, Shift+Home takes 7 steps: it deselects 8, 7 and
                // 6, then selects 4 down to 1. Without extending, the cursor jumps straight to the
                // end entry and the selection is untouched.
                if (extend) {
                    Steps(view, sequence, selection,
                          forward ? n - std::min(view.cursorIndex, n) : view.cursorIndex - 1,
                          forward, true, &selectionChanged);
                } else if (const std::uint32_t r = forward ? sequence.last() : sequence.first()) {
                    view.cursorRecord = r;
                    view.cursorIndex = forward ? n : 1;
                }
                break;
            }
        }
    }
    // A plain movement takes the anchor along, so a later Shift+movement starts from the cursor's
    // new place.
    if (!extend) {
        view.anchorRecord = view.cursorRecord;
        view.anchorOffset = 0;
    }
    // ShowCursor returns early when the cursor is already visible, even if paging has just moved
    // the top, so the thumb and the repaint are seen to again below.
    ShowCursor(host, view, sequence, rows);
    host.setScrollPos(ScrollBar::Vertical, ThumbOf(view, n), false);
    if (selectionChanged)
        host.updateMenus();
    host.invalidate(false);
}

// Returns false, with nothing changed, while there is no cursor.
bool ToggleAtCursor(WindowHost& host, ScrollView& view, recordlists::RecordList& selection) {
    if (view.cursorRecord == 0)
        return false;
    if (selection.contains(view.cursorRecord))
        selection.remove(view.cursorRecord);
    else
        selection.add(view.cursorRecord);
    // The toggled entry becomes the anchor. If it was just deselected, a following extended move
    // selects it again as the start of its range.
    view.anchorRecord = view.cursorRecord;
    view.anchorOffset = 0;
    host.updateMenus();
    host.invalidate(false);
    return true;
}

// Changes the view as little as it can: a cursor above the top becomes the top, one already wholly
// visible changes nothing, and one further down is brought just into view at the bottom.
void ShowCursor(ListWndHost& host, ScrollView& view, ScrollSequence& sequence, RowLayout& rows) {
    if (view.cursorRecord == 0)
        return;
    const std::uint32_t n = sequence.size();
    ChooseTop(view, sequence, n);
    if (view.topRecord == 0)
        return;
    if (view.cursorIndex <= view.topIndex) {
        if (view.cursorRecord != view.topRecord) {
            view.topRecord = view.cursorRecord;
            view.topIndex = view.cursorIndex;
        }
    } else {
        const int capacity = std::max(rows.visibleLines(), 1);
        // Every entry takes a line at least: a cursor further down than the
        // window has lines cannot be visible.
        if (view.cursorIndex - view.topIndex < static_cast<std::uint32_t>(capacity)) {
            // Adds up the lines from the top down to the cursor. With room for 10 lines, entries
            // of 4 lines each and the top at 1, a cursor on 5 fails at the third entry, where 12
            // lines are needed.
            int used = 0;
            std::uint32_t e = view.topRecord;
            for (std::uint32_t i = view.topIndex; e != 0 && i <= view.cursorIndex; ++i) {
                used += std::max(rows.linesOf(e), 1);
                if (used > capacity)
                    break;
                if (i == view.cursorIndex)
                    return;  // wholly visible
                e = sequence.step(e, true);
            }
        }
        // The cursor becomes the last entry wholly visible.
        std::uint32_t top = view.cursorRecord;
        std::uint32_t topIndex = view.cursorIndex;
        // Walks back from the cursor while whole entries still fit. In the same example entries 5
        // and 4 use 8 lines and entry 3 would make 12, so 4 becomes the top. A cursor entry taller
        // than the window becomes the top itself.
        int used = std::max(rows.linesOf(top), 1);
        while (topIndex > 1) {
            const std::uint32_t previous = sequence.step(top, false);
            if (previous == 0)
                break;
            used += std::max(rows.linesOf(previous), 1);
            if (used > capacity)
                break;
            top = previous;
            --topIndex;
        }
        view.topRecord = top;
        view.topIndex = topIndex;
    }
    host.setScrollPos(ScrollBar::Vertical, ThumbOf(view, n), false);
    host.invalidate();
}

}  // namespace shell
