// Reading records, finding by key, walking and counting, with their boxes
// and silences.
#include <gtest/gtest.h>

#include <cstring>

#include "TestCatalogue.h"
#include "store/Read.h"
#include "store/RecordOps.h"
#include "tabrixdb/tabrixdb.h"

namespace store_test {
namespace {

using store::TextOf;

// Checks how the store reads records by position, finds them by key, walks an index and counts,
// and what the user is shown meanwhile. Most tests add articles through the fixture and compare
// the positions it returns with those the lookups give. Finding nothing gives 0 in silence, while
// an error gives 0 or false with a box that names the function and the file number. The boxes
// gather in one recorder, so a test that expects silence covers all the calls it made before.
class ReadTest : public StoreTest {
  protected:
    static store::KeywordRecord KeywordOf(const std::string& name, std::int32_t count = 0) {
        store::KeywordRecord k;
        store::SetText(k.name, name);
        k.count = count;
        return k;
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value; a failed read
    // marks the test as failed and the walk goes on.
    std::string KeywordAt(store::RecPos p) {
        store::KeywordRecord k;
        EXPECT_TRUE(store::ReadKeywordRecord(kKeywords, p, &k));
        return std::string(TextOf(k.name));
    }
};

// The longest article that can be stored reads back whole.
TEST_F(ReadTest, LargestArticleReadsBack) {
    store::ArticleRecord a = Article(std::string(127, 'N'), std::string(63, 'L'),
                                     {12, 31, 99, 255, 255}, {}, std::string(1023, 'D'));
    // The first two letters make each keyword different: slot 0 begins AA, slot 27 begins BB.
    // Equal ones would share a record, and the count of 100 below would not be reached.
    for (std::size_t i = 0; i < store::kKeywordSlots; ++i) {
        std::string k(63, 'k');
        k[0] = static_cast<char>('A' + i % 26);
        k[1] = static_cast<char>('A' + i / 26);
        store::SetText(a.keywords[i], k);
    }
    a.page = 32767;
    // Seven leading bytes, 127 + 63 + 1023 for name, location and description, 100 times 63 for
    // the keywords, a tab after each of the 103 texts and a closing zero: 7 + 1213 + 6300 + 103 +
    // 1 = 7624.
    ASSERT_EQ(store::EncodeArticleRecord(a).size(), 7624u);
    const auto pos = AddAll({a});
    ASSERT_NE(pos[0], 0u);
    store::ArticleRecord back;
    ASSERT_TRUE(store::ReadArticleRecord(kArticles, pos[0], &back));
    EXPECT_TRUE(messages_->shown().empty());
    EXPECT_TRUE(back == a);
    EXPECT_EQ(store::GetNumRecords(kKeywords), 100);
    ExpectConsistent();
}

TEST_F(ReadTest, StoredTextsTooLongForTheRecordReadBackEmpty) {
    // The name has 128 characters, one more than the longest that can be stored. It must come back
    // empty, not cut short, and the fields after it must still be read from their right places.
    // The lone blank in the third field reads back as an empty description.
    const std::string text = std::string(7, '\0') + std::string(128, 'n') + "\tl\t \tk\t";
    // Counts the closing zero as well: 142 characters and one more make 143 bytes.
    const auto length = static_cast<std::uint32_t>(text.size() + 1);
    const store::RecPos p = tabrixdb::NEWVREC(kArticles, length);
    ASSERT_NE(p, 0u);
    ASSERT_EQ(tabrixdb::WRTVREC(kArticles, p, text.c_str(), length), 0);
    store::ArticleRecord back;
    ASSERT_TRUE(store::ReadArticleRecord(kArticles, p, &back));
    EXPECT_EQ(TextOf(back.name), "");
    EXPECT_EQ(TextOf(back.location), "l");
    EXPECT_EQ(TextOf(back.description), "");
    EXPECT_EQ(TextOf(back.keywords[0]), "k");
}

TEST_F(ReadTest, ReadErrorsNameTheCallAndTheFile) {
    store::ArticleRecord a;
    store::KeywordRecord k;
    store::LocationRecord l;
    // No record has been added, so position 7 holds none in any of the three files.
    EXPECT_FALSE(store::ReadArticleRecord(kArticles, 7, &a));
    EXPECT_FALSE(store::ReadKeywordRecord(kKeywords, 7, &k));
    EXPECT_FALSE(store::ReadLocationRecord(kLocations, 7, &l));
    const auto& shown = messages_->shown();
    // ASSERT, because the loop below indexes three boxes.
    ASSERT_EQ(shown.size(), 3u);
    const char* captions[] = {"ReadArticleRecord", "ReadKeywordRecord", "ReadLocationRecord"};
    const int files[] = {kArticles, kKeywords, kLocations};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(shown[i].caption, captions[i]);
        EXPECT_EQ(shown[i].owner, platform::Owner::None);
        EXPECT_EQ(shown[i].buttons, platform::Buttons::Ok);
        EXPECT_TRUE(shown[i].text.starts_with("Error "));
        EXPECT_TRUE(shown[i].text.ends_with(". File Number " + std::to_string(files[i]) + "."))
            << shown[i].text;
    }
}

TEST_F(ReadTest, FindsByKeyAndStepsFromIt) {
    // Added out of name order, so that a step by position would give other results than a step by
    // key: a is pos[1], b is pos[0] and c is pos[2].
    const auto pos = AddAll({Article("b", "l"), Article("a", "l"), Article("c", "l")});
    const int index = kBase + store::kArticleNameIndex;
    // The search key ignores case, so A in L finds the article stored as a in l.
    EXPECT_EQ(store::FindArticleRecord(index, 0, Article("A", "L")), pos[1]);
    EXPECT_EQ(store::FindArticleRecord(index, 0, Article("d", "l")), 0u);
    EXPECT_EQ(store::FindNextArticleRecord(index, store::kIndexArticleName, Article("a", "l")),
              pos[0]);
    EXPECT_EQ(store::FindPreviousArticleRecord(index, store::kIndexArticleName, Article("b", "l")),
              pos[1]);
    // From the last article in name order: nothing, and nothing shown.
    EXPECT_EQ(store::FindNextArticleRecord(index, store::kIndexArticleName, Article("c", "l")), 0u);
    EXPECT_EQ(store::FindPreviousArticleRecord(index, store::kIndexArticleName, Article("a", "l")),
              0u);
    EXPECT_TRUE(messages_->shown().empty());
}

TEST_F(ReadTest, UsageOrderRunsFromLeastUsedThenByName) {
    AddAll({Article("1", "l", {}, {"pear", "apple", "fig"}), Article("2", "l", {}, {"pear"}),
            Article("3", "l", {}, {"pear", "fig"})});
    // apple 1, fig 2, pear 3.
    const int usage = kBase + store::kKeywordUsageIndex;
    std::vector<std::string> order;
    store::KeywordRecord from = KeywordOf("");  // count 0 comes before every entry
    // Each record read becomes the starting point of the next search, so both its count and its
    // name must be filled in. The loop ends when nothing follows the last entry.
    for (store::RecPos p;
         (p = store::FindNextKeywordRecord(usage, store::kIndexKeywordUsage, from)) != 0;) {
        // ASSERT also keeps a failed read from searching again from the same place without end.
        ASSERT_TRUE(store::ReadKeywordRecord(kKeywords, p, &from));
        order.push_back(std::string(TextOf(from.name)));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"apple", "fig", "pear"}));
    // apple 3, fig 2, pear 3: equal counts come in name order.
    AddAll({Article("4", "l", {}, {"apple"}), Article("5", "l", {}, {"apple"})});
    order.clear();
    // The walk keeps its place in this buffer: each call leaves the key it reached there, and the
    // next call goes on from it.
    std::uint8_t key[store::kMaxKeyLength];
    for (store::RecPos p = store::GetFirstRecord(usage, key); p != 0;
         p = store::GetNextRecord(usage, key)) {
        order.push_back(KeywordAt(p));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"fig", "apple", "pear"}));
    EXPECT_EQ(KeywordAt(store::GetLastRecord(usage, key)), "pear");
    // Steps back from the key that the call for the last record left in the buffer, so these two
    // lines must stay in this order.
    EXPECT_EQ(KeywordAt(store::GetPreviousRecord(usage, key)), "apple");
    EXPECT_TRUE(messages_->shown().empty());
}

