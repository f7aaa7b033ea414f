// The three windows over a real catalogue: the store adapters step in the
// orders the indexes keep, and the windows follow the changes of the undo
// history as the program wires them: a deleted article's keyword and
// location leave the list windows' selections, so that nothing reads a freed
// record, and a record that takes a freed position is not selected with it.
#include <gtest/gtest.h>

#include <cstdio>

#include "articles/ArticleWindow.h"
#include "display/Regional.h"
#include "lists/ListWindow.h"
#include "lists/Tidy.h"
#include "platform/MessageBox.h"
#include "platform/RecordingDeviceContext.h"
#include "recordlists/RecordList.h"
#include "resources/CommandIds.h"
#include "shell/RecordingWindowHost.h"
#include "store/Catalogue.h"
#include "store/History.h"
#include "support/Catalogues.h"
#include "support/Files.h"

namespace lists::test {
namespace {

// The variable exists for the call in its initialiser, which runs before the tests do; its value
// is not read, hence the attribute.
[[maybe_unused]] const bool kHandler = support::UseFileHandler();

using support::Article;

class StoreWindowsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        display::SetRegionalSettings({",", "M/d/yy", ","});
        // Stops here if there is no catalogue, since the next statement dereferences the pointer.
        ASSERT_TRUE(files_);
        // Gamma alone uses Solo and the March 1991 issue of Byte, so deleting it frees one keyword
        // and one location. Graphics is in all three articles, and is the one keyword of alpha.
        // Byte has two issues and so makes two location records.
        support::AddArticles(
            *files_, {Article("Gamma", "Byte", {.month = 3, .year = 91}, {"Graphics", "Solo"}),
                      Article("alpha", "Byte", {.month = 14, .year = 90}, {"Graphics"}),
                      Article("Beta", "PC World", {.month = 1, .year = 92}, {"DOS", "Graphics"})});
        for (ListWindowState* s : {&keywords, &locations}) s->nBaseFile = 0;
        articleState.nBaseFile = 0;
        // From here on each change made through the history reaches the list windows; the articles
        // above were added directly and were not announced.
        history.setObserver(&follower);
    }
    // The selections are emptied and the catalogue destroyed before the check, so that a pool
    // still there would be one that something failed to release.
    void TearDown() override {
        for (ListWindowState* s : {&keywords, &locations}) s->selection.clear();
        articleState.selection.clear();
        files_.reset();
        EXPECT_FALSE(recordlists::ListPoolExists());
    }
    // Paints with the caller's own window state, so the top record is set as in a real window.
    // Lines without a row are left out, and the size of the result is the number of rows shown.
    // The recording stays in dc for further checks.
    std::vector<std::string> rowsOf(const ListKind& kind, ListWindowState& s, ListCatalogue& c) {
        dc.clear();
        PaintList(kind, s, c, dc, host);
        std::vector<std::string> names;
        for (int line = 1; line <= 6; ++line) {
            auto t = dc.textsAt(line * 16);
            if (!t.empty())
                names.push_back(t[0].text);
        }
        return names;
    }

    // A directory of the test's own and a new catalogue in slot 0 there.
    support::TempDir dir_{"windows-test"};
    // Members are built in the order written: the directory has to exist before the catalogue
    // file, and the catalogue before the history and the adapters that are given *files_.
    std::unique_ptr<store::Catalogue> files_ = support::NewCatalogue(0, dir_.path("CAT.DAT"));
    platform::ScopedRecordingMessages messages;
    platform::RecordingDeviceContext dc{8, 14, 2};
    shell::RecordingWindowHost host{1000, 104, 8, 16};
    articles::ArticleWindowState articleState;
    store::History history{*files_};
    // This adapter is also given the history, so that a delete in the article window goes through
    // it and reaches the observer. The two list adapters get the catalogue alone.
    articles::StoreArticleCatalogue articleCatalogue{*files_, &history};
    ListWindowState keywords, locations;
    StoreKeywordCatalogue keywordCatalogue{*files_};
    StoreLocationCatalogue locationCatalogue{*files_};

