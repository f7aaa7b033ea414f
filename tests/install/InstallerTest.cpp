/*
 * Tests whole installer runs: finding the script, choosing and checking the target folder,
 * copying, making menu groups, the end message with its exit status, and uninstalling. Most tests
 * use a fixture that places home, current folder and settings in temporary folders, scripts the
 * dialogs, records message boxes and keeps the commands sent to the menu program. A test loads a
 * script, queues answers, calls run or uninstall and compares files, boxes and commands. State
 * carries over between runs on purpose: the install list in the target folder and the installer's
 * settings decide what a later run offers and what an uninstall removes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestSupport.h"
#include "install/CommandLine.h"
#include "install/InstallList.h"
#include "install/Installer.h"
#include "install/TargetFolder.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

using namespace install;
using installtest::RecordingLink;
using installtest::ScriptedUi;
using support::ReadFile;
using support::TempDir;
using support::WriteFile;
namespace fs = std::filesystem;

// The folders given are searched in order, and one without a script is passed over. A failed
// startUp shows one box and leaves the installer usable, so the same object succeeds once the
// script exists in the second folder.
TEST(InstallerStartUp, ScriptFoundInAnyLetterCaseOrBoxAndFailure) {
    TempDir dir;
    platform::ScopedRecordingMessages boxes;
    ScriptedUi ui;
    Installer installer(ui);
    EXPECT_FALSE(installer.startUp({dir.path().string()}));
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].caption, "Tabrix Setup");
    EXPECT_EQ(boxes->shown()[0].icon, platform::Icon::Exclamation);
    EXPECT_EQ(boxes->shown()[0].text,
              "tabrix-install cannot find its script tabrix.inf, which belongs beside it in the "
              "folder of the install set.");

    WriteFile(dir.path() / "sub/TABRIX.INF", "[dialog]\ncaption=Setup\n");
    EXPECT_TRUE(installer.startUp({dir.path().string(), dir.path("sub")}));
    // dialogText looks its argument up as a section and key and returns the argument itself when
    // nothing is found. Plain labels such as "Copy to:" therefore pass through unchanged, and so
    // does data.defdir here, as this script has no [data] section.
    EXPECT_EQ(installer.dialogText("dialog.caption"), "Setup");
    EXPECT_EQ(installer.dialogText("Copy to:"), "Copy to:");
    EXPECT_EQ(installer.dialogText("data.defdir"), "data.defdir");
    // Disks resolve against the script's folder.
    EXPECT_EQ(installer.context().sourceDir, dir.path("sub"));
}

// Started from the folder of another install set, the installer reads the
// script beside itself; without one there it looks in the current folder.
TEST(InstallerStartUp, TheScriptBesideTheInstallerComesFirst) {
    TempDir dir;
    WriteFile(dir.path() / "own/tabrix.inf", "[dialog]\ncaption=Own\n");
    WriteFile(dir.path() / "other/tabrix.inf", "[dialog]\ncaption=Other\n");
    // The current folder belongs to the whole process, so it is remembered here and put back at
    // the end. Later tests would otherwise start in a temporary folder that has been deleted.
    const fs::path before = fs::current_path();
    fs::current_path(dir.path() / "other");
    const std::vector<std::string> dirs = ScriptSearchDirectories(dir.path("own"));
    // The list may hold further folders after these two; the test fixes only the order of the
    // first two.
    ASSERT_GE(dirs.size(), 2u);
    EXPECT_EQ(dirs[0], dir.path("own"));
    EXPECT_EQ(dirs[1], dir.path("other"));
    platform::ScopedRecordingMessages boxes;
    ScriptedUi ui;
    {
        Installer installer(ui);
        ASSERT_TRUE(installer.startUp(dirs));
        EXPECT_EQ(installer.dialogText("dialog.caption"), "Own");
        EXPECT_EQ(installer.context().sourceDir, dir.path("own"));
    }
    {
        // A fresh installer is used, so the script loaded in the block above cannot supply the
        // answer. The folder none does not exist, and the search moves on to the current folder.
        Installer installer(ui);
        ASSERT_TRUE(installer.startUp(ScriptSearchDirectories(dir.path("none"))));
        EXPECT_EQ(installer.dialogText("dialog.caption"), "Other");
    }
    fs::current_path(before);
}

// The home folder here is /home/u and the current one /work/here. Blank input stays empty instead
// of becoming the current folder, which lets the caller ask again. A variable counts only by its
// whole name, so $HOMEX is an ordinary folder name. Parts with .. are worked out on the text
// alone: ./a/../b/c/.. gives /work/here/b although none of these folders exists.
TEST(TargetFolders, PathRules) {
    struct Case {
        const char* typed;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"  \t ", ""},
        {"/opt/tabrix", "/opt/tabrix"},
        {"  /opt//tabrix/ ", "/opt/tabrix"},
        {"~", "/home/u"},
        {"~/tabrix", "/home/u/tabrix"},
        {"$HOME/tabrix", "/home/u/tabrix"},
        {"${HOME}/a/b", "/home/u/a/b"},
        {"~root/tabrix", "/root/tabrix"},
        {"~no-such-user-here/x", "/work/here/~no-such-user-here/x"},
        {"$HOMEX/x", "/work/here/$HOMEX/x"},
        {"tabrix", "/work/here/tabrix"},
        {"./a/../b/c/..", "/work/here/b"},
        {"../up", "/work/up"},
        {"Mes Documents/Tabrix", "/work/here/Mes Documents/Tabrix"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ExpandTargetFolder(k.typed, "/home/u", "/work/here"), k.expected) << k.typed;
}

// An empty result means the folder can be used, even if it and its parents are still to be made.
// Otherwise the text gives the folder asked for and then the part of the path that stops it: for
// file/sub that is file.
TEST(TargetFolders, ARefusedFolderSaysWhy) {
    TempDir dir;
    WriteFile(dir.path() / "file", "x");
    EXPECT_EQ(TargetFolderProblem(dir.path("new/nested/folder")), "");
    EXPECT_EQ(TargetFolderProblem(dir.path().string()), "");
    EXPECT_EQ(TargetFolderProblem(dir.path("file/sub")),
              "Tabrix cannot be installed into the folder\n" + dir.path("file/sub") + ":\n" +
                  dir.path("file") + " is not a folder.");
    EXPECT_EQ(TargetFolderProblem(dir.path("file")),
              "Tabrix cannot be installed into the folder\n" + dir.path("file") + ":\n" +
                  dir.path("file") + " is not a folder.");
    // Permission bits do not hold root back, so as root the folder would be accepted and this
    // check would fail.
    if (::geteuid() != 0) {  // root may write anywhere
        fs::create_directories(dir.path() / "locked");
        ::chmod(dir.path("locked").c_str(), 0555);
        EXPECT_EQ(TargetFolderProblem(dir.path("locked/tabrix")),
                  "Tabrix cannot be installed into the folder\n" + dir.path("locked/tabrix") +
                      ":\nyou may not write into " + dir.path("locked") + ".");
        ::chmod(dir.path("locked").c_str(), 0755);
    }
}

// A value may follow its option as the next argument or after an equals sign, and an empty value
// counts as missing in both forms. Short options can be joined, as in -yh. An error does not undo
// flags read before it: --yes extra reports the extra word and still has yes set.
TEST(CommandLine, Arguments) {
    struct Case {
        std::vector<std::string> arguments;
        bool help, yes;
        std::string target, uninstall, error;
    } cases[] = {
        {{}, false, false, "", "", ""},
        {{"--help"}, true, false, "", "", ""},
        {{"--target", "~/t", "--yes"}, false, true, "~/t", "", ""},
        {{"-y", "--uninstall", "/opt/t"}, false, true, "", "/opt/t", ""},
        {{"--target"}, false, false, "", "", "--target needs a directory"},
        {{"--target", ""}, false, false, "", "", "--target needs a directory"},
        {{"--frob"}, false, false, "", "", "unknown argument: --frob"},
        {{"-x"}, false, false, "", "", "unknown argument: -x"},
        {{"--yes", "extra"}, false, true, "", "", "unknown argument: extra"},
        {{"--target=/opt/t", "-yh"}, true, true, "/opt/t", "", ""},
        {{"--uninstall="}, false, false, "", "", "--uninstall needs a directory"},
        {{"--target", "a", "--uninstall", "b"},
         false,
         false,
         "a",
         "b",
         "--target and --uninstall cannot be given together"},
    };
    for (const Case& k : cases) {
        InstallOptions o = ParseInstallArguments(k.arguments);
        EXPECT_EQ(o.help, k.help);
        EXPECT_EQ(o.yes, k.yes);
        EXPECT_EQ(o.error, k.error);
        // Target and uninstall are compared only for a command line without an error, since their
        // values are of no use beside one.
        if (k.error.empty()) {
            EXPECT_EQ(o.target, k.target);
            EXPECT_EQ(o.uninstall, k.uninstall);
        }
    }
    EXPECT_TRUE(ParseInstallArguments({"--version"}).version);
    EXPECT_NE(InstallUsage().find("--version"), std::string::npos);
    // Scripts that call the installer depend on these numbers, so the usage text has to agree with
    // the exit codes that run and uninstall return.
    EXPECT_NE(InstallUsage().find("Exit status: 0 done, 1 cancelled by the user, 2 failed"),
              std::string::npos);
    EXPECT_NE(InstallUsage().find("UTF-8"), std::string::npos);
}

namespace {

// The order of the members matters: env comes first, so settings and menus point to the temporary
// folder before the installer exists, and ui comes before the installer that is built on it. SetUp
// replaces the home and current folders, so ~ and relative names do not reach the real ones.
struct RunFixture : ::testing::Test {
    installtest::Environment env;  // settings and menus in a temporary folder
    TempDir dir;
    platform::ScopedRecordingMessages boxes;
    ScriptedUi ui;
    Installer installer{ui};
    RecordingLink link;

    void SetUp() override {
        installer.setFolders(dir.path("home"), dir.path("cwd"));
        installer.setProgmanLink(&link);
    }
    // startUp is not called here, so the script's folder is set by hand. Disk folders such as
    // ./disk1 are resolved against it.
    void useScript(const std::string& text) {
        installer.useScript(std::make_unique<InfScript>(CondenseInfScript(text)));
        installer.context().sourceDir = dir.path().string();
    }
    // A script with two files on disk 1 and one group of two items.
    void useProduct(const std::string& defdir = "$HOME/tabrix") {
        // The program is made executable, as a real one would be. The script has no [needed.space]
        // section, and tabrix.png is named as an icon without being among the files copied.
        WriteFile(dir.path() / "disk1/tabrix", "program");
        ::chmod(dir.path("disk1/tabrix").c_str(), 0755);
        WriteFile(dir.path() / "disk1/tabrix.hlp", "help");
        useScript("[data]\ndefdir=" + defdir +
                  "\n[disks]\n1=./disk1\n[app.copy.appstuff]\n#files, 0:\n"
                  "[files]\n1:tabrix, \"Tabrix\"\n1:tabrix.hlp, \"Help\"\n"
                  "[progman.groups]\n\"Tabrix Office\", 1\n"
                  "[Tabrix Office]\nTabrix, tabrix, tabrix.png\n\"Tabrix Help\", tabrix.hlp\n");
    }
    // Returns an empty string when no box was shown, so it can be streamed into a failure message
    // without calling back() on an empty list.
    std::string lastBox() {
        return boxes->shown().empty() ? std::string() : boxes->shown().back().text;
    }
};

}  // namespace

// The first folder is reported with 1000000 bytes free and refused. The second has 1500000, equal
// to minspace, which is enough. After the refusal the dialog offers the default folder again, not
// the folder that was too small.
TEST_F(RunFixture, TooLittleSpaceAsksAgainFromTheDefaultDirectory) {
    WriteFile(dir.path() / "disk/A.TXT", "a");
    useScript("[data]\ndefdir=" + dir.path("default") + "\n[needed.space]\nminspace=1500000\n" +
              "[disks]\n1=" + dir.path("disk") + "\n[app.copy.appstuff]\n1:A.TXT,0:\n");
    std::vector<std::string> probed;
    // The answer depends on how often the probe was called, not on the path. The recorded paths
    // then show that it is asked once for each folder typed and not again later in the run.
    installer.setFreeSpaceProbe([&](const std::string& path) -> std::int64_t {
        probed.push_back(path);
        return probed.size() == 1 ? 1000000 : 1500000;
    });
    ui.installAnswers = {dir.path("small"), dir.path("target")};

    EXPECT_EQ(installer.run(), kExitComplete);

    EXPECT_EQ(probed, (std::vector<std::string>{dir.path("small"), dir.path("target")}));
    EXPECT_EQ(ui.defaultDirs, (std::vector<std::string>{dir.path("default"), dir.path("default")}));
    ASSERT_EQ(boxes->shown().size(), 2u);
    EXPECT_EQ(boxes->shown()[0].text,
              "There is not enough free space in that folder\nto install Tabrix.");
    EXPECT_EQ(boxes->shown()[0].caption, "Tabrix Setup");
    EXPECT_EQ(boxes->shown()[0].owner, platform::Owner::SystemModal);
    EXPECT_EQ(boxes->shown()[1].text, "Tabrix installation complete.");
    EXPECT_EQ(boxes->shown()[1].caption, "Tabrix Setup");
    EXPECT_TRUE(fs::exists(dir.path() / "target/A.TXT"));
}

TEST_F(RunFixture, EmptyOrRefusedTargetsSayWhyAndKeepWhatWasTyped) {
    WriteFile(dir.path() / "file", "x");
    useScript("[data]\ndefdir=/opt/x\n");
    // Three rounds of the dialog: blanks, a folder below a plain file, and a cancel. Unlike after
    // too little space, the next round offers the text just as it was typed, even the two blanks,
    // so that the user can correct it.
    ui.installAnswers = {std::string("  "), dir.path("file/tabrix"), std::nullopt};
    EXPECT_EQ(installer.run(), kExitCancelled);
    ASSERT_EQ(boxes->shown().size(), 2u);
    EXPECT_EQ(boxes->shown()[0].text, "Type or choose the folder to install Tabrix into.");
    // rfind with position 0 matches only at the start, so this checks the beginning of the text
    // and leaves the reason after it open.
    EXPECT_EQ(boxes->shown()[1].text.rfind("Tabrix cannot be installed into the folder\n", 0), 0u);
    EXPECT_EQ(ui.defaultDirs, (std::vector<std::string>{"/opt/x", "  ", dir.path("file/tabrix")}));

    // Unattended, a refused folder fails the run without a dialog.
    ScriptedUi silent;
    // This installer has its own interface, so an empty defaultDirs proves that no folder dialog
    // was opened. With nobody there to correct the folder, the run ends with kExitFailed instead
    // of asking again.
    Installer unattended(silent);
    unattended.useScript(std::make_unique<InfScript>(CondenseInfScript("[data]\ndefdir=\n")));
    RunOptions options;
    options.unattended = true;
    options.target = dir.path("file/tabrix");
    EXPECT_EQ(unattended.run(options), kExitFailed);
    EXPECT_TRUE(silent.defaultDirs.empty());
}

TEST_F(RunFixture, HomeAndRelativeTargetsBecomeFullPathsMadeWhole) {
    useProduct();
    // The default names $HOME; the dialog shows where that is.
    ui.installAnswers = {dir.path("home/tabrix")};
    EXPECT_EQ(installer.run(), kExitComplete) << lastBox();
    EXPECT_EQ(ui.defaultDirs, (std::vector<std::string>{dir.path("home/tabrix")}));
    EXPECT_EQ(ReadFile(dir.path() / "home/tabrix/tabrix"), "program");

    // A relative name is taken from the current folder, a new nested folder
    // is made whole, and the menu entries get full paths.
    link.sent.clear();
    // The name has no leading slash or ~, so it is joined to the current folder set in SetUp and
    // becomes cwd/new/nested/tabrix below the temporary folder.
    ui.installAnswers = {std::string("new/nested/tabrix")};
    EXPECT_EQ(installer.run(), kExitComplete) << lastBox();
    const std::string target = dir.path("cwd/new/nested/tabrix");
    EXPECT_EQ(installer.context().targetDir, target);
    EXPECT_EQ(ReadFile(fs::path(target) / "tabrix.hlp"), "help");
    // An item command holds the program, the title in quotes, the icon and a number. The icon gets
    // the target folder in front like the program does. The help item names no icon, which leaves
    // an empty field between two commas.
    EXPECT_NE(std::find(link.sent.begin(), link.sent.end(),
                        "[additem(" + target + "/tabrix,\"Tabrix\"," + target + "/tabrix.png,0)]"),
              link.sent.end());
    EXPECT_NE(std::find(link.sent.begin(), link.sent.end(),
                        "[additem(" + target + "/tabrix.hlp,\"Tabrix Help\",,0)]"),
              link.sent.end());
}

// A run counts as complete only if every file was copied and the groups were made. Ignoring a file
// lets the run go on to the groups, but the exit status is still kExitFailed and the end message
// names the file.
TEST_F(RunFixture, EndMessageAndExitStatusSayWhatHappened) {
    useProduct(dir.path("target"));
    struct Case {
        const char* name;
        bool missingHelp;  // tabrix.hlp is not on the disk; Ignore
        bool menuAnswers;  // the menu program answers
        bool menuRefuses;  // ... and refuses the items
        int code;
        std::string text;
    } cases[] = {
        {"all well", false, true, false, kExitComplete, "Tabrix installation complete."},
        {"a file ignored", true, true, false, kExitFailed,
         "Tabrix installation is not complete.\n\nThese files were not copied:\n    " +
             dir.path("target/tabrix.hlp") + "\n\nThe menu groups were made."},
        {"no menu program", false, false, false, kExitFailed,
         "Tabrix installation is not complete.\n\nThe menu groups could not be made: the menu "
         "program did not answer."},
        {"items refused", false, true, true, kExitFailed,
         "Tabrix installation is not complete.\n\nNot all of the menu groups could be made: the "
         "menu program refused some of the commands."},
    };
    // The cases share one installer, so each sets up everything that the one before may have
    // changed: target, help file, behaviour of the menu program, boxes and answers. Assigning
    // errorAnswers anew also drops an Ignore that a case without an error did not use.
    for (const Case& k : cases) {
        fs::remove_all(dir.path() / "target");
        if (k.missingHelp)
            fs::remove(dir.path() / "disk1/tabrix.hlp");
        else
            WriteFile(dir.path() / "disk1/tabrix.hlp", "help");
        link.answers = k.menuAnswers;
        // refuse holds the start of the commands to turn down. With [additem the groups themselves
        // can be made and their items cannot, which gives the text "Not all of the menu groups";
        // an empty string refuses nothing.
        link.refuse = k.menuRefuses ? "[additem" : "";
        boxes->clear();
        ui.installAnswers = {dir.path("target")};
        ui.errorAnswers = {{kAnswerIgnore, nullptr}};
        EXPECT_EQ(installer.run(), k.code) << k.name;
        ASSERT_FALSE(boxes->shown().empty()) << k.name;
        EXPECT_EQ(boxes->shown().back().text, k.text) << k.name;
        EXPECT_EQ(boxes->shown().back().icon,
                  k.code == kExitComplete ? platform::Icon::None : platform::Icon::Exclamation);
    }
    // Many files are named up to ten, then counted.
    std::vector<std::string> files;
    // Of the 13 names f0 to f12, the first ten are written out, ending with f9, and 13 - 10 = 3
    // are counted.
    for (int i = 0; i < 13; ++i) files.push_back("/t/f" + std::to_string(i));
    EndReport report = InstallEndReport(files, GroupsResult(), "");
    EXPECT_FALSE(report.complete);
    EXPECT_NE(report.text.find("/t/f9\n    and 3 more"), std::string::npos) << report.text;
    EXPECT_EQ(report.text.find("/t/f10"), std::string::npos);
}

TEST_F(RunFixture, CancelDuringTheGroupsIsServedAndStopsThem) {
    useProduct(dir.path("target"));
    // This replaces the script of useProduct but keeps the files it wrote. One file and three
    // groups of one item each make it easy to see where the run stops.
    useScript("[data]\ndefdir=" + dir.path("target") +
              "\n[disks]\n1=./disk1\n[app.copy.appstuff]\n1:tabrix, 0:\n"
              "[progman.groups]\nOne\nTwo\nThree\n[One]\nA, tabrix\n[Two]\nB, tabrix\n"
              "[Three]\nC, tabrix\n");
    ui.installAnswers = {dir.path("target")};
    int pumps = 0;
    ui.onPump = [&](Installer& i) {
        // Two pumps come with the one file copied; the third is in the
        // groups phase, after group One's item: the user presses Cancel and
        // confirms.
        if (++pumps == 3)
            i.requestExit();
    };
    boxes->queueAnswer(platform::Answer::Yes);
    EXPECT_EQ(installer.run(), kExitCancelled);
    EXPECT_EQ(boxes->shown().size(), 1u);  // the confirmation, no end message
    // Group One is finished, while Two and Three send nothing. The closing commands still go out
    // after the cancel, so the menu program is not left with an open conversation. An old group is
    // deleted before it is made, so installing again does not double its items.
    EXPECT_EQ(link.sent,
              (std::vector<std::string>{"[deletegroup(One)]", "[creategroup(One)]",
                                        "[additem(" + dir.path("target") + "/tabrix,\"A\",,0)]",
                                        "[exitprogman(1)]", "<close>"}));
    EXPECT_EQ(installer.progress().openCount(), 0);
}

// mine.txt exists before the first run, so the target folder does too and the list records
// made-folders 0. File names in the list are relative to the target folder. A second run merges
// with the list already there instead of adding the same lines again.
TEST_F(RunFixture, UnattendedInstallKeepsAListThatUninstallRemoves) {
    useProduct();
    WriteFile(dir.path() / "home/tabrix/mine.txt", "the user's own file");
    RunOptions options;
    options.unattended = true;
    options.target = "~/tabrix";
    EXPECT_EQ(installer.run(options), kExitComplete) << lastBox();
    EXPECT_TRUE(ui.defaultDirs.empty());
    const fs::path target = dir.path() / "home/tabrix";
    EXPECT_EQ(ReadFile(target / kInstallListName),
              "# What tabrix-install put here; \"tabrix-install --uninstall FOLDER\" removes it.\n"
              "file tabrix\nfile tabrix.hlp\ngroup Tabrix Office\nmade-folders 0\n");
    // Installing again keeps one entry each.
    EXPECT_EQ(installer.run(options), kExitComplete);
    InstallList list;
    std::string why;
    ASSERT_TRUE(ReadInstallList(target.string(), list, why));
    EXPECT_EQ(list.files, (std::vector<std::string>{"tabrix", "tabrix.hlp"}));

    // A list that names something outside the folder: that entry is refused
    // and reported, the rest goes.
    WriteFile(dir.path() / "outside", "keep me");
    // From home/tabrix, ../../outside leads to the file outside in the temporary folder itself.
    // The line is appended after the made-folders line, and the reader takes it there as well.
    std::ofstream(target / kInstallListName, std::ios::app) << "file ../../outside\n";
    link.sent.clear();
    boxes->clear();
    // The second argument says whether to ask first; false goes ahead at once. One refused entry
    // makes the result kExitFailed, although the installed files and the group are removed.
    EXPECT_EQ(installer.uninstall("~/tabrix", false), kExitFailed);
    EXPECT_EQ(link.sent, (std::vector<std::string>{"[deletegroup(\"Tabrix Office\")]",
                                                   "[exitprogman(1)]", "<close>"}));
    EXPECT_EQ(ReadFile(dir.path() / "outside"), "keep me");
    EXPECT_FALSE(fs::exists(target / "tabrix"));
    EXPECT_FALSE(fs::exists(target / "tabrix.hlp"));
    EXPECT_EQ(ReadFile(target / "mine.txt"), "the user's own file");
    EXPECT_NE(lastBox().find("These files are left:\n    file ../../outside"), std::string::npos)
        << lastBox();

    // Once only what it installed is left, uninstall removes it all; the
    // folder, which was there before, stays.
    EXPECT_EQ(installer.run(options), kExitComplete);
    fs::remove(target / "mine.txt");
    boxes->clear();
    boxes->queueAnswer(platform::Answer::No);
    // With true the queued No answers the question, and nothing has been deleted by then.
    EXPECT_EQ(installer.uninstall(target.string(), true), kExitCancelled);
    EXPECT_TRUE(fs::exists(target / "tabrix"));
    EXPECT_EQ(installer.uninstall(target.string(), false), kExitComplete);
    EXPECT_EQ(lastBox(), "Tabrix was removed from " + target.string() + ".");
    EXPECT_TRUE(fs::is_directory(target));
    // The folder is empty, so the install list has been removed along with the files it named.
    EXPECT_TRUE(fs::is_empty(target));

    // Without an install list in the folder there is nothing to go by, so a second uninstall fails
    // with a message. The 35 characters are the fixed part before the folder's name.
    EXPECT_EQ(installer.uninstall(target.string(), false), kExitFailed);
    EXPECT_EQ(lastBox().substr(0, 35), "There is no Tabrix installation in ");
}

// Both installations use a group of the same name, and the later one owns it. Removing the first
// sends the menu program nothing at all, not even the closing commands, and still counts as
// complete. Removing the second deletes the group. Both folders were made by the installer, so
// they go too.
TEST_F(RunFixture, UninstallLeavesAGroupThatALaterInstallationTookOver) {
    useProduct();
    RunOptions options;
    options.unattended = true;
    for (const char* folder : {"~/first", "~/second"}) {
        options.target = folder;
        ASSERT_EQ(installer.run(options), kExitComplete) << lastBox();
    }
    // The group's entries now name the second installation's programs.
    link.sent.clear();
    EXPECT_EQ(installer.uninstall("~/first", false), kExitComplete);
    EXPECT_TRUE(link.sent.empty());
    EXPECT_EQ(installer.uninstall("~/second", false), kExitComplete);
    EXPECT_EQ(link.sent, (std::vector<std::string>{"[deletegroup(\"Tabrix Office\")]",
                                                   "[exitprogman(1)]", "<close>"}));
    EXPECT_FALSE(fs::exists(dir.path() / "home/first"));
    EXPECT_FALSE(fs::exists(dir.path() / "home/second"));
}

// The folder offered is chosen in this order: the one from the command line, the one of the last
// installation, then defdir from the script. Without the unattended option a target on the command
// line is only offered in the dialog, not taken at once. The last folder is kept as a full path,
// so ~/apps/tabrix comes back with the home folder written out.
TEST_F(RunFixture, TheNextRunOffersTheFolderOfTheLastInstallationUntilItIsRemoved) {
    useProduct();
    ui.installAnswers = {std::string("~/apps/tabrix")};
    ASSERT_EQ(installer.run(), kExitComplete) << lastBox();
    const std::string installed = dir.path("home/apps/tabrix");
    ui.installAnswers = {std::nullopt};
    boxes->queueAnswer(platform::Answer::Yes);  // cancel: yes, stop
    EXPECT_EQ(installer.run(), kExitCancelled);
    // A folder the user gave on the command line still comes first.
    ui.installAnswers = {std::nullopt};
    boxes->queueAnswer(platform::Answer::Yes);
    RunOptions options;
    options.target = "/opt/elsewhere";
    EXPECT_EQ(installer.run(options), kExitCancelled);
    EXPECT_EQ(ui.defaultDirs,
              (std::vector<std::string>{dir.path("home/tabrix"), installed, "/opt/elsewhere"}));

    ASSERT_EQ(installer.uninstall(installed, false), kExitComplete) << lastBox();
    ui.installAnswers = {std::nullopt};
    boxes->queueAnswer(platform::Answer::Yes);
    EXPECT_EQ(installer.run(), kExitCancelled);
    EXPECT_EQ(ui.defaultDirs.back(), dir.path("home/tabrix"));
}

// The install makes three folders, new, deeper and tabrix, below apps, which was there before.
// Uninstall removes these three from the inside outwards and stops at apps.
TEST_F(RunFixture, UninstallRemovesTheFoldersTheInstallationMadeAndWhatItKeptAndNothingElse) {
    useProduct();
    fs::create_directories(dir.path() / "home/apps");  // there before
    RunOptions options;
    options.unattended = true;
    options.target = "~/apps/new/deeper/tabrix";
    ASSERT_EQ(installer.run(options), kExitComplete) << lastBox();
    // The settings file lies in the folder supplied by env. It has to exist with a [Groups]
    // section at this point, or its absence after the uninstall would prove nothing.
    const std::string settings = platform::ProfilePath("tabrix-install.ini");
    EXPECT_NE(ReadFile(settings).find("[Groups]"), std::string::npos) << ReadFile(settings);
    // Another program's key in the installer's file stays.
    ASSERT_EQ(installer.uninstall("~/apps/new/deeper/tabrix", false), kExitComplete) << lastBox();
    EXPECT_FALSE(fs::exists(dir.path() / "home/apps/new"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "home/apps"));
    // The installer's own settings went with the last installation.
    EXPECT_FALSE(fs::exists(settings)) << ReadFile(settings);

    // Folders made that hold something else by then stay, and so do the
    // sections of the settings that still hold keys.
    ASSERT_EQ(installer.run(options), kExitComplete) << lastBox();
    // notes.txt keeps the folder new from being removed, while deeper and tabrix inside it still
    // go. A folder kept for this reason is not a failure: the uninstall returns kExitComplete.
    WriteFile(dir.path() / "home/apps/new/notes.txt", "mine");
    platform::WritePrivateProfileString("Other", "Key", "kept", "tabrix-install.ini");
    ASSERT_EQ(installer.uninstall("~/apps/new/deeper/tabrix", false), kExitComplete) << lastBox();
    EXPECT_FALSE(fs::exists(dir.path() / "home/apps/new/deeper"));
    EXPECT_EQ(ReadFile(dir.path() / "home/apps/new/notes.txt"), "mine");
    // The whole file is compared, so this shows both that the other section is kept and that
    // nothing of the installer's own is left beside it.
    EXPECT_EQ(ReadFile(settings), "[Other]\nKey=kept\n");
}

TEST_F(RunFixture, UnattendedWithADiskMissingCopiesTheRestAndNamesEveryFileNotCopied) {
    // Twelve files on disk 2, which is not there, between two on disk 1.
    std::string files = "[files]\n1:first\n";
    for (int i = 1; i <= 12; ++i) files += "2:file" + std::to_string(i) + "\n";
    files += "1:last\n";
    WriteFile(dir.path() / "disk1/first", "1");
    WriteFile(dir.path() / "disk1/last", "2");
    // The real interface for unattended runs is used here instead of the scripted one, so a second
    // installer is built on it and gets the same folders and menu link as the one in the fixture.
    UnattendedUi unattended;
    Installer run(unattended);
    run.setFolders(dir.path("home"), dir.path("cwd"));
    run.setProgmanLink(&link);
    run.useScript(std::make_unique<InfScript>(CondenseInfScript(
        "[disks]\n1=./disk1\n2=./disk2, \"Tabrix Disk 2\"\n[app.copy.appstuff]\n#files, 0:\n" +
        files)));
    run.context().sourceDir = dir.path().string();
    RunOptions options;
    options.unattended = true;
    options.target = "~/t";
    // The interface reports to standard error, so capturing has to start before the run. The end
    // message is not part of it; it goes to the recorded boxes.
    testing::internal::CaptureStderr();
    EXPECT_EQ(run.run(options), kExitFailed);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadFile(dir.path() / "home/t/first"), "1");
    EXPECT_EQ(ReadFile(dir.path() / "home/t/last"), "2");
    // The missing disk is said once; the end message names all twelve.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n') - 12, 1) << said;
    EXPECT_NE(said.find("Tabrix Disk 2 is not in " + dir.path("disk2")), std::string::npos) << said;
    const std::string end = lastBox();
    std::vector<std::string> lines;
    // emplace_back gives getline a new string to fill in each round. The round that fails leaves
    // one empty string at the end, which does not disturb the search below.
    for (std::istringstream in(end); std::getline(in, lines.emplace_back());) {
    }
    // Whole lines are compared because file1 is also the start of file10, file11 and file12; a
    // search in the text would find it even if its own line were absent.
    for (int i = 1; i <= 12; ++i)
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            "    " + dir.path("home/t/file" + std::to_string(i))),
                  lines.end())
            << end;
    // Twelve files are more than the ten at which the list was cut in the report checked earlier.
    // An unattended run names them in full.
    EXPECT_EQ(end.find("more"), std::string::npos) << end;
}
