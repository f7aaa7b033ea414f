/*
 * Builds a synthetic set of magazine articles as tab-separated text, together with usage counts
 * and a few sample values picked from the result. One seeded generator is threaded by reference
 * through every helper, so each draw depends on all draws before it. MakeWorkload first makes the
 * keyword and magazine names, then the issues of each magazine, then one line of text per article,
 * counting as it goes. The keyword and magazine lists are sorted by count only after the last
 * article, because until then the drawn ranks serve as indexes into them.
 */
#include "Workload.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <unordered_set>

namespace bench {

namespace {

using Rng = std::mt19937_64;

constexpr int kFirstYear = 75;  // 1975
constexpr int kLastYear = 99;   // 1999: the exchange format's years
constexpr int kMostKeywords = 8;
constexpr double kCommonShare = 0.15;  // of the articles, for the most common keyword

// Both bounds are inclusive, so callers pass size - 1 when drawing an index.
int Uniform(Rng& rng, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng);
}

std::string Word(Rng& rng, int syllables) {
    static const char* const kSyllables[] = {"ka",  "lo",  "mi",  "ne",  "su",  "ta",  "ri",  "po",
                                             "gar", "ven", "dol", "mas", "ter", "bin", "qua", "sel",
                                             "ix",  "or",  "um",  "pha", "de",  "tro", "an",  "cy"};
    constexpr int kCount = static_cast<int>(std::size(kSyllables));
    std::string w;
    for (int i = 0; i < syllables; ++i) w += kSyllables[Uniform(rng, 0, kCount - 1)];
    return w;
}

std::string Capitalized(std::string w) {
    if (!w.empty() && w[0] >= 'a' && w[0] <= 'z')
        w[0] = static_cast<char>(w[0] - 'a' + 'A');
    return w;
}

std::string Upper(std::string w) {
    for (char& c : w)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return w;
}

// Distinct texts (letter case ignored) made by `make`.
template <typename Make>
std::vector<std::string> Distinct(std::size_t n, Make make) {
    // Loops until n texts are found, so `make` must be able to produce at least that many that
    // differ by more than case. The set holds the upper-case form while the result keeps the
    // original spelling.
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    while (out.size() < n) {
        std::string t = make();
        if (seen.insert(Upper(t)).second)
            out.push_back(std::move(t));
    }
    return out;
}

// Ranks 0..n-1 drawn with weight 1 / (rank + 1)^s.
class Zipf {
  public:
    // Stores running totals scaled to end at 1. For n = 3 and s = 1 the weights 1, 1/2, 1/3 become
    // about 0.545, 0.818 and 1. n must be at least 1.
    Zipf(std::size_t n, double s) : cumulative_(n) {
        double sum = 0;
        for (std::size_t r = 0; r < n; ++r) cumulative_[r] = sum += Weight(r, s);
        for (double& c : cumulative_) c /= sum;
    }
    static double Weight(std::size_t rank, double s) {
        return std::pow(static_cast<double>(rank + 1), -s);
    }
    std::size_t operator()(Rng& rng) const {
        const double u = std::uniform_real_distribution<double>(0, 1)(rng);
        // The first total not below u gives the rank: with the totals 0.545, 0.818, 1 a u of 0.6
        // falls to rank 1.
        const auto it = std::lower_bound(cumulative_.begin(), cumulative_.end(), u);
        return std::min<std::size_t>(static_cast<std::size_t>(it - cumulative_.begin()),
                                     cumulative_.size() - 1);
    }
    double first() const { return cumulative_.front(); }

  private:
    std::vector<double> cumulative_;
};

// The exponent that puts the most common of n keywords on kCommonShare of
// the articles, with 1 to 8 keywords each: the share of the first rank p
// solves mean over k of 1 - (1 - p)^k = kCommonShare, and s gives it.
double KeywordExponent(std::size_t n) {
    auto share = [](double p) {
        double sum = 0;
        for (int k = 1; k <= kMostKeywords; ++k) sum += 1 - std::pow(1 - p, k);
        return sum / kMostKeywords;
    };
    // share() grows with p, so halving the interval closes in on the root. For a share of 0.15 it
    // ends near p = 0.036.
    double lo = 0, hi = 1;
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        (share(mid) < kCommonShare ? lo : hi) = mid;
    }
    const double p = lo;
    // Rank 0 has weight 1 for any s, so its share of the draws is 1 over the sum of all weights.
    auto first = [n](double s) {
        double sum = 0;
        for (std::size_t r = 0; r < n; ++r) sum += Zipf::Weight(r, s);
        return 1 / sum;
    };
    double slo = 0.1, shi = 3;  // first() grows with s
    for (int i = 0; i < 50; ++i) {
        const double mid = (slo + shi) / 2;
        (first(mid) < p ? slo : shi) = mid;
    }
    return slo;
}

