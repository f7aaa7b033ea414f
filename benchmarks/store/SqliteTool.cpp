// The yardstick as a command-line program, so that whole processes can be
// timed against tabrix-tool (benchmarks/store/process_bench.py):
//
//   sqlite-catalogue import DB TEXTFILE      a new database from an exchange file
//   sqlite-catalogue export DB TEXTFILE      every article in name order
//   sqlite-catalogue keyword DB K            names of the articles with keyword K
//   sqlite-catalogue location DB L           names of the articles of location L
//   sqlite-catalogue page DB PERCENT COUNT   names of COUNT articles from PERCENT
//   sqlite-catalogue generate N TEXTFILE     the benchmark's exchange file of N articles
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "SqliteCatalogue.h"
#include "Workload.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: sqlite-catalogue import|export|keyword|location|page DB ...\n");
        return 2;
    }
    const std::string command = argv[1], db = argv[2], arg = argv[3];
    try {
        if (command == "generate") {
            FILE* f = std::fopen(arg.c_str(), "wb");
            const bench::Workload w = bench::MakeWorkload(std::stoul(db));
            if (f == nullptr ||
                std::fwrite(w.exchangeText.data(), 1, w.exchangeText.size(), f) !=
                    w.exchangeText.size() ||
                std::fclose(f) != 0) {
                std::fprintf(stderr, "sqlite-catalogue: cannot write %s\n", arg.c_str());
                return 1;
            }
            return 0;
        }
        if (command == "import") {
            bench::SqliteCatalogue c(db);
            std::printf("added %zu articles\n", c.Import(arg));
            return 0;
        }
        bench::SqliteCatalogue c(db, true);
        if (command == "export") {
            std::printf("wrote %zu articles\n", c.Export(arg));
        } else if (command == "keyword" || command == "location") {
            std::vector<std::int64_t> ids;
            command == "keyword" ? c.KeywordSearch(arg, &ids) : c.LocationSearch(arg, &ids);
            for (std::int64_t id : ids) {
                std::printf("%s\n", c.NameOf(id).c_str());
            }
        } else if (command == "page" && argc == 5) {
            auto record = std::make_unique<store::ArticleRecord>();
            std::vector<std::string> names;
            c.Page(std::atoi(arg.c_str()), std::atoi(argv[4]), record.get(), &names);
            for (const std::string& n : names) {
                std::printf("%s\n", n.c_str());
            }
        } else {
            std::fprintf(stderr, "sqlite-catalogue: unknown command %s\n", command.c_str());
            return 2;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sqlite-catalogue: %s\n", e.what());
        return 1;
    }
    return 0;
}
