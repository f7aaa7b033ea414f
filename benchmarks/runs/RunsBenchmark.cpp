// Magazine runs at 1M articles: a catalogue of 300 magazines, one of them a
// weekly with 2,000 issues (from 1962 to 2000, twenty weeks missing), the
// others monthly runs with a few gaps, the articles spread over the issues.
//
//   Tabrix/RunOfMagazine    the weekly's run read from the location index and
//                           inferred (store::ReadRun)
//   Sqlite/RunOfMagazine    the same issues from SQLite (a covering index on
//                           the location table), inferred alike
//   Tabrix/AllRuns          every magazine's run (store::ReadRunSummaries)
//   Sqlite/AllRuns          the same from SQLite
//   Window/ShowRun          the program's run window opened on the weekly
//                           (Show Run): the summary and the run read, both
//                           tables filled, the window shown and painted
//   Window/ChooseMagazine   another magazine chosen in the open window
//
// Run from the build tree:  benchmarks/runs/runs_benchmark
// RUNS_BENCH_ARTICLES=100000 makes a smaller catalogue; RUNS_BENCH_DIR=DIR
// keeps the catalogue, the SQLite database and the exchange file there
// between runs (made when missing). Before anything is timed both sides must
// give the same run of every magazine.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SqliteCatalogue.h"
#include "app/Program.h"
#include "display/Year.h"
#include "exchange/Import.h"
#include "runs/RunsWindow.h"
#include "shell/Application.h"
#include "shell/Database.h"
#include "shell/OpenCatalogue.h"
#include "shell/Startup.h"
#include "store/Catalogue.h"
#include "store/Runs.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kWeekly = "Weekly Chronicle";
constexpr int kWeeklyIssues = 2000;
constexpr int kWeeklyArticlesPerIssue = 5;
constexpr int kMagazines = 300;
constexpr int kBuildSlot = 4;

void Die(const std::string& what) {
    std::fprintf(stderr, "runs_benchmark: %s\n", what.c_str());
    std::exit(1);
}

std::size_t Articles() {
    const char* env = std::getenv("RUNS_BENCH_ARTICLES");
    return env && *env ? std::stoul(env) : 1000000;
}

struct IssueOf {
    int month, day, year;  // year byte
};

// The issues of each magazine: the weekly first, then monthly runs.
std::vector<std::pair<std::string, std::vector<IssueOf>>> Magazines() {
    std::vector<std::pair<std::string, std::vector<IssueOf>>> magazines;
    {
        using namespace std::chrono;
        std::vector<IssueOf> weekly;
        sys_days date = sys_days(year(1962) / January / 5);  // a Friday
        for (int i = 0; i < kWeeklyIssues; ++i, date += days(7)) {
            if (i % 100 == 50)
                continue;  // twenty weeks missing
            const year_month_day ymd(date);
            weekly.push_back({static_cast<int>(static_cast<unsigned>(ymd.month())),
                              static_cast<int>(static_cast<unsigned>(ymd.day())),
                              static_cast<int>(ymd.year()) - display::kYearBase});
        }
        magazines.emplace_back(kWeekly, std::move(weekly));
    }
    for (int k = 1; k < kMagazines; ++k) {
        std::vector<IssueOf> monthly;
        const int first = (60 + k % 35) * 12 + k % 12;
        const int count = 60 + (k * 37) % 150;
        for (int i = 0; i < count; ++i)
            if (i % 29 != 7)
                monthly.push_back({(first + i) % 12 + 1, 0, (first + i) / 12});
        char name[48];
        std::snprintf(name, sizeof name, "Monthly %03d Review", k);
        magazines.emplace_back(name, std::move(monthly));
    }
    return magazines;
}

