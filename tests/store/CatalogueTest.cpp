// The catalogue handle: its lifetime in a slot, the calls by record kind and
// sort order, and the status each call gives beside its box.
#include "store/Catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "TestCatalogue.h"
#include "store/FileHandler.h"
#include "store/FileSet.h"
#include "tabrixdb/tabrixdb.h"

namespace store_test {
namespace {

using store::Catalogue;
using store::Found;
using store::KeywordOrder;
using store::LocationOrder;
using store::Order;
using store::RecordKind;
using store::RecPos;
using store::Status;

constexpr int kSlot = 2;  // away from slot 0, so that file numbers are not taken for offsets

class CatalogueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Catalogue::Opened created = Catalogue::Create(kSlot, dir_.path("CAT.DAT"));
        ASSERT_TRUE(created.status.ok());
        ASSERT_NE(created.value, nullptr);
        cat_ = std::move(created.value);
        ASSERT_TRUE(messages_->shown().empty());
    }

    std::vector<RecPos> AddAll(const std::vector<store::ArticleRecord>& articles) {
        std::vector<RecPos> positions;
        for (const auto& a : articles) {
            const store::Result<RecPos> added = cat_->addArticle(a);
            EXPECT_TRUE(added.status.ok()) << a.name;
            EXPECT_NE(added.value, 0u);
            positions.push_back(added.value);
        }
        EXPECT_EQ(Shown(messages_.service()), std::vector<std::string>{});
        return positions;
    }

    // Names in an order, from its first entry through next().
    std::vector<std::string> Walked(Order order) {
        std::vector<std::string> names;
        for (Found f = cat_->first(order); f; f = cat_->next(order))
            names.push_back(NameAt(order, f));
        return names;
    }
    std::string NameAt(Order order, const Found& f) {
        if (order == Order::KeywordName || order == Order::KeywordUsage) {
            store::KeywordRecord k;
            EXPECT_TRUE(cat_->read(f.position, k).ok());
            return std::string(store::TextOf(k.name));
        }
        if (order == Order::LocationName || order == Order::LocationUsage) {
            store::LocationRecord l;
            EXPECT_TRUE(cat_->read(f.position, l).ok());
            return std::string(store::TextOf(l.name));
        }
        store::ArticleRecord a;
        EXPECT_TRUE(cat_->read(f.position, a).ok());
        return std::string(store::TextOf(a.name));
    }

    static void ExpectFailure(const Status& s, std::string_view where, int error, bool reported) {
        EXPECT_FALSE(s.ok());
        EXPECT_EQ(s.where, where);
        EXPECT_EQ(s.error, error);
        EXPECT_EQ(s.reported, reported);
    }

    TempDir dir_;
    platform::ScopedRecordingMessages messages_;
    std::unique_ptr<Catalogue> cat_;
};

TEST_F(CatalogueTest, HandleOwnsTheSlotsFilesUntilItGoes) {
    EXPECT_EQ(cat_->slot(), kSlot);
    EXPECT_EQ(cat_->baseFile(), 24);
    EXPECT_EQ(cat_->path(), dir_.path("CAT.DAT"));
    EXPECT_TRUE(cat_->isOpen());
    // The slot's numbers are the catalogue's: its article name index is 27.
    EXPECT_EQ(tabrixdb::IDXENT(27), 0);
    EXPECT_EQ(tabrixdb::uerr_cod(), 0);
    AddAll({Article("a", "l", {}, {"k"})});
    EXPECT_EQ(tabrixdb::IDXENT(27), 1);

    // A second handle on the same file is refused (the file is locked).
    Catalogue::Opened twice = Catalogue::Open(3, cat_->path());
    EXPECT_EQ(twice.value, nullptr);
    ExpectFailure(twice.status, "OpenDatabaseFiles", tabrixdb::kFileLocked, true);
    ASSERT_EQ(messages_->shown().size(), 1u);
    EXPECT_EQ(messages_->shown()[0].text,
              "Cannot open file " + cat_->path() + ". Error " +
                  std::to_string(tabrixdb::kFileLocked) +
                  ".\n\nThe catalogue is open in another program: close it there, then open it "
                  "here again.");
    messages_->clear();

    // Going closes the files: the file opens again, in another slot, with its
    // article, and the old slot is free for another catalogue.
    const std::string path = cat_->path();
    cat_.reset();
    Catalogue::Opened again = Catalogue::Open(4, path);
    ASSERT_TRUE(again.status.ok());
    EXPECT_EQ(again.value->recordCount(RecordKind::Article).value, 1);
    Catalogue::Opened other = Catalogue::Create(kSlot, dir_.path("OTHER.DAT"));
    EXPECT_TRUE(other.status.ok());
    // An explicit close says how it went, and a second close does nothing.
    EXPECT_TRUE(again.value->close().ok());
    EXPECT_FALSE(again.value->isOpen());
    EXPECT_TRUE(again.value->close().ok());
    EXPECT_TRUE(messages_->shown().empty());
}

