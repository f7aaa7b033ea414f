// Random sequences of keyword renames, merges and deletes, location renames,
// article adds, edits and deletes, undos and redos on a small catalogue,
// made through the undo history. After every step the catalogue is compared
// with a model (the articles it should hold, from which every count
// follows) and checked (verify); every undo must give back the exchange
// export of the catalogue byte for byte, and the spellings of its keyword and
// location records, as they were before the step. Some changes fail half-way
// on purpose and must leave the catalogue as it was.
//
// TABRIX_HISTORY_STEPS (default 300) and TABRIX_HISTORY_SEED replay or
// lengthen a run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "exchange/Export.h"
#include "platform/Cp1252.h"
#include "platform/MessageBox.h"
#include "store/Catalogue.h"
#include "store/Changes.h"
#include "store/History.h"
#include "store/Maintenance.h"
#include "support/Catalogues.h"
#include "support/Files.h"

namespace {

using store::ArticleRecord;
using store::Catalogue;
using store::ChangeEnd;
using store::RecPos;
using store::TextOf;

// The call runs while the program's statics are set up, before main and so before the first test.
// The constant exists for that call alone and nothing reads it.
[[maybe_unused]] const bool kHandler = support::UseFileHandler();

using support::EnvNumber;

// The catalogue's way of comparing names: upper-cased, trailing blanks ignored.
std::string Key(std::string_view text) {
    // "sort" and "SORT " both become "SORT", while "type-setting" and "Typesetting" stay two keys
    // because only trailing blanks are dropped. A text of nothing but blanks gives an empty key.
    std::string k = platform::AnsiUpper(text);
    while (!k.empty() && k.back() == ' ') k.pop_back();
    return k;
}

// Gives the used slots in their order and closes gaps, so a list that goes through Slots and
// SetSlots ends up packed at the front. Repeated keywords are kept.
std::vector<std::string> Slots(const ArticleRecord& a) {
    std::vector<std::string> out;
    for (const auto& slot : a.keywords)
        if (slot[0] != '\0')
            out.emplace_back(TextOf(slot));
    return out;
}

// Clears all slots first, so a shorter list leaves no old keyword behind it. The caller must not
// pass more texts than the record has slots, as the loop does not check.
void SetSlots(ArticleRecord& a, const std::vector<std::string>& slots) {
    std::memset(a.keywords, 0, sizeof a.keywords);
    for (std::size_t i = 0; i < slots.size(); ++i) store::SetText(a.keywords[i], slots[i]);
}

// Copies the key by its range, so zero bytes inside it are kept. std::map then sorts the model by
// these bytes, and expectModel relies on that being the order of the ArticleName walk.
std::string ArticleKey(const ArticleRecord& a) {
    const store::ArticleNameKey k = store::MakeArticleNameKey(a);
    return std::string(k.begin(), k.end());
}

// Fails the n-th article step (as the store fails one: reported, nothing
// written), or none.
class FailingSteps : public store::ChangeSteps {
  public:
    // Counts down over add and remove together; 0 means that no step fails. Once the failure has
    // happened it is 0 again, so the steps that take the change back go through.
    int left = 0;
    store::Result<RecPos> add(Catalogue& c, const ArticleRecord& r,
                              const std::vector<std::uint8_t>& stored) override {
        // With left at 2 the first step lowers it to 1 and is carried out, and the second lowers
        // it to 0 and fails. The test for left > 0 keeps an idle counter from going below zero.
        if (left > 0 && --left == 0)
            return {0, store::Status::Failure("AddArticleRecord", 37, true)};
        return ChangeSteps::add(c, r, stored);
    }
    store::Result<bool> remove(Catalogue& c, RecPos p) override {
        if (left > 0 && --left == 0)
            return {false, store::Status::Failure("DeleteArticleRecord", 37, true)};
        return ChangeSteps::remove(c, p);
    }
};

// Gives the test a fresh catalogue in its own directory and the three views it is compared by: the
// export text, the keyword and location records, and the articles of the model.
class HistoryModelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        cat_ = support::NewCatalogue(0, dir_.path("CAT.DAT"));
        ASSERT_NE(cat_, nullptr);
    }
    // Lets go of the catalogue while the directory that holds CAT.DAT still exists.
    void TearDown() override { cat_.reset(); }

    // Goes through a real file, so the comparison covers the bytes as written. An export that did
    // not complete is only noted with EXPECT, because ASSERT cannot be used in a function that
    // returns a value.
    std::string exportText() {
        exchange::ExportSource source;
        source.catalogue = cat_.get();
        exchange::ExchangeControl control;
        const std::string path = dir_.path("EXPORT.TXT");
        const exchange::ExportReport r = exchange::ExportArticles(source, path, control);
        EXPECT_EQ(r.end, exchange::ExportEnd::Completed);
        return support::ReadFile(path);
    }

    // The spelling and count of every keyword and location record.
    std::map<std::string, std::pair<std::string, int>> records() {
        // The map key is the compared form of the name and the value holds the exact spelling, so
        // a record that comes back as "sort" where it was "Sort" shows as a difference. The
        // prefixes K and L keep a keyword and a location of the same name apart.
        std::map<std::string, std::pair<std::string, int>> out;
        store::KeywordRecord k;
        cat_->walk(store::Order::KeywordName, [&](RecPos p) {
            EXPECT_TRUE(cat_->read(p, k).ok());
            out["K" + Key(TextOf(k.name))] = {std::string(TextOf(k.name)), k.count};
            return true;
        });
        store::LocationRecord l;
        cat_->walk(store::Order::LocationName, [&](RecPos p) {
            EXPECT_TRUE(cat_->read(p, l).ok());
            // The five issue bytes are raw values, and the braces keep zeros such as month 0. One
            // location name has a record for each issue, so the name alone would not be a unique
            // key. expectModel must build the same string.
            const std::string issue{char(l.month), char(l.day), char(l.year), char(l.volumeMajor),
                                    char(l.volumeMinor)};
            out["L" + Key(TextOf(l.name)) + issue] = {std::string(TextOf(l.name)), l.count};
            return true;
        });
        return out;
    }

    // The catalogue holds exactly the model's articles, the counts follow
    // from them, and the check finds nothing.
    void expectModel(const std::map<std::string, ArticleRecord>& model) {
        std::vector<ArticleRecord> stored;
        ArticleRecord a;
        cat_->walk(store::Order::ArticleName, [&](RecPos p) {
            EXPECT_TRUE(cat_->read(p, a).ok());
            stored.push_back(a);
            return true;
        });
        // The loop below indexes stored by the model's position, so the sizes must agree first. A
        // failure here leaves only this helper; the test itself goes on until it looks at
        // HasFailure.
        ASSERT_EQ(stored.size(), model.size());
        std::size_t i = 0;
        std::map<std::string, int> counts;
        for (const auto& [key, expected] : model) {
            EXPECT_TRUE(stored[i] == expected) << TextOf(expected.name);
            ++i;
            // A keyword counts once per article, however often its slots repeat it: an article
            // with "Sort", "sort" and "Fonts" adds one to KSORT and one to KFONTS.
            std::set<std::string> held;
            for (const std::string& s : Slots(expected)) held.insert("K" + Key(s));
            for (const std::string& h : held) ++counts[h];
            const std::string issue{char(expected.month), char(expected.day), char(expected.year),
                                    char(expected.volumeMajor), char(expected.volumeMinor)};
            ++counts["L" + Key(TextOf(expected.location)) + issue];
        }
        std::map<std::string, int> recorded;
        for (const auto& [key, record] : records()) recorded[key] = record.second;
        // Comparing whole maps also finds a record that no article uses any more, since counts has
        // no entry for it.
        EXPECT_EQ(recorded, counts);
        EXPECT_EQ(cat_->recordCount(store::RecordKind::Article).value,
                  static_cast<std::int32_t>(model.size()));
        EXPECT_EQ(cat_->verify(), std::vector<std::string>{});
    }

    // The order matters: members are destroyed from the last to the first, so the directory goes
    // after the catalogue.
    support::TempDir dir_{"history-test"};
    platform::ScopedRecordingMessages messages_;
    std::unique_ptr<Catalogue> cat_;
};

