// Reading BibTeX with btparse: the whole file is parsed first, with @string
// macros expanded as they come, so that a crossref can name an entry that
// follows it; the entries are then handed out one by one. btparse writes its
// warnings and errors to standard error; they are caught while it parses and
// become notes on the entries they are about.
#include "BibTexFormat.h"

#include <btparse.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "Bibliography.h"
#include "display/Year.h"
#include "platform/Cp1252.h"
#include "platform/MessageBox.h"
#include "platform/TextFormat.h"
#include "resources/StringIds.h"

namespace exchange {

namespace {

using biblio::Entry;

// One entry copied out of btparse's tree, which ParseAll frees before it parses the next one. An
// entry with a syntax error is kept with `readable` false, so that the reader can pass it over
// with a reason.
struct RawEntry {
    std::string type;  // lower case
    std::string key;
    int line = 0;
    bool readable = true;
    std::vector<std::pair<std::string, std::string>> fields;  // name (lower case), value
    std::vector<std::string> messages;                        // btparse's, about this entry

    // The first field of that name wins when a name is repeated. The pointer reaches into
    // `fields`, so adding a field makes it invalid.
    const std::string* field(std::string_view name) const {
        for (const auto& [n, v] : fields)
            if (n == name)
                return &v;
        return nullptr;
    }
    // A missing field and an empty one look the same here; WithCrossref uses field() because it
    // must tell them apart.
    std::string value(std::string_view name) const {
        const std::string* v = field(name);
        return v ? *v : std::string();
    }
};

// Catches what is written to standard error while it lives.
class StderrCapture {
  public:
    // The swap is made on the descriptor, so whatever the process writes to standard error
    // meanwhile lands in the file too. When the temporary file or the duplicate cannot be made,
    // nothing is redirected and the capture gives an empty text.
    StderrCapture() {
        std::fflush(stderr);
        file_ = std::tmpfile();
        saved_ = ::dup(STDERR_FILENO);
        if (file_ != nullptr && saved_ >= 0)
            ::dup2(::fileno(file_), STDERR_FILENO);
    }
    ~StderrCapture() { release(); }

    // Ends the capture and gives what was written.
    std::string release() {
        std::string text;
        // saved_ is -1 after the first release, so the destructor does nothing when release() was
        // called before it.
        if (saved_ < 0)
            return text;
        // Flushed while the descriptor still leads to the file, so that text held back by the
        // stream does not come out on the restored standard error.
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
        if (file_ != nullptr) {
            // The two descriptors share one file offset, which stands behind the last text
            // written; reading without the rewind would find nothing.
            std::rewind(file_);
            char buffer[4096];
            std::size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) text.append(buffer, n);
            std::fclose(file_);
            file_ = nullptr;
        }
        return text;
    }

  private:
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

// btparse keeps its macros and options globally; it is set up once.
void StartBtparse() {
    static bool started = false;
    if (!started) {
        bt_initialize();
        started = true;
    }
    // This part runs for each file: the @string macros of the file parsed before must not reach
    // into this one. It drops the months as well, so they are added again below.
    bt_delete_all_macros();
    // In `month = may` the bare word is a macro; these give it the text "May", which
    // biblio::MonthCode understands.
    static const char* const kMonths[][2] = {
        {"jan", "January"},   {"feb", "February"}, {"mar", "March"},    {"apr", "April"},
        {"may", "May"},       {"jun", "June"},     {"jul", "July"},     {"aug", "August"},
        {"sep", "September"}, {"oct", "October"},  {"nov", "November"}, {"dec", "December"}};
    for (const auto& month : kMonths)
        bt_add_macro_text(const_cast<char*>(month[0]), const_cast<char*>(month[1]), nullptr, 0);
    // Regular entries are parsed as they stand and each field's value is
    // made (macros expanded, parts pasted, blanks collapsed) by a call whose
    // result is ours to free: btparse loses the strings it makes when it
    // replaces the values itself.
    bt_set_stringopts(BTE_REGULAR, BTO_MINIMAL);
    // Macro definitions are worked out while they are parsed, because a field further down needs
    // their finished text.
    bt_set_stringopts(BTE_MACRODEF, BTO_MACRO);
}

// Splits at commas and semicolons outside braces.
std::vector<std::string> SplitOutsideBraces(std::string_view text) {
    // "a, {b, c}; d" gives "a", " {b, c}" and " d": the pieces keep their blanks and braces. An
    // empty text gives one empty piece, which biblio::Fit skips as a keyword.
    std::vector<std::string> parts;
    int depth = 0;
    std::size_t start = 0;
    // The index goes one past the last character so that the end of the text closes the last piece
    // as a separator would.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size()) {
            if (text[i] == '\\' && i + 1 < text.size()) {
                ++i;  // \{ and \, are text
                continue;
            }
            if (text[i] == '{')
                ++depth;
            else if (text[i] == '}')
                --depth;
            if (depth > 0 || (text[i] != ',' && text[i] != ';'))
                continue;
        }
        parts.emplace_back(text.substr(start, i - start));
        start = i + 1;
    }
    return parts;
}

