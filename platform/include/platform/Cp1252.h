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

// Letters and digits of the code page, the characters words are made of:
// 0-9, a-z, A-Z and the code page's letters (accented letters, \xC6 \xE6,
// \x8C \x9C, \xDE \xFE, \xDF, \xB5, the ordinals \xAA and \xBA, \x83).
// Everything else (blanks, punctuation, symbols, \xD7 and \xF7) separates words.
bool IsAnsiWordChar(unsigned char c);
// A letter or digit folded for finding words: lower-cased (AnsiLowerChar),
// then without its accent (\xE9 e acute gives e, \xC7 C cedilla gives c,
// \xF8 o slash gives o, \x9A s caron gives s, \xFF y diaeresis gives y).
// Letters that are no accented letter stay themselves in lower case (\xE6,
// \x9C, \xFE, \xDF, \xB5). 0 for a byte that is no word character.
unsigned char AnsiFoldChar(unsigned char c);
// Whether `text` matches `pattern`, in which each "*" stands for any run of
// characters (none included); every other byte matches itself. Greedy, the
// last "*" seen taking one more character each time the rest fails: linear
// in practice. The keyword criteria and the query language's words use it.
bool StarPatternMatches(std::string_view pattern, std::string_view text);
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
