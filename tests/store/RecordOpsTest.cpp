// Adding and deleting articles, and the keyword and location counts that
// follow them.
#include <gtest/gtest.h>

#include "TestCatalogue.h"
#include "tabrixdb/tabrixdb.h"

namespace store_test {
namespace {

using store::Order;
using store::RecordKind;
using store::TextOf;

constexpr Issue kMay90{5, 0, 90, 0, 0};
constexpr Issue kJune90{6, 0, 90, 0, 0};

class RecordOpsTest : public StoreTest {
  protected:
    // Whether the usage index holds an entry for this keyword with this count.
    bool HasKeywordUsage(const std::string& name, std::int32_t count) {
        store::KeywordRecord k;
        store::SetText(k.name, name);
        k.count = count;
        return cat_->find(store::KeywordOrder::ByUsage, k).position != 0;
    }
    bool Added(const store::ArticleRecord& a) { return cat_->addArticle(a).value != 0; }
    bool Deleted(store::RecPos position) { return cat_->deleteArticle(position).value; }
};

TEST_F(RecordOpsTest, AddStoresIndexesAndCounts) {
    const auto pos =
        AddAll({Article("Sorting Notes", "Monthly Review", kMay90, {"SORT", "TREES"})});
    ASSERT_NE(pos[0], 0u);
    store::ArticleRecord back;
    ASSERT_TRUE(cat_->read(pos[0], back).ok());
    EXPECT_EQ(TextOf(back.name), "Sorting Notes");
    EXPECT_EQ(TextOf(back.keywords[1]), "TREES");

    EXPECT_EQ(Count(RecordKind::Article), 1);
    EXPECT_EQ(Count(RecordKind::Keyword), 2);
    EXPECT_EQ(Count(RecordKind::Location), 1);
    EXPECT_EQ(Entries(Order::ArticleLocation), 1);
    EXPECT_EQ(Entries(Order::ArticleKeyword), 2);
    EXPECT_EQ(Keyword("sort").count, 1);
    EXPECT_EQ(Location("MONTHLY REVIEW", kMay90).count, 1);
    ExpectConsistent();
}

TEST_F(RecordOpsTest, DuplicateArticleInAnyLetterCaseIsRefused) {
    AddAll({Article("Sorting Notes", "Monthly Review", kMay90, {"SORT"})});
    const store::ArticleRecord same[] = {
        Article("Sorting Notes", "Monthly Review", kMay90, {"Other"}),
        Article("SORTING NOTES", "monthly review", kMay90),
        Article("sorting notes", "Monthly Review", kMay90, {"SORT", "X"}),
    };
    for (const auto& a : same) {
        messages_->clear();
        const store::Result<store::RecPos> added = cat_->addArticle(a);
        EXPECT_EQ(added.value, 0u);
        EXPECT_TRUE(store::Catalogue::IsDuplicate(added.status));
        ASSERT_EQ(messages_->shown().size(), 1u);
        const auto& box = messages_->shown()[0];
        EXPECT_EQ(box.text,
                  "Could not add duplicate article '" + std::string(TextOf(a.name)) + "'");
        EXPECT_EQ(box.caption, "Tabrix");
        EXPECT_EQ(box.owner, platform::Owner::MdiClient);
        EXPECT_EQ(box.icon, platform::Icon::Stop);
    }
    EXPECT_EQ(Count(RecordKind::Article), 1);
    EXPECT_EQ(Count(RecordKind::Keyword), 1);
    EXPECT_EQ(Keyword("SORT").count, 1);
    EXPECT_EQ(Location("Monthly Review", kMay90).count, 1);
    ExpectConsistent();

    // The same name under another issue is another article.
    messages_->clear();
    AddAll({Article("Sorting Notes", "Monthly Review", kJune90)});
    EXPECT_EQ(Count(RecordKind::Article), 2);
}

TEST_F(RecordOpsTest, KeywordKeepsItsFirstSpellingAndMovesItsUsageEntry) {
    AddAll({Article("one", "Review", kMay90, {"TREES"})});
    EXPECT_TRUE(HasKeywordUsage("TREES", 1));
    AddAll({Article("two", "Review", kMay90, {"Trees"})});
    EXPECT_EQ(Count(RecordKind::Keyword), 1);
    const store::KeywordRecord k = Keyword("trees");
    EXPECT_EQ(TextOf(k.name), "TREES");
    EXPECT_EQ(k.count, 2);
    EXPECT_TRUE(HasKeywordUsage("TREES", 2));
    EXPECT_FALSE(HasKeywordUsage("TREES", 1));
    EXPECT_EQ(Entries(Order::KeywordUsage), 1);
    ExpectConsistent();
}

TEST_F(RecordOpsTest, LocationIsOneRecordPerNameAndIssue) {
    AddAll({Article("a", "Monthly Review", kMay90), Article("b", "MONTHLY REVIEW", kMay90),
            Article("c", "Monthly Review", kJune90)});
    EXPECT_EQ(Count(RecordKind::Location), 2);
    const store::LocationRecord may = Location("monthly review", kMay90);
    EXPECT_EQ(TextOf(may.name), "Monthly Review");
    EXPECT_EQ(may.count, 2);
    EXPECT_EQ(Location("Monthly Review", kJune90).count, 1);
    ExpectConsistent();
}

TEST_F(RecordOpsTest, UsedKeywordSlotsGetOneEntryEach) {
    store::ArticleRecord a = Article("a", "l");
    store::SetText(a.keywords[0], "first");
    store::SetText(a.keywords[3], "second");
    AddAll({a});
    EXPECT_EQ(Entries(Order::ArticleKeyword), 2);
    EXPECT_EQ(Count(RecordKind::Keyword), 2);
    ExpectConsistent();
}

// The same keyword twice in one article is indexed and counted once, when
// the article is added and when it is deleted; the record keeps its slots.
TEST_F(RecordOpsTest, RepeatedKeywordInOneArticleCountsOnce) {
    const auto pos = AddAll({Article("a", "l", {}, {"Trees", "TREES", "Trees ", "Sort"}),
                             Article("b", "l", {}, {"trees"})});
    EXPECT_EQ(Entries(Order::ArticleKeyword), 3);
    EXPECT_EQ(Keyword("TREES").count, 2);
    EXPECT_EQ(TextOf(Keyword("TREES").name), "Trees");
    store::ArticleRecord back;
    ASSERT_TRUE(cat_->read(pos[0], back).ok());
    EXPECT_EQ(TextOf(back.keywords[1]), "TREES");
    EXPECT_EQ(TextOf(back.keywords[2]), "Trees ");
    ExpectConsistent();

    EXPECT_TRUE(Deleted(pos[0]));
    EXPECT_TRUE(messages_->shown().empty());
    EXPECT_EQ(Keyword("TREES").count, 1);
    EXPECT_EQ(Keyword("Sort").count, 0);
    EXPECT_EQ(Entries(Order::ArticleKeyword), 1);
    ExpectConsistent();
}

TEST_F(RecordOpsTest, DeletingTheLastUseRemovesTheRecord) {
    const auto pos = AddAll({Article("a", "Review", kMay90, {"shared", "only a"}),
                             Article("b", "Review", kJune90, {"shared"})});
    EXPECT_EQ(Count(RecordKind::Location), 2);

    EXPECT_TRUE(Deleted(pos[0]));
    EXPECT_TRUE(messages_->shown().empty());
    EXPECT_EQ(Count(RecordKind::Article), 1);
    EXPECT_EQ(Count(RecordKind::Location), 1);
    EXPECT_EQ(Location("Review", kMay90).count, 0);  // gone
    EXPECT_EQ(Count(RecordKind::Keyword), 1);
    EXPECT_EQ(Keyword("only a").count, 0);
    EXPECT_EQ(Keyword("shared").count, 1);
    EXPECT_TRUE(HasKeywordUsage("shared", 1));
    EXPECT_FALSE(HasKeywordUsage("shared", 2));
    EXPECT_EQ(cat_->find(Article("a", "Review", kMay90)).position, 0u);
    ExpectConsistent();

    EXPECT_TRUE(Deleted(pos[1]));
    for (const Order order :
         {Order::ArticleName, Order::ArticleLocation, Order::ArticleKeyword, Order::KeywordName,
          Order::KeywordUsage, Order::LocationName, Order::LocationUsage}) {
        EXPECT_EQ(Entries(order), 0) << static_cast<int>(order);
    }
    for (const RecordKind kind : {RecordKind::Article, RecordKind::Keyword, RecordKind::Location})
        EXPECT_EQ(Count(kind), 0);
    ExpectConsistent();
}

// Articles sharing a location and keyword: deleting the one added first
// walks past none, the one added last past the others' entries.
TEST_F(RecordOpsTest, DeleteFindsItsEntryAmongEqualKeys) {
    const auto pos =
        AddAll({Article("a", "Review", kMay90, {"k"}), Article("b", "Review", kMay90, {"k"}),
                Article("c", "Review", kMay90, {"k"})});
    EXPECT_TRUE(Deleted(pos[2]));
    EXPECT_TRUE(Deleted(pos[0]));
    EXPECT_TRUE(messages_->shown().empty());
    EXPECT_EQ(Keyword("k").count, 1);
    EXPECT_EQ(Location("Review", kMay90).count, 1);
    ExpectConsistent();
}

// The article's location record is gone: damage, so the delete fails (it
// is one change, undone as a whole) and says that the catalogue is damaged.
TEST_F(RecordOpsTest, DeleteWithMissingLocationRecordLeavesTheArticle) {
    const auto pos = AddAll({Article("a", "Lost", kMay90, {"k"})});
    DropLocationRecord("Lost", kMay90);
    const store::Result<bool> deleted = cat_->deleteArticle(pos[0]);
    EXPECT_FALSE(deleted.value);
    EXPECT_TRUE(deleted.status.is(store::Fault::Damaged));
    EXPECT_EQ(Shown(messages_.service()),
              std::vector<std::string>{DamageBox(cat_->path(), resources::kDamageMissingEntry)});
    const auto& box = messages_->shown()[0];
    EXPECT_EQ(box.owner, platform::Owner::MdiClient);
    EXPECT_EQ(box.icon, platform::Icon::Stop);
    EXPECT_EQ(Count(RecordKind::Article), 1);
    EXPECT_EQ(Keyword("k").count, 1);
    store::ArticleRecord back;
    EXPECT_TRUE(cat_->read(pos[0], back).ok());
}

// Counting out a keyword that has no record: damage, refused with its
// message.
TEST_F(RecordOpsTest, DeleteOfUnknownKeywordIsReported) {
    const auto pos = AddAll({Article("a", "l", {}, {"nothing"})});
    DropKeywordRecord("nothing");
    EXPECT_FALSE(Deleted(pos[0]));
    EXPECT_EQ(Shown(messages_.service()),
              std::vector<std::string>{DamageBox(cat_->path(), resources::kDamageMissingEntry)});
    EXPECT_EQ(Location("l", {}).count, 1);
}

// A handler failure in a keyword or location step is reported by that step,
// with the name or keyword and the handler's error number, and undoes the
// add or delete around it.
TEST_F(RecordOpsTest, KeywordAndLocationFailuresNameTheirText) {
    const std::string error = std::to_string(tabrixdb::kFileNotActive);
    const store::ArticleRecord stored = Article("a", "Review", {5, 0, 90, 3, 1}, {"Trees"});
    const store::ArticleRecord other = Article("b", "Review", {5, 0, 90, 3, 1}, {"Trees"});
    const auto pos = AddAll({stored});
    const int keywordNames = kBase + store::kKeywordNameIndex;
    const int locationNames = kBase + store::kLocationNameIndex;
    // With the keyword names closed the location is counted in or out, then
    // the keyword fails; with the location names closed the location fails.
    ASSERT_EQ(tabrixdb::CLSFIL(keywordNames, 0), 0);
    EXPECT_FALSE(Added(other));
    EXPECT_FALSE(Deleted(pos[0]));
    ASSERT_EQ(tabrixdb::OPNFIL(keywordNames, (path_ + "!KEYNAME.NDX").c_str(), 0), 0);
    ASSERT_EQ(tabrixdb::CLSFIL(locationNames, 0), 0);
    EXPECT_FALSE(Added(other));
    EXPECT_FALSE(Deleted(pos[0]));
    EXPECT_EQ(Shown(messages_.service()),
              (std::vector<std::string>{
                  "AddKeywordRecord|Error adding keyword 'Trees', Error " + error + ".",
                  "DeleteKeywordRecord|Error deleting keyword Trees, Error " + error + ".",
                  "AddLocationRecord|Error adding location 'Review', Error " + error + ".",
                  "DeleteLocationRecord|Error deleting location Review, Error " + error + ".",
              }));
    for (const auto& box : messages_->shown()) {
        EXPECT_EQ(box.owner, platform::Owner::None);
        EXPECT_EQ(box.buttons, platform::Buttons::Ok);
    }
    messages_->clear();
    // Put back, so that the catalogue closes without messages.
    ASSERT_EQ(tabrixdb::OPNFIL(locationNames, (path_ + "!LOCNAME.NDX").c_str(), 0), 0);
    EXPECT_EQ(Count(RecordKind::Article), 1);
    EXPECT_EQ(Count(RecordKind::Keyword), 1);
    EXPECT_EQ(Count(RecordKind::Location), 1);
    EXPECT_EQ(Keyword("Trees").count, 1);
    EXPECT_EQ(Location("Review", {5, 0, 90, 3, 1}).count, 1);
    ExpectConsistent();
}

// An article entry missing from its index: the walk that looks for it runs
// off the end (-2), which is damage: the delete is refused with its message
// and undone as a whole.
TEST_F(RecordOpsTest, DeleteMissingItsKeywordEntryReportsMinusTwo) {
    const auto pos =
        AddAll({Article("a", "l", kMay90, {"k", "m"}), Article("b", "l", kMay90, {"m"})});
    const auto key = store::MakeArticleKeywordKey("m");
    ASSERT_EQ(tabrixdb::DELCHK(kBase + store::kArticleKeywordIndex, key.data(), pos[0]), 0);
    const store::Result<bool> deleted = cat_->deleteArticle(pos[0]);
    EXPECT_FALSE(deleted.value);
    EXPECT_TRUE(deleted.status.is(store::Fault::Damaged));
    EXPECT_EQ(Shown(messages_.service()),
              std::vector<std::string>{DamageBox(cat_->path(), resources::kDamageMissingEntry)});
    // Undone as a whole: the counts the delete had lowered are back.
    EXPECT_EQ(Count(RecordKind::Article), 2);
    EXPECT_EQ(cat_->find(Article("a", "l", kMay90)).position, pos[0]);
    EXPECT_EQ(Keyword("m").count, 2);
    EXPECT_EQ(Keyword("k").count, 1);
    EXPECT_EQ(Location("l", kMay90).count, 2);
}

TEST_F(RecordOpsTest, DeleteAtBadPositionIsReportedOnce) {
    AddAll({Article("a", "l")});
    EXPECT_FALSE(Deleted(5));
    ASSERT_EQ(messages_->shown().size(), 1u);
    EXPECT_EQ(messages_->shown()[0].caption, "ReadArticleRecord");
    EXPECT_EQ(Count(RecordKind::Article), 1);
}

// When counting the location or a keyword in meets damage after the
// article has been stored and indexed (a name entry that points at no
// record), the whole add is undone and refused with the message that the
// catalogue is damaged: no record, no entry, "NumRecs" as before.
TEST_F(RecordOpsTest, AFailedCountingStepUndoesTheWholeAdd) {
    const auto badLocation = store::MakeLocationNameKey("Bad", 5, 0, 90, 0, 0);
    const auto badKeyword = store::MakeKeywordNameKey("bad");
    struct Case {
        int index;  // where a name entry pointing at no record is planted
        const std::uint8_t* key;
        store::ArticleRecord article;
        const char* caption;  // of the step that meets the damage
    };
    const Case cases[] = {
        {store::kLocationNameIndex, badLocation.data(), Article("one", "Bad", kMay90, {"k"}),
         "AddLocationRecord"},
        {store::kKeywordNameIndex, badKeyword.data(), Article("two", "Good", kMay90, {"bad"}),
         "AddKeywordRecord"},
    };
    for (const Case& c : cases) {
        messages_->clear();
        ASSERT_EQ(tabrixdb::ADDKEY(kBase + c.index, c.key, 3, 0), 0);
        EXPECT_FALSE(Added(c.article)) << c.caption;
        EXPECT_EQ(Shown(messages_.service()),
                  std::vector<std::string>{DamageBox(cat_->path(), resources::kDamageEntry)})
            << c.caption;
        EXPECT_EQ(Count(RecordKind::Article), 0) << c.caption;
        EXPECT_EQ(Entries(Order::ArticleName), 0) << c.caption;
        EXPECT_EQ(Entries(Order::ArticleLocation), 0) << c.caption;
        EXPECT_EQ(Count(RecordKind::Keyword), 0) << c.caption;
    }
}

// A failure of the first counting step ends the add there: one box, from
// that step, and nothing of the article is left.
TEST_F(RecordOpsTest, AFailedCountingStepIsReportedOnce) {
    // Slot 1 holds a catalogue whose location files are not open.
    constexpr int kBare = 12;
    const std::string bare = dir_.path("BARE.DAT");
    store::Catalogue::Opened made =
        store::Catalogue::Create(kBare / store::kFilesPerCatalogue, bare);
    ASSERT_TRUE(made.status.ok());
    for (int offset : {11, 10, 9}) ASSERT_EQ(tabrixdb::CLSFIL(kBare + offset, 0), 0);

    EXPECT_FALSE(made.value->addArticle(Article("a", "l")).value);
    EXPECT_EQ(Shown(messages_.service()),
              (std::vector<std::string>{
                  "AddLocationRecord|Error adding location 'l', Error " +
                      std::to_string(tabrixdb::kFileNotActive) + ".",
              }));
    EXPECT_EQ(tabrixdb::IDXENT(kBare + 3), 0);
    EXPECT_EQ(made.value->recordCount(RecordKind::Article).value, 0);
    const char* members[] = {"!LOC.DAT", "!LOCNAME.NDX", "!LOCUSE.NDX"};
    for (int offset : {9, 10, 11})
        ASSERT_EQ(tabrixdb::OPNFIL(kBare + offset, (bare + members[offset - 9]).c_str(), 0), 0);
}

// A handler failure on the location or keyword index, after the name entry
// was added, is reported and undoes the add.
TEST_F(RecordOpsTest, AnIndexFailureAfterTheNameEntryUndoesTheAdd) {
    ASSERT_EQ(tabrixdb::CLSFIL(kBase + store::kArticleKeywordIndex, 0), 0);
    EXPECT_FALSE(Added(Article("a", "l", {}, {"k"})));
    EXPECT_EQ(Shown(messages_.service()),
              std::vector<std::string>{"AddArticleRecord|Error adding Article, Error " +
                                       std::to_string(tabrixdb::kFileNotActive) + "."});
    EXPECT_EQ(Count(RecordKind::Article), 0);
    EXPECT_EQ(Entries(Order::ArticleName), 0);
    EXPECT_EQ(Count(RecordKind::Location), 0);
}

}  // namespace
}  // namespace store_test