// Each pass undoes, redoes or makes one change. The stacks undoTo and redoTo are moved in step
// with the history, and a change is worked out twice, by the store's plan and by simple rules on a
// copy of the model.
TEST_F(HistoryModelTest, RandomChangesUndosAndRedosFollowTheModel) {
    const auto seed = static_cast<unsigned>(EnvNumber("TABRIX_HISTORY_SEED", 18));
    const auto steps = static_cast<unsigned>(EnvNumber("TABRIX_HISTORY_STEPS", 300));
    std::mt19937 random(seed);
    // Gives 0 to n - 1; n must not be 0, hence the checks for empty lists before the picks. The
    // plain remainder makes a seed replay alike with every standard library, which the library's
    // distributions do not promise.
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };

    // Twelve spellings of eight keywords, so renames meet both pure changes of spelling and
    // merges. The literals are split after \x8a and \x9a because the next letter would otherwise
    // be read as part of the hex number.
    const std::vector<std::string> keywords = {"Sort",
                                               "sort",
                                               "SORT ",
                                               "Trees",
                                               "trees",
                                               "Graphics",
                                               "Typesetting",
                                               "type-setting",
                                               "TeX typesetting",
                                               "Fonts",
                                               "\x8a"
                                               "alter",
                                               "\x9a"
                                               "ALTER"};
    const std::vector<std::string> locations = {"Byte", "BYTE", "Byte Magazine", "Monthly Review",
                                                "\x8c"
                                                "uvre"};
    // The ranges are small on purpose for the checks: 12 names, few issues and pages make equal
    // article keys likely. One to three slots are filled, and the same keyword may come up twice.
    auto randomArticle = [&] {
        ArticleRecord a;
        store::SetText(a.name, "Article " + std::to_string(pick(12)));
        store::SetText(a.location, locations[pick(locations.size())]);
        a.month = static_cast<std::uint8_t>(pick(3));
        a.year = 90;
        a.volumeMajor = static_cast<std::uint8_t>(1 + pick(2));
        a.page = static_cast<std::int16_t>(pick(3));
        std::vector<std::string> slots;
        for (std::size_t n = 1 + pick(3); n > 0; --n)
            slots.push_back(keywords[pick(keywords.size())]);
        SetSlots(a, slots);
        store::SetText(a.description, pick(2) ? "" : "About " + std::to_string(pick(5)));
        return a;
    };

    std::map<std::string, ArticleRecord> model;
    store::History history(*cat_);
    FailingSteps failing;
    // Outside history.make the counter is 0, so the undos and redos below are not made to fail.
    history.setSteps(&failing);
    // What undo must give back, newest last: model, export, records; and what
    // redo must make again.
    struct Snapshot {
        std::map<std::string, ArticleRecord> model;
        std::string exported;
        std::map<std::string, std::pair<std::string, int>> records;
    };
    std::vector<Snapshot> undoTo, redoTo;

    // These articles go straight into the catalogue, so no undo can take them away. A repeated key
    // is skipped, which may leave fewer than ten.
    for (int i = 0; i < 10; ++i) {
        const ArticleRecord a = randomArticle();
        if (model.emplace(ArticleKey(a), a).second) {
            ASSERT_NE(cat_->addArticle(a).value, 0u);
        }
    }
    int made = 0, undone = 0, redone = 0, rolledBack = 0;

    for (unsigned step = 0; step < steps; ++step) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step));
        messages_->clear();
        const std::size_t what = pick(10);
        // Of ten values two ask for an undo, two for a redo and six for a change. When there is
        // nothing to undo or redo, the step goes on to make a change instead.
        if (what < 2 && history.canUndo()) {
            // Taken before the undo, because this is the state that a redo must bring back.
            Snapshot now{model, exportText(), records()};
            ASSERT_TRUE(history.undo().done());
            model = undoTo.back().model;
            expectModel(model);
            EXPECT_EQ(exportText(), undoTo.back().exported);
            EXPECT_EQ(records(), undoTo.back().records);
            undoTo.pop_back();
            redoTo.push_back(std::move(now));
            ++undone;
            continue;
        }
        if (what >= 2 && what < 4 && history.canRedo()) {
            // The mirror of the undo: the present state goes to undoTo once the redo has been
            // compared with the newest entry of redoTo.
            Snapshot now{model, exportText(), records()};
            ASSERT_TRUE(history.redo().done());
            model = redoTo.back().model;
            expectModel(model);
            EXPECT_EQ(exportText(), redoTo.back().exported);
            EXPECT_EQ(records(), redoTo.back().records);
            redoTo.pop_back();
            undoTo.push_back(std::move(now));
            ++redone;
            continue;
        }

        // A change: its plan, and what the model says it does.
        std::map<std::string, ArticleRecord> expected = model;
        store::ChangeSet change;
        const std::map<std::string, std::pair<std::string, int>> before = records();
        std::vector<std::string> storedKeywords;
        for (const auto& [key, record] : before)
            if (key[0] == 'K')
                storedKeywords.push_back(record.first);
        // Rewrites the slots of the articles that hold one of `sources`.
        auto replace = [&](const std::set<std::string>& sources, const std::string& target) {
            for (auto& [key, a] : expected) {
                std::vector<std::string> slots = Slots(a), out;
                bool holds = false, placed = false;
                for (const std::string& s : slots) holds = holds || sources.count(Key(s));
                if (!holds)
                    continue;
                for (const std::string& s : slots) {
                    if (sources.count(Key(s)) || Key(s) == Key(target)) {
                        if (!placed)
                            out.push_back(target);
                        placed = true;
                    } else {
                        out.push_back(s);
                    }
                }
                SetSlots(a, out);
            }
        };
        const std::size_t kind = pick(7);
        if (kind == 0 && !storedKeywords.empty()) {
            const std::string from = storedKeywords[pick(storedKeywords.size())];
            const std::string to = keywords[pick(keywords.size())];
            auto plan = store::PlanKeywordRename(*cat_, from, to);
            if (plan.value.problem != store::PlanProblem::Ready)
                continue;
            // The merge rule: an existing keyword keeps its spelling.
            const auto existing = before.find("K" + Key(to));
            // With "Sort" stored, renaming "Trees" to "sort" is a merge and the target is "Sort".
            // Renaming "Sort" to "sort" has equal keys, so it only changes the spelling and the
            // target is as given.
            const bool merge = Key(to) != Key(from) && existing != before.end();
            EXPECT_EQ(plan.value.target, merge ? existing->second.first : to);
            replace({Key(from)}, plan.value.target);
            change = std::move(plan.value.changes);
        } else if (kind == 1 && storedKeywords.size() >= 2) {
            const std::string keep = storedKeywords[pick(storedKeywords.size())];
            std::vector<std::string> others{storedKeywords[pick(storedKeywords.size())],
                                            storedKeywords[pick(storedKeywords.size())]};
            auto plan = store::PlanKeywordMerge(*cat_, keep, others);
            if (plan.value.problem != store::PlanProblem::Ready)
                continue;
            // The picks may name the kept keyword itself or the same keyword twice. The first is
            // left out and the set joins the second.
            std::set<std::string> sources;
            for (const std::string& o : others)
                if (Key(o) != Key(keep))
                    sources.insert(Key(o));
            replace(sources, keep);
            change = std::move(plan.value.changes);
        } else if (kind == 2 && !storedKeywords.empty()) {
            const std::string name = storedKeywords[pick(storedKeywords.size())];
            auto plan = store::PlanKeywordDelete(*cat_, name);
            for (auto& [key, a] : expected) {
                std::vector<std::string> out;
                std::set<std::string> distinct;
                for (const std::string& s : Slots(a)) distinct.insert(Key(s));
                // An article keeps a keyword that is its only one, counted by key: deleting Sort
                // leaves "Sort, sort" as it is but turns "Sort, Fonts, sort" into "Fonts".
                if (!distinct.count(Key(name)) || distinct.size() == 1)
                    continue;
                for (const std::string& s : Slots(a))
                    if (Key(s) != Key(name))
                        out.push_back(s);
                SetSlots(a, out);
            }
            change = std::move(plan.value.changes);
        } else if (kind == 3 && !model.empty()) {
            auto it = model.begin();
            std::advance(it, static_cast<long>(pick(model.size())));
            // Refers into model, not expected, so it stays valid when expected is replaced below.
            const ArticleRecord& at = it->second;
            const std::string to = locations[pick(locations.size())];
            const bool allIssues = pick(2) == 0;
            const store::IssueFilter filter =
                allIssues ? store::IssueFilter{} : store::IssueFilter::Of(store::LocationOf(at));
            auto plan = store::PlanLocationRename(*cat_, TextOf(at.location), filter, to);
            if (plan.value.problem != store::PlanProblem::Ready)
                continue;
            // The location can change the article's key, so the map is built anew from copies
            // instead of being edited in place. Two articles that came to the same key would make
            // it smaller.
            std::map<std::string, ArticleRecord> moved;
            for (auto [key, a] : expected) {
                if (Key(TextOf(a.location)) == Key(TextOf(at.location)) &&
                    filter.matches(store::LocationOf(a)))
                    store::SetText(a.location, plan.value.target);
                moved.emplace(ArticleKey(a), a);
            }
            ASSERT_EQ(moved.size(), expected.size());  // the plan refuses duplicates
            expected = std::move(moved);
            change = std::move(plan.value.changes);
        } else if (kind == 4) {
            const ArticleRecord a = randomArticle();
            if (!expected.emplace(ArticleKey(a), a).second)
                continue;
            change.add(a);
        } else if (kind == 5 && !model.empty()) {
            auto it = expected.begin();
            std::advance(it, static_cast<long>(pick(expected.size())));
            // Copied, because erasing the entry ends the life of what it refers to. The old
            // article goes first so that the edited one may have the same key.
            const ArticleRecord old = it->second;
            const ArticleRecord edited = randomArticle();
            expected.erase(it);
            if (!expected.emplace(ArticleKey(edited), edited).second)
                continue;
            change.replace(old, edited);
        } else if (kind == 6 && !model.empty()) {
            auto it = expected.begin();
            std::advance(it, static_cast<long>(pick(expected.size())));
            change.remove(it->second);
            expected.erase(it);
        } else {
            continue;
        }
        // A plan may have nothing to do, as when the deleted keyword is the only one of each
        // article that holds it. No change is made then, so undoTo must not grow.
        if (change.empty()) {
            EXPECT_EQ(expected.size(), model.size());
            continue;
        }

        // Now and then a step fails half-way.
        const std::size_t articleSteps = 2 * change.size();
        failing.left =
            pick(5) == 0 && articleSteps > 0 ? 1 + static_cast<int>(pick(articleSteps)) : 0;
        Snapshot snapshot{model, exportText(), before};
        const std::size_t stepsBefore = history.undoSteps();
        const store::ChangeOutcome outcome = history.make(std::move(change), "change");
        if (failing.left == 0 && outcome.end == ChangeEnd::RolledBack) {
            ++rolledBack;
            expectModel(model);
            EXPECT_EQ(exportText(), snapshot.exported);
            EXPECT_EQ(records(), snapshot.records);
            // A change taken back leaves no undo step, so neither stack is touched here.
            EXPECT_EQ(history.undoSteps(), stepsBefore);
            continue;
        }
        // Disarms a failure that was not reached, which would otherwise strike in a later undo or
        // redo.
        failing.left = 0;
        ASSERT_TRUE(outcome.done());
        ASSERT_TRUE(messages_->shown().empty());
        model = std::move(expected);
        expectModel(model);
        undoTo.push_back(std::move(snapshot));
        // The history keeps a limited number of steps, so the oldest snapshot is dropped with its
        // oldest step. Without this the sizes compared below would part.
        if (undoTo.size() > store::History::kDefaultLimit)
            undoTo.erase(undoTo.begin());
        // A new change ends the redos, as the states they led to no longer follow from the present
        // one.
        redoTo.clear();
        EXPECT_EQ(history.undoSteps(), undoTo.size());
        ++made;
        // Failed EXPECTs and ASSERTs inside expectModel do not end the test, so it stops here,
        // before later steps bury the first difference.
        if (HasFailure())
            return;
    }
    // Guards against a run that passes without having tried one of the four paths. A run of very
    // few steps can fail here for that reason alone.
    EXPECT_GT(made, 0);
    EXPECT_GT(undone, 0);
    EXPECT_GT(redone, 0);
    EXPECT_GT(rolledBack, 0);
}

}  // namespace
