#include "display/Format.h"

#include <gtest/gtest.h>

#include <string>

#include "display/Regional.h"
#include "display/Year.h"
#include "platform/MessageBox.h"
#include "support/Files.h"
#include "support/YearCases.h"

namespace display {
namespace {

// The regional settings of a test, put back afterwards.
class FormatTest : public testing::Test {
  protected:
    // Fixed settings make the expected texts independent of whatever was in force before.
    void SetUp() override {
        saved_ = Regional();
        SetRegionalSettings({",", "M/d/yy", ","});
    }
    void TearDown() override {
        SetRegionalSettings(saved_);
        EXPECT_TRUE(messages_->shown().empty()) << "a formatter showed a box";
    }
    // Changes one setting on a copy of the current ones, so the others keep their values.
    static void SetThousand(const char* s) {
        RegionalSettings r = Regional();
        r.thousand = s;
        SetRegionalSettings(r);
    }
    static void SetShortDate(const char* s) {
        RegionalSettings r = Regional();
        r.shortDate = s;
        SetRegionalSettings(r);
    }

    platform::ScopedRecordingMessages messages_;
    RegionalSettings saved_;
};

TEST_F(FormatTest, MonthNames) {
    // The index is the month code: 0 has an empty name, and 13 to 16 are the seasons.
    const char* names[] = {"",         "January", "February", "March",     "April",   "May",
                           "June",     "July",    "August",   "September", "October", "November",
                           "December", "Spring",  "Summer",   "Fall",      "Winter"};
    for (int code = 0; code <= 16; ++code) EXPECT_EQ(MonthName(code), names[code]) << code;
}

TEST_F(FormatTest, MonthCodesAboveWinterHaveNoNameAndShowNoBox) {
    for (int code : {17, 20, 255}) EXPECT_EQ(MonthName(code), "") << code;
    // TearDown checks that no box was shown.
}

TEST_F(FormatTest, DayYear) {
    struct Case {
        int day, year;
        const char* expected;
    };
    const Case cases[] = {{5, 91, "05, 1991"},  {0, 91, "1991"},     {5, 0, ""},
                          {0, 0, ""},           {31, 1, "31, 1901"}, {12, 99, "12, 1999"},
                          {1, 100, "01, 2000"}, {0, 254, "2154"}};
    for (const Case& c : cases) {
        EXPECT_EQ(FormatDayYear(c.day, c.year), c.expected) << c.day << " " << c.year;
    }
}

TEST_F(FormatTest, Volume) {
    struct Case {
        int major, minor;
        const char* expected;
    };
    // Each part has at least two digits and is not cut when it has three. The text is empty only
    // when both parts are 0.
    const Case cases[] = {{3, 12, "V03-12"}, {0, 7, "V00-07"}, {123, 4, "V123-04"},
                          {0, 0, ""},        {5, 0, "V05-00"}, {255, 255, "V255-255"}};
    for (const Case& c : cases) {
        EXPECT_EQ(FormatVolume(c.major, c.minor), c.expected) << c.major << " " << c.minor;
    }
}

TEST_F(FormatTest, CountWithThousandsSeparators) {
    struct Case {
        const char* separator;
        std::uint32_t value;
        const char* expected;
    };
    // Digits are grouped in threes from the right, up to the largest 32-bit value, and the
    // separator goes in whole, whatever its length. An empty one leaves plain digits.
    const Case cases[] = {
        {",", 0, "0"},
        {",", 999, "999"},
        {",", 1000, "1,000"},
        {",", 100000, "100,000"},
        {",", 4294967295u, "4,294,967,295"},
        {".", 1234567, "1.234.567"},
        {"", 1234567, "1234567"},
        {"'-'", 1234567, "1'-'234'-'567"},
        // A long separator does not cut off leading digits.
        {"<sep>", 4294967295u, "4<sep>294<sep>967<sep>295"},
    };
    for (const Case& c : cases) {
        SetThousand(c.separator);
        EXPECT_EQ(FormatCount(c.value), c.expected) << '"' << c.separator << "\" " << c.value;
    }
}

TEST_F(FormatTest, ShortDatePictures) {
    struct Case {
        const char* picture;
        int month, day, year;
        const char* expected;
    };
    const Case cases[] = {
        {"M/d/yy", 3, 5, 91, "3/5/91"},
        {"dd.MM.yyyy", 3, 5, 91, "05.03.1991"},
        {"M/d/yy", 14, 0, 91, "14/0/91"},  // a season is printed as its number
        {"MMM d, yyyy", 3, 5, 91, " 5, 1991"},
        {"yyyy-MM-dd", 12, 31, 0, "1900-12-31"},
        {"y|yyy|yyyyy|dddd|MMMM", 1, 2, 3, "||||"},
        {"M/d/yy", 0, 0, 0, ""},
        {"M/d/yy", 0, 0, 7, "0/0/07"},
        {"dd MM yy", 1, 2, 3, "02 01 03"},
        {"D m Y", 1, 2, 3, "D m Y"},  // only capital M and small d and y are fields
        // Years after 1999: "yy" is the last two digits, never "124".
        {"M/d/yy", 3, 5, 100, "3/5/00"},
        {"M/d/yy", 3, 5, 124, "3/5/24"},
        {"dd.MM.yyyy", 3, 5, 124, "05.03.2024"},
        {"yy yyyy", 1, 1, 254, "54 2154"},
    };
    for (const Case& c : cases) {
        SetShortDate(c.picture);
        EXPECT_EQ(FormatShortDate(c.month, c.day, c.year), c.expected) << c.picture;
    }
}

// The year rule: what is typed or read becomes a byte, and the byte is
// shown and written as the table says; every byte that can be kept reads
// back as itself from what is shown and what is written.
TEST_F(FormatTest, YearsOfTheRule) {
    for (const years_test::YearCase& c : years_test::kYearCases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(ByteOfYear(std::stoll(c.typed)), c.byte);
        if (!c.byte)
            continue;
        EXPECT_EQ(FormatDayYear(0, *c.byte), c.shown);
        EXPECT_EQ(std::to_string(WrittenYear(*c.byte)), c.written);
        if (*c.byte != 0) {
            EXPECT_EQ(FormatDayYear(9, *c.byte), std::string("09, ") + c.shown);
        }
    }
    for (int b = 0; b <= 254; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        EXPECT_EQ(ByteOfYear(WrittenYear(byte)), byte) << b;
        EXPECT_EQ(ByteOfYear(YearOfByte(byte)), byte) << b;
    }
    // The year before and after the range; byte 255 (any, in searches) is
    // no year that can be typed.
    EXPECT_EQ(ByteOfYear(kFirstYear - 1), std::nullopt);
    EXPECT_EQ(ByteOfYear(kLastYear + 1), std::nullopt);
    EXPECT_EQ(ByteOfYear(-99), std::nullopt);
}

TEST(ColumnWidths, AreSharedByWindowsAndPrintouts) {
    EXPECT_EQ(DateColumnWidth, 18);
    EXPECT_EQ(VolumeColumnWidth, 6);
    EXPECT_EQ(NumberColumnWidth, 11);
}

// ReadRegionalSettings against a WIN.INI in a temporary Windows directory.
class RegionalSettingsTest : public testing::Test {
  protected:
    void SetUp() override {
        saved_ = Regional();
        SetRegionalSettings({});
    }
    void TearDown() override {
        SetRegionalSettings(saved_);
        EXPECT_TRUE(messages_->shown().empty());
    }
    void WriteWinIni(const std::string& content) {
        support::WriteFile(dir_.path("win.ini"), content);
    }

