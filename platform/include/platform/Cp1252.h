// Code page 1252 ("ANSI") text: the character set of catalogue and exchange
// files. Upper- and lower-casing by that code page's case pairs, and
// conversion to and from UTF-8 for the GUI's edge.
#pragma once

#include <string>
#include <string_view>

namespace platform {

unsigned char AnsiUpperChar(unsigned char c);
unsigned char AnsiLowerChar(unsigned char c);
// Upper-cases in place up to the first NUL (or n bytes).
void AnsiUpper(char* text);
void AnsiUpperBuff(char* text, std::size_t n);
void AnsiLower(char* text);
// Copies: a string literal or other const text comes here, not to the
// in-place forms above.
std::string AnsiUpper(std::string_view text);
std::string AnsiLower(std::string_view text);
inline std::string AnsiUpper(const char* text) {
    return AnsiUpper(std::string_view(text));
}
inline std::string AnsiLower(const char* text) {
    return AnsiLower(std::string_view(text));
}

// UTF-8 to code page 1252. Returns false (and converts what it can, with '?'
// for the rest) when a character has no place in the code page.
bool Utf8ToCp1252(std::string_view utf8, std::string* out);
std::string Cp1252ToUtf8(std::string_view cp1252);
// True when every character of the UTF-8 text has a place in code page 1252.
bool FitsCp1252(std::string_view utf8);

}  // namespace platform
