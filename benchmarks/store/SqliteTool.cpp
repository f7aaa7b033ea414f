// The yardstick as a command-line program, so that whole processes can be
// timed against tabrix-tool (benchmarks/store/process_bench.py):
//
//   sqlite-catalogue import DB TEXTFILE      a new database from an exchange file
//   sqlite-catalogue export DB TEXTFILE      every article in name order
//   sqlite-catalogue keyword DB K            the articles with keyword K
//   sqlite-catalogue location DB L YEAR      the articles of location L in YEAR
//   sqlite-catalogue page DB PERCENT COUNT   COUNT articles from PERCENT of the name order
//   sqlite-catalogue generate N TEXTFILE     the benchmark's exchange file of N articles
//
// The searches and the page print the rows that `tabrix-tool search` and
// `tabrix-tool articles` print, in the same order and the same form: a
// search counts every match and prints as many as the program's result
// holds. `generate` prints the workload's search criteria, one
// "name<TAB>value" line each.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Rows.h"
#include "SqliteCatalogue.h"
#include "Workload.h"
#include "display/Regional.h"
#include "recordlists/RecordList.h"

namespace {

void PrintRow(const store::ArticleRecord& r) {
    const std::string row = tool::ArticleRow(r);
    std::fwrite(row.data(), 1, row.size(), stdout);
    std::fputc('\n', stdout);
}

int Generate(std::size_t articles, const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    const bench::Workload w = bench::MakeWorkload(articles);
    if (f == nullptr ||
        std::fwrite(w.exchangeText.data(), 1, w.exchangeText.size(), f) != w.exchangeText.size() ||
        std::fclose(f) != 0) {
        std::fprintf(stderr, "sqlite-catalogue: cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("common-keyword\t%s\ncommon-keyword-articles\t%zu\n", w.commonKeyword.c_str(),
                w.keywordArticles.front());
    std::size_t rare = 0;
    for (std::size_t i = 0; i < w.keywords.size(); ++i)
        if (w.keywords[i] == w.rareKeyword)
            rare = w.keywordArticles[i];
    std::printf("rare-keyword\t%s\nrare-keyword-articles\t%zu\n", w.rareKeyword.c_str(), rare);
    std::printf("magazine\t%s\nyear\t%d\nkeywords\t%zu\nmagazines\t%zu\n", w.magazine.c_str(),
                w.year, w.keywords.size(), w.magazines.size());
    std::printf("line-bytes\t%.1f\n", static_cast<double>(w.exchangeText.size()) /
                                          static_cast<double>(articles ? articles : 1));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: sqlite-catalogue import|export|keyword|location|page|generate ...\n");
        return 2;
    }
    const std::string command = argv[1], db = argv[2], arg = argv[3];
    constexpr std::size_t kShown = recordlists::ListMaxElements;
    display::ReadRegionalSettings();  // as tabrix-tool, for the rows
    try {
        if (command == "generate") {
            return Generate(std::stoul(db), arg);
        }
        if (command == "import") {
            bench::SqliteCatalogue c(db);
            std::printf("added %zu articles\n", c.Import(arg));
            return 0;
        }
        bench::SqliteCatalogue c(db, true);
        if (command == "export") {
            std::printf("wrote %zu articles\n", c.Export(arg));
        } else if (command == "keyword") {
            const std::size_t n = c.KeywordRows(arg, kShown, PrintRow);
            std::fprintf(stderr, "%zu found\n", n);
        } else if (command == "location" && argc == 5) {
            const std::size_t n = c.LocationYearRows(arg, std::atoi(argv[4]), kShown, PrintRow);
            std::fprintf(stderr, "%zu found\n", n);
        } else if (command == "page" && argc == 5) {
            auto record = std::make_unique<store::ArticleRecord>();
            c.Page(std::atoi(arg.c_str()), std::atoi(argv[4]), record.get(), nullptr, PrintRow);
        } else {
            std::fprintf(stderr, "sqlite-catalogue: unknown command %s\n", command.c_str());
            return 2;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sqlite-catalogue: %s\n", e.what());
        return 1;
    }
    std::fflush(stdout);
    return 0;
}
