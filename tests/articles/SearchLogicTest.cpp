// The search dialog's logic without a display: its rules, the criteria a
// window keeps for Narrow, what the window shows after a search, a result
// the record lists cannot hold, and the dialog's fields searched through the
// store's own catalogue.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FakeDialogCatalogue.h"
#include "articles/ArticleSearch.h"
#include "articles/ArticleWindow.h"
#include "platform/MessageBox.h"
#include "recordlists/RecordList.h"
#include "resources/CommandIds.h"
#include "resources/StringIds.h"
#include "shell/RecordingWindowHost.h"
#include "store/Catalogue.h"
#include "support/Catalogues.h"
#include "support/Files.h"
#include "support/YearCases.h"

namespace articles::test {
namespace {

using namespace resources;

// The call runs while the program's static objects are initialised, before the tests start. The
// value is not read; it exists only to make the call.
[[maybe_unused]] const bool kHandler = support::UseFileHandler();

// Each row goes through SearchMessage, which returns the message of the first rule that fails, or
// nullopt when the fields may be searched.
TEST(SearchRules, TheFirstFailingRuleIsShown) {
    struct Case {
        const char* what;
        SearchFields fields;
        std::optional<StringId> message;
    };
    // Sets a location in each row built here, because the issue fields are checked only when there
    // is one. The month keeps its default.
    auto located = [](const char* day, const char* year, const char* major, const char* minor) {
        SearchFields f;
        f.location = "Byte";
        f.day = day;
        f.year = year;
        f.volumeMajor = major;
        f.volumeMinor = minor;
        return f;
    };
    SearchFields keywordOnly;
    // The fourth field alone must count as a criterion, so the rule cannot look at the first
    // keyword only.
    keywordOnly.keywords[3] = "Trees";
    // The copy keeps the keyword, so the missing-criterion rule is met and only the bad day could
    // bring up a message.
    SearchFields ignored = keywordOnly;
    ignored.day = "32";  // no location: the issue fields are not looked at
    // The rows sit on the edges of the rules: volume major 255 passes and 256 fails, day 31 passes
    // and 32 fails. A star means any only when it stands alone, so "**" and "* 1" are range
    // errors. In the last row both day and year are bad, and the day's message must win.
    const Case cases[] = {
        {"nothing given", SearchFields{}, kSearchNeedsCriterion},
        {"a keyword in field 4", keywordOnly, std::nullopt},
        {"a day without a location", ignored, std::nullopt},
        {"a location, empty fields", located("", "", "", ""), std::nullopt},
        {"stars", located("*", "*", "*", "*"), std::nullopt},
        {"numbers in range", located("31", "99", "255", "0"), std::nullopt},
        {"day 32", located("32", "", "", ""), kSearchDayRange},
        {"day **", located("**", "", "", ""), kSearchDayRange},
        {"day * 1", located("* 1", "", "", ""), kSearchDayRange},
        {"year 9x", located("", "9x", "", ""), kSearchYearRange},
        {"volume major 256", located("", "", "256", ""), kSearchVolumeMajorRange},
        {"volume minor -1", located("", "", "", "-1"), kSearchVolumeMinorRange},
        {"day before year", located("40", "x", "", ""), kSearchDayRange},
    };
    for (const Case& c : cases) EXPECT_EQ(SearchMessage(c.fields), c.message) << c.what;
}

// The Year field of a search takes the years of the rule (and "*"); Narrow
// shows a kept year as its four digits.
TEST(SearchRules, YearsOfTheRule) {
    // One set of fields serves all rows; only the year changes, so a message can come only from
    // the year rule.
    SearchFields f;
    f.location = "Byte";
    for (const years_test::YearCase& c : years_test::kYearCases) {
        SCOPED_TRACE(c.typed);
        f.year = c.typed;
        // A row without a byte is a year that cannot be kept. The id is wrapped in an optional
        // because nullopt and a bare id have no common type for the conditional.
        EXPECT_EQ(SearchMessage(f), c.byte ? std::nullopt : std::optional(kSearchYearRange));
        if (!c.byte)
            continue;
        EXPECT_EQ(CriteriaOf(f).year, *c.byte);
        // The way back: a fresh state holds just the year byte, and the text made from it must be
        // the row's shown form, whatever was typed.
        ArticleWindowState state;
        state.searchIssue.year = *c.byte;
        EXPECT_EQ(SearchFieldsOf(state).year, c.shown);
    }
    f.year = "*";
    EXPECT_EQ(CriteriaOf(f).year, store::kAnyValue);
}

// Base of the search tests. The fixture supplies the catalogue, window state, host and recorded
// messages that RunSearch works on; a test sets these up, runs a search and then looks at what
// changed in them.
class SearchTest : public DialogFixture {
  protected:
    // Copies the record numbers in list order into a vector, so that a test compares order as well
    // as content with a literal list.
    std::vector<std::uint32_t> results() const {
        std::vector<std::uint32_t> out;
        for (std::uint32_t p : state.results) out.push_back(p);
        return out;
    }
};

// Narrow shows what the last OK kept, "*" fields and connectors included;
// New starts empty with month None.
TEST_F(SearchTest, TheWindowKeepsTheCriteriaForNarrow) {
    // Each field takes a different form, so that a mix-up between fields shows: a trailing star,
    // any, a two-digit year, an empty field, the number 255, and keywords with gaps between them.
    SearchFields f;
    f.location = "Byte*";
    f.month = kAnyMonthEntry;
    f.day = "*";
    f.year = "91";
    f.volumeMajor = "";
    f.volumeMinor = "255";
    f.keywords = {"Sort*", "", "Trees", "", ""};
    f.andChecked = {false, true, false, true};
    // One match is enough for RunSearch to return true; with none it would report that nothing was
    // found.
    catalogue.matches = {5};
    ASSERT_TRUE(RunSearch(f, catalogue, state, host));
    // Must stop the test on failure, since the next line takes the first element.
    ASSERT_EQ(catalogue.searched.size(), 1u);
    const store::SearchCriteria& c = catalogue.searched[0];
    EXPECT_EQ(c.month, store::kAnyValue);
    EXPECT_EQ(c.day, store::kAnyValue);
    EXPECT_EQ(c.year, 91);
    // An empty field is kept as 0, which is a value to match and not the same as any.
    EXPECT_EQ(c.volumeMajor, 0);
    EXPECT_EQ(c.volumeMinor, store::kAnyValue);  // 255 is any, as "*" is
    EXPECT_EQ(c.andConnector, f.andChecked);

    // Built from the window state alone, so these checks cover the whole round trip from text to
    // kept bytes and back.
    const SearchFields narrow = SearchFieldsOf(state);
    EXPECT_EQ(narrow.location, "Byte*");
    EXPECT_EQ(narrow.month, kAnyMonthEntry);
    EXPECT_EQ(narrow.day, "*");
    EXPECT_EQ(narrow.year, "1991");
    EXPECT_EQ(narrow.volumeMajor, "");
    // The typed 255 returns as a star, because the kept byte is the same for both.
    EXPECT_EQ(narrow.volumeMinor, "*");
    EXPECT_EQ(narrow.keywords, f.keywords);
    EXPECT_EQ(narrow.andChecked, f.andChecked);

    // New: every issue field any, as in a window that has not searched yet,
    // so that a location alone finds all its articles.
    ClearSearchCriteria(state);
    // A cleared state and a newly made one must give the same fields, so each check runs on both.
    for (const SearchFields& fresh :
         {SearchFieldsOf(state), SearchFieldsOf(ArticleWindowState{})}) {
        EXPECT_EQ(fresh.location, "");
        EXPECT_EQ(fresh.month, kAnyMonthEntry);
        for (const std::string* field :
             {&fresh.day, &fresh.year, &fresh.volumeMajor, &fresh.volumeMinor})
            EXPECT_EQ(*field, "*");
        // The outer parentheses keep the comma between the template arguments from splitting the
        // macro's arguments.
        EXPECT_EQ(fresh.keywords, (std::array<std::string, 5>{}));
        EXPECT_EQ(fresh.andChecked, (std::array<bool, 4>{}));
        SearchFields magazine = fresh;
        magazine.location = "Byte";
        EXPECT_EQ(SearchMessage(magazine), std::nullopt);
        const store::SearchCriteria any = CriteriaOf(magazine);
        for (std::uint8_t value : {any.month, any.day, any.year, any.volumeMajor, any.volumeMinor})
            EXPECT_EQ(value, store::kAnyValue);
    }
}

// The window starts scrolled, with an article selected, so that each reset below is a real change
// and not a default left alone.
TEST_F(SearchTest, AResultPutsTheWindowIntoResultModeFromItsFirstArticle) {
    state.selection.add(9);
    state.topRecord = 9;
    state.topIndex = 4;
    host.setScrollPos(shell::ScrollBar::Vertical, 40, false);
    // Deliberately out of order: the result must keep the order the catalogue gave and not sort by
    // record number.
    catalogue.matches = {30, 10, 20};
    SearchFields f;
    f.keywords[0] = "Trees";
    EXPECT_TRUE(RunSearch(f, catalogue, state, host));
    EXPECT_EQ(results(), (std::vector<std::uint32_t>{30, 10, 20}));
    EXPECT_TRUE(state.selection.empty());
    EXPECT_EQ(state.topRecord, 0u);
    EXPECT_EQ(state.topIndex, 0u);
    EXPECT_EQ(host.scrollRange(shell::ScrollBar::Vertical).pos, 0);
    EXPECT_EQ(host.erasures, 1);
    // These three commands must be off because the search has emptied the selection.
    EXPECT_FALSE(host.menuEnabled.at(kCmdCopy));
    EXPECT_FALSE(host.menuEnabled.at(kCmdEditArticle));
    EXPECT_FALSE(host.menuEnabled.at(kCmdDeleteArticle));
    EXPECT_TRUE(messages->shown().empty());
}

// Nothing found: the dialog stays, and the window shows the whole catalogue
// from its first article with nothing selected, its menu agreeing.
TEST_F(SearchTest, NothingFoundLeavesTheWholeCatalogueWithNothingSelected) {
    // An earlier result is in place, so the test also shows that a failed search drops it and does
    // not leave the old list standing.
    state.results.add(5);
    state.selection.add(5);
    state.topRecord = 5;
    state.topIndex = 2;
    SearchFields f;
    f.keywords[0] = "Nothing";
    EXPECT_FALSE(RunSearch(f, catalogue, state, host));
    ASSERT_EQ(messages->shown().size(), 1u);
    const platform::MessageBoxRequest& box = messages->shown()[0];
    EXPECT_EQ(box.text, "No entries found.");
    EXPECT_EQ(box.caption, "");
    EXPECT_EQ(box.icon, platform::Icon::Information);
    EXPECT_EQ(box.owner, platform::Owner::ActiveWindow);
    EXPECT_TRUE(state.results.empty());
    EXPECT_TRUE(state.selection.empty());
    EXPECT_EQ(state.topRecord, 0u);
    EXPECT_EQ(state.topIndex, 0u);
    EXPECT_EQ(host.erasures, 1);
    EXPECT_FALSE(host.menuEnabled.at(kCmdCopy));
    EXPECT_FALSE(host.menuEnabled.at(kCmdDeleteArticle));
    // The criteria are kept even when nothing was found, so Narrow can show them for correction.
    EXPECT_EQ(SearchFieldsOf(state).keywords[0], "Nothing");
}

// A result holds every match, far beyond the old platform's 9,999; only
// memory that runs out (the store then holds fewer than it found) is said,
// with the out-of-memory box, and the result keeps what fitted.
TEST_F(SearchTest, AResultHoldsEveryMatchAndOnlyMemoryRunningOutCutsItShort) {
    // Both the count, 72,000, and the highest record number, 720,000, lie beyond what 16 bits can
    // hold, so a narrow counter or record number would show here.
    for (std::uint32_t p = 1; p <= 72000; ++p) catalogue.matches.push_back(p * 10);
    SearchFields f;
    f.keywords[0] = "*";
    EXPECT_TRUE(RunSearch(f, catalogue, state, host));
    EXPECT_EQ(state.results.size(), 72000u);
    EXPECT_EQ(state.results.back(), 720000u);
    EXPECT_TRUE(messages->shown().empty());
    state.results.clear();

    catalogue.matches.resize(3);
    // The catalogue reports 5 found but hands over 3. That difference marks the shortage; the
    // search still succeeds, because there are articles to show.
    catalogue.found = 5;
    EXPECT_TRUE(RunSearch(f, catalogue, state, host));
    EXPECT_EQ(state.results.size(), 3u);
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].text, "Not enough memory to perform requested action.");
    state.results.clear();

