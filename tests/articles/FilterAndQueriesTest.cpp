// The filter box's logic and the queries and saved searches of the article
// window, on a real catalogue and its finder: which articles the window
// shows, in which order, what the status bar says, and what a saved search
// gives when it runs again.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "articles/ArticleFilter.h"
#include "articles/ArticleQueries.h"
#include "articles/ArticleSearch.h"
#include "articles/ArticleWindow.h"
#include "articles/DialogCatalogue.h"
#include "platform/MessageBox.h"
#include "query/Finder.h"
#include "query/SavedSearches.h"
#include "recordlists/RecordList.h"
#include "resources/CommandIds.h"
#include "shell/RecordingWindowHost.h"
#include "support/Catalogues.h"
#include "support/Files.h"

namespace articles::test {
namespace {

// Drives the filter box, typed queries and saved searches over a small store catalogue in a
// temporary directory, and checks the window through its state. Typed text goes through the filter
// and the finder into that state; Shown() then walks whatever list the state holds, and Status()
// gives the matching text. Steps within a test share one state and one filter, so each starts from
// what the step before left. The menu test at the end needs no catalogue.
[[maybe_unused]] const bool kHandler = support::UseFileHandler();

using store::RecPos;
using support::Article;

class FilterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        windir_.emplace("TABRIX_WINDIR", dir_.path("settings"));
        cache_.emplace("XDG_CACHE_HOME", dir_.path("cache"));
        catalogue_ = support::NewCatalogue(
            0, dir_.path("FILTER.DAT"),
            {Article("Typesetting with TeX", "TUGboat", {5, 0, 87, 8, 2}, {"Hyphenation"},
                     "New ways of line breaking"),
             Article("Line Breaking", "Software Practice", {11, 0, 81, 11, 11}, {"Algorithms"},
                     "The R\xC9SUM\xC9 of a long story"),
             Article("Caf\xE9 fonts", "TUGboat", {1, 0, 90, 11, 1}, {"Fonts"}),
             Article("Kerning pairs", "Byte", {3, 0, 85, 10, 3}, {"Fonts", "TeX"}, "spacing")});
        ASSERT_TRUE(catalogue_);
        finder_ = std::make_unique<query::Finder>(*catalogue_);
        articles_ = std::make_unique<StoreArticleCatalogue>(*catalogue_);
        state_.nBaseFile = 0;
    }
    void TearDown() override {
        // The state's lists are emptied while the catalogue is still open, and the finder goes
        // while the catalogue object it was built on still exists.
        state_.selection.clear();
        state_.results.clear();
        catalogue_->close();
        finder_.reset();
    }

    // The names of the articles as the window shows them, in its order.
    std::vector<std::string> Shown() {
        std::vector<std::string> names;
        // ShownList gives null when nothing narrows the window, and the cursor then walks the
        // whole catalogue in name order. Each article is read before next(), which takes its
        // record along with its position.
        store::ArticleCursor cursor(*articles_, ShownList(state_));
        store::ArticleRecord r;
        for (store::Found f = cursor.first(); f.position != 0; f = cursor.next(f.position, r)) {
            EXPECT_TRUE(articles_->read(f.position, r).ok());
            names.emplace_back(r.name);
        }
        EXPECT_EQ(names.size(), ArticleCount(state_, *articles_));
        return names;
    }
    std::vector<RecPos> PositionsOf(const std::vector<std::string>& names) {
        std::vector<RecPos> positions;
        store::ArticleCursor all(*articles_);
        store::ArticleRecord r;
        // One walk for each name keeps the positions in the order asked for, not in name order; a
        // name that is not there adds nothing.
        for (const std::string& name : names) {
            for (store::Found f = all.first(); f.position != 0; f = all.next(f.position, r)) {
                articles_->read(f.position, r);
                if (name == r.name)
                    positions.push_back(f.position);
            }
        }
        return positions;
    }
    void Type(const std::string& text) {
        // apply() works out the matches and ShowFiltered() puts them in the state, so both are
        // needed. A failed ASSERT leaves only this helper; the test goes on.
        ASSERT_TRUE(filter_.apply(text, *finder_, 4).ok());
        ShowFiltered(filter_, state_, nullptr, host_);
    }
    std::string Status() { return shell::WindowStatusText(FilteredStatus(state_, filter_), 4); }