    // The list windows told of each change, as the open catalogue tells them.
    struct Follower : store::HistoryObserver {
        StoreWindowsTest& t;
        ListPlace keywordPlace, locationPlace;
        explicit Follower(StoreWindowsTest& test) : t(test) {}
        // Called before the records change, which is the last moment the selected rows can still
        // be read under their old positions. The places are kept until changed() uses them.
        void aboutToChange() override {
            keywordPlace = NoteListPlace(t.keywords, t.keywordCatalogue);
            locationPlace = NoteListPlace(t.locations, t.locationCatalogue);
        }
        // Each window is matched with the place noted for it. What exactly was changed is not
        // needed: comparing the noted place with the catalogue is enough.
        void changed(const store::ChangeOutcome&) override {
            FollowListChange(t.keywords, t.keywordCatalogue, t.host, keywordPlace);
            FollowListChange(t.locations, t.locationCatalogue, t.host, locationPlace);
        }
    } follower{*this};
};

// The article order ignores letter case: "alpha" comes first although its small letter would sort
// after the capitals. Scrolling to the bottom and one line up steps through the same index from
// its other end.
TEST_F(StoreWindowsTest, OrdersComeFromTheIndexes) {
    dc.clear();
    articles::PaintArticles(articleState, articleCatalogue, dc, host);
    EXPECT_EQ(dc.textsAt(16)[0].text, "alpha");
    EXPECT_EQ(dc.textsAt(32)[0].text, "Beta");
    EXPECT_EQ(dc.textsAt(48)[0].text, "Gamma");
    articles::VScrollArticles(articleState, articleCatalogue, dc, host, shell::ScrollCode::Bottom,
                              0);
    EXPECT_EQ(articleState.topIndex, 3u);
    articles::VScrollArticles(articleState, articleCatalogue, dc, host, shell::ScrollCode::LineUp,
                              0);
    EXPECT_EQ(articleState.topIndex, 2u);
    dc.clear();
    articles::PaintArticles(articleState, articleCatalogue, dc, host);
    EXPECT_EQ(dc.textsAt(16)[0].text, "Beta");

    EXPECT_EQ(rowsOf(kKeywordKind, keywords, keywordCatalogue),
              (std::vector<std::string>{"DOS", "Graphics", "Solo"}));
    // The order is set directly and not by the sort command, so the top record has to be reset
    // here as well. DOS and Solo have one use each and come in name order, before Graphics with
    // three.
    keywords.sortType = 1;
    keywords.topRecord = 0;
    EXPECT_EQ(rowsOf(kKeywordKind, keywords, keywordCatalogue),
              (std::vector<std::string>{"DOS", "Solo", "Graphics"}));
    EXPECT_EQ(rowsOf(kLocationKind, locations, locationCatalogue),
              (std::vector<std::string>{"Byte", "Byte", "PC World"}));
    // Reads the location rows that rowsOf() has just painted. The second text is the month, and
    // the stored month 14 is shown as Summer.
    EXPECT_EQ(dc.textsAt(16)[1].text, "Summer") << "year 90 comes before year 91";
    EXPECT_TRUE(messages->shown().empty());
}

