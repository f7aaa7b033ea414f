// Export and import of generated catalogues three ways, on the same files:
//   Tool:         tabrix-tool import/export run as a process (what the window
//                 is measured against);
//   Loop:         the exchange loops in this process, without a window;
//   StatusWindow: the program's loops under the status window (offscreen),
//                 as the article window's commands run them.
// ExportHtml writes the same catalogues as HTML pages (tabrix-tool
// export-html, and the loop), beside the tab export as the yardstick.
// Counters of the StatusWindow runs: pumps (how often the window let the
// program process its events) per second, the longest gap between two pumps
// (the bound on Stop's answer), and the gauge's repaints per second; of the
// Loop import, the time from the last progress call to the end (the grouped
// writes made at the end, while no window can repaint).
//
//   cmake --build BUILD --target exchange_bench
//   QT_QPA_PLATFORM=offscreen BUILD/benchmarks/exchange/exchange_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Workload.h"
#include "articles/ExchangeCommands.h"
#include "articles/ExchangeStatusWindow.h"
#include "exchange/HtmlExport.h"
#include "platform/MessageBox.h"
#include "shell/Application.h"
#include "store/Catalogue.h"
#include "store/FileHandler.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string& Dir() {
    static std::string dir;
    if (dir.empty()) {
        std::string pattern = (fs::temp_directory_path() / "exchange-bench-XXXXXX").string();
        dir = ::mkdtemp(pattern.data()) ? pattern : "/tmp";
    }
    return dir;
}

std::string PathOf(const std::string& name) {
    return Dir() + "/" + name;
}

// The exchange file of `articles` generated articles, written once.
const std::string& ExchangeFile(std::size_t articles) {
    static std::map<std::size_t, std::string> files;
    auto it = files.find(articles);
    if (it != files.end())
        return it->second;
    const std::string p = PathOf("articles-" + std::to_string(articles) + ".txt");
    std::ofstream(p, std::ios::binary) << bench::MakeWorkload(articles).exchangeText;
    return files[articles] = p;
}

// Runs tabrix-tool; its output goes nowhere. The seconds it took.
double RunTool(std::vector<std::string> args) {
    std::vector<char*> argv;
    std::string tool = TABRIX_TOOL;
    argv.push_back(tool.data());
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        std::abort();
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "tabrix-tool %s failed\n", args[0].c_str());
        std::abort();
    }
    return seconds;
}

// A catalogue of `articles` articles made by the tool, and a copy of it for
// this process (the tool cannot open a file that this process holds).
const std::string& ExportCatalogue(std::size_t articles, bool copy) {
    static std::map<std::pair<std::size_t, bool>, std::string> made;
    auto it = made.find({articles, copy});
    if (it != made.end())
        return it->second;
    const std::string dat = PathOf("export-" + std::to_string(articles) + ".DAT");
    if (!fs::exists(dat)) {
        RunTool({"create", dat});
        RunTool({"import", dat, ExchangeFile(articles)});
    }
    if (!copy)
        return made[{articles, copy}] = dat;
    const std::string other = PathOf("export-" + std::to_string(articles) + "-copy.DAT");
    fs::copy_file(dat, other, fs::copy_options::overwrite_existing);
    return made[{articles, copy}] = other;
}

// Counts what the status window does while a loop runs: a zero-interval
// timer fires at each pass through the program's events (a pump), and the
// gauge's paint events are counted.
class PumpCounter : public QObject {
  public:
    PumpCounter() {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { pump(); });
        qApp->installEventFilter(this);
    }
    ~PumpCounter() override { qApp->removeEventFilter(this); }

    // The pumps are counted by a timer of the status window once it is up
    // (the window lets only its own events through while a commit writes),
    // before that by one of the program's.
    void start() {
        pumps_ = paints_ = 0;
        maxGap_ = 0;
        last_ = Clock::now();
        timer_.start();
        articles::qt::SetStatusObserver([this](articles::qt::ExchangeStatusWindow& window) {
            if (inWindow_)
                return;
            inWindow_ = new QTimer(&window);
            inWindow_->setInterval(0);
            QObject::connect(inWindow_, &QTimer::timeout, [this] { pump(); });
            inWindow_->start();
            timer_.stop();
        });
    }
    void stop() {
        timer_.stop();
        articles::qt::SetStatusObserver(nullptr);
        inWindow_ = nullptr;
    }

    long pumps() const { return pumps_; }
    long paints() const { return paints_; }
    double maxGap() const { return maxGap_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint &&
            watched->objectName() == QLatin1String("progressGauge"))
            ++paints_;
        return false;
    }

  private:
    void pump() {
        const auto now = Clock::now();
        maxGap_ = std::max(maxGap_, std::chrono::duration<double>(now - last_).count());
        last_ = now;
        ++pumps_;
    }

    QTimer timer_;
    QPointer<QTimer> inWindow_;
    long pumps_ = 0, paints_ = 0;
    double maxGap_ = 0;
    Clock::time_point last_;
};

void ReportCounters(benchmark::State& state, const PumpCounter& counter, double seconds) {
    state.counters["pumps_per_s"] = static_cast<double>(counter.pumps()) / seconds;
    state.counters["max_pump_gap_ms"] = counter.maxGap() * 1000;
    state.counters["gauge_paints_per_s"] = static_cast<double>(counter.paints()) / seconds;
}

enum class Way { Tool, Loop, StatusWindow };

