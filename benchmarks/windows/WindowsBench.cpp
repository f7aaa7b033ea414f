// Painting one full article window (all views on, 50 window lines) into the
// recording device context, a thumb drop (the article at exactly that
// percentage and its place: both walk the name index until the handler can
// count entries below its nodes) followed by the paint it causes, and Page
// Down over the blocks as painted, on catalogues of 10,000 and 100,000
// articles. The counters give the article
// reads of one operation: painting reads only the visible articles. Then the
// window's order and its big sets: a result of 72,000 articles handed to a
// window listed by date and shown to its last article, and Select All + Copy
// of every article of 256,000 and 1M (checked by count).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "articles/ArticleWindow.h"
#include "display/Regional.h"
#include "platform/MessageBox.h"
#include "platform/RecordingDeviceContext.h"
#include "platform/qt/QPainterDeviceContext.h"
#include "recordlists/RecordList.h"
#include "resources/CommandIds.h"
#include "shell/RecordingWindowHost.h"
#include "store/Catalogue.h"
#include "store/FileHandler.h"
#include "store/SortedArticles.h"

namespace {

// Counts the reads that go to the store.
class CountingCatalogue : public articles::StoreArticleCatalogue {
  public:
    using StoreArticleCatalogue::StoreArticleCatalogue;
    store::Status read(store::RecPos position, store::ArticleRecord& record) override {
        ++reads;
        return StoreArticleCatalogue::read(position, record);
    }
    long reads = 0;
};

std::map<int, std::unique_ptr<store::Catalogue>> catalogues;
std::map<int, std::string> paths;
std::map<int, int> slotOf;

// One catalogue per size, made once in a slot of its own (10k, 100k, 1M).
store::Catalogue& CatalogueOf(int articles) {
    static std::string dir;
    if (catalogues.count(articles))
        return *catalogues[articles];
    if (dir.empty()) {
        if (!store::StartFileHandler().ok())
            std::abort();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "windows-bench-XXXXXX").string();
        dir = ::mkdtemp(pattern.data()) ? pattern : "/tmp";
        display::SetRegionalSettings({",", "M/d/yy", ","});
    }
    const int slot = static_cast<int>(catalogues.size());
    const std::string path = dir + "/bench" + std::to_string(articles) + ".dat";
    paths[articles] = path;
    slotOf[articles] = slot;
    std::unique_ptr<store::Catalogue> catalogue = store::Catalogue::Create(slot, path).value;
    if (!catalogue)
        std::abort();
    // Committed in groups, as an import is: each add on its own would be
    // committed and synced alone.
    store::Transaction group(*catalogue, "WindowsBench");
    for (int i = 0; i < articles; ++i) {
        if (i % 5000 == 4999 && !group.commit(true).ok())
            std::abort();
        store::ArticleRecord a;
        char text[128];
        std::snprintf(text, sizeof text, "Article %07d about something", (i * 7919) % articles);
        store::SetText(a.name, text);
        std::snprintf(text, sizeof text, "Magazine %02d", i % 40);
        store::SetText(a.location, text);
        a.month = static_cast<std::uint8_t>(1 + i % 16);
        a.day = static_cast<std::uint8_t>(1 + i % 28);
        a.year = static_cast<std::uint8_t>(80 + i % 20);
        a.volumeMajor = static_cast<std::uint8_t>(i % 30);
        a.volumeMinor = static_cast<std::uint8_t>(i % 12);
        a.page = static_cast<std::int16_t>(i % 300);
        for (int k = 0; k < 6; ++k) {
            std::snprintf(text, sizeof text, "keyword%03d", (i * 31 + k * 97) % 800);
            store::SetText(a.keywords[k], text);
        }
        std::snprintf(text, sizeof text,
                      "A description of article %d, long enough to wrap "
                      "once the window is narrow, and to show what one line costs.",
                      i);
        store::SetText(a.description, text);
        if (catalogue->addArticle(a).value == 0)
            std::abort();
    }
    if (!group.commit().ok())
        std::abort();
    store::Catalogue& made = *catalogue;
    catalogues[articles] = std::move(catalogue);
    return made;
}

struct Window {
    explicit Window(store::Catalogue& files) : catalogue(files) {
        state.nBaseFile = static_cast<std::int16_t>(files.baseFile());
        state.viewLocations = state.viewKeywords = state.viewDescriptions = true;
    }
    articles::ArticleWindowState state;
    CountingCatalogue catalogue;
    platform::RecordingDeviceContext dc{8, 14, 2};
    shell::RecordingWindowHost host{1200, 50 * 16, 8, 16};
};

