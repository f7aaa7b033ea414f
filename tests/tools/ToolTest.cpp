// tabrix-tool as a script uses it: the built program run with arguments and
// standard input, its output, messages and exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "display/Format.h"
#include "display/Year.h"
#include "platform/Cp1252.h"
#include "runs/RunText.h"
#include "support/Files.h"
#include "support/Runs.h"
#include "support/YearCases.h"
#include "tabrixdb/file.h"
#include "tabrixdb/testing/file_systems.h"

#ifndef TABRIX_TOOL
#error "TABRIX_TOOL must name the tabrix-tool executable"
#endif

namespace {

namespace fs = std::filesystem;

// What one run of the tool left behind. The status stays -1 when the pipes could not be made or
// when the tool was ended by a signal, so neither case can pass for one of the exit codes 0 to 3
// that the tests expect.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs tabrix-tool with `args`, feeding `input` to its standard input.
ToolRun Tool(const std::vector<std::string>& args, const std::string& input = "") {
    // In each pair, element 0 is the reading end and element 1 the writing end. The tool therefore
    // reads in[0] and writes out[1] and err[1], while the test keeps the three opposite ends.
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    pid_t pid = fork();
    if (pid == 0) {
        // The child puts its pipe ends in place of descriptors 0, 1 and 2, which stay open across
        // execv, so the tool finds them as its ordinary standard streams.
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // The duplicates on 0, 1 and 2 are enough from here on. Closing in[1] matters most: a
        // child that kept the writing end of its own input would never see that input end, and a
        // command that reads to the end would hang.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
            close(fd);
        }
        std::vector<char*> argv;
        std::string tool = TABRIX_TOOL;
        argv.push_back(tool.data());
        // execv wants pointers to writable characters, while args is const, hence the copies. The
        // vector is complete before any pointer into its strings is taken, and it stays in scope
        // until execv, so the pointers remain valid.
        std::vector<std::string> copy = args;
        for (auto& a : copy) {
            argv.push_back(a.data());
        }
        // execv finds the end of the argument list by this null pointer, since no count is passed.
        argv.push_back(nullptr);
        execv(tool.c_str(), argv.data());
        // Reached only when execv failed, as it does not return on success. _exit leaves without
        // running the exit handlers or flushing the stream buffers that the child inherited from
        // the test process. Status 127 is the one shells use for a command that was not found.
        _exit(127);
    }
    // The parent gives up the child's ends. If it kept out[1] or err[1] open, its own reads below
    // would never report the end of the output, even after the tool had exited.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // The input is small; write it all, then read both outputs until closed.
    std::size_t written = 0;
    // A pipe may accept fewer bytes than offered, so the loop goes on from the count written so
    // far. An error ends the feeding, and the run is then judged by its output and status.
    while (written < input.size()) {
        ssize_t n = write(in[1], input.data() + written, input.size() - written);
        if (n <= 0) {
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    // This close is what tells the tool that its input has ended. It is needed with an empty input
    // too, because a command such as add would otherwise wait for more.
    close(in[1]);
    ToolRun run;
    // Both outputs are watched together. Reading one to its end before the other could deadlock:
    // the tool would block on the full pipe that nobody reads, and the pipe being read would never
    // close.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    // Counts the outputs that have not reached their end; the loop finishes when both have.
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // A pipe whose writer has gone may report POLLHUP without POLLIN, so both flags lead
            // to a read. That read returns the remaining bytes first and 0 once nothing is left.
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP))) {
                char buf[4096];
                ssize_t n = read(fds[i].fd, buf, sizeof buf);
                if (n > 0) {
                    sinks[i]->append(buf, static_cast<std::size_t>(n));
                } else {
                    close(fds[i].fd);
                    // poll ignores entries with a negative descriptor, so a finished output stays
                    // in its slot without waking the loop again, and the index still matches
                    // sinks.
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
    }
    // Waiting comes after both outputs are drained, so the tool cannot be stuck on a full pipe at
    // this point. It also collects the exit status, without which the ended child would remain as
    // a zombie.
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    return run;
}

// Builds one line of the exchange format: fields parted by tabs and ended by CR LF, so Line({"a",
// "b"}) gives "a\tb\r\n". The tests pass name, location, month, day, year, volume major and minor,
// page, description and then one or more keywords. Nothing is escaped, so a field must not hold a
// tab or a line break.
std::string Line(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        line += (i ? "\t" : "") + fields[i];
    }
    return line + "\r\n";
}

// Gives each test a folder of its own with the settings folder pointing at it. The environment
// variable reaches the tool because the child process inherits the test's environment.
class ToolTest : public ::testing::Test {
  protected:
    // Writes the bytes and returns the path, so that a call can stand directly in an argument list
    // where the tool expects a file name.
    std::string File(const std::string& name, const std::string& bytes) {
        const std::string p = dir_.path(name);
        support::WriteFile(p, bytes);
        return p;
    }
    static std::string Contents(const std::string& p) { return support::ReadFile(p); }

    // Must stay the first member: windir_ and cat_ are initialised from its path, and members are
    // set up in the order of their declaration and destroyed in reverse.
    support::TempDir dir_{"tool-test"};
    // No win.ini there: the forms use their defaults.
    support::ScopedEnv windir_{"TABRIX_WINDIR", dir_.path().string()};
    // Only a path. No catalogue exists until a test runs create, which lets the tests of a missing
    // catalogue use the same name.
    std::string cat_ = dir_.path("cat.dat");
};

// Two issues of one magazine, a season, code page 1252 letters.
const std::string kArticles =
    Line({"Balanced trees", "MONTHLY REVIEW", "5", "0", "90", "3", "1", "1234", "AVL", "Trees",
          "balance"}) +
    Line({"Caf\xe9",
          "\xc9"
          "cole",
          "14", "0", "91", "0", "7", "0", " ",
          "\x9a"
          "ach"}) +
    Line({"Hashing", "Monthly Review", "6", "2", "90", "3", "2", "0", " ", "hash", "SORT"}) +
    Line({"Sorting Notes", "Monthly Review", "5", "0", "90", "3", "1", "42", " ", "SORT", "TREES"});

// The index cache's size comes from TABRIX_CACHE_MB; a value that is no
// number of MiB from 1 to 4096 is a wrong command line, and nothing is done.
TEST_F(ToolTest, CacheSizeFromTheEnvironment) {
    ASSERT_EQ(Tool({"create", cat_}).status, 0);
    // 0 and 4097 lie just outside the range, "16MB" starts with a good number but goes on with
    // letters, and the empty text is a variable that is set but holds nothing.
    for (const char* bad : {"0", "4097", "16MB", ""}) {
        SCOPED_TRACE(bad);
        const support::ScopedEnv cache("TABRIX_CACHE_MB", std::string(bad));
        // The line is a complete article that add would accept, so status 2 can come only from the
        // variable.
        const ToolRun r =
            Tool({"add", cat_}, Line({"A", "M", "0", "0", "0", "0", "0", "0", "x", "K"}));
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("TABRIX_CACHE_MB must be a number of MiB from 1 to 4096"),
                  std::string::npos)
            << r.err;
    }
    // The lowest value allowed, in force until the end of the test, so the import, the check and
    // the info below run with the smallest cache.
    const support::ScopedEnv cache("TABRIX_CACHE_MB", std::string("1"));
    std::string lines;
    // 300 articles share 40 keywords: i % 40 gives numbers 0 to 19 to eight articles each and 20
    // to 39 to seven.
    for (int i = 0; i < 300; ++i)
        lines += Line({"Article " + std::to_string(i), "Magazine", "5", "0", "90", "1", "1", "7",
                       "about it", "Keyword " + std::to_string(i % 40)});
    const ToolRun imported = Tool({"import", cat_, File("a.txt", lines)});
    const ToolRun checked = Tool({"check", cat_});
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(checked.out, "No problems found.\n");
    // The exact 300 also shows that the refused adds above stored nothing; had one gone in, the
    // count would be 301.
    EXPECT_NE(Tool({"info", cat_}).out.find("Number of Articles: 300"), std::string::npos);
}

