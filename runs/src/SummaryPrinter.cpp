#include "runs/SummaryPrinter.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/MessageBox.h"
#include "platform/TextFormat.h"
#include "resources/StringIds.h"
#include "runs/RunSummaries.h"

namespace runs {

namespace {

constexpr int kColumnGap = 2;        // average characters between columns
constexpr int kLeastNameWidth = 10;  // average characters of name at the least
constexpr std::size_t kColumns = kSummaryColumns.size();
constexpr std::size_t kFirstCount = 4;  // held, missing, articles

std::string SpanLine(const store::RunSummary& row) {
    return platform::FormatTextId(resources::kRunSpanLine,
                                  {Cell(row, SummaryColumn::First), Cell(row, SummaryColumn::Last),
                                   Cell(row, SummaryColumn::Pattern)});
}

// Where the columns lie. Columns 1 to 6 (the figures) as x of their left
// edge and, for the counts, of their right edge.
struct Layout {
    bool wide = true;
    int left = 0;  // x of the name
    std::array<int, kColumns> from{};
    std::array<int, kColumns> to{};
    int nameEnd = 0;  // where the name must end to stay on the line of the figures
    int indent = 0;   // x of what goes under a name
};

class SummaryEntries : public shell::PrintEntries {
  public:
    SummaryEntries(const std::vector<store::RunSummary>& rows, platform::DeviceContext& dc,
                   const shell::PrintArea& area, const Layout& layout)
        : rows_(rows), dc_(dc), area_(area), layout_(layout) {}

    bool next() override {
        index_ = index_ == kBefore ? 0 : index_ + 1;
        return index_ < rows_.size();
    }
    int lines() override {
        const bool nameAlone = layout_.left + dc_.textWidth(rows_[index_].name) > layout_.nameEnd;
        return (layout_.wide ? 1 : 2) + (nameAlone ? 1 : 0);
    }
    void draw(int from, int count, int y) override {
        const int lh = dc_.lineHeight();
        if (y == area_.top + 2 * lh)
            drawHeadings(y - lh);  // under the title of every page
        const store::RunSummary& row = rows_[index_];
        auto cell = [&](SummaryColumn c) { return Cell(row, c); };
        const int total = lines();
        const bool nameAlone = total == (layout_.wide ? 2 : 3);
        for (int line = from; line < from + count; ++line, y += lh) {
            if (line == 0)
                dc_.textOut(layout_.left, y, platform::TextAlign::Left, row.name);
            if (layout_.wide) {
                // The figures beside the name, or on the line under it.
                if (line == total - 1)
                    drawColumns(nameAlone ? layout_.indent - layout_.from[1] : 0, 1, kColumns, y,
                                cell);
                continue;
            }
            if (line == (nameAlone ? 1 : 0))
                drawColumns(0, kFirstCount, kColumns, y, cell);
            if (line == total - 1)
                dc_.textOut(layout_.indent, y, platform::TextAlign::Left, SpanLine(row));
        }
    }

  private:
    static constexpr std::size_t kBefore = static_cast<std::size_t>(-1);

    void drawHeadings(int y) {
        auto heading = [](SummaryColumn c) { return Heading(c); };
        dc_.textOut(layout_.left, y, platform::TextAlign::Left, Heading(SummaryColumn::Magazine));
        drawColumns(0, layout_.wide ? 1 : kFirstCount, kColumns, y, heading);
    }
    // Columns [first, end) shifted by dx.
    template <class Text>
    void drawColumns(int dx, std::size_t first, std::size_t end, int y, Text&& text) {
        for (std::size_t k = first; k < end; ++k) {
            const SummaryColumn column = kSummaryColumns[k];
            if (IsCount(column))
                dc_.textOut(dx + layout_.to[k], y, platform::TextAlign::Right, text(column));
            else
                dc_.textOut(dx + layout_.from[k], y, platform::TextAlign::Left, text(column));
        }
    }

    const std::vector<store::RunSummary>& rows_;
    platform::DeviceContext& dc_;
    const shell::PrintArea& area_;
    const Layout& layout_;
    std::size_t index_ = kBefore;
};

}  // namespace

SummaryPrinter::SummaryPrinter(std::vector<store::RunSummary> rows, bool selected)
    : rows_(std::move(rows)), selected_(selected) {}

int SummaryPrinter::printCopy(platform::PrintDevice& device, const shell::PrintArea& area,
                              const bool& aborted) {
    platform::DeviceContext& dc = device.dc();
    const int cw = dc.averageCharWidth();
    const int lh = dc.lineHeight();
    if (cw <= 0 || lh <= 0)
        return shell::kPrintTooSmall;
    const int gap = kColumnGap * cw;
    const int right = area.left + area.width;

    // Each column as wide as its widest text or heading.
    std::array<int, kColumns> width{};
    for (std::size_t k = 0; k < kColumns; ++k) {
        width[k] = dc.textWidth(Heading(kSummaryColumns[k]));
        for (const store::RunSummary& row : rows_)
            width[k] = std::max(width[k], dc.textWidth(Cell(row, kSummaryColumns[k])));
    }
    auto widthOf = [&](std::size_t first) {
        int w = 0;
        for (std::size_t k = first; k < kColumns; ++k) w += width[k] + gap;
        return w;
    };

    Layout layout;
    layout.left = area.left;
    layout.indent = area.left + gap;
    // Wide: the figures right after the widest name, or at the right edge
    // when the names are wider than the room left for them.
    const int figures = widthOf(1);
    layout.wide = figures + kLeastNameWidth * cw <= area.width;
    const std::size_t firstFigure = layout.wide ? 1 : kFirstCount;
    int x = layout.wide ? std::min(area.left + width[0] + gap, right - figures + gap)
                        : right - widthOf(kFirstCount) + gap;
    for (std::size_t k = firstFigure; k < kColumns; ++k) {
        layout.from[k] = x;
        layout.to[k] = x + width[k];
        x += width[k] + gap;
    }
    layout.nameEnd = layout.from[firstFigure] - gap;
    if (!layout.wide) {
        int span = 0;
        for (const store::RunSummary& row : rows_)
            span = std::max(span, dc.textWidth(SpanLine(row)));
        if (layout.nameEnd - area.left < kLeastNameWidth * cw || gap + span > area.width)
            return shell::kPrintTooSmall;
    }

    const std::string title =
        platform::LoadText(selected_ ? resources::kTitleSelectedRuns : resources::kTitleRuns);
    SummaryEntries entries(rows_, dc, area, layout);
    return shell::PrintPages(device, area, {title, area.height / lh}, entries, aborted);
}

}  // namespace runs
