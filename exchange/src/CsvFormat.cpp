// CSV with a header row (RFC 4180), read with libcsv.
#include <csv.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "Bibliography.h"
#include "OtherFormats.h"
#include "display/Year.h"
#include "platform/Cp1252.h"
#include "platform/MessageBox.h"
#include "platform/TextFormat.h"
#include "resources/StringIds.h"

namespace exchange {

namespace {

using Row = std::vector<std::string>;

// What the two libcsv callbacks build between them: CsvField adds cells to `current`, and
// CsvRowEnd moves it to `rows` as a finished row.
struct Rows {
    std::vector<Row> rows;
    Row current;
};

// Called by libcsv for each field; `data` is the Rows given to csv_parse. The cell is made from
// pointer and length, so a zero byte inside a field does not cut it.
extern "C" void CsvField(void* text, std::size_t length, void* data) {
    auto* rows = static_cast<Rows*>(data);
    rows->current.emplace_back(text != nullptr ? static_cast<const char*>(text) : "", length);
}

extern "C" void CsvRowEnd(int, void* data) {
    auto* rows = static_cast<Rows*>(data);
    rows->rows.push_back(std::move(rows->current));
    // A moved-from vector has no promised content, so it is cleared before the next row's cells
    // are added.
    rows->current.clear();
}

// Every row of the text; the delimiter is a comma, or a semicolon when the
// first line holds semicolons and no comma (as spreadsheets write in some
// countries). False with a message when libcsv fails.
bool ParseCsv(const std::string& text, std::vector<Row>* out, std::string* message) {
    csv_parser parser;
    if (csv_init(&parser, CSV_APPEND_NULL) != 0) {
        *message = "not enough memory";
        return false;
    }
    // Without a line break the whole text counts as the first line. "Title;Journal;Year" switches
    // to semicolons; a line with both signs, even with the comma inside quotes, stays with commas.
    const std::string firstLine = text.substr(0, text.find('\n'));
    if (firstLine.find(',') == std::string::npos && firstLine.find(';') != std::string::npos)
        csv_set_delim(&parser, ';');
    Rows rows;
    // csv_parse returns the number of bytes it took, so a smaller number than it was given means
    // an error.
    bool ok =
        csv_parse(&parser, text.data(), text.size(), CsvField, CsvRowEnd, &rows) == text.size();
    // csv_fini hands over the last field and row when the text does not end with a line break;
    // without it that row would be lost.
    ok = ok && csv_fini(&parser, CsvField, CsvRowEnd, &rows) == 0;
    // The error is read from the parser, so this must come before csv_free.
    if (!ok)
        *message = csv_strerror(csv_error(&parser));
    csv_free(&parser);
    *out = std::move(rows.rows);
    // After a failure too, `out` holds the rows finished before it; ReadCsvHeader makes use of
    // that.
    return ok;
}

// The form in which column names are compared: "Container-Title " and "container_title" both give
// "container title". Blanks are trimmed after the signs are replaced, so "_title" gives "title".
// Only ASCII letters change case, and blanks in a row inside the name are kept.
std::string Normal(std::string_view name) {
    std::string n;
    for (char c : name) {
        if (c >= 'A' && c <= 'Z')
            n += static_cast<char>(c - 'A' + 'a');
        else if (c == '_' || c == '-')
            n += ' ';
        else
            n += c;
    }
    while (!n.empty() && n.back() == ' ') n.pop_back();
    while (!n.empty() && n.front() == ' ') n.erase(0, 1);
    return n;
}

// The column names each field is known by, as this program writes them
// first and then as reference managers and spreadsheets call them.
const std::vector<std::pair<ArticleField, std::vector<std::string_view>>> kKnownColumns = {
    {ArticleField::Name, {"title", "name", "article", "article title"}},
    {ArticleField::Location,
     {"journal", "location", "magazine", "publication", "publication title", "journal title",
      "journaltitle", "container title", "source", "source title", "secondary title", "periodical",
      "booktitle", "book title"}},
    {ArticleField::Year, {"year", "publication year", "py"}},
    {ArticleField::Month, {"month", "season"}},
    {ArticleField::Day, {"day"}},
    {ArticleField::VolumeMajor, {"volume", "volume major", "vol"}},
    {ArticleField::VolumeMinor, {"number", "issue", "volume minor", "no"}},
    {ArticleField::Page, {"page", "pages", "start page", "first page"}},
    {ArticleField::Keywords, {"keywords", "keyword", "tags", "manual tags", "subjects"}},
    {ArticleField::Authors, {"authors", "author", "editors", "editor", "creators"}},
    {ArticleField::Description,
     {"description", "abstract", "abstract note", "notes", "note", "summary"}},
};

// Hands out the rows below the header. The constructor turns the column map into indexes once, so
// that next can pick cells by number without comparing names for each row.
class CsvReader : public ArticleReader {
  public:
    CsvReader(std::vector<Row> rows, ColumnMap map, std::uint64_t size, bool authorsInDescription)
        : rows_(std::move(rows)), size_(size), authorsInDescription_(authorsInDescription) {
        // `rows` must hold at least the header row, which OpenCsvReader has checked.
        const Row& header = rows_.front();
        // The index is cast to a field, so the values of ArticleField must run from 0 to
        // kArticleFieldCount - 1.
        for (int f = 0; f < kArticleFieldCount; ++f) {
            const std::string* name = map.find(static_cast<ArticleField>(f));
            if (name == nullptr)
                continue;
            for (std::size_t c = 0; c < header.size(); ++c)
                if (Normal(header[c]) == Normal(*name)) {
                    // Of several columns with the same name the leftmost is used. A field whose
                    // name is not found keeps -1.
                    column_[f] = static_cast<int>(c);
                    break;
                }
        }
    }

