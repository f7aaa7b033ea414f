// Printing a catalogue of 10,000 articles to a PDF file: the article list
// with no views and with all three, the keyword list and the location list,
// each through the program's printer, the print job and Qt's PDF engine.
// The yardstick prints the same articles (name, location line, keywords,
// description) the way Qt prints text: a plain-text QTextDocument printed to
// a PDF QPrinter with the same font and margins. Counters: pages and bytes of
// the PDF written, articles read.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QGuiApplication>
#include <QPrinter>
#include <QTextDocument>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "articles/ArticleBlock.h"
#include "articles/ArticlePrinter.h"
#include "display/Format.h"
#include "display/Regional.h"
#include "lists/ListPrinter.h"
#include "print/PrintJob.h"
#include "print/PrinterOutput.h"
#include "store/ArticleCursor.h"
#include "store/Catalogue.h"
#include "store/FileHandler.h"

namespace {

// The generator below reduces its products modulo this count. 7919 shares no factor with 10000, so
// the names are a permutation of 0 to 9999 with no duplicates.
constexpr int kArticles = 10000;

// The scratch directory's name, empty until Catalogue() fills it in. PdfPath() is therefore
// meaningful only after a benchmark has asked for the catalogue.
std::string& Dir() {
    static std::string dir;
    return dir;
}

// Builds the catalogue on the first call and hands out the same one afterwards. The benchmarks
// call it ahead of their timed loops, so the building is not measured.
store::Catalogue& Catalogue() {
    static std::unique_ptr<store::Catalogue> catalogue;
    if (catalogue)
        return *catalogue;
    if (!store::StartFileHandler().ok())
        std::abort();
    std::string pattern = (std::filesystem::temp_directory_path() / "print-bench-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so it needs the string's own buffer, and pattern
    // then holds the real name.
    Dir() = ::mkdtemp(pattern.data()) ? pattern : "/tmp";
    // Fixed separators and date format are set here, before anything is printed.
    display::SetRegionalSettings({",", "M/d/yy", ","});
    catalogue = std::move(store::Catalogue::Create(0, Dir() + "/bench.dat").value);
    if (!catalogue)
        std::abort();
    store::Transaction group(*catalogue, "print_bench");  // one commit, as an import writes
    for (int i = 0; i < kArticles; ++i) {
        store::ArticleRecord a;
        char text[160];
        // Articles go in out of name order: i = 1 gives 07919, i = 2 gives 05838.
        std::snprintf(text, sizeof text, "Article %05d about something worth reading",
                      (i * 7919) % kArticles);
        store::SetText(a.name, text);
        std::snprintf(text, sizeof text, "Magazine %02d", i % 40);
        store::SetText(a.location, text);
        // The moduli set the ranges: month 1 to 16, so past the calendar's twelve, day 1 to 28,
        // year 80 to 99, and volume and page numbers that start at 0.
        a.month = static_cast<std::uint8_t>(1 + i % 16);
        a.day = static_cast<std::uint8_t>(1 + i % 28);
        a.year = static_cast<std::uint8_t>(80 + i % 20);
        a.volumeMajor = static_cast<std::uint8_t>(i % 30);
        a.volumeMinor = static_cast<std::uint8_t>(i % 12);
        a.page = static_cast<std::int16_t>(i % 300);
        // Steps of 97 below 800 keep an article's six keywords distinct: i = 1 gets 031, 128, 225,
        // 322, 419 and 516. The 60,000 uses spread over 800 keywords, about 75 articles each.
        for (int k = 0; k < 6; ++k) {
            std::snprintf(text, sizeof text, "keyword%03d", (i * 31 + k * 97) % 800);
            store::SetText(a.keywords[k], text);
        }
        std::snprintf(text, sizeof text,
                      "A description of article %d, long enough to wrap once on a printed "
                      "page of the usual width, and to show what one more line costs.",
                      i);
        store::SetText(a.description, text);
        if (catalogue->addArticle(a).value == 0)
            std::abort();
    }
    if (!group.commit().ok())
        std::abort();
    return *catalogue;
}

// One path serves all runs, so each job replaces the last one's file and Report() sees the final
// iteration's output.
std::string PdfPath() {
    return Dir() + "/out.pdf";
}

// The pages and bytes of the PDF written (Qt writes one page tree).
void Report(benchmark::State& state) {
    QFile file(QString::fromStdString(PdfPath()));
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    const QByteArray pdf = file.readAll();
    // Takes the digits after the first "/Count ": "/Count 412" and a newline give 412. Without the
    // marker the counter becomes -1, which cannot match a job's page count.
    const qsizetype at = pdf.indexOf("/Count ");
    state.counters["pages"] =
        at < 0 ? -1 : pdf.mid(at + 7, 12).split('\n').front().trimmed().toInt();
    state.counters["bytes"] = static_cast<double>(pdf.size());
}

// One job of one copy to the PDF file, with 1-inch margins.
int PrintJob(shell::ListPrinter& printer) {
    auto output = print::PrinterOutput::Open({true, PdfPath()}, nullptr);
    if (!output)
        std::abort();
    print::JobSetup setup;
    setup.docName = "Tabrix";
    bool aborted = false;
    const print::JobOutcome outcome = print::RunJob(output->device(), &printer, setup, aborted);
    // Any other ending stops the whole process, so a job that was cut short never enters the
    // timings.
    if (outcome.end != print::JobEnd::Printed)
        std::abort();
    return outcome.pages;
}

// The job's own count of pages must agree with the file's.
void Check(int pages, benchmark::State& state) {
    if (pages != static_cast<int>(state.counters["pages"]))
        state.SkipWithError("the job and the PDF disagree on the pages");
}

void BM_ArticleList(benchmark::State& state) {
    store::Catalogue& catalogue = Catalogue();
    const bool views = state.range(0) != 0;
    int pages = 0;
    for (auto _ : state) {
        // The printer is made anew in each iteration, so its construction is part of the measured
        // time. One argument switches all three views together.
        articles::ArticleListPrinter printer(catalogue.articles(), true, {views, views, views},
                                             std::nullopt, false);
        pages = PrintJob(printer);
    }
    Report(state);
    Check(pages, state);
}
BENCHMARK(BM_ArticleList)->ArgName("views")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_KeywordAndLocationLists(benchmark::State& state) {
    store::Catalogue& catalogue = Catalogue();
    const bool locations = state.range(0) != 0;
    int pages = 0;
    for (auto _ : state) {
        std::unique_ptr<lists::ListCatalogue> records;
        if (locations)
            records = std::make_unique<lists::StoreLocationCatalogue>(catalogue);
        else
            records = std::make_unique<lists::StoreKeywordCatalogue>(catalogue);
        // The printer takes ownership of the record source, which is why a new source is made for
        // each iteration.
        lists::ListWindowPrinter printer(locations ? lists::kLocationKind : lists::kKeywordKind,
                                         std::move(records), true, 0, std::nullopt);
        pages = PrintJob(printer);
    }
    Report(state);
    Check(pages, state);
}
BENCHMARK(BM_KeywordAndLocationLists)
    ->ArgName("locations")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// The yardstick: the same articles read in name order, as plain text, laid
// out and printed by QTextDocument.
void BM_QTextDocumentYardstick(benchmark::State& state) {
    store::Catalogue& catalogue = Catalogue();
    for (auto _ : state) {
        // The text is gathered inside the timed loop, so reading the articles counts here as it
        // does for the program's own printers.
        QString text;
        store::ArticleCursor cursor(catalogue.articles());
        store::ArticleRecord a;
        // Position 0 ends the walk. next() is given the record as well as the position, so the
        // body must have read the article at p before the loop steps on.
        for (store::RecPos p = cursor.first().position; p != 0; p = cursor.next(p, a).position) {
            if (!cursor.read(p, a).ok())
                std::abort();
            text += QString::fromLatin1(store::TextOf(a.name).data()) + QLatin1Char('\n');
            // The arg() overload with several strings replaces all the markers in one pass, so a
            // "%2" inside a location would stay as text.
            text +=
                QStringLiteral("    %1  %2 %3 %4 %5\n")
                    .arg(
                        QString::fromLatin1(store::TextOf(a.location).data()),
                        QString::fromStdString(display::MonthName(a.month)),
                        QString::fromStdString(display::FormatDayYear(a.day, a.year)),
                        QString::fromStdString(display::FormatVolume(a.volumeMajor, a.volumeMinor)),
                        QString::fromStdString(
                            display::FormatCount(static_cast<std::uint16_t>(a.page))));
            text += QStringLiteral("    Keywords : ") +
                    QString::fromLatin1(articles::KeywordText(a).c_str()) + QLatin1Char('\n');
            text += QStringLiteral("    Description : ") +
                    QString::fromLatin1(store::TextOf(a.description).data()) + QLatin1Char('\n');
        }
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(PdfPath()));
        // 25.4 mm is one inch, the margin the print job uses.
        printer.setPageMargins(QMarginsF(25.4, 25.4, 25.4, 25.4), QPageLayout::Millimeter);
        QTextDocument document;
        document.setDefaultFont(print::PrinterFont());
        document.setPlainText(text);
        // No page size was set on the document, so print() breaks the text into pages for the
        // printer itself, and that layout is timed too.
        document.print(&printer);
    }
    // No Check() follows, because QTextDocument::print() returns no page count to compare.
    Report(state);
}
BENCHMARK(BM_QTextDocumentYardstick)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The platform must be chosen before QGuiApplication is constructed, since that loads the
    // plugin. Offscreen needs no display, and a value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt is shown just the program name, leaving the benchmark flags for Initialize().
    // QGuiApplication keeps a reference to this count, so it must live as long as the application.
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(Dir());
    return 0;
}
