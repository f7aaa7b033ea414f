// tabrix-tool with bibliographies nobody here wrote (the beebe bundle of
// TeX Live, fetched by scripts/fetch-beebe.sh) and with the programs that
// read our exports: bibutils, pybtex and Python's csv module. Each test
// skips, saying why, where what it needs is not installed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/Files.h"

namespace {

namespace fs = std::filesystem;

// A status of -1 stands for a program that never started or did not exit normally, so a comparison
// with 0 fails in both cases.
struct Ran {
    int status = -1;
    std::string out;
};

// Makes one shell word of any text. Nothing is special to the shell inside single quotes except
// the quote itself, which is written by closing, adding an escaped quote and opening again: it's
// becomes 'it'\''s'.
std::string Quoted(const std::string& word) {
    std::string q = "'";
    for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs a shell command; standard error goes with standard output.
Ran Shell(const std::string& command) {
    Ran ran;
    std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return ran;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) ran.out.append(buffer, n);
    // The loop above reads to the end of the output first, because a program blocked on a full
    // pipe would never end and pclose would wait for it.
    const int status = ::pclose(pipe);
    // pclose gives a wait status, not an exit code, so it has to be unpacked before it can be
    // compared with 0 or another code.
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

// The arguments reach the shell as they stand, so callers put each path through Quoted and leave
// options bare.
Ran Tool(const std::string& args) {
    return Shell(Quoted(TABRIX_TOOL) + " " + args);
}

// "command -v" accepts a path as well as a name, which is why the full path of python3 can be
// asked for below.
bool Installed(const std::string& program) {
    return Shell("command -v " + program).status == 0;
}

// Asks the same interpreter, by its full path, that later runs the scripts; another python3 on the
// PATH might have other modules. Without that interpreter the status is not 0 either, so the
// answer is false.
bool PythonHas(const std::string& module) {
    return Shell("/usr/bin/python3 -c 'import " + module + "'").status == 0;
}

// The lines of a text.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// "Number of Articles: 4,815" and the like from `info`.
std::map<std::string, long> InfoCounts(const std::string& catalogue) {
    std::map<std::string, long> counts;
    const std::string prefix = "Number of ";
    for (const std::string& line : Lines(Tool("info " + Quoted(catalogue)).out)) {
        const std::size_t colon = line.find(':');
        // rfind with position 0 matches only at the start of the line, so it serves as a "starts
        // with" test.
        if (line.rfind(prefix, 0) != 0 || colon == std::string::npos)
            continue;
        std::string digits = line.substr(colon + 1);
        // Dropping all but the digits removes blanks and thousands separators: " 4,815" becomes
        // 4815. The line may hold only one number after the colon, as two would run together, and
        // stol throws where there is none.
        digits.erase(
            std::remove_if(digits.begin(), digits.end(), [](char c) { return c < '0' || c > '9'; }),
            digits.end());
        counts[line.substr(prefix.size(), colon - prefix.size())] = std::stol(digits);
    }
    return counts;
}

// gtest builds a new fixture for each test, so catalogues of the same name in two tests do not
// meet.
class BibliographyTool : public ::testing::Test {
  protected:
    std::string Path(const std::string& name) const { return dir_.path(name); }

    support::TempDir dir_{"biblio-tool"};
};

// Where scripts/fetch-beebe.sh puts the bundle, unless TABRIX_BEEBE_DIR
// names another folder.
fs::path BeebeFolder() {
    if (const char* dir = std::getenv("TABRIX_BEEBE_DIR"))
        return dir;
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    // XDG_CACHE_HOME comes first, then .cache under HOME, and /tmp/.cache when neither is set.
    const fs::path base = cache ? fs::path(cache) : fs::path(home ? home : "/tmp") / ".cache";
    return base / "tabrix" / "beebe";
}

TEST_F(BibliographyTool, TheBeebeBundleImportsAndItsCountsAgreeWithPybtex) {
    const fs::path beebe = BeebeFolder();
    if (!fs::exists(beebe / "tugboat.bib"))
        GTEST_SKIP() << "the beebe bundle is not in " << beebe
                     << "; scripts/fetch-beebe.sh fetches it";
    // Every file of the bundle imports.
    int files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(beebe)) {
        if (entry.path().extension() != ".bib")
            continue;
        ++files;
        // The catalogue takes the stem of its source, tugboat.bib giving tugboat.dat; the round
        // trip and the comparison with pybtex find it again by that name.
        const std::string catalogue = Path(entry.path().stem().string() + ".dat");
        ASSERT_EQ(Tool("create " + Quoted(catalogue)).status, 0);
        const Ran imported = Tool("import " + Quoted(catalogue) + " " +
                                  Quoted(entry.path().string()) + " --skip-duplicates");
        EXPECT_EQ(imported.status, 0) << entry.path() << "\n" << imported.out.substr(0, 2000);
        // The report names every entry passed over, and why.
        long read = -1, added = -1, passed = -1, skipped = -1;
        // Each %*s swallows the rest of a word, so "entry," and "entries," both match. Suppressed
        // fields are not counted, hence 4. The pattern starts at the first character, so the
        // report has to be the first thing written.
        ASSERT_EQ(std::sscanf(imported.out.c_str(),
                              "Read %ld entr%*s added %ld articl%*s passed over %ld, skipped %ld",
                              &read, &added, &passed, &skipped),
                  4)
            << imported.out.substr(0, 500);
        long named = 0;
        for (std::size_t at = imported.out.find(": passed over: "); at != std::string::npos;
             at = imported.out.find(": passed over: ", at + 1))
            ++named;
        EXPECT_EQ(named, passed) << entry.path();
        EXPECT_EQ(read, added + passed + skipped) << entry.path();
    }
    // A partly fetched bundle fails here instead of passing with fewer files.
    EXPECT_EQ(files, 13);

    // tugboat.bib's articles, written in each format and read again, are
    // the same catalogue.
    const std::string tugboat = Quoted(Path("tugboat.dat"));
    ASSERT_EQ(Tool("export " + tugboat + " " + Quoted(Path("tugboat.txt"))).status, 0);
    // The plain text export is the yardstick: two catalogues count as the same when their exports
    // agree byte for byte.
    const std::string before = support::ReadFile(Path("tugboat.txt"));
    for (const char* extension : {"bib", "ris", "json", "csv"}) {
        const std::string file = Quoted(Path(std::string("tugboat.") + extension));
        const std::string again = Quoted(Path(std::string("again-") + extension + ".dat"));
        const std::string text = Path(std::string("again-") + extension + ".txt");
        ASSERT_EQ(Tool("export " + tugboat + " " + file).status, 0) << extension;
        ASSERT_EQ(Tool("create " + again).status, 0);
        const Ran imported = Tool("import " + again + " " + file);
        EXPECT_EQ(imported.status, 0) << imported.out.substr(0, 500);
        ASSERT_EQ(Tool("export " + again + " " + Quoted(text)).status, 0);
        // Compared inside EXPECT_TRUE so that a failure does not print both files in full.
        EXPECT_TRUE(support::ReadFile(text) == before) << extension;
    }

    // The imports and round trips have run by now; this skip leaves out only the comparison of
    // counts.
    if (!PythonHas("pybtex") || !PythonHas("latexcodec"))
        GTEST_SKIP() << "python3-pybtex is not installed: the counts are not compared";
    for (const char* name : {"tugboat", "texbook3", "typeset"}) {
        const Ran counted = Shell("/usr/bin/python3 " + Quoted(TABRIX_BIB_COUNTS) + " " +
                                  Quoted((beebe / (std::string(name) + ".bib")).string()));
        ASSERT_EQ(counted.status, 0) << counted.out;
        // pybtex's warnings come first, the four counts last.
        std::map<std::string, long> expected;
        for (const std::string& line : Lines(counted.out)) {
            char what[32];
            long n;
            // Lines that are not a word and a number are passed over. A later line replaces an
            // earlier one of the same word, so the counts at the end win over a warning that
            // happens to look alike. The width 31 leaves room for the closing null.
            if (std::sscanf(line.c_str(), "%31s %ld", what, &n) == 2)
                expected[what] = n;
        }
        for (const char* what : {"articles", "keywords", "locations"})
            ASSERT_EQ(expected.count(what), 1u) << counted.out;
        const std::map<std::string, long> ours = InfoCounts(Path(std::string(name) + ".dat"));
        EXPECT_EQ(ours.at("Articles"), expected.at("articles")) << name;
        EXPECT_EQ(ours.at("Keywords"), expected.at("keywords")) << name;
        EXPECT_EQ(ours.at("Locations"), expected.at("locations")) << name;
    }
}

TEST_F(BibliographyTool, PeersReadOurExports) {
    // Code page 1252 letters, TeX's special characters, keywords with a
    // comma, a season and an article without a year.
    const std::string articles =
        "Caf\xE9 {notes} 100% & more -- \"quoted\"\tMonthly Review\t5\t17\t2024\t3\t1\t42\t"
        "An abstract with $5, #1 and a\\b\tsorting\ttrees, forests\tM\xFC"
        "ller, J.\r\n"
        "Second\tQuarterly\t14\t0\t1950\t0\t0\t0\t \tx\r\n"
        "Third\tQuarterly\t0\t0\t0\t0\t0\t0\t \ty\r\n";
    support::WriteFile(Path("in.txt"), articles);
    const std::string catalogue = Quoted(Path("c.dat"));
    ASSERT_EQ(Tool("create " + catalogue).status, 0);
    ASSERT_EQ(Tool("import " + catalogue + " " + Quoted(Path("in.txt"))).status, 0);
    for (const char* extension : {"bib", "ris", "json", "csv"})
        ASSERT_EQ(Tool("export " + catalogue + " " + Quoted(Path(std::string("out.") + extension)))
                      .status,
                  0);

    // Set by each peer that runs; the test counts as skipped only if none did.
    bool ranOne = false;
    if (Installed("bib2xml") && Installed("ris2xml")) {
        ranOne = true;
        for (const char* pair : {"bib2xml out.bib", "ris2xml out.ris"}) {
            std::string command(pair);
            const std::string program = command.substr(0, command.find(' '));
            // "bib2xml out.bib" is split at its blank: the program before it, the export to read
            // after it.
            const Ran xml =
                Shell(program + " -i utf8 " + Quoted(Path(command.substr(command.find(' ') + 1))));
            EXPECT_EQ(xml.status, 0) << xml.out;
            EXPECT_NE(xml.out.find(program + ": Processed 3 references."), std::string::npos)
                << xml.out;
            // Matches both "Error" and "error".
            EXPECT_EQ(xml.out.find("rror"), std::string::npos) << xml.out;
            long mods = 0;
            // The blank after the name keeps the enclosing <modsCollection> from being counted.
            for (std::size_t at = xml.out.find("<mods "); at != std::string::npos;
                 at = xml.out.find("<mods ", at + 1))
                ++mods;
            EXPECT_EQ(mods, 3) << program;
        }
    }
    if (PythonHas("pybtex") && PythonHas("latexcodec")) {
        ranOne = true;
        // The script stands between single quotes for the shell, so its own strings use double
        // quotes only. Decoding with ulatex turns the TeX escapes of the titles back into letters.
        const Ran parsed = Shell(
            "/usr/bin/python3 -c 'import codecs, sys, latexcodec\n"
            "from pybtex.database import parse_file\n"
            "db = parse_file(sys.argv[1])\n"
            "print(len(db.entries))\n"
            "for e in db.entries.values(): print(codecs.decode(e.fields[\"title\"], "
            "\"ulatex\"))' " +
            Quoted(Path("out.bib")));
        EXPECT_EQ(parsed.status, 0) << parsed.out;
        // The count must open the output, and as standard error is mixed in, a warning printed
        // before it fails the test too.
        EXPECT_EQ(parsed.out.rfind("3\n", 0), 0u) << parsed.out;
        EXPECT_NE(parsed.out.find("Second\n"), std::string::npos) << parsed.out;
    }
    if (Installed("/usr/bin/python3")) {
        ranOne = true;
        // newline="" leaves line ends to the csv module, which needs them untouched because the
        // keywords of an article share one field, one to a line.
        const Ran rows = Shell(
            "/usr/bin/python3 -c 'import csv, json, sys\n"
            "rows = list(csv.DictReader(open(sys.argv[1], newline=\"\", encoding=\"utf-8\")))\n"
            "print(len(rows), rows[0][\"Title\"], rows[0][\"Keywords\"].split(\"\\n\"), "
            "rows[1][\"Month\"])\n"
            "print(len(json.load(open(sys.argv[2], encoding=\"utf-8\"))))' " +
            Quoted(Path("out.csv")) + " " + Quoted(Path("out.json")));
        EXPECT_EQ(rows.status, 0) << rows.out;
        // "trees, forests" must stay one keyword despite its comma, the code page 1252 bytes
        // arrive as UTF-8, and the 14 in the month column of the second article reads "Summer".
        EXPECT_EQ(rows.out,
                  "3 Caf\u00E9 {notes} 100% & more -- \"quoted\" ['sorting', 'trees, forests', "
                  "'M\u00FCller, J.'] Summer\n3\n");
    }
    if (!ranOne)
        GTEST_SKIP() << "neither bibutils nor python3 is installed";
}

}  // namespace
