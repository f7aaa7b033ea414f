/*
 * Carries search criteria between the dialog's fields, the store's criteria and the window state
 * that remembers the last search. SearchFieldsOf fills the fields from the state, SearchMessage
 * says what is wrong with them, and RunSearch converts them with CriteriaOf, remembers them,
 * searches and shows the result. CriteriaOf reports no errors, so SearchMessage has to be asked
 * beforehand. A "*" in a field stands for kAnyValue in the byte.
 */
#include <string>
#include <vector>

#include "Inform.h"
#include "articles/ArticleSearch.h"
#include "articles/ArticleWindow.h"
#include "articles/FieldText.h"
#include "display/Year.h"
#include "platform/MessageBox.h"
#include "platform/TextFormat.h"
#include "resources/StringIds.h"

namespace articles {

namespace {

using store::kAnyValue;

// Zero shows as an empty field, and ValueOf reads an empty field as zero again, so the pair
// round-trips.
std::string FieldOf(std::uint8_t value) {
    if (value == 0)
        return {};
    if (value == kAnyValue)
        return "*";
    return std::to_string(value);
}

// The cast keeps the low eight bits: 0 to 255 pass unchanged, but 300 would come out as 44.
std::uint8_t ValueOf(const std::string& text) {
    return text == "*" ? kAnyValue : static_cast<std::uint8_t>(DecimalValue(text));
}

// A year criterion: empty (no year), "*", or a year as the editor takes it.
std::string YearFieldOf(std::uint8_t byte) {
    if (byte == kAnyValue)
        return "*";
    return byte == display::kNoYear ? std::string() : YearFieldText(byte);
}

// Text that is no year silently becomes "no year" here; the message for it comes from
// SearchMessage.
std::uint8_t YearValueOf(const std::string& text) {
    return text == "*" ? kAnyValue : YearFieldByte(text).value_or(display::kNoYear);
}

bool EmptyStarOrUpTo(const std::string& text, int high) {
    if (text.empty() || text == "*")
        return true;
    // The strict parser refuses "12a", which DecimalValue in ValueOf would read as 12.
    const std::optional<int> value = SignedWholeNumber(text);
    return value && *value >= 0 && *value <= high;
}

using detail::Inform;

void InformId(resources::StringId id, std::initializer_list<platform::TextArg> args) {
    Inform(platform::FormatTextId(id, args));
}

}  // namespace

store::SearchCriteria SearchCriteriaOf(const ArticleWindowState& state) {
    store::SearchCriteria criteria;
    criteria.location = state.searchLocation;
    criteria.month = state.searchIssue.month;
    criteria.day = state.searchIssue.day;
    criteria.year = state.searchIssue.year;
    criteria.volumeMajor = state.searchIssue.volumeMajor;
    criteria.volumeMinor = state.searchIssue.volumeMinor;
    criteria.keywords = state.searchKeywords;
    criteria.andConnector = state.searchAnd;
    return criteria;
}

SearchFields SearchFieldsOf(const ArticleWindowState& state) {
    SearchFields f;
    f.location = state.searchLocation;
    const IssueCode& issue = state.searchIssue;
    // The month is a list entry, not text: "any" has an entry of its own, and a code above
    // kLastMonthCode falls back to entry 0.
    f.month = issue.month == kAnyValue ? kAnyMonthEntry
                                       : (issue.month <= store::kLastMonthCode ? issue.month : 0);
    f.day = FieldOf(issue.day);
    f.year = YearFieldOf(issue.year);
    f.volumeMajor = FieldOf(issue.volumeMajor);
    f.volumeMinor = FieldOf(issue.volumeMinor);
    f.keywords = state.searchKeywords;
    f.andChecked = state.searchAnd;
    return f;
}

// Clears the criteria alone; the results and the selection stay as they are.
void ClearSearchCriteria(ArticleWindowState& state) {
    state.searchLocation.clear();
    state.searchIssue = kAnyIssue;
    state.searchKeywords = {};
    state.searchAnd = {};
    state.searchQuery.clear();
}

// The first check that fails decides the message; nullopt means that the search may run.
std::optional<resources::StringId> SearchMessage(const SearchFields& f) {
    using namespace resources;
    bool keyword = false;
    for (const std::string& k : f.keywords) keyword = keyword || !k.empty();
    if (f.location.empty() && !keyword)
        return kSearchNeedsCriterion;
    // With keywords alone, the day, year and volume fields are not checked.
    if (f.location.empty())
        return std::nullopt;
    if (!EmptyStarOrUpTo(f.day, 31))
        return kSearchDayRange;
    // "*" is tested first because YearFieldByte would refuse it as a number; an empty year passes.
    if (f.year != "*" && !YearFieldByte(f.year))
        return kSearchYearRange;
    if (!EmptyStarOrUpTo(f.volumeMajor, 255))
        return kSearchVolumeMajorRange;
    if (!EmptyStarOrUpTo(f.volumeMinor, 255))
        return kSearchVolumeMinorRange;
    return std::nullopt;
}

store::SearchCriteria CriteriaOf(const SearchFields& f) {
    store::SearchCriteria c;
    c.location = f.location;
    c.month = f.month == kAnyMonthEntry ? kAnyValue : static_cast<std::uint8_t>(f.month);
    c.day = ValueOf(f.day);
    c.year = YearValueOf(f.year);
    c.volumeMajor = ValueOf(f.volumeMajor);
    c.volumeMinor = ValueOf(f.volumeMinor);
    c.keywords = f.keywords;
    c.andConnector = f.andChecked;
    return c;
}

// True when the window's result holds at least one article once it has been shown.
bool RunSearch(const SearchFields& fields, SearchCatalogue& catalogue, ArticleWindowState& state,
               shell::WindowHost& host) {
    host.showWaitCursor();
    // The former result and selection go before the search runs, so a search that fails leaves
    // nothing of them behind.
    state.results.clear();
    state.emptyResult = false;
    state.selection.clear();

    const store::SearchCriteria criteria = CriteriaOf(fields);
    // Remembered before the search, so SearchFieldsOf can offer the same criteria again even when
    // nothing is found.
    state.searchLocation = criteria.location;
    state.searchIssue = {criteria.month, criteria.day, criteria.year, criteria.volumeMajor,
                         criteria.volumeMinor};
    state.searchKeywords = criteria.keywords;
    state.searchAnd = criteria.andConnector;
    state.searchQuery.clear();
    state.lastSearch = ArticleWindowState::LastSearch::Dialog;

    const store::Result<std::uint32_t> found = catalogue.search(criteria, state.results);
    // A result holds every match; only memory that ran out leaves some out,
    // and then the result holds what fitted.
    if (state.results.size() < found.value)
        platform::OutOfMemoryBox();

    // Whatever came of it, the window shows from its first article what the
    // result holds in the window's order (or the whole catalogue), with
    // nothing selected, and its menu follows.
    const std::vector<store::RecPos> matches(state.results.begin(), state.results.end());
    // The matches are a separate copy, so nothing this call does to state.results can change its
    // own input.
    ShowArticleSet(state, catalogue.sorter(), host, matches);
    state.selectionCommandsGrayed = false;

    const auto shown = static_cast<std::uint32_t>(state.results.size());
    if (shown > 0)
        return true;
    // Said only when the search succeeded with no match; after an error, or when memory left no
    // room for the matches, it would be untrue.
    if (found.value == 0 && found.status.ok())
        InformId(resources::kNoEntriesFound, {});
    return false;
}

}  // namespace articles
