/*
 * Prints the article list of a window. MakeArticlePrinter reads the window's state once and
 * settles which articles come and in what order: a list of positions of its own, or none when the
 * catalogue's name order will do. printCopy then checks that the layout fits the paper and hands
 * an entry source to the page loop, which pulls the articles one by one, asks for their height in
 * lines and has them drawn in parts. The entry source only refers to the printer's positions and
 * to printCopy's locals, so it lives no longer than one copy.
 */
#include "articles/ArticlePrinter.h"

#include "platform/MessageBox.h"
#include "resources/StringIds.h"

namespace articles {

namespace {

// The articles of one copy, read one at a time.
class ArticleEntries : public shell::PrintEntries {
  public:
    // The views, the place and the form are kept as references, so the caller's objects must
    // outlive this one.
    ArticleEntries(store::ArticleOrder& order, const std::vector<store::RecPos>* positions,
                   const ArticleViews& views, platform::DeviceContext& dc, const BlockPlace& place,
                   const BlockForm& form)
        : cursor_(order),
          sequence_(positions),
          views_(views),
          dc_(dc),
          place_(place),
          form_(form) {}

    // record_ still holds the article just read when the cursor looks for its successor, so
    // nothing may change it between two calls.
    bool next() override {
        // In name order the next article follows from the one just read.
        const store::RecPos position = sequence_.next(
            [&] { return cursor_.first().position; },
            [&](store::RecPos last) { return cursor_.next(last, record_).position; });
        if (position == 0 || !cursor_.read(position, record_).ok())
            return false;  // the list ends (a failed read has shown its box)
        // Measured once per article; lines() repeats this figure until the next article is read.
        lines_ = MeasureArticleBlock(dc_, place_, record_, views_, form_);
        return true;
    }
    int lines() override { return lines_; }
    // An article may be drawn in parts: `from` is the first line of its block to draw, `count` how
    // many lines, y where they go on the paper. Place and form are copied, so the measuring of
    // later articles is not affected.
    void draw(int from, int count, int y) override {
        BlockPlace place = place_;
        place.top = y;
        BlockForm form = form_;
        form.firstLine = from;
        form.lineCount = count;
        DrawArticleBlock(dc_, place, record_, views_, BlockColors{}, form);
    }

  private:
    store::ArticleCursor cursor_;
    shell::PrintSequence sequence_;
    store::ArticleRecord record_;
    int lines_ = 1;
    const ArticleViews& views_;
    platform::DeviceContext& dc_;
    const BlockPlace& place_;
    const BlockForm& form_;
};

}  // namespace

ArticleListPrinter::ArticleListPrinter(store::ArticleOrder& order, bool attached,
                                       ArticleViews views,
                                       std::optional<std::vector<store::RecPos>> positions,
                                       bool onlySelected)
    : order_(order),
      attached_(attached),
      views_(views),
      positions_(std::move(positions)),
      onlySelected_(onlySelected) {}

// Returns 0 with nothing printed when no catalogue is attached, and kPrintTooSmall before any page
// is begun when the layout cannot fit.
int ArticleListPrinter::printCopy(platform::PrintDevice& device, const shell::PrintArea& area,
                                  const bool& aborted) {
    if (!attached_)
        return 0;
    platform::DeviceContext& dc = device.dc();
    const int cw = dc.averageCharWidth();
    const int lh = dc.lineHeight();
    // The line height divides the area's height below, so a zero must not get past this point.
    if (cw <= 0 || lh <= 0)
        return shell::kPrintTooSmall;
    const BlockPlace place{area.left, area.top, area.left + area.width, cw, lh};
    BlockForm form;
    form.paper = true;
    form.right = area.left + area.width;
    // The location line stays whole only where its last column fits.
    form.issueOwnLine = kLocationLineEnd * cw > area.width;
    // The narrowest layout: the issue line, and a column of text after the
    // longest label.
    int need = cw;
    if (views_.locations)
        need = std::max(need, kIssueLineEnd * cw);
    // With characters 10 wide and a label 90 wide, 5 * 10 + 90 = 140 units are needed.
    if (views_.keywords)
        need = std::max(need,
                        5 * cw + dc.textWidth(platform::LoadText(resources::kTextKeywordsLabel)));
    if (views_.descriptions)
        need = std::max(
            need, 5 * cw + dc.textWidth(platform::LoadText(resources::kTextDescriptionLabel)));
    if (need > area.width)
        return shell::kPrintTooSmall;

    const std::string title = platform::LoadText(onlySelected_ ? resources::kTitleSelectedArticles
                                                               : resources::kTitleArticles);
    // Without positions a null pointer goes along and the cursor supplies the name order; an empty
    // list is still passed as a list.
    ArticleEntries entries(order_, positions_ ? &*positions_ : nullptr, views_, dc, place, form);
    // A block ends before the page's last line.
    const int pageLines = area.height / lh;
    return shell::PrintPages(device, area, {title, pageLines - 1}, entries, aborted);
}

// The selection comes first, then a shown result, and only then the window's sort order.
std::unique_ptr<ArticleListPrinter> MakeArticlePrinter(store::ArticleOrder& order,
                                                       const ArticleWindowState& state,
                                                       bool onlySelected,
                                                       store::ArticleSorter* sorter) {
    std::optional<std::vector<store::RecPos>> positions;
    if (onlySelected) {
        std::vector<store::RecPos> selected(state.selection.begin(), state.selection.end());
        if (sorter != nullptr) {
            // When arranging fails the articles are still printed, in the order the selection
            // holds them.
            store::Result<std::vector<store::RecPos>> arranged =
                sorter->arrange(state.sort, selected);
            if (arranged.status.ok())
                selected = std::move(arranged.value);
        }
        positions.emplace(std::move(selected));
    } else if (ShownList(state) != nullptr) {
        positions.emplace(state.results.begin(), state.results.end());
    } else if (state.sort != store::ArticleSort::ByName && sorter != nullptr) {
        // The kept order may change while the job runs: a copy of it.
        if (const store::ArticleSequence* all = sorter->everything(state.sort).value) {
            positions.emplace();
            positions->reserve(all->size());
            for (std::uint32_t i = 0; i < all->size(); ++i) positions->push_back(all->at(i));
        }
    }
    return std::make_unique<ArticleListPrinter>(
        order, state.nBaseFile != -1,
        ArticleViews{state.viewLocations, state.viewKeywords, state.viewDescriptions},
        std::move(positions), onlySelected);
}

}  // namespace articles
