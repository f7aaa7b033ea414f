// What the year byte means. Articles, location records, the keys that carry
// an issue and search criteria hold a year in one byte:
//
//   0            no year
//   1 .. 99      1901 .. 1999 (all that older catalogues and exchange files
//                hold; they read as they always did)
//   100 .. 254   2000 .. 2154
//   255          any year (search criteria only)
//
// The byte is the year minus 1900, so every key that carries it keeps the
// years in calendar order (1999 before 2000) and no byte of the file layout
// changes. Every place that turns a typed or read year into the byte, or the
// byte into a shown or written year, goes through these functions.
#pragma once

#include <cstdint>
#include <optional>

namespace display {

inline constexpr int kYearBase = 1900;   // the year of byte 0 (which itself means no year)
inline constexpr int kFirstYear = 1901;  // byte 1
inline constexpr int kLastYear = 2154;   // byte 254
inline constexpr int kLastTwoDigitYear = 99;
inline constexpr std::uint8_t kNoYear = 0;

// The year of a byte: 1900 + byte; 0 for no year.
constexpr int YearOfByte(std::uint8_t byte) {
    return byte == kNoYear ? 0 : kYearBase + byte;
}

// The byte of a year as a user types it or a file holds it: 0 is no year;
// 1 to 99 keep their older meaning, 1901 to 1999; 1901 to 2154 are
// themselves. Any other number (negative, 100 to 1900, after 2154) is no
// year Tabrix can keep: nullopt.
constexpr std::optional<std::uint8_t> ByteOfYear(long long year) {
    if (year >= 0 && year <= kLastTwoDigitYear)
        return static_cast<std::uint8_t>(year);
    if (year >= kFirstYear && year <= kLastYear)
        return static_cast<std::uint8_t>(year - kYearBase);
    return std::nullopt;
}

// The number an exchange line or a clipboard line carries: the two digits
// older readers of those files expect up to 1999 (and 0 for no year), the
// four-digit year after it.
constexpr int WrittenYear(std::uint8_t byte) {
    return byte <= kLastTwoDigitYear ? byte : kYearBase + byte;
}

// The last two digits of the year, as a two-digit year picture shows them
// (0 for byte 0, as before).
constexpr int TwoDigitYear(std::uint8_t byte) {
    return (kYearBase + byte) % 100;
}

}  // namespace display
