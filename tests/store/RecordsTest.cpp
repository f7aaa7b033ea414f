// Stored forms and keys, byte for byte. No handler needed.
#include <gtest/gtest.h>

#include <string>

#include "TestCatalogue.h"
#include "store/Records.h"

namespace store_test {
namespace {

using store::ArticleRecord;
using store::TextOf;

// Pins down the stored bytes and index keys of articles, keywords and locations, working on plain
// byte arrays without a catalogue. Records are encoded, compared with literal bytes and decoded
// again, or stored text is written by hand and decoded to show how it is split. Stored numbers
// have their low byte first, while counts in usage keys have the high byte first so that keys sort
// by count. The helpers turn bytes into std::string and back, which keeps embedded NULs and lets
// gtest print a mismatch.
std::string AsString(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The same for fixed-size keys; N is deduced, so keys of different lengths share it. The whole
// array is taken, including padding and NULs.
template <std::size_t N>
std::string AsString(const std::array<std::uint8_t, N>& key) {
    return std::string(key.begin(), key.end());
}

// Goes by the string's length and adds no NUL, so a test that wants the closing NUL must append
// it.
std::vector<std::uint8_t> Bytes(const std::string& s) {
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

// A refused record fails the test but still returns an article, so the comparisons after it run as
// well.
ArticleRecord Decoded(const std::string& stored) {
    ArticleRecord a;
    const auto bytes = Bytes(stored);
    EXPECT_TRUE(store::DecodeArticleRecord(bytes.data(), bytes.size(), &a));
    return a;
}

TEST(StoredArticle, ExampleIsFiftyBytes) {
    ArticleRecord a =
        Article("Sorting Notes", "Monthly Review", {5, 0, 90, 3, 1}, {"SORT", "TREES"});
    // 258 is 0x0102, two different bytes, so the expected 02 01 shows the byte order.
    a.page = 258;
    const auto stored = store::EncodeArticleRecord(a);
    ASSERT_EQ(stored.size(), 50u);
    // The length 7 is needed because the literal holds a zero byte, at which a plain conversion
    // would stop. The numbers are month, day, year, the two volume parts and the page. An empty
    // description is stored as one space, since two tabs in a row would count as one separator and
    // the first keyword would be taken for the description.
    EXPECT_EQ(AsString(stored), std::string("\x05\x00\x5a\x03\x01\x02\x01", 7) +
                                    "Sorting Notes\tMonthly Review\t \tSORT\tTREES\t" +
                                    std::string(1, '\0'));
    const ArticleRecord back = Decoded(AsString(stored));
    EXPECT_EQ(TextOf(back.name), "Sorting Notes");
    EXPECT_EQ(TextOf(back.location), "Monthly Review");
    EXPECT_EQ(TextOf(back.description), "");
    EXPECT_EQ(TextOf(back.keywords[0]), "SORT");
    EXPECT_EQ(TextOf(back.keywords[1]), "TREES");
    EXPECT_EQ(TextOf(back.keywords[2]), "");
    EXPECT_EQ(back.month, 5);
    EXPECT_EQ(back.year, 90);
    EXPECT_EQ(back.volumeMajor, 3);
    EXPECT_EQ(back.volumeMinor, 1);
    EXPECT_EQ(back.page, 258);
}

TEST(StoredArticle, NegativePageAndDescriptionRoundTrip) {
    ArticleRecord a = Article("n", "l", {}, {}, "About trees");
    a.page = -2;
    const auto stored = store::EncodeArticleRecord(a);
    // -2 is 0xFFFE in 16 bits, low byte first. Decoding must bring the sign back.
    EXPECT_EQ(stored[5], 0xFE);
    EXPECT_EQ(stored[6], 0xFF);
    const ArticleRecord back = Decoded(AsString(stored));
    EXPECT_EQ(back.page, -2);
    EXPECT_EQ(TextOf(back.description), "About trees");
}

// The space that stands for an empty description cannot be told from a real one, so this text does
// not survive the round trip.
TEST(StoredArticle, SingleSpaceDescriptionReadsBackEmpty) {
    const ArticleRecord a = Article("n", "l", {}, {}, " ");
    EXPECT_EQ(TextOf(Decoded(AsString(store::EncodeArticleRecord(a))).description), "");
}

// Empty slots leave no trace in the stored text, so slots 0, 5 and 9 come back as 0, 1 and 2. Code
// that remembers a slot number must not carry it over a store and read.
TEST(StoredArticle, KeywordSlotsCloseUp) {
    ArticleRecord a = Article("n", "l");
    store::SetText(a.keywords[0], "A");
    store::SetText(a.keywords[5], "B");
    store::SetText(a.keywords[9], "C");
    const auto stored = store::EncodeArticleRecord(a);
    // Skips the 7 bytes of numbers; the NUL is added as a character because a literal would lose
    // it.
    EXPECT_EQ(AsString(stored).substr(7), std::string("n\tl\t \tA\tB\tC\t") + '\0');
    const ArticleRecord back = Decoded(AsString(stored));
    EXPECT_EQ(TextOf(back.keywords[0]), "A");
    EXPECT_EQ(TextOf(back.keywords[1]), "B");
    EXPECT_EQ(TextOf(back.keywords[2]), "C");
    EXPECT_EQ(TextOf(back.keywords[5]), "");
}

TEST(StoredArticle, LargestRecordRoundTrips) {
    ArticleRecord a = Article(std::string(127, 'n'), std::string(63, 'l'), {16, 31, 99, 255, 255},
                              {}, std::string(1023, 'd'));
    for (std::size_t i = 0; i < store::kKeywordSlots; ++i) {
        std::string k(63, 'k');
        // Makes the keywords differ in their first two letters, so a slot that comes back in the
        // wrong place shows up in the comparison.
        k[0] = static_cast<char>('A' + i % 26);
        k[1] = static_cast<char>('A' + i / 26);
        store::SetText(a.keywords[i], k);
    }
    a.page = 32767;
    const auto stored = store::EncodeArticleRecord(a);
    // Ties the constant to the real encoder: whoever changes a field length must change both this
    // constant and the number below.
    EXPECT_EQ(stored.size(), store::kMaxStoredArticleSize);
    EXPECT_EQ(stored.size(), 7624u);
    const ArticleRecord back = Decoded(AsString(stored));
    EXPECT_TRUE(back == a);
}

// How the text of a stored article is split into fields.
TEST(StoredArticle, ParsingRules) {
    // Seven zero bytes for the numbers, as these cases look at the text alone.
    const std::string head("\0\0\0\0\0\0\0", 7);
    struct Case {
        const char* what;
        std::string text;
        std::string name, location, description, keyword0, keyword1;
    };
    // In the first case the runs of tabs close up to "a", "b", " " and "k", so the space is the
    // description and "k" the first keyword. A text over its limit is dropped, yet its field
    // counts as used: after a 64-character keyword, "x" lands in slot 1 and slot 0 stays empty.
    const Case cases[] = {
        {"runs of tabs are one separator", "a\t\t\tb\t\t \t\tk\t", "a", "b", "", "k", ""},
        {"name of 127 kept", std::string(127, 'n') + "\tl\td\t", std::string(127, 'n'), "l", "d",
         "", ""},
        {"name of 128 dropped", std::string(128, 'n') + "\tl\td\t", "", "l", "d", "", ""},
        {"location of 64 dropped", "n\t" + std::string(64, 'l') + "\td\t", "n", "", "d", "", ""},
        {"description of 1024 dropped", "n\tl\t" + std::string(1024, 'd') + "\tk\t", "n", "l", "",
         "k", ""},
        {"long keyword uses its slot", "n\tl\td\t" + std::string(64, 'k') + "\tx\t", "n", "l", "d",
         "", "x"},
        {"keyword of 63 kept", "n\tl\td\t" + std::string(63, 'k') + "\t", "n", "l", "d",
         std::string(63, 'k'), ""},
        {"no closing tab", "n\tl\td\tk", "n", "l", "d", "k", ""},
    };
    for (const Case& c : cases) {
        const ArticleRecord a = Decoded(head + c.text + '\0');
        EXPECT_EQ(TextOf(a.name), c.name) << c.what;
        EXPECT_EQ(TextOf(a.location), c.location) << c.what;
        EXPECT_EQ(TextOf(a.description), c.description) << c.what;
        EXPECT_EQ(TextOf(a.keywords[0]), c.keyword0) << c.what;
        EXPECT_EQ(TextOf(a.keywords[1]), c.keyword1) << c.what;
    }
}

TEST(StoredArticle, AtMostOneHundredKeywords) {
    std::string text = std::string(7, '\0') + "n\tl\td\t";
    // Writes k0 to k104, five more than there are slots. The surplus is ignored and the record is
    // still accepted, with k99 in the last slot.
    for (int i = 0; i < 105; ++i) text += "k" + std::to_string(i) + "\t";
    const ArticleRecord a = Decoded(text + '\0');
    EXPECT_EQ(TextOf(a.keywords[99]), "k99");
}

TEST(StoredArticle, TextWithoutNulEndsAtTheData) {
    const std::string data = std::string(7, '\0') + "n\tl\td\tkeyword";
    ArticleRecord a;
    const auto bytes = Bytes(data);
    // Leaves off the last four bytes, "word", so the keyword must end at "key". Reading on to a
    // NUL would run past the given length.
    ASSERT_TRUE(store::DecodeArticleRecord(bytes.data(), bytes.size() - 4, &a));
    EXPECT_EQ(TextOf(a.keywords[0]), "key");
    // Six bytes cannot hold the seven bytes of numbers, so the record is refused.
    EXPECT_FALSE(store::DecodeArticleRecord(bytes.data(), 6, &a));
}

// The key made from a stored record without decoding it is the key of the
// decoded article, whatever the parsing rules drop or cut.
TEST(StoredArticle, NameKeyWithoutDecodingIsTheDecodedArticlesKey) {
    const std::string head("\x05\x00\x5a\x03\x01\x07\x00", 7);
    // Besides plain text these cover runs of tabs, names and locations at and over their limits,
    // letters above ASCII, and records where the location or both texts are missing.
    const std::string texts[] = {
        "Sorting Notes\tMonthly Review\t \tSORT\tTREES\t",
        "a\t\t\tb\t\t \t\tk\t",
        std::string(127, 'n') + "\tl\td\t",
        std::string(128, 'n') + "\tl\td\t",
        "n\t" + std::string(64, 'l') + "\td\t",
        "n\t" + std::string(63, 'l') + "\td\t",
        "\xe9t\xe9\t\x9cuvre \xff\td\t",
        "only a name",
        "",
        "\t\t\t",
    };
    for (const std::string& text : texts) {
        const auto bytes = Bytes(head + text + '\0');
        store::ArticleNameKey key{};
        ASSERT_TRUE(store::StoredArticleNameKey(bytes.data(), bytes.size(), &key)) << text;
        // Both sides start from the same bytes, so a change to the parsing rules made in one of
        // the two functions and not in the other fails here.
        EXPECT_EQ(AsString(key), AsString(store::MakeArticleNameKey(Decoded(head + text + '\0'))))
            << text;
    }
    store::ArticleNameKey key{};
    EXPECT_FALSE(store::StoredArticleNameKey(Bytes(head).data(), 6, &key));
}

TEST(StoredKeywordAndLocation, Layout) {
    store::KeywordRecord k;
    store::SetText(k.name, "Trees");
    k.count = 258;
    // Four bytes of count, low byte first, then the name as typed and a NUL: 4 + 5 + 1 = 10. Case
    // is folded in the keys and not in the record.
    EXPECT_EQ(AsString(store::EncodeKeywordRecord(k)), std::string("\x02\x01\0\0Trees\0", 10));

    store::LocationRecord l;
    store::SetText(l.name, "Monthly Review");
    l.month = 5;
    l.day = 6;
    l.year = 90;
    l.volumeMajor = 3;
    l.volumeMinor = 1;
    // Four different bytes, so each place in the stored count is checked.
    l.count = 0x01020304;
    const auto stored = store::EncodeLocationRecord(l);
    // 5 bytes of issue, 4 of count and the NUL make 10; the name adds 14.
    EXPECT_EQ(stored.size(), 10u + 14u);
    EXPECT_EQ(AsString(stored),
              std::string("\x05\x06\x5a\x03\x01\x04\x03\x02\x01", 9) + "Monthly Review" + '\0');

    store::LocationRecord back;
    ASSERT_TRUE(store::DecodeLocationRecord(stored.data(), stored.size(), &back));
    EXPECT_TRUE(back == l);
    store::KeywordRecord kBack;
    const auto ks = store::EncodeKeywordRecord(k);
    ASSERT_TRUE(store::DecodeKeywordRecord(ks.data(), ks.size(), &kBack));
    EXPECT_EQ(TextOf(kBack.name), "Trees");
    EXPECT_EQ(kBack.count, 258);
}

TEST(Keys, ArticleNameKeyExample) {
    const ArticleRecord a = Article("a", "b", {5, 0, 90, 3, 1});
    // The name is upper-cased and padded with blanks to 127 characters, the location to 63, each
    // followed by a NUL. The volume comes before month, day and year, unlike in the stored record.
    const std::string expected = "A" + std::string(126, ' ') + '\0' + "B" + std::string(62, ' ') +
                                 '\0' + std::string("\x03\x01\x05\x00\x5a", 5);
    EXPECT_EQ(AsString(store::MakeArticleNameKey(a)), expected);
}

TEST(Keys, IssueOrdersOfArticleAndLocationKeys) {
    // month 1, day 2, year 3, volume major 4, volume minor 5
    const ArticleRecord a = Article("n", "loc", {1, 2, 3, 4, 5}, {"kw"});
    const std::string text = "LOC" + std::string(60, ' ') + '\0';
    // The numbers 1 to 5 show the order: volume, month, day, year, then four zero bytes.
    EXPECT_EQ(AsString(store::MakeArticleLocationKey(a)),
              text + std::string("\x04\x05\x01\x02\x03\0\0\0\0", 9));
    EXPECT_EQ(AsString(store::MakeArticleKeywordKey("kw")),
              "KW" + std::string(61, ' ') + '\0' + std::string(4, '\0'));

    store::LocationRecord l;
    store::SetText(l.name, "loc");
    l.month = 1;
    l.day = 2;
    l.year = 3;
    l.volumeMajor = 4;
    l.volumeMinor = 5;
    l.count = 7;
    const store::LocationKeys keys = store::MakeLocationKeys(l);
    // The location's own keys put the year before month and day, so entries of one volume sort by
    // date. The article's location key above does not, and the two cannot stand in for each other.
    EXPECT_EQ(AsString(keys.name), text + "\x04\x05\x03\x01\x02");
    EXPECT_EQ(AsString(keys.usage), std::string("\0\0\0\x07", 4) + text + "\x04\x05\x03\x01\x02");
}

TEST(Keys, KeywordKeysCountMostSignificantFirst) {
    store::KeywordRecord k;
    store::SetText(k.name, "Trees");
    k.count = 258;
    const store::KeywordKeys keys = store::MakeKeywordKeys(k);
    const std::string text = "TREES" + std::string(58, ' ') + '\0';
    EXPECT_EQ(AsString(keys.name), text);
    // 258 becomes 00 00 01 02. With the low byte first, 258 would start with 02 and sort before 3.
    EXPECT_EQ(AsString(keys.usage), std::string("\0\0\x01\x02", 4) + text);
}

TEST(Keys, LettersDifferingInCaseGiveOneKey) {
    EXPECT_EQ(store::MakeKeywordNameKey("Monthly Review"),
              store::MakeKeywordNameKey("MONTHLY REVIEW"));
    EXPECT_EQ(store::MakeLocationNameKey("Monthly Review", 5, 0, 90, 0, 0),
              store::MakeLocationNameKey("MONTHLY REVIEW", 5, 0, 90, 0, 0));
    // Guards against keys that leave out the issue: a different month must give a different key.
    EXPECT_NE(store::MakeLocationNameKey("Monthly Review", 5, 0, 90, 0, 0),
              store::MakeLocationNameKey("Monthly Review", 6, 0, 90, 0, 0));
}

// No single offset does this: à moves down by 0x20, š by 0x10 and ÿ by 0x60. ÷ lies among the
// lower-case letters and must stay, as 0x20 less would turn it into ×.
TEST(Keys, CodePage1252UpperCasing) {
    // à š œ ž ÿ ß µ ÷ become À Š Œ Ž Ÿ ß µ ÷.
    const std::string lower = "\xe0\x9a\x9c\x9e\xff\xdf\xb5\xf7";
    const std::string upper = "\xc0\x8a\x8c\x8e\x9f\xdf\xb5\xf7";
    EXPECT_EQ(AsString(store::MakeKeywordNameKey(lower)), upper + std::string(55, ' ') + '\0');
    EXPECT_EQ(store::MakeArticleKeywordKey(lower), store::MakeArticleKeywordKey(upper));
    EXPECT_EQ(store::MakeArticleNameKey(Article(lower, lower)),
              store::MakeArticleNameKey(Article(upper, upper)));
}

// Texts that agree in their first 63 characters therefore share one key. The NUL still has its
// place after the cut.
TEST(Keys, TextLongerThanItsPartIsCut) {
    const std::string long_text(80, 'x');
    EXPECT_EQ(AsString(store::MakeKeywordNameKey(long_text)), std::string(63, 'X') + '\0');
}

TEST(Keys, DistinctKeywordsOfAnArticle) {
    ArticleRecord a = Article("n", "l", {}, {"Trees", "Sort", "TREES", "Trees ", "sort", "Graphs"});
    std::vector<std::size_t> slots;
    const auto keys = store::DistinctKeywordKeys(a, &slots);
    // The slot of the first use of each keyword, in article order. "Trees " equals "Trees" because
    // keys are padded with blanks. keys runs parallel to slots, so keys[2] belongs to slot 5.
    EXPECT_EQ(slots, (std::vector<std::size_t>{0, 1, 5}));
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[2], store::MakeArticleKeywordKey("GRAPHS"));
}

}  // namespace
}  // namespace store_test
