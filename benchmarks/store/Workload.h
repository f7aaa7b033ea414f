// Generated catalogues for the benchmarks, made to look like real ones:
//
//  - magazines and keywords with Zipf-like frequencies: a few magazines hold
//    most articles, and the most common keyword is on about 15 % of them;
//  - 1 to 8 keywords an article (4.5 on average), now and then in capitals;
//  - each magazine appears monthly, bimonthly or quarterly (some weekly,
//    with days) from its first year on, its volumes counting the years;
//  - names of two to six words; descriptions of about 160 characters, a
//    quarter of them empty;
//  - lines of about 246 bytes, in no particular order of names.
//
// The same count gives the same articles in every run (seeded), so the
// in-process benchmarks and the whole-process one (sqlite-catalogue
// generate) work on the same file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

struct Workload {
    std::size_t articles = 0;
    std::string exchangeText;  // the exchange file's bytes
    // The vocabulary and the magazines by rank, the most used first, with
    // the number of articles that carry each (code page 1252, as spelt first).
    std::vector<std::string> keywords;
    std::vector<std::size_t> keywordArticles;
    std::vector<std::string> magazines;
    std::vector<std::size_t> magazineArticles;

    // The searches of the benchmarks: the most common keyword, a rare one
    // (on about one article in 5000, at least 3), and the most common
    // magazine with one of its years (the year byte: year - 1900).
    std::string commonKeyword;
    std::string rareKeyword;
    std::string magazine;
    int year = 0;
};

// The same articles for the same count, every run.
Workload MakeWorkload(std::size_t articles);

}  // namespace bench
