// Renaming a keyword that 10,000 articles of a 100,000-article catalogue
// carry: the plan and the change through the undo history, its undo, and the
// same rename in SQLite on the same articles (one transaction: the articles'
// keyword lists rewritten, their keyword index rows moved, the keyword row
// renamed).
//
// Run from the build tree:  benchmarks/store/tidy_benchmark
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "SqliteCatalogue.h"
#include "Workload.h"
#include "exchange/Import.h"
#include "store/Catalogue.h"
#include "store/FileHandler.h"
#include "store/History.h"
#include "store/Maintenance.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kArticles = 100000;
// Has to divide kArticles without remainder: 100000 / 10000 = 10 is the step at which the fixture
// marks lines, and both rename benchmarks report an error on another count.
constexpr std::size_t kCarriers = 10000;  // every tenth article
// Generated vocabulary words end in a number, so neither name can turn up by chance and the
// carriers are exactly the articles the fixture marks.
const char* const kNames[2] = {"Typesetting", "Type-setting"};

// Both databases, filled from one exchange file so that they hold the same articles. Built on the
// first Get, which the benchmarks call ahead of their timed loops, and kept until the program
// exits. The renamed state therefore carries over from one benchmark to the next, and turn and
// sqliteTurn tell where it stands.
struct Fixture {
    static Fixture& Get() {
        static Fixture f;
        return f;
    }

    fs::path dir;
    std::unique_ptr<store::Catalogue> catalogue;
    std::unique_ptr<store::History> history;
    std::unique_ptr<bench::SqliteCatalogue> sqliteImport;
    sqlite3* sqlite = nullptr;
    // Which of kNames the keyword has now, in the catalogue and in SQLite.
    int turn = 0;
    int sqliteTurn = 0;

  private:
    Fixture() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp ? tmp : "/tmp") + "/tidy-bench-XXXXXX";
        // mkdtemp writes the real name over the XXXXXX in pattern itself, so dir is set after it.
        if (mkdtemp(pattern.data()) == nullptr || !store::StartFileHandler().ok())
            std::abort();
        dir = pattern;
        // The store benchmark's articles, every tenth with the keyword too.
        bench::Workload w = bench::MakeWorkload(kArticles);
        std::string text;
        std::size_t line = 0, from = 0;
        for (std::size_t end; (end = w.exchangeText.find("\r\n", from)) != std::string::npos;
             from = end + 2, ++line) {
            text.append(w.exchangeText, from, end - from);
            if (line % (kArticles / kCarriers) == 0)
                text += std::string("\t") + kNames[0];
            text += "\r\n";
        }
        const std::string exchangePath = (dir / "articles.txt").string();
        // The stream is a temporary that ends with this statement, so the file is flushed and
        // closed before the imports read it. Binary mode keeps CR LF as written.
        std::ofstream(exchangePath, std::ios::binary) << text;

        catalogue = std::move(store::Catalogue::Create(0, (dir / "tidy.dat").string()).value);
        if (!catalogue)
            std::abort();
        exchange::ExchangeControl control;
        // A single article refused here or by SQLite below would leave the two sides with unequal
        // work, so the count has to match exactly.
        if (exchange::ImportArticles(*catalogue, exchangePath, control).added != kArticles)
            std::abort();
        history = std::make_unique<store::History>(*catalogue);

        const std::string sqlitePath = (dir / "tidy.sqlite").string();
        sqliteImport = std::make_unique<bench::SqliteCatalogue>(sqlitePath);
        if (sqliteImport->Import(exchangePath) != kArticles)
            std::abort();
        if (sqlite3_open(sqlitePath.c_str(), &sqlite) != SQLITE_OK)
            std::abort();
    }
    ~Fixture() {
        // The history goes before the catalogue it was made from, the catalogue before the file
        // handler stops, and the directory last.
        sqlite3_close(sqlite);
        sqliteImport.reset();
        history.reset();
        catalogue.reset();
        store::StopFileHandler();
        fs::remove_all(dir);
    }
};

// The rename, planned and made through the history; the next iteration
// renames it back (the same work).
void Tabrix_RenameKeyword(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    for (auto _ : state) {
        auto plan = store::PlanKeywordRename(*f.catalogue, kNames[f.turn], kNames[1 - f.turn]);
        if (plan.value.articles != kCarriers) {
            state.SkipWithError("the plan does not change 10,000 articles");
            break;
        }
        if (!f.history->make(std::move(plan.value.changes), "Rename Keyword").done()) {
            state.SkipWithError("the rename failed");
            break;
        }
        // Flipped after a rename that worked, so kNames[turn] stays the current name: turn 0
        // renames Typesetting to Type-setting, turn 1 goes back.
        f.turn = 1 - f.turn;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCarriers));
}

// Undo of that rename (the rename itself not timed).
void Tabrix_UndoRename(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    for (auto _ : state) {
        state.PauseTiming();
        auto plan = store::PlanKeywordRename(*f.catalogue, kNames[f.turn], kNames[1 - f.turn]);
        // turn stays as it is, since the undo brings the old name back and the next pass plans the
        // same rename again.
        const bool made = f.history->make(std::move(plan.value.changes), "Rename Keyword").done();
        state.ResumeTiming();
        if (!made || !f.history->undo().done()) {
            state.SkipWithError("the rename or its undo failed");
            break;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCarriers));
}

