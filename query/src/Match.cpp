/*
 * Turns a query tree into the ascending numbers of the articles it finds, and such numbers into
 * record positions. Evaluate picks the work by node kind: word and phrase nodes gather posting
 * lists from the index and cut them down, the other kinds combine or scan whole sets. A set found
 * so far can be handed down as `within`, so that a later part of the query is asked only about
 * those articles. Sets pass between the functions ascending and without repeats, which the merges
 * and binary searches rely on. Numbers not in use are dropped where a set is first made, so later
 * steps do not ask again.
 */
#include "query/Match.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

namespace query {

namespace {

using Docs = std::vector<Doc>;
using Postings = WordIndex::Postings;

// A set of article numbers as one bit each.
class Bits {
  public:
    // Rounded up to whole 64-bit words: a limit of 65 takes two. Numbers given to set and test
    // must be below the limit, as neither checks.
    explicit Bits(Doc limit) : words_((limit + 63) / 64, 0) {}
    // The upper bits of d choose the word and the low six the bit in it: 70 is bit 6 of word 1.
    void set(Doc d) { words_[d >> 6] |= std::uint64_t{1} << (d & 63); }
    bool test(Doc d) const { return (words_[d >> 6] >> (d & 63)) & 1; }
    // The numbers set that are in use, ascending.
    Docs docs(const WordIndex& index) const {
        Docs out;
        for (std::size_t w = 0; w < words_.size(); ++w) {
            // Each turn clears the lowest bit set, so the loop runs once per number found, in
            // ascending order, and the count of trailing zeros is never asked of 0, for which it
            // is undefined.
            for (std::uint64_t bits = words_[w]; bits != 0; bits &= bits - 1) {
                const Doc d =
                    static_cast<Doc>(w * 64 + static_cast<unsigned>(__builtin_ctzll(bits)));
                // Asked once per number here, so that DocsOf can set bits for its postings without
                // asking for each.
                if (index.inUse(d))
                    out.push_back(d);
            }
        }
        return out;
    }