// A whole delete as the user makes it: select, click, confirm, and then Copy in the list windows,
// which reads each selected record and so would reveal a stale position.
TEST_F(StoreWindowsTest, DeleteFollowsIntoTheListWindows) {
    // Select the keyword and the location that only Gamma uses, and one that stays.
    ListCommand(kKeywordKind, keywords, keywordCatalogue, host, resources::kCmdSelectAll);
    ListCommand(kLocationKind, locations, locationCatalogue, host, resources::kCmdSelectAll);
    ListRow solo;
    solo.name = "Solo";
    // Remembers where Solo is stored, so that the end of the test can prove that the same position
    // was used again.
    const std::uint32_t soloAt = keywordCatalogue.find(solo);
    dc.clear();
    articles::PaintArticles(articleState, articleCatalogue, dc, host);
    articles::ClickArticles(articleState, articleCatalogue, host, 3 * 16 + 2);  // Gamma
    // The answer is queued beforehand because the command asks its question and waits for the
    // reply within the call.
    messages->queueAnswer(platform::Answer::Yes);
    articles::ArticleCommand(articleState, articleCatalogue, host, resources::kCmdDeleteArticle);
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].text, "Delete article 'Gamma'?");
    EXPECT_EQ(host.notifications, 1);
    EXPECT_EQ(articleCatalogue.count().value, 2u);

    host.clipboard.clear();
    ListCommand(kKeywordKind, keywords, keywordCatalogue, host, resources::kCmdCopy);
    // Solo has left the selection and Graphics has gone from three uses to two, so the counts are
    // read afresh at each Copy.
    EXPECT_EQ(host.clipboard, "DOS\t1\r\nGraphics\t2\r\n");
    ListCommand(kLocationKind, locations, locationCatalogue, host, resources::kCmdCopy);
    EXPECT_EQ(host.clipboard, "Byte\t14/0/90\t\t1\r\nPC World\t1/0/92\t\t1\r\n");
    EXPECT_EQ(rowsOf(kKeywordKind, keywords, keywordCatalogue),
              (std::vector<std::string>{"DOS", "Graphics"}));
    // The one message is still the delete question from above.
    EXPECT_EQ(messages->shown().size(), 1u) << "no read of a freed record was reported";

    // A keyword and a location that come later may take the freed positions:
    // they are not selected for it.
    ASSERT_NE(
        history.addArticle(Article("Delta", "Zine", {.month = 2, .year = 93}, {"Zeta"})).value, 0u);
    ListRow zeta;
    zeta.name = "Zeta";
    ASSERT_EQ(keywordCatalogue.find(zeta), soloAt) << "the new keyword takes the freed position";
    ListCommand(kKeywordKind, keywords, keywordCatalogue, host, resources::kCmdCopy);
    EXPECT_EQ(host.clipboard, "DOS\t1\r\nGraphics\t2\r\n");
    ListCommand(kLocationKind, locations, locationCatalogue, host, resources::kCmdCopy);
    EXPECT_EQ(host.clipboard, "Byte\t14/0/90\t\t1\r\nPC World\t1/0/92\t\t1\r\n");
}