    platform::ScopedRecordingMessages messages_;
    RegionalSettings saved_;
    support::TempDir dir_{"tabrix-intl"};
    support::ScopedEnv windir_{"TABRIX_WINDIR", dir_.path().string()};
};

TEST_F(RegionalSettingsTest, DefaultsWithoutWinIni) {
    ReadRegionalSettings();
    EXPECT_EQ(Regional().list, ",");
    EXPECT_EQ(Regional().shortDate, "M/d/yy");
    EXPECT_EQ(Regional().thousand, ",");
    EXPECT_EQ(FormatCount(1234567), "1,234,567");
    EXPECT_EQ(FormatShortDate(3, 5, 91), "3/5/91");
}

TEST_F(RegionalSettingsTest, ValuesFromWinIniAreCutToTheirLengthsAndReadOnce) {
    // Section and key names are in other cases here than in the second file below, and are found
    // in both.
    WriteWinIni(
        "[windows]\nDevice=PDF,pdf,/tmp/x.pdf\n"
        "[INTL]\n"
        "SLIST=;\n"
        "sShortDate=dd.MM.yyyy (a long picture)\n"
        "sThousand=.\n");
    ReadRegionalSettings();
    EXPECT_EQ(Regional().list, ";");
    EXPECT_EQ(Regional().shortDate, "dd.MM.yyyy (a long ");  // 19 characters
    EXPECT_EQ(Regional().thousand, ".");
    EXPECT_EQ(FormatCount(1234567), "1.234.567");

    // A change to WIN.INI shows only after the next read (the next start).
    WriteWinIni("[intl]\nsThousand=1234567890abc\nsList=\n");
    // The stored settings still apply. After the next read, the separator is cut to 9 characters,
    // an sList given as empty stays empty, and the missing sShortDate falls back to its default.
    EXPECT_EQ(FormatCount(1234567), "1.234.567");
    ReadRegionalSettings();
    EXPECT_EQ(Regional().thousand, "123456789");
    EXPECT_EQ(Regional().list, "");
    EXPECT_EQ(Regional().shortDate, "M/d/yy");
}

}  // namespace
}  // namespace display
