/*
 * Checks the Windows-1252 functions for case, for folding letters in word search and for
 * conversion to and from UTF-8, along with the matching of star patterns. The tests share no state
 * and need no order. Tables pin chosen bytes to exact results, while loops over the code page
 * check rules such as symmetry. The conversion tests look at the returned flag and the converted
 * text separately, since text that does not fit is still converted.
 */
#include "platform/Cp1252.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

// Every case pair of the code page, and the characters that have none.
TEST(Cp1252Case, PairsGoBothWays) {
    struct Pair {
        unsigned char lower, upper;
    };
    // The ends of each range and the odd pairs. Most partners lie 0x20 apart, but 0x9A, 0x9C and
    // 0x9E lie 0x10 above theirs, and 0xFF pairs with 0x9F, not with 0xDF.
    const Pair pairs[] = {{'a', 'A'},   {'z', 'Z'},   {0xE0, 0xC0}, {0xF6, 0xD6}, {0xF8, 0xD8},
                          {0xFE, 0xDE}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F}};
    for (const Pair& p : pairs) {
        SCOPED_TRACE(testing::Message() << std::hex << int{p.lower});
        EXPECT_EQ(AnsiUpperChar(p.lower), p.upper);
        EXPECT_EQ(AnsiLowerChar(p.upper), p.lower);
        EXPECT_EQ(AnsiUpperChar(p.upper), p.upper);
        EXPECT_EQ(AnsiLowerChar(p.lower), p.lower);
    }
}

// Several of these lie 0x20 apart like real pairs, such as 0xD7 and 0xF7 or 0x40 and 0x60, so a
// mapping by plain ranges would wrongly join them.
TEST(Cp1252Case, CharactersWithoutPartnerStay) {
    // ÷ ×, ß, µ, the byte before 'a' and after 'z', € and the C1 gaps.
    for (unsigned c : {0xF7u, 0xD7u, 0xDFu, 0xB5u, 0x40u, 0x5Bu, 0x60u, 0x7Bu, 0x80u, 0x81u, 0x9Bu,
                       0x9Du, 0xAAu, 0xBAu, 0x00u, 0x7Fu}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(AnsiUpperChar(static_cast<unsigned char>(c)), c);
        EXPECT_EQ(AnsiLowerChar(static_cast<unsigned char>(c)), c);
    }
}

// Folding for finding words: case and accents go, other letters stay, and
// what is no letter or digit gives 0.
TEST(Cp1252Fold, AccentsAndCaseGoLettersStay) {
    struct Case {
        unsigned char in, folded;
    };
    // Letters without a plain base letter fold to their own lower case, so 0xC6 gives 0xE6, and
    // 0xDF and 0xB5 stay. The raised letters 0xAA and 0xBA count as a and o, but the raised digit
    // 0xB2 is no word character.
    const Case cases[] = {
        {'a', 'a'},   {'Q', 'q'},   {'7', '7'},   {0xE9, 'e'},  {0xC9, 'e'},  {0xC0, 'a'},
        {0xC5, 'a'},  {0xE5, 'a'},  {0xC7, 'c'},  {0xE7, 'c'},  {0xD1, 'n'},  {0xD6, 'o'},
        {0xD8, 'o'},  {0xF8, 'o'},  {0xDC, 'u'},  {0xFC, 'u'},  {0xDD, 'y'},  {0xFD, 'y'},
        {0xFF, 'y'},  {0x9F, 'y'},  {0x8A, 's'},  {0x9A, 's'},  {0x8E, 'z'},  {0x9E, 'z'},
        {0xD0, 'd'},  {0xF0, 'd'},  {0xEF, 'i'},  {0xCC, 'i'},  {0x83, 'f'},  {0xAA, 'a'},
        {0xBA, 'o'},  {0xC6, 0xE6}, {0xE6, 0xE6}, {0x8C, 0x9C}, {0x9C, 0x9C}, {0xDE, 0xFE},
        {0xFE, 0xFE}, {0xDF, 0xDF}, {0xB5, 0xB5}, {' ', 0},     {'-', 0},     {'\'', 0},
        {'*', 0},     {0xD7, 0},    {0xF7, 0},    {0x80, 0},    {0x96, 0},    {0xA0, 0},
        {0xB2, 0},    {0xBF, 0},    {0x00, 0},    {'@', 0},     {'[', 0},     {'`', 0},
        {'{', 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int{c.in});
        EXPECT_EQ(AnsiFoldChar(c.in), c.folded);
        // Both functions must agree on what belongs to a word, as 0 is the fold's only sign for a
        // separator.
        EXPECT_EQ(IsAnsiWordChar(c.in), c.folded != 0);
    }
    // A letter and its partner in the other case fold alike, and folding
    // twice changes nothing.
    for (int c = 0; c < 256; ++c) {
        const auto b = static_cast<unsigned char>(c);
        EXPECT_EQ(AnsiFoldChar(AnsiUpperChar(b)), AnsiFoldChar(AnsiLowerChar(b))) << c;
        if (AnsiFoldChar(b) != 0) {
            EXPECT_EQ(AnsiFoldChar(AnsiFoldChar(b)), AnsiFoldChar(b)) << c;
        }
    }
}

