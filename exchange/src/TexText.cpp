// TeX text of bibliographies to plain Unicode and back (Bibliography.h).
#include <cstdint>
#include <string>
#include <string_view>

#include "Bibliography.h"

namespace exchange::biblio {

namespace {

// Appends one code point as one to four bytes: the first byte's high bits tell the length, and
// each further byte carries six bits. U+2014 takes the third branch and becomes E2 80 94. The
// range is not checked, because the callers pass constants from the tables and switches of this
// file.
void AppendUtf8(char32_t u, std::string& out) {
    if (u < 0x80) {
        out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (u >> 6)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else if (u < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (u >> 12)));
        out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (u >> 18)));
        out.push_back(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
}

// An accent over a letter: the precomposed letter, or 0 when there is none
// in this table.
struct Accented {
    char accent;
    // Runs parallel to `results`: the letter at index n has its precomposed form at index n there.
    // The letters are ASCII, so a byte index from find() is also an index into `results`; a new
    // letter must go in at the same place in both.
    std::string_view letters;
    std::u32string_view results;
};

// The marks b, d and t have no row, so accent() gives their letters a combining mark instead.
constexpr Accented kAccents[] = {
    {'"', "aeiouyAEIOUY",
     U"\u00E4\u00EB\u00EF\u00F6\u00FC\u00FF\u00C4\u00CB\u00CF\u00D6\u00DC\u0178"},
    {'\'', "aeiouyAEIOUYcnszCNSZlLrRgG",
     U"\u00E1\u00E9\u00ED\u00F3\u00FA\u00FD\u00C1\u00C9\u00CD\u00D3\u00DA\u00DD\u0107\u0144\u015B"
     U"\u017A\u0106\u0143\u015A\u0179\u013A\u0139\u0155\u0154\u01F5\u01F4"},
    {'`', "aeiouAEIOU", U"\u00E0\u00E8\u00EC\u00F2\u00F9\u00C0\u00C8\u00CC\u00D2\u00D9"},
    {'^', "aeiouAEIOUcCgGhHjJsSwWyY",
     U"\u00E2\u00EA\u00EE\u00F4\u00FB\u00C2\u00CA\u00CE\u00D4\u00DB\u0109\u0108\u011D\u011C\u0125"
     U"\u0124\u0135\u0134\u015D\u015C\u0175\u0174\u0177\u0176"},
    {'~', "anoANOiIuU", U"\u00E3\u00F1\u00F5\u00C3\u00D1\u00D5\u0129\u0128\u0169\u0168"},
    {'=', "aeiouAEIOU", U"\u0101\u0113\u012B\u014D\u016B\u0100\u0112\u012A\u014C\u016A"},
    {'.', "zZcCeEgGIaAoO",
     U"\u017C\u017B\u010B\u010A\u0117\u0116\u0121\u0120\u0130\u0227\u0226\u022F\u022E"},
    {'u', "aAgGuUeEiIoO",
     U"\u0103\u0102\u011F\u011E\u016D\u016C\u0115\u0114\u012D\u012C\u014F\u014E"},
    {'v', "cCsSzZeErRnNdDtTlL",
     U"\u010D\u010C\u0161\u0160\u017E\u017D\u011B\u011A\u0159\u0158\u0148\u0147\u010F\u010E\u0165"
     U"\u0164\u013E\u013D"},
    {'H', "oOuU", U"\u0151\u0150\u0171\u0170"},
    {'c', "cCsStTgGkKlLnNrR",
     U"\u00E7\u00C7\u015F\u015E\u0163\u0162\u0123\u0122\u0137\u0136\u013C\u013B\u0146\u0145\u0157"
     U"\u0156"},
    {'k', "aAeEiIuU", U"\u0105\u0104\u0119\u0118\u012F\u012E\u0173\u0172"},
    {'r', "aAuU", U"\u00E5\u00C5\u016F\u016E"},
};

// The combining mark of an accent, for letters the table lacks.
char32_t CombiningMark(char accent) {
    // Covers every mark that command() hands to accent(). A mark added there needs a case here as
    // well, or letters outside the table come out without it.
    switch (accent) {
        case '"':
            return 0x0308;
        case '\'':
            return 0x0301;
        case '`':
            return 0x0300;
        case '^':
            return 0x0302;
        case '~':
            return 0x0303;
        case '=':
            return 0x0304;
        case '.':
            return 0x0307;
        case 'u':
            return 0x0306;
        case 'v':
            return 0x030C;
        case 'H':
            return 0x030B;
        case 'c':
            return 0x0327;
        case 'k':
            return 0x0328;
        case 'r':
            return 0x030A;
        case 'b':
            return 0x0331;
        case 'd':
            return 0x0323;
        case 't':
            return 0x0361;
    }
    return 0;
}

// An accent with nothing under it (\^{}, \~{}) is the accent character.
char32_t BareAccent(char accent) {
    switch (accent) {
        case '"':
            return 0x00A8;
        case '\'':
            return 0x00B4;
        case '`':
            return '`';
        case '^':
            return '^';
        case '~':
            return '~';
        case '=':
            return 0x00AF;
        case 'c':
            return 0x00B8;
    }
    // Marks with no form of their own, such as the dot or the caron, give 0, and accent() then
    // writes nothing: \v{} leaves no trace.
    return 0;
}

// The text is a string and not one code point, because a word may stand for several: LaTeXe gives
// the seven characters of LaTeX2e.
struct Named {
    std::string_view name;
    std::u32string_view text;
};

// Control words that stand for letters and symbols.
constexpr Named kNamed[] = {
    {"ss", U"\u00DF"},
    {"o", U"\u00F8"},
    {"O", U"\u00D8"},
    {"aa", U"\u00E5"},
    {"AA", U"\u00C5"},
    {"ae", U"\u00E6"},
    {"AE", U"\u00C6"},
    {"oe", U"\u0153"},
    {"OE", U"\u0152"},
    {"l", U"\u0142"},
    {"L", U"\u0141"},
    {"i", U"\u0131"},
    {"j", U"\u0237"},
    {"dh", U"\u00F0"},
    {"DH", U"\u00D0"},
    {"th", U"\u00FE"},
    {"TH", U"\u00DE"},
    {"ng", U"\u014B"},
    {"NG", U"\u014A"},
    {"textendash", U"\u2013"},
    {"textemdash", U"\u2014"},
    {"texteuro", U"\u20AC"},
    {"euro", U"\u20AC"},
    {"pounds", U"\u00A3"},
    {"textsterling", U"\u00A3"},
    {"copyright", U"\u00A9"},
    {"textcopyright", U"\u00A9"},
    {"textregistered", U"\u00AE"},
    {"texttrademark", U"\u2122"},
    {"S", U"\u00A7"},
    {"textsection", U"\u00A7"},
    {"P", U"\u00B6"},
    {"textparagraph", U"\u00B6"},
    {"dag", U"\u2020"},
    {"textdagger", U"\u2020"},
    {"ddag", U"\u2021"},
    {"textdaggerdbl", U"\u2021"},
    {"ldots", U"\u2026"},
    {"dots", U"\u2026"},
    {"textellipsis", U"\u2026"},
    {"textquoteleft", U"\u2018"},
    {"textquoteright", U"\u2019"},
    {"textquotedblleft", U"\u201C"},
    {"textquotedblright", U"\u201D"},
    {"quotedblbase", U"\u201E"},
    {"quotesinglbase", U"\u201A"},
    {"guillemotleft", U"\u00AB"},
    {"guillemotright", U"\u00BB"},
    {"guilsinglleft", U"\u2039"},
    {"guilsinglright", U"\u203A"},
    {"textbullet", U"\u2022"},
    {"textperthousand", U"\u2030"},
    {"textdegree", U"\u00B0"},
    {"textonehalf", U"\u00BD"},
    {"textonequarter", U"\u00BC"},
    {"textthreequarters", U"\u00BE"},
    {"textonesuperior", U"\u00B9"},
    {"texttwosuperior", U"\u00B2"},
    {"textthreesuperior", U"\u00B3"},
    {"textmu", U"\u00B5"},
    {"textcent", U"\u00A2"},
    {"textyen", U"\u00A5"},
    {"textcurrency", U"\u00A4"},
    {"textbrokenbar", U"\u00A6"},
    {"textlnot", U"\u00AC"},
    {"textordfeminine", U"\u00AA"},
    {"textordmasculine", U"\u00BA"},
    {"textperiodcentered", U"\u00B7"},
    {"textexclamdown", U"\u00A1"},
    {"textquestiondown", U"\u00BF"},
    {"textbackslash", U"\\"},
    {"textasciitilde", U"~"},
    {"textasciicircum", U"^"},
    {"textasciigrave", U"`"},
    {"textbar", U"|"},
    {"textless", U"<"},
    {"textgreater", U">"},
    {"textunderscore", U"_"},
    {"textbraceleft", U"{"},
    {"textbraceright", U"}"},
    {"textdollar", U"$"},
    {"nobreakspace", U"\u00A0"},
    {"slash", U"/"},
    {"textfractionsolidus", U"\u2044"},
    {"texttimes", U"\u00D7"},
    {"times", U"\u00D7"},
    {"textdiv", U"\u00F7"},
    {"div", U"\u00F7"},
    {"textplusminus", U"\u00B1"},
    {"pm", U"\u00B1"},
    {"cdot", U"\u00B7"},
    {"mu", U"\u03BC"},
    {"alpha", U"\u03B1"},
    {"beta", U"\u03B2"},
    {"gamma", U"\u03B3"},
    {"delta", U"\u03B4"},
    {"epsilon", U"\u03B5"},
    {"lambda", U"\u03BB"},
    {"pi", U"\u03C0"},
    {"sigma", U"\u03C3"},
    {"omega", U"\u03C9"},
    {"Omega", U"\u03A9"},
    {"infty", U"\u221E"},
    {"leq", U"\u2264"},
    {"geq", U"\u2265"},
    {"neq", U"\u2260"},
    {"to", U"\u2192"},
    {"rightarrow", U"\u2192"},
    {"Dash", U"\u2014"},  // the dash between words of TUGboat's bibliographies
    {"thinspace", U" "},
    {"LaTeXe", U"LaTeX2e"},
    {"BibTeX", U"BibTeX"},
    {"quad", U" "},
    {"qquad", U" "},
    {"space", U" "},
    {"par", U" "},
    {"newline", U" "},
    {"linebreak", U" "},
};

// Commands that only format: their argument stays, the command goes.
constexpr std::string_view kFormatting[] = {
    "emph",
    "textit",
    "textbf",
    "textsc",
    "texttt",
    "textrm",
    "textsf",
    "textsl",
    "textup",
    "textmd",
    "textnormal",
    "mbox",
    "hbox",
    "url",
    "em",
    "it",
    "bf",
    "sc",
    "tt",
    "rm",
    "sf",
    "sl",
    "up",
    "md",
    "normalfont",
    "relax",
    "protect",
    "noindent",
    "ensuremath",
    "mathrm",
    "mathit",
    "mathbf",
    "mathsf",
    "mathtt",
    "mathcal",
    "text",
    "small",
    "large",
    "Large",
    "LARGE",
    "huge",
    "Huge",
    "footnotesize",
    "scriptsize",
    "tiny",
    "normalsize",
    "bgroup",
    "egroup",
    "allowbreak",
    "xspace",
    "unskip",
    "ignorespaces",
    "null",
    "hfil",
    "hfill",
    "nolinebreak",
    "nopagebreak",
    "boldmath",
    "unboldmath",
    "upshape",
    "itshape",
    "bfseries",
    "scshape",
    "ttfamily",
    "rmfamily",
    "sffamily",
    "slshape",
    "mdseries",
    "textsuperscript",
    "textsubscript",
    "uppercase",
    "lowercase",
    "MakeUppercase",
    "MakeLowercase",
    "displaystyle",
    "textstyle",
    "left",
    "right",
    "bigl",
    "bigr",
    "Bigl",
    "Bigr",
    "big",
    "Big",
    "rlap",
    "llap",
    // Markup of TUGboat's bibliographies (tugboat.def): the argument is
    // the text.
    "acro",
    "pkg",
    "macro",
    "pgm",
    "file",
    "cs",
    "smc",
    "ssf",
    "nth",
    "booktitle",
};

// Commands whose argument goes with them.
constexpr std::string_view kDropped[] = {"noopsort", "hspace",   "vspace", "index",
                                         "label",    "footnote", "cite",   "nocite",
                                         "hskip",    "vskip",    "kern",   "hyphenation"};

// Compares whole names with case, which is why large, Large and LARGE are separate entries in the
// table.
template <class Table>
bool InList(const Table& table, std::string_view name) {
    for (std::string_view entry : table)
        if (entry == name)
            return true;
    return false;
}

// ASCII only, whatever the locale: a digit, a blank or a byte of a UTF-8 sequence ends a control
// word.
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Converts TeX in one pass from left to right: step() handles one unit at i_ and appends its text
// to out_, and command() takes over at a backslash. Arguments are converted by a nested TexReader
// over a slice of the same text, so an accent or command inside a group follows the same rules as
// one outside. The reader keeps only a view, so the text must outlive it.
class TexReader {
  public:
    explicit TexReader(std::string_view tex) : s_(tex) {}

