#include <gtest/gtest.h>

#include <string>

#include "install/InfScript.h"

using namespace install;

namespace {

std::string Bytes(const InfScript& script) {
    return std::string(script.bytes().begin(), script.bytes().end());
}

const char kScript[] =
    "; Tabrix install script\r\n"
    "\r\n"
    "[Data]\r\n"
    "defdir = /opt/TABRIX\r\n"
    "\r\n"
    "\r\n"
    "[dialog]\r\n"
    "caption = \"Tabrix  Setup \"   ; shown on every dialog\r\n"
    "plain = Tabrix Setup\r\n"
    "\r\n"
    "[Needed.Space]\r\n"
    "MinSpace = 1500000\r\n"
    "[disks]\r\n"
    "1 = ., \"Tabrix Disk 1\"\r\n"
    "2 = .\\DISK2, \"Tabrix Disk 2\"\r\n"
    "[empty]\r\n"
    "[files]\r\n"
    "1:TABRIX.EXE, \"Tabrix program\"\r\n"
    "\"a,b\" = c ,, d\r\n"
    "x,y=z\r\n";

}  // namespace

TEST(InfScript, CondensedForm) {
    InfScript s = CondenseInfScript("[a]\r\nk = v ; note\r\n\r\n  q=\"x y\"\r\n[b]\nz\n");
    static const char kExpected[] = "[a]\0k=v\0q=\"x y\"\0\0[b]\0z\0\0\x1a";
    EXPECT_EQ(Bytes(s), std::string(kExpected, sizeof kExpected - 1));
}

TEST(InfScript, SectionsKeysAndReferences) {
    InfScript s = CondenseInfScript(kScript);
    std::string out;
    // Comment line before the first section, blank lines between sections.
    EXPECT_TRUE(InfGetKey("data", "defdir", out, &s));
    EXPECT_EQ(out, "/opt/TABRIX");
    // Any letter case, and a section name with a dot, through a reference.
    EXPECT_TRUE(InfLookup("needed.space.minspace", out, &s));
    EXPECT_EQ(out, "1500000");
    EXPECT_TRUE(InfLookup("NEEDED.SPACE.MINSPACE", out, &s));
    // Quotes keep inner blanks; without them the blanks go.
    EXPECT_TRUE(InfLookup("dialog.caption", out, &s));
    EXPECT_EQ(out, "Tabrix  Setup");
    EXPECT_TRUE(InfLookup("dialog.plain", out, &s));
    EXPECT_EQ(out, "TabrixSetup");
    // A value with an unquoted comma comes back whole.
    EXPECT_TRUE(InfGetKey("disks", "2", out, &s));
    EXPECT_EQ(out, ".\\DISK2,\"Tabrix Disk 2\"");
    // Missing things read as empty and not found.
    EXPECT_FALSE(InfLookup("dialog.title", out, &s));
    EXPECT_EQ(out, "");
    EXPECT_FALSE(InfLookup("nodot", out, &s));
    EXPECT_FALSE(InfLookup("missing.key", out, &s));
    // A key is matched with its "=", not as a prefix of a longer key.
    EXPECT_FALSE(InfGetKey("dialog", "cap", out, &s));
}

TEST(InfScript, LinesAndFields) {
    InfScript s = CondenseInfScript(kScript);
    EXPECT_EQ(InfFindSection("empty", &s), nullptr);
    EXPECT_EQ(InfFindSection("nosuch", &s), nullptr);
    EXPECT_EQ(InfFindSection("dat", &s), nullptr);  // the name must be followed by "]"
    InfLine disks = InfFindSection("DISKS", &s);
    ASSERT_NE(disks, nullptr);
    EXPECT_EQ(InfCountLines(disks), 2);
    std::string out;
    InfLine disk2 = InfNextLine(disks);
    ASSERT_NE(disk2, nullptr);
    EXPECT_EQ(InfNextLine(disk2), nullptr);
    EXPECT_TRUE(InfGetField(disk2, 0, out));
    EXPECT_EQ(out, "2");
    EXPECT_TRUE(InfGetField(disk2, 1, out));
    EXPECT_EQ(out, ".\\DISK2");
    EXPECT_TRUE(InfGetField(disk2, 2, out));
    EXPECT_EQ(out, "Tabrix Disk 2");
    EXPECT_FALSE(InfGetField(disk2, 3, out));

    InfLine files = InfFindSection("files", &s);
    ASSERT_EQ(InfCountLines(files), 3);
    // No key: field 0 does not exist, field 1 starts the line.
    EXPECT_FALSE(InfGetField(files, 0, out));
    EXPECT_TRUE(InfGetField(files, 1, out));
    EXPECT_EQ(out, "1:TABRIX.EXE");
    EXPECT_TRUE(InfGetField(files, 2, out));
    EXPECT_EQ(out, "Tabrix program");
    // The first "," or "=" of the line is a comma between quotes: no key. An
    // empty field between two commas is found.
    InfLine quoted = InfNextLine(files);
    EXPECT_FALSE(InfGetField(quoted, 0, out));
    EXPECT_TRUE(InfGetField(quoted, 1, out));
    EXPECT_EQ(out, "a,b");
    EXPECT_TRUE(InfGetField(quoted, 3, out));
    EXPECT_EQ(out, "");
    EXPECT_TRUE(InfGetField(quoted, 4, out));
    EXPECT_EQ(out, "d");
    // The first separator is a comma: no key, although an "=" follows.
    InfLine list = InfNextLine(quoted);
    EXPECT_FALSE(InfGetField(list, 0, out));
    EXPECT_TRUE(InfGetField(list, 3, out));
    EXPECT_EQ(out, "z");
}

TEST(InfScript, LastLineWithoutLineBreakKeepsItsLastCharacter) {
    for (const char* text : {"[dialog]\ncaption=Setup", "[dialog]\ncaption=Setup\n",
                             "[dialog]\r\ncaption=Setup\r\n\r\n"}) {
        InfScript s = CondenseInfScript(text);
        std::string out;
        EXPECT_TRUE(InfLookup("dialog.caption", out, &s)) << text;
        EXPECT_EQ(out, "Setup") << text;
    }
}

TEST(InfScript, BareLineFeedsWithManyHeadersFitTheBlock) {
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "[s" + std::to_string(i) + "]\nk=" + std::to_string(i) + "\n";
    InfScript s = CondenseInfScript(text);
    std::string out;
    EXPECT_TRUE(InfGetKey("s199", "k", out, &s));
    EXPECT_EQ(out, "199");
    EXPECT_EQ(s.bytes().back(), '\x1a');
}

TEST(InfScript, ParseDecimal) {
    EXPECT_EQ(ParseDecimal("1500000"), 1500000);
    EXPECT_EQ(ParseDecimal("12ab"), 12);
    EXPECT_EQ(ParseDecimal(""), 0);
    EXPECT_EQ(ParseDecimal("x1"), 0);
    EXPECT_EQ(ParseDecimal("5000000000"), 5000000000LL);
    EXPECT_EQ(ParseDecimal("99999999999999999999999"), INT64_MAX);
}
