// The search core (Catalogue::findMatchingArticles, what the search dialog
// and tabrix-tool search run) at 10k, 100k and 1M articles, against SQLite
// doing the same searches over the same articles in the same run:
//
//   Keyword   one keyword, whole word, each of the vocabulary in turn (their
//             frequencies are Zipf-like: see Workload.h)
//   Location  a magazine and a year, every other issue field any: every issue
//             of the magazine is looked at (each magazine in turn)
//
// Run from the build tree (not run by ctest):
//   cmake --build BUILD --target search_benchmark && BUILD/benchmarks/search/search_benchmark
// TABRIX_SEARCH_BENCH_MAX (default 1000000) leaves out the larger sizes.
// Making the 1M catalogue takes a few minutes; it is made once per run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../store/Workload.h"
#include "exchange/Import.h"
#include "platform/Cp1252.h"
#include "recordlists/RecordList.h"
#include "store/Catalogue.h"
#include "store/FileHandler.h"

namespace {

namespace fs = std::filesystem;

// The issues of the workload: years 75 to 99.
constexpr int kFirstYear = 75;
constexpr int kYears = 25;

// The yardstick: the articles in SQLite with the two orders the searches
// use as indexes over the same upper-cased texts (the article keyword order,
// one row per distinct keyword of an article; the article location order),
// and the searches as prepared statements with bound values.
class SqliteArticles {
  public:
    explicit SqliteArticles(const std::string& path) {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK)
            std::abort();
        exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA cache_size=-262144;");
        exec(
            "CREATE TABLE article(id INTEGER PRIMARY KEY, name BLOB, location BLOB, month INT,"
            " day INT, year INT, major INT, minor INT);"
            "CREATE TABLE article_keyword(keyword BLOB, article INT, PRIMARY KEY(keyword, article))"
            " WITHOUT ROWID;");
        insertArticle_ = prepare("INSERT INTO article VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
        insertKeyword_ = prepare("INSERT OR IGNORE INTO article_keyword VALUES(?1, ?2)");
    }
    ~SqliteArticles() {
        for (sqlite3_stmt* s : {insertArticle_, insertKeyword_, keyword_, location_})
            sqlite3_finalize(s);
        sqlite3_close(db_);
    }

    // Adds articles in one transaction: Begin, Insert each, End.
    void Begin() { exec("BEGIN"); }
    void Insert(const store::ArticleRecord& a) {
        ++id_;
        const std::string location = platform::AnsiUpper(store::TextOf(a.location));
        sqlite3_bind_int64(insertArticle_, 1, id_);
        Bind(insertArticle_, 2, store::TextOf(a.name));
        Bind(insertArticle_, 3, location);
        const int values[] = {a.month, a.day, a.year, a.volumeMajor, a.volumeMinor};
        for (int i = 0; i < 5; ++i) sqlite3_bind_int(insertArticle_, 4 + i, values[i]);
        Step(insertArticle_);
        for (const auto& slot : a.keywords) {
            if (slot[0] == 0)
                continue;
            Bind(insertKeyword_, 1, platform::AnsiUpper(store::TextOf(slot)));
            sqlite3_bind_int64(insertKeyword_, 2, id_);
            Step(insertKeyword_);
        }
    }
    void End() {
        exec(
            "CREATE INDEX article_location ON article(location, major, minor, month, day, year);"
            "COMMIT; ANALYZE;");
        keyword_ = prepare("SELECT article FROM article_keyword WHERE keyword = ?1");
        location_ = prepare("SELECT id FROM article WHERE location = ?1 AND year = ?2");
    }
    std::size_t Keyword(const std::string& keyword, std::vector<std::int64_t>& out) {
        Bind(keyword_, 1, platform::AnsiUpper(keyword));
        return Collect(keyword_, out);
    }
    std::size_t Location(const std::string& location, int year, std::vector<std::int64_t>& out) {
        Bind(location_, 1, platform::AnsiUpper(location));
        sqlite3_bind_int(location_, 2, year);
        return Collect(location_, out);
    }

