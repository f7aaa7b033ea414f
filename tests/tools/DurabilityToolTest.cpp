// tabrix-tool when things go wrong: the import killed with SIGKILL at
// random moments, stopped with SIGTERM, read commands on a catalogue they
// must not change, a catalogue whose index nodes are damaged repaired, a
// pipe given as the catalogue. TABRIX_SIGKILL_RUNS and
// TABRIX_SIGKILL_ARTICLES give the long form of the kill test (20 runs of
// 100000 articles).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/Files.h"

#ifndef TABRIX_TOOL
#error "TABRIX_TOOL must name the tabrix-tool executable"
#endif

namespace {

namespace fs = std::filesystem;

using support::EnvNumber;

// A started tabrix-tool whose standard output is read as it comes.
class Running {
  public:
    // `errors`: standard error is read with standard output.
    explicit Running(const std::vector<std::string>& args, bool errors = false) {
        int out[2];
        if (pipe(out) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(errors ? out[1] : null, 2);
            close(out[0]);
            close(out[1]);
            std::vector<std::string> copy = args;
            std::string tool = TABRIX_TOOL;
            std::vector<char*> argv = {tool.data()};
            for (auto& a : copy) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(tool.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        out_ = out[0];
        fcntl(out_, F_SETFL, O_NONBLOCK);
    }
    ~Running() {
        if (pid_ > 0 && status_ < -1) {
            Kill(SIGKILL);
            Wait();
        }
        if (out_ >= 0)
            close(out_);
    }
    // Reads what the program has written so far.
    const std::string& output() {
        char buf[4096];
        for (ssize_t n; (n = read(out_, buf, sizeof buf)) > 0;)
            text_.append(buf, static_cast<std::size_t>(n));
        return text_;
    }
    void Kill(int signal) { ::kill(pid_, signal); }
    // Waits for the end, reading what it writes meanwhile (a full pipe
    // would stop it); the exit status, or -signal.
    int Wait() {
        fcntl(out_, F_SETFL, 0);
        char buf[4096];
        for (ssize_t n; (n = read(out_, buf, sizeof buf)) > 0;)
            text_.append(buf, static_cast<std::size_t>(n));
        int w = 0;
        waitpid(pid_, &w, 0);
        return Ended(w);
    }
    // Whether it has ended, without waiting.
    bool Finished() {
        int w = 0;
        if (waitpid(pid_, &w, WNOHANG) != pid_)
            return false;
        Ended(w);
        return true;
    }
    int status() const { return status_; }

  private:
    int Ended(int w) {
        fcntl(out_, F_SETFL, 0);
        output();
        status_ = WIFEXITED(w) ? WEXITSTATUS(w) : -WTERMSIG(w);
        return status_;
    }
    pid_t pid_ = -1;
    int out_ = -1;
    int status_ = -2;
    std::string text_;
};

struct Result {
    int status = -1;
    std::string out;
};

Result Tool(const std::vector<std::string>& args) {
    Running r(args);
    Result result;
    result.status = r.Wait();
    result.out = r.output();
    return result;
}

// The lines of the check that are problems: a catalogue that the kill left
// open says so (its update flags), which is no damage.
std::vector<std::string> Problems(const std::string& check) {
    std::vector<std::string> out;
    std::istringstream lines(check);
    for (std::string line; std::getline(lines, line);)
        if (line.find("not closed properly") == std::string::npos && line != "No problems found.")
            out.push_back(line);
    return out;
}

// The last "Committed N articles." line written, or 0.
long LastCommitted(const std::string& out) {
    const auto at = out.rfind("Committed ");
    return at == std::string::npos ? 0 : std::atol(out.c_str() + at + 10);
}

// The article names the tool lists, in name order.
std::vector<std::string> Names(const std::string& path) {
    const Result r = Tool({"articles", path});
    std::vector<std::string> names;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        names.push_back(line.substr(0, line.find('\t')));
    return names;
}

class DurabilityToolTest : public ::testing::Test {
  protected:
    // An exchange file of `n` articles named "Article 0000000" ... in name
    // order, each with a few keywords from a shared vocabulary.
    std::string Articles(int n) {
        const std::string path = (dir_.path() / ("a" + std::to_string(n) + ".txt")).string();
        std::ofstream out(path, std::ios::binary);
        std::mt19937 rng(7);
        char name[32];
        for (int i = 0; i < n; ++i) {
            std::snprintf(name, sizeof name, "Article %07d", i);
            out << name << "\tMagazine " << rng() % 300 << '\t' << rng() % 17 << '\t' << rng() % 29
                << '\t' << rng() % 100 << '\t' << rng() % 20 << "\t0\t" << rng() % 500 << "\tabout "
                << i;
            for (int k = 0; k < 4; ++k) out << "\tW" << rng() % 2000;
            out << "\r\n";
        }
        return path;
    }

    support::TempDir dir_{"tool-durability"};
    support::ScopedEnv windir_{"TABRIX_WINDIR", dir_.path().string()};
    std::string cat_ = dir_.path("cat.dat");
};

// Killed with SIGKILL at random moments, the import leaves a sound catalogue
// that holds every article reported as committed, and no more than the
// articles read: the first ones of the file, in one piece. The import runs
// through a link to the catalogue; the commands that read it afterwards
// write nothing, and a copy of the catalogue with its journal reads the
// same.
TEST_F(DurabilityToolTest, SigkillDuringAnImportNeverDamagesTheCatalogue) {
    const int runs = EnvNumber("TABRIX_SIGKILL_RUNS", 3);
    const int count = EnvNumber("TABRIX_SIGKILL_ARTICLES", 12000);
    const std::string text = Articles(count);
    // How long a whole import takes here (sanitizers make it much slower).
    ASSERT_EQ(Tool({"create", cat_}).status, 0);
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(
        Tool({"import", cat_, text, "--commit-every", count < 50000 ? "500" : "1000000000"}).status,
        0);
    const double whole =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::mt19937 rng(2024);
    int damaged = 0, ended = 0;
    // The import runs through a link to the catalogue: its journal stands
    // beside the catalogue itself, where the reads below find it.
    const std::string link = dir_.path("link.dat");
    fs::create_symlink(cat_, link);
    const fs::path copies = dir_.path() / "copies";
    fs::create_directory(copies);
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE(run);
        ASSERT_EQ(Tool({"create", cat_, "--replace"}).status, 0);
        const double at = whole * (0.05 + 0.75 * (rng() % 1000) / 1000.0);
        // In the short form commits come every 500 articles as well, so
        // that a kill falls between commits.
        Running import({"import", link, text, "--report-commits", "--commit-every",
                        count < 50000 ? "500" : "1000000000"});
        std::this_thread::sleep_for(std::chrono::duration<double>(at));
        import.Kill(SIGKILL);
        // An import that ran faster than the one timed may end before the
        // kill: its catalogue is checked all the same.
        const int status = import.Wait();
        if (status != -SIGKILL) {
            EXPECT_EQ(status, 0);
            ++ended;
        }
        const long committed = LastCommitted(import.output());
        EXPECT_FALSE(fs::exists(link + "-journal"));
        const std::string journal = cat_ + "-journal";
        const bool hadJournal = fs::exists(journal);
        const std::string file = bytes(cat_), journalBytes = bytes(journal);
        // A copy of both, as "cp -a" makes it (new inodes, another folder).
        const std::string copy = (copies / ("cat" + std::to_string(run) + ".dat")).string();
        fs::copy_file(cat_, copy);
        if (hadJournal)
            fs::copy_file(journal, copy + "-journal");
        const Result check = Tool({"check", cat_});
        const std::vector<std::string> problems = Problems(check.out);
        if (!problems.empty())
            ++damaged;
        EXPECT_EQ(problems, std::vector<std::string>{});
        if (status == -SIGKILL) {
            EXPECT_EQ(check.status, 3) << check.out;
            EXPECT_NE(check.out.find("Apart from its update flags the catalogue is sound"),
                      std::string::npos)
                << check.out;
        }
        const std::vector<std::string> names = Names(cat_);
        // The reads wrote nothing: the catalogue and its journal are as the
        // kill left them, for the next command that changes it.
        EXPECT_EQ(bytes(cat_), file);
        EXPECT_EQ(fs::exists(journal), hadJournal);
        EXPECT_EQ(bytes(journal), journalBytes);
        // The copy reads as the catalogue does.
        EXPECT_EQ(Problems(Tool({"check", copy}).out), std::vector<std::string>{});
        EXPECT_EQ(Names(copy), names);
        EXPECT_GE(static_cast<long>(names.size()), committed);
        char name[32];
        for (std::size_t i = 0; i < names.size(); ++i) {
            std::snprintf(name, sizeof name, "Article %07zu", i);
            if (names[i] != name) {
                ADD_FAILURE() << "article " << i << " is " << names[i];
                break;
            }
        }
        std::cout << "killed after " << at << " s: " << committed << " reported committed, "
                  << names.size() << " present\n";
    }
    std::cout << runs - ended << " imports of " << count << " articles killed (" << ended
              << " ended first); " << damaged << " catalogues damaged\n";
    EXPECT_LE(ended * 2, runs) << "most imports must be killed to show anything";
}

// SIGTERM, Ctrl+C (SIGINT) and SIGHUP end the import after a commit: the
// catalogue is closed properly and holds exactly the articles the report
// counts, a message says that it was interrupted, and the exit status is
// the one a shell gives for a program that the signal ended.
TEST_F(DurabilityToolTest, ASignalEndsTheImportAfterACommit) {
    const std::string text = Articles(60000);
    struct Case {
        int signal;
        int status;
        const char* name;
    };
    long reported = 0;
    for (const Case& c : {Case{SIGTERM, 143, "SIGTERM"}, Case{SIGINT, 130, "SIGINT"},
                          Case{SIGHUP, 129, "SIGHUP"}}) {
        SCOPED_TRACE(c.name);
        fs::remove(cat_);
        ASSERT_EQ(Tool({"create", cat_}).status, 0);
        Running import({"import", cat_, text, "--report-commits", "--commit-every", "500"}, true);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (LastCommitted(import.output()) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        import.Kill(c.signal);
        EXPECT_EQ(import.Wait(), c.status);
        const std::string& out = import.output();
        const auto added = out.find(", added ");
        ASSERT_NE(added, std::string::npos) << out;
        reported = std::atol(out.c_str() + added + 8);
        EXPECT_NE(out.find("ended: stopped."), std::string::npos) << out;
        EXPECT_NE(out.find(std::string("the import was interrupted by ") + c.name + " after line "),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find(" articles added before are committed and the catalogue was closed "
                           "properly"),
                  std::string::npos)
            << out;
        EXPECT_GT(reported, 0);
        EXPECT_LT(reported, 60000);
        EXPECT_EQ(static_cast<long>(Names(cat_).size()), reported);
        EXPECT_EQ(Tool({"check", cat_}).out, "No problems found.\n");
        EXPECT_FALSE(fs::exists(cat_ + "-journal"));
        EXPECT_FALSE(fs::exists(cat_ + ".bak"));  // nothing to keep of an empty catalogue
    }

    // The next import keeps a copy of the catalogue as it was before it.
    EXPECT_EQ(Tool({"import", cat_, Articles(10), "--skip-duplicates"}).status, 0);
    EXPECT_EQ(static_cast<long>(Names(cat_ + ".bak").size()), reported);
}

// A second signal while the first is handled ends the tool at once, by the
// signal's own action: nothing after it is written, and what the import had
// committed stays (the next open for changes finds the journal).
TEST_F(DurabilityToolTest, ASecondSignalEndsTheImportAtOnce) {
    const std::string text = Articles(60000);
    ASSERT_EQ(Tool({"create", cat_}).status, 0);
    Running import({"import", cat_, text, "--report-commits", "--commit-every", "500"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (LastCommitted(import.output()) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Both are pending when the tool next runs: the one taken second ends it.
    import.Kill(SIGTERM);
    import.Kill(SIGINT);
    const int status = import.Wait();
    EXPECT_TRUE(status == -SIGTERM || status == -SIGINT) << status;
    const long committed = LastCommitted(import.output());
    EXPECT_EQ(import.output().find("ended: stopped."), std::string::npos) << import.output();
    const Result check = Tool({"check", cat_});
    EXPECT_EQ(Problems(check.out), std::vector<std::string>{}) << check.out;
    EXPECT_GE(static_cast<long>(Names(cat_).size()), committed);
}

// The commands that only read leave the file as it is: not written at all
// (not even the update flag, set and cleared again), and no journal beside
// it.
TEST_F(DurabilityToolTest, ReadCommandsWriteNothing) {
    const std::string text = Articles(50);
    ASSERT_EQ(Tool({"create", cat_}).status, 0);
    ASSERT_EQ(Tool({"import", cat_, text}).status, 0);
    auto bytes = [&] { return support::ReadFile(cat_); };
    const std::string before = bytes();
    std::vector<std::vector<std::string>> commands = {
        {"info", cat_},
        {"info", cat_, "--space"},
        {"articles", cat_},
        {"keywords", cat_, "--by-usage"},
        {"locations", cat_},
        {"search", cat_, "--keyword", "W1*"},
        {"export", cat_, (dir_.path() / "out.txt").string()},
        {"check", cat_},
    };
#ifdef TABRIX_PRINT_BUILT
    commands.push_back(
        {"print", cat_, "--window", "articles", "--pdf", (dir_.path() / "a.pdf").string()});
#endif
    auto modified = [&] {
        struct stat st {};
        EXPECT_EQ(::stat(cat_.c_str(), &st), 0);
        return std::pair(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    };
    const auto unwritten = modified();
    for (const mode_t mode : {0644, 0444}) {  // writable, and write protected
        ::chmod(cat_.c_str(), mode);
        fs::remove(dir_.path() / "out.txt");  // the export makes it anew
        for (const auto& args : commands) {
            SCOPED_TRACE(args[0] + (mode == 0444 ? " (write protected)" : ""));
            EXPECT_EQ(Tool(args).status, 0);
            EXPECT_EQ(bytes(), before);
            EXPECT_EQ(modified(), unwritten);
            EXPECT_FALSE(fs::exists(cat_ + "-journal"));
        }
    }
    // A journal beside it that undoes nothing (left over, or cut short):
    // left where it is, as it is, for the next command that changes the
    // catalogue.
    ::chmod(cat_.c_str(), 0644);
    const std::string journal = cat_ + "-journal";
    for (const std::string& stray :
         {std::string("left over"), std::string("TbxJrnl2") + std::string(120, '\1')}) {
        std::ofstream(journal, std::ios::binary) << stray;
        for (const auto& args : commands) {
            SCOPED_TRACE(args[0] + " beside a journal");
            fs::remove(dir_.path() / "out.txt");
            EXPECT_EQ(Tool(args).status, 0);
            EXPECT_EQ(bytes(), before);
            std::ifstream in(journal, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), stray);
        }
    }
    ASSERT_EQ(Tool({"delete", cat_, "Article 0000000", "x"}).status, 1);  // no such article
    EXPECT_FALSE(fs::exists(journal));                                    // a writer discards it
}

// 1000 random byte flips in the index nodes (record headers included): the
// repair keeps every article, whose records are intact, in a catalogue the
// check accepts, and leaves the damaged file as it was.
TEST_F(DurabilityToolTest, RepairAfterAThousandByteFlipsInTheIndexNodes) {
    const std::string text = Articles(1500);
    ASSERT_EQ(Tool({"create", cat_}).status, 0);
    ASSERT_EQ(Tool({"import", cat_, text}).status, 0);
    const std::vector<std::string> names = Names(cat_);
    ASSERT_EQ(names.size(), 1500u);
    std::string f = support::ReadFile(cat_);
    // Index node records: 1024 bytes on 1024-byte boundaries, in use, owned
    // by an index member (ids 3 to 5, 7, 8, 10 and 11 in a catalogue).
    std::vector<std::size_t> nodes;
    for (std::size_t at = 2048; at + 1024 <= f.size(); at += 1024) {
        auto u8 = [&](std::size_t i) { return static_cast<unsigned char>(f[at + i]); };
        const unsigned id = u8(10) | u8(11) << 8;
        if (u8(0) == 0xFA && u8(1) == 0xFA && u8(2) == 0x00 && u8(3) == 0x04 &&
            (id == 3 || id == 4 || id == 5 || id == 7 || id == 8 || id == 10 || id == 11))
            nodes.push_back(at);
    }
    ASSERT_GT(nodes.size(), 50u);
    std::mt19937 rng(1000);
    for (int i = 0; i < 1000; ++i) {
        const std::size_t at = nodes[rng() % nodes.size()] + rng() % 1024;
        f[at] = static_cast<char>(f[at] ^ (1 + rng() % 255));
    }
    support::WriteFile(cat_, f);
    EXPECT_NE(Tool({"check", cat_}).status, 0);
    const std::string fixed = (dir_.path() / "fixed.dat").string();
    const Result repair = Tool({"repair", cat_, "--output", fixed});
    EXPECT_EQ(repair.status, 0) << repair.out;
    EXPECT_NE(repair.out.find("Articles: 1500 kept, 0 dropped"), std::string::npos)
        << repair.out << Tool({"info", fixed}).out;
    EXPECT_EQ(Tool({"check", fixed}).out, "No problems found.\n");
    EXPECT_EQ(Names(fixed), names);
    // The damaged file is kept as it was.
    EXPECT_EQ(support::ReadFile(cat_), f);
    EXPECT_EQ(Tool({"repair", cat_, "--output", fixed}).status, 1);  // exists already
}

// A pipe given as the catalogue is refused at once; nothing waits for a
// writer that never comes.
TEST_F(DurabilityToolTest, APipeIsNoCatalogue) {
    const std::string fifo = (dir_.path() / "pipe.dat").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<std::vector<std::string>> commands = {
        {"check", fifo}, {"info", fifo}, {"delete", fifo, "a", "b"}};
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0]);
        Running r(args);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!r.Finished() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(r.status(), 1);  // -2: still waiting, and killed when it goes
    }
}

}  // namespace
