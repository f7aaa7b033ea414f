/*
 * Draws and measures code page 1252 text with one font, copied together with its metrics when the
 * context is made; a later change of the painter's font is not followed. Both textOut and drawText
 * end in drawLine, which applies the stored colours and background mode. drawText gets its lines
 * from wrapLines, which measures them on the same device. Without a painter the measuring works as
 * usual and the drawing steps are skipped.
 */
#include "platform/qt/QPainterDeviceContext.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QString>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Cp1252.h"

namespace platform::qt {

namespace {

QString ToQString(std::string_view cp1252) {
    return QString::fromStdString(Cp1252ToUtf8(cp1252));
}

}  // namespace

QPainterDeviceContext::QPainterDeviceContext(QPainter& painter, const QPalette& palette)
    : painter_(&painter),
      palette_(palette),
      font_(painter.font()),
      device_(painter.device()),
      metrics_(painter.fontMetrics()) {}

QPainterDeviceContext::QPainterDeviceContext(const QFont& font, const QPaintDevice* device)
    : painter_(nullptr), font_(font), device_(device), metrics_(font, device) {}

int QPainterDeviceContext::averageCharWidth() const {
    // At least 1, as is the height, so that layout code can divide by them even with a font that
    // reports zero.
    return std::max(1, metrics_.averageCharWidth());
}

int QPainterDeviceContext::charHeight() const {
    return std::max(1, metrics_.height());
}

int QPainterDeviceContext::externalLeading() const {
    return std::max(0, metrics_.leading());
}

int QPainterDeviceContext::textWidth(std::string_view text) const {
    return metrics_.horizontalAdvance(ToQString(text));
}

QColor QPainterDeviceContext::colorOf(SystemColor color) const {
    switch (color) {
        case SystemColor::Window:
            return palette_.color(QPalette::Base);
        case SystemColor::WindowText:
            return palette_.color(QPalette::Text);
        case SystemColor::Highlight:
            return palette_.color(QPalette::Highlight);
        case SystemColor::HighlightText:
            return palette_.color(QPalette::HighlightedText);
    }
    return palette_.color(QPalette::Text);
}

void QPainterDeviceContext::fillRect(const Rect& rect, SystemColor color) {
    if (!painter_)
        return;
    painter_->fillRect(QRect(rect.left, rect.top, rect.width(), rect.height()), colorOf(color));
}

void QPainterDeviceContext::drawLine(int x, int y, TextAlign align, std::string_view text) {
    // Empty text paints nothing, not even an opaque background.
    if (text.empty() || !painter_)
        return;
    const QString s = ToQString(text);
    const int width = metrics_.horizontalAdvance(s);
    // For any alignment but Left, x is the right edge: with x = 100 and a width of 30 the text
    // starts at 70.
    const int left = align == TextAlign::Left ? x : x - width;
    if (opaque_)
        painter_->fillRect(QRect(left, y, width, charHeight()), colorOf(backColor_));
    painter_->setPen(colorOf(textColor_));
    // y is the top of the line, while QPainter takes the baseline: y = 50 with an ascent of 11
    // draws at 61.
    painter_->drawText(QPoint(left, y + metrics_.ascent()), s);
}

void QPainterDeviceContext::textOut(int x, int y, TextAlign align, std::string_view text) {
    drawLine(x, y, align, text);
}

std::vector<std::string_view> QPainterDeviceContext::wrapLines(std::string_view text, int width,
                                                               bool breakWords) const {
    // Measuring every candidate line through the font would shape the text
    // again for each word; the advances of the characters are summed instead
    // (code page 1252 gives one character per byte). They are the advances on
    // the painter's device: a printer's resolution is not the screen's.
    const QString whole = ToQString(text);
    // prefix[i] is the width of the first i characters. Advances of 5.5, 6.25 and 5.5 give 0, 5.5,
    // 11.75 and 17.25; the last two characters then measure 17.25 - 5.5 = 11.75, rounded up to 12.
    // It stays empty when no width is given or when characters and bytes do not match one to one,
    // and textWidth measures instead.
    std::vector<double> prefix;
    if (width > 0 && static_cast<std::size_t>(whole.size()) == text.size()) {
        const QFontMetricsF metricsF(font_, device_);
        prefix.resize(text.size() + 1, 0.0);
        for (qsizetype i = 0; i < whole.size(); ++i)
            prefix[static_cast<std::size_t>(i) + 1] =
                prefix[static_cast<std::size_t>(i)] + metricsF.horizontalAdvance(whole[i]);
    }
    auto measure = [&](std::string_view part) {
        if (prefix.empty())
            return textWidth(part);
        // The offset comes from the pointers, so part must be a slice of text itself, not a copy.
        const std::size_t from = static_cast<std::size_t>(part.data() - text.data());
        return static_cast<int>(std::ceil(prefix[from + part.size()] - prefix[from]));
    };
    return WrapText(text, width, measure, breakWords);
}

int QPainterDeviceContext::drawText(const Rect& rect, std::string_view text, unsigned flags) {
    // A rectangle with no width still wraps at 1, because 0 stands for no word break here.
    const int width = (flags & kDtWordBreak) ? std::max(1, rect.width()) : 0;
    const auto lines = wrapLines(text, width, false);
    const int lh = charHeight() + ((flags & kDtExternalLeading) ? externalLeading() : 0);
    if (!(flags & kDtCalcRect) && painter_) {
        int y = rect.top;
        for (std::string_view line : lines) {
            drawLine(rect.left, y, TextAlign::Left, line);
            y += lh;
        }
    }
    // The same height is returned whether or not the text is drawn. Three lines of height 14 with
    // a leading of 2 give 48, the leading after the last line included. The rectangle's bottom is
    // not consulted.
    return static_cast<int>(lines.size()) * lh;
}

void QPainterDeviceContext::drawFocusRect(const Rect& rect) {
    if (!painter_ || rect.width() <= 1 || rect.height() <= 1)
        return;
    painter_->save();
    QPen pen(palette_.color(QPalette::Text));
    pen.setStyle(Qt::DotLine);
    // Width 0 is Qt's cosmetic pen, one pixel wide whatever the painter's scale.
    pen.setWidth(0);
    painter_->setPen(pen);
    painter_->setBrush(Qt::NoBrush);
    // Qt's outline reaches one pixel beyond the given size, hence the - 1: a width of 10 from left
    // 0 covers pixels 0 to 9.
    painter_->drawRect(QRect(rect.left, rect.top, rect.width() - 1, rect.height() - 1));
    painter_->restore();
}

}  // namespace platform::qt
