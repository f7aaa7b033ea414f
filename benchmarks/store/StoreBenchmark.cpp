// Catalogue store against SQLite on the same generated catalogues: import
// and export of exchange files, keyword and location searches, and reading
// one window's worth of articles at a percentage of the name order.
//
// Run from the build tree:  benchmarks/store/store_benchmark
// Each Tabrix/... benchmark has a Sqlite/... twin doing the same work.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "SqliteCatalogue.h"
#include "Workload.h"
#include "exchange/Export.h"
#include "exchange/Import.h"
#include "store/Catalogue.h"
#include "store/FileHandler.h"
#include "store/Read.h"
#include "store/Search.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRowsPerWindow = 40;
constexpr int kImportSlot = 4;  // the last slot: fresh catalogues of the import runs

// Files and catalogues shared by the benchmarks, made on first use.
class Fixture {
  public:
    static Fixture& Get() {
        static Fixture f;
        return f;
    }

    struct Set {
        bench::Workload workload;
        std::string exchangePath;
        std::unique_ptr<store::Catalogue> catalogue;  // the articles imported
        int base = -1;                                // its first file number
        std::unique_ptr<bench::SqliteCatalogue> sqlite;
    };

    Set& set(std::size_t articles) {
        auto it = sets_.find(articles);
        if (it != sets_.end()) {
            return it->second;
        }
        Set& s = sets_[articles];
        s.workload = bench::MakeWorkload(articles);
        s.exchangePath = path("articles-" + std::to_string(articles) + ".txt");
        std::ofstream(s.exchangePath, std::ios::binary) << s.workload.exchangeText;
        const std::string dat = path("query-" + std::to_string(articles) + ".dat");
        s.catalogue = std::move(store::Catalogue::Create(nextSlot_++, dat).value);
        if (!s.catalogue) {
            std::abort();
        }
        s.base = s.catalogue->baseFile();
        exchange::ExchangeControl control;
        exchange::ImportReport r = exchange::ImportArticles(*s.catalogue, s.exchangePath, control);
        if (r.end != exchange::ImportEnd::EndOfFile || r.added != articles) {
            std::fprintf(stderr, "import of the query catalogue ended early: %s, %u added\n",
                         exchange::ImportEndText(r.end).c_str(), r.added);
            std::abort();
        }
        s.sqlite = std::make_unique<bench::SqliteCatalogue>(
            path("query-" + std::to_string(articles) + ".sqlite"));
        if (s.sqlite->Import(s.exchangePath) != articles) {
            std::abort();
        }
        checkSameMatches(s);
        return s;
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Both sides must find the same number of articles for every criterion the
    // searches use, or the timings compare different work.
    static void checkSameMatches(const Set& s) {
        const std::uint8_t any = store::kAnyValue;
        for (const std::string& k : s.workload.keywords) {
            std::size_t tabrix = 0;
            store::ArticleKeywordKey key;
            for (store::RecPos p = store::SearchFirstArticleKeyword(s.base, &key, k); p != 0;
                 p = store::SearchNextArticleKeyword(s.base, &key, k)) {
                ++tabrix;
            }
            std::vector<std::int64_t> sqlite;
            s.sqlite->KeywordSearch(k, &sqlite);
            if (tabrix != sqlite.size()) {
                std::fprintf(stderr, "keyword %s: %zu against %zu\n", k.c_str(), tabrix,
                             sqlite.size());
                std::abort();
            }
        }
        for (const std::string& m : s.workload.magazines) {
            std::size_t tabrix = 0;
            store::ArticleLocationKey key;
            for (store::RecPos p =
                     store::SearchFirstArticleLocation(s.base, &key, m, any, any, any, any, any);
                 p != 0;
                 p = store::SearchNextArticleLocation(s.base, &key, m, any, any, any, any, any)) {
                ++tabrix;
            }
            std::vector<std::int64_t> sqlite;
            s.sqlite->LocationSearch(m, &sqlite);
            if (tabrix != sqlite.size()) {
                std::fprintf(stderr, "location %s: %zu against %zu\n", m.c_str(), tabrix,
                             sqlite.size());
                std::abort();
            }
        }
        if (store::GetNumRecords(s.base + store::kKeywordData) != s.sqlite->Count(6) ||
            store::GetNumRecords(s.base + store::kLocationData) != s.sqlite->Count(9)) {
            std::fprintf(stderr, "keyword or location counts differ\n");
            std::abort();
        }
    }

  private:
    Fixture() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp ? tmp : "/tmp") + "/store-bench-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        dir_ = pattern;
        if (!store::StartFileHandler().ok()) {
            std::abort();
        }
    }
    ~Fixture() {
        sets_.clear();  // closes the catalogues
        store::StopFileHandler();
        fs::remove_all(dir_);
    }

    fs::path dir_;
    int nextSlot_ = 0;
    std::map<std::size_t, Set> sets_;
};

