// Catalogue store against SQLite on the same generated catalogues of 10k,
// 100k and 1M articles (Workload.h: made to look like real catalogues), the
// work of the issue table:
//
//   Import          an exchange file into a new, empty catalogue
//   Export          every article in name order to an exchange file
//   KeywordCommon   the most common keyword (about 15 % of the articles)
//   KeywordRare     a rare keyword
//   LocationYear    the most common magazine with one year, the rest any
//                   (both look at the whole magazine)
//   PageAt30/50/82  40 articles from 30, 50 and 82 % of the name order
//   SortByDate/Page the article window's orders by date and by page within
//                   an issue, made once (SQLite: one ORDER BY of every article)
//
// The searches and pages read and format the rows they find as tabrix-tool
// prints them (tool::ArticleRow), both sides the same rows: a search counts
// every match and reads as many as the program's result holds. The import's
// file size and the bytes it had written to the disk (the kernel's count of
// this process, journal included) end the table.
//
// Run from the build tree:  benchmarks/store/store_benchmark
// STORE_BENCH_SIZES=10000,100000 picks other sizes. Each Tabrix/... benchmark
// has a Sqlite/... twin doing the same work. Before the queries are timed,
// both sides must give the same rows: the same export file byte for byte,
// the same rows for every search timed and for a sample of keywords and
// magazines, the same 40 articles at every percentage. Every catalogue an
// import writes is checked with store::Catalogue::VerifyFile.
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

#include "Rows.h"
#include "SqliteCatalogue.h"
#include "Workload.h"
#include "display/Regional.h"
#include "exchange/Export.h"
#include "exchange/Import.h"
#include "store/ArticleCursor.h"
#include "store/Catalogue.h"
#include "store/FileHandler.h"
#include "store/Search.h"
#include "store/SortedArticles.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRowsPerWindow = 40;
constexpr int kImportSlot = 4;  // the last slot: the catalogue being imported
constexpr int kVerifySlot = 3;  // the check of a new catalogue
constexpr std::size_t kShown = recordlists::ListMaxElements;

std::vector<std::size_t> Sizes() {
    std::vector<std::size_t> sizes;
    const char* env = std::getenv("STORE_BENCH_SIZES");
    std::stringstream in(env ? env : "10000,100000,1000000");
    std::string item;
    // At most three sizes are taken because the sets use catalogue slots 0 to 2, while slot 3
    // serves the check and slot 4 the import. "10000,20000,30000,40000" therefore runs the first
    // three. A size given twice is registered twice but shares one Set.
    while (std::getline(in, item, ',') && sizes.size() < 3) {
        sizes.push_back(std::stoul(item));
    }
    return sizes;
}

std::uintmax_t FileBytes(const std::string& path) {
    std::error_code ec;
    const auto n = fs::file_size(path, ec);
    // A size that cannot be read becomes 0, and Finalize leaves out rows with a value of 0, so the
    // table shows no ratio for it.
    return ec ? 0 : n;
}

// What this process has had written to the disk so far (bytes of pages it
// dirtied, as the kernel counts them), and handed to write calls.
struct Written {
    std::uint64_t disk = 0, calls = 0;
};
Written WrittenSoFar() {
    std::ifstream in("/proc/self/io");
    Written w;
    std::string name;
    std::uint64_t value = 0;
    while (in >> name >> value) {
        if (name == "write_bytes:")
            w.disk = value;
        else if (name == "wchar:")
            w.calls = value;
    }
    return w;
}

void Die(const std::string& what) {
    std::fprintf(stderr, "store_benchmark: %s\n", what.c_str());
    // std::exit still destroys the static Fixture, so the catalogues are closed and the temporary
    // directory is removed even when a check fails.
    std::exit(1);
}

// The rows a search or page prints, one per line.
void AppendRow(std::string& out, const store::ArticleRecord& r) {
    out += tool::ArticleRow(r);
    out += '\n';
}

store::SearchCriteria KeywordCriteria(const std::string& keyword) {
    store::SearchCriteria c;
    c.keywords[0] = keyword;
    return c;
}

store::SearchCriteria LocationYearCriteria(const std::string& location, int year) {
    store::SearchCriteria c;
    c.location = location;
    c.month = c.day = c.volumeMajor = c.volumeMinor = store::kAnyValue;
    c.year = static_cast<std::uint8_t>(year);
    return c;
}

