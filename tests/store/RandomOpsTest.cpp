// Random adds and deletes keep the catalogue consistent, and the consistency
// check finds each kind of damage.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>

#include "TestCatalogue.h"
#include "tabrixdb/tabrixdb.h"

namespace store_test {
namespace {

// Plays random adds and deletes against a model, a std::map from name key to record position, and
// after each step compares results, message boxes and the record count with it. The second test
// goes the other way: it starts from a small consistent catalogue, damages it through the handler
// or a fixture helper, and looks for the expected line in what verify() reports. Both lean on
// ExpectConsistent, the first at intervals and at the end, the second to show that nothing was
// wrong before the damage.
class RandomOpsTest : public StoreTest {};

TEST_F(RandomOpsTest, AddsAndDeletesKeepTheInvariants) {
    // Keywords and locations that differ only in case or trailing blanks, and
    // the code page's own case pairs.
    const char* keywords[] = {"tree",
                              "Tree",
                              "TREE",
                              "tree ",
                              "sort",
                              "Sort",
                              "graph",
                              "heap",
                              "\x9a"
                              "alter",
                              "\x8a"
                              "ALTER",
                              "\xff"
                              "",
                              "\x9f"};
    const char* locations[] = {"Review", "REVIEW", "Monthly",
                               "\x9c"
                               "uvre",
                               "\x8c"
                               "UVRE"};
    // The seed is fixed, so a failing step named in the trace comes up again on the next run.
    const std::uint32_t seed = 20261220;
    std::mt19937 random(seed);
    // Gives 0 to n - 1, so n must be above zero: the remainder by zero is undefined.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };

    std::map<store::ArticleNameKey, store::RecPos> model;  // articles by name key
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step));
        messages_->clear();
        // Two draws in three add. An empty model forces an add, since there is nothing to delete
        // and pick(0) must not be called.
        if (model.empty() || pick(3) != 0) {
            store::ArticleRecord a = Article(
                "article " + std::to_string(pick(60)), locations[pick(5)],
                {static_cast<std::uint8_t>(pick(3)), 0, static_cast<std::uint8_t>(90 + pick(2)),
                 static_cast<std::uint8_t>(pick(2)), 0});
            const int n = pick(6);
            for (int i = 0; i < n; ++i) {
                // A slot drawn twice keeps the later text and others stay empty, so articles come
                // with gaps as well as repeated keywords.
                store::SetText(a.keywords[pick(10)], keywords[pick(std::size(keywords))]);
            }
            const store::ArticleNameKey key = store::MakeArticleNameKey(a);
            // Looked up before the add, because the model gains the key further down.
            const bool duplicate = model.count(key) != 0;
            const store::Result<store::RecPos> added = cat_->addArticle(a);
            EXPECT_EQ(added.value != 0, !duplicate);
            EXPECT_EQ(store::Catalogue::IsDuplicate(added.status), duplicate);
            EXPECT_EQ(messages_->shown().size(), duplicate ? 1u : 0u);
            if (!duplicate) {
                EXPECT_EQ(cat_->find(a).position, added.value);
                model[key] = added.value;
            }
        } else {
            auto it = model.begin();
            // The draw is below size(), so the iterator stops on an element and never at end().
            std::advance(it, pick(static_cast<int>(model.size())));
            EXPECT_TRUE(cat_->deleteArticle(it->second).value);
            EXPECT_TRUE(messages_->shown().empty());
            model.erase(it);
        }
        // True at steps 19, 39 and so on up to 399; the full check is left out of the steps
        // between.
        if (step % 20 == 19)
            ExpectConsistent();
        EXPECT_EQ(Count(store::RecordKind::Article), static_cast<std::int32_t>(model.size()));
        // Later steps would only repeat the first failure, so the trace stays with the step that
        // caused it.
        if (HasFailure())
            break;
    }
    ExpectConsistent();
    EXPECT_TRUE(cat_->close().ok());
    EXPECT_EQ(store::Catalogue::VerifyFile(path_), std::vector<std::string>{});
    EXPECT_TRUE(messages_->shown().empty());
}

// Each kind of damage the check must find.
TEST_F(RandomOpsTest, CheckFindsDamage) {
    struct Case {
        const char* what;
        // Gets the position of the one article in the catalogue; cases that damage something else
        // ignore it.
        std::function<void(store::RecPos article)> damage;
        const char* expected;  // part of a reported line
    };
    const Case cases[] = {
        {"keyword counted without an article", [&](store::RecPos) { CountKeywordOnceMore("k"); },
         "count 2, used by 1"},
        {"location record gone", [&](store::RecPos) { DropLocationRecord("l", {}); },
         "has no record"},
        {"keyword entry for a keyword not carried",
         [&](store::RecPos p) {
             // The article carries only "k", so an entry under "other" that points at it has no
             // keyword behind it.
             const auto key = store::MakeArticleKeywordKey("other");
             tabrixdb::ADDKEY(kBase + store::kArticleKeywordIndex, key.data(), p, 0);
         },
         "does not carry"},
        {"location entry missing",
         [&](store::RecPos p) {
             // The same location and all-zero issue as the article below, so this is the key of
             // its one location entry.
             const auto key = store::MakeArticleLocationKey("l", 0, 0, 0, 0, 0);
             tabrixdb::DELCHK(kBase + store::kArticleLocationIndex, key.data(), p);
         },
         "0 location entries"},
        {"usage entry missing",
         [&](store::RecPos) {
             // The usage key starts with the count, so the count must be 1, as stored, for the key
             // to match the entry.
             store::KeywordRecord k;
             store::SetText(k.name, "k");
             k.count = 1;
             const auto keys = store::MakeKeywordKeys(k);
             const store::RecPos at =
                 tabrixdb::EQLKEY(kBase + store::kKeywordNameIndex, keys.name.data());
             tabrixdb::DELCHK(kBase + store::kKeywordUsageIndex, keys.usage.data(), at);
         },
         "no usage entry"},
        {"article record without its entries",
         [&](store::RecPos) {
             // Written straight through the handler with a name entry alone, so the NumRecs figure
             // stays at 1 while two records exist.
             const auto stored = store::EncodeArticleRecord(Article("x", "y"));
             const auto n = static_cast<std::uint32_t>(stored.size());
             const store::RecPos at = tabrixdb::NEWVREC(kArticles, n);
             tabrixdb::WRTVREC(kArticles, at, stored.data(), n);
             const auto key = store::MakeArticleNameKey(Article("x", "y"));
             tabrixdb::ADDKEY(kBase + store::kArticleNameIndex, key.data(), at, 0);
         },
         "NumRecs is 1 but it holds 2 records"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Destroys the old catalogue first. Without this, Create would run on the same slot and
        // path while the old object still lived, as the assignment comes after the call.
        cat_.reset();
        cat_ = std::move(store::Catalogue::Create(0, path_).value);
        ASSERT_NE(cat_, nullptr);
        const auto pos = AddAll({Article("a", "l", {}, {"k"})});
        ExpectConsistent();
        c.damage(pos[0]);
        const auto problems = cat_->verify();
        // One kind of damage may be reported in several lines; a single line holding the expected
        // part is enough.
        EXPECT_TRUE(std::any_of(problems.begin(), problems.end(), [&](const std::string& line) {
            return line.find(c.expected) != std::string::npos;
        })) << ::testing::PrintToString(problems);
    }
}

}  // namespace
}  // namespace store_test
