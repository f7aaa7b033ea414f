/*
 * Builds a synthetic article list as TAB-separated lines ending in CR LF, together with the
 * keyword vocabulary and magazine names it draws from. MakeWorkload fills both name lists first,
 * then writes the articles by picking from them at random. One generator with a fixed seed feeds
 * the draws, those inside Word included, so adding, dropping or moving a draw changes the text
 * that follows it.
 */
#include "Workload.h"

#include <random>

namespace bench {

namespace {

std::string Word(std::mt19937& rng, int syllables) {
    static const char* const kSyllables[] = {"ka",  "lo",  "mi",  "ne",  "su",  "ta",  "ri",
                                             "po",  "gar", "ven", "dol", "mas", "ter", "bin",
                                             "qua", "sel", "ix",  "or",  "um",  "pha"};
    // The range has to match the twenty entries of kSyllables.
    std::uniform_int_distribution<int> pick(0, 19);
    std::string w;
    for (int i = 0; i < syllables; ++i) {
        w += kSyllables[pick(rng)];
    }
    return w;
}

}  // namespace

Workload MakeWorkload(std::size_t articles) {
    Workload w;
    w.articles = articles;
    std::mt19937 rng(4242);
    for (std::size_t i = 0; i < kVocabulary; ++i) {
        std::string k = Word(rng, 2 + static_cast<int>(i % 3));
        k += std::to_string(i);  // distinct
        if (i % 7 == 0) {
            k[0] = static_cast<char>(k[0] - 'a' + 'A');
        }
        w.keywords.push_back(k);
    }
    for (std::size_t i = 0; i < kMagazines; ++i) {
        std::string m = Word(rng, 2) + " " + Word(rng, 3) + " " + std::to_string(i);
        m[0] = static_cast<char>(m[0] - 'a' + 'A');
        w.magazines.push_back(m);
    }
    std::uniform_int_distribution<std::size_t> keyword(0, kVocabulary - 1);
    std::uniform_int_distribution<std::size_t> magazine(0, kMagazines - 1);
    std::uniform_int_distribution<int> month(1, 12), year(80, 99), keywordCount(3, 6), page(1, 400),
        minor(1, 12);
    w.exchangeText.reserve(articles * 160);
    for (std::size_t i = 0; i < articles; ++i) {
        std::string line = Word(rng, 2) + " " + Word(rng, 3) + " " + std::to_string(i);
        line[0] = static_cast<char>(line[0] - 'a' + 'A');
        const int y = year(rng);
        line += '\t' + w.magazines[magazine(rng)];
        // The field after the year follows from it: 80 gives 1 and 99 gives 20.
        line += '\t' + std::to_string(month(rng)) + "\t0\t" + std::to_string(y) + '\t' +
                std::to_string(y - 79) + '\t' + std::to_string(minor(rng)) + '\t' +
                std::to_string(page(rng)) + '\t';
        line += "About " + Word(rng, 3) + " and " + Word(rng, 4) + " in practice";
        const int n = keywordCount(rng);
        // The draws are independent, so an article can be given the same keyword twice.
        for (int k = 0; k < n; ++k) {
            line += '\t' + w.keywords[keyword(rng)];
        }
        line += "\r\n";
        w.exchangeText += line;
    }
    return w;
}

}  // namespace bench
