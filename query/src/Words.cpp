/*
 * Splits text into words, folds typed patterns and tests words against them, and packs an
 * article's texts into one string.
 */
#include "query/Words.h"

#include <array>
#include <utility>

namespace query {

const unsigned char* FoldTable() {
    // Built once, on the first call; the pointer stays valid from then on.
    static const auto table = [] {
        std::array<unsigned char, 256> t{};
        for (int c = 0; c < 256; ++c) t[c] = platform::AnsiFoldChar(static_cast<unsigned char>(c));
        return t;
    }();
    return table.data();
}

std::vector<std::string> FoldedWords(std::string_view text) {
    std::vector<std::string> words;
    ForEachWord(text, [&](std::string_view word, std::size_t) { words.emplace_back(word); });
    return words;
}

void PackArticleTexts(const store::ArticleRecord& article, std::string& packed) {
    unsigned char keywords = 0;
    // Counts keywords by the same test as the loop below, so the number matches what follows. Name
    // "Ab", no description, location "C" and one keyword "x" pack as 1, Ab, 0, 0, C, 0, x, 0.
    for (const auto& k : article.keywords) keywords += k[0] != 0;
    packed.push_back(static_cast<char>(keywords));
    for (const std::string_view text :
         {store::TextOf(article.name), store::TextOf(article.description),
          store::TextOf(article.location)}) {
        packed.append(text);
        packed.push_back('\0');
    }
    for (const auto& k : article.keywords) {
        if (k[0] == 0)
            continue;
        packed.append(store::TextOf(k));
        packed.push_back('\0');
    }
}

WordPattern::WordPattern(std::string folded)
    : text_(std::move(folded)), wildcard_(text_.find('*') != std::string::npos) {}

std::string_view WordPattern::literalPrefix() const {
    // Without a "*", find gives npos and substr returns the whole text.
    return std::string_view(text_).substr(0, text_.find('*'));
}

bool WordPattern::matches(std::string_view word) const {
    if (!wildcard_)
        return word == text_;
    return platform::StarPatternMatches(text_, word);
}

std::string FoldPatternText(std::string_view typed) {
    std::string folded;
    folded.reserve(typed.size());
    for (const char c : typed) {
        if (c == '*') {
            // Two "*" in a row mean no more than one.
            if (folded.empty() || folded.back() != '*')
                folded.push_back('*');
            continue;
        }
        // A character that folds to 0 is dropped. As the test above looks at `folded`, two "*"
        // with only such characters between them also become one.
        if (const unsigned char f = platform::AnsiFoldChar(static_cast<unsigned char>(c)))
            folded.push_back(static_cast<char>(f));
    }
    return folded;
}

}  // namespace query
