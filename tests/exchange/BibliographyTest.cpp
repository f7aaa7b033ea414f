// The bibliography formats: TeX text, fitting entries into articles, the
// BibTeX, RIS, CSL-JSON and CSV readers on small files, and round trips of
// random articles through each format.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../exchange/src/Bibliography.h"
#include "exchange/ArticleFormat.h"
#include "exchange/Export.h"
#include "exchange/Import.h"
#include "platform/Cp1252.h"
#include "platform/MessageBox.h"
#include "recordlists/RecordList.h"
#include "store/Catalogue.h"
#include "support/Catalogues.h"
#include "support/Files.h"

namespace exchange {
namespace {

using store::ArticleRecord;
using store::TextOf;

// Checks the bibliography code from the smallest piece up. Text conversion, month codes and
// fitting are called directly on small values, then the readers run on handwritten files through a
// fixture that owns a temporary directory and the catalogues, and last random articles go out
// through a format's writer and come back through its reader. The file tests share one yardstick,
// the catalogue's tab-separated export compared as text, so that a value lost between file and
// record shows as a changed field. The notes an import gathers are compared as well, since they
// tell what was cut or left out.
TEST(TexText, AccentsSymbolsAndCommandsBecomeLetters) {
    const struct {
        const char* tex;
        const char* text;
    } cases[] = {
        {R"({\"u}ber)", "\u00FCber"},
        {R"(\"{U}ber)", "\u00DCber"},
        {R"(Ji{\v{r}}{\'\i})", "Ji\u0159\u00ED"},
        {R"(Fran\c cois)", "Fran\u00E7ois"},
        {R"({\ss} \o\ \AE{}sop)", "\u00DF \u00F8 \u00C6sop"},
        {"pages 12--34, a---b", "pages 12\u201334, a\u2014b"},
        {"``quoted'' and `single'", "\u201Cquoted\u201D and \u2018single'"},
        {R"(The {\TeX}book and \LaTeX\ users)", "The TeXbook and LaTeX users"},
        {R"(\emph{Sorting} \textbf{trees})", "Sorting trees"},
        {R"(\noopsort{a}Zebra)", "Zebra"},
        {R"(D.~E. Knuth)", "D. E. Knuth"},
        {R"(5\% \& \$3 \#1 a\_b)", "5% & $3 #1 a_b"},
        {R"($x^2$)", "x^2"},
        {R"(\pounds 5 and \texteuro{}3)", "\u00A35 and \u20AC3"},
        {R"(Tolen{\.a})", "Tolen\u0227"},
        {R"(and $ \Omega $Times)", "and \u03A9Times"},  // blanks in a row are one
        {R"(election\Dash nomination, \acro{TUG})", "election\u2014nomination, TUG"},
    };
    for (const auto& c : cases) EXPECT_EQ(biblio::TexToUtf8(c.tex), c.text) << c.tex;
}

// Each text holds something TeX would read differently if it were written plainly: "--" would come
// back as an en dash, "``" as a curly quote and "%" as the start of a comment. The exact TeX is
// left open; what counts is that it reads back unchanged.
TEST(TexText, EscapedTextReadsBackAsItWas) {
    for (const char* text :
         {"a{b}c", "back\\slash", "100% & $5 #1 a_b ^ ~", "--dash---", "``quote'' `x'",
          "\"quoted\"", "\u00FCber \u20AC caf\u00E9", "no\u00A0break", "{", "}}", "\\\"u"}) {
        const std::string tex = biblio::Utf8ToTex(text);
        EXPECT_EQ(biblio::TexToUtf8(tex), text) << tex;
        // Braces stay balanced, as BibTeX counts them.
        int depth = 0;
        // A brace counts here even after a backslash, as it does for BibTeX, so writing a lone "{"
        // as "\{" would leave the depth at 1 and upset the field around it.
        for (char ch : tex) depth += ch == '{' ? 1 : ch == '}' ? -1 : 0;
        EXPECT_EQ(depth, 0) << tex;
    }
}

// Codes 1 to 12 are months and 13 to 16 seasons, and -1 in the table stands for no code. Seasons
// are known by their words alone: "13" is refused although Spring has that code. "Maybe" shows
// that a word which merely begins like a month is not taken for one.
TEST(Fit, MonthsSeasonsAndNumbers) {
    const struct {
        const char* word;
        int code;
    } cases[] = {{"May", 5}, {"may", 5},     {"Sept.", 9},   {"dec", 12},
                 {"7", 7},   {"Spring", 13}, {"autumn", 15}, {"Winter", 16},
                 {"13", -1}, {"Maybe", -1},  {"", -1}};
    for (const auto& c : cases) {
        const auto code = biblio::MonthCode(c.word);
        EXPECT_EQ(code ? int{*code} : -1, c.code) << c.word;
    }
}

TEST(Fit, WhatDoesNotFitIsCutOrLeftOutWithANote) {
    biblio::Entry entry;
    // The name holds 127 characters, so the cut falls just behind the blank that follows the 126
    // letters; that blank is then taken off, which leaves 126.
    entry.title = std::string(126, 'T') + "  and more";  // cut after a blank
    entry.location = "Journal";
    entry.year = "1850";  // outside 1901 to 2154: left out, not folded
    // Of a range or a pair the first part is kept without a note: this month becomes 1, and the
    // number "2/3" below becomes 2. Volume "300" does not fit a byte and "iv--x" has no number to
    // store, so those two are left out with a note.
    entry.month = "Jan.\u2013Feb.";
    entry.day = "17";
    entry.volume = "300";
    entry.number = "2/3";
    entry.pages = "iv--x";
    entry.keywords = {"Sorting", "sorting", std::string(70, 'k'), "\u03A9mega"};
    // Authors become keywords after the entry's own. Three distinct keywords and 110 authors make
    // 113 for 100 slots: authors 0 to 96 fill slots 3 to 99, and the last 13 are left out.
    for (int i = 0; i < 110; ++i) entry.authors.push_back("Author " + std::to_string(i));
    entry.description = "Abstract";
    ReadEntry out;
    out.place.line = 12;
    ArticleRecord record;
    biblio::Fit(entry, false, record, out);
    ASSERT_EQ(out.kind, EntryKind::Article);
    EXPECT_EQ(TextOf(record.name), std::string(126, 'T'));
    EXPECT_EQ(record.year, 0);
    EXPECT_EQ(record.month, 1);
    EXPECT_EQ(record.day, 17);
    EXPECT_EQ(record.volumeMajor, 0);
    EXPECT_EQ(record.volumeMinor, 2);
    EXPECT_EQ(record.page, 0);
    EXPECT_EQ(TextOf(record.keywords[0]), "Sorting");  // "sorting" is the same keyword
    EXPECT_EQ(TextOf(record.keywords[1]).size(), 63u);
    EXPECT_EQ(TextOf(record.keywords[2]), "?mega");
    EXPECT_EQ(TextOf(record.keywords[99]), "Author 96");
    EXPECT_EQ(TextOf(record.description), "Abstract");
    std::vector<std::string> notes;
    for (const EntryNote& note : out.notes) {
        EXPECT_EQ(note.place.line, 12u);
        // A note of this sort reports a loss inside an article that is still imported;
        // passedOver() would mean that the whole entry was refused.
        EXPECT_FALSE(note.passedOver());
        notes.push_back(NoteText(note));
    }
    // The vectors are compared whole, so the order matters as well: title, year, volume, pages,
    // then keywords. The dropped repeat "sorting" gives no note, as nothing is lost with it.
    const std::vector<std::string> expected = {
        "the title was cut to fit",
        "year '1850': left out",
        "volume '300': left out",
        "pages 'iv--x': left out",
        "the keyword '" + std::string(63, 'k') + "' was cut to fit",
        "the keyword holds characters that code page 1252 cannot hold; each became '?'",
        "13 keywords after the 100th were left out",
    };
    EXPECT_EQ(notes, expected);
}

TEST(Fit, AnEntryWithoutTitleOrLocationIsPassedOverAndAuthorsCanOpenTheDescription) {
    biblio::Entry entry;
    // A title of blanks counts as none. The same record and result are used again below, so the
    // second call must turn the kind from PassedOver back into Article.
    entry.title = "  ";
    entry.location = "J";
    ReadEntry out;
    ArticleRecord record;
    biblio::Fit(entry, false, record, out);
    EXPECT_EQ(out.kind, EntryKind::PassedOver);
    ASSERT_EQ(out.notes.size(), 1u);
    EXPECT_EQ(out.notes[0].kind, NoteKind::NoTitle);

    entry.title = "T";
    entry.authors = {"Knuth, Donald E.", "Lamport, Leslie", "Mittelbach, Frank"};
    entry.description = "About TeX.";
    // With true as the second argument the authors open the description and stay out of the
    // keywords, which is why the first keyword slot is checked to be empty.
    biblio::Fit(entry, true, record, out);
    EXPECT_EQ(out.kind, EntryKind::Article);
    EXPECT_EQ(TextOf(record.description),
              "By Knuth, Donald E., Lamport, Leslie and Mittelbach, Frank. About TeX.");
    EXPECT_EQ(record.keywords[0][0], '\0');
}

TEST(Formats, ChosenByNameOrExtension) {
    EXPECT_EQ(FormatNamed("BibLaTeX")->id, FormatId::BibTeX);
    EXPECT_EQ(FormatNamed("json")->id, FormatId::CslJson);
    EXPECT_EQ(FormatNamed("endnote"), nullptr);
    // The extension is looked for in the last part of the path and without regard to case. The dot
    // in the directory "a.b" does no harm here, and "/home/a.bib/refs" further down has no
    // extension at all.
    EXPECT_EQ(FormatOfPath("/home/a.b/refs.BIB")->id, FormatId::BibTeX);
    EXPECT_EQ(FormatOfPath("x.ris")->id, FormatId::Ris);
    EXPECT_EQ(FormatOfPath("x.csv")->id, FormatId::Csv);
    EXPECT_EQ(FormatOfPath("x.TXT")->id, FormatId::Tab);
    EXPECT_EQ(FormatOfPath("/home/a.bib/refs"), nullptr);
    EXPECT_EQ(Formats().front().id, FormatId::Tab);
}

// Nothing reads this variable. It is here so that its initialiser makes the call while the
// program's globals are set up, before the tests run.
[[maybe_unused]] const bool kHandler = support::UseFileHandler();

class BibliographyFiles : public ::testing::Test {
  protected:
    // The catalogues must go before the check, which asks whether a list pool is left once no
    // catalogue exists.
    void TearDown() override {
        catalogues_.clear();
        EXPECT_FALSE(recordlists::ListPoolExists());
    }