    std::string run() {
        while (i_ < s_.size()) step();
        // Moves the result out, so a reader is good for one run.
        return std::move(out_);
    }

  private:
    // One unit of text.
    void step() {
        const char c = s_[i_];
        // Each branch moves i_ on by at least one byte; the loop in run() relies on that to end.
        switch (c) {
            case '{':
            case '}':
            // Only the delimiters go, and what they enclose is read on as ordinary text: {\it
            // Title} gives Title, and $\alpha$ gives the Greek letter.
            case '$':
                ++i_;
                return;
            case '\\':
                command();
                return;
            case '~':
                ++i_;
                // A tie becomes a plain space that can merge with its neighbours in TexToUtf8,
                // whereas \nobreakspace keeps U+00A0.
                out_ += ' ';
                return;
            case '-':
                // The longest run is tried first, or --- would be read as an en dash and a hyphen.
                // compare() cuts its count at the end of the text, so a hyphen in last place needs
                // no test of its own.
                if (s_.compare(i_, 3, "---") == 0) {
                    i_ += 3;
                    AppendUtf8(0x2014, out_);
                } else if (s_.compare(i_, 2, "--") == 0) {
                    i_ += 2;
                    AppendUtf8(0x2013, out_);
                } else {
                    ++i_;
                    out_ += '-';
                }
                return;
            case '`':
                if (s_.compare(i_, 2, "``") == 0) {
                    i_ += 2;
                    AppendUtf8(0x201C, out_);
                } else {
                    ++i_;
                    // A lone backquote opens a single quotation and becomes U+2018.
                    AppendUtf8(0x2018, out_);
                }
                return;
            case '\'':
                if (s_.compare(i_, 2, "''") == 0) {
                    i_ += 2;
                    AppendUtf8(0x201D, out_);
                } else {
                    ++i_;
                    // A lone ' may just as well be the apostrophe in don't, so it stays ASCII.
                    out_ += '\'';
                }
                return;
            default:
                // Bytes of UTF-8 sequences come through here one at a time and unchanged; all are
                // 0x80 or above, so none can match a case above.
                out_ += c;
                ++i_;
                return;
        }
    }

