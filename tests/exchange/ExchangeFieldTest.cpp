// The field reader, the number reader and the line reader of exchange files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "exchange/ExchangeInput.h"
#include "exchange/ExchangeLine.h"
#include "exchange/TextEncoding.h"
#include "platform/MessageBox.h"
#include "support/YearCases.h"

namespace exchange {
namespace {

using store::ArticleRecord;
using store::TextOf;

// One input and the fields it must split into, each with the status that tells what ended it.
struct FieldCase {
    const char* label;
    std::string input;
    std::vector<std::pair<std::string, FieldStatus>> fields;  // read until FileEnd
};

TEST(ReadExchangeField, SplitsAtTabCrAndLfWithoutPairingThem) {
    using S = FieldStatus;
    // A TAB gives MoreFields, a CR or an LF gives LineEnd, and the end of the input gives FileEnd.
    // In "a\tb\r\n" the CR ends "b", the LF then ends an empty field of its own, and a last empty
    // field reports the end. So input that ends in a line break still yields one more field.
    const std::vector<FieldCase> cases = {
        {"empty input", "", {{"", S::FileEnd}}},
        {"no line break", "abc", {{"abc", S::FileEnd}}},
        {"CR LF gives an empty line for the LF",
         "a\tb\r\n",
         {{"a", S::MoreFields}, {"b", S::LineEnd}, {"", S::LineEnd}, {"", S::FileEnd}}},
        {"CR only", "a\rb\r", {{"a", S::LineEnd}, {"b", S::LineEnd}, {"", S::FileEnd}}},
        {"LF only", "a\nb\n", {{"a", S::LineEnd}, {"b", S::LineEnd}, {"", S::FileEnd}}},
        {"empty fields",
         "\t\t\n",
         {{"", S::MoreFields}, {"", S::MoreFields}, {"", S::LineEnd}, {"", S::FileEnd}}},
        {"blanks kept", " x \t", {{" x ", S::MoreFields}, {"", S::FileEnd}}},
        {"code page 1252 bytes kept", "\x9a\xff\x8a", {{"\x9a\xff\x8a", S::FileEnd}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ExchangeInput in(c.input);
        ExchangeField field;
        // One ExchangeField serves all reads, so text or flags left over from the previous field
        // would show here.
        for (const auto& [text, status] : c.fields) {
            EXPECT_EQ(ReadExchangeField(in, field), status);
            EXPECT_EQ(field.text, text);
            EXPECT_FALSE(field.tooLong);
            EXPECT_FALSE(field.hasNul);
        }
        // Nothing may be left unread once FileEnd has been returned.
        EXPECT_EQ(in.position(), c.input.size());
    }
}

TEST(ReadExchangeField, MarksFieldsOverTheBufferAndNulBytes) {
    ExchangeField field;
    {
        // 1023 bytes are the most a field keeps by default. The second field has 1024: its first
        // 1023 are kept, tooLong is set, and the rest is read past up to the TAB, which still
        // decides the status.
        ExchangeInput in(std::string(1023, 'x') + "\t" + std::string(1024, 'y') + "\tz");
        EXPECT_EQ(ReadExchangeField(in, field), FieldStatus::MoreFields);
        EXPECT_FALSE(field.tooLong);
        EXPECT_EQ(field.text.size(), 1023u);
        EXPECT_EQ(ReadExchangeField(in, field), FieldStatus::MoreFields);
        EXPECT_TRUE(field.tooLong);
        EXPECT_EQ(field.text, std::string(1023, 'y'));
        // The field after a long one starts at its own first byte.
        EXPECT_EQ(ReadExchangeField(in, field), FieldStatus::FileEnd);
        EXPECT_EQ(field.text, "z");
        EXPECT_FALSE(field.tooLong);
    }
    {
        // A NUL ends the field and its line at once.
        ExchangeInput in(std::string("a\0b\tc", 5));
        EXPECT_EQ(ReadExchangeField(in, field), FieldStatus::LineEnd);
        EXPECT_TRUE(field.hasNul);
        EXPECT_EQ(field.text, "a");
        // Just the "a" and the NUL have been taken; the next read starts at "b" as if on a new
        // line.
        EXPECT_EQ(in.position(), 2u);
        EXPECT_EQ(ReadExchangeField(in, field), FieldStatus::MoreFields);
        EXPECT_FALSE(field.hasNul);
        EXPECT_EQ(field.text, "b");
    }
    {
        // The limit is the caller's.
        ExchangeInput in(std::string(3069, 'u') + "\t");
        // The default limit of 1023 would have cut this field and set tooLong.
        EXPECT_EQ(ReadExchangeField(in, field, 3069), FieldStatus::MoreFields);
        EXPECT_FALSE(field.tooLong);
        EXPECT_EQ(field.text.size(), 3069u);
    }
}

TEST(ExchangeInput, ZerosEndTheFirstLineAsSoonAsTheFirstIsRead) {
    // Like /dev/zero as an import file (which used to be read for ever): the
    // first byte makes the line bad.
    ExchangeInput in(std::string(1 << 20, '\0'));
    ArticleRecord r;
    LineOutcome o = ReadExchangeLine(in, r);
    // The NUL is met in the first field, so the fault is put down to the name.
    EXPECT_EQ(o.fault, LineFault::NulByte);
    EXPECT_EQ(o.field, ExchangeFieldId::Name);
    EXPECT_EQ(in.position(), 1u);
}

TEST(ExchangeInput, CountsLinesAsAnEditorDoes) {
    // A CR, an LF or a CR LF pair ends one line, although the field reader treats the two bytes of
    // a pair as separate ends. "\r\r\n" is a CR and then a pair, so 2; "\n\r" is no pair, so also
    // 2. Text after the last break counts as one more line.
    const std::vector<std::pair<std::string, std::uint64_t>> cases = {
        {"", 0},     {"a", 1},      {"a\r\n", 1}, {"a\r\nb", 2}, {"a\rb\nc\r\nd", 4},
        {"\n\n", 2}, {"\r\r\n", 2}, {"a\n\r", 2},
    };
    for (const auto& [text, lines] : cases) {
        SCOPED_TRACE(text);
        ExchangeInput in(text);
        // The count is kept by next itself, so the loop needs no body; a negative value means the
        // end of the input.
        while (in.next() >= 0) {
        }
        EXPECT_EQ(in.lines(), lines);
    }
}

// Blanks, a sign and digits, and nothing else; the value never wraps.
TEST(ReadExchangeNumber, ReadsWholeFieldsWithoutWrapping) {
    const std::optional<std::int64_t> no;
    const std::int64_t cap = kNumberFieldCap;
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
        {"0", 0},
        {"42", 42},
        {"  -5", -5},
        {" 7 ", 7},
        {"+7", 7},
        {"-0", 0},
        {"", 0},
        {"   ", 0},
        {"12abc", no},
        {"0x10", no},
        {"abc", no},
        {"-", no},
        {"+ ", no},
        {"--5", no},
        {"1 2", no},
        {"1.5", no},
        {"\xb2", no},  // a superscript two is no digit
        {"32768", 32768},
        {"65536", 65536},
        {"2147483648", cap},
        {"18446744073709551617", cap},
        {std::string(99, '9'), cap},
        {"-" + std::string(99, '9'), -cap},
    };
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ReadExchangeNumber(text), value);
    }
}

// A good line with fields 1 to 9 and two keywords; `field` (1-based) replaced.
std::string Line(int field = 0, const std::string& value = "", const char* end = "\r\n") {
    // Field 3 is the month, 4 the day, 5 the year, 6 and 7 the volume, 8 the page, 9 the
    // description, and 10 and 11 are keywords. The tests choose a field by these numbers.
    std::vector<std::string> f = {
        "Sorting Notes", "Monthly Review", "5", "0", "90", "3", "1", "42", " ", "SORT", "TREES"};
    if (field > 0) {
        // The value goes in as it stands, so one that contains TABs adds fields and moves the
        // later ones along.
        f[static_cast<std::size_t>(field - 1)] = value;
    }
    std::string line;
    for (std::size_t i = 0; i < f.size(); ++i) {
        line += (i ? "\t" : "") + f[i];
    }
    return line + end;
}

TEST(ReadExchangeLine, ReadsAGoodLine) {
    ExchangeInput in(Line());
    ArticleRecord r;
    LineOutcome o = ReadExchangeLine(in, r);
    // The nine fixed fields and at least one keyword field make a line Complete; it does not need
    // all the keyword slots.
    EXPECT_EQ(o.end, LineEnd::Complete);
    EXPECT_FALSE(o.bad());
    EXPECT_EQ(TextOf(r.name), "Sorting Notes");
    EXPECT_EQ(TextOf(r.location), "Monthly Review");
    EXPECT_EQ(r.month, 5);
    EXPECT_EQ(r.day, 0);
    EXPECT_EQ(r.year, 90);
    EXPECT_EQ(r.volumeMajor, 3);
    EXPECT_EQ(r.volumeMinor, 1);
    EXPECT_EQ(r.page, 42);
    EXPECT_EQ(TextOf(r.description), " ");  // kept as read; the store drops it
    EXPECT_EQ(TextOf(r.keywords[0]), "SORT");
    EXPECT_EQ(TextOf(r.keywords[1]), "TREES");
    EXPECT_EQ(TextOf(r.keywords[2]), "");
}

// field and value are passed to Line to build the input; badField is None in the cases that expect
// no fault.
struct LineCase {
    const char* label;
    int field;
    std::string value;
    LineFault fault;
    ExchangeFieldId badField;
};

TEST(ReadExchangeLine, FieldTests) {
    using F = ExchangeFieldId;
    using L = LineFault;
    const std::vector<LineCase> cases = {
        {"name of 127", 1, std::string(127, 'n'), L::None, F::None},
        {"name of 128", 1, std::string(128, 'n'), L::TooLong, F::Name},
        {"name over the field buffer", 1, std::string(2000, 'n'), L::TooLong, F::Name},
        {"empty name", 1, "", L::Empty, F::Name},
        {"location of 63", 2, std::string(63, 'l'), L::None, F::None},
        {"location of 64", 2, std::string(64, 'l'), L::TooLong, F::Location},
        {"empty location", 2, "", L::Empty, F::Location},
        // Month codes end with Winter (16); no number is stored as other
        // than the file holds it.
        {"month 16", 3, "16", L::None, F::None},
        {"month 17", 3, "17", L::OutOfRange, F::Month},
        {"month 20", 3, "20", L::OutOfRange, F::Month},
        {"month 255", 3, "255", L::OutOfRange, F::Month},
        {"month -1", 3, "-1", L::OutOfRange, F::Month},
        {"month empty", 3, "", L::None, F::None},
        {"month abc", 3, "abc", L::NotANumber, F::Month},
        {"month 0x10", 3, "0x10", L::NotANumber, F::Month},
        {"day 31", 4, "31", L::None, F::None},
        {"day 32", 4, "32", L::OutOfRange, F::Day},
        {"day 45", 4, "45", L::OutOfRange, F::Day},
        {"day -1", 4, "-1", L::OutOfRange, F::Day},
        {"day 65567 (31 in 16 bits)", 4, "65567", L::OutOfRange, F::Day},
        {"day 12abc", 4, "12abc", L::NotANumber, F::Day},
        {"year 99", 5, "99", L::None, F::None},
        {"year 100", 5, "100", L::OutOfRange, F::Year},
        {"year -5", 5, "-5", L::OutOfRange, F::Year},
        {"year 19x", 5, "19x", L::NotANumber, F::Year},
        {"volume major 256", 6, "256", L::OutOfRange, F::VolumeMajor},
        {"volume major -1", 6, "-1", L::OutOfRange, F::VolumeMajor},
        {"volume minor 256", 7, "256", L::OutOfRange, F::VolumeMinor},
        {"volume minor 1 2", 7, "1 2", L::NotANumber, F::VolumeMinor},
        {"page 32767", 8, "32767", L::None, F::None},
        {"page 32768", 8, "32768", L::OutOfRange, F::Page},
        {"page 70000", 8, "70000", L::OutOfRange, F::Page},
        {"page 2147483648", 8, "2147483648", L::OutOfRange, F::Page},
        {"page 18446744073709551617", 8, "18446744073709551617", L::OutOfRange, F::Page},
        {"page of ninety-nine nines", 8, std::string(99, '9'), L::OutOfRange, F::Page},
        {"page -1", 8, "-1", L::OutOfRange, F::Page},
        {"page 7 pages", 8, "7 pages", L::NotANumber, F::Page},
        {"description of 1023", 9, std::string(1023, 'd'), L::None, F::None},
        {"description of 1024", 9, std::string(1024, 'd'), L::TooLong, F::Description},
        {"keyword of 63", 10, std::string(63, 'k'), L::None, F::None},
        {"keyword of 64", 10, std::string(64, 'k'), L::TooLong, F::Keyword},
        {"second keyword of 64", 11, std::string(64, 'k'), L::TooLong, F::Keyword},
        // The first fault is the one reported.
        {"day 32 and a long keyword", 4, "32\t0\t0\t0\t0\t \t" + std::string(70, 'k'),
         L::OutOfRange, F::Day},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A second good line follows: a bad line is read to its end.
        ExchangeInput in(Line(c.field, c.value) + Line(1, "Next"));
        ArticleRecord r;
        LineOutcome o = ReadExchangeLine(in, r);
        EXPECT_EQ(o.end, LineEnd::Complete);
        EXPECT_EQ(o.fault, c.fault);
        EXPECT_EQ(o.field, c.badField);
        ReadExchangeLine(in, r);  // the LF of the CR LF
        EXPECT_FALSE(ReadExchangeLine(in, r).bad());
        EXPECT_EQ(TextOf(r.name), "Next");
    }
}

// The year field reads the years of the rule and refuses the rest, naming
// the field; the export writes each kept year so that it reads back as
// itself, two digits up to 1999 as before.
TEST(ReadExchangeLine, YearsOfTheRule) {
    for (const years_test::YearCase& c : years_test::kYearCases) {
        SCOPED_TRACE(c.typed);
        ExchangeInput in(Line(5, c.typed));
        ArticleRecord r;
        const LineOutcome o = ReadExchangeLine(in, r);
        if (!c.byte) {
            EXPECT_EQ(o.fault, LineFault::OutOfRange);
            EXPECT_EQ(LineFaultText(o), "the year field is out of range");
            continue;
        }
        ASSERT_FALSE(o.bad());
        EXPECT_EQ(r.year, *c.byte);
        EXPECT_EQ(FormatExchangeLine(r), Line(5, c.written));
    }
}

// A NUL byte makes the line bad as soon as it is read: nothing after it is
// read, whatever it is.
TEST(ReadExchangeLine, NulByteEndsTheLineAtOnce) {
    using F = ExchangeFieldId;
    // The lengths are given because a string built from a plain literal would stop at the NUL. In
    // the last case the day 45 is already out of range when the NUL is met, so that first fault
    // stays the reported one.
    const std::vector<LineCase> cases = {
        {"NUL in the name", 1, std::string("a\0b", 3), LineFault::NulByte, F::Name},
        {"NUL in a number", 4, std::string("1\0", 2), LineFault::NulByte, F::Day},
        {"NUL in the description", 9, std::string("\0", 1), LineFault::NulByte, F::Description},
        {"NUL in a keyword", 11, std::string("TR\0EES", 6), LineFault::NulByte, F::Keyword},
        {"NUL after a fault", 4, std::string("45\t\0", 4), LineFault::OutOfRange, F::Day},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string text = Line(c.field, c.value);
        ExchangeInput in(text + Line(1, "Next"));
        ArticleRecord r;
        LineOutcome o = ReadExchangeLine(in, r);
        // Short even for the NUL in field 11, where the same line without it would be Complete.
        EXPECT_EQ(o.end, LineEnd::Short);
        EXPECT_EQ(o.fault, c.fault);
        EXPECT_EQ(o.field, c.badField);
        // One past the first NUL: the remaining fields and the whole next line are still unread.
        EXPECT_EQ(in.position(), text.find('\0') + 1);
    }
}

// What passes is stored as the file holds it: blanks and a plus sign around
// a number change nothing.
TEST(ReadExchangeLine, StoresTheNumbersTheFileHolds) {
    ArticleRecord r;
    ExchangeInput in("a\tb\t 16 \t+31\t 2024\t255\t0\t32767\tdesc\tk\r\n");
    ASSERT_FALSE(ReadExchangeLine(in, r).bad());
    EXPECT_EQ(r.month, 16);
    EXPECT_EQ(r.day, 31);
    EXPECT_EQ(r.year, 124);
    EXPECT_EQ(r.volumeMajor, 255);
    EXPECT_EQ(r.page, 32767);
}

TEST(ReadExchangeLine, EndsShortLinesAndFiles) {
    ArticleRecord r;
    // The LF after a CR, an empty line, and a line that ends after its
    // description are Short and not bad: the import passes over them.
    ExchangeInput in("\r\n\na\tb\t1\t2\t3\t4\t5\t6\tdesc\r\nx\ty");
    // In order: the empty line before the first CR, the LF after it, the empty line ended by the
    // second LF, the line that stops after "desc", the LF after its CR, and "x\ty" cut off by the
    // end of the file.
    const std::vector<LineEnd> ends = {LineEnd::Short, LineEnd::Short, LineEnd::Short,
                                       LineEnd::Short, LineEnd::Short, LineEnd::FileEnded};
    for (LineEnd end : ends) {
        LineOutcome o = ReadExchangeLine(in, r);
        EXPECT_EQ(o.end, end);
        // An empty line is not reported as an empty name: a line without its fields is Short, with
        // no fault.
        EXPECT_FALSE(o.bad());
    }
    // A last line without a line break is complete.
    ExchangeInput last(Line(0, "", ""));
    LineOutcome o = ReadExchangeLine(last, r);
    // The end of the input gives FileEnded just for a line that lacks fields; this one has all
    // eleven, so it counts as an article.
    EXPECT_EQ(o.end, LineEnd::Complete);
    EXPECT_FALSE(o.bad());
    EXPECT_EQ(TextOf(r.keywords[1]), "TREES");
}

TEST(ReadExchangeLine, EmptyKeywordFieldsLeaveEmptySlots) {
    ArticleRecord r;
    ExchangeInput in("a\tb\t0\t0\t0\t0\t0\t0\t \tK1\t\tK3\t\r\n");
    ASSERT_EQ(ReadExchangeLine(in, r).end, LineEnd::Complete);
    // A keyword field keeps its place: the empty second field leaves slot 1 empty, and K3 goes
    // into slot 2 instead of moving up.
    EXPECT_EQ(TextOf(r.keywords[0]), "K1");
    EXPECT_EQ(TextOf(r.keywords[1]), "");
    EXPECT_EQ(TextOf(r.keywords[2]), "K3");
    EXPECT_EQ(TextOf(r.keywords[3]), "");  // the TAB before CR LF: one more empty field
}

// Fields after the 100th keyword used to be read as the next line; a line
// with more than 100 keywords is bad. Empty fields after the 100th (a TAB
// that ends the line) hold no keyword.
TEST(ReadExchangeLine, MoreThanAHundredKeywordFieldsMakeTheLineBad) {
    auto line = [](int keywords, const char* after) {
        std::string text = "a\tb\t0\t0\t0\t0\t0\t0\t ";
        for (int i = 1; i <= keywords; ++i) {
            text += "\tK" + std::to_string(i);
        }
        return text + after + "\r\n";
    };
    ArticleRecord r;
    for (const std::string& text : {line(100, ""), line(100, "\t"), line(100, "\t\t")}) {
        SCOPED_TRACE(text.substr(text.size() - 8));
        ExchangeInput in(text + line(1, ""));
        LineOutcome o = ReadExchangeLine(in, r);
        EXPECT_EQ(o.end, LineEnd::Complete);
        EXPECT_FALSE(o.bad());
        EXPECT_EQ(TextOf(r.keywords[99]), "K100");
        // The next line is read as the next line.
        ReadExchangeLine(in, r);  // the LF
        EXPECT_FALSE(ReadExchangeLine(in, r).bad());
        EXPECT_EQ(TextOf(r.keywords[0]), "K1");
        EXPECT_EQ(TextOf(r.keywords[1]), "");
    }
    const std::vector<std::pair<std::string, int>> bad = {{line(101, ""), 101},
                                                          {line(100, "\tX"), 101},
                                                          {line(100, "\t\tX"), 102},
                                                          {line(4991, ""), 101}};
    for (const auto& [text, keyword] : bad) {
        ExchangeInput in(text);
        LineOutcome o = ReadExchangeLine(in, r);
        EXPECT_EQ(o.end, LineEnd::Complete);
        EXPECT_EQ(o.fault, LineFault::TooManyKeywords);
        EXPECT_EQ(o.field, ExchangeFieldId::Keyword);
        EXPECT_EQ(o.keyword, keyword);
        EXPECT_EQ(LineFaultText(o), "it has more than 100 keywords");
    }
}

// Read as UTF-8, text fields are converted to code page 1252 before their
// tests; characters the code page lacks, and bytes that are not UTF-8, make
// the line bad.
TEST(ReadExchangeLine, ReadsUtf8IntoCodePage1252) {
    ArticleRecord r;
    ExchangeInput good(Line(1, "Caf\xc3\xa9 \xe2\x82\xac") + Line(10,
                                                                  "\xc5\xa1"
                                                                  "ach"));
    ASSERT_FALSE(ReadExchangeLine(good, r, TextEncoding::Utf8).bad());
    EXPECT_EQ(TextOf(r.name), "Caf\xe9 \x80");
    ReadExchangeLine(good, r, TextEncoding::Utf8);  // the LF
    ASSERT_FALSE(ReadExchangeLine(good, r, TextEncoding::Utf8).bad());
    EXPECT_EQ(TextOf(r.keywords[0]),
              "\x9a"
              "ach");

    using F = ExchangeFieldId;
    const std::vector<LineCase> cases = {
        {"Greek letter in the name", 1, "\xce\xa9mega", LineFault::NotCp1252, F::Name},
        {"emoji in a keyword", 11, "\xf0\x9f\x98\x80", LineFault::NotCp1252, F::Keyword},
        {"code page 1252 byte in the location", 2,
         "\xe9"
         "cole",
         LineFault::NotUtf8, F::Location},
        // 1023 characters of two bytes each fit; 1024 do not.
        {"description of 1023 letters", 9,
         [] {
             std::string t;
             for (int i = 0; i < 1023; ++i) t += "\xc3\xa9";
             return t;
         }(),
         LineFault::None, F::None},
        {"description of 1024 letters", 9,
         [] {
             std::string t;
             for (int i = 0; i < 1024; ++i) t += "\xc3\xa9";
             return t;
         }(),
         LineFault::TooLong, F::Description},
        {"keyword of 63 letters", 10,
         [] {
             std::string t;
             for (int i = 0; i < 63; ++i) t += "\xe2\x82\xac";
             return t;
         }(),
         LineFault::None, F::None},
        {"numbers are not read as UTF-8", 4, "\xff", LineFault::NotANumber, F::Day},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ExchangeInput in(Line(c.field, c.value));
        LineOutcome o = ReadExchangeLine(in, r, TextEncoding::Utf8);
        EXPECT_EQ(o.fault, c.fault);
        EXPECT_EQ(o.field, c.badField);
    }
    // The same bytes read as code page 1252 are taken as they stand.
    ExchangeInput cp1252(Line(1, "\xce\xa9mega"));
    EXPECT_FALSE(ReadExchangeLine(cp1252, r).bad());
    EXPECT_EQ(TextOf(r.name), "\xce\xa9mega");
}

TEST(LineFaultText, SaysWhichFieldAndWhy) {
    LineOutcome o;
    EXPECT_EQ(LineFaultText(o), "");
    o.fault = LineFault::OutOfRange;
    o.field = ExchangeFieldId::Day;
    EXPECT_EQ(LineFaultText(o), "the day field is out of range");
    o.fault = LineFault::NulByte;
    o.field = ExchangeFieldId::Keyword;
    o.keyword = 3;
    EXPECT_EQ(LineFaultText(o), "the keyword 3 field holds a NUL byte");
    o.fault = LineFault::NotCp1252;
    o.field = ExchangeFieldId::Name;
    EXPECT_EQ(LineFaultText(o), "the name field holds a character that code page 1252 cannot hold");
    o.fault = LineFault::NotANumber;
    o.field = ExchangeFieldId::Month;
    EXPECT_EQ(LineFaultText(o), "the month field is not a number");
}

TEST(TextEncoding, ScansForUtf8) {
    // Ascii means no byte above 7F, and Utf8 at least one longer sequence with all of them well
    // formed; a byte order mark counts as such a sequence. A single bad sequence makes the whole
    // text Other.
    const std::vector<std::pair<std::string, FileText>> cases = {
        {"", FileText::Ascii},
        {"plain\tascii\r\n", FileText::Ascii},
        {"Caf\xc3\xa9", FileText::Utf8},
        {"\xef\xbb\xbfname", FileText::Utf8},
        {"\xe2\x82\xac", FileText::Utf8},
        {"\xf0\x9f\x98\x80", FileText::Utf8},
        {"Caf\xe9", FileText::Other},           // code page 1252
        {"\xc3", FileText::Other},              // cut short
        {"\xc0\x80", FileText::Other},          // overlong
        {"\xe0\x80\x80", FileText::Other},      // overlong
        {"\xed\xa0\x80", FileText::Other},      // a surrogate
        {"\xf4\x90\x80\x80", FileText::Other},  // above U+10FFFF
        {"\x80", FileText::Other},
    };
    for (const auto& [bytes, expected] : cases) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(ScanText(bytes), expected);
    }
    // A sequence may span two pieces.
    Utf8Check check;
    // The first piece ends in the middle of a letter. The check has to carry the open sequence
    // over to the next piece; asked for its result now, it would have to call the text cut short.
    check.feed("Caf\xc3");
    check.feed("\xa9");
    EXPECT_EQ(check.result(), FileText::Utf8);
    EXPECT_EQ(TextEncodingNamed("UTF-8"), TextEncoding::Utf8);
    EXPECT_EQ(TextEncodingNamed("cp1252"), TextEncoding::Cp1252);
    EXPECT_EQ(TextEncodingNamed("latin1"), std::nullopt);
    EXPECT_EQ(ScanFileText("/dev/zero"), FileText::Unknown);  // not a regular file
    EXPECT_EQ(ScanFileText("/no/such/file"), FileText::Unknown);
}