// Looks for each command's usage text rather than comparing the whole help, so that the wording of
// the descriptions can change without touching this test.
TEST_F(ToolTest, HelpDescribesEveryCommand) {
    ToolRun r = Tool({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* c :
         {"create FILE", "info FILE", "import FILE TEXTFILE", "export FILE TEXTFILE",
          "articles FILE", "keywords FILE [--by-usage]", "locations FILE [--by-usage]",
          "runs FILE [LOCATION] [--missing-only]", "search FILE", "add FILE",
          "delete FILE NAME LOCATION", "check FILE", "print FILE", "rename-keyword FILE OLD NEW",
          "merge-keywords FILE KEEP OTHER...", "delete-keyword FILE NAME",
          "rename-location FILE OLD NEW", "duplicates FILE"}) {
        // The two spaces in front tie the match to an indented entry of the command list; a
        // mention within a sentence, after a single space, does not count.
        EXPECT_NE(r.out.find(std::string("  ") + c), std::string::npos) << c;
    }
    // After a command, --help describes that command alone.
    ToolRun import = Tool({"import", "--help"});
    EXPECT_EQ(import.status, 0);
    // rfind with position 0 can match only at the very start, so a result of 0 means that the
    // output begins with this text.
    EXPECT_EQ(import.out.rfind("usage: tabrix-tool import FILE TEXTFILE", 0), 0u) << import.out;
    EXPECT_NE(import.out.find("--skip-duplicates"), std::string::npos);
    EXPECT_EQ(import.out.find("rename-keyword"), std::string::npos);
    ToolRun version = Tool({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("tabrix-tool (Tabrix) ", 0), 0u) << version.out;
}

// Status 2 is kept for a command line that is itself wrong; a sound command that cannot be carried
// out gives 1. The catalogue is created first, so a missing file cannot be the cause of a failure
// here.
TEST_F(ToolTest, WrongCommandLinesExitWithTwo) {
    ASSERT_EQ(Tool({"create", cat_}).status, 0);
    // Each case pairs arguments with a piece of the expected message. Literals are split after a
    // hex escape when the next character is a hex digit, as in "\x93" "1999", since the escape
    // would otherwise swallow it. In the code page case, the two euro signs and the dash exist in
    // code page 1252; the infinity sign at the end is what makes the keyword impossible.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "usage"},
        {{"frobnicate", cat_}, "unknown command"},
        {{"--frob"}, "unknown option \"--frob\""},
        {{"info"}, "usage: tabrix-tool info FILE"},
        {{"keywords", cat_, "--by-size"}, "unknown option --by-size"},
        {{"search", cat_}, "Need a Location or at least one Keyword"},
        {{"search", cat_, "--location", "M", "--day", "32"}, "Day must be between 0 and 31 or '*'"},
        {{"search", cat_, "--location", "M", "--year", "x"},
         "Year must be between 1901 and 2154, or 0 to 99 for 1900\xe2\x80\x93"
         "1999, or '*'"},
        {{"search", cat_, "--and", "SORT"}, "--keyword once, first"},
        {{"search", cat_, "--keyword", "\xe2\x82\xac\xe2\x82\xac\xe2\x80\x94\xe2\x88\x9e"},
         "code page 1252"},
        {{"articles", cat_, "--at", "101"}, "percentage"},
        {{"delete", cat_, "Name"}, "usage: tabrix-tool delete"},
        {{"merge-keywords", cat_, "SORT"}, "usage: tabrix-tool merge-keywords"},
        {{"rename-location", cat_, "A", "B", "--all-issues", "--year", "90"}, "not both"},
        {{"duplicates", cat_, "--dry-run"}, "unknown option --dry-run"},
    };
    for (const auto& [args, message] : cases) {
        // The first case has no arguments at all, so args[0] may be read only after the check for
        // empty.
        SCOPED_TRACE(args.empty() ? "" : args[0]);
        ToolRun r = Tool(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    }
}

// Years through the tool: add takes them as the import does, the rows show
// four digits, export writes them as the exchange format does, and the
// search and delete options take them as the dialogs do.
TEST_F(ToolTest, YearsOfTheRule) {
    ASSERT_EQ(Tool({"create", cat_}).status, 0);
    // One table drives four commands, so add, search, export and delete are held to the same rule
    // for the same typed year.
    for (const years_test::YearCase& c : years_test::kYearCases) {
        SCOPED_TRACE(c.typed);
        const std::string name = std::string("Year ") + c.typed;
        const ToolRun added =
            Tool({"add", cat_}, Line({name, "Mag", "6", "0", c.typed, "1", "2", "3", " ", "K"}));
        // The search runs before the case is known to be good or bad, because a refused year must
        // be refused here as well: status 1 from add, where the year is data, but 2 from search,
        // where it is an option.
        const ToolRun searched = Tool({"search", cat_, "--location", "Mag", "--month", "6",
                                       "--major", "1", "--minor", "2", "--year", c.typed});
        // No byte in the table means that the typed year has no stored form. Nothing was added
        // then, so the export and delete steps are skipped.
        if (!c.byte) {
            EXPECT_EQ(added.status, 1);
            EXPECT_NE(added.err.find("the year field is out of range"), std::string::npos);
            EXPECT_EQ(searched.status, 2);
            EXPECT_NE(searched.err.find("Year must be between 1901 and 2154"), std::string::npos);
            continue;
        }
        ASSERT_EQ(added.status, 0) << added.err;
        ASSERT_EQ(searched.status, 0) << searched.err;
        // Month 6 with day 0 shows as June and the bare year, volume 1 and 2 as V01-02, and the
        // description of a single space as an empty last column, which is why the row ends in a
        // tab.
        EXPECT_EQ(searched.out, name + "\tMag\tJune\t" + c.shown + "\tV01-02\t3\tK\t\n");
        const std::string text = (dir_.path() / "out.txt").string();
        // From the second good year on, out.txt is there from the round before, and export refuses
        // an existing file without --replace.
        ASSERT_EQ(Tool({"export", cat_, text, "--replace"}).status, 0);
        EXPECT_EQ(Contents(text),
                  Line({name, "Mag", "6", "0", c.written, "1", "2", "3", " ", "K"}));
        // Takes the article out again through the typed year. The export comparison expects a file
        // of exactly one line, so a leftover article would fail the next round.
        EXPECT_EQ(Tool({"delete", cat_, name, "Mag", "--month", "6", "--major", "1", "--minor", "2",
                        "--year", c.typed})
                      .status,
                  0);
    }
    EXPECT_NE(Tool({"info", cat_}).out.find("Number of Articles: 0\n"), std::string::npos)
        << "every article was deleted again";
}

// Opening a file for changes could easily create it, and a mistyped name would then leave an empty
// catalogue behind. Commands that read and commands that write are both tried, and the file must
// still be absent after each one.
TEST_F(ToolTest, MissingCatalogueIsNeverCreated) {
    const std::string text = File("a.txt", kArticles);
    // The arguments are otherwise well formed, so the missing catalogue is the only reason left to
    // fail, and the status is 1 rather than 2.
    const std::vector<std::vector<std::string>> commands = {
        {"info", cat_},
        {"import", cat_, text},
        {"export", cat_, text + ".out"},
        {"keywords", cat_},
        {"articles", cat_},
        {"search", cat_, "--keyword", "SORT"},
        {"delete", cat_, "a", "b"},
        {"check", cat_},
    };
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0]);
        ToolRun r = Tool(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_FALSE(fs::exists(cat_));
        // Said as a tool says it, without a question that nobody answers.
        EXPECT_EQ(r.err, "tabrix-tool: " + cat_ + ": no such catalogue\n");
    }
    // add is run apart from the list because it needs an article on standard input.
    ToolRun add = Tool({"add", cat_}, Line({"a", "b", "0", "0", "0", "0", "0", "0", " ", "k"}));
    EXPECT_EQ(add.status, 1);
    EXPECT_FALSE(fs::exists(cat_));
#ifdef TABRIX_PRINT_BUILT
    // The printing helper names itself.
    const std::string pdf = dir_.path("out.pdf");
    ToolRun print = Tool({"print", cat_, "--window", "articles", "--pdf", pdf});
    EXPECT_EQ(print.status, 1);
    EXPECT_EQ(print.err, "tabrix-print: " + cat_ + ": no such catalogue\n");
    EXPECT_FALSE(fs::exists(pdf));
#endif
}

// Follows four articles from import through the lists to an export that must match the imported
// bytes. Case matters throughout: keywords and locations that differ only in case are counted as
// one, while each article keeps its own spelling.
TEST_F(ToolTest, CreateImportListAndExport) {
    ASSERT_EQ(Tool({"create", cat_}).status, 0);
    // The second create finds the file in place and must point to --replace instead of emptying
    // the catalogue.
    ToolRun again = Tool({"create", cat_});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("--replace"), std::string::npos);

    ToolRun in = Tool({"import", cat_, File("a.txt", kArticles)});
    EXPECT_EQ(in.status, 0) << in.err;
    EXPECT_EQ(in.out, "Read 4 lines, added 4 articles; ended: end of file.\n");
    // Trees and TREES count once, which leaves balance, hash, SORT, Trees and one keyword with an
    // accented first letter: 5. A location is a magazine together with its issue, so the May and
    // June issues count separately and the 1991 one makes 3.
    EXPECT_EQ(Tool({"info", cat_}).out, "Database File: " + cat_ +
                                            "\nNumber of Articles: 4\nNumber of Keywords: "
                                            "5\nNumber of Locations: 3\n");

    // Rows in UTF-8, with the display forms of dates, volumes and counts.
    EXPECT_EQ(Tool({"articles", cat_}).out,
              "Balanced trees\tMONTHLY REVIEW\tMay\t1990\tV03-01\t1,234\tTrees, balance\tAVL\n"
              "Caf\xc3\xa9\t\xc3\x89"
              "cole\tSummer\t1991\tV00-07\t0\t\xc5\xa1"
              "ach\t\n"
              "Hashing\tMonthly Review\tJune\t02, 1990\tV03-02\t0\thash, SORT\t\n"
              "Sorting Notes\tMonthly Review\tMay\t1990\tV03-01\t42\tSORT, TREES\t\n");
    // 100 percent lands on the last article in name order. Comparing eight characters is enough,
    // as no other name starts with "Sorting ".
    EXPECT_EQ(Tool({"articles", cat_, "--at", "100", "--count", "1"}).out.substr(0, 8), "Sorting ");
    // Names compare as upper-cased code page 1252 bytes: \x8a (the capital of
    // \x9a) comes after T.
    EXPECT_EQ(Tool({"keywords", cat_}).out,
              "balance\t1\nhash\t1\nSORT\t2\nTrees\t2\n\xc5\xa1"
              "ach\t1\n");
    // Ordered by the count, smallest first, and by name among equals: the three keywords used once
    // come before SORT and Trees with two.
    EXPECT_EQ(Tool({"keywords", cat_, "--by-usage"}).out,
              "balance\t1\nhash\t1\n\xc5\xa1"
              "ach\t1\nSORT\t2\nTrees\t2\n");
    // Ordered by name and then by issue, so May comes before June. The May issue has two articles
    // with differently cased locations and is listed once, in the spelling of the first one
    // imported.
    EXPECT_EQ(Tool({"locations", cat_}).out,
              "MONTHLY REVIEW\tMay\t1990\tV03-01\t2\n"
              "Monthly Review\tJune\t02, 1990\tV03-02\t1\n"
              "\xc3\x89"
              "cole\tSummer\t1991\tV00-07\t1\n");
    EXPECT_EQ(Tool({"locations", cat_, "--by-usage"}).out,
              "Monthly Review\tJune\t02, 1990\tV03-02\t1\n"
              "\xc3\x89"
              "cole\tSummer\t1991\tV00-07\t1\n"
              "MONTHLY REVIEW\tMay\t1990\tV03-01\t2\n");

    // The export holds the lines in name order, as imported.
    const std::string out = (dir_.path() / "out.txt").string();
    ToolRun ex = Tool({"export", cat_, out});
    EXPECT_EQ(ex.status, 0);
    EXPECT_EQ(ex.out, "Wrote 4 of 4 articles; ended: completed.\n");
    // Byte for byte the same file: kArticles is already in name order, and "Monthly Review" and
    // "TREES" come back as written although the lists show the shared entry as "MONTHLY REVIEW"
    // and "Trees".
    EXPECT_EQ(Contents(out), kArticles);
    ToolRun again2 = Tool({"export", cat_, out});
    EXPECT_EQ(again2.status, 1);
    EXPECT_NE(again2.err.find("--replace"), std::string::npos);
    EXPECT_EQ(Tool({"export", cat_, out, "--replace"}).status, 0);
    EXPECT_EQ(Contents(out), kArticles);
    // Exporting over the catalogue itself would truncate it.
    EXPECT_EQ(Tool({"export", cat_, cat_, "--replace"}).status, 2);
    // Placed after the refused export over the catalogue, so it also shows that the file was not
    // touched by it.
    EXPECT_EQ(Tool({"check", cat_}).out, "No problems found.\n");
}