    void skipBlanks() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\t')) ++i_;
    }

    // The argument of an accent or a command: a braced group (its text,
    // converted) or one character; "" at the end.
    std::string argument() {
        // TeX lets blanks stand between a command and its argument, so \' e and \'e give the same
        // letter.
        skipBlanks();
        if (i_ >= s_.size())
            return {};
        if (s_[i_] == '{') {
            // Finds the brace that closes the group. In {a{b}c} the depth goes 1, 2, 1, 0, the
            // inner text is a{b}c and the result is abc.
            std::size_t depth = 0;
            const std::size_t start = i_;
            for (; i_ < s_.size(); ++i_) {
                // Skips the character after a backslash, so that \{ and \} do not count towards
                // the depth.
                if (s_[i_] == '\\' && i_ + 1 < s_.size()) {
                    ++i_;
                    continue;
                }
                if (s_[i_] == '{')
                    ++depth;
                else if (s_[i_] == '}' && --depth == 0)
                    break;
            }
            // With no closing brace, i_ has reached the end and the group is the whole rest of the
            // text.
            const std::string_view inner = s_.substr(start + 1, i_ - start - 1);
            if (i_ < s_.size())
                ++i_;
            return TexReader(inner).run();
        }
        if (s_[i_] == '\\') {
            // \"\i: the command's own text.
            TexReader inner(s_.substr(i_));
            // Runs a single command and not the whole rest. inner.i_ then tells how many bytes it
            // took, counted from the backslash, including blanks skipped after a control word; for
            // \'\i that is 2.
            inner.commandOnly();
            i_ += inner.i_;
            return std::move(inner.out_);
        }
        // One character, which may take several bytes in UTF-8.
        std::size_t n = 1;
        // The first byte tells the length, so an accent takes a whole character: C3 A9 is taken as
        // two bytes. substr() shortens a sequence cut off by the end of the text, and i_ moves by
        // what was really taken.
        const auto lead = static_cast<unsigned char>(s_[i_]);
        if (lead >= 0xF0)
            n = 4;
        else if (lead >= 0xE0)
            n = 3;
        else if (lead >= 0xC0)
            n = 2;
        std::string one(s_.substr(i_, n));
        i_ += one.size();
        return one;
    }

