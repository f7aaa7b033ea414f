#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "TestSupport.h"
#include "install/Copy.h"
#include "install/DosServices.h"
#include "install/Installer.h"
#include "platform/MessageBox.h"

using namespace install;
using installtest::ReadText;
using installtest::ScriptedUi;
using installtest::TempDir;
using installtest::WriteText;

TEST(CopyPaths, JoinResolveAndDiskDirectories) {
    InfScript script = CondenseInfScript(
        "[disks]\n1 = /media/disk1, \"Disk 1\"\n2 = .\\DISK2, \"Disk 2\"\n3 = , \"Disk 3\"\n");
    CopyContext c{&script, "/dist", "/opt/TABRIX"};
    struct Case {
        std::string sourceDir, item, expected;
    } cases[] = {
        {"/dist", "0:", "/opt/TABRIX"},
        {"/dist", "0:.", "/opt/TABRIX"},
        {"/dist", "0:./help", "/opt/TABRIX/help"},
        {"/dist", "0:C:help\\en", "/opt/TABRIX/help/en"},
        {"/dist", "1:TABRIX.EXE", "/media/disk1/TABRIX.EXE"},
        {"/dist", "2:B.TXT", "/dist/DISK2/B.TXT"},
        {"/dist/disk2", "2:B.TXT", "/dist/disk2/B.TXT"},  // "DISK2" occurs in the source
        {"/dist", "3:C.TXT", "/dist/C.TXT"},
        {"/dist", "4:D.TXT", "4:D.TXT"},  // no such disk: unchanged
        {"/dist", "/abs/file", "/abs/file"},
    };
    for (const Case& k : cases) {
        c.sourceDir = k.sourceDir;
        EXPECT_EQ(ResolveDiskPath(c, k.item), k.expected) << k.item << " from " << k.sourceDir;
    }
    EXPECT_EQ(JoinSubPath("/a/", "b"), "/a/b");
    EXPECT_EQ(JoinSubPath("/a", "./././b"), "/a/b");
    EXPECT_EQ(JoinSubPath("/a", ""), "/a");
}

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

TEST(CopyErrors, Texts) {
    EXPECT_EQ(CopyErrorText(2, "/d/A", -1), "File not found; unable to copy file\n/d/A");
    EXPECT_EQ(CopyErrorText(21, "/d/A", -1), "DOS Error #21\n/d/A");
    EXPECT_EQ(CopyErrorText(40, "/d/A", -1), "Network error; unable to copy file\n/d/A");
    EXPECT_EQ(CopyErrorText(29, "/t/A", 100000), "Write error; unable to copy file\n/t/A");
    EXPECT_EQ(CopyErrorText(29, "/t/A", 49999),
              "Write error; unable to copy file\nInsufficient disk space; exit Install and delete "
              "one or more files to increase available disk space.\n/t/A");
}

namespace {

struct CopyFixture : ::testing::Test {
    TempDir dir;
    ScriptedUi ui;
    Installer installer{ui};

    void SetUp() override {
        SetCopyBufferSize(7);  // many chunks per file
        installer.context().sourceDir = dir.str("dist");
        installer.context().targetDir = dir.str("target");
        installer.progress().open();
    }
    void TearDown() override { SetCopyBufferSize(61440); }
    void useScript(const std::string& text) {
        installer.useScript(std::make_unique<InfScript>(CondenseInfScript(text)));
    }
};

}  // namespace

