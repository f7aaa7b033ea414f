// The word index and the matcher against a brute-force model: random
// catalogues, random changes and random queries (the query language and the
// filter box) find the same articles in the same name order as the model,
// which reads every article's text for every query.
//
// TABRIX_QUERY_MODEL_ROUNDS (default 12) sets the number of catalogues;
// TABRIX_QUERY_MODEL_SEED replays one seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "query/Match.h"
#include "query/Query.h"
#include "query/WordIndex.h"
#include "support/Files.h"

namespace query {
namespace {

using store::ArticleRecord;
using store::RecPos;

// Words in several spellings: letter case, accents, and words that are
// starts and ends of others.
const std::vector<std::string> kVocabulary = {
    "TeX",
    "LaTeX",
    "texture",
    "tex",
    "hyphenation",
    "Hyphen",
    "hyphens",
    "r\xE9sum\xE9",
    "RESUME",
    "resumes",
    "Z\xFCrich",
    "zurich",
    "line",
    "Line",
    "breaking",
    "practice",
    "in",
    "and",
    "NOT",
    "or",
    "\xFC"
    "ber",
    "uber",
    "na\xEFve",
    "CAF\xC9",
    "cafe",
    "\x9C"
    "uvre",
    "stra\xDF"
    "e",
    "\xC6gir",
    "1987",
    "3",
    "x11",
    "a",
    "ab",
    "abc",
    "\xC5ngstr\xF6m",
    "angstrom",
};
// Some of these words, such as Practice, are in the vocabulary too, so a query without a field can
// find an article by its location alone.
const std::vector<std::string> kLocations = {"Monthly Review", "TUGboat", "Software: Practice",
                                             "Caf\xE9 Times", "Byte"};

std::string PickWord(std::mt19937& rng) {
    std::string w = kVocabulary[rng() % kVocabulary.size()];
    // A quarter of the picks come in capitals, a quarter in small letters and half as listed.
    // Capitals can turn "and" into the operator AND, so queries pass the result through
    // NoOperator.
    switch (rng() % 4) {
        case 0:
            return platform::AnsiUpper(w);
        case 1:
            return platform::AnsiLower(w);
        default:
            return w;
    }
}

// The operators among the words are written in small letters in queries,
// which makes them words.
std::string NoOperator(std::string w) {
    return w == "AND" || w == "OR" || w == "NOT" ? platform::AnsiLower(w) : w;
}

// Words with what may stand between them: in articles also parentheses,
// in queries only what has no meaning there.
std::string Words(std::mt19937& rng, int least, int most, bool inQuery = false) {
    // The order matters: queries draw from the first five gaps only, so a gap with a meaning in
    // the query language must stand after them.
    static const char* const kGaps[] = {" ", "-", "  ", ", ", "'", " (", ") "};
    // Both ends are included: least 1 and most 4 give one to four words.
    const int n = least + static_cast<int>(rng() % (most - least + 1));
    std::string text;
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            text += kGaps[rng() % (inQuery ? 5 : 7)];
        text += inQuery ? NoOperator(PickWord(rng)) : PickWord(rng);
    }
    return text;
}

ArticleRecord RandomArticle(std::mt19937& rng) {
    ArticleRecord a;
    store::SetText(a.name, Words(rng, 1, 4));
    store::SetText(a.location, kLocations[rng() % kLocations.size()]);
    store::SetText(a.description, rng() % 4 == 0 ? "" : Words(rng, 1, 8));
    const int keywords = static_cast<int>(rng() % 5);
    // The slots are drawn at random, so a keyword may overwrite an earlier one and empty slots may
    // lie between filled ones.
    for (int k = 0; k < keywords; ++k) store::SetText(a.keywords[rng() % 8], Words(rng, 1, 2));
    // Years are stored as YearByte gives them: 85 is 1985 and 124 is 2024.
    static const std::uint8_t kYears[] = {0, 1, 85, 87, 91, 99, 100, 124, 254};
    a.year = kYears[rng() % 9];
    a.month = static_cast<std::uint8_t>(rng() % 17);
    a.day = static_cast<std::uint8_t>(rng() % 4 == 0 ? 0 : rng() % 32);
    a.volumeMajor = static_cast<std::uint8_t>(rng() % 5);
    a.volumeMinor = static_cast<std::uint8_t>(rng() % 4);
    // A third of the pages spread over 0 to 32767 and the rest stay below 200, so that ranges such
    // as page:..50 and page:100.. each split the articles.
    a.page = static_cast<std::int16_t>(rng() % 3 == 0 ? rng() % 32768 : rng() % 200);
    return a;
}

// --- The model: words split and folded character by character, patterns
// matched by backtracking, phrases looked for in each field's (or each
// keyword's) list of words.
std::vector<std::string> ModelWords(std::string_view text) {
    std::vector<std::string> words;
    std::string w;
    for (const char c : text) {
        // A fold of 0 marks a character that belongs to no word. It ends the word in hand, and a
        // run of such characters adds no empty words.
        const unsigned char f = platform::AnsiFoldChar(static_cast<unsigned char>(c));
        if (f != 0) {
            w.push_back(static_cast<char>(f));
        } else if (!w.empty()) {
            words.push_back(w);
            w.clear();
        }
    }
    // A word that reaches the end of the text has no separator after it to store it.
    if (!w.empty())
        words.push_back(w);
    return words;
}

bool Glob(const char* p, const char* w) {
    if (*p == 0)
        return *w == 0;
    // A star first tries to stand for nothing, then takes one character and stays. For "t*x" on
    // "tex", x fails against e, the star takes the e, and x then matches.
    if (*p == '*')
        return Glob(p + 1, w) || (*w != 0 && Glob(p, w + 1));
    // At the end of the word *w is 0 and cannot equal the pattern character, so the recursion
    // never steps past the terminator.
    return *w == *p && Glob(p + 1, w + 1);
}

// The word lists of a field: one list, or one per keyword.
std::vector<std::vector<std::string>> FieldLists(const ArticleRecord& a, Field f) {
    switch (f) {
        case Field::Name:
            return {ModelWords(store::TextOf(a.name))};
        case Field::Description:
            return {ModelWords(store::TextOf(a.description))};
        case Field::Location:
            return {ModelWords(store::TextOf(a.location))};
        // Each keyword gets a list of its own, so a phrase cannot begin in one keyword and end in
        // the next. An empty slot gives an empty list, in which no word is found.
        case Field::Keywords: {
            std::vector<std::vector<std::string>> lists;
            for (const auto& k : a.keywords) lists.push_back(ModelWords(store::TextOf(k)));
            return lists;
        }
    }
    return {};
}

bool ModelMatches(const Node& n, const ArticleRecord& a) {
    // True as soon as one list passes the test, looking only at the fields whose bit is set in the
    // node.
    const auto eachList = [&](auto&& test) {
        for (int f = 0; f < kFieldCount; ++f) {
            if (!(n.fields & (1u << f)))
                continue;
            for (const auto& list : FieldLists(a, static_cast<Field>(f))) {
                if (test(list))
                    return true;
            }
        }
        return false;
    };
    switch (n.kind) {
        case Node::Kind::All:
            return true;
        case Node::Kind::And:
            return std::all_of(n.children.begin(), n.children.end(),
                               [&](const Node& c) { return ModelMatches(c, a); });
        case Node::Kind::Or:
            return std::any_of(n.children.begin(), n.children.end(),
                               [&](const Node& c) { return ModelMatches(c, a); });
        case Node::Kind::Not:
            return !ModelMatches(n.children.front(), a);
        case Node::Kind::Words:
            // Every pattern must be found, but each may be found in a different field or keyword,
            // unlike the words of a phrase.
            return std::all_of(n.words.begin(), n.words.end(), [&](const WordPattern& p) {
                return eachList([&](const std::vector<std::string>& list) {
                    return std::any_of(list.begin(), list.end(), [&](const std::string& w) {
                        return Glob(p.text().c_str(), w.c_str());
                    });
                });
            });
        case Node::Kind::Phrase:
            return eachList([&](const std::vector<std::string>& list) {
                // The sum is compared, not a difference, because the sizes are unsigned and a list
                // shorter than the phrase would wrap round. Two words in a list of three are tried
                // at 0 and 1.
                for (std::size_t s = 0; s + n.words.size() <= list.size(); ++s) {
                    bool all = true;
                    for (std::size_t i = 0; i < n.words.size() && all; ++i)
                        all = Glob(n.words[i].text().c_str(), list[s + i].c_str());
                    if (all)
                        return true;
                }
                return false;
            });
        case Node::Kind::Range: {
            int v = 0;
            switch (n.number) {
                case NumberField::Year:
                    v = a.year;
                    break;
                case NumberField::Month:
                    v = a.month;
                    break;
                case NumberField::Day:
                    v = a.day;
                    break;
                case NumberField::Volume:
                    // Both parts are bytes, so this one number sorts by major and then minor: 1.2
                    // is 258 and 2.0 is 512.
                    v = a.volumeMajor * 256 + a.volumeMinor;
                    break;
                case NumberField::Page:
                    v = a.page;
                    break;
            }
            // Both ends belong to the range. The record's values are compared as stored, so the
            // bounds for a year must be in the stored form as well.
            return v >= n.low && v <= n.high;
        }
    }
    return false;
}

// --- Random queries in the query language.
std::string RandomWordTerm(std::mt19937& rng) {
    std::string w = NoOperator(PickWord(rng));
    // At least one character is kept. Apart from and, or and not themselves, which are in small
    // letters by now, no word in the vocabulary starts with an operator, so a cut cannot make one.
    if (rng() % 3 == 0)
        w = w.substr(0, 1 + rng() % w.size());
    // The star may go in at any place, both ends included; with the one added below, a term can
    // start with two stars.
    if (rng() % 3 == 0)
        w.insert(rng() % (w.size() + 1), "*");
    if (rng() % 6 == 0)
        w = "*" + w;
    return w;
}

// Gives the stored form of a year as written in a query: "87" and "1987" both become 87, and
// "2154" becomes 254.
int YearByte(const std::string& year) {
    const int n = std::stoi(year);
    return n <= 99 ? n : n - 1900;
}

std::string RandomTerm(std::mt19937& rng, const std::vector<ArticleRecord>& articles) {
    // The last entry repeats kw: in capitals to show that the case of a field name does not
    // matter. Phrases draw from the first four only.
    static const char* const kTextFields[] = {"name:", "desc:", "kw:", "loc:", "KW:"};
    switch (rng() % 7) {
        case 0:
        case 1:
            return RandomWordTerm(rng);
        case 2:
            return kTextFields[rng() % 5] + RandomWordTerm(rng);
        case 3: {
            // Words that follow one another in an article, so that phrases
            // are found too.
            std::string phrase;
            const ArticleRecord& a = articles[rng() % articles.size()];
            const std::vector<std::string> words =
                ModelWords(rng() % 2 ? store::TextOf(a.name) : store::TextOf(a.description));
            if (words.size() >= 2) {
                // The start is never the last word, so at least one word follows it.
                const std::size_t s = rng() % (words.size() - 1);
                // Takes two or three words without passing the end. Of five words, a start at 3
                // leaves min(2, 1) = 1 and always gives two; a start at 2 gives two or three. The
                // divisor is at least 1.
                const std::size_t n = 2 + rng() % std::min<std::size_t>(2, words.size() - s - 1);
                for (std::size_t i = 0; i < n; ++i) phrase += (i ? " " : "") + words[s + i];
            } else {
                phrase = NoOperator(PickWord(rng)) + " " + NoOperator(PickWord(rng));
            }
            if (rng() % 4 == 0)
                phrase = platform::AnsiUpper(phrase);
            if (rng() % 5 == 0)
                phrase += "*";
            return (rng() % 3 == 0 ? std::string(kTextFields[rng() % 4]) : std::string()) + "\"" +
                   phrase + "\"";
        }
        case 4: {
            static const char* const kYears[] = {"1901", "1985", "87",   "1999",
                                                 "2000", "2024", "2154", "0"};
            const std::string a = kYears[rng() % 8], b = kYears[rng() % 8];
            switch (rng() % 4) {
                case 0:
                    return "year:" + a;
                case 1:
                    return a == "0" ? "year:0" : "year:.." + a;
                case 2:
                    return "year:" + a + "..";
                default:
                    // The bounds are compared in stored form, not as written: 87 and 1985 look to
                    // be in order, but are 87 and 85, so the single year is asked for instead.
                    return YearByte(a) <= YearByte(b) ? "year:" + a + ".." + b : "year:" + a;
            }
        }
        case 5: {
            static const char* const kNumbers[] = {"month:5",       "month:spring..winter",
                                                   "month:none",    "day:..15",
                                                   "day:0",         "vol:3",
                                                   "vol:1.2",       "vol:1..2",
                                                   "page:100..",    "page:..50",
                                                   "month:Jan..Jun"};
            // The divisor must equal the number of texts above.
            return kNumbers[rng() % 11];
        }
        default:
            return Words(rng, 1, 2, true);
    }
}

std::string RandomQuery(std::mt19937& rng, const std::vector<ArticleRecord>& articles, int depth) {
    // Depth 0 always gives a single term, so the recursion ends; a depth of 3 gives at most eight
    // terms.
    if (depth == 0 || rng() % 3 == 0)
        return RandomTerm(rng, articles);
    // Both halves are drawn into locals, one after the other, even when only one is used. Calls
    // within one expression could run in either order and make a seed give different queries.
    const std::string a = RandomQuery(rng, articles, depth - 1);
    const std::string b = RandomQuery(rng, articles, depth - 1);
    switch (rng() % 6) {
        case 0:
            return a + " AND " + b;
        case 1:
            return a + " OR " + b;
        case 2:
            return "NOT " + a;
        case 3:
            return "(" + a + " OR " + b + ")";
        case 4:
            return a + " NOT (" + b + ")";
        default:
            return a + " " + b;
    }
}

// Holds the articles the index should hold, by position, and answers from the records alone. Each
// change made to the index must be made here too, or the two drift apart.
class Model {
  public:
    void put(RecPos p, const ArticleRecord& a) { articles_[p] = a; }
    void take(RecPos p) { articles_.erase(p); }
    const std::map<RecPos, ArticleRecord>& articles() const { return articles_; }