    // The number of catalogues so far gives both the slot and the file name, so the first is slot
    // 0 in "c0.dat" and the second slot 1 in "c1.dat". The vector holds pointers, so a reference
    // returned earlier stays valid when another catalogue is added.
    store::Catalogue& NewCatalogue() {
        const int slot = static_cast<int>(catalogues_.size());
        catalogues_.push_back(
            support::NewCatalogue(slot, dir_.path("c" + std::to_string(slot) + ".dat")));
        return *catalogues_.back();
    }

    std::string Write(const std::string& name, const std::string& text) {
        support::WriteFile(dir_.path(name), text);
        return dir_.path(name);
    }

    static std::string Read(const std::string& path) { return support::ReadFile(path); }

    ImportReport Import(store::Catalogue& catalogue, FormatId format, const std::string& path,
                        const ReadOptions& options = {}, bool skipDuplicates = false) {
        OpenFailure failure;
        std::unique_ptr<ArticleReader> reader = OpenReader(format, path, options, &failure);
        // A fatal ASSERT cannot be used in a function that returns a value. The failure is
        // recorded here instead, with the reader's message, and an empty report goes back so that
        // a null reader is not used.
        EXPECT_TRUE(reader) << failure.message;
        if (!reader)
            return {};
        ExchangeControl control;
        ImportOptions import;
        import.skipDuplicates = skipDuplicates;
        return ImportArticles(catalogue, *reader, control, import);
    }

