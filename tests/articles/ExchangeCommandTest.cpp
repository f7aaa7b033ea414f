// The parts of Import and Export that need no display: the gauge's
// arithmetic, the own dialogs' file names, the export file's preparing (the
// replace question, the delete, an open catalogue refused), the set that is
// exported, the UTF-8 question and the messages that say how the loops ended.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "articles/ExchangeCommand.h"
#include "articles/ProgressGauge.h"
#include "display/Regional.h"
#include "platform/MessageBox.h"
#include "recordlists/RecordList.h"
#include "shell/RecordingWindowHost.h"
#include "store/Catalogue.h"
#include "support/Catalogues.h"
#include "support/Files.h"

namespace articles {
namespace {

namespace fs = std::filesystem;

TEST(GaugeFor, ComputesIn64BitsShowsNothingForNoTotalAndClamps) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        std::uint64_t done, total;
        int width;
        std::uint32_t percent;
        int filled;
        const char* text;
    };
    const std::vector<Case> cases = {
        {0, 100, 200, 0, 0, "0%"},
        {1, 3, 300, 33, 100, "33%"},
        {50, 100, 200, 50, 100, "50%"},
        {99, 100, 200, 99, 198, "99%"},
        {100, 100, 200, 100, 200, "100%"},
        // Nothing to count: an empty bar, not a division by zero.
        {0, 0, 200, 0, 0, "0%"},
        {5, 0, 200, 0, 0, "0%"},
        // Done beyond the total (a file that grew): a full bar, never past it.
        {150, 100, 200, 100, 200, "100%"},
        // 45,000,000 x 100 and x 300 pass 32 bits (files above about 43 MB).
        {45'000'000, 90'000'000, 300, 50, 150, "50%"},
        {3'000'000'000ULL, 4'000'000'000ULL, 1000, 75, 750, "75%"},
        // Files past 4 GB, and the far end of 64 bits.
        {6'000'000'000ULL, 8'000'000'000ULL, 400, 75, 300, "75%"},
        {kMax / 2, kMax, 1000, 49, 499, "49%"},
        {kMax, kMax, 65535, 100, 65535, "100%"},
        // A control without width.
        {50, 100, 0, 50, 0, "50%"},
        {50, 100, -4, 50, 0, "50%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.done) + " of " + std::to_string(c.total));
        const GaugeFill fill = GaugeFor(c.done, c.total, c.width);
        EXPECT_EQ(fill.percent, c.percent);
        EXPECT_EQ(fill.filled, c.filled);
        EXPECT_EQ(fill.text, c.text);
    }
}

// The own dialogs keep the case of the path, look for an extension in the
// file name only and append ".TXT" only when there is none.
TEST(OwnDialogPath, KeepsTheCaseAndAppendsTheExtensionOnlyWhenThereIsNone) {
    struct Case {
        const char* directory;
        const char* name;
        const char* path;
    };
    const std::vector<Case> cases = {
        {"/home/ann", "REPORT", "/home/ann/REPORT.TXT"},  // was report.txt
        {"/home/ann", "report", "/home/ann/report.TXT"},
        {"/home/ann/", "Report.txt", "/home/ann/Report.txt"},
        {"/home/ann", "notes.TXT", "/home/ann/notes.TXT"},  // chosen from the list: as it is
        {"/home/ann", "data.tab", "/home/ann/data.tab"},    // was data.TXT, another file
        {"/home/ann", "archive.2024.txt", "/home/ann/archive.2024.txt"},
        // A dot in a directory name is no extension (it cut the directory off).
        {"/home/ann/.local/my.files", "Export", "/home/ann/.local/my.files/Export.TXT"},
        {"/home/ann", "sub.dir/list", "/home/ann/sub.dir/list.TXT"},
        // The dot that starts a hidden file's name is no extension either.
        {"/home/ann", ".articles", "/home/ann/.articles.TXT"},
        // A full path stands as it is.
        {"/home/ann", "/tmp/Out", "/tmp/Out.TXT"},
        {"/", "a", "/a.TXT"},
        {"/home/\xc3\x9c"
         "berpr\xc3\xbc"
         "fung",
         "Liste",
         "/home/\xc3\x9c"
         "berpr\xc3\xbc"
         "fung/Liste.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.directory) + " + " + c.name);
        EXPECT_EQ(OwnDialogPath(c.directory, c.name, ".TXT"), c.path);
    }
}

using support::ReadFile;
using support::WriteFile;

[[maybe_unused]] const bool kHandler = support::UseFileHandler();

class ExchangeFiles : public ::testing::Test {
  protected:
    void TearDown() override {
        catalogue_.reset();
        EXPECT_FALSE(recordlists::ListPoolExists());
    }

    // A catalogue with the articles "A", "B", "C" and "D"; their positions.
    std::vector<store::RecPos> makeCatalogue() {
        catalogue_ = support::NewCatalogue(0, dir_.path("cat.dat"));
        std::vector<store::RecPos> at;
        if (!catalogue_)
            return at;
        for (const char* name : {"C", "A", "D", "B"})
            at.push_back(catalogue_->addArticle(support::Article(name, "Mag", {}, {"k"})).value);
        return at;
    }

    support::TempDir dir_{"articles-exchange"};
    std::unique_ptr<store::Catalogue> catalogue_;
    platform::ScopedRecordingMessages boxes_;
};

// What the window shows is what is exported: the selection (in selection
// order) with Only Selected, else the search result, else the whole
// catalogue in name order; Only Selected with nothing selected writes an
// empty file.
TEST_F(ExchangeFiles, ExportWritesWhatTheWindowShows) {
    const std::vector<store::RecPos> at = makeCatalogue();  // C A D B
    ArticleWindowState state;
    state.nBaseFile = 0;
    auto exported = [&](bool onlySelected) {
        const fs::path p = dir_.path() / "out.txt";
        exchange::ExchangeControl control;
        const exchange::ExportReport r = exchange::ExportArticles(
            ExportSourceOf(state, *catalogue_, onlySelected), p.string(), control);
        EXPECT_EQ(r.end, exchange::ExportEnd::Completed);
        std::string names;
        const std::string text = ReadFile(p);
        for (std::size_t i = 0; i < text.size(); i = text.find('\n', i) + 1)
            names += text.substr(i, text.find('\t', i) - i);
        return names;
    };
    EXPECT_EQ(exported(false), "ABCD");
    EXPECT_EQ(exported(true), "");  // nothing selected
    ASSERT_TRUE(state.selection.add(at[2]));
    ASSERT_TRUE(state.selection.add(at[0]));
    EXPECT_EQ(exported(true), "DC");
    EXPECT_EQ(exported(false), "ABCD");
    ASSERT_TRUE(state.results.add(at[3]));
    ASSERT_TRUE(state.results.add(at[1]));
    EXPECT_EQ(exported(false), "BA");
    EXPECT_EQ(exported(true), "DC");
    state.nBaseFile = -1;  // no catalogue attached
    EXPECT_EQ(exported(false), "");
    state.selection.clear();
    state.results.clear();
}

TEST_F(ExchangeFiles, ExportFileIsReplacedOnlyAfterTheQuestion) {
    const fs::path p = dir_.path() / "REPORT.TXT";
    // No file: no question.
    EXPECT_TRUE(PrepareExportFile(p.string(), false));
    EXPECT_TRUE(boxes_->shown().empty());

    // The own dialog: the question 9027, Cancel the default.
    WriteFile(p, "old");
    boxes_->queueAnswer(platform::Answer::Cancel);
    EXPECT_FALSE(PrepareExportFile(p.string(), false));
    ASSERT_EQ(boxes_->shown().size(), 1u);
    const platform::MessageBoxRequest& box = boxes_->shown()[0];
    EXPECT_EQ(box.text, "File " + p.string() + " already exists. Replace existing file?");
    EXPECT_EQ(box.caption, "Tabrix");
    EXPECT_EQ(box.buttons, platform::Buttons::OkCancel);
    EXPECT_EQ(box.defaultButton, 1);
    EXPECT_EQ(box.icon, platform::Icon::Stop);
    EXPECT_EQ(ReadFile(p), "old");
    boxes_->clear();
    boxes_->queueAnswer(platform::Answer::Ok);
    EXPECT_TRUE(PrepareExportFile(p.string(), false));
    EXPECT_FALSE(fs::exists(p));  // deleted before the export creates it again

    // The common Save dialog has asked already.
    boxes_->clear();
    WriteFile(p, "old");
    EXPECT_TRUE(PrepareExportFile(p.string(), true));
    EXPECT_TRUE(boxes_->shown().empty());
    EXPECT_FALSE(fs::exists(p));

    // A file that cannot be deleted (a folder that holds a file): 9030.
    const fs::path folder = dir_.path() / "folder.txt";
    fs::create_directory(folder);
    WriteFile(folder / "inside", "x");
    EXPECT_FALSE(PrepareExportFile(folder.string(), true));
    ASSERT_EQ(boxes_->shown().size(), 1u);
    EXPECT_EQ(boxes_->shown()[0].text,
              "Error occurred while attempting to delete file " + folder.string() + ".");
}

// Deleting or truncating an open catalogue succeeds on Linux and destroys
// it: such a file is refused as an export file, with a message.
TEST_F(ExchangeFiles, OpenCatalogueIsNoExportFile) {
    makeCatalogue();
    const std::string path = catalogue_->path();
    const auto size = fs::file_size(path);
    EXPECT_FALSE(PrepareExportFile(path, true));
    ASSERT_EQ(boxes_->shown().size(), 1u);
    EXPECT_EQ(boxes_->shown()[0].text,
              path +
                  " is a catalogue that is open, in Tabrix or in another program. Exporting to "
                  "it would destroy the catalogue; choose another file name.");
    EXPECT_EQ(boxes_->shown()[0].icon, platform::Icon::Stop);
    EXPECT_EQ(fs::file_size(path), size);
    EXPECT_TRUE(catalogue_->verify().empty());
    // Closed, it is a file like any other.
    ASSERT_TRUE(catalogue_->close().ok());
    boxes_->clear();
    EXPECT_TRUE(PrepareExportFile(path, true));
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(ExchangeFiles, OnlyUtf8FilesWithLettersOutsideAsciiAskHowToBeRead) {
    const fs::path ascii = dir_.path() / "ascii.txt", utf8 = dir_.path() / "utf8.txt",
                   ansi = dir_.path() / "ansi.txt";
    const fs::path marked = dir_.path() / "marked.txt",
                   markedAscii = dir_.path() / "marked-ascii.txt";
    WriteFile(ascii, "Plain\tMag\r\n");
    WriteFile(utf8, "Caf\xc3\xa9\tMag\r\n");
    WriteFile(ansi, "Caf\xe9\tMag\r\n");
    WriteFile(marked,
              "\xef\xbb\xbf"
              "Caf\xc3\xa9\tMag\r\n");
    WriteFile(markedAscii, "\xef\xbb\xbfPlain\tMag\r\n");
    EXPECT_EQ(AskImportEncoding(ascii.string()), exchange::TextEncoding::Cp1252);
    EXPECT_EQ(AskImportEncoding(ansi.string()), exchange::TextEncoding::Cp1252);
    // A byte-order mark says UTF-8 without a question.
    EXPECT_EQ(AskImportEncoding(marked.string()), exchange::TextEncoding::Utf8);
    EXPECT_EQ(AskImportEncoding(markedAscii.string()), exchange::TextEncoding::Utf8);
    EXPECT_TRUE(boxes_->shown().empty());

    boxes_->queueAnswer(platform::Answer::Yes);
    boxes_->queueAnswer(platform::Answer::No);
    boxes_->queueAnswer(platform::Answer::Cancel);
    EXPECT_EQ(AskImportEncoding(utf8.string()), exchange::TextEncoding::Utf8);
    EXPECT_EQ(AskImportEncoding(utf8.string()), exchange::TextEncoding::Cp1252);
    EXPECT_EQ(AskImportEncoding(utf8.string()), std::nullopt);
    ASSERT_EQ(boxes_->shown().size(), 3u);
    const platform::MessageBoxRequest& box = boxes_->shown()[0];
    EXPECT_EQ(box.caption, "Import");
    EXPECT_EQ(box.buttons, platform::Buttons::YesNoCancel);
    EXPECT_EQ(box.defaultButton, 0);
    EXPECT_NE(box.text.find(utf8.string()), std::string::npos);
    EXPECT_NE(box.text.find("Read this file as UTF-8?"), std::string::npos);
}

// Before, an import that ended at line 12 of 5,000 looked like a complete one.
TEST_F(ExchangeFiles, EndOfImportSaysWhatWasReadAndWhyItEnded) {
    makeCatalogue();
    auto line = [](const std::string& name, const std::string& day = "0") {
        return name + "\tMag\t0\t" + day + "\t0\t0\t0\t0\t \tk\r\n";
    };
    const fs::path p = dir_.path() / "in.txt";
    auto run = [&](const std::string& text, exchange::ImportOptions options = {}) {
        WriteFile(p, text);
        exchange::ExchangeControl control;
        boxes_->clear();
        const exchange::ImportReport r =
            exchange::ImportArticles(*catalogue_, p.string(), control, options);
        ReportImportEnd(r, p.string());
        return boxes_->shown().back();
    };
    const std::string head = "Import from " + p.string() + "\n\n";

    platform::MessageBoxRequest box = run(line("E") + line("F"));
    EXPECT_EQ(box.text, head + "Lines read: 2\nArticles added: 2\n\nThe whole file was read.");
    EXPECT_EQ(box.caption, "Import");
    EXPECT_EQ(box.icon, platform::Icon::Information);

    box = run(line("G") + line("H", "45") + line("I"));
    EXPECT_EQ(box.text, head +
                            "Lines read: 2\nArticles added: 1\n\nThe import ended at line 2: the "
                            "day field is out of range. The articles before it stay in the "
                            "catalogue; correct the line and import the file again with \"Skip "
                            "articles already in the catalogue\" ticked to add the rest.");
    EXPECT_EQ(box.icon, platform::Icon::Exclamation);

    box = run(line("J") + line("A") + line("K"));
    EXPECT_EQ(box.text, head +
                            "Lines read: 2\nArticles added: 1\n\nThe import ended at line 2: the "
                            "article 'A' is in the catalogue already. To add the rest of the "
                            "file, import it again with \"Skip articles already in the "
                            "catalogue\" ticked.");
    ASSERT_EQ(boxes_->shown().size(), 2u);  // the store's duplicate box came first
    EXPECT_EQ(boxes_->shown()[0].text, "Could not add duplicate article 'A'");

    exchange::ImportOptions skip;
    skip.skipDuplicates = true;
    std::string many;
    for (char c = 'A'; c <= 'K'; ++c) many += line(std::string(1, c));
    box = run(many, skip);  // A to G and J are there already
    EXPECT_EQ(box.text, head +
                            "Lines read: 11\nArticles added: 3\n\nThe whole file was read.\n\n"
                            "Articles already in the catalogue, skipped: 8\nline 1: A\nline 2: "
                            "B\nline 3: C\nline 4: D\nline 5: E\nline 6: F\nline 7: G\nline 10: "
                            "J");
    EXPECT_EQ(boxes_->shown().size(), 1u);  // no duplicate boxes

    // Only the first twenty are named.
    std::string longer;
    for (int i = 0; i < 25; ++i) longer += many;
    box = run(longer, skip);
    EXPECT_NE(box.text.find("skipped: 275\n"), std::string::npos);
    EXPECT_NE(box.text.find("\nline 20: I\nand 255 more"), std::string::npos) << box.text;

    box = run("Caf\xe9\tMag\t0\t0\t0\t0\t0\t0\t \tk\r\n", [] {
        exchange::ImportOptions utf8;
        utf8.encoding = exchange::TextEncoding::Utf8;
        return utf8;
    }());
    EXPECT_NE(box.text.find("The import ended at line 1: the name field is not valid UTF-8."),
              std::string::npos)
        << box.text;

    // A file that cannot be opened says so, and why.
    exchange::ExchangeControl control;
    const std::string missing = (dir_.path() / "missing.txt").string();
    boxes_->clear();
    ReportImportEnd(exchange::ImportArticles(*catalogue_, missing, control), missing);
    ASSERT_EQ(boxes_->shown().size(), 1u);
    EXPECT_EQ(boxes_->shown()[0].text,
              "Cannot open the import file " + missing + ": No such file or directory.");
}

TEST(ImportEndMessage, SaysWhereAndWhyAnImportEndedEarly) {
    exchange::ImportReport r;
    r.linesRead = 12;
    r.added = 11;
    r.line = 12;
    const std::string head = "Import from /in.txt\n\nLines read: 12\nArticles added: 11\n\n";
    r.end = exchange::ImportEnd::Stopped;
    EXPECT_EQ(ImportEndMessage(r, "/in.txt"),
              head +
                  "The import was stopped after line 12. To add the rest of the file, import "
                  "it again with \"Skip articles already in the catalogue\" ticked.");
    r.end = exchange::ImportEnd::ReadFailed;
    r.error = EIO;
    EXPECT_EQ(ImportEndMessage(r, "/in.txt"),
              head +
                  "The import ended at line 12: reading the file failed: Input/output error. "
                  "That line was not added; the articles before it stay in the catalogue.");
    r.end = exchange::ImportEnd::FileShrank;
    EXPECT_EQ(ImportEndMessage(r, "/in.txt"),
              head +
                  "Warning: the import ended at line 12 because the file became shorter "
                  "while it was read (another program changed it). That line was not added; "
                  "the articles before it stay in the catalogue.");
    r.end = exchange::ImportEnd::Refused;
    r.refusedName = "Caf\xe9";
    EXPECT_EQ(ImportEndMessage(r, "/in.txt"),
              head +
                  "The import ended at line 12: the article 'Caf\xe9' could not be added (see "
                  "the message before). The articles before it stay in the catalogue.");
    r.end = exchange::ImportEnd::NoMemory;  // the out-of-memory box said it
    EXPECT_EQ(ImportEndMessage(r, "/in.txt"), "");

    // A catalogue that filled up says so instead of sending the user to free
    // disk space, however the loop ended (an article refused, a group not
    // written).
    const std::string full =
        "The catalogue is full: it holds 2650001 articles, and its file has reached the "
        "largest size a catalogue can have (3.875 GiB). The articles of this file added before "
        "it filled stay in it. Put the rest of the file, the articles after those added, into a "
        "second catalogue (File > New).";
    r.status = store::Status::Failure("AddArticleRecord", store::Fault::Full, 429, false);
    for (const auto end : {exchange::ImportEnd::Refused, exchange::ImportEnd::WriteFailed}) {
        r.end = end;
        EXPECT_EQ(ImportEndMessage(r, "/in.txt", 2650001), head + full);
    }
}

// Export failures say what failed and why, and that the file is incomplete.
TEST_F(ExchangeFiles, FailedExportSaysWhatFailedAndThatTheFileIsIncomplete) {
    makeCatalogue();
    exchange::ExportSource source;
    source.catalogue = catalogue_.get();
    exchange::ExchangeControl control;
    const std::string noFolder = (dir_.path() / "no" / "out.txt").string();
    shell::RecordingWindowHost host(800, 400, 8, 16);
    ReportExportEnd(exchange::ExportArticles(source, noFolder, control), noFolder,
                    std::chrono::milliseconds(0), host);
    if (access("/dev/full", W_OK) == 0)
        ReportExportEnd(exchange::ExportArticles(source, "/dev/full", control), "/dev/full",
                        std::chrono::milliseconds(0), host);
    EXPECT_TRUE(host.notes.empty()) << "a failure is said in its box only";
    ASSERT_GE(boxes_->shown().size(), 1u);
    EXPECT_EQ(boxes_->shown()[0].text,
              "Cannot create the export file " + noFolder +
                  ": No such file or directory.\nChoose another folder, or a file that you may "
                  "write.");
    EXPECT_EQ(boxes_->shown()[0].caption, "Export");
    if (boxes_->shown().size() > 1) {
        EXPECT_EQ(boxes_->shown()[1].text,
                  "Writing the export file /dev/full failed: No space left on device.\nThe file "
                  "is incomplete: it holds 0 of the 4 articles.");
    }

    exchange::ExportReport r;
    r.end = exchange::ExportEnd::ReadFailed;
    r.written = 2;
    r.total = 4;
    EXPECT_EQ(ExportEndMessage(r, "/out.txt"),
              "The export ended early because an article could not be read (see the message "
              "before).\nThe file /out.txt is incomplete: it holds 2 of the 4 articles.");
    for (exchange::ExportEnd end : {exchange::ExportEnd::Completed, exchange::ExportEnd::Stopped,
                                    exchange::ExportEnd::NoMemory}) {
        r.end = end;
        EXPECT_EQ(ExportEndMessage(r, "/out.txt"), "");
    }
}

// An export that completed or was stopped says what it wrote in the status
// bar, and in a box as well when it took a while.
TEST_F(ExchangeFiles, AnExportSaysWhatItWroteAndABoxWhenItTookAWhile) {
    makeCatalogue();
    exchange::ExportSource source;
    source.catalogue = catalogue_.get();
    exchange::ExchangeControl control;
    const std::string file = (dir_.path() / "out.txt").string();
    struct Case {
        std::chrono::milliseconds took;
        bool box;
    };
    for (const Case& c : {Case{std::chrono::milliseconds(200), false},
                          Case{kExportBoxAfter + std::chrono::milliseconds(1), true}}) {
        boxes_->clear();
        shell::RecordingWindowHost host(800, 400, 8, 16);
        ReportExportEnd(exchange::ExportArticles(source, file, control), file, c.took, host);
        const std::string said = "4 articles were exported to " + file + ".";
        EXPECT_EQ(host.notes, std::vector<std::string>{said});
        ASSERT_EQ(boxes_->shown().size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(boxes_->shown()[0].text, said);
            EXPECT_EQ(boxes_->shown()[0].icon, platform::Icon::Information);
        }
    }
    const display::RegionalSettings before = display::Regional();
    display::SetRegionalSettings({",", "M/d/yy", ","});
    exchange::ExportReport r;
    r.end = exchange::ExportEnd::Stopped;
    r.written = 1200;
    r.total = 3000;
    EXPECT_EQ(ExportDoneText(r, "/out.txt"),
              "The export was stopped: /out.txt holds 1,200 of the 3,000 articles.");
    r.end = exchange::ExportEnd::Completed;
    r.written = 1;
    EXPECT_EQ(ExportDoneText(r, "/out.txt"), "One article was exported to /out.txt.");
    display::SetRegionalSettings(before);
}

}  // namespace
}  // namespace articles