std::size_t Articles(const benchmark::State& state) {
    return static_cast<std::size_t>(state.range(0));
}

// ---------------------------------------------------------------------------
// Import: a new, empty catalogue each time; the file is read with the same
// line reader by both.

void Tabrix_Import(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    const auto& set = f.set(Articles(state));
    const std::string dat = f.path("import.dat");
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<store::Catalogue> catalogue =
            std::move(store::Catalogue::Create(kImportSlot, dat).value);
        if (!catalogue) {
            state.SkipWithError("create failed");
            break;
        }
        state.ResumeTiming();
        exchange::ExchangeControl control;
        exchange::ImportReport r = exchange::ImportArticles(*catalogue, set.exchangePath, control);
        catalogue->close();  // what close writes counts too
        if (r.added != Articles(state)) {
            state.SkipWithError("import ended early");
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Articles(state)));
}

void Sqlite_Import(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    const auto& set = f.set(Articles(state));
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<bench::SqliteCatalogue>(f.path("import.sqlite"));
        state.ResumeTiming();
        if (db->Import(set.exchangePath) != Articles(state)) {
            state.SkipWithError("import ended early");
        }
        db.reset();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Articles(state)));
}

// The line reader alone, for the share of the import it takes.
void Parse_Only(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    const auto& set = f.set(Articles(state));
    auto record = std::make_unique<store::ArticleRecord>();
    for (auto _ : state) {
        auto in = exchange::ExchangeInput::Open(set.exchangePath);
        std::size_t complete = 0;
        for (;;) {
            exchange::LineOutcome o = exchange::ReadExchangeLine(*in, *record);
            if (o.end == exchange::LineEnd::FileEnded) {
                break;
            }
            complete += o.end == exchange::LineEnd::Complete;
        }
        benchmark::DoNotOptimize(complete);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Articles(state)));
}

// ---------------------------------------------------------------------------
// Export of the whole catalogue in name order.

void Tabrix_Export(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    const auto& set = f.set(Articles(state));
    exchange::ExportSource source;
    source.catalogue = set.catalogue.get();
    for (auto _ : state) {
        exchange::ExchangeControl control;
        exchange::ExportReport r = exchange::ExportArticles(source, f.path("export.txt"), control);
        if (r.written != Articles(state)) {
            state.SkipWithError("export ended early");
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Articles(state)));
}

void Sqlite_Export(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    auto& set = f.set(Articles(state));
    for (auto _ : state) {
        if (set.sqlite->Export(f.path("export-sqlite.txt")) != Articles(state)) {
            state.SkipWithError("export ended early");
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Articles(state)));
}

// ---------------------------------------------------------------------------
// Searches: one criterion per iteration, cycling through a fixed choice.

std::vector<std::string> Choice(const std::vector<std::string>& from, std::size_t n) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::size_t> pick(0, from.size() - 1);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < n; ++i) {
        out.push_back(from[pick(rng)]);
    }
    return out;
}

void Tabrix_KeywordSearch(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    const auto& set = f.set(Articles(state));
    const auto keywords = Choice(set.workload.keywords, 256);
    std::vector<store::RecPos> found;
    std::size_t i = 0, total = 0;
    for (auto _ : state) {
        found.clear();
        const std::string& k = keywords[i++ % keywords.size()];
        store::ArticleKeywordKey key;
        for (store::RecPos p = store::SearchFirstArticleKeyword(set.base, &key, k); p != 0;
             p = store::SearchNextArticleKeyword(set.base, &key, k)) {
            found.push_back(p);
        }
        total += found.size();
    }
    state.counters["matches"] =
        benchmark::Counter(static_cast<double>(total), benchmark::Counter::kAvgIterations);
}