    support::TempDir dir_;
    std::optional<support::ScopedEnv> windir_, cache_;
    platform::ScopedRecordingMessages messages_;
    std::unique_ptr<store::Catalogue> catalogue_;
    std::unique_ptr<query::Finder> finder_;
    std::unique_ptr<StoreArticleCatalogue> articles_;
    ArticleWindowState state_;
    ArticleFilter filter_;
    shell::RecordingWindowHost host_{1200, 184, 8, 16};
};

using Names = std::vector<std::string>;
const Names kAll = {"Caf\xE9 fonts", "Kerning pairs", "Line Breaking", "Typesetting with TeX"};

TEST_F(FilterTest, EveryWordTypedStartsAWordOfAnyFieldWhateverTheCaseAndAccents) {
    struct Case {
        const char* typed;
        Names shown;
        const char* status;
    };
    // The rows run one after another on the same window, so those that show nothing are followed
    // by rows that must bring all four back. "TEX hyph" leaves out Kerning pairs, which has the
    // keyword TeX but no word starting with hyph.
    const Case cases[] = {
        {"tex", {"Kerning pairs", "Typesetting with TeX"}, "Filter: 2 of 4"},  // keyword, name
        {"TEX hyph", {"Typesetting with TeX"}, "Filter: 1 of 4"},              // every word
        {"resume", {"Line Breaking"}, "Filter: 1 of 4"},   // description, accents
        {"CAF\xC9", {"Caf\xE9 fonts"}, "Filter: 1 of 4"},  // accent typed too
        {"cafe", {"Caf\xE9 fonts"}, "Filter: 1 of 4"},
        {"tug", {"Caf\xE9 fonts", "Typesetting with TeX"}, "Filter: 2 of 4"},  // location
        {"fo", {"Caf\xE9 fonts", "Kerning pairs"}, "Filter: 2 of 4"},
        {"line-break", {"Line Breaking", "Typesetting with TeX"}, "Filter: 2 of 4"},
        {"ex", {}, "Filter: 0 of 4"},        // inside a word only: nothing, not everything
        {"kw:fonts", {}, "Filter: 0 of 4"},  // no query language in the box
        {"   ", kAll, ""},
        {"*", kAll, ""},
        {"", kAll, ""},
    };
    for (const Case& c : cases) {
        Type(c.typed);
        EXPECT_EQ(Shown(), c.shown) << c.typed;
        EXPECT_EQ(ArticleMenuState(state_, {}).enabled(resources::kCmdExport), !c.shown.empty())
            << c.typed;
        EXPECT_EQ(Status(), c.status) << c.typed;
        EXPECT_EQ(filter_.narrowing(), *c.status != '\0') << c.typed;
    }
    // No match is an ordinary outcome while typing; RunQuery, by contrast, puts up a message for
    // it.
    EXPECT_TRUE(messages_->shown().empty());
}