    // The positions the node finds, in name order.
    std::vector<RecPos> find(const Node& n) const {
        std::vector<std::pair<store::ArticleNameKey, RecPos>> found;
        for (const auto& [p, a] : articles_) {
            if (ModelMatches(n, a))
                found.emplace_back(store::MakeArticleNameKey(a), p);
        }
        // The key comes first in each pair, so this is name order. The test keeps keys unique
        // through keyTaken, so the position never has to decide.
        std::sort(found.begin(), found.end());
        std::vector<RecPos> out;
        for (const auto& f : found) out.push_back(f.second);
        return out;
    }
    std::uint32_t ordinalOf(const store::ArticleNameKey& key) const {
        // Counts the smaller keys, which is the place in name order counted from 0: with keys A, C
        // and D, C gives 1.
        std::uint32_t n = 0;
        for (const auto& [p, a] : articles_) n += store::MakeArticleNameKey(a) < key;
        return n;
    }
    bool keyTaken(const ArticleRecord& a) const {
        const auto key = store::MakeArticleNameKey(a);
        return std::any_of(articles_.begin(), articles_.end(), [&](const auto& e) {
            return store::MakeArticleNameKey(e.second) == key;
        });
    }

  private:
    std::map<RecPos, ArticleRecord> articles_;
};

// How many queries found some articles, and how many found some but not all
// (so that the comparison is not of empty or whole results only).
struct Finds {
    int some = 0;
    int part = 0;
};

void ExpectSameFinds(const WordIndex& index, const Model& model, std::mt19937& rng, int queries,
                     Finds& finds) {
    std::vector<ArticleRecord> sample;
    for (const auto& [p, a] : model.articles()) sample.push_back(a);
    // RandomTerm picks an article by a remainder of the sample's size, which must not be 0 when
    // changes have emptied the model.
    if (sample.empty())
        sample.push_back(RandomArticle(rng));
    for (int q = 0; q < queries; ++q) {
        const std::string text = RandomQuery(rng, sample, 3);
        const Parsed parsed = Query::Parse(text);
        ASSERT_TRUE(parsed.ok()) << "[" << text << "]: " << Describe(parsed.error);
        // The model walks the tree that the parser made, so this checks the matching and not how
        // the parser groups operators.
        const std::vector<RecPos> expected = model.find(parsed.query->root());
        EXPECT_EQ(PositionsOf(MatchDocs(parsed.query->root(), index), index), expected)
            << "query: " << text;
        finds.some += !expected.empty();
        finds.part += !expected.empty() && expected.size() < model.articles().size();
        // The filter box with the words of the query.
        const Query filter = Query::Filter(text);
        EXPECT_EQ(PositionsOf(MatchDocs(filter.root(), index), index), model.find(filter.root()))
            << "filter: " << text;
    }
}

TEST(MatchModel, IndexAndModelFindTheSameArticlesInNameOrder) {
    const int rounds = support::EnvNumber("TABRIX_QUERY_MODEL_ROUNDS", 12);
    const int fixedSeed = support::EnvNumber("TABRIX_QUERY_MODEL_SEED", -1);
    for (int round = 0; round < rounds; ++round) {
        // Without a fixed seed the rounds use 1000, 1001 and so on. With one, every round repeats
        // the same catalogue, so a single round is enough for a replay.
        const unsigned seed = fixedSeed >= 0 ? static_cast<unsigned>(fixedSeed) : 1000u + round;
        SCOPED_TRACE("TABRIX_QUERY_MODEL_SEED=" + std::to_string(seed));
        std::mt19937 rng(seed);
        Model model;
        RecPos next = 1;
        const int articles = 20 + static_cast<int>(rng() % 150);
        for (int i = 0; i < articles; ++i) {
            ArticleRecord a = RandomArticle(rng);
            // Articles whose name key is taken are dropped, so fewer may be stored than were
            // drawn. Positions go up in steps of 16 from 16, never 0.
            if (!model.keyTaken(a))
                model.put(next++ * 16, a);
        }
        // Built in name order, as from the catalogue's name index.
        WordIndex index;
        index.setCompaction(32, 4);
        // The model runs through its articles by position, so they are sorted by key before
        // addInNameOrder takes them.
        std::vector<std::pair<store::ArticleNameKey, RecPos>> byName;
        for (const auto& [p, a] : model.articles())
            byName.emplace_back(store::MakeArticleNameKey(a), p);
        std::sort(byName.begin(), byName.end());
        index.beginBuild(byName.size());
        for (const auto& [key, p] : byName) index.addInNameOrder(p, model.articles().at(p));
        index.finishBuild();
        ASSERT_EQ(index.size(), model.articles().size());
        Finds finds;
        ExpectSameFinds(index, model, rng, 30, finds);

        // Changes: adds, deletes and edits (an edit takes the article out
        // and puts the changed one in, at a new position or, reused, the old
        // one), then the order is settled and every query asked again.
        for (int step = 0; step < 3; ++step) {
            const int changes = 1 + static_cast<int>(rng() % 40);
            for (int c = 0; c < changes; ++c) {
                const auto& all = model.articles();
                // An empty model allows only an add; otherwise 0 adds, 1 deletes and 2 edits.
                const int kind = all.empty() ? 0 : static_cast<int>(rng() % 3);
                if (kind == 0) {
                    ArticleRecord a = RandomArticle(rng);
                    if (model.keyTaken(a))
                        continue;
                    // The index and the model must get the same position, so next moves on only in
                    // the second call.
                    index.add(next * 16, a);
                    model.put(next++ * 16, a);
                    continue;
                }
                auto it = all.begin();
                std::advance(it, rng() % all.size());
                // The position is copied because take() erases the entry that the iterator points
                // to.
                const RecPos old = it->first;
                index.remove(old);
                model.take(old);
                if (kind == 2) {
                    ArticleRecord a = RandomArticle(rng);
                    // The old article is already out, so its own name may be used again; if
                    // another article holds the new name, the edit ends as a delete in both.
                    if (model.keyTaken(a))
                        continue;
                    const RecPos p = rng() % 2 ? old : next++ * 16;
                    index.add(p, a);
                    model.put(p, a);
                }
            }
            // The changes leave the index to learn where the names now stand. The model gives each
            // key's place, and this must come before the finds, which are compared in name order.
            ASSERT_TRUE(index.settleOrder([&](const store::ArticleNameKey& key) {
                return std::optional<std::uint32_t>(model.ordinalOf(key));
            }));
            ASSERT_EQ(index.size(), model.articles().size());
            ExpectSameFinds(index, model, rng, 20, finds);
        }
        // The 90 are 30 queries after the build and 20 after each of three steps. More than 30
        // must find some articles but not all; the filter's finds are not counted.
        EXPECT_GT(finds.part, 30) << "of 90 queries";
    }
}

}  // namespace
}  // namespace query
