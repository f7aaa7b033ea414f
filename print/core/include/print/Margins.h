// Margins and the printable area: the arithmetic of a print job and the
// check of Page Setup.
#pragma once

#include <string_view>

#include "platform/PrintDevice.h"
#include "print/PrintSettings.h"
#include "shell/ListPrinter.h"

namespace print {

// Inches per unit: 1.0 for inches, 0.03937 for millimetres (the printed
// margins use this constant, not 1 / 25.4).
double UnitFactor(Units units);

// The number a stored margin text stands for, as a print job reads it: its
// leading decimal number ("0.5", " 2", "1.25in" gives 1.25), 0 when it does
// not begin with one ("abc", ""). No exponents, hexadecimal or "inf".
double MarginValue(std::string_view text);

// A margin in device pixels: trunc(dpi × v × f), v the text's value (below 0
// counts as 0), f the unit factor; very large values are held at 1e9.
int MarginPixels(std::string_view text, int dpi, Units units);

// The printable area of a page with these margins: the top and left
// margins, the device's size less both margins of each direction. Width or
// height may come out 0 or negative.
shell::PrintArea ComputePrintArea(const platform::PageCaps& caps, const MarginTexts& margins,
                                  Units units);

// What Page Setup finds wrong with the margins typed.
enum class MarginFault { None, NotANumber, Negative, NoRoom };
struct MarginCheck {
    MarginFault fault = MarginFault::None;
    int side = -1;  // the first margin at fault (MarginSide), -1 for NoRoom
    bool operator==(const MarginCheck&) const = default;
};

// Strict reading of a margin typed: blanks around a decimal number (sign,
// digits, one point). False for anything else.
bool ReadMarginNumber(std::string_view text, double* value);

// Checks the four texts: each a number, none negative, and the area they
// leave on this device holds at least one line and one column of its font
// (lineHeight and charWidth in device pixels).
MarginCheck CheckMargins(const MarginTexts& margins, Units units, const platform::PageCaps& caps,
                         int lineHeight, int charWidth);

// The message for a fault (code page 1252), empty for None.
std::string MarginMessage(const MarginCheck& check);

}  // namespace print
