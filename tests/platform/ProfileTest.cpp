/*
 * Exercises the reading and writing of INI files on real files in a temporary directory. The
 * fixture points TABRIX_WINDIR at that directory, so a bare name such as T.INI resolves there. A
 * typical test writes a file, calls a profile function, and compares either the answer or the
 * whole content of the file afterwards. Comparing whole files is what shows that comments, blank
 * lines and neighbouring sections survive a write.
 */
#include "platform/Profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/Files.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A fresh Windows directory for each test.
class ProfileTest : public testing::Test {
  protected:
    std::string Path(const char* name) const { return dir_ + "/" + name; }
    void WriteFile(const char* name, const std::string& content) const {
        support::WriteFile(Path(name), content);
    }
    std::string ReadFile(const char* name) const { return support::ReadFile(Path(name)); }

    // These three members depend on their order: dir_ is read from folder_, and windir_ is given
    // dir_. Destruction runs in reverse, so the variable's guard ends before the directory object
    // does.
    support::TempDir folder_{"tabrix-profile"};
    std::string dir_ = folder_.path().string();
    support::ScopedEnv windir_{"TABRIX_WINDIR", dir_};
};

TEST_F(ProfileTest, NamesResolveInTheWindowsDirectory) {
    EXPECT_EQ(WindowsDirectory(), dir_);
    EXPECT_EQ(WinIniPath(), dir_ + "/win.ini");
    EXPECT_EQ(ProfilePath("TABRIX.INI"), dir_ + "/TABRIX.INI");
    EXPECT_EQ(ProfilePath("/etc/other.ini"), "/etc/other.ini");
}

// A plain TEST, because the fixture would set TABRIX_WINDIR and the fallback would not be reached.
TEST(ProfileDirectory, FallsBackToTheXdgConfigDirectory) {
    // The guards come before the raw setenv and unsetenv calls below, which change the environment
    // of the whole process.
    support::ScopedEnv home("HOME"), xdg("XDG_CONFIG_HOME"), windir("TABRIX_WINDIR");
    unsetenv("TABRIX_WINDIR");
    setenv("XDG_CONFIG_HOME", "/tmp/xdg-config", 1);
    EXPECT_EQ(WindowsDirectory(), "/tmp/xdg-config/tabrix");
    // A relative XDG_CONFIG_HOME is treated as if it were unset, so the path is built from HOME
    // and .config, just as in the unset case below.
    setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
    setenv("HOME", "/tmp/home-of-test", 1);
    EXPECT_EQ(WindowsDirectory(), "/tmp/home-of-test/.config/tabrix");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(WindowsDirectory(), "/tmp/home-of-test/.config/tabrix");
}

TEST_F(ProfileTest, MissingFileSectionOrKeyGivesTheDefault) {
    // Starts with other text, so the check passes only if the default is really copied in.
    char buffer[32] = "junk";
    EXPECT_EQ(GetPrivateProfileString("Tabrix", "Key", "dflt", buffer, sizeof buffer, "NONE.INI"),
              4);
    EXPECT_STREQ(buffer, "dflt");
    EXPECT_EQ(GetPrivateProfileInt("Tabrix", "Key", 7, "NONE.INI"), 7);
    EXPECT_EQ(GetProfileString("intl", "sList", ","), ",");

    // Key exists, but in [Other]: a search that ran across section boundaries would return 1
    // instead of the default.
    WriteFile("T.INI", "[Other]\nKey=1\n[Tabrix]\nElse=2\n");
    EXPECT_EQ(GetPrivateProfileString("Tabrix", "Key", "d", "T.INI"), "d");
    EXPECT_EQ(GetPrivateProfileString("Missing", "Key", "d", "T.INI"), "d");
    // A null default reads as an empty string.
    EXPECT_EQ(GetPrivateProfileString("Tabrix", "Key", nullptr, "T.INI"), "");
    EXPECT_EQ(GetPrivateProfileInt("Tabrix", "Key", -3, "T.INI"), -3);
}