TEST_F(CatalogueTest, FailedOpensAndClosesSayWhereAndWhy) {
    // A missing file, "Create it?" answered Cancel: nothing created, no handle.
    const std::string missing = dir_.path("MISSING.DAT");
    Catalogue::Opened refused = Catalogue::Open(3, missing);
    EXPECT_EQ(refused.value, nullptr);
    ExpectFailure(refused.status, "OpenDatabaseFiles", 0, true);
    EXPECT_FALSE(std::filesystem::exists(missing));
    // A file that is no catalogue.
    const std::string junk = dir_.path("JUNK.DAT");
    std::ofstream(junk) << "not a catalogue";
    Catalogue::Opened bad = Catalogue::Open(3, junk);
    EXPECT_EQ(bad.value, nullptr);
    EXPECT_EQ(bad.status.where, "OpenDatabaseFiles");
    EXPECT_NE(bad.status.error, 0);
    EXPECT_EQ(messages_->shown().size(), 2u);
    // Create where no file can be made.
    Catalogue::Opened nowhere = Catalogue::Create(3, dir_.path("no/such/dir/X.DAT"));
    EXPECT_EQ(nowhere.value, nullptr);
    EXPECT_EQ(nowhere.status.where, "CreateDatabaseFiles");
    EXPECT_NE(nowhere.status.error, 0);
    messages_->clear();

    // A member closed behind the handle's back: closing reports it, closes
    // the rest, and the status is that failure.
    ASSERT_EQ(tabrixdb::CLSFIL(cat_->baseFile() + store::kKeywordUsageIndex, 0), 0);
    ExpectFailure(cat_->close(), "CloseDatabaseFiles", tabrixdb::kFileNotActive, true);
    EXPECT_EQ(messages_->shown().size(), 1u);
    EXPECT_FALSE(cat_->isOpen());
}

