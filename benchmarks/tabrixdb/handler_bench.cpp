// Handler calls on indexes of 10k to 1M keys, with the same operations on a
// std::map of the same keys as a yardstick, and an article import against
// SQLite in one transaction.
//
// Keys are 64-byte keyword keys (key type 12, no duplicates): a 9-character
// text, space padded, NUL at the end. Files live in $TMPDIR (default /tmp).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tabrixdb/tabrixdb.h"

namespace {

using namespace tabrixdb;
using Key = std::vector<std::uint8_t>;

constexpr int kKeyLength = 64;

// The directory carries the process id, so two runs at once keep apart. Repeated calls give the
// same path and create it only if it is missing.
std::string TempDir() {
    const char* t = std::getenv("TMPDIR");
    std::string dir = std::string(t ? t : "/tmp") + "/tabrixdb-bench-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    return dir;
}

// n has to stay below 100,000,000: eight digits plus the W fill the 9 bytes copied, and a longer
// number would lose its last digits and repeat keys. The leading zeros make byte order agree with
// number order. 42 gives W00000042, 54 blanks and the closing NUL, 64 bytes together.
Key MakeKey(std::uint32_t n) {
    Key k(kKeyLength, ' ');
    k[kKeyLength - 1] = 0;
    char text[16];
    std::snprintf(text, sizeof text, "W%08u", n);
    std::memcpy(k.data(), text, 9);
    return k;
}

// Distinct keys in random order.
std::vector<Key> Keys(std::size_t n) {
    std::vector<Key> keys;
    keys.reserve(n);
    std::mt19937 rng(42);
    // Key i falls in its own block of seven numbers, so no two can be equal: i = 3 gives 21 to 27.
    // The largest size, 1,000,000, ends at 6,999,999 at most, within the eight digits.
    for (std::size_t i = 0; i < n; ++i)
        keys.push_back(MakeKey(static_cast<std::uint32_t>(i * 7 + rng() % 7)));
    std::shuffle(keys.begin(), keys.end(), rng);
    return keys;
}

void Init() {
    // The handler is set up once per process, however many benchmarks ask; it has to happen before
    // the first Create.
    static bool done = false;
    if (!done) {
        INITCTREEGV();
        INTREE(6, 60, 8);
        done = true;
    }
}

// A host with one data member (base+2) and one index (base+3).
void Create(int base, const std::string& path) {
    std::filesystem::remove(path);
    if (CREDAT(base, path.c_str(), 0, 0, 0x0204) != 0 ||
        CREDAT(base + 2, (path + "!KEY.DAT").c_str(), 0, 0, 0x0004) != 0 ||
        CREIDX(base + 3, (path + "!KEYNAME.NDX").c_str(), kKeyLength, 12, 0, 0, kKeyLength, 0) !=
            0) {
        std::fprintf(stderr, "create failed: %d\n", uerr_cod());
        std::abort();
    }
}

void Close(int base) {
    CLSFIL(base + 3, 0);
    CLSFIL(base + 2, 0);
    CLSFIL(base, 0);
}

// An index of n keys, built once per size and kept open (slot by size).
struct Prebuilt {
    int base;
    std::vector<Key> keys;
    std::map<Key, RecPos> map;
};

Prebuilt& Built(std::size_t n) {
    static std::map<std::size_t, std::unique_ptr<Prebuilt>> built;
    auto& p = built[n];
    if (!p) {
        Init();
        p = std::make_unique<Prebuilt>();
        // operator[] has already put an empty slot in the map, so built.size() counts the new size
        // too: the first gets base 24, then 36, 48 and 12. A fifth size would take 24 again, which
        // is still open, so four sizes are the limit. Bases from 12 up leave numbers 0 to 6 to the
        // benchmarks that create their own files.
        p->base = 12 * (1 + static_cast<int>(built.size() % 4));
        p->keys = Keys(n);
        Create(p->base, TempDir() + "/built" + std::to_string(n) + ".DAT");
        for (std::size_t i = 0; i < n; ++i) {
            // Positions 16 apart from 2048 on are made up; no record is written for them, so they
            // must not be read as records of base + 2.
            const RecPos pos = 2048 + static_cast<RecPos>(i) * 16;
            ADDKEY(p->base + 3, p->keys[i].data(), pos, 0);
            p->map.emplace(p->keys[i], pos);
        }
    }
    return *p;
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kNanosecond);
}

// ---- building an index ----

