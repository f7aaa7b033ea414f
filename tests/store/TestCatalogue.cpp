/*
 * Gives store tests a throwaway catalogue and helpers that look at it through the store's own
 * calls. The file handler is started before the tests run and stopped after them, while every
 * StoreTest creates a catalogue in a temporary directory of its own and closes it at the end.
 * Lookups go in two steps: an index search gives a position, then the data file is read there,
 * with position 0 meaning not found.
 */
#include "TestCatalogue.h"

#include <stdlib.h>

#include <filesystem>

#include "store/FileHandler.h"
#include "store/FileSet.h"
#include "store/Read.h"
#include "store/RecordOps.h"
#include "store/Verify.h"

namespace store_test {

namespace {

class HandlerEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { ASSERT_TRUE(store::StartFileHandler().ok()); }
    void TearDown() override { store::StopFileHandler(); }
};

// Runs during static initialisation, so the environment is registered before the tests start.
// GoogleTest takes ownership of the object, so nothing here deletes it.
const auto* const handler = ::testing::AddGlobalTestEnvironment(new HandlerEnvironment);

}  // namespace

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "store-test-XXXXXX").string();
    // mkdtemp replaces the X characters inside pattern itself, so pattern holds the real directory
    // name afterwards.
    dir_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    EXPECT_FALSE(dir_.empty());
}

TempDir::~TempDir() {
    std::error_code ec;
    // Read-only files and folders made by a test are removed too.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(dir_, ec);
}

store::ArticleRecord Article(const std::string& name, const std::string& location, Issue issue,
                             std::initializer_list<const char*> keywords,
                             const std::string& description) {
    store::ArticleRecord a;
    store::SetText(a.name, name);
    store::SetText(a.location, location);
    a.month = issue.month;
    a.day = issue.day;
    a.year = issue.year;
    a.volumeMajor = issue.volumeMajor;
    a.volumeMinor = issue.volumeMinor;
    std::size_t slot = 0;
    // Keywords fill the slots from 0 in list order; slots after the last one keep their default
    // content.
    for (const char* k : keywords) store::SetText(a.keywords[slot++], k);
    store::SetText(a.description, description);
    return a;
}

std::vector<std::string> Shown(const platform::RecordingMessageBoxService& service) {
    std::vector<std::string> out;
    for (const auto& box : service.shown()) out.push_back(box.caption + "|" + box.text);
    return out;
}

void StoreTest::SetUp() {
    path_ = dir_.path("CAT.DAT");
    ASSERT_TRUE(store::CreateDatabaseFiles(kBase, path_));
    // Set only once creation has succeeded, so that TearDown does not close files that were never
    // opened.
    open_ = true;
    ASSERT_TRUE(messages_->shown().empty());
}

void StoreTest::TearDown() {
    if (open_)
        store::CloseDatabaseFiles(kBase);
}

std::vector<store::RecPos> StoreTest::AddAll(const std::vector<store::ArticleRecord>& articles) {
    std::vector<store::RecPos> positions;
    for (const auto& a : articles) {
        EXPECT_TRUE(store::AddArticleRecord(kArticles, a)) << a.name;
        positions.push_back(store::FindArticleRecord(kBase + store::kArticleNameIndex,
                                                     store::kIndexArticleName, a));
    }
    // Compares every box recorded so far, not just those of this call, so a test that expects a
    // box must clear it before adding more.
    EXPECT_EQ(Shown(messages_.service()), std::vector<std::string>{});
    return positions;
}

store::KeywordRecord StoreTest::Keyword(const std::string& name) {
    store::KeywordRecord k;
    store::SetText(k.name, name);
    const store::RecPos p =
        store::FindKeywordRecord(kBase + store::kKeywordNameIndex, store::kIndexKeywordName, k);
    store::KeywordRecord found;
    if (p != 0) {
        EXPECT_TRUE(store::ReadKeywordRecord(kKeywords, p, &found));
    }
    return found;
}

store::LocationRecord StoreTest::Location(const std::string& name, Issue issue) {
    store::LocationRecord l;
    store::SetText(l.name, name);
    l.month = issue.month;
    l.day = issue.day;
    l.year = issue.year;
    l.volumeMajor = issue.volumeMajor;
    l.volumeMinor = issue.volumeMinor;
    const store::RecPos p =
        store::FindLocationRecord(kBase + store::kLocationNameIndex, store::kIndexLocationName, l);
    store::LocationRecord found;
    if (p != 0) {
        EXPECT_TRUE(store::ReadLocationRecord(kLocations, p, &found));
    }
    return found;
}

void StoreTest::ExpectConsistent() {
    // Comparing with an empty list makes a failure print the findings themselves.
    EXPECT_EQ(store::VerifyCatalogue(kBase), std::vector<std::string>{});
}

}  // namespace store_test
