// Keyword and location searches, and the combination of criteria.
#include <gtest/gtest.h>

#include <algorithm>

#include "TestCatalogue.h"
#include "recordlists/RecordList.h"
#include "store/Search.h"
#include "tabrixdb/tabrixdb.h"

namespace store_test {
namespace {

using store::kAnyValue;
using Names = std::vector<std::string>;

// Short name for the tables below. Zero is not a wildcard: it matches just the issue fields that
// are zero.
constexpr std::uint8_t A = kAnyValue;

class SearchTest : public StoreTest {
  protected:
    // "Sort" and "Sorting", and "Review" and "Reviews", let the cases tell a whole match from a
    // match on the beginning. Articles with the same keyword are found in the order added here, so
    // changing that order changes the expected lists.
    void SetUp() override {
        StoreTest::SetUp();
        // Issue: month, day, year, volume major, volume minor.
        AddAll({
            Article("a1", "Review", {5, 0, 90, 3, 1}, {"Sort"}),
            Article("a2", "Review", {1, 0, 91, 3, 2}, {"SORT", "Trees"}),
            Article("a3", "Review", {7, 0, 89, 2, 1}, {"Sorting"}),
            Article("a4", "Reviews", {1, 0, 90, 3, 1}, {"Trees", "Graphs", "Heaps"}),
            Article("a5", "Monthly", {0, 0, 0, 0, 0}),
        });
    }
    // The lists of a test body are gone by the time this runs, so a list pool that still exists
    // means some list was left behind.
    void TearDown() override {
        StoreTest::TearDown();
        EXPECT_FALSE(recordlists::ListPoolExists());
    }