TEST_F(ReadTest, UnknownIndexTypeIsABadParameter) {
    store::LocationRecord l;
    store::KeywordRecord k;
    struct Case {
        const char* caption;
        store::RecPos result;
    };
    // The calls run while this array is being filled, and a braced list is evaluated from first to
    // last, so the boxes appear in the order of the rows.
    const Case cases[] = {
        {"FindPreviousLocationRecord",
         store::FindPreviousLocationRecord(kBase + 7, store::kIndexKeywordName, l)},
        {"FindLocationRecord", store::FindLocationRecord(kBase + 3, 3, l)},
        {"FindNextKeywordRecord", store::FindNextKeywordRecord(kBase + 10, 10, k)},
        {"FindKeywordRecord", store::FindKeywordRecord(kBase + 11, 11, k)},
        {"FindNextArticleRecord", store::FindNextArticleRecord(kBase + 7, 7, Article("a", "b"))},
    };
    // The file numbers passed above, row by row; a new case needs its number here too.
    const int files[] = {kBase + 7, kBase + 3, kBase + 10, kBase + 11, kBase + 7};
    ASSERT_EQ(messages_->shown().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].result, 0u);
        EXPECT_EQ(messages_->shown()[i].caption, cases[i].caption);
        EXPECT_EQ(messages_->shown()[i].text,
                  "Bad Parameter 1. File Number " + std::to_string(files[i]) + ".");
    }
}

