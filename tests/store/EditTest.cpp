// Changing an article as one store operation: the changed article replaces
// the old one, a duplicate is refused before anything is deleted, an old
// article that stays gets no second copy, and a changed article that cannot
// be added brings the old one back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestCatalogue.h"
#include "store/Catalogue.h"
#include "tabrixdb/tabrixdb.h"

namespace store_test {
namespace {

using store::Catalogue;
using store::EditEnd;
using store::RecPos;

class EditTest : public ::testing::Test {
  protected:
    void SetUp() override {
        cat_ = std::move(Catalogue::Create(1, dir_.path("EDIT.DAT")).value);
        ASSERT_NE(cat_, nullptr);
    }
    RecPos Add(const store::ArticleRecord& a) {
        const store::Result<RecPos> added = cat_->addArticle(a);
        EXPECT_TRUE(added.status.ok());
        return added.value;
    }
    // Where the article with that name, location and issue is stored (0: nowhere).
    RecPos Find(const store::ArticleRecord& a) { return cat_->find(a).position; }
    std::int32_t Articles() { return cat_->recordCount(store::RecordKind::Article).value; }
    std::int32_t KeywordCount(const char* keyword) {
        store::KeywordRecord k;
        store::SetText(k.name, keyword);
        const store::Found f = cat_->find(store::KeywordOrder::ByName, k);
        if (!f)
            return 0;
        EXPECT_TRUE(cat_->read(f.position, k).ok());
        return k.count;
    }
    void ExpectSound() { EXPECT_EQ(cat_->verify(), std::vector<std::string>{}); }