    std::string NameAt(store::RecPos p) {
        store::ArticleRecord a;
        EXPECT_TRUE(cat_->read(p, a).ok());
        return std::string(store::TextOf(a.name));
    }
    // Every position the steps return, in order, repeats included.
    Names KeywordSteps(const std::string& text) {
        Names out;
        store::ArticleKeywordKey key;
        for (store::RecPos p = cat_->searchFirst(key, text).position; p != 0;
             p = cat_->searchNext(key, text).position) {
            out.push_back(NameAt(p));
        }
        return out;
    }
    Names LocationSteps(const std::string& text, std::uint8_t month, std::uint8_t day,
                        std::uint8_t year, std::uint8_t major, std::uint8_t minor) {
        Names out;
        const store::LocationCriterion criterion{text, month, day, year, major, minor};
        store::ArticleLocationKey key;
        for (store::RecPos p = cat_->searchFirst(key, criterion).position; p != 0;
             p = cat_->searchNext(key, criterion).position) {
            out.push_back(NameAt(p));
        }
        return out;
    }
    Names ListNames(const recordlists::RecordList& list) {
        Names out;
        for (const store::RecPos p : list) out.push_back(NameAt(p));
        return out;
    }
};

TEST_F(SearchTest, KeywordSteps) {
    struct Case {
        const char* text;
        Names found;
    };
    // Without a star the whole keyword has to match, so "Tree" doesn't find "Trees". A star ends
    // the comparison and what follows it is ignored: "SO*RT" finds the same as "SO*" would,
    // including "Sorting". An empty text finds nothing, while a lone star finds everything.
    const Case cases[] = {
        {"SORT", {"a1", "a2"}},
        {"sort", {"a1", "a2"}},
        {"SORT*", {"a1", "a2", "a3"}},
        {"SO*RT", {"a1", "a2", "a3"}},
        {"Sorting", {"a3"}},
        {"Tree", {}},
        {"trees", {"a2", "a4"}},
        // Every keyword entry, in key order: an article once per keyword.
        {"*", {"a4", "a4", "a1", "a2", "a3", "a2", "a4"}},
        {"", {}},
        {"zzz*", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(KeywordSteps(c.text), c.found) << c.text;
    // Finding nothing is an ordinary result and must not bring up a message box.
    EXPECT_TRUE(messages_->shown().empty());
}

TEST_F(SearchTest, LocationSteps) {
    struct Case {
        const char* text;
        std::uint8_t month, day, year, major, minor;
        Names found;
    };
    // The index holds the Review articles as a3 (2.1, 7/89), a1 (3.1, 5/90) and a2 (3.2, 1/91).
    // For year 90 with the rest left any, a3 fails, a1 matches and a2 fails; a search that stopped
    // at the first failure would return nothing.
    const Case cases[] = {
        // All any: the location's articles by volume major, minor, month, day, year.
        {"review", A, A, A, A, A, {"a3", "a1", "a2"}},
        {"Review*", A, A, A, A, A, {"a3", "a1", "a2", "a4"}},
        {"Review", A, A, A, 3, A, {"a1", "a2"}},
        {"Review", A, A, A, 3, 2, {"a2"}},
        {"Review", 5, A, A, 3, 1, {"a1"}},
        // A later field given with an earlier one left any: every entry of the
        // location is tested, so matches after an entry that fails are found.
        {"Review", A, A, 90, A, A, {"a1"}},
        {"Review", A, A, 89, A, A, {"a3"}},
        {"Review", 1, A, A, A, A, {"a2"}},
        {"Review", A, A, 95, A, A, {}},
        {"Review*", A, A, 90, A, A, {"a1", "a4"}},
        {"Review", A, A, A, 3, 1, {"a1"}},
        {"Monthly", 0, 0, 0, 0, 0, {"a5"}},
        {"Monthly", 1, 0, 0, 0, 0, {}},
        {"", A, A, A, A, A, {}},
    };
    for (const Case& c : cases) {
        // The casts make the stream print numbers; a std::uint8_t would be printed as a character.
        EXPECT_EQ(LocationSteps(c.text, c.month, c.day, c.year, c.major, c.minor), c.found)
            << c.text << " " << int(c.month) << "/" << int(c.year) << " " << int(c.major) << "."
            << int(c.minor);
    }
    EXPECT_TRUE(messages_->shown().empty());
}

// The first step leaves the key of the entry it reached in the caller's
// buffer, also when that entry does not match.
TEST_F(SearchTest, FirstStepKeepsTheKeyOfAnEntryThatDoesNotMatch) {
    store::ArticleKeywordKey keywordKey{};
    EXPECT_EQ(cat_->searchFirst(keywordKey, "Tree").position, 0u);
    const auto trees = store::MakeArticleKeywordKey("TREES");
    EXPECT_TRUE(std::equal(trees.begin(), trees.begin() + 64, keywordKey.begin()));
    EXPECT_NE(store::GetBigEndian32(&keywordKey[64]), 0u);

    // A location search passes over the entries of the location that fail
    // and stops at the first entry after it.
    store::ArticleLocationKey locationKey{};
    EXPECT_EQ(cat_->searchFirst(locationKey, {"Review", A, A, 95, A, A}).position, 0u);
    const auto a4 = store::MakeArticleLocationKey("REVIEWS", 1, 0, 90, 3, 1);
    EXPECT_TRUE(std::equal(a4.begin(), a4.begin() + 69, locationKey.begin()));
    EXPECT_EQ(NameAt(store::GetBigEndian32(&locationKey[69])), "a4");
    EXPECT_TRUE(messages_->shown().empty());
}

TEST_F(SearchTest, HandlerErrorsOfTheStepsAreShown) {
    ASSERT_EQ(tabrixdb::CLSFIL(kBase + store::kArticleLocationIndex, 0), 0);
    ASSERT_EQ(tabrixdb::CLSFIL(kBase + store::kArticleKeywordIndex, 0), 0);
    store::ArticleKeywordKey keywordKey{};
    store::ArticleLocationKey locationKey{};
    const store::Found steps[] = {
        cat_->searchFirst(keywordKey, "Sort"),
        cat_->searchNext(keywordKey, "Sort"),
        cat_->searchFirst(locationKey, {"Review"}),
        cat_->searchNext(locationKey, {"Review"}),
    };
    for (const store::Found& step : steps) {
        EXPECT_EQ(step.position, 0u);
        EXPECT_TRUE(step.status.is(store::Fault::Handler));
        EXPECT_EQ(step.status.error, tabrixdb::kFileNotActive);
    }
    const std::string error = "Error " + std::to_string(tabrixdb::kFileNotActive) + ".";
    EXPECT_EQ(Shown(messages_.service()),
              (Names{"SearchFirstArticleKeyword|" + error, "SearchNextArticleKeyword|" + error,
                     "SearchFirstArticleLocation|" + error, "SearchNextArticleLocation|" + error}));
    messages_->clear();
    ASSERT_EQ(
        tabrixdb::OPNFIL(kBase + store::kArticleLocationIndex, (path_ + "!ARTLOC.NDX").c_str(), 0),
        0);
    ASSERT_EQ(
        tabrixdb::OPNFIL(kBase + store::kArticleKeywordIndex, (path_ + "!ARTKEY.NDX").c_str(), 0),
        0);
}

// Each article once, in the order of the matches: the first criterion's,
// the articles of an Or appended after it, an And or a location keeping it.
TEST_F(SearchTest, MatchesAreAddedOnceInTheFirstCriterionsOrder) {
    const bool Or = false, And = true;
    struct Case {
        const char* what;
        std::array<std::string, 5> keywords;
        std::array<bool, 4> andConnector;
        std::string location;
        Names found;
    };
    const Case cases[] = {
        // The steps give a4 three times and a2 twice.
        {"every keyword", {"*"}, {}, "", {"a4", "a1", "a2", "a3"}},
        {"Or appends", {"Sort*", "trees"}, {Or}, "", {"a1", "a2", "a3", "a4"}},
        {"Or appends what it adds", {"trees", "*"}, {Or}, "", {"a2", "a4", "a1", "a3"}},
        {"And keeps the first order", {"*", "Sort*"}, {And}, "", {"a1", "a2", "a3"}},
        // The location's own order is a3 a1 a2.
        {"a location keeps the keywords' order", {"*"}, {}, "Review", {"a1", "a2", "a3"}},
    };
    for (const Case& c : cases) {
        store::SearchCriteria criteria;
        criteria.keywords = c.keywords;
        criteria.andConnector = c.andConnector;
        criteria.location = c.location;
        criteria.month = criteria.day = criteria.year = A;
        criteria.volumeMajor = criteria.volumeMinor = A;
        recordlists::RecordList results;
        const store::Result<std::uint32_t> found = cat_->findMatchingArticles(criteria, results);
        EXPECT_TRUE(found.status.ok()) << c.what;
        EXPECT_EQ(found.value, c.found.size()) << c.what;
        EXPECT_EQ(ListNames(results), c.found) << c.what;
    }
    EXPECT_TRUE(messages_->shown().empty());
}

// A "*" inside or at the start of a keyword criterion makes it a pattern of
// the whole keyword; one at the end keeps finding the keywords that begin so.
// The articles come by keyword, once each; KeywordMatchesCriterion, with
// which a window tells whether one article matches, agrees with the search.
TEST_F(SearchTest, AStarInsideOrAtTheStartOfAKeywordIsAPatternOfTheWhole) {
    AddAll({
        Article("t1", "Journal", {}, {"TeX"}),
        Article("t2", "Journal", {}, {"LaTeX", "TeX"}),
        Article("t3", "Journal", {}, {"TeXbook"}),
        Article("t4", "Journal", {}, {"Hyphenation", "Line breaking"}),
        Article("t5", "Journal", {}, {"Hyphens"}),
    });
    struct Case {
        const char* text;
        Names found;
    };
    const Case cases[] = {
        {"*TeX", {"t2", "t1"}},  // LaTeX's articles, then TeX's; t2 once
        {"*tex", {"t2", "t1"}},
        {"TeX*", {"t1", "t2", "t3"}},
        {"*TeX*", {"t2", "t1", "t3"}},
        {"hyph*tion", {"t4"}},
        {"HYPH*", {"t4", "t5"}},
        {"hyph*s", {"t5"}},
        {"*break*", {"t4"}},
        {"*n*n*", {"t4"}},
        {"Line*breaking", {"t4"}},  // the blank is one of the characters
        {"SO*RT", {"a1", "a2"}},    // ends in RT: Sorting is not one
        {"*", {"a4", "t4", "t5", "t2", "a1", "a2", "a3", "t1", "t3"}},
        {"**x", {"t2", "t1"}},
        {"*zzz", {}},
    };
    for (const Case& c : cases) {
        store::SearchCriteria criteria;
        criteria.keywords[0] = c.text;
        recordlists::RecordList results;
        ASSERT_TRUE(cat_->findMatchingArticles(criteria, results).status.ok()) << c.text;
        Names expected;
        for (const std::string& name : c.found)
            if (std::find(expected.begin(), expected.end(), name) == expected.end())
                expected.push_back(name);
        EXPECT_EQ(ListNames(results), expected) << c.text;

        // One article at a time, as a window asks.
        Names matching;
        cat_->walk(store::Order::ArticleName, [&](store::RecPos p) {
            store::ArticleRecord a;
            EXPECT_TRUE(cat_->read(p, a).ok());
            for (const auto& keyword : a.keywords) {
                if (store::KeywordMatchesCriterion(c.text, store::TextOf(keyword))) {
                    matching.push_back(std::string(store::TextOf(a.name)));
                    break;
                }
            }
            return true;
        });
        Names sorted = expected;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(matching, sorted) << c.text;
    }
    EXPECT_TRUE(messages_->shown().empty());
}

TEST_F(SearchTest, CriteriaCombineLeftToRight) {
    struct Case {
        const char* what;
        std::array<std::string, 5> keywords;
        std::array<bool, 4> andConnector;
        std::string location;
        std::array<std::uint8_t, 5> issue;  // month, day, year, major, minor
        Names found;
    };
    const std::array<std::uint8_t, 5> any{A, A, A, A, A};
    const std::array<std::uint8_t, 5> none{0, 0, 0, 0, 0};
    const bool Or = false, And = true;
    const Case cases[] = {
        {"one keyword", {"trees"}, {}, "", none, {"a2", "a4"}},
        {"k1 Or k2 And k3", {"Sort", "Trees", "Graphs"}, {Or, And}, "", none, {"a4"}},
        {"k1 And k2 Or k3", {"Sort", "Trees", "Graphs"}, {And, Or}, "", none, {"a2", "a4"}},
        // An empty field is passed over with the connector before it.
        {"empty k1, And k2", {"", "Trees"}, {And}, "", none, {"a2", "a4"}},
        {"empty k1, Or k2", {"", "Trees"}, {Or}, "", none, {"a2", "a4"}},
        {"empty k1, k2 And k3", {"", "Trees", "Graphs"}, {Or, And}, "", none, {"a4"}},
        {"empty k2: connector 2 joins k3, And", {"Sort", "", "Trees"}, {Or, And}, "", none, {"a2"}},
        {"empty k2: connector 2 joins k3, Or",
         {"Sort", "", "Trees"},
         {And, Or},
         "",
         none,
         {"a1", "a2", "a4"}},
        {"location with month None and empty fields", {}, {}, "Monthly", none, {"a5"}},
        {"location with everything any", {}, {}, "Review", any, {"a3", "a1", "a2"}},
        // A criterion that matches nothing makes the result empty.
        {"keywords matching nothing, then a location", {"nothing"}, {}, "Review", any, {}},
        {"k1 matching nothing Or k2, then a location",
         {"nothing", "Trees"},
         {Or},
         "Review",
         any,
         {"a2"}},
        {"a year with any volume", {}, {}, "Review", {A, A, 90, A, A}, {"a1"}},
        {"keywords and a year with any volume", {"Trees"}, {}, "Review*", {A, A, 90, A, A}, {"a4"}},
        {"keywords and location narrow", {"Sort*"}, {}, "Review", {A, A, A, 3, A}, {"a1", "a2"}},
        {"keywords and location share nothing", {"Graphs"}, {}, "Review", any, {}},
    };
    for (const Case& c : cases) {
        store::SearchCriteria criteria;
        criteria.keywords = c.keywords;
        criteria.andConnector = c.andConnector;
        criteria.location = c.location;
        criteria.month = c.issue[0];
        criteria.day = c.issue[1];
        criteria.year = c.issue[2];
        criteria.volumeMajor = c.issue[3];
        criteria.volumeMinor = c.issue[4];
        {
            recordlists::RecordList results;
            EXPECT_TRUE(cat_->findMatchingArticles(criteria, results).status.ok()) << c.what;
            EXPECT_EQ(ListNames(results), c.found) << c.what;
        }
        EXPECT_FALSE(recordlists::ListPoolExists()) << c.what << ": a temporary list was left";
        // One article at a time, the criteria say the same of each.
        cat_->walk(store::Order::ArticleName, [&](store::RecPos p) {
            store::ArticleRecord a;
            EXPECT_TRUE(cat_->read(p, a).ok());
            const std::string name(store::TextOf(a.name));
            const bool found = std::find(c.found.begin(), c.found.end(), name) != c.found.end();
            EXPECT_EQ(store::ArticleMatches(criteria, a), found) << c.what << ": " << name;
            return true;
        });
    }
    EXPECT_TRUE(messages_->shown().empty());
}

}  // namespace
}  // namespace store_test