TEST_F(ToolTest, SearchCombinesCriteriaLikeTheDialog) {
    ASSERT_EQ(Tool({"create", cat_}).status, 0);
    ASSERT_EQ(Tool({"import", cat_, File("a.txt", kArticles)}).status, 0);
    // Runs a search and joins the first column of the rows with semicolons. With no rows it
    // returns the messages instead, so that "No entries found." can be compared in the same way;
    // finding nothing still counts as success, status 0.
    auto names = [&](const std::vector<std::string>& criteria) {
        std::vector<std::string> args = {"search", cat_};
        args.insert(args.end(), criteria.begin(), criteria.end());
        ToolRun r = Tool(args);
        EXPECT_EQ(r.status, 0) << r.err;
        std::string out;
        std::istringstream rows(r.out);
        for (std::string row; std::getline(rows, row);) {
            out += row.substr(0, row.find('\t')) + ";";
        }
        return r.out.empty() ? r.err : out;
    };
    // Case does not matter: "sort" finds both articles whose keyword is SORT. The name "Sorting
    // Notes" plays no part in this.
    EXPECT_EQ(names({"--keyword", "sort"}), "Hashing;Sorting Notes;");
    // A star at the end matches by beginning, so TR* takes in Trees as well as TREES.
    EXPECT_EQ(names({"--keyword", "TR*"}), "Balanced trees;Sorting Notes;");
    // Hashing, Balanced trees and Sorting Notes have hash or trees; Balanced trees lacks SORT and
    // drops out.
    EXPECT_EQ(names({"--keyword", "hash", "--or", "trees", "--and", "SORT"}),
              "Hashing;Sorting Notes;");
    EXPECT_EQ(names({"--keyword", "", "--or", "hash"}), "Hashing;");
    // An empty keyword is passed over with its connector.
    EXPECT_EQ(names({"--keyword", "", "--and", "hash"}), "Hashing;");
    // A keyword that matches nothing leaves nothing for the location.
    EXPECT_EQ(names({"--keyword", "nothing", "--location", "monthly review", "--month", "any",
                     "--day", "*", "--year", "*", "--major", "*", "--minor", "*"}),
              "No entries found.\n");
    // Every entry of the location is tested against the month given, also
    // after entries that fail (the May issue comes first in key order).
    EXPECT_EQ(names({"--location", "monthly review", "--month", "june", "--day", "*", "--year", "*",
                     "--major", "*", "--minor", "*"}),
              "Hashing;");
    // A part of the issue that is left out does not stand for any value. With no month, year or
    // volume given, the issues of 1990 do not match, so nothing is found; compare the next search,
    // which asks for any value in each part.
    EXPECT_EQ(names({"--location", "monthly review"}), "No entries found.\n");
    // A search by location lists in issue order, not name order: both May articles come first and
    // Hashing, from June, comes last.
    EXPECT_EQ(names({"--location", "monthly review", "--month", "any", "--day", "*", "--year", "*",
                     "--major", "*", "--minor", "*"}),
              "Balanced trees;Sorting Notes;Hashing;");
    // Leaving out --day works here because these articles have day 0. The star works on locations
    // as it does on keywords.
    EXPECT_EQ(names({"--location", "Monthly*", "--month", "May", "--year", "90", "--major", "3",
                     "--minor", "1"}),
              "Balanced trees;Sorting Notes;");
    // SORT alone would give Hashing and Sorting Notes; only Hashing is in the issue of June 2, so
    // both criteria must hold.
    EXPECT_EQ(names({"--keyword", "SORT", "--location", "MONTHLY REVIEW", "--month", "june",
                     "--day", "2", "--year", "90", "--major", "3", "--minor", "2"}),
              "Hashing;");
    // Arguments arrive as UTF-8 and are compared without case for accented letters too. Day and
    // volume major are left out, and both are 0 in this article.
    EXPECT_EQ(names({"--location",
                     "\xc3\x89"
                     "COLE",
                     "--month", "Summer", "--year", "91", "--minor", "7"}),
              "Caf\xc3\xa9;");
}