// The pattern must cover the whole text, and a star may stand for nothing. "A*A" needs two letters
// and so refuses "A"; "*AB" finds "AAB" only if the star can take in the first A after a shorter
// try fails.
TEST(StarPattern, AStarStandsForAnyRunOfCharacters) {
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    };
    const Case cases[] = {
        {"TEX", "TEX", true},
        {"TEX", "LATEX", false},
        {"*TEX", "LATEX", true},
        {"*TEX", "TEXBOOK", false},
        {"TEX*", "TEXBOOK", true},
        {"HYPH*TION", "HYPHENATION", true},
        {"HYPH*TION", "HYPHEN", false},
        {"*", "", true},
        {"*", "ANY", true},
        {"A*B*C", "AXXBYYC", true},
        {"A*B*C", "AXXBYY", false},
        {"**A", "BA", true},
        {"A*A", "A", false},
        {"*AB", "AAB", true},
        {"", "", true},
        {"", "A", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::StarPatternMatches(c.pattern, c.text), c.matches)
            << c.pattern << " ~ " << c.text;
}

TEST(Cp1252Case, UpperAndLowerOverTheWholeCodePageAreInverse) {
    int pairs = 0;
    for (int c = 0; c < 256; ++c) {
        const auto b = static_cast<unsigned char>(c);
        const unsigned char u = AnsiUpperChar(b);
        if (u != b) {
            ++pairs;
            EXPECT_EQ(AnsiLowerChar(u), b) << c;
        }
    }
    // The loop passes over bytes without an upper case, so a forgotten pair would go unnoticed but
    // for this count of 60.
    EXPECT_EQ(pairs, 26 + 30 + 4);  // a-z, 0xE0-0xFE without ÷, š œ ž ÿ
}

TEST(Cp1252Case, StringForms) {
    // An array, because the text is changed in place. The literal is split after \xDF, as the
    // following e would be read as a hex digit.
    char text[] =
        "stra\xDF"
        "e \x9A\x9C\x9E\xFF \xE9t\xE9";
    AnsiUpper(text);
    EXPECT_STREQ(text,
                 "STRA\xDF"
                 "E \x8A\x8C\x8E\x9F \xC9T\xC9");
    AnsiLower(text);
    EXPECT_STREQ(text,
                 "stra\xDF"
                 "e \x9A\x9C\x9E\xFF \xE9t\xE9");

    // The buffer form goes past NULs for exactly n bytes.
    char buffer[] = {'a', '\0', 'b', 'c'};
    AnsiUpperBuff(buffer, 3);
    EXPECT_EQ(std::string(buffer, 4), std::string("A\0Bc", 4));

    // The length is given because the text holds a NUL, which the string form must pass over as
    // well: all six bytes are converted.
    EXPECT_EQ(AnsiUpper(std::string_view("\xE6sop\0x", 6)), std::string("\xC6SOP\0X", 6));
    EXPECT_EQ(AnsiLower("\xC6SOP"), "\xE6sop");
}

TEST(Cp1252Unicode, HighControlsMapToTheirCharacters) {
    EXPECT_EQ(Cp1252ToUtf8("\x80"), "\u20AC");
    EXPECT_EQ(Cp1252ToUtf8("\x82"), "\u201A");
    // Bytes 0x80 to 0x9F map to scattered code points and need a table, while from 0xA0 on the
    // code point equals the byte.
    EXPECT_EQ(Cp1252ToUtf8("\x8A\x9A\x8C\x9C\x8E\x9E\x9F"),
              "\u0160\u0161\u0152\u0153\u017D\u017E\u0178");
    EXPECT_EQ(Cp1252ToUtf8("\x93quote\x94 \x96 \x99"), "\u201Cquote\u201D \u2013 \u2122");
    EXPECT_EQ(Cp1252ToUtf8("caf\xE9 \xA0\xFF"), "caf\u00E9 \u00A0\u00FF");
}

TEST(Cp1252Unicode, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
    std::string back;
    // True means that nothing had to be replaced. This includes bytes such as 0x81 that the code
    // page gives no character; only NUL is left out.
    EXPECT_TRUE(Utf8ToCp1252(Cp1252ToUtf8(all), &back));
    EXPECT_EQ(back, all);
    EXPECT_TRUE(FitsCp1252(Cp1252ToUtf8(all)));
}

TEST(Cp1252Unicode, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    struct Case {
        const char* utf8;
        const char* cp1252;
    };
    // A valid character gives one question mark whatever its length, but broken input gives one
    // for each byte: the overlong pair gives two and the surrogate three. The text around it is
    // kept.
    const Case cases[] = {
        {"\u4E2D", "?"},          // CJK
        {"a\u0100b", "a?b"},      // Ā
        {"\u0080", "?"},          // the C1 control whose byte is €
        {"\U0001F600x", "?x"},    // outside the BMP
        {"\xC3", "?"},            // truncated sequence
        {"\xC0\xAF", "??"},       // overlong '/'
        {"\xED\xA0\x80", "???"},  // surrogate
        {"ok\xFFok", "ok?ok"},    // not UTF-8 at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        std::string out;
        EXPECT_FALSE(Utf8ToCp1252(c.utf8, &out));
        EXPECT_EQ(out, c.cp1252);
        EXPECT_FALSE(FitsCp1252(c.utf8));
    }
    std::string out;
    EXPECT_TRUE(Utf8ToCp1252("\u20AC 5, \u00E9t\u00E9", &out));
    EXPECT_EQ(out, "\x80 5, \xE9t\xE9");
}

}  // namespace
}  // namespace platform
