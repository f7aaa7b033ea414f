// The import and export loops over real catalogues.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/Export.h"
#include "exchange/Import.h"
#include "exchange/TextEncoding.h"
#include "platform/Cp1252.h"
#include "platform/MessageBox.h"
#include "recordlists/RecordList.h"
#include "store/Catalogue.h"
#include "store/ImportMark.h"
#include "store/Records.h"
#include "support/Catalogues.h"
#include "support/Files.h"
#include "support/ManualClock.h"
#include "tabrixdb/testing/file_systems.h"

namespace exchange {
namespace {

namespace fs = std::filesystem;
using store::ArticleRecord;
using store::RecPos;
using store::TextOf;

constexpr int kA = 0;  // slot of the first catalogue
constexpr int kB = 1;  // slot of the second catalogue

using support::ReadFile;
using support::WriteFile;

[[maybe_unused]] const bool kHandler = support::UseFileHandler();

// An exchange line from its fields, ended by `end`.
std::string L(const std::vector<std::string>& fields, const char* end = "\r\n") {
    // Tabs go between fields and not after the last one, so a trailing empty string in `fields`
    // shows up as a final tab. The import treats that differently from a line with one field less.
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        line += (i ? "\t" : "") + fields[i];
    }
    return line + end;
}

// Builds a line that the import accepts: month 5, day 0, year 90, volume 3.1, page 42, an empty
// description written as one space, then the keywords. `keywords` goes in unescaped, so tabs
// inside it make several keyword fields.
std::string Article(const std::string& name, const std::string& location,
                    const std::string& keywords = "K", const char* end = "\r\n") {
    return L({name, location, "5", "0", "90", "3", "1", "42", " ", keywords}, end);
}

// Everything a catalogue shows, in index order: articles by name with all
// fields, keywords and locations by name (K7, L10) and by usage (K8, L11)
// with their counts, and the three record counts. With `fold`, keyword and location names are
// upper-cased: which spelling a record keeps depends on the order in which
// articles were added.
std::string Dump(store::Catalogue& c, bool fold = false) {
    // Used for keyword and location names only. The article lines are never folded, so a change of
    // spelling inside an article shows up even with `fold` set.
    auto name = [fold](std::string_view text) {
        return fold ? platform::AnsiUpper(text) : std::string(text);
    };
    std::ostringstream out;
    ArticleRecord a;
    // Position 0 means there is no further record. `findNext` continues from the record in `a`, so
    // the read in the body has to fill `a` before the loop steps on.
    for (RecPos p = c.first(store::Order::ArticleName).position; p != 0;
         p = c.findNext(a).position) {
        if (!c.read(p, a).ok()) {
            return "read failed";
        }
        out << "A " << FormatExchangeLine(a);
    }
    for (store::KeywordOrder order : {store::KeywordOrder::ByName, store::KeywordOrder::ByUsage}) {
        store::KeywordRecord k;
        // The read stands in the loop condition because `findNext` needs the record in `k` to go
        // on from. A failed read ends this listing where it is, while the record counts at the end
        // of the dump are still written.
        for (RecPos p = c.first(store::OrderOf(order)).position; p != 0 && c.read(p, k).ok();
             p = c.findNext(order, k).position) {
            // The addition binds tighter than `<<`, so the order's number is added to 7 first:
            // ByName, as 0, prints K7 and ByUsage, as 1, prints K8.
            out << "K" << 7 + static_cast<int>(order) << ' ' << name(TextOf(k.name)) << ' '
                << k.count << '\n';
        }
    }
    for (store::LocationOrder order :
         {store::LocationOrder::ByName, store::LocationOrder::ByUsage}) {
        store::LocationRecord l;
        for (RecPos p = c.first(store::OrderOf(order)).position; p != 0 && c.read(p, l).ok();
             p = c.findNext(order, l).position) {
            // The casts make these fields print as numbers even where a field is one byte wide,
            // which a stream would write as a character.
            out << "L" << 10 + static_cast<int>(order) << ' ' << name(TextOf(l.name)) << ' '
                << int(l.month) << ' ' << int(l.day) << ' ' << int(l.year) << ' '
                << int(l.volumeMajor) << ' ' << int(l.volumeMinor) << ' ' << l.count << '\n';
        }
    }
    out << "N " << c.recordCount(store::RecordKind::Article).value << ' '
        << c.recordCount(store::RecordKind::Keyword).value << ' '
        << c.recordCount(store::RecordKind::Location).value << '\n';
    return out.str();
}

class ExchangeLoop : public ::testing::Test {
  protected:
    void SetUp() override {
        Recreate(a_, kA, "a.dat");
        Recreate(b_, kB, "b.dat");
        boxes_->clear();
    }

    void TearDown() override {
        a_.reset();
        b_.reset();
        EXPECT_FALSE(recordlists::ListPoolExists());
    }

    // Replaces the catalogue in `slot` with a new, empty one.
    void Recreate(std::unique_ptr<store::Catalogue>& catalogue, int slot, const char* name) {
        catalogue.reset();
        store::Catalogue::Opened created =
            store::Catalogue::Create(slot, (dir_.path() / name).string());
        ASSERT_TRUE(created.status.ok());
        catalogue = std::move(created.value);
    }

    ImportReport ImportText(store::Catalogue& catalogue, const std::string& bytes) {
        const fs::path p = dir_.path() / ("in" + std::to_string(files_++) + ".txt");
        WriteFile(p, bytes);
        ExchangeControl control;
        return ImportArticles(catalogue, p.string(), control);
    }