// "von Last, Jr, First" of one name as BibTeX splits it, in TeX.
std::string NameOf(char* name, char* filename, int line, int number) {
    // "Ludwig van Beethoven" splits into first "Ludwig", von "van" and last "Beethoven" and
    // becomes "van Beethoven, Ludwig". A name that btparse cannot split is given back as it came.
    bt_name* split = bt_split_name(name, filename, line, number);
    if (split == nullptr)
        return name;
    // Joins the words of one part with blanks; a part the name lacks has length 0 and gives an
    // empty text.
    auto part = [split](bt_namepart p) {
        std::string text;
        for (int i = 0; i < split->part_len[p]; ++i) {
            if (!text.empty())
                text += ' ';
            text += split->parts[p][i];
        }
        return text;
    };
    std::string last = part(BTN_VON);
    const std::string lastName = part(BTN_LAST);
    if (!last.empty() && !lastName.empty())
        last += ' ';
    last += lastName;
    const std::string jr = part(BTN_JR);
    const std::string first = part(BTN_FIRST);
    // The words belong to `split`, so the parts had to be copied into strings before this call.
    bt_free_name(split);
    std::string whole = last;
    if (!jr.empty())
        whole += ", " + jr;
    // The comma is set only between two parts that exist, so "Plato" alone stays "Plato".
    if (!first.empty())
        whole += (whole.empty() ? "" : ", ") + first;
    return whole;
}

// The names of an author or editor field in UTF-8, split at the word "and": "Ann Smith and others"
// gives just "Smith, Ann". The line and the number of the name are passed for btparse's messages,
// and the copies are made because its functions take writable strings.
std::vector<std::string> Names(const std::string& value, const std::string& filename, int line) {
    std::vector<std::string> names;
    if (value.empty())
        return names;
    std::string copy = value;
    std::string file = filename;
    bt_stringlist* list = bt_split_list(copy.data(), const_cast<char*>("and"), file.data(), line,
                                        const_cast<char*>("name"));
    if (list == nullptr)
        return names;
    for (int i = 0; i < list->num_items; ++i) {
        // btparse gives a null item for an empty name, as between two "and"s in a row.
        if (list->items[i] == nullptr)
            continue;
        const std::string name =
            biblio::TexToUtf8(NameOf(list->items[i], file.data(), line, i + 1));
        if (!name.empty() && name != "others")
            names.push_back(name);
    }
    bt_free_list(list);
    return names;
}

// The place a btparse message names: "FILE, line N, ...".
int MessageLine(const std::string& message, const std::string& filename) {
    if (message.compare(0, filename.size(), filename) != 0)
        return 0;
    const std::string rest = message.substr(filename.size());
    if (rest.compare(0, 7, ", line ") != 0)
        return 0;
    return std::atoi(rest.c_str() + 7);
}