  private:
    static void Bind(sqlite3_stmt* s, int i, std::string_view text) {
        sqlite3_bind_blob(s, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    static void Step(sqlite3_stmt* s) {
        if (sqlite3_step(s) != SQLITE_DONE)
            std::abort();
        sqlite3_reset(s);
    }
    static std::size_t Collect(sqlite3_stmt* s, std::vector<std::int64_t>& out) {
        out.clear();
        while (sqlite3_step(s) == SQLITE_ROW) out.push_back(sqlite3_column_int64(s, 0));
        sqlite3_reset(s);
        return out.size();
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
    std::int64_t id_ = 0;
    sqlite3_stmt* insertArticle_ = nullptr;
    sqlite3_stmt* insertKeyword_ = nullptr;
    sqlite3_stmt* keyword_ = nullptr;
    sqlite3_stmt* location_ = nullptr;
};

class Fixture {
  public:
    static Fixture& Get() {
        static Fixture f;
        return f;
    }

    struct Set {
        bench::Workload workload;
        std::unique_ptr<store::Catalogue> catalogue;
        std::unique_ptr<SqliteArticles> sqlite;
    };

    // The articles of the store benchmarks' workload, imported from their
    // exchange file, and the same articles (read back) in SQLite.
    Set& set(std::size_t count) {
        auto it = sets_.find(count);
        if (it != sets_.end())
            return it->second;
        Set& s = sets_[count];
        s.workload = bench::MakeWorkload(count);
        const std::string name = "search-" + std::to_string(count);
        const std::string exchangePath = path(name + ".txt");
        std::ofstream(exchangePath, std::ios::binary) << s.workload.exchangeText;
        s.workload.exchangeText.clear();
        s.catalogue = std::move(
            store::Catalogue::Create(static_cast<int>(sets_.size()) - 1, path(name + ".DAT"))
                .value);
        if (!s.catalogue)
            std::abort();
        exchange::ExchangeControl control;
        const exchange::ImportReport r =
            exchange::ImportArticles(*s.catalogue, exchangePath, control);
        if (r.end != exchange::ImportEnd::EndOfFile || r.added != count)
            std::abort();
        s.sqlite = std::make_unique<SqliteArticles>(path(name + ".sqlite"));
        s.sqlite->Begin();
        std::size_t copied = 0;
        store::ArticleRecord article;
        s.catalogue->walk(store::Order::ArticleName, [&](store::RecPos position) {
            if (!s.catalogue->read(position, article).ok())
                return false;
            s.sqlite->Insert(article);
            ++copied;
            return true;
        });
        if (copied != count)
            std::abort();
        s.sqlite->End();
        checkSameMatches(s);
        return s;
    }

  private:
    Fixture() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp ? tmp : "/tmp") + "/search-bench-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        dir_ = pattern;
        if (!store::StartFileHandler().ok())
            std::abort();
        // As in the program while any window holds a selection or a result,
        // the record-list pool stays between searches (else every search
        // would make and zero it anew).
        held_.add(1);
    }
    ~Fixture() {
        held_.clear();
        sets_.clear();
        store::StopFileHandler();
        fs::remove_all(dir_);
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Both sides must find the same articles, or the timings compare
    // different work.
    static void checkSameMatches(Set& s) {
        std::vector<std::int64_t> rows;
        for (std::size_t i = 0; i < s.workload.keywords.size(); i += 7) {
            recordlists::RecordList results;
            const std::uint32_t found =
                s.catalogue->findMatchingArticles(Keyword(s.workload.keywords[i]), results).value;
            if (found != s.sqlite->Keyword(s.workload.keywords[i], rows))
                std::abort();
        }
        for (std::size_t i = 0; i < s.workload.magazines.size(); ++i) {
            recordlists::RecordList results;
            const int year = kFirstYear + static_cast<int>(i % kYears);
            const std::uint32_t found =
                s.catalogue->findMatchingArticles(Location(s.workload.magazines[i], year), results)
                    .value;
            if (found != s.sqlite->Location(s.workload.magazines[i], year, rows))
                std::abort();
        }
    }

  public:
    static store::SearchCriteria Keyword(const std::string& keyword) {
        store::SearchCriteria c;
        c.keywords[0] = keyword;
        return c;
    }
    static store::SearchCriteria Location(const std::string& magazine, int year) {
        store::SearchCriteria c;
        c.location = magazine;
        c.month = c.day = c.volumeMajor = c.volumeMinor = store::kAnyValue;
        c.year = static_cast<std::uint8_t>(year);
        return c;
    }

  private:
    fs::path dir_;
    std::map<std::size_t, Set> sets_;
    recordlists::RecordList held_;
};

void TabrixKeyword(benchmark::State& state) {
    Fixture::Set& s = Fixture::Get().set(static_cast<std::size_t>(state.range(0)));
    std::size_t i = 0, matches = 0, searches = 0;
    for (auto _ : state) {
        recordlists::RecordList results;
        const auto found = s.catalogue->findMatchingArticles(
            Fixture::Keyword(s.workload.keywords[i++ % s.workload.keywords.size()]), results);
        matches += found.value;
        ++searches;
        benchmark::DoNotOptimize(results.head());
    }
    state.counters["matches"] = static_cast<double>(matches) / static_cast<double>(searches);
}

void SqliteKeyword(benchmark::State& state) {
    Fixture::Set& s = Fixture::Get().set(static_cast<std::size_t>(state.range(0)));
    std::vector<std::int64_t> rows;
    std::size_t i = 0, matches = 0, searches = 0;
    for (auto _ : state) {
        matches += s.sqlite->Keyword(s.workload.keywords[i++ % s.workload.keywords.size()], rows);
        ++searches;
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["matches"] = static_cast<double>(matches) / static_cast<double>(searches);
}

void TabrixLocation(benchmark::State& state) {
    Fixture::Set& s = Fixture::Get().set(static_cast<std::size_t>(state.range(0)));
    std::size_t i = 0, matches = 0, searches = 0;
    for (auto _ : state) {
        recordlists::RecordList results;
        const std::size_t m = i++ % s.workload.magazines.size();
        const auto found = s.catalogue->findMatchingArticles(
            Fixture::Location(s.workload.magazines[m], kFirstYear + static_cast<int>(i % kYears)),
            results);
        matches += found.value;
        ++searches;
        benchmark::DoNotOptimize(results.head());
    }
    state.counters["matches"] = static_cast<double>(matches) / static_cast<double>(searches);
}

void SqliteLocation(benchmark::State& state) {
    Fixture::Set& s = Fixture::Get().set(static_cast<std::size_t>(state.range(0)));
    std::vector<std::int64_t> rows;
    std::size_t i = 0, matches = 0, searches = 0;
    for (auto _ : state) {
        const std::size_t m = i++ % s.workload.magazines.size();
        matches += s.sqlite->Location(s.workload.magazines[m],
                                      kFirstYear + static_cast<int>(i % kYears), rows);
        ++searches;
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["matches"] = static_cast<double>(matches) / static_cast<double>(searches);
}

void Sizes(benchmark::internal::Benchmark* b) {
    const char* max = std::getenv("TABRIX_SEARCH_BENCH_MAX");
    const long limit = max ? std::atol(max) : 1000000;
    for (long n : {10000L, 100000L, 1000000L})
        if (n <= limit)
            b->Arg(n);
    b->Unit(benchmark::kMicrosecond);
}

}  // namespace

// Each size's Tabrix and SQLite runs follow each other.
BENCHMARK(TabrixKeyword)->Apply(Sizes);
BENCHMARK(SqliteKeyword)->Apply(Sizes);
BENCHMARK(TabrixLocation)->Apply(Sizes);
BENCHMARK(SqliteLocation)->Apply(Sizes);

BENCHMARK_MAIN();