    // The tab-separated export of the whole catalogue.
    std::string TabExport(store::Catalogue& catalogue) {
        // The counter gives each export of a test its own file, so a later one does not write over
        // an earlier one. The text comes back in code page 1252, hence the single-byte escapes in
        // the expected strings.
        const std::string path = dir_.path("tab" + std::to_string(files_++) + ".txt");
        ExportSource source;
        source.catalogue = &catalogue;
        ExchangeControl control;
        EXPECT_EQ(ExportArticles(source, path, control).end, ExportEnd::Completed);
        return Read(path);
    }

    std::vector<std::string> NoteTexts(const ImportReport& r) {
        std::vector<std::string> texts;
        for (const EntryNote& note : r.notes)
            texts.push_back(PlaceText(note.place) + ": " + NoteText(note));
        return texts;
    }

    // Members are destroyed in reverse order, so the directory, declared first, outlives the
    // catalogues whose files lie in it.
    support::TempDir dir_{"biblio-test"};
    int files_ = 0;
    std::vector<std::unique_ptr<store::Catalogue>> catalogues_;
    platform::ScopedRecordingMessages boxes_;
};

TEST_F(BibliographyFiles, BibTeXStringsCrossrefsAndEntriesPassedOver) {
    const std::string path = Write("refs.bib", R"(@string{j-TUG = "TUGboat"}
@Preamble{"\input tugboat.def"}
@Article{knuth:1990,
  author = "Donald E. Knuth and Frank Mittelbach",
  title = {The {\TeX} {\"u}ber -- test},
  journal = j-TUG,
  month = jan # "\slash " # feb, year = 1990,
  volume = "11", number = "2", pages = "12--34",
  keywords = "typesetting; fonts, {a, b}",
}
@Book{book1, title = "A book", year = 1991}
@Article{broken, title = "x" author = "y"}
@InProceedings{paper, title = "A paper", crossref = "proc", pages = 5, author = "Lamport, Leslie"}
@Article{lost, title = "x", journal = "J", crossref = "nowhere", year = "1850"}
@Proceedings{proc, title = "Proceedings of TUG 1991", year = 1991, editor = "Lamport, Leslie"}
)");
    store::Catalogue& c = NewCatalogue();
    const ImportReport r = Import(c, FormatId::BibTeX, path);
    EXPECT_EQ(r.end, ImportEnd::EndOfFile);
    EXPECT_TRUE(r.countsEntries);
    // The @string and the @Preamble are not entries. Of the six that are, book1, broken and proc
    // are passed over. The entry lost is still added: its crossref leads nowhere, but it has a
    // title and a journal of its own.
    EXPECT_EQ(r.entriesRead, 6u);
    EXPECT_EQ(r.added, 3u);
    EXPECT_EQ(r.passedOver, 3u);
    const std::vector<std::string> notes = NoteTexts(r);
    ASSERT_EQ(notes.size(), 6u);
    EXPECT_EQ(notes[0], "line 11 (book1): a @book entry is not an article");
    // rfind with position 0 tests whether the note starts with this text. What the parser says
    // after "syntax error" is left open.
    EXPECT_EQ(notes[1].rfind("line 12 (broken): it could not be read: line 12, syntax error", 0),
              0u)
        << notes[1];
    // What the parser skipped after the broken entry is said where it lies.
    EXPECT_EQ(notes[2],
              "line 13 (paper): the BibTeX parser says: line 13, warning: 5 characters of junk "
              "seen at toplevel");
    EXPECT_EQ(notes[3], "line 14 (lost): its crossref 'nowhere' names no entry of the file");
    EXPECT_EQ(notes[4], "line 14 (lost): year '1850': left out");
    EXPECT_EQ(notes[5], "line 15 (proc): a @proceedings entry is not an article");

    // The lines stand in order of title, not of the file. A year such as 1990 is written as 90,
    // and an empty description as one blank. The literal is broken after \xFC because the "be"
    // that follows would otherwise be read as more hex digits. The braces in "{a, b}" keep that
    // keyword whole despite its comma.
    const std::string expected =
        // The crossref lends the book title, the year and the editor.
        "A paper\tProceedings of TUG 1991\t0\t0\t91\t0\t0\t5\t \tLamport, Leslie\r\n"
        "The TeX \xFC"
        "ber \x96 test\tTUGboat\t1\t0\t90\t11\t2\t12\t \ttypesetting\tfonts\ta, b\t"
        "Knuth, Donald E.\tMittelbach, Frank\r\n"
        "x\tJ\t0\t0\t0\t0\t0\t0\t \t\r\n";
    EXPECT_EQ(TabExport(c), expected);
}

TEST_F(BibliographyFiles, RisAndCslJsonFromOtherPrograms) {
    // The line without a tag continues the abstract and is joined to it with one blank. The end
    // page in EP has no field in the article, so 42 is all that remains of the pages.
    const std::string ris = Write("refs.ris",
                                  "TY  - JOUR\r\nT1  - Sorting Notes\r\nJF  - Monthly Review\r\n"
                                  "Y1  - 1990/05/17/\r\nVL  - 3\r\nIS  - 1\r\nSP  - 42\r\n"
                                  "EP  - 50\r\nAU  - Knuth, Donald\r\nKW  - sorting\r\n"
                                  "AB  - A long abstract\r\n  that goes on.\r\nER  - \r\n"
                                  "TY  - BOOK\r\nTI  - A book\r\nER  - \r\n");
    store::Catalogue& c = NewCatalogue();
    ImportReport r = Import(c, FormatId::Ris, ris);
    EXPECT_EQ(r.added, 1u);
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_EQ(NoteText(r.notes[0]), "a @BOOK entry is not an article");
    EXPECT_EQ(r.notes[0].place.line, 14u);
    EXPECT_EQ(TabExport(c),
              "Sorting Notes\tMonthly Review\t5\t17\t90\t3\t1\t42\tA long abstract that goes on.\t"
              "sorting\tKnuth, Donald\r\n");

    // Volume comes as a number and issue as a string, and both are accepted. Season 4 becomes
    // month code 16, which is Winter. A "literal" name is taken as it stands, while family and
    // given name are joined with a comma.
    const std::string json = Write("refs.json", R"([
 {"id": "a1", "type": "article-journal", "title": "Caf\u00e9 notes",
  "container-title": "Quarterly", "issued": {"date-parts": [[2024]], "season": 4},
  "volume": 12, "issue": "3", "page": "7-9", "keyword": "coffee, caf\u00e9",
  "author": [{"family": "Smith", "given": "Ann"}, {"literal": "The Team"}]},
 {"id": "b2", "type": "book", "title": "A book"},
 {"id": "c3", "type": "article-journal", "title": "No journal"}
])");
    store::Catalogue& d = NewCatalogue();
    r = Import(d, FormatId::CslJson, json);
    EXPECT_EQ(r.added, 1u);
    EXPECT_EQ(r.passedOver, 2u);
    EXPECT_EQ(NoteTexts(r),
              (std::vector<std::string>{"entry 2 (b2): a @book entry is not an article",
                                        "entry 3 (c3): it has no journal or book title"}));
    EXPECT_EQ(TabExport(d),
              "Caf\xE9 notes\tQuarterly\t16\t0\t2024\t12\t3\t7\t \tcoffee\tcaf\xE9\t"
              "Smith, Ann\tThe Team\r\n");

    OpenFailure failure;
    // The comma before the closing brace makes the JSON invalid. This already shows when the
    // reader is opened, so no article can have been added by then.
    EXPECT_FALSE(OpenReader(FormatId::CslJson, Write("bad.json", "[{\"id\": 1,}"), {}, &failure));
    EXPECT_NE(failure.message.find("parse error"), std::string::npos) << failure.message;
}

TEST_F(BibliographyFiles, CsvColumnsByTheirNamesOrByAMap) {
    // The file opens with a UTF-8 byte order mark, which must not end up in the first column name.
    // The quoted title holds a comma and doubled quotes, and the empty row at the end is not
    // counted as an entry.
    const std::string csv = Write(
        "refs.csv",
        "\xEF\xBB\xBFPublication Title,Item Title,Publication Year,Issue,Pages,Manual Tags\r\n"
        "Monthly Review,\"Sorting, \"\"fast\"\"\",1990,2,12-14,sorting; trees\r\n"
        ",No journal,1991,,,\r\n"
        "\r\n");
    std::vector<std::string> header;
    OpenFailure failure;
    ASSERT_TRUE(ReadCsvHeader(csv, std::nullopt, &header, &failure));
    EXPECT_EQ(header.front(), "Publication Title");
    // "Item Title" is no name the import knows: the title needs a map.
    EXPECT_FALSE(OpenReader(FormatId::Csv, csv, {}, &failure));
    EXPECT_TRUE(failure.missingColumns);
    EXPECT_EQ(failure.message, "no column of the header row is known to hold the name");

    ReadOptions options;
    options.columns = GuessColumns(header);
    // The guessed columns stay and the title is added by hand. The name is given in lower case
    // while the header has "Item Title", so the match does not depend on case.
    options.columns->columns.emplace_back(ArticleField::Name, "item title");
    store::Catalogue& c = NewCatalogue();
    const ImportReport r = Import(c, FormatId::Csv, csv, options);
    EXPECT_EQ(r.entriesRead, 2u);
    EXPECT_EQ(r.added, 1u);
    EXPECT_EQ(NoteTexts(r), (std::vector<std::string>{"entry 2: it has no journal or book title"}));
    EXPECT_EQ(TabExport(c),
              "Sorting, \"fast\"\tMonthly Review\t0\t0\t90\t0\t2\t12\t \tsorting\ttrees\r\n");
}

// Random articles as a catalogue can hold them: names and texts of code
// page 1252 characters (words with single blanks between them, as every
// format keeps them), every year from 1901 to 2154 or none, months and
// seasons, up to 100 keywords, descriptions up to their full width.
class RandomArticles {
  public:
    // A given seed draws the same articles on each run, so a failure can be repeated. The blank is
    // not among the letters, as text() places blanks itself.
    explicit RandomArticles(unsigned seed) : rng_(seed) {
        for (int b = 0x21; b <= 0xFF; ++b) {
            // Not the bytes code page 1252 leaves undefined, nor DEL and the
            // no-break space (which the formats do not take as a letter).
            if (b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D ||
                b == 0xA0)
                continue;
            letters_.push_back(static_cast<char>(b));
        }
    }

    // The index and a blank open the name, so no two articles of one run share a name. They also
    // keep the loop that takes blanks off the end from emptying it.
    ArticleRecord next(int index) {
        ArticleRecord a;
        // Cut to the name's width without a blank at its end, which the
        // formats take off as they read.
        std::string name = (std::to_string(index) + " " + text(1 + pick(126))).substr(0, 127);
        while (name.back() == ' ') name.pop_back();
        store::SetText(a.name, name);
        store::SetText(a.location, text(1 + pick(62)));
        // The byte counts from 1900: 1 is 1901, 90 is 1990 and 254 is 2154. Month and day are
        // drawn only along with a year, and a day only with a real month, since codes 13 to 16 are
        // seasons.
        const int year = pick(255);  // 0 none, else 1901 + year - 1
        a.year = static_cast<std::uint8_t>(year == 0 ? 0 : year);
        if (year != 0 && year <= 254) {
            a.month = static_cast<std::uint8_t>(pick(17));
            a.day = a.month >= 1 && a.month <= 12 ? static_cast<std::uint8_t>(pick(32)) : 0;
        } else {
            a.year = 0;
        }
        a.volumeMajor = static_cast<std::uint8_t>(pick(256));
        a.volumeMinor = static_cast<std::uint8_t>(pick(256));
        a.page = static_cast<std::int16_t>(pick(32768));
        // About one article in four tries for all 100 slots; the others get at most seven
        // keywords.
        const int keywords = pick(4) == 0 ? 100 : pick(8);
        std::set<std::string> seen;
        for (int k = 0, slot = 0; k < keywords; ++k) {
            const std::string keyword = text(1 + pick(62));
            // Keywords that differ only in case count as the same, and an import would drop the
            // second. Such a repeat is skipped here without using up a slot, so the filled slots
            // stay in one run from the first.
            if (seen.insert(platform::AnsiUpper(keyword)).second)
                store::SetText(a.keywords[slot++], keyword);
        }
        if (pick(3) != 0)
            store::SetText(a.description, text(pick(2) == 0 ? 1023 : 1 + pick(200)));
        return a;
    }

  private:
    // The distribution includes both its ends, hence n - 1: the result runs from 0 to n - 1, and n
    // must be at least 1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    // Up to `most` characters: words of letters, one blank between them.
    std::string text(int most) {
        std::string s;
        const int length = 1 + pick(most);
        while (static_cast<int>(s.size()) < length) {
            // A blank needs a letter before it and room for another character after it. The text
            // therefore neither starts nor ends with a blank and has no two in a row, which a
            // reader would fold into one.
            if (!s.empty() && s.back() != ' ' && pick(6) == 0 &&
                static_cast<int>(s.size()) + 1 < length)
                s += ' ';
            else
                s += letters_[static_cast<std::size_t>(pick(static_cast<int>(letters_.size())))];
        }
        return s;
    }

    std::mt19937 rng_;
    std::string letters_;
};

int RoundTripArticles() {
    return support::EnvNumber("TABRIX_ROUNDTRIP_ARTICLES", 60);
}

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class RoundTrip : public BibliographyFiles, public ::testing::WithParamInterface<FormatId> {};

// The articles are exported as tab-separated text, written in the format under test, imported into
// a second catalogue and exported as tab-separated text again. Both exports must be equal, and the
// import must have no notes, as the articles are made to fit.
TEST_P(RoundTrip, ExportedAndImportedAgainGivesTheSameCatalogue) {
    const FormatId format = GetParam();
    store::Catalogue& original = NewCatalogue();
    RandomArticles random(20240 + static_cast<unsigned>(format));
    const int count = RoundTripArticles();
    for (int i = 0; i < count; ++i) ASSERT_NE(original.addArticle(random.next(i)).value, 0u);
    const std::string before = TabExport(original);

    const std::string path = dir_.path("out." + std::string(FormatOf(format).extensions.front()));
    ExportSource source;
    source.catalogue = &original;
    ExchangeControl control;
    const std::unique_ptr<ArticleWriter> writer = MakeWriter(format);
    const ExportReport written = ExportArticles(source, path, control, *writer);
    ASSERT_EQ(written.end, ExportEnd::Completed);
    EXPECT_EQ(written.written, static_cast<std::uint32_t>(count));

    store::Catalogue& again = NewCatalogue();
    const ImportReport r = Import(again, format, path);
    EXPECT_EQ(r.end, ImportEnd::EndOfFile);
    EXPECT_EQ(r.entriesRead, static_cast<std::uint64_t>(count));
    EXPECT_EQ(r.added, static_cast<std::uint32_t>(count));
    EXPECT_EQ(NoteTexts(r), std::vector<std::string>{});
    const std::string after = TabExport(again);
    // EXPECT_TRUE keeps a failure from printing both whole exports. The loop below shows the first
    // pair of lines that differ, converted to UTF-8 so that they can be read.
    EXPECT_TRUE(after == before);
    if (after != before) {
        // The first article that differs, to see what the format lost.
        std::istringstream a(before), b(after);
        std::string la, lb;
        while (std::getline(a, la) && std::getline(b, lb))
            if (la != lb) {
                ADD_FAILURE() << "before: " << platform::Cp1252ToUtf8(la)
                              << "\nafter:  " << platform::Cp1252ToUtf8(lb);
                break;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTrip,
                         ::testing::Values(FormatId::BibTeX, FormatId::Ris, FormatId::CslJson,
                                           FormatId::Csv),
                         [](const ::testing::TestParamInfo<FormatId>& param) {
                             std::string name(FormatOf(param.param).title);
                             // GoogleTest allows only letters, digits and underscores in the name
                             // of a parameter, so hyphens are taken out of the title.
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

}  // namespace
}  // namespace exchange
