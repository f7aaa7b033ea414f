// The contract between the print job and the list printer of a window kind.
//
// Before a job the active window makes a ListPrinter (its print hook): it
// takes what it prints from the window then (the order, the view options, a
// copy of the selection or result list), so that nothing the window does
// while the job runs can change or free it. The job calls printCopy once per
// copy with the printable area in device pixels.
//
// PrintPages is the page flow all three printers share: on line 0 of every
// page the title at the left margin and "Page %d" right-aligned at the right
// edge (counting from 1 in each copy), line 1 blank, entries from line 2.
// An entry is printed on the lines [g, g + lines) while g + lines <= the
// page's end line; one that does not fit on the rest of a page starts the
// next page, and one that cannot fit on a page of its own is continued
// there: the page is filled, the rest of the entry follows under the next
// page's header.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/PrintDevice.h"

namespace shell {

// The printable area: its top-left corner and size, in device pixels.
struct PrintArea {
    int top = 0;
    int left = 0;
    int height = 0;
    int width = 0;
    bool operator==(const PrintArea&) const = default;
};

// printCopy's result when the area cannot hold one entry of the list (or
// the page's header): nothing was printed for the copy.
inline constexpr int kPrintTooSmall = 1;

class ListPrinter {
  public:
    virtual ~ListPrinter() = default;
    // Prints one complete copy. Returns 0 when printing ended normally (also
    // when there was nothing to print: then no page is printed, not even a
    // title), kPrintTooSmall, or the negative result of a newFrame, at once.
    // Stops after a page when `aborted` is set.
    virtual int printCopy(platform::PrintDevice& device, const PrintArea& area,
                          const bool& aborted) = 0;
};

// The entries of a list as PrintPages takes them.
class PrintEntries {
  public:
    virtual ~PrintEntries() = default;
    // Moves to the next entry (the first one on the first call); false when
    // the list ends (or an entry cannot be read).
    virtual bool next() = 0;
    // The lines the current entry takes (at least 1).
    virtual int lines() = 0;
    // Draws the current entry's lines [from, from + count), line `from` at
    // y.
    virtual void draw(int from, int count, int y) = 0;
};

// The record positions a printer goes through: a copy of a list (a
// selection, a result set) in its order, or an order stepped from its first
// record.
class PrintSequence {
  public:
    // list null: the order.
    explicit PrintSequence(const std::vector<std::uint32_t>* list) : list_(list) {}
    // The next position (the first on the first call), 0 at the end. Without
    // a list, first() gives the order's first and after(position) the one
    // after the position given last.
    template <class First, class After>
    std::uint32_t next(First&& first, After&& after) {
        if (list_ != nullptr)
            return index_ < list_->size() ? (*list_)[index_++] : 0;
        current_ = started_ ? after(current_) : first();
        started_ = true;
        return current_;
    }

  private:
    const std::vector<std::uint32_t>* list_;
    std::size_t index_ = 0;
    bool started_ = false;
    std::uint32_t current_ = 0;
};

// The title and page number of every page, and the end of the body: entry
// lines lie before line `endLine` (of the page's height in lines).
struct PageForm {
    std::string_view title;
    int endLine = 0;
};

// Prints one copy of the entries (see above). kPrintTooSmall when the body
// has no line or the header does not fit the width; 0 when the list ended,
// also when it was empty (no page at all) or the job was aborted; a
// negative newFrame result at once.
int PrintPages(platform::PrintDevice& device, const PrintArea& area, const PageForm& form,
               PrintEntries& entries, const bool& aborted);

// The widest header PrintPages draws with this title: the title, a column
// and "Page 99999".
int HeaderWidth(platform::DeviceContext& dc, std::string_view title);

}  // namespace shell
