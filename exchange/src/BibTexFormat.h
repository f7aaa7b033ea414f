// BibTeX and BibLaTeX files, read with btparse.
#pragma once

#include <memory>
#include <string>

#include "exchange/ArticleFormat.h"

namespace exchange {

std::unique_ptr<ArticleReader> OpenBibTexReader(const std::string& path, const ReadOptions& options,
                                                OpenFailure* failure);
std::unique_ptr<ArticleWriter> MakeBibTexWriter();

}  // namespace exchange