TEST_F(CatalogueTest, ReadsFindsAndWalksByOrder) {
    const auto pos = AddAll({Article("b", "Mag", {5, 0, 90}, {"pear", "apple"}),
                             Article("a", "Mag", {6, 0, 90}, {"pear"}),
                             Article("c", "Weekly", {}, {"pear", "fig", "apple"})});
    // Counts of the three data files and entries of the indexes.
    EXPECT_EQ(cat_->recordCount(RecordKind::Article).value, 3);
    EXPECT_EQ(cat_->recordCount(RecordKind::Keyword).value, 3);
    EXPECT_EQ(cat_->recordCount(RecordKind::Location).value, 3);
    EXPECT_EQ(cat_->entryCount(Order::ArticleKeyword).value, 6);
    EXPECT_EQ(cat_->entryCount(Order::KeywordUsage).value, 3);

    EXPECT_EQ(Walked(Order::ArticleName), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Walked(Order::KeywordName), (std::vector<std::string>{"apple", "fig", "pear"}));
    // fig 1, apple 2, pear 3.
    EXPECT_EQ(Walked(Order::KeywordUsage), (std::vector<std::string>{"fig", "apple", "pear"}));
    EXPECT_EQ(Walked(Order::LocationName), (std::vector<std::string>{"Mag", "Mag", "Weekly"}));
    EXPECT_EQ(NameAt(Order::ArticleName, cat_->last(Order::ArticleName)), "c");
    EXPECT_EQ(cat_->previous(Order::ArticleName).position, pos[0]);  // from c back to b
    EXPECT_EQ(cat_->atPercent(Order::ArticleName, 0).position, pos[1]);
    std::vector<RecPos> walked;
    EXPECT_TRUE(cat_->walk(Order::ArticleName,
                           [&](RecPos p) {
                               walked.push_back(p);
                               return walked.size() < 2;
                           })
                    .ok());
    EXPECT_EQ(walked, (std::vector<RecPos>{pos[1], pos[0]}));

    // Finds by kind and order, from the key of the record handed in.
    EXPECT_EQ(cat_->find(Article("B", "MAG", {5, 0, 90})).position, pos[0]);
    EXPECT_EQ(cat_->findNext(Article("a", "Mag", {6, 0, 90})).position, pos[0]);
    EXPECT_EQ(cat_->findPrevious(Article("a", "Mag", {6, 0, 90})).position, 0u);
    store::KeywordRecord apple;
    store::SetText(apple.name, "apple");
    const Found byName = cat_->find(KeywordOrder::ByName, apple);
    ASSERT_TRUE(byName);
    ASSERT_TRUE(cat_->read(byName.position, apple).ok());
    EXPECT_EQ(apple.count, 2);
    EXPECT_EQ(cat_->find(KeywordOrder::ByUsage, apple).position, byName.position);
    EXPECT_EQ(NameAt(Order::KeywordUsage, cat_->findNext(KeywordOrder::ByUsage, apple)), "pear");
    EXPECT_EQ(NameAt(Order::KeywordName, cat_->findNext(KeywordOrder::ByName, apple)), "fig");
    EXPECT_EQ(NameAt(Order::KeywordUsage, cat_->findPrevious(KeywordOrder::ByUsage, apple)), "fig");
    store::LocationRecord weekly;
    store::SetText(weekly.name, "Weekly");
    weekly.count = 1;
    const Found w = cat_->find(LocationOrder::ByUsage, weekly);
    EXPECT_TRUE(w);
    EXPECT_EQ(cat_->find(LocationOrder::ByName, weekly).position, w.position);
    EXPECT_FALSE(cat_->findNext(LocationOrder::ByName, weekly));
    EXPECT_TRUE(messages_->shown().empty());
}

// Names bunched under a few beginnings, as in real catalogues: the entry at
// p % of the name order is the one ranked there, and each article's ordinal
// is its rank, in the name order and in the keyword and location orders.
TEST_F(CatalogueTest, AtPercentAndOrdinalFollowTheRealOrder) {
    std::vector<store::ArticleRecord> articles;
    for (int i = 0; i < 900; ++i) {
        const char* start = i % 10 < 6 ? "The " : i % 10 < 9 ? "A" : "Z";
        const std::string keyword = "k" + std::to_string(i % 37);
        articles.push_back(Article(std::string(start) + std::to_string(i * 7919 % 1000), "Mag",
                                   {static_cast<std::uint8_t>(1 + i % 12), 0, 90},
                                   {keyword.c_str()}));
    }
    AddAll(articles);
    std::vector<std::string> order = Walked(Order::ArticleName);
    ASSERT_EQ(order.size(), 900u);
    for (int p : {0, 21, 30, 44, 50, 82, 89, 100}) {
        const std::size_t rank = (899 * p + 50) / 100;
        EXPECT_EQ(NameAt(Order::ArticleName, cat_->atPercent(Order::ArticleName, p)), order[rank])
            << p << " %";
    }
    for (int i = 0; i < 900; i += 37) {
        const std::size_t rank = static_cast<std::size_t>(
            std::find(order.begin(), order.end(), store::TextOf(articles[i].name)) - order.begin());
        EXPECT_EQ(cat_->ordinalOf(articles[i]).value, static_cast<std::int32_t>(rank));
    }
    store::KeywordRecord k;
    store::SetText(k.name, "k10");
    EXPECT_EQ(cat_->ordinalOf(KeywordOrder::ByName, k).value, 2);  // after k0 and k1
    store::LocationRecord l;
    store::SetText(l.name, "Mag");
    l.volumeMajor = 0;
    EXPECT_EQ(cat_->ordinalOf(LocationOrder::ByName, l).value, 0);
    EXPECT_TRUE(messages_->shown().empty());
}

