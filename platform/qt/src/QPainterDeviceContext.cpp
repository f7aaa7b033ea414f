#include "platform/qt/QPainterDeviceContext.h"

#include <QPainter>
#include <QString>
#include <algorithm>

#include "platform/Cp1252.h"

namespace platform::qt {

namespace {

QString ToQString(std::string_view cp1252) {
    return QString::fromStdString(Cp1252ToUtf8(cp1252));
}

}  // namespace

FontLineMetrics LineMetricsOf(const QFontMetrics& metrics) {
    return {std::max(1, metrics.averageCharWidth()),
            std::max(1, metrics.height() + std::max(0, metrics.leading()))};
}

QPainterDeviceContext::QPainterDeviceContext(QPainter& painter, const QPalette& palette)
    : painter_(painter), palette_(palette), metrics_(painter.fontMetrics()) {}

int QPainterDeviceContext::averageCharWidth() const {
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
    return color == SystemColor::Window ? palette_.color(QPalette::Base)
                                        : palette_.color(QPalette::Text);
}

void QPainterDeviceContext::fillRect(const Rect& rect, SystemColor color) {
    painter_.fillRect(QRect(rect.left, rect.top, rect.width(), rect.height()), colorOf(color));
}

void QPainterDeviceContext::drawLine(int x, int y, TextAlign align, std::string_view text) {
    if (text.empty())
        return;
    const QString s = ToQString(text);
    const int width = metrics_.horizontalAdvance(s);
    const int left = align == TextAlign::Left ? x : x - width;
    if (opaque_)
        painter_.fillRect(QRect(left, y, width, charHeight()), colorOf(backColor_));
    painter_.setPen(colorOf(textColor_));
    painter_.drawText(QPoint(left, y + metrics_.ascent()), s);
}

void QPainterDeviceContext::textOut(int x, int y, TextAlign align, std::string_view text) {
    drawLine(x, y, align, text);
}

int QPainterDeviceContext::drawText(const Rect& rect, std::string_view text, unsigned flags) {
    const int width = (flags & kDtWordBreak) ? std::max(1, rect.width()) : 0;
    auto lines = WrapText(text, width, [this](std::string_view s) { return textWidth(s); });
    const int lh = charHeight() + ((flags & kDtExternalLeading) ? externalLeading() : 0);
    if (!(flags & kDtCalcRect)) {
        int y = rect.top;
        for (std::string_view line : lines) {
            drawLine(rect.left, y, TextAlign::Left, line);
            y += lh;
        }
    }
    return static_cast<int>(lines.size()) * lh;
}

}  // namespace platform::qt
