// The query language of the search dialog's advanced field and of
// `tabrix-tool query`, and the filter box's words.
//
// Grammar (text is code page 1252 bytes; blanks separate tokens and are
// otherwise ignored; AND, OR and NOT are operators only in capitals):
//
//   query    = or-expr end
//   or-expr  = and-expr { "OR" and-expr }
//   and-expr = unary { [ "AND" ] unary }          (two terms side by side: AND)
//   unary    = "NOT" unary | primary
//   primary  = "(" or-expr ")" | term
//   term     = [ text-field ] ( word | phrase )
//            | number-field ( number [ ".." [ number ] ] | ".." number )
//   text-field   = "name:" | "desc:" | "kw:" | "loc:"     (any letter case)
//   number-field = "year:" | "month:" | "day:" | "vol:" | "page:"
//   word     = a run of characters other than blanks, quotes and parentheses
//   phrase   = '"' { any character but '"' } '"'
//
// The field word and its value are written together ("kw:TeX",
// 'desc:"in practice"').
//
// Meaning:
//  1. A word is split into its words (Words.h): "self-similar" is "self" and
//     "similar". Each must occur in the article (in the field named, else in
//     its name, description, keywords or location) as the start of a word:
//     "hyph" finds "Hyphenation". This is what the filter box does with
//     every word typed.
//  2. "*" in a word stands for any run of letters and digits and makes the
//     word a pattern for a whole word: "*TeX" finds "TeX" and "LaTeX" (not
//     "TeXbook"), "hyph*tion" finds "hyphenation", "hyph*" what "hyph" finds.
//  3. A phrase is its words, each a whole word (or a pattern with "*"), at
//     places that follow one another in one field.
//  4. Letter case and the accents of code page 1252 letters do not count:
//     "é" finds "e" and "E" finds "é".
//  5. Number fields compare the issue and the page: "year:1985" (a year
//     1901 to 2154, or 1 to 99 for 1901 to 1999; 0 is no year), "month:May"
//     or "month:5" (a month or season name, unambiguous from three letters,
//     "none", or its code 0 to 16), "day:12" (0 to 31), "vol:3" (volume
//     major 3, any minor) or "vol:3.1" (major 3, minor 1), "page:100" (0 to
//     32767). A range includes both ends; an end left out is open
//     ("page:100..", "year:..1990"). An open range of years, months or days
//     holds no article without a year, month or day (value 0).
//  6. NOT takes the articles of the catalogue that the term does not find.
//     NOT binds closest, then AND, then OR: "a OR b c" is "a OR (b AND c)".
//
// A query that breaks the grammar is refused with the place where it breaks
// and what was expected there (QueryError).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "query/Words.h"

namespace query {

enum class NumberField { Year, Month, Day, Volume, Page };

// One node of a parsed query.
struct Node {
    enum class Kind {
        All,     // every article (an empty filter)
        And,     // every child
        Or,      // any child
        Not,     // not the one child
        Words,   // every word of `words` in `fields`
        Phrase,  // `words` at consecutive places of one field of `fields`
        Range,   // `number` from `low` to `high`
    };
    Kind kind = Kind::All;
    std::vector<Node> children;
    FieldMask fields = kEveryField;
    std::vector<WordPattern> words;
    NumberField number = NumberField::Year;
    // Inclusive, in the values the article holds: the year byte (display/
    // Year.h), the month code, the day, volume major x 256 + volume minor,
    // the page.
    int low = 0;
    int high = 0;

    bool operator==(const Node&) const = default;
};

// Where and why a query is wrong. `offset` counts characters from 0; the
// message (code page 1252, from the string table) says what was expected.
struct QueryError {
    std::size_t offset = 0;
    std::string message;
};

// "At column %d: %s": the message with the column (offset + 1) for people.
std::string Describe(const QueryError& error);

class Query;

struct Parsed;

class Query {
  public:
    // Parses the query language (the grammar above).
    static Parsed Parse(std::string_view text);
    // The filter box's text: every word in it (split as in Words.h) must
    // occur as the start of a word; "*" is a character like any other that
    // separates words, and nothing else has a meaning. An empty text (or one
    // without letters and digits) finds every article.
    static Query Filter(std::string_view text);

    const Node& root() const { return root_; }
    explicit Query(Node root) : root_(std::move(root)) {}

  private:
    Node root_;
};

struct Parsed {
    std::optional<Query> query;  // nullopt: see error
    QueryError error;
    bool ok() const { return query.has_value(); }
};

}  // namespace query