// The exchange file of the catalogue: the weekly's issues with five articles
// each, the rest of the articles spread evenly over the other issues.
void WriteExchangeFile(const std::string& path, std::size_t articles) {
    const auto magazines = Magazines();
    std::size_t others = 0;
    for (std::size_t m = 1; m < magazines.size(); ++m) others += magazines[m].second.size();
    const std::size_t weeklyArticles = magazines[0].second.size() * kWeeklyArticlesPerIssue;
    if (articles < weeklyArticles + others)
        Die("RUNS_BENCH_ARTICLES is too small for the magazines' issues");
    const std::size_t rest = articles - weeklyArticles;
    std::ofstream out(path, std::ios::binary);
    std::size_t n = 0, issueNo = 0;
    for (std::size_t m = 0; m < magazines.size(); ++m) {
        for (const IssueOf& i : magazines[m].second) {
            const std::size_t each = m == 0 ? kWeeklyArticlesPerIssue
                                            : rest / others + (issueNo++ < rest % others ? 1 : 0);
            for (std::size_t a = 0; a < each; ++a, ++n) {
                out << "Article " << n << " on subject " << (n * 7919) % 100003 << '\t'
                    << magazines[m].first << '\t' << i.month << '\t' << i.day << '\t'
                    << display::WrittenYear(static_cast<std::uint8_t>(i.year)) << "\t0\t0\t"
                    << 1 + n % 300 << "\tNotes\tKeyword " << n % 3000 << "\tTopic " << n % 97
                    << "\r\n";
            }
        }
    }
    if (n != articles)
        Die("the exchange file holds " + std::to_string(n) + " articles");
}

struct Fixture {
    std::string dir, exchange, tabrix, sqlite;
    std::unique_ptr<bench::SqliteCatalogue> db;
    shell::OpenCatalogue* open = nullptr;
    std::string other;  // a magazine to choose in the open window
};

Fixture& F() {
    static Fixture f;
    return f;
}

// Every magazine's run from SQLite: its issues in location order, grouped
// by name and inferred as the store infers them.
std::vector<store::RunSummary> SqliteRuns() {
    std::vector<store::RunSummary> all;
    std::string key, name;
    std::vector<store::RunIssue> issues;
    auto flush = [&] {
        if (!issues.empty())
            all.push_back(store::SummaryOf(store::InferRun(name, issues)));
        issues.clear();
    };
    F().db->EachIssue([&](std::string_view k, std::string_view n, const store::RunIssue& issue) {
        if (k != key) {
            flush();
            key = std::string(k);
            name = std::string(n);
        }
        issues.push_back(issue);
    });
    flush();
    return all;
}

// The runs of every magazine on both sides, compared.
void CheckSameRuns() {
    Fixture& f = F();
    store::Catalogue& catalogue = f.open->files();
    const std::vector<store::RunSummary> ours = store::ReadRunSummaries(catalogue).value;
    const std::vector<store::RunSummary> theirs = SqliteRuns();
    if (ours.size() != static_cast<std::size_t>(kMagazines) || ours.size() != theirs.size())
        Die("the two sides hold different magazines");
    for (std::size_t i = 0; i < ours.size(); ++i) {
        const store::RunSummary &a = ours[i], &b = theirs[i];
        if (a.name != b.name || a.pattern != b.pattern || a.held != b.held ||
            a.missing != b.missing || a.articles != b.articles || !(a.first == b.first) ||
            !(a.last == b.last))
            Die("the runs of " + a.name + " differ");
    }
    const store::Run weekly = store::ReadRun(catalogue, kWeekly).value;
    if (weekly.pattern != store::RunPattern::Weekly ||
        weekly.held + weekly.missing != static_cast<std::uint32_t>(kWeeklyIssues) ||
        weekly.missing != 20)
        Die("the weekly's run is not 2,000 weekly issues with 20 missing");
    f.other = ours[kMagazines / 2].name;
}