// Makes article records from the parsed entries, one entry for each call of next(). Unreadable
// entries and those of other types are passed over; for the rest the gaps are filled from the
// crossref, the texts are gathered in a biblio::Entry, and fit() deals with widths and ranges.
class BibTexReader : public biblio::ParsedReader {
  public:
    // The base class is initialised before entries_, so the size is taken before the move empties
    // the vector.
    BibTexReader(std::vector<RawEntry> entries, std::uint64_t size, bool authorsInDescription)
        : ParsedReader(entries.size(), size, authorsInDescription), entries_(std::move(entries)) {
        // Entries that give no article are indexed too, since the parent named by a crossref is
        // often a @proceedings or @book. Keys are stored in lower case because WithCrossref looks
        // them up that way.
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            byKey_.emplace(biblio::LowerAscii(entries_[i].key), i);
        }
    }

    ReadEntry next(store::ArticleRecord& record) override {
        ReadEntry out;
        const std::optional<std::size_t> at = take(out);
        if (!at)
            return out;
        const RawEntry& raw = entries_[*at];
        // The place is filled in before anything is noted, because each note takes a copy of it.
        out.place.line = static_cast<std::uint64_t>(raw.line);
        platform::Utf8ToCp1252(raw.key, &out.place.key);
        if (!raw.readable) {
            std::string why;
            // The last message containing "error" is the reason given; warnings about the same
            // entry do not explain why it could not be read.
            for (const std::string& m : raw.messages)
                if (m.find("error") != std::string::npos)
                    why = m;
            // The resource text is turned into UTF-8 because PassOver expects UTF-8 and converts
            // it back to code page 1252.
            if (why.empty())
                why = platform::Cp1252ToUtf8(platform::LoadText(resources::kReadSyntaxError));
            PassOver(out, NoteKind::Unreadable, why);
            return out;
        }
        const bool inBook =
            raw.type == "inproceedings" || raw.type == "incollection" || raw.type == "conference";
        if (raw.type != "article" && !inBook) {
            PassOver(out, NoteKind::NotAnArticle, raw.type);
            return out;
        }
        // Notes found before the fitting are held apart, because biblio::Fit clears the notes of
        // the entry it fills.
        std::vector<EntryNote> early;
        const RawEntry merged = WithCrossref(raw, out.place, early);
        Entry entry;
        entry.title = biblio::TexToUtf8(merged.value("title"));
        // The location is the book for a paper in a book and the journal for an article;
        // "journaltitle" is BibLaTeX's name for the journal field.
        std::string location = inBook ? merged.value("booktitle") : merged.value("journal");
        if (location.empty())
            location = merged.value("journaltitle");
        entry.location = biblio::TexToUtf8(location);
        entry.year = merged.value("year");
        entry.month = biblio::TexToUtf8(merged.value("month"));
        entry.day = merged.value("day");
        // BibLaTeX's date (YYYY-MM-DD) gives what year, month and day lack.
        const std::string date = merged.value("date");
        // "1990-05-17" gives "1990", "05" and "17", and "1990-05" gives no day. The hyphens are
        // tested so that "1990/1991" gives a year alone. A field the entry has itself is kept.
        if (!date.empty()) {
            if (entry.year.empty())
                entry.year = date.substr(0, 4);
            if (entry.month.empty() && date.size() >= 7 && date[4] == '-')
                entry.month = date.substr(5, 2);
            if (entry.day.empty() && date.size() >= 10 && date[7] == '-')
                entry.day = date.substr(8, 2);
        }
        entry.volume = merged.value("volume");
        entry.number = merged.value("number");
        if (entry.number.empty())
            entry.number = merged.value("issue");
        entry.pages = merged.value("pages");
        for (const std::string& keyword : SplitOutsideBraces(merged.value("keywords")))
            entry.keywords.push_back(biblio::TexToUtf8(keyword));
        // Authors come before editors, so when they are stored as keywords and the slots run out,
        // the editors are the first to be left out.
        for (const char* role : {"author", "editor"})
            for (std::string& name : Names(merged.value(role), filename_, raw.line))
                entry.authors.push_back(std::move(name));
        std::string description = merged.value("abstract");
        if (description.empty())
            description = merged.value("note");
        entry.description = biblio::TexToUtf8(description);
        fit(entry, record, out);
        // btparse's warnings are added only when an article comes out; an entry passed over by the
        // fitting keeps just its reason. The order is crossref, btparse's warnings, then the notes
        // of the fitting.
        if (out.kind == EntryKind::Article) {
            for (const std::string& message : raw.messages) {
                std::string cp;
                platform::Utf8ToCp1252(message, &cp);
                early.push_back({out.place, NoteKind::ParserWarning, cp});
            }
            early.insert(early.end(), out.notes.begin(), out.notes.end());
            out.notes = std::move(early);
        }
        return out;
    }

    // The file name without its directories. OpenBibTexReader sets it after construction; it must
    // be there before the first next(), which hands it to btparse when it splits names.
    std::string filename_;

  private:
    // The entry with what its crossref adds: every field it lacks, and the
    // parent's title as its book title.
    RawEntry WithCrossref(const RawEntry& raw, const EntryPlace& place,
                          std::vector<EntryNote>& notes) const {
        // An entry without a crossref comes back unchanged, and so does one whose crossref matches
        // no key, but with a note.
        const std::string* crossref = raw.field("crossref");
        if (crossref == nullptr)
            return raw;
        const auto found = byKey_.find(biblio::LowerAscii(*crossref));
        if (found == byKey_.end()) {
            std::string cp;
            platform::Utf8ToCp1252(*crossref, &cp);
            notes.push_back({place, NoteKind::NoCrossref, cp});
            return raw;
        }
        // Only the parent's own fields are taken; a crossref in the parent is not followed
        // further. A field the child has wins even when it is empty.
        RawEntry merged = raw;
        const RawEntry& parent = entries_[found->second];
        for (const auto& [name, value] : parent.fields) {
            if (name == "crossref" || merged.field(name) != nullptr)
                continue;
            merged.fields.emplace_back(name, value);
        }
        // A paper "Owls" whose parent has the title "Birds 1990" and no booktitle gets the
        // booktitle "Birds 1990" and keeps its own title. If the parent has a booktitle, the loop
        // above has copied it already.
        if (raw.field("booktitle") == nullptr && parent.field("booktitle") == nullptr) {
            if (const std::string* title = parent.field("title"))
                merged.fields.emplace_back("booktitle", *title);
        }
        return merged;
    }

    std::vector<RawEntry> entries_;
    // Lower-case key to index in entries_, so entries_ must keep its order and size once the
    // reader is built.
    std::multimap<std::string, std::size_t> byKey_;
};