// Only the plan (reading the 10,000 articles and building their new forms).
void Tabrix_PlanRename(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    for (auto _ : state) {
        // The plan is dropped without being made, so the catalogue and turn do not change and each
        // pass reads the same articles.
        auto plan = store::PlanKeywordRename(*f.catalogue, kNames[f.turn], kNames[1 - f.turn]);
        benchmark::DoNotOptimize(plan.value.articles);
    }
}

void Exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        std::abort();
}

// The same rename as SQLite's users would write it, in one transaction.
void Sqlite_RenameKeyword(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    sqlite3* db = f.sqlite;
    sqlite3_stmt *carriers, *readList, *writeList, *moveKeys, *renameKeyword;
    sqlite3_prepare_v2(db, "SELECT article FROM article_keyword WHERE keyword_k = ?", -1, &carriers,
                       nullptr);
    sqlite3_prepare_v2(db, "SELECT keywords FROM article WHERE id = ?", -1, &readList, nullptr);
    sqlite3_prepare_v2(db, "UPDATE article SET keywords = ? WHERE id = ?", -1, &writeList, nullptr);
    sqlite3_prepare_v2(db, "UPDATE article_keyword SET keyword_k = ? WHERE keyword_k = ?", -1,
                       &moveKeys, nullptr);
    sqlite3_prepare_v2(db, "UPDATE keyword SET name = ?, name_key = ? WHERE name_key = ?", -1,
                       &renameKeyword, nullptr);
    std::size_t changed = 0;
    for (auto _ : state) {
        const std::string from = kNames[f.sqliteTurn], to = kNames[1 - f.sqliteTurn];
        // The key columns: upper-cased, trailing blanks dropped.
        const std::string fromKey = bench::KeyText(from), toKey = bench::KeyText(to);
        Exec(db, "BEGIN");
        // Collects the ids and resets the query before changing a row, so no open read of
        // article_keyword is left when moveKeys rewrites the column it selects by.
        std::vector<sqlite3_int64> ids;
        sqlite3_bind_blob(carriers, 1, fromKey.data(), static_cast<int>(fromKey.size()),
                          SQLITE_STATIC);
        while (sqlite3_step(carriers) == SQLITE_ROW)
            ids.push_back(sqlite3_column_int64(carriers, 0));
        sqlite3_reset(carriers);
        for (const sqlite3_int64 id : ids) {
            sqlite3_bind_int64(readList, 1, id);
            if (sqlite3_step(readList) != SQLITE_ROW)
                std::abort();
            // Copied out before the reset, because SQLite's blob pointer is good only until the
            // statement is stepped or reset.
            const std::string list(static_cast<const char*>(sqlite3_column_blob(readList, 0)),
                                   static_cast<std::size_t>(sqlite3_column_bytes(readList, 0)));
            sqlite3_reset(readList);
            // The list holds each keyword followed by a TAB.
            std::string rewritten;
            for (std::size_t at = 0, tab; (tab = list.find('\t', at)) != std::string::npos;
                 at = tab + 1) {
                const std::string keyword = list.substr(at, tab - at);
                // Compares keys, not spellings, so a carrier that differs in case is renamed too,
                // while other keywords keep their text. From Typesetting to Type-setting, Ink TAB
                // Typesetting TAB becomes Ink TAB Type-setting TAB.
                rewritten += (bench::KeyText(keyword) == fromKey ? to : keyword) + '\t';
            }
            // TRANSIENT makes SQLite copy the bytes, as rewritten ends with this pass of the inner
            // loop. The keys can be bound STATIC because they live until the iteration ends and
            // are bound afresh in the next.
            sqlite3_bind_blob(writeList, 1, rewritten.data(), static_cast<int>(rewritten.size()),
                              SQLITE_TRANSIENT);
            sqlite3_bind_int64(writeList, 2, id);
            sqlite3_step(writeList);
            sqlite3_reset(writeList);
        }
        sqlite3_bind_blob(moveKeys, 1, toKey.data(), static_cast<int>(toKey.size()), SQLITE_STATIC);
        sqlite3_bind_blob(moveKeys, 2, fromKey.data(), static_cast<int>(fromKey.size()),
                          SQLITE_STATIC);
        sqlite3_step(moveKeys);
        sqlite3_reset(moveKeys);
        sqlite3_bind_blob(renameKeyword, 1, to.data(), static_cast<int>(to.size()), SQLITE_STATIC);
        sqlite3_bind_blob(renameKeyword, 2, toKey.data(), static_cast<int>(toKey.size()),
                          SQLITE_STATIC);
        sqlite3_bind_blob(renameKeyword, 3, fromKey.data(), static_cast<int>(fromKey.size()),
                          SQLITE_STATIC);
        sqlite3_step(renameKeyword);
        sqlite3_reset(renameKeyword);
        Exec(db, "COMMIT");
        changed = ids.size();
        f.sqliteTurn = 1 - f.sqliteTurn;
    }
    if (changed != kCarriers)
        state.SkipWithError("SQLite did not change 10,000 articles");
    // Finalized here because sqlite3_close in the fixture refuses to close a connection that still
    // has statements.
    for (sqlite3_stmt* st : {carriers, readList, writeList, moveKeys, renameKeyword})
        sqlite3_finalize(st);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCarriers));
}

}  // namespace

BENCHMARK(Tabrix_PlanRename)->Unit(benchmark::kMillisecond);
BENCHMARK(Tabrix_RenameKeyword)->Unit(benchmark::kMillisecond);
BENCHMARK(Tabrix_UndoRename)->Unit(benchmark::kMillisecond);
BENCHMARK(Sqlite_RenameKeyword)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