TEST(FormatExchangeLine, WritesTheFieldsInOrder) {
    ArticleRecord r;
    store::SetText(r.name, "Sorting Notes");
    store::SetText(r.location, "Monthly Review");
    r.month = 5;
    r.year = 90;
    r.volumeMajor = 3;
    r.volumeMinor = 1;
    r.page = 42;
    store::SetText(r.keywords[0], "SORT");
    store::SetText(r.keywords[5], "TREES");
    // The keywords are in slots 0 and 5 but are written side by side: empty slots are left out, so
    // slot numbers do not survive a write and a read. The empty description is written as one
    // blank.
    EXPECT_EQ(FormatExchangeLine(r),
              "Sorting Notes\tMonthly Review\t5\t0\t90\t3\t1\t42\t \tSORT\tTREES\r\n");
    // Without keywords, one empty keyword field keeps the line an article.
    ArticleRecord bare = r;
    // Clears the raw arrays of all keyword slots, not just the two that were set.
    std::memset(bare.keywords, 0, sizeof bare.keywords);
    const std::string bareLine = FormatExchangeLine(bare);
    EXPECT_EQ(bareLine, "Sorting Notes\tMonthly Review\t5\t0\t90\t3\t1\t42\t \t\r\n");
    ExchangeInput in(bareLine);
    ArticleRecord back;
    // Without the empty keyword field the line would end after its description and read back as
    // Short.
    EXPECT_EQ(ReadExchangeLine(in, back).end, LineEnd::Complete);

    // Values older imports stored are written as they are.
    store::SetText(r.description, "About trees");
    r.month = 255;
    r.page = -1;
    // The month is written as an unsigned byte, 255, and the page with its sign.
    EXPECT_EQ(FormatExchangeLine(r),
              "Sorting Notes\tMonthly Review\t255\t0\t90\t3\t1\t-1\tAbout trees\tSORT\tTREES\r\n");
}