TEST_F(CatalogueTest, FailuresComeBackWithTheirBoxes) {
    const auto pos = AddAll({Article("a", "Mag", {}, {"k"})});
    // A read at a position that is no record: the box and the same status.
    store::ArticleRecord a;
    const Status read = cat_->read(7, a);
    EXPECT_EQ(read.where, "ReadArticleRecord");
    EXPECT_NE(read.error, 0);
    EXPECT_TRUE(read.reported);
    EXPECT_EQ(Shown(messages_.service()),
              (std::vector<std::string>{"ReadArticleRecord|Error " + std::to_string(read.error) +
                                        ". File Number 26."}));
    messages_->clear();

    // A percentage out of range: nothing shown, and the status says so.
    const Found fraction = cat_->atPercent(Order::ArticleName, 101);
    EXPECT_FALSE(fraction);
    ExpectFailure(fraction.status, "GetFractionRecord", tabrixdb::kBadFraction, false);
    // Nothing found is no failure.
    EXPECT_TRUE(cat_->find(Article("b", "Mag")).status.ok());

    // A duplicate is refused: no position, the box, the handler's number.
    const store::Result<RecPos> duplicate = cat_->addArticle(Article("A", "MAG", {}, {"k"}));
    EXPECT_EQ(duplicate.value, 0u);
    ExpectFailure(duplicate.status, "AddArticleRecord", tabrixdb::kKeyExists, true);
    EXPECT_EQ(Shown(messages_.service()),
              (std::vector<std::string>{"Tabrix|Could not add duplicate article 'A'"}));
    messages_->clear();

    // Damage that an inner step meets (the location record is not in its
    // index): the delete is undone and refused, the article stays, and the
    // status is the step's; the box says the catalogue is damaged.
    store::LocationRecord mag;
    store::SetText(mag.name, "Mag");
    mag.count = 1;
    const Found location = cat_->find(LocationOrder::ByName, mag);
    ASSERT_TRUE(location);
    const store::LocationKeys keys = store::MakeLocationKeys(mag);
    ASSERT_EQ(tabrixdb::DELCHK(cat_->baseFile() + store::kLocationNameIndex, keys.name.data(),
                               location.position),
              0);
    const store::Result<bool> deleted = cat_->deleteArticle(pos[0]);
    EXPECT_FALSE(deleted.value);
    ExpectFailure(deleted.status, "DeleteLocationRecord", -1, true);
    EXPECT_EQ(Shown(messages_.service()),
              (std::vector<std::string>{DamageBox(cat_->path(), resources::kDamageMissingEntry)}));
    EXPECT_TRUE(cat_->find(Article("a", "Mag")));
}

TEST_F(CatalogueTest, SearchFillsAnOwnedListAndSaysHowManyMatched) {
    AddAll({Article("a1", "Review", {}, {"Sort", "Trees"}), Article("a2", "Review", {}, {"Trees"}),
            Article("a3", "Monthly", {}, {"Graphs"})});
    store::SearchCriteria criteria;
    criteria.keywords = {"trees", "graphs"};
    criteria.andConnector = {false};
    {
        recordlists::RecordList results;
        const store::Result<std::uint32_t> found = cat_->findMatchingArticles(criteria, results);
        EXPECT_TRUE(found.status.ok());
        EXPECT_EQ(found.value, 3u);
        std::vector<std::string> names;
        for (RecPos p : results) names.push_back(NameAt(Order::ArticleName, {p, {}}));
        EXPECT_EQ(names, (std::vector<std::string>{"a1", "a2", "a3"}));
    }
    EXPECT_FALSE(recordlists::ListPoolExists());

    // With memory for two in the pool the result holds the first two, the
    // value still says three matched, and no box comes up.
    recordlists::SetListPoolLimit(2);
    recordlists::RecordList results;
    const store::Result<std::uint32_t> found = cat_->findMatchingArticles(criteria, results);
    EXPECT_TRUE(found.status.ok());
    EXPECT_EQ(found.value, 3u);
    EXPECT_EQ(results.size(), 2u);
    EXPECT_TRUE(messages_->shown().empty());
    recordlists::SetListPoolLimit(0);
}

