// Generated catalogues for the store benchmarks: articles with several
// keywords each from a shared vocabulary, spread over a few hundred
// magazines and their issues, written as an exchange file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

struct Workload {
    std::size_t articles = 0;
    std::string exchangeText;            // the exchange file's bytes
    std::vector<std::string> keywords;   // the vocabulary (code page 1252)
    std::vector<std::string> magazines;  // the location names
};

inline constexpr std::size_t kMagazines = 300;
inline constexpr std::size_t kVocabulary = 3000;

// The same articles for the same count, every run.
Workload MakeWorkload(std::size_t articles);

}  // namespace bench
