/*
 * Keeps a list of drawing operations instead of painting, so that tests can look up what was
 * drawn. Text operations copy the colours and opacity in force at the time of the call, so later
 * changes do not alter them. Text is measured byte by byte from set widths, which makes layouts
 * independent of fonts.
 */
#include "platform/RecordingDeviceContext.h"

namespace platform {

RecordingDeviceContext::RecordingDeviceContext(int charWidth, int charHeight, int externalLeading)
    : charWidth_(charWidth), charHeight_(charHeight), externalLeading_(externalLeading) {}

int RecordingDeviceContext::textWidth(std::string_view text) const {
    int width = 0;
    for (char c : text) {
        // An entry of 0 means the byte has no width of its own and takes charWidth_.
        const int own = widths_[static_cast<unsigned char>(c)];
        width += own != 0 ? own : charWidth_;
    }
    return width;
}

void RecordingDeviceContext::fillRect(const Rect& rect, SystemColor color) {
    Op op;
    op.kind = Op::Fill;
    op.rect = rect;
    op.color = color;
    ops_.push_back(std::move(op));
}

void RecordingDeviceContext::textOut(int x, int y, TextAlign align, std::string_view text) {
    Op op;
    op.kind = Op::Text;
    op.x = x;
    op.y = y;
    op.align = align;
    op.text = std::string(text);
    op.color = textColor_;
    op.background = backColor_;
    op.opaque = opaque_;
    ops_.push_back(std::move(op));
}

// Returns the height in both modes, lines times line height: 3 lines of 16 give 48. With
// kDtCalcRect it only measures and records nothing.
int RecordingDeviceContext::drawText(const Rect& rect, std::string_view text, unsigned flags) {
    const int width = (flags & kDtWordBreak) ? rect.width() : 0;
    auto lines = WrapText(text, width, [this](std::string_view s) { return textWidth(s); });
    const int lh = (flags & kDtExternalLeading) ? lineHeight() : charHeight_;
    if (!(flags & kDtCalcRect)) {
        Op op;
        op.kind = Op::Wrapped;
        op.rect = rect;
        op.text = std::string(text);
        op.color = textColor_;
        op.background = backColor_;
        op.opaque = opaque_;
        // Copied, not moved, because op is the pattern for the line entries below.
        ops_.push_back(op);
        // Each line also as a text at its place, so tests can find it by y.
        int y = rect.top;
        for (std::string_view line : lines) {
            Op lineOp = op;
            lineOp.kind = Op::Text;
            lineOp.x = rect.left;
            lineOp.y = y;
            lineOp.text = std::string(line);
            ops_.push_back(std::move(lineOp));
            y += lh;
        }
    }
    return static_cast<int>(lines.size()) * lh;
}

// x is the left edge for left-aligned text and the right edge otherwise: a text 40 wide at x 100
// spans 100 to 140 or 60 to 100.
Rect RecordingDeviceContext::extent(const Op& text) const {
    const int width = textWidth(text.text);
    const int left = text.align == TextAlign::Left ? text.x : text.x - width;
    return {left, text.y, left + width, text.y + lineHeight()};
}

void RecordingDeviceContext::drawFocusRect(const Rect& rect) {
    Op op;
    op.kind = Op::FocusRect;
    op.rect = rect;
    ops_.push_back(std::move(op));
}

// Gives copies in drawing order. The single lines of drawText are found too, but not its Wrapped
// entry.
std::vector<RecordingDeviceContext::Op> RecordingDeviceContext::textsAt(int y) const {
    std::vector<Op> found;
    for (const Op& op : ops_)
        if (op.kind == Op::Text && op.y == y)
            found.push_back(op);
    return found;
}

}  // namespace platform
