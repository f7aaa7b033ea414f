/*
 * Converts the text of entry fields to stored values and back: line breaks are cut off or blanked,
 * numbers are parsed, and a year travels as a single byte. The year functions build on the strict
 * SignedWholeNumber, which answers nullopt for text it cannot take whole, while DecimalValue makes
 * do with the digits it finds.
 */
#include "articles/FieldText.h"

#include <algorithm>

#include "display/Year.h"

namespace articles {

namespace {

bool IsBreak(char c) {
    return c == '\t' || c == '\r' || c == '\n' || c == '\0';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

bool CutAtBreak(std::string& text) {
    const auto at = std::find_if(text.begin(), text.end(), IsBreak);
    if (at == text.end())
        return false;
    text.erase(at, text.end());
    return true;
}

std::string DescriptionText(std::string_view text) {
    std::string flat(text);
    std::replace_if(flat.begin(), flat.end(), IsBreak, ' ');
    return flat;
}

std::optional<int> SignedWholeNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative)
        ++i;
    // Blanks alone or a lone "-" end here; blanks after the digits fail in the loop.
    if (i == text.size())
        return std::nullopt;
    long value = 0;
    for (; i < text.size(); ++i) {
        if (!IsDigit(text[i]))
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
        // Tested at each digit, so no length of text can overflow value. 32768 must still pass
        // here because "-32768" is valid; the test after the sign refuses it when positive.
        if (value > 32768)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > 32767)
        return std::nullopt;
    return static_cast<int>(value);
}

int DecimalValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long value = 0;
    // Held at 100000 at each digit against overflow: "1234567" gives 100000, "12ab" gives 12 and
    // "abc" gives 0.
    for (; i < text.size() && IsDigit(text[i]); ++i)
        value = std::min(value * 10 + (text[i] - '0'), 100000L);
    return static_cast<int>(negative ? -value : value);
}

std::optional<std::uint8_t> YearFieldByte(std::string_view text) {
    // An empty field is a valid "no year"; one holding only blanks is refused below.
    if (text.empty())
        return display::kNoYear;
    const std::optional<int> value = SignedWholeNumber(text);
    if (!value)
        return std::nullopt;
    return display::ByteOfYear(*value);
}

std::string YearFieldText(std::uint8_t byte) {
    return std::to_string(display::YearOfByte(byte));
}

std::string ShownYearField(std::string_view text) {
    const std::optional<std::uint8_t> byte = YearFieldByte(text);
    if (!byte || *byte == display::kNoYear)
        return std::string(text);
    return YearFieldText(*byte);
}

}  // namespace articles
