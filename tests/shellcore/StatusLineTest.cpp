// The status bar's texts and the progress of long tasks.
#include <gtest/gtest.h>

#include <vector>

#include "display/Regional.h"
#include "shell/Progress.h"
#include "shell/StatusLine.h"

namespace {

TEST(StatusLine, CountsSelectionAndResult) {
    // Set first because the expected texts group their digits with commas, as in 3,696.
    display::SetRegionalSettings({",", "M/d/yy", ","});
    EXPECT_EQ(shell::CountsText({3696, 1204, 310}),
              "Articles: 3,696   Keywords: 1,204   Locations: 310");
    // With nothing selected and no result the text is empty. The three values are the selected
    // count, whether a result is shown, and its size.
    EXPECT_EQ(shell::WindowStatusText({}, 3696), "");
    EXPECT_EQ(shell::WindowStatusText({12, false, 0}, 3696), "12 selected");
    EXPECT_EQ(shell::WindowStatusText({0, true, 40}, 3696), "Result: 40 of 3,696");
    EXPECT_EQ(shell::WindowStatusText({2, true, 1040}, 3696), "Result: 1,040 of 3,696  2 selected");
}

class RecordingProgress : public shell::TaskProgress {
  public:
    void begin(const std::string& what, std::uint64_t total) override {
        log.push_back(what + " " + std::to_string(total));
    }
    void step(std::uint64_t done) override { steps.push_back(done); }
    void end() override { log.push_back("end"); }
    std::vector<std::string> log;
    std::vector<std::uint64_t> steps;
};

TEST(ProgressScope, LongTasksReportAboutAHundredStepsShortOnesNothing) {
    RecordingProgress recording;
    // The former receiver is kept and put back at the end, so that later tests do not report to a
    // local object that is gone.
    shell::TaskProgress* before = shell::SetProgress(&recording);
    {
        // The block ends the scope before the checks, since "end" is logged on leaving it. 5,000
        // advances in 100 steps make one report for about every 50.
        shell::ProgressScope scope("Selecting", 5000);
        for (int i = 0; i < 5000; ++i) scope.advance();
    }
    EXPECT_EQ(recording.log, (std::vector<std::string>{"Selecting 5000", "end"}));
    EXPECT_EQ(recording.steps.size(), 100u);
    EXPECT_EQ(recording.steps.back(), 5000u);
    recording.log.clear();
    {
        shell::ProgressScope scope("Copying", 30);
        for (int i = 0; i < 30; ++i) scope.advance();
    }
    // Thirty items are too few to report: not even begin or end is called.
    EXPECT_TRUE(recording.log.empty());
    shell::SetProgress(before);
}

}  // namespace
