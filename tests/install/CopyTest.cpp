/*
 * Tests how the installer copies files, using real files in a temporary folder: script items
 * become paths, DOS wildcards are matched, errors get their wording and free space is judged. The
 * fixture tests share a pattern: they write the disk folders, load a script from text, queue the
 * user's answers and call copyFileList. Answers are queued first because the dialogs take them
 * while the copy runs. Results are read back from the target folder, the texts the scripted
 * interface recorded and the installer's context. A full disk is played by a replacement set of
 * file operations, which a guard object puts in and takes out.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>

#include "TestSupport.h"
#include "install/Copy.h"
#include "install/DosServices.h"
#include "install/Installer.h"
#include "platform/MessageBox.h"

using namespace install;
using installtest::ScriptedUi;
using support::ReadFile;
using support::TempDir;
using support::WriteFile;

// An item is a disk character, a colon and a path. Disk 0 stands for the target folder. Other
// disks are looked up in [disks], where an absolute folder is used as it is and a relative one is
// joined to the script's folder: from /dist, 2:B.TXT with .\DISK2 gives /dist/DISK2/B.TXT.
// Backslashes become slashes, and a drive such as C: is dropped.
TEST(CopyPaths, JoinResolveAndDiskDirectories) {
    // Disk 3 has an empty folder field, which means the script's own folder: 3:C.TXT from /dist
    // gives /dist/C.TXT. Disk 6 has no label and ends in a slash; neither changes how its path is
    // built.
    InfScript script = CondenseInfScript(
        "[disks]\n1 = /media/disk1, \"Disk 1\"\n2 = .\\DISK2, \"Disk 2\"\n3 = , \"Disk 3\"\n"
        "4 = disk4\n6 = ./sets/one/\n");
    CopyContext c;
    // The context holds a pointer, not a copy, so the script has to live as long as the context is
    // used.
    c.script = &script;
    c.targetDir = "/opt/TABRIX";
    struct Case {
        std::string sourceDir, item, expected;
    } cases[] = {
        {"/dist", "0:", "/opt/TABRIX"},
        {"/dist", "0:.", "/opt/TABRIX"},
        {"/dist", "0:./help", "/opt/TABRIX/help"},
        {"/dist", "0:C:help\\en", "/opt/TABRIX/help/en"},
        {"/dist", "1:TABRIX.EXE", "/media/disk1/TABRIX.EXE"},
        {"/dist", "2:B.TXT", "/dist/DISK2/B.TXT"},
        // A script inside the disk's folder finds the disk there: the
        // folder's last part is the disk's folder, in any letter case.
        {"/dist/DISK2", "2:B.TXT", "/dist/DISK2/B.TXT"},
        {"/dist/disk2", "2:B.TXT", "/dist/disk2/B.TXT"},
        {"/dist/sets/one", "6:F.TXT", "/dist/sets/one/F.TXT"},
        // Only whole folder names count.
        {"/dist/olddisk2", "2:B.TXT", "/dist/olddisk2/DISK2/B.TXT"},
        {"/dist/disk2/x", "2:B.TXT", "/dist/disk2/x/DISK2/B.TXT"},
        {"/dist/one", "6:F.TXT", "/dist/one/sets/one/F.TXT"},
        {"/dist", "3:C.TXT", "/dist/C.TXT"},
        {"/dist", "4:D.TXT", "/dist/disk4/D.TXT"},  // not the current folder's disk4
        {"/dist", "5:E.TXT", "5:E.TXT"},            // no such disk: unchanged
        {"/dist", "/abs/file", "/abs/file"},
    };
    // One context serves the whole table and only sourceDir changes. For a folder of several
    // parts, the whole of it must match the end of sourceDir: with sets/one, /dist/sets/one is
    // taken as the disk itself, while /dist/one gets sets/one added.
    for (const Case& k : cases) {
        c.sourceDir = k.sourceDir;
        EXPECT_EQ(ResolveDiskPath(c, k.item), k.expected) << k.item << " from " << k.sourceDir;
    }
    // A folder given at a disk prompt stands for that disk only.
    c.sourceDir = "/dist";
    // The key is the disk character, not a number. An entry here wins over the folder in the
    // script, while disk 4, which has none, still resolves beside the script.
    c.diskDirs['2'] = "/media/other";
    EXPECT_EQ(ResolveDiskPath(c, "2:sub/B.TXT"), "/media/other/sub/B.TXT");
    EXPECT_EQ(ResolveDiskPath(c, "4:D.TXT"), "/dist/disk4/D.TXT");
    // One slash joins the parts whether or not the base ends in one. Leading ./ parts are dropped
    // even when repeated, and an empty second part adds nothing, not even a slash.
    EXPECT_EQ(JoinSubPath("/a/", "b"), "/a/b");
    EXPECT_EQ(JoinSubPath("/a", "./././b"), "/a/b");
    EXPECT_EQ(JoinSubPath("/a", ""), "/a");
}

// DOS rules differ from shell patterns: *.* also matches README, and TABRIX.* matches plain
// tabrix, because a name without a dot counts as having an empty extension. Letter case does not
// matter. The extension must match to its end, so x.hlpx fails *.HLP, and ? takes one character,
// so ab.txt fails ?.TXT.
TEST(CopyPaths, DosPatterns) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "README", true},      {"*.*", "a.b.c", true},     {"tabrix.*", "TABRIX.EXE", true},
        {"TABRIX.*", "tabrix", true}, {"*.HLP", "x.hlp", true},   {"*.HLP", "x.hlpx", false},
        {"?.TXT", "a.txt", true},     {"?.TXT", "ab.txt", false}, {"C*", "c1.dat", true},
        {"A.TXT", "B.TXT", false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(MatchDosPattern(k.pattern, k.name), k.match) << k.pattern << " " << k.name;
}

// The last argument is the free space in bytes, and -1 adds no advice. A write error with 49999
// bytes free tells the user to make room, one with 100000 does not, so the limit lies between the
// two. A code without its own wording, such as 21, is shown by number.
TEST(CopyErrors, Texts) {
    EXPECT_EQ(CopyErrorText(2, "/d/A", -1), "File not found; unable to copy file\n/d/A");
    EXPECT_EQ(CopyErrorText(21, "/d/A", -1), "Error #21; unable to copy file\n/d/A");
    EXPECT_EQ(CopyErrorText(40, "/d/A", -1), "Network error; unable to copy file\n/d/A");
    EXPECT_EQ(CopyErrorText(29, "/t/A", 100000), "Write error; unable to copy file\n/t/A");
    EXPECT_EQ(CopyErrorText(29, "/t/A", 49999),
              "Write error; unable to copy file\nThere is not enough free space there: stop the "
              "installation, make room and try again.\n/t/A");
}

namespace {

// These tests call copyFileList directly and skip the start of a normal run, so SetUp supplies
// what that would have prepared: both folders and an open progress window. The installer is built
// on ui, so ui is declared before it and destroyed after it.
struct CopyFixture : ::testing::Test {
    TempDir dir;
    ScriptedUi ui;
    Installer installer{ui};

    void SetUp() override {
        // At 7 bytes a time, the 19 bytes of "alpha file contents" go in chunks of 7, 7 and 5, so
        // even tiny files pass through the loop and its short last chunk.
        SetCopyBufferSize(7);  // many chunks per file
        installer.context().sourceDir = dir.path("dist");
        installer.context().targetDir = dir.path("target");
        installer.progress().open();
    }
    // The size is set through a free function, not on the installer, so it outlives the fixture.
    // Without this line, later tests in the same program would go on copying 7 bytes at a time.
    void TearDown() override { SetCopyBufferSize(61440); }
    void useScript(const std::string& text) {
        installer.useScript(std::make_unique<InfScript>(CondenseInfScript(text)));
    }
};

}  // namespace

// The list is worked disk by disk, not line by line, so a disk is asked for once even when its
// files are spread through the list. That is why File B, second in [files], is shown after himem.
// An entry without a disk prefix, here C*.*, goes with disk 1 although it follows a line for disk
// 2.
TEST_F(CopyFixture, DiskByDiskWithOnePromptPerMissingDisk) {
    WriteFile(dir.path() / "dist/disk1/A.TXT", "alpha file contents");
    WriteFile(dir.path() / "dist/disk1/c1.dat", "c one");
    WriteFile(dir.path() / "dist/disk1/C2.DAT", "c two");
    // The disk holds this file under a name ending in $, while the script asks for HIMEM.SYS. The
    // copy falls back to the $ name and writes the target under the script's name.
    WriteFile(dir.path() / "dist/disk1/HIMEM.SY$", "driver");
    WriteFile(dir.path() / "dist/disk1/readme.hlp", "help");
    WriteFile(dir.path() / "moved/Disk2/B.TXT", "bravo");
    WriteFile(dir.path() / "moved/Disk2/B2.TXT", "bravo two");
    WriteFile(dir.path() / "dist/disk3/D.TXT", "delta");
    // A fixed time long past lets the check of st_mtim below tell a time kept from the source from
    // the time of copying.
    struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.path("dist/disk1/A.TXT").c_str(), times, 0), 0);
    useScript("[disks]\n1 = " + dir.path("dist/disk1") +
              ", \"Disk One\"\n2 = ./disk2, \"Disk Two\"\n3 = disk3, \"Disk Three\"\n"
              "[app.copy.appstuff]\n#files, 0:\n1:A.TXT, 0:sub\n"
              "[files]\n1:A.TXT, \"File A\"\n2:B.TXT, \"File B\"\nC*.*, \"C files\"\n"
              "1:*.HLP, \"help\"\n3:D.TXT, \"File D\"\n2:B2.TXT\n1:HIMEM.SYS, \"himem\"\n");
    ui.diskAnswers.push_back(dir.path("moved/Disk2"));
    std::vector<std::string> shown;
    // The same text can be seen at several pumps, so it is recorded only when it differs from the
    // last one. B2.TXT has no description and adds no text of its own.
    ui.onPump = [&](Installer& i) {
        const std::string& text = i.progress().text(kProgressLine2);
        if (!text.empty() && (shown.empty() || shown.back() != text))
            shown.push_back(text);
    };

    ASSERT_TRUE(installer.copyFileList("app.copy.appstuff"));

    EXPECT_EQ(shown, (std::vector<std::string>{"Copying File A", "Copying C files", "Copying himem",
                                               "Copying File B", "Copying File D"}));
    // Disk 2 was elsewhere; the folder given stands for disk 2 only, and
    // disk 3 is still found beside the script.
    ASSERT_EQ(ui.diskPrompts.size(), 1u);
    EXPECT_EQ(ui.diskPrompts[0].first, "Disk Two");
    EXPECT_EQ(ui.diskPrompts[0].second, dir.path("dist/disk2"));
    EXPECT_EQ(ui.diskProblems, (std::vector<std::string>{""}));
    EXPECT_EQ(installer.context().sourceDir, dir.path("dist"));
    EXPECT_EQ(installer.context().diskDirs.at('2'), dir.path("moved/Disk2"));
    EXPECT_EQ(ReadFile(dir.path() / "target/D.TXT"), "delta");
    EXPECT_TRUE(ui.errorTexts.empty());
    EXPECT_EQ(ReadFile(dir.path() / "target/A.TXT"), "alpha file contents");
    EXPECT_EQ(ReadFile(dir.path() / "target/c1.dat"), "c one");
    EXPECT_EQ(ReadFile(dir.path() / "target/C2.DAT"), "c two");
    EXPECT_EQ(ReadFile(dir.path() / "target/HIMEM.SYS"), "driver");
    EXPECT_EQ(ReadFile(dir.path() / "target/B.TXT"), "bravo");
    EXPECT_EQ(ReadFile(dir.path() / "target/B2.TXT"), "bravo two");
    EXPECT_EQ(ReadFile(dir.path() / "target/sub/A.TXT"), "alpha file contents");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "target/readme.hlp"));
    struct stat st;
    ASSERT_EQ(::stat(dir.path("target/A.TXT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
    // Seven files counted; the one skipped by the filter never advances the
    // bar.
    EXPECT_EQ(installer.progress().range(), 8u);
    EXPECT_EQ(installer.progress().position(), 7u);
    EXPECT_TRUE(installer.context().notCopied.empty());
    // This 8 counts files, while the range of 8 counts script entries: seven lines in [files] and
    // the one for sub. C*.* yields two files and the skipped *.HLP none, so the totals agree by
    // chance.
    EXPECT_EQ(installer.context().written.size(), 8u);
    EXPECT_EQ(installer.progress().text(kProgressLine1), "Copying the files...");
}

// The missing file comes first in the list, so Exit leaves OK.TXT uncopied as well. The queued
// action creates MISSING.TXT whatever the answer is. With Ignore and Exit it therefore exists by
// then and must still not be copied, as only Retry looks again. An ignored file moves the bar on,
// so the position ends at 2, as after Retry.
TEST_F(CopyFixture, CopyErrorAnsweredRetryIgnoreOrExit) {
    const std::string disk = dir.path("disk");
    WriteFile(dir.path() / "disk/OK.TXT", "ok");
    useScript("[disks]\n1 = " + disk + ", \"Disk\"\n[list]\n1:MISSING.TXT, 0:\n1:OK.TXT, 0:\n");
    struct Case {
        int answer;
        bool result;
        bool missingCopied, okCopied;
        unsigned position;
    } cases[] = {
        {kAnswerRetry, true, true, true, 2},
        {kAnswerIgnore, true, false, true, 2},
        {kAnswerExit, false, false, false, 0},
    };
    // One installer serves the three cases, so the traces of the case before are cleared first,
    // including the source file that its answer created.
    for (const Case& k : cases) {
        std::filesystem::remove_all(dir.path() / "target");
        std::filesystem::remove(dir.path() / "disk/MISSING.TXT");
        ui.errorTexts.clear();
        ui.diskPrompts.clear();
        installer.progress().setPosition(0);
        ui.errorAnswers.push_back(
            {k.answer, [&] { WriteFile(dir.path() / "disk/MISSING.TXT", "found"); }});
        // The disk prompt is cancelled: the error dialog follows.
        EXPECT_EQ(installer.copyFileList("list"), k.result) << k.answer;
        EXPECT_EQ(ui.diskPrompts.size(), 1u);
        ASSERT_EQ(ui.errorTexts.size(), 1u);
        EXPECT_EQ(ui.errorTexts[0],
                  "File not found; unable to copy file\n" + disk + "/MISSING.TXT");
        EXPECT_EQ(std::filesystem::exists(dir.path() / "target/MISSING.TXT"), k.missingCopied);
        EXPECT_EQ(std::filesystem::exists(dir.path() / "target/OK.TXT"), k.okCopied);
        EXPECT_EQ(installer.progress().position(), k.position);
    }
}

// Missing parents of a destination folder are made along with it. When that fails, the error names
// the folder that was wanted, deep/er/est, not the file deep/er that blocks it. Ignore puts the
// files meant for the folder into notCopied; Exit stops without listing them.
TEST_F(CopyFixture, DestinationFoldersAreMadeWholeAndARefusedOneIsAnswered) {
    WriteFile(dir.path() / "disk/OK.TXT", "ok");
    useScript("[disks]\n1 = " + dir.path("disk") + "\n[list]\n1:OK.TXT, 0:deep/er/est\n");
    EXPECT_TRUE(installer.copyFileList("list"));
    EXPECT_EQ(ReadFile(dir.path() / "target/deep/er/est/OK.TXT"), "ok");

    // A file stands where a folder must go: Retry (once it is gone) makes
    // it, Ignore passes over the files, Exit ends the copy.
    const std::filesystem::path blocker = dir.path() / "target/deep/er";
    struct Case {
        int answer;
        bool result, copied, listed;
    } cases[] = {
        {kAnswerRetry, true, true, false},
        {kAnswerIgnore, true, false, true},
        {kAnswerExit, false, false, false},
    };
    for (const Case& k : cases) {
        std::filesystem::remove_all(dir.path() / "target");
        WriteFile(blocker, "in the way");
        installer.context().notCopied.clear();
        ui.errorTexts.clear();
        ui.errorAnswers.push_back({k.answer, [&] {
                                       if (k.answer == kAnswerRetry)
                                           std::filesystem::remove(blocker);
                                   }});
        EXPECT_EQ(installer.copyFileList("list"), k.result) << k.answer;
        ASSERT_EQ(ui.errorTexts.size(), 1u);
        EXPECT_EQ(ui.errorTexts[0],
                  "A file or folder of that name is in the way; unable to copy file\n" +
                      dir.path("target/deep/er/est"));
        EXPECT_EQ(std::filesystem::exists(dir.path() / "target/deep/er/est/OK.TXT"), k.copied);
        EXPECT_EQ(installer.context().notCopied.size(), k.listed ? 1u : 0u);
    }
}

namespace {

// A file system that fills up: writes to a file whose name holds `name`
// stop after `room` bytes with ENOSPC; renames can be refused.
struct FullDisk : CopyFileOps {
    std::string name;
    size_t room = 0;
    bool refuseRename = false;
    std::map<int, size_t> writtenTo;
    // With room at 150 and chunks of 7, 21 writes bring the count to 147. The next has place for 3
    // bytes and returns short, and a write after that finds part at 0 and fails. The caller thus
    // meets a partial write first and the error second.
    ssize_t write(int fd, const void* data, size_t size) override {
        char link[64], path[4096];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        // The call receives a descriptor and no name, so the path is read from the link that Linux
        // keeps under /proc. readlink adds no closing zero, hence the string is built from the
        // length n.
        ssize_t n = ::readlink(link, path, sizeof path - 1);
        std::string file = n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
        // The name may stand anywhere in the path, so a temporary file whose name contains it is
        // limited too. An empty name switches the limit off.
        if (!name.empty() && file.find(name) != std::string::npos) {
            // The count survives the closing of the file and goes on when the descriptor number is
            // used again. A test may raise room at any time but must not set it below a count
            // already reached, because room - done is unsigned and would wrap.
            size_t& done = writtenTo[fd];
            if (done + size > room) {
                size_t part = room - done;
                done = room;
                if (part == 0) {
                    errno = ENOSPC;
                    return -1;
                }
                return CopyFileOps::write(fd, data, part);
            }
            done += size;
        }
        return CopyFileOps::write(fd, data, size);
    }
    int rename(const char* from, const char* to) override {
        if (refuseRename) {
            errno = EBUSY;
            return -1;
        }
        return CopyFileOps::rename(from, to);
    }
};

// The operations are not owned, so they must be declared before the guard and destroyed after it.
// The destructor also runs when an ASSERT leaves the test early, which keeps the replacement out
// of later tests.
struct ScopedFileOps {
    explicit ScopedFileOps(CopyFileOps* ops) { SetCopyFileOps(ops); }
    ~ScopedFileOps() { SetCopyFileOps(nullptr); }
};

// The directory iterator has no fixed order, hence the sort. Comparing the whole list also shows a
// temporary file left behind, which a check for single names would miss.
std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// New contents are written under another name and renamed over the old file as the last step, so a
// failure before that leaves the old file untouched.
TEST_F(CopyFixture, AFailedCopyLeavesTheOldFileWholeAndIsListedWhenIgnored) {
    const std::string program(1000, 'n');
    WriteFile(dir.path() / "disk/PROGRAM", program);
    WriteFile(dir.path() / "disk/OTHER", "other");
    WriteFile(dir.path() / "target/PROGRAM", "old program");
    useScript("[disks]\n1 = " + dir.path("disk") + "\n[list]\n#f, 0:\n[f]\n1:PROGRAM\n1:OTHER\n");
    FullDisk disk;
    disk.name = "PROGRAM";
    disk.room = 150;  // the disk fills up in the middle of the file
    ScopedFileOps ops(&disk);

    ui.errorAnswers.push_back({kAnswerIgnore, nullptr});
    EXPECT_TRUE(installer.copyFileList("list"));
    ASSERT_EQ(ui.errorTexts.size(), 1u);
    // The 33 characters are the first line with its line break. What follows can include the
    // advice about free space, which depends on the machine, so it is not compared.
    EXPECT_EQ(ui.errorTexts[0].substr(0, 33), "Write error; unable to copy file\n");
    EXPECT_EQ(ReadFile(dir.path() / "target/PROGRAM"), "old program");
    EXPECT_EQ(Names(dir.path() / "target"), (std::vector<std::string>{"OTHER", "PROGRAM"}));
    EXPECT_EQ(installer.context().notCopied,
              (std::vector<std::string>{dir.path("target/PROGRAM")}));

    // Space made, Retry copies it whole.
    ui.errorTexts.clear();
    installer.context().notCopied.clear();
    // Room is made while the error dialog is up, so the first attempt still fails and gives the
    // one error counted below. 1u << 20 is 1048576 bytes, enough for the 1000 of the file even on
    // top of a count kept from earlier attempts.
    ui.errorAnswers.push_back({kAnswerRetry, [&] { disk.room = 1u << 20; }});
    EXPECT_TRUE(installer.copyFileList("list"));
    EXPECT_EQ(ui.errorTexts.size(), 1u);
    EXPECT_EQ(ReadFile(dir.path() / "target/PROGRAM"), program);
    EXPECT_TRUE(installer.context().notCopied.empty());

    // A refused rename keeps the old file too.
    WriteFile(dir.path() / "target/PROGRAM", "old program");
    // Now the writing succeeds and the final rename fails. The names checked below show that the
    // finished temporary file is removed in this case too.
    disk.refuseRename = true;
    ui.errorTexts.clear();
    ui.errorAnswers.push_back({kAnswerExit, nullptr});
    EXPECT_FALSE(installer.copyFileList("list"));
    ASSERT_EQ(ui.errorTexts.size(), 1u);
    EXPECT_EQ(ReadFile(dir.path() / "target/PROGRAM"), "old program");
    EXPECT_EQ(Names(dir.path() / "target"), (std::vector<std::string>{"OTHER", "PROGRAM"}));
}

TEST_F(CopyFixture, AProgramIsReplacedWhileItRuns) {
    // A program that runs cannot be opened for writing (ETXTBSY); a new
    // file renamed over it can take its place.
    std::filesystem::create_directories(dir.path() / "target");
    std::filesystem::copy_file("/bin/sleep", dir.path() / "target/sleep");
    WriteFile(dir.path() / "disk/sleep", "new program");
    ::chmod(dir.path("disk/sleep").c_str(), 0755);
    const std::string running = dir.path("target/sleep");
    // Thirty seconds keep the program running well past the copy, yet it ends by itself if an
    // ASSERT leaves the test before the kill below.
    char arg0[] = "sleep", arg1[] = "30";
    char* argv[] = {arg0, arg1, nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, running.c_str(), nullptr, nullptr, argv, environ), 0);
    // Once it runs, writing into it is refused.
    ASSERT_TRUE([&] {
        // Waits for at most 500 times 10 ms, about 5 seconds. The open does not truncate, so the
        // program file stays intact even when it succeeds.
        for (int i = 0; i < 500; ++i) {
            int fd = ::open(running.c_str(), O_WRONLY);
            if (fd < 0 && errno == ETXTBSY)
                return true;
            // A granted descriptor has to be closed before the next try, because Linux refuses to
            // start a program whose file is open for writing.
            if (fd >= 0)
                ::close(fd);
            ::usleep(10000);
        }
        return false;
    }());
    useScript("[disks]\n1 = " + dir.path("disk") + "\n[list]\n1:sleep, 0:\n");
    EXPECT_TRUE(installer.copyFileList("list"));
    EXPECT_EQ(ui.errorTexts, std::vector<std::string>());
    EXPECT_EQ(ReadFile(dir.path() / "target/sleep"), "new program");
    // The modes come from the disk, less the umask; the owner may always
    // write.
    mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st;
    ASSERT_EQ(::stat(running.c_str(), &st), 0);
    // With a umask of 022 this expects 0755, with 077 it expects 0700. The 0600 part counts when
    // the umask would take away the owner's own read or write bit.
    EXPECT_EQ(st.st_mode & 0777, (0755u & ~mask) | 0600u);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// Here a folder bears the name of the file itself, so the error names target/A.TXT, the file, and
// not its destination folder.
TEST_F(CopyFixture, DestinationFileThatCannotBeMadeIsReportedNotPassedOver) {
    WriteFile(dir.path() / "disk/A.TXT", "a");
    std::filesystem::create_directories(dir.path() / "target/A.TXT");  // in the way
    useScript("[disks]\n1 = " + dir.path("disk") + "\n[list]\n1:A.TXT, 0:\n");
    ui.errorAnswers.push_back({kAnswerExit, nullptr});
    EXPECT_FALSE(installer.copyFileList("list"));
    ASSERT_EQ(ui.errorTexts.size(), 1u);
    EXPECT_EQ(ui.errorTexts[0],
              "A file or folder of that name is in the way; unable to copy file\n" +
                  dir.path("target/A.TXT"));
}

// The ! stands where a disk character belongs but has no line in [disks]. The error quotes the
// entry as the script has it, as there is no source path to name, while notCopied gets the path
// the file would have had in the target. After Ignore the rest of the list is still copied.
TEST_F(CopyFixture, EntryOnADiskOutsideTheSequenceIsReportedAndPassesEnd) {
    WriteFile(dir.path() / "disk/OK.TXT", "ok");
    useScript("[disks]\n1 = " + dir.path("disk") + "\n[list]\n#f, 0:\n[f]\n!:X.TXT\n1:OK.TXT\n");
    ui.errorAnswers.push_back({kAnswerIgnore, nullptr});
    EXPECT_TRUE(installer.copyFileList("list"));
    ASSERT_EQ(ui.errorTexts.size(), 1u);
    EXPECT_EQ(ui.errorTexts[0], "No such disk in the install script\n!:X.TXT");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "target/OK.TXT"));
    EXPECT_EQ(installer.context().notCopied, (std::vector<std::string>{dir.path("target/X.TXT")}));
}

TEST_F(CopyFixture, ExitDuringCopyingAsksAndNoGoesOn) {
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT"})
        WriteFile(dir.path() / "disk" / name, name);
    useScript("[disks]\n1 = " + dir.path("disk") +
              "\n[list]\n#f, 0:\n[f]\n1:A.TXT\n1:B.TXT\n1:C.TXT\n");
    platform::ScopedRecordingMessages boxes;
    boxes->queueAnswer(platform::Answer::No);
    boxes->queueAnswer(platform::Answer::Yes);
    // The pump runs twice for each of these files, so 2 and 4 fall after A.TXT and after B.TXT.
    // The first question takes the queued No and B.TXT is copied; the second takes Yes and C.TXT
    // is not.
    int pump = 0;
    ui.onPump = [&](Installer& i) {
        // F3 after the first file, and again after the second.
        if (++pump == 2 || pump == 4)
            i.requestExit();
    };
    EXPECT_FALSE(installer.copyFileList("list"));
    ASSERT_EQ(boxes->shown().size(), 2u);
    EXPECT_EQ(boxes->shown()[0].text,
              "Tabrix is not completely installed yet.\nDo you want to stop the installation?");
    EXPECT_EQ(boxes->shown()[0].buttons, platform::Buttons::YesNo);
    EXPECT_EQ(boxes->shown()[0].defaultButton, 1);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "target/B.TXT"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "target/C.TXT"));
    // The confirmed exit has closed the window that SetUp opened.
    EXPECT_FALSE(installer.progress().isOpen());
}

// For a folder not made yet, the space is that of its nearest existing parent, so a target can be
// judged before it is created. Equality is enough: 1500000 free satisfies a need of 1500000.
TEST(FreeSpace, NearestExistingAncestorAndNothing) {
    TempDir dir;
    std::int64_t free = FreeBytes(dir.path().string());
    EXPECT_GT(free, 0);
    EXPECT_GT(FreeBytes(dir.path("not/made/yet")), 0);
    EXPECT_EQ(FreeBytes(""), -1);
    EXPECT_TRUE(EnoughSpace(1500000, 1500000));
    EXPECT_FALSE(EnoughSpace(1000000, 1500000));
    EXPECT_FALSE(EnoughSpace(-1, 0));                 // a path on nothing always fails
    EXPECT_TRUE(EnoughSpace(5000000000LL, 1500000));  // beyond 32 bits
}

// The first folder offered exists but lacks B.TXT, so it is turned down and the prompt comes back
// with the reason. On the first showing the reason is empty.
TEST_F(CopyFixture, ADiskPromptShownAgainSaysThatTheFolderGivenLacksTheDisksFiles) {
    WriteFile(dir.path() / "elsewhere/B.TXT", "bravo");
    std::filesystem::create_directories(dir.path() / "empty");
    useScript("[disks]\n2 = ./disk2, \"Disk Two\"\n[list]\n2:B.TXT, 0:\n");
    ui.diskAnswers = {dir.path("empty"), dir.path("elsewhere")};
    ASSERT_TRUE(installer.copyFileList("list"));
    EXPECT_EQ(ui.diskProblems,
              (std::vector<std::string>{
                  "", dir.path("empty") + " does not hold the files of this disk."}));
    EXPECT_EQ(support::ReadFile(dir.path() / "target/B.TXT"), "bravo");
}
