/*
 * Turns bibliographic entries, whose fields are free text in UTF-8, into article records with
 * fixed widths and number ranges in code page 1252, and back into text. ReadWholeFile gives a
 * reader its file as UTF-8; the reader fills an Entry, and Fit makes the record from it, noting in
 * the ReadEntry what was cut or left out. The ReadEntry's place must be set before that, as the
 * notes copy it. For writing, a record's months, keywords and citation key are made into text
 * here, and SplitKeywords undoes JoinKeywords.
 */
#include "Bibliography.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "display/Year.h"
#include "exchange/ExchangeInput.h"
#include "platform/Cp1252.h"
#include "platform/MessageBox.h"
#include "platform/TextFormat.h"
#include "resources/StringIds.h"

namespace exchange::biblio {

namespace {

// Compares with ASCII blanks alone, so the bytes of a UTF-8 character are not taken for blanks,
// whatever the locale.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The result is a view into the caller's text and is valid only as long as that text is.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// TABs and line breaks would split the stored article text: blanks instead.
std::string Flat(std::string_view text) {
    // Each blank is replaced by itself, so the length stays and a CR LF inside the text becomes
    // two blanks.
    std::string flat(Trim(text));
    for (char& c : flat)
        if (IsBlank(c))
            c = ' ';
    return flat;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The index is the month code: 0 is no month, 1 to 12 are the months and 13 to 16 the seasons. The
// table must reach store::kLastMonthCode, as MonthCode and MonthName index it up to there.
constexpr std::string_view kMonthNames[] = {
    "",          "January", "February", "March",    "April",  "May",    "June", "July",  "August",
    "September", "October", "November", "December", "Spring", "Summer", "Fall", "Winter"};
constexpr std::string_view kMonthMacros[] = {"",    "jan", "feb", "mar", "apr", "may", "jun",
                                             "jul", "aug", "sep", "oct", "nov", "dec"};

// Fits the texts of one entry and notes what had to change.
class Fitter {
  public:
    explicit Fitter(ReadEntry& out) : out_(out) {}

    // The place is copied as it stands now, so a later change to out_.place does not reach this
    // note.
    void note(NoteKind kind, std::string detail) {
        out_.notes.push_back({out_.place, kind, std::move(detail)});
    }

    // The text in code page 1252, flat and trimmed.
    std::string text(std::string_view utf8, std::string_view field) {
        std::string cp;
        // A character outside the code page does not stop the entry: the note is made and what the
        // conversion gave is used.
        if (!platform::Utf8ToCp1252(Flat(utf8), &cp))
            note(NoteKind::NotCp1252, std::string(field));
        return cp;
    }

    // A text cut at the field's width loses the blanks it then ends with,
    // as every text does.
    template <std::size_t N>
    void put(char (&dst)[N], const std::string& cp, std::string_view field) {
        // One byte of the field is kept for the end of the text, so at most N - 1 bytes fit. With
        // N = 7, "Birds of prey" is cut to "Birds " and then stored as "Birds". Cutting by bytes
        // cannot split a character, since `cp` is in code page 1252.
        if (cp.size() < N) {
            store::SetText(dst, cp);
            return;
        }
        std::string cut = cp.substr(0, N - 1);
        while (!cut.empty() && cut.back() == ' ') cut.pop_back();
        store::SetText(dst, cut);
        note(NoteKind::TextCut, std::string(field));
    }

    // A number of the issue: the first number of the value, `low` to `high`.
    std::uint8_t number(std::string_view value, std::string_view field, long low, long high) {
        const std::string_view v = Trim(value);
        if (v.empty())
            return 0;
        // "12-14" gives 12, while "Vol. 3" does not begin with a digit and is left out with a
        // note. 0 means no number, and the limits must lie within 0 to 255 for the result to fit
        // its byte.
        const std::optional<long> n = LeadingNumber(v);
        if (!n || *n < low || *n > high) {
            leftOut(field, v);
            return 0;
        }
        return static_cast<std::uint8_t>(*n);
    }

    // Notes a value that could not be stored, quoted, so that the user can find it: day '32'.
    void leftOut(std::string_view field, std::string_view value) {
        std::string cp;
        platform::Utf8ToCp1252(value, &cp);
        note(NoteKind::ValueLeftOut, std::string(field) + " '" + cp + "'");
    }

  private:
    ReadEntry& out_;
};

std::uint8_t FitMonth(Fitter& fit, std::string_view value) {
    const std::string_view v = Trim(value);
    if (v.empty())
        return 0;
    // The first word or number: "May", "may", "5", "Jan./Feb.", "Spring 1990".
    std::size_t end = 0;
    // "5-17" is read as "5", and "Jan./Feb." as "Jan.", whose full stop MonthCode takes off. A
    // value that begins with any other character leaves the word empty, which MonthCode refuses.
    if (IsDigit(v[0])) {
        while (end < v.size() && IsDigit(v[end])) ++end;
    } else {
        while (end < v.size() && ((v[end] >= 'A' && v[end] <= 'Z') ||
                                  (v[end] >= 'a' && v[end] <= 'z') || v[end] == '.'))
            ++end;
    }
    const std::optional<std::uint8_t> code = MonthCode(v.substr(0, end));
    if (!code) {
        fit.leftOut("month", v);
        return 0;
    }
    return *code;
}

std::uint8_t FitYear(Fitter& fit, std::string_view value) {
    const std::string_view v = Trim(value);
    if (v.empty())
        return 0;
    // Four digits not followed by a fifth: "1990", "1990/91", "1990-05-17".
    if (v.size() >= 4 && IsDigit(v[0]) && IsDigit(v[1]) && IsDigit(v[2]) && IsDigit(v[3]) &&
        (v.size() == 4 || !IsDigit(v[4]))) {
        // The four digits were checked above, so stol cannot throw. The year is tested against the
        // catalogue's range before it is turned into its byte, and a year outside it ends in the
        // note below.
        const long year = std::stol(std::string(v.substr(0, 4)));
        if (year >= display::kFirstYear && year <= display::kLastYear)
            return *display::ByteOfYear(year);
    }
    fit.leftOut("year", v);
    return 0;
}

// The form in which two keywords are compared, so "Owls" and "OWLS" are one; it is not stored.
std::string KeyOf(std::string_view cp1252) {
    std::string key = platform::AnsiUpper(cp1252);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    return key;
}

// Gives "By A.", "By A and B." or "By A, B and C.". The list must not be empty. A name that ends
// in a full stop, such as "Smith, J.", gets no second one.
std::string AuthorsSentence(const std::vector<std::string>& names) {
    std::string s = "By ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            s += i + 1 == names.size() ? " and " : ", ";
        s += names[i];
    }
    if (s.back() != '.')
        s += '.';
    return s;
}

}  // namespace

// Changes A to Z alone, whatever the locale, so the bytes of UTF-8 characters pass through
// unchanged.
std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

std::optional<std::uint8_t> MonthCode(std::string_view word) {
    std::string w = LowerAscii(Trim(word));
    while (!w.empty() && w.back() == '.') w.pop_back();
    if (w.empty())
        return std::nullopt;
    // A number must consist of digits throughout: "05" is 5, while "5th" and "13" are no month.
    // Seasons cannot be given by number.
    if (IsDigit(w[0])) {
        const std::optional<long> n = LeadingNumber(w);
        if (n && *n >= 1 && *n <= 12 && std::all_of(w.begin(), w.end(), IsDigit))
            return static_cast<std::uint8_t>(*n);
        return std::nullopt;
    }
    // The table calls this season "Fall", code 15.
    if (w == "autumn")
        return 15;
    // The loop below accepts abbreviations of exactly three letters, so this common one of four
    // needs its own test.
    if (w == "sept")
        return 9;
    for (std::uint8_t code = 1; code <= store::kLastMonthCode; ++code) {
        const std::string name = LowerAscii(kMonthNames[code]);
        // Three letters are enough for the twelve months ("jan"), but a season needs its whole
        // name, so "spr" finds nothing.
        if (w == name || (code <= 12 && w.size() == 3 && name.compare(0, 3, w) == 0))
            return code;
    }
    return std::nullopt;
}

std::string_view MonthName(std::uint8_t code) {
    return code <= store::kLastMonthCode ? kMonthNames[code] : std::string_view();
}

std::string_view MonthMacro(std::uint8_t code) {
    // Seasons have no macro; the empty result tells the caller to write the name.
    return code <= 12 ? kMonthMacros[code] : std::string_view();
}

// "123-130" gives 123. Text that does not start with a digit gives nothing, and so do more than
// nine digits, which keeps stol within the range of a 32-bit long.
std::optional<long> LeadingNumber(std::string_view text) {
    const std::string_view v = Trim(text);
    std::size_t end = 0;
    while (end < v.size() && IsDigit(v[end])) ++end;
    if (end == 0 || end > 9)
        return std::nullopt;
    return std::stol(std::string(v.substr(0, end)));
}

void Fit(const Entry& entry, bool authorsInDescription, store::ArticleRecord& record,
         ReadEntry& out) {
    // Both are reset first, so nothing of the entry before remains in the record, and notes the
    // caller put into `out` earlier are lost.
    record = store::ArticleRecord{};
    out.notes.clear();
    Fitter fit(out);
    const std::string title = fit.text(entry.title, "title");
    const std::string location = fit.text(entry.location, "journal");
    // The catalogue entry needs a name and a location. They are tested after conversion and
    // trimming, so a title of blanks counts as missing.
    if (title.empty() || location.empty()) {
        // The reason alone: notes on the texts of an entry that is not
        // added say nothing useful.
        out.notes.clear();
        out.kind = EntryKind::PassedOver;
        fit.note(title.empty() ? NoteKind::NoTitle : NoteKind::NoLocation, {});
        return;
    }
    out.kind = EntryKind::Article;
    fit.put(record.name, title, "title");
    fit.put(record.location, location, "journal");
    record.year = FitYear(fit, entry.year);
    record.month = FitMonth(fit, entry.month);
    record.day = fit.number(entry.day, "day", 1, 31);
    record.volumeMajor = fit.number(entry.volume, "volume", 0, 255);
    record.volumeMinor = fit.number(entry.number, "number", 0, 255);
    const std::string_view pages = Trim(entry.pages);
    if (!pages.empty()) {
        // The first page of a range is stored: "123-130" gives 123. A number above store::kMaxPage
        // is left out before it is narrowed.
        const std::optional<long> page = LeadingNumber(pages);
        if (!page || *page > store::kMaxPage)
            fit.leftOut("pages", pages);
        else
            record.page = static_cast<std::int16_t>(*page);
    }

    // Keywords, then the authors, each once (letter case and trailing
    // blanks ignored, as the catalogue compares keywords).
    std::set<std::string> seen;
    std::size_t slot = 0;
    std::size_t leftOut = 0;
    auto addKeyword = [&](std::string_view utf8, std::string_view field) {
        std::string cp = fit.text(utf8, field);
        if (cp.empty())
            return;
        // Cut before the comparison below, so two long keywords that differ only beyond the width
        // count as one.
        if (cp.size() >= store::kKeywordSize) {
            cp.resize(store::kKeywordSize - 1);
            while (!cp.empty() && cp.back() == ' ') cp.pop_back();
            fit.note(NoteKind::TextCut, std::string(field) + " '" + cp + "'");
        }
        // The repeat is dropped before the slots are counted, so it neither takes a slot nor adds
        // to the number left out. Keywords that found no slot are remembered too and are counted
        // once.
        if (!seen.insert(KeyOf(cp)).second)
            return;
        if (slot == store::kKeywordSlots) {
            ++leftOut;
            return;
        }
        store::SetText(record.keywords[slot++], cp);
    };
    for (const std::string& keyword : entry.keywords) addKeyword(keyword, "keyword");
    std::string description;
    // The authors go either into the sentence that opens the description or into the keywords,
    // after the entry's own keywords have taken their slots.
    if (authorsInDescription) {
        if (!entry.authors.empty())
            description = AuthorsSentence(entry.authors);
    } else {
        for (const std::string& author : entry.authors) addKeyword(author, "author");
    }
    // One note gives the number of all keywords without a slot; they are not noted one by one.
    if (leftOut > 0)
        fit.note(NoteKind::KeywordsLeftOut, std::to_string(leftOut));
    const std::string_view abstract = Trim(entry.description);
    if (!abstract.empty()) {
        if (!description.empty())
            description += ' ';
        description += abstract;
    }
    // The authors' sentence and the abstract are fitted as one text, so it is the end of the
    // abstract that a cut takes first.
    fit.put(record.description, fit.text(description, "description"), "description");
}

std::vector<std::string> SplitKeywords(std::string_view text) {
    std::vector<std::string> keywords;
    // One line break anywhere makes line breaks the only separators, so "salt, pepper\nowls" gives
    // "salt, pepper" and "owls". Without one, "salt, pepper" gives two keywords.
    const bool lines = text.find('\n') != std::string_view::npos;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const bool cut = i == text.size() || (lines ? (text[i] == '\n' || text[i] == '\r')
                                                    : (text[i] == ',' || text[i] == ';'));
        if (!cut)
            continue;
        const std::string_view piece = Trim(text.substr(start, i - start));
        // Drops the empty piece between CR and LF, as well as doubled separators.
        if (!piece.empty())
            keywords.emplace_back(piece);
        start = i + 1;
    }
    return keywords;
}

