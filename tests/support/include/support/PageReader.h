// Reading back what a list printer drew: a recording print device for a page
// with room round the printable area, and the printed texts placed in the
// area's grid of lines and columns.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/RecordingPrintDevice.h"
#include "shell/ListPrinter.h"

namespace support {

class PageReader {
  public:
    using Op = platform::RecordingDeviceContext::Op;

    // Lines of `lineHeight` pixels (the device's character height and
    // leading), columns of `charWidth`.
    PageReader(int charWidth, int lineHeight) : charWidth_(charWidth), lineHeight_(lineHeight) {}

    // A new device (in `device`) for a page that holds `a` with as much room
    // on the right and below as on the left and above; a page that does not
    // end by the thousandth fails, as a guard against printing without end.
    platform::RecordingPrintDevice& startPage(const shell::PrintArea& a);

    // The line of the area an op is on, and its column.
    int line(const Op& op) const { return (op.y - area.top) / lineHeight_; }
    int column(const Op& op) const { return (op.x - area.left) / charWidth_; }
    // The texts of a page's body: lines 2 on, below the header and its
    // blank line.
    std::vector<Op> body(int page) const;
    // Expects every op of every page to lie inside the area; with
    // `textOnly`, to be a text too.
    void expectInsideArea(const std::string& what, bool textOnly = false) const;

    std::unique_ptr<platform::RecordingPrintDevice> device;
    shell::PrintArea area;

  private:
    int charWidth_;
    int lineHeight_;
};

}  // namespace support