// The forms of Rename Keyword, Merge Selected Keywords, Delete Keyword From
// All Articles and Rename Location: what the line under the fields says, and
// when OK is available.
TEST_F(StoreWindowsTest, TidyFormsPreviewTheirChange) {
    // Selects each record with one of the names, in name order. A name can match more than one
    // record: "Byte" selects both issues.
    auto select = [&](ListWindowState& s, ListCatalogue& c, std::vector<std::string> names) {
        s.selection.clear();
        c.walk(0, [&](std::uint32_t p) {
            ListRow row;
            EXPECT_TRUE(c.read(p, &row));
            for (const std::string& n : names)
                if (n == row.name)
                    s.selection.add(p);
            return true;
        });
    };
    select(keywords, keywordCatalogue, {"Solo"});
    RenameKeywordForm rename;
    ASSERT_TRUE(RenameKeywordFormOf(keywords, keywordCatalogue, rename));
    // With one keyword selected there is nothing to merge, so the merge form is refused.
    EXPECT_FALSE(
        MergeKeywordsFormOf(keywords, keywordCatalogue, *std::make_unique<MergeKeywordsForm>()));
    // One form is updated with each new name in turn. A change of letter case alone counts as a
    // new spelling, while "dos" matches the existing DOS and becomes a merge: one article from
    // each makes the 2 in the preview.
    const struct {
        const char* to;
        const char* preview;
        bool ready;
    } renames[] = {
        {"Solo", "The keyword is spelled so already", false},
        {" ", "Keyword name required", false},
        {"Single", "'Solo' becomes 'Single' in one article.", true},
        {"SOLO", "The keyword will be spelled 'SOLO' in one article.", true},
        {"dos",
         "'Solo' is merged into the keyword 'DOS' in one article; 'DOS' will then be used by 2 "
         "articles.",
         true},
    };
    for (const auto& r : renames) {
        rename.to = r.to;
        UpdateRenameKeyword(*files_, rename);
        EXPECT_EQ(rename.preview, r.preview);
        EXPECT_EQ(rename.ready, r.ready) << r.to;
    }

    select(keywords, keywordCatalogue, {"Graphics", "DOS"});
    MergeKeywordsForm merge;
    ASSERT_TRUE(MergeKeywordsFormOf(keywords, keywordCatalogue, merge));
    ASSERT_EQ(merge.keywords.size(), 2u);
    // keep is an index into the form's keywords, so it is looked up by name instead of relying on
    // the order they come in.
    merge.keep = merge.keywords[0].name == "DOS" ? 0 : 1;
    // Graphics is in three articles and all of them change. Beta has DOS as well, so DOS ends with
    // three articles and not four, and Beta is the one article that held both.
    UpdateMergeKeywords(*files_, merge);
    EXPECT_EQ(merge.preview,
              "The others are merged into 'DOS' in 3 articles; 'DOS' will then be used by 3 "
              "articles. Articles that held more than one of the keywords keep one: one article.");
    EXPECT_TRUE(merge.ready);

    // The keyword is found whatever its letter case, and the question uses the stored spelling.
    // Gamma and Beta have another keyword left; alpha has none, so it keeps this one.
    const DeleteKeywordQuestion graphics = AskDeleteKeyword(*files_, "GRAPHICS");
    EXPECT_TRUE(graphics.ask);
    EXPECT_EQ(graphics.text,
              "Delete the keyword 'Graphics' from 2 articles? It stays with one article, whose "
              "only keyword it is.");

    select(locations, locationCatalogue, {"Byte"});
    // The two issues were picked in date order, so the front one is Summer 1990.
    locations.selection.remove(locations.selection.front());  // the March issue stays
    RenameLocationForm location;
    ASSERT_TRUE(RenameLocationFormOf(locations, locationCatalogue, *files_, location));
    EXPECT_EQ(IssueText(location.issue), "March 1991");
    EXPECT_EQ(location.issues, 2u);
    // The existing location is found without regard to letter case, and its stored spelling, PC
    // World, is what the preview names.
    location.to = "PC WORLD";
    UpdateRenameLocation(*files_, location);
    EXPECT_EQ(location.preview, "'Byte' becomes 'PC World' in one article of one issue.");
    location.allIssues = true;
    UpdateRenameLocation(*files_, location);
    EXPECT_EQ(location.preview, "'Byte' becomes 'PC World' in 2 articles of 2 issues.");
    ASSERT_TRUE(location.ready);

    // OK: the change goes through the history; the issue selected is gone
    // under its old name, and nothing else is selected in its place.
    ASSERT_TRUE(history.make(std::move(location.plan.changes), "Rename Location").done());
    // The three records stay separate although they now share a name, because their dates differ.
    EXPECT_EQ(rowsOf(kLocationKind, locations, locationCatalogue),
              (std::vector<std::string>{"PC World", "PC World", "PC World"}));
    EXPECT_TRUE(locations.selection.empty());
    // Undo brings both issues back under the old name, so allIssues applied to them as one step in
    // the history.
    ASSERT_TRUE(history.undo().done());
    EXPECT_EQ(rowsOf(kLocationKind, locations, locationCatalogue),
              (std::vector<std::string>{"Byte", "Byte", "PC World"}));
}

