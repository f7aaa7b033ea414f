// RIS: one tagged line per value ("TI  - Title"), a record from TY to ER.
#include <utility>
#include <vector>

#include "Bibliography.h"
#include "OtherFormats.h"
#include "display/Year.h"
#include "platform/Cp1252.h"

namespace exchange {

namespace {

struct Tagged {
    std::string tag;
    std::string value;
};

struct RisRecord {
    std::uint64_t line = 0;
    std::vector<Tagged> values;

    // The order of the tags decides, not the order in the file: with {"TI", "T1"}, a filled TI
    // wins even if T1 comes earlier. Empty values are passed over. The pointer leads into values
    // and lasts only while that vector is unchanged.
    const std::string* first(std::initializer_list<std::string_view> tags) const {
        for (std::string_view tag : tags)
            for (const Tagged& t : values)
                if (t.tag == tag && !t.value.empty())
                    return &t.value;
        return nullptr;
    }
    std::string value(std::initializer_list<std::string_view> tags) const {
        const std::string* v = first(tags);
        return v ? *v : std::string();
    }
};

// A tag line: two upper-case letters or digits, blanks, "-", then the
// value after one blank.
bool ParseTagLine(std::string_view line, Tagged* out) {
    auto tagChar = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
    // Three characters are the shortest tag line, as in "TI-".
    if (line.size() < 3 || !tagChar(line[0]) || !tagChar(line[1]))
        return false;
    std::size_t i = 2;
    while (i < line.size() && line[i] == ' ') ++i;
    // The hyphen may stand at index 2, 3 or 4, so at most two blanks precede it. "TI  - Title" has
    // it at 4; with a third blank the line is not a tag line, and ParseRis may take it as a
    // continuation.
    if (i >= line.size() || line[i] != '-' || i > 4)
        return false;
    ++i;
    if (i < line.size() && line[i] == ' ')
        ++i;
    out->tag = std::string(line.substr(0, 2));
    // Only one blank after the hyphen belongs to the tag; further leading blanks stay in the
    // value, while trailing ones are cut. out is untouched when the function returns false.
    std::string_view value = line.substr(i);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\r')) value.remove_suffix(1);
    out->value = std::string(value);
    return true;
}

// Splits the text into records, tolerating a missing ER: a new TY or the end of the text closes
// the open record. Tag lines outside a record are ignored.
std::vector<RisRecord> ParseRis(const std::string& text) {
    std::vector<RisRecord> records;
    RisRecord current;
    bool open = false;
    std::uint64_t lineNumber = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        ++lineNumber;
        start = end + 1;
        Tagged tagged;
        if (ParseTagLine(line, &tagged)) {
            if (tagged.tag == "TY") {
                if (open)
                    records.push_back(std::move(current));
                // The moved-from record is replaced with a fresh one before it is filled again.
                current = RisRecord{};
                current.line = lineNumber;
                open = true;
            }
            if (!open)
                continue;
            if (tagged.tag == "ER") {
                records.push_back(std::move(current));
                current = RisRecord{};
                open = false;
                continue;
            }
            // TY is stored like any other value, since the reader looks the type up there later;
            // ER is not stored.
            current.values.push_back(std::move(tagged));
        } else if (open && !current.values.empty() && !line.empty()) {
            // A value wrapped onto the next line.
            while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
            current.values.back().value += ' ';
            current.values.back().value += line;
        }
        if (end == text.size())
            break;
    }
    if (open)
        records.push_back(std::move(current));
    return records;
}

// "1990/05/17/Spring" or "1990-05-17": the year, month, day and the rest.
void ParseRisDate(const std::string& date, biblio::Entry& entry) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The index runs one past the end so that the last part is closed too. A hyphen splits only
    // while fewer than two parts are complete: "1990-05-17" gives three parts, but
    // "1990/05/17/Spring-Summer" keeps its last part whole.
    for (std::size_t i = 0; i <= date.size(); ++i) {
        if (i == date.size() || date[i] == '/' || (date[i] == '-' && parts.size() < 2)) {
            parts.push_back(date.substr(start, i - start));
            start = i + 1;
        }
    }
    if (!parts.empty() && entry.year.empty())
        entry.year = parts[0];
    if (parts.size() > 1 && entry.month.empty())
        entry.month = parts[1];
    if (parts.size() > 2 && entry.day.empty())
        entry.day = parts[2];
    // The fourth part serves as the month only if the second was empty: "1990///Spring" gives
    // Spring, "1990/05/17/Spring" keeps 05.
    if (parts.size() > 3 && entry.month.empty())
        entry.month = parts[3];
}

// Records of a type not listed here are passed over with a note and do not stop the import.
constexpr std::string_view kArticleTypes[] = {"JOUR", "JFULL",  "MGZN", "NEWS", "EJOUR", "INPR",
                                              "ABST", "CPAPER", "CONF", "CHAP", "SER",   "ELEC"};

class RisReader : public biblio::ParsedReader {
  public:
    // The base class is initialised before records_, so records.size() is taken before the vector
    // is moved from.
    RisReader(std::vector<RisRecord> records, std::uint64_t size, bool authorsInDescription)
        : ParsedReader(records.size(), size, authorsInDescription), records_(std::move(records)) {}

