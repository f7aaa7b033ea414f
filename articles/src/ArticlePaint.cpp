/*
 * Paints the visible articles as blocks of text lines and keeps the scroll ranges in step with the
 * window's size. Painting also fills state.lineTable, which tells for each window line which
 * article stands there, counted from the top one, or -1 for none.
 */
#include <string>

#include "Sequence.h"
#include "articles/ArticleWindow.h"
#include "recordlists/RecordList.h"

namespace articles {

namespace {

using platform::SystemColor;

}  // namespace

void PaintArticles(ArticleWindowState& state, ArticleCatalogue& catalogue,
                   platform::DeviceContext& dc, WindowHost& host) {
    auto record = detail::AllocateRecord();
    if (!record)
        return;
    const int cw = dc.averageCharWidth();
    const int lh = dc.lineHeight();
    const int width = host.clientWidth();
    const int height = host.clientHeight();
    const int windowLines = lh > 0 ? height / lh : 0;

    const std::uint32_t n = ArticleCount(state, catalogue);
    const int linesPer = LinesPerArticle(state);
    const std::uint32_t total = n * static_cast<std::uint32_t>(linesPer);
    if (state.topIndex <= 1)
        host.setScrollPos(shell::ScrollBar::Vertical, 0, false);
    shell::ListWndSetScrollRanges(host, total, kArticleRowWidth, cw, lh, width, height, true);

    // Reset before the early return, so an empty window keeps no entries from an earlier paint.
    state.lineTable.assign(static_cast<std::size_t>(windowLines) + 1, -1);
    state.lineTable[0] = 0;
    if (state.nBaseFile == -1 || total == 0)
        return;

    // Must come before topRecord is read, since it settles which article the painting starts from.
    detail::ChooseTop(state, catalogue, n);
    const store::ArticleCursor cursor = detail::CursorOf(state, catalogue);
    std::uint32_t current = state.topRecord;
    std::int32_t j = 0;
    const int h = host.scrollRange(shell::ScrollBar::Horizontal).pos;
    const bool focus = host.clientHasFocus();
    const ArticleViews views = ViewsOf(state);
    auto mark = [&](int line, std::int32_t article) {
        // The last block may run past the window's end, so lines outside the table are dropped.
        if (line >= 0 && static_cast<std::size_t>(line) < state.lineTable.size())
            state.lineTable[static_cast<std::size_t>(line)] = article;
    };

    for (int v = 1; v <= windowLines;) {
        // An article that cannot be read ends the list here; the lines left are painted as
        // background.
        if (current != 0 && !catalogue.read(current, *record).ok())
            current = 0;
        if (current == 0) {
            // Below the last article: the window's background.
            dc.setTextColor(SystemColor::WindowText);
            dc.setBackgroundColor(SystemColor::Window);
            dc.setBackgroundOpaque(true);
            dc.fillRect({0, v * lh, width, (v + 1) * lh}, SystemColor::Window);
            mark(v, -1);
            ++v;
            continue;
        }
        const bool inverted = focus && state.selection.contains(current);
        BlockColors colors;
        if (inverted)
            colors = {SystemColor::HighlightText, SystemColor::Highlight};
        // The horizontal position counts characters: at 3 with a width of 8 the text starts at x =
        // -24.
        const BlockPlace place{-h * cw, v * lh, width, cw, lh};
        const int lines = DrawArticleBlock(dc, place, *record, views, colors);
        if (focus && current == state.cursorRecord)
            dc.drawFocusRect({0, v * lh, width, (v + lines) * lh});
        for (int i = 0; i < lines; ++i) mark(v + i, j);
        v += lines;
        // The step needs the record just read for the current article, so nothing may overwrite
        // the buffer before it.
        current = cursor.next(current, *record).position;
        ++j;
    }
}

void SizeArticles(ArticleWindowState& state, ArticleCatalogue& catalogue, WindowHost& host) {
    const int lh = host.lineHeight();
    const int height = host.clientHeight();
    const int windowLines = lh > 0 ? height / lh : 0;
    const std::uint32_t total =
        ArticleCount(state, catalogue) * static_cast<std::uint32_t>(LinesPerArticle(state));
    if (static_cast<std::uint32_t>(windowLines) > total) {
        host.setScrollPos(shell::ScrollBar::Vertical, 0, false);
        state.resetTop();  // the keyboard cursor stays where it is
    }
    shell::ListWndSetScrollRanges(host, total, kArticleRowWidth, host.charWidth(), lh,
                                  host.clientWidth(), height, false);
}

}  // namespace articles
