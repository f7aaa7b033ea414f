/*
 * Turns typed search text into a tree of nodes, or into one error with its place and message.
 * Query::Parse runs a recursive descent over the text: OR binds loosest, then AND or mere
 * adjacency, then NOT, then words, phrases, field terms and parentheses. The parsing methods share
 * one position and one first error; once the error is set, the loops stop and the half-built tree
 * is dropped. Words are split and folded into patterns, and number terms become ranges with both
 * ends included. Query::Filter bypasses this grammar and makes a prefix pattern of each word.
 */
#include "query/Query.h"

#include <array>
#include <utility>

#include "display/Year.h"
#include "platform/MessageBox.h"
#include "platform/TextFormat.h"
#include "resources/StringIds.h"
#include "store/Records.h"

namespace query {

namespace {

using resources::StringId;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Ends a word token: a blank, a quote or a parenthesis.
bool EndsWord(char c) {
    return IsBlank(c) || c == '"' || c == '(' || c == ')';
}

// Plain ranges leave out bytes above 127, whatever the locale and whether or not char is signed.
bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string AsciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The names must be lower case here, since parseWordTerm lowers the typed name before it compares:
// "DESC:map" finds "desc".
struct TextFieldName {
    std::string_view name;
    Field field;
};
constexpr std::array<TextFieldName, 4> kTextFields = {{
    {"name", Field::Name},
    {"desc", Field::Description},
    {"kw", Field::Keywords},
    {"loc", Field::Location},
}};

// `expected` is the message that range() reports when a value of this field is missing or cannot
// be read.
struct NumberFieldName {
    std::string_view name;
    NumberField field;
    StringId expected;
};
constexpr std::array<NumberFieldName, 5> kNumberFields = {{
    {"year", NumberField::Year, resources::kQueryExpectedYear},
    {"month", NumberField::Month, resources::kQueryExpectedMonth},
    {"day", NumberField::Day, resources::kQueryExpectedDay},
    {"vol", NumberField::Volume, resources::kQueryExpectedVolume},
    {"page", NumberField::Page, resources::kQueryExpectedPage},
}};

// A whole number of digits only, nullopt otherwise (or beyond `most`).
std::optional<int> Digits(std::string_view s, int most) {
    // Without this test an empty text would come out as 0; Bound relies on it to refuse "12.", a
    // volume with a dot but no minor.
    if (s.empty())
        return std::nullopt;
    long long n = 0;
    for (const char c : s) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + (c - '0');
        // Testing after each digit stops a long input before n can overflow. Leading zeros pass,
        // so "007" gives 7.
        if (n > most)
            return std::nullopt;
    }
    return static_cast<int>(n);
}

// The month code of a name (the string table's month and season names,
// "None" for 0), given whole or by an unambiguous start of three letters or
// more, letter case and accents not counting.
std::optional<int> MonthCode(std::string_view typed) {
    const std::string folded = FoldPatternText(typed);
    // The comparisons below work on the folded text, so one that changes length in folding is
    // refused, as is one with a "*".
    if (folded.size() != typed.size() || folded.find('*') != std::string::npos)
        return std::nullopt;
    std::optional<int> found;
    for (int code = 0; code <= store::kLastMonthCode; ++code) {
        const std::string name = FoldPatternText(
            platform::LoadText(static_cast<StringId>(resources::kMonthNone + code)));
        // A whole name wins at once, even when one earlier name has already matched by its start.
        if (name == folded)
            return code;
        if (folded.size() >= 3 && name.compare(0, folded.size(), folded) == 0) {
            if (found)
                return std::nullopt;  // ambiguous ("ju")
            // The scan goes on after the first hit, because a later name with the same start makes
            // the text ambiguous.
            found = code;
        }
    }
    return found;
}

// Each parsing method starts at i_, moves it past what it accepts, and returns a node that counts
// only while error_ is empty. For "a OR b c", parseOr asks parseAnd for each side and gets Or(a,
// And(b, c)). An object serves a single parse() call, since neither i_ nor error_ is ever reset.
class Parser {
  public:
    explicit Parser(std::string_view text) : s_(text) {}

