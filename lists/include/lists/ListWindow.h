// The keyword and location windows' logic: painting, vertical scrolling,
// clicks, commands, activation and the catalogue-changed notification, as
// plain functions over the state block, the catalogue, a device context and
// the window host. The two windows differ only in their ListKind. The Qt
// windows forward their events here.
//
// Client line 0 stays blank; rows occupy lines 1 to L = client height / line
// height, the last one possibly cut by the bottom edge.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "lists/ListCatalogue.h"
#include "lists/ListWindowState.h"
#include "platform/DeviceContext.h"
#include "resources/HelpContexts.h"
#include "shell/KeyboardCursor.h"
#include "shell/MenuState.h"
#include "shell/WindowHost.h"

namespace lists {

using shell::WindowHost;

struct ListKind {
    bool locations;  // false: keyword window
    int rowWidth;    // columns: 78 keywords, 104 locations
    std::span<const resources::CommandHelp> commandHelp;
    int clickHelp;  // help context of a click in the client area
};

inline constexpr ListKind kKeywordKind{false, 78, resources::kKeywordCommandHelp,
                                       resources::kHelpKeywordWindow};
inline constexpr ListKind kLocationKind{true, 104, resources::kLocationCommandHelp,
                                        resources::kHelpLocationWindow};

// Where a row goes on the device: x of column 0 (a view scrolled sideways by
// h columns: -h * charWidth), the row's top and the x where its background
// ends.
struct RowPlace {
    int left = 0;
    int top = 0;
    int right = 0;
    int charWidth = 1;
    int lineHeight = 1;
};

// How a row is laid out beyond its place: the window's form (the default),
// or a printed page's. On paper the name starts at column 0 and wraps (a word
// wider than a line is broken) before the count, or for locations before the
// month, nothing is filled, the count ends at countRight, and only the lines
// [firstLine, firstLine + lineCount) are drawn, line firstLine at
// place.top. With issueOwnLine (locations on a page narrower than the row)
// the name wraps across the page and the issue follows on the line after
// it: the month at column 5, the day and year right-aligned at 24, the
// volume at 25 and the count right-aligned at 43.
struct RowForm {
    bool paper = false;
    int right = 0;       // paper: the right edge of the printable area
    int countRight = 0;  // paper: x where the count ends (without issueOwnLine)
    bool issueOwnLine = false;
    int firstLine = 0;
    int lineCount = 1 << 30;
};

// Where the count of a location row ends in the layout with the issue on a
// line of its own.
inline constexpr int kLocationIssueLineEnd = 43;

// Draws one row, its line filled first: the name at column 1; for locations
// the month at column 66, the day and year right-aligned at 66 + 18 and the
// volume at 85; the count right-aligned at the row's last column. Returns the
// number of lines the row takes (1 in the window's form).
int DrawListRow(const ListKind& kind, platform::DeviceContext& dc, const RowPlace& place,
                const ListRow& row, platform::SystemColor text, platform::SystemColor fill,
                const RowForm& form = {});
// The number of lines the row takes, drawing nothing.
int MeasureListRow(const ListKind& kind, platform::DeviceContext& dc, const RowPlace& place,
                   const ListRow& row, const RowForm& form);

// Paints the rows from the top record down; resets the view when every row
// fits and sets the scroll ranges (redrawing).
void PaintList(const ListKind& kind, ListWindowState& state, ListCatalogue& catalogue,
               platform::DeviceContext& dc, WindowHost& host);

// After a size change: view reset when every row fits, then the scroll
// ranges for the new client size (no redraw).
void SizeList(const ListKind& kind, ListWindowState& state, ListCatalogue& catalogue,
              WindowHost& host);

// Vertical scroll bar; in help mode only its help is shown.
void VScrollList(ListWindowState& state, ListCatalogue& catalogue, WindowHost& host,
                 shell::ScrollCode code, int thumb);

// A key pressed in the window: the help keys, sideways scrolling, and the
// keyboard cursor (Up, Down, Page Up, Page Down, Home, End, with Shift
// extending the selection; Space selects or deselects the cursor's record;
// the Menu key asks for the context menu).
shell::KeyOutcome ListKeyDown(ListWindowState& state, ListCatalogue& catalogue, WindowHost& host,
                              shell::ListKey key, bool shift);

// The record on client line y, or 0 below the last one. The blank top line
// counts as the first row.
std::uint32_t ListRecordAtY(const ListWindowState& state, ListCatalogue& catalogue,
                            const WindowHost& host, int y);

// Left button press: help in help mode, else select as shell::ClickSelect
// does (Ctrl adds or takes out one record, Shift selects the range from the
// anchor) and put the keyboard cursor on the record clicked.
void ClickList(const ListKind& kind, ListWindowState& state, ListCatalogue& catalogue,
               WindowHost& host, int y, shell::ClickKeys keys = {});

// Copy, Select All and the two sort commands. False for other ids.
bool ListCommand(const ListKind& kind, ListWindowState& state, ListCatalogue& catalogue,
                 WindowHost& host, int id);

// Activation or deactivation of the window.
void ActivateList(ListWindowState& state, WindowHost& host, bool active);

// The state of the window's menu: Copy by the selection, the order checked.
shell::MenuState ListMenuState(const ListWindowState& state, const shell::ProgramState& program);

// Articles were added past the undo history (an import): the records the
// window holds stay where they are, and only their places in the order are
// taken again (their counts may have moved them).
void CatalogueChangedList(ListWindowState& state, ListCatalogue& catalogue, WindowHost& host);

// What a keyword or location window shows, noted by key before a change of
// the catalogue (whose records then may go, come back elsewhere or move in
// the order): the rows of its top, its keyboard cursor, the anchor of a
// Shift selection and its selection.
struct ListPlace {
    std::optional<ListRow> top;
    std::optional<ListRow> cursor;
    std::vector<ListRow> selected;  // in selection order
};
ListPlace NoteListPlace(const ListWindowState& state, ListCatalogue& catalogue);

// After the change: the window keeps its place. Every noted record that is
// still there is found again by its key: the selection holds those and no
// other (none that is gone, nor one that took a gone one's position), the
// cursor stays on its record or goes, and the top stays on its record or
// goes to the one that follows where it stood.
void FollowListChange(ListWindowState& state, ListCatalogue& catalogue, WindowHost& host,
                      const ListPlace& place);

// Type-to-find: the keyboard cursor goes to the first record, in the order in
// force, whose name begins with `typed` (letter case ignored), scrolled into
// view; the selection stays as it is. In the order by usage only the records
// of that beginning are looked at (through the name order), so that a long
// list is not read whole. False, with nothing moved, when no name begins so.
bool FindTyped(ListWindowState& state, ListCatalogue& catalogue, WindowHost& host,
               const std::string& typed);

// Selects the record alone, puts the keyboard cursor on it and scrolls it
// into view: the keyword or location that a rename or merge made.
void ShowListRecord(ListWindowState& state, ListCatalogue& catalogue, WindowHost& host,
                    std::uint32_t position);

// What a screen reader reads for a row: the name, for a location its issue
// and volume, then how often it is used.
std::string ListSpokenText(const ListKind& kind, const ListRow& row);

// The clipboard text of the selection, in selection order.
std::string ListCopyText(const ListKind& kind, const ListWindowState& state,
                         ListCatalogue& catalogue);

}  // namespace lists
