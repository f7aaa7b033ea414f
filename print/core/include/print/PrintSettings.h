// The print settings of the whole program: the printer in use, the margins
// and their units. Every key is named here once, with its default.
//
//   WIN.INI [windows] "Device"   device,driver,port of the default printer
//                                (driver "pdf": a PDF file named by the port)
//   WIN.INI [intl] "iMeasure"    0 millimetres, otherwise inches (default 1)
//   TABRIX.INI, the section named by the program (string 1000):
//           "TopMargin", "BottomMargin", "LeftMargin", "RightMargin"
//                                (strings 21003-21006): each the text typed
//                                in Page Setup, stored as typed; default "1"
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace print {

inline constexpr const char* kWindowsSection = "windows";
inline constexpr const char* kDeviceKey = "Device";
inline constexpr const char* kMeasureKey = "iMeasure";
inline constexpr int kMeasureDefault = 1;
inline constexpr const char* kMarginDefault = "1";
// The driver name that makes a printer a PDF file (compared without regard
// to case).
inline constexpr const char* kPdfDriver = "pdf";

// Names of the printer in use.
struct PrinterNames {
    std::string driver;
    std::string device;
    std::string port;
    bool empty() const { return driver.empty() && device.empty() && port.empty(); }
    bool operator==(const PrinterNames&) const = default;
};

// Reads a Device entry "device,driver,port": the device is the text before
// the first comma, the driver the text up to the next comma, the port all
// the rest. Blanks around each piece are dropped; blanks and commas inside
// the port (a path) are kept, and nothing is cut. Nothing (nullopt) when
// there is no comma or no device name.
std::optional<PrinterNames> ParseDeviceEntry(std::string_view entry);

// Fills `names` from WIN.INI [windows] "Device"; leaves them as they were
// when the entry is missing or unreadable.
void ReadDefaultPrinter(PrinterNames& names);

// Whether the driver makes the printer a PDF file.
bool IsPdfDriver(std::string_view driver);

// Where the printing goes: a PDF file, or a printer queue of the system
// (an empty queue name is the system's default printer).
struct PrinterTarget {
    bool pdf = false;
    std::string name;  // the file (the file system's bytes) or the queue
    bool operator==(const PrinterTarget&) const = default;
};

// The printer the names choose: with the pdf driver the file named by the
// port; with a device name that queue; with no names the system's default
// queue when there is one, else the PDF file `fallbackFile`. A pdf driver
// without a port writes `fallbackFile` too.
PrinterTarget ResolvePrinter(const PrinterNames& names, bool haveDefaultQueue,
                             const std::string& fallbackFile);

// The PDF file printed to when there is no printer: Tabrix.pdf in the
// user's home directory.
std::string FallbackPdfFile();

enum class Units { Inches, Millimetres };
// [intl] "iMeasure" of WIN.INI.
Units ReadUnits();
// The units label: "in." or "mm".
std::string UnitsLabel(Units units);

// The four margin texts in the order top, bottom, left, right.
enum MarginSide { kTop = 0, kBottom = 1, kLeft = 2, kRight = 3 };
using MarginTexts = std::array<std::string, 4>;

// Reads the four texts from the INI file (default "1" each); writes them as
// they stand. Write gives false when the file could not be written.
MarginTexts ReadMarginTexts(const std::string& iniFile);
bool WriteMarginTexts(const std::string& iniFile, const MarginTexts& texts);

}  // namespace print