// The query language finds by any word, without case or accents, in name
// order; saved searches are kept, run, listed and deleted.
TEST_F(ToolTest, QueryFindsByAnyWordAndKeepsSavedSearches) {
    ASSERT_EQ(Tool({"create", cat_}).status, 0);
    ASSERT_EQ(Tool({"import", cat_, File("a.txt", kArticles)}).status, 0);
    // Works like the helper of the search test: the names of the rows found, or the messages when
    // there are none.
    auto names = [&](const std::vector<std::string>& args) {
        std::vector<std::string> all = {"query", cat_};
        all.insert(all.end(), args.begin(), args.end());
        ToolRun r = Tool(all);
        EXPECT_EQ(r.status, 0) << r.err;
        std::string out;
        std::istringstream rows(r.out);
        for (std::string row; std::getline(rows, row);) out += row.substr(0, row.find('\t')) + ";";
        return r.out.empty() ? r.err : out;
    };
    EXPECT_EQ(names({"sort"}), "Hashing;Sorting Notes;");
    // Unlike the search command's criteria, a query also ignores accents, so plain CAFE finds the
    // name with the accented e.
    EXPECT_EQ(names({"CAFE"}), "Caf\xc3\xa9;");
    EXPECT_EQ(names({"loc:ecole"}), "Caf\xc3\xa9;");
    // Terms side by side must both hold: Hashing is from 1990 too, but has no keyword starting
    // with tr.
    EXPECT_EQ(names({"kw:tr* year:1990"}), "Balanced trees;Sorting Notes;");
    EXPECT_EQ(names({"NOT kw:sort"}), "Balanced trees;Caf\xc3\xa9;");
    // The quoted words are looked for as a phrase and give Sorting Notes; the range with an open
    // end gives Balanced trees through its page 1234.
    EXPECT_EQ(names({"\"sorting notes\" OR page:1000.."}), "Balanced trees;Sorting Notes;");
    // Ranges work on the seasons as well; the one article dated Summer falls within it.
    EXPECT_EQ(names({"month:summer..winter"}), "Caf\xc3\xa9;");
    EXPECT_EQ(names({"nothing"}), "No entries found.\n");

    // The column counts from 1: k, w and the colon take 1 to 3, so the bracket stands at 4. The
    // message repeats the query after two spaces, hence the caret follows 2 + 3 = 5 spaces.
    const ToolRun wrong = Tool({"query", cat_, "kw:(tex"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("At column 4: expected a word"), std::string::npos) << wrong.err;
    EXPECT_NE(wrong.err.find("  kw:(tex\n     ^\n"), std::string::npos) << wrong.err;
    // A query needs exactly one source: no text is a wrong command line, and so is text together
    // with --saved.
    EXPECT_EQ(Tool({"query", cat_}).status, 2);
    EXPECT_EQ(Tool({"query", cat_, "tex", "--saved", "Trees"}).status, 2);

    // --save runs the query as well as keeping it, and the lookup by --saved below ignores the
    // case of the name.
    EXPECT_EQ(names({"kw:tr*", "--save", "Trees"}), "Balanced trees;Sorting Notes;");
    EXPECT_EQ(names({"--saved", "TREES"}), "Balanced trees;Sorting Notes;");
    EXPECT_EQ(Tool({"query", cat_, "--list-saved"}).out, "Trees\tquery\tkw:tr*\n");
    // Saved searches are kept as name=value lines, so a name with an equals sign could not be told
    // from its value.
    EXPECT_EQ(Tool({"query", cat_, "x", "--save", "a=b"}).status, 2);
    // A search dialog's criteria saved by the program: monthly review, any
    // issue, (hash Or trees) And sort.
    const std::string settings = Contents(dir_.path("TABRIX.INI"));
    // The line is appended to what the tool wrote, so it lands in the section that --save left at
    // the end of the file. The earlier saved search stays, as the deletion below depends on it.
    File("TABRIX.INI", settings +
                           "Dialog=search:monthly review\t255\t255\t255\t255\t255\tOAOO\t"
                           "hash\ttrees\tSORT\n");
    // A search saved in the dialog's form runs through the same option. Of the three articles with
    // hash or trees, the two that also have sort are left.
    EXPECT_EQ(names({"--saved", "dialog"}), "Hashing;Sorting Notes;");
    EXPECT_EQ(Tool({"query", cat_, "--forget", "trees"}).status, 0);
    // A name that is not there gives status 1: the command line is well formed, but there is
    // nothing to run.
    const ToolRun gone = Tool({"query", cat_, "--saved", "Trees"});
    EXPECT_EQ(gone.status, 1);
    EXPECT_NE(gone.err.find("There is no saved search 'Trees'"), std::string::npos) << gone.err;
}

// More matches than the old platform's record lists held (9,999): every one
// is printed.
TEST_F(ToolTest, SearchPrintsEveryMatch) {
    ASSERT_EQ(Tool({"create", cat_}).status, 0);
    std::string lines;
    for (int n = 1; n <= 10001; ++n)
        lines += Line(
            {"Article " + std::to_string(n), "Mag", "0", "0", "0", "0", "0", "0", " ", "Common"});
    // The 10,001 articles differ only in name and share one keyword, so a single search must
    // return them all.
    ASSERT_EQ(Tool({"import", cat_, File("many.txt", lines)}).status, 0);
    ToolRun r = Tool({"search", cat_, "--keyword", "common"});
    EXPECT_EQ(r.status, 0);
    // Each row ends in one newline, so counting newlines counts the matches. The empty error
    // output below rules out a notice that the list was cut short.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 10001);
    EXPECT_EQ(r.err, "");
}

// Lines before the bad one stay in the catalogue, and nothing after it is read.
TEST_F(ToolTest, ImportStopsAtTheFirstBadLine) {
    ASSERT_EQ(Tool({"create", cat_}).status, 0);
    const std::string text =
        File("bad.txt", Line({"One", "M", "5", "0", "90", "0", "0", "1", " ", "k"}) +
                            Line({"Two", "M", "5", "45", "90", "0", "0", "1", " ", "k"}) +
                            Line({"Three", "M", "5", "0", "90", "0", "0", "1", " ", "k"}));
    ToolRun r = Tool({"import", cat_, text});
    EXPECT_EQ(r.status, 1);
    // Day 45 makes the second line bad. It counts as read but not as added, and the third line,
    // though good, is not reached.
    EXPECT_EQ(r.out, "Read 2 lines, added 1 article; ended: bad line.\n");
    EXPECT_NE(r.err.find("line 2 of " + text + ": the day field is out of range"),
              std::string::npos)
        << r.err;
    // "ONE" in "m" is the same article as "One" in "M", because names and locations are compared
    // without case. Without --skip-duplicates this ends the import with status 1.
    ToolRun dup =
        Tool({"import", cat_,
              File("dup.txt", Line({"ONE", "m", "5", "0", "90", "0", "0", "1", " ", "k"}))});
    EXPECT_EQ(dup.status, 1);
    EXPECT_NE(dup.err.find("Tabrix: Could not add duplicate article 'ONE'"), std::string::npos)
        << dup.err;
    // Still 1: neither the bad line, the line after it nor the duplicate was stored.
    EXPECT_NE(Tool({"info", cat_}).out.find("Number of Articles: 1\n"), std::string::npos);
}

// A stopped or ended import is finished with --skip-duplicates: the
// duplicates are counted and listed instead of ending it.
TEST_F(ToolTest, ImportSkipsDuplicatesOnRequestAndListsThem) {
    ASSERT_EQ(Tool({"create", cat_}).status, 0);
    const std::string first = File("first.txt", kArticles.substr(0, kArticles.find('\n') + 1));
    ASSERT_EQ(Tool({"import", cat_, first}).status, 0);
    const std::string all = File("all.txt", kArticles);
    ToolRun ended = Tool({"import", cat_, all});
    EXPECT_EQ(ended.status, 1);
    EXPECT_NE(ended.err.find("line 1 of " + all +
                             ": the article is in the catalogue already. The import ended there"),
              std::string::npos)
        << ended.err;
    EXPECT_NE(ended.err.find("--skip-duplicates"), std::string::npos);
    ToolRun skip = Tool({"import", cat_, all, "--skip-duplicates"});
    EXPECT_EQ(skip.status, 0) << skip.err;
    // The numbers add up: 4 lines read, 3 added and 1 skipped. The skipped line is named so that a
    // script can find it in its file.
    EXPECT_EQ(skip.out,
              "Read 4 lines, added 3 articles, skipped 1 already in the catalogue; ended: end of "
              "file.\nskipped line 1: Balanced trees\n");
    EXPECT_EQ(skip.err, "");  // no duplicate boxes
    // Running the same import again is harmless: now all four lines are duplicates, and the status
    // is still 0.
    skip = Tool({"import", cat_, all, "--skip-duplicates"});
    EXPECT_EQ(skip.status, 0);
    EXPECT_NE(skip.out.find("added 0 articles, skipped 4 already"), std::string::npos);
    EXPECT_NE(skip.out.find("skipped line 2: Caf\xc3\xa9\n"), std::string::npos);
    EXPECT_EQ(Tool({"check", cat_}).out, "No problems found.\n");
}

// Exchange files in UTF-8: --encoding utf-8 reads and writes them; the
// default stays code page 1252, and a character the code page cannot hold
// makes its line bad.
TEST_F(ToolTest, EncodingOptionReadsAndWritesUtf8) {
    ASSERT_EQ(Tool({"create", cat_}).status, 0);
    // The same four articles converted to UTF-8, so that both encodings can be checked against the
    // one constant.
    const std::string utf8 = File("utf8.txt", platform::Cp1252ToUtf8(kArticles));
    ToolRun in = Tool({"import", cat_, utf8, "--encoding", "utf-8"});
    EXPECT_EQ(in.status, 0) << in.err;
    const std::string out = (dir_.path() / "out.txt").string();
    // No --encoding here although the import had one: the choice belongs to a single run, and the
    // catalogue's contents do not depend on the encoding they were read from.
    ASSERT_EQ(Tool({"export", cat_, out}).status, 0);
    EXPECT_EQ(Contents(out), kArticles);
    ASSERT_EQ(Tool({"export", cat_, out, "--replace", "--encoding", "UTF-8"}).status, 0);
    EXPECT_EQ(Contents(out), platform::Cp1252ToUtf8(kArticles));

    ToolRun bad = Tool({"import", cat_, utf8, "--encoding", "latin-9"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("neither utf-8 nor cp1252"), std::string::npos);
    // The name begins with a Greek capital omega, which is valid UTF-8 but has no place in code
    // page 1252. The line is refused rather than stored with a substitute letter.
    ToolRun omega = Tool(
        {"import", cat_,
         File("omega.txt", Line({"\xce\xa9mega", "M", "0", "0", "0", "0", "0", "0", " ", "k"})),
         "--encoding", "utf-8"});
    EXPECT_EQ(omega.status, 1);
    EXPECT_NE(omega.err.find(": the name field holds a character that code page 1252 cannot hold."),
              std::string::npos)
        << omega.err;

    // Without --encoding, a byte-order mark has the file read as UTF-8 (it
    // was stored as three letters before the first name).
    ASSERT_EQ(Tool({"create", cat_, "--replace"}).status, 0);
    // The catalogue was emptied just before, or these articles would be duplicates. The three
    // bytes in front are the UTF-8 byte-order mark; the export below must equal kArticles, which
    // it could not if they had become part of the first name.
    ToolRun marked = Tool(
        {"import", cat_, File("marked.txt", "\xef\xbb\xbf" + platform::Cp1252ToUtf8(kArticles))});
    EXPECT_EQ(marked.status, 0) << marked.err;
    ASSERT_EQ(Tool({"export", cat_, out, "--replace"}).status, 0);
    EXPECT_EQ(Contents(out), kArticles);
}

// Paths in messages are the file system's own text, whatever their letters:
// not code page 1252 ('?' for what it lacks), not converted twice.
TEST_F(ToolTest, MessagesShowPathsAsTheFileSystemHasThem) {
    // The first folder is named in UTF-8 and holds a letter that code page 1252 lacks. The second
    // holds the single byte \xdc before an ASCII letter, which is not valid UTF-8. A message that
    // converted the path either way would change one of them.
    for (const std::string& folder : {std::string("\xc3\x9c"
                                                  "berpr\xc3\xbc"
                                                  "fung \xce\xa9"),
                                      std::string("\xdc"
                                                  "ber")}) {
        SCOPED_TRACE(folder);
        fs::create_directory(dir_.path() / folder);
        const std::string missing = (dir_.path() / folder / "gone.DAT").string();
        ToolRun info = Tool({"info", missing});
        EXPECT_EQ(info.status, 1);
        EXPECT_EQ(info.err, "tabrix-tool: " + missing + ": no such catalogue\n");
        const std::string cat = (dir_.path() / folder / "cat.DAT").string();
        ASSERT_EQ(Tool({"create", cat}).status, 0);
        const std::string text = File(folder + "/dup.txt", kArticles + kArticles);
        ToolRun dup = Tool({"import", cat, text});
        EXPECT_NE(dup.err.find("line 5 of " + text + ": the article is in the catalogue already"),
                  std::string::npos)
            << dup.err;
    }
}

// add takes its article from standard input, under the same field rules as the import, but accepts
// exactly one line.
TEST_F(ToolTest, AddTakesOneCompleteLine) {
    ASSERT_EQ(Tool({"create", cat_}).status, 0);
    const std::string good = Line({"One", "M", "5", "0", "90", "0", "0", "1", " ", "k"});
    // In order: a day out of range, an empty name, a line that stops after the description, two
    // lines at once, and no input at all. The last counts as a line that ends too early.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {Line({"One", "M", "5", "45", "90", "0", "0", "1", " ", "k"}),
         "the day field is out of range"},
        {Line({"", "M", "5", "0", "90", "0", "0", "1", " ", "k"}), "the name field is empty"},
        {Line({"One", "M", "5", "0", "90", "0", "0", "1", "desc"}),
         "ends before its keyword fields"},
        {good + good, "more than one line"},
        {"", "ends before its keyword fields"},
    };
    for (const auto& [input, message] : refused) {
        SCOPED_TRACE(message);
        ToolRun r = Tool({"add", cat_}, input);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    }
    // One count after the whole list is enough, as a single stored article from the refused inputs
    // would show here.
    EXPECT_NE(Tool({"info", cat_}).out.find("Number of Articles: 0\n"), std::string::npos);
    EXPECT_EQ(Tool({"add", cat_}, good + "\r\n").status, 0);  // trailing line breaks are fine
    EXPECT_NE(Tool({"info", cat_}).out.find("Number of Articles: 1\n"), std::string::npos);
}

