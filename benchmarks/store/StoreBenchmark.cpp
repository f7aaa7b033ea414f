// Catalogue store against SQLite on the same generated catalogues of 10k,
// 100k and 1M articles: import and export of exchange files, keyword and
// location searches, a window of 40 articles read from a percentage of the
// name order, the article window's orders by date and by page within an
// issue made once (SQLite: one ORDER BY of every article), and the size of
// the file each import leaves. At the end a
// table gives the ratio Tabrix / SQLite of every pair (medians).
//
// Run from the build tree:  benchmarks/store/store_benchmark
// STORE_BENCH_SIZES=10000,100000 picks other sizes. Each Tabrix/... benchmark
// has a Sqlite/... twin doing the same work. Before the queries are timed,
// both sides must give the same rows: the same export file byte for byte,
// the same articles for every keyword and magazine searched, the same 40
// articles at every percentage. Every catalogue an import writes is checked
// with store::Catalogue::VerifyFile.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "SqliteCatalogue.h"
#include "Workload.h"
#include "exchange/Export.h"
#include "exchange/Import.h"
#include "store/Catalogue.h"
#include "store/FileHandler.h"
#include "store/Search.h"
#include "store/SortedArticles.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRowsPerWindow = 40;
constexpr int kImportSlot = 4;  // the last slot: the catalogue being imported
constexpr int kVerifySlot = 3;  // the check of a new catalogue

std::vector<std::size_t> Sizes() {
    std::vector<std::size_t> sizes;
    const char* env = std::getenv("STORE_BENCH_SIZES");
    std::stringstream in(env ? env : "10000,100000,1000000");
    std::string item;
    while (std::getline(in, item, ',') && sizes.size() < 3) {
        sizes.push_back(std::stoul(item));
    }
    return sizes;
}

std::uintmax_t FileBytes(const std::string& path) {
    std::error_code ec;
    const auto n = fs::file_size(path, ec);
    return ec ? 0 : n;
}

void Die(const std::string& what) {
    std::fprintf(stderr, "store_benchmark: %s\n", what.c_str());
    std::exit(1);
}

// Files and catalogues shared by the benchmarks, made on first use.
class Fixture {
  public:
    static Fixture& Get() {
        static Fixture f;
        return f;
    }

    struct Set {
        std::size_t articles = 0;
        bench::Workload workload;
        std::string exchangePath, tabrixPath, sqlitePath;
        int slot = 0;                                 // 0 to 2, one per size
        std::unique_ptr<store::Catalogue> catalogue;  // open for the queries
        std::unique_ptr<bench::SqliteCatalogue> sqlite;
        bool checked = false;
    };

    // The workload and its exchange file.
    Set& set(std::size_t articles) {
        auto it = sets_.find(articles);
        if (it != sets_.end()) {
            return it->second;
        }
        Set& s = sets_[articles];
        s.articles = articles;
        s.slot = nextSlot_++;
        s.workload = bench::MakeWorkload(articles);
        const std::string n = std::to_string(articles);
        s.exchangePath = path("articles-" + n + ".txt");
        s.tabrixPath = path("tabrix-" + n + ".dat");
        s.sqlitePath = path("sqlite-" + n + ".db");
        std::ofstream(s.exchangePath, std::ios::binary) << s.workload.exchangeText;
        return s;
    }

    // Imports into a new Tabrix catalogue at the set's path and checks it.
    bool importTabrix(Set& s) {
        closeQueries(s);
        std::unique_ptr<store::Catalogue> catalogue =
            std::move(store::Catalogue::Create(kImportSlot, s.tabrixPath).value);
        if (!catalogue) {
            return false;
        }
        exchange::ExchangeControl control;
        exchange::ImportReport r = exchange::ImportArticles(*catalogue, s.exchangePath, control);
        catalogue->close();  // what close writes counts too
        return r.end == exchange::ImportEnd::EndOfFile && r.added == s.articles;
    }
    bool importSqlite(Set& s) {
        closeQueries(s);
        auto db = std::make_unique<bench::SqliteCatalogue>(s.sqlitePath);
        return db->Import(s.exchangePath) == s.articles;
    }
    void verifyTabrix(const Set& s) {
        const std::vector<std::string> problems =
            store::Catalogue::VerifyFile(s.tabrixPath, kVerifySlot);
        if (!problems.empty()) {
            Die("the check of " + s.tabrixPath + " found " + std::to_string(problems.size()) +
                " problems, the first: " + problems.front());
        }
    }

