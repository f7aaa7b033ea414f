#include "platform/DeviceContext.h"

namespace platform {

std::string FitText(const DeviceContext& dc, std::string_view text, int width) {
    if (dc.textWidth(text) <= width)
        return std::string(text);
    const std::string_view ellipsis(&kEllipsis, 1);
    if (dc.textWidth(ellipsis) > width)
        return std::string();
    // The longest prefix that leaves room for the ellipsis; widths grow with
    // the length, so a binary search finds it.
    std::size_t fits = 0;
    std::size_t tooLong = text.size();
    while (tooLong - fits > 1) {
        const std::size_t middle = fits + (tooLong - fits) / 2;
        std::string candidate(text.substr(0, middle));
        candidate += kEllipsis;
        if (dc.textWidth(candidate) <= width)
            fits = middle;
        else
            tooLong = middle;
    }
    std::string fitted(text.substr(0, fits));
    // A cut after a blank would leave "word …".
    while (!fitted.empty() && fitted.back() == ' ') fitted.pop_back();
    fitted += kEllipsis;
    return fitted;
}

void TextOutWithin(DeviceContext& dc, int x, int y, TextAlign align, std::string_view text,
                   int limit) {
    const int width = align == TextAlign::Left ? limit - x : x - limit;
    if (dc.textWidth(text) <= width) {
        dc.textOut(x, y, align, text);
        return;
    }
    const std::string fitted = FitText(dc, text, width);
    if (!fitted.empty())
        dc.textOut(x, y, align, fitted);
}

}  // namespace platform
