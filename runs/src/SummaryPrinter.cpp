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
constexpr int kLeastNameWidth = 10;  // below this the names take a line of their own
constexpr std::size_t kFigures = kSummaryColumns.size() - 1;  // every column but the name

// Where each figure column lies: its left edge, and its right edge for the
// counts, relative to the start of the figures.
struct Layout {
    std::array<int, kFigures> left{};
    std::array<int, kFigures> right{};
    int figures = 0;    // the width of all of them
    int figuresAt = 0;  // x of the figures on a one-line row
    int indent = 0;     // x of the figures on a line under the name
    bool nameOwnLine = false;
    int nameWidth = 0;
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
        const store::RunSummary& row = rows_[index_];
        return layout_.nameOwnLine || dc_.textWidth(row.name) > layout_.nameWidth ? 2 : 1;
    }
    void draw(int from, int count, int y) override {
        const int lh = dc_.lineHeight();
        if (y == area_.top + 2 * lh)
            drawHeadings(y - lh);  // under the title of every page
        const store::RunSummary& row = rows_[index_];
        auto cell = [&](SummaryColumn c) { return Cell(row, c); };
        const bool oneLine = lines() == 1;
        for (int line = from; line < from + count; ++line, y += lh) {
            if (oneLine) {
                dc_.textOut(area_.left, y, platform::TextAlign::Left, row.name);
                drawFigures(layout_.figuresAt, y, cell);
            } else if (line == 0) {
                dc_.textOut(area_.left, y, platform::TextAlign::Left, row.name);
            } else {
                drawFigures(layout_.indent, y, cell);
            }
        }
    }

  private:
    static constexpr std::size_t kBefore = static_cast<std::size_t>(-1);

    // In the two-line form the headings stand over the figures' line.
    void drawHeadings(int y) {
        auto heading = [](SummaryColumn c) { return Heading(c); };
        if (layout_.nameOwnLine) {
            drawFigures(layout_.indent, y, heading);
            return;
        }
        dc_.textOut(area_.left, y, platform::TextAlign::Left, Heading(SummaryColumn::Magazine));
        drawFigures(layout_.figuresAt, y, heading);
    }
    template <class Text>
    void drawFigures(int x, int y, Text&& text) {
        for (std::size_t k = 0; k < kFigures; ++k) {
            const SummaryColumn column = kSummaryColumns[k + 1];
            if (IsCount(column))
                dc_.textOut(x + layout_.right[k], y, platform::TextAlign::Right, text(column));
            else
                dc_.textOut(x + layout_.left[k], y, platform::TextAlign::Left, text(column));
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

    Layout layout;
    int x = 0;
    for (std::size_t k = 0; k < kFigures; ++k) {
        const SummaryColumn column = kSummaryColumns[k + 1];
        int width = dc.textWidth(Heading(column));
        for (const store::RunSummary& row : rows_)
            width = std::max(width, dc.textWidth(Cell(row, column)));
        layout.left[k] = x;
        layout.right[k] = x + width;
        x += width + kColumnGap * cw;
    }
    layout.figures = x - kColumnGap * cw;
    layout.nameWidth = area.width - layout.figures - kColumnGap * cw;
    layout.figuresAt = area.left + layout.nameWidth + kColumnGap * cw;
    layout.indent = area.left + kColumnGap * cw;
    layout.nameOwnLine = layout.nameWidth < kLeastNameWidth * cw;
    if (layout.nameOwnLine) {
        layout.nameWidth = area.width;
        if (layout.figures + kColumnGap * cw > area.width)
            return shell::kPrintTooSmall;
    } else {
        // Narrow names: the figures follow the widest name.
        int widest = dc.textWidth(Heading(SummaryColumn::Magazine));
        for (const store::RunSummary& row : rows_)
            widest = std::max(widest, dc.textWidth(row.name));
        if (widest < layout.nameWidth) {
            layout.nameWidth = widest;
            layout.figuresAt = area.left + widest + kColumnGap * cw;
        }
    }

    const std::string title =
        platform::LoadText(selected_ ? resources::kTitleSelectedRuns : resources::kTitleRuns);
    SummaryEntries entries(rows_, dc, area, layout);
    return shell::PrintPages(device, area, {title, area.height / lh}, entries, aborted);
}

}  // namespace runs
