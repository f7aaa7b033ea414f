// Merging another catalogue into one, and the HTML pages of a catalogue.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "exchange/HtmlExport.h"
#include "exchange/Merge.h"
#include "recordlists/RecordList.h"
#include "store/Catalogue.h"
#include "store/Records.h"
#include "support/Catalogues.h"
#include "support/Files.h"

namespace exchange {
namespace {

namespace fs = std::filesystem;
using store::ArticleRecord;
using store::RecPos;
using support::Article;
using support::ReadFile;

// The initialiser makes the call while the program starts, before a test body runs. Nothing reads
// the variable afterwards, hence maybe_unused.
[[maybe_unused]] const bool kHandler = support::UseFileHandler();

// The merge tests hold two catalogues open at the same time, so each is opened under its own
// number.
constexpr int kA = 0;
constexpr int kB = 1;

// The names of a catalogue's articles in name order.
std::vector<std::string> Names(store::Catalogue& c) {
    // findNext steps on from the record in a, so each position must be read before the next is
    // asked for. The walk ends at position 0 or at the first failed read, so a read error shows up
    // as a list that is too short.
    std::vector<std::string> names;
    ArticleRecord a;
    for (RecPos p = c.first(store::Order::ArticleName).position; p != 0 && c.read(p, a).ok();
         p = c.findNext(a).position)
        names.emplace_back(store::TextOf(a.name));
    return names;
}

// Walks the keywords in name order and returns the count stored in the matching record; it does
// not count articles itself. A keyword that is not there gives 0.
std::int32_t KeywordCount(store::Catalogue& c, std::string_view name) {
    store::KeywordRecord k;
    for (RecPos p = c.first(store::Order::KeywordName).position; p != 0 && c.read(p, k).ok();
         p = c.findNext(store::KeywordOrder::ByName, k).position)
        if (store::TextOf(k.name) == name)
            return k.count;
    return 0;
}

// Each problem that verify reports becomes a failure of its own, and none of them ends the test,
// so one run shows the whole list.
void ExpectSound(store::Catalogue& c) {
    for (const std::string& problem : c.verify()) ADD_FAILURE() << problem;
}

// The two catalogues overlap in one article: Shared is given the same name, magazine, date and
// keyword in both. A full merge therefore adds two articles, Beta and Gamma, to the two already in
// a_.
class Merge : public ::testing::Test {
  protected:
    void SetUp() override {
        a_ = support::NewCatalogue(kA, dir_.path("a.dat"),
                                   {Article("Alpha", "MAG A", {1, 0, 90}, {"Trees"}),
                                    Article("Shared", "MAG B", {2, 0, 91}, {"Lists"})});
        support::MakeCatalogueFile(otherPath_,
                                   {Article("Shared", "MAG B", {2, 0, 91}, {"Lists"}),
                                    Article("Beta", "MAG B", {2, 0, 91}, {"Trees", "Lists"}),
                                    Article("Gamma", "MAG C", {3, 0, 92}, {"Heaps"})});
        ASSERT_TRUE(a_);
    }

    // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value. A
    // failed open is recorded here, and callers test the pointer before they use it.
    std::unique_ptr<store::Catalogue> OpenOther(const std::string& path) {
        store::Catalogue::Opened opened = store::Catalogue::Open(kB, path, store::Access::ReadOnly);
        EXPECT_TRUE(opened.status.ok());
        return std::move(opened.value);
    }

