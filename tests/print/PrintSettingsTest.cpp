// The print settings: the Device entry of win.ini, the printer a job goes
// to, the margins in pixels and Page Setup's check of the margins typed.
#include <gtest/gtest.h>

#include <string>

#include "print/Margins.h"
#include "print/PrintSettings.h"
#include "support/Files.h"

namespace {

using print::MarginCheck;
using print::MarginFault;
using print::MarginTexts;
using print::PrinterNames;
using print::Units;

// A Windows directory of the test's own (win.ini, TABRIX.INI).
class WindowsDir {
  public:
    void winIni(const std::string& text) { support::WriteFile(dir_.path("win.ini"), text); }
    std::string path(const std::string& name) const { return dir_.path(name); }

  private:
    // The directory is declared before the variable that points at it: windir_ is initialised from
    // dir_.path(), and members are destroyed in reverse order, so the environment is put back
    // before the directory goes.
    support::TempDir dir_{"print-settings"};
    support::ScopedEnv windir_{"TABRIX_WINDIR", dir_.path().string()};
};

TEST(DeviceEntry, DriverDeviceAndPortAsWritten) {
    // The path has blanks, a comma and 60 + 60 + 17 = 137 characters, so cutting it at a blank, at
    // a later comma or at 80 characters would show in the port.
    const std::string longPath = "/home/me/My Documents/catalogues of magazines/printed lists/" +
                                 std::string(60, 'x') + ", the big one.pdf";
    struct Case {
        const char* entry;
        std::optional<PrinterNames> expected;  // driver, device, port
    };
    // The entry puts the device first, while PrinterNames puts the driver first. An entry needs a
    // comma and a device that is not empty; the driver and the port may be empty, as "Office,,"
    // shows.
    const Case cases[] = {
        {"HP LaserJet III,HPPCL,LPT1:", PrinterNames{"HPPCL", "HP LaserJet III", "LPT1:"}},
        {"HP LaserJet III, HPPCL, LPT1:", PrinterNames{"HPPCL", "HP LaserJet III", "LPT1:"}},
        // Blanks inside the port are kept; so are commas after the second.
        {"PDF,pdf,/tmp/my lists/out, new.pdf",
         PrinterNames{"pdf", "PDF", "/tmp/my lists/out, new.pdf"}},
        {"  PDF , pdf ,  /tmp/a b.pdf  ", PrinterNames{"pdf", "PDF", "/tmp/a b.pdf"}},
        {"Office,cups", PrinterNames{"cups", "Office", ""}},
        {"Office,,", PrinterNames{"", "Office", ""}},
        {"no commas at all", std::nullopt},
        {",pdf,/tmp/x.pdf", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(print::ParseDeviceEntry(c.entry), c.expected) << c.entry;
    // Nothing is cut: the old reading stopped at 80 characters.
    const auto names = print::ParseDeviceEntry("PDF,pdf," + longPath);
    // This has to be an assertion that stops the test, because the next line reads through the
    // optional.
    ASSERT_TRUE(names);
    EXPECT_EQ(names->port, longPath);
    EXPECT_GT(longPath.size(), 120u);
}

TEST(DeviceEntry, ReadFromWinIniOrLeftAsTheyWere) {
    WindowsDir dir;
    // The starting names appear in no win.ini written below, so an untouched field can be told
    // from one that was read.
    PrinterNames names{"old", "Old Printer", "LPT2:"};
    print::ReadDefaultPrinter(names);
    EXPECT_EQ(names, (PrinterNames{"old", "Old Printer", "LPT2:"})) << "no win.ini";
    // "Broken" has no comma and so cannot be parsed; the names passed in must survive that just as
    // they survive a missing file.
    dir.winIni("[windows]\nDevice=Broken\n");
    print::ReadDefaultPrinter(names);
    EXPECT_EQ(names.device, "Old Printer") << "an entry without pieces changes nothing";
    dir.winIni("[windows]\nDevice=PDF,pdf,/tmp/a folder with blanks/" + std::string(90, 'y') +
               ".pdf\n");
    print::ReadDefaultPrinter(names);
    EXPECT_EQ(names.driver, "pdf");
    EXPECT_EQ(names.port, "/tmp/a folder with blanks/" + std::string(90, 'y') + ".pdf");
}

TEST(PrinterChoice, PdfDriverQueueDefaultOrFallbackFile) {
    struct Case {
        PrinterNames names;
        bool haveDefault;
        print::PrinterTarget expected;
    };
    // The driver pdf, in either letter case, decides for a file whatever the device or the
    // default; an empty port then takes the fallback. Another driver goes to the queue named by
    // its device. With no names at all, the default queue (an empty name) is used if there is one,
    // otherwise the fallback file.
    const Case cases[] = {
        {{"pdf", "PDF", "/tmp/out.pdf"}, true, {true, "/tmp/out.pdf"}},
        {{"PDF", "Anything", "/tmp/out.pdf"}, false, {true, "/tmp/out.pdf"}},
        {{"pdf", "PDF", ""}, true, {true, "/fallback.pdf"}},
        {{"Generic", "Office", "CUPS"}, false, {false, "Office"}},
        {{"", "", ""}, true, {false, ""}},
        {{"", "", ""}, false, {true, "/fallback.pdf"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(print::ResolvePrinter(c.names, c.haveDefault, "/fallback.pdf"), c.expected)
            << c.names.driver << "," << c.names.device << "," << c.names.port;
}

TEST(Margins, UnitsFromIMeasure) {
    WindowsDir dir;
    EXPECT_EQ(print::ReadUnits(), Units::Inches) << "default 1";
    dir.winIni("[intl]\niMeasure=0\n");
    EXPECT_EQ(print::ReadUnits(), Units::Millimetres);
    EXPECT_EQ(print::UnitsLabel(Units::Millimetres), "mm");
    // A value that is neither 0 nor the default 1 still gives inches.
    dir.winIni("[intl]\niMeasure=2\n");
    EXPECT_EQ(print::ReadUnits(), Units::Inches);
    EXPECT_EQ(print::UnitsLabel(Units::Inches), "in.");
}

TEST(Margins, PixelsFromTheTextsAsAPrintJobReadsThem) {
    struct Case {
        const char* text;
        int dpi;
        Units units;
        int pixels;
    };
    // 25.4 mm becomes 25.4 x 0.03937 = 0.999998 inch, which at 600 dpi is 599.9988 and is cut to
    // 599. "1e3" gives 300 because reading stops at the e, leaving 1 inch.
    const Case cases[] = {
        {"0.5", 300, Units::Inches, 150},
        // 12.7 mm: trunc(300 x (12.7 x 0.03937)) = 149, not 150.
        {"12.7", 300, Units::Millimetres, 149},
        {"25.4", 600, Units::Millimetres, 599},
        {"1", 300, Units::Inches, 300},
        {"1", 1200, Units::Inches, 1200},
        {".75", 96, Units::Inches, 72},
        // Stored texts from older settings are read as they always were:
        // the leading number, 0 when there is none.
        {"abc", 300, Units::Inches, 0},
        {"", 300, Units::Inches, 0},
        {"1.25in", 300, Units::Inches, 375},
        {" 2", 300, Units::Inches, 600},
        {"1e3", 300, Units::Inches, 300},
        {"inf", 300, Units::Inches, 0},
        // A negative margin would push the area off the page: 0.
        {"-1", 300, Units::Inches, 0},
        // Far too large stays a number, without overflow.
        {"99999999999999999999", 1200, Units::Inches, 1000000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(print::MarginPixels(c.text, c.dpi, c.units), c.pixels) << c.text;
}

TEST(Margins, PrintableAreaIsThePageLessTheMargins) {
    // A letter page at 300 dpi, 8.5 x 11 inches.
    const platform::PageCaps letter{2550, 3300, 300, 300};
    // The texts come as top, bottom, left, right, but the area as top, left, height, width. One
    // inch all round gives a height of 3300 - 600 = 2700 and a width of 2550 - 600 = 1950.
    EXPECT_EQ(print::ComputePrintArea(letter, {"1", "1", "1", "1"}, Units::Inches),
              (shell::PrintArea{300, 300, 2700, 1950}));
    // Four different margins show up any that are swapped: top 150, left 75, height 3300 - 150 -
    // 300 = 2850, width 2550 - 75 - 600 = 1875.
    EXPECT_EQ(print::ComputePrintArea(letter, {"0.5", "1", "0.25", "2"}, Units::Inches),
              (shell::PrintArea{150, 75, 2850, 1875}));
    // Other resolutions across and down.
    EXPECT_EQ(print::ComputePrintArea({1200, 3300, 150, 300}, {"1", "1", "1", "1"}, Units::Inches),
              (shell::PrintArea{300, 150, 2700, 900}));
    // Margins that leave nothing give no width (old settings; Page Setup
    // refuses them now).
    const shell::PrintArea none =
        print::ComputePrintArea(letter, {"1", "1", "5", "5"}, Units::Inches);
    // Five inches on both sides take 3000 of 2550 pixels, which leaves -450. Only the sign is
    // checked, so callers must expect a width of zero or less.
    EXPECT_LE(none.width, 0);
}

TEST(Margins, PageSetupRefusesWhatCannotPrint) {
    const platform::PageCaps letter{2550, 3300, 300, 300};
    // The height of a line and the width of a column in pixels: the least room the margins must
    // leave.
    const int lh = 50, cw = 25;
    struct Case {
        MarginTexts texts;
        Units units;
        MarginCheck expected;
    };
    // Typed texts are held to a stricter rule than stored ones: blanks around a number pass, but
    // "1in", "1e2" and an empty text, which MarginPixels reads, are refused here. NoRoom carries
    // -1 because no single margin is to blame. Margins of 4.2 and 4.22 inches take 1260 and 1266
    // of 2550 pixels and leave 24, one short of a column.
    const Case cases[] = {
        {{"1", "1", "1", "1"}, Units::Inches, {}},
        {{" 0.5 ", "0", "0.25", ".75"}, Units::Inches, {}},
        {{"25.4", "25.4", "25.4", "25.4"}, Units::Millimetres, {}},
        {{"abc", "1", "1", "1"}, Units::Inches, {MarginFault::NotANumber, print::kTop}},
        {{"1", "1in", "1", "1"}, Units::Inches, {MarginFault::NotANumber, print::kBottom}},
        {{"1", "1", "", "1"}, Units::Inches, {MarginFault::NotANumber, print::kLeft}},
        {{"1", "1", "1", "1,5"}, Units::Inches, {MarginFault::NotANumber, print::kRight}},
        {{"1", "1", "1", "1e2"}, Units::Inches, {MarginFault::NotANumber, print::kRight}},
        {{"1", "-0.5", "1", "1"}, Units::Inches, {MarginFault::Negative, print::kBottom}},
        // Room for less than one line or one column.
        {{"5.5", "5.5", "1", "1"}, Units::Inches, {MarginFault::NoRoom, -1}},
        {{"1", "1", "4.25", "4.25"}, Units::Inches, {MarginFault::NoRoom, -1}},
        // Exactly one line (50 pixels) and one column (25 pixels) is enough.
        {{"5.4", "5.4333", "1", "1"}, Units::Inches, {}},
        {{"1", "1", "4.2", "4.2166"}, Units::Inches, {}},
        {{"1", "1", "4.2", "4.22"}, Units::Inches, {MarginFault::NoRoom, -1}},
        // In millimetres 108 mm either side of a letter page leaves no column.
        {{"1", "1", "108", "108"}, Units::Millimetres, {MarginFault::NoRoom, -1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(print::CheckMargins(c.texts, c.units, letter, lh, cw), c.expected)
            << c.texts[0] << " " << c.texts[1] << " " << c.texts[2] << " " << c.texts[3];
    }
    EXPECT_EQ(print::MarginMessage({MarginFault::NotANumber, print::kLeft}),
              "The left margin must be a number, such as 1 or 0.75");
    EXPECT_EQ(print::MarginMessage({MarginFault::Negative, print::kTop}),
              "The top margin must not be negative");
    EXPECT_EQ(print::MarginMessage({}), "");
}

TEST(Margins, StoredAsTypedAndReadBack) {
    WindowsDir dir;
    const std::string ini = dir.path("TABRIX.INI");
    EXPECT_EQ(print::ReadMarginTexts(ini), (MarginTexts{"1", "1", "1", "1"})) << "defaults";
    // Writing does not check the texts: "abc" is stored too, and "0.50" keeps its last zero, which
    // it would lose if stored as a number.
    ASSERT_TRUE(print::WriteMarginTexts(ini, {"0.50", "1", "12.7", "abc"}));
    EXPECT_EQ(print::ReadMarginTexts(ini), (MarginTexts{"0.50", "1", "12.7", "abc"}));
    // The file itself is searched because reading back would also succeed if writer and reader
    // shared a wrong key name. The third text must land under LeftMargin and the fourth under
    // RightMargin.
    const std::string text = support::ReadFile(ini);
    EXPECT_NE(text.find("[Tabrix]"), std::string::npos);
    EXPECT_NE(text.find("LeftMargin=12.7"), std::string::npos);
    EXPECT_NE(text.find("RightMargin=abc"), std::string::npos);
}

}  // namespace
