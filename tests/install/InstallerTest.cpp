#include <gtest/gtest.h>

#include "TestSupport.h"
#include "install/Installer.h"
#include "platform/MessageBox.h"

using namespace install;
using installtest::ScriptedUi;
using installtest::TempDir;
using installtest::WriteText;

TEST(InstallerStartUp, ScriptFoundInAnyLetterCaseOrBoxAndFailure) {
    TempDir dir;
    platform::ScopedRecordingMessages boxes;
    ScriptedUi ui;
    Installer installer(ui);
    EXPECT_FALSE(installer.startUp({dir.str()}));
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].caption, "Tabrix Install");
    EXPECT_EQ(boxes->shown()[0].icon, platform::Icon::Exclamation);
    EXPECT_EQ(boxes->shown()[0].text.substr(0, 37), "Cannot find the Tabrix.INF file neces");

    WriteText(dir.path() / "sub/TABRIX.INF", "[dialog]\ncaption=Setup\n");
    EXPECT_TRUE(installer.startUp({dir.str(), dir.str("sub")}));
    EXPECT_EQ(installer.dialogText("dialog.caption"), "Setup");
    EXPECT_EQ(installer.dialogText("Copy to:"), "Copy to:");
    EXPECT_EQ(installer.dialogText("data.defdir"), "data.defdir");
}

namespace {

struct RunFixture : ::testing::Test {
    TempDir dir;
    platform::ScopedRecordingMessages boxes;
    ScriptedUi ui;
    Installer installer{ui};

    void useScript(const std::string& text) {
        installer.useScript(std::make_unique<InfScript>(CondenseInfScript(text)));
    }
};

}  // namespace

TEST_F(RunFixture, TooLittleSpaceAsksAgainFromTheDefaultDirectory) {
    WriteText(dir.path() / "disk/A.TXT", "a");
    useScript("[data]\ndefdir=" + dir.str("default") + "\n[needed.space]\nminspace=1500000\n" +
              "[disks]\n1=" + dir.str("disk") + "\n[app.copy.appstuff]\n1:A.TXT,0:\n");
    std::vector<std::string> probed;
    installer.setFreeSpaceProbe([&](const std::string& path) -> std::int64_t {
        probed.push_back(path);
        return probed.size() == 1 ? 1000000 : 1500000;
    });
    ui.installAnswers = {dir.str("small"), dir.str("target")};

    EXPECT_EQ(installer.run(), kExitComplete);

    EXPECT_EQ(probed, (std::vector<std::string>{dir.str("small"), dir.str("target")}));
    EXPECT_EQ(ui.defaultDirs, (std::vector<std::string>{dir.str("default"), dir.str("default")}));
    ASSERT_EQ(boxes->shown().size(), 2u);
    EXPECT_EQ(boxes->shown()[0].text, "Insufficent disk space on\nspecified destination drive.");
    EXPECT_EQ(boxes->shown()[0].caption, "Install Error");
    EXPECT_EQ(boxes->shown()[0].owner, platform::Owner::SystemModal);
    EXPECT_EQ(boxes->shown()[1].text, "Tabrix installation complete.");
    EXPECT_EQ(boxes->shown()[1].caption, "Tabrix Install");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "target/A.TXT"));
}

TEST_F(RunFixture, ATargetOnNothingFailsTheSpaceCheck) {
    useScript("[data]\ndefdir=/opt/x\n");
    ui.installAnswers = {std::string(), std::nullopt};
    EXPECT_EQ(installer.run(), kExitCancelled);
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].text, "Insufficent disk space on\nspecified destination drive.");
    EXPECT_EQ(ui.defaultDirs.size(), 2u);
}

TEST_F(RunFixture, EndsWithoutCompletionWhenCancelledOrNothingToCopy) {
    useScript("[data]\ndefdir=\n");
    ui.installAnswers = {std::nullopt};
    EXPECT_EQ(installer.run(), kExitCancelled);
    EXPECT_EQ(ui.defaultDirs, (std::vector<std::string>{""}));

    // No copy list: the run fails without the completion box; a missing
    // minspace needs nothing.
    ui.installAnswers = {dir.str("target")};
    EXPECT_EQ(installer.run(), kExitFailed);
    EXPECT_TRUE(boxes->shown().empty());
}