// Years have two digits. The day is 0 except for weeklies, and quarterlies use months 13 to 16.
// `major` is the volume and `minor` counts the issues within a year from 1.
struct Issue {
    int month, day, year, major, minor;
};

// The issues of one magazine from its first year to 1999.
std::vector<Issue> Issues(Rng& rng) {
    // May fall before kFirstYear, down to 55. It is at most 96, so at least four years are
    // produced and the list is never empty, which the random pick in MakeWorkload relies on.
    const int first = Uniform(rng, kFirstYear - 20, kLastYear - 3);
    const int kind = Uniform(rng, 0, 9);  // 0 weekly, 1-2 quarterly, 3-4 bimonthly, else monthly
    std::vector<Issue> out;
    for (int y = std::max(first, kFirstYear); y <= kLastYear; ++y) {
        // Counted from the real first year, not from the first year listed: a magazine begun in 70
        // has volume 6 in 75.
        const int volume = y - first + 1;
        if (kind == 0) {
            // Four issues a month on days 1, 8, 15 and 22: w = 5 gives month 2, day 8, number 6.
            for (int w = 0; w < 48; ++w)
                out.push_back({w / 4 + 1, (w % 4) * 7 + 1, y, volume, w + 1});
        } else if (kind <= 2) {
            for (int q = 0; q < 4; ++q) out.push_back({13 + q, 0, y, volume, q + 1});
        } else if (kind <= 4) {
            for (int b = 0; b < 6; ++b) out.push_back({b * 2 + 1, 0, y, volume, b + 1});
        } else {
            for (int m = 1; m <= 12; ++m) out.push_back({m, 0, y, volume, m});
        }
    }
    return out;
}

std::string Sentence(Rng& rng, std::size_t length) {
    std::string s;
    while (s.size() < length) {
        if (!s.empty())
            s += ' ';
        s += Word(rng, Uniform(rng, 1, 4));
    }
    // Cuts to the exact length, often in the middle of a word. The length must be above 0, since
    // back() needs a character.
    s.resize(length);
    if (s.back() == ' ')
        s.back() = '.';
    return Capitalized(s);
}

}  // namespace