// A catalogue that reaches its largest size (a sparse file on the disk, all
// but a little of it one free record) ends the import there: the tool says
// that it is full, how many articles it holds and that a second catalogue
// takes the rest, and keeps what it committed; a single add says the same.
TEST_F(ToolTest, AFullCatalogueSaysSoAndKeepsWhatItCommitted) {
    ASSERT_EQ(Tool({"create", cat_}).status, 0);
    ASSERT_EQ(tabrixdb::FillUpCatalogueFile(tabrixdb::PosixFileSystem(), cat_, 16 * 1024), 0);
    std::string text;
    // The descriptions alone come to 500 * 300 = 150,000 characters, far more than the little room
    // left, so the import must run into the limit.
    for (int n = 0; n < 500; ++n)
        text += Line({"Article " + std::to_string(n), "M", "5", "0", "90", "0", "0", "1",
                      std::string(300, 'd'), "k" + std::to_string(n)});
    // Commits after every four articles, so that part of the import is already kept when the space
    // runs out; otherwise there might be nothing to hold on to.
    const ToolRun r = Tool({"import", cat_, File("many.txt", text), "--commit-every", "4"});
    EXPECT_EQ(r.status, 1);
    const std::size_t at = r.err.find(cat_ + " is full: it holds ");
    ASSERT_NE(at, std::string::npos) << r.err;
    // Reads the number that follows the phrase: at is where the path starts, and " is full: it
    // holds " is 19 characters long. atol stops at the first character that is no digit.
    const long held = std::atol(r.err.c_str() + at + cat_.size() + 19);
    EXPECT_GT(held, 0);
    EXPECT_LT(held, 500);
    EXPECT_NE(r.err.find("has reached the largest size a catalogue can have (3.875 GiB)"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("into a second catalogue"), std::string::npos) << r.err;
    // The limit is that of the file format, not of the disk, so the advice to free space must not
    // appear.
    EXPECT_EQ(r.err.find("free some space"), std::string::npos) << r.err;
    // The number in the message must be what a new run finds in the file, so it counts the
    // committed articles only.
    EXPECT_NE(Tool({"info", cat_}).out.find("Number of Articles: " + std::to_string(held) + "\n"),
              std::string::npos);

    // A single article with a keyword of its own needs new space too. The count in its message
    // must be unchanged, as the failed add keeps nothing.
    const ToolRun one = Tool({"add", cat_}, Line({"One more", "M", "5", "0", "90", "0", "0", "1",
                                                  std::string(300, 'd'), "other"}));
    EXPECT_EQ(one.status, 1);
    EXPECT_NE(one.err.find("is full: it holds " + std::to_string(held) + " articles"),
              std::string::npos)
        << one.err;
}

// Where the bytes go: every member with its share, the indexes with their
// nodes and fill, and the kinds of free space; the rows add up to the file.
TEST_F(ToolTest, InfoSpaceAccountsForEveryByte) {
    ASSERT_EQ(Tool({"create", cat_}).status, 0);
    ASSERT_EQ(Tool({"import", cat_, File("a.txt", kArticles)}).status, 0);
    ToolRun r = Tool({"info", cat_, "--space"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* row : {"ART.DAT\t", "ARTNAME.NDX\t", "LOCUSE.NDX\t", "member directory\t",
                            "free space of the file\t", "unused tail\t"})
        EXPECT_NE(r.out.find(std::string("\n") + row), std::string::npos) << row;
    // Four 197-byte name keys: a leaf holds three, so two leaves and a root.
    EXPECT_NE(r.out.find("\nARTNAME.NDX\t3,072 bytes"), std::string::npos) << r.out;
    // Turns the printed form into a number by dropping the thousands separators, so "3,072"
    // becomes 3072; stoull alone would stop at the comma and give 3.
    auto number = [](std::string t) {
        t.erase(std::remove(t.begin(), t.end(), ','), t.end());
        return std::stoull(t);
    };
    std::istringstream lines(r.out);
    std::string line, total;
    std::uint64_t sum = 0;
    while (std::getline(lines, line)) {
        // The heading carries the total and has no part in the sum. The last ": " is the one
        // searched for, since the path in the heading could contain one itself.
        if (line.rfind("Space of ", 0) == 0) {
            total = line.substr(line.rfind(": ") + 2);
        } else if (const std::size_t tab = line.find('\t'); tab != std::string::npos) {
            // Takes the text between the tab and the next " bytes", which is the size; what
            // follows in the row, such as the share, is left out.
            sum += number(line.substr(tab + 1, line.find(" bytes", tab) - tab - 1));
        }
    }
    ASSERT_FALSE(total.empty()) << r.out;
    EXPECT_EQ(sum, number(total.substr(0, total.find(" bytes"))));
    // Checked against the printed total and against the real file, so neither a space that is
    // missed nor one that is counted twice goes unnoticed.
    EXPECT_EQ(sum, std::filesystem::file_size(cat_));
}

// Damage is given as status 1 with an account on standard output, both for a catalogue with
// overwritten bytes and for a file that was never one.
TEST_F(ToolTest, CheckReportsADamagedFile) {
    ASSERT_EQ(Tool({"create", cat_}).status, 0);
    ASSERT_EQ(Tool({"import", cat_, File("a.txt", kArticles)}).status, 0);
    {
        // Opening for both reading and writing keeps the rest of the file; writing alone would
        // empty it. The inner block closes the stream, so the bytes are in the file before check
        // is started.
        std::fstream f(cat_, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(2048);  // the first record after the header area
        f.write("\xde\xad\xbe\xef", 4);
    }
    ToolRun r = Tool({"check", cat_});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.find("No problems found."), std::string::npos);
    ToolRun junk = Tool({"check", File("junk.dat", "not a catalogue")});
    EXPECT_EQ(junk.status, 1);
    EXPECT_FALSE(junk.out.empty());
}

// A catalogue that is sound but was not closed properly (what a crash
// leaves) has an exit status of its own, so that a script can tell it from a
// damaged one; the next open for changes clears it.
TEST_F(ToolTest, CheckTellsACatalogueLeftOpenFromADamagedOne) {
    ASSERT_EQ(Tool({"create", cat_}).status, 0);
    ASSERT_EQ(Tool({"import", cat_, File("a.txt", kArticles)}).status, 0);
    // Overwrites a single byte in place. The stream is closed on return, so the next run of the
    // tool sees the change.
    auto setByte = [&](std::streamoff at, char value) {
        std::fstream f(cat_, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(at);
        f.put(value);
    };
    setByte(56, static_cast<char>(255));  // the host's update flag
    ToolRun left = Tool({"check", cat_});
    // The mark alone gives 3, not 1, and the text says how it goes away without a repair.
    EXPECT_EQ(left.status, 3);
    EXPECT_NE(left.out.find("the next open for changes (the program, add, delete or import) "
                            "clears them"),
              std::string::npos)
        << left.out;
    // Cleared by a change (the journal is gone, so it is checked first).
    ASSERT_EQ(Tool({"delete", cat_, "Hashing", "Monthly Review", "--month", "6", "--day", "2",
                    "--year", "90", "--major", "3", "--minor", "2"})
                  .status,
              0);
    // The delete opened the catalogue for changes and closed it properly, so the mark is gone and
    // the status is back to 0.
    EXPECT_EQ(Tool({"check", cat_}).status, 0);
    // Left open and damaged: 1.
    setByte(56, static_cast<char>(255));
    // With the mark set again, one byte of the first record is changed as well. Real damage takes
    // precedence over the mark, so the status is 1 and not 3.
    setByte(2048, '\xde');
    EXPECT_EQ(Tool({"check", cat_}).status, 1);
    EXPECT_NE(Tool({"help"}).out.find("2 for a wrong command line, 3 when check finds the"),
              std::string::npos);
}

// A change that meets damage in its own steps is refused with the message
// to repair, writes nothing and exits 1: here the keyword record of "hash"
// has been given another name.
TEST_F(ToolTest, AChangeThatMeetsDamageIsRefused) {
    ASSERT_EQ(Tool({"create", cat_}).status, 0);
    ASSERT_EQ(Tool({"import", cat_, File("a.txt", kArticles)}).status, 0);
    std::string bytes = Contents(cat_);
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    // Four bytes of count, the low one first, plus four letters and the closing zero make 9.
    const std::string record("\x01\0\0\0hash\0", 9);  // count 1, the name
    const auto at = bytes.find(record);
    ASSERT_NE(at, std::string::npos);
    // Offset 4 skips the count, so the stored name turns from "hash" into "xash" while the index
    // still leads to it under the old name.
    bytes[at + 4] = 'x';
    // The temporary stream closes at the end of the statement, so the whole file is written before
    // the tool opens it.
    std::ofstream(cat_, std::ios::binary | std::ios::trunc) << bytes;
    // The new article uses the keyword "hash", which forces add to follow the index to the altered
    // record. An article without it might not come across the damage.
    ToolRun add =
        Tool({"add", cat_}, Line({"New", "Mag", "0", "0", "0", "0", "0", "0", " ", "hash"}));
    EXPECT_EQ(add.status, 1);
    EXPECT_NE(add.err.find(cat_ + " is damaged: an index entry does not match its record. The "
                                  "change was not made"),
              std::string::npos)
        << add.err;
    EXPECT_NE(add.err.find("tabrix-tool repair " + cat_ + " --output NEW.DAT"), std::string::npos);
    // The file must be the same to the last byte, and no journal may be left beside it, since a
    // later open could take one for an unfinished change.
    EXPECT_EQ(Contents(cat_), bytes);
    EXPECT_FALSE(fs::exists(cat_ + "-journal"));
    EXPECT_EQ(Tool({"check", cat_}).status, 1);
}

// The text to import is a regular file, or standard input given as "-":
// a pipe without a writer, a folder or a device is refused at once.
TEST_F(ToolTest, ImportReadsARegularFileOrStandardInput) {
    ASSERT_EQ(Tool({"create", cat_}).status, 0);
    const std::string fifo = dir_.path("pipe.txt");
    // Opening a pipe that has no writer would block for good, and /dev/zero in the list below
    // would deliver bytes without end. The refusal therefore has to come before the reading
    // starts; a failure here may show as a hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& name : {fifo, dir_.path().string(), std::string("/dev/zero")}) {
        SCOPED_TRACE(name);
        ToolRun r = Tool({"import", cat_, name});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(name + " is not a regular file"), std::string::npos) << r.err;
    }
    // The dash selects standard input, which here is a pipe: the rule about regular files applies
    // to named files only.
    ToolRun in = Tool({"import", cat_, "-"}, kArticles);
    EXPECT_EQ(in.status, 0) << in.err;
    EXPECT_NE(in.out.find("added 4 articles"), std::string::npos) << in.out;
}

// ---------------------------------------------------------------------------
// Random adds and deletes through the tool against a model of the catalogue.

struct Art {
    std::string name, location;  // code page 1252
    // Numbers as they are typed on the command line, so year holds 90 or 2024. The model can
    // compare them directly because each year is drawn in one form only.
    int month, day, year, major, minor;
    std::vector<std::string> keywords;
};

using Key = std::tuple<std::string, std::string, int, int, int, int, int>;

// The form in which the catalogue compares texts: upper case by code page 1252, with trailing
// spaces removed. "Trees " and "TREES" both become "TREES". The argument must be in code page
// 1252, so text printed by the tool has to be converted first.
std::string Fold(const std::string& cp1252) {
    std::string s = platform::AnsiUpper(cp1252);
    while (!s.empty() && s.back() == ' ') {
        s.pop_back();
    }
    return s;
}

// What makes two articles the same: name, location and the five parts of the issue. Page,
// description and keywords are left out, so an article that differs only in those is a duplicate.
Key KeyOf(const Art& a) {
    return {Fold(a.name), Fold(a.location), a.month, a.day, a.year, a.major, a.minor};
}

// Reads the keyword list into a map from folded name to the count as text, taking the first and
// last columns. Two rows that fold alike would end up as one entry, so the number of keywords is
// compared separately through info.
std::map<std::string, std::string> Counted(const std::string& rows) {
    std::map<std::string, std::string> counts;
    std::istringstream in(rows);
    for (std::string row; std::getline(in, row);) {
        std::string cp1252;
        platform::Utf8ToCp1252(row.substr(0, row.find('\t')), &cp1252);
        counts[Fold(cp1252)] = row.substr(row.rfind('\t') + 1);
    }
    return counts;
}

// Applies the same random steps to the tool and to a map in memory, and expects the same answer at
// each step and the same counts at the end. The model holds only what the tool should have stored,
// so it changes after a success alone.
TEST_F(ToolTest, RandomAddsAndDeletesKeepTheCatalogueSound) {
    ASSERT_EQ(Tool({"create", cat_}).status, 0);
    std::mt19937 rng(20261220);  // fixed seed: a failure replays
    auto pick = [&rng](const std::vector<std::string>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
    };
    // Draws 0 to 99, so coin(60) is true for 0 to 59, which is 60 cases in 100.
    auto coin = [&rng](int percent) {
        return std::uniform_int_distribution<int>(0, 99)(rng) < percent;
    };
    // The small choice is deliberate for collisions: 5 names, 3 locations once Mag and MAG are
    // folded, and two values each for month, day, year and minor give 240 different keys, so
    // duplicates can turn up within 120 steps.
    const std::vector<std::string> names = {"Alpha", "beta", "Gamma", "DELTA", "Epsilon"};
    const std::vector<std::string> locations = {"Mag", "MAG", "Review", "Quarterly"};
    // Twelve spellings of eight keywords. Trees comes in three forms, one with a trailing space,
    // and two pairs differ only in the case of a letter outside ASCII, which a plain ASCII
    // upper-casing would keep apart.
    const std::vector<std::string> keywords = {"Trees",
                                               "TREES",
                                               "Trees ",
                                               "sort",
                                               "Hash",
                                               "\x9a"
                                               "ach",
                                               "\x8a"
                                               "ACH",
                                               "\xff"
                                               "e",
                                               "\x9f"
                                               "E",
                                               "Graph",
                                               "heap",
                                               "LIST"};
    std::map<Key, Art> model;
    for (int step = 0; step < 120; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        // An empty model leaves nothing to delete, so the step is an add whatever the coin says.
        // Adds are the likelier choice, which lets the catalogue grow.
        if (model.empty() || coin(60)) {
            // The values in braces are evaluated from left to right, so the random draws happen in
            // a fixed order and the seed gives the same sequence of articles again.
            Art a{pick(names),
                  pick(locations),
                  coin(50) ? 5 : 16,
                  coin(50) ? 0 : 17,
                  coin(50) ? 90 : 2024,  // a year as typed: 1990 or 2024
                  3,
                  coin(50) ? 1 : 2,
                  {}};
            // One to four draws with repeats allowed, so an article may name a keyword twice or in
            // two spellings. The recount below has to take that into account.
            const int n = std::uniform_int_distribution<int>(1, 4)(rng);
            for (int i = 0; i < n; ++i) {
                a.keywords.push_back(pick(keywords));
            }
            std::vector<std::string> fields = {a.name,
                                               a.location,
                                               std::to_string(a.month),
                                               std::to_string(a.day),
                                               std::to_string(a.year),
                                               std::to_string(a.major),
                                               std::to_string(a.minor),
                                               "1",
                                               " "};
            fields.insert(fields.end(), a.keywords.begin(), a.keywords.end());
            ToolRun r = Tool({"add", cat_}, Line(fields));
            // The model has not been changed yet, so this tells whether the article was there
            // before the add. A duplicate leaves the model's first version, with its own keywords,
            // in place.
            const bool duplicate = model.count(KeyOf(a)) != 0;
            EXPECT_EQ(r.status, duplicate ? 1 : 0) << r.err;
            if (duplicate) {
                EXPECT_NE(r.err.find("Could not add duplicate article"), std::string::npos);
            } else {
                model[KeyOf(a)] = a;
            }
        } else {
            auto it = model.begin();
            std::advance(it, std::uniform_int_distribution<std::size_t>(0, model.size() - 1)(rng));
            // A reference into the map, valid only until the erase at the end of this branch;
            // nothing reads it after that.
            const Art& a = it->second;
            const bool absent = coin(15);  // now and then an article that is not there
            // Arguments go over in UTF-8, while standard input for add takes code page 1252. Half
            // of the deletes give the location in its folded form, which must find the article all
            // the same. An absent one is made with minor 99, as the articles have 1 or 2.
            ToolRun r = Tool({"delete", cat_, platform::Cp1252ToUtf8(a.name),
                              platform::Cp1252ToUtf8(coin(50) ? Fold(a.location) : a.location),
                              "--month", std::to_string(a.month), "--day", std::to_string(a.day),
                              "--year", std::to_string(a.year), "--major", std::to_string(a.major),
                              "--minor", std::to_string(absent ? 99 : a.minor)});
            EXPECT_EQ(r.status, absent ? 1 : 0) << r.err;
            if (!absent) {
                model.erase(it);
            }
        }
        // True at steps 39, 79 and 119, that is after 40, 80 and 120 steps. Running check every
        // time would cost much more, and this still narrows down where damage began.
        if (step % 40 == 39) {
            ToolRun check = Tool({"check", cat_});
            EXPECT_EQ(check.status, 0) << check.out;
        }
    }

    // Recount from the model.
    std::map<std::string, int> keywordCount;
    std::map<std::tuple<std::string, int, int, int, int, int>, int> locationCount;
    for (const auto& [key, a] : model) {
        // The set drops repeats within an article: one with "Trees" and "TREES" adds 1 to that
        // keyword, not 2.
        std::set<std::string> distinct;
        for (const auto& k : a.keywords) {
            distinct.insert(Fold(k));
        }
        for (const auto& k : distinct) {
            ++keywordCount[k];
        }
        // Counted per issue: the same magazine with another month, day, year or volume is a
        // location of its own.
        ++locationCount[{Fold(a.location), a.month, a.day, a.year, a.major, a.minor}];
    }
    ToolRun check = Tool({"check", cat_});
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out, "No problems found.\n");
    EXPECT_EQ(Tool({"info", cat_}).out,
              "Database File: " + cat_ + "\nNumber of Articles: " + std::to_string(model.size()) +
                  "\nNumber of Keywords: " + std::to_string(keywordCount.size()) +
                  "\nNumber of Locations: " + std::to_string(locationCount.size()) + "\n");
    std::map<std::string, std::string> expectedKeywords;
    for (const auto& [k, n] : keywordCount) {
        expectedKeywords[k] = std::to_string(n);
    }
    EXPECT_EQ(Counted(Tool({"keywords", cat_}).out), expectedKeywords);
    ToolRun locs = Tool({"locations", cat_, "--by-usage"});
    int listed = 0, total = 0;
    std::istringstream rows(locs.out);
    // Each article belongs to exactly one location, so the counts in the last column must add up
    // to the number of articles, and the number of rows to the number of locations.
    for (std::string row; std::getline(rows, row); ++listed) {
        total += std::stoi(row.substr(row.rfind('\t') + 1));
    }
    EXPECT_EQ(listed, static_cast<int>(locationCount.size()));
    EXPECT_EQ(total, static_cast<int>(model.size()));
}

