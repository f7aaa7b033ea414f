// The text rules shared by the fields of the article editor and the search
// dialog (all text here is code page 1252).
//
// No stored text may hold a TAB or a line break: TAB and CR LF separate the
// fields and lines of the stored article text, the exchange files and the
// clipboard, and a NUL would end a stored text early. So the single-line
// fields keep only what comes before their first TAB, CR, LF or NUL, and a
// description's are stored as blanks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace articles {

// Cuts the text before its first TAB, CR, LF or NUL; true when it cut.
bool CutAtBreak(std::string& text);

// The description as it is stored: every TAB, CR, LF and NUL a blank.
std::string DescriptionText(std::string_view text);

// The value of a field read as the dialog manager reads a signed 16-bit
// whole number: leading blanks, an optional "-", then digits to the end of
// the text, within -32768..32767. nullopt for anything else (also empty).
std::optional<int> SignedWholeNumber(std::string_view text);

// The standard decimal conversion of a field: leading white space and a
// sign, then digits up to the first other character; 0 when there are none.
// (Values beyond the 16-bit range stop growing there.)
int DecimalValue(std::string_view text);

// The year byte of a Year field (display/Year.h): empty is no year (0);
// otherwise a signed whole number display::ByteOfYear takes: 1901 to 2154,
// or one or two digits in their older meaning (19xx). nullopt for anything
// else.
std::optional<std::uint8_t> YearFieldByte(std::string_view text);
// A Year field's text for a year byte: its four-digit year, "0" for none.
std::string YearFieldText(std::uint8_t byte);
// What a Year field shows once the user leaves it: a year it holds is shown
// as the four digits it was read as ("24" becomes "1924", " 2024" "2024"),
// so that nobody keeps 1924 meaning 2024 without seeing it. Any other text
// (empty, no year, what the rule refuses, "*") stays as it is.
std::string ShownYearField(std::string_view text);

}  // namespace articles