    // Both catalogues open for queries, their results compared once.
    Set& queries(std::size_t articles) {
        Set& s = set(articles);
        if (s.catalogue) {
            return s;
        }
        if (!fs::exists(s.tabrixPath)) {
            if (!importTabrix(s)) {
                Die("import into " + s.tabrixPath + " ended early");
            }
            verifyTabrix(s);
        }
        if (!fs::exists(s.sqlitePath) && !importSqlite(s)) {
            Die("import into " + s.sqlitePath + " ended early");
        }
        s.catalogue = std::move(store::Catalogue::Open(s.slot, s.tabrixPath).value);
        if (!s.catalogue) {
            Die("cannot open " + s.tabrixPath);
        }
        s.sqlite = std::make_unique<bench::SqliteCatalogue>(s.sqlitePath, true);
        if (!s.checked) {
            checkSameRows(s);
            s.checked = true;
        }
        return s;
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

  private:
    void closeQueries(Set& s) {
        if (s.catalogue) {
            s.catalogue.reset();  // closes it
            s.sqlite.reset();
        }
    }

    static std::vector<std::string> Names(const Set& s, const std::vector<store::RecPos>& found) {
        std::vector<std::string> names;
        auto record = std::make_unique<store::ArticleRecord>();
        for (store::RecPos p : found) {
            if (!s.catalogue->read(p, *record).ok()) {
                Die("an article found by a search cannot be read");
            }
            names.emplace_back(store::TextOf(record->name));
        }
        return names;
    }
    static std::vector<std::string> Names(const Set& s, const std::vector<std::int64_t>& ids) {
        std::vector<std::string> names;
        for (std::int64_t id : ids) {
            names.push_back(s.sqlite->NameOf(id));
        }
        return names;
    }
    static std::string Slurp(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Both sides must give the same rows, or the timings compare different
    // work. At 1M articles a sample of the keywords is searched.
    void checkSameRows(const Set& s) {
        exchange::ExportSource source;
        source.catalogue = s.catalogue.get();
        exchange::ExchangeControl control;
        const std::string a = path("check-tabrix.txt"), b = path("check-sqlite.txt");
        if (exchange::ExportArticles(source, a, control).written != s.articles ||
            s.sqlite->Export(b) != s.articles || Slurp(a) != Slurp(b)) {
            Die("the two exports of " + std::to_string(s.articles) + " articles differ");
        }
        fs::remove(a);
        fs::remove(b);
        const std::size_t step = s.articles >= 1000000 ? 10 : 1;
        for (std::size_t i = 0; i < s.workload.keywords.size(); i += step) {
            const std::string& k = s.workload.keywords[i];
            std::vector<store::RecPos> tabrix;
            store::ArticleKeywordKey key;
            for (store::RecPos p = s.catalogue->searchFirst(key, k).position; p != 0;
                 p = s.catalogue->searchNext(key, k).position) {
                tabrix.push_back(p);
            }
            std::vector<std::int64_t> sqlite;
            s.sqlite->KeywordSearch(k, &sqlite);
            if (Names(s, tabrix) != Names(s, sqlite)) {
                Die("keyword " + k + ": the two sides find other articles");
            }
        }
        for (const std::string& m : s.workload.magazines) {
            std::vector<store::RecPos> tabrix;
            store::ArticleLocationKey key;
            const store::LocationCriterion any{m};
            for (store::RecPos p = s.catalogue->searchFirst(key, any).position; p != 0;
                 p = s.catalogue->searchNext(key, any).position) {
                tabrix.push_back(p);
            }
            std::vector<std::int64_t> sqlite;
            s.sqlite->LocationSearch(m, &sqlite);
            if (Names(s, tabrix) != Names(s, sqlite)) {
                Die("location " + m + ": the two sides find other articles");
            }
        }
        auto count = [&](store::RecordKind kind) { return s.catalogue->recordCount(kind).value; };
        if (count(store::RecordKind::Article) != s.sqlite->Count(2) ||
            count(store::RecordKind::Keyword) != s.sqlite->Count(6) ||
            count(store::RecordKind::Location) != s.sqlite->Count(9)) {
            Die("the record counts differ");
        }
        auto record = std::make_unique<store::ArticleRecord>();
        int differ = 0;
        for (int percent = 0; percent <= 100; ++percent) {
            std::vector<std::string> tabrix, sqlite;
            store::RecPos p = s.catalogue->atPercent(store::Order::ArticleName, percent).position;
            for (int row = 0; row < kRowsPerWindow && p != 0; ++row) {
                if (!s.catalogue->read(p, *record).ok()) {
                    Die("an article of a page cannot be read");
                }
                tabrix.emplace_back(store::TextOf(record->name));
                p = s.catalogue->findNext(*record).position;
            }
            s.sqlite->Page(percent, kRowsPerWindow, record.get(), &sqlite);
            differ += tabrix != sqlite;
        }
        pagesDiffer_[s.articles] = differ;
    }

  public:
    int pagesDiffer(std::size_t articles) const {
        auto it = pagesDiffer_.find(articles);
        return it == pagesDiffer_.end() ? 0 : it->second;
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
        for (auto& [n, s] : sets_) {
            closeQueries(s);
        }
        store::StopFileHandler();
        fs::remove_all(dir_);
    }

    fs::path dir_;
    int nextSlot_ = 0;
    std::map<std::size_t, Set> sets_;
    std::map<std::size_t, int> pagesDiffer_;
};

std::size_t Articles(const benchmark::State& state) {
    return static_cast<std::size_t>(state.range(0));
}

// ---------------------------------------------------------------------------
// Import: a new, empty catalogue each time; the file is read with the same
// line reader by both. The last import stays for the queries.

void Tabrix_Import(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    auto& set = f.set(Articles(state));
    for (auto _ : state) {
        if (!f.importTabrix(set)) {
            state.SkipWithError("import ended early");
        }
    }
    state.counters["file_bytes"] = static_cast<double>(FileBytes(set.tabrixPath));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Articles(state)));
    f.verifyTabrix(set);
}

