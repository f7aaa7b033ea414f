// Keeping keywords and locations tidy across a catalogue: the merge rule of a
// rename, merging and deleting keywords, renaming locations, what the plans
// refuse, a failure half-way through a rename, and the near-duplicate rules.
#include "store/Maintenance.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TestCatalogue.h"
#include "platform/TextFormat.h"
#include "resources/StringIds.h"
#include "store/Catalogue.h"
#include "store/Changes.h"
#include "store/History.h"
#include "store/Similar.h"
#include "tabrixdb/errors.h"
#include "tabrixdb/testing/file_systems.h"

namespace store_test {
namespace {

using store::Catalogue;
using store::ChangeEnd;
using store::PlanProblem;
using store::RecPos;

// Create and Open both get this slot, so a test closes its catalogue before it opens another one.
constexpr int kSlot = 1;

// Gives a test an empty catalogue in a directory of its own and records the messages instead of
// showing them. The helpers look records up through the catalogue's own indexes and return the
// stored spelling, so a test can ask in one letter case and check which case was kept.
class MaintenanceTest : public ::testing::Test {
  protected:
    // The assertion stops SetUp when no catalogue was made, and GoogleTest then skips the test
    // body, so the tests use cat_ without checking it.
    void SetUp() override {
        Catalogue::Opened created = Catalogue::Create(kSlot, dir_.path("CAT.DAT"));
        ASSERT_NE(created.value, nullptr);
        cat_ = std::move(created.value);
    }

    // Position 0 means the article was not stored. An assertion in here ends Add and not the test
    // that called it. The message check covers what was recorded earlier in the test too, so Add
    // belongs before a step that is expected to show a message, or after a clear.
    void Add(const std::vector<store::ArticleRecord>& articles) {
        for (const auto& a : articles) ASSERT_NE(cat_->addArticle(a).value, 0u) << a.name;
        ASSERT_TRUE(messages_->shown().empty());
    }

    // The keyword as stored, and its count; "" and 0 when there is none.
    std::pair<std::string, int> Keyword(const std::string& name) {
        // The name index ignores letter case, so Keyword("typesetting") finds a record spelled
        // "Typesetting". The spelling returned is that of the record, not the one asked for.
        store::KeywordRecord probe;
        store::SetText(probe.name, name);
        const store::Found f = cat_->find(store::KeywordOrder::ByName, probe);
        if (!f)
            return {"", 0};
        store::KeywordRecord k;
        EXPECT_TRUE(cat_->read(f.position, k).ok());
        return {std::string(store::TextOf(k.name)), k.count};
    }

    std::pair<std::string, int> Location(const std::string& name, Issue issue) {
        // A location record is one name in one issue: "Byte" in May and "Byte" in June are two
        // records with a count each. The probe is made from an article without a name, since
        // LocationOf needs just its location and issue.
        const store::LocationRecord probe = store::LocationOf(Article("", name, issue));
        const store::Found f = cat_->find(store::LocationOrder::ByName, probe);
        if (!f)
            return {"", 0};
        store::LocationRecord l;
        EXPECT_TRUE(cat_->read(f.position, l).ok());
        return {std::string(store::TextOf(l.name)), l.count};
    }

    // The keywords of an article, in slot order.
    std::vector<std::string> KeywordsOf(const std::string& name, const std::string& location,
                                        Issue issue = {}) {
        // An article is found by name, location and issue, so the probe carries no keywords. A
        // missing article fails the test here and gives an empty list.
        store::ArticleRecord probe = Article(name, location, issue);
        const store::Found f = cat_->find(probe);
        EXPECT_TRUE(f) << name;
        store::ArticleRecord a;
        std::vector<std::string> out;
        // Slots that begin with a zero byte are empty and are passed over, so an expected list
        // names the used slots alone, in their order.
        if (f && cat_->read(f.position, a).ok())
            for (const auto& slot : a.keywords)
                if (slot[0] != '\0')
                    out.emplace_back(store::TextOf(slot));
        return out;
    }

    // Every article as text, in name order: what undo must give back.
    std::vector<std::string> Articles() {
        // The articles are compared in their encoded form, so a difference in any stored field
        // shows, also one of letter case that a lookup by name would not notice.
        std::vector<std::string> out;
        store::ArticleRecord a;
        cat_->walk(store::Order::ArticleName, [&](RecPos p) {
            EXPECT_TRUE(cat_->read(p, a).ok());
            const std::vector<std::uint8_t> stored = store::EncodeArticleRecord(a);
            out.emplace_back(stored.begin(), stored.end());
            // Returning true lets the walk go on to the next article.
            return true;
        });
        return out;
    }

    // verify() returns its findings as texts, and an empty list means it found none. Comparing
    // with an empty list, instead of asking empty(), prints the findings when the check fails.
    void ExpectSound() { EXPECT_EQ(cat_->verify(), std::vector<std::string>{}); }

