// Finding articles by any word at 100k and 1M articles, against SQLite's
// FTS5 over the same articles in the same run:
//
//   Word      one whole word              Tabrix "w"        FTS5 w
//   And       two whole words             Tabrix "w" "v"    FTS5 w AND v
//   Prefix    the words that begin so     Tabrix pre        FTS5 pre*
//   Phrase    two words one after other   Tabrix "w v"      FTS5 "w v"
//   Filter    what the filter box asks    Tabrix w v        FTS5 w* v*
//             as a word is typed, one keystroke after another
//
// Both sides give the matching articles in name order (Tabrix: their
// positions; FTS5: rowids, which are the name order because the rows are
// inserted in it). The FTS5 table holds the same four fields as columns with
// its own case and accent folding (unicode61, remove_diacritics 2), full
// detail for phrases and prefix indexes of two and three characters, in one
// file with a cache large enough for all of it, and is asked with prepared
// statements; every query is asked once before it is timed on either side.
// Both sides must find the same number of articles for every query, or the
// run stops.
//
// Besides the queries: the first find after opening a catalogue, once with
// the index made from the catalogue's articles and once with it read from
// the file it was kept in when the catalogue closed (in the run's folder,
// as XDG_CACHE_HOME), the time that closing takes, and the memory the index
// takes.
//
// Not run by ctest:
//   cmake --build BUILD --target query_benchmark && BUILD/benchmarks/query/query_benchmark
// TABRIX_QUERY_BENCH_SIZES (default "100000 1000000") chooses the sizes;
// TABRIX_QUERY_BENCH_DIR keeps the catalogues (query-N.DAT) between runs, so
// that the 1M catalogue (a few minutes to import) is made once.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../store/Workload.h"
#include "exchange/Import.h"
#include "platform/Cp1252.h"
#include "query/Finder.h"
#include "query/Words.h"
#include "store/Catalogue.h"
#include "store/FileHandler.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

std::size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

class Fts5 {
  public:
    explicit Fts5(const std::string& path) {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK)
            std::abort();
        exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-1048576;");
        exec(
            "CREATE VIRTUAL TABLE article USING fts5(name, description, keywords, location,"
            " tokenize = 'unicode61 remove_diacritics 2', prefix = '2 3', detail = full);");
        insert_ = prepare(
            "INSERT INTO article(rowid, name, description, keywords, location)"
            " VALUES(?1, ?2, ?3, ?4, ?5)");
        exec("BEGIN");
    }
    ~Fts5() {
        sqlite3_finalize(insert_);
        sqlite3_finalize(match_);
        sqlite3_close(db_);
    }
    void insert(std::int64_t rowid, const store::ArticleRecord& a) {
        std::string keywords;
        for (const auto& k : a.keywords) {
            if (k[0] != 0)
                keywords += (keywords.empty() ? "" : " ; ") + std::string(store::TextOf(k));
        }
        sqlite3_bind_int64(insert_, 1, rowid);
        bind(insert_, 2, platform::Cp1252ToUtf8(store::TextOf(a.name)));
        bind(insert_, 3, platform::Cp1252ToUtf8(store::TextOf(a.description)));
        bind(insert_, 4, platform::Cp1252ToUtf8(keywords));
        bind(insert_, 5, platform::Cp1252ToUtf8(store::TextOf(a.location)));
        if (sqlite3_step(insert_) != SQLITE_DONE)
            std::abort();
        sqlite3_reset(insert_);
    }
    void finish() {
        exec("COMMIT; INSERT INTO article(article) VALUES('optimize');");
        match_ = prepare("SELECT rowid FROM article WHERE article MATCH ?1");
    }
    std::size_t match(const std::string& query, std::vector<std::int64_t>& rows) {
        rows.clear();
        bind(match_, 1, query);
        while (sqlite3_step(match_) == SQLITE_ROW) rows.push_back(sqlite3_column_int64(match_, 0));
        sqlite3_reset(match_);
        return rows.size();
    }

  private:
    static void bind(sqlite3_stmt* s, int i, const std::string& text) {
        sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK)
            std::abort();
        return s;
    }
    void exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s\n", sqlite3_errmsg(db_));
            std::abort();
        }
    }
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* match_ = nullptr;
};