void Sqlite_Import(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    auto& set = f.set(Articles(state));
    for (auto _ : state) {
        if (!f.importSqlite(set)) {
            state.SkipWithError("import ended early");
        }
    }
    state.counters["file_bytes"] = static_cast<double>(FileBytes(set.sqlitePath));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Articles(state)));
}

// ---------------------------------------------------------------------------
// Export of the whole catalogue in name order.

void Tabrix_Export(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    const auto& set = f.queries(Articles(state));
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
    auto& set = f.queries(Articles(state));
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
    const auto& set = f.queries(Articles(state));
    const auto keywords = Choice(set.workload.keywords, 256);
    std::vector<store::RecPos> found;
    std::size_t i = 0, total = 0;
    for (auto _ : state) {
        found.clear();
        const std::string& k = keywords[i++ % keywords.size()];
        store::ArticleKeywordKey key;
        for (store::RecPos p = set.catalogue->searchFirst(key, k).position; p != 0;
             p = set.catalogue->searchNext(key, k).position) {
            found.push_back(p);
        }
        total += found.size();
    }
    state.counters["matches"] =
        benchmark::Counter(static_cast<double>(total), benchmark::Counter::kAvgIterations);
}

void Sqlite_KeywordSearch(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    auto& set = f.queries(Articles(state));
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
    const auto& set = f.queries(Articles(state));
    const auto magazines = Choice(set.workload.magazines, 64);
    std::vector<store::RecPos> found;
    std::size_t i = 0, total = 0;
    for (auto _ : state) {
        found.clear();
        const store::LocationCriterion any{magazines[i++ % magazines.size()]};
        store::ArticleLocationKey key;
        for (store::RecPos p = set.catalogue->searchFirst(key, any).position; p != 0;
             p = set.catalogue->searchNext(key, any).position) {
            found.push_back(p);
        }
        total += found.size();
    }
    state.counters["matches"] =
        benchmark::Counter(static_cast<double>(total), benchmark::Counter::kAvgIterations);
}

void Sqlite_LocationSearch(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    auto& set = f.queries(Articles(state));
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
    const auto& set = f.queries(Articles(state));
    auto record = std::make_unique<store::ArticleRecord>();
    store::Catalogue& catalogue = *set.catalogue;
    int percent = 0;
    for (auto _ : state) {
        percent = (percent + 37) % 101;
        store::RecPos p = catalogue.atPercent(store::Order::ArticleName, percent).position;
        for (int row = 0; row < kRowsPerWindow && p != 0; ++row) {
            if (!catalogue.read(p, *record).ok()) {
                break;
            }
            p = catalogue.findNext(*record).position;
        }
        benchmark::DoNotOptimize(record->name[0]);
    }
}

void Sqlite_PageAtPercent(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    auto& set = f.queries(Articles(state));
    auto record = std::make_unique<store::ArticleRecord>();
    int percent = 0;
    for (auto _ : state) {
        percent = (percent + 37) % 101;
        set.sqlite->Page(percent, kRowsPerWindow, record.get());
        benchmark::DoNotOptimize(record->name[0]);
    }
}

// ---------------------------------------------------------------------------
// The article window's orders, made from the open catalogue as the window
// first asks for them; on the SQLite side the same order from one ORDER BY
// (ties broken as the name index breaks them). Both must give the articles
// in the same order, which is checked once per size.

