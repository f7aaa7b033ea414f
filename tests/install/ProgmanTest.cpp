#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <QProcess>

#include <cstdlib>
#include <filesystem>

#include "TestSupport.h"
#include "install/DdeChannel.h"
#include "install/Installer.h"
#include "install/Progman.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "progman/ProgmanMenu.h"

using namespace install;
using installtest::Environment;
using installtest::RecordingLink;
using installtest::ScriptedUi;
using support::ReadFile;
using support::TempDir;
namespace fs = std::filesystem;

namespace {

// The item paths carry a folder in both separator styles, "\dist\README.EXE" and "bin/TOOL". Only
// the last component survives into the commands, joined to the target directory, so these become
// /opt/TABRIX/README.EXE and /opt/TABRIX/TOOL.
const char kGroups[] =
    "[progman.groups]\nTabrix, 1\nExtras\n"
    "[Tabrix]\nTabrix, TABRIX.EXE\n\"Read Me\", \\dist\\README.EXE, readme.ico, 2\n"
    "[Extras]\nTool, bin/TOOL\n";

}  // namespace

TEST(ProgmanCommands, StringsAndPlacement) {
    // A group name goes out bare unless it holds something such as a blank that needs quotes,
    // while an item title is quoted even when it is one plain word.
    EXPECT_EQ(DeleteGroupCommand("Tabrix"), "[deletegroup(Tabrix)]");
    EXPECT_EQ(CreateGroupCommand("My Group"), "[creategroup(\"My Group\")]");
    EXPECT_EQ(ShowGroupCommand("Tabrix"), "[showgroup(Tabrix,2)]");
    // An empty icon still takes its place between two commas, so the icon index stays the fourth
    // argument.
    EXPECT_EQ(AddItemCommand("/opt/TABRIX/TABRIX.EXE", "Tabrix", "", 0),
              "[additem(/opt/TABRIX/TABRIX.EXE,\"Tabrix\",,0)]");
    // Separators and quotes in what the user or the script gave stay data.
    EXPECT_EQ(AddItemCommand("/opt/a,b)]/X", "say \"hi\"", "i.ico", 3),
              "[additem(\"/opt/a,b)]/X\",\"say \"\"hi\"\"\",i.ico,3)]");
    // The left and top edges are a tenth of the screen, rounded down, and the size is what
    // remains: width less one left edge, height less two top edges. For 1024 by 768 below that
    // gives 102 and 76, then 1024 - 102 = 922 and 768 - 152 = 616; taking eight tenths of 768
    // would give 614 instead.
    EXPECT_EQ(ProgmanPlacement(640, 480), "64 48 576 384 1");

    Environment env;
    SetProgmanPlacement(1024, 768);
    EXPECT_EQ(platform::GetPrivateProfileString("Settings", "Window", "", "progman.ini"),
              "102 76 922 616 1");
    EXPECT_TRUE(fs::exists(env.dir.path() / "TABRIX_WINDIR/progman.ini"));
}

TEST(ProgmanCommands, GroupsInOrder) {
    Environment env;
    ScriptedUi ui;
    Installer installer(ui);
    installer.useScript(std::make_unique<InfScript>(CondenseInfScript(kGroups)));
    installer.context().targetDir = "/opt/TABRIX";
    RecordingLink link;
    BuildProgmanGroups(installer, &link);
    // Each group is deleted before it is created, so a repeated install starts from an empty
    // group. Showing Extras and naming Tabrix again come after all items are in, and the exit
    // command has to precede the close because it travels over the same link.
    EXPECT_EQ(link.sent,
              (std::vector<std::string>{
                  "[deletegroup(Tabrix)]",
                  "[creategroup(Tabrix)]",
                  "[additem(/opt/TABRIX/TABRIX.EXE,\"Tabrix\",,0)]",
                  "[additem(/opt/TABRIX/README.EXE,\"Read Me\",/opt/TABRIX/readme.ico,2)]",
                  "[deletegroup(Extras)]",
                  "[creategroup(Extras)]",
                  "[additem(/opt/TABRIX/TOOL,\"Tool\",,0)]",
                  "[showgroup(Extras,2)]",
                  "[creategroup(Tabrix)]",
                  "[exitprogman(1)]",
                  "<close>",
              }));
    // Whatever progress level the group building opens, it closes again itself.
    EXPECT_EQ(installer.progress().openCount(), 0);

    // Nobody answers: every group tries to connect, nothing is sent.
    RecordingLink silent;
    silent.answers = false;
    BuildProgmanGroups(installer, &silent);
    // One attempt for each of the two groups: a failed connection for the first does not stop the
    // second from trying.
    EXPECT_EQ(silent.connects, 2);
    EXPECT_TRUE(silent.sent.empty());
}

