// A device context for tests: fixed metrics (every character is one average
// width wide, unless a test gives some characters widths of their own, as a
// proportional font has them) and a record of every drawing call, so that a
// test can check what was drawn where and in which colours.
#pragma once

#include <string>
#include <vector>

#include "platform/DeviceContext.h"

namespace platform {

class RecordingDeviceContext : public DeviceContext {
  public:
    struct Op {
        enum Kind { Fill, Text, Wrapped, FocusRect } kind = Fill;
        Rect rect;  // Fill, FocusRect: the rectangle; Wrapped: the text rectangle
        int x = 0;  // Text: the reference point
        int y = 0;
        TextAlign align = TextAlign::Left;
        std::string text;                              // Text, Wrapped
        SystemColor color = SystemColor::Window;       // Fill: fill colour; texts: text colour
        SystemColor background = SystemColor::Window;  // texts: background colour
        bool opaque = false;                           // texts
    };

    // Metrics: average character width, character height, external leading.
    explicit RecordingDeviceContext(int charWidth = 8, int charHeight = 14,
                                    int externalLeading = 2);

    int averageCharWidth() const override { return charWidth_; }
    int charHeight() const override { return charHeight_; }
    int externalLeading() const override { return externalLeading_; }
    int textWidth(std::string_view text) const override;
    // Gives `c` a width of its own (a wide letter of a proportional font).
    void setCharWidth(char c, int width) { widths_[static_cast<unsigned char>(c)] = width; }

    void setTextColor(SystemColor color) override { textColor_ = color; }
    void setBackgroundColor(SystemColor color) override { backColor_ = color; }
    void setBackgroundOpaque(bool opaque) override { opaque_ = opaque; }
    void fillRect(const Rect& rect, SystemColor color) override;
    void textOut(int x, int y, TextAlign align, std::string_view text) override;
    int drawText(const Rect& rect, std::string_view text, unsigned flags) override;
    void drawFocusRect(const Rect& rect) override;

    const std::vector<Op>& ops() const { return ops_; }
    void clear() { ops_.clear(); }
    // The texts drawn with TextOut whose top is y, in drawing order.
    std::vector<Op> textsAt(int y) const;
    // The cell a text covers: from its left to its right edge, one line high.
    Rect extent(const Op& text) const;

  private:
    int charWidth_;
    int charHeight_;
    int externalLeading_;
    int widths_[256] = {};  // 0: the average width
    SystemColor textColor_ = SystemColor::WindowText;
    SystemColor backColor_ = SystemColor::Window;
    bool opaque_ = false;
    std::vector<Op> ops_;
};

}  // namespace platform
