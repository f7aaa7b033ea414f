// Names: catalogue file names, display names, the help file, placements.
#include <gtest/gtest.h>

#include "shell/Database.h"
#include "shell/Help.h"
#include "shell/Settings.h"

namespace {

TEST(CatalogueFileName, DotInTheFileNameOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"books", "books.DAT"},
        {"Books.cat", "Books.cat"},
        {"/home/ann/.local/books", "/home/ann/.local/books.DAT"},  // a dot in a directory
        {"/srv/old.cat/books", "/srv/old.cat/books.DAT"},
        {"/srv/BOOKS.dat", "/srv/BOOKS.dat"},
        {".books", ".books.DAT"},  // a leading dot is no extension
    };
    for (const auto& [given, expected] : cases) {
        EXPECT_EQ(shell::CatalogueFileName(given), expected) << given;
    }
}

TEST(DisplayName, ShortPathsStandLongOnesShowTheBaseName) {
    EXPECT_EQ(shell::DisplayName("/d/books.dat"), "/d/books.dat");
    EXPECT_EQ(shell::DisplayName("/123456789/a.DA"), "/123456789/a.DA");  // 15 characters
    EXPECT_EQ(shell::DisplayName("/data/lists/books.dat"), "/.../books");
    EXPECT_EQ(shell::DisplayName("/home/ann/.local/catalogue"), "/.../catalogue");
}

// Catalogues open together with the same file name in different folders
// had identical titles; they show as many folders as tell them apart.
TEST(DisplayNames, AsMuchOfThePathAsTellsTheCataloguesApart) {
    const std::vector<std::string> paths = {"/home/ann/old/SMALL.DAT",   "/home/ann/new/SMALL.DAT",
                                            "/home/ann/lists/books.dat", "/srv/x/2019/music.DAT",
                                            "/srv/y/2019/music.DAT",     "/d/books.dat"};
    EXPECT_EQ(shell::DisplayNames(paths),
              (std::vector<std::string>{"/.../old/SMALL", "/.../new/SMALL", "/.../books",
                                        "/.../x/2019/music", "/.../y/2019/music", "/d/books.dat"}));
    // Only the extension differs: the whole paths; a name at the root shows
    // the root.
    EXPECT_EQ(shell::DisplayNames({"/srv/catalogues/SMALL.DAT", "/srv/catalogues/SMALL.CAT"}),
              (std::vector<std::string>{"/srv/catalogues/SMALL.DAT", "/srv/catalogues/SMALL.CAT"}));
    EXPECT_EQ(shell::DisplayNames({"/catalogues/SMALL.DAT", "/srv/catalogues/SMALL.DAT"}),
              (std::vector<std::string>{"/catalogues/SMALL.DAT", "/srv/catalogues/SMALL"}));
    EXPECT_EQ(shell::DisplayNames({"/data/lists/books.dat"}),
              std::vector<std::string>{"/.../books"});
}

TEST(HelpFileFor, ExtensionOfTheFileNameReplaced) {
    EXPECT_EQ(shell::HelpFileFor("/usr/bin/tabrix", ".hlp"), "/usr/bin/tabrix.hlp");
    EXPECT_EQ(shell::HelpFileFor("/apps/TABRIX.EXE", ".hlp"), "/apps/TABRIX.hlp");
    EXPECT_EQ(shell::HelpFileFor("/opt/t.d/tabrix", ".hlp"), "/opt/t.d/tabrix.hlp");
}

TEST(ReadPlacement, NumbersMarkersAndRectanglesBroughtOnScreen) {
    using shell::Placement;
    struct Case {
        const char* text;
        Placement expected;
    };
    const Case cases[] = {
        {"10 20 300 400", {10, 20, 300, 400}},
        {"", {0, 0, 20, 20}},  // nothing stored: 20 by 20 at the corner
        {"5 6", {5, 6, 20, 20}},
        {"0 0 0 0", {0, 0, 0, 0}},                  // minimized
        {"3 4 32767 32767", {3, 4, 32767, 32767}},  // maximized
        {"32767 32767", {32767, 32767, 20, 20}},    // no dialog position
        {"10 2000 300 2400", {10, 0, 300, 200}},    // left beyond the screen
        {"10 -400 300 5", {10, 0, 300, 200}},       // right edge left of the screen
        {"900 20 1000 400", {0, 20, 200, 400}},     // below the screen
        {"-10 -20 300 400", {-10, -20, 300, 400}},  // partly off, still reachable
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shell::ReadPlacement(c.text, 1024, 768), c.expected) << c.text;
    }
    EXPECT_EQ(shell::FormatPlacement({1, 2, 3, 4}), "1 2 3 4");
}

}  // namespace

#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>

namespace {

TEST(FindIniFile, WindowsDirectoryFirstThenBesideTheProgramElseTheBareName) {
    QTemporaryDir windows;
    QTemporaryDir program;
    ::setenv("TABRIX_WINDIR", windows.path().toLocal8Bit().constData(), 1);
    const std::string own = program.path().toStdString();
    EXPECT_EQ(shell::FindIniFile(own), "TABRIX.INI");
    std::ofstream(own + "/TABRIX.INI") << "[Tabrix]\n";
    EXPECT_EQ(shell::FindIniFile(own), own + "/TABRIX.INI");
    const std::string inWindows = windows.path().toStdString() + "/TABRIX.INI";
    std::ofstream(inWindows) << "[Tabrix]\n";
    EXPECT_EQ(shell::FindIniFile(own), inWindows);
    ::unsetenv("TABRIX_WINDIR");
}

}  // namespace