void Import(benchmark::State& state, Way way) {
    const auto articles = static_cast<std::size_t>(state.range(0));
    const std::string& file = ExchangeFile(articles);
    const std::string dat = PathOf("import.DAT");
    PumpCounter counter;
    for (auto _ : state) {
        fs::remove(dat);
        double seconds = 0;
        if (way == Way::Tool) {
            RunTool({"create", dat});
            seconds = RunTool({"import", dat, file});
        } else {
            std::unique_ptr<store::Catalogue> catalogue = store::Catalogue::Create(0, dat).value;
            if (!catalogue)
                std::abort();
            exchange::ImportReport r;
            const auto start = Clock::now();
            if (way == Way::Loop) {
                // The time after the last progress call: the writes kept
                // for the end, while a status window could not repaint.
                // The longest step between two progress calls bounds how
                // soon any window could answer Stop.
                Clock::time_point last = start;
                double longest = 0;
                exchange::ExchangeControl control;
                control.progress = [&](std::uint64_t) {
                    const auto now = Clock::now();
                    longest = std::max(longest, std::chrono::duration<double>(now - last).count());
                    last = now;
                };
                r = exchange::ImportArticles(*catalogue, file, control);
                state.counters["tail_ms"] =
                    std::chrono::duration<double, std::milli>(Clock::now() - last).count();
                state.counters["longest_step_ms"] = longest * 1000;
            } else {
                counter.start();
                r = articles::qt::ImportWithStatus(nullptr, *catalogue, file, {});
                counter.stop();
            }
            catalogue->close();  // the tool's time includes its close too
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            if (r.end != exchange::ImportEnd::EndOfFile || r.added != articles)
                std::abort();
            if (way == Way::StatusWindow)
                ReportCounters(state, counter, seconds);
        }
        state.SetIterationTime(seconds);
    }
}

void Export(benchmark::State& state, Way way) {
    const auto articles = static_cast<std::size_t>(state.range(0));
    const std::string out = PathOf("export.txt");
    const std::string& dat = ExportCatalogue(articles, way != Way::Tool);
    PumpCounter counter;
    for (auto _ : state) {
        fs::remove(out);
        double seconds = 0;
        if (way == Way::Tool) {
            seconds = RunTool({"export", dat, out});
        } else {
            const auto start = Clock::now();
            std::unique_ptr<store::Catalogue> catalogue = store::Catalogue::Open(0, dat).value;
            if (!catalogue)
                std::abort();
            exchange::ExportSource source;
            source.catalogue = catalogue.get();
            exchange::ExportReport r;
            if (way == Way::Loop) {
                exchange::ExchangeControl control;
                r = exchange::ExportArticles(source, out, control);
            } else {
                counter.start();
                r = articles::qt::ExportWithStatus(nullptr, source, out);
                counter.stop();
            }
            catalogue->close();
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            if (r.end != exchange::ExportEnd::Completed || r.written != articles)
                std::abort();
            if (way == Way::StatusWindow)
                ReportCounters(state, counter, seconds);
        }
        state.SetIterationTime(seconds);
    }
}

// The HTML pages of the export's catalogue into a new folder each time.
void ExportHtml(benchmark::State& state, Way way) {
    const auto articles = static_cast<std::size_t>(state.range(0));
    const std::string out = PathOf("html");
    const std::string& dat = ExportCatalogue(articles, way != Way::Tool);
    for (auto _ : state) {
        fs::remove_all(out);
        double seconds = 0;
        if (way == Way::Tool) {
            seconds = RunTool({"export-html", dat, out});
        } else {
            const auto start = Clock::now();
            std::unique_ptr<store::Catalogue> catalogue = store::Catalogue::Open(0, dat).value;
            if (!catalogue)
                std::abort();
            exchange::HtmlSource source;
            source.catalogue = catalogue.get();
            source.title = "Bench";
            exchange::ExchangeControl control;
            const exchange::HtmlReport r = exchange::ExportHtml(source, out, control);
            catalogue->close();
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            if (r.end != exchange::HtmlEnd::Completed || r.counts.articles != articles)
                std::abort();
        }
        state.SetIterationTime(seconds);
    }
}

void Register() {
    for (const auto& [name, way] : std::vector<std::pair<std::string, Way>>{
             {"Tool", Way::Tool}, {"Loop", Way::Loop}, {"StatusWindow", Way::StatusWindow}}) {
        benchmark::RegisterBenchmark(("Import/" + name).c_str(),
                                     [way = way](benchmark::State& s) { Import(s, way); })
            ->Arg(10000)
            ->Arg(100000)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(3);
        benchmark::RegisterBenchmark(("Export/" + name).c_str(),
                                     [way = way](benchmark::State& s) { Export(s, way); })
            ->Arg(10000)
            ->Arg(100000)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(5);
    }
    for (const auto& [name, way] :
         std::vector<std::pair<std::string, Way>>{{"Tool", Way::Tool}, {"Loop", Way::Loop}}) {
        benchmark::RegisterBenchmark(("ExportHtml/" + name).c_str(),
                                     [way = way](benchmark::State& s) { ExportHtml(s, way); })
            ->Arg(10000)
            ->Arg(100000)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(3);
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("TABRIX_WINDIR", Dir().c_str(), 1);
    QApplication app(argc, argv);
    shell::Application program;  // the status window centres over its (absent) frame
    if (!store::StartFileHandler().ok())
        return 1;
    benchmark::Initialize(&argc, argv);
    Register();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    store::StopFileHandler();
    fs::remove_all(Dir());
    return 0;
}
