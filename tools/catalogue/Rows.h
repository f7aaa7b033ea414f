// Records as the windows show them, one tab-separated row each, in UTF-8.
#pragma once

#include <string>

#include "store/Records.h"

namespace tool {

// name, location, month, day and year, volume, page, keywords, description.
std::string ArticleRow(const store::ArticleRecord& r);
// name, count.
std::string KeywordRow(const store::KeywordRecord& k);
// name, month, day and year, volume, count.
std::string LocationRow(const store::LocationRecord& l);

}  // namespace tool
