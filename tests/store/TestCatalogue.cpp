/*
 * Opens a new catalogue for each test and gives tests ways to fill it, look records up, read the
 * recorded message boxes and damage the stored files. SetUp creates the catalogue in the temporary
 * folder and TearDown lets go of it; in between, the helpers share cat_ and messages_. The lookups
 * go through the catalogue, while the damage helpers first find a record that way and then call
 * tabrixdb on the data and index files directly, so the record has to be there.
 */
#include "TestCatalogue.h"

#include "platform/TextFormat.h"
#include "store/Changes.h"
#include "tabrixdb/tabrixdb.h"

namespace store_test {

// Its initialiser runs before main, which registers the handler's start ahead of the tests;
// nothing reads the value.
[[maybe_unused]] const bool kHandler = support::UseFileHandler();

std::vector<std::string> Shown(const platform::RecordingMessageBoxService& service) {
    std::vector<std::string> out;
    for (const auto& box : service.shown()) out.push_back(box.caption + "|" + box.text);
    return out;
}

std::vector<std::string> Texts(const platform::RecordingMessageBoxService& service) {
    std::vector<std::string> out;
    for (const auto& box : service.shown()) out.push_back(box.text);
    return out;
}

std::string DamageBox(const std::string& path, resources::StringId what) {
    return "Tabrix|" +
           platform::FormatTextId(resources::kDamageFound, {path, platform::LoadText(what), path});
}

void StoreTest::SetUp() {
    path_ = dir_.path("CAT.DAT");
    cat_ = std::move(store::Catalogue::Create(kBase / store::kFilesPerCatalogue, path_).value);
    ASSERT_NE(cat_, nullptr);
    ASSERT_TRUE(messages_->shown().empty());
}

void StoreTest::TearDown() {
    cat_.reset();
}

std::vector<store::RecPos> StoreTest::AddAll(const std::vector<store::ArticleRecord>& articles) {
    std::vector<store::RecPos> positions;
    for (const auto& a : articles) {
        const store::Result<store::RecPos> added = cat_->addArticle(a);
        EXPECT_NE(added.value, 0u) << a.name;
        EXPECT_EQ(cat_->find(a).position, added.value) << a.name;
        positions.push_back(added.value);
    }
    // Takes in the boxes of earlier steps too, so a test that provoked one has to clear it before
    // adding articles.
    EXPECT_EQ(Shown(messages_.service()), std::vector<std::string>{});
    return positions;
}

store::KeywordRecord StoreTest::Keyword(const std::string& name) {
    store::KeywordRecord k;
    store::SetText(k.name, name);
    const store::Found f = cat_->find(store::KeywordOrder::ByName, k);
    store::KeywordRecord found;
    if (f) {
        EXPECT_TRUE(cat_->read(f.position, found).ok());
    }
    return found;
}

store::LocationRecord StoreTest::Location(const std::string& name, Issue issue) {
    const store::LocationRecord l = store::LocationOf(Article("", name, issue));
    const store::Found f = cat_->find(store::LocationOrder::ByName, l);
    store::LocationRecord found;
    if (f) {
        EXPECT_TRUE(cat_->read(f.position, found).ok());
    }
    return found;
}

void StoreTest::ExpectConsistent() {
    EXPECT_EQ(cat_->verify(), std::vector<std::string>{});
}

namespace {

// Takes the record at `at` and its name and usage entries out of the files
// from `data` on (data + 1: names, data + 2: usage).
template <typename Keys>
void DropRecord(int data, store::RecPos at, const Keys& keys) {
    // A position of 0 means there was no such record; stopping here leaves the files untouched.
    ASSERT_NE(at, 0u);
    ASSERT_EQ(tabrixdb::DELCHK(data + 1, keys.name.data(), at), 0);
    ASSERT_EQ(tabrixdb::DELCHK(data + 2, keys.usage.data(), at), 0);
    ASSERT_EQ(tabrixdb::RETVREC(data, at), 0);
}

}  // namespace

void StoreTest::DropKeywordRecord(const std::string& name) {
    // The usage key is made from the stored record, count included, so the probe with only a name
    // would not match its entry.
    const store::KeywordRecord k = Keyword(name);
    store::KeywordRecord probe;
    store::SetText(probe.name, name);
    DropRecord(kKeywords, cat_->find(store::KeywordOrder::ByName, probe).position,
               store::MakeKeywordKeys(k));
}

void StoreTest::DropLocationRecord(const std::string& name, Issue issue) {
    const store::LocationRecord l = Location(name, issue);
    DropRecord(kLocations, cat_->find(store::LocationOrder::ByName, l).position,
               store::MakeLocationKeys(l));
}

void StoreTest::CountKeywordOnceMore(const std::string& name) {
    store::KeywordRecord k = Keyword(name);
    const store::RecPos at = cat_->find(store::KeywordOrder::ByName, k).position;
    ASSERT_NE(at, 0u);
    // The old usage entry goes out while k still has the old count; after the increment its key
    // could no longer be made from k. The position stays the same, so the name entry needs no
    // change.
    ASSERT_EQ(tabrixdb::DELCHK(kKeywords + 2, store::MakeKeywordKeys(k).usage.data(), at), 0);
    ++k.count;
    const std::vector<std::uint8_t> stored = store::EncodeKeywordRecord(k);
    ASSERT_EQ(
        tabrixdb::WRTVREC(kKeywords, at, stored.data(), static_cast<std::uint32_t>(stored.size())),
        0);
    ASSERT_EQ(tabrixdb::ADDKEY(kKeywords + 2, store::MakeKeywordKeys(k).usage.data(), at, 0), 0);
}

}  // namespace store_test