void BM_PaintFullWindow(benchmark::State& bench) {
    Window w(CatalogueOf(static_cast<int>(bench.range(0))));
    articles::VScrollArticles(w.state, w.catalogue, w.dc, w.host, shell::ScrollCode::ThumbPosition,
                              50);
    w.catalogue.reads = 0;
    for (auto _ : bench) {
        w.dc.clear();
        articles::PaintArticles(w.state, w.catalogue, w.dc, w.host);
        benchmark::DoNotOptimize(w.dc.ops().data());
    }
    bench.counters["reads/paint"] =
        static_cast<double>(w.catalogue.reads) / static_cast<double>(bench.iterations());
}
BENCHMARK(BM_PaintFullWindow)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_ThumbDrop(benchmark::State& bench) {
    Window w(CatalogueOf(static_cast<int>(bench.range(0))));
    int percent = 0;
    long thumbReads = 0;
    for (auto _ : bench) {
        percent = (percent + 37) % 101;
        const long before = w.catalogue.reads;
        articles::VScrollArticles(w.state, w.catalogue, w.dc, w.host,
                                  shell::ScrollCode::ThumbPosition, percent);
        thumbReads += w.catalogue.reads - before;
        benchmark::DoNotOptimize(w.state.topRecord);
    }
    bench.counters["reads/drop"] =
        static_cast<double>(thumbReads) / static_cast<double>(bench.iterations());
}
BENCHMARK(BM_ThumbDrop)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_ThumbDropAndPaint(benchmark::State& bench) {
    Window w(CatalogueOf(static_cast<int>(bench.range(0))));
    int percent = 0;
    w.catalogue.reads = 0;
    for (auto _ : bench) {
        percent = (percent + 37) % 101;
        articles::VScrollArticles(w.state, w.catalogue, w.dc, w.host,
                                  shell::ScrollCode::ThumbPosition, percent);
        w.dc.clear();
        articles::PaintArticles(w.state, w.catalogue, w.dc, w.host);
    }
    bench.counters["reads/op"] =
        static_cast<double>(w.catalogue.reads) / static_cast<double>(bench.iterations());
}
BENCHMARK(BM_ThumbDropAndPaint)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);

// Page Down over blocks as painted (each article of the page is measured),
// and the paint after it.
void BM_PageDownAndPaint(benchmark::State& bench) {
    Window w(CatalogueOf(static_cast<int>(bench.range(0))));
    articles::VScrollArticles(w.state, w.catalogue, w.dc, w.host, shell::ScrollCode::ThumbPosition,
                              10);
    w.catalogue.reads = 0;
    for (auto _ : bench) {
        articles::VScrollArticles(w.state, w.catalogue, w.dc, w.host, shell::ScrollCode::PageDown,
                                  0);
        w.dc.clear();
        articles::PaintArticles(w.state, w.catalogue, w.dc, w.host);
        if (w.state.topIndex > static_cast<std::uint32_t>(bench.range(0)) - 100)
            articles::VScrollArticles(w.state, w.catalogue, w.dc, w.host,
                                      shell::ScrollCode::ThumbPosition, 10);
    }
    bench.counters["reads/op"] =
        static_cast<double>(w.catalogue.reads) / static_cast<double>(bench.iterations());
}
BENCHMARK(BM_PageDownAndPaint)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The same paint drawn with QPainter into an image of the window's size, with
// the application's default font: what a repaint of the screen costs.
void BM_PaintFullWindowQPainter(benchmark::State& bench) {
    Window w(CatalogueOf(static_cast<int>(bench.range(0))));
    QImage image(1200, 800, QImage::Format_RGB32);
    QPainter painter(&image);
    const QPalette palette = QGuiApplication::palette();
    platform::qt::QPainterDeviceContext dc(painter, palette);
    shell::RecordingWindowHost host(1200, 800, dc.averageCharWidth(), dc.lineHeight());
    articles::VScrollArticles(w.state, w.catalogue, dc, host, shell::ScrollCode::ThumbPosition, 50);
    w.catalogue.reads = 0;
    for (auto _ : bench) articles::PaintArticles(w.state, w.catalogue, dc, host);
    bench.counters["reads/paint"] =
        static_cast<double>(w.catalogue.reads) / static_cast<double>(bench.iterations());
    bench.counters["lines"] = 800.0 / dc.lineHeight();
}
BENCHMARK(BM_PaintFullWindowQPainter)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A window of a catalogue's own with the catalogue's kept orders, as the
// program makes it.
struct OrderedWindow {
    explicit OrderedWindow(store::Catalogue& files)
        : sorted(files), catalogue(files, nullptr, &sorted) {
        state.nBaseFile = static_cast<std::int16_t>(files.baseFile());
    }
    store::SortedArticles sorted;
    articles::StoreArticleCatalogue catalogue;
    articles::ArticleWindowState state;
    platform::RecordingDeviceContext dc{8, 14, 2};
    shell::RecordingWindowHost host{1200, 50 * 16, 8, 16};
};

