// The kill-point test: a seeded sequence of adds, deletes, edits and a small
// import runs on a disk that fails at one point, for every point there is:
//  - the power goes (the write there torn, everything not synced kept or
//    lost at random); after a restart the catalogue opens without damage,
//    its check finds nothing, and it holds the articles as they were before
//    the change that was running, or after it;
//  - an I/O error there (the rest works): every change reports truly
//    whether it happened, and after the run the catalogue, closed and opened
//    again, holds exactly what the changes that reported success made.
// TABRIX_KILLPOINT_OPS (changes per run) and TABRIX_KILLPOINT_SEEDS (runs
// with other seeds) give the long form.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "exchange/ExchangeInput.h"
#include "exchange/ExchangeLine.h"
#include "exchange/Import.h"
#include "platform/MessageBox.h"
#include "store/Catalogue.h"
#include "store/FileHandler.h"
#include "store/Records.h"
#include "support/Files.h"
#include "tabrixdb/tabrixdb.h"
#include "tabrixdb/testing/file_systems.h"

namespace exchange {
namespace {

using Disk = tabrixdb::PowerLossFileSystem;
using Image = std::map<std::string, std::vector<std::uint8_t>>;
using Inodes = std::map<std::string, std::uint64_t>;
// What a catalogue holds: its articles as exchange lines, by name key.
using Articles = std::map<std::string, std::string>;

const std::string kPath = "/cat/KILL.DAT";

using support::EnvNumber;

std::string KeyOf(const store::ArticleRecord& a) {
    const store::ArticleNameKey k = store::MakeArticleNameKey(a);
    return std::string(k.begin(), k.end());
}

// One change of the sequence.
struct Change {
    enum Kind { kAdd, kDelete, kEdit, kImport } kind = kAdd;
    store::ArticleRecord article;    // add: the new one; edit: the new form
    std::string target;              // delete, edit: the key of the article changed
    std::vector<std::string> lines;  // import: its lines, committed in groups of two
};

// The catalogue's articles in name order, read through the store (the walk
// that the windows and the export use).
std::optional<Articles> Read(store::Catalogue& c) {
    Articles out;
    store::ArticleRecord a;
    for (store::Found f = c.first(store::Order::ArticleName); f; f = c.findNext(a)) {
        if (!c.read(f.position, a).ok() || out.size() > 10000)
            return std::nullopt;
        out[KeyOf(a)] = FormatExchangeLine(a);
    }
    return out;
}

class KillPointTest : public ::testing::Test {
  protected:
    void SetUp() override { SetMessageBoxService(&boxes_); }
    void TearDown() override {
        Restart(nullptr);
        platform::SetMessageBoxService(nullptr);
    }
    static void SetMessageBoxService(platform::MessageBoxService* s) {
        platform::SetMessageBoxService(s);
    }

    // The handler starts afresh on `disk`, as the program after a crash.
    void Restart(tabrixdb::FileSystem* disk) {
        cat_.reset();
        store::StopFileHandler();
        tabrixdb::SetFileSystem(disk);
        ASSERT_TRUE(store::StartFileHandler().ok());
        disks_.erase(std::remove_if(disks_.begin(), disks_.end(),
                                    [&](const auto& d) { return d.get() != disk; }),
                     disks_.end());
    }
    Disk& NewDisk(std::uint64_t seed) {
        disks_.push_back(std::make_unique<Disk>(seed));
        return *disks_.back();
    }

    store::ArticleRecord RandomArticle(std::mt19937& rng) {
        static const char* const kPlaces[] = {"Review", "Monthly", "Digest", "Quarterly"};
        static const char* const kWords[] = {"SORT",  "Trees", "graphs", "Lists",
                                             "HEAPS", "hash",  "Disks",  "Logs"};
        store::ArticleRecord a;
        store::SetText(a.name, "Article " + std::to_string(nextName_++));
        store::SetText(a.location, kPlaces[rng() % 4]);
        a.month = static_cast<std::uint8_t>(rng() % 17);
        a.year = static_cast<std::uint8_t>(80 + rng() % 20);
        a.volumeMajor = static_cast<std::uint8_t>(rng() % 3);
        a.page = static_cast<std::int16_t>(rng() % 300);
        const int keywords = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < keywords; ++k) store::SetText(a.keywords[k], kWords[rng() % 8]);
        store::SetText(a.description, "about " + std::to_string(rng() % 1000));
        return a;
    }

