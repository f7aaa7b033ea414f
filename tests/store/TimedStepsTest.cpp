// The steps that go by the clock, on a clock the test moves: the repair
// commits about once a second, and the daily backup copies a catalogue whose
// copy is a day old.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "store/Catalogue.h"
#include "store/Repair.h"
#include "support/Catalogues.h"
#include "support/Files.h"
#include "support/ManualClock.h"
#include "tabrixdb/testing/file_systems.h"

namespace {

using namespace std::chrono_literals;
using store::Catalogue;

// A repair whose clock passes a second and a half at every reading commits
// along the way (more writes than with a clock that stands still, where it
// commits once at its end), and either way the new catalogue holds every
// article and is sound.
TEST(TimedSteps, ARepairCommitsAboutOnceASecondAndKeepsEveryArticle) {
    platform::ScopedRecordingMessages messages;
    const support::TempDir dir("repair-clock");
    const std::string damaged = dir.path("CAT.DAT");
    ASSERT_NE(support::NewCatalogue(0, damaged, support::NumberedArticles(12)), nullptr);
    std::vector<int> writes;
    for (const auto tick : {0ms, 1500ms}) {
        SCOPED_TRACE(tick.count());
        const std::string repaired = dir.path("NEW" + std::to_string(tick.count()) + ".DAT");
        support::ManualClock clock;
        clock.setTick(tick);
        auto plan = std::make_shared<tabrixdb::FaultPlan>();
        tabrixdb::FaultyFileSystem counting(tabrixdb::PosixFileSystem(), plan);
        tabrixdb::SetFileSystem(&counting);
        const store::RepairReport r = store::RepairCatalogue(damaged, repaired, 1, clock);
        tabrixdb::SetFileSystem(nullptr);
        writes.push_back(plan->writesDone);
        EXPECT_TRUE(r.status.ok());
        EXPECT_EQ(r.articles, 12u);
        EXPECT_EQ(r.unreadable + r.duplicates, 0u);
        EXPECT_EQ(Catalogue::VerifyFile(repaired, 1), std::vector<std::string>{});
        Catalogue::Opened again = Catalogue::Open(1, repaired);
        ASSERT_NE(again.value, nullptr);
        EXPECT_EQ(again.value->recordCount(store::RecordKind::Article).value, 12);
    }
    EXPECT_GT(writes[1], writes[0]);
    EXPECT_TRUE(messages->shown().empty());
}

// The copy is made when there is none, left alone while it is younger than
// the age asked for, and made again once it is older.
TEST(TimedSteps, TheDailyBackupCopiesWhenTheCopyIsADayOld) {
    platform::ScopedRecordingMessages messages;
    const support::TempDir dir("backup-clock");
    std::unique_ptr<Catalogue> cat =
        support::NewCatalogue(0, dir.path("CAT.DAT"), {support::Article("a", "Mag", {}, {"k"})});
    ASSERT_NE(cat, nullptr);
    support::ManualClock clock;
    const std::string copy = cat->backupPath();
    ASSERT_TRUE(cat->backUpWhenOlder(24h, clock).ok());
    const std::string first = support::ReadFile(copy);
    ASSERT_FALSE(first.empty());  // there was none
    ASSERT_NE(cat->addArticle(support::Article("b", "Mag", {}, {"k"})).value, 0u);

    clock.advance(23h + 59min);
    ASSERT_TRUE(cat->backUpWhenOlder(24h, clock).ok());
    EXPECT_EQ(support::ReadFile(copy), first);  // a day has not passed
    clock.advance(2min);
    ASSERT_TRUE(cat->backUpWhenOlder(24h, clock).ok());
    EXPECT_NE(support::ReadFile(copy), first);
    cat.reset();
    EXPECT_EQ(Catalogue::VerifyFile(copy), std::vector<std::string>{});
    EXPECT_TRUE(messages->shown().empty());
}

}  // namespace
