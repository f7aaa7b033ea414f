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
    // A text that must end before `limit` (an x), cut with an ellipsis.
    void textWithin(int column, int line, std::string_view s, int limit) {
        platform::TextOutWithin(dc, x(column), y(line), TextAlign::Left, s, limit);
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

// The texts of the location line after the location.
struct IssueTexts {
    std::string month, dayYear, volume, page;
    explicit IssueTexts(const store::ArticleRecord& a)
        : month(display::MonthName(a.month)),
          dayYear(display::FormatDayYear(a.day, a.year)),
          volume(display::FormatVolume(a.volumeMajor, a.volumeMinor)),
          page(display::FormatCount(static_cast<std::uint16_t>(a.page))) {}
    // Month at `column`, then the date, volume and page columns after it.
    template <class Put>
    void put(Put&& text, int column) const {
        text(column, TextAlign::Left, month);
        text(column + display::DateColumnWidth, TextAlign::Right, dayYear);
        text(column + 1 + display::DateColumnWidth, TextAlign::Left, volume);
        text(column + 2 + display::DateColumnWidth + display::VolumeColumnWidth +
                 display::NumberColumnWidth,
             TextAlign::Right, page);
    }
};

// The block on paper: each line of text placed on its own, the lines
// outside the form's window left out; with draw false only counted.
class PaperBlock {
  public:
    PaperBlock(platform::DeviceContext& dc, const BlockPlace& place, const BlockForm& form,
               bool draw)
        : dc_(dc), place_(place), form_(form), draw_(draw) {}

    int x(int column) const { return place_.left + column * place_.charWidth; }
    void put(int line, int x, TextAlign align, std::string_view text) {
        if (!draw_ || line < form_.firstLine || line - form_.firstLine >= form_.lineCount)
            return;
        dc_.textOut(x, place_.top + (line - form_.firstLine) * place_.lineHeight, align, text);
    }
    // Wraps text between from and to, its first line at block line `line`;
    // returns the number of lines.
    int wrapped(int line, int from, int to, std::string_view text) {
        const auto lines = dc_.wrapLines(text, std::max(1, to - from), true);
        for (std::size_t i = 0; i < lines.size(); ++i)
            put(line + static_cast<int>(i), from, TextAlign::Left, lines[i]);
        return static_cast<int>(lines.size());
    }
    // A label at column 4 and its text wrapped after it up to the right edge.
    int labelled(int line, std::string_view label, std::string_view text) {
        put(line, x(4), TextAlign::Left, label);
        return wrapped(line, x(4) + dc_.textWidth(label), form_.right, text);
    }

    int layout(const store::ArticleRecord& a, const ArticleViews& views) {
        int line = wrapped(0, x(0), form_.right, store::TextOf(a.name));
        if (views.locations) {
            const IssueTexts issue(a);
            // The location wraps before the month, or on a narrow page across
            // the page with the issue on the line after it.
            const int locationRight = form_.issueOwnLine ? form_.right : x(68);
            const int n = wrapped(line, x(4), locationRight, store::TextOf(a.location));
            const int issueLine = form_.issueOwnLine ? line + n : line;
            issue.put([&](int column, TextAlign align,
                          const std::string& t) { put(issueLine, x(column), align, t); },
                      form_.issueOwnLine ? 6 : 69);
            line += n + (form_.issueOwnLine ? 1 : 0);
        }
        if (views.keywords)
            line += labelled(line, KeywordsLabel(), KeywordText(a));
        if (views.descriptions)
            line += labelled(line, DescriptionLabel(), store::TextOf(a.description));
        return line;
    }

  private:
    platform::DeviceContext& dc_;
    const BlockPlace& place_;
    const BlockForm& form_;
    bool draw_;
};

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
                        const store::ArticleRecord& record, const ArticleViews& views,
                        const BlockForm& form) {
    if (form.paper)
        return PaperBlock(dc, place, form, false).layout(record, views);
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
                     const BlockColors& colors, const BlockForm& form) {
    if (form.paper) {
        dc.setTextColor(colors.text);
        dc.setBackgroundOpaque(false);
        return PaperBlock(dc, place, form, true).layout(a, views);
    }
    Lines p{dc, place, colors.fill};
    dc.setTextColor(colors.text);
    dc.setBackgroundColor(colors.fill);
    dc.setBackgroundOpaque(true);
    p.fillLine(0);
    // Every text ends a blank before the next column begins: with a
    // proportional font a long text would otherwise run into its neighbour.
    // The name ends at the row's right edge.
    p.textWithin(1, 0, store::TextOf(a.name), p.x(kArticleRowWidth));
    int line = 0;
    if (views.locations) {
        ++line;
        p.fillLine(line);
        // The month and the day and year share the date column: the month
        // ends a blank before the day and year begin. The volume has a fixed
        // form ("V03-01") that a proportional font can make wider than its
        // six columns: it may take the room up to the page number, which
        // stands right-aligned in its column.
        const int blank = dc.textWidth(" ");
        const IssueTexts issue(a);
        constexpr int kMonthColumn = 69;
        const int dateEnd = p.x(kMonthColumn + display::DateColumnWidth);
        const int pageEnd = p.x(kMonthColumn + 2 + display::DateColumnWidth +
                                display::VolumeColumnWidth + display::NumberColumnWidth);
        p.textWithin(4, line, store::TextOf(a.location), p.x(kMonthColumn) - blank);
        issue.put(
            [&](int column, TextAlign align, const std::string& t) {
                if (column == kMonthColumn)
                    p.textWithin(
                        column, line, t,
                        dateEnd -
                            (issue.dayYear.empty() ? 0 : dc.textWidth(issue.dayYear) + blank));
                else if (align == TextAlign::Left)  // the volume
                    p.textWithin(column, line, t, pageEnd - dc.textWidth(issue.page) - blank);
                else
                    p.text(column, line, align, t);
            },
            kMonthColumn);
    }
    if (views.keywords)
        line += p.wrapped(line + 1, KeywordsLabel(), KeywordText(a));
    if (views.descriptions)
        line += p.wrapped(line + 1, DescriptionLabel(), store::TextOf(a.description));
    return line + 1;
}

}  // namespace articles