// A result of 72,000 articles (every third of 216,000 in a catalogue of
// 256,000, handed over in storage order, as a search finds them) shown in a
// window listed by date: the set put in order, the first paint, a thumb drop
// to the end and its paint. The last article painted must be the result's
// last, and the window must count all of them.
void BM_ShowResultOf72000(benchmark::State& bench) {
    const int n = static_cast<int>(bench.range(0));
    OrderedWindow w(CatalogueOf(n));
    std::vector<store::RecPos> set;
    std::size_t walked = 0;
    w.catalogue.walk([&](store::RecPos p) {
        if (walked++ % 3 == 0)
            set.push_back(p);
        return set.size() < 72000;
    });
    std::sort(set.begin(), set.end());
    articles::ArticleCommand(w.state, w.catalogue, w.host, resources::kCmdArticlesByDate);
    for (auto _ : bench) {
        articles::ShowArticleSet(w.state, &w.sorted, w.host, set);
        articles::PaintArticles(w.state, w.catalogue, w.dc, w.host);
        articles::VScrollArticles(w.state, w.catalogue, w.dc, w.host,
                                  shell::ScrollCode::ThumbPosition, 100);
        w.dc.clear();
        articles::PaintArticles(w.state, w.catalogue, w.dc, w.host);
        if (set.size() != 72000 || articles::ArticleCount(w.state, w.catalogue) != 72000 ||
            w.state.results.size() != 72000 || w.state.topRecord == 0) {
            bench.SkipWithError("the result does not hold 72,000 articles");
            break;
        }
        // From the top of the last view to the end: the result's last.
        const store::ArticleCursor cursor = articles::ArticleDisplayCursor(w.state, w.catalogue);
        store::ArticleRecord record;
        store::RecPos p = w.state.topRecord, last = 0;
        for (; p != 0; p = cursor.next(p, record).position) last = p;
        if (last != w.state.results.back()) {
            bench.SkipWithError("the end of the result cannot be reached");
            break;
        }
    }
    bench.counters["shown"] = static_cast<double>(w.state.results.size());
}
BENCHMARK(BM_ShowResultOf72000)->Arg(256000)->Unit(benchmark::kMillisecond);

// Select All and Copy of every article (name and location line), in the
// window's order (by date; its table made before): the selection and the
// clipboard's lines must hold every article.
void BM_SelectAllAndCopy(benchmark::State& bench) {
    const int n = static_cast<int>(bench.range(0));
    OrderedWindow w(CatalogueOf(n));
    w.state.viewLocations = true;
    articles::ArticleCommand(w.state, w.catalogue, w.host, resources::kCmdArticlesByDate);
    std::size_t lines = 0;
    for (auto _ : bench) {
        articles::ArticleCommand(w.state, w.catalogue, w.host, resources::kCmdSelectAll);
        articles::ArticleCommand(w.state, w.catalogue, w.host, resources::kCmdCopy);
        lines = static_cast<std::size_t>(
            std::count(w.host.clipboard.begin(), w.host.clipboard.end(), '\n'));
        if (w.state.selection.size() != static_cast<std::size_t>(n) ||
            lines != static_cast<std::size_t>(n)) {
            bench.SkipWithError("Select All and Copy did not take every article");
            break;
        }
    }
    bench.counters["selected"] = static_cast<double>(w.state.selection.size());
    bench.counters["copied"] = static_cast<double>(lines);
    bench.counters["MB"] = static_cast<double>(w.host.clipboard.size()) / 1e6;
    w.state.selection.clear();
}
BENCHMARK(BM_SelectAllAndCopy)
    ->Arg(256000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Opening the catalogue and painting the article window's first view, as
// the program does when it opens a catalogue: the open, the counts and the
// reads of the visible articles, on a node cache that starts empty.
void BM_OpenAndFirstPaint(benchmark::State& bench) {
    const int n = static_cast<int>(bench.range(0));
    CatalogueOf(n);
    for (auto _ : bench) {
        catalogues[n].reset();  // closes it
        catalogues[n] = store::Catalogue::Open(slotOf[n], paths[n]).value;
        if (!catalogues[n]) {
            bench.SkipWithError("open failed");
            break;
        }
        Window w(*catalogues[n]);
        articles::VScrollArticles(w.state, w.catalogue, w.dc, w.host,
                                  shell::ScrollCode::ThumbPosition, 0);
        articles::PaintArticles(w.state, w.catalogue, w.dc, w.host);
        benchmark::DoNotOptimize(w.dc.ops().data());
    }
}
BENCHMARK(BM_OpenAndFirstPaint)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    catalogues.clear();  // closed while the handler and the application still exist
    return 0;
}