void BM_ADDKEY(benchmark::State& state) {
    Init();
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    const std::vector<Key> keys = Keys(n);
    const std::string path = TempDir() + "/add.DAT";
    for (auto _ : state) {
        state.PauseTiming();
        Create(0, path);
        state.ResumeTiming();
        for (std::size_t i = 0; i < n; ++i)
            ADDKEY(3, keys[i].data(), 2048 + static_cast<RecPos>(i), 0);
        state.PauseTiming();
        Close(0);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}
// Unit comes after Apply because Sizes sets nanoseconds and the later call wins. One iteration is
// enough, as it already adds n keys.
BENCHMARK(BM_ADDKEY)->Apply(Sizes)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MapInsert(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    const std::vector<Key> keys = Keys(n);
    for (auto _ : state) {
        std::map<Key, RecPos> m;
        for (std::size_t i = 0; i < n; ++i) m.emplace(keys[i], static_cast<RecPos>(i));
        benchmark::DoNotOptimize(m.size());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}
BENCHMARK(BM_MapInsert)->Apply(Sizes)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- searches on a built index ----

void BM_EQLKEY(benchmark::State& state) {
    Prebuilt& p = Built(static_cast<std::size_t>(state.range(0)));
    // The seed is the same in BM_MapFind, so both look up the same sequence of keys. They are
    // drawn from the keys inserted, so each search is for one that exists.
    std::mt19937 rng(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(EQLKEY(p.base + 3, p.keys[rng() % p.keys.size()].data()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EQLKEY)->Apply(Sizes);

void BM_MapFind(benchmark::State& state) {
    Prebuilt& p = Built(static_cast<std::size_t>(state.range(0)));
    std::mt19937 rng(1);
    for (auto _ : state) benchmark::DoNotOptimize(p.map.find(p.keys[rng() % p.keys.size()]));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MapFind)->Apply(Sizes);

void BM_GTKEY(benchmark::State& state) {
    Prebuilt& p = Built(static_cast<std::size_t>(state.range(0)));
    std::mt19937 rng(2);
    Key out(kKeyLength);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            GTKEY(p.base + 3, p.keys[rng() % p.keys.size()].data(), out.data()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GTKEY)->Apply(Sizes);

void BM_MapUpperBound(benchmark::State& state) {
    Prebuilt& p = Built(static_cast<std::size_t>(state.range(0)));
    std::mt19937 rng(2);
    Key out(kKeyLength);
    for (auto _ : state) {
        // upper_bound is strictly greater, so the key searched for is not its own answer; for the
        // greatest key there is none and out keeps its old value. The copy stands against the out
        // buffer handed to GTKEY.
        auto it = p.map.upper_bound(p.keys[rng() % p.keys.size()]);
        if (it != p.map.end())
            out = it->first;
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MapUpperBound)->Apply(Sizes);

// One NXTKEY step per iteration, walking the whole index round and round.
void BM_NXTKEY(benchmark::State& state) {
    Prebuilt& p = Built(static_cast<std::size_t>(state.range(0)));
    Key out(kKeyLength);
    FRSKEY(p.base + 3, out.data());
    for (auto _ : state) {
        // NXTKEY gives 0 past the last key, and the walk starts again at the first, so the timed
        // loop can run longer than the index. The extra FRSKEY falls once per round.
        if (NXTKEY(p.base + 3, out.data()) == 0)
            FRSKEY(p.base + 3, out.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NXTKEY)->Apply(Sizes);

void BM_MapIterate(benchmark::State& state) {
    Prebuilt& p = Built(static_cast<std::size_t>(state.range(0)));
    Key out(kKeyLength);
    auto it = p.map.begin();
    for (auto _ : state) {
        // Steps before testing, so the iterator is not at end() when it is read; this relies on
        // the map having at least one key.
        if (++it == p.map.end())
            it = p.map.begin();
        out = it->first;
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MapIterate)->Apply(Sizes);

void BM_FRCKEY(benchmark::State& state) {
    Prebuilt& p = Built(static_cast<std::size_t>(state.range(0)));
    Key out(kKeyLength);
    int f = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FRCKEY(p.base + 3, out.data(), f));
        // 101 is prime, so steps of 37 visit each fraction from 0 to 100 once before repeating: 0,
        // 37, 74, 10, 47 and so on.
        f = (f + 37) % 101;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FRCKEY)->Apply(Sizes);

// The map's counterpart of a fraction: advance from the start (linear).
void BM_MapFraction(benchmark::State& state) {
    Prebuilt& p = Built(static_cast<std::size_t>(state.range(0)));
    int f = 0;
    for (auto _ : state) {
        auto it = p.map.begin();
        // size() - 1 makes 100 percent land on the last key instead of end(). Multiplying before
        // dividing keeps the precision: with 10,000 keys, 37 gives 9999 * 37 / 100 = 3699.
        std::advance(it, static_cast<long>((p.map.size() - 1) * static_cast<std::size_t>(f) / 100));
        benchmark::DoNotOptimize(it);
        f = (f + 37) % 101;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MapFraction)->Apply(Sizes);

// ---- records ----

void BM_NEWVREC_WRTVREC(benchmark::State& state) {
    // Shares the 10,000-key set with the searches. Records go to its data member and stay there,
    // so the file grows with the iterations, while the index is not touched.
    Prebuilt& p = Built(10000);
    const std::string data(100, 'r');
    for (auto _ : state) {
        const RecPos pos = NEWVREC(p.base + 2, 100);
        WRTVREC(p.base + 2, pos, data.data(), 100);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NEWVREC_WRTVREC);

void BM_RDVREC(benchmark::State& state) {
    Prebuilt& p = Built(10000);
    const std::string data(100, 'r');
    std::vector<RecPos> positions;
    // Writes the records to be read before the timed loop. The library may call this function more
    // than once to settle the iteration count, and each call adds 10,000 records and reads its
    // own.
    for (int i = 0; i < 10000; ++i) {
        positions.push_back(NEWVREC(p.base + 2, 100));
        WRTVREC(p.base + 2, positions.back(), data.data(), 100);
    }
    std::mt19937 rng(3);
    char buf[128];
    for (auto _ : state)
        benchmark::DoNotOptimize(
            RDVREC(p.base + 2, positions[rng() % positions.size()], buf, sizeof buf));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RDVREC);

// ---- an import: per article 3 records and 5 keys ----

// The store's import writes, per article, one article record, a location
// and keyword records, and about five keys. Handler: one call each, written
// through at the end of every call. SQLite: the same rows in one
// transaction (three record tables, one table with an index per key kind).
void BM_ImportHandler(benchmark::State& state) {
    Init();
    // 0 per call, 1 whole import, 2 per article, 3 transactions of a second
    const int mode = static_cast<int>(state.range(1));
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    // Five keys an article: article i owns keys 5i to 5i + 4. Article 2 puts 10, 11 and 12 into
    // index 6, and 13 and 14 into index 3.
    const std::vector<Key> keys = Keys(n * 5);
    std::vector<Key> dupKeys = keys;  // 68 bytes: text part and position suffix
    // Index 6 is created with a key length of 68, so the 64-byte keys are brought to that size
    // with zero bytes.
    for (Key& k : dupKeys) k.resize(68, 0);
    const std::string path = TempDir() + "/import.DAT";
    const std::string rec(120, 'a');
    for (auto _ : state) {
        state.PauseTiming();
        Create(0, path);
        if (CREDAT(4, (path + "!LOC.DAT").c_str(), 0, 0, 0x0004) != 0 ||
            CREDAT(5, (path + "!ART.DAT").c_str(), 0, 0, 0x0004) != 0 ||
            CREIDX(6, (path + "!ARTKEY.NDX").c_str(), 68, 4, 1, 0, 68, 0) != 0)
            std::abort();
        state.ResumeTiming();
        if (mode == 1)
            BeginBulkWrites();
        auto groupStart = std::chrono::steady_clock::now();
        if (mode >= 3)
            BeginTransaction(0);
        for (std::size_t i = 0; i < n; ++i) {
            if (mode == 4)
                BeginTransaction(0);
            // The clock is looked at between articles, so in mode 3 a transaction ends at the
            // first article boundary after a second and does not split an article's records from
            // its keys. A steady clock is not thrown off by changes to the system time.
            if (mode >= 3 &&
                std::chrono::steady_clock::now() - groupStart > std::chrono::seconds(1)) {
                if (CommitTransaction(0) != 0 || BeginTransaction(0) != 0)
                    std::abort();
                groupStart = std::chrono::steady_clock::now();
            }
            if (mode == 2)
                BeginBulkWrites();
            // A record gets its position first, since the keys below have to carry it: the three
            // in index 6 point to the article, the two in index 3 to the keyword and location
            // records.
            const RecPos a = NEWVREC(5, 120);
            WRTVREC(5, a, rec.data(), 120);
            const RecPos l = NEWVREC(4, 30);
            WRTVREC(4, l, rec.data(), 30);
            const RecPos k = NEWVREC(2, 20);
            WRTVREC(2, k, rec.data(), 20);
            for (int j = 0; j < 3; ++j) ADDKEY(6, dupKeys[i * 5 + j].data(), a, 0);
            ADDKEY(3, keys[i * 5 + 3].data(), k, 0);
            ADDKEY(3, keys[i * 5 + 4].data(), l, 0);
            if (mode == 2)
                EndBulkWrites();
            if (mode == 4)
                CommitTransaction(0);
        }
        if (mode == 1)
            EndBulkWrites();
        // In mode 3 this commits the articles added since the last one-second commit, before the
        // files are closed.
        if (mode >= 3 && CommitTransaction(0) != 0)
            std::abort();
        // The close writes the final headers and syncs, as SQLite's commit does.
        CLSFIL(6, 0);
        CLSFIL(5, 0);
        CLSFIL(4, 0);
        Close(0);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}
// Second argument: 0 every call writes; 1 one BeginBulkWrites / EndBulkWrites
// pair round the import (writes once a second); 2 one pair per article
// (writes once per article, as a store operation wrapped in a pair does);
// 3 transactions committed about once a second, as the import does (the
// journal written and synced, the file written and synced, each time).
BENCHMARK(BM_ImportHandler)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({100000, 2})
    ->Args({100000, 3})
    ->Args({100000, 4})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_ImportSqlite(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    const std::vector<Key> keys = Keys(n * 5);
    const std::string path = TempDir() + "/import.sqlite";
    const std::string rec(120, 'a');
    for (auto _ : state) {
        state.PauseTiming();
        // A file left by an earlier pass of the loop would make CREATE TABLE fail on existing
        // tables. Setup stays untimed, as Create does for the handler.
        std::filesystem::remove(path);
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        // WITHOUT ROWID keeps the rows in the primary key's own tree, one tree per key table, as
        // the handler has one index per key kind. artkey's pair key lets one text occur with
        // several positions, while keyname's text must be unique.
        sqlite3_exec(
            db,
            "CREATE TABLE art(data BLOB); CREATE TABLE loc(data BLOB); CREATE TABLE kw(data BLOB);"
            "CREATE TABLE artkey(key BLOB, pos INTEGER, PRIMARY KEY(key, pos)) WITHOUT ROWID;"
            "CREATE TABLE keyname(key BLOB PRIMARY KEY, pos INTEGER) WITHOUT ROWID;",
            nullptr, nullptr, nullptr);
        sqlite3_stmt *insArt, *insLoc, *insKw, *insArtKey, *insKey;
        sqlite3_prepare_v2(db, "INSERT INTO art VALUES(?)", -1, &insArt, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO loc VALUES(?)", -1, &insLoc, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO kw VALUES(?)", -1, &insKw, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO artkey VALUES(?, ?)", -1, &insArtKey, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO keyname VALUES(?, ?)", -1, &insKey, nullptr);
        state.ResumeTiming();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        // The rowid serves as the record's position, as NEWVREC's result does for the handler. len
        // may not exceed rec's 120 bytes. STATIC binding is enough, since rec outlives the
        // statements.
        auto row = [&](sqlite3_stmt* s, int len) {
            sqlite3_bind_blob(s, 1, rec.data(), len, SQLITE_STATIC);
            sqlite3_step(s);
            sqlite3_reset(s);
            return sqlite3_last_insert_rowid(db);
        };
        auto key = [&](sqlite3_stmt* s, const Key& k, sqlite3_int64 pos) {
            sqlite3_bind_blob(s, 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
            sqlite3_bind_int64(s, 2, pos);
            sqlite3_step(s);
            sqlite3_reset(s);
        };
        for (std::size_t i = 0; i < n; ++i) {
            const auto a = row(insArt, 120);
            const auto l = row(insLoc, 30);
            const auto k = row(insKw, 20);
            for (int j = 0; j < 3; ++j) key(insArtKey, keys[i * 5 + j], a);
            key(insKey, keys[i * 5 + 3], k);
            key(insKey, keys[i * 5 + 4], l);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        for (sqlite3_stmt* s : {insArt, insLoc, insKw, insArtKey, insKey}) sqlite3_finalize(s);
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}
BENCHMARK(BM_ImportSqlite)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // Prebuilt indexes are still open here; POSIX lets open files be unlinked. The error_code form
    // keeps a failed removal from throwing.
    std::filesystem::remove_all(TempDir(), ec);
    return 0;
}