TEST_F(CopyFixture, DiskByDiskWithOnePromptPerMissingDisk) {
    WriteText(dir.path() / "dist/disk1/A.TXT", "alpha file contents");
    WriteText(dir.path() / "dist/disk1/c1.dat", "c one");
    WriteText(dir.path() / "dist/disk1/C2.DAT", "c two");
    WriteText(dir.path() / "dist/disk1/HIMEM.SY$", "driver");
    WriteText(dir.path() / "dist/disk1/readme.hlp", "help");
    WriteText(dir.path() / "moved/Disk2/B.TXT", "bravo");
    WriteText(dir.path() / "moved/Disk2/B2.TXT", "bravo two");
    struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.str("dist/disk1/A.TXT").c_str(), times, 0), 0);
    useScript("[disks]\n1 = " + dir.str("dist/disk1") +
              ", \"Disk One\"\n2 = ./disk2, \"Disk Two\"\n"
              "[app.copy.appstuff]\n#files, 0:\n1:A.TXT, 0:sub\n"
              "[files]\n1:A.TXT, \"File A\"\n2:B.TXT, \"File B\"\nC*.*, \"C files\"\n"
              "1:*.HLP, \"help\"\n2:B2.TXT\n1:HIMEM.SYS, \"himem\"\n");
    ui.diskAnswers.push_back(dir.str("moved/Disk2"));
    std::vector<std::string> shown;
    ui.onPump = [&](Installer& i) {
        const std::string& text = i.progress().text(kProgressLine2);
        if (!text.empty() && (shown.empty() || shown.back() != text))
            shown.push_back(text);
    };

    ASSERT_TRUE(installer.copyFileList("app.copy.appstuff"));

    EXPECT_EQ(shown, (std::vector<std::string>{"Copying File A", "Copying C files", "Copying himem",
                                               "Copying File B"}));
    ASSERT_EQ(ui.diskPrompts.size(), 1u);
    EXPECT_EQ(ui.diskPrompts[0].first, "Disk Two");
    EXPECT_EQ(ui.diskPrompts[0].second, dir.str("dist/disk2"));
    EXPECT_EQ(installer.context().sourceDir, dir.str("moved/Disk2"));
    EXPECT_TRUE(ui.errorTexts.empty());
    EXPECT_EQ(ReadText(dir.path() / "target/A.TXT"), "alpha file contents");
    EXPECT_EQ(ReadText(dir.path() / "target/c1.dat"), "c one");
    EXPECT_EQ(ReadText(dir.path() / "target/C2.DAT"), "c two");
    EXPECT_EQ(ReadText(dir.path() / "target/HIMEM.SYS"), "driver");
    EXPECT_EQ(ReadText(dir.path() / "target/B.TXT"), "bravo");
    EXPECT_EQ(ReadText(dir.path() / "target/B2.TXT"), "bravo two");
    EXPECT_EQ(ReadText(dir.path() / "target/sub/A.TXT"), "alpha file contents");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "target/readme.hlp"));
    struct stat st;
    ASSERT_EQ(::stat(dir.str("target/A.TXT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
    // Six files counted; the one skipped by the filter never advances the bar.
    EXPECT_EQ(installer.progress().range(), 7u);
    EXPECT_EQ(installer.progress().position(), 6u);
    EXPECT_EQ(installer.progress().text(kProgressLine1), "Install is copying files...");
}

TEST_F(CopyFixture, CopyErrorAnsweredRetryIgnoreOrExit) {
    const std::string disk = dir.str("disk");
    WriteText(dir.path() / "disk/OK.TXT", "ok");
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
    for (const Case& k : cases) {
        std::filesystem::remove_all(dir.path() / "target");
        std::filesystem::remove(dir.path() / "disk/MISSING.TXT");
        ui.errorTexts.clear();
        ui.diskPrompts.clear();
        installer.progress().setPosition(0);
        ui.errorAnswers.push_back(
            {k.answer, [&] { WriteText(dir.path() / "disk/MISSING.TXT", "found"); }});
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

TEST_F(CopyFixture, DestinationThatCannotBeMadeEndsTheCopyWhateverTheAnswer) {
    WriteText(dir.path() / "disk/OK.TXT", "ok");
    useScript("[disks]\n1 = " + dir.str("disk") + "\n[list]\n1:OK.TXT, 0:deep/er\n");
    ui.errorAnswers.push_back({kAnswerRetry, nullptr});
    EXPECT_FALSE(installer.copyFileList("list"));
    ASSERT_EQ(ui.errorTexts.size(), 1u);
    EXPECT_EQ(ui.errorTexts[0],
              "Path not found; unable to copy file\n" + dir.str("target/deep/er"));
}

TEST_F(CopyFixture, DestinationFileThatCannotBeMadeIsReportedNotPassedOver) {
    WriteText(dir.path() / "disk/A.TXT", "a");
    std::filesystem::create_directories(dir.path() / "target/A.TXT");  // in the way
    useScript("[disks]\n1 = " + dir.str("disk") + "\n[list]\n1:A.TXT, 0:\n");
    ui.errorAnswers.push_back({kAnswerExit, nullptr});
    EXPECT_FALSE(installer.copyFileList("list"));
    ASSERT_EQ(ui.errorTexts.size(), 1u);
    EXPECT_EQ(ui.errorTexts[0], "Access denied; unable to copy file\n" + dir.str("target/A.TXT"));
}

TEST_F(CopyFixture, EntryOnADiskOutsideTheSequenceIsReportedAndPassesEnd) {
    WriteText(dir.path() / "disk/OK.TXT", "ok");
    useScript("[disks]\n1 = " + dir.str("disk") + "\n[list]\n#f, 0:\n[f]\n!:X.TXT\n1:OK.TXT\n");
    ui.errorAnswers.push_back({kAnswerIgnore, nullptr});
    EXPECT_TRUE(installer.copyFileList("list"));
    ASSERT_EQ(ui.errorTexts.size(), 1u);
    EXPECT_EQ(ui.errorTexts[0], "Disk drive invalid\n!:X.TXT");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "target/OK.TXT"));
}

TEST_F(CopyFixture, ExitDuringCopyingAsksAndNoGoesOn) {
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT"})
        WriteText(dir.path() / "disk" / name, name);
    useScript("[disks]\n1 = " + dir.str("disk") +
              "\n[list]\n#f, 0:\n[f]\n1:A.TXT\n1:B.TXT\n1:C.TXT\n");
    platform::ScopedRecordingMessages boxes;
    boxes->queueAnswer(platform::Answer::No);
    boxes->queueAnswer(platform::Answer::Yes);
    int pump = 0;
    ui.onPump = [&](Installer& i) {
        // F3 after the first file, and again after the second.
        if (++pump == 2 || pump == 4)
            i.requestExit();
    };
    EXPECT_FALSE(installer.copyFileList("list"));
    ASSERT_EQ(boxes->shown().size(), 2u);
    EXPECT_EQ(boxes->shown()[0].text,
              "Tabrix installation is not yet complete.\nAre you sure you want to exit Install?");
    EXPECT_EQ(boxes->shown()[0].buttons, platform::Buttons::YesNo);
    EXPECT_EQ(boxes->shown()[0].defaultButton, 1);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "target/B.TXT"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "target/C.TXT"));
    EXPECT_FALSE(installer.progress().isOpen());
}

TEST(FreeSpace, NearestExistingAncestorAndNothing) {
    TempDir dir;
    std::int64_t free = FreeBytes(dir.str());
    EXPECT_GT(free, 0);
    EXPECT_GT(FreeBytes(dir.str("not/made/yet")), 0);
    EXPECT_EQ(FreeBytes(""), -1);
    EXPECT_TRUE(EnoughSpace(1500000, 1500000));
    EXPECT_FALSE(EnoughSpace(1000000, 1500000));
    EXPECT_FALSE(EnoughSpace(-1, 0));                 // a path on nothing always fails
    EXPECT_TRUE(EnoughSpace(5000000000LL, 1500000));  // beyond 32 bits
}
