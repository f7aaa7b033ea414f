// The device-context interface: what the list windows, the printers and the
// tests draw through. Text is code page 1252 bytes. Coordinates are device
// pixels with y growing downwards. The same paint functions draw on the
// screen (QPainterDeviceContext), on a printer page and into the recording
// context of the tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The system colours the windows paint with: the window background and the
// window text (the palette's base and text colours on screen), and the
// background and text of a selected entry (the palette's highlight and
// highlighted-text colours).
enum class SystemColor { Window, WindowText, Highlight, HighlightText };

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

// Horizontal reference of TextOut: x is the left edge (Left) or the right
// edge (Right) of the text. y is always the top of the character cell.
enum class TextAlign { Left, Right };

// Flags of DrawText.
enum DrawTextFlag : unsigned {
    kDtWordBreak = 1u,        // wrap at blanks so that lines fit between left and right
    kDtCalcRect = 2u,         // measure only, draw nothing
    kDtNoPrefix = 4u,         // '&' is an ordinary character (always so here)
    kDtExternalLeading = 8u,  // line height includes the external leading
};

class DeviceContext {
  public:
    virtual ~DeviceContext() = default;

    // Metrics of the selected (default) font.
    virtual int averageCharWidth() const = 0;
    virtual int charHeight() const = 0;
    virtual int externalLeading() const = 0;
    int lineHeight() const { return charHeight() + externalLeading(); }
    // Width in pixels of the text drawn in one line.
    virtual int textWidth(std::string_view text) const = 0;

    // Text colours and background mode for TextOut and DrawText. With an
    // opaque background each text cell is first filled with the background
    // colour.
    virtual void setTextColor(SystemColor color) = 0;
    virtual void setBackgroundColor(SystemColor color) = 0;
    virtual void setBackgroundOpaque(bool opaque) = 0;

    // Fills the rectangle (right and bottom excluded) with pen and brush of
    // the colour.
    virtual void fillRect(const Rect& rect, SystemColor color) = 0;

    // One line of text at (x, y), aligned as asked.
    virtual void textOut(int x, int y, TextAlign align, std::string_view text) = 0;

    // Draws the text into rect starting at its top-left corner, wrapped at
    // blanks between rect.left and rect.right when kDtWordBreak is given
    // (a word wider than the rectangle stands alone on its line), and returns
    // the height of the text: the number of lines times the line height
    // (character height alone without kDtExternalLeading). With kDtCalcRect
    // nothing is drawn. Line feeds break lines. Drawing is not clipped to
    // rect's bottom.
    virtual int drawText(const Rect& rect, std::string_view text, unsigned flags) = 0;

    // The lines that DrawText with kDtWordBreak draws for text in a
    // rectangle `width` wide, measured the same way. With breakWords a word
    // wider than the rectangle is broken after the last character that fits
    // (at least one per line), so that every line fits (printed pages).
    virtual std::vector<std::string_view> wrapLines(std::string_view text, int width,
                                                    bool breakWords) const;
    // Marks the rectangle as the keyboard's current place (a dotted frame on
    // screen). Devices without a keyboard, such as a printer, draw nothing.
    virtual void drawFocusRect(const Rect& rect) { (void)rect; }
};

// The ellipsis of code page 1252.
inline constexpr char kEllipsis = '\x85';

// `text` as it fits in `width` pixels of the device: the whole text when it
// fits, else as many of its leading characters as fit followed by an
// ellipsis (only the ellipsis, or nothing, when even that is too wide).
std::string FitText(const DeviceContext& dc, std::string_view text, int width);

// TextOut of `text`, cut by FitText so that it ends before `limit`: the x
// where the next column begins (left aligned), or where the previous one
// ends (right aligned).
void TextOutWithin(DeviceContext& dc, int x, int y, TextAlign align, std::string_view text,
                   int limit);

// Splits text into the lines DrawText draws: breaks at line feeds (a CR
// before one is dropped) and, when width > 0, at blanks so that every line
// measures at most width by measure(line); a word wider than width stands on a
// line of its own, or with breakWords is broken after the last character that
// fits (at least one character a line). Blanks at a break are dropped. An
// empty text is one empty line.
template <typename Measure>
std::vector<std::string_view> WrapText(std::string_view text, int width, Measure&& measure,
                                       bool breakWords = false) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (true) {
        std::size_t nl = text.find('\n', start);
        std::string_view para =
            text.substr(start, nl == std::string_view::npos ? text.npos : nl - start);
        if (!para.empty() && para.back() == '\r')
            para.remove_suffix(1);
        if (width <= 0 || measure(para) <= width) {
            lines.push_back(para);
        } else {
            // Greedy fill: take words while the line still fits.
            std::size_t pos = 0;
            while (pos < para.size()) {
                std::size_t end = pos;  // end of the last word that fits
                std::size_t scan = pos;
                bool tooWide = false;
                while (scan < para.size()) {
                    std::size_t wordEnd = para.find(' ', scan);
                    if (wordEnd == std::string_view::npos)
                        wordEnd = para.size();
                    if (end != pos && measure(para.substr(pos, wordEnd - pos)) > width)
                        break;
                    end = wordEnd;
                    if (measure(para.substr(pos, end - pos)) > width) {
                        tooWide = true;  // a single word too wide: it stands alone
                        break;
                    }
                    scan = wordEnd;
                    while (scan < para.size() && para[scan] == ' ') ++scan;
                }
                if (tooWide && breakWords) {
                    // The longest start of the word that fits, one character at least.
                    std::size_t cut = pos + 1;
                    while (cut < end && measure(para.substr(pos, cut + 1 - pos)) <= width) ++cut;
                    end = cut;
                }
                lines.push_back(para.substr(pos, end - pos));
                pos = end;
                while (pos < para.size() && para[pos] == ' ') ++pos;
            }
        }
        if (nl == std::string_view::npos)
            break;
        start = nl + 1;
    }
    return lines;
}

inline std::vector<std::string_view> DeviceContext::wrapLines(std::string_view text, int width,
                                                              bool breakWords) const {
    return WrapText(
        text, width, [this](std::string_view line) { return textWidth(line); }, breakWords);
}

}  // namespace platform