TEST_F(CatalogueTest, ATransactionKeepsItsChangesOnlyWhenCommitted) {
    {
        store::Transaction group(*cat_, "Test");
        ASSERT_TRUE(group.running());
        AddAll({Article("a", "Mag", {}, {"k"})});
        EXPECT_TRUE(group.commit(true).ok());  // and the next one begins
        EXPECT_TRUE(group.running());
        AddAll({Article("b", "Mag", {}, {"k"})});
        EXPECT_TRUE(group.commit().ok());
        EXPECT_FALSE(group.running());
        EXPECT_TRUE(group.commit().ok());  // a second commit does nothing
    }
    {
        store::Transaction group(*cat_, "Test");  // undone by going
        AddAll({Article("c", "Mag", {}, {"k", "other"})});
        EXPECT_EQ(cat_->recordCount(RecordKind::Article).value, 3);
    }
    EXPECT_EQ(cat_->recordCount(RecordKind::Article).value, 2);
    EXPECT_EQ(cat_->recordCount(RecordKind::Keyword).value, 1);
    // What was committed is in the file: another look at it, through the
    // consistency check of the closed file, finds both articles sound.
    const std::string path = cat_->path();
    ASSERT_TRUE(cat_->close().ok());
    EXPECT_EQ(Catalogue::VerifyFile(path, kSlot), std::vector<std::string>{});
    Catalogue::Opened again = Catalogue::Open(kSlot, path);
    ASSERT_TRUE(again.status.ok());
    EXPECT_EQ(again.value->recordCount(RecordKind::Article).value, 2);
    EXPECT_EQ(again.value->verify(), std::vector<std::string>{});
}

TEST(FileHandlerTest, StartGivesFiveSlotsAndKeepsTheStateForActivation) {
    platform::ScopedRecordingMessages messages;
    ASSERT_NE(store::KeptCtreeGlobals(), nullptr);  // the environment's
    ASSERT_TRUE(store::StartFileHandler().ok());    // released and replaced
    tabrixdb::CtreeGlobals* const mine = store::KeptCtreeGlobals();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(tabrixdb::GETCTREEGV(), mine);
    // 60 file numbers: the last slot's last number is there, the next is not.
    TempDir dir;
    {
        Catalogue::Opened last = Catalogue::Create(store::kMaxCatalogues - 1, dir.path("L.DAT"));
        EXPECT_TRUE(last.status.ok());
    }
    EXPECT_EQ(tabrixdb::CREDAT(60, dir.path("X.DAT").c_str(), 0, 0, 0), tabrixdb::kBadFileNumber);
    // Activation makes the kept state current again.
    tabrixdb::CtreeGlobals* const other = tabrixdb::INITCTREEGV();
    ASSERT_NE(other, nullptr);
    store::ActivateCtreeGlobals();
    EXPECT_EQ(tabrixdb::GETCTREEGV(), mine);
    tabrixdb::FREECTREEGV(other);
    EXPECT_TRUE(messages->shown().empty());
    // Stopping forgets the state; the tests go on with a fresh one.
    store::StopFileHandler();
    EXPECT_EQ(store::KeptCtreeGlobals(), nullptr);
    ASSERT_TRUE(store::StartFileHandler().ok());
}

}  // namespace
}  // namespace store_test
