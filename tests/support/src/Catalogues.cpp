/*
 * Builds articles and catalogues for tests on top of the store's file handler. A global test
 * environment starts the handler before the tests and stops it after them. Records are filled in
 * memory, then added to an open catalogue as one transaction. NewCatalogue relies on a handler
 * that is already started, while MakeCatalogueFile runs one of its own and then puts the previous
 * one back.
 */
#include "support/Catalogues.h"

#include <gtest/gtest.h>

#include "store/FileHandler.h"
#include "tabrixdb/tabrixdb.h"

namespace support {
namespace {

class FileHandlerEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { ASSERT_TRUE(store::StartFileHandler().ok()); }
    void TearDown() override { store::StopFileHandler(); }
};

}  // namespace

bool UseFileHandler() {
    // The static is initialised once, so calls from many places register one environment.
    // Googletest takes ownership of the object, and it has to be registered before the tests are
    // run.
    static const bool registered =
        ::testing::AddGlobalTestEnvironment(new FileHandlerEnvironment) != nullptr;
    return registered;
}

store::ArticleRecord Article(std::string_view name, std::string_view location, Issue issue,
                             std::initializer_list<std::string_view> keywords,
                             std::string_view description) {
    store::ArticleRecord a;
    store::SetText(a.name, name);
    store::SetText(a.location, location);
    a.month = issue.month;
    a.day = issue.day;
    a.year = issue.year;
    a.volumeMajor = issue.volumeMajor;
    a.volumeMinor = issue.volumeMinor;
    std::size_t slot = 0;
    for (std::string_view k : keywords) store::SetText(a.keywords[slot++], k);
    store::SetText(a.description, description);
    return a;
}

void AddArticles(store::Catalogue& catalogue, const std::vector<store::ArticleRecord>& articles) {
    // An empty list opens no transaction at all.
    if (articles.empty())
        return;
    store::Transaction group(catalogue, "AddArticles");
    // A value of 0 counts as a failed add. The expectation lets the loop go on, so each article
    // that fails is named.
    for (const store::ArticleRecord& a : articles)
        EXPECT_NE(catalogue.addArticle(a).value, 0u) << store::TextOf(a.name);
    EXPECT_TRUE(group.commit().ok()) << catalogue.path();
}

std::unique_ptr<store::Catalogue> NewCatalogue(int slot, const std::string& path,
                                               const std::vector<store::ArticleRecord>& articles) {
    std::unique_ptr<store::Catalogue> catalogue = store::Catalogue::Create(slot, path).value;
    EXPECT_NE(catalogue, nullptr) << "Cannot create " << path;
    if (catalogue)
        AddArticles(*catalogue, articles);
    return catalogue;
}

void MakeCatalogueFile(const std::string& path,
                       const std::function<void(store::Catalogue&)>& fill) {
    // Two settings are put aside: the globals the library works with now and those the store
    // keeps. Both are put back at the end, also when the handler does not start.
    tabrixdb::CtreeGlobals* current = tabrixdb::GETCTREEGV();
    tabrixdb::CtreeGlobals* programs = store::KeptCtreeGlobals();
    store::KeepCtreeGlobals(nullptr);
    if (store::StartFileHandler().ok()) {
        // The catalogue lives only inside this if, so it is destroyed before the handler it was
        // made with is stopped.
        if (std::unique_ptr<store::Catalogue> catalogue = NewCatalogue(0, path))
            fill(*catalogue);
        store::StopFileHandler();
    } else {
        ADD_FAILURE() << "Cannot start a file handler of its own for " << path;
    }
    store::KeepCtreeGlobals(programs);
    tabrixdb::SETCTREEGV(current);
}

void MakeCatalogueFile(const std::string& path, const std::vector<store::ArticleRecord>& articles) {
    MakeCatalogueFile(path, [&](store::Catalogue& catalogue) { AddArticles(catalogue, articles); });
}

std::vector<store::ArticleRecord> NumberedArticles(int count) {
    std::vector<store::ArticleRecord> articles;
    // Numbers start at 1: a count of 3 gives "Article 1" to "Article 3", and 0 gives an empty
    // list.
    for (int n = 1; n <= count; ++n)
        articles.push_back(Article("Article " + std::to_string(n), "Magazine", {}, {"Keyword"}));
    return articles;
}

}  // namespace support