    ReadEntry next(store::ArticleRecord& record) override {
        ReadEntry out;
        // An empty row holds no entry.
        while (at_ < rows_.size() &&
               std::all_of(rows_[at_].begin(), rows_[at_].end(),
                           [](const std::string& cell) { return cell.empty(); }))
            ++at_;
        if (at_ >= rows_.size()) {
            out.kind = EntryKind::End;
            return out;
        }
        // `at_` counts rows and `entries_` only those that hold something. With an empty row after
        // the first entry, the next one is entry 2 though it is row 3 below the header.
        const Row& row = rows_[at_++];
        ++entries_;
        out.place.entry = entries_;
        auto cell = [&](ArticleField f) {
            // A row may be shorter than the header, and a field may have no column; both give an
            // empty text, which Fit then treats as a missing value.
            const int c = column_[static_cast<int>(f)];
            return c >= 0 && static_cast<std::size_t>(c) < row.size() ? row[c] : std::string();
        };
        biblio::Entry entry;
        entry.title = cell(ArticleField::Name);
        entry.location = cell(ArticleField::Location);
        entry.year = cell(ArticleField::Year);
        entry.month = cell(ArticleField::Month);
        entry.day = cell(ArticleField::Day);
        entry.volume = cell(ArticleField::VolumeMajor);
        entry.number = cell(ArticleField::VolumeMinor);
        entry.pages = cell(ArticleField::Page);
        entry.keywords = biblio::SplitKeywords(cell(ArticleField::Keywords));
        // Authors: one a line, or separated by semicolons.
        const std::string authors = cell(ArticleField::Authors);
        // The added line break makes SplitKeywords split at line breaks only, so commas inside
        // names survive: "Doe, Jane; Roe, Richard" gives two names, not four. When the cell
        // already has line breaks, its semicolons are left as they are.
        std::string separated = authors;
        if (authors.find('\n') == std::string::npos)
            std::replace(separated.begin(), separated.end(), ';', '\n');
        for (std::string& name : biblio::SplitKeywords(separated + "\n"))
            entry.authors.push_back(std::move(name));
        entry.description = cell(ArticleField::Description);
        biblio::Fit(entry, authorsInDescription_, record, out);
        return out;
    }

    // The share of rows passed, header included, applied to the file's size: 2 of 4 rows in 1000
    // bytes give 500. Multiplying before dividing keeps the fraction from being lost.
    std::uint64_t position() const override {
        return rows_.empty() ? size_ : size_ * at_ / rows_.size();
    }
    std::uint64_t size() const override { return size_; }
    std::uint64_t read() const override { return entries_; }

