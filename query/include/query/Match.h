// Which articles of a word index a query finds, and those articles in the
// catalogue's name order.
#pragma once

#include <vector>

#include "query/Query.h"
#include "query/WordIndex.h"

namespace query {

// The numbers (in use) of the articles the query finds, ascending.
std::vector<Doc> MatchDocs(const Node& query, const WordIndex& index);

// Their positions in name order (settleOrder must have run since the last
// change); in number order when `ordered` is false.
std::vector<store::RecPos> PositionsOf(const std::vector<Doc>& docs, const WordIndex& index,
                                       bool ordered = true);

}  // namespace query