TEST_F(ProfileTest, ReadsWithoutRegardToCaseAndTheFirstMatchWins) {
    // Blanks around names and values are dropped, so "  RememberWinPos = 1  " reads as "1", and
    // the carriage return does not become part of "v". Only the first of two sections with the
    // same name is searched, so Later gives its default. "Empty=" is an entry with an empty value
    // and beats the default, while a line without an equals sign is no entry.
    WriteFile("T.INI",
              "; leading comment\n"
              "Key=outside any section\n"
              "[TABRIX]\n"
              "  RememberWinPos = 1  \n"
              ";Database0=commented out\n"
              "database0=/data/first.dat\n"
              "DATABASE0=/data/second.dat\n"
              "no equals sign here\n"
              "Empty=\n"
              "[tabrix]\n"
              "Later=in the second section of that name\n"
              "[ Spaced ]\r\n"
              "k=v\r\n");
    EXPECT_EQ(GetPrivateProfileString("tabrix", "rememberwinpos", "", "T.INI"), "1");
    EXPECT_EQ(GetPrivateProfileString("Tabrix", "Database0", "", "T.INI"), "/data/first.dat");
    EXPECT_EQ(GetPrivateProfileString("Tabrix", "Empty", "d", "T.INI"), "");
    EXPECT_EQ(GetPrivateProfileString("Tabrix", "Later", "d", "T.INI"), "d");
    EXPECT_EQ(GetPrivateProfileString("Tabrix", "no equals sign here", "d", "T.INI"), "d");
    EXPECT_EQ(GetPrivateProfileString("Spaced", "K", "", "T.INI"), "v");
    // Case pairs of the code page count too.
    WriteFile("U.INI", "[\xC9t\xE9]\nCl\xE9=\x9A\n");
    // The lookup swaps the case of the high bytes in the section and key. The value comes back
    // byte for byte.
    EXPECT_EQ(GetPrivateProfileString("\xE9T\xC9", "CL\xC9", "", "U.INI"), "\x9A");
}

TEST_F(ProfileTest, ASectionListsItsEntriesInFileOrderFirstMatchWinning) {
    WriteFile("T.INI",
              "[Other]\nA=0\n[Saved]\n; a comment\n  Zeta = last one  \nalpha=1\nnot an entry\n"
              "ALPHA=2\n=empty key\n[saved]\nLater=3\n");
    // Names keep the spelling of the file. "ALPHA=2" is dropped as a repeat of "alpha", "=empty
    // key" counts as an entry with an empty name, and the second [saved] section is not merged in.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Zeta", "last one"}, {"alpha", "1"}, {"", "empty key"}};
    EXPECT_EQ(GetPrivateProfileSection("SAVED", "T.INI"), expected);
    EXPECT_TRUE(GetPrivateProfileSection("Missing", "T.INI").empty());
    EXPECT_TRUE(GetPrivateProfileSection("Saved", "NONE.INI").empty());
}

TEST_F(ProfileTest, BufferTakesAtMostSizeMinusOneCharacters) {
    WriteFile("T.INI", "[s]\nk=abcdefghij\n");
    char buffer[5];
    EXPECT_EQ(GetPrivateProfileString("s", "k", "", buffer, sizeof buffer, "T.INI"), 4);
    EXPECT_STREQ(buffer, "abcd");
    // The size limit applies to the default too: size 1 leaves room for the terminating null only.
    EXPECT_EQ(GetPrivateProfileString("s", "missing", "defaultvalue", buffer, 1, "T.INI"), 0);
    EXPECT_STREQ(buffer, "");
}

TEST_F(ProfileTest, IntegerIsTheLeadingDecimalNumber) {
    WriteFile("T.INI",
              "[s]\nplain=42\nneg=-17\nrect=12 34 56 78\nword=yes\nempty=\nhuge=99999999999\n");
    struct Case {
        const char* key;
        int expected;
    };
    // The default 5 is returned for a value that does not start with a number, for an empty one
    // and for a missing key alike. Reading stops at the first character that is not part of the
    // number, so "12 34 56 78" gives 12. A number too large for int stops at 2147483647 and does
    // not wrap.
    const Case cases[] = {{"plain", 42}, {"neg", -17},         {"rect", 12},  {"word", 5},
                          {"empty", 5},  {"huge", 2147483647}, {"missing", 5}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetPrivateProfileInt("s", c.key, 5, "T.INI"), c.expected) << c.key;
    }
}

