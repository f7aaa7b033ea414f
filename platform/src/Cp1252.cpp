#include "platform/Cp1252.h"

#include <cstdint>

namespace platform {
namespace {

// Unicode characters of bytes 0x80 to 0x9F. The five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 control of the same
// number, so that every byte survives the trip to UTF-8 and back.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

char32_t ToUnicode(unsigned char c) {
    if (c >= 0x80 && c <= 0x9F)
        return kHighControls[c - 0x80];
    return c;
}

// The byte for a Unicode character, or -1 when the code page has none.
int FromUnicode(char32_t u) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<int>(u);
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == u)
            return 0x80 + i;
    }
    return -1;
}

void AppendUtf8(char32_t u, std::string* out) {
    if (u < 0x80) {
        out->push_back(static_cast<char>(u));
    } else if (u < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (u >> 6)));
        out->push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
        // Every character of the code page lies in the Basic Multilingual Plane.
        out->push_back(static_cast<char>(0xE0 | (u >> 12)));
        out->push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
}

// Decodes one character at *pos and advances past it. Malformed input (a stray
// continuation byte, a truncated or overlong sequence, a surrogate, a value
// beyond U+10FFFF) yields false and skips one byte.
bool DecodeUtf8(std::string_view s, std::size_t* pos, char32_t* out) {
    const auto b0 = static_cast<unsigned char>(s[*pos]);
    int extra;
    char32_t u;
    if (b0 < 0x80) {
        *out = b0;
        ++*pos;
        return true;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        extra = 1;
        u = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        extra = 2;
        u = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        extra = 3;
        u = b0 & 0x07;
    } else {
        ++*pos;
        return false;
    }
    if (*pos + extra >= s.size()) {  // truncated
        ++*pos;
        return false;
    }
    for (int i = 1; i <= extra; ++i) {
        const auto b = static_cast<unsigned char>(s[*pos + i]);
        if ((b & 0xC0) != 0x80) {
            ++*pos;
            return false;
        }
        u = (u << 6) | (b & 0x3F);
    }
    static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (u < kMin[extra] || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) {
        ++*pos;
        return false;
    }
    *pos += extra + 1;
    *out = u;
    return true;
}

// The letter of each lower-case byte of 0xE0 to 0xFF without its accent; 0
// for 0xF7 (the division sign).
constexpr char kUnaccented[32 + 1] =
    "aaaaaa\xE6"
    "ceeeeiiii"  // 0xE0: a grave .. a ring, ae, c cedilla, e .., i ..
    "dnooooo\0"
    "ouuuuy\xFEy";  // 0xF0: eth, n tilde, o .., (0xF7), o slash, u .., y, thorn, y
static_assert(sizeof kUnaccented == 33);

}  // namespace

namespace {

// The upper-case partner of every byte, worked out once.
struct UpperTable {
    unsigned char to[256];
    constexpr UpperTable() : to() {
        for (int i = 0; i < 256; ++i) {
            const auto c = static_cast<unsigned char>(i);
            unsigned char u = c;
            if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
                u = static_cast<unsigned char>(c - 0x20);
            else if (c == 0x9A)
                u = 0x8A;  // š Š
            else if (c == 0x9C)
                u = 0x8C;  // œ Œ
            else if (c == 0x9E)
                u = 0x8E;  // ž Ž
            else if (c == 0xFF)
                u = 0x9F;  // ÿ Ÿ
            to[i] = u;
        }
    }
};

constexpr UpperTable kUpper;

}  // namespace

unsigned char AnsiUpperChar(unsigned char c) {
    return kUpper.to[c];
}

unsigned char AnsiLowerChar(unsigned char c) {
    if (c >= 'A' && c <= 'Z')
        return c + 0x20;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 0x20;
    switch (c) {
        case 0x8A:
            return 0x9A;
        case 0x8C:
            return 0x9C;
        case 0x8E:
            return 0x9E;
        case 0x9F:
            return 0xFF;
        default:
            return c;
    }
}

void AnsiUpper(char* text) {
    for (; *text != '\0'; ++text) {
        *text = static_cast<char>(AnsiUpperChar(static_cast<unsigned char>(*text)));
    }
}

void AnsiUpperBuff(char* text, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        text[i] = static_cast<char>(AnsiUpperChar(static_cast<unsigned char>(text[i])));
    }
}

void AnsiLower(char* text) {
    for (; *text != '\0'; ++text) {
        *text = static_cast<char>(AnsiLowerChar(static_cast<unsigned char>(*text)));
    }
}

std::string AnsiUpper(std::string_view text) {
    std::string out(text);
    AnsiUpperBuff(out.data(), out.size());
    return out;
}

std::string AnsiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(AnsiLowerChar(static_cast<unsigned char>(c)));
    return out;
}

bool Utf8ToCp1252(std::string_view utf8, std::string* out) {
    out->clear();
    bool all = true;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t u;
        const int b = DecodeUtf8(utf8, &pos, &u) ? FromUnicode(u) : -1;
        if (b < 0) {
            all = false;
            out->push_back('?');
        } else {
            out->push_back(static_cast<char>(b));
        }
    }
    return all;
}

std::string Cp1252ToUtf8(std::string_view cp1252) {
    std::string out;
    out.reserve(cp1252.size());
    for (char c : cp1252) AppendUtf8(ToUnicode(static_cast<unsigned char>(c)), &out);
    return out;
}

bool FitsCp1252(std::string_view utf8) {
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t u;
        if (!DecodeUtf8(utf8, &pos, &u) || FromUnicode(u) < 0)
            return false;
    }
    return true;
}

bool IsAnsiWordChar(unsigned char c) {
    return AnsiFoldChar(c) != 0;
}

unsigned char AnsiFoldChar(unsigned char c) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))
        return c;
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c - 'A' + 'a');
    if (c < 0x80)
        return 0;
    switch (c) {
        case 0x83:  // f with hook
            return 'f';
        case 0x8A:  // S caron
        case 0x9A:
            return 's';
        case 0x8E:  // Z caron
        case 0x9E:
            return 'z';
        case 0x9F:  // Y diaeresis
            return 'y';
        case 0x8C:  // OE
        case 0x9C:
            return 0x9C;
        case 0xAA:  // feminine ordinal
            return 'a';
        case 0xBA:  // masculine ordinal
            return 'o';
        case 0xB5:  // micro sign
        case 0xDF:  // sharp s
            return c;
        default:
            break;
    }
    if (c < 0xC0 || c == 0xD7)
        return 0;
    const unsigned char lower = c < 0xE0 && c != 0xDF ? static_cast<unsigned char>(c + 0x20) : c;
    return static_cast<unsigned char>(kUnaccented[lower - 0xE0]);
}

bool StarPatternMatches(std::string_view pattern, std::string_view text) {
    std::size_t p = 0, t = 0;
    std::size_t star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace platform
