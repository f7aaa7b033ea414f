#include "articles/ArticleBlock.h"

#include "display/Format.h"
#include "display/Regional.h"
#include "platform/MessageBox.h"
#include "resources/StringIds.h"

namespace articles {

namespace {

using platform::Rect;
using platform::TextAlign;

constexpr unsigned kWrapFlags =
    platform::kDtWordBreak | platform::kDtNoPrefix | platform::kDtExternalLeading;

// Places the lines of one block.
struct Lines {
    platform::DeviceContext& dc;
    const BlockPlace& place;
    platform::SystemColor fill;

    int x(int column) const { return place.left + column * place.charWidth; }
    int y(int line) const { return place.top + line * place.lineHeight; }
    void fillLines(int fromLine, int toY) { dc.fillRect({0, y(fromLine), place.right, toY}, fill); }
    void fillLine(int line) { fillLines(line, y(line + 1)); }
    void text(int column, int line, TextAlign align, std::string_view s) {
        dc.textOut(x(column), y(line), align, s);
    }
    // The rectangle of a labelled text that wraps at the row's right edge.
    Rect wrapRect(int line, std::string_view label) {
        return {x(4) + dc.textWidth(label), y(line), x(kArticleRowWidth), y(line + 1)};
    }
    int measureWrapped(int line, std::string_view label, std::string_view body) {
        Rect r = wrapRect(line, label);
        return dc.drawText(r, body, kWrapFlags | platform::kDtCalcRect) / place.lineHeight;
    }
    // Draws a labelled, wrapped text from `line` on; returns its lines.
    int wrapped(int line, std::string_view label, std::string_view body) {
        fillLine(line);
        text(4, line, TextAlign::Left, label);
        Rect r = wrapRect(line, label);
        const int k = dc.drawText(r, body, kWrapFlags | platform::kDtCalcRect);
        if (k > place.lineHeight) {
            r.bottom += k - place.lineHeight;
            fillLines(line + 1, r.bottom);
        }
        dc.drawText(r, body, kWrapFlags);
        return k / place.lineHeight;
    }
};

// The labels of the keyword and the description lines.
const std::string& KeywordsLabel() {
    static const std::string label = platform::LoadText(resources::kTextKeywordsLabel);
    return label;
}
const std::string& DescriptionLabel() {
    static const std::string label = platform::LoadText(resources::kTextDescriptionLabel);
    return label;
}

}  // namespace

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

int MeasureArticleBlock(platform::DeviceContext& dc, const BlockPlace& place,
                        const store::ArticleRecord& record, const ArticleViews& views) {
    Lines lines{dc, place, platform::SystemColor::Window};
    int n = 1;
    if (views.locations)
        ++n;
    if (views.keywords)
        n += lines.measureWrapped(n, KeywordsLabel(), KeywordText(record));
    if (views.descriptions)
        n += lines.measureWrapped(n, DescriptionLabel(), store::TextOf(record.description));
    return n;
}

int DrawArticleBlock(platform::DeviceContext& dc, const BlockPlace& place,
                     const store::ArticleRecord& a, const ArticleViews& views,
                     const BlockColors& colors) {
    Lines p{dc, place, colors.fill};
    dc.setTextColor(colors.text);
    dc.setBackgroundColor(colors.fill);
    dc.setBackgroundOpaque(true);
    p.fillLine(0);
    p.text(1, 0, TextAlign::Left, store::TextOf(a.name));
    int line = 0;
    if (views.locations) {
        ++line;
        p.fillLine(line);
        p.text(4, line, TextAlign::Left, store::TextOf(a.location));
        p.text(69, line, TextAlign::Left, display::MonthName(a.month));
        p.text(69 + display::DateColumnWidth, line, TextAlign::Right,
               display::FormatDayYear(a.day, a.year));
        p.text(70 + display::DateColumnWidth, line, TextAlign::Left,
               display::FormatVolume(a.volumeMajor, a.volumeMinor));
        p.text(71 + display::DateColumnWidth + display::VolumeColumnWidth +
                   display::NumberColumnWidth,
               line, TextAlign::Right, display::FormatCount(static_cast<std::uint16_t>(a.page)));
    }
    if (views.keywords)
        line += p.wrapped(line + 1, KeywordsLabel(), KeywordText(a));
    if (views.descriptions)
        line += p.wrapped(line + 1, DescriptionLabel(), store::TextOf(a.description));
    return line + 1;
}

}  // namespace articles
