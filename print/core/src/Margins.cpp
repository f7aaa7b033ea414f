#include "print/Margins.h"

#include <cmath>

#include "platform/MessageBox.h"
#include "platform/TextFormat.h"
#include "resources/StringIds.h"

namespace print {

namespace {

constexpr double kMillimetreFactor = 0.03937;
// The margins' names in messages, by MarginSide.
constexpr resources::StringId kMarginNames[4] = {
    resources::kMarginNameTop, resources::kMarginNameBottom, resources::kMarginNameLeft,
    resources::kMarginNameRight};
constexpr double kLargestPixels = 1e9;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads sign, digits and a decimal fraction from the start of text; the
// number of characters read (0 when there is no number).
std::size_t LeadingNumber(std::string_view text, double* value) {
    // For "12.5" the digits build 12, then 5 × 0.1 is added. "5." and ".5" are numbers too, while
    // "-" or "." alone has no digit: the result is 0 and *value stays untouched.
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    double v = 0;
    bool digits = false;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        v = v * 10 + (text[i] - '0');
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        double scale = 0.1;
        for (; i < text.size() && IsDigit(text[i]); ++i) {
            v += (text[i] - '0') * scale;
            scale /= 10;
            digits = true;
        }
    }
    if (!digits)
        return 0;
    *value = negative ? -v : v;
    return i;
}

std::string_view SkipBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    return text;
}

}  // namespace

double UnitFactor(Units units) {
    return units == Units::Inches ? 1.0 : kMillimetreFactor;
}

double MarginValue(std::string_view text) {
    double value = 0;
    return LeadingNumber(SkipBlanks(text), &value) != 0 ? value : 0.0;
}

int MarginPixels(std::string_view text, int dpi, Units units) {
    const double value = MarginValue(text);
    if (value <= 0 || dpi <= 0)
        return 0;
    // 25.4 mm at 600 dpi is 25.4 × 0.03937 = 0.999998 inches, so 599.9988 pixels, cut to 599.
    const double pixels = dpi * (value * UnitFactor(units));
    // The cap must come before the cast, because converting a double beyond the range of int is
    // undefined.
    return static_cast<int>(std::trunc(std::min(pixels, kLargestPixels)));
}

shell::PrintArea ComputePrintArea(const platform::PageCaps& caps, const MarginTexts& margins,
                                  Units units) {
    // Top and bottom go by the vertical resolution, left and right by the horizontal one; the two
    // may differ on a device.
    const int top = MarginPixels(margins[kTop], caps.logPixelsY, units);
    const int bottom = MarginPixels(margins[kBottom], caps.logPixelsY, units);
    const int left = MarginPixels(margins[kLeft], caps.logPixelsX, units);
    const int right = MarginPixels(margins[kRight], caps.logPixelsX, units);
    shell::PrintArea area;
    area.top = top;
    area.left = left;
    // In 64 bits: margins of up to 1e9 pixels each.
    area.width = static_cast<int>(
        std::max<long long>(-kLargestPixels, static_cast<long long>(caps.horzRes) - right - left));
    // A page 6000 pixels high with margins of 600 and 900 leaves 4500. Results below -1e9 are held
    // there, and callers must expect 0 or less.
    area.height = static_cast<int>(
        std::max<long long>(-kLargestPixels, static_cast<long long>(caps.vertRes) - bottom - top));
    return area;
}

bool ReadMarginNumber(std::string_view text, double* value) {
    text = SkipBlanks(text);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    double v = 0;
    const std::size_t read = LeadingNumber(text, &v);
    // "1.25in" has six characters of which four are read, so it is refused here although
    // MarginValue takes it as 1.25.
    if (read == 0 || read != text.size())
        return false;
    *value = v;
    return true;
}

MarginCheck CheckMargins(const MarginTexts& margins, Units units, const platform::PageCaps& caps,
                         int lineHeight, int charWidth) {
    // The texts are checked before the area, because ComputePrintArea would silently count an
    // unreadable or negative margin as 0. The first fault in the order top, bottom, left, right is
    // the one reported.
    for (int side = 0; side < 4; ++side) {
        double value = 0;
        if (!ReadMarginNumber(margins[static_cast<std::size_t>(side)], &value))
            return {MarginFault::NotANumber, side};
        if (value < 0)
            return {MarginFault::Negative, side};
    }
    const shell::PrintArea area = ComputePrintArea(caps, margins, units);
    // The floor of 1 keeps an area without width or height from passing when the font measures
    // come in as 0.
    if (area.height < std::max(lineHeight, 1) || area.width < std::max(charWidth, 1))
        return {MarginFault::NoRoom, -1};
    return {};
}

std::string MarginMessage(const MarginCheck& check) {
    switch (check.fault) {
        case MarginFault::None:
            break;
        case MarginFault::NotANumber:
        case MarginFault::Negative: {
            const std::string side =
                platform::LoadText(kMarginNames[static_cast<std::size_t>(check.side)]);
            return platform::FormatTextId(check.fault == MarginFault::NotANumber
                                              ? resources::kMarginNotANumber
                                              : resources::kMarginNegative,
                                          {side});
        }
        case MarginFault::NoRoom:
            return platform::LoadText(resources::kMarginsLeaveNoRoom);
    }
    return {};
}

}  // namespace print