// One query on both sides.
struct Case {
    std::string name;
    std::string tabrix;  // the query language
    std::string fts5;    // FTS5's MATCH
};

struct Set {
    std::unique_ptr<store::Catalogue> catalogue;
    std::unique_ptr<query::Finder> finder;
    std::unique_ptr<Fts5> fts5;
    std::vector<Case> cases;
    std::vector<std::string> keystrokes;  // the filter box, one keystroke after another
    double openSeconds = 0, firstFindSeconds = 0, keepSeconds = 0, keptFindSeconds = 0;
    std::uintmax_t keptBytes = 0;
    query::IndexMemory memory;
    std::size_t residentGrowth = 0;
};

// Figures for the table at the end: seconds per query of each side.
std::map<std::string, std::map<std::size_t, std::pair<double, double>>> gTimes;
std::map<std::size_t, Set*> gSets;

class Fixture {
  public:
    static Fixture& Get() {
        static Fixture f;
        return f;
    }
    Set& set(std::size_t count) {
        auto it = sets_.find(count);
        if (it != sets_.end())
            return it->second;
        Set& s = sets_[count];
        gSets[count] = &s;
        const int slot = static_cast<int>(sets_.size()) - 1;
        const std::string path = (dir_ / ("query-" + std::to_string(count) + ".DAT")).string();
        if (!fs::exists(path)) {
            const bench::Workload w = bench::MakeWorkload(count);
            const std::string text = (dir_ / "workload.txt").string();
            std::ofstream(text, std::ios::binary) << w.exchangeText;
            auto made = store::Catalogue::Create(slot, path);
            if (!made.value)
                std::abort();
            exchange::ExchangeControl control;
            const exchange::ImportReport r = exchange::ImportArticles(*made.value, text, control);
            if (r.end != exchange::ImportEnd::EndOfFile || r.added != count)
                std::abort();
            fs::remove(text);
        }
        // The first find after opening: the index is made then, and kept
        // when the catalogue closes; after the next opening it is read.
        fs::remove_all(dir_ / "cache");
        const auto opened = Clock::now();
        s.catalogue = std::move(store::Catalogue::Open(slot, path).value);
        if (!s.catalogue)
            std::abort();
        s.openSeconds = Seconds(opened);
        const std::size_t before = ResidentBytes();
        const auto first = Clock::now();
        s.finder = std::make_unique<query::Finder>(*s.catalogue);
        if (!s.finder->find(query::Query::Filter("about")).status.ok() ||
            s.finder->lastBuild().fromFile)
            std::abort();
        s.firstFindSeconds = Seconds(first);
        s.residentGrowth = ResidentBytes() - before;
        s.memory = s.finder->memory();
        const auto closing = Clock::now();
        s.catalogue->close();
        s.keepSeconds = Seconds(closing);
        s.keptBytes = fs::file_size(s.finder->indexFile());
        s.finder.reset();
        s.catalogue = std::move(store::Catalogue::Open(slot, path).value);
        if (!s.catalogue)
            std::abort();
        const auto again = Clock::now();
        s.finder = std::make_unique<query::Finder>(*s.catalogue);
        if (!s.finder->find(query::Query::Filter("about")).status.ok() ||
            !s.finder->lastBuild().fromFile)
            std::abort();
        s.keptFindSeconds = Seconds(again);

        s.fts5 =
            std::make_unique<Fts5>((dir_ / ("fts5-" + std::to_string(count) + ".sqlite")).string());
        store::ArticleRecord a, sample;
        std::int64_t rowid = 0;
        s.catalogue->walk(store::Order::ArticleName, [&](store::RecPos p) {
            if (!s.catalogue->read(p, a).ok())
                std::abort();
            s.fts5->insert(++rowid, a);
            if (rowid == 7)
                sample = a;
            return true;
        });
        s.fts5->finish();
        makeCases(s, sample);
        return s;
    }