TEST_F(ProfileTest, WritingKeepsEveryLineItDoesNotTouch) {
    const std::string before =
        "; Tabrix settings\n"
        "[Tabrix]\n"
        "DefArtViewLoc=1\n"
        "  ; keep this comment, and its indentation\n"
        "MaxMainWin = 0\n"
        "\n"
        "[WinPos]\n"
        "Database0=/home/u/a.dat\n"
        "last line without newline";
    WriteFile("TABRIX.INI", before);

    ASSERT_TRUE(WritePrivateProfileString("tabrix", "maxmainwin", "1", "TABRIX.INI"));
    // The expected content is edited step by step from the original text, so each comparison also
    // covers all the lines that must stay as they were.
    std::string expected = before;
    // 14 is the length of "MaxMainWin = 0". The whole line is rewritten with the caller's spelling
    // of the key and without blanks around the equals sign.
    expected.replace(expected.find("MaxMainWin = 0"), 14, "maxmainwin=1");
    EXPECT_EQ(ReadFile("TABRIX.INI"), expected);
    EXPECT_EQ(GetPrivateProfileInt("Tabrix", "MaxMainWin", 0, "TABRIX.INI"), 1);

    // A new key goes after the section's last line, before the blank line.
    ASSERT_TRUE(WritePrivateProfileString("Tabrix", "RememberWinPos", "1", "TABRIX.INI"));
    // The + 1 steps over the line break that ends the section's last entry, which puts the new
    // line between that entry and the blank line.
    expected.insert(expected.find("\n\n[WinPos]") + 1, "RememberWinPos=1\n");
    EXPECT_EQ(ReadFile("TABRIX.INI"), expected);

    // A new key at the end of a file whose last line has no line break.
    ASSERT_TRUE(WritePrivateProfileString("WinPos", "Database1", "/b.dat", "TABRIX.INI"));
    // The first line break closes the unfinished last line. Without it the new key would run on
    // from that line's text.
    expected += "\nDatabase1=/b.dat\n";
    EXPECT_EQ(ReadFile("TABRIX.INI"), expected);

    // An empty value is kept as an empty value.
    ASSERT_TRUE(WritePrivateProfileString("WinPos", "WindowOrder", "", "TABRIX.INI"));
    expected += "WindowOrder=\n";
    EXPECT_EQ(ReadFile("TABRIX.INI"), expected);
    EXPECT_EQ(GetPrivateProfileString("WinPos", "WindowOrder", "d", "TABRIX.INI"), "");
}

TEST_F(ProfileTest, WritingWithoutValueRemovesTheKeyAndWithoutKeyTheSection) {
    WriteFile("T.INI", "[A]\nx=1\ny=2\nx=3\n\n[B]\n; about B\nz=9\n\n[C]\nw=0\n");
    ASSERT_TRUE(WritePrivateProfileString("a", "X", nullptr, "T.INI"));
    EXPECT_EQ(ReadFile("T.INI"), "[A]\ny=2\nx=3\n\n[B]\n; about B\nz=9\n\n[C]\nw=0\n");
    // Only the first match went: the second one now shows through.
    EXPECT_EQ(GetPrivateProfileString("A", "x", "", "T.INI"), "3");

    // A null key removes the heading, the comment, the entries and the blank line that followed
    // them, up to the next heading.
    ASSERT_TRUE(WritePrivateProfileString("b", nullptr, nullptr, "T.INI"));
    EXPECT_EQ(ReadFile("T.INI"), "[A]\ny=2\nx=3\n\n[C]\nw=0\n");

    // Removing what is not there changes nothing and creates no file.
    ASSERT_TRUE(WritePrivateProfileString("A", "nothing", nullptr, "T.INI"));
    ASSERT_TRUE(WritePrivateProfileString("Nowhere", nullptr, nullptr, "T.INI"));
    EXPECT_EQ(ReadFile("T.INI"), "[A]\ny=2\nx=3\n\n[C]\nw=0\n");
    // Removing from a missing file still reports success.
    ASSERT_TRUE(WritePrivateProfileString("A", "x", nullptr, "NEW.INI"));
    EXPECT_FALSE(fs::exists(Path("NEW.INI")));
}