TEST_F(FilterTest, NarrowsTheResultInNameOrderAndGivesItBackWhenEmptied) {
    // A result in an order of its own.
    const std::vector<RecPos> result =
        PositionsOf({"Line Breaking", "Kerning pairs", "Caf\xE9 fonts"});
    ShowPositions(state_, nullptr, result, false, host_);
    // The state and the filter are given the result separately. The base is what typing narrows,
    // what the status counts against, and what comes back in its own order once the text is gone.
    filter_.setBase(result);

    Type("fo");
    EXPECT_EQ(Shown(), (Names{"Caf\xE9 fonts", "Kerning pairs"}));
    EXPECT_EQ(Status(), "Filter: 2 of 3");
    Type("typesetting");  // in the catalogue, not in the result
    EXPECT_EQ(Shown(), Names{});
    EXPECT_EQ(Status(), "Filter: 0 of 3");

    filter_.clearText();  // Esc
    // Only the text has gone; the base stays, so the three positions return in their given order
    // instead of all four articles.
    ShowFiltered(filter_, state_, nullptr, host_);
    EXPECT_EQ(Shown(), (Names{"Line Breaking", "Kerning pairs", "Caf\xE9 fonts"}));
    EXPECT_EQ(Status(), "Result: 3 of 4");

    filter_.clearBase();  // Display All
    Type("fo");
    EXPECT_EQ(Status(), "Filter: 2 of 4");
    Type("");
    EXPECT_EQ(Shown(), kAll);
    EXPECT_EQ(ShownList(state_), nullptr);
}

TEST_F(FilterTest, FollowsTheCatalogueAsItChanges) {
    Type("kern");
    EXPECT_EQ(Shown(), Names{"Kerning pairs"});
    support::AddArticles(*catalogue_, {Article("Kerning tables", "Byte")});
    // The article went straight into the catalogue, so the text is applied again to bring it into
    // the window's list.
    Type("kern");
    EXPECT_EQ(Shown(), (Names{"Kerning pairs", "Kerning tables"}));
    EXPECT_EQ(finder_->builds(), 1u);  // answered from the index, not made again
}

TEST_F(FilterTest, WrongQueryGivesWhereAndLeavesTheWindowAsItWas) {
    Type("fo");
    const QueryRun wrong = RunQuery("kw:tex AND", *finder_, nullptr, state_, host_);
    ASSERT_TRUE(wrong.error);
    // Offsets count from 0: "kw:tex " takes up 0 to 6, so the AND starts at 7.
    EXPECT_EQ(wrong.error->offset, 7u);  // at the AND with nothing after it
    EXPECT_FALSE(wrong.close);
    EXPECT_EQ(Shown(), (Names{"Caf\xE9 fonts", "Kerning pairs"}));
    EXPECT_EQ(CurrentSearch(state_, "x"), std::nullopt);

    // A query that reads but finds nothing, as the one article with the keyword Algorithms is
    // dated 81. Unlike a wrong query it does change the window, from the filtered list to all
    // articles.
    const QueryRun none = RunQuery("kw:algorithms year:1990..", *finder_, nullptr, state_, host_);
    EXPECT_FALSE(none.error);
    EXPECT_FALSE(none.close);
    ASSERT_EQ(messages_->shown().size(), 1u);
    EXPECT_EQ(messages_->shown()[0].text, "No entries found.");
    EXPECT_EQ(Shown(), kAll);

    const QueryRun found = RunQuery("kw:fonts OR hyph*tion", *finder_, nullptr, state_, host_);
    EXPECT_TRUE(found.close);
    EXPECT_EQ(Shown(), (Names{"Caf\xE9 fonts", "Kerning pairs", "Typesetting with TeX"}));
    EXPECT_EQ(state_.searchQuery, "kw:fonts OR hyph*tion");
}