std::string JoinKeywords(const std::vector<std::string>& keywords) {
    // One keyword with a comma or semicolon puts the whole list on separate lines, because
    // SplitKeywords would otherwise break that keyword apart.
    const bool lines = std::any_of(keywords.begin(), keywords.end(), [](const std::string& k) {
        return k.find_first_of(",;") != std::string::npos;
    });
    std::string joined;
    for (const std::string& keyword : keywords) {
        if (!joined.empty())
            joined += lines ? "\n" : ", ";
        joined += keyword;
    }
    // One keyword alone still needs its line break to be read as one.
    if (lines && keywords.size() == 1)
        joined += '\n';
    return joined;
}

std::string Utf8Of(std::string_view cp1252) {
    return platform::Cp1252ToUtf8(cp1252);
}

std::vector<std::string> KeywordsOf(const store::ArticleRecord& record) {
    std::vector<std::string> keywords;
    // Empty slots are skipped wherever they stand, so a position in the result need not be the
    // slot's number.
    for (const auto& slot : record.keywords)
        if (slot[0] != '\0')
            keywords.push_back(Utf8Of(store::TextOf(slot)));
    return keywords;
}

bool ReadWholeFile(const std::string& path, std::optional<TextEncoding> encoding, WholeFile* file,
                   OpenFailure* failure) {
    // O_NONBLOCK: opening a pipe must not wait for a writer; only a regular
    // file is read, as the exchange input reads one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        failure->error = errno;
        return false;
    }
    struct stat st;
    // What is no regular file is refused with a code that says why: the error of fstat, EISDIR for
    // a directory, or kNotRegularFile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        failure->error = ::fstat(fd, &st) != 0 ? errno
                         : S_ISDIR(st.st_mode) ? EISDIR
                                               : ExchangeInput::kNotRegularFile;
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::string bytes;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal that interrupts the read is no failure; the read is repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            failure->error = errno;
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // Taken before the byte-order mark is removed and the text converted, so it is the size of the
    // file on disk.
    file->size = bytes.size();
    // The mark is removed whatever encoding was asked for, but it decides the encoding only when
    // the caller named none.
    if (bytes.compare(0, kUtf8Bom.size(), kUtf8Bom) == 0) {
        bytes.erase(0, kUtf8Bom.size());
        if (!encoding)
            encoding = TextEncoding::Utf8;
    }
    // Without a named encoding, anything that is not valid UTF-8 is read as code page 1252. Pure
    // ASCII is the same in both and goes the UTF-8 way, which needs no conversion.
    if (!encoding)
        encoding = ScanText(bytes) == exchange::FileText::Other ? TextEncoding::Cp1252
                                                                : TextEncoding::Utf8;
    if (*encoding == TextEncoding::Utf8) {
        // Reached with bad bytes only when the caller asked for UTF-8; then the failure carries a
        // message and no error number.
        if (ScanText(bytes) == exchange::FileText::Other) {
            failure->message = platform::LoadText(resources::kReadNotUtf8);
            return false;
        }
        file->text = std::move(bytes);
    } else {
        file->text = platform::Cp1252ToUtf8(bytes);
    }
    return true;
}

