// One article as a line of an exchange file.
//
// Fields, separated by one TAB:
//   1 name  2 location  3 month  4 day  5 year  6 volume major
//   7 volume minor  8 page  9 description (" " when empty)
// The year is written as its two digits up to 1999 (0 for none) and as four
// digits after it; both forms are read (display/Year.h).
//   10.. one field per non-empty keyword slot, in slot order; one empty
//        field for an article without keywords
// Numbers are decimal without padding; the line ends with CR LF directly
// after its last field. No field can hold a TAB, CR or LF.
#pragma once

#include <string>

#include "exchange/ExchangeInput.h"
#include "exchange/TextEncoding.h"
#include "store/Records.h"

namespace exchange {

// The longest line, CR LF included: a name of 127, a location of 63, four
// bytes of 3 digits, a year of 4 (byte 255 is 2155), a page of 6 characters,
// a description of 1023 and 100 keywords of 63, with their 108 TABs.
inline constexpr std::size_t kMaxExchangeLineLength = 7645;

// The line of an article, "\r\n" included.
std::string FormatExchangeLine(const store::ArticleRecord& record);
// Appends the line of an article to `out`.
void AppendExchangeLine(const store::ArticleRecord& record, std::string& out);
// The same in `encoding` (UTF-8: each character converted from code page
// 1252).
void AppendExchangeLine(const store::ArticleRecord& record, TextEncoding encoding,
                        std::string& out);

enum class ExchangeFieldId {
    None,
    Name,
    Location,
    Month,
    Day,
    Year,
    VolumeMajor,
    VolumeMinor,
    Page,
    Description,
    Keyword,
};

// Why a line is bad. The first fault of a line is kept; later fields are
// still read, so that the input stands after the line.
enum class LineFault {
    None,
    TooLong,          // a text field at or over its width, or any field over 1023
    OutOfRange,       // a negative number, month above 16, day above 31, volume above 255,
                      // year neither 0 to 99 nor 1901 to 2154, page above 32767
    Empty,            // an empty name or location in a line that would be added
    NulByte,          // a NUL byte in any field
    TooManyKeywords,  // more than 100 keyword fields
    NotUtf8,          // read as UTF-8, a text field is not UTF-8
    NotCp1252,        // read as UTF-8, a text field holds a character code page 1252 lacks
    NotANumber,       // a number field holds more than blanks, a sign and digits
};

// How the reading of a line ended.
enum class LineEnd {
    Complete,   // the keyword fields were reached: the line is an article
    Short,      // the line ended before the keyword fields
    FileEnded,  // the input ended before the keyword fields
};

struct LineOutcome {
    LineEnd end = LineEnd::Complete;
    LineFault fault = LineFault::None;
    ExchangeFieldId field = ExchangeFieldId::None;  // the field of the fault
    int keyword = 0;  // 1-based keyword field of the fault, when field is Keyword
    bool bad() const { return fault != LineFault::None; }
};

// Reads the fields of one line into `record` (cleared first), each only while
// the one before ended with a TAB, and tests them:
//   name shorter than 128 characters, location shorter than 64;
//   the numbers as ReadExchangeNumber reads them (anything else is
//   NotANumber), none negative: month at most 16, day at most 31, year 0 to
//   99 or 1901 to 2154 (stored as display::ByteOfYear gives it), volume
//   major and minor at most 255, page at most 32767 (else OutOfRange);
//   description shorter than 1024, kept as read;
//   keywords each shorter than 64, an empty field giving an empty slot.
// Keyword fields are read until one ends its line or the input; after the
// 100th, empty fields are passed over and one that holds text makes the line
// bad (TooManyKeywords), its reading ending there. A line that reached its
// keyword fields is Complete whatever its last field ended with. A Complete
// line with an empty name or location is bad (Empty). A NUL byte makes the
// line bad (NulByte) and ends its reading at once, whatever follows.
// Read as UTF-8, each text field is converted to code page 1252 before its
// test; a field that is not UTF-8 (NotUtf8) or holds a character the code
// page cannot hold (NotCp1252) makes the line bad.
LineOutcome ReadExchangeLine(ExchangeInput& in, store::ArticleRecord& record,
                             TextEncoding encoding = TextEncoding::Cp1252);

// Short names for messages, from the string table: "name", "day",
// "keyword" ...; "" for None.
std::string FieldName(ExchangeFieldId field);
// "too long", "out of range", "empty", "holds a NUL byte", "more than 100
// keywords", "not a number" ...; "" for None.
std::string FaultText(LineFault fault);
// What is wrong with a bad line, as a message says it: "the day field is out
// of range", "the keyword 3 field is too long", "it has more than 100
// keywords"; "" for a line that is not bad. From the string table.
std::string LineFaultText(const LineOutcome& outcome);

}  // namespace exchange
