/*
 * Keeps named searches per catalogue in a private profile and runs them. An index section maps
 * numbered "Catalogue" keys to catalogue paths, and each number leads to a section of its own with
 * one "name = encoded search" entry per search. Saving looks up or creates that section and writes
 * what Encode makes; listing reads it back through Decode, and find() and remove() build on the
 * list. Nothing is cached, so each call reads the profile again. RunSaved sends a query text
 * through the parser and dialog criteria straight to the catalogue.
 */
#include "query/SavedSearches.h"

#include <algorithm>
#include <filesystem>

#include "FullPath.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "recordlists/RecordList.h"
#include "resources/StringIds.h"

namespace query {

namespace {

constexpr const char* kIndexSection = "Saved Searches";
constexpr const char* kCatalogueKey = "Catalogue";
constexpr std::string_view kQueryPrefix = "query:";
constexpr std::string_view kDialogPrefix = "search:";
constexpr std::size_t kLongestName = 63;

// Letter case is ignored because profile keys ignore it too; two spellings would address the same
// entry.
bool SameName(std::string_view a, std::string_view b) {
    return platform::AnsiLower(a) == platform::AnsiLower(b);
}

// Empty fields are kept, and an empty text gives one empty field, so Decode can use f[0] without a
// test.
std::vector<std::string_view> SplitTabs(std::string_view text) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = text.find('\t', start);
        fields.push_back(text.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

std::optional<std::uint8_t> Byte(std::string_view s) {
    // At most three digits keeps n within 999; the test below then cuts it to a byte, so "255"
    // passes and "256" does not.
    if (s.empty() || s.size() > 3)
        return std::nullopt;
    int n = 0;
    for (const char c : s) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n > 255)
        return std::nullopt;
    return static_cast<std::uint8_t>(n);
}

}  // namespace

// Only the half that belongs to the kind is compared, so leftover criteria in a query search make
// no difference. Names must agree in letter case here, unlike in SameName.
bool SavedSearch::operator==(const SavedSearch& other) const {
    if (name != other.name || kind != other.kind)
        return false;
    if (kind == Kind::Query)
        return query == other.query;
    const store::SearchCriteria &a = criteria, &b = other.criteria;
    return a.location == b.location && a.month == b.month && a.day == b.day && a.year == b.year &&
           a.volumeMajor == b.volumeMajor && a.volumeMinor == b.volumeMinor &&
           a.keywords == b.keywords && a.andConnector == b.andConnector;
}

// Returns the message for the first rule broken, or nullopt for a usable name. The name becomes a
// profile key, where "=" would end it, a leading ";" or "[" would make the line a comment or a
// section header, and outer blanks would be lost.
std::optional<std::string> WrongName(std::string_view name) {
    using resources::StringId;
    const auto text = [](StringId id) {
        return std::optional<std::string>(platform::LoadText(id));
    };
    if (name.empty())
        return text(resources::kSavedNameEmpty);
    if (name.front() == ' ' || name.back() == ' ')
        return text(resources::kSavedNameBlanks);
    if (name.front() == ';' || name.front() == '[')
        return text(resources::kSavedNameStart);
    if (name.find_first_of("=\t\r\n") != std::string_view::npos)
        return text(resources::kSavedNameCharacters);
    if (name.size() > kLongestName)
        return text(resources::kSavedNameTooLong);
    return std::nullopt;
}

// Dialog criteria become tab-separated fields: 0 is the location, 1 to 5 the numbers, 6 the
// connectors as letters, and 7 onward the keywords. Decode reads by these positions, so a change
// of order here must be made there as well and would misread entries already saved.
std::string Encode(const SavedSearch& search) {
    if (search.kind == SavedSearch::Kind::Query)
        return std::string(kQueryPrefix) + search.query;
    const store::SearchCriteria& c = search.criteria;
    std::string text(kDialogPrefix);
    text += c.location;
    for (const int v : {c.month, c.day, c.year, c.volumeMajor, c.volumeMinor})
        text += '\t' + std::to_string(v);
    text += '\t';
    for (const bool a : c.andConnector) text += a ? 'A' : 'O';
    for (const std::string& k : c.keywords) text += '\t' + k;
    return text;
}

std::optional<SavedSearch> Decode(std::string name, std::string_view text) {
    SavedSearch search;
    search.name = std::move(name);
    if (text.substr(0, kQueryPrefix.size()) == kQueryPrefix) {
        // The query text is taken as it stands, without parsing, so a faulty one is still listed
        // and its error shows up in RunSaved. The kind keeps its default, which has to be Query.
        search.query = std::string(text.substr(kQueryPrefix.size()));
        return search;
    }
    if (text.substr(0, kDialogPrefix.size()) != kDialogPrefix)
        return std::nullopt;
    search.kind = SavedSearch::Kind::Dialog;
    // Empty fields at the end were trimmed away with the value's blanks.
    const std::vector<std::string_view> f = SplitTabs(text.substr(kDialogPrefix.size()));
    store::SearchCriteria& c = search.criteria;
    c.location = std::string(f[0]);
    // The order must match the one in which Encode writes the numbers.
    std::uint8_t* const values[] = {&c.month, &c.day, &c.year, &c.volumeMajor, &c.volumeMinor};
    for (std::size_t i = 0; i < 5; ++i) {
        // A missing field counts as 0, but one that is present and empty or beyond 255 rejects the
        // whole entry.
        const std::optional<std::uint8_t> v = Byte(i + 1 < f.size() ? f[i + 1] : "0");
        if (!v)
            return std::nullopt;
        *values[i] = *v;
    }
    const std::string_view connectors = f.size() > 6 ? f[6] : "OOOO";
    if (connectors.size() != 4 || connectors.find_first_not_of("AO") != std::string_view::npos)
        return std::nullopt;
    for (std::size_t i = 0; i < 4; ++i) c.andConnector[i] = connectors[i] == 'A';
    // With only a first keyword "map", the trimmed value ends at field 7, and keywords 1 to 4 come
    // out empty.
    for (std::size_t i = 0; i < 5; ++i)
        c.keywords[i] = i + 7 < f.size() ? std::string(f[i + 7]) : "";
    return search;
}

SavedSearches::SavedSearches(const std::string& cataloguePath, std::string profile)
    : catalogue_(internal::FullPath(cataloguePath)), profile_(std::move(profile)) {}

// Finds the section name of this catalogue, such as "Saved Searches 3" for the key "Catalogue3".
// Without an entry it adds one if `make` is set. The result is empty when there is no entry or it
// cannot be written.
std::string SavedSearches::section(bool make) const {
    const auto entries = platform::GetPrivateProfileSection(kIndexSection, profile_.c_str());
    int last = 0;
    for (const auto& [key, value] : entries) {
        if (key.size() <= std::string_view(kCatalogueKey).size() ||
            !SameName(key.substr(0, std::string_view(kCatalogueKey).size()), kCatalogueKey))
            continue;
        const std::string number = key.substr(std::string_view(kCatalogueKey).size());
        // Six digits at most keep std::stoi from overflowing, and the length test above ensures
        // that there is at least one digit.
        if (number.find_first_not_of("0123456789") != std::string::npos || number.size() > 6)
            continue;
        last = std::max(last, std::stoi(number));
        if (value == catalogue_)
            return std::string(kIndexSection) + " " + number;
    }
    if (!make)
        return {};
    // One more than the highest number seen: after Catalogue1 and Catalogue3 comes 4, so the gap
    // is not filled.
    const std::string number = std::to_string(last + 1);
    if (!platform::WritePrivateProfileString(kIndexSection, (kCatalogueKey + number).c_str(),
                                             catalogue_.c_str(), profile_.c_str()))
        return {};
    return std::string(kIndexSection) + " " + number;
}

std::vector<SavedSearch> SavedSearches::list() const {
    std::vector<SavedSearch> searches;
    // Reading passes false, so that merely listing does not add an index entry.
    const std::string s = section(false);
    if (s.empty())
        return searches;
    for (const auto& [key, value] :
         platform::GetPrivateProfileSection(s.c_str(), profile_.c_str())) {
        // Entries with an unusable name or an undecodable value are passed over, and the others
        // are still returned.
        if (WrongName(key))
            continue;
        if (std::optional<SavedSearch> search = Decode(key, value))
            searches.push_back(std::move(*search));
    }
    return searches;
}

std::optional<SavedSearch> SavedSearches::find(std::string_view name) const {
    for (SavedSearch& s : list()) {
        if (SameName(s.name, name))
            return std::move(s);
    }
    return std::nullopt;
}

bool SavedSearches::save(const SavedSearch& search) {
    // The name is checked before section(true), so a refused one leaves no new index entry behind.
    if (WrongName(search.name))
        return false;
    const std::string s = section(true);
    if (s.empty())
        return false;
    // A name spelled otherwise goes, so that the new spelling is kept.
    platform::WritePrivateProfileString(s.c_str(), search.name.c_str(), nullptr, profile_.c_str());
    // This must come after the deletion: both address the same key, so the reverse order would
    // erase the entry just written.
    return platform::WritePrivateProfileString(s.c_str(), search.name.c_str(),
                                               Encode(search).c_str(), profile_.c_str());
}

bool SavedSearches::remove(std::string_view name) {
    const std::string s = section(false);
    // The find() makes the result false for an unknown name, and also for an entry that list()
    // passes over.
    if (s.empty() || !find(name))
        return false;
    return platform::WritePrivateProfileString(s.c_str(), std::string(name).c_str(), nullptr,
                                               profile_.c_str());
}

SavedRun RunSaved(const SavedSearch& search, Finder& finder, store::Catalogue& catalogue) {
    SavedRun run;
    if (search.kind == SavedSearch::Kind::Query) {
        Parsed parsed = Query::Parse(search.query);
        if (!parsed.ok()) {
            // On a parse error the matches stay at their default and only the error is filled in.
            run.error = parsed.error;
            return run;
        }
        run.matches = finder.find(*parsed.query);
        return run;
    }
    recordlists::RecordList results;
    const store::Result<std::uint32_t> found =
        catalogue.findMatchingArticles(search.criteria, results);
    std::vector<store::RecPos> positions(results.begin(), results.end());
    // The catalogue fills a record list, whose positions are copied out so that the finder can put
    // them in name order.
    run.matches = finder.inNameOrder(positions);
    // The search status is merged after the assignment above, which would otherwise overwrite it.
    run.matches.status.keepFirst(found.status);
    run.dialogFound = found.value;
    return run;
}

}  // namespace query
