// Text forms of dates, seasons, volumes and counts, shared by the windows, the
// printouts, Get Info and the clipboard, and the widths of the columns that
// hold them. Each formatter is a pure function of its arguments and of the
// regional settings (display/Regional.h); each returns a new text.
#pragma once

#include <cstdint>
#include <string>

namespace display {

// Column widths in average character widths of the window's or printer's font.
inline constexpr int DateColumnWidth = 18;    // month name left, FormatDayYear right
inline constexpr int VolumeColumnWidth = 6;   // FormatVolume
inline constexpr int NumberColumnWidth = 11;  // a page number or FormatCount, right-aligned

// Month codes as the records hold them.
inline constexpr int MonthNone = 0;
inline constexpr int MonthSpring = 13;
inline constexpr int MonthWinter = 16;

// "" for 0 and for codes above 16; else "January" ... "December", "Spring",
// "Summer", "Fall", "Winter" from the string table.
std::string MonthName(int monthCode);
// "05, 1991" for day 5, year byte 91; "2024" for byte 124 without a day;
// "" without a year (display/Year.h says what the byte means).
std::string FormatDayYear(int day, int year);
// "V03-12"; "" when both numbers are 0.
std::string FormatVolume(int major, int minor);
// Decimal with the "sThousand" separator between groups of three digits.
std::string FormatCount(std::uint32_t value);
// The date in the "sShortDate" picture; "" when all three are 0. "yy" is the
// year's last two digits, "yyyy" its four digits.
std::string FormatShortDate(int monthCode, int day, int year);

}  // namespace display
