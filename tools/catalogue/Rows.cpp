/*
 * Turns article, keyword and location records into single lines of text for the listing commands.
 * Each row is put together in the catalogue's code page with a tab between columns, and converted
 * to UTF-8 once, as the last step. Numbers, dates and volumes go through the display functions. No
 * newline is added; the callers do that.
 */
#include "Rows.h"

#include "ToolIo.h"
#include "display/Format.h"
#include "display/Regional.h"

namespace tool {

namespace {

using store::TextOf;

// FormatCount takes an unsigned number, so the sign is written apart. The negation is done in int,
// so even -32768 gives 32768 without overflow.
std::string Page(std::int16_t page) {
    return page < 0 ? "-" + display::FormatCount(static_cast<std::uint32_t>(-page))
                    : display::FormatCount(static_cast<std::uint32_t>(page));
}

}  // namespace

std::string ArticleRow(const store::ArticleRecord& r) {
    std::string keywords;
    for (const auto& slot : r.keywords) {
        // Empty slots are skipped wherever they stand, so "A", "" and "B" with a comma as list
        // separator give "A, B".
        if (slot[0] == '\0') {
            continue;
        }
        if (!keywords.empty()) {
            keywords += display::Regional().list + " ";
        }
        keywords += TextOf(slot);
    }
    std::string row;
    row += TextOf(r.name);
    row += '\t';
    row += TextOf(r.location);
    row += '\t' + display::MonthName(r.month);
    row += '\t' + display::FormatDayYear(r.day, r.year);
    row += '\t' + display::FormatVolume(r.volumeMajor, r.volumeMinor);
    row += '\t' + Page(r.page);
    row += '\t' + keywords;
    row += '\t';
    row += TextOf(r.description);
    return Utf8(row);
}

std::string KeywordRow(const store::KeywordRecord& k) {
    return Utf8(std::string(TextOf(k.name)) + '\t' +
                display::FormatCount(static_cast<std::uint32_t>(k.count)));
}

std::string LocationRow(const store::LocationRecord& l) {
    std::string row(TextOf(l.name));
    row += '\t' + display::MonthName(l.month);
    row += '\t' + display::FormatDayYear(l.day, l.year);
    row += '\t' + display::FormatVolume(l.volumeMajor, l.volumeMinor);
    row += '\t' + display::FormatCount(static_cast<std::uint32_t>(l.count));
    return Utf8(row);
}

}  // namespace tool