TEST(ProgmanStandIn, CommandsBecomeMenuEntriesInsideTheMenuFolder) {
    TempDir dir;
    progman::ProgmanMenu menu(dir.path() / "data", dir.path() / "config");
    ASSERT_TRUE(menu.execute("[creategroup(\"../../evil\")]"));
    ASSERT_TRUE(menu.execute("[additem(\"/opt/my app/$HOME`x`\",\"a/../../b\",,0)]"));
    fs::path folder = menu.groupFolder("../../evil");
    // Slashes in a group name turn into underscores, so "../../evil" becomes the single folder
    // name ".._.._evil" and cannot climb out of the menu folder. The item file name gets the same
    // treatment, while the Name key keeps the title as given.
    EXPECT_EQ(folder, dir.path() / "data/applications/tabrix-progman/.._.._evil");
    std::string entry = ReadFile(folder / "a_.._.._b.desktop");
    EXPECT_NE(entry.find("Name=a/../../b\n"), std::string::npos) << entry;
    // Two layers of escaping meet here. Quoting the argument puts one backslash before $ and the
    // backquote, and the desktop entry's string rules then double that backslash, so the file
    // holds two.
    EXPECT_NE(entry.find("Exec=\"/opt/my app/\\\\$HOME\\\\`x\\\\`\"\n"), std::string::npos)
        << entry;
    // Nothing was written outside the XDG directories.
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_TRUE(e.path().filename() == "data" || e.path().filename() == "config") << e.path();

    std::vector<progman::Command> parsed;
    EXPECT_FALSE(progman::ParseCommands("[additem(unclosed", parsed));
    EXPECT_FALSE(progman::ParseCommands("creategroup(x)", parsed));
    // The name ".." has no slash to replace and would still mean the parent folder, so it is
    // refused outright.
    EXPECT_FALSE(menu.execute("[creategroup(..)]"));
    EXPECT_FALSE(menu.execute("[frobnicate(x)]"));
    // Deleting a group that does not exist counts as a failure, which callers that delete before
    // creating have to tolerate.
    EXPECT_FALSE(menu.execute("[deletegroup(nosuch)]"));
    // Blanks around commands and arguments are dropped and the command name is lowered to "a".
    // Inside quotes the comma and bracket are plain text and a doubled quote stands for one,
    // giving y,") as the second argument; the comma before the closing bracket adds an empty
    // third.
    ASSERT_TRUE(progman::ParseCommands(" [A(x, \"y,\"\")\" ,)] [b]", parsed));
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[0].name, "a");
    EXPECT_EQ(parsed[0].arguments, (std::vector<std::string>{"x", "y,\")", ""}));
    EXPECT_EQ(parsed[1].name, "b");
}