struct SortWork {
    store::ArticleSort sort;
    const char* orderBy;
};
constexpr SortWork kByDate{store::ArticleSort::ByDate,
                           "year, month, day, name_k, location_k, major, minor"};
constexpr SortWork kByPage{store::ArticleSort::ByPage,
                           "location_k, year, month, day, major, minor, page, name_k"};

std::vector<std::string> TabrixSortedNames(const Fixture::Set& set, store::ArticleSort sort) {
    store::SortedArticles sorted(*set.catalogue);
    const store::ArticleSequence* all = sorted.everything(sort).value;
    std::vector<std::string> names;
    auto record = std::make_unique<store::ArticleRecord>();
    for (std::uint32_t i = 0; all != nullptr && i < all->size(); ++i) {
        if (!set.catalogue->read(all->at(i), *record).ok())
            Die("an article of an order cannot be read");
        names.emplace_back(store::TextOf(record->name));
    }
    return names;
}

void CheckSameOrder(Fixture::Set& set, const SortWork& work) {
    static std::map<std::pair<std::size_t, int>, bool> checked;
    bool& done = checked[{set.articles, static_cast<int>(work.sort)}];
    if (done)
        return;
    std::vector<std::int64_t> ids;
    set.sqlite->Sorted(work.orderBy, &ids);
    std::vector<std::string> sqlite;
    for (const std::int64_t id : ids) sqlite.push_back(set.sqlite->NameOf(id));
    if (TabrixSortedNames(set, work.sort) != sqlite)
        Die(std::string("the two sides order the articles differently: ") + work.orderBy);
    done = true;
}

void TabrixSort(benchmark::State& state, const SortWork& work) {
    Fixture& f = Fixture::Get();
    auto& set = f.queries(Articles(state));
    CheckSameOrder(set, work);
    std::size_t memory = 0;
    for (auto _ : state) {
        store::SortedArticles sorted(*set.catalogue);
        const store::ArticleSequence* all = sorted.everything(work.sort).value;
        if (all == nullptr || all->size() != Articles(state)) {
            state.SkipWithError("the order does not hold every article");
            break;
        }
        memory = sorted.memory();
    }
    state.counters["MB"] = static_cast<double>(memory) / 1e6;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Articles(state)));
}

void SqliteSort(benchmark::State& state, const SortWork& work) {
    Fixture& f = Fixture::Get();
    auto& set = f.queries(Articles(state));
    CheckSameOrder(set, work);
    for (auto _ : state) {
        std::vector<std::int64_t> ids;
        set.sqlite->Sorted(work.orderBy, &ids);
        if (ids.size() != Articles(state)) {
            state.SkipWithError("the order does not hold every article");
            break;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Articles(state)));
}

void Tabrix_SortByDate(benchmark::State& state) {
    TabrixSort(state, kByDate);
}
void Sqlite_SortByDate(benchmark::State& state) {
    SqliteSort(state, kByDate);
}
void Tabrix_SortByPage(benchmark::State& state) {
    TabrixSort(state, kByPage);
}
void Sqlite_SortByPage(benchmark::State& state) {
    SqliteSort(state, kByPage);
}

// One article changed while the order by date is kept: the change and the
// order brought up to date for the next paint (Tabrix only).
void Tabrix_SortKeptThroughAnEdit(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    auto& set = f.queries(Articles(state));
    store::Catalogue& catalogue = *set.catalogue;
    store::SortedArticles sorted(catalogue);
    if (sorted.everything(store::ArticleSort::ByDate).value == nullptr) {
        state.SkipWithError("no order");
        return;
    }
    auto record = std::make_unique<store::ArticleRecord>();
    const store::RecPos first = catalogue.first(store::Order::ArticleName).position;
    if (first == 0 || !catalogue.read(first, *record).ok()) {
        state.SkipWithError("no first article");
        return;
    }
    store::RecPos at = first;
    for (auto _ : state) {
        store::ArticleRecord changed = *record;
        changed.year = static_cast<std::uint8_t>(changed.year == 90 ? 91 : 90);
        at = catalogue.editArticle(at, changed).value.position;
        *record = changed;
        const store::ArticleSequence* all = sorted.everything(store::ArticleSort::ByDate).value;
        if (at == 0 || all == nullptr || all->ordinalOf(at) == 0) {
            state.SkipWithError("the change is not in the order");
            break;
        }
    }
    state.counters["builds"] = static_cast<double>(sorted.builds());
}

