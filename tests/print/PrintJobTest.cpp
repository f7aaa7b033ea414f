// The print job over a recording device: the document's calls, the area
// from the margins, copies each numbered from page 1, and how a job ends
// when it cannot start, has no room, fails, is cancelled or finds its page
// too small.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/RecordingPrintDevice.h"
#include "print/PrintJob.h"

namespace {

using platform::RecordingPrintDevice;
using print::JobEnd;

// A letter page at 72 dpi: 612 x 792 pixels; with 1-inch margins the area
// is 468 x 648, 40 lines of 16 pixels and 58 columns of 8.
constexpr platform::PageCaps kLetter72{612, 792, 72, 72};

// A list printer of `entries` one-line entries through the shared page flow.
class CountingPrinter : public shell::ListPrinter {
  public:
    explicit CountingPrinter(int entries, int result = -100) : entries_(entries), result_(result) {}
    int printCopy(platform::PrintDevice& device, const shell::PrintArea& area,
                  const bool& aborted) override {
        ++copies;
        areas.push_back(area);
        if (result_ != -100)
            return result_;
        struct Entries : shell::PrintEntries {
            platform::PrintDevice& device;
            const shell::PrintArea& area;
            int n, i = 0;
            Entries(platform::PrintDevice& d, const shell::PrintArea& a, int count)
                : device(d), area(a), n(count) {}
            bool next() override { return ++i <= n; }
            int lines() override { return 1; }
            void draw(int, int, int y) override {
                device.dc().textOut(area.left, y, platform::TextAlign::Left,
                                    "Entry " + std::to_string(i));
            }
        } entries(device, area, entries_);
        return shell::PrintPages(device, area, {"Keywords", area.height / 16}, entries, aborted);
    }
    int copies = 0;
    std::vector<shell::PrintArea> areas;