TEST(ProgmanStandIn, ConversationStartsTheStandInAndBuildsThenDeletesAGroup) {
    Environment env;
    ScriptedUi ui;
    Installer installer(ui);
    installer.useScript(std::make_unique<InfScript>(CondenseInfScript(kGroups)));
    installer.context().targetDir = "/opt/TABRIX";
    installer.setProgmanProgram(TABRIX_PROGMAN_PROGRAM);
    // Nobody answers before the stand-in is started.
    DdeConversation probe;
    // An answer here would mean another server is already listening, and the rest of the test
    // would talk to that one, so the test stops.
    ASSERT_FALSE(probe.initiate("PROGMAN", "PROGMAN", 200));

    fs::path group = env.data() / "applications/tabrix-progman/Tabrix";
    fs::path stale = group / "Old.desktop";
    // Planted before the build so that the group's deletion has something to remove that the
    // script itself would never overwrite.
    support::WriteFile(stale, "[Desktop Entry]\n");
    BuildProgmanGroups(installer);  // runs twice: the second replaces the first
    BuildProgmanGroups(installer);

    EXPECT_FALSE(fs::exists(stale));
    std::string entry = ReadFile(group / "Tabrix.desktop");
    EXPECT_NE(entry.find("Exec=\"/opt/TABRIX/TABRIX.EXE\"\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Categories=X-Tabrix-Progman-Tabrix;\n"), std::string::npos) << entry;
    EXPECT_NE(ReadFile(group / "Read Me.desktop").find("Icon=/opt/TABRIX/readme.ico\n"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(env.data() / "applications/tabrix-progman/Extras/Tool.desktop"));
    EXPECT_NE(ReadFile(env.config() / "menus/applications-merged/tabrix-progman-Tabrix.menu")
                  .find("<Category>X-Tabrix-Progman-Tabrix</Category>"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(env.data() / "desktop-directories/tabrix-progman-Tabrix.directory"));
    // Just Tabrix and Read Me remain, so the second run left no duplicates beside the first run's
    // entries.
    EXPECT_EQ(std::distance(fs::directory_iterator(group), fs::directory_iterator()), 2);
    // exitprogman ended the stand-in.
    ASSERT_FALSE(probe.initiate("PROGMAN", "PROGMAN", 200));

    auto link = MakeSocketProgmanLink(TABRIX_PROGMAN_PROGRAM);
    ASSERT_TRUE(link->connect());
    EXPECT_TRUE(link->execute(DeleteGroupCommand("Tabrix")));
    EXPECT_FALSE(link->execute(DeleteGroupCommand("Tabrix")));  // already gone: refused
    EXPECT_FALSE(fs::exists(group));
    EXPECT_FALSE(fs::exists(env.config() / "menus/applications-merged/tabrix-progman-Tabrix.menu"));
    EXPECT_TRUE(link->execute(kExitProgmanCommand));
    link->close();
    EXPECT_FALSE(probe.initiate("PROGMAN", "PROGMAN", 200));
}

TEST(ProgmanCommands, GroupNamesStayWholeAndEachHasItsOwnCategory) {
    Environment env;
    ScriptedUi ui;
    Installer installer(ui);
    // Blanks do not survive in a section header; the group keeps them.
    installer.useScript(std::make_unique<InfScript>(
        CondenseInfScript("[progman.groups]\n\"Tabrix Tools\", 1\nA-B\nA_B\n"
                          "[Tabrix Tools]\nTool, TOOL\n[A-B]\nOne, ONE\n[A_B]\nTwo, TWO\n")));
    installer.context().targetDir = "/opt/t";
    RecordingLink link;
    BuildProgmanGroups(installer, &link);
    // Only the nine commands that delete, create and fill the three groups are compared; the
    // closing commands are covered by the test of the group order.
    EXPECT_EQ(std::vector<std::string>(link.sent.begin(), link.sent.begin() + 9),
              (std::vector<std::string>{
                  "[deletegroup(\"Tabrix Tools\")]", "[creategroup(\"Tabrix Tools\")]",
                  "[additem(/opt/t/TOOL,\"Tool\",,0)]", "[deletegroup(A-B)]", "[creategroup(A-B)]",
                  "[additem(/opt/t/ONE,\"One\",,0)]", "[deletegroup(A_B)]", "[creategroup(A_B)]",
                  "[additem(/opt/t/TWO,\"Two\",,0)]"}));

    // The stand-in gives "A-B" and "A_B" menus of their own.
    progman::ProgmanMenu menu(env.data(), env.config());
    // Indexes 4 and 5 are the creategroup and additem of A-B, joined into one string and run in
    // order. Its deletegroup at index 3 is left out because the group does not exist yet and the
    // refusal would fail the call.
    ASSERT_TRUE(menu.execute(link.sent[4] + link.sent[5]));
    ASSERT_TRUE(menu.execute(link.sent[7] + link.sent[8]));
    // Cuts out the category name from either kind of file: a semicolon ends it in a desktop entry,
    // a "<" in the menu's XML. If the prefix is absent, substr throws and the test fails.
    auto category = [](const std::string& text) {
        size_t at = text.find("X-Tabrix-Progman-");
        return text.substr(at, text.find_first_of(";<", at) - at);
    };
    const std::string one = category(ReadFile(menu.groupFolder("A-B") / "One.desktop"));
    const std::string two = category(ReadFile(menu.groupFolder("A_B") / "Two.desktop"));
    // A character that cannot stand as it is becomes an underscore and its hex code: "-" is 2D and
    // "_" is 5F. Escaping the underscore too is what keeps A-B and A_B apart.
    EXPECT_EQ(one, "X-Tabrix-Progman-A_2DB");
    EXPECT_EQ(two, "X-Tabrix-Progman-A_5FB");
    // A menu picks up its entries by category, so the name in the menu file has to match the one
    // in the entry exactly.
    EXPECT_EQ(category(ReadFile(menu.menuFile("A-B"))), one);
    EXPECT_EQ(category(ReadFile(menu.menuFile("A_B"))), two);
}

TEST(InstallerRun, CopiesThenBuildsTheGroupThroughTheStandIn) {
    Environment env;
    // Collects message boxes instead of showing them, and has to stay alive until run() has
    // returned.
    platform::ScopedRecordingMessages boxes;
    ScriptedUi ui;
    Installer installer(ui);
    support::WriteFile(env.dir.path() / "disk/tabrix", "program");
    ::chmod(env.dir.path("disk/tabrix").c_str(), 0755);
    support::WriteFile(env.dir.path() / "disk/tabrix.hlp", "help");
    support::WriteFile(env.dir.path() / "disk/notes.txt", "notes");
    // The number before each file name refers to the [disks] section: "1:tabrix" is read from the
    // folder given for disk 1 and copied into the target.
    installer.useScript(std::make_unique<InfScript>(CondenseInfScript(
        "[data]\ndefdir=" + env.dir.path("target") + "\n[disks]\n1=" + env.dir.path("disk") +
        "\n[app.copy.appstuff]\n#files, 0:\n[files]\n1:tabrix\n1:tabrix.hlp\n1:notes.txt\n"
        "[progman.groups]\nTabrix,1\n[Tabrix]\n"
        "Tabrix, tabrix, tabrix.png\nHelp, tabrix.hlp\nNotes, notes.txt\n")));
    installer.setProgmanProgram(TABRIX_PROGMAN_PROGRAM);
    ui.installAnswers = {env.dir.path("target")};

    EXPECT_EQ(installer.run(), kExitComplete);

    const std::string target = env.dir.path("target");
    EXPECT_EQ(ReadFile(env.dir.path() / "target/tabrix"), "program");
    const fs::path group = env.data() / "applications/tabrix-progman/Tabrix";
    std::string entry = ReadFile(group / "Tabrix.desktop");
    EXPECT_NE(entry.find("Exec=\"" + target + "/tabrix\"\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Icon=" + target + "/tabrix.png\n"), std::string::npos) << entry;
    // A document opens with the program that shows it, not as a program.
    entry = ReadFile(group / "Help.desktop");
    EXPECT_NE(
        entry.find("Exec=\"" + target + "/tabrix\" --help-file \"" + target + "/tabrix.hlp\"\n"),
        std::string::npos)
        << entry;
    entry = ReadFile(group / "Notes.desktop");
    EXPECT_NE(entry.find("Exec=xdg-open \"" + target + "/notes.txt\"\n"), std::string::npos)
        << entry;
    // Exactly one box means that no error or question came up along the way.
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].text, "Tabrix installation complete.");
    EXPECT_EQ(installer.progress().openCount(), 1);  // the copy level stays open to the end
    EXPECT_EQ(installer.groups().made, (std::vector<std::string>{"Tabrix"}));
}

