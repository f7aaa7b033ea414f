/*
 * Keeps one process-wide set of regional texts, filled from WIN.INI by a loop over a table and
 * read back by reference when dates and counts are formatted.
 */
#include "display/Regional.h"

#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "resources/StringIds.h"

namespace display {
namespace {

RegionalSettings g_regional;

struct Setting {
    resources::StringId keyId;
    resources::StringId defaultId;
    int maxLength;
    std::string RegionalSettings::*field;
};
// The loop reads in row order, so reordering rows changes the order of the WIN.INI reads.
constexpr Setting kSettings[] = {
    {resources::kListSepKey, resources::kListSepDefault, ListSeparatorMax, &RegionalSettings::list},
    {resources::kShortDateKey, resources::kShortDateDefault, ShortDateMax,
     &RegionalSettings::shortDate},
    {resources::kThousandKey, resources::kThousandDefault, ThousandSeparatorMax,
     &RegionalSettings::thousand},
};

}  // namespace

const RegionalSettings& Regional() {
    return g_regional;
}

// Stores the texts as given, without the length limits that ReadRegionalSettings applies.
void SetRegionalSettings(const RegionalSettings& settings) {
    g_regional = settings;
}

void ReadRegionalSettings() {
    for (const Setting& s : kSettings) {
        const std::string section = platform::LoadText(resources::kIntlSection);
        const std::string key = platform::LoadText(s.keyId);
        const std::string fallback = platform::LoadText(s.defaultId);
        std::string value =
            platform::GetProfileString(section.c_str(), key.c_str(), fallback.c_str());
        // Longer values are cut, not rejected: a 12-byte thousands separator keeps its first 9
        // bytes.
        if (value.size() > static_cast<std::size_t>(s.maxLength))
            value.resize(s.maxLength);
        g_regional.*s.field = value;
    }
}

}  // namespace display
