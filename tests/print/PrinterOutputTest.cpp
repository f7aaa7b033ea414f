// A job's output through Qt's PDF engine: a PDF file written only when the
// document ends with pages, replacing the file asked for; a cancelled job,
// a failed one or one without pages leaves the file as it was and nothing
// behind; so does a job that the printing system refuses. The page is the
// whole paper, in the printer font's metrics.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "print/PrintJob.h"
#include "print/PrinterOutput.h"

namespace {

class PrinterOutputTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char arg0[] = "print_device_tests";
        static char* argv[] = {arg0, nullptr};
        if (!QGuiApplication::instance())
            new QGuiApplication(argc, argv);
    }
    std::string file(const char* name) const {
        return dir.filePath(QLatin1String(name)).toStdString();
    }
    QByteArray contents(const std::string& path) const {
        QFile f(QString::fromStdString(path));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The files in the directory.
    QStringList entries() const {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // Prints `lines` lines, a page each, then ends or drops the document.
    static bool Print(print::PrinterOutput& output, int pages, bool end) {
        platform::PrintDevice& device = output.device();
        if (device.startDoc("Tabrix") <= 0)
            return false;
        for (int i = 0; i < pages; ++i) {
            device.dc().textOut(100, 100, platform::TextAlign::Left, "Page text");
            if (device.newFrame() < 0)
                return false;
        }
        if (!end) {
            device.abortDoc();
            return true;
        }
        return device.endDoc() > 0;
    }
    QTemporaryDir dir;
};

TEST_F(PrinterOutputTest, APdfWithItsPagesReplacesTheFileAtTheEnd) {
    const std::string target = file("lists of articles.pdf");
    {
        QFile old(QString::fromStdString(target));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the old file");
    }
    auto output = print::PrinterOutput::Open({true, target}, nullptr);
    ASSERT_TRUE(output);
    ASSERT_TRUE(Print(*output, 3, true));
    output.reset();
    const QByteArray pdf = contents(target);
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_TRUE(pdf.contains("%%EOF"));
    EXPECT_TRUE(pdf.contains("/Count 3")) << "three pages, none empty after the last";
    EXPECT_TRUE(pdf.contains("/FontFile2")) << "the font is embedded";
    EXPECT_EQ(entries(), QStringList{QStringLiteral("lists of articles.pdf")})
        << "no temporary file is left";
}

TEST_F(PrinterOutputTest, CancelledFailedOrEmptyJobsLeaveTheFileAsItWas) {
    const std::string target = file("out.pdf");
    {
        QFile old(QString::fromStdString(target));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the old file");
    }
    for (bool cancel : {true, false}) {
        auto output = print::PrinterOutput::Open({true, target}, nullptr);
        ASSERT_TRUE(output);
        // Cancelled after two pages, or ended without a page.
        ASSERT_TRUE(Print(*output, cancel ? 2 : 0, !cancel));
        output.reset();
        EXPECT_EQ(contents(target), QByteArray("the old file")) << cancel;
        EXPECT_EQ(entries(), QStringList{QStringLiteral("out.pdf")}) << cancel;
    }
    // A folder that does not exist cannot be printed to.
    EXPECT_FALSE(print::PrinterOutput::Open({true, file("no such folder/out.pdf")}, nullptr));
}

// A queue that cannot take the job (here: no CUPS server answers) fails
// the job, and its temporary PDF is gone all the same.
TEST_F(PrinterOutputTest, AJobThePrintingSystemRefusesFailsAndLeavesNothing) {
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(dir.path()));
    cupsSetServer(QFile::encodeName(dir.filePath(QStringLiteral("no-cupsd.sock"))).constData());
    auto output = print::PrinterOutput::Open({false, ""}, nullptr);  // the default queue
    ASSERT_TRUE(output);
    EXPECT_FALSE(Print(*output, 1, true));
    output.reset();
    EXPECT_EQ(entries(), QStringList());
    // A queue named that does not exist is refused before anything is drawn.
    EXPECT_FALSE(print::PrinterOutput::Open({false, "No Such Queue"}, nullptr));
    cupsSetServer(nullptr);
    if (tmpdir.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmpdir);
}

TEST_F(PrinterOutputTest, APdfPageIsTheWholePaperInThePrinterFont) {
    auto output = print::PrinterOutput::Open({true, file("a.pdf")}, nullptr);
    ASSERT_TRUE(output);
    const platform::PageCaps caps = output->device().caps();
    const QPageLayout layout = output->printer().pageLayout();
    EXPECT_EQ(caps.logPixelsX, 1200);
    EXPECT_EQ(caps.logPixelsY, 1200);
    EXPECT_EQ(caps.horzRes, layout.fullRectPixels(1200).width());
    EXPECT_EQ(caps.vertRes, layout.fullRectPixels(1200).height());
    const print::PrinterGeometry geometry = print::QueryGeometry({true, file("a.pdf")}, nullptr);
    EXPECT_EQ(geometry.caps, caps);
    // 10 points of a fixed-pitch font: about 12 characters an inch.
    EXPECT_NEAR(geometry.charWidth, 100, 8);
    EXPECT_GT(geometry.lineHeight, 10 * 1200 / 72);
    ASSERT_GT(output->device().startDoc("Tabrix"), 0);
    EXPECT_EQ(output->device().dc().averageCharWidth(), geometry.charWidth);
    EXPECT_EQ(output->device().dc().lineHeight(), geometry.lineHeight);
    // Text wraps by the printer's own widths (its resolution, not the
    // screen's).
    const std::string text = "Keyboards, Printers, Sorting, Memory, Disks, Graphics, Modems";
    for (const std::string_view line : output->device().dc().wrapLines(text, 2000, true))
        EXPECT_LE(output->device().dc().textWidth(line), 2000) << line;
    EXPECT_GT(output->device().dc().wrapLines(text, 2000, true).size(), 2u);
    output->device().abortDoc();
}

}  // namespace