// The thumb's arithmetic on a real order: with names bunched unevenly (many
// start with the same words, as real article titles do) the window's
// adapters give the entry at exactly p % and the true place of an entry, in
// all three windows (an estimate from the tree's shape was far off here).
TEST_F(StoreWindowsTest, PercentagesAndPlacesAreExactOnAnUnevenOrder) {
    const char* starts[] = {"The ", "The ", "The ", "A ", "Using ", "How to ", "Zilog "};
    for (int i = 0; i < 700; ++i) {
        char name[64], location[32], keyword[32];
        std::snprintf(name, sizeof name, "%s%c%03d", starts[(i * 7) % 7], 'a' + (i * i) % 3, i);
        std::snprintf(location, sizeof location, "Mag %c", 'A' + (i % 5) * (i % 5));
        // The squares modulo 300 take just 44 different values, so the 700 articles pile up on a
        // few keywords with unequal counts and gaps between the names.
        std::snprintf(keyword, sizeof keyword, "Key %03d", (i * i) % 300);
        ASSERT_NE(files_
                      ->addArticle(Article(name, location,
                                           {.month = static_cast<std::uint8_t>(1 + i % 12),
                                            .year = static_cast<std::uint8_t>(80 + i % 9)},
                                           {keyword}))
                      .value,
                  0u);
    }
    std::vector<store::RecPos> byName;
    // A full walk gives the true order, against which the faster look-ups are compared.
    files_->walk(store::Order::ArticleName, [&](store::RecPos p) {
        byName.push_back(p);
        return true;
    });
    ASSERT_EQ(byName.size(), 703u);
    for (int percent = 0; percent <= 100; ++percent) {
        // Rounds percent of the way from the first record to the last to the nearest place, halves
        // upward, in whole numbers. With 703 records, 1 percent is 1,504 / 200 = 7, 50 percent is
        // 351 and 100 percent is 702, the last index.
        const std::size_t ordinal = (2 * (byName.size() - 1) * percent + 100) / 200;
        EXPECT_EQ(articleCatalogue.atPercent(percent).position, byName[ordinal]) << percent;
    }
    store::ArticleRecord record;
    // The first two, a middle one and the last. byName counts from 0 and ordinal() from 1, hence
    // the i + 1.
    for (std::size_t i : {std::size_t{0}, std::size_t{1}, std::size_t{350}, std::size_t{702}}) {
        ASSERT_TRUE(articleCatalogue.read(byName[i], record).ok());
        EXPECT_EQ(articleCatalogue.ordinal(byName[i], record), i + 1);
    }

    // The same two questions for keywords and locations, in name order and in usage order, where
    // many records share a count and their places depend on how ties are ordered.
    for (int sortType : {0, 1}) {
        for (ListCatalogue* c : {static_cast<ListCatalogue*>(&keywordCatalogue),
                                 static_cast<ListCatalogue*>(&locationCatalogue)}) {
            std::vector<std::uint32_t> order;
            c->walk(sortType, [&](std::uint32_t p) {
                order.push_back(p);
                return true;
            });
            ASSERT_EQ(order.size(), c->count());
            ListRow row;
            for (int percent : {0, 13, 30, 50, 82, 100}) {
                const std::size_t ordinal = (2 * (order.size() - 1) * percent + 100) / 200;
                const std::uint32_t found = c->fraction(sortType, percent);
                EXPECT_EQ(found, order[ordinal]) << percent;
                ASSERT_TRUE(c->read(found, &row));
                // Asking for the place of the record just found has to lead back to where it was
                // found, so the two look-ups are checked against each other as well as against the
                // walk.
                EXPECT_EQ(c->ordinal(sortType, found, row), ordinal + 1);
            }
        }
    }
    EXPECT_TRUE(messages->shown().empty());
}

}  // namespace
}  // namespace lists::test
