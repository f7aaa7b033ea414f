// The article window after a change of the catalogue's undo history: it
// keeps its place and its result, its articles follow to their new
// positions, those that leave the result are said, and the editor's stored
// article is selected and in view.
#include "ArticleFixture.h"
#include "resources/CommandIds.h"

namespace articles::test {
namespace {

class ArticleChangeTest : public ArticleWindowTest {
  protected:
    // The change as the store reports it: the positions taken away and
    // those put in, pair by pair (0 where there is none).
    static store::ChangeOutcome Moves(std::vector<store::RecPos> removed,
                                      std::vector<store::RecPos> put) {
        store::ChangeOutcome outcome;
        outcome.removed = std::move(removed);
        outcome.positions = std::move(put);
        return outcome;
    }
    // Replaces the article at `position` by `fields` (at a new position).
    store::RecPos replace(store::RecPos position, const ArticleFields& fields) {
        catalogue.remove(position);
        return catalogue.add(fields);
    }
    void follow(const ArticlePlace& place, const store::ChangeOutcome& outcome) {
        FollowArticleChange(state, catalogue, host, place, outcome);
    }
    std::string nameAt(store::RecPos position) {
        store::ArticleRecord r;
        return catalogue.read(position, r).ok() ? std::string(store::TextOf(r.name)) : "";
    }
};

TEST_F(ArticleChangeTest, TheWholeCatalogueKeepsItsPlaceAndTheArticlesFollow) {
    catalogue.addNumbered(30);
    paint();
    VScrollArticles(state, catalogue, dc, host, shell::ScrollCode::PageDown, 0);
    const store::RecPos top = state.topRecord;
    const std::uint32_t topIndex = state.topIndex;
    ASSERT_GT(topIndex, 1u);
    const store::RecPos edited = catalogue.at(topIndex + 1);  // below the top
    const store::RecPos other = catalogue.at(2);
    state.selection.add(edited);
    state.selection.add(other);
    shell::PlaceCursor(state, edited, topIndex + 2);

    // The article is changed (its name stays in its place): it is the same
    // article at a new position for the selection and the cursor.
    ArticlePlace place = NoteArticlePlace(state, catalogue);
    const store::RecPos changed = replace(edited, {nameAt(edited), "Byte"});
    follow(place, Moves({edited}, {changed}));
    EXPECT_EQ(state.topRecord, top);
    EXPECT_EQ(state.topIndex, topIndex);
    EXPECT_EQ(listOf(state.selection), (std::vector<std::uint32_t>{changed, other}));
    EXPECT_EQ(state.cursorRecord, changed);
    EXPECT_EQ(state.cursorIndex, topIndex + 2);

    // The top article is deleted: the one after it comes to the top, and a
    // deleted article leaves the selection.
    const store::RecPos after = catalogue.at(topIndex);
    state.selection.add(top);
    place = NoteArticlePlace(state, catalogue);
    catalogue.remove(top);
    follow(place, Moves({top}, {0}));
    EXPECT_EQ(state.topRecord, after);
    EXPECT_EQ(state.topIndex, topIndex);
    EXPECT_FALSE(state.selection.contains(top));
    EXPECT_EQ(host.scrollRange(shell::ScrollBar::Vertical).pos,
              shell::ThumbOf(state, catalogue.count().value));
    EXPECT_TRUE(host.notes.empty());
}

TEST_F(ArticleChangeTest, AResultKeepsWhatStillMatchesAndSaysWhatLeft) {
    store::RecPos a = catalogue.add({"Alpha sort", "Byte", 0, 0, 0, 0, 0, 0, {"Sorting"}});
    const store::RecPos b = catalogue.add({"Beta sort", "Byte", 0, 0, 0, 0, 0, 0, {"Sorting"}});
    const store::RecPos c = catalogue.add({"Gamma sort", "Byte", 0, 0, 0, 0, 0, 0, {"Sorting"}});
    catalogue.add({"Delta memory", "Byte", 0, 0, 0, 0, 0, 0, {"Memory"}});
    state.searchKeywords[0] = "Sort*";
    for (store::RecPos p : {c, a, b}) state.results.add(p);
    paint();
    state.topRecord = a;
    state.topIndex = 2;

    struct Case {
        const char* what;
        ArticleFields changed;  // what `a` becomes
        bool stays;
    };
    const Case cases[] = {
        {"still a sorting article",
         {"Alpha sorted", "PC World", 0, 0, 0, 0, 0, 0, {"Sorting"}},
         true},
        {"no longer one", {"Alpha memory", "Byte", 0, 0, 0, 0, 0, 0, {"Memory"}}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        host.notes.clear();
        state.results.clear();
        for (store::RecPos p : {c, a, b}) state.results.add(p);
        state.topRecord = a;
        const ArticlePlace place = NoteArticlePlace(state, catalogue);
        const store::RecPos now = replace(a, k.changed);
        follow(place, Moves({a}, {now}));
        if (k.stays) {
            EXPECT_EQ(listOf(state.results), (std::vector<std::uint32_t>{c, now, b}));
            EXPECT_EQ(state.topRecord, now);
            EXPECT_TRUE(host.notes.empty());
        } else {
            EXPECT_EQ(listOf(state.results), (std::vector<std::uint32_t>{c, b}));
            EXPECT_EQ(state.topRecord, b) << "the article after it comes to the top";
            EXPECT_EQ(host.notes, std::vector<std::string>{
                                      "'Alpha memory' no longer matches the search and has left "
                                      "the result."});
        }
        // Put back for the next case, outside the result.
        catalogue.remove(now);
        a = catalogue.add({"Alpha sort", "Byte", 0, 0, 0, 0, 0, 0, {"Sorting"}});
    }

    // A new article that matches comes at the result's end; one that does
    // not stays out of it.
    state.results.clear();
    for (store::RecPos p : {c, a, b}) state.results.add(p);
    const ArticlePlace place = NoteArticlePlace(state, catalogue);
    const store::RecPos matching =
        catalogue.add({"Epsilon sort", "Byte", 0, 0, 0, 0, 0, 0, {"Sorting"}});
    const store::RecPos other = catalogue.add({"Zeta", "Byte", 0, 0, 0, 0, 0, 0, {"Memory"}});
    follow(place, Moves({0, 0}, {matching, other}));
    EXPECT_EQ(listOf(state.results), (std::vector<std::uint32_t>{c, a, b, matching}));
}

TEST_F(ArticleChangeTest, AfterAChangeThatMayHaveBrokenTheCatalogueTheWindowStartsAgain) {
    catalogue.addNumbered(5);
    state.selection.add(catalogue.at(3));
    state.results.add(catalogue.at(3));
    state.topRecord = catalogue.at(3);
    state.topIndex = 1;
    store::ChangeOutcome broken;
    broken.end = store::ChangeEnd::Broken;
    follow(NoteArticlePlace(state, catalogue), broken);
    EXPECT_TRUE(state.selection.empty());
    EXPECT_TRUE(state.results.empty());
    EXPECT_EQ(state.topRecord, 0u);

    // One that was undone at once moved nothing.
    state.selection.add(catalogue.at(2));
    store::ChangeOutcome undone;
    undone.end = store::ChangeEnd::RolledBack;
    follow(NoteArticlePlace(state, catalogue), undone);
    EXPECT_EQ(listOf(state.selection), std::vector<std::uint32_t>{catalogue.at(2)});
}

TEST_F(ArticleChangeTest, TheStoredArticleIsSelectedAndInView) {
    catalogue.addNumbered(40);
    paint();
    state.selection.add(catalogue.at(0));
    const store::RecPos stored = catalogue.at(30);  // far below the window
    ShowStoredArticle(state, catalogue, dc, host, stored);
    EXPECT_EQ(listOf(state.selection), std::vector<std::uint32_t>{stored});
    EXPECT_EQ(state.cursorRecord, stored);
    EXPECT_EQ(state.cursorIndex, 31u);
    paint();
    bool drawn = false;
    for (int line = 1; line <= 10; ++line)
        for (const Op& op : textsOnLine(line)) drawn = drawn || op.text == "Article 0031";
    EXPECT_TRUE(drawn) << "scrolled into view";
    EXPECT_TRUE(host.notes.empty());

    // In a result that does not hold it: said, and the window stays as it is.
    state.results.add(catalogue.at(1));
    state.reset();
    ShowStoredArticle(state, catalogue, dc, host, catalogue.at(5));
    EXPECT_EQ(listOf(state.selection), std::vector<std::uint32_t>{stored});
    ASSERT_EQ(host.notes.size(), 1u);
    EXPECT_NE(host.notes[0].find("'Article 0006' is stored; it does not match the search"),
              std::string::npos);
}

}  // namespace
}  // namespace articles::test