    // Nothing could be held: the box, and the dialog stays.
    messages->clear();
    catalogue.matches.clear();
    // Found is 4 with none held, so the memory box must appear and not "No entries found.", which
    // belongs to a search that really found nothing.
    catalogue.found = 4;
    EXPECT_FALSE(RunSearch(f, catalogue, state, host));
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].text, "Not enough memory to perform requested action.");
}

// The dialog's fields searched through the store's catalogue, with the cases
// of the index searches and the combination of criteria.
class StoreSearchTest : public SearchTest {
  protected:
    void SetUp() override {
        SearchTest::SetUp();
        using support::Article;
        // Byte: volume 1 is of 1994, volumes 2 to 5 of 1995 (key order runs
        // by volume first, so the 1994 issue comes first). Issues are month,
        // day, year, volume.
        files_ = support::NewCatalogue(
            1, dir_.path("S.DAT"),
            {
                Article("a1", "Byte", {5, 0, 94, 1, 1}, {"Sort", "Trees"}),
                Article("a2", "Byte", {1, 0, 95, 2, 1}, {"SORT"}),
                Article("a3", "Byte", {2, 0, 95, 3, 1}, {"Sorting", "Graphs"}),
                Article("a4", "Byte", {3, 0, 95, 4, 1}, {"Trees"}),
                Article("a5", "Byte", {4, 0, 95, 5, 1}, {"Heaps"}),
                Article("a6", "Bytes", {4, 0, 95, 5, 1}, {"Trees", "Heaps"}),
                Article("a7", "Monthly", {}, {"Graphs"}),
                // Issues on both sides of the century line.
                Article("w03", "Wired", {6, 0, 3, 1, 1}, {"Net"}),
                Article("w103", "Wired", {6, 0, 103, 1, 1}, {"Net"}),
                Article("w99", "Wired", {6, 0, 99, 1, 1}, {"Net"}),
                Article("w100", "Wired", {6, 0, 100, 1, 1}, {"Net"}),
            });
        // A fatal failure here keeps the test body from running, so Found never dereferences an
        // empty pointer.
        ASSERT_TRUE(files_);
    }
    // The catalogue goes first, before the base fixture is taken down and while its directory
    // still exists.
    void TearDown() override {
        files_.reset();
        SearchTest::TearDown();
    }
    // Runs one search on the real catalogue and returns the names of the articles found, in result
    // order. RunSearch's return value is left unread because an empty result is a valid answer for
    // some rows. Messages and results are cleared each time, so the rows do not affect one
    // another.
    std::vector<std::string> Found(const SearchFields& f) {
        StoreDialogCatalogue real(*files_);
        messages->clear();
        RunSearch(f, real, state, host);
        std::vector<std::string> names;
        for (std::uint32_t p : state.results) {
            store::ArticleRecord a;
            EXPECT_TRUE(files_->read(p, a).ok());
            names.emplace_back(store::TextOf(a.name));
        }
        state.results.clear();
        return names;
    }

