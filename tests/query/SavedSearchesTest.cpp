/*
 * Saves, finds, removes and runs named searches, with the settings file kept inside the test's own
 * directory. The two builders make one search of each kind: a query text, or the criteria of a
 * dialog. SavedSearches keeps them per catalogue, Encode and Decode turn a search into its
 * settings text and back, and RunSaved needs a Finder and the open catalogue to produce the
 * matches. The fixture must redirect the settings before a SavedSearches is used.
 */
#include "query/SavedSearches.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "TestCatalogue.h"
#include "platform/MessageBox.h"
#include "support/Files.h"

namespace query {
namespace {

using store::RecPos;
using store_test::Article;

// Leaves kind at its default, so the default has to stand for a query text for these tests to
// hold.
SavedSearch QuerySearch(std::string name, std::string text) {
    SavedSearch s;
    s.name = std::move(name);
    s.query = std::move(text);
    return s;
}

SavedSearch DialogSearch(std::string name) {
    SavedSearch s;
    s.name = std::move(name);
    s.kind = SavedSearch::Kind::Dialog;
    s.criteria.location = "TUGboat";
    // Month, day and major volume are left open; the year, the minor volume, the location and the
    // keywords narrow the result.
    s.criteria.month = store::kAnyValue;
    s.criteria.day = store::kAnyValue;
    s.criteria.year = 87;
    s.criteria.volumeMajor = store::kAnyValue;
    s.criteria.volumeMinor = 2;
    s.criteria.keywords = {"TeX", "", "hyph*", "", ""};
    // Connector i joins keywords i and i + 1, true meaning And. Here entry 0 puts Or between TeX
    // and the empty keyword, and entry 1 puts And before hyph*.
    s.criteria.andConnector = {false, true, false, false};
    return s;
}

class SavedSearchesTest : public store_test::StoreTest {
  protected:
    void SetUp() override {
        // The base goes first, because the next line needs dir_ to be ready.
        StoreTest::SetUp();
        windir_.emplace("TABRIX_WINDIR", dir_.path("settings"));
    }
    // Optional so that it can be built in SetUp, when the directory's path is known.
    std::optional<support::ScopedEnv> windir_;
    // Reads the file itself, not through SavedSearches, so a test can check the exact text
    // written. If the file cannot be opened the result is an empty string.
    std::string Settings() const {
        std::ifstream in(dir_.path("settings/TABRIX.INI"));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(SavedSearchesTest, SavedListedReplacedAndDeletedPerCatalogue) {
    SavedSearches searches(path_);
    EXPECT_TRUE(searches.list().empty());
    ASSERT_TRUE(searches.save(QuerySearch("Hyphenation", "kw:hyph* year:1985..1991")));
    ASSERT_TRUE(searches.save(DialogSearch("TeX in TUGboat")));
    ASSERT_TRUE(searches.save(QuerySearch("R\xE9sum\xE9s", "\"r\xE9sum\xE9\" OR name:cv")));
    // The list comes back in the order of saving, not sorted by name, and with accented letters
    // unchanged.
    EXPECT_EQ(searches.list(), (std::vector<SavedSearch>{
                                   QuerySearch("Hyphenation", "kw:hyph* year:1985..1991"),
                                   DialogSearch("TeX in TUGboat"),
                                   QuerySearch("R\xE9sum\xE9s", "\"r\xE9sum\xE9\" OR name:cv")}));

    // The same name in other letters replaces it, with the new spelling.
    ASSERT_TRUE(searches.save(QuerySearch("HYPHENATION", "hyph*tion")));
    EXPECT_EQ(searches.find("hyphenation"), QuerySearch("HYPHENATION", "hyph*tion"));
    // Still three entries: the save replaced one and added none.
    EXPECT_EQ(searches.list().size(), 3u);

    // Another catalogue has its own; a new handle reads what was saved, and a
    // path written otherwise names the same catalogue.
    SavedSearches other(dir_.path("OTHER.DAT"));
    EXPECT_TRUE(other.list().empty());
    ASSERT_TRUE(other.save(QuerySearch("Hyphenation", "hyph")));
    const std::string roundabout = dir_.path("settings/../CAT.DAT");
    EXPECT_EQ(SavedSearches(roundabout).find("Hyphenation")->query, "hyph*tion");
    EXPECT_EQ(SavedSearches(dir_.path("OTHER.DAT")).find("Hyphenation")->query, "hyph");

    EXPECT_TRUE(searches.remove("tex in tugboat"));
    // The second call finds nothing left to remove and says so by returning false.
    EXPECT_FALSE(searches.remove("tex in tugboat"));
    EXPECT_EQ(searches.list().size(), 2u);
    // OTHER.DAT was the second catalogue to save a search, hence section 2. The name is the key,
    // and the prefix query: tells the kind of the search.
    EXPECT_NE(Settings().find("[Saved Searches 2]\nHyphenation=query:hyph\n"), std::string::npos)
        << Settings();
}

TEST_F(SavedSearchesTest, WrongNamesAreRefusedWithTheReason) {
    SavedSearches searches(path_);
    // A name becomes the key of a settings line, where an equals sign, a line break, or a
    // semicolon or bracket at the start would change how that line is read.
    for (const char* name :
         {"", " lead", "trail ", ";comment", "[section", "a=b", "tab\there", "line\nbreak"}) {
        EXPECT_TRUE(WrongName(name).has_value()) << name;
        EXPECT_FALSE(searches.save(QuerySearch(name, "tex"))) << name;
    }
    // The limit lies between these two lengths: 63 characters fit, 64 do not.
    EXPECT_EQ(*WrongName(std::string(64, 'x')), platform::LoadText(resources::kSavedNameTooLong));
    EXPECT_FALSE(WrongName(std::string(63, 'x')).has_value());
    EXPECT_FALSE(WrongName("Knuth's TeX (1987), part 2").has_value());
    EXPECT_TRUE(searches.list().empty());
}

TEST_F(SavedSearchesTest, TextsThatAreNoSearchAreLeftOut) {
    // Decode gives no value for a text it cannot read in full, instead of a search with some parts
    // filled in.
    for (const char* text :
         {"", "other:tex", "search:TUGboat\t256", "search:L\t1\t2\t3\t4\t5\tAOX"}) {
        EXPECT_FALSE(Decode("n", text).has_value()) << text;
    }
    // A dialog search whose last keywords are empty loses their TABs to the
    // settings' trimming and comes back the same.
    SavedSearch d = DialogSearch("d");
    d.criteria.keywords = {"TeX", "", "", "", ""};
    std::string text = Encode(d);
    while (text.back() == '\t') text.pop_back();
    EXPECT_EQ(Decode("d", text), d);
}

TEST_F(SavedSearchesTest, RunGivesTheArticlesInNameOrder) {
    // The positions come in the order of the records here, so at[0] is the Typesetting article
    // whatever its place by name.
    const std::vector<RecPos> at = AddAll({
        Article("Typesetting with TeX", "TUGboat", {5, 0, 87, 8, 2}, {"TeX", "Hyphenation"}),
        Article("Breaking Paragraphs", "TUGboat", {6, 0, 87, 9, 2}, {"TeX"}),
        Article("Line Breaking", "Software Practice", {11, 0, 81, 11, 11}, {"Hyphenation"}),
    });
    Finder finder(*cat_);
    SavedRun run = RunSaved(DialogSearch("d"), finder, *cat_);
    ASSERT_TRUE(run.matches.status.ok());
    // (TeX Or nothing) And hyph*, in TUGboat of 1987 with minor 2.
    EXPECT_EQ(run.matches.value.inNameOrder(), (std::vector<RecPos>{at[0]}));
    // With TeX as the sole keyword both TUGboat articles of 1987 match, and Breaking comes before
    // Typesetting by name.
    SavedSearch tex = DialogSearch("d");
    tex.criteria.keywords = {"TeX", "", "", "", ""};
    EXPECT_EQ(RunSaved(tex, finder, *cat_).matches.value.inNameOrder(),
              (std::vector<RecPos>{at[1], at[0]}));

    // A query text carries no year or location of its own, so the 1981 article is found too.
    run = RunSaved(QuerySearch("q", "kw:hyphenation"), finder, *cat_);
    EXPECT_EQ(run.matches.value.inNameOrder(), (std::vector<RecPos>{at[2], at[0]}));
    // A saved text that does not parse sets error and leaves the matches empty.
    run = RunSaved(QuerySearch("q", "kw:(tex"), finder, *cat_);
    ASSERT_TRUE(run.error.has_value());
    EXPECT_TRUE(run.matches.value.empty());
}

}  // namespace
}  // namespace query