// Parses every entry of the text. Comments, @preamble and @string are read
// (the macros kept) and give no entry.
std::vector<RawEntry> ParseAll(const std::string& text, const std::string& filename,
                               std::string* messages) {
    std::vector<RawEntry> entries;
    // Begun before btparse is set up, so that messages from the set-up are caught too. On the
    // early return below the destructor puts standard error back.
    StderrCapture capture;
    StartBtparse();
    std::string copy = text;
    // btparse reads from a stream, while the text is already in memory as UTF-8. The stream works
    // on `copy`, which must outlive it.
    std::FILE* in = ::fmemopen(copy.data(), copy.size(), "r");
    if (in == nullptr)
        return entries;
    std::string name = filename;
    boolean status = 1;
    // A null tree marks the end of the input. `status` is set anew for each entry and is 0 after a
    // syntax error.
    while (AST* ast = bt_parse_entry(in, name.data(), 0, &status)) {
        const bt_metatype meta = bt_entry_metatype(ast);
        if (meta == BTE_REGULAR) {
            RawEntry entry;
            entry.type = bt_entry_type(ast);
            if (const char* key = bt_entry_key(ast))
                entry.key = key;
            entry.line = ast->line;
            entry.readable = status != 0;
            char* fieldName = nullptr;
            for (AST* field = bt_next_field(ast, nullptr, &fieldName); field != nullptr;
                 field = bt_next_field(ast, field, &fieldName)) {
                char* value = bt_postprocess_field(field, BTO_FULL, 0);
                entry.fields.emplace_back(fieldName ? fieldName : "", value ? value : "");
                std::free(value);
            }
            entries.push_back(std::move(entry));
        }
        bt_free_ast(ast);
    }
    std::fclose(in);
    *messages = capture.release();
    return entries;
}

}  // namespace

