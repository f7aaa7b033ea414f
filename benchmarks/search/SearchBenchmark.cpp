// The search core (Catalogue::findMatchingArticles, what the search dialog
// and tabrix-tool search run) at 10k, 100k and 1M articles, against SQLite
// doing the same searches over the same articles in the same run:
//
//   Keyword   one keyword, whole word (about 1.5 articles per 1000 carry it)
//   Location  a magazine and a year, every other issue field any: every issue
//             of the magazine is looked at (its articles are about 1/300 of
//             the catalogue, those of the year about 1/20 of them)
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
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/Cp1252.h"
#include "recordlists/RecordList.h"
#include "store/Catalogue.h"
#include "store/FileHandler.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMagazines = 300;
constexpr std::size_t kVocabulary = 3000;
constexpr int kFirstYear = 80;
constexpr int kYears = 20;

std::string Word(std::mt19937& rng, int syllables) {
    static const char* const kSyllables[] = {"ka",  "lo",  "mi",  "ne",  "su",  "ta",  "ri",
                                             "po",  "gar", "ven", "dol", "mas", "ter", "bin",
                                             "qua", "sel", "ix",  "or",  "um",  "pha"};
    std::uniform_int_distribution<int> pick(0, 19);
    std::string w;
    for (int i = 0; i < syllables; ++i) w += kSyllables[pick(rng)];
    return w;
}

// The same articles for the same count, every run.
struct Workload {
    std::vector<std::string> keywords;
    std::vector<std::string> magazines;
    std::vector<store::ArticleRecord> articles;
};

Workload MakeWorkload(std::size_t count) {
    Workload w;
    std::mt19937 rng(1991);
    for (std::size_t i = 0; i < kVocabulary; ++i)
        w.keywords.push_back(Word(rng, 2 + static_cast<int>(i % 3)) + std::to_string(i));
    for (std::size_t i = 0; i < kMagazines; ++i)
        w.magazines.push_back(Word(rng, 2) + " " + Word(rng, 3) + " " + std::to_string(i));
    std::uniform_int_distribution<std::size_t> keyword(0, kVocabulary - 1),
        magazine(0, kMagazines - 1);
    std::uniform_int_distribution<int> month(1, 12), year(kFirstYear, kFirstYear + kYears - 1),
        keywords(3, 6), page(1, 400);
    w.articles.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        store::ArticleRecord& a = w.articles[i];
        store::SetText(a.name, Word(rng, 2) + " " + Word(rng, 3) + " " + std::to_string(i));
        store::SetText(a.location, w.magazines[magazine(rng)]);
        a.month = static_cast<std::uint8_t>(month(rng));
        a.year = static_cast<std::uint8_t>(year(rng));
        a.volumeMajor = static_cast<std::uint8_t>(a.year - kFirstYear + 1);
        a.volumeMinor = a.month;
        a.page = static_cast<std::int16_t>(page(rng));
        const int n = keywords(rng);
        for (int k = 0; k < n; ++k) store::SetText(a.keywords[k], w.keywords[keyword(rng)]);
    }
    return w;
}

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

    void Add(const std::vector<store::ArticleRecord>& articles) {
        exec("BEGIN");
        std::int64_t id = 0;
        for (const store::ArticleRecord& a : articles) {
            ++id;
            const std::string location = platform::AnsiUpper(store::TextOf(a.location));
            sqlite3_bind_int64(insertArticle_, 1, id);
            Bind(insertArticle_, 2, store::TextOf(a.name));
            Bind(insertArticle_, 3, location);
            const int values[] = {a.month, a.day, a.year, a.volumeMajor, a.volumeMinor};
            for (int i = 0; i < 5; ++i) sqlite3_bind_int(insertArticle_, 4 + i, values[i]);
            Step(insertArticle_);
            for (const auto& slot : a.keywords) {
                if (slot[0] == 0)
                    continue;
                Bind(insertKeyword_, 1, platform::AnsiUpper(store::TextOf(slot)));
                sqlite3_bind_int64(insertKeyword_, 2, id);
                Step(insertKeyword_);
            }
        }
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
        Workload workload;
        std::unique_ptr<store::Catalogue> catalogue;
        std::unique_ptr<SqliteArticles> sqlite;
    };

    Set& set(std::size_t count) {
        auto it = sets_.find(count);
        if (it != sets_.end())
            return it->second;
        Set& s = sets_[count];
        s.workload = MakeWorkload(count);
        const std::string name = "search-" + std::to_string(count);
        s.catalogue = std::move(
            store::Catalogue::Create(static_cast<int>(sets_.size()) - 1, path(name + ".DAT"))
                .value);
        if (!s.catalogue)
            std::abort();
        {
            store::WriteGroup group(*s.catalogue, "SearchBenchmark");
            for (const store::ArticleRecord& a : s.workload.articles)
                if (s.catalogue->addArticle(a).value == 0)
                    std::abort();
        }
        s.sqlite = std::make_unique<SqliteArticles>(path(name + ".sqlite"));
        s.sqlite->Add(s.workload.articles);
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
        for (std::size_t i = 0; i < kVocabulary; i += 7) {
            recordlists::RecordList results;
            const std::uint32_t found =
                s.catalogue->findMatchingArticles(Keyword(s.workload.keywords[i]), results).value;
            if (found != s.sqlite->Keyword(s.workload.keywords[i], rows))
                std::abort();
        }
        for (std::size_t i = 0; i < kMagazines; ++i) {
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
            Fixture::Keyword(s.workload.keywords[i++ % kVocabulary]), results);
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
        matches += s.sqlite->Keyword(s.workload.keywords[i++ % kVocabulary], rows);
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
        const std::size_t m = i++ % kMagazines;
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
        const std::size_t m = i++ % kMagazines;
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