  private:
    Fixture() {
        if (const char* kept = std::getenv("TABRIX_QUERY_BENCH_DIR"); kept && *kept) {
            dir_ = kept;
            fs::create_directories(dir_);
        } else {
            const char* tmp = std::getenv("TMPDIR");
            std::string pattern = std::string(tmp ? tmp : "/tmp") + "/query-bench-XXXXXX";
            if (mkdtemp(pattern.data()) == nullptr)
                std::abort();
            dir_ = pattern;
            temporary_ = true;
        }
        ::setenv("XDG_CACHE_HOME", (dir_ / "cache").c_str(), 1);
        if (!store::StartFileHandler().ok())
            std::abort();
    }
    ~Fixture() {
        sets_.clear();
        store::StopFileHandler();
        if (temporary_)
            fs::remove_all(dir_);
        else
            for (const auto& e : fs::directory_iterator(dir_))
                if (e.path().extension() == ".sqlite" || e.path().filename() == "cache")
                    fs::remove_all(e.path());
    }

    // Queries made of the words of one article (the workload's names are two
    // generated words and a number, its descriptions "About w and v in
    // practice").
    static void makeCases(Set& s, const store::ArticleRecord& sample) {
        const std::vector<std::string> name = query::FoldedWords(store::TextOf(sample.name));
        const std::vector<std::string> desc = query::FoldedWords(store::TextOf(sample.description));
        const std::string& w = name[0];  // a word of about one article in 400
        const std::string& v = desc[1];  // a word of about one article in 8000
        const std::string pre = w.substr(0, 3);
        s.cases = {
            {"Word", "\"" + w + "\"", w},
            {"Word (rare)", "\"" + v + "\"", v},
            {"And", "\"" + w + "\" \"" + desc[3] + "\"", w + " AND " + desc[3]},
            {"Prefix", pre, pre + "*"},
            {"Phrase", "\"about " + v + "\"", "\"about " + v + "\""},
            {"Phrase (common)", "\"in practice\"", "\"in practice\""},
        };
        const std::string typed = w + " " + v;
        for (std::size_t n = 1; n <= typed.size(); ++n) {
            if (typed[n - 1] != ' ')
                s.keystrokes.push_back(typed.substr(0, n));
        }
        std::vector<std::int64_t> rows;
        for (const Case& c : s.cases) {
            const query::Parsed p = query::Query::Parse(c.tabrix);
            if (!p.ok())
                std::abort();
            const std::size_t ours = s.finder->find(*p.query).value.size();
            if (ours != s.fts5->match(c.fts5, rows) || ours == 0) {
                std::fprintf(stderr, "%s: Tabrix %zu, FTS5 %zu\n", c.name.c_str(), ours,
                             rows.size());
                std::abort();
            }
        }
        for (const std::string& k : s.keystrokes) {
            if (s.finder->filter(k).value.size() != s.fts5->match(Fts5Filter(k), rows))
                std::abort();
        }
    }

  public:
    // The filter box's words as FTS5 prefix queries.
    static std::string Fts5Filter(const std::string& typed) {
        std::string q;
        for (const std::string& word : query::FoldedWords(typed))
            q += (q.empty() ? "" : " ") + word + "*";
        return q;
    }

  private:
    fs::path dir_;
    bool temporary_ = false;
    std::map<std::size_t, Set> sets_;
};

void Record(const std::string& name, std::size_t size, bool tabrix, double seconds) {
    auto& entry = gTimes[name][size];
    (tabrix ? entry.first : entry.second) = seconds;
}

void TabrixQuery(benchmark::State& state, std::size_t which) {
    const auto size = static_cast<std::size_t>(state.range(0));
    Set& s = Fixture::Get().set(size);
    const Case& c = s.cases[which];
    std::size_t found = 0, runs = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        const query::Parsed p = query::Query::Parse(c.tabrix);
        const store::Result<query::Matches> m = s.finder->find(*p.query);
        found += m.value.size();
        ++runs;
        benchmark::DoNotOptimize(m.value.inNameOrder().data());
    }
    Record(c.name, size, true, Seconds(start) / static_cast<double>(runs));
    state.counters["matches"] = static_cast<double>(found) / static_cast<double>(runs);
}