    void commandOnly() { command(); }

    void accent(char mark) {
        // Already plain UTF-8, since argument() has converted any commands in it: \i arrives as
        // U+0131.
        std::string base = argument();
        // A dotless i or j under an accent is the letter.
        if (base == "\u0131")
            base = "i";
        else if (base == "\u0237")
            base = "j";
        // Reached for {}, for a group that converts to nothing and at the end of the text.
        if (base.empty()) {
            if (const char32_t bare = BareAccent(mark))
                AppendUtf8(bare, out_);
            return;
        }
        // The table holds ASCII letters only. U+0131 takes two bytes and would fail this test, so
        // without the exchange above \'\i would become a dotless i with a combining mark instead
        // of U+00ED.
        if (base.size() == 1) {
            for (const Accented& a : kAccents) {
                if (a.accent != mark)
                    continue;
                // For \"{u} the letter is at index 4 of the row, and index 4 of the results is
                // U+00FC.
                const std::size_t at = a.letters.find(base[0]);
                if (at != std::string_view::npos) {
                    AppendUtf8(a.results[at], out_);
                    return;
                }
            }
        }
        // Unicode puts a combining mark after its letter, so the base goes first: \d{a} gives a
        // and then U+0323.
        out_ += base;
        if (const char32_t combining = CombiningMark(mark))
            AppendUtf8(combining, out_);
    }