#ifdef TABRIX_PRINT_BUILT
// The text pdftotext finds in a PDF; nullopt when poppler-utils is missing.
std::optional<std::string> PdfText(const std::string& pdf) {
    // A missing program gives no value, and the callers then skip their look at the text, so the
    // tests can run without it.
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0)
        return std::nullopt;
    const std::string txt = pdf + ".txt";
    // The quotes are needed because one of the paths contains spaces. A failed conversion returns
    // empty text rather than no value, so the caller's comparison fails instead of being skipped.
    if (std::system(("pdftotext '" + pdf + "' '" + txt + "'").c_str()) != 0)
        return std::string();
    return support::ReadFile(txt);
}

// Whether the texts follow each other in `text`.
bool InOrder(const std::string& text, const std::vector<std::string>& wanted) {
    // The search for each text starts behind the one before. A text wanted twice must therefore
    // occur twice, which is how the copies of a printed list are told apart.
    std::size_t from = 0;
    for (const std::string& w : wanted) {
        const std::size_t at = text.find(w, from);
        if (at == std::string::npos)
            return false;
        from = at + w.size();
    }
    return true;
}

TEST_F(ToolTest, PrintWritesEachWindowsListToAPdf) {
    ASSERT_EQ(Tool({"create", cat_}).status, 0);
    ASSERT_EQ(Tool({"import", cat_, File("in.txt", kArticles)}).status, 0);
    const std::string pdf = (dir_.path() / "the articles.pdf").string();
    ToolRun r = Tool({"print", cat_, "--window", "articles", "--pdf", pdf, "--locations",
                      "--keywords", "--copies", "2"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The list fits on one page, so two copies make two pages, both in the one file.
    EXPECT_EQ(r.out, "Printed 2 pages to " + pdf + ".\n");
    EXPECT_EQ(Contents(pdf).rfind("%PDF-", 0), 0u);
    if (const auto text = PdfText(pdf)) {
        // Every article in name order, in each copy, with its location line.
        const std::vector<std::string> copy = {"Articles",
                                               "Balanced trees",
                                               "MONTHLY REVIEW",
                                               "May",
                                               "V03-01",
                                               "Keywords : Trees, balance",
                                               "Caf\xc3\xa9",
                                               "\xc3\x89"
                                               "cole",
                                               "Summer",
                                               "Hashing",
                                               "Sorting Notes"};
        // The expected texts twice in a row: the second round can be matched only by text that
        // comes after the end of the first copy.
        std::vector<std::string> both = copy;
        both.insert(both.end(), copy.begin(), copy.end());
        EXPECT_TRUE(InOrder(*text, both)) << *text;
    }
    const std::string keywords = (dir_.path() / "k.pdf").string();
    r = Tool({"print", cat_, "--window", "keywords", "--by-usage", "--pdf", keywords});
    EXPECT_EQ(r.status, 0) << r.err;
    if (const auto text = PdfText(keywords)) {
        // By usage: the keywords of one article before those of two.
        EXPECT_TRUE(InOrder(*text, {"Keywords", "Page 1", "balance", "hash", "SORT"})) << *text;
    }
    const std::string locations = (dir_.path() / "l.pdf").string();
    r = Tool({"print", cat_, "--window", "locations", "--pdf", locations});
    EXPECT_EQ(r.status, 0) << r.err;
    if (const auto text = PdfText(locations)) {
        EXPECT_TRUE(InOrder(*text, {"Locations", "MONTHLY REVIEW", "May"})) << *text;
    }
}

// Separates the two kinds of refusal: a window that has no list or a count of 0 copies is a wrong
// command line, status 2, while a place or page that does not work out is status 1.
TEST_F(ToolTest, PrintRefusesWhatItCannotPrint) {
    ASSERT_EQ(Tool({"create", cat_}).status, 0);
    ASSERT_EQ(Tool({"import", cat_, File("in.txt", kArticles)}).status, 0);
    EXPECT_EQ(Tool({"print", cat_, "--window", "editor"}).status, 2);
    EXPECT_EQ(Tool({"print", cat_, "--window", "articles", "--copies", "0"}).status, 2);
    ToolRun r = Tool({"print", cat_, "--window", "keywords", "--pdf",
                      (dir_.path() / "no such folder" / "k.pdf").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("could not print to"), std::string::npos) << r.err;
    // Margins of Page Setup that leave room for the header but no entry.
    File("TABRIX.INI", "[Tabrix]\nTopMargin=5.7\nBottomMargin=5.7\n");
    const std::string pdf = (dir_.path() / "small.pdf").string();
    r = Tool({"print", cat_, "--window", "keywords", "--pdf", pdf});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("too small for one entry"), std::string::npos) << r.err;
    // The refusal must come before the output file is created, so that no empty or broken PDF is
    // left for a script to pick up.
    EXPECT_FALSE(fs::exists(pdf));
    // An empty list prints nothing, and says so.
    File("TABRIX.INI", "[Tabrix]\n");
    const std::string empty = (dir_.path() / "empty.dat").string();
    ASSERT_EQ(Tool({"create", empty}).status, 0);
    r = Tool({"print", empty, "--window", "articles", "--pdf", pdf});
    // An empty list is not an error, hence status 0, but no file is written either; a script has
    // to check for the file or read the message.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Nothing to print: the list is empty.\n");
    EXPECT_FALSE(fs::exists(pdf));
}
#endif

// Renames, merges and deletes across the catalogue, each printing what
// changed; a dry run changes nothing; the catalogue stays sound.
TEST_F(ToolTest, KeepsKeywordsAndLocationsTidy) {
    ASSERT_EQ(Tool({"create", cat_}).status, 0);
    // The fifth article carries Sort and sorting together with Trees, so a merge meets an article
    // that already holds both keywords.
    const std::string text =
        File("a.txt", kArticles + Line({"Heaps", "Monthly Review", "6", "2", "90", "3", "2", "7",
                                        " ", "Sort", "sorting", "Trees"}));
    ASSERT_EQ(Tool({"import", cat_, text}).status, 0);
    const std::string before = Tool({"keywords", cat_}).out;
    // One command with what it should print and leave behind. The steps build on each other, so
    // their order is part of the test.
    struct Step {
        std::vector<std::string> args;
        int status;
        std::string out;       // the first line of standard output
        std::string keywords;  // then: the keywords command's output, "" = unchanged
    };
    // The counts follow from the articles. Merging sorting leaves SORT at 3, as the one article
    // with sorting had both. Merging balance and hash lifts Trees from 3 to 4: Balanced trees
    // already had it, Hashing gains it. The delete then takes Trees from three articles and leaves
    // it on Balanced trees, which has no other keyword.
    const Step steps[] = {
        {{"rename-keyword", cat_, "sorting", "SORT", "--dry-run"},
         0,
         "Dry run: Keyword \"sorting\" merged into \"SORT\": 1 article would change (1 held "
         "more than one of them); \"SORT\" is used by 3 articles.",
         ""},
        {{"rename-keyword", cat_, "sorting", "SORT"},
         0,
         "Keyword \"sorting\" merged into \"SORT\": 1 article changed (1 held more than one of "
         "them); \"SORT\" is used by 3 articles.",
         "balance\t1\nhash\t1\nSORT\t3\nTrees\t3\n\x9a"
         "ach\t1\n"},
        {{"merge-keywords", cat_, "trees", "balance", "HASH"},
         0,
         "Keywords \"balance\" and \"hash\" merged into \"Trees\": 2 articles changed (1 held "
         "more than one of them); \"Trees\" is used by 4 articles.",
         "SORT\t3\nTrees\t4\n\x9a"
         "ach\t1\n"},
        {{"rename-keyword", cat_, "sort", "Sort"},
         0,
         "Keyword \"SORT\" spelled \"Sort\": 3 articles changed.",
         "Sort\t3\nTrees\t4\n\x9a"
         "ach\t1\n"},
        {{"delete-keyword", cat_, "TREES"},
         0,
         "Keyword \"Trees\" deleted from 3 articles; 1 article keeps it as its only keyword.",
         "Sort\t3\nTrees\t1\n\x9a"
         "ach\t1\n"},
        {{"rename-keyword", cat_, "Graphs", "Charts"}, 1, "", ""},
    };
    // Holds the list that the catalogue should show at the moment, starting from the one taken
    // before the first step.
    std::string keywords = before;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.args[0] + " " + step.args[2]);
        const ToolRun r = Tool(step.args);
        EXPECT_EQ(r.status, step.status) << r.err;
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), step.out);
        // The backup is compared with the list of the step before, so this has to happen before
        // keywords takes on the new one. Dry runs and refused steps leave the text empty and skip
        // this part.
        if (!step.keywords.empty()) {
            // A step that changes the catalogue keeps a copy of it as it was.
            EXPECT_EQ(Tool({"keywords", cat_ + ".bak"}).out, keywords);
            keywords = platform::Cp1252ToUtf8(step.keywords);
        }
        // Run for the steps that change nothing as well, where it shows that the list stayed as it
        // was.
        EXPECT_EQ(Tool({"keywords", cat_}).out, keywords);
    }
    EXPECT_NE(Tool({"rename-keyword", cat_, "Graphs", "Charts"})
                  .err.find("no keyword \"Graphs\"; nothing was changed"),
              std::string::npos);

    // One issue, then every issue of the magazine; a rename onto a name
    // that would duplicate an article is refused.
    ToolRun r = Tool({"rename-location", cat_, "monthly review", "Monthly Reviews", "--month", "6",
                      "--day", "2", "--year", "90", "--major", "3", "--minor", "2"});
    EXPECT_EQ(r.out,
              "Location \"Monthly Review\" renamed to \"Monthly Reviews\" in 1 issue: 2 "
              "articles changed.\n");
    r = Tool({"rename-location", cat_, "MONTHLY REVIEW", "MONTHLY REVIEWS", "--all-issues",
              "--dry-run"});
    // The new name was typed in capitals, but the message shows "Monthly Reviews", the spelling
    // that the first rename brought in. One issue is left under the old name, the May one with two
    // articles.
    EXPECT_EQ(r.out,
              "Dry run: location \"MONTHLY REVIEW\" renamed to \"Monthly Reviews\" in 1 issue: 2 "
              "articles would change.\n");
    r = Tool({"rename-location", cat_, "Monthly Review", "Monthly Reviews", "--all-issues"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Tool({"locations", cat_}).out,
              "Monthly Reviews\tMay\t1990\tV03-01\t2\n"
              "Monthly Reviews\tJune\t02, 1990\tV03-02\t2\n"
              "\xc3\x89"
              "cole\tSummer\t1991\tV00-07\t1\n");
    // Same name, date and volume as the Hashing that is already in Monthly Reviews; only the
    // magazine differs. Renaming Weekly would make the two identical, so the whole rename is
    // refused.
    ASSERT_EQ(
        Tool({"add", cat_}, Line({"Hashing", "Weekly", "6", "2", "90", "3", "2", "0", " ", "hash"}))
            .status,
        0);
    r = Tool({"rename-location", cat_, "Weekly", "Monthly Reviews", "--all-issues"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("duplicates of articles at \"Monthly Reviews\""), std::string::npos)
        << r.err;
    EXPECT_EQ(Tool({"check", cat_}).out, "No problems found.\n");

    // Similar articles: the same name and page in the next issue.
    ASSERT_EQ(Tool({"add", cat_}, Line({"Sorting notes", "Monthly Reviews", "6", "2", "90", "3",
                                        "2", "42", " ", "Sort"}))
                  .status,
              0);
    // Notes and notes count as the same name, page 42 agrees, and the issues are V03-01 and
    // V03-02. Hashing also exists twice, but in two different magazines, and is not listed.
    r = Tool({"duplicates", cat_});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "Sorting Notes, Monthly Reviews, May 1990, V03-01, page 42\tSorting notes, Monthly "
              "Reviews, June 02, 1990, V03-02, page 42\tsame name and page in neighbouring "
              "issues\n1 pair of similar articles.\n");
}