TEST_F(ProfileTest, WritingCreatesTheFileAndTheWindowsDirectory) {
    const std::string windir = dir_ + "/not/yet";
    setenv("TABRIX_WINDIR", windir.c_str(), 1);
    // A new file asks for 0666 and the mask 027 takes away group write and all access for others,
    // leaving 0640. The old mask is put back before the ASSERT, which could leave the test early
    // and let the mask affect later tests.
    const mode_t mask = umask(027);
    const bool written = WriteProfileString("intl", "sThousand", ".");
    umask(mask);
    ASSERT_TRUE(written);
    struct stat st;
    ASSERT_EQ(stat((windir + "/win.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // as the umask allows
    ASSERT_TRUE(WriteProfileString("windows", "Device", "PDF,pdf,/tmp/out.pdf"));
    // A new section is set off from the one before it by a blank line.
    EXPECT_EQ(support::ReadFile(windir + "/win.ini"),
              "[intl]\nsThousand=.\n\n[windows]\nDevice=PDF,pdf,/tmp/out.pdf\n");
    EXPECT_EQ(GetProfileString("INTL", "sthousand", ","), ".");
    EXPECT_EQ(GetProfileInt("intl", "iMeasure", 1), 1);

    // No temporary file is left beside it.
    int files = 0;
    // Each regular file adds 1 and anything else adds 0.
    for (const auto& entry : fs::directory_iterator(windir)) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(ProfileTest, WritingKeepsWindowsLineEndings) {
    WriteFile("T.INI", "[s]\r\na=1\r\n");
    ASSERT_TRUE(WritePrivateProfileString("s", "b", "2", "T.INI"));
    ASSERT_TRUE(WritePrivateProfileString("t", "c", "3", "T.INI"));
    // The line break style is taken from the file: the added key, the separating blank line and
    // the new section all end in a carriage return and line feed.
    EXPECT_EQ(ReadFile("T.INI"), "[s]\r\na=1\r\nb=2\r\n\r\n[t]\r\nc=3\r\n");
    EXPECT_EQ(GetPrivateProfileString("s", "a", "", "T.INI"), "1");
}

TEST_F(ProfileTest, RefusedWritesLeaveTheFileAsItWas) {
    WriteFile("T.INI", "[s]\nk=old\n");
    // A line break would start a line of its own, perhaps a section.
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "new\n[evil]\nx=1", "T.INI"));
    EXPECT_FALSE(WritePrivateProfileString("s", "k\nj", "v", "T.INI"));
    EXPECT_EQ(ReadFile("T.INI"), "[s]\nk=old\n");

    // A directory the caller named is not made.
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "v", (dir_ + "/no/such/T.INI").c_str()));
    EXPECT_FALSE(fs::exists(dir_ + "/no"));

    // A file without write permission stays unwritten.
    if (geteuid() != 0) {
        // Root is left out because permission bits do not stop it. The directory itself stays
        // writable, so replacing the file by a rename would succeed unless the file's own mode
        // were respected.
        chmod(Path("T.INI").c_str(), 0444);
        EXPECT_FALSE(WritePrivateProfileString("s", "k", "new", "T.INI"));
        EXPECT_EQ(ReadFile("T.INI"), "[s]\nk=old\n");
    }
}

TEST_F(ProfileTest, WritingThroughASymbolicLinkReplacesItsTarget) {
    WriteFile("real.ini", "[s]\nk=old\n");
    fs::create_symlink(Path("real.ini"), Path("link.ini"));
    // A mode chosen here lets the last check show that the rewritten target keeps its permissions.
    chmod(Path("real.ini").c_str(), 0640);
    ASSERT_TRUE(WritePrivateProfileString("s", "k", "new", "link.ini"));
    // Renaming a new file over the link would leave a regular file here and the old text in
    // real.ini.
    EXPECT_TRUE(fs::is_symlink(Path("link.ini")));
    EXPECT_EQ(ReadFile("real.ini"), "[s]\nk=new\n");
    struct stat st;
    ASSERT_EQ(stat(Path("real.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

}  // namespace
}  // namespace platform
