// CSL-JSON: an array of items, read and written with nlohmann::json.
#include <nlohmann/json.hpp>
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

using nlohmann::json;

// The types read as articles, compared exactly and with letter case. An item of another type, or
// of none, is passed over. The writer gives its items the first of them, so what it writes is read
// back.
constexpr std::string_view kArticleTypes[] = {
    "article-journal", "article-magazine", "article-newspaper", "article", "paper-conference",
    "chapter",         "review",           "review-book"};

// A string or a number as text; "" for anything else.
std::string TextOf(const json& item, const char* name) {
    const auto it = item.find(name);
    if (it == item.end())
        return {};
    if (it->is_string())
        return it->get<std::string>();
    // Integers are tested before numbers in general, since an integer is also a number: 12 must
    // give "12", while the branch for doubles would give "12.000000".
    if (it->is_number_integer())
        return std::to_string(it->get<long long>());
    if (it->is_number())
        return std::to_string(it->get<double>());
    return {};
}

// The people in one role, in their order, each as "family, given". A "literal" name wins over the
// parts, and a list that is absent or no array gives no names.
std::vector<std::string> Names(const json& item, const char* role) {
    std::vector<std::string> names;
    const auto it = item.find(role);
    if (it == item.end() || !it->is_array())
        return names;
    for (const json& person : *it) {
        if (!person.is_object())
            continue;
        std::string name = TextOf(person, "literal");
        if (name.empty()) {
            name = TextOf(person, "family");
            // "Doe" and "Jane" give "Doe, Jane"; a given name alone stands without the comma, and
            // a family name alone stays as it is.
            const std::string given = TextOf(person, "given");
            if (!given.empty())
                name += (name.empty() ? "" : ", ") + given;
        }
        // A person with none of the three values leaves no empty name behind.
        if (!name.empty())
            names.push_back(std::move(name));
    }
    return names;
}

// "issued": {"date-parts": [[1990, 5, 17]], "season": 2}, or {"raw": "..."}.
void ReadIssued(const json& item, biblio::Entry& entry) {
    const auto it = item.find("issued");
    if (it == item.end() || !it->is_object())
        return;
    const auto parts = it->find("date-parts");
    // The list is checked for being empty before its first element is read, as indexing past the
    // end of a const array is undefined. A range of dates gives its start: [[1990, 5], [1990, 6]]
    // is read as May 1990.
    if (parts != it->end() && parts->is_array() && !parts->empty() && (*parts)[0].is_array()) {
        const json& first = (*parts)[0];
        // The targets stand in the order of the date's parts. A short date such as [1990] leaves
        // month and day empty, parts past the third are ignored, and a part that is neither an
        // integer nor a string leaves its field empty.
        std::string* targets[] = {&entry.year, &entry.month, &entry.day};
        for (std::size_t i = 0; i < first.size() && i < 3; ++i) {
            if (first[i].is_number_integer())
                *targets[i] = std::to_string(first[i].get<long long>());
            else if (first[i].is_string())
                *targets[i] = first[i].get<std::string>();
        }
    } else {
        // Without usable date parts the text is cut by position, as in "1990-05-17": year at 0,
        // month at 5, day at 8. The length tests come first so that each index and substring stays
        // inside the text; "1990-05" gives year and month only.
        std::string raw = TextOf(*it, "raw");
        if (raw.empty())
            raw = TextOf(*it, "literal");
        if (raw.size() >= 4)
            entry.year = raw.substr(0, 4);
        if (raw.size() >= 7 && raw[4] == '-')
            entry.month = raw.substr(5, 2);
        if (raw.size() >= 10 && raw[7] == '-')
            entry.day = raw.substr(8, 2);
    }
    // Seasons 1 to 4: spring, summer, autumn, winter.
    const auto season = it->find("season");
    // Month and season share one field of the entry, so a month already found wins.
    if (season != it->end() && entry.month.empty()) {
        // The range test keeps the code within 13 to 16: season 2 gives 12 + 2 = 14, "Summer". The
        // name is stored and not the code, because MonthCode takes numbers only up to 12.
        if (season->is_number_integer() && season->get<long long>() >= 1 &&
            season->get<long long>() <= 4)
            entry.month = std::string(
                biblio::MonthName(static_cast<std::uint8_t>(12 + season->get<long long>())));
        else if (season->is_string())
            entry.month = season->get<std::string>();
    }
}

// Hands out the items of a parsed array one by one. The base class keeps the place and the gauge;
// this class keeps the items and turns each into an Entry.
class CslJsonReader : public biblio::ParsedReader {
  public:
    // `items` must be an array. Its size is read before it is moved from, because the base class
    // is constructed before the member.
    CslJsonReader(json items, std::uint64_t size, bool authorsInDescription)
        : ParsedReader(items.size(), size, authorsInDescription), items_(std::move(items)) {}

