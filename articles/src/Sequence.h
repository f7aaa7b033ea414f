// The display sequence of an article window: the result list in list order
// (which is the window's order) when the window shows one (ShownList), else
// every article in the window's order: the name index itself for ByName, the
// catalogue's kept order for the others (name order when that cannot be
// had; the store has said why).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "articles/ArticleBlock.h"
#include "articles/ArticleCatalogue.h"
#include "articles/ArticleWindowState.h"
#include "shell/VerticalScroll.h"
#include "shell/WindowHost.h"
#include "store/ArticleCursor.h"

namespace articles::detail {

using shell::WindowHost;

// The record buffer of one paint, scroll step or click; null (after the
// out-of-memory box) when it cannot be had.
std::unique_ptr<store::ArticleRecord> AllocateRecord();

// The whole catalogue in the window's order when that is not name order;
// null for name order.
const store::ArticleSequence* SortedSequence(const ArticleWindowState& state,
                                             ArticleCatalogue& catalogue);

// The cursor over the window's display sequence.
inline store::ArticleCursor CursorOf(const ArticleWindowState& state, ArticleCatalogue& catalogue) {
    if (const recordlists::RecordList* shown = ShownList(state))
        return store::ArticleCursor(catalogue, shown);
    if (const store::ArticleSequence* sorted = SortedSequence(state, catalogue))
        return store::ArticleCursor(catalogue, *sorted);
    return store::ArticleCursor(catalogue);
}

// Positions in the window's order (the selection for Copy and printing),
// each once; as given when the catalogue offers no order or cannot give it
// (the store has said why).
std::vector<store::RecPos> InWindowOrder(const ArticleWindowState& state,
                                         store::ArticleSorter* sorter,
                                         std::vector<store::RecPos> positions);

// The sequence as the scrolling helpers walk it. Steps in name order read
// the current article into `buffer`.
class DisplaySequence : public shell::ScrollSequence {
  public:
    DisplaySequence(const ArticleWindowState& state, ArticleCatalogue& catalogue,
                    store::ArticleRecord& buffer)
        : state_(state),
          catalogue_(catalogue),
          cursor_(CursorOf(state, catalogue)),
          buffer_(buffer) {}

    std::uint32_t size() override;
    std::uint32_t first() override { return cursor_.first().position; }
    std::uint32_t last() override { return cursor_.last().position; }
    std::uint32_t step(std::uint32_t from, bool forward) override {
        return (forward ? cursor_.stepForward(from, buffer_) : cursor_.stepBack(from, buffer_))
            .position;
    }
    std::uint32_t atPercent(int percent) override { return cursor_.atPercent(percent).position; }
    std::uint32_t ordinalOf(std::uint32_t entry) override;

  private:
    const ArticleWindowState& state_;
    ArticleCatalogue& catalogue_;
    store::ArticleCursor cursor_;
    store::ArticleRecord& buffer_;
};

// The window's rows as paging and the keyboard cursor measure them: an
// article takes the lines of its block (wrapped as painted), and the lines
// below the blank top line that are wholly visible are the window's.
class ArticleRows : public shell::RowLayout {
  public:
    ArticleRows(const ArticleWindowState& state, ArticleCatalogue& catalogue,
                platform::DeviceContext& dc, const WindowHost& host, store::ArticleRecord& buffer)
        : state_(state), catalogue_(catalogue), dc_(dc), host_(host), buffer_(buffer) {}
    int linesOf(std::uint32_t entry) override;
    int visibleLines() override;

  private:
    const ArticleWindowState& state_;
    ArticleCatalogue& catalogue_;
    platform::DeviceContext& dc_;
    const WindowHost& host_;
    store::ArticleRecord& buffer_;
};

// When N > 0 and no top is set: the first article of the sequence becomes
// the top, with ordinal 1.
void ChooseTop(ArticleWindowState& state, ArticleCatalogue& catalogue, std::uint32_t n);

// The neighbour of `current` in the display sequence, or 0 at either end or
// when the read fails. `buffer` receives the record read, if any.
std::uint32_t StepForward(const ArticleWindowState& state, ArticleCatalogue& catalogue,
                          std::uint32_t current, store::ArticleRecord& buffer);

}  // namespace articles::detail