    // The sequence for a seed, starting from `start`; a few adds repeat an
    // article already there (refused, as duplicates are).
    std::vector<Change> MakeChanges(std::uint64_t seed, int count, const Articles& start) {
        std::mt19937 rng(static_cast<std::uint32_t>(seed));
        std::vector<Change> changes;
        Articles model = start;
        auto pick = [&]() {
            auto it = model.begin();
            std::advance(it, static_cast<long>(rng() % model.size()));
            return it;
        };
        for (int i = 0; i < count; ++i) {
            Change c;
            const unsigned roll = rng() % 10;
            if (i == count / 2) {
                c.kind = Change::kImport;
                for (int n = 0; n < 5; ++n) {
                    const store::ArticleRecord a = RandomArticle(rng);
                    c.lines.push_back(FormatExchangeLine(a));
                    model[KeyOf(a)] = c.lines.back();
                }
            } else if (roll < 4 || model.size() < 3) {
                c.kind = Change::kAdd;
                c.article = RandomArticle(rng);
                if (roll == 0 && !model.empty()) {
                    // The same name, location and issue as one there.
                    ExchangeInput in(pick()->second);
                    ReadExchangeLine(in, c.article);
                } else {
                    model[KeyOf(c.article)] = FormatExchangeLine(c.article);
                }
            } else if (roll < 7) {
                c.kind = Change::kDelete;
                auto it = pick();
                c.target = it->first;
                model.erase(it);
            } else {
                c.kind = Change::kEdit;
                auto it = pick();
                c.target = it->first;
                ExchangeInput in(it->second);
                ReadExchangeLine(in, c.article);
                store::SetText(c.article.description, "edited " + std::to_string(i));
                store::SetText(c.article.keywords[0], i % 2 ? "Edited" : "SORT");
                model.erase(it);
                model[KeyOf(c.article)] = FormatExchangeLine(c.article);
            }
            changes.push_back(std::move(c));
        }
        return changes;
    }

    // Runs one change. `states` gets the states the catalogue may hold if the
    // program dies during it: as before it, and as after it had it worked
    // (for the import, after each group). `model` follows what the change
    // reports: it changes only when the change says it happened.
    void Run(const Change& c, Articles* model, std::vector<Articles>* states) {
        states->push_back(*model);
        Articles intended = *model;
        bool done = false;
        switch (c.kind) {
            case Change::kAdd: {
                const std::string key = KeyOf(c.article);
                if (intended.count(key) == 0)
                    intended[key] = FormatExchangeLine(c.article);
                done = cat_->addArticle(c.article).value != 0;
                break;
            }
            case Change::kDelete:
            case Change::kEdit: {
                // After an I/O error made an earlier change fail, the article
                // a later one was meant for may not be there.
                if (model->count(c.target) == 0)
                    break;
                store::ArticleRecord a;
                ExchangeInput in(model->at(c.target));
                ReadExchangeLine(in, a);
                intended.erase(c.target);
                if (c.kind == Change::kEdit)
                    intended[KeyOf(c.article)] = FormatExchangeLine(c.article);
                const store::Found f = cat_->find(a);
                if (!f)
                    break;
                done = c.kind == Change::kDelete
                           ? cat_->deleteArticle(f.position).value
                           : cat_->editArticle(f.position, c.article).value.end ==
                                 store::EditEnd::Replaced;
                break;
            }
            case Change::kImport: {
                std::string text;
                for (const std::string& line : c.lines) text += line;
                ExchangeInput in(text);
                ExchangeControl control;
                control.commitEvery = 2;
                control.commitInterval = std::chrono::hours(1);
                // After each group, committed or about to be.
                for (std::size_t n = 0; n < c.lines.size(); ++n) {
                    store::ArticleRecord a;
                    ExchangeInput line(c.lines[n]);
                    ReadExchangeLine(line, a);
                    intended[KeyOf(a)] = c.lines[n];
                    if (n % 2 == 1)
                        states->push_back(intended);
                }
                std::uint32_t committed = 0;
                control.committed = [&](std::uint32_t n) { committed = n; };
                ImportArticles(*cat_, in, control);
                // The groups committed before a failure stay.
                Articles kept = *model;
                for (std::size_t n = 0; n < committed; ++n) {
                    store::ArticleRecord a;
                    ExchangeInput line(c.lines[n]);
                    ReadExchangeLine(line, a);
                    kept[KeyOf(a)] = c.lines[n];
                }
                *model = kept;
                break;
            }
        }
        states->push_back(intended);
        if (done)
            *model = intended;
    }

    // Opens the catalogue after a restart; it must open without damage.
    bool Reopen(const std::string& path = kPath) {
        boxes_.clear();
        store::Catalogue::Opened opened = store::Catalogue::Open(0, path);
        for (const auto& box : boxes_.shown())
            EXPECT_EQ(box.text.find("damaged"), std::string::npos) << box.text;
        cat_ = std::move(opened.value);
        return cat_ != nullptr && !cat_->readOnly();
    }

