// A change whose own steps meet damage is undone and refused with the
// message to repair the catalogue, and nothing of it reaches the disk: an
// index entry that leads to another record than its own, an article's entry
// under another key than its record gives, a count that does not agree with
// the records. With a repair offered (the program), the user is asked.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "TestCatalogue.h"
#include "store/Catalogue.h"
#include "store/Records.h"
#include "tabrixdb/tabrixdb.h"

namespace store_test {
namespace {

using store::Catalogue;

constexpr int kSlot = 3;

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DamagedChangeTest : public ::testing::Test {
  public:  // the cases below damage the catalogue through these
    void SetUp() override {
        path_ = dir_.path("CAT.DAT");
        cat_ = std::move(Catalogue::Create(kSlot, path_).value);
        ASSERT_NE(cat_, nullptr);
        for (const auto& a :
             {Article("a", "Mag", {}, {"Trees", "Lists"}), Article("b", "Mag", {}, {"Heaps"})})
            ASSERT_NE(cat_->addArticle(a).value, 0u);
        messages_->clear();
    }
    int base() const { return cat_->baseFile(); }
    store::RecPos KeywordAt(const std::string& name) {
        store::KeywordRecord k;
        store::SetText(k.name, name);
        return cat_->find(store::KeywordOrder::ByName, k).position;
    }
    std::vector<std::string> Texts() { return store_test::Texts(messages_.service()); }

    TempDir dir_;
    std::string path_;
    platform::ScopedRecordingMessages messages_;
    std::unique_ptr<Catalogue> cat_;
};

TEST_F(DamagedChangeTest, AChangeThatMeetsDamageIsUndoneAndRefused) {
    struct Case {
        const char* what;
        std::function<void(DamagedChangeTest&)> damage;
        // The change that meets it: an add (true) or a delete of "a".
        bool add;
        resources::StringId told;
    };
    const Case cases[] = {
        {"a keyword's name entry leads to another keyword's record",
         [](DamagedChangeTest& t) {
             const auto key = store::MakeKeywordNameKey("Trees");
             const int index = t.base() + store::kKeywordNameIndex;
             const store::RecPos trees = t.KeywordAt("Trees");
             ASSERT_EQ(tabrixdb::DELCHK(index, key.data(), trees), 0);
             ASSERT_EQ(tabrixdb::ADDKEY(index, key.data(), t.KeywordAt("Heaps"), 0), 0);
         },
         true, resources::kDamageEntry},
        {"the articles' count is one too many",
         [](DamagedChangeTest& t) {
             std::uint8_t res[store::kNumRecsResourceLength] = {};
             const std::uint32_t type = store::kNumRecsResourceType;
             std::memcpy(res, &type, 4);
             res[4] = 1;
             std::memcpy(res + 8, "NumRecs", 7);
             res[18] = 3;  // two articles are stored
             ASSERT_EQ(tabrixdb::UPDRES(t.base() + store::kArticleData, res, sizeof res), 0);
         },
         true, resources::kDamageCount},
        {"a keyword record counts no article",
         [](DamagedChangeTest& t) {
             const std::vector<std::uint8_t> none = {0, 0, 0, 0, 'T', 'r', 'e', 'e', 's', 0};
             ASSERT_EQ(tabrixdb::WRTVREC(t.base() + store::kKeywordData, t.KeywordAt("Trees"),
                                         none.data(), static_cast<std::uint32_t>(none.size())),
                       0);
         },
         true, resources::kDamageCount},
        {"an article's keyword entry stands under another keyword",
         [](DamagedChangeTest& t) {
             const int index = t.base() + store::kArticleKeywordIndex;
             const store::RecPos a = t.cat_->find(Article("a", "Mag")).position;
             ASSERT_NE(a, 0u);
             ASSERT_EQ(tabrixdb::DELCHK(index, store::MakeArticleKeywordKey("Lists").data(), a), 0);
             ASSERT_EQ(tabrixdb::ADDKEY(index, store::MakeArticleKeywordKey("Zebra").data(), a, 0),
                       0);
         },
         false, resources::kDamageEntry},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!cat_)
            SetUp();
        c.damage(*this);
        ASSERT_FALSE(HasFatalFailure());
        const std::string before = Contents(path_);
        const std::int32_t articles = cat_->recordCount(store::RecordKind::Article).value;
        messages_->clear();
        if (c.add) {
            const store::Result<store::RecPos> added =
                cat_->addArticle(Article("new", "Mag", {}, {"Trees"}));
            EXPECT_EQ(added.value, 0u);
            EXPECT_TRUE(added.status.reported);
            EXPECT_TRUE(added.status.is(store::Fault::Damaged));
        } else {
            const store::Result<bool> deleted =
                cat_->deleteArticle(cat_->find(Article("a", "Mag")).position);
            EXPECT_FALSE(deleted.value);
            EXPECT_TRUE(deleted.status.reported);
            EXPECT_TRUE(deleted.status.is(store::Fault::Damaged));
        }
        EXPECT_EQ(Shown(messages_.service()), std::vector<std::string>{DamageBox(path_, c.told)});
        // Undone: not a byte reached the file, and the counts are as they were.
        EXPECT_EQ(Contents(path_), before);
        EXPECT_EQ(cat_->recordCount(store::RecordKind::Article).value, articles);
        EXPECT_TRUE(cat_->close().ok());
        cat_.reset();
    }
}

// With a repair offered, the message asks whether to repair now; the offer
// is called on Yes only.
TEST_F(DamagedChangeTest, TheProgramIsAskedWhetherToRepair) {
    std::uint8_t res[store::kNumRecsResourceLength] = {};
    const std::uint32_t type = store::kNumRecsResourceType;
    std::memcpy(res, &type, 4);
    res[4] = 1;
    std::memcpy(res + 8, "NumRecs", 7);
    ASSERT_EQ(tabrixdb::UPDRES(base() + store::kArticleData, res, sizeof res), 0);  // 0 for 2
    int offered = 0;
    cat_->setRepairOffer([&offered] { ++offered; });
    for (const platform::Answer answer : {platform::Answer::No, platform::Answer::Yes}) {
        messages_->clear();
        messages_->queueAnswer(answer);
        EXPECT_EQ(cat_->addArticle(Article("new", "Mag")).value, 0u);
        EXPECT_EQ(Texts(), std::vector<std::string>{
                               path_ +
                               " is damaged: the counts of its records and index entries do not "
                               "agree. The change was not made; nothing of it was written. Repair "
                               "it now into a new file (the damaged one is kept as " +
                               path_ + ".damaged)?"});
        EXPECT_EQ(messages_->shown()[0].buttons, platform::Buttons::YesNo);
        EXPECT_EQ(offered, answer == platform::Answer::Yes ? 1 : 0);
    }
}

}  // namespace
}  // namespace store_test