void Sqlite_KeywordSearch(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    auto& set = f.set(Articles(state));
    const auto keywords = Choice(set.workload.keywords, 256);
    std::vector<std::int64_t> found;
    std::size_t i = 0, total = 0;
    for (auto _ : state) {
        found.clear();
        set.sqlite->KeywordSearch(keywords[i++ % keywords.size()], &found);
        total += found.size();
    }
    state.counters["matches"] =
        benchmark::Counter(static_cast<double>(total), benchmark::Counter::kAvgIterations);
}

void Tabrix_LocationSearch(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    const auto& set = f.set(Articles(state));
    const auto magazines = Choice(set.workload.magazines, 64);
    std::vector<store::RecPos> found;
    std::size_t i = 0, total = 0;
    const std::uint8_t any = store::kAnyValue;
    for (auto _ : state) {
        found.clear();
        const std::string& m = magazines[i++ % magazines.size()];
        store::ArticleLocationKey key;
        for (store::RecPos p =
                 store::SearchFirstArticleLocation(set.base, &key, m, any, any, any, any, any);
             p != 0;
             p = store::SearchNextArticleLocation(set.base, &key, m, any, any, any, any, any)) {
            found.push_back(p);
        }
        total += found.size();
    }
    state.counters["matches"] =
        benchmark::Counter(static_cast<double>(total), benchmark::Counter::kAvgIterations);
}

void Sqlite_LocationSearch(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    auto& set = f.set(Articles(state));
    const auto magazines = Choice(set.workload.magazines, 64);
    std::vector<std::int64_t> found;
    std::size_t i = 0, total = 0;
    for (auto _ : state) {
        found.clear();
        set.sqlite->LocationSearch(magazines[i++ % magazines.size()], &found);
        total += found.size();
    }
    state.counters["matches"] =
        benchmark::Counter(static_cast<double>(total), benchmark::Counter::kAvgIterations);
}

// ---------------------------------------------------------------------------
// One window's worth of articles from a percentage of the name order, as the
// article window reads them after a thumb drop.

void Tabrix_PageAtPercent(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    const auto& set = f.set(Articles(state));
    auto record = std::make_unique<store::ArticleRecord>();
    const int index = set.base + store::kArticleNameIndex;
    int percent = 0;
    for (auto _ : state) {
        percent = (percent + 37) % 101;
        std::uint8_t key[store::kMaxKeyLength];
        store::RecPos p = store::GetFractionRecord(index, key, percent);
        for (int row = 0; row < kRowsPerWindow && p != 0; ++row) {
            if (!store::ReadArticleRecord(set.base + store::kArticleData, p, record.get())) {
                break;
            }
            p = store::FindNextArticleRecord(index, store::kIndexArticleName, *record);
        }
        benchmark::DoNotOptimize(record->name[0]);
    }
}

void Sqlite_PageAtPercent(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    auto& set = f.set(Articles(state));
    auto record = std::make_unique<store::ArticleRecord>();
    int percent = 0;
    for (auto _ : state) {
        percent = (percent + 37) % 101;
        set.sqlite->Page(percent, kRowsPerWindow, record.get());
        benchmark::DoNotOptimize(record->name[0]);
    }
}

}  // namespace

#define SIZES ->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(Tabrix_Import) SIZES->Iterations(1);
BENCHMARK(Sqlite_Import) SIZES->Iterations(1);
BENCHMARK(Parse_Only) SIZES;
BENCHMARK(Tabrix_Export) SIZES->Iterations(3);
BENCHMARK(Sqlite_Export) SIZES->Iterations(3);
#undef SIZES
#define SIZES ->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)
BENCHMARK(Tabrix_KeywordSearch) SIZES;
BENCHMARK(Sqlite_KeywordSearch) SIZES;
BENCHMARK(Tabrix_LocationSearch) SIZES;
BENCHMARK(Sqlite_LocationSearch) SIZES;
BENCHMARK(Tabrix_PageAtPercent) SIZES;
BENCHMARK(Sqlite_PageAtPercent) SIZES;

BENCHMARK_MAIN();