// Files and catalogues shared by the benchmarks, made on first use.
class Fixture {
  public:
    static Fixture& Get() {
        // Built by the first caller and destroyed after main returns, which is late enough for
        // RatioReporter::Finalize to use it.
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
        Written tabrixWrites, sqliteWrites;  // of the last import of each
    };

    // The workload and its exchange file.
    Set& set(std::size_t articles) {
        auto it = sets_.find(articles);
        if (it != sets_.end()) {
            return it->second;
        }
        // References into a std::map stay valid when other sizes are added, so benchmarks may hold
        // on to the Set they are given. Each new size takes the next slot number.
        Set& s = sets_[articles];
        s.articles = articles;
        s.slot = nextSlot_++;
        s.workload = bench::MakeWorkload(articles);
        const std::string n = std::to_string(articles);
        s.exchangePath = path("articles-" + n + ".txt");
        s.tabrixPath = path("tabrix-" + n + ".dat");
        s.sqlitePath = path("sqlite-" + n + ".db");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before an import reads it.
        std::ofstream(s.exchangePath, std::ios::binary) << s.workload.exchangeText;
        return s;
    }

    // Imports into a new Tabrix catalogue at the set's path.
    bool importTabrix(Set& s) {
        closeQueries(s);
        const Written before = WrittenSoFar();
        std::unique_ptr<store::Catalogue> catalogue =
            std::move(store::Catalogue::Create(kImportSlot, s.tabrixPath).value);
        if (!catalogue) {
            return false;
        }
        exchange::ExchangeControl control;
        exchange::ImportReport r = exchange::ImportArticles(*catalogue, s.exchangePath, control);
        catalogue->close();  // what close writes counts too
        const Written after = WrittenSoFar();
        s.tabrixWrites = {after.disk - before.disk, after.calls - before.calls};
        return r.end == exchange::ImportEnd::EndOfFile && r.added == s.articles;
    }
    bool importSqlite(Set& s) {
        closeQueries(s);
        const Written before = WrittenSoFar();
        std::size_t added = 0;
        {
            auto db = std::make_unique<bench::SqliteCatalogue>(s.sqlitePath);
            added = db->Import(s.exchangePath);
        }
        const Written after = WrittenSoFar();
        s.sqliteWrites = {after.disk - before.disk, after.calls - before.calls};
        return added == s.articles;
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

    // The searches and pages as tabrix-tool runs them; the rows printed go
    // to `out`. Return the number of matches.
    static std::size_t TabrixSearch(Set& s, const store::SearchCriteria& c, std::string& out) {
        recordlists::RecordList results;
        const std::uint32_t found = s.catalogue->findMatchingArticles(c, results).value;
        store::ArticleRecord r;
        for (const store::RecPos p : results) {
            if (!s.catalogue->read(p, r).ok()) {
                Die("an article found by a search cannot be read");
            }
            AppendRow(out, r);
        }
        return found;
    }
    static void TabrixPage(Set& s, int percent, std::string& out) {
        const store::ArticleCursor cursor(s.catalogue->articles());
        store::ArticleRecord r;
        store::RecPos p = cursor.atPercent(percent).position;
        for (int n = 0; p != 0 && n < kRowsPerWindow; ++n) {
            if (!cursor.read(p, r).ok()) {
                Die("an article of a page cannot be read");
            }
            AppendRow(out, r);
            p = cursor.next(p, r).position;
        }
    }
    static std::size_t SqliteKeyword(Set& s, const std::string& k, std::string& out) {
        return s.sqlite->KeywordRows(k, kShown,
                                     [&](const store::ArticleRecord& r) { AppendRow(out, r); });
    }
    static std::size_t SqliteLocationYear(Set& s, const std::string& m, int year,
                                          std::string& out) {
        return s.sqlite->LocationYearRows(
            m, year, kShown, [&](const store::ArticleRecord& r) { AppendRow(out, r); });
    }
    static void SqlitePage(Set& s, int percent, std::string& out) {
        store::ArticleRecord r;
        s.sqlite->Page(percent, kRowsPerWindow, &r, nullptr,
                       [&](const store::ArticleRecord& row) { AppendRow(out, row); });
    }

  private:
    void closeQueries(Set& s) {
        if (s.catalogue) {
            s.catalogue.reset();  // closes it
            s.sqlite.reset();
        }
    }

    static std::string Slurp(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Both sides must give the same rows, or the timings compare different
    // work: the export, the searches timed, a sample of keywords (every
    // rank at first, then spread over the vocabulary) and every magazine
    // with its busiest year, and the page at every percentage.
    void checkSameRows(Set& s) {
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
        const bench::Workload& w = s.workload;
        std::vector<std::string> keywords = {w.commonKeyword, w.rareKeyword};
        for (std::size_t i = 0; i < w.keywords.size(); i += i < 50 ? 1 : w.keywords.size() / 150)
            keywords.push_back(w.keywords[i]);
        for (const std::string& k : keywords) {
            std::string tabrix, sqlite;
            const std::size_t found = TabrixSearch(s, KeywordCriteria(k), tabrix);
            if (found != SqliteKeyword(s, k, sqlite) || tabrix != sqlite) {
                Die("keyword " + k + ": the two sides find other rows");
            }
        }
        for (const std::string& m : w.magazines) {
            std::string tabrix, sqlite;
            const std::size_t found = TabrixSearch(s, LocationYearCriteria(m, w.year), tabrix);
            if (found != SqliteLocationYear(s, m, w.year, sqlite) || tabrix != sqlite) {
                Die("location " + m + ": the two sides find other rows");
            }
        }
        using store::RecordKind;
        if (s.catalogue->recordCount(RecordKind::Article).value != s.sqlite->Count(2) ||
            s.catalogue->recordCount(RecordKind::Keyword).value != s.sqlite->Count(6) ||
            s.catalogue->recordCount(RecordKind::Location).value != s.sqlite->Count(9)) {
            Die("the record counts differ");
        }
        for (int percent = 0; percent <= 100; ++percent) {
            std::string tabrix, sqlite;
            TabrixPage(s, percent, tabrix);
            SqlitePage(s, percent, sqlite);
            if (tabrix != sqlite) {
                Die("the pages at " + std::to_string(percent) + " % differ");
            }
        }
    }

    Fixture() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp ? tmp : "/tmp") + "/store-bench-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        dir_ = pattern;
        display::ReadRegionalSettings();  // as tabrix-tool, for the rows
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
    state.counters["disk_bytes"] = static_cast<double>(set.tabrixWrites.disk);
    state.counters["write_bytes"] = static_cast<double>(set.tabrixWrites.calls);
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
    state.counters["disk_bytes"] = static_cast<double>(set.sqliteWrites.disk);
    state.counters["write_bytes"] = static_cast<double>(set.sqliteWrites.calls);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Articles(state)));
}

