#include "display/Format.h"

#include <cstdio>

#include "display/Regional.h"
#include "display/Year.h"
#include "platform/MessageBox.h"
#include "resources/StringIds.h"

namespace display {
namespace {

// Formats one number with printf.
std::string Printf(const char* format, int value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The text for a run of `length` equal picture letters: 1 gives "%d", 2
// "%2.2d"; for the year byte 2 gives the year's last two digits and 4 the
// four-digit year (1900 + the byte); other lengths nothing.
std::string PictureField(char letter, std::size_t length, int value) {
    if (letter == 'y') {
        const auto byte = static_cast<std::uint8_t>(value);
        if (length == 2)
            return Printf("%2.2d", TwoDigitYear(byte));
        if (length == 4)
            return Printf("%4.4d", kYearBase + byte);
        return {};
    }
    if (length == 1)
        return Printf("%d", value);
    if (length == 2)
        return Printf("%2.2d", value);
    return {};
}

}  // namespace

std::string MonthName(int monthCode) {
    // Codes above Winter have no text in the table; they give "" like 0.
    if (monthCode <= MonthNone || monthCode > MonthWinter)
        return {};
    return platform::LoadText(resources::MonthNameId(monthCode));
}

std::string FormatDayYear(int day, int year) {
    std::string text;
    if (day != 0 && year != 0)
        text = Printf("%2.2d, ", day);
    if (year != 0)
        text += Printf("%4.4d", YearOfByte(static_cast<std::uint8_t>(year)));
    return text;
}

std::string FormatVolume(int major, int minor) {
    if (major == 0 && minor == 0)
        return {};
    char text[32];
    std::snprintf(text, sizeof text, "V%2.2d-%2.2d", major, minor);
    return text;
}

std::string FormatCount(std::uint32_t value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%lu", static_cast<unsigned long>(value));
    const std::string& separator = Regional().thousand;
    // Built from the last digit to the first, then turned around. The whole
    // number is kept whatever the separator's length.
    std::string reversed;
    int inGroup = 0;
    for (const char* p = digits + std::char_traits<char>::length(digits); p != digits;) {
        if (inGroup == 3) {
            reversed.append(separator.rbegin(), separator.rend());
            inGroup = 0;
        }
        reversed.push_back(*--p);
        ++inGroup;
    }
    return std::string(reversed.rbegin(), reversed.rend());
}

std::string FormatShortDate(int monthCode, int day, int year) {
    if (monthCode == 0 && day == 0 && year == 0)
        return {};
    const std::string& picture = Regional().shortDate;
    std::string text;
    for (std::size_t i = 0; i < picture.size();) {
        const char c = picture[i];
        if (c != 'M' && c != 'd' && c != 'y') {
            text.push_back(c);
            ++i;
            continue;
        }
        std::size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c) ++run;
        const int value = c == 'M' ? monthCode : c == 'd' ? day : year;
        text += PictureField(c, run, value);
        i += run;
    }
    return text;
}

}  // namespace display
