// The character set of an exchange file. Tabrix writes code page 1252, the
// character set of its catalogues; files made by other programs are often
// UTF-8. Reading UTF-8 converts each text field to code page 1252, and a
// character the code page cannot hold makes its line bad; writing UTF-8
// converts each line from code page 1252.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace exchange {

enum class TextEncoding { Cp1252, Utf8 };

// "cp1252" or "utf-8" (letter case ignored; "utf8" and "1252" too).
std::optional<TextEncoding> TextEncodingNamed(std::string_view name);

// What the bytes of a whole file are.
enum class FileText {
    Ascii,    // only bytes below 0x80: the same in either character set
    Utf8,     // valid UTF-8 with at least one character outside ASCII
    Other,    // not UTF-8 (code page 1252, or anything else)
    Unknown,  // not read: no regular file, or it could not be read
};

// Checks bytes, fed in pieces, for valid UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF); a sequence may span two pieces.
class Utf8Check {
  public:
    void feed(std::string_view bytes);
    // The verdict on everything fed: Ascii, Utf8 or Other (a sequence left
    // open at the end is not UTF-8).
    FileText result() const;
    // True once a byte could not be UTF-8: no later byte changes the verdict.
    bool failed() const { return bad_; }

  private:
    int need_ = 0;              // continuation bytes still to come
    unsigned char low_ = 0x80;  // range of the next continuation byte
    unsigned char high_ = 0xBF;
    bool nonAscii_ = false;
    bool bad_ = false;
};

FileText ScanText(std::string_view bytes);
// Reads the whole regular file at `path`. Unknown for anything else (a pipe
// would lose what was read) and when it cannot be opened or read.
FileText ScanFileText(const std::string& path);

// The UTF-8 byte-order mark that some programs put at the start of a file.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// Whether the file at `path` starts with it (false when it cannot be read).
bool StartsWithUtf8Bom(const std::string& path);

}  // namespace exchange
