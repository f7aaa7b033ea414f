// RIS, CSL-JSON and CSV files.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "exchange/ArticleFormat.h"

namespace exchange {

// Reads and parses the whole file before returning. The result is null if the file cannot be read;
// the failure pointer is handed to that read.
std::unique_ptr<ArticleReader> OpenRisReader(const std::string& path, const ReadOptions& options,
                                             OpenFailure* failure);
// The writer keeps its key maker from one record to the next, so use one writer for a whole file.
std::unique_ptr<ArticleWriter> MakeRisWriter();

std::unique_ptr<ArticleReader> OpenCslJsonReader(const std::string& path,
                                                 const ReadOptions& options, OpenFailure* failure);
std::unique_ptr<ArticleWriter> MakeCslJsonWriter();

std::unique_ptr<ArticleReader> OpenCsvReader(const std::string& path, const ReadOptions& options,
                                             OpenFailure* failure);
std::unique_ptr<ArticleWriter> MakeCsvWriter();

}  // namespace exchange