    Parsed parse() {
        skipBlanks();
        if (i_ == s_.size())
            return fail(0, platform::LoadText(resources::kQueryEmpty));
        Node root = parseOr();
        if (!error_ && i_ < s_.size()) {
            // parseOr stops only at the end or at a ")" it does not own.
            fail(i_, platform::LoadText(resources::kQueryStrayParen));
        }
        // The error decides, not the tree: after a failure, root may hold default nodes joined to
        // good ones.
        if (error_)
            return Parsed{std::nullopt, *error_};
        return Parsed{Query(std::move(root)), {}};
    }

  private:
    Parsed fail(std::size_t offset, std::string message) {
        // The first failure stays, so a later call cannot replace the place where parsing went
        // wrong.
        if (!error_)
            error_ = QueryError{offset, std::move(message)};
        return Parsed{std::nullopt, *error_};
    }

    void skipBlanks() {
        while (i_ < s_.size() && IsBlank(s_[i_])) ++i_;
    }

    // The word token at i_ (blanks skipped): up to a blank, quote or
    // parenthesis.
    std::string_view peekWord() const {
        // Nothing is consumed here, and the result is empty at the end of the text or on a quote
        // or parenthesis.
        std::size_t j = i_;
        while (j < s_.size() && !EndsWord(s_[j])) ++j;
        return s_.substr(i_, j - i_);
    }

    // The whole word must match, letter case included: "and" and "ANDROID" are ordinary words,
    // while "AND(b)" begins with the operator because "(" ends the word.
    bool peekOperator(std::string_view op) const { return peekWord() == op; }
    bool peekAnyOperator() const {
        return peekOperator("AND") || peekOperator("OR") || peekOperator("NOT");
    }
    bool atEndOfTerms() const { return i_ == s_.size() || s_[i_] == ')'; }

    // After `what` (an operator or "(" that ends at i_, begun at `at`): a
    // term must follow. Fails, at the term's place (or at `what` when the
    // text ends), when none does.
    bool termFollows(std::size_t at, const char* what) {
        skipBlanks();
        // NOT is let through, since it begins a term itself.
        if (!atEndOfTerms() && !peekOperator("AND") && !peekOperator("OR"))
            return true;
        // In "a AND" the error lands on offset 2, the operator; in "a AND OR b" it lands on offset
        // 6, the OR.
        fail(i_ == s_.size() ? at : i_,
             platform::FormatTextId(resources::kQueryExpectedTermAfter, {what}));
        return false;
    }

    // Joins `right` into `left` as kind (And, Or), flattening.
    static Node Join(Node::Kind kind, Node left, Node right) {
        Node joined;
        joined.kind = kind;
        // A part of the same kind hands over its children in order, so "a b c" gives one And with
        // three children instead of And(And(a, b), c). The same happens to "a (b c)".
        for (Node* part : {&left, &right}) {
            if (part->kind == kind) {
                for (Node& child : part->children) joined.children.push_back(std::move(child));
            } else {
                joined.children.push_back(std::move(*part));
            }
        }
        return joined;
    }

    // Chains AND groups from left to right. When a right side fails, its default node is still
    // joined, but the loop then ends and parse() drops the tree.
    Node parseOr() {
        Node left = parseAnd();
        while (!error_) {
            skipBlanks();
            if (!peekOperator("OR"))
                break;
            const std::size_t at = i_;
            i_ += 2;
            if (!termFollows(at, "OR"))
                break;
            left = Join(Node::Kind::Or, std::move(left), parseAnd());
        }
        return left;
    }