    // Each call uses up one item, also when it is passed over, so the caller goes on until the
    // kind is End.
    ReadEntry next(store::ArticleRecord& record) override {
        ReadEntry out;
        const std::optional<std::size_t> at = take(out);
        if (!at)
            return out;
        const json& item = items_[*at];
        if (!item.is_object()) {
            // Loaded texts are in code page 1252 and PassOver takes UTF-8, hence the conversion.
            PassOver(out, NoteKind::Unreadable,
                     platform::Cp1252ToUtf8(platform::LoadText(resources::kReadNotAnObject)));
            return out;
        }
        // The key is set before the type is tested, so that an item passed over for its type still
        // carries its id. A numeric id works too, through TextOf.
        platform::Utf8ToCp1252(TextOf(item, "id"), &out.place.key);
        const std::string type = TextOf(item, "type");
        if (!biblio::OneOf(type, kArticleTypes)) {
            PassOver(out, NoteKind::NotAnArticle,
                     type.empty()
                         ? platform::Cp1252ToUtf8(platform::LoadText(resources::kReadUntyped))
                         : type);
            return out;
        }
        biblio::Entry entry;
        entry.title = TextOf(item, "title");
        entry.location = TextOf(item, "container-title");
        if (entry.location.empty())
            entry.location = TextOf(item, "container-title-short");
        ReadIssued(item, entry);
        entry.volume = TextOf(item, "volume");
        entry.number = TextOf(item, "issue");
        entry.pages = TextOf(item, "page");
        if (entry.pages.empty())
            entry.pages = TextOf(item, "page-first");
        entry.keywords = biblio::SplitKeywords(TextOf(item, "keyword"));
        // Authors come before editors. The names can be moved out because the list Names returns
        // is a temporary that lives until the inner loop ends.
        for (const char* role : {"author", "editor"})
            for (std::string& name : Names(item, role)) entry.authors.push_back(std::move(name));
        entry.description = TextOf(item, "abstract");
        if (entry.description.empty())
            entry.description = TextOf(item, "note");
        fit(entry, record, out);
        return out;
    }

  private:
    json items_;
};

// Appends the array piece by piece, so no more than one item is held as JSON at a time. Calls must
// run begin, write for each record, finish; the ids and the separators depend on what this writer
// wrote before, so each export needs its own writer.
class CslJsonWriter : public ArticleWriter {
  public:
    void begin(std::string& out) override { out += "["; }
    void write(const store::ArticleRecord& record, std::string& out) override {
        using biblio::Utf8Of;
        json item = json::object();
        item["id"] = keys_.make(record);
        item["type"] = "article-journal";
        item["title"] = Utf8Of(store::TextOf(record.name));
        item["container-title"] = Utf8Of(store::TextOf(record.location));
        // A date's parts start with the year, so without a year the month, day and season are left
        // out as well. The day likewise needs a month from 1 to 12 before it.
        if (record.year != 0) {
            json parts = json::array({display::YearOfByte(record.year)});
            if (record.month >= 1 && record.month <= 12) {
                parts.push_back(record.month);
                if (record.day != 0)
                    parts.push_back(record.day);
            }
            // The parts are wrapped in a second array, as the format allows a range: 17 May 1990
            // becomes [[1990, 5, 17]].
            json issued = {{"date-parts", json::array({parts})}};
            // The reverse of what ReadIssued does: code 14 is written as season 2.
            if (record.month > 12)
                issued["season"] = record.month - 12;
            item["issued"] = issued;
        }
        if (record.volumeMajor != 0)
            item["volume"] = std::to_string(record.volumeMajor);
        if (record.volumeMinor != 0)
            item["issue"] = std::to_string(record.volumeMinor);
        if (record.page != 0)
            item["page"] = std::to_string(record.page);
        const std::vector<std::string> keywords = biblio::KeywordsOf(record);
        if (!keywords.empty())
            item["keyword"] = biblio::JoinKeywords(keywords);
        // A description of a single blank counts as none.
        const std::string_view description = store::TextOf(record.description);
        if (!description.empty() && description != " ")
            item["abstract"] = Utf8Of(description);
        // The separator goes before an item and not after it, so the last one has no comma behind
        // it, which JSON would not allow.
        out += first_ ? "\n" : ",\n";
        first_ = false;
        // dump throws on text that is not valid UTF-8, so a catalogue text must pass through
        // Utf8Of before it is put into the item.
        out += item.dump(2);
    }
    // With no record written the result is "[]" on one line.
    void finish(std::string& out) override { out += first_ ? "]\n" : "\n]\n"; }

  private:
    biblio::KeyMaker keys_;
    bool first_ = true;
};

}  // namespace

std::unique_ptr<ArticleReader> OpenCslJsonReader(const std::string& path,
                                                 const ReadOptions& options, OpenFailure* failure) {
    // A copy is changed so that the file is read as UTF-8 whatever encoding the caller asked for.
    ReadOptions utf8 = options;
    utf8.encoding = TextEncoding::Utf8;  // JSON is UTF-8
    biblio::WholeFile file;
    if (!biblio::ReadWholeFile(path, utf8.encoding, &file, failure))
        return nullptr;
    // The last argument turns exceptions off: bad input gives a discarded value, tested next.
    json items = json::parse(file.text, nullptr, false);
    if (items.is_discarded()) {
        // The parser's message says where: parse again for it.
        try {
            const json again = json::parse(file.text);
            (void)again;
        } catch (const json::parse_error& e) {
            platform::Utf8ToCp1252(e.what(), &failure->message);
        }
        // Keeps the failure from going out without a message.
        if (failure->message.empty())
            failure->message = platform::LoadText(resources::kReadNotJson);
        return nullptr;
    }
    // An object with "items" (as some programs write), or one item alone.
    if (items.is_object() && items.contains("items") && items["items"].is_array())
        items = json(items["items"]);
    else if (items.is_object())
        items = json::array({items});
    // Objects have been made arrays by now, so what fails here is a lone string, number, boolean
    // or null. An empty array passes, and its reader gives End at the first call.
    if (!items.is_array()) {
        failure->message = platform::LoadText(resources::kReadNoItems);
        return nullptr;
    }
    return std::make_unique<CslJsonReader>(std::move(items), file.size,
                                           options.authorsInDescription);
}

std::unique_ptr<ArticleWriter> MakeCslJsonWriter() {
    return std::make_unique<CslJsonWriter>();
}

}  // namespace exchange