// Magazine runs of 300 generated magazines, each a pattern with known gaps
// (some across 1999 and 2000), and some without a pattern: the summary gives
// each magazine's pattern, issues held and missing and articles, and one
// magazine's rows give its gaps.
TEST_F(ToolTest, RunsOfThreeHundredMagazines) {
    using store::RunIssue;
    using store::RunPattern;
    std::vector<support::MadeRun> made;
    std::string lines;
    for (int k = 0; k < 300; ++k) {
        // The number is padded to three digits, so the order by name equals the order in made, and
        // the rows can later be compared by position.
        char name[24];
        std::snprintf(name, sizeof name, "Magazine %03d", k);
        // Gives start years from 88 to 102, spread so that some runs lie before the turn of the
        // century, some after it and some across it.
        const auto year = static_cast<std::uint8_t>(88 + k % 15);
        const auto twelve = static_cast<std::uint8_t>(k % 12);
        // A k divisible by 3 has no gaps; the others have two. For k = 1 they are 2 and 9, for k =
        // 8 they are 4 and 8. The first is at most 5 and the second at least 8, so they cannot
        // coincide.
        const std::vector<int> gaps =
            k % 3 == 0 ? std::vector<int>{} : std::vector<int>{1 + k % 5, 8 + k % 4};
        switch (k % 9) {
            case 0:
                made.push_back(support::MakeRun(name, RunPattern::Monthly,
                                                {std::uint8_t(1 + twelve), 0, year}, 18, gaps));
                break;
            case 1:
                // Dividing and multiplying by 2 rounds down to an even number, so the start is an
                // odd month: k = 19 gives 7 / 2 * 2 = 6 and month 7. The next case adds 2 instead
                // of 1 and starts in an even month.
                made.push_back(support::MakeRun(name, RunPattern::BimonthlyOdd,
                                                {std::uint8_t(1 + twelve / 2 * 2), 0, year}, 15,
                                                gaps));
                break;
            case 2:
                made.push_back(support::MakeRun(name, RunPattern::BimonthlyEven,
                                                {std::uint8_t(2 + twelve / 2 * 2), 0, year}, 15,
                                                gaps));
                break;
            case 3:
                made.push_back(
                    support::MakeRun(name, RunPattern::Quarterly, {3, 0, year}, 12, gaps));
                break;
            case 4:
                // Seasons are stored as months after the twelfth, from 13 to 16; 14 is the Summer
                // of the articles above.
                made.push_back(support::MakeRun(name, RunPattern::Seasons,
                                                {std::uint8_t(13 + k % 4), 0, year}, 14, gaps));
                break;
            case 5:
                // Days stay between 1 and 28, which exist in each month, February included.
                made.push_back(support::MakeRun(
                    name, RunPattern::Weekly,
                    {std::uint8_t(1 + twelve), std::uint8_t(1 + k % 28), year}, 20, gaps));
                break;
            case 6:
                made.push_back(support::MakeRun(name, RunPattern::Annual, {0, 0, year}, 15, gaps));
                break;
            case 7:
                // These issues have no date, only a volume and number. The issues per volume are 4
                // + k % 3, and the two later comparisons repeat this formula, so a change here has
                // to be made there too.
                made.push_back(support::MakeRun(name, RunPattern::Volumes,
                                                {0, 0, 0, std::uint8_t(1 + k % 5), 1}, 20, gaps,
                                                4 + k % 3));
                break;
            default: {
                // Irregular: no pattern, nothing counted missing.
                support::MadeRun irregular;
                irregular.name = name;
                for (RunIssue i : {RunIssue{1, 0, year}, RunIssue{6, 0, year}, RunIssue{7, 0, year},
                                   RunIssue{11, 0, std::uint8_t(year + 1)},
                                   RunIssue{2, 0, std::uint8_t(year + 3)}}) {
                    // The loop variable is a copy, so the article count is set on it before it is
                    // stored in the run.
                    i.articles = 1;
                    irregular.held.push_back(i);
                }
                made.push_back(irregular);
            }
        }
        // Numbers the articles across the issues of one magazine, so their names stay distinct
        // within it.
        int n = 0;
        for (const RunIssue& i : made.back().held)
            for (std::uint32_t a = 0; a < i.articles; ++a)
                lines += Line({std::string(name) + " article " + std::to_string(++n), name,
                               std::to_string(i.month), std::to_string(i.day),
                               std::to_string(display::WrittenYear(i.year)),
                               std::to_string(i.volumeMajor), std::to_string(i.volumeMinor), "1",
                               " ", "Run"});
    }
    ASSERT_EQ(Tool({"create", cat_}).status, 0);
    const ToolRun imported = Tool({"import", cat_, File("runs.txt", lines)});
    ASSERT_EQ(imported.status, 0) << imported.err;

    const ToolRun summary = Tool({"runs", cat_});
    ASSERT_EQ(summary.status, 0) << summary.err;
    std::istringstream rows(summary.out);
    std::string row;
    std::size_t k = 0;
    for (; std::getline(rows, row) && k < made.size(); ++k) {
        const support::MadeRun& m = made[k];
        SCOPED_TRACE(m.name);
        std::uint32_t articles = 0;
        for (const RunIssue& i : m.held) articles += i.articles;
        const int perVolume = m.pattern == RunPattern::Volumes ? 4 + static_cast<int>(k) % 3 : 0;
        // A magazine without a pattern has an empty column, because nothing can be said about what
        // is missing; one with a pattern and no gaps shows 0.
        const std::string missing =
            m.pattern == RunPattern::None ? "" : std::to_string(m.gaps.size());
        EXPECT_EQ(row, m.name + "\t" + runs::IssueText(m.held.front()) + "\t" +
                           runs::IssueText(m.held.back()) + "\t" +
                           runs::PatternName(m.pattern, perVolume) + "\t" +
                           std::to_string(m.held.size()) + "\t" + missing + "\t" +
                           std::to_string(articles));
    }
    // Shows that the loop did not end early for want of rows: one was compared for each generated
    // magazine.
    EXPECT_EQ(k, made.size());
    EXPECT_FALSE(std::getline(rows, row));

    // Only the magazines with gaps.
    std::string withGaps;
    // The names in order, each with its tab, which is the form that the loop below cuts from the
    // rows. Magazines without a pattern have no gaps and must be absent too.
    for (const support::MadeRun& m : made)
        if (!m.gaps.empty())
            withGaps += m.name + "\t";
    std::string listed;
    std::istringstream gapped(Tool({"runs", cat_, "--missing-only"}).out);
    while (std::getline(gapped, row)) listed += row.substr(0, row.find('\t') + 1);
    EXPECT_EQ(listed, withGaps);

    // One magazine of each pattern: its gaps, as the run lists them.
    for (std::size_t m = 1; m < 9; ++m) {
        const support::MadeRun& run = made[m];
        SCOPED_TRACE(run.name);
        const ToolRun issues = Tool({"runs", cat_, run.name, "--missing-only"});
        ASSERT_EQ(issues.status, 0) << issues.err;
        std::string expected;
        // The rows have a date, a volume, an empty column and the word missing. A magazine without
        // gaps gives an empty expected text, so the tool must print no rows for it.
        for (const RunIssue& gap : run.gaps)
            expected += runs::DateText(gap) + "\t" +
                        display::FormatVolume(gap.volumeMajor, gap.volumeMinor) + "\t\tmissing\n";
        EXPECT_EQ(issues.out, expected);
        // The pattern's name opens the error output, so standard output holds nothing but rows.
        // The number per volume is the formula used to make the runs: 4 + 7 % 3 = 5 for the
        // magazine counted by volumes.
        EXPECT_EQ(issues.err.rfind(runs::PatternName(run.pattern, 4 + static_cast<int>(m) % 3), 0),
                  0u)
            << issues.err;
    }
}