    // Members are destroyed in reverse order: the catalogue goes first, while the message recorder
    // and the directory with its file still exist. Keep cat_ the last of the three.
    TempDir dir_;
    platform::ScopedRecordingMessages messages_;
    std::unique_ptr<Catalogue> cat_;
};

// The three issues follow one another, which the neighbour rules below depend on. The first,
// third, fourth and fifth numbers are month, year, volume and number: kJun90 is described as "June
// 1990, V03-02".
const Issue kMay90{5, 0, 90, 3, 1};
const Issue kJun90{6, 0, 90, 3, 2};
const Issue kJul90{7, 0, 90, 3, 3};

// The names that complete a field: those that begin so, letter case
// ignored, in name order, each location name once whatever its issues, at
// most as many as asked for.
TEST_F(MaintenanceTest, NamesThatBeginSoForCompletion) {
    // "Byte" is stored for three issues, the middle one spelled "BYTE". A comparison that heeded
    // letter case would list the name again at each change of spelling.
    Add({Article("a1", "Byte", kMay90, {"Graphics", "graph theory"}),
         Article("a2", "BYTE", kJun90, {"Grammar"}), Article("a3", "Byte", kJul90, {"Green"}),
         Article("a4", "Byte Lines", kMay90, {"Go"}), Article("a5", "Bytes", kMay90, {"GRAPHS"}),
         Article("a6", "Creative", kMay90, {"Compilers"})});
    using Names = std::vector<std::string>;
    // One prefix is put to the keywords and to the locations, so a row also shows that names of
    // one kind do not turn up among the other.
    struct Case {
        const char* prefix;
        std::size_t max;
        Names keywords, locations;
    };
    // In the second row three keywords begin with "graph", and the limit of 2 cuts off "GRAPHS". A
    // space sorts before letters, so "graph theory" comes before "Graphics" and "Byte Lines"
    // before "Bytes". A prefix without a match is an empty list with a good status, not an error.
    const Case cases[] = {
        {"gra", 10, {"Grammar", "graph theory", "Graphics", "GRAPHS"}, {}},
        {"GRAPH", 2, {"graph theory", "Graphics"}, {}},
        {"by", 10, {}, {"Byte", "Byte Lines", "Bytes"}},
        {"byte", 1, {}, {"Byte"}},
        {"x", 10, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        const auto keywords = store::KeywordNamesBeginning(*cat_, c.prefix, c.max);
        EXPECT_TRUE(keywords.status.ok());
        EXPECT_EQ(keywords.value, c.keywords);
        const auto locations = store::LocationNamesBeginning(*cat_, c.prefix, c.max);
        EXPECT_TRUE(locations.status.ok());
        EXPECT_EQ(locations.value, c.locations);
    }
}

TEST_F(MaintenanceTest, RenameOntoAnExistingKeywordInAnotherLetterCaseMerges) {
    Add({Article("Kerning", "Byte", kMay90, {"Typesetting", "Fonts"}),
         Article("Hyphens", "Byte", kMay90, {"type-setting"}),
         // Holds both: keeps one, in the place of the first of them.
         Article("Ligatures", "Byte", kMay90, {"Fonts", "type-setting", "Graphics", "TYPESETTING"}),
         Article("Pixels", "Byte", kMay90, {"Graphics"})});
    // Both names are given in a letter case the catalogue does not hold. The plan must find them
    // all the same and report the stored spellings.
    store::Result<store::KeywordPlan> plan =
        store::PlanKeywordRename(*cat_, "TYPE-SETTING", "typesetting");
    ASSERT_TRUE(plan.status.ok());
    const store::KeywordPlan& p = plan.value;
    EXPECT_EQ(p.problem, PlanProblem::Ready);
    EXPECT_TRUE(p.merge);
    EXPECT_FALSE(p.respell);
    EXPECT_EQ(p.sources, std::vector<std::string>{"type-setting"});
    EXPECT_EQ(p.target, "Typesetting");  // the kept keyword's spelling
    // Hyphens and Ligatures hold the source keyword. Ligatures holds the target as well and keeps
    // one of the two, so the count after the merge is 2 + 2 - 1 = 3: Kerning, Hyphens and
    // Ligatures.
    EXPECT_EQ(p.articles, 2u);
    EXPECT_EQ(p.keptOne, 1u);
    EXPECT_EQ(p.targetBefore, 2u);
    EXPECT_EQ(p.targetAfter, 3u);

    store::History history(*cat_);
    // This moves the changes out of the plan that p refers to, so the plan is checked before it is
    // carried out.
    ASSERT_TRUE(history.make(std::move(plan.value.changes), "Rename Keyword").done());
    EXPECT_TRUE(messages_->shown().empty());
    EXPECT_EQ(Keyword("typesetting"), std::make_pair(std::string("Typesetting"), 3));
    EXPECT_EQ(Keyword("type-setting").second, 0);
    EXPECT_EQ(KeywordsOf("Hyphens", "Byte", kMay90), std::vector<std::string>{"Typesetting"});
    // "type-setting" in the second slot becomes "Typesetting", the later "TYPESETTING" is dropped,
    // and "Graphics" stays behind it. Three keywords remain in the catalogue: Typesetting, Fonts
    // and Graphics.
    EXPECT_EQ(KeywordsOf("Ligatures", "Byte", kMay90),
              (std::vector<std::string>{"Fonts", "Typesetting", "Graphics"}));
    EXPECT_EQ(Keyword("Graphics").second, 2);
    EXPECT_EQ(cat_->recordCount(store::RecordKind::Keyword).value, 3);
    ExpectSound();
}

TEST_F(MaintenanceTest, RenamesToANewNameAndRespellings) {
    // The first article added gives the keyword record its spelling, "sort". The second is counted
    // under the same record but keeps "SORT" in its own slot.
    Add({Article("Kerning", "Byte", kMay90, {"sort", "Fonts"}),
         Article("Heaps", "Byte", kJun90, {"SORT"})});
    const std::vector<std::string> before = Articles();
    store::History history(*cat_);

    // A new name: a new keyword in the spelling given.
    auto renamed = store::PlanKeywordRename(*cat_, "Sort", "Sorting");
    EXPECT_FALSE(renamed.value.merge);
    EXPECT_EQ(renamed.value.targetAfter, 2u);
    ASSERT_TRUE(history.make(std::move(renamed.value.changes), "Rename").done());
    EXPECT_EQ(Keyword("sorting"), std::make_pair(std::string("Sorting"), 2));
    EXPECT_EQ(Keyword("sort").second, 0);

    // The same keyword in another spelling: the record and every article
    // take it, the count stays.
    auto respelled = store::PlanKeywordRename(*cat_, "sorting", "SORTING ");
    EXPECT_TRUE(respelled.value.respell);
    EXPECT_EQ(respelled.value.targetAfter, 2u);
    ASSERT_TRUE(history.make(std::move(respelled.value.changes), "Rename").done());
    // The blank at the end is kept in the spelling but makes no difference to a lookup: "Sorting"
    // finds "SORTING ". That is why the plan above calls this a respelling and not a new name.
    EXPECT_EQ(Keyword("Sorting"), std::make_pair(std::string("SORTING "), 2));
    EXPECT_EQ(KeywordsOf("Heaps", "Byte", kJun90), std::vector<std::string>{"SORTING "});
    ExpectSound();

    // Undo gives back the spellings too: the record had kept "sort" although
    // the other article says "SORT".
    ASSERT_TRUE(history.undo().done());
    // The first undo takes back the respelling and the second the rename, so two are needed to
    // reach the state saved in before.
    ASSERT_TRUE(history.undo().done());
    EXPECT_EQ(Keyword("SORT"), std::make_pair(std::string("sort"), 2));
    EXPECT_EQ(Articles(), before);
    ExpectSound();
    // Redo runs the steps in the order they were first made: the rename, then the respelling.
    ASSERT_TRUE(history.redo().done());
    ASSERT_TRUE(history.redo().done());
    EXPECT_EQ(Keyword("Sorting"), std::make_pair(std::string("SORTING "), 2));
    EXPECT_TRUE(messages_->shown().empty());
}

// A step of many articles, whose forms go to the spool's file, is made,
// undone and made again exactly.
TEST_F(MaintenanceTest, AStepOfManyArticlesIsUndoneAndMadeAgainExactly) {
    const std::string about(200, 'x');  // about 2.5 MB of forms before and after
    {
        // The 6000 articles are added in one transaction and committed together. The block ends
        // the Transaction object before the history starts to work on the same catalogue.
        store::Transaction group(*cat_, "Test");
        // Article 0 brings "RARE" first, so the record takes that spelling, although 4000 of the
        // 6000 articles spell it "rare".
        for (int i = 0; i < 6000; ++i)
            ASSERT_NE(cat_->addArticle(Article("Article " + std::to_string(i),
                                               "Magazine " + std::to_string(i % 7), kMay90,
                                               {"Common", i % 3 ? "rare" : "RARE"}, about))
                          .value,
                      0u);
        ASSERT_TRUE(group.commit().ok());
    }
    const std::vector<std::string> before = Articles();
    store::History history(*cat_);
    auto renamed = store::PlanKeywordRename(*cat_, "common", "Usual");
    ASSERT_EQ(renamed.value.articles, 6000u);
    // A renamed article is one change, with its form before and its form after, not a removal and
    // an addition counted apart.
    EXPECT_EQ(renamed.value.changes.size(), 6000u);
    ASSERT_TRUE(history.make(std::move(renamed.value.changes), "Rename").done());
    const std::vector<std::string> after = Articles();
    EXPECT_EQ(Keyword("usual"), std::make_pair(std::string("Usual"), 6000));
    EXPECT_EQ(Keyword("Common").second, 0);
    ASSERT_TRUE(history.undo().done());
    EXPECT_EQ(Articles(), before);
    EXPECT_EQ(Keyword("COMMON"), std::make_pair(std::string("Common"), 6000));
    // The rename never named this keyword, yet its articles are rewritten by the rename and again
    // by the undo. The record must still say "RARE", whichever article was put back first.
    EXPECT_EQ(Keyword("rare"), std::make_pair(std::string("RARE"), 6000));
    ASSERT_TRUE(history.redo().done());
    EXPECT_EQ(Articles(), after);
    ExpectSound();
    EXPECT_TRUE(messages_->shown().empty());
}

// Two changes joined into one step: undone, a record both touch gets the
// spelling it had before the first. Here the first takes the last article
// of keyword "Trees" away and the second brings one that spells it "trees".
TEST_F(MaintenanceTest, AJoinedStepKeepsTheSpellingsFromBeforeItsFirstChange) {
    Add({Article("Kerning", "Byte", kMay90, {"Trees"})});
    const std::vector<std::string> before = Articles();
    store::History history(*cat_);
    store::ChangeSet first, second;
    // A change set names an article by its whole record, not by a position.
    first.remove(Article("Kerning", "Byte", kMay90, {"Trees"}));
    second.add(Article("Heaps", "Byte", kJun90, {"trees"}));
    ASSERT_TRUE(history.make(std::move(first), "Delete").done());
    // Joined to the last step, this change adds no step of its own: undoSteps() stays at 1, and
    // one undo takes back both.
    ASSERT_TRUE(history.make(std::move(second), "Delete", store::History::Join::LastStep).done());
    EXPECT_EQ(history.undoSteps(), 1u);
    EXPECT_EQ(Keyword("TREES"), std::make_pair(std::string("trees"), 1));

    ASSERT_TRUE(history.undo().done());
    EXPECT_EQ(Articles(), before);
    EXPECT_EQ(Keyword("TREES"), std::make_pair(std::string("Trees"), 1));
    ASSERT_TRUE(history.redo().done());
    EXPECT_EQ(Keyword("TREES"), std::make_pair(std::string("trees"), 1));
    ExpectSound();
}

// The merge and the deletions are applied without a history here, so this tests the plans and
// ApplyChanges by themselves.
TEST_F(MaintenanceTest, MergeAndDeleteFromAllArticles) {
    Add({Article("A", "Byte", kMay90, {"Typesetting"}),
         Article("B", "Byte", kMay90, {"type-setting", "Fonts"}),
         Article("C", "Byte", kMay90, {"TeX typesetting", "type-setting"}),
         Article("D", "Byte", kMay90, {"TeX typesetting"})});
    // The list of sources names the target too, as "typesetting". The plan drops it, so two
    // sources are left, reported in their stored spelling.
    auto merged = store::PlanKeywordMerge(*cat_, "TYPESETTING",
                                          {"type-setting", "TeX Typesetting", "typesetting"});
    ASSERT_EQ(merged.value.problem, PlanProblem::Ready);
    EXPECT_EQ(merged.value.sources, (std::vector<std::string>{"type-setting", "TeX typesetting"}));
    // B, C and D change. C holds both sources and keeps one keyword for them, which makes keptOne
    // 1. With A, which had the target already, 1 + 3 = 4 articles hold it afterwards.
    EXPECT_EQ(merged.value.articles, 3u);
    EXPECT_EQ(merged.value.keptOne, 1u);
    EXPECT_EQ(merged.value.targetAfter, 4u);
    ASSERT_TRUE(store::ApplyChanges(*cat_, merged.value.changes, store::Direction::Forward).done());
    EXPECT_EQ(Keyword("Typesetting"), std::make_pair(std::string("Typesetting"), 4));
    EXPECT_EQ(cat_->recordCount(store::RecordKind::Keyword).value, 2);

    // Fonts goes from B; Typesetting stays where it is the only keyword.
    auto fonts = store::PlanKeywordDelete(*cat_, "fonts");
    EXPECT_EQ(fonts.value.articles, 1u);
    EXPECT_EQ(fonts.value.keptLast, 0u);
    ASSERT_TRUE(store::ApplyChanges(*cat_, fonts.value.changes, store::Direction::Forward).done());
    auto typesetting = store::PlanKeywordDelete(*cat_, "Typesetting");
    EXPECT_EQ(typesetting.value.articles, 0u);
    // An article must keep at least one keyword, so a deletion passes over articles that have no
    // other. B lost "Fonts" just before, so all four now hold Typesetting alone: nothing is
    // changed and the count stays 4.
    EXPECT_EQ(typesetting.value.keptLast, 4u);
    EXPECT_EQ(typesetting.value.targetAfter, 4u);
    EXPECT_TRUE(typesetting.value.changes.empty());
    EXPECT_EQ(Keyword("Fonts").second, 0);
    ExpectSound();
}

// The three renames build on one another. After the first, "Byte" is left in June with two
// articles and in July with one, and the counts of the second rename start from there.
TEST_F(MaintenanceTest, RenameLocationForOneIssueOrEveryIssue) {
    Add({Article("Kerning", "Byte", kMay90, {"Fonts"}),
         Article("Pixels", "Byte", kJun90, {"Graphics"}),
         Article("Heaps", "BYTE", kJun90, {"Sort"}), Article("Trees", "Byte", kJul90, {"Sort"}),
         Article("Queues", "Byte Magazine", kJul90, {"Sort"})});

    // One issue, onto a new name.
    auto one = store::PlanLocationRename(
        *cat_, "byte", store::IssueFilter::Of(store::LocationOf(Article("", "", kMay90))),
        "Byte Extra");
    // The article without a name or location above only carries the May issue into the filter.
    // June and July of "Byte" are left alone, so one issue and one article are affected.
    ASSERT_EQ(one.value.problem, PlanProblem::Ready);
    EXPECT_EQ(one.value.issues.size(), 1u);
    EXPECT_EQ(one.value.articles, 1u);
    EXPECT_EQ(one.value.merged, 0u);
    ASSERT_TRUE(store::ApplyChanges(*cat_, one.value.changes, store::Direction::Forward).done());
    EXPECT_EQ(Location("BYTE EXTRA", kMay90), std::make_pair(std::string("Byte Extra"), 1));
    EXPECT_EQ(Location("Byte", kMay90).second, 0);

    // Every issue, onto a name the catalogue has: its spelling, and July
    // merges into the issue that exists.
    auto all = store::PlanLocationRename(*cat_, "Byte", {}, "BYTE MAGAZINE");
    ASSERT_EQ(all.value.problem, PlanProblem::Ready);
    // The name asked for was "BYTE MAGAZINE", but the catalogue holds it already and its spelling
    // wins.
    EXPECT_EQ(all.value.target, "Byte Magazine");
    // June moves as it is with Pixels and Heaps. July joins the July issue of "Byte Magazine",
    // where Trees meets Queues. That makes two issues, one of them merged, and three articles
    // moved.
    EXPECT_EQ(all.value.issues.size(), 2u);
    EXPECT_EQ(all.value.merged, 1u);
    EXPECT_EQ(all.value.articles, 3u);
    ASSERT_TRUE(store::ApplyChanges(*cat_, all.value.changes, store::Direction::Forward).done());
    EXPECT_EQ(Location("byte magazine", kJun90), std::make_pair(std::string("Byte Magazine"), 2));
    EXPECT_EQ(Location("byte magazine", kJul90), std::make_pair(std::string("Byte Magazine"), 2));
    // "Byte Extra" in May and "Byte Magazine" in June and July. The emptied "Byte" records are
    // gone.
    EXPECT_EQ(cat_->recordCount(store::RecordKind::Location).value, 3);

    // Letter case only: every issue's record and article take the spelling.
    auto respell = store::PlanLocationRename(*cat_, "byte magazine", {}, "BYTE Magazine");
    // Here the new name is the old one in another letter case, so the spelling given wins, unlike
    // in the rename onto another existing name above.
    EXPECT_TRUE(respell.value.respell);
    ASSERT_TRUE(
        store::ApplyChanges(*cat_, respell.value.changes, store::Direction::Forward).done());
    EXPECT_EQ(Location("Byte Magazine", kJun90).first, "BYTE Magazine");
    EXPECT_EQ(Location("Byte Magazine", kJul90).first, "BYTE Magazine");
    EXPECT_TRUE(messages_->shown().empty());
    ExpectSound();
}

TEST_F(MaintenanceTest, ALocationRenameThatWouldDuplicateArticlesIsRefused) {
    Add({Article("Kerning", "Byte", kMay90, {"Fonts"}),
         Article("Pixels", "Byte", kMay90, {"Graphics"}),
         Article("KERNING", "Byte Magazine", kMay90, {"Fonts"})});
    auto plan = store::PlanLocationRename(*cat_, "Byte", {}, "Byte Magazine");
    // Kerning would become a second "KERNING" in the same issue of "Byte Magazine", since letter
    // case does not tell articles apart. Pixels could move, but one clash refuses the whole plan.
    // The clash is listed in the spelling of the article that would have moved.
    EXPECT_EQ(plan.value.problem, PlanProblem::Duplicates);
    EXPECT_EQ(plan.value.duplicates, std::vector<std::string>{"Kerning"});
}

TEST_F(MaintenanceTest, WhatThePlansRefuse) {
    Add({Article("A", "Byte", kMay90, {"Sort", "Trees"})});
    struct Case {
        const char* from;
        std::string to;
        PlanProblem problem;
    };
    // A name of blanks counts as empty. The last row is unchanged although its two texts differ:
    // the old name serves for the lookup, and the stored spelling is "Sort" already.
    const Case cases[] = {
        {"Heaps", "Piles", PlanProblem::NoSuchKeyword},
        {"Sort", "", PlanProblem::EmptyName},
        {"Sort", "   ", PlanProblem::EmptyName},
        {"Sort", std::string(64, 'x'), PlanProblem::NameTooLong},
        {"Sort", "So\trt", PlanProblem::NameHasTab},
        {"sort", "Sort", PlanProblem::Unchanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        EXPECT_EQ(store::PlanKeywordRename(*cat_, c.from, c.to).value.problem, c.problem);
    }
    // 63 characters is the longest name accepted. The row above with 64 is refused.
    EXPECT_EQ(store::PlanKeywordRename(*cat_, "Sort", std::string(63, 'x')).value.problem,
              PlanProblem::Ready);
    // The one source is the target itself. Once it is dropped nothing is left to merge, which is a
    // different answer from a source that the catalogue does not hold.
    EXPECT_EQ(store::PlanKeywordMerge(*cat_, "Sort", {"SORT"}).value.problem,
              PlanProblem::NothingToMerge);
    EXPECT_EQ(store::PlanKeywordMerge(*cat_, "Sort", {"Heaps"}).value.problem,
              PlanProblem::NoSuchKeyword);
    EXPECT_EQ(store::PlanKeywordDelete(*cat_, "Heaps").value.problem, PlanProblem::NoSuchKeyword);
    EXPECT_EQ(store::PlanLocationRename(*cat_, "Bytes", {}, "X").value.problem,
              PlanProblem::NoSuchLocation);
    // "Byte" exists, but in May alone, so with a filter for June there is no such location.
    store::IssueFilter june = store::IssueFilter::Of(store::LocationOf(Article("", "", kJun90)));
    EXPECT_EQ(store::PlanLocationRename(*cat_, "Byte", june, "X").value.problem,
              PlanProblem::NoSuchLocation);
    EXPECT_EQ(store::PlanLocationRename(*cat_, "BYTE", {}, "Byte").value.problem,
              PlanProblem::Unchanged);
    // A refusal is handed back in the plan and shown to nobody. Telling the user is left to the
    // caller.
    EXPECT_TRUE(messages_->shown().empty());
}

// Fails the n-th add or delete as the store fails one: reported, nothing
// written.
class FailingSteps : public store::ChangeSteps {
  public:
    explicit FailingSteps(int failAt) : left_(failAt) {}
    store::Result<RecPos> add(Catalogue& c, const store::ArticleRecord& r,
                              const std::vector<std::uint8_t>& stored) override {
        // The counter is zero once and then goes below it, so one step fails and later ones pass.
        // The return comes before the base class is called, so the failed step does not touch the
        // catalogue.
        if (--left_ == 0)
            return {0, store::Status::Failure("AddArticleRecord", 37, true)};
        return ChangeSteps::add(c, r, stored);
    }
    store::Result<bool> remove(Catalogue& c, RecPos p) override {
        if (--left_ == 0)
            return {false, store::Status::Failure("DeleteArticleRecord", 37, true)};
        return ChangeSteps::remove(c, p);
    }

  private:
    int left_;
};

TEST_F(MaintenanceTest, AFailureHalfWayThroughARenameIsUndoneAtOnce) {
    std::vector<store::ArticleRecord> articles;
    // The fourth article spells its keyword "sort", and the location alternates between "BYTE" and
    // "Byte". Undoing must give these spellings back article by article, with "Sort" still in the
    // keyword record.
    for (int i = 0; i < 6; ++i)
        articles.push_back(Article("Article " + std::to_string(i), i % 2 ? "Byte" : "BYTE", kMay90,
                                   {i == 3 ? "sort" : "Sort", "Trees"}));
    Add(articles);
    const std::vector<std::string> before = Articles();
    const std::string undone = platform::FormatTextId(resources::kChangeUndone, {});

    // Each step in turn: deleting the third article, adding the fourth back,
    // and the first and last steps.
    for (int failAt : {1, 2, 5, 8, 12}) {
        SCOPED_TRACE(failAt);
        messages_->clear();
        // The plan is made anew in each turn, because make() takes its changes away. That also
        // shows that the catalogue can still be planned on after the turn before.
        auto plan = store::PlanKeywordRename(*cat_, "Sort", "Sorting");
        ASSERT_EQ(plan.value.articles, 6u);
        FailingSteps steps(failAt);
        store::History history(*cat_);
        // The history gets a pointer to the steps. They are declared before it and so outlive it.
        history.setSteps(&steps);
        const store::ChangeOutcome outcome =
            history.make(std::move(plan.value.changes), "Rename Keyword");
        EXPECT_EQ(outcome.end, ChangeEnd::RolledBack);
        EXPECT_EQ(outcome.status.where, failAt % 2 ? "DeleteArticleRecord" : "AddArticleRecord");
        EXPECT_FALSE(history.canUndo());
        // One message and no more: the failed step came back marked as reported, so the user is
        // told just that the change was undone.
        EXPECT_EQ(Shown(messages_.service()), std::vector<std::string>{"Tabrix|" + undone});
        EXPECT_EQ(Articles(), before);
        EXPECT_EQ(Keyword("SORT"), std::make_pair(std::string("Sort"), 6));
        EXPECT_EQ(Keyword("Sorting").second, 0);
        ExpectSound();
    }
}

// The disk refuses every write from half-way through a rename's commit on.
// The catalogue cannot be put back while the program runs: the user is told
// so, and the history ends. Opened again on a sound disk, the journal puts
// the catalogue back as it was before the rename.
TEST_F(MaintenanceTest, AFullDiskHalfWayThroughARenameIsReported) {
    std::vector<store::ArticleRecord> articles;
    for (int i = 0; i < 40; ++i)
        articles.push_back(Article("Article " + std::to_string(i), "Byte", kMay90, {"Sort"}));
    Add(articles);
    const std::vector<std::string> before = Articles();
    auto plan = store::PlanKeywordRename(*cat_, "Sort", "Sorting");
    ASSERT_EQ(plan.value.articles, 40u);

    // The fault plan is shared between the test and the file system, so the test can set the fault
    // after the files have been opened.
    auto fault = std::make_shared<tabrixdb::FaultPlan>();
    tabrixdb::FaultyFileSystem faulty(tabrixdb::PosixFileSystem(), fault);
    // The catalogue is opened again through the failing disk.
    ASSERT_TRUE(cat_->close().ok());
    tabrixdb::SetFileSystem(&faulty);
    cat_ = std::move(Catalogue::Open(kSlot, dir_.path("CAT.DAT")).value);
    ASSERT_NE(cat_, nullptr);
    store::History onDisk(*cat_);
    // The fault is set only once the catalogue is open, so that it strikes the rename and not the
    // opening.
    fault->writesBeforeFailure = 20;
    fault->diskFull = true;
    const store::ChangeOutcome outcome =
        onDisk.make(std::move(plan.value.changes), "Rename Keyword");
    EXPECT_EQ(outcome.end, ChangeEnd::Broken);
    EXPECT_FALSE(outcome.status.ok());
    EXPECT_FALSE(onDisk.canUndo());
    const std::vector<std::string> shown = Shown(messages_.service());
    ASSERT_FALSE(shown.empty());
    // Other messages may come before it, but the last word to the user must be that the catalogue
    // could not be put back.
    EXPECT_EQ(shown.back(), "Tabrix|" + platform::FormatTextId(resources::kChangeBroken, {}));
    // The result is not checked, because the disk still refuses writes and closing may fail too.
    cat_->close();
    // The catalogue has to go before the default file system returns and before faulty goes out of
    // scope, since its files were opened through faulty.
    cat_.reset();
    tabrixdb::SetFileSystem(nullptr);

    // The faulty disk is out of the way now, so this opening can write what it needs to restore
    // the catalogue.
    cat_ = std::move(Catalogue::Open(kSlot, dir_.path("CAT.DAT")).value);
    ASSERT_NE(cat_, nullptr);
    EXPECT_EQ(Articles(), before);
    EXPECT_EQ(Keyword("Sort"), std::make_pair(std::string("Sort"), 40));
    ExpectSound();
}

// Files of the disk whose read number `failAt` (counted over every file)
// fails once, as a flaky disk or cable makes it fail.
class OneReadFails : public tabrixdb::FileSystem {
  public:
    explicit OneReadFails(int failAt) : left_(failAt) {}
    int Open(const std::string& path, tabrixdb::OpenMode mode,
             std::unique_ptr<tabrixdb::File>* out) override {
        std::unique_ptr<tabrixdb::File> base;
        const int rc = tabrixdb::PosixFileSystem().Open(path, mode, &base);
        // The file is handed out only when the real open succeeded. Otherwise the caller's pointer
        // is left as it was and the error code is passed on.
        if (rc == 0)
            *out = std::make_unique<Flaky>(std::move(base), *this);
        return rc;
    }
    std::string Canonical(const std::string& path) override {
        return tabrixdb::PosixFileSystem().Canonical(path);
    }
    int InfoOf(const std::string& path, tabrixdb::FileInfo* info) override {
        return tabrixdb::PosixFileSystem().InfoOf(path, info);
    }
    int Remove(const std::string& path) override {
        return tabrixdb::PosixFileSystem().Remove(path);
    }
    int Rename(const std::string& from, const std::string& to) override {
        return tabrixdb::PosixFileSystem().Rename(from, to);
    }
    int SyncDirectory(const std::string& path) override {
        return tabrixdb::PosixFileSystem().SyncDirectory(path);
    }
    bool Exists(const std::string& path) override {
        return tabrixdb::PosixFileSystem().Exists(path);
    }
    // Tells the test whether the read was ever reached. When it was not, the run needed fewer than
    // failAt reads.
    bool failed() const { return failed_; }
    // No read fails from now on (the checks after the change read freely).
    void disarm() { left_ = -1; }

  private:
    // A nested class may use the private members of the class around it, which is how Flaky
    // reaches the counter and the flag.
    class Flaky : public tabrixdb::File {
      public:
        Flaky(std::unique_ptr<tabrixdb::File> base, OneReadFails& fs)
            : base_(std::move(base)), fs_(fs) {}
        int Read(std::uint64_t pos, void* buf, std::size_t n) override {
            // The comparison is true at one read and false after it, so a later attempt at the
            // same read succeeds. The failing read leaves the buffer untouched.
            if (--fs_.left_ == 0) {
                fs_.failed_ = true;
                return tabrixdb::kReadFailed;
            }
            return base_->Read(pos, buf, n);
        }
        int Write(std::uint64_t pos, const void* buf, std::size_t n) override {
            return base_->Write(pos, buf, n);
        }
        int Size(std::uint64_t* size) override { return base_->Size(size); }
        int Resize(std::uint64_t size) override { return base_->Resize(size); }
        int Sync() override { return base_->Sync(); }
        int Identity(tabrixdb::FileId* id) override { return base_->Identity(id); }
        int Info(tabrixdb::FileInfo* info) override { return base_->Info(info); }
        int SetPermissions(std::uint32_t mode, std::int64_t group) override {
            return base_->SetPermissions(mode, group);
        }

      private:
        std::unique_ptr<tabrixdb::File> base_;
        // A reference, so the files must be closed before the OneReadFails that opened them goes
        // away.
        OneReadFails& fs_;
    };
    int left_;
    bool failed_ = false;
};

// One read fails at every point of a rename in turn. Whatever the point, the
// rename is made, or refused before anything was written, or undone at once:
// a failed read leaves the disk as it was, so no point leaves the catalogue
// between the two states.
TEST_F(MaintenanceTest, AReadFailingAnywhereInARenameNeverLeavesItHalfDone) {
    std::vector<store::ArticleRecord> articles;
    for (int i = 0; i < 8; ++i)
        articles.push_back(Article("Article " + std::to_string(i), i % 3 ? "Byte" : "PC World",
                                   kMay90, {"Sort", i % 2 ? "Trees" : "Heaps"}));
    Add(articles);
    const std::vector<std::string> before = Articles();
    // Closed first, so that the copies below are taken from a finished file.
    ASSERT_TRUE(cat_->close().ok());
    const std::string original = dir_.path("CAT.DAT"), work = dir_.path("WORK.DAT");
    const std::string broken = platform::FormatTextId(resources::kChangeBroken, {});
    std::map<ChangeEnd, int> ends;
    int planFailed = 0;
    // There is no upper limit, as the number of reads is not known beforehand. The loop ends at
    // the first turn in which no read failed.
    for (int failAt = 1;; ++failAt) {
        SCOPED_TRACE(failAt);
        // Each turn starts from a fresh copy, so what one turn did to the file cannot affect the
        // next.
        std::filesystem::copy_file(original, work,
                                   std::filesystem::copy_options::overwrite_existing);
        OneReadFails disk(failAt);
        tabrixdb::SetFileSystem(&disk);
        messages_->clear();
        // The failing read may fall into the opening. Then there is no catalogue, and the turn
        // counts in none of the totals.
        cat_ = std::move(Catalogue::Open(kSlot, work).value);
        if (cat_) {
            auto plan = store::PlanKeywordRename(*cat_, "Sort", "Sorting");
            // Planning reads but does not change the catalogue, so a failure here is counted and
            // there is no outcome to check.
            if (!plan.status.ok()) {
                ++planFailed;
            } else {
                store::History history(*cat_);
                const store::ChangeOutcome outcome =
                    history.make(std::move(plan.value.changes), "Rename Keyword");
                // Disarmed before the checks, which read the catalogue too. Otherwise the fault
                // could strike one of them, and failed() would keep the loop going over reads that
                // are not part of the rename.
                disk.disarm();
                ++ends[outcome.end];
                switch (outcome.end) {
                    case ChangeEnd::Done:
                        EXPECT_EQ(Keyword("sorting"), std::make_pair(std::string("Sorting"), 8));
                        ExpectSound();
                        break;
                    // Refused and rolled back differ in how far the change got. In both the
                    // catalogue must be exactly as before.
                    case ChangeEnd::Refused:
                    case ChangeEnd::RolledBack:
                        EXPECT_EQ(Articles(), before);
                        EXPECT_EQ(Keyword("sort"), std::make_pair(std::string("Sort"), 8));
                        ExpectSound();
                        break;
                    case ChangeEnd::Broken:
                        ASSERT_FALSE(messages_->shown().empty());
                        EXPECT_EQ(Shown(messages_.service()).back(), "Tabrix|" + broken);
                        break;
                }
            }
            // The catalogue is closed and released while disk is still the file system in use,
            // because its files refer to disk, which ends with this turn.
            cat_->close();
            cat_.reset();
        }
        tabrixdb::SetFileSystem(nullptr);
        // A failed expectation ends the loop too, so one fault is not reported again for the many
        // reads that follow.
        if (!disk.failed() || HasFailure())
            break;  // every read of the rename has had its turn
    }
    // Without at least one change that was undone, the reads would have failed too early to test
    // the undoing at all.
    EXPECT_GT(ends[ChangeEnd::RolledBack], 0);
    // A read that fails leaves the disk as it was: the change is always undone.
    EXPECT_EQ(ends[ChangeEnd::Broken], 0);
    std::printf(
        "reads failed in turn: %d in the plan; made %d, refused %d, undone %d, told "
        "half changed %d\n",
        planFailed, ends[ChangeEnd::Done], ends[ChangeEnd::Refused], ends[ChangeEnd::RolledBack],
        ends[ChangeEnd::Broken]);
}

// Near duplicates: a catalogue holds `held` (and an article in July, so that
// May and July have an issue between them); `probe` is stored.
TEST_F(MaintenanceTest, NearDuplicateRules) {
    // Works on a copy and returns it with the page set, so articles with a page can be written in
    // one expression.
    auto with = [](store::ArticleRecord a, std::int16_t page) {
        a.page = page;
        return a;
    };
    // The June article is more than a case of non-English letters: it is what puts an issue
    // between May and July.
    Add({with(Article("Sorting Notes", "Monthly Review", kMay90, {"Sort"}), 12),
         with(Article("Trees", "Monthly Review", kJul90, {"Sort"}), 3),
         with(Article("\x8cuvre compl\xe8te", "Monthly Review", kJun90, {"Art"}), 40)});
    struct Case {
        const char* name;
        const char* location;
        Issue issue;
        std::int16_t page;
        std::vector<std::string> similar;  // "rule:name"
    };
    // No article is stored for April. An issue the catalogue does not hold still has a neighbour,
    // found by where it would stand in the order.
    const Issue kApr90{4, 0, 90, 3, 0};
    // Rule 1 ignores letter case, punctuation and the number of blanks, but not a changed letter
    // or an added "2", and it does not look at the page. Rule 2 wants the same name, letter case
    // aside, and the same page: "Sorting-Notes" in April on page 12 finds nothing, nor does
    // "Sorting Notes" on page 13.
    const Case cases[] = {
        // 1. Same location and issue, names of the same shape.
        {"sorting notes", "Monthly Review", kMay90, 1, {}},  // a duplicate, refused as such
        {"sorting notes.", "Monthly Review", kMay90, 1, {"issue:Sorting Notes"}},
        {"Sorting-Notes.", "MONTHLY REVIEW", kMay90, 0, {"issue:Sorting Notes"}},
        {"Sorting  Notes", "Monthly Review", kMay90, 5, {"issue:Sorting Notes"}},
        {"\x9cuvre compl\xc8te!", "Monthly Review", kJun90, 1, {"issue:\x8cuvre compl\xe8te"}},
        {"Sorting Nodes", "Monthly Review", kMay90, 12, {}},
        {"Sorting Notes", "Weekly Review", kMay90, 12, {}},
        {"Sorting Notes 2", "Monthly Review", kMay90, 12, {}},
        // 2. The same name and page in a neighbouring issue.
        {"Sorting Notes", "Monthly Review", kApr90, 12, {"neighbour:Sorting Notes"}},
        {"SORTING NOTES", "Monthly Review", kJun90, 12, {"neighbour:Sorting Notes"}},
        {"Sorting Notes", "Monthly Review", kApr90, 13, {}},
        {"Sorting-Notes", "Monthly Review", kApr90, 12, {}},
        // June lies between May and July.
        {"Trees", "Monthly Review", kMay90, 3, {}},
        {"Trees", "Monthly Review", kJun90, 3, {"neighbour:Trees"}},
        // A page of 0 is no page.
        {"Trees", "Monthly Review", kJun90, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(" at ") + c.location);
        // The article asked about is not added, so the rows do not affect one another.
        const auto found =
            store::FindSimilarArticles(*cat_, with(Article(c.name, c.location, c.issue), c.page));
        ASSERT_TRUE(found.status.ok());
        std::vector<std::string> got;
        for (const auto& s : found.value)
            got.push_back((s.rule == store::SimilarRule::SameIssue ? "issue:" : "neighbour:") +
                          s.article.name);
        EXPECT_EQ(got, c.similar);
    }
    // An article is not similar to itself.
    const store::ArticleRecord self = with(Article("Sorting Notes", "Monthly Review", kMay90), 12);
    EXPECT_TRUE(store::FindSimilarArticles(*cat_, self, cat_->find(self).position).value.empty());

    // The pairs of a whole catalogue, each once.
    Add({with(Article("Sorting-notes", "Monthly Review", kMay90, {"Sort"}), 12),
         with(Article("Trees", "Monthly Review", kJun90, {"Sort"}), 3)});
    const auto pairs = store::FindSimilarPairs(*cat_);
    ASSERT_TRUE(pairs.status.ok());
    std::vector<std::string> got;
    for (const auto& p : pairs.value)
        got.push_back(p.first.name + "|" + p.second.name + "|" +
                      (p.rule == store::SimilarRule::SameIssue ? "issue" : "neighbour"));
    EXPECT_EQ(got, (std::vector<std::string>{"Sorting Notes|Sorting-notes|issue",
                                             "Trees|Trees|neighbour"}));
    EXPECT_EQ(store::DescribeArticle(pairs.value[1].first),
              "Trees, Monthly Review, June 1990, V03-02, page 3");
}

// The editor's add and change through the history: one step each, undone
// exactly; a duplicate is refused and leaves the history as it was.
TEST_F(MaintenanceTest, TheEditorsAddAndChangeAreSteps) {
    Add({Article("Kerning", "Byte", kMay90, {"Fonts"})});
    store::History history(*cat_);
    const store::Result<RecPos> added =
        history.addArticle(Article("Pixels", "Byte", kMay90, {"Graphics"}));
    ASSERT_NE(added.value, 0u);
    // Moving the article to another issue changes what it is found by. The edit returns a position
    // of its own, and the lookup after it asks for June.
    const store::Result<store::Edit> changed =
        history.changeArticle(added.value, Article("Pixels", "Byte", kJun90, {"graphics", "Art"}));
    ASSERT_EQ(changed.value.end, store::EditEnd::Replaced);
    ASSERT_NE(changed.value.position, 0u);
    EXPECT_EQ(KeywordsOf("Pixels", "Byte", kJun90), (std::vector<std::string>{"graphics", "Art"}));
    EXPECT_EQ(history.undoSteps(), 2u);

    // Name and location differ from the stored article in letter case alone, so this is a
    // duplicate. The message quotes the name as it was entered, not as stored.
    const store::Result<RecPos> duplicate =
        history.addArticle(Article("KERNING", "BYTE", kMay90, {"Fonts"}));
    EXPECT_EQ(duplicate.value, 0u);
    EXPECT_EQ(Shown(messages_.service()),
              std::vector<std::string>{"Tabrix|Could not add duplicate article 'KERNING'"});
    EXPECT_EQ(history.undoSteps(), 2u);

    // Undoing the change brings back the May issue and the keyword "Graphics" together. The second
    // undo removes the article itself.
    ASSERT_TRUE(history.undo().done());
    EXPECT_EQ(KeywordsOf("Pixels", "Byte", kMay90), std::vector<std::string>{"Graphics"});
    ASSERT_TRUE(history.undo().done());
    EXPECT_EQ(cat_->recordCount(store::RecordKind::Article).value, 1);
    // Pixels was the last article with this keyword, so its record is gone as well, and the helper
    // gives 0.
    EXPECT_EQ(Keyword("Graphics").second, 0);
    ExpectSound();

    // The question before a near duplicate is stored.
    const auto similar =
        store::FindSimilarArticles(*cat_, Article("Kerning!", "Byte", kMay90, {"Fonts"}));
    // "Kerning!" differs from the stored name by punctuation alone, so rule 1 finds it. Neither
    // article was given a page, and the question ends its description at the issue.
    ASSERT_EQ(similar.value.size(), 1u);
    EXPECT_EQ(store::SimilarArticleQuestion(similar.value),
              "A similar article exists: Kerning, Byte, May 1990, V03-01. Store this article all "
              "the same?");
}

}  // namespace
}  // namespace store_test