    // Terms that merely stand side by side are joined as by AND. "NOT a b" means (NOT a) AND b,
    // because parseUnary takes a single term.
    Node parseAnd() {
        Node left = parseUnary();
        while (!error_) {
            skipBlanks();
            // The OR or ")" is left unread, for parseOr or for the parsePrimary call that opened
            // the parenthesis.
            if (atEndOfTerms() || peekOperator("OR"))
                break;
            if (peekOperator("AND")) {
                const std::size_t at = i_;
                i_ += 3;
                if (!termFollows(at, "AND"))
                    break;
            }
            left = Join(Node::Kind::And, std::move(left), parseUnary());
        }
        return left;
    }

    Node parseUnary() {
        skipBlanks();
        if (peekOperator("NOT")) {
            const std::size_t at = i_;
            i_ += 3;
            if (!termFollows(at, "NOT"))
                return {};
            Node child = parseUnary();
            // The inner call has already made Not(a), so the outer one takes a back out. A Not
            // node therefore never has another Not as its child.
            if (child.kind == Node::Kind::Not)  // NOT NOT a is a
                return std::move(child.children.front());
            Node node;
            node.kind = Node::Kind::Not;
            node.children.push_back(std::move(child));
            return node;
        }
        return parsePrimary();
    }

    Node parsePrimary() {
        skipBlanks();
        if (i_ == s_.size() || peekOperator("AND") || peekOperator("OR")) {
            fail(i_, platform::LoadText(resources::kQueryExpectedTerm));
            return {};
        }
        // This catches a ")" at the start of the text; termFollows has already refused one right
        // after an operator or "(".
        if (s_[i_] == ')') {
            fail(i_, platform::LoadText(resources::kQueryStrayParen));
            return {};
        }
        if (s_[i_] == '(') {
            const std::size_t open = i_++;
            if (!termFollows(open, "\"(\""))
                return {};
            Node inner = parseOr();
            if (error_)
                return {};
            skipBlanks();
            if (i_ == s_.size() || s_[i_] != ')') {
                // The offset is where the ")" was wanted, and the message names the "(" counted
                // from 1: "(a" fails at offset 2 and mentions position 1.
                fail(i_, platform::FormatTextId(resources::kQueryUnclosedParen,
                                                {static_cast<int>(open + 1)}));
                return {};
            }
            ++i_;
            return inner;
        }
        if (s_[i_] == '"')
            return parsePhrase(kEveryField);
        return parseWordTerm();
    }

    // A phrase at i_ (on its opening quote), in `fields`.
    Node parsePhrase(FieldMask fields) {
        const std::size_t open = i_;
        // The very next quote closes the phrase, as there is no escape for a quote. Operators and
        // parentheses in between are plain text.
        const std::size_t close = s_.find('"', open + 1);
        if (close == std::string_view::npos) {
            fail(open, platform::FormatTextId(resources::kQueryUnclosedQuote,
                                              {static_cast<int>(open + 1)}));
            return {};
        }
        i_ = close + 1;
        std::vector<WordPattern> words = Patterns(s_.substr(open + 1, close - open - 1), false);
        if (words.empty()) {
            fail(open, platform::LoadText(resources::kQueryEmptyPhrase));
            return {};
        }
        Node node;
        // A single quoted word needs no Phrase node. It still differs from the same word unquoted,
        // because no "*" is added to it.
        node.kind = words.size() == 1 ? Node::Kind::Words : Node::Kind::Phrase;
        node.fields = fields;
        node.words = std::move(words);
        return node;
    }

