// What the readers and writers of bibliographies share: an entry's values as
// a bibliography holds them, fitted into an article record with notes on
// what did not fit; the parts of an issue (month and season names, first
// numbers); keyword lists; TeX text to Unicode and back; and reading a whole
// file in its character set.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "exchange/ArticleFormat.h"
#include "store/Records.h"

namespace exchange::biblio {

// An entry's values in UTF-8, before they are fitted.
struct Entry {
    std::string title;
    std::string location;
    std::string year;
    std::string month;
    std::string day;
    std::string volume;
    std::string number;
    std::string pages;
    std::vector<std::string> keywords;
    std::vector<std::string> authors;  // authors and editors, each one name
    std::string description;
};

// Fits `entry` into `record` (cleared first): the texts in code page 1252
// (a character it lacks becomes '?', with a note), blanks around them taken
// off and TABs and line breaks made blanks; a text longer than its field is
// cut, with a note; the year (1901 to 2154), month, day, volume (0 to 255),
// number (0 to 255) and first page (0 to 32767) from the first number or
// name of their values, a value that gives none the catalogue can hold left
// out with a note; the keywords and then the authors (or the authors into
// the description, `authorsInDescription`), each once, the 101st and later
// left out with a note. An entry without a title or a location is passed
// over (`out.kind` PassedOver with its reason); otherwise `out.kind` is
// Article. The notes go to `out.notes` with `out.place`.
void Fit(const Entry& entry, bool authorsInDescription, store::ArticleRecord& record,
         ReadEntry& out);

// The letters A to Z made a to z; every other byte as it is.
std::string LowerAscii(std::string_view text);

// The month code (1 to 12, 13 to 16 for the seasons) of a month or season
// name (English, full or its first three letters, letter case ignored; a
// "." after it allowed; "Autumn" is Fall) or a number 1 to 12; nullopt for
// anything else.
std::optional<std::uint8_t> MonthCode(std::string_view word);
// "January" ... "December", "Spring" ... "Winter" for 1 to 16; "" else.
std::string_view MonthName(std::uint8_t code);
// The three-letter name BibTeX knows as a macro ("jan"), "" for seasons.
std::string_view MonthMacro(std::uint8_t code);
// The first run of digits of `text`, when `text` (blanks taken off) starts
// with one; nullopt else. Digits beyond nine give nullopt.
std::optional<long> LeadingNumber(std::string_view text);

// Splits a keyword list: at line breaks when it holds one, else at commas
// and semicolons; blanks around each taken off, empty ones dropped.
std::vector<std::string> SplitKeywords(std::string_view text);
// Joins keywords with ", ", or with line breaks when one of them holds a
// comma or a semicolon, so that SplitKeywords gives them back.
std::string JoinKeywords(const std::vector<std::string>& keywords);

// TeX as bibliographies write it, made plain Unicode (UTF-8): accents
// ({\"u}, \'{e}, \c c ...), named letters and symbols (\ss, \o, \ae,
// \pounds, \textendash ...), "--" and "---", `` and '', ~ as a blank, the
// escaped specials (\&, \%, \$, \#, \_, \{, \}); braces and $ go; a
// formatting command (\emph, \textbf, \mbox ...) leaves its argument; any
// other command leaves its name (\TeX gives TeX); blanks in a row are one.
std::string TexToUtf8(std::string_view tex);
// Plain text made safe inside a braced BibTeX value, so that TexToUtf8 gives
// it back: the specials escaped (braces as \textbraceleft{} and
// \textbraceright{}, which keep the value's braces balanced), "--", "``"
// and "''" broken with {}, a no-break space as \nobreakspace{}. Letters
// outside ASCII stay UTF-8.
std::string Utf8ToTex(std::string_view text);

// The text of a catalogue field (code page 1252) in UTF-8.
std::string Utf8Of(std::string_view cp1252);
// The keywords of an article, in slot order, in UTF-8.
std::vector<std::string> KeywordsOf(const store::ArticleRecord& record);

// A whole file read into memory. `utf8` says whether its text is UTF-8 (a
// byte-order mark is taken off): when `encoding` is given, as it says; else
// when the bytes are valid UTF-8. Text that is not UTF-8 is converted from
// code page 1252, so that `text` is always UTF-8.
struct WholeFile {
    std::string text;
    std::uint64_t size = 0;
};
bool ReadWholeFile(const std::string& path, std::optional<TextEncoding> encoding, WholeFile* file,
                   OpenFailure* failure);

// What the readers of files parsed whole share: `count` entries handed out
// in their order, the gauge at the share of them handed out.
class ParsedReader : public ArticleReader {
  public:
    std::uint64_t position() const override { return count_ == 0 ? size_ : size_ * at_ / count_; }
    std::uint64_t size() const override { return size_; }
    std::uint64_t read() const override { return at_; }

  protected:
    ParsedReader(std::size_t count, std::uint64_t size, bool authorsInDescription)
        : count_(count), size_(size), authorsInDescription_(authorsInDescription) {}
    // The index of the next entry, its number set in `out`; nullopt, with
    // `out` the end, when none is left.
    std::optional<std::size_t> take(ReadEntry& out) {
        if (at_ >= count_) {
            out.kind = EntryKind::End;
            return std::nullopt;
        }
        out.place.entry = ++at_;
        return at_ - 1;
    }
    // Passes the entry over with one note; `detail` is UTF-8.
    static void PassOver(ReadEntry& out, NoteKind kind, std::string_view detail);
    // Fits the entry (Fit) as the reader was asked to.
    void fit(const Entry& entry, store::ArticleRecord& record, ReadEntry& out) const {
        Fit(entry, authorsInDescription_, record, out);
    }

  private:
    std::size_t at_ = 0;
    std::size_t count_;
    std::uint64_t size_;
    bool authorsInDescription_;
};

// Whether `type` is one of `types`.
template <std::size_t N>
bool OneOf(std::string_view type, const std::string_view (&types)[N]) {
    for (std::string_view t : types)
        if (t == type)
            return true;
    return false;
}

// A citation key or item id made from an article for the writers: the
// first word of the name (ASCII letters and digits) and the year, made
// unique within one export by a letter or a number after it.
class KeyMaker {
  public:
    std::string make(const store::ArticleRecord& record);

  private:
    std::unordered_map<std::string, int> used_;  // key -> suffixes given
};

}  // namespace exchange::biblio