// ---------------------------------------------------------------------------
// Export of the whole catalogue in name order.

void Tabrix_Export(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    // Any missing import and the comparison of both sides happen in this call, before the timed
    // loop begins.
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
// Searches and pages, the rows formatted into one text as they would be
// printed.

enum class Search { kCommon, kRare, kLocationYear };

template <Search kind>
void Tabrix_Search(benchmark::State& state) {
    Fixture::Set& s = Fixture::Get().queries(Articles(state));
    const bench::Workload& w = s.workload;
    const store::SearchCriteria c =
        kind == Search::kLocationYear
            ? LocationYearCriteria(w.magazine, w.year)
            : KeywordCriteria(kind == Search::kCommon ? w.commonKeyword : w.rareKeyword);
    std::string out;
    std::size_t found = 0;
    for (auto _ : state) {
        out.clear();
        found = Fixture::TabrixSearch(s, c, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["matches"] = static_cast<double>(found);
}

template <Search kind>
void Sqlite_Search(benchmark::State& state) {
    Fixture::Set& s = Fixture::Get().queries(Articles(state));
    const bench::Workload& w = s.workload;
    std::string out;
    std::size_t found = 0;
    for (auto _ : state) {
        out.clear();
        found = kind == Search::kLocationYear
                    ? Fixture::SqliteLocationYear(s, w.magazine, w.year, out)
                    : Fixture::SqliteKeyword(
                          s, kind == Search::kCommon ? w.commonKeyword : w.rareKeyword, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["matches"] = static_cast<double>(found);
}

template <int kPercent>
void Tabrix_Page(benchmark::State& state) {
    Fixture::Set& s = Fixture::Get().queries(Articles(state));
    std::string out;
    for (auto _ : state) {
        out.clear();
        Fixture::TabrixPage(s, kPercent, out);
        benchmark::DoNotOptimize(out.data());
    }
}

template <int kPercent>
void Sqlite_Page(benchmark::State& state) {
    Fixture::Set& s = Fixture::Get().queries(Articles(state));
    std::string out;
    for (auto _ : state) {
        out.clear();
        Fixture::SqlitePage(s, kPercent, out);
        benchmark::DoNotOptimize(out.data());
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
// the median time (or the size) of both sides and their ratio.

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
            for (const auto& [counter, what] :
                 {std::pair<std::string, std::string>{"file_bytes", "FileSize"},
                  {"disk_bytes", "ImportDiskWrites"},
                  {"write_bytes", "ImportWriteCalls"}}) {
                auto bytes = r.counters.find(counter);
                if (bytes != r.counters.end()) {
                    Cell& b = cells_[{what, size}];
                    (side == "Tabrix" ? b.tabrix : b.sqlite) = bytes->second.value / (1 << 20);
                    b.unit = "MiB";
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-18s %10s %14s %14s %8s\n", "work", "articles", "Tabrix", "SQLite",
                    "ratio");
        const char* order[] = {"Import",          "Export",     "KeywordCommon", "KeywordRare",
                               "LocationYear",    "PageAt30",   "PageAt50",      "PageAt82",
                               "SortByDate",      "SortByPage", "FileSize",      "ImportDiskWrites",
                               "ImportWriteCalls"};
        for (const char* work : order) {
            for (const auto& [key, c] : cells_) {
                if (key.first != work || c.tabrix <= 0 || c.sqlite <= 0) {
                    continue;
                }
                std::printf("%-18s %10zu %11.4g %-3s %10.4g %-3s %8.3f", work, key.second, c.tabrix,
                            c.unit.c_str(), c.sqlite, c.unit.c_str(), c.tabrix / c.sqlite);
                if (key.first.rfind("Import", 0) == 0 && key.first != "Import") {
                    // Against the file each import left.
                    const Cell& size = cells_[{"FileSize", key.second}];
                    if (size.tabrix > 0 && size.sqlite > 0) {
                        std::printf("   %.2f / %.2f x the file", c.tabrix / size.tabrix,
                                    c.sqlite / size.sqlite);
                    }
                }
                std::printf("\n");
            }
        }
        rusage ru{};
        getrusage(RUSAGE_SELF, &ru);
        std::printf("peak resident memory of this run: %ld MB\n", ru.ru_maxrss / 1024);
    }

  private:
    struct Cell {
        // Zero means not measured; Finalize relies on that.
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
        {"KeywordCommon", Tabrix_Search<Search::kCommon>, Sqlite_Search<Search::kCommon>,
         benchmark::kMicrosecond},
        {"KeywordRare", Tabrix_Search<Search::kRare>, Sqlite_Search<Search::kRare>,
         benchmark::kMicrosecond},
        {"LocationYear", Tabrix_Search<Search::kLocationYear>, Sqlite_Search<Search::kLocationYear>,
         benchmark::kMicrosecond},
        {"PageAt30", Tabrix_Page<30>, Sqlite_Page<30>, benchmark::kMicrosecond},
        {"PageAt50", Tabrix_Page<50>, Sqlite_Page<50>, benchmark::kMicrosecond},
        {"PageAt82", Tabrix_Page<82>, Sqlite_Page<82>, benchmark::kMicrosecond},
        {"SortByDate", Tabrix_SortByDate, Sqlite_SortByDate, benchmark::kMillisecond},
        {"SortByPage", Tabrix_SortByPage, Sqlite_SortByPage, benchmark::kMillisecond},
    };
    for (std::size_t size : Sizes()) {
        const auto n = static_cast<std::int64_t>(size);
        const int repeats = size >= 1000000 ? 1 : size >= 100000 ? 3 : 5;
        for (const Work& w : works) {
            // The two sides interleaved, repetition by repetition.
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
    // Runs the benchmarks and calls the reporter's Finalize at the end, which prints the ratio
    // table after the usual output.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
