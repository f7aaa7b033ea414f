// The filter box of the article window, from a keystroke to the painted
// window, at 100,000 and 1,000,000 articles (the store benchmarks' generated
// workload): for each keystroke of typing two words of an article, the text
// so far goes through the window's filter logic (the finder's word index,
// within the whole catalogue), the window takes the articles it gives
// (ShowFiltered, the path the widget takes) and paints a full window of 50
// lines with every view on, through the QPainter device context into an
// image (offscreen). A second case filters within a search result of about
// a tenth of the catalogue, a third shows the window by date (its order made
// once before), so that every keystroke's articles are put in that order. Not counted: Qt's
// delivery of the key event and the widget's quiet time after a key (120 ms), which the benchmark
// leaves out so that the work itself is measured.
//
// Counters: ms_per_key (mean over the keystrokes), worst_key_ms, shown_last
// (articles shown after the last keystroke), most_found (the largest match of
// a keystroke) and most_shown (the most articles the window took).
//
//   TABRIX_FILTER_BENCH_SIZES   sizes (default "100000 1000000")
//   TABRIX_FILTER_BENCH_DIR     keeps the catalogues between runs (the 1M
//                               catalogue takes minutes to import)
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../store/Workload.h"
#include "articles/ArticleFilter.h"
#include "articles/ArticleWindow.h"
#include "display/Regional.h"
#include "exchange/Import.h"
#include "platform/qt/QPainterDeviceContext.h"
#include "query/Finder.h"
#include "query/Words.h"
#include "recordlists/RecordList.h"
#include "shell/RecordingWindowHost.h"
#include "store/Catalogue.h"
#include "store/FileHandler.h"
#include "store/SortedArticles.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Set {
    std::unique_ptr<store::Catalogue> catalogue;
    std::unique_ptr<query::Finder> finder;
    std::unique_ptr<store::SortedArticles> sorted;  // the window's other orders
    std::vector<std::string> keystrokes;
    std::vector<store::RecPos> result;  // a search result: every tenth article
};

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
        const int slot = static_cast<int>(sets_.size()) - 1;
        const std::string path = (dir_ / ("filter-" + std::to_string(count) + ".DAT")).string();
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
        s.catalogue = std::move(store::Catalogue::Open(slot, path).value);
        if (!s.catalogue)
            std::abort();
        s.finder = std::make_unique<query::Finder>(*s.catalogue);
        if (!s.finder->prepare().ok())
            std::abort();
        // The order by date made once, as the window makes it when chosen.
        s.sorted = std::make_unique<store::SortedArticles>(*s.catalogue);
        if (!s.sorted->prepare(store::ArticleSort::ByDate).ok())
            std::abort();
        // A word of the name and one of the description of the first article
        // from the seventh on that has both, typed.
        store::ArticleRecord a;
        std::size_t n = 0;
        std::string typed;
        s.catalogue->walk(store::Order::ArticleName, [&](store::RecPos p) {
            if (n++ % 10 == 0)
                s.result.push_back(p);
            if (n >= 7 && typed.empty()) {
                if (!s.catalogue->read(p, a).ok())
                    std::abort();
                const std::vector<std::string> name = query::FoldedWords(store::TextOf(a.name));
                const std::vector<std::string> desc =
                    query::FoldedWords(store::TextOf(a.description));
                if (!name.empty() && desc.size() > 1)
                    typed = name[0] + " " + desc[1];
            }
            return true;
        });
        if (typed.empty())
            std::abort();
        for (std::size_t k = 1; k <= typed.size(); ++k) {
            if (typed[k - 1] != ' ')
                s.keystrokes.push_back(typed.substr(0, k));
        }
        return s;
    }

  private:
    Fixture() {
        if (const char* kept = std::getenv("TABRIX_FILTER_BENCH_DIR"); kept && *kept) {
            dir_ = kept;
            fs::create_directories(dir_);
        } else {
            const char* tmp = std::getenv("TMPDIR");
            std::string pattern = std::string(tmp ? tmp : "/tmp") + "/filter-bench-XXXXXX";
            if (mkdtemp(pattern.data()) == nullptr)
                std::abort();
            dir_ = pattern;
            temporary_ = true;
        }
        ::setenv("XDG_CACHE_HOME", (dir_ / "cache").c_str(), 1);
        if (!store::StartFileHandler().ok())
            std::abort();
        display::SetRegionalSettings({",", "M/d/yy", ","});
    }
    ~Fixture() {
        for (auto& [count, s] : sets_) {
            s.catalogue->close();
            s.finder.reset();
            s.sorted.reset();
        }
        sets_.clear();
        store::StopFileHandler();
        if (temporary_)
            fs::remove_all(dir_);
    }
    fs::path dir_;
    bool temporary_ = false;
    std::map<std::size_t, Set> sets_;
};

