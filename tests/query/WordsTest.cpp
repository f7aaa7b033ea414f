/*
 * Checks how text is cut into folded words, how an article's words get their places, and how
 * patterns with stars match a word. The cases agree on one form of word, lower case and mostly
 * without accents, because matching compares a pattern with words that are already folded.
 */
#include "query/Words.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace query {
namespace {

TEST(Words, SplitAtWhatIsNoLetterOrDigitAndFold) {
    // An accented e becomes a plain e, while \xC6 is just lowered to \xE6 and \xDF stays. The
    // literal is split after \xDF because the e that follows is a hex digit and would be read as
    // part of the escape.
    EXPECT_EQ(FoldedWords("R\xE9sum\xE9 of  self-similar C++ (1987), O'Reilly's \xC6gir \xDF"
                          "e 3.5"),
              (std::vector<std::string>{"resume", "of", "self", "similar", "c", "1987", "o",
                                        "reilly", "s", "\xE6gir",
                                        "\xDF"
                                        "e",
                                        "3", "5"}));
    EXPECT_TRUE(FoldedWords(" -- * \x96 ").empty());
}

TEST(Words, ArticleWordsHaveFieldsAndPlacesWithAGapBetweenKeywords) {
    store::ArticleRecord a;
    store::SetText(a.name, "Line Breaking");
    store::SetText(a.description, "TeX");
    store::SetText(a.keywords[0], "Typesetting Algorithms");
    store::SetText(a.keywords[3], "Knuth");
    store::SetText(a.keywords[5], "--");  // no word: leaves no gap
    store::SetText(a.keywords[7], "Plass");
    store::SetText(a.location, "Software Practice");
    std::vector<std::pair<std::string, Place>> words;
    // The word arrives as a view, and the pair stores its own copy for the comparison after the
    // walk.
    ForEachArticleWord(a, [&](std::string_view w, Place p) { words.emplace_back(w, p); });
    // Places count words within a field. A new keyword skips one number, so algorithms at 1 is
    // followed by knuth at 3, and a phrase cannot run from one keyword into the next.
    const std::vector<std::pair<std::string, Place>> expected = {
        {"line", MakePlace(Field::Name, 0)},
        {"breaking", MakePlace(Field::Name, 1)},
        {"tex", MakePlace(Field::Description, 0)},
        {"typesetting", MakePlace(Field::Keywords, 0)},
        {"algorithms", MakePlace(Field::Keywords, 1)},
        {"knuth", MakePlace(Field::Keywords, 3)},
        {"plass", MakePlace(Field::Keywords, 5)},
        {"software", MakePlace(Field::Location, 0)},
        {"practice", MakePlace(Field::Location, 1)},
    };
    EXPECT_EQ(words, expected);
    // Even a very large word number must not spill over into the field part of the place.
    EXPECT_EQ(FieldOf(MakePlace(Field::Location, 99999)), Field::Location);
}

TEST(Words, PatternsMatchWholeWordsWithStarForAnyRun) {
    struct Case {
        const char* pattern;
        const char* word;
        bool matches;
    };
    // A star also stands for no letters, so hyph*tion matches hyphtion. For a*b*c, the word
    // abbbcbc needs the search to go on past the first c to the one at the end, and abcb fails
    // because it ends in b.
    const Case cases[] = {
        {"tex", "tex", true},
        {"tex", "texture", false},
        {"tex*", "texture", true},
        {"tex*", "tex", true},
        {"tex*", "latex", false},
        {"*tex", "latex", true},
        {"*tex", "tex", true},
        {"*tex", "texbook", false},
        {"hyph*tion", "hyphenation", true},
        {"hyph*tion", "hyphen", false},
        {"hyph*tion", "hyphtion", true},
        {"*a*a*", "banana", true},
        {"*a*a*", "bnn", false},
        {"a*b*c", "abbbcbc", true},
        {"a*b*c", "abcb", false},
        {"*", "", true},
        {"*", "anything", true},
        {"a*", "b", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.word);
        EXPECT_EQ(WordPattern(c.pattern).matches(c.word), c.matches);
    }
    // The prefix is the text before the first star, so a pattern that starts with one has none.
    EXPECT_EQ(WordPattern("hyph*tion").literalPrefix(), "hyph");
    EXPECT_EQ(WordPattern("*tex").literalPrefix(), "");
    // Folding a pattern keeps its stars, where FoldedWords treats them as separators, and joins
    // two in a row into one.
    EXPECT_EQ(FoldPatternText("Hyph**\xC9N*"), "hyph*en*");
}

}  // namespace
}  // namespace query
