/*
 * Checks how typed text becomes a query tree, and how a mistake in it is reported. Show walks a
 * tree from its root and writes it as one short string, so a case in the tables needs a single
 * comparison. Texts that parse are compared by that string, and texts that do not by the offset
 * and message of their error. Filter is checked the same way, but it returns a query directly,
 * with no error to look at.
 */
#include "query/Query.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/MessageBox.h"
#include "platform/TextFormat.h"

namespace query {
namespace {

// A compact form of a parsed query: and(..), or(..), not(..), words in a
// field as name[w1 w2], a phrase as name"w1 w2", a range as year=85..91.
std::string Show(const Node& n) {
    // The index is the bit number in Node::fields, so the order must follow the field bits: name
    // is bit 0 and loc is bit 3.
    static const char* const kFieldNames[] = {"name", "desc", "kw", "loc"};
    // Indexed by the value of Node::number, so the order here must be that of its enumerators.
    static const char* const kNumberNames[] = {"year", "month", "day", "vol", "page"};
    std::string out;
    const auto fields = [&] {
        // A node open to every field gets no prefix, which keeps a plain word as [tex*] and sets
        // it apart from kw[tex*].
        if (n.fields == kEveryField)
            return std::string();
        std::string f;
        for (int i = 0; i < kFieldCount; ++i) {
            if (n.fields & (1u << i))
                f += kFieldNames[i];
        }
        return f;
    };
    const auto words = [&] {
        std::string w;
        for (const WordPattern& p : n.words) w += (w.empty() ? "" : " ") + p.text();
        return w;
    };
    switch (n.kind) {
        case Node::Kind::All:
            return "all";
        case Node::Kind::And:
        case Node::Kind::Or:
        case Node::Kind::Not:
            out = n.kind == Node::Kind::And ? "and(" : n.kind == Node::Kind::Or ? "or(" : "not(";
            // Children are shown in their stored order, so the expected strings also pin the order
            // of the operands.
            for (std::size_t i = 0; i < n.children.size(); ++i)
                out += (i ? "," : "") + Show(n.children[i]);
            return out + ")";
        case Node::Kind::Words:
            return fields() + "[" + words() + "]";
        case Node::Kind::Phrase:
            return fields() + "\"" + words() + "\"";
        case Node::Kind::Range:
            return std::string(kNumberNames[static_cast<int>(n.number)]) + "=" +
                   std::to_string(n.low) + ".." + std::to_string(n.high);
    }
    // Reached only if kind holds none of the values above; the switch has no default.
    return "?";
}

TEST(QueryParse, TheGrammarGivesTheseQueries) {
    struct Case {
        const char* text;
        const char* parsed;
    };
    // Unquoted words get a star at the end unless they hold one already; a quoted single word
    // stays exact and becomes a word node, not a phrase. AND binds tighter than OR, and in lower
    // case it is an ordinary word. Years count from 1900, so 2024 is 124. A volume is major * 256
    // + minor: 3 covers 768 to 1023, and 3.2..4 runs from 3 * 256 + 2 = 770 to 4 * 256 + 255 =
    // 1279. A range open below starts at 1, so it leaves out the value 0.
    const Case cases[] = {
        {"hyph", "[hyph*]"},
        {"Hyph\xC9nation", "[hyphenation*]"},
        {"self-similar", "[self* similar*]"},
        {"*TeX", "[*tex]"},
        {"hyph*tion", "[hyph*tion]"},
        {"a b", "and([a*],[b*])"},
        {"a AND b", "and([a*],[b*])"},
        {"a and b", "and([a*],[and*],[b*])"},
        {"a OR b c", "or([a*],and([b*],[c*]))"},
        {"(a OR b) c", "and(or([a*],[b*]),[c*])"},
        {"a OR b OR c", "or([a*],[b*],[c*])"},
        {"NOT a", "not([a*])"},
        {"NOT NOT a", "[a*]"},
        {"a NOT b", "and([a*],not([b*]))"},
        {"NOT (a OR b)", "not(or([a*],[b*]))"},
        {"\"in practice\"", "\"in practice\""},
        {"\"TeX\"", "[tex]"},
        {"\"hyph* rules\"", "\"hyph* rules\""},
        {"kw:TeX", "kw[tex*]"},
        {"KW:tex", "kw[tex*]"},
        {"name:line-breaking", "name[line* breaking*]"},
        {"desc:\"line breaking\"", "desc\"line breaking\""},
        {"loc:\"monthly\"", "loc[monthly]"},
        {"year:1987", "year=87..87"},
        {"year:87", "year=87..87"},
        {"year:2024", "year=124..124"},
        {"year:1985..1991", "year=85..91"},
        {"year:1999..2000", "year=99..100"},
        {"year:..1990", "year=1..90"},
        {"year:2000..", "year=100..254"},
        {"year:0", "year=0..0"},
        {"month:5", "month=5..5"},
        {"month:may", "month=5..5"},
        {"month:Sept", "month=9..9"},
        {"month:spring..winter", "month=13..16"},
        {"month:none", "month=0..0"},
        {"day:..15", "day=1..15"},
        {"vol:3", "vol=768..1023"},
        {"vol:3.1", "vol=769..769"},
        {"vol:3..5", "vol=768..1535"},
        {"vol:3.2..4", "vol=770..1279"},
        {"page:100..", "page=100..32767"},
        {"page:0", "page=0..0"},
        {"  kw:tex   year:1985..1991  ", "and(kw[tex*],year=85..91)"},
        {"10:30", "[10* 30*]"},
        {"(((a)))", "[a*]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Parsed p = Query::Parse(c.text);
        // Stops before p.query is read, since a failed parse has no tree to show; the message then
        // gives the parser's own reason.
        ASSERT_TRUE(p.ok()) << Describe(p.error);
        EXPECT_EQ(Show(p.query->root()), c.parsed);
    }
}

TEST(QueryParse, AWrongQuerySaysWhereAndWhatWasExpected) {
    struct Case {
        const char* text;
        // Counted from 0, while the column numbers inside the messages count from 1.
        std::size_t offset;
        std::string message;
    };
    using platform::FormatTextId;
    using platform::LoadText;
    namespace r = resources;
    // When the text ends after an operator, the offset is that of the operator: 2 in "a AND". When
    // a wrong word follows, it is that of the word: 5 in "a OR AND b". An unclosed parenthesis is
    // reported at the end of the text and its message names the opening column, so "a (b" gives
    // offset 4 and column 3. Several values lie just past a limit, such as month 17, day 32 and
    // page 32768; the twenty nines exceed even 64 bits.
    const Case cases[] = {
        {"", 0, LoadText(r::kQueryEmpty)},
        {"   ", 0, LoadText(r::kQueryEmpty)},
        {"a AND", 2, FormatTextId(r::kQueryExpectedTermAfter, {"AND"})},
        {"a OR ", 2, FormatTextId(r::kQueryExpectedTermAfter, {"OR"})},
        {"a OR AND b", 5, FormatTextId(r::kQueryExpectedTermAfter, {"OR"})},
        {"NOT", 0, FormatTextId(r::kQueryExpectedTermAfter, {"NOT"})},
        {"AND a", 0, LoadText(r::kQueryExpectedTerm)},
        {"(a OR b", 7, FormatTextId(r::kQueryUnclosedParen, {1})},
        {"a (b", 4, FormatTextId(r::kQueryUnclosedParen, {3})},
        {"()", 1, FormatTextId(r::kQueryExpectedTermAfter, {"\"(\""})},
        {"a) b", 1, LoadText(r::kQueryStrayParen)},
        {"a \"in practice", 2, FormatTextId(r::kQueryUnclosedQuote, {3})},
        {"\" - \"", 0, LoadText(r::kQueryEmptyPhrase)},
        {"titel:tex", 0, FormatTextId(r::kQueryUnknownField, {"titel"})},
        {"kw:", 3, FormatTextId(r::kQueryExpectedText, {"kw:"})},
        {"kw: tex", 3, FormatTextId(r::kQueryExpectedText, {"kw:"})},
        {"year:", 5, LoadText(r::kQueryExpectedYear)},
        {"year:1900", 5, LoadText(r::kQueryExpectedYear)},
        {"year:2155", 5, LoadText(r::kQueryExpectedYear)},
        {"year:1985..19x1", 11, LoadText(r::kQueryExpectedYear)},
        {"year:..", 5, LoadText(r::kQueryExpectedYear)},
        {"year:-5", 5, LoadText(r::kQueryExpectedYear)},
        {"a year:1991..1985", 7, FormatTextId(r::kQueryEmptyRange, {"1991..1985"})},
        {"month:17", 6, LoadText(r::kQueryExpectedMonth)},
        {"month:ju", 6, LoadText(r::kQueryExpectedMonth)},
        {"day:32", 4, LoadText(r::kQueryExpectedDay)},
        {"vol:256", 4, LoadText(r::kQueryExpectedVolume)},
        {"vol:3.x", 4, LoadText(r::kQueryExpectedVolume)},
        {"page:32768", 5, LoadText(r::kQueryExpectedPage)},
        {"page:99999999999999999999", 5, LoadText(r::kQueryExpectedPage)},
        {"a && b", 2, FormatTextId(r::kQueryNoLetters, {"&&"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Parsed p = Query::Parse(c.text);
        ASSERT_FALSE(p.ok());
        EXPECT_EQ(p.error.offset, c.offset);
        EXPECT_EQ(p.error.message, c.message);
    }
    // AND starts at offset 7, and Describe adds one to give column 8.
    const Parsed p = Query::Parse("kw:tex AND");
    EXPECT_EQ(Describe(p.error), "At column 8: " + p.error.message);
}

TEST(QueryFilter, EveryWordTypedIsAPrefixAndNothingElseCounts) {
    // The field prefix, the operator, the parentheses and the open quote have no meaning here: kw
    // and OR turn into the prefixes kw* and or*, and the signs merely separate words.
    EXPECT_EQ(Show(Query::Filter("Hyph  kw:R\xE9s (OR) \"x").root()), "[hyph* kw* res* or* x*]");
    // With no words left the filter matches everything, so an empty box hides nothing. A star
    // standing alone counts as no word either.
    EXPECT_EQ(Show(Query::Filter("").root()), "all");
    EXPECT_EQ(Show(Query::Filter(" - * ").root()), "all");
}

}  // namespace
}  // namespace query