void TypeAndPaint(benchmark::State& bench, bool withinResult, bool byDate = false) {
    Set& s = Fixture::Get().set(static_cast<std::size_t>(bench.range(0)));
    articles::StoreArticleCatalogue catalogue(*s.catalogue);
    articles::ArticleWindowState state;
    state.nBaseFile = static_cast<std::int16_t>(s.catalogue->baseFile());
    state.viewLocations = state.viewKeywords = state.viewDescriptions = true;
    if (byDate)
        state.sort = store::ArticleSort::ByDate;
    shell::RecordingWindowHost host{1200, 50 * 16, 8, 16};
    QImage image(1200, 50 * 16, QImage::Format_RGB32);
    const std::uint32_t total =
        static_cast<std::uint32_t>(s.catalogue->recordCount(store::RecordKind::Article).value);

    double sum = 0, worst = 0;
    std::size_t keys = 0, shown = 0, mostFound = 0, mostShown = 0;
    for (auto _ : bench) {
        articles::ArticleFilter filter;
        if (withinResult)
            filter.setBase(s.result);
        for (const std::string& typed : s.keystrokes) {
            const auto start = Clock::now();
            if (!filter.apply(typed, *s.finder, total).ok())
                std::abort();
            articles::ShowFiltered(filter, state, s.sorted.get(), host);
            {
                QPainter painter(&image);
                painter.fillRect(image.rect(), Qt::white);
                platform::qt::QPainterDeviceContext dc(painter, QPalette());
                articles::PaintArticles(state, catalogue, dc, host);
            }
            const double ms =
                std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            sum += ms;
            worst = std::max(worst, ms);
            ++keys;
            shown = state.results.size();
            mostFound = std::max(mostFound, filter.positions().size());
            mostShown = std::max(mostShown, shown);
        }
    }
    state.results.clear();
    state.selection.clear();
    bench.counters["ms_per_key"] = sum / static_cast<double>(keys);
    bench.counters["worst_key_ms"] = worst;
    bench.counters["shown_last"] = static_cast<double>(shown);
    bench.counters["keys"] = static_cast<double>(s.keystrokes.size());
    // The largest match of a keystroke, and the most the window took of it.
    bench.counters["most_found"] = static_cast<double>(mostFound);
    bench.counters["most_shown"] = static_cast<double>(mostShown);
}

void BM_FilterKeyToPaint(benchmark::State& bench) {
    TypeAndPaint(bench, false);
}
void BM_FilterKeyToPaintWithinResult(benchmark::State& bench) {
    TypeAndPaint(bench, true);
}
void BM_FilterKeyToPaintByDate(benchmark::State& bench) {
    TypeAndPaint(bench, false, true);
}

std::vector<std::int64_t> Sizes() {
    std::vector<std::int64_t> sizes;
    const char* given = std::getenv("TABRIX_FILTER_BENCH_SIZES");
    std::istringstream in(given && *given ? given : "100000 1000000");
    for (std::int64_t n; in >> n;) sizes.push_back(n);
    return sizes;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    for (const std::int64_t n : Sizes()) {
        benchmark::RegisterBenchmark("BM_FilterKeyToPaint", BM_FilterKeyToPaint)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark("BM_FilterKeyToPaintWithinResult",
                                     BM_FilterKeyToPaintWithinResult)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark("BM_FilterKeyToPaintByDate", BM_FilterKeyToPaintByDate)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