TEST(ProgmanStandIn, EndedBySignalItTakesItsSocketAway) {
    Environment env;
    const fs::path socket = DdeServerName("PROGMAN", "PROGMAN");
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        // Made anew for each signal. If an assertion leaves the test early, the destructor kills
        // the process.
        QProcess standIn;
        standIn.start(QStringLiteral(TABRIX_PROGMAN_PROGRAM), QStringList());
        ASSERT_TRUE(standIn.waitForStarted());
        while (!standIn.canReadLine()) ASSERT_TRUE(standIn.waitForReadyRead(5000));
        ASSERT_EQ(standIn.readLine().trimmed(), "ready");
        ASSERT_TRUE(fs::exists(socket));
        ::kill(static_cast<pid_t>(standIn.processId()), signal);
        ASSERT_TRUE(standIn.waitForFinished(5000));
        EXPECT_EQ(standIn.exitStatus(), QProcess::NormalExit);
        EXPECT_FALSE(fs::exists(socket));
    }
}

TEST(ProgmanStandIn, AProgramWithItsOwnDesktopEntryGetsItsDocumentKeysAndMimeType) {
    TempDir dir;
    const fs::path program = dir.path() / "opt/tabrix";
    support::WriteFile(program, "program");
    ::chmod(program.c_str(), 0755);
    // Found by its place and name: beside the program, with .desktop added. The second section
    // repeats MimeType to show that only keys of the main section are taken over.
    support::WriteFile(dir.path() / "opt/tabrix.desktop",
                       "[Desktop Entry]\nType=Application\nName=Tabrix\nExec=tabrix %F\n"
                       "MimeType=application/x-tabrix-catalogue;\nStartupWMClass=Tabrix\n"
                       "Comment=Keep catalogues\n[Desktop Action New]\nMimeType=ignored\n");
    support::WriteFile(dir.path() / "opt/tabrix.xml", "<mime-info/>\n");
    support::WriteFile(dir.path() / "opt/plain", "another program");
    ::chmod((dir.path() / "opt/plain").c_str(), 0755);
    progman::ProgmanMenu menu(dir.path() / "data", dir.path() / "config");
    ASSERT_TRUE(menu.execute("[creategroup(Tabrix)][additem(" + program.string() +
                             ",\"Tabrix\",,0)][additem(" + (dir.path() / "opt/plain").string() +
                             ",\"Plain\",,0)]"));
    const std::string entry = ReadFile(menu.groupFolder("Tabrix") / "Tabrix.desktop");
    // The leading newline in the search pins the key to the start of a line. %F stands outside the
    // quotes, since a field code inside a quoted argument is not expanded.
    EXPECT_NE(entry.find("\nExec=\"" + program.string() + "\" %F\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nMimeType=application/x-tabrix-catalogue;\n"), std::string::npos)
        << entry;
    EXPECT_NE(entry.find("\nStartupWMClass=Tabrix\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nComment=Keep catalogues\n"), std::string::npos) << entry;
    EXPECT_EQ(entry.find("ignored"), std::string::npos) << entry;
    // A program without an entry of its own gets none of it.
    const std::string plain = ReadFile(menu.groupFolder("Tabrix") / "Plain.desktop");
    EXPECT_EQ(plain.find("MimeType"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("%F"), std::string::npos) << plain;
    EXPECT_EQ(ReadFile(menu.mimePackage("Tabrix", "Tabrix")), "<mime-info/>\n");

    // The group's going takes the MIME package and the stand-in's folder.
    ASSERT_TRUE(menu.execute("[deletegroup(Tabrix)]"));
    EXPECT_FALSE(fs::exists(menu.mimePackage("Tabrix", "Tabrix")));
    // Tabrix was the only group, so the folder holding the groups goes along with it.
    EXPECT_FALSE(fs::exists(dir.path() / "data/applications/tabrix-progman"));
}