    // Declared before the catalogue: members are destroyed in reverse order, so the directory
    // outlives the files opened in it.
    support::TempDir dir_{"search"};
    std::unique_ptr<store::Catalogue> files_;
};

TEST_F(StoreSearchTest, FieldsFindWhatTheyShould) {
    using Names = std::vector<std::string>;
    auto keywords = [](std::array<std::string, 5> k, std::array<bool, 4> andChecked = {}) {
        SearchFields f;
        f.keywords = std::move(k);
        f.andChecked = andChecked;
        return f;
    };
    auto location = [](const char* text, int month, const char* day, const char* year,
                       const char* major, const char* minor) {
        SearchFields f;
        f.location = text;
        f.month = month;
        f.day = day;
        f.year = year;
        f.volumeMajor = major;
        f.volumeMinor = minor;
        return f;
    };
    // Connectors apply from left to right, with no precedence for And. Sort Or Trees gives a1, a2,
    // a4 and a6; And Heaps (a5, a6) leaves a6. If And bound first, a1 and a2 would stay too. A
    // connector counts only through the keyword after it: in Graphs, empty, Trees with And, Or,
    // the And falls away with the empty field and the Or joins Trees.
    const bool Or = false, And = true;
    struct Case {
        const char* what;
        SearchFields fields;
        // Order matters: an Or puts the new matches after those already found, so Graphs Or Trees
        // lists a3 and a7 before a1, a4 and a6.
        Names found;
    };
    // The location alone would find a1 to a5. The unknown keyword must empty the result and not be
    // passed over.
    SearchFields nothingAtByte = location("Byte", kAnyMonthEntry, "*", "*", "*", "*");
    nothingAtByte.keywords[0] = "Nothing";
    // Lower case on purpose, as matching ignores case. The location and year give a2 to a5, the
    // keyword gives a1, a4 and a6, and only a4 is in both.
    SearchFields treesAtByte95 = location("byte", kAnyMonthEntry, "*", "95", "*", "*");
    treesAtByte95.keywords[0] = "trees";
    // Empty issue fields match zeros, so they find a7, whose issue is all zeros, but nothing in
    // Byte. With year 95 and the volumes any, the search must get past a1, the 1994 issue that
    // comes first in key order, to reach a2 to a5. A two-digit year is of the 1900s: "03" finds
    // w03, and only "2003" finds w103.
    const Case cases[] = {
        {"SORT", keywords({"SORT"}), {"a1", "a2"}},
        {"SORT*", keywords({"SORT*"}), {"a1", "a2", "a3"}},
        {"SO*RT: begins with SO, ends in RT", keywords({"SO*RT"}), {"a1", "a2"}},
        {"*ing: ends in ING", keywords({"*ing"}), {"a3"}},
        {"k1 Or k2 And k3", keywords({"Sort", "Trees", "Heaps"}, {Or, And}), {"a6"}},
        {"empty k1, And k2", keywords({"", "Heaps"}, {And}), {"a5", "a6"}},
        {"empty k2: connector 2 joins k3",
         keywords({"Graphs", "", "Trees"}, {And, Or}),
         {"a3", "a7", "a1", "a4", "a6"}},
        {"location, month None, empty fields", location("Monthly", 0, "", "", "", ""), {"a7"}},
        {"location, everything any",
         location("Byte", kAnyMonthEntry, "*", "*", "*", "*"),
         {"a1", "a2", "a3", "a4", "a5"}},
        {"location, empty fields find only zeros", location("Byte", 0, "", "", "", ""), {}},
        {"a year after volumes left any",
         location("Byte", kAnyMonthEntry, "*", "95", "*", "*"),
         {"a2", "a3", "a4", "a5"}},
        {"a volume major", location("Byte*", kAnyMonthEntry, "*", "*", "5", "*"), {"a5", "a6"}},
        {"an unknown keyword and a location", nothingAtByte, {}},
        {"a keyword and a year", treesAtByte95, {"a4"}},
        {"2003 is not 1903", location("Wired", 6, "", "2003", "1", "1"), {"w103"}},
        {"03 is 1903", location("Wired", 6, "", "03", "1", "1"), {"w03"}},
        {"1903", location("Wired", 6, "", "1903", "1", "1"), {"w03"}},
        {"2000", location("Wired", 6, "", "2000", "1", "1"), {"w100"}},
        {"any year, in year order",
         location("Wired", kAnyMonthEntry, "*", "*", "*", "*"),
         {"w03", "w99", "w100", "w103"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Found(c.fields), c.found) << c.what;
}

}  // namespace
}  // namespace articles::test
