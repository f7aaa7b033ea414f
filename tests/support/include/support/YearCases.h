// The years every layer is tried with: what a user types or a file holds, the
// byte it is kept as (nullopt: refused), how the windows show it and how an
// exchange line writes it. One table for the display, the editor, the search
// dialog, the import, the export and the tool.
#pragma once

#include <cstdint>
#include <optional>

namespace years_test {

struct YearCase {
    const char* typed;
    std::optional<std::uint8_t> byte;
    const char* shown;    // FormatDayYear without a day: "" for no year
    const char* written;  // the exchange line's year field
};

inline constexpr std::optional<std::uint8_t> kRefused = std::nullopt;

inline const YearCase kYearCases[] = {
    {"1901", 1, "1901", "1"},      {"1999", 99, "1999", "99"},    {"2000", 100, "2000", "2000"},
    {"2024", 124, "2024", "2024"}, {"2154", 254, "2154", "2154"}, {"0", 0, "", "0"},
    {"99", 99, "1999", "99"},      {"5", 5, "1905", "5"},         {"24", 24, "1924", "24"},
    {"100", kRefused, "", ""},     {"1900", kRefused, "", ""},    {"2155", kRefused, "", ""},
    {"-1", kRefused, "", ""},
};

}  // namespace years_test