    // Picks the next parsed record by the index from take, gathers its tags into an Entry and
    // leaves it to fit to fill the article record. Without an index, out goes back as take left
    // it.
    ReadEntry next(store::ArticleRecord& record) override {
        ReadEntry out;
        const std::optional<std::size_t> at = take(out);
        if (!at)
            return out;
        const RisRecord& ris = records_[*at];
        out.place.line = ris.line;
        // The file's text is handled as UTF-8 here, while the key is reported in Windows-1252.
        platform::Utf8ToCp1252(ris.value({"ID"}), &out.place.key);
        const std::string type = ris.value({"TY"});
        if (!biblio::OneOf(type, kArticleTypes)) {
            PassOver(out, NoteKind::NotAnArticle, type);
            return out;
        }
        biblio::Entry entry;
        entry.title = ris.value({"TI", "T1", "CT"});
        // Where several of these tags are filled, the first one listed wins.
        entry.location = ris.value({"JO", "JF", "T2", "JA", "J1", "J2", "BT"});
        // PY or Y1 as "1990" or "1990/05/17/"; DA gives what they lack.
        for (const std::string* date : {ris.first({"PY"}), ris.first({"Y1"}), ris.first({"DA"})})
            if (date)
                ParseRisDate(*date, entry);
        entry.volume = ris.value({"VL"});
        entry.number = ris.value({"IS", "CP"});
        entry.pages = ris.value({"SP"});
        // Repeated tags are gathered in file order, unlike the fields above, which take a single
        // value.
        for (const Tagged& t : ris.values) {
            if (t.tag == "KW") {
                // One keyword a line, commas and all.
                entry.keywords.push_back(t.value);
            } else if (t.tag == "AU" || t.tag == "A1" || t.tag == "A2" || t.tag == "ED") {
                if (!t.value.empty())
                    entry.authors.push_back(t.value);
            }
        }
        entry.description = ris.value({"AB", "N2"});
        fit(entry, record, out);
        return out;
    }

  private:
    std::vector<RisRecord> records_;
};

class RisWriter : public ArticleWriter {
  public:
    // Writes one record with CRLF line ends. Numeric fields that are 0 count as unknown and get no
    // line of their own.
    void write(const store::ArticleRecord& record, std::string& out) override {
        using biblio::Utf8Of;
        auto line = [&out](std::string_view tag, const std::string& value) {
            out += tag;
            out += "  - ";
            out += value;
            out += "\r\n";
        };
        line("TY", "JOUR");
        line("ID", keys_.make(record));
        line("TI", Utf8Of(store::TextOf(record.name)));
        line("JO", Utf8Of(store::TextOf(record.location)));
        if (record.year != 0 || record.month != 0 || record.day != 0) {
            // The stored year is a byte code, so it goes through YearOfByte; 0 leaves the year
            // part empty.
            const std::string year =
                record.year != 0 ? std::to_string(display::YearOfByte(record.year)) : "";
            if (record.year != 0)
                line("PY", year);
            // Months as numbers; a season in the part after the day.
            std::string date = year + "/";
            // All three slashes are written whatever is known, so each part keeps its place: 17
            // May 1990 gives "1990/05/17/", May without year or day gives "/05//".
            if (record.month >= 1 && record.month <= 12)
                date += (record.month < 10 ? "0" : "") + std::to_string(record.month);
            date += "/";
            if (record.day != 0)
                date += (record.day < 10 ? "0" : "") + std::to_string(record.day);
            date += "/";
            // Month values above 12 are written by name in the fourth part. The second part is
            // then empty, which is how ParseRisDate comes to read the name back as the month.
            if (record.month > 12)
                date += biblio::MonthName(record.month);
            line("DA", date);
        }
        if (record.volumeMajor != 0)
            line("VL", std::to_string(record.volumeMajor));
        if (record.volumeMinor != 0)
            line("IS", std::to_string(record.volumeMinor));
        if (record.page != 0)
            line("SP", std::to_string(record.page));
        // One line per keyword, matching the reader, which does not split at commas.
        for (const std::string& keyword : biblio::KeywordsOf(record)) line("KW", keyword);
        const std::string_view description = store::TextOf(record.description);
        // A description of a single blank counts as none.
        if (!description.empty() && description != " ")
            line("AB", Utf8Of(description));
        line("ER", "");
        out += "\r\n";
    }

  private:
    // Lives as long as the writer, so the keys of all its records come from one maker.
    biblio::KeyMaker keys_;
};

}  // namespace

std::unique_ptr<ArticleReader> OpenRisReader(const std::string& path, const ReadOptions& options,
                                             OpenFailure* failure) {
    biblio::WholeFile file;
    if (!biblio::ReadWholeFile(path, options.encoding, &file, failure))
        return nullptr;
    // The text is parsed in full here, so next does no file reading and file can go out of scope.
    return std::make_unique<RisReader>(ParseRis(file.text), file.size,
                                       options.authorsInDescription);
}

std::unique_ptr<ArticleWriter> MakeRisWriter() {
    return std::make_unique<RisWriter>();
}

}  // namespace exchange