TEST_F(FilterTest, SavedQueryAndDialogSearchRunAgainAsTheyRanAndNarrowShowsThem) {
    query::SavedSearches saved(catalogue_->path());
    // A query.
    RunQuery("tug NOT kw:fonts", *finder_, nullptr, state_, host_);
    const Names byQuery = Shown();
    std::optional<query::SavedSearch> search = CurrentSearch(state_, "Tug & not fonts");
    ASSERT_TRUE(search);
    ASSERT_TRUE(saved.save(*search));
    // A dialog search.
    SearchFields fields;
    fields.location = "TUGboat";
    fields.month = kAnyMonthEntry;
    fields.day = fields.year = fields.volumeMajor = fields.volumeMinor = "*";
    StoreDialogCatalogue dialogCatalogue(*catalogue_);
    ASSERT_TRUE(RunSearch(fields, dialogCatalogue, state_, host_));
    const Names byDialog = Shown();
    search = CurrentSearch(state_, "In TUGboat");
    ASSERT_TRUE(search);
    EXPECT_EQ(search->kind, query::SavedSearch::Kind::Dialog);
    ASSERT_TRUE(saved.save(*search));

    const std::vector<query::SavedSearch> list = saved.list();
    ASSERT_EQ(list.size(), 2u);
    // Empties the window and its criteria, so that what is shown next has to come from the saved
    // entries. The list is in the order of saving, the query first, though "In TUGboat" sorts
    // before "Tug & not fonts".
    ShowPositions(state_, nullptr, {}, false, host_);
    ClearSearchCriteria(state_);
    EXPECT_TRUE(RunSavedSearch(list[0], *finder_, *catalogue_, nullptr, state_, host_));
    EXPECT_EQ(Shown(), byQuery);
    // "tug" alone finds two articles, and the one with the keyword Fonts is taken out. Naming the
    // result catches the case where both runs are wrong alike.
    EXPECT_EQ(Shown(), Names{"Typesetting with TeX"});
    EXPECT_EQ(state_.searchQuery, "tug NOT kw:fonts");
    EXPECT_TRUE(RunSavedSearch(list[1], *finder_, *catalogue_, nullptr, state_, host_));
    EXPECT_EQ(Shown(), (Names{"Caf\xE9 fonts", "Typesetting with TeX"}));  // name order
    EXPECT_EQ(byDialog.size(), 2u);
    // Running a dialog search puts its fields back in the state and clears the query text left by
    // the search before.
    EXPECT_EQ(SearchFieldsOf(state_).location, "TUGboat");
    EXPECT_EQ(state_.searchQuery, "");

    // A query written by hand that no longer reads says so and shows nothing new.
    query::SavedSearch broken;
    broken.name = "Broken";
    broken.query = "(tex";
    EXPECT_FALSE(RunSavedSearch(broken, *finder_, *catalogue_, nullptr, state_, host_));
    ASSERT_FALSE(messages_->shown().empty());
    // Columns count from 1 here: "(tex" fills columns 1 to 4, so the missing bracket is expected
    // at 5, just past the end.
    EXPECT_EQ(messages_->shown().back().text,
              "The saved search 'Broken' cannot be run: At column 5: expected \")\" to close "
              "the \"(\" at column 1");
}

TEST(SavedSearchMenu, NumberedWithMnemonicsAmpersandsDoubledAndCapped) {
    std::vector<query::SavedSearch> saved(23);
    for (std::size_t i = 0; i < saved.size(); ++i) saved[i].name = "S" + std::to_string(i + 1);
    // A single & in a menu text marks the mnemonic, so one that belongs to a name must be doubled
    // to show.
    saved[1].name = "Fonts & Kerning";
    const std::vector<SavedSearchEntry> entries = SavedSearchEntries(saved);
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(resources::kSavedSearchCount));
    struct Case {
        std::size_t index;
        const char* text;
    };
    // The mnemonic is the digit itself for 1 to 9 and the 0 for the tenth; from 11 on there is
    // none, as the ten digits are used up.
    for (const Case c : {Case{0, "&1 S1"}, Case{1, "&2 Fonts && Kerning"}, Case{8, "&9 S9"},
                         Case{9, "1&0 S10"}, Case{10, "11 S11"}, Case{19, "20 S20"}}) {
        EXPECT_EQ(entries[c.index].text, c.text);
        EXPECT_EQ(SavedSearchIndex(entries[c.index].command), c.index);
    }
    // The commands just below the range and just past its end must both give no index.
    EXPECT_EQ(SavedSearchIndex(resources::kCmdSavedSearchFirst - 1), std::nullopt);
    EXPECT_EQ(SavedSearchIndex(resources::kCmdSavedSearchFirst + resources::kSavedSearchCount),
              std::nullopt);
    EXPECT_TRUE(SavedSearchEntries({}).empty());
}

}  // namespace
}  // namespace articles::test