void Fts5Query(benchmark::State& state, std::size_t which) {
    const auto size = static_cast<std::size_t>(state.range(0));
    Set& s = Fixture::Get().set(size);
    const Case& c = s.cases[which];
    std::vector<std::int64_t> rows;
    std::size_t found = 0, runs = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        found += s.fts5->match(c.fts5, rows);
        ++runs;
        benchmark::DoNotOptimize(rows.data());
    }
    Record(c.name, size, false, Seconds(start) / static_cast<double>(runs));
    state.counters["matches"] = static_cast<double>(found) / static_cast<double>(runs);
}

// The filter box: each run types the words, one find per keystroke; the
// time is per keystroke.
void TabrixFilter(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    Set& s = Fixture::Get().set(size);
    std::size_t keystrokes = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        for (const std::string& k : s.keystrokes) {
            const store::Result<query::Matches> m = s.finder->filter(k);
            benchmark::DoNotOptimize(m.value.inNameOrder().data());
            ++keystrokes;
        }
    }
    Record("Filter, per keystroke", size, true, Seconds(start) / static_cast<double>(keystrokes));
}

void Fts5Filter(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    Set& s = Fixture::Get().set(size);
    std::vector<std::int64_t> rows;
    std::vector<std::string> queries;
    for (const std::string& k : s.keystrokes) queries.push_back(Fixture::Fts5Filter(k));
    std::size_t keystrokes = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        for (const std::string& q : queries) {
            s.fts5->match(q, rows);
            benchmark::DoNotOptimize(rows.data());
            ++keystrokes;
        }
    }
    Record("Filter, per keystroke", size, false, Seconds(start) / static_cast<double>(keystrokes));
}

std::vector<long> Sizes() {
    std::vector<long> sizes;
    const char* env = std::getenv("TABRIX_QUERY_BENCH_SIZES");
    std::istringstream in(env && *env ? env : "100000 1000000");
    for (long n; in >> n;) sizes.push_back(n);
    return sizes;
}

void PrintTable() {
    std::printf("\n%-24s %9s %12s %12s %8s\n", "query", "articles", "Tabrix ms", "FTS5 ms",
                "ratio");
    for (const auto& [name, bySize] : gTimes) {
        for (const auto& [size, t] : bySize) {
            std::printf("%-24s %9zu %12.3f %12.3f %7.2fx\n", name.c_str(), size, t.first * 1e3,
                        t.second * 1e3, t.second > 0 ? t.first / t.second : 0.0);
        }
    }
    std::printf("\n%9s %8s %12s %9s %12s %9s %9s %11s %11s %12s\n", "articles", "open s",
                "first find", "close s", "first find", "file MB", "words MB", "postings MB",
                "articles MB", "resident +MB");
    std::printf("%9s %8s %12s %9s %12s\n", "", "", "(made) s", "(keeps)", "(kept) s");
    for (const auto& [size, s] : gSets) {
        std::printf("%9zu %8.3f %12.3f %9.3f %12.3f %9.1f %9.1f %11.1f %11.1f %12.1f\n", size,
                    s->openSeconds, s->firstFindSeconds, s->keepSeconds, s->keptFindSeconds,
                    static_cast<double>(s->keptBytes) / 1e6, s->memory.words / 1e6,
                    s->memory.postings / 1e6, s->memory.articles / 1e6, s->residentGrowth / 1e6);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* const names[] = {"Word",   "Word (rare)", "And",
                                 "Prefix", "Phrase",      "Phrase (common)"};
    for (const long size : Sizes()) {
        for (std::size_t i = 0; i < std::size(names); ++i) {
            benchmark::RegisterBenchmark((std::string("Tabrix/") + names[i]).c_str(), TabrixQuery,
                                         i)
                ->Arg(size)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark((std::string("FTS5/") + names[i]).c_str(), Fts5Query, i)
                ->Arg(size)
                ->Unit(benchmark::kMicrosecond);
        }
        benchmark::RegisterBenchmark("Tabrix/Filter", TabrixFilter)
            ->Arg(size)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("FTS5/Filter", Fts5Filter)
            ->Arg(size)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    PrintTable();
    benchmark::Shutdown();
    return 0;
}