    // Called with i_ on the backslash. A character that is no letter makes a one-character
    // command; otherwise the name is the longest run of letters. Names are tried as accents, then
    // kNamed, kFormatting and kDropped, and the first match wins.
    void command() {
        ++i_;  // the backslash
        // A backslash that ends the text yields nothing.
        if (i_ >= s_.size())
            return;
        const char c = s_[i_];
        // Blanks after such a command are kept, unlike those after a control word: \& b gives "&
        // b".
        if (!IsLetter(c)) {
            ++i_;
            switch (c) {
                case '"':
                case '\'':
                case '`':
                case '^':
                case '~':
                case '=':
                case '.':
                    accent(c);
                    return;
                case '&':
                case '%':
                case '$':
                case '#':
                case '_':
                case '{':
                case '}':
                    out_ += c;
                    return;
                case ' ':
                case ',':
                case ';':
                case ':':
                case '\\':
                case '\n':
                case '\t':
                    // Line breaks and spacing commands of any width come out as one space;
                    // TexToUtf8 merges it with spaces beside it.
                    out_ += ' ';
                    return;
                default:  // \- \/ \@ \!: nothing to show
                    return;
            }
        }
        const std::size_t start = i_;
        while (i_ < s_.size() && IsLetter(s_[i_])) ++i_;
        const std::string_view name = s_.substr(start, i_ - start);
        // A control word takes the blanks after it.
        const std::size_t afterWord = i_;
        // The blanks only end the name and are not text: K\o benhavn gives one unbroken word.
        // afterWord keeps the place before them for the last case below.
        skipBlanks();
        if (name.size() == 1 &&
            std::string_view("uvHckrbdt").find(name[0]) != std::string_view::npos) {
            accent(name[0]);
            return;
        }
        for (const Named& named : kNamed) {
            if (named.name == name) {
                for (char32_t u : named.text) AppendUtf8(u, out_);
                // "{}" after a named symbol ends the word: \ss{}.
                if (s_.compare(i_, 2, "{}") == 0)
                    i_ += 2;
                return;
            }
        }
        if (InList(kFormatting, name))
            return;  // its argument, if any, follows as text
        // Only a braced argument is dropped. Without the test for a brace, argument() would
        // swallow the next character of the text. \noopsort{1973b}1973 gives 1973.
        if (InList(kDropped, name)) {
            if (i_ < s_.size() && s_[i_] == '{')
                argument();
            return;
        }
        // Any other command: its name (\TeX, \LaTeX, \MF ...); the blanks
        // after it were a separator in TeX but read as words they are one.
        out_ += name;
        // Puts back one blank for those skipped: \TeX book gives "TeX book". At the end or before
        // a closing brace there is no next word to part from.
        if (i_ > afterWord && i_ < s_.size() && s_[i_] != '{' && s_[i_] != '}')
            out_ += ' ';
    }