Workload MakeWorkload(std::size_t articles) {
    Workload w;
    w.articles = articles;
    // The fixed seed makes runs with the same article count repeat under the same standard
    // library. Adding, removing or reordering a draw changes everything generated after it.
    Rng rng(4242);

    // 100000 articles give 5000 keywords and 50 magazines. The lower limits keep both lists filled
    // for small runs and leave far more keywords than one article can ask for.
    const std::size_t vocabulary = std::clamp<std::size_t>(articles / 20, 2000, 50000);
    const std::size_t magazines = std::clamp<std::size_t>(articles / 2000, 40, 500);
    w.keywords = Distinct(vocabulary, [&] {
        std::string k = Capitalized(Word(rng, Uniform(rng, 2, 4)));
        if (Uniform(rng, 0, 9) < 4)
            k += ' ' + Word(rng, Uniform(rng, 2, 3));
        return k;
    });
    w.magazines = Distinct(magazines, [&] {
        std::string m = Capitalized(Word(rng, Uniform(rng, 2, 3)));
        for (int words = Uniform(rng, 1, 2); words > 0; --words)
            m += ' ' + Capitalized(Word(rng, Uniform(rng, 2, 4)));
        return m;
    });
    std::vector<std::vector<Issue>> issues;
    for (std::size_t i = 0; i < magazines; ++i) issues.push_back(Issues(rng));

    const Zipf keyword(vocabulary, KeywordExponent(vocabulary));
    const Zipf magazine(magazines, 1.0);
    w.keywordArticles.assign(vocabulary, 0);
    w.magazineArticles.assign(magazines, 0);
    std::vector<std::size_t> yearArticles(kLastYear + 1, 0);
    std::unordered_set<std::string> names;
    names.reserve(articles * 2);
    w.exchangeText.reserve(articles * 250);
    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < articles; ++i) {
        std::string name;
        // Names are unique with case ignored; a repeat is thrown away and drawn again.
        do {
            name = Capitalized(Word(rng, Uniform(rng, 2, 4)));
            for (int words = Uniform(rng, 1, 5); words > 0; --words)
                name += ' ' + Word(rng, Uniform(rng, 1, 4));
        } while (!names.insert(Upper(name)).second);
        const std::size_t m = magazine(rng);
        ++w.magazineArticles[m];
        const Issue& is = issues[m][static_cast<std::size_t>(
            Uniform(rng, 0, static_cast<int>(issues[m].size()) - 1))];
        // Only the magazine of draw rank 0 has its years tallied; the sample year is taken from
        // these counts.
        if (m == 0)
            ++yearArticles[static_cast<std::size_t>(is.year)];
        std::string& line = w.exchangeText;  // the line is appended to it
        line += name;
        line += '\t';
        line += w.magazines[m];
        // After name and magazine come six numbers, then the description, then 1 to 8 keywords.
        for (int v : {is.month, is.day, is.year, is.major, is.minor, Uniform(rng, 1, 300)}) {
            line += '\t';
            line += std::to_string(v);
        }
        line += '\t';
        if (Uniform(rng, 0, 3) == 0) {
            line += ' ';  // an empty description
        } else {
            line += Sentence(rng, static_cast<std::size_t>(Uniform(rng, 110, 230)));
        }
        const int count = Uniform(rng, 1, kMostKeywords);
        chosen.clear();
        // Repeats are redrawn, so an article never lists a keyword twice and keywordArticles
        // counts articles, not mentions.
        while (static_cast<int>(chosen.size()) < count) {
            const std::size_t k = keyword(rng);
            if (std::find(chosen.begin(), chosen.end(), k) == chosen.end())
                chosen.push_back(k);
        }
        for (const std::size_t k : chosen) {
            ++w.keywordArticles[k];
            line += '\t';
            // Now and then a keyword is typed in capitals: the same keyword.
            line += Uniform(rng, 0, 29) == 0 ? Upper(w.keywords[k]) : w.keywords[k];
        }
        line += "\r\n";
    }
    // Ranks by the counts the articles came out with.
    auto ranked = [](std::vector<std::string>& texts, std::vector<std::size_t>& counts) {
        std::vector<std::size_t> order(texts.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        // Sorts indexes rather than texts so that both vectors can be rebuilt in the same order
        // and stay parallel. Equal counts keep their draw order.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return counts[a] > counts[b]; });
        std::vector<std::string> t;
        std::vector<std::size_t> c;
        for (std::size_t i : order) {
            t.push_back(std::move(texts[i]));
            c.push_back(counts[i]);
        }
        texts = std::move(t);
        counts = std::move(c);
    };
    // Copied before sorting, which may move another magazine to the front. The year tallies belong
    // to this one, so the sample magazine and year must come from the same draw rank.
    const std::string busiest = w.magazines[0];  // rank 0 of the draw
    ranked(w.keywords, w.keywordArticles);
    ranked(w.magazines, w.magazineArticles);
    w.commonKeyword = w.keywords.front();
    // Target count for the rare keyword: 100000 articles aim for 20, small runs for 3.
    const std::size_t rare = std::max<std::size_t>(3, articles / 5000);
    std::size_t best = 0;
    for (std::size_t i = 0; i < w.keywords.size(); ++i) {
        // Distance from the target, with the larger value first because the counts are unsigned
        // and would wrap below zero.
        const auto gap = [&](std::size_t j) {
            return w.keywordArticles[j] > rare ? w.keywordArticles[j] - rare
                                               : rare - w.keywordArticles[j];
        };
        // Unused keywords are passed over. The strict comparison keeps the earlier, more common
        // keyword on a tie: with a target of 20, a count of 22 wins over 18.
        if (w.keywordArticles[i] > 0 && gap(i) < gap(best))
            best = i;
    }
    w.rareKeyword = w.keywords[best];
    w.magazine = busiest;
    // The index is itself the two-digit year. The earliest year wins a tie, and with no tallies at
    // all the result is 0.
    w.year = static_cast<int>(std::max_element(yearArticles.begin(), yearArticles.end()) -
                              yearArticles.begin());
    return w;
}

}  // namespace bench
