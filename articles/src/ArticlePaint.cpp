#include <string>

#include "Sequence.h"
#include "articles/ArticleWindow.h"
#include "display/Format.h"
#include "recordlists/RecordList.h"
#include "display/Regional.h"

namespace articles {

namespace {

using platform::Rect;
using platform::SystemColor;
using platform::TextAlign;

constexpr std::string_view kKeywordsLabel = "Keywords : ";
constexpr std::string_view kDescriptionLabel = "Description : ";
constexpr unsigned kWrapFlags =
    platform::kDtWordBreak | platform::kDtNoPrefix | platform::kDtExternalLeading;

// Everything one paint needs to place its lines.
struct Painter {
    platform::DeviceContext& dc;
    std::vector<std::int32_t>& lineTable;
    int cw;
    int lh;
    int width;
    int h;
    SystemColor fill = SystemColor::Window;

    int x(int column) const { return (column - h) * cw; }
    int y(int line) const { return line * lh; }
    void fillLines(int fromLine, int toY) { dc.fillRect({0, y(fromLine), width, toY}, fill); }
    void fillLine(int line) { fillLines(line, y(line + 1)); }
    void mark(int line, std::int32_t article) {
        if (line >= 0 && static_cast<std::size_t>(line) < lineTable.size())
            lineTable[line] = article;
    }
    void text(int column, int line, TextAlign align, std::string_view s) {
        dc.textOut(x(column), y(line), align, s);
    }

    // A labelled text line that wraps at the row's right edge: returns the
    // number of lines it took.
    int wrapped(int line, std::string_view label, std::string_view body, std::int32_t article) {
        fillLine(line);
        text(4, line, TextAlign::Left, label);
        Rect r{x(4) + dc.textWidth(label), y(line), x(kArticleRowWidth), y(line + 1)};
        const int k = dc.drawText(r, body, kWrapFlags | platform::kDtCalcRect);
        if (k > lh) {
            r.bottom += k - lh;
            fillLines(line + 1, r.bottom);
        }
        dc.drawText(r, body, kWrapFlags);
        const int lines = k / lh;
        for (int i = 0; i < lines; ++i) mark(line + i, article);
        return lines;
    }
};

std::string KeywordText(const store::ArticleRecord& record) {
    std::string text(store::TextOf(record.keywords[0]));
    const std::string& separator = display::Regional().list;
    for (std::size_t slot = 1; slot < store::kKeywordSlots; ++slot) {
        std::string_view keyword = store::TextOf(record.keywords[slot]);
        if (keyword.empty())
            continue;
        text += separator;
        text += ' ';
        text += keyword;
    }
    return text;
}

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

    state.lineTable.assign(static_cast<std::size_t>(windowLines) + 1, -1);
    state.lineTable[0] = 0;
    if (state.nBaseFile == -1 || total == 0)
        return;

    detail::ChooseTop(state, catalogue, n);
    const bool resultMode = state.results != 0;
    recordlists::ListLink link = resultMode ? recordlists::ListFind(state.results, state.topRecord) : 0;
    std::uint32_t current = state.topRecord;
    std::int32_t j = 0;
    const int h = host.scrollRange(shell::ScrollBar::Horizontal).pos;
    Painter p{dc, state.lineTable, cw, lh, width, h};
    const bool focus = host.hasFocus();

    for (int v = 1; v <= windowLines; ++v) {
        if (current != 0 && !catalogue.read(current, record.get()))
            current = 0;
        const bool inverted = current != 0 && focus && recordlists::ListCheck(&state.selection, current);
        p.fill = inverted ? SystemColor::WindowText : SystemColor::Window;
        dc.setTextColor(inverted ? SystemColor::Window : SystemColor::WindowText);
        dc.setBackgroundColor(p.fill);
        dc.setBackgroundOpaque(true);
        p.fillLine(v);
        if (current == 0) {
            p.mark(v, -1);
            continue;
        }
        const store::ArticleRecord& a = *record;
        p.text(1, v, TextAlign::Left, store::TextOf(a.name));
        p.mark(v, j);
        if (state.viewLocations) {
            ++v;
            p.fillLine(v);
            p.text(4, v, TextAlign::Left, store::TextOf(a.location));
            p.text(69, v, TextAlign::Left, display::MonthName(a.month));
            p.text(69 + display::DateColumnWidth, v, TextAlign::Right,
                   display::FormatDayYear(a.day, a.year));
            p.text(70 + display::DateColumnWidth, v, TextAlign::Left,
                   display::FormatVolume(a.volumeMajor, a.volumeMinor));
            p.text(
                71 + display::DateColumnWidth + display::VolumeColumnWidth + display::NumberColumnWidth,
                v, TextAlign::Right, display::FormatCount(static_cast<std::uint16_t>(a.page)));
            p.mark(v, j);
        }
        if (state.viewKeywords)
            v += p.wrapped(v + 1, kKeywordsLabel, KeywordText(a), j);
        if (state.viewDescriptions)
            v += p.wrapped(v + 1, kDescriptionLabel, store::TextOf(a.description), j);
        if (resultMode) {
            link = link != 0 ? recordlists::ListNext(link) : 0;
            current = link != 0 ? recordlists::ListData(link) : 0;
        } else {
            current = catalogue.next(current, a);
        }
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
        state.topIndex = 0;
        state.topRecord = 0;
    }
    shell::ListWndSetScrollRanges(host, total, kArticleRowWidth, host.charWidth(), lh,
                                  host.clientWidth(), height, false);
}

}  // namespace articles