    // Handles a bare word or a "field:value" term. parsePrimary has ruled out the end, blanks,
    // quotes and parentheses, so the word has at least one character.
    Node parseWordTerm() {
        const std::size_t start = i_;
        const std::string_view word = peekWord();
        i_ += word.size();
        const std::size_t colon = word.find(':');
        bool fieldName = colon != std::string_view::npos && colon > 0;
        // Only ASCII letters before the colon make a field name: "12:30" and ":x" are searched as
        // words, whereas "foo:bar" fails as an unknown field.
        for (std::size_t k = 0; fieldName && k < colon; ++k) fieldName = IsAsciiLetter(word[k]);
        if (!fieldName)
            return words(word, start, kEveryField);

        const std::string name = AsciiLower(word.substr(0, colon));
        const std::string_view value = word.substr(colon + 1);
        const std::size_t valueAt = start + colon + 1;
        for (const TextFieldName& f : kTextFields) {
            if (f.name != name)
                continue;
            if (value.empty()) {
                // peekWord stops at a quote, so desc:"old map" arrives with an empty value and i_
                // on the quote. A blank after the colon is an error.
                if (i_ < s_.size() && s_[i_] == '"')
                    return parsePhrase(MaskOf(f.field));
                fail(valueAt, platform::FormatTextId(resources::kQueryExpectedText,
                                                     {std::string(word.substr(0, colon + 1))}));
                return {};
            }
            return words(value, valueAt, MaskOf(f.field));
        }
        for (const NumberFieldName& f : kNumberFields) {
            if (f.name == name)
                return range(f, value, valueAt);
        }
        fail(start, platform::FormatTextId(resources::kQueryUnknownField,
                                           {std::string(word.substr(0, colon))}));
        return {};
    }

    // The words of a word token: each a prefix unless it has a "*".
    Node words(std::string_view token, std::size_t at, FieldMask fields) {
        std::vector<WordPattern> patterns = Patterns(token, true);
        // "rock-roll" gives two patterns, rock* and roll*, in one node. A token with no usable
        // character, such as "--", is an error instead of a node without words.
        if (patterns.empty()) {
            fail(at, platform::FormatTextId(resources::kQueryNoLetters, {std::string(token)}));
            return {};
        }
        Node node;
        node.kind = Node::Kind::Words;
        node.fields = fields;
        node.words = std::move(patterns);
        return node;
    }

    // The patterns of a text, split at every character that is neither a
    // letter, a digit nor "*"; with `prefixes` a piece without "*" matches
    // as the start of a word.
    static std::vector<WordPattern> Patterns(std::string_view text, bool prefixes) {
        std::vector<WordPattern> patterns;
        std::size_t k = 0;
        while (k < text.size()) {
            const auto part = [&](char c) {
                return c == '*' || platform::IsAnsiWordChar(static_cast<unsigned char>(c));
            };
            if (!part(text[k])) {
                ++k;
                continue;
            }
            const std::size_t begin = k;
            while (k < text.size() && part(text[k])) ++k;
            std::string folded = FoldPatternText(text.substr(begin, k - begin));
            // A piece with its own "*", such as "m*p", is left as typed.
            if (prefixes && folded.find('*') == std::string::npos)
                folded.push_back('*');
            patterns.emplace_back(std::move(folded));
        }
        return patterns;
    }

    // One end of a range; nullopt when it is no value of the field. `high`
    // says which end a volume without its minor stands for.
    static std::optional<int> Bound(NumberField field, std::string_view text, bool high) {
        switch (field) {
            case NumberField::Year: {
                const std::optional<int> n = Digits(text, 99999);
                if (!n)
                    return std::nullopt;
                // Years are compared as the byte that ByteOfYear gives, so a year without such a
                // byte is no value of the field.
                const auto byte = display::ByteOfYear(*n);
                if (!byte)
                    return std::nullopt;
                return *byte;
            }
            case NumberField::Month: {
                // A number is tried first, then a name. 0 is accepted here, so "month:0" can be
                // asked for.
                if (const std::optional<int> n = Digits(text, store::kLastMonthCode))
                    return n;
                return MonthCode(text);
            }
            case NumberField::Day:
                return Digits(text, 31);
            case NumberField::Volume: {
                const std::size_t dot = text.find('.');
                const std::optional<int> major = Digits(text.substr(0, dot), 255);
                if (!major)
                    return std::nullopt;
                // Major and minor are packed as major * 256 + minor. "vol:12" thus covers 3072 to
                // 3327, every minor of volume 12, while "vol:12.5" is 3077 at both ends.
                if (dot == std::string_view::npos)
                    return *major * 256 + (high ? 255 : 0);
                const std::optional<int> minor = Digits(text.substr(dot + 1), 255);
                if (!minor)
                    return std::nullopt;
                return *major * 256 + *minor;
            }
            case NumberField::Page:
                return Digits(text, store::kMaxPage);
        }
        return std::nullopt;
    }

