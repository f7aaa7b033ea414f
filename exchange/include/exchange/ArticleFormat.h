// The file formats that articles are imported from and exported to, behind
// one reader and one writer interface that the import and export loops drive,
// and the table of formats by name and by file extension.
//
// A reader hands out one entry of its file at a time: an article to add, an
// entry passed over with its reason, a bad entry that ends the import (the
// tab-separated format is strict), or nothing more. Readers of formats made
// by other programs fit what they read into the catalogue's fields and say
// what they had to change (a text cut at its field's width, a value left
// out) as notes on the entry.
//
// A writer appends the text of each article to a buffer that the export loop
// writes; it may put something before the first article and after the last
// one (a header row, the brackets of a JSON array).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "exchange/ExchangeLine.h"
#include "exchange/TextEncoding.h"
#include "store/Records.h"

namespace exchange {

enum class EntryKind {
    Article,     // the record holds an article to add
    PassedOver,  // not an article, or lacking what one needs: counted, with a reason
    Blank,       // nothing to add and nothing to say (an empty line)
    Bad,         // the entry ends the import (`fault` says why)
    End,         // the file holds nothing more
};

// What a note on an entry says. The texts are in the string table.
enum class NoteKind {
    // Reasons for passing an entry over.
    NotAnArticle,  // detail: the entry's type
    NoTitle,       // the entry has no title
    NoLocation,    // the entry has no journal (or book title)
    Unreadable,    // the entry could not be read: detail says why
    // Warnings on an entry that is added all the same.
    TextCut,          // detail: the field; the text was cut at the field's width
    KeywordsLeftOut,  // detail: the number of keywords past the 100th
    NotCp1252,        // detail: the field; characters the code page lacks became '?'
    ValueLeftOut,     // detail: the field and its value, which the catalogue cannot hold
    NoCrossref,       // detail: the key that a crossref names and no entry has
    ParserWarning,    // detail: what the parser said of the entry
};

// Where an entry stands in its file: the line it begins on (0 when the
// format does not tell), its number among the file's entries (from 1) and
// its key (a citation key or an item's id; may be empty). Code page 1252.
struct EntryPlace {
    std::uint64_t line = 0;
    std::uint64_t entry = 0;
    std::string key;
};

struct EntryNote {
    EntryPlace place;
    NoteKind kind = NoteKind::Unreadable;
    std::string detail;  // code page 1252
    // True for the reasons that passed an entry over, false for warnings.
    bool passedOver() const { return kind <= NoteKind::Unreadable; }
};

// One entry as a reader hands it out.
struct ReadEntry {
    EntryKind kind = EntryKind::End;
    EntryPlace place;
    std::vector<EntryNote> notes;  // PassedOver: the reason first; Article: warnings
    LineOutcome fault;             // Bad: the field and fault of the line
};

class ArticleReader {
  public:
    virtual ~ArticleReader() = default;
    // The next entry; an Article fills `record` (cleared first).
    virtual ReadEntry next(store::ArticleRecord& record) = 0;
    // What the gauge shows: the bytes read so far of `size()`.
    virtual std::uint64_t position() const = 0;
    virtual std::uint64_t size() const = 0;
    // True when the file counts lines rather than entries (the tab format).
    virtual bool countsLines() const { return false; }
    // Lines begun so far (countsLines) or entries handed out so far.
    virtual std::uint64_t read() const = 0;
    // Reading the file failed (errno in `error()`), or it became shorter
    // while it was read; either ends the import.
    virtual bool failed() const { return false; }
    virtual bool shrank() const { return false; }
    virtual int error() const { return 0; }
};

class ArticleWriter {
  public:
    virtual ~ArticleWriter() = default;
    // Before the first article (also when there is none).
    virtual void begin(std::string& out) { (void)out; }
    virtual void write(const store::ArticleRecord& record, std::string& out) = 0;
    // After the last article.
    virtual void finish(std::string& out) { (void)out; }
};

// The fields of an article, as a column mapping names them.
enum class ArticleField {
    Name,
    Location,
    Month,
    Day,
    Year,
    VolumeMajor,
    VolumeMinor,
    Page,
    Keywords,
    Authors,
    Description,
};
inline constexpr int kArticleFieldCount = 11;
// "name", "location", "month", "day", "year", "volume", "number", "page",
// "keywords", "authors", "description": the names --map takes.
std::string_view ArticleFieldName(ArticleField field);
std::optional<ArticleField> ArticleFieldNamed(std::string_view name);

// Which column of a CSV file feeds each field; fields without one stay empty.
struct ColumnMap {
    std::vector<std::pair<ArticleField, std::string>> columns;  // column names, UTF-8
    const std::string* find(ArticleField field) const;
};

struct ReadOptions {
    // The character set of the file. Not given: for the tab format UTF-8
    // when the file starts with a byte-order mark, else code page 1252; for
    // the others UTF-8 when the file is valid UTF-8, else code page 1252.
    std::optional<TextEncoding> encoding;
    // Bibliographies: authors and editors go into the description ("By A and
    // B.") instead of becoming keywords.
    bool authorsInDescription = false;
    // CSV: the columns to read; not given, they are found by their names
    // (GuessColumns).
    std::optional<ColumnMap> columns;
};

enum class FormatId { Tab, BibTeX, Ris, CslJson, Csv };

struct FormatInfo {
    FormatId id;
    std::string_view name;   // "tab", "bibtex" ...: what --format takes
    std::string_view title;  // "BibTeX", for file dialogs
    // Extensions without the dot, lower case; the first is the one exports
    // get.
    std::vector<std::string_view> extensions;
};

// Every format, the tab-separated one first (the default).
const std::vector<FormatInfo>& Formats();
const FormatInfo& FormatOf(FormatId id);
// By name ("tab", "bibtex", "biblatex", "ris", "csl-json", "json", "csv";
// letter case ignored), or nullptr.
const FormatInfo* FormatNamed(std::string_view name);
// By the extension of the file name (letter case ignored; a dot in a
// directory name is no extension), or nullptr when it names none.
const FormatInfo* FormatOfPath(std::string_view path);

// Why a reader could not be made.
struct OpenFailure {
    int error = 0;        // errno, when the file could not be opened or read
    std::string message;  // otherwise what is wrong (code page 1252)
    // CSV: the header row names no column for the name or the location (a
    // column map would help).
    bool missingColumns = false;
};

// A reader of `path` in `format`; nullptr with `failure` filled when the file
// cannot be opened or read, or (CSV) its header row names no column for the
// name or the location.
std::unique_ptr<ArticleReader> OpenReader(FormatId format, const std::string& path,
                                          const ReadOptions& options, OpenFailure* failure);
// A writer of `format`; the tab format writes `encoding`, the others UTF-8.
std::unique_ptr<ArticleWriter> MakeWriter(FormatId format,
                                          TextEncoding encoding = TextEncoding::Cp1252);

// CSV: the names of the header row's columns (UTF-8); false with `failure`
// filled when the file cannot be read or has no rows.
bool ReadCsvHeader(const std::string& path, std::optional<TextEncoding> encoding,
                   std::vector<std::string>* columns, OpenFailure* failure);
// The columns of a header row that known names give each field ("Title" or
// "Name" the name, "Journal", "Publication" ... the location, "Issue" the
// number); letter case, '_' and '-' ignored. Fields without one are left out.
ColumnMap GuessColumns(const std::vector<std::string>& header);

// The message of a note, without its place: "a @book entry is not an
// article", "the title was cut to 127 characters" ... (code page 1252).
std::string NoteText(const EntryNote& note);
// Its place: "line 12 (knuth84)", "entry 5 (item-5)" (code page 1252).
std::string PlaceText(const EntryPlace& place);

}  // namespace exchange