    // The order of these members matters: otherPath_ is built from dir_, and a_ is destroyed
    // before the folder that holds its file.
    support::TempDir dir_{"merge-test"};
    std::string otherPath_ = dir_.path("b.dat");
    std::unique_ptr<store::Catalogue> a_;
};

TEST_F(Merge, AddsTheOtherArticlesSkipsAndListsDuplicatesAndLeavesTheOtherAsItWas) {
    // The bytes are taken before the other catalogue is opened and compared after it is closed, so
    // a write made while opening, merging or closing would show.
    const std::string before = ReadFile(otherPath_);
    {
        std::unique_ptr<store::Catalogue> other = OpenOther(otherPath_);
        ASSERT_TRUE(other);
        ExchangeControl control;
        const ImportReport r = MergeArticles(*a_, *other, control);
        EXPECT_EQ(r.end, ImportEnd::EndOfFile);
        EXPECT_EQ(r.entriesRead, 3u);
        EXPECT_EQ(r.added, 2u);
        EXPECT_EQ(r.skipped, 1u);
        ASSERT_EQ(r.skippedArticles.size(), 1u);
        // In name order the other catalogue runs Beta, Gamma, Shared, which makes the duplicate
        // entry 3.
        EXPECT_EQ(r.skippedArticles[0].name, "Shared");
        // Entries count the other catalogue's articles in name order.
        EXPECT_EQ(r.skippedArticles[0].place.entry, 3u);
        EXPECT_TRUE(other->close().ok());
    }
    EXPECT_EQ(Names(*a_), (std::vector<std::string>{"Alpha", "Beta", "Gamma", "Shared"}));
    // Counts from both sides add up: Trees is on Alpha and Beta, Lists on Shared and Beta. The
    // skipped copy of Shared must not raise Lists to 3.
    EXPECT_EQ(KeywordCount(*a_, "Trees"), 2);
    EXPECT_EQ(KeywordCount(*a_, "Lists"), 2);
    EXPECT_EQ(KeywordCount(*a_, "Heaps"), 1);
    EXPECT_EQ(a_->recordCount(store::RecordKind::Article).value, 4);
    // Beta appeared in the same issue as Shared, so it uses the location already there. Only the
    // MAG C issue is new, giving 3 locations for 4 articles.
    EXPECT_EQ(a_->recordCount(store::RecordKind::Location).value, 3);
    ExpectSound(*a_);
    EXPECT_EQ(ReadFile(otherPath_), before);
}

TEST_F(Merge, IntoItselfIsRefusedThroughAnyName) {
    const std::string link = dir_.path("link.dat");
    ASSERT_EQ(::symlink(a_->path().c_str(), link.c_str()), 0);
    // A hard link is a second name for the same file with no link to resolve, so comparing
    // resolved paths would not find it; the identity of the file has to be compared.
    const std::string hard = dir_.path("hard.dat");
    ASSERT_EQ(::link(a_->path().c_str(), hard.c_str()), 0);
    EXPECT_TRUE(SameFile(a_->path(), link));
    EXPECT_TRUE(SameFile(a_->path(), hard));
    EXPECT_FALSE(SameFile(a_->path(), otherPath_));
    // A path with no file behind it compares as different.
    EXPECT_FALSE(SameFile(a_->path(), dir_.path("missing.dat")));
    ExchangeControl control;
    // The refusal comes back as a report with an end and an error code, and the names checked
    // below show that the catalogue was left unchanged.
    const ImportReport same = MergeArticles(*a_, *a_, control);
    EXPECT_EQ(same.end, ImportEnd::CannotOpen);
    EXPECT_EQ(same.error, EINVAL);
    EXPECT_EQ(Names(*a_), (std::vector<std::string>{"Alpha", "Shared"}));
}

TEST_F(Merge, StopKeepsWhatWasCommittedAndAMergeAgainAddsTheRest) {
    {
        std::unique_ptr<store::Catalogue> other = OpenOther(otherPath_);
        ASSERT_TRUE(other);
        ExchangeControl control;
        // With a commit for each article and a stop asked for at the first progress call, Beta
        // goes in and Gamma does not. The callback holds control by reference, so control must
        // outlive the merge.
        control.commitEvery = 1;
        control.progress = [&control](std::uint64_t) { control.stop = true; };
        const ImportReport r = MergeArticles(*a_, *other, control);
        EXPECT_EQ(r.end, ImportEnd::Stopped);
        EXPECT_EQ(r.added, 1u);
        EXPECT_EQ(Names(*a_), (std::vector<std::string>{"Alpha", "Beta", "Shared"}));
        ExpectSound(*a_);
        EXPECT_TRUE(other->close().ok());
    }
    // The first handle was closed and released at the end of the block above, so kB is free to be
    // used again.
    std::unique_ptr<store::Catalogue> other = OpenOther(otherPath_);
    ASSERT_TRUE(other);
    ExchangeControl control;
    const ImportReport again = MergeArticles(*a_, *other, control);
    EXPECT_EQ(again.end, ImportEnd::EndOfFile);
    EXPECT_EQ(again.added, 1u);
    // Beta, committed by the stopped run, now counts as a duplicate beside Shared. Only Gamma is
    // left to add.
    EXPECT_EQ(again.skipped, 2u);
    EXPECT_EQ(Names(*a_), (std::vector<std::string>{"Alpha", "Beta", "Gamma", "Shared"}));
    ExpectSound(*a_);
}

// ---------------------------------------------------------------------------
// The HTML pages.

TEST(HtmlText, EscapesAndWritesCp1252AsUtf8) {
    // Byte 0x80 is the euro sign in code page 1252, U+20AC, and takes three bytes in UTF-8.
    // Control characters, the tab among them, and 0x81, which has no character in that code page,
    // become the replacement character U+FFFD.
    const struct {
        std::string in, out;
    } cases[] = {
        {"a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c&#39;"},
        {"Caf\xe9 \x80", "Caf\xc3\xa9 \xe2\x82\xac"},
        {"\x01tab\there", "\xef\xbf\xbdtab\xef\xbf\xbdhere"},
        {"\x81", "\xef\xbf\xbd"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(HtmlText(c.in), c.out) << c.in;
}

TEST(HtmlNames, PageNamesStayInTheirFolderAndAreKnownAgain) {
    // Letters are lowered and lose their accents, a run of other characters becomes one hyphen,
    // leading ones are dropped, and the text is cut at 40 characters. A name with nothing left,
    // such as "/", gives the number alone without a hyphen. The accented literal is split because
    // a hex escape would take the following c or a as further digits.
    const struct {
        std::string name, page;
    } cases[] = {
        {"TeX", "keyword-3-tex.html"},
        {"../../etc/passwd", "keyword-3-etc-passwd.html"},
        {".hidden", "keyword-3-hidden.html"},
        {"/", "keyword-3.html"},
        {"\xc9"
         "cole  Fran\xe7"
         "aise",
         "keyword-3-ecole-francaise.html"},
        {std::string(60, 'x'), "keyword-3-" + std::string(40, 'x') + ".html"},
    };
    for (const auto& c : cases) {
        const std::string page = KeywordPageName(3, c.name);
        EXPECT_EQ(page, c.page) << c.name;
        EXPECT_TRUE(IsKeywordPageName(page)) << page;
        EXPECT_FALSE(IsMagazinePageName(page)) << page;
        EXPECT_EQ(page.find('/'), std::string::npos);
    }
    EXPECT_TRUE(IsMagazinePageName(MagazinePageName(7, "Byte")));
    // Near misses: no number, a hyphen at the end, a double hyphen, a capital, another extension,
    // an unrelated name, and letters where the number belongs.
    for (const char* other : {"keyword-.html", "keyword-1-.html", "keyword-1-a--b.html",
                              "keyword-1-A.html", "keyword-1.htm", "notes.html", "keyword-x.html"})
        EXPECT_FALSE(IsKeywordPageName(other)) << other;
    // The folder and the extension are dropped, an upper-case extension too, and the name keeps
    // its own capitals.
    EXPECT_EQ(HtmlTitleFor("/home/ann/Articles.DAT"), "Articles");
}

// The catalogue is filled with text that would do harm if copied as it stands: markup in a name
// and a description, an ampersand in a keyword, and dots and slashes in a magazine and a keyword.
// Two articles share a magazine but not an issue, so magazines and issues have different counts.
class Html : public ::testing::Test {
  protected:
    void SetUp() override {
        cat_ = support::NewCatalogue(kA, dir_.path("Pages.dat"),
                                     {Article("<script>alert(1)</script>", "../MAG", {3, 0, 91},
                                              {"A&B", "Trees"}, "\"quoted\" & <b>"),
                                      Article("Second", "../MAG", {1, 0, 90}, {"Trees"}),
                                      Article("Third", "BYTE", {5, 1, 120}, {".."})});
        ASSERT_TRUE(cat_);
    }

    // Without results the whole catalogue is exported. A test that wants to stop the export passes
    // its own control; the others get a fresh one. The source only points at the catalogue, which
    // stays with the fixture.
    HtmlReport Export(const std::string& folder, const recordlists::RecordList* results = nullptr,
                      ExchangeControl* given = nullptr) {
        HtmlSource source;
        source.catalogue = cat_.get();
        source.results = results;
        source.title = "Pages & <More>";
        ExchangeControl control;
        return ExportHtml(source, folder, given ? *given : control);
    }

    // Every file under `folder`, relative to it.
    static std::set<std::string> Files(const std::string& folder) {
        // Folders are left out and the names sorted, so tests can compare the number of files and
        // look at each path.
        std::set<std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(folder))
            if (e.is_regular_file())
                files.insert(fs::relative(e.path(), folder).string());
        return files;
    }

    // Returns 0 when no article has the name, the same value that ends the walk.
    RecPos PositionOf(std::string_view name) {
        ArticleRecord a;
        for (RecPos p = cat_->first(store::Order::ArticleName).position;
             p != 0 && cat_->read(p, a).ok(); p = cat_->findNext(a).position)
            if (store::TextOf(a.name) == name)
                return p;
        return 0;
    }

    support::TempDir dir_{"html-test"};
    std::unique_ptr<store::Catalogue> cat_;
};

TEST_F(Html, WritesEscapedPagesInsideTheFolderWithTheCounts) {
    const std::string folder = dir_.path("site");
    const HtmlReport r = Export(folder);
    ASSERT_EQ(r.end, HtmlEnd::Completed);
    EXPECT_EQ(r.counts.articles, 3u);
    EXPECT_EQ(r.counts.keywords, 3u);
    EXPECT_EQ(r.counts.magazines, 2u);
    EXPECT_EQ(r.counts.issues, 3u);
    EXPECT_EQ(r.keywordPages, 3u);
    EXPECT_EQ(r.magazinePages, 2u);
    EXPECT_EQ(r.pages, 7u);  // index, keyword list, 3 keyword and 2 magazine pages
    EXPECT_EQ(r.rows, r.total);
    // An article has one row on its magazine's page and one on the page of each of its keywords: 3
    // magazine rows, and 1 for A&B, 2 for Trees and 1 for the dots.
    EXPECT_EQ(r.total, 3u + 4u);

    const std::set<std::string> files = Files(folder);
    EXPECT_EQ(files.size(), 8u);  // and the style sheet
    for (const std::string& f : files) {
        EXPECT_EQ(f.find(".."), std::string::npos) << f;
        if (f.starts_with("keywords/")) {
            EXPECT_TRUE(IsKeywordPageName(f.substr(9))) << f;
        } else if (f.starts_with("magazines/")) {
            EXPECT_TRUE(IsMagazinePageName(f.substr(10))) << f;
        } else {
            EXPECT_TRUE(f == "index.html" || f == "keywords.html" || f == "style.css") << f;
        }
    }
    // Taken as a path from the site folder, the magazine name ../MAG would lead here, one level
    // above it.
    EXPECT_FALSE(fs::exists(dir_.path("MAG")));

    // All files are joined so that a raw tag is caught wherever it was written. The searches after
    // it make sure the text was escaped and not just left out.
    std::string all;
    for (const std::string& f : files) all += ReadFile(fs::path(folder) / f);
    EXPECT_EQ(all.find("<script>"), std::string::npos);
    EXPECT_NE(all.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(all.find("&quot;quoted&quot; &amp; &lt;b&gt;"), std::string::npos);
    EXPECT_NE(all.find("A&amp;B"), std::string::npos);
    EXPECT_NE(all.find("Pages &amp; &lt;More&gt;"), std::string::npos);

    const std::string index = ReadFile(fs::path(folder) / "index.html");
    EXPECT_NE(index.find("<meta charset=\"utf-8\">"), std::string::npos);
    // The "<" after each number keeps 3 from matching 30 or 31.
    for (const char* row : {"Articles</th><td>3<", "Keywords</th><td>3<", "Magazines</th><td>2<",
                            "Issues</th><td>3<"})
        EXPECT_NE(index.find(row), std::string::npos) << row;
    // The magazine's issues in order: 1990 before 1991.
    const std::string mag =
        ReadFile(fs::path(folder) / "magazines" / MagazinePageName(1, "../MAG"));
    ASSERT_FALSE(mag.empty());
    // The word alert stands in the escaped name of the 1991 article. By name that article would
    // come first, since "<" sorts before "S", so this order can only come from the dates.
    EXPECT_LT(mag.find("Second"), mag.find("alert"));
}

TEST_F(Html, ASearchResultHasOnlyItsArticlesAndSaysSo) {
    recordlists::RecordList results;
    ASSERT_TRUE(results.add(PositionOf("Third")));
    const std::string folder = dir_.path("result");
    const HtmlReport r = Export(folder, &results);
    ASSERT_EQ(r.end, HtmlEnd::Completed);
    EXPECT_EQ(r.counts.articles, 1u);
    EXPECT_EQ(r.counts.keywords, 1u);
    EXPECT_EQ(r.counts.magazines, 1u);
    EXPECT_EQ(r.counts.issues, 1u);
    EXPECT_EQ(r.catalogueArticles, 3u);
    // The index, the keyword list, the style sheet, one keyword page and one magazine page.
    EXPECT_EQ(Files(folder).size(), 5u);
    const std::string index = ReadFile(fs::path(folder) / "index.html");
    EXPECT_NE(index.find("1 of the catalogue&#39;s 3 articles"), std::string::npos);
    // The search minds capitals, so the heading Magazines does not match; only the name of the
    // magazine left out would.
    EXPECT_EQ(index.find("MAG"), std::string::npos);
}

TEST_F(Html, ASecondExportReplacesTheEarlierPagesAndLeavesOtherFiles) {
    const std::string folder = dir_.path("again");
    ASSERT_EQ(Export(folder).end, HtmlEnd::Completed);
    // Three keywords never reach number 99, so the new export does not overwrite this page and has
    // to remove it.
    const std::string stale = folder + "/keywords/" + KeywordPageName(99, "Gone");
    support::WriteFile(stale, "old");
    support::WriteFile(folder + "/notes.txt", "mine");
    // A link in place of a page is replaced, its target left alone.
    const std::string target = dir_.path("target.txt");
    support::WriteFile(target, "keep");
    // The page must go first, as a symlink cannot be created over an existing file.
    fs::remove(folder + "/index.html");
    fs::create_symlink(target, folder + "/index.html");
    EXPECT_EQ(InspectHtmlFolder(folder), HtmlFolder::NotEmpty);
    ASSERT_EQ(Export(folder).end, HtmlEnd::Completed);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_EQ(ReadFile(folder + "/notes.txt"), "mine");
    EXPECT_EQ(ReadFile(target), "keep");
    EXPECT_FALSE(fs::is_symlink(folder + "/index.html"));

    // A subfolder that is a link is refused.
    const std::string outside = dir_.path("outside");
    fs::create_directory(outside);
    fs::remove_all(folder + "/keywords");
    fs::create_directory_symlink(outside, folder + "/keywords");
    // Writing through the link would put pages outside the chosen folder. The export ends with the
    // subfolder's name in the report, and the link's target stays empty.
    const HtmlReport refused = Export(folder);
    EXPECT_EQ(refused.end, HtmlEnd::CannotCreate);
    EXPECT_EQ(refused.file, "keywords");
    EXPECT_TRUE(fs::is_empty(outside));
}

TEST_F(Html, FolderStates) {
    const std::string file = dir_.path("file.txt");
    support::WriteFile(file, "x");
    fs::create_directory(dir_.path("empty"));
    EXPECT_EQ(InspectHtmlFolder(dir_.path("none")), HtmlFolder::Missing);
    EXPECT_EQ(InspectHtmlFolder(dir_.path("empty")), HtmlFolder::Empty);
    EXPECT_EQ(InspectHtmlFolder(file), HtmlFolder::NotAFolder);
    EXPECT_EQ(Export(file).end, HtmlEnd::CannotCreate);
    // The export creates the last folder of the path itself, as the other tests rely on, but not
    // missing parents.
    EXPECT_EQ(Export(dir_.path("no/such/parent")).end, HtmlEnd::CannotCreate);
}

TEST_F(Html, AStoppedExportLeavesWholePagesAndAnIndexThatSaysSo) {
    ExchangeControl control;
    // The stop is asked for at the first progress call, which leaves one row written. The index is
    // still written after that, so that it can say the export is incomplete.
    control.progress = [&control](std::uint64_t) { control.stop = true; };
    const std::string folder = dir_.path("stopped");
    const HtmlReport r = Export(folder, nullptr, &control);
    EXPECT_EQ(r.end, HtmlEnd::Stopped);
    EXPECT_EQ(r.rows, 1u);
    const std::string index = ReadFile(fs::path(folder) / "index.html");
    EXPECT_NE(index.find("stopped before it was complete"), std::string::npos);
    for (const std::string& f : Files(folder)) {
        // The style sheet has no closing tag to look for, so only pages are checked.
        if (f.ends_with(".html")) {
            EXPECT_TRUE(ReadFile(fs::path(folder) / f).ends_with("</html>\n")) << f;
        }
    }
}

// The pages pass an HTML validator (tidy), when one is installed.
TEST_F(Html, PagesPassTheValidator) {
    // The shell's own lookup is used, which returns a non-zero status when tidy is not found. The
    // skip leaves the test at once.
    if (std::system("command -v tidy >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "tidy is not installed (Debian package tidy); the pages were not validated";
    const std::string folder = dir_.path("valid");
    ASSERT_EQ(Export(folder).end, HtmlEnd::Completed);
    // Pages of a whole catalogue and of a search result are both validated, because their index
    // pages differ in wording.
    recordlists::RecordList results;
    ASSERT_TRUE(results.add(PositionOf("Second")));
    ASSERT_EQ(Export(dir_.path("valid-result"), &results).end, HtmlEnd::Completed);
    for (const std::string& root : {folder, dir_.path("valid-result")}) {
        for (const std::string& f : Files(root)) {
            if (!f.ends_with(".html"))
                continue;
            const std::string page = (fs::path(root) / f).string();
            // The quotes keep a path with spaces in one piece. Errors are sent to the log after
            // the output is, so both end up there, and each page overwrites the log of the one
            // before. On POSIX, system returns a wait status and not the plain exit code, so only
            // the comparison with 0 is used; warnings fail as well.
            const std::string log = dir_.path("tidy.log");
            // tidy -e: 0 clean, 1 warnings, 2 errors.
            const int rc = std::system(("tidy -e -q '" + page + "' >'" + log + "' 2>&1").c_str());
            EXPECT_EQ(rc, 0) << f << ":\n" << ReadFile(log);
        }
    }
}

}  // namespace
}  // namespace exchange