std::unique_ptr<ArticleReader> OpenBibTexReader(const std::string& path, const ReadOptions& options,
                                                OpenFailure* failure) {
    biblio::WholeFile file;
    if (!biblio::ReadWholeFile(path, options.encoding, &file, failure))
        return nullptr;
    // btparse puts the name it is given at the head of its messages, and MessageLine looks for
    // that same name; both must get the same string.
    const std::size_t slash = path.rfind('/');
    const std::string filename = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string messages;
    std::vector<RawEntry> entries = ParseAll(file.text, filename, &messages);
    // Each message goes to the last entry that begins at or before its line.
    std::size_t start = 0;
    while (start < messages.size()) {
        std::size_t end = messages.find('\n', start);
        if (end == std::string::npos)
            end = messages.size();
        const std::string message = messages.substr(start, end - start);
        start = end + 1;
        const int line = MessageLine(message, filename);
        RawEntry* about = nullptr;
        for (RawEntry& entry : entries) {
            if (entry.line > line)
                break;
            about = &entry;
        }
        if (about == nullptr && !entries.empty())
            about = &entries.front();
        if (about != nullptr)
            about->messages.push_back(
                message.substr(std::min(message.size(), filename.size() + 2)));
    }
    auto reader =
        std::make_unique<BibTexReader>(std::move(entries), file.size, options.authorsInDescription);
    reader->filename_ = filename;
    return reader;
}

namespace {

// Writes each record as an @article, leaving out the numbers that are 0, which stands for "not
// given". The keys already used live in keys_, so one writer should serve one whole file, or keys
// could repeat.
class BibTexWriter : public ArticleWriter {
  public:
    void write(const store::ArticleRecord& record, std::string& out) override {
        using biblio::Utf8Of;
        using biblio::Utf8ToTex;
        out += "@article{" + keys_.make(record) + ",\n";
        auto field = [&out](std::string_view name, const std::string& value) {
            out += "  ";
            out += name;
            out += " = {";
            out += value;
            out += "},\n";
        };
        field("title", Utf8ToTex(Utf8Of(store::TextOf(record.name))));
        field("journal", Utf8ToTex(Utf8Of(store::TextOf(record.location))));
        if (record.year != 0)
            field("year", std::to_string(display::YearOfByte(record.year)));
        if (record.month != 0) {
            // Months are written as bare macros, as in `month = may`, which BibTeX styles expand
            // in their own way. Seasons have no macro and are written as text in braces.
            const std::string_view macro = biblio::MonthMacro(record.month);
            if (!macro.empty())
                out += "  month = " + std::string(macro) + ",\n";
            else
                field("month", std::string(biblio::MonthName(record.month)));
        }
        if (record.day != 0)
            field("day", std::to_string(record.day));
        if (record.volumeMajor != 0)
            field("volume", std::to_string(record.volumeMajor));
        if (record.volumeMinor != 0)
            field("number", std::to_string(record.volumeMinor));
        if (record.page != 0)
            field("pages", std::to_string(record.page));
        const std::vector<std::string> keywords = biblio::KeywordsOf(record);
        if (!keywords.empty()) {
            // Joined so that SplitOutsideBraces finds the same keywords again: "owls" and "salt,
            // pepper" give "owls, {salt, pepper}".
            std::string list;
            for (const std::string& keyword : keywords) {
                if (!list.empty())
                    list += ", ";
                const std::string tex = Utf8ToTex(keyword);
                // A comma or semicolon of the keyword itself stays inside braces.
                if (keyword.find_first_of(",;") != std::string::npos)
                    list += "{" + tex + "}";
                else
                    list += tex;
            }
            field("keywords", list);
        }
        const std::string_view description = store::TextOf(record.description);
        // A description of one blank counts as none.
        if (!description.empty() && description != " ")
            field("abstract", Utf8ToTex(Utf8Of(description)));
        out += "}\n\n";
    }

  private:
    biblio::KeyMaker keys_;
};

}  // namespace

std::unique_ptr<ArticleWriter> MakeBibTexWriter() {
    return std::make_unique<BibTexWriter>();
}

}  // namespace exchange