TEST_F(ReadTest, FractionOfAnIndex) {
    std::vector<store::ArticleRecord> articles;
    // Numbers from 100 to 139 all have three digits, so name order is the order of adding and pos
    // can stand for the index order.
    for (int i = 0; i < 40; ++i) {
        articles.push_back(Article("article " + std::to_string(100 + i), "l"));
    }
    const auto pos = AddAll(articles);
    const int index = kBase + store::kArticleNameIndex;
    std::uint8_t key[store::kMaxKeyLength];
    EXPECT_EQ(store::GetFractionRecord(index, key, 0), pos.front());
    const store::RecPos end = store::GetFractionRecord(index, key, 100);
    const auto at = std::find(pos.begin(), pos.end(), end);
    ASSERT_NE(at, pos.end());
    // The fraction is not held to be exact: 100 may land on any of the last four of the forty
    // articles, places 36 to 39.
    EXPECT_GE(at - pos.begin(), 36);
    // Outside 0 to 100 the answer is 0, with no message.
    EXPECT_EQ(store::GetFractionRecord(index, key, 101), 0u);
    EXPECT_EQ(store::GetFractionRecord(index, key, -1), 0u);
    EXPECT_TRUE(messages_->shown().empty());
}

TEST_F(ReadTest, EmptyIndexWalksSilently) {
    std::uint8_t key[store::kMaxKeyLength];
    const int index = kBase + store::kKeywordNameIndex;
    // An empty index is no error, so the walk gives 0 and shows nothing, unlike the files that are
    // not open in the next test.
    EXPECT_EQ(store::GetFirstRecord(index, key), 0u);
    EXPECT_EQ(store::GetLastRecord(index, key), 0u);
    EXPECT_EQ(store::GetNumKeys(index), 0);
    EXPECT_EQ(store::GetNumRecords(kArticles), 0);
    EXPECT_TRUE(messages_->shown().empty());
}

TEST_F(ReadTest, HandlerErrorsOfWalksAndCountsAreShown) {
    std::uint8_t key[store::kMaxKeyLength];
    // File numbers 12 and 13 are not open.
    EXPECT_EQ(store::GetFirstRecord(12 + 3, key), 0u);
    EXPECT_EQ(store::GetNumKeys(12 + 3), 0);
    EXPECT_EQ(store::GetNumRecords(12 + 2), 0);
    // The results are the same zeros an empty file gives, so only the box tells the user that the
    // call failed.
    const std::string error = "Error " + std::to_string(tabrixdb::kFileNotActive);
    EXPECT_EQ(Shown(messages_.service()),
              (std::vector<std::string>{"GetFirstRecord|" + error + ". File Number 15.",
                                        "GetNumKeys|" + error + ". File Number 15.",
                                        "GetNumRecords|" + error + ". File Number 14."}));
}

}  // namespace
}  // namespace store_test