    // Exports the whole catalogue and returns the file's bytes.
    std::string ExportAll(store::Catalogue& catalogue, ExportReport* report = nullptr) {
        const fs::path p = dir_.path() / ("out" + std::to_string(files_++) + ".txt");
        ExportSource source;
        source.catalogue = &catalogue;
        ExchangeControl control;
        ExportReport r = ExportArticles(source, p.string(), control);
        if (report) {
            *report = r;
        }
        return ReadFile(p);
    }

    // Turns each problem that `verify` lists into a failure of its own without ending the test. An
    // empty list passes.
    void ExpectSound(store::Catalogue& catalogue) {
        const std::vector<std::string> problems = catalogue.verify();
        for (const auto& p : problems) {
            ADD_FAILURE() << p;
        }
    }

    support::TempDir dir_{"exchange-test"};
    int files_ = 0;
    std::unique_ptr<store::Catalogue> a_, b_;
    platform::ScopedRecordingMessages boxes_;
};

// A file with shared keywords and locations in several spellings, an empty
// description, a year after 1999 and code page 1252 letters.
const std::string kMixed =
    L({"Sorting Notes", "Monthly Review", "5", "0", "90", "3", "1", "42", " ", "SORT", "TREES"}) +
    L({"Balanced trees", "MONTHLY REVIEW", "5", "0", "90", "3", "1", "7", "AVL and red-black",
       "Trees", "balance"}) +
    L({"Hashing", "Monthly Review", "6", "1", "90", "3", "2", "0", " ", "hash", "SORT"}) +
    L({"Later year", "Quarterly", "16", "0", "2024", "0", "0", "32767", "winter 2024", "trees"}) +
    L({"Caf\xe9",
       "\xc9"
       "cole",
       "13", "0", "91", "0", "7", "3", "",
       "\x9a"
       "ach",
       "\x8a"
       "ACH",
       "\x9c"
       "uvre",
       "\x8c"
       "UVRE",
       "\x9e"
       "ivot",
       "\x8e"
       "IVOT",
       "\xff"
       "e",
       "\x9f"
       "E"});

TEST_F(ExchangeLoop, ExportedCatalogueImportsTheSame) {
    ImportReport in = ImportText(*a_, kMixed);
    ASSERT_EQ(in.end, ImportEnd::EndOfFile);
    EXPECT_EQ(in.added, 5u);
    EXPECT_EQ(in.linesRead, 5u);
    EXPECT_TRUE(boxes_->shown().empty());

    ExportReport out;
    const std::string exported = ExportAll(*a_, &out);
    EXPECT_EQ(out.end, ExportEnd::Completed);
    EXPECT_EQ(out.total, 5u);
    EXPECT_EQ(out.written, 5u);

    ImportReport again = ImportText(*b_, exported);
    EXPECT_EQ(again.end, ImportEnd::EndOfFile);
    EXPECT_EQ(again.added, 5u);
    EXPECT_EQ(Dump(*a_, true), Dump(*b_, true));
    EXPECT_EQ(ExportAll(*b_), exported);
    ExpectSound(*a_);
    ExpectSound(*b_);

    // What the first catalogue holds, spot-checked: one keyword for each
    // pair of spellings, in the spelling first added, and counts by article.
    const std::string dump = Dump(*a_);
    EXPECT_NE(dump.find("K7 TREES 3\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("K7 SORT 2\n"), std::string::npos);
    EXPECT_NE(dump.find("K7 \x9a"
                        "ach 1\n"),
              std::string::npos);
    EXPECT_NE(dump.find("L10 Monthly Review 5 0 90 3 1 2\n"), std::string::npos);
    EXPECT_NE(dump.find("L10 Quarterly 16 0 124 0 0 1\n"), std::string::npos);
    EXPECT_NE(dump.find("N 5 8 4\n"), std::string::npos) << dump;
    // The empty description went out as one space and came back empty.
    EXPECT_NE(
        exported.find("Sorting Notes\tMonthly Review\t5\t0\t90\t3\t1\t42\t \tSORT\tTREES\r\n"),
        std::string::npos);
}

TEST_F(ExchangeLoop, LineEndsAllImportTheSame) {
    ASSERT_EQ(ImportText(*a_, kMixed).added, 5u);
    // The later dumps are compared without folding, because these files add the articles in the
    // same order and so have to leave the same spellings.
    const std::string expected = Dump(*a_);

    auto convert = [](std::string s, const char* end) {
        std::string out;
        for (std::size_t i = 0; i < s.size(); ++i) {
            // Matches the CR and LF as a pair and then steps over the LF, so a pair is replaced by
            // one `end` and not two. At the last character the comparison is shorter than two and
            // fails, which copies that character as it is.
            if (s.compare(i, 2, "\r\n") == 0) {
                out += end;
                ++i;
            } else {
                out += s[i];
            }
        }
        return out;
    };
    // In the last case a line is followed by an empty line ended by CR LF and another ended by LF
    // alone. The line without a break loses just its final CR LF, so the end of the file has to
    // complete it.
    const std::vector<std::pair<const char*, std::string>> files = {
        {"LF", convert(kMixed, "\n")},
        {"CR", convert(kMixed, "\r")},
        {"last line without a break", kMixed.substr(0, kMixed.size() - 2)},
        {"empty lines between", convert(kMixed, "\r\n\r\n\n")},
    };
    for (const auto& [label, bytes] : files) {
        SCOPED_TRACE(label);
        // A fresh catalogue for each form; otherwise the articles of the round before would be
        // refused as duplicates.
        Recreate(b_, kB, "b.dat");
        ImportReport r = ImportText(*b_, bytes);
        EXPECT_EQ(r.end, ImportEnd::EndOfFile);
        EXPECT_EQ(r.added, 5u);
        EXPECT_EQ(Dump(*b_), expected);
    }
}

TEST_F(ExchangeLoop, FirstBadLineEndsTheImportSilently) {
    const std::string good1 = Article("First", "Mag", "K1");
    const std::string good3 = Article("Third", "Mag", "K3");
    struct Case {
        const char* label;
        std::string line;
        ExchangeFieldId field;
        LineFault fault;
    };
    // The lengths are one above what fits: MaximalArticleSurvivesStoreExportAndImport stores a
    // name of 127 bytes, a location of 63 and keywords of 63. The strings with a NUL are built
    // with an explicit length, because a plain literal would end at the NUL. The last case has no
    // keyword field, which alone would let the line be passed over, but the NUL still makes it
    // bad.
    const std::vector<Case> cases = {
        {"day 45", L({"Second", "Mag", "5", "45", "90", "3", "1", "42", " ", "K2"}),
         ExchangeFieldId::Day, LineFault::OutOfRange},
        {"name of 128", Article(std::string(128, 'n'), "Mag"), ExchangeFieldId::Name,
         LineFault::TooLong},
        {"location of 64", Article("Second", std::string(64, 'm')), ExchangeFieldId::Location,
         LineFault::TooLong},
        {"keyword of 64", Article("Second", "Mag", std::string(64, 'k')), ExchangeFieldId::Keyword,
         LineFault::TooLong},
        // Stored, these would shift the fields read back.
        {"empty name", Article("", "Mag"), ExchangeFieldId::Name, LineFault::Empty},
        {"empty location", Article("Second", ""), ExchangeFieldId::Location, LineFault::Empty},
        {"NUL in the name", Article(std::string("Sec\0ond", 7), "Mag"), ExchangeFieldId::Name,
         LineFault::NulByte},
        {"NUL in a keyword", Article("Second", "Mag", std::string("K\0\t2", 4)),
         ExchangeFieldId::Keyword, LineFault::NulByte},
        {"NUL in a line without keywords",
         L({"Second", "Mag", "5", "0", std::string("9\0", 2), "3"}), ExchangeFieldId::Year,
         LineFault::NulByte},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Recreate(a_, kA, "a.dat");
        boxes_->clear();
        // The bad line stands between two good ones. One article added shows that the line before
        // it stays and that the good line after it is no longer imported.
        ImportReport r = ImportText(*a_, good1 + c.line + good3);
        EXPECT_EQ(r.end, ImportEnd::BadLine);
        EXPECT_EQ(r.line, 2u);
        EXPECT_EQ(r.badLine.field, c.field);
        EXPECT_EQ(r.badLine.fault, c.fault);
        EXPECT_EQ(r.added, 1u);
        // The bad line counts as read, though it adds nothing.
        EXPECT_EQ(r.linesRead, 2u);
        EXPECT_TRUE(r.ran());
        EXPECT_TRUE(boxes_->shown().empty());
        EXPECT_EQ(a_->recordCount(store::RecordKind::Article).value, 1);
        ExpectSound(*a_);
    }
}

TEST_F(ExchangeLoop, DuplicateArticleIsRefusedAndEndsTheImport) {
    // The third line differs from the first in case and in its keyword, and is still the same
    // article. The fourth would be accepted, so a count of 2 afterwards shows that the import
    // ended at the refusal.
    ImportReport r = ImportText(*a_, Article("Same", "Mag") + Article("Other", "Mag") +
                                         Article("SAME", "MAG", "X") + Article("Later", "Mag"));
    EXPECT_EQ(r.end, ImportEnd::Refused);
    EXPECT_EQ(r.line, 3u);
    EXPECT_EQ(r.added, 2u);
    ASSERT_EQ(boxes_->shown().size(), 1u);
    // The message names the article as the refused line spells it, not as the catalogue holds it.
    EXPECT_EQ(boxes_->shown()[0].text, "Could not add duplicate article 'SAME'");
    EXPECT_EQ(a_->recordCount(store::RecordKind::Article).value, 2);
    // The report carries the store's status of the refusal.
    EXPECT_EQ(r.status.where, "AddArticleRecord");
    EXPECT_EQ(r.status.error, 2);  // the key was there already
    EXPECT_TRUE(r.status.reported);
    ExpectSound(*a_);
}

TEST_F(ExchangeLoop, ExportOfAnArticleThatCannotBeReadEndsWithTheStoresStatus) {
    ASSERT_EQ(ImportText(*a_, Article("Alpha", "Mag") + Article("Beta", "Mag")).added, 2u);
    recordlists::RecordList results;
    ASSERT_TRUE(results.add(a_->first(store::Order::ArticleName).position));
    ASSERT_TRUE(results.add(7));  // no record there
    ExportSource source;
    source.catalogue = a_.get();
    source.results = &results;
    const fs::path p = dir_.path() / "read.txt";
    ExchangeControl control;
    const ExportReport r = ExportArticles(source, p.string(), control);
    EXPECT_EQ(r.end, ExportEnd::ReadFailed);
    EXPECT_EQ(r.total, 2u);
    EXPECT_EQ(r.written, 1u);
    EXPECT_EQ(r.status.where, "ReadArticleRecord");
    EXPECT_TRUE(r.status.reported);
    ASSERT_EQ(boxes_->shown().size(), 1u);  // the store's box, and no other
    EXPECT_EQ(boxes_->shown()[0].caption, "ReadArticleRecord");
    EXPECT_EQ(ReadFile(p), Article("Alpha", "Mag"));  // the line before stays
}

TEST_F(ExchangeLoop, LinesWithoutKeywordsArePassedOver) {
    // This line ends after the description, with no tab behind it, so it has nine fields and no
    // keyword field. It adds no article and does not end the import, and neither do the two empty
    // lines that follow it.
    const std::string noKeywords = L({"Skipped", "Mag", "5", "0", "90", "3", "1", "42", "desc"});
    ImportReport r =
        ImportText(*a_, Article("One", "Mag") + noKeywords + "\r\n\n" + Article("Two", "Mag"));
    EXPECT_EQ(r.end, ImportEnd::EndOfFile);
    EXPECT_EQ(r.added, 2u);
    EXPECT_TRUE(boxes_->shown().empty());
    ExpectSound(*a_);
}

// Three lines of 4,991 keyword fields each used to add 47 junk articles (the
// fields after the 100th read as lines of their own); now the first of them
// ends the import as a bad line, and no keyword is dropped without a word.
TEST_F(ExchangeLoop, MoreThanAHundredKeywordFieldsEndTheImportAtThatLine) {
    std::string wide;
    for (int n = 1; n <= 3; ++n) {
        // Nine fields and no line end; the loop below appends the keyword fields, which makes
        // 5,000 fields in each of the three lines.
        wide += L({"Wide " + std::to_string(n), "Mag", "0", "0", "0", "0", "0", "0", " "}, "");
        for (int i = 1; i <= 4991; ++i) {
            wide += "\tK" + std::to_string(i) + std::string(8, 'x');
        }
        wide += "\r\n";
    }
    ImportReport r = ImportText(*a_, Article("One", "Mag") + wide);
    EXPECT_EQ(r.end, ImportEnd::BadLine);
    EXPECT_EQ(r.line, 2u);
    EXPECT_EQ(r.badLine.fault, LineFault::TooManyKeywords);
    EXPECT_EQ(r.added, 1u);
    EXPECT_EQ(a_->recordCount(store::RecordKind::Article).value, 1);
    ExpectSound(*a_);
}

// A file that is valid UTF-8 imports, read as UTF-8, as the same articles as
// its code page 1252 form; a byte-order mark at its start is passed over. The
// export writes either form.
TEST_F(ExchangeLoop, Utf8FilesImportAndExportAsCodePage1252Files) {
    const std::string utf8 = "\xef\xbb\xbf" + platform::Cp1252ToUtf8(kMixed);
    ASSERT_EQ(ScanText(utf8), FileText::Utf8);
    const fs::path p = dir_.path() / "utf8.txt";
    WriteFile(p, utf8);
    ExchangeControl control;
    ImportOptions options;
    options.encoding = TextEncoding::Utf8;
    ImportReport r = ImportArticles(*a_, p.string(), control, options);
    EXPECT_EQ(r.end, ImportEnd::EndOfFile);
    EXPECT_EQ(r.added, 5u);
    ASSERT_EQ(ImportText(*b_, kMixed).added, 5u);
    EXPECT_EQ(Dump(*a_), Dump(*b_));
    ExpectSound(*a_);

    ExportSource source;
    source.catalogue = a_.get();
    const fs::path out = dir_.path() / "out-utf8.txt";
    ASSERT_EQ(ExportArticles(source, out.string(), control, TextEncoding::Utf8).end,
              ExportEnd::Completed);
    EXPECT_EQ(ReadFile(out), platform::Cp1252ToUtf8(ExportAll(*a_)));

    // A character that code page 1252 lacks makes its line bad.
    Recreate(a_, kA, "a.dat");
    WriteFile(p, Article("One", "Mag") + Article("\xce\xa9mega", "Mag"));
    r = ImportArticles(*a_, p.string(), control, options);
    EXPECT_EQ(r.end, ImportEnd::BadLine);
    EXPECT_EQ(r.line, 2u);
    EXPECT_EQ(r.badLine.fault, LineFault::NotCp1252);
    EXPECT_EQ(r.added, 1u);
}

// With skipDuplicates, articles the catalogue holds already are counted and
// named instead of ending the import: a stopped import can be finished.
// A UTF-8 byte-order mark is no part of the first name: it is passed over
// in either character set, and without a given encoding it says UTF-8 (it
// used to be stored as "\xef\xbb\xbf" read as code page 1252).
TEST_F(ExchangeLoop, AByteOrderMarkIsPassedOverAndChoosesUtf8) {
    const std::string body = "Caf\xc3\xa9\tMag\t1\t0\t90\t0\t0\t1\t \tK\r\n";
    const fs::path p = dir_.path() / "marked.txt";
    WriteFile(p, "\xef\xbb\xbf" + body);
    struct Case {
        const char* label;
        std::optional<TextEncoding> encoding;
        const char* name;
    };
    const Case cases[] = {
        {"not given", std::nullopt, "Caf\xe9"},
        {"UTF-8", TextEncoding::Utf8, "Caf\xe9"},
        {"code page 1252", TextEncoding::Cp1252, "Caf\xc3\xa9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Recreate(b_, kB, "b.dat");
        ExchangeControl control;
        ImportOptions options;
        options.encoding = c.encoding;
        const ImportReport r = ImportArticles(*b_, p.string(), control, options);
        EXPECT_EQ(r.end, ImportEnd::EndOfFile);
        ASSERT_EQ(r.added, 1u);
        ArticleRecord a;
        ASSERT_TRUE(b_->read(b_->first(store::Order::ArticleName).position, a).ok());
        EXPECT_EQ(TextOf(a.name), c.name);
    }
    // Without a mark, a file is code page 1252 unless told otherwise.
    EXPECT_EQ(ImportText(*a_, body).added, 1u);
    ArticleRecord a;
    ASSERT_TRUE(a_->read(a_->first(store::Order::ArticleName).position, a).ok());
    EXPECT_EQ(TextOf(a.name), "Caf\xc3\xa9");
}

TEST_F(ExchangeLoop, SkippedDuplicatesAreCountedAndNamed) {
    const std::string text = Article("One", "Mag") + Article("Two", "Mag") +
                             Article("Three", "Mag") + Article("Four", "Mag");
    const fs::path p = dir_.path() / "four.txt";
    WriteFile(p, text);
    ExchangeControl control;
    control.progress = [&](std::uint64_t) { control.stop = true; };
    ImportReport r = ImportArticles(*a_, p.string(), control);
    ASSERT_EQ(r.end, ImportEnd::Stopped);
    EXPECT_EQ(r.line, 1u);
    EXPECT_EQ(r.added, 1u);

    // Without the option the first duplicate ends the import, and the report
    // says it was a duplicate.
    control.progress = nullptr;
    r = ImportArticles(*a_, p.string(), control);
    EXPECT_EQ(r.end, ImportEnd::Refused);
    EXPECT_TRUE(r.refusedDuplicate);
    EXPECT_EQ(r.refusedName, "One");
    EXPECT_EQ(r.line, 1u);
    ASSERT_EQ(boxes_->shown().size(), 1u);
    EXPECT_EQ(boxes_->shown()[0].text, "Could not add duplicate article 'One'");

    boxes_->clear();
    ImportOptions options;
    options.skipDuplicates = true;
    r = ImportArticles(*a_, p.string(), control, options);
    EXPECT_EQ(r.end, ImportEnd::EndOfFile);
    EXPECT_EQ(r.added, 3u);
    EXPECT_EQ(r.skipped, 1u);
    ASSERT_EQ(r.skippedArticles.size(), 1u);
    EXPECT_EQ(r.skippedArticles[0].line, 1u);
    EXPECT_EQ(r.skippedArticles[0].name, "One");
    EXPECT_TRUE(boxes_->shown().empty());  // no duplicate box for a skipped article

    r = ImportArticles(*a_, p.string(), control, options);
    EXPECT_EQ(r.added, 0u);
    EXPECT_EQ(r.skipped, 4u);
    EXPECT_EQ(r.skippedArticles.back().line, 4u);
    ExpectSound(*a_);
}

// A file cut short while it is read ends the import with its own end, not as
// a whole file; the line being read is not added.
TEST_F(ExchangeLoop, FileCutShortWhileReadEndsWithAWarning) {
    std::string text;
    for (int n = 0; n < 4000; ++n) {
        text += Article("Article " + std::to_string(n), "Mag");
    }
    const fs::path p = dir_.path() / "shrinking.txt";
    WriteFile(p, text);
    ExchangeControl control;
    bool cut = false;
    control.progress = [&](std::uint64_t) {
        if (!cut) {
            cut = true;
            // Another program truncates the file after the first line.
            fs::resize_file(p, 100000);
        }
    };
    ImportReport r = ImportArticles(*a_, p.string(), control);
    EXPECT_EQ(r.end, ImportEnd::FileShrank);
    EXPECT_EQ(r.fileSize, text.size());
    EXPECT_LE(r.position, 100000u);
    EXPECT_GT(r.added, 0u);
    EXPECT_EQ(ImportEndText(r.end), "the file became shorter while it was read");
    ExpectSound(*a_);

    // The whole file read to its end is not cut short.
    Recreate(a_, kA, "a.dat");
    WriteFile(p, text.substr(0, 100000));
    control.progress = nullptr;
    EXPECT_EQ(ImportArticles(*a_, p.string(), control).end, ImportEnd::EndOfFile);
}

TEST_F(ExchangeLoop, ArticleWithoutKeywordsSurvivesExportAndImport) {
    // An empty keyword field makes the line an article without keywords.
    ImportReport in = ImportText(
        *a_, L({"Bare", "Mag", "1", "2", "91", "0", "0", "5", "d", ""}) + Article("Other", "Mag"));
    ASSERT_EQ(in.added, 2u);
    // The export has to write the empty keyword field for "Bare" too. Without its tab the line
    // would have nine fields, and the second import would pass over it and add one article instead
    // of two.
    const std::string exported = ExportAll(*a_);
    ImportReport again = ImportText(*b_, exported);
    EXPECT_EQ(again.end, ImportEnd::EndOfFile);
    EXPECT_EQ(again.added, 2u);
    EXPECT_EQ(Dump(*b_), Dump(*a_));
    ExpectSound(*b_);
}

TEST_F(ExchangeLoop, MaximalArticleSurvivesStoreExportAndImport) {
    ArticleRecord r;
    // Each text ends in a byte above 127 and has the greatest length that fits: 127 for the name,
    // 63 for the location and 1,023 for the description. A text cut by one byte would lose that
    // last letter.
    store::SetText(r.name, std::string(126, 'N') + "\xe9");
    store::SetText(r.location, std::string(62, 'L') + "\x9a");
    store::SetText(r.description, std::string(1022, 'D') + "\xff");
    r.month = 16;
    r.day = 31;
    r.year = 99;
    r.volumeMajor = 255;
    r.volumeMinor = 255;
    r.page = 32767;
    for (std::size_t i = 0; i < store::kKeywordSlots; ++i) {
        // The numbers 100 to 199 make the keywords distinct, so they become 100 records. With 60
        // letters behind the number each has 63 bytes.
        std::string k = std::to_string(100 + i) + std::string(60, 'k');
        store::SetText(r.keywords[i], k);
    }
    const store::Result<RecPos> added = a_->addArticle(r);
    ASSERT_TRUE(added.status.ok());
    const RecPos pos = a_->find(r).position;
    ASSERT_NE(pos, 0u);
    EXPECT_EQ(pos, added.value);
    ArticleRecord back;
    ASSERT_TRUE(a_->read(pos, back).ok());
    // Compares the two records by the line they would be exported as, which covers their fields
    // without depending on unused bytes behind the texts.
    EXPECT_EQ(FormatExchangeLine(back), FormatExchangeLine(r));

    const std::string exported = ExportAll(*a_);
    EXPECT_EQ(exported, FormatExchangeLine(r));
    ImportReport in = ImportText(*b_, exported);
    EXPECT_EQ(in.end, ImportEnd::EndOfFile);
    EXPECT_EQ(in.added, 1u);
    EXPECT_EQ(Dump(*b_), Dump(*a_));
    EXPECT_EQ(b_->recordCount(store::RecordKind::Keyword).value, 100);
    EXPECT_TRUE(boxes_->shown().empty());
    ExpectSound(*a_);
    ExpectSound(*b_);
}

TEST_F(ExchangeLoop, RepeatedKeywordsInOneArticleKeepTheCatalogueSound) {
    ImportReport r = ImportText(
        *a_, Article("One", "Mag", "Trees\tTREES\tTrees \ttrees") + Article("Two", "Mag", "TREES"));
    EXPECT_EQ(r.end, ImportEnd::EndOfFile);
    EXPECT_EQ(r.added, 2u);
    // The four keyword fields of the first article differ in case and in a trailing space and are
    // one keyword, which the second article shares.
    EXPECT_EQ(a_->recordCount(store::RecordKind::Keyword).value, 1);
    ExpectSound(*a_);
    // The article can be deleted again, which counts the keyword out.
    ArticleRecord one;
    store::SetText(one.name, "One");
    store::SetText(one.location, "Mag");
    one.month = 5;
    one.year = 90;
    one.volumeMajor = 3;
    one.volumeMinor = 1;
    const RecPos pos = a_->find(one).position;
    ASSERT_NE(pos, 0u);
    const store::Result<bool> deleted = a_->deleteArticle(pos);
    EXPECT_TRUE(deleted.value);
    EXPECT_TRUE(deleted.status.ok());
    EXPECT_TRUE(boxes_->shown().empty());
    // "Two" still uses the keyword, so its record stays after "One" is deleted. Counting it out
    // once for each repeated field of "One" would upset the count that `verify` checks.
    EXPECT_EQ(a_->recordCount(store::RecordKind::Keyword).value, 1);
    ExpectSound(*a_);
}

// Into an empty catalogue the import is one bulk group, committed at its
// end however long it runs; into one that holds articles it commits as its
// groups' time runs out; asked to commit every so many articles, it does so
// into an empty one too. Each leaves the same catalogue.
TEST_F(ExchangeLoop, AnImportIntoAnEmptyCatalogueCommitsOnceAtItsEnd) {
    auto import = [&](store::Catalogue& c, const std::string& text, std::uint32_t every,
                      std::chrono::milliseconds interval = std::chrono::hours(1)) {
        const fs::path p = dir_.path() / ("in" + std::to_string(files_++) + ".txt");
        WriteFile(p, text);
        ExchangeControl control;
        control.commitInterval = interval;
        control.commitEvery = every;
        std::vector<std::uint32_t> commits;
        control.committed = [&](std::uint32_t n) { commits.push_back(n); };
        const ImportReport r = ImportArticles(c, p.string(), control);
        EXPECT_EQ(r.end, ImportEnd::EndOfFile);
        EXPECT_EQ(r.added, commits.empty() ? 0u : commits.back());
        return commits;
    };
    std::string many;
    for (int i = 0; i < 600; ++i) many += Article("Article " + std::to_string(i), "Mag", "K\tL");
    const std::chrono::milliseconds atOnce(0);  // time for a commit after every line
    EXPECT_EQ(import(*a_, many, 0, atOnce), std::vector<std::uint32_t>{600});
    EXPECT_EQ(import(*b_, many, 200), (std::vector<std::uint32_t>{200, 400, 600, 600}));
    EXPECT_EQ(Dump(*b_), Dump(*a_));
    const std::string three =
        Article("Later 1", "Mag") + Article("Later 2", "Mag") + Article("Later 3", "Mag");
    const std::vector<std::uint32_t> later = import(*a_, three, 0, atOnce);
    EXPECT_GE(later.size(), 3u);
    EXPECT_EQ(later.front(), 1u);
    ExpectSound(*a_);
    ExpectSound(*b_);
}

TEST_F(ExchangeLoop, StopEndsEitherLoopAfterTheCurrentLine) {
    ExchangeControl control;
    std::vector<std::uint64_t> progress;
    control.progress = [&](std::uint64_t done) {
        progress.push_back(done);
        control.stop = true;
    };
    const fs::path in = dir_.path() / "in.txt";
    WriteFile(in, kMixed);
    control.stop = true;  // cleared when the loop starts
    ImportReport r = ImportArticles(*a_, in.string(), control);
    EXPECT_EQ(r.end, ImportEnd::Stopped);
    EXPECT_EQ(r.added, 1u);
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0], kMixed.find('\n'));  // the CR of the first line was read
    EXPECT_EQ(r.fileSize, kMixed.size());
    EXPECT_EQ(control.total, kMixed.size());

    ASSERT_EQ(ImportText(*b_, kMixed).added, 5u);
    progress.clear();
    ExportSource source;
    source.catalogue = b_.get();
    const fs::path out = dir_.path() / "out.txt";
    ExportReport e = ExportArticles(source, out.string(), control);
    EXPECT_EQ(e.end, ExportEnd::Stopped);
    EXPECT_EQ(e.written, 1u);
    EXPECT_EQ(e.total, 5u);
    EXPECT_EQ(control.total, 5u);
    EXPECT_EQ(progress, std::vector<std::uint64_t>{1});
    const std::string text = ReadFile(out);
    EXPECT_EQ(text.find("\r\n"), text.size() - 2);  // one complete line
}

// An import into a catalogue that fills up ends there: its report carries
// the store's "full" (for the message that says so), the groups committed
// before stay and the group being read is undone, nothing else shown.
TEST(ImportIntoAFullCatalogue, EndsWithTheFullStatusAndKeepsWhatItCommitted) {
    tabrixdb::MemoryFileSystem memory;
    tabrixdb::SetFileSystem(&memory);
    platform::ScopedRecordingMessages boxes;
    const std::string path = "/full/CAT.DAT";
    {
        auto made = support::NewCatalogue(2, path);
        ASSERT_NE(made, nullptr);
        ASSERT_TRUE(made->close().ok());
    }
    ASSERT_EQ(tabrixdb::FillUpCatalogueFile(memory, path, 16 * 1024), 0);
    store::Catalogue::Opened opened = store::Catalogue::Open(2, path);
    ASSERT_TRUE(opened.status.ok());
    store::Catalogue& catalogue = *opened.value;

    support::TempDir dir("full-import");
    const fs::path in = dir.path() / "in.txt";
    std::string text;
    for (int n = 0; n < 500; ++n)
        text += L({"Article " + std::to_string(n), "Mag", "5", "0", "90", "3", "1", "42",
                   std::string(300, 'd'), "K" + std::to_string(n)});
    WriteFile(in, text);
    ExchangeControl control;
    control.commitEvery = 3;
    const ImportReport r = ImportArticles(catalogue, in.string(), control);
    EXPECT_TRUE(r.status.is(store::Fault::Full)) << r.status.where;
    EXPECT_TRUE(r.end == ImportEnd::Refused || r.end == ImportEnd::WriteFailed);
    EXPECT_EQ(r.status.error, tabrixdb::kCatalogueFull);
    EXPECT_GT(r.added, 0u);
    EXPECT_LT(r.added, 500u);
    EXPECT_TRUE(boxes.service().shown().empty());
    EXPECT_EQ(catalogue.recordCount(store::RecordKind::Article).value,
              static_cast<std::int32_t>(r.added));
    EXPECT_EQ(catalogue.verify(), std::vector<std::string>{});
    ASSERT_TRUE(catalogue.close().ok());
    opened.value.reset();
    tabrixdb::SetFileSystem(nullptr);
}

// The import commits when a second of its clock has passed since the last
// commit, and at its end; never in between, however many lines it reads.
TEST_F(ExchangeLoop, ImportCommitsWhenItsClockSaysASecondHasPassed) {
    std::string text;  // LF ends: one step of the loop a line
    for (int n = 0; n < 10; ++n) text += Article("Article " + std::to_string(n), "Mag", "K", "\n");
    struct Case {
        std::chrono::milliseconds perLine;
        std::vector<std::uint32_t> commits;
    };
    const Case cases[] = {
        {std::chrono::milliseconds(0), {10}},
        {std::chrono::milliseconds(400), {3, 6, 9, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.perLine.count());
        Recreate(a_, kA, "a.dat");
        // Into a catalogue that holds articles: into an empty one the import
        // commits once, at its end (AnImportIntoAnEmptyCatalogueCommitsOnceAtItsEnd).
        ASSERT_EQ(ImportText(*a_, Article("Before", "Mag")).added, 1u);
        support::ManualClock clock;
        ExchangeControl control;
        control.clock = &clock;
        control.progress = [&](std::uint64_t) { clock.advance(c.perLine); };
        std::vector<std::uint32_t> commits;
        control.committed = [&](std::uint32_t n) { commits.push_back(n); };
        const fs::path p = dir_.path() / "ten.txt";
        WriteFile(p, text);
        const ImportReport r = ImportArticles(*a_, p.string(), control);
        EXPECT_EQ(r.end, ImportEnd::EndOfFile);
        EXPECT_EQ(r.added, 10u);
        EXPECT_EQ(commits, c.commits);
        EXPECT_EQ(a_->recordCount(store::RecordKind::Article).value, 11);
        ExpectSound(*a_);
    }
}

TEST_F(ExchangeLoop, ExportFollowsSelectionOrResultOrder) {
    ASSERT_EQ(
        ImportText(*a_, Article("Alpha", "Mag") + Article("Beta", "Mag") + Article("Gamma", "Mag"))
            .added,
        3u);
    auto find = [this](const char* name) {
        ArticleRecord r;
        store::SetText(r.name, name);
        store::SetText(r.location, "Mag");
        r.month = 5;
        r.year = 90;
        r.volumeMajor = 3;
        r.volumeMinor = 1;
        return a_->find(r).position;
    };
    recordlists::RecordList selection, results;
    ASSERT_TRUE(selection.add(find("Gamma")));
    ASSERT_TRUE(selection.add(find("Alpha")));
    ASSERT_TRUE(results.add(find("Beta")));
    ASSERT_TRUE(results.add(find("Alpha")));

    auto names = [&](const ExportSource& source) {
        const fs::path p = dir_.path() / ("sel" + std::to_string(files_++) + ".txt");
        ExchangeControl control;
        ExportReport r = ExportArticles(source, p.string(), control);
        EXPECT_EQ(r.end, ExportEnd::Completed);
        EXPECT_EQ(r.written, r.total);
        std::string text = ReadFile(p), out;
        for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
            out += text.substr(at, text.find('\t', at) - at) + " ";
        }
        return out;
    };
    ExportSource s;
    s.catalogue = a_.get();
    EXPECT_EQ(names(s), "Alpha Beta Gamma ");
    s.selection = &selection;
    s.results = &results;
    EXPECT_EQ(names(s), "Beta Alpha ");
    s.onlySelected = true;
    EXPECT_EQ(names(s), "Gamma Alpha ");
    s.selection = nullptr;
    EXPECT_EQ(names(s), "");  // only selected, nothing selected: an empty file
    recordlists::RecordList none;
    s.selection = &none;
    EXPECT_EQ(names(s), "");
    s.catalogue = nullptr;
    EXPECT_EQ(names(s), "");
}

TEST_F(ExchangeLoop, FilesThatCannotBeOpenedOrWritten) {
    ExchangeControl control;
    ImportReport in = ImportArticles(*a_, (dir_.path() / "missing.txt").string(), control);
    EXPECT_EQ(in.end, ImportEnd::CannotOpen);
    EXPECT_FALSE(in.ran());

    ASSERT_EQ(ImportText(*a_, kMixed).added, 5u);
    ExportSource source;
    source.catalogue = a_.get();
    ExportReport out = ExportArticles(source, (dir_.path() / "no" / "such.txt").string(), control);
    EXPECT_EQ(out.end, ExportEnd::CannotCreate);
    EXPECT_FALSE(out.ran());
    if (access("/dev/full", W_OK) == 0) {
        // A full disk is not a finished export.
        out = ExportArticles(source, "/dev/full", control);
        EXPECT_EQ(out.end, ExportEnd::WriteFailed);
        EXPECT_EQ(out.written, 0u);
        EXPECT_TRUE(out.ran());
    }
    EXPECT_TRUE(boxes_->shown().empty());
}

// A file opened as a catalogue is told apart from an exchange file by its
// first line: the fields of an article, the numbers in digits.
TEST_F(ExchangeLoop, AnExchangeFileIsKnownByItsFirstLine) {
    const struct {
        const char* what;
        std::string bytes;
        bool exchange;
    } cases[] = {
        {"an exported file", kMixed, true},
        {"after empty lines and a byte order mark", "\xEF\xBB\xBF\r\n\r\n" + kMixed, true},
        {"an article without keywords", L({"A", "B", "0", "0", "0", "0", "0", "0", " ", ""}), true},
        {"nine fields", L({"A", "B", "0", "0", "0", "0", "0", "0", " "}), false},
        {"a word for a number", L({"A", "B", "May", "0", "90", "0", "0", "0", " ", "K"}), false},
        {"a text of sentences", "Dear Ann,\nthe list you asked for follows.\n", false},
        {"a NUL in the line", std::string("A\tB\t0\t0\t0\t0\t0\t0\t \tK\0\r\n", 22), false},
        {"nothing but line ends", "\r\n\r\n", false},
        {"an empty file", "", false},
    };
    for (const auto& c : cases) {
        const fs::path p = dir_.path() / ("case" + std::to_string(files_++) + ".txt");
        WriteFile(p, c.bytes);
        EXPECT_EQ(LooksLikeExchangeFile(p.string()), c.exchange) << c.what;
    }
    EXPECT_FALSE(LooksLikeExchangeFile((dir_.path() / "a.dat").string())) << "a catalogue";
    EXPECT_FALSE(LooksLikeExchangeFile((dir_.path() / "missing.txt").string()));
}

// While an import runs, a mark beside the catalogue names its file; an
// import that a crash ended leaves it, and the next open says how many
// articles the catalogue holds and how to finish the import.
TEST_F(ExchangeLoop, AnInterruptedImportIsToldAtTheNextOpen) {
    const fs::path in = dir_.path() / "in.txt";
    WriteFile(in, kMixed);
    const std::string catalogue = a_->path();
    const std::string mark = store::ImportMarkPath(catalogue);
    bool markedWhileRunning = false;
    ExchangeControl control;
    control.progress = [&](std::uint64_t) {
        markedWhileRunning = markedWhileRunning || ReadFile(mark) == in.string();
    };
    const ImportReport report = ImportArticles(*a_, in.string(), control);
    ASSERT_EQ(report.end, ImportEnd::EndOfFile);
    EXPECT_TRUE(markedWhileRunning);
    EXPECT_FALSE(fs::exists(mark)) << "an import that ends takes its mark away";

    // As a kill during the import leaves it.
    a_.reset();
    WriteFile(mark, in.string());
    boxes_->clear();
    a_ = std::move(store::Catalogue::Open(kA, catalogue).value);
    ASSERT_NE(a_, nullptr);
    ASSERT_EQ(boxes_->shown().size(), 1u);
    EXPECT_EQ(boxes_->shown()[0].text,
              catalogue + " was not closed properly: an import from " + in.string() +
                  " was running when the program or the computer stopped. The catalogue holds "
                  "5 articles, every one that the import had finished. To add the rest, import "
                  "the file again with \"Skip articles already in the catalogue\" ticked.");
    EXPECT_FALSE(fs::exists(mark));
    a_.reset();
    boxes_->clear();
    a_ = std::move(store::Catalogue::Open(kA, catalogue).value);
    EXPECT_TRUE(boxes_->shown().empty()) << "told once";
}

}  // namespace
}  // namespace exchange