// `detail` is UTF-8 and is stored in code page 1252. The place in `out` must be set already, since
// the note copies it.
void ParsedReader::PassOver(ReadEntry& out, NoteKind kind, std::string_view detail) {
    out.kind = EntryKind::PassedOver;
    std::string cp;
    platform::Utf8ToCp1252(detail, &cp);
    out.notes.push_back({out.place, kind, cp});
}

// Builds a key from the first word of the name and the year: "Owls of Europe" of 1990 gives
// "owls1990". The keys given so far are kept in used_, so they differ only within one KeyMaker.
std::string KeyMaker::make(const store::ArticleRecord& record) {
    std::string base;
    for (char c : store::TextOf(record.name)) {
        // Other characters are dropped without ending the word, so "X-ray film" gives "xray"; a
        // blank ends it once it has begun.
        const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c);
        if (word)
            base += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        else if (!base.empty() && c == ' ')
            break;
    }
    // A name without ASCII letters or digits still needs a key, and a key should not begin with a
    // digit: "1984" becomes "article1984".
    if (base.empty() || IsDigit(base[0]))
        base.insert(0, "article");
    // Shortened before the year is added, so that the year is kept whole.
    if (base.size() > 24)
        base.resize(24);
    if (record.year != 0)
        base += std::to_string(display::YearOfByte(record.year));
    // Counts how often this base was asked for; a base seen for the first time starts at 0.
    int& given = used_[base];
    ++given;
    if (given == 1)
        return base;
    // The second gets "a", then "b" ... and after "z" a number.
    std::string key = given <= 26 ? base + static_cast<char>('a' + given - 2)
                                  : base + "-" + std::to_string(given);
    while (used_.count(key) != 0) key += "x";
    // The finished key is entered as well, so that a later article whose base is this very text
    // gets a suffix of its own.
    used_[key] = 1;
    return key;
}

}  // namespace exchange::biblio
