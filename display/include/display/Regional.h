// The regional settings of [intl] in WIN.INI that the display forms use. Read
// once at start-up by ReadRegionalSettings; a change to WIN.INI takes effect at
// the next start. Until read, all three are empty.
#pragma once

#include <string>

namespace display {

struct RegionalSettings {
    std::string list;       // "sList": between keywords in article rows; up to 9 characters
    std::string shortDate;  // "sShortDate": the picture of FormatShortDate; up to 19
    std::string thousand;   // "sThousand": between digit groups of FormatCount; up to 9
};

inline constexpr int ListSeparatorMax = 9;
inline constexpr int ShortDateMax = 19;
inline constexpr int ThousandSeparatorMax = 9;

const RegionalSettings& Regional();
// For tests and tools that set the forms without a WIN.INI.
void SetRegionalSettings(const RegionalSettings& settings);

// Reads "sList", "sShortDate" and "sThousand" in this order from WIN.INI, each
// with its default; the section, key names and defaults come from the string
// table.
void ReadRegionalSettings();

}  // namespace display