TEST(FormatExchangeLine, MaximalArticleReadsBackTheSame) {
    ArticleRecord r;
    store::SetText(r.name, std::string(127, 'N'));
    store::SetText(r.location, std::string(63, 'L'));
    store::SetText(r.description, std::string(1023, 'D'));
    r.month = 16;
    r.day = 31;
    r.year = 254;
    r.volumeMajor = 255;
    r.volumeMinor = 255;
    r.page = 32767;
    for (std::size_t i = 0; i < store::kKeywordSlots; ++i) {
        std::string k(63, 'k');
        k.replace(0, 3, std::to_string(100 + i));
        store::SetText(r.keywords[i], k);
    }
    const std::string line = FormatExchangeLine(r);
    ExchangeInput in(line);
    ArticleRecord back;
    LineOutcome o = ReadExchangeLine(in, back);
    EXPECT_EQ(o.end, LineEnd::Complete);
    EXPECT_FALSE(o.bad());
    EXPECT_EQ(std::memcmp(&r, &back, sizeof r), 0);

    // Month, day and year at 255 and the lowest page (as older imports
    // stored -1 and -32768) make the longest line.
    r.month = 255;
    r.day = 255;
    r.year = 255;
    r.page = -32768;
    EXPECT_EQ(FormatExchangeLine(r).size(), kMaxExchangeLineLength);
}

}  // namespace
}  // namespace exchange