// merge: the other catalogue's articles added, those already here listed,
// the other left as it was, a catalogue never merged into itself.
TEST_F(ToolTest, MergeAddsTheOtherCatalogueAndListsWhatWasThere) {
    ASSERT_EQ(Tool({"create", cat_}).status, 0);
    ASSERT_EQ(Tool({"import", cat_, File("a.txt", kArticles)}).status, 0);
    const std::string other = dir_.path("other.dat");
    ASSERT_EQ(Tool({"create", other}).status, 0);
    // The second catalogue shares one article with the first, Balanced trees in the same issue,
    // and brings one new, so both outcomes occur in a single merge.
    ASSERT_EQ(Tool({"import", other,
                    File("b.txt", Line({"Balanced trees", "MONTHLY REVIEW", "5", "0", "90", "3",
                                        "1", "1234", "AVL", "Trees"}) +
                                      Line({"Tries", "BYTE", "1", "0", "2020", "0", "0", "7", " ",
                                            "Trees"}))})
                  .status,
              0);
    // Kept to show after the merge that the other catalogue was only read: not one byte of it may
    // differ.
    const std::string before = Contents(other);
    ToolRun r = Tool({"merge", cat_, other});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Read 2 articles of " + other + ", added 1, skipped 1"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("skipped article 1: Balanced trees\n"), std::string::npos) << r.out;
    EXPECT_EQ(Tool({"check", cat_}).out, "No problems found.\n");
    EXPECT_EQ(Contents(other), before);
    EXPECT_NE(Tool({"articles", cat_}).out.find("Tries"), std::string::npos);

    // The link has another path but leads to the same file, so comparing the two names would not
    // notice it. The merge must recognise the file itself.
    const std::string link = dir_.path("link.dat");
    ASSERT_EQ(::symlink(cat_.c_str(), link.c_str()), 0);
    r = Tool({"merge", cat_, link});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot be merged into itself"), std::string::npos) << r.err;
    // A missing second catalogue is status 1, as for a missing first one, whereas merging a file
    // into itself is a wrong command line.
    EXPECT_EQ(Tool({"merge", cat_, dir_.path("none.dat")}).status, 1);
}

// export-html: the pages, and a folder that holds something only with
// --replace.
TEST_F(ToolTest, ExportHtmlWritesThePagesAndAsksBeforeAFullFolder) {
    ASSERT_EQ(Tool({"create", cat_}).status, 0);
    ASSERT_EQ(Tool({"import", cat_, File("a.txt", kArticles)}).status, 0);
    const std::string site = dir_.path("site");
    ToolRun r = Tool({"export-html", cat_, site});
    EXPECT_EQ(r.status, 0) << r.err;
    // Counts by magazine here: Monthly Review in two issues and the 1991 one in a single issue
    // make 2 magazines in 3 issues, where info counts 3 locations.
    EXPECT_NE(r.out.find("Wrote 9 pages for 4 articles (5 keywords, 2 magazines in 3 issues)"),
              std::string::npos)
        << r.out;
    // The heading is the catalogue's file name without its folder and extension: cat.dat gives
    // cat.
    EXPECT_NE(Contents(site + "/index.html").find("<h1>cat</h1>"), std::string::npos);
    // The page name is written in plain lower-case letters, with the accent removed.
    EXPECT_TRUE(fs::exists(site + "/magazines/magazine-3-ecole.html"));
    // The folder now holds the pages of the first export, so the same command is refused until
    // --replace is given.
    r = Tool({"export-html", cat_, site});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("--replace"), std::string::npos) << r.err;
    EXPECT_EQ(Tool({"export-html", cat_, site, "--replace"}).status, 0);
    // The target here is the imported text file, not a folder, so no pages can be written into it.
    EXPECT_EQ(Tool({"export-html", cat_, dir_.path("a.txt")}).status, 1);
}

}  // namespace