    TempDir dir_;
    platform::ScopedRecordingMessages messages_;
    std::unique_ptr<Catalogue> cat_;
};

TEST_F(EditTest, TheChangedArticleReplacesTheOldOne) {
    const RecPos old = Add(Article("Trees", "Review", {5, 0, 90, 3, 1}, {"Graphs", "Heaps"}));
    Add(Article("Other", "Review", {5, 0, 90, 3, 1}, {"Graphs"}));

    // Only the keywords change: the article is no duplicate of itself.
    const auto edited =
        cat_->editArticle(old, Article("Trees", "Review", {5, 0, 90, 3, 1}, {"Graphs", "Sorting"}));
    EXPECT_EQ(edited.value.end, EditEnd::Replaced);
    EXPECT_TRUE(edited.status.ok());
    EXPECT_EQ(Find(Article("Trees", "Review", {5, 0, 90, 3, 1})), edited.value.position);
    EXPECT_EQ(KeywordCount("Heaps"), 0);
    EXPECT_EQ(KeywordCount("Sorting"), 1);
    EXPECT_EQ(KeywordCount("Graphs"), 2);

    // A new name.
    const auto renamed = cat_->editArticle(
        edited.value.position, Article("Forests", "Review", {5, 0, 90, 3, 1}, {"Graphs"}));
    EXPECT_EQ(renamed.value.end, EditEnd::Replaced);
    EXPECT_EQ(Find(Article("Trees", "Review", {5, 0, 90, 3, 1})), 0u);
    EXPECT_EQ(Find(Article("Forests", "Review", {5, 0, 90, 3, 1})), renamed.value.position);
    EXPECT_EQ(Articles(), 2);
    EXPECT_TRUE(messages_->shown().empty());
    ExpectSound();
}

// The duplicate is found before the old article is deleted, so the old one
// stays where it was, untouched.
TEST_F(EditTest, ADuplicateIsRefusedBeforeAnythingIsDeleted) {
    const RecPos old = Add(Article("Trees", "Review", {5, 0, 90, 3, 1}, {"Heaps"}));
    Add(Article("Other", "Review", {5, 0, 90, 3, 1}, {"Graphs"}));

    const auto edited =
        cat_->editArticle(old, Article("OTHER", "review", {5, 0, 90, 3, 1}, {"Sorting"}));
    EXPECT_EQ(edited.value.end, EditEnd::Unchanged);
    EXPECT_EQ(edited.value.position, old);
    EXPECT_EQ(edited.status.where, "EditArticleRecord");
    EXPECT_TRUE(edited.status.reported);
    EXPECT_EQ(Shown(messages_.service()),
              std::vector<std::string>{"Tabrix|Could not add duplicate article 'OTHER'"});
    EXPECT_EQ(Find(Article("Trees", "Review", {5, 0, 90, 3, 1})), old);
    EXPECT_EQ(KeywordCount("Heaps"), 1);
    EXPECT_EQ(KeywordCount("Sorting"), 0);
    ExpectSound();
}

// The old article's delete stops at a location record that is missing:
// damage, refused with its message; the article is still stored, so the
// changed one is not added beside it.
TEST_F(EditTest, AnOldArticleThatStaysGetsNoSecondCopy) {
    const RecPos old = Add(Article("Trees", "Lost", {}, {"Heaps"}));
    store::LocationRecord lost;
    store::SetText(lost.name, "Lost");
    const store::Found location = cat_->find(store::LocationOrder::ByName, lost);
    ASSERT_TRUE(location);
    ASSERT_TRUE(cat_->read(location.position, lost).ok());
    const store::LocationKeys keys = store::MakeLocationKeys(lost);
    ASSERT_EQ(tabrixdb::DELCHK(cat_->baseFile() + store::kLocationNameIndex, keys.name.data(),
                               location.position),
              0);

    const auto edited = cat_->editArticle(old, Article("Forests", "Lost", {}, {"Heaps"}));
    EXPECT_EQ(edited.value.end, EditEnd::Unchanged);
    EXPECT_EQ(edited.value.position, old);
    EXPECT_EQ(edited.status.where, "DeleteLocationRecord");
    EXPECT_EQ(Shown(messages_.service()),
              std::vector<std::string>{DamageBox(cat_->path(), resources::kDamageMissingEntry)});
    EXPECT_EQ(Find(Article("Trees", "Lost")), old);
    EXPECT_EQ(Find(Article("Forests", "Lost")), 0u);
    EXPECT_EQ(Articles(), 1);
}

// The changed article cannot be indexed (its keyword index is not open): the
// add fails and reports it, the delete before it is undone with it, and the
// old article is where it was, as it was.
TEST_F(EditTest, AChangedArticleThatCannotBeAddedLeavesTheOldOneWhereItWas) {
    const store::ArticleRecord before =
        Article("Trees", "Review", {5, 0, 90, 3, 1}, {}, "Imported without keywords");
    const RecPos old = Add(before);
    const int keywordIndex = cat_->baseFile() + store::kArticleKeywordIndex;
    ASSERT_EQ(tabrixdb::CLSFIL(keywordIndex, 0), 0);

    const auto edited =
        cat_->editArticle(old, Article("Forests", "Review", {5, 0, 90, 3, 1}, {"Graphs"}));
    EXPECT_EQ(edited.value.end, EditEnd::Unchanged);
    EXPECT_EQ(edited.value.position, old);
    EXPECT_EQ(edited.status.where, "AddArticleRecord");
    ASSERT_EQ(messages_->shown().size(), 1u);
    EXPECT_EQ(messages_->shown()[0].caption, "AddArticleRecord");
    EXPECT_EQ(Find(before), old);
    EXPECT_EQ(Find(Article("Forests", "Review", {5, 0, 90, 3, 1})), 0u);
    store::ArticleRecord read;
    ASSERT_TRUE(cat_->read(old, read).ok());
    EXPECT_EQ(store::TextOf(read.description), "Imported without keywords");
    EXPECT_EQ(Articles(), 1);

    ASSERT_EQ(tabrixdb::OPNFIL(keywordIndex, (cat_->path() + "!ARTKEY.NDX").c_str(), 0), 0);
    ExpectSound();
}

}  // namespace
}  // namespace store_test