    std::string_view s_;
    // Byte index of the next unread character; it can equal s_.size() but never pass it, which
    // keeps the substr() and compare() calls in range.
    std::size_t i_ = 0;
    std::string out_;
};

}  // namespace

// Works in two passes, because neighbouring spaces can come from different sources: in "a~ b" the
// tie and the blank each give one, and only the finished text shows them side by side.
std::string TexToUtf8(std::string_view tex) {
    // Blanks in a row are one, as TeX reads them.
    std::string text = TexReader(tex).run();
    std::string out;
    out.reserve(text.size());
    // A space is left out when the output already ends in one. A single space at the start is
    // kept.
    for (char c : text)
        if (c != ' ' || out.empty() || out.back() != ' ')
            out += c;
    return out;
}

// Escapes byte by byte what TeX would read as markup, using forms that TexReader turns back into
// the same characters. Letters beyond ASCII stay UTF-8 and do not become accent commands.
std::string Utf8ToTex(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // At the last byte this is '\0', which matches none of the tests on it below.
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        switch (c) {
            case '\\':
                // The {} ends the control word. Without it a following letter would join the name,
                // and a following blank would be skipped on reading.
                out += "\\textbackslash{}";
                break;
            case '{':
                // Braces count in BibTeX even after a backslash: these keep
                // the value's braces balanced.
                out += "\\textbraceleft{}";
                break;
            case '}':
                out += "\\textbraceright{}";
                break;
            case '$':
            case '&':
            case '%':
            case '#':
            case '_':
                // These commands are one character long, so nothing after them can be mistaken for
                // part of the name and no {} is needed.
                out += '\\';
                out += c;
                break;
            case '~':
                out += "\\textasciitilde{}";
                break;
            case '^':
                out += "\\textasciicircum{}";
                break;
            case '`':
                // A bare backquote would be read back as an opening quotation mark.
                out += "\\textasciigrave{}";
                break;
            case '-':
                // Keeps hyphens from joining into a dash: -- is written -{}- and --- is written
                // -{}-{}-.
                out += next == '-' ? "-{}" : "-";
                break;
            case '\'':
                // Two apostrophes in a row would be read back as U+201D, so {} parts them.
                out += next == '\'' ? "'{}" : "'";
                break;
            case '"':
                // A quote mark inside braces is plain text to BibTeX, but
                // some readers take \" for an accent: keep it apart.
                out += "{\"}";
                break;
            case '\xC2':
                // U+00A0 is the byte pair C2 A0. Other characters that start with C2, such as the
                // section sign C2 A7, are copied a byte at a time.
                if (next == '\xA0') {
                    out += "\\nobreakspace{}";
                    // Passes over A0 as well, which would otherwise be copied as a stray byte
                    // after the command.
                    ++i;
                    break;
                }
                out += c;
                break;
            default:
                out += c;
                break;
        }
    }
    return out;
}

}  // namespace exchange::biblio