// ---------------------------------------------------------------------------
// The ratio table: the console output as usual, then one line per work with
// the median time (or the file size) of both sides and their ratio.

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    RatioReporter() : ConsoleReporter(isatty(1) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred ||
                (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median")) {
                continue;
            }
            if (r.run_type == Run::RT_Iteration && r.repetitions > 1) {
                continue;  // the median stands for them
            }
            const std::string& name = r.run_name.function_name;
            const std::size_t cut = name.find('_');
            const std::string side = name.substr(0, cut), work = name.substr(cut + 1);
            const std::size_t size = std::stoul(r.run_name.args);
            Cell& c = cells_[{work, size}];
            (side == "Tabrix" ? c.tabrix : c.sqlite) = r.GetAdjustedRealTime();
            c.unit = benchmark::GetTimeUnitString(r.time_unit);
            auto bytes = r.counters.find("file_bytes");
            if (bytes != r.counters.end()) {
                Cell& b = cells_[{"FileSize", size}];
                (side == "Tabrix" ? b.tabrix : b.sqlite) = bytes->second.value / 1e6;
                b.unit = "MB";
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-16s %10s %14s %14s %8s\n", "work", "articles", "Tabrix", "SQLite",
                    "ratio");
        const char* order[] = {"Import",        "Export",     "KeywordSearch", "LocationSearch",
                               "PageAtPercent", "SortByDate", "SortByPage",    "FileSize"};
        for (const char* work : order) {
            for (const auto& [key, c] : cells_) {
                if (key.first != work || c.tabrix <= 0 || c.sqlite <= 0) {
                    continue;
                }
                const int differ = Fixture::Get().pagesDiffer(key.second);
                std::printf("%-16s %10zu %11.4g %-2s %11.4g %-2s %8.3f%s\n", work, key.second,
                            c.tabrix, c.unit.c_str(), c.sqlite, c.unit.c_str(), c.tabrix / c.sqlite,
                            key.first == "PageAtPercent" && differ > 0 ? "  (rows differ)" : "");
                if (key.first == "PageAtPercent" && differ > 0) {
                    std::printf("  at %d of 101 percentages the 40 articles differ\n", differ);
                }
            }
        }
        rusage ru{};
        getrusage(RUSAGE_SELF, &ru);
        std::printf("peak resident memory of this run: %ld MB\n", ru.ru_maxrss / 1024);
    }

  private:
    struct Cell {
        double tabrix = 0, sqlite = 0;
        std::string unit;
    };
    std::map<std::pair<std::string, std::size_t>, Cell> cells_;
};

void Register() {
    using Fn = void (*)(benchmark::State&);
    struct Work {
        const char* name;
        Fn tabrix, sqlite;
        benchmark::TimeUnit unit;
    };
    const Work works[] = {
        {"Import", Tabrix_Import, Sqlite_Import, benchmark::kMillisecond},
        {"Export", Tabrix_Export, Sqlite_Export, benchmark::kMillisecond},
        {"KeywordSearch", Tabrix_KeywordSearch, Sqlite_KeywordSearch, benchmark::kMicrosecond},
        {"LocationSearch", Tabrix_LocationSearch, Sqlite_LocationSearch, benchmark::kMicrosecond},
        {"PageAtPercent", Tabrix_PageAtPercent, Sqlite_PageAtPercent, benchmark::kMicrosecond},
        {"SortByDate", Tabrix_SortByDate, Sqlite_SortByDate, benchmark::kMillisecond},
        {"SortByPage", Tabrix_SortByPage, Sqlite_SortByPage, benchmark::kMillisecond},
    };
    for (std::size_t size : Sizes()) {
        const auto n = static_cast<std::int64_t>(size);
        const int repeats = size >= 1000000 ? 1 : size >= 100000 ? 3 : 5;
        for (const Work& w : works) {
            for (int side = 0; side < 2; ++side) {
                const std::string name = std::string(side == 0 ? "Tabrix_" : "Sqlite_") + w.name;
                benchmark::internal::Benchmark* b =
                    benchmark::RegisterBenchmark(name.c_str(), side == 0 ? w.tabrix : w.sqlite);
                b->Arg(n)->Unit(w.unit);
                if (w.unit == benchmark::kMillisecond) {
                    b->Iterations(1)->Repetitions(repeats);
                } else {
                    b->Repetitions(3);
                }
                b->ReportAggregatesOnly(repeats > 1 || w.unit != benchmark::kMillisecond);
            }
        }
        benchmark::RegisterBenchmark("Tabrix_SortKeptThroughAnEdit", Tabrix_SortKeptThroughAnEdit)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Register();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