  private:
    int entries_;
    int result_;
};

// The "Page %d" texts of each page, in order.
std::vector<std::string> PageNumbers(const RecordingPrintDevice& device) {
    std::vector<std::string> numbers;
    for (int page = 1; page <= static_cast<int>(device.pages().size()); ++page)
        for (const auto& op : device.pageTexts(page))
            if (op.text.rfind("Page ", 0) == 0)
                numbers.push_back(op.text);
    return numbers;
}

TEST(PrintJob, CopiesAreEachNumberedFromPageOne) {
    RecordingPrintDevice device(kLetter72);
    CountingPrinter printer(60);  // 38 entries a page: two pages a copy
    print::JobSetup setup;
    setup.copies = 3;
    setup.docName = "Tabrix";
    bool aborted = true;  // cleared when the job starts
    const print::JobOutcome outcome = print::RunJob(device, &printer, setup, aborted);
    EXPECT_EQ(outcome.end, JobEnd::Printed);
    EXPECT_EQ(outcome.area, (shell::PrintArea{72, 72, 648, 468}));
    EXPECT_EQ(outcome.pages, 6);
    EXPECT_EQ(printer.copies, 3);
    EXPECT_EQ(PageNumbers(device), (std::vector<std::string>{"Page 1", "Page 2", "Page 1", "Page 2",
                                                             "Page 1", "Page 2"}));
    EXPECT_EQ(device.docName(), "Tabrix");
    EXPECT_TRUE(device.ended());
    EXPECT_FALSE(device.aborted());
}

TEST(PrintJob, MarginsInDevicePixelsWithTheUnitFactor) {
    RecordingPrintDevice device({2550, 3300, 300, 300});
    CountingPrinter printer(1);
    print::JobSetup setup;
    setup.margins = {"12.7", "25.4", "12.7", "0"};
    setup.units = print::Units::Millimetres;
    bool aborted = false;
    const print::JobOutcome outcome = print::RunJob(device, &printer, setup, aborted);
    // 12.7 mm at 300 dpi: 149 pixels; 25.4 mm: 299.
    EXPECT_EQ(outcome.area, (shell::PrintArea{149, 149, 3300 - 299 - 149, 2550 - 149}));
}

TEST(PrintJob, EndsOfAJob) {
    print::JobSetup setup;
    setup.copies = 2;
    bool aborted = false;
    {
        // STARTDOC fails: nothing is printed, nothing is ended.
        RecordingPrintDevice device(kLetter72);
        device.setStartResult(0);
        CountingPrinter printer(5);
        EXPECT_EQ(print::RunJob(device, &printer, setup, aborted).end, JobEnd::NotStarted);
        EXPECT_EQ(printer.copies, 0);
        EXPECT_FALSE(device.ended());
    }
    {
        // Margins that leave no room (older settings): no list printer call,
        // the document is ended, and the job says so.
        RecordingPrintDevice device(kLetter72);
        CountingPrinter printer(5);
        print::JobSetup wide = setup;
        wide.margins = {"1", "1", "4.25", "4.25"};
        const print::JobOutcome outcome = print::RunJob(device, &printer, wide, aborted);
        EXPECT_EQ(outcome.end, JobEnd::NoRoom);
        EXPECT_EQ(printer.copies, 0);
        EXPECT_TRUE(device.ended());
        EXPECT_EQ(print::JobMessage(outcome),
                  "Nothing was printed: the margins leave no room on the page. Choose smaller "
                  "margins in Page Setup.");
    }
    {
        // A failing NEWFRAME ends the job at once, without ENDDOC.
        RecordingPrintDevice device(kLetter72);
        device.failAtPage(2);
        CountingPrinter printer(100);
        const print::JobOutcome outcome = print::RunJob(device, &printer, setup, aborted);
        EXPECT_EQ(outcome.end, JobEnd::Failed);
        EXPECT_EQ(printer.copies, 1);
        EXPECT_EQ(outcome.pages, 1);
        EXPECT_FALSE(device.ended());
        EXPECT_TRUE(device.aborted());
    }
    {
        // A page too small for one entry: nothing for the copy, and the job
        // stops there and says so.
        RecordingPrintDevice device(kLetter72);
        CountingPrinter printer(5, shell::kPrintTooSmall);
        const print::JobOutcome outcome = print::RunJob(device, &printer, setup, aborted);
        EXPECT_EQ(outcome.end, JobEnd::TooSmall);
        EXPECT_EQ(printer.copies, 1);
        EXPECT_TRUE(device.ended());
        EXPECT_EQ(print::JobMessage(outcome),
                  "Nothing was printed: the room inside the margins (40 lines of 58 characters of "
                  "the printer's font) is too small for one entry of this list. Choose smaller "
                  "margins in Page Setup.");
    }
    {
        // No list printer (a window kind without one): an empty document.
        RecordingPrintDevice device(kLetter72);
        const print::JobOutcome outcome = print::RunJob(device, nullptr, setup, aborted);
        EXPECT_EQ(outcome.end, JobEnd::Printed);
        EXPECT_EQ(outcome.pages, 0);
        EXPECT_TRUE(device.ended());
    }
}

TEST(PrintJob, CancelInTheAbortDialogStopsAfterThePage) {
    // The program's events are handled after each page; the user cancels
    // during the first.
    RecordingPrintDevice device(kLetter72);
    CountingPrinter printer(200);
    print::JobSetup setup;
    setup.copies = 5;
    bool aborted = false;
    int pumped = 0;
    const print::JobOutcome outcome = print::RunJob(device, &printer, setup, aborted, [&] {
        ++pumped;
        aborted = true;
    });
    EXPECT_EQ(outcome.end, JobEnd::Cancelled);
    EXPECT_EQ(pumped, 1);
    EXPECT_EQ(outcome.pages, 1);
    EXPECT_EQ(printer.copies, 1);
    EXPECT_FALSE(device.ended());
    EXPECT_TRUE(device.aborted()) << "the document is dropped";
}

}  // namespace