    Image MakeStart(Articles* model) {
        Disk& disk = NewDisk(1);
        Restart(&disk);
        store::Catalogue::Opened created = store::Catalogue::Create(0, kPath);
        EXPECT_TRUE(created.status.ok());
        cat_ = std::move(created.value);
        std::mt19937 rng(99);
        for (int i = 0; i < 20; ++i) {
            const store::ArticleRecord a = RandomArticle(rng);
            EXPECT_NE(cat_->addArticle(a).value, 0u);
            (*model)[KeyOf(a)] = FormatExchangeLine(a);
        }
        EXPECT_TRUE(cat_->close().ok());
        cat_.reset();
        return disk.Current();
    }

    platform::RecordingMessageBoxService boxes_;
    std::unique_ptr<store::Catalogue> cat_;
    std::vector<std::unique_ptr<Disk>> disks_;
    int nextName_ = 0;
};

// How the run reaches the catalogue: by its name; through a link to it
// (opened by its own name after the restart, where its journal must be);
// or by its name, and after the power came back the catalogue and its
// journal are copied elsewhere (new inodes, as "cp -a" makes them) and the
// copy is opened. Through a second name of the file (a hard link) it is
// not opened for changes at all (ThroughASecondNameNothingIsWritten).
enum class Way { kName, kLinkToFile, kCopiedPair };

const std::string kLink = "/links/LINK.DAT";
const std::string kCopy = "/copy/KILL.DAT";

class KillPointWays : public KillPointTest, public ::testing::WithParamInterface<Way> {};

TEST_P(KillPointWays, EveryPointOfPowerLossAndOfAnIoError) {
    const Way way = GetParam();
    const int changeCount = EnvNumber("TABRIX_KILLPOINT_OPS", 14);
    const int seeds = EnvNumber("TABRIX_KILLPOINT_SEEDS", 1);
    const std::string opened = way == Way::kLinkToFile ? kLink : kPath;
    long powerPoints = 0, errorPoints = 0, rolledBack = 0, setAside = 0;
    for (int seed = 1; seed <= seeds; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        nextName_ = 0;
        Articles start;
        const Image image = MakeStart(&start);
        const std::vector<Change> changes =
            MakeChanges(static_cast<std::uint64_t>(seed), changeCount, start);
        for (const Disk::Failure failure : {Disk::Failure::kPowerLoss, Disk::Failure::kIoError}) {
            if (way == Way::kCopiedPair && failure == Disk::Failure::kIoError)
                continue;  // nothing to copy: the disk keeps working
            for (long point = 0;; ++point) {
                SCOPED_TRACE(testing::Message()
                             << (failure == Disk::Failure::kPowerLoss ? "power lost" : "I/O error")
                             << " at " << point);
                Disk& disk = NewDisk(static_cast<std::uint64_t>(seed * 100000 + point));
                disk.SetFiles(image);
                disk.Symlink(kPath, kLink);
                Restart(&disk);
                disk.FailAt(point, failure);
                Articles model = start;
                std::vector<Articles> running;  // what the catalogue may hold after a crash
                bool opened_ = Reopen(opened);
                std::size_t i = 0;
                for (; opened_ && i < changes.size() && !disk.PowerLost(); ++i) {
                    std::vector<Articles> states;
                    Run(changes[i], &model, &states);
                    if (disk.PowerLost()) {
                        running = states;
                        break;
                    }
                }
                // The program closes the catalogue (which may fail too).
                cat_.reset();
                if (!disk.PowerLost() && disk.Points() <= point)
                    break;  // past the last point of the run
                EXPECT_FALSE(disk.Exists(kLink + "-journal"));
                std::string reopened = kPath;
                if (disk.PowerLost()) {
                    ++powerPoints;
                    if (running.empty())
                        running = {model};  // lost while opening, closing or between changes
                    Inodes inodes;
                    Image after = disk.AfterPowerLoss(&inodes);
                    if (way == Way::kCopiedPair) {
                        Image copy;
                        Inodes fresh;
                        for (const auto& [name, bytes] : after) {
                            copy[kCopy + name.substr(kPath.size())] = bytes;
                            fresh[kCopy + name.substr(kPath.size())] = inodes[name] + 50000;
                        }
                        after = std::move(copy);
                        inodes = std::move(fresh);
                        reopened = kCopy;
                    }
                    Disk& again = NewDisk(1);
                    again.SetFiles(after, inodes);
                    Restart(&again);
                } else {
                    ++errorPoints;
                    running = {model};
                    Restart(&disk);
                    disk.FailAt(-1, Disk::Failure::kNone);
                }
                ASSERT_TRUE(Reopen(reopened));
                for (const auto& box : boxes_.shown()) {
                    if (box.text.find("has been undone") != std::string::npos)
                        ++rolledBack;
                    if (box.text.find("belonged to another file") != std::string::npos)
                        ++setAside;
                }
                EXPECT_EQ(cat_->verify(), std::vector<std::string>{});
                const std::optional<Articles> held = Read(*cat_);
                ASSERT_TRUE(held.has_value());
                bool matches = false;
                for (const Articles& s : running) matches = matches || s == *held;
                std::string sizes;
                for (const Articles& st : running) sizes += " " + std::to_string(st.size());
                EXPECT_TRUE(matches) << "holds " << held->size() << " articles after change " << i
                                     << " of " << changes.size() << "; may hold" << sizes;
                if (HasFatalFailure() || !matches)
                    return;
            }
        }
    }
    std::cout << "way " << static_cast<int>(way) << ": kill points tried: " << powerPoints
              << " power losses, " << errorPoints << " I/O errors (" << changeCount << " changes, "
              << seeds << " seeds); a change was undone on opening " << rolledBack
              << " times, a journal set aside " << setAside << " times\n";
    RecordProperty("powerLossPoints", static_cast<int>(powerPoints));
    RecordProperty("ioErrorPoints", static_cast<int>(errorPoints));
    EXPECT_GT(powerPoints, 100);
    EXPECT_GT(rolledBack, 0);
    EXPECT_EQ(setAside, 0);  // a copy's journal is its own
}

INSTANTIATE_TEST_SUITE_P(Ways, KillPointWays,
                         ::testing::Values(Way::kName, Way::kLinkToFile, Way::kCopiedPair));

// Through a second name of the catalogue (a hard link) the run opens it for
// reading only, with the message that says why; every change is refused
// and not a byte of the disk is written.
TEST_F(KillPointTest, ThroughASecondNameNothingIsWritten) {
    Articles start;
    const Image image = MakeStart(&start);
    const std::vector<Change> changes = MakeChanges(1, 14, start);
    Disk& disk = NewDisk(1);
    disk.SetFiles(image);
    disk.Link(kPath, "/cat/SECOND.DAT");
    Restart(&disk);
    EXPECT_FALSE(Reopen("/cat/SECOND.DAT"));  // for reading only
    ASSERT_NE(cat_, nullptr);
    ASSERT_EQ(boxes_.shown().size(), 1u);
    EXPECT_NE(boxes_.shown()[0].text.find("has more than one name"), std::string::npos);
    Articles model = start;
    for (const Change& c : changes) {
        std::vector<Articles> states;
        Run(c, &model, &states);
    }
    EXPECT_EQ(model, start);  // no change said it happened
    cat_.reset();
    EXPECT_EQ(disk.Points(), 0);
    EXPECT_EQ(disk.Current(), [&] {
        Image both = image;
        both["/cat/SECOND.DAT"] = image.at(kPath);
        return both;
    }());
}

// A disk that fills up during an import, at points all through it: the
// import ends saying so, every article it reports as added is there, and the
// catalogue is sound; nothing else of the import is.
TEST_F(KillPointTest, AFullDiskDuringAnImport) {
    Articles start;
    const Image image = MakeStart(&start);
    std::mt19937 rng(3);
    std::string text;
    std::vector<std::string> lines;
    for (int i = 0; i < 120; ++i) {
        lines.push_back(FormatExchangeLine(RandomArticle(rng)));
        text += lines.back();
    }
    long points = 0;
    int tried = 0;
    for (long point = 0;; point += 5) {
        SCOPED_TRACE(testing::Message() << "full from point " << point);
        Disk& disk = NewDisk(1);
        disk.SetFiles(image);
        Restart(&disk);
        ASSERT_TRUE(Reopen());
        disk.FailAt(point, Disk::Failure::kDiskFull);
        ExchangeInput in(text);
        ExchangeControl control;
        control.commitEvery = 10;
        control.commitInterval = std::chrono::hours(1);
        const ImportReport r = ImportArticles(*cat_, in, control);
        cat_.reset();
        if (r.end == ImportEnd::EndOfFile) {
            points = point;
            break;
        }
        ++tried;
        EXPECT_TRUE(r.end == ImportEnd::WriteFailed || r.end == ImportEnd::BackupFailed)
            << ImportEndText(r.end);
        EXPECT_EQ(r.added % 10, 0u);
        disk.FailAt(-1, Disk::Failure::kNone);  // space freed
        Restart(&disk);
        ASSERT_TRUE(Reopen());
        EXPECT_EQ(cat_->verify(), std::vector<std::string>{});
        Articles expected = start;
        for (std::uint32_t n = 0; n < r.added; ++n) {
            store::ArticleRecord a;
            ExchangeInput line(lines[n]);
            ReadExchangeLine(line, a);
            expected[KeyOf(a)] = lines[n];
        }
        EXPECT_EQ(Read(*cat_), expected) << r.added << " reported added";
        if (HasFailure())
            return;
    }
    std::cout << "a full disk at " << tried << " points of an import of 120 articles (" << points
              << " points in all)\n";
    EXPECT_GT(tried, 10);
}

}  // namespace
}  // namespace exchange