    // Builds a Range node from "7", "5..9", "5.." or "..9". A value without dots serves as both
    // ends, so "page:7" runs from 7 to 7.
    Node range(const NumberFieldName& f, std::string_view value, std::size_t at) {
        Node node;
        node.kind = Node::Kind::Range;
        node.number = f.field;
        // An open end: from the first value that is not "none" (years, months
        // and days), or from 0, up to the last value there is.
        const bool noneAtZero = f.field == NumberField::Year || f.field == NumberField::Month ||
                                f.field == NumberField::Day;
        // "day:..5" therefore means 1 to 5 and leaves out 0, which has to be typed to be found.
        const int first = noneAtZero ? 1 : 0;
        int last = 0;
        switch (f.field) {
            case NumberField::Year:
                // The ends must be in the units that Bound returns, so the last year is its
                // distance from kYearBase.
                last = display::kLastYear - display::kYearBase;
                break;
            case NumberField::Month:
                last = store::kLastMonthCode;
                break;
            case NumberField::Day:
                last = 31;
                break;
            case NumberField::Volume:
                last = 255 * 256 + 255;
                break;
            case NumberField::Page:
                last = store::kMaxPage;
                break;
        }
        const std::size_t dots = value.find("..");
        const std::string_view lowText = value.substr(0, dots);
        const std::string_view highText =
            dots == std::string_view::npos ? lowText : value.substr(dots + 2);
        const auto expected = [&](std::size_t offset) {
            fail(offset, platform::LoadText(f.expected));
            return Node{};
        };
        // At least one end must be given: "page:" and "page:.." are both refused.
        if (lowText.empty() && (dots == std::string_view::npos || highText.empty()))
            return expected(at);
        std::optional<int> low = lowText.empty() ? first : Bound(f.field, lowText, false);
        if (!low)
            return expected(at);
        std::optional<int> high = highText.empty() ? last : Bound(f.field, highText, true);
        // The error points at the high end itself: in "day:3..40" the value starts at 4 and the
        // dots at 1 within it, giving 4 + 1 + 2 = 7.
        if (!high)
            return expected(dots == std::string_view::npos ? at : at + dots + 2);
        // "day:9..3" stops here, and so does "day:..0", which would run from 1 to 0. A finished
        // Range node always has low <= high.
        if (*low > *high) {
            fail(at, platform::FormatTextId(resources::kQueryEmptyRange, {std::string(value)}));
            return {};
        }
        node.low = *low;
        node.high = *high;
        return node;
    }

    // This is a view, not a copy, so the caller's text must outlive the parser. The patterns are
    // built from strings of their own.
    std::string_view s_;
    // Byte offset of the next unread character, at most s_.size(); error offsets are counted the
    // same way.
    std::size_t i_ = 0;
    std::optional<QueryError> error_;
};

}  // namespace

std::string Describe(const QueryError& error) {
    // Offsets count from 0 internally and from 1 in the message.
    return platform::FormatTextId(resources::kQueryErrorAt,
                                  {static_cast<int>(error.offset + 1), error.message});
}

Parsed Query::Parse(std::string_view text) {
    return Parser(text).parse();
}

Query Query::Filter(std::string_view text) {
    Node node;
    // The text does not pass through Parser, so an AND or a field name has no special meaning and
    // there is no error to report.
    ForEachWord(text, [&](std::string_view word, std::size_t) {
        node.words.emplace_back(std::string(word) + "*");
    });
    // Text without words becomes All, so a Words node is not left with an empty word list.
    node.kind = node.words.empty() ? Node::Kind::All : Node::Kind::Words;
    return Query(std::move(node));
}

}  // namespace query
