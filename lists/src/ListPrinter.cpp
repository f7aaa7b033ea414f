/*
 * Prints the keyword or location list, whole or only its selected records. MakeListPrinter takes
 * what it needs from the window's state, and printCopy fits the layout to the paper's width and
 * hands a ListEntries object to shell::PrintPages. That object serves one record at a time: next
 * reads and measures it, and lines and draw then speak of that record until next is called again.
 */
#include "lists/ListPrinter.h"

#include <algorithm>

#include "display/Format.h"
#include "platform/MessageBox.h"
#include "resources/StringIds.h"

namespace lists {

namespace {

// Where a keyword's count ends, and the columns a location row needs on
// one line.
constexpr int kKeywordCountEnd = 77;
constexpr int kLocationRowEnd = 103;

// Keeps references to the catalogue, device context, place and form, so it must not outlive the
// printCopy call that made it.
class ListEntries : public shell::PrintEntries {
  public:
    ListEntries(const ListKind& kind, ListCatalogue& catalogue, int sortType,
                const std::vector<std::uint32_t>* selection, platform::DeviceContext& dc,
                const RowPlace& place, const RowForm& form)
        : kind_(kind),
          catalogue_(catalogue),
          sortType_(sortType),
          sequence_(selection),
          dc_(dc),
          place_(place),
          form_(form) {}

    bool next() override {
        // The step onward needs the contents of the last row, so row_ must still hold them here;
        // the read below then replaces them.
        const std::uint32_t position = sequence_.next(
            [&] { return catalogue_.first(sortType_); },
            [&](std::uint32_t last) { return catalogue_.next(sortType_, last, row_); });
        if (position == 0 || !catalogue_.read(position, &row_))
            return false;  // the list ends (a failed read has shown its box)
        lines_ = MeasureListRow(kind_, dc_, place_, row_, form_);
        return true;
    }
    int lines() override { return lines_; }
    void draw(int from, int count, int y) override {
        RowPlace place = place_;
        place.top = y;
        RowForm form = form_;
        form.firstLine = from;
        form.lineCount = count;
        DrawListRow(kind_, dc_, place, row_, platform::SystemColor::WindowText,
                    platform::SystemColor::Window, form);
    }

  private:
    const ListKind& kind_;
    ListCatalogue& catalogue_;
    int sortType_;
    shell::PrintSequence sequence_;
    ListRow row_;
    int lines_ = 1;
    platform::DeviceContext& dc_;
    const RowPlace& place_;
    const RowForm& form_;
};

}  // namespace

ListWindowPrinter::ListWindowPrinter(const ListKind& kind, std::unique_ptr<ListCatalogue> catalogue,
                                     bool attached, int sortType,
                                     std::optional<std::vector<std::uint32_t>> selection)
    : kind_(kind),
      catalogue_(std::move(catalogue)),
      attached_(attached),
      sortType_(sortType),
      selection_(std::move(selection)) {}

int ListWindowPrinter::printCopy(platform::PrintDevice& device, const shell::PrintArea& area,
                                 const bool& aborted) {
    // Without a base file the copy ends here, before the catalogue is touched.
    if (!attached_)
        return 0;
    platform::DeviceContext& dc = device.dc();
    const int cw = dc.averageCharWidth();
    const int lh = dc.lineHeight();
    if (cw <= 0 || lh <= 0)
        return shell::kPrintTooSmall;
    const int right = area.left + area.width;
    const RowPlace place{area.left, area.top, right, cw, lh};
    RowForm form;
    form.paper = true;
    form.right = right;
    // The narrowest layout: for keywords the widest count and a column of
    // name before it, for locations the issue line.
    int need = 0;
    if (kind_.locations) {
        // With characters 10 wide a location row takes 1030: an area of 1000 puts the issue on a
        // line of its own, one of 1200 does not.
        form.issueOwnLine = kLocationRowEnd * cw > area.width;
        form.countRight = area.left + kLocationRowEnd * cw;
        need = kLocationIssueLineEnd * cw;
    } else {
        // With characters of 10 and a left edge of 0 the count ends at 770, or at 600 when the
        // area is only 600 wide.
        form.countRight = std::min(area.left + kKeywordCountEnd * cw, right);
        // The largest 32-bit count stands for the widest one, so the check does not depend on the
        // records.
        need = dc.textWidth(display::FormatCount(0xFFFFFFFFu)) + 2 * cw;
    }
    if (need > area.width)
        return shell::kPrintTooSmall;

    const bool selected = selection_.has_value();
    const resources::StringId titleId =
        kind_.locations
            ? (selected ? resources::kTitleSelectedLocations : resources::kTitleLocations)
            : (selected ? resources::kTitleSelectedKeywords : resources::kTitleKeywords);
    const std::string title = platform::LoadText(titleId);
    // A null pointer stands for the whole order; a selection that is present but empty stays
    // distinct from it. The entries are made anew for each copy, so each starts from the
    // beginning.
    ListEntries entries(kind_, *catalogue_, sortType_, selection_ ? &*selection_ : nullptr, dc,
                        place, form);
    return shell::PrintPages(device, area, {title, area.height / lh}, entries, aborted);
}

std::unique_ptr<ListWindowPrinter> MakeListPrinter(const ListKind& kind,
                                                   std::unique_ptr<ListCatalogue> catalogue,
                                                   const ListWindowState& state,
                                                   bool onlySelected) {
    // The positions are copied, so a later change of the window's selection does not reach a
    // printer already made.
    std::optional<std::vector<std::uint32_t>> selection;
    if (onlySelected)
        selection.emplace(state.selection.begin(), state.selection.end());
    return std::make_unique<ListWindowPrinter>(kind, std::move(catalogue), state.nBaseFile != -1,
                                               state.sortType, std::move(selection));
}

}  // namespace lists
