/*
 * Turns profile text into print settings: the default printer's names, the place a job goes to,
 * the units and the four margins. ReadDefaultPrinter passes the profile entry through
 * ParseDeviceEntry, and ResolvePrinter makes either a PDF file or a queue of the names. Margins
 * stay text, not numbers, and are read and written through one table of keys. Nothing is kept here
 * between calls.
 */
#include "print/PrintSettings.h"

#include <cstdlib>

#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "resources/StringIds.h"

namespace print {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The order top, bottom, left, right is the index order of MarginTexts; the Page Setup dialog
// fills its fields by the same index, so both have to change together.
constexpr resources::StringId kMarginKeys[4] = {
    resources::kKeyTopMargin, resources::kKeyBottomMargin, resources::kKeyLeftMargin,
    resources::kKeyRightMargin};

}  // namespace

// "Office, cups , lp0" gives device "Office", driver "cups" and port "lp0". Only the first two
// commas split; without a second one the port stays empty. No comma, or an empty device, gives no
// value.
std::optional<PrinterNames> ParseDeviceEntry(std::string_view entry) {
    const std::size_t first = entry.find(',');
    if (first == std::string_view::npos)
        return std::nullopt;
    PrinterNames names;
    names.device = std::string(Trim(entry.substr(0, first)));
    if (names.device.empty())
        return std::nullopt;
    const std::string_view rest = entry.substr(first + 1);
    const std::size_t second = rest.find(',');
    names.driver = std::string(Trim(rest.substr(0, second)));
    if (second != std::string_view::npos)
        names.port = std::string(Trim(rest.substr(second + 1)));
    return names;
}

void ReadDefaultPrinter(PrinterNames& names) {
    const std::string entry = platform::GetProfileString(kWindowsSection, kDeviceKey, "");
    // An entry that cannot be parsed leaves the caller's names as they were.
    if (std::optional<PrinterNames> read = ParseDeviceEntry(entry))
        names = *read;
}

bool IsPdfDriver(std::string_view driver) {
    const std::string_view pdf = kPdfDriver;
    if (driver.size() != pdf.size())
        return false;
    // Setting bit 0x20 turns an ASCII capital into its small letter ('P' 0x50 becomes 'p' 0x70),
    // so kPdfDriver has to be in small letters to match.
    for (std::size_t i = 0; i < pdf.size(); ++i)
        if ((driver[i] | 0x20) != pdf[i])
            return false;
    return true;
}

// The order decides: the PDF driver wins even when a device is named, then a named device, then
// the default queue as an empty name, and last the fallback file.
PrinterTarget ResolvePrinter(const PrinterNames& names, bool haveDefaultQueue,
                             const std::string& fallbackFile) {
    if (IsPdfDriver(names.driver))
        return {true, names.port.empty() ? fallbackFile : names.port};
    if (!names.device.empty())
        return {false, names.device};
    if (haveDefaultQueue)
        return {false, std::string()};
    return {true, fallbackFile};
}

std::string FallbackPdfFile() {
    const char* home = std::getenv("HOME");
    // An unset or empty HOME becomes ".", so dir is not empty when back() reads it.
    std::string dir = home && *home ? home : ".";
    if (dir.back() != '/')
        dir += '/';
    return dir + platform::LoadText(resources::kProgramName) + ".pdf";
}

Units ReadUnits() {
    const std::string section = platform::LoadText(resources::kIntlSection);
    return platform::GetProfileInt(section.c_str(), kMeasureKey, kMeasureDefault) != 0
               ? Units::Inches
               : Units::Millimetres;
}

std::string UnitsLabel(Units units) {
    return platform::LoadText(units == Units::Inches ? resources::kUnitsInches
                                                     : resources::kUnitsMillimetres);
}

MarginTexts ReadMarginTexts(const std::string& iniFile) {
    MarginTexts texts;
    const std::string section = platform::LoadText(resources::kProgramName);
    for (int side = 0; side < 4; ++side) {
        const std::string key = platform::LoadText(kMarginKeys[side]);
        texts[static_cast<std::size_t>(side)] = platform::GetPrivateProfileString(
            section.c_str(), key.c_str(), kMarginDefault, iniFile.c_str());
    }
    return texts;
}

bool WriteMarginTexts(const std::string& iniFile, const MarginTexts& texts) {
    const std::string section = platform::LoadText(resources::kProgramName);
    for (int side = 0; side < 4; ++side) {
        const std::string key = platform::LoadText(kMarginKeys[side]);
        // The first failed write ends the loop; the sides before it are not put back.
        if (!platform::WritePrivateProfileString(section.c_str(), key.c_str(),
                                                 texts[static_cast<std::size_t>(side)].c_str(),
                                                 iniFile.c_str()))
            return false;
    }
    return true;
}

}  // namespace print