void Prepare() {
    Fixture& f = F();
    const char* keep = std::getenv("RUNS_BENCH_DIR");
    if (keep && *keep) {
        f.dir = keep;
        fs::create_directories(f.dir);
    } else {
        std::string pattern = (fs::temp_directory_path() / "runs-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            Die("cannot make a temporary folder");
        f.dir = pattern;
    }
    const std::string n = std::to_string(Articles());
    f.exchange = f.dir + "/runs-" + n + ".txt";
    f.tabrix = f.dir + "/runs-" + n + ".dat";
    f.sqlite = f.dir + "/runs-" + n + ".db";
    ::setenv("TABRIX_WINDIR", f.dir.c_str(), 1);

    shell::StartOptions options;
    options.singleInstance = false;
    options.moduleDir = f.dir + "/no-modules";
    if (!shell::StartTabrix(options))
        Die("the program did not start");
    if (!fs::exists(f.tabrix) || !fs::exists(f.sqlite)) {
        std::fprintf(stderr, "Making %s articles in %s ...\n", n.c_str(), f.dir.c_str());
        WriteExchangeFile(f.exchange, Articles());
        std::unique_ptr<store::Catalogue> made =
            store::Catalogue::Create(kBuildSlot, f.tabrix).value;
        if (!made)
            Die("cannot create " + f.tabrix);
        exchange::ExchangeControl control;
        const exchange::ImportReport r = exchange::ImportArticles(*made, f.exchange, control);
        if (r.added != Articles())
            Die("the import into " + f.tabrix + " ended early");
        made.reset();
        bench::SqliteCatalogue db(f.sqlite);
        if (db.Import(f.exchange) != Articles())
            Die("the import into " + f.sqlite + " ended early");
    }
    f.db = std::make_unique<bench::SqliteCatalogue>(f.sqlite, true);
    f.db->RunIndex();
    shell::OpenDatabase(false, f.tabrix, -1);
    f.open = shell::App().catalogue(0);
    if (!f.open)
        Die("cannot open " + f.tabrix + " in the program");
    CheckSameRuns();
}

void TabrixRunOfMagazine(benchmark::State& state) {
    store::Catalogue& catalogue = F().open->files();
    for (auto _ : state) {
        store::Result<store::Run> run = store::ReadRun(catalogue, kWeekly);
        benchmark::DoNotOptimize(run.value.missing);
    }
    state.counters["issues"] = kWeeklyIssues;
}

void SqliteRunOfMagazine(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<store::RunIssue> issues;
        std::string name;
        F().db->Issues(kWeekly, &issues, &name);
        store::Run run = store::InferRun(name, std::move(issues));
        benchmark::DoNotOptimize(run.missing);
    }
}

void TabrixAllRuns(benchmark::State& state) {
    store::Catalogue& catalogue = F().open->files();
    for (auto _ : state) {
        auto all = store::ReadRunSummaries(catalogue);
        benchmark::DoNotOptimize(all.value.size());
    }
    state.counters["magazines"] = kMagazines;
}

void SqliteAllRuns(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<store::RunSummary> all = SqliteRuns();
        benchmark::DoNotOptimize(all.size());
    }
}

void WindowShowRun(benchmark::State& state) {
    for (auto _ : state) {
        runs::qt::RunsWindow* window = runs::qt::RunsWindow::Open(*F().open, std::string(kWeekly));
        QCoreApplication::processEvents();  // laid out and painted
        state.PauseTiming();
        if (!window || window->run().held + window->run().missing != kWeeklyIssues)
            Die("the run window does not show the weekly's run");
        delete window;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void WindowChooseMagazine(benchmark::State& state) {
    runs::qt::RunsWindow* window = runs::qt::RunsWindow::Open(*F().open, std::string(kWeekly));
    QCoreApplication::processEvents();
    bool weekly = false;
    for (auto _ : state) {
        window->chooseMagazine(weekly ? kWeekly : F().other);
        QCoreApplication::processEvents();
        weekly = !weekly;
    }
    delete window;
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    app::RegisterWindowKinds();
    shell::Application program;
    benchmark::Initialize(&argc, argv);
    Prepare();
    for (auto [name, fn] :
         std::initializer_list<std::pair<const char*, void (*)(benchmark::State&)>>{
             {"Tabrix/RunOfMagazine", TabrixRunOfMagazine},
             {"Sqlite/RunOfMagazine", SqliteRunOfMagazine},
             {"Tabrix/AllRuns", TabrixAllRuns},
             {"Sqlite/AllRuns", SqliteAllRuns},
             {"Window/ShowRun", WindowShowRun},
             {"Window/ChooseMagazine", WindowChooseMagazine}})
        benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    F().db.reset();
    shell::App().closeAll();
    shell::ShutdownTabrix();
    return 0;
}
