// The device context over a QPainter: a widget, a printer page or an image.
// Metrics come from the painter's font; the system colours are the palette's
// base (Window), text (WindowText), highlight and highlighted-text colours.
// Text is converted from code page 1252 at this edge.
//
// A context made from a font and a paint device only measures (the windows
// lay out their rows between paints with it): its drawing calls draw nothing.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QPalette>

#include "platform/DeviceContext.h"

class QPainter;
class QPaintDevice;

namespace platform::qt {

class QPainterDeviceContext : public DeviceContext {
  public:
    // The painter must be active and outlive this object.
    QPainterDeviceContext(QPainter& painter, const QPalette& palette);
    // Measures `font` as it is drawn on `device` (a widget), drawing nothing.
    QPainterDeviceContext(const QFont& font, const QPaintDevice* device);

    int averageCharWidth() const override;
    int charHeight() const override;
    int externalLeading() const override;
    int textWidth(std::string_view text) const override;

    void setTextColor(SystemColor color) override { textColor_ = color; }
    void setBackgroundColor(SystemColor color) override { backColor_ = color; }
    void setBackgroundOpaque(bool opaque) override { opaque_ = opaque; }
    void fillRect(const Rect& rect, SystemColor color) override;
    void textOut(int x, int y, TextAlign align, std::string_view text) override;
    int drawText(const Rect& rect, std::string_view text, unsigned flags) override;
    std::vector<std::string_view> wrapLines(std::string_view text, int width,
                                            bool breakWords) const override;
    void drawFocusRect(const Rect& rect) override;

  private:
    QColor colorOf(SystemColor color) const;
    void drawLine(int x, int y, TextAlign align, std::string_view text);

    QPainter* painter_;  // null: measuring only
    QPalette palette_;
    QFont font_;
    const QPaintDevice* device_;
    QFontMetrics metrics_;
    SystemColor textColor_ = SystemColor::WindowText;
    SystemColor backColor_ = SystemColor::Window;
    bool opaque_ = false;
};

}  // namespace platform::qt