  private:
    std::vector<Row> rows_;
    std::size_t at_ = 1;  // past the header row
    std::uint64_t entries_ = 0;
    std::uint64_t size_;
    bool authorsInDescription_;
    // -1 means no column. An element without an initialiser would be 0, the first column, so a new
    // field needs its own -1 here.
    int column_[kArticleFieldCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// A field quoted as RFC 4180 asks when it holds a comma, a quote, a line
// break or blanks at its ends.
void AppendCell(std::string_view text, std::string& out) {
    // Blanks at the ends need quotes because libcsv drops those around an unquoted field. A
    // semicolon needs none, as the header from CsvWriter holds commas and so ParseCsv splits at
    // commas.
    const bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                       (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quote) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        // A quote inside is doubled: a "b" c is written as "a ""b"" c".
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

// Writes one row for each record under a fixed header; begin must come first. It keeps no state
// between records.
class CsvWriter : public ArticleWriter {
  public:
    void begin(std::string& out) override {
        // The order must match the cells in write. GuessColumns knows each of these names, so a
        // file written here opens without a column map.
        out += "Title,Journal,Year,Month,Day,Volume,Number,Page,Keywords,Description\r\n";
    }
    void write(const store::ArticleRecord& record, std::string& out) override {
        using biblio::Utf8Of;
        // A 0 stands for no value and leaves its cell empty.
        auto number = [](int n) { return n != 0 ? std::to_string(n) : std::string(); };
        const std::string_view description = store::TextOf(record.description);
        // The keywords may be joined with line breaks when one of them holds a comma or semicolon;
        // AppendCell quotes such a cell, so the row stays whole.
        const std::string cells[] = {
            Utf8Of(store::TextOf(record.name)),
            Utf8Of(store::TextOf(record.location)),
            number(display::YearOfByte(record.year)),
            std::string(biblio::MonthName(record.month)),
            number(record.day),
            number(record.volumeMajor),
            number(record.volumeMinor),
            number(record.page),
            biblio::JoinKeywords(biblio::KeywordsOf(record)),
            description == " " ? std::string() : Utf8Of(description),
        };
        bool first = true;
        for (const std::string& cell : cells) {
            if (!first)
                out += ',';
            first = false;
            AppendCell(cell, out);
        }
        out += "\r\n";
    }
};

}  // namespace

// Gives the header's names as they are spelled in the file. False, with a message, when the file
// cannot be read or yields no row.
bool ReadCsvHeader(const std::string& path, std::optional<TextEncoding> encoding,
                   std::vector<std::string>* columns, OpenFailure* failure) {
    biblio::WholeFile file;
    if (!biblio::ReadWholeFile(path, encoding, &file, failure))
        return false;
    std::vector<Row> rows;
    std::string message;
    // The header row alone: the text up to the first line break that is not
    // inside quotes is parsed, which is at most the whole file.
    ParseCsv(file.text, &rows, &message);
    // The result of ParseCsv is not tested: an error further down does not matter as long as the
    // header row was finished. Only when there is no row does its message count.
    if (rows.empty()) {
        failure->message = message.empty() ? platform::LoadText(resources::kReadNoHeader) : message;
        return false;
    }
    *columns = rows.front();
    return true;
}

// Finds a column for each field from the names in kKnownColumns. Their order there decides, not
// the order in the file: with columns "Name" and "Title" the title field takes "Title". A field
// without a match is left out of the map.
ColumnMap GuessColumns(const std::vector<std::string>& header) {
    ColumnMap map;
    for (const auto& [field, names] : kKnownColumns) {
        for (std::string_view known : names) {
            const auto it =
                std::find_if(header.begin(), header.end(),
                             [known](const std::string& h) { return Normal(h) == known; });
            if (it != header.end()) {
                // The name is kept as the header spells it; the reader puts both sides through
                // Normal again.
                map.columns.emplace_back(field, *it);
                break;
            }
        }
    }
    return map;
}

std::unique_ptr<ArticleReader> OpenCsvReader(const std::string& path, const ReadOptions& options,
                                             OpenFailure* failure) {
    biblio::WholeFile file;
    if (!biblio::ReadWholeFile(path, options.encoding, &file, failure))
        return nullptr;
    std::vector<Row> rows;
    std::string message;
    if (!ParseCsv(file.text, &rows, &message)) {
        failure->message = platform::FormatTextId(resources::kReadNotCsv, {message});
        return nullptr;
    }
    if (rows.empty()) {
        failure->message = platform::LoadText(resources::kReadNoHeader);
        return nullptr;
    }
    // A map given by the caller is used alone; fields it leaves out are not guessed.
    const ColumnMap map = options.columns ? *options.columns : GuessColumns(rows.front());
    // Fit passes over an entry without a title or a location, so without these two columns no row
    // could give an article. That is reported here once and not row by row.
    for (ArticleField needed : {ArticleField::Name, ArticleField::Location}) {
        const std::string* column = map.find(needed);
        const bool present =
            column != nullptr &&
            std::any_of(rows.front().begin(), rows.front().end(),
                        [column](const std::string& h) { return Normal(h) == Normal(*column); });
        // Two cases with their own messages: no column is known for the field, or the map names
        // one that the header lacks. The name is converted because the messages are in code page
        // 1252.
        if (!present) {
            std::string name;
            if (column != nullptr)
                platform::Utf8ToCp1252(*column, &name);
            failure->message = column == nullptr
                                   ? platform::FormatTextId(resources::kReadNoColumnFor,
                                                            {std::string(ArticleFieldName(needed))})
                                   : platform::FormatTextId(resources::kReadNoColumnNamed, {name});
            // Lets the caller tell this failure from the others.
            failure->missingColumns = true;
            return nullptr;
        }
    }
    // The header row stays in `rows`, as the reader looks its columns up there. A file with
    // nothing but a header opens too and gives End at once.
    return std::make_unique<CsvReader>(std::move(rows), map, file.size,
                                       options.authorsInDescription);
}

std::unique_ptr<ArticleWriter> MakeCsvWriter() {
    return std::make_unique<CsvWriter>();
}

}  // namespace exchange
