// The words of catalogue text, as the filter box and the query language
// find them. Text is code page 1252. A word is a run of letters and digits
// (platform::IsAnsiWordChar); everything else separates words. Words are
// compared folded: lower case, without accents (platform::AnsiFoldChar), so
// "Résumé", "RESUME" and "resume" are one word.
//
// An article's words stand in four fields. Each word has a place in its
// field, counted from 0; a phrase is words at consecutive places of one field.
// The keywords of an article are one field, with a place left empty between
// one keyword and the next, so that no phrase runs from a keyword into the
// next one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Cp1252.h"
#include "store/Records.h"

namespace query {

enum class Field : std::uint8_t { Name = 0, Description = 1, Keywords = 2, Location = 3 };
inline constexpr int kFieldCount = 4;

// A set of fields, one bit each.
using FieldMask = std::uint8_t;
constexpr FieldMask MaskOf(Field field) {
    return static_cast<FieldMask>(1u << static_cast<unsigned>(field));
}
inline constexpr FieldMask kEveryField = 0x0F;

// Where a word stands: its field in the top two bits, its place in the field
// below them. Places beyond kLastPlace count as kLastPlace (a phrase that far
// into a description is not found).
using Place = std::uint16_t;
inline constexpr unsigned kPlaceBits = 14;
inline constexpr Place kLastPlace = (1u << kPlaceBits) - 1;
constexpr Place MakePlace(Field field, std::size_t place) {
    return static_cast<Place>((static_cast<unsigned>(field) << kPlaceBits) |
                              (place < kLastPlace ? place : kLastPlace));
}
constexpr Field FieldOf(Place place) {
    return static_cast<Field>(place >> kPlaceBits);
}

// AnsiFoldChar of every byte, looked up.
const unsigned char* FoldTable();

// Calls visit(folded, start) for each word of `text`: the folded word (valid
// during the call) and the offset of its first character in `text`.
template <typename Visit>
void ForEachWord(std::string_view text, Visit&& visit) {
    const unsigned char* const fold = FoldTable();
    std::string folded;
    std::size_t i = 0;
    while (i < text.size()) {
        if (fold[static_cast<unsigned char>(text[i])] == 0) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        folded.clear();
        while (i < text.size()) {
            const unsigned char f = fold[static_cast<unsigned char>(text[i])];
            if (f == 0)
                break;
            folded.push_back(static_cast<char>(f));
            ++i;
        }
        visit(std::string_view(folded), start);
    }
}

// The folded words of a text, in order.
std::vector<std::string> FoldedWords(std::string_view text);

// Calls visit(folded, place) for each word of an article's fields: its
// name, its description, its keywords in slot order (`keywords` calls its
// argument with each keyword's text, empty ones included) and its location.
template <typename Keywords, typename Visit>
void ForEachWordOfFields(std::string_view name, std::string_view description, Keywords&& keywords,
                         std::string_view location, Visit&& visit) {
    const auto field = [&](Field f, std::string_view text, std::size_t& place) {
        ForEachWord(text, [&](std::string_view word, std::size_t) {
            visit(word, MakePlace(f, place));
            ++place;
        });
    };
    std::size_t place = 0;
    field(Field::Name, name, place);
    place = 0;
    field(Field::Description, description, place);
    place = 0;
    keywords([&](std::string_view keyword) {
        if (keyword.empty())
            return;
        const std::size_t before = place;
        field(Field::Keywords, keyword, place);
        if (place != before)
            ++place;  // the gap between two keywords
    });
    place = 0;
    field(Field::Location, location, place);
}

// The same for an article record.
template <typename Visit>
void ForEachArticleWord(const store::ArticleRecord& article, Visit&& visit) {
    ForEachWordOfFields(
        store::TextOf(article.name), store::TextOf(article.description),
        [&](auto&& each) {
            for (const auto& keyword : article.keywords) each(store::TextOf(keyword));
        },
        store::TextOf(article.location), visit);
}

// An article's texts packed one after another into a string, so that its
// words can be found away from the record: the number of keywords in one
// byte, then the name, the description, the location and each keyword that
// is not empty, each followed by a NUL (no catalogue text holds one).
void PackArticleTexts(const store::ArticleRecord& article, std::string& packed);
// Calls visit(folded, place) for each word of the packed article at `at`,
// as ForEachArticleWord would for the record; moves `at` past it.
template <typename Visit>
void ForEachPackedWord(std::string_view packed, std::size_t& at, Visit&& visit) {
    const auto next = [&] {
        const std::size_t end = packed.find('\0', at);
        const std::string_view text = packed.substr(at, end - at);
        at = end + 1;
        return text;
    };
    const auto keywords = static_cast<unsigned char>(packed[at++]);
    const std::string_view name = next();
    const std::string_view description = next();
    const std::string_view location = next();
    ForEachWordOfFields(
        name, description,
        [&](auto&& each) {
            for (unsigned k = 0; k < keywords; ++k) each(next());
        },
        location, visit);
}

// A word to look for, folded, in which "*" stands for any run of letters and
// digits (none too). Without "*" it is a word of its own.
class WordPattern {
  public:
    WordPattern() = default;
    // `folded` holds folded word characters and "*" only.
    explicit WordPattern(std::string folded);

    const std::string& text() const { return text_; }
    bool hasWildcard() const { return wildcard_; }
    // What every matching word begins with: the text before the first "*".
    std::string_view literalPrefix() const;
    bool matches(std::string_view folded) const;

    bool operator==(const WordPattern&) const = default;

  private:
    std::string text_;
    bool wildcard_ = false;
};

// Folds a word as typed in a query ("Hyph*" gives "hyph*"): each letter and
// digit folded, each "*" kept, and nothing else (the caller has split the
// text at the characters that separate words).
std::string FoldPatternText(std::string_view typed);

}  // namespace query