  private:
    std::vector<std::uint64_t> words_;
};

bool InFields(Place place, FieldMask fields) {
    return fields == kEveryField || (MaskOf(FieldOf(place)) & fields) != 0;
}

// Numbers may have gaps, so the loop runs to docLimit while the space is reserved for size.
Docs AllDocs(const WordIndex& index) {
    Docs out;
    out.reserve(index.size());
    for (Doc d = 0; d < index.docLimit(); ++d) {
        if (index.inUse(d))
            out.push_back(d);
    }
    return out;
}

// Both lists must be ascending. With 10 against 1000 numbers, 320 is below 1000 and each of the 10
// is looked up; with 10 against 300 the two are merged.
Docs Intersect(const Docs& a, const Docs& b) {
    const Docs& small = a.size() <= b.size() ? a : b;
    const Docs& large = a.size() <= b.size() ? b : a;
    Docs out;
    if (small.size() * 32 < large.size()) {
        // Few against many: look each up, moving on from the last place.
        auto from = large.begin();
        for (const Doc d : small) {
            // The search can start where the last one ended because the numbers of `small` ascend:
            // nothing before that place can match any more.
            from = std::lower_bound(from, large.end(), d);
            if (from == large.end())
                break;
            if (*from == d)
                out.push_back(d);
        }
        return out;
    }
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

Docs Unite(const Docs& a, const Docs& b) {
    Docs out;
    out.reserve(a.size() + b.size());
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

Docs Subtract(const Docs& a, const Docs& b) {
    Docs out;
    out.reserve(a.size());
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

// One pattern may match several words, and a word may come in more than one part, so the result is
// a list of posting lists. Each ascends on its own, but together they need not.
std::vector<Postings> Collect(const WordPattern& pattern, const WordIndex& index) {
    std::vector<Postings> parts;
    index.forEachMatch(pattern, [&](const Postings& p) { parts.push_back(p); });
    return parts;
}

// The articles with a word of the parts in the fields.
Docs DocsOf(const std::vector<Postings>& parts, FieldMask fields, const WordIndex& index) {
    // Counts postings, not articles: an article that has a word at three places counts three
    // times.
    std::size_t total = 0;
    for (const Postings& p : parts) total += p.docs.size();
    Docs out;
    if (parts.size() == 1 ||
        (parts.size() == 2 && parts[0].docs.size() > 0 && parts[1].docs.size() > 0 &&
         parts[0].docs.back() < parts[1].docs.front())) {
        // One word (in one or both parts, the recent numbers after the
        // others): its postings are in order already.
        out.reserve(total);
        for (const Postings& p : parts) {
            for (std::size_t k = 0; k < p.docs.size(); ++k) {
                const Doc d = p.docs[k];
                // An article's postings lie side by side, so comparing with the last number taken
                // is enough to drop repeats: 4, 4, 9 gives 4, 9. A posting outside the fields is
                // not taken, and a later one of the same article still can be.
                if ((out.empty() || out.back() != d) && InFields(p.places[k], fields) &&
                    index.inUse(d))
                    out.push_back(d);
            }
        }
        return out;
    }
    // With many postings, bits avoid the sort below. For a limit of 1000, 300 postings go through
    // bits and 200 are sorted.
    if (total * 4 > index.docLimit()) {
        Bits bits(index.docLimit());
        for (const Postings& p : parts) {
            for (std::size_t k = 0; k < p.docs.size(); ++k) {
                if (InFields(p.places[k], fields))
                    bits.set(p.docs[k]);
            }
        }
        return bits.docs(index);
    }
    out.reserve(total);
    for (const Postings& p : parts) {
        for (std::size_t k = 0; k < p.docs.size(); ++k) {
            if (InFields(p.places[k], fields) && index.inUse(p.docs[k]))
                out.push_back(p.docs[k]);
        }
    }
    // The lists of different words overlap, so the numbers come neither in order nor once each
    // until this is done.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Those of `within` that have a word of the parts in the fields: each
// looked up in the postings (for a common word, fewer steps than reading
// all of them).
Docs Narrow(const Docs& within, const std::vector<Postings>& parts, FieldMask fields) {
    // One flag per entry of `within`: several parts can mark the same article, and the result
    // still has it once and in order.
    std::vector<bool> keep(within.size(), false);
    for (const Postings& p : parts) {
        // Starts anew for each part, since the order holds only inside one part.
        auto from = p.docs.begin();
        for (std::size_t c = 0; c < within.size(); ++c) {
            from = std::lower_bound(from, p.docs.end(), within[c]);
            if (from == p.docs.end())
                break;
            // Goes through all places of this article, as the first may lie outside the fields and
            // a later one inside. `from` stays at the start of the run; the next search moves it
            // on.
            for (auto at = from; at != p.docs.end() && *at == within[c]; ++at) {
                if (InFields(p.places[static_cast<std::size_t>(at - p.docs.begin())], fields)) {
                    keep[c] = true;
                    break;
                }
            }
        }
    }
    Docs out;
    for (std::size_t c = 0; c < within.size(); ++c) {
        if (keep[c])
            out.push_back(within[c]);
    }
    return out;
}

std::size_t Total(const std::vector<Postings>& parts) {
    std::size_t total = 0;
    for (const Postings& p : parts) total += p.docs.size();
    return total;
}

// The articles (of `within`, when given) that hold a word of each of the
// parts: the rarest first, then narrowed by the others.
Docs AllOf(std::vector<std::vector<Postings>> words, FieldMask fields, const WordIndex& index,
           const Docs* within) {
    // The sort works on this function's own copy. PhraseDocs keeps its parts in phrase order and
    // depends on that afterwards.
    std::sort(words.begin(), words.end(),
              [](const auto& a, const auto& b) { return Total(a) < Total(b); });
    Docs result;
    std::size_t i = 0;
    if (within == nullptr) {
        // Without `within` there must be at least one word.
        result = DocsOf(words[0], fields, index);
        i = 1;
    } else {
        result = *within;
    }
    for (; i < words.size() && !result.empty(); ++i) {
        // Looking up costs a search per article and part, reading costs a step per posting. With
        // 100 articles left and a word in 2 parts, looking up is chosen above 3200 postings.
        if (Total(words[i]) > result.size() * words[i].size() * 16)
            result = Narrow(result, words[i], fields);
        else
            result = Intersect(result, DocsOf(words[i], fields, index));
    }
    return result;
}

// Each word is tested against the fields by itself, so with several fields allowed, two words may
// stand in different ones.
Docs WordsDocs(const Node& node, const WordIndex& index, const Docs* within) {
    std::vector<std::vector<Postings>> words;
    for (const WordPattern& w : node.words) words.push_back(Collect(w, index));
    return AllOf(std::move(words), node.fields, index, within);
}

Docs PhraseDocs(const Node& node, const WordIndex& index, const Docs* within) {
    const std::size_t n = node.words.size();
    std::vector<std::vector<Postings>> parts;
    for (std::size_t i = 0; i < n; ++i) parts.push_back(Collect(node.words[i], index));
    // Only articles holding every word can hold the phrase, so places are compared in these alone.
    const Docs candidates = AllOf(parts, node.fields, index, within);
    if (candidates.empty())
        return {};
    Bits isCandidate(index.docLimit());
    for (const Doc d : candidates) isCandidate.set(d);
    // For each word, its places in the candidates, by article and place.
    std::vector<std::vector<std::pair<Doc, Place>>> at(n);
    for (std::size_t i = 0; i < n; ++i) {
        for (const Postings& p : parts[i]) {
            const auto take = [&](std::size_t k) {
                if (InFields(p.places[k], node.fields))
                    at[i].emplace_back(p.docs[k], p.places[k]);
            };
            // With 50 candidates, lists of more than 800 postings are searched instead of read
            // through.
            if (p.docs.size() > candidates.size() * 16) {
                // A common word: look up the few candidates in its postings.
                auto from = p.docs.begin();
                for (const Doc d : candidates) {
                    from = std::lower_bound(from, p.docs.end(), d);
                    for (; from != p.docs.end() && *from == d; ++from)
                        take(static_cast<std::size_t>(from - p.docs.begin()));
                }
                continue;
            }
            for (std::size_t k = 0; k < p.docs.size(); ++k) {
                if (isCandidate.test(p.docs[k]))
                    take(k);
            }
        }
        // `holds` searches these pairs by halving, so they must ascend by article and place. A
        // single part is taken in its own order; several parts are mixed and need the sort.
        if (parts[i].size() > 1)
            std::sort(at[i].begin(), at[i].end());
    }
    Docs out;
    // Candidates and places both ascend by article, so each cursor only moves forward and the
    // lists are passed through once for all candidates.
    std::vector<std::size_t> cursor(n, 0);
    for (const Doc d : candidates) {
        // The run of places of each word in article d.
        std::vector<std::pair<std::size_t, std::size_t>> run(n);
        for (std::size_t i = 0; i < n; ++i) {
            std::size_t& c = cursor[i];
            while (c < at[i].size() && at[i][c].first < d) ++c;
            std::size_t e = c;
            while (e < at[i].size() && at[i][e].first == d) ++e;
            run[i] = {c, e};
        }
        const auto holds = [&](std::size_t i, Place place) {
            const auto first = at[i].begin() + static_cast<std::ptrdiff_t>(run[i].first);
            const auto last = at[i].begin() + static_cast<std::ptrdiff_t>(run[i].second);
            return std::binary_search(first, last, std::make_pair(d, place));
        };
        for (std::size_t k = run[0].first; k < run[0].second; ++k) {
            const Place start = at[0][k].second;
            // Words at the last place may be many (the place counts no
            // further): no phrase is found there.
            if ((start & kLastPlace) + n > kLastPlace)
                continue;
            // The check above leaves start + i at most kLastPlace - 1, so adding i cannot carry
            // out of the counting bits, and a phrase cannot run from one field into another.
            bool all = true;
            for (std::size_t i = 1; i < n && all; ++i)
                all = holds(i, static_cast<Place>(start + i));
            if (all) {
                // One occurrence is enough; going on could add the article twice.
                out.push_back(d);
                break;
            }
        }
    }
    return out;
}

int ValueOf(NumberField field, const IssueValues& v) {
    switch (field) {
        case NumberField::Year:
            return v.year;
        case NumberField::Month:
            return v.month;
        case NumberField::Day:
            return v.day;
        case NumberField::Volume:
            // The minor number fits one byte, so volumes compare by major first, then minor: 12
            // and 3 give 3075, below the 3328 of volume 13 and 0.
            return v.volumeMajor * 256 + v.volumeMinor;
        case NumberField::Page:
            return v.page;
    }
    return 0;
}

// Looks at every number up to the limit, as issue values have no postings. Both bounds are
// included, and a low above the high finds nothing.
Docs RangeDocs(const Node& node, const WordIndex& index) {
    Docs out;
    for (Doc d = 0; d < index.docLimit(); ++d) {
        if (!index.inUse(d))
            continue;
        const int v = ValueOf(node.number, index.issueOf(d));
        if (v >= node.low && v <= node.high)
            out.push_back(d);
    }
    return out;
}

// Declared ahead because AndDocs and Evaluate call each other.
Docs Evaluate(const Node& node, const WordIndex& index, const Docs* within = nullptr);

// About how many articles a node may find, to ask the rarest first.
std::size_t Estimate(const Node& node, const WordIndex& index) {
    if (node.kind == Node::Kind::Words || node.kind == Node::Kind::Phrase) {
        // An article must have all the words, so the rarest one sets the estimate: counts of 900
        // and 12 give 12. Other kinds get the full limit and so are asked last.
        std::size_t least = index.docLimit();
        for (const WordPattern& w : node.words) least = std::min(least, index.countMatches(w));
        return least;
    }
    return index.docLimit();
}

Docs AndDocs(const Node& node, const WordIndex& index) {
    std::vector<std::pair<std::size_t, const Node*>> positive;
    std::vector<const Node*> negative;
    for (const Node& child : node.children) {
        // A negated child is kept as what it negates and subtracted at the end, which spares
        // building the set of all articles without it.
        if (child.kind == Node::Kind::Not)
            negative.push_back(&child.children.front());
        else
            positive.emplace_back(Estimate(child, index), &child);
    }
    Docs result;
    if (positive.empty()) {
        // With nothing but negated children, or no children, the subtraction starts from all
        // articles.
        result = AllDocs(index);
    } else {
        std::sort(positive.begin(), positive.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        result = Evaluate(*positive.front().second, index);
        // Each further child is asked only about the articles still left, and an empty result ends
        // the work.
        for (std::size_t i = 1; i < positive.size() && !result.empty(); ++i)
            result = Evaluate(*positive[i].second, index, &result);
    }
    for (const Node* n : negative) {
        if (result.empty())
            break;
        result = Subtract(result, Evaluate(*n, index));
    }
    return result;
}

// The articles the node finds; of `within` only, when given.
Docs Evaluate(const Node& node, const WordIndex& index, const Docs* within) {
    switch (node.kind) {
        case Node::Kind::Words:
            return WordsDocs(node, index, within);
        case Node::Kind::Phrase:
            return PhraseDocs(node, index, within);
        default:
            break;
    }
    // These kinds make no use of `within` themselves: the node is evaluated whole, then cut down.
    // The inner call passes none, so it goes on to the switch below.
    if (within != nullptr)
        return Intersect(*within, Evaluate(node, index));
    switch (node.kind) {
        case Node::Kind::All:
            return AllDocs(index);
        case Node::Kind::And:
            return AndDocs(node, index);
        case Node::Kind::Or: {
            // Starting empty, an Or without children finds nothing.
            Docs result;
            for (const Node& child : node.children) result = Unite(result, Evaluate(child, index));
            return result;
        }
        case Node::Kind::Not:
            return Subtract(AllDocs(index), Evaluate(node.children.front(), index));
        case Node::Kind::Words:
        case Node::Kind::Phrase:
            break;  // above
        case Node::Kind::Range:
            return RangeDocs(node, index);
    }
    return {};
}

}  // namespace

std::vector<Doc> MatchDocs(const Node& query, const WordIndex& index) {
    return Evaluate(query, index);
}

// In name order, the index must have its order settled first, as Finder does in prepare. `docs`
// should hold each number once: the walk through the order would give a repeated one once, the
// sort twice.
std::vector<store::RecPos> PositionsOf(const std::vector<Doc>& docs, const WordIndex& index,
                                       bool ordered) {
    std::vector<store::RecPos> out;
    out.reserve(docs.size());
    if (!ordered) {
        for (const Doc d : docs) out.push_back(index.positionOf(d));
        return out;
    }
    const std::vector<Doc>& order = index.nameOrder();
    // For 10000 articles, more than 625 found are picked out by walking the whole order, which
    // needs no sort; fewer are sorted by rank.
    if (docs.size() * 16 > order.size()) {
        Bits found(index.docLimit());
        for (const Doc d : docs) found.set(d);
        for (const Doc d : order) {
            if (found.test(d))
                out.push_back(index.positionOf(d));
        }
        return out;
    }
    std::vector<std::pair<std::uint32_t, Doc>> ranked;
    ranked.reserve(docs.size());
    for (const Doc d : docs) ranked.emplace_back(index.rankOf(d), d);
    std::sort(ranked.begin(), ranked.end());
    for (const auto& [rank, d] : ranked) out.push_back(index.positionOf(d));
    return out;
}

}  // namespace query
