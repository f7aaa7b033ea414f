// A catalogue whose file has reached the largest size a catalogue can have:
// a change is refused as "full" (its own error, not a disk that could not be
// written), says how many articles the catalogue holds, and loses nothing
// that was committed. The file is made in memory as long as a catalogue can
// grow but for a little room (tabrixdb::FillUpCatalogueFile).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestCatalogue.h"
#include "store/Catalogue.h"
#include "tabrixdb/tabrixdb.h"
#include "tabrixdb/testing/file_systems.h"

namespace store_test {
namespace {

using store::Catalogue;
using store::Fault;

const std::string kPath = "/full/CAT.DAT";
constexpr int kSlot = 1;

std::string FullText(unsigned articles) {
    return "The catalogue " + kPath + " is full: it holds " + std::to_string(articles) +
           " articles, and its file has reached the largest size a catalogue can have (3.875 "
           "GiB). The change was not made; everything saved before is kept. Put further "
           "articles into a second catalogue (File > New).";
}

store::ArticleRecord Numbered(int n) {
    const std::string name = "Article " + std::to_string(n);
    return Article(name, "Magazine", {}, {"Keyword " + std::to_string(n)}, std::string(200, 'd'));
}

class FullCatalogueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tabrixdb::SetFileSystem(&memory_);
        Catalogue::Opened made = Catalogue::Create(kSlot, kPath);
        ASSERT_TRUE(made.status.ok());
        for (int n = 1; n <= 3; ++n) ASSERT_NE(made.value->addArticle(Numbered(n)).value, 0u);
        ASSERT_TRUE(made.value->close().ok());
        // Room for a few more articles, not for many.
        ASSERT_EQ(tabrixdb::FillUpCatalogueFile(memory_, kPath, 8 * 1024), 0);
        Open();
    }
    void TearDown() override {
        cat_.reset();
        tabrixdb::SetFileSystem(nullptr);
    }
    void Open() {
        cat_.reset();
        Catalogue::Opened opened = Catalogue::Open(kSlot, kPath);
        ASSERT_TRUE(opened.status.ok());
        cat_ = std::move(opened.value);
    }
    std::int32_t Articles() { return cat_->recordCount(store::RecordKind::Article).value; }

    tabrixdb::MemoryFileSystem memory_;
    platform::ScopedRecordingMessages messages_;
    std::unique_ptr<Catalogue> cat_;
};

// Articles one by one until one is refused: it is refused as full, with the
// count of those it holds, and all before it stay, also after the catalogue
// is closed and opened again (without a word about a change left undone).
TEST_F(FullCatalogueTest, AnArticlePastTheLargestSizeIsRefusedAsFull) {
    int n = 4;
    store::Result<store::RecPos> added{};
    for (; n < 200; ++n) {
        added = cat_->addArticle(Numbered(n));
        if (added.value == 0)
            break;
    }
    ASSERT_LT(n, 200) << "the room did not run out";
    EXPECT_GT(n, 4) << "not one article fitted into the room";
    EXPECT_TRUE(added.status.is(Fault::Full));
    EXPECT_EQ(added.status.error, tabrixdb::kCatalogueFull);
    EXPECT_EQ(Texts(messages_.service()),
              std::vector<std::string>{FullText(static_cast<unsigned>(n - 1))});
    EXPECT_EQ(Articles(), n - 1);
    EXPECT_EQ(cat_->verify(), std::vector<std::string>{});

    // Any change that needs room is refused the same way, a deletion too when
    // giving the space back needs an index node; it is undone whole.
    messages_.service().clear();
    EXPECT_EQ(cat_->addArticle(Numbered(n)).value, 0u);
    const store::RecPos first = cat_->find(Numbered(1)).position;
    ASSERT_NE(first, 0u);
    const store::Result<bool> deleted = cat_->deleteArticle(first);
    const int kept = deleted.value ? n - 2 : n - 1;
    EXPECT_TRUE(deleted.value || deleted.status.is(Fault::Full));
    EXPECT_EQ(
        Texts(messages_.service()),
        std::vector<std::string>(deleted.value ? 1 : 2, FullText(static_cast<unsigned>(n - 1))));
    messages_.service().clear();
    ASSERT_TRUE(cat_->close().ok());
    Open();
    EXPECT_TRUE(Texts(messages_.service()).empty());
    EXPECT_EQ(Articles(), kept);
    for (int k = deleted.value ? 2 : 1; k < n; ++k)
        EXPECT_NE(cat_->find(Numbered(k)).position, 0u) << k;
    EXPECT_EQ(cat_->verify(), std::vector<std::string>{});
}

// Inside a caller's transaction (as the import groups its articles) the
// refusal is not told by the store: the caller says it, in its report. What
// the transaction held is undone, what was committed before stays.
TEST_F(FullCatalogueTest, InATransactionTheOwnerIsLeftToTellIt) {
    store::Transaction group(*cat_, "ImportArticles");
    ASSERT_TRUE(group.running());
    int n = 4;
    store::Status refused;
    for (; n < 200; ++n) {
        const store::Result<store::RecPos> added = cat_->addArticle(Numbered(n));
        if (added.value == 0) {
            refused = added.status;
            break;
        }
    }
    ASSERT_LT(n, 200) << "the room did not run out";
    EXPECT_TRUE(refused.is(Fault::Full));
    EXPECT_FALSE(refused.reported);
    EXPECT_TRUE(Texts(messages_.service()).empty());
    group.abort();
    EXPECT_EQ(Articles(), 3);
    EXPECT_EQ(cat_->verify(), std::vector<std::string>{});
}

}  // namespace
}  // namespace store_test
