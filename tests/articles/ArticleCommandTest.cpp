// Selection by clicks and Select All, the menu state that follows it, Copy,
// Delete, Display All, the view toggles, activation and help mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "ArticleFixture.h"
#include "platform/MessageBox.h"
#include "resources/CommandIds.h"

namespace articles::test {
namespace {

using namespace resources;

// Drives the article window without a real one: clicks and commands go through ClickArticles and
// ArticleCommand on the fixture's state, catalogue and host, and the tests read the outcome back
// from the state and from what the host recorded. The positions in a selection are compared with
// catalogue.at(i), which counts articles from 0 in the order of the list.
class ArticleCommandTest : public ArticleWindowTest {
  protected:
    void click(int line, shell::ClickKeys keys = {}) {
        ClickArticles(state, catalogue, host, line * 16 + 5, keys);
    }
    // The first flag of ClickKeys is Shift, the second Ctrl; swapping them would turn range clicks
    // into single toggles.
    static constexpr shell::ClickKeys kCtrl{false, true};
    static constexpr shell::ClickKeys kShift{true, false};
    static constexpr shell::ClickKeys kCtrlShift{true, true};
    // The result says whether the command belongs to the article window, not whether it changed
    // anything: a command that only showed its help still gives true.
    bool command(int id) { return ArticleCommand(state, catalogue, host, id); }
    // The list keeps the order in which articles were selected, so the comparisons below check the
    // sequence as well as the members.
    std::vector<std::uint32_t> selection() const { return listOf(state.selection); }
};

TEST_F(ArticleCommandTest, ClicksCtrlClicksAndShiftClicks) {
    catalogue.addNumbered(8);
    paint();
    click(2);
    EXPECT_EQ(selection(), std::vector<std::uint32_t>{catalogue.at(1)});
    click(4, kCtrl);
    click(3, kCtrl);
    EXPECT_EQ(selection(),
              (std::vector<std::uint32_t>{catalogue.at(1), catalogue.at(3), catalogue.at(2)}));
    EXPECT_TRUE(host.menuEnabled[kCmdCopy]);
    EXPECT_TRUE(host.menuEnabled[kCmdDeleteArticle]);
    EXPECT_FALSE(host.menuEnabled[kCmdEditArticle]);
    click(4, kCtrl);  // a selected article leaves the selection
    EXPECT_EQ(selection(), (std::vector<std::uint32_t>{catalogue.at(1), catalogue.at(2)}));
    click(9, kCtrl);  // an empty line changes nothing
    EXPECT_EQ(selection().size(), 2u);

    // Shift: the range from the anchor (the last article clicked alone or
    // with Ctrl) to the one clicked, in the window's order, either way.
    click(3);
    click(6, kShift);
    EXPECT_EQ(selection(), (std::vector<std::uint32_t>{catalogue.at(2), catalogue.at(3),
                                                       catalogue.at(4), catalogue.at(5)}));
    EXPECT_EQ(state.cursorRecord, catalogue.at(5));
    click(1, kShift);  // the same anchor: the range goes the other way
    EXPECT_EQ(selection(),
              (std::vector<std::uint32_t>{catalogue.at(0), catalogue.at(1), catalogue.at(2)}));
    // The anchor is still at(2), so the range is at(2) to at(7). Joined to at(0), at(1) and at(2)
    // that makes eight, because at(2), which is in both, counts once.
    click(8, kCtrlShift);  // added to what is selected
    EXPECT_EQ(selection().size(), 8u);

    click(5);  // a plain click leaves only the clicked article
    EXPECT_EQ(selection(), std::vector<std::uint32_t>{catalogue.at(4)});
    click(0);  // the blank top line stands for the top article
    EXPECT_EQ(selection(), std::vector<std::uint32_t>{catalogue.at(0)});

    click(10);  // below the last article
    EXPECT_TRUE(selection().empty());
    EXPECT_FALSE(host.menuEnabled[kCmdCopy]);
    EXPECT_FALSE(host.menuEnabled[kCmdDeleteArticle]);
    EXPECT_FALSE(host.menuEnabled[kCmdEditArticle]);
}

TEST_F(ArticleCommandTest, ImportAndExportAreAlwaysThere) {
    catalogue.addNumbered(2);
    paint();
    click(1);
    // Import and Export are always there, whatever is selected.
    for (int id : {kCmdImport, kCmdExport}) EXPECT_TRUE(host.menuEnabled.at(id)) << id;
}

// One editor and one search dialog in the whole program: while one is open,
// the commands that would open another stay grayed in every article window,
// whatever a click or an activation does to the selection.
TEST_F(ArticleCommandTest, AnOpenDialogGraysItsCommandsThroughClicksAndActivation) {
    catalogue.addNumbered(3);
    paint();
    click(1);
    for (int id : {kCmdAddArticle, kCmdEditArticle, kCmdDeleteArticle, kCmdSearchNew,
                   kCmdSearchNarrow, kCmdDisplayAll})
        EXPECT_TRUE(host.menuEnabled.at(id)) << id;

    // Setting the flag does not touch the menu by itself. The click and the activation each work
    // the menu out again, and either could wrongly enable Edit and Delete because one article is
    // selected.
    program.editorOpen = true;
    click(2);
    ActivateArticles(state, host, true);
    for (int id : {kCmdAddArticle, kCmdEditArticle, kCmdDeleteArticle})
        EXPECT_FALSE(host.menuEnabled.at(id)) << id;
    EXPECT_TRUE(host.menuEnabled.at(kCmdCopy));
    EXPECT_TRUE(host.menuEnabled.at(kCmdSearchNew));

    // Starting from a fresh program state closes the editor again, so Add and Edit must come back
    // while the search commands go gray. Each dialog grays only its own group.
    program = {};
    program.searchDialogOpen = true;
    click(1);
    for (int id : {kCmdSearchNew, kCmdSearchNarrow, kCmdDisplayAll})
        EXPECT_FALSE(host.menuEnabled.at(id)) << id;
    EXPECT_TRUE(host.menuEnabled.at(kCmdEditArticle));
    EXPECT_TRUE(host.menuEnabled.at(kCmdAddArticle));
}

// On a catalogue open for reading only, Import, Add, Edit and Delete Article
// stay grayed whatever is selected; reading, selecting, copying, searching
// and exporting go on.
TEST_F(ArticleCommandTest, AReadOnlyCatalogueGraysTheChangingCommands) {
    catalogue.addNumbered(3);
    state.readOnly = true;
    paint();
    click(1);
    for (int id : {kCmdCopy, kCmdExport, kCmdSearchNew}) EXPECT_TRUE(host.menuEnabled.at(id)) << id;
    for (int id : {kCmdImport, kCmdAddArticle, kCmdEditArticle, kCmdDeleteArticle})
        EXPECT_FALSE(host.menuEnabled.at(id)) << id;
    // Select All also updates the menu, so this checks that a larger selection does not bring
    // Delete back on a read-only catalogue.
    command(kCmdSelectAll);
    EXPECT_EQ(selection().size(), 3u);
    EXPECT_FALSE(host.menuEnabled.at(kCmdDeleteArticle));
    state.readOnly = false;
    click(1);
    for (int id : {kCmdImport, kCmdAddArticle, kCmdEditArticle, kCmdDeleteArticle})
        EXPECT_TRUE(host.menuEnabled.at(id)) << id;
}

// The program's view of the catalogue grays the same, with Undo and Redo.
TEST_F(ArticleCommandTest, AReadOnlyCatalogueAsTheProgramSeesItGraysUndoAndRedo) {
    catalogue.addNumbered(3);
    paint();
    click(1);
    // This local state hides the fixture's member of the same name and goes straight to
    // ArticleMenuState, without the host. state.readOnly is not set here, so the graying can come
    // only from the program's flag. Undo and Redo are made available first, otherwise they would
    // be gray for want of history.
    shell::ProgramState program;
    program.canUndo = program.canRedo = true;
    program.readOnly = true;
    const shell::MenuState grayed = ArticleMenuState(state, program);
    for (int id :
         {kCmdUndo, kCmdRedo, kCmdImport, kCmdAddArticle, kCmdEditArticle, kCmdDeleteArticle})
        EXPECT_EQ(grayed.enabled(id), false) << id;
    EXPECT_EQ(grayed.enabled(kCmdCopy), true);
    program.readOnly = false;
    const shell::MenuState open = ArticleMenuState(state, program);
    for (int id : {kCmdUndo, kCmdRedo, kCmdDeleteArticle}) EXPECT_EQ(open.enabled(id), true) << id;
}

TEST_F(ArticleCommandTest, SelectAllTakesTheDisplaySequenceInOrder) {
    catalogue.addNumbered(6);
    EXPECT_TRUE(command(kCmdSelectAll));
    EXPECT_EQ(selection().size(), 6u);
    EXPECT_EQ(selection().front(), catalogue.at(0));
    EXPECT_TRUE(host.menuEnabled[kCmdCopy]);

    // With a result present, the display sequence is the result in its own order, at(4) before
    // at(1). Select All replaces the six articles selected before instead of adding to them.
    state.results.add(catalogue.at(4));
    state.results.add(catalogue.at(1));
    command(kCmdSelectAll);
    EXPECT_EQ(selection(), (std::vector<std::uint32_t>{catalogue.at(4), catalogue.at(1)}));
}

// Help mode lasts for one action: the command or click shows its topic, changes nothing and
// switches the mode off. It is therefore turned on again before each of the three actions, and
// helpShown lists their topics in that order.
TEST_F(ArticleCommandTest, HelpModeShowsTheCommandsHelpInsteadOfActing) {
    catalogue.addNumbered(3);
    paint();
    host.helpModeOn = true;
    EXPECT_TRUE(command(kCmdSelectAll));
    EXPECT_TRUE(selection().empty());
    EXPECT_FALSE(host.helpModeOn);
    host.helpModeOn = true;
    click(1);
    EXPECT_TRUE(selection().empty());
    host.helpModeOn = true;
    command(kCmdViewLocations);
    EXPECT_FALSE(state.viewLocations);
    EXPECT_EQ(host.helpShown, (std::vector<int>{3003, 3013, 3012}));
    EXPECT_FALSE(command(kCmdGetInfo)) << "not the window's command";
}

struct CopyCase {
    const char* label;
    bool locations, keywords, descriptions;
    std::string expected;
};

TEST_F(ArticleCommandTest, CopyTextsByteForByte) {
    // The middle keyword is empty on purpose: Copy skips it, so the line has "one" and "two" with
    // no extra tab between them. Each keyword is followed by a tab, the last one too.
    const std::uint32_t full =
        catalogue.add({"Name", "Byte", 14, 5, 91, 3, 0, 120, {"one", "", "two"}, "Text"});
    // An article with nothing but a name shows what empty fields become: an empty location stays
    // empty between its tabs, the numbers are written as 0, and an empty description becomes one
    // blank.
    const std::uint32_t bare = catalogue.add({"Bare", "", 0, 0, 0, 0, 0, 0, {}, ""});
    // A year after 1999 as an exchange line writes it: four digits.
    const std::uint32_t later = catalogue.add({"Later", "Wired", 6, 0, 124, 0, 0, 1, {"k"}, ""});
    const CopyCase cases[] = {
        {"name only", false, false, false, "Name\r\nBare\r\nLater\r\n"},
        {"keywords only", false, true, false, "Name\tone\ttwo\t\r\nBare\t\r\nLater\tk\t\r\n"},
        {"descriptions, empty one as a blank", false, false, true,
         "Name\tText\r\nBare\t \r\nLater\t \r\n"},
        {"all views: location group, description, keywords", true, true, true,
         "Name\tByte\t14\t5\t91\t3\t0\t120\tText\tone\ttwo\t\r\n"
         "Bare\t\t0\t0\t0\t0\t0\t0\t \t\r\n"
         "Later\tWired\t6\t0\t2024\t0\t0\t1\t \tk\t\r\n"},
    };
    state.selection.add(full);  // selection order, not name order
    state.selection.add(bare);
    state.selection.add(later);
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.label);
        state.viewLocations = c.locations;
        state.viewKeywords = c.keywords;
        state.viewDescriptions = c.descriptions;
        // Emptied for each case, so a Copy that wrote nothing fails here instead of passing or
        // failing on the text of the case before.
        host.clipboard.clear();
        command(kCmdCopy);
        EXPECT_EQ(host.clipboard, c.expected);
    }
}

// Copy takes the whole selection, however long its text (here about 170,000
// bytes): 64,512 bytes was a limit of the old platform, and running into it
// claimed that memory had run out. Each line stays as it was, byte for byte.
TEST_F(ArticleCommandTest, CopyTakesTheWholeSelection) {
    platform::ScopedRecordingMessages messages;
    state.viewLocations = state.viewKeywords = state.viewDescriptions = true;
    // Full articles: 127-character name, 63-character location, largest
    // numbers, 1023-character description, 100 keywords of 63 characters.
    auto fullArticle = [](char c) {
        ArticleFields a{std::string(127, c), std::string(63, 'l'), 16, 31, 99, 255, 255, 32767};
        // The last character runs through ten digits, so the 100 keywords hold only ten different
        // texts. The length expected below counts all 100, which means Copy must not merge equal
        // ones.
        for (int i = 0; i < 100; ++i)
            a.keywords.push_back(std::string(62, 'k') + static_cast<char>('0' + i % 10));
        a.description = std::string(1023, 'd');
        return a;
    };
    for (char c = 'A'; c < 'A' + 20; ++c)
        ASSERT_TRUE(state.selection.add(catalogue.add(fullArticle(c))));
    for (int i = 0; i < 300; ++i) {
        char name[32];
        // Four digits keep all these names at 12 characters, so the 300 short lines have one
        // length and the total can be had by multiplying.
        std::snprintf(name, sizeof name, "Article %04d", i);
        ASSERT_TRUE(state.selection.add(
            catalogue.add({name, "Byte", 3, 5, 91, 1, 2, 10, {"Graphics"}, "x"})));
    }
    command(kCmdCopy);
    EXPECT_TRUE(messages->shown().empty()) << "nothing claims that memory ran out";
    // The parts are name, location, numbers, description and keywords with their tabs, then the
    // line end. The numbers "16 31 99 255 255 32767" take 17 digits and 5 tabs, hence 22; a
    // keyword is 63 characters and a tab, hence 64. That gives 7,641 bytes a line.
    const std::size_t fullLine = 127 + 1 + 63 + 1 + 22 + 1 + 1023 + 1 + 100 * 64 + 2;
    const std::string shortLine = "Article 0000\tByte\t3\t5\t91\t1\t2\t10\tx\tGraphics\t\r\n";
    // 20 lines of 7,641 and 300 of 45 bytes make 166,320, well beyond the old limit.
    EXPECT_EQ(host.clipboard.size(), 20 * fullLine + 300 * shortLine.size());
    EXPECT_EQ(host.clipboard.substr(20 * fullLine, shortLine.size()), shortLine);
    EXPECT_EQ(std::count(host.clipboard.begin(), host.clipboard.end(), '\n'), 320);
    EXPECT_EQ(host.clipboard.substr(host.clipboard.size() - 2), "\r\n");
}

TEST_F(ArticleCommandTest, DeleteAnsweredYesNoCancel) {
    platform::ScopedRecordingMessages messages;
    catalogue.addNumbered(5);
    const std::uint32_t a = catalogue.at(1), b = catalogue.at(2), c = catalogue.at(3);
    for (std::uint32_t p : {a, b, c, catalogue.at(4)}) state.results.add(p);
    for (std::uint32_t p : {a, b, c}) state.selection.add(p);
    paint();
    VScrollArticles(state, catalogue, dc, host, shell::ScrollCode::LineDown, 0);
    // One answer for each selected article, in selection order: a is deleted, b is kept, and
    // Cancel ends the loop at c.
    messages->queueAnswer(platform::Answer::Yes);
    messages->queueAnswer(platform::Answer::No);
    messages->queueAnswer(platform::Answer::Cancel);

    command(kCmdDeleteArticle);
    EXPECT_FALSE(catalogue.contains(a));
    EXPECT_TRUE(catalogue.contains(b));
    EXPECT_TRUE(catalogue.contains(c));
    // Both answered articles leave the selection and the result, b too although it stays in the
    // catalogue. c was cancelled and keeps its place in both. With a gone, catalogue.at(3) is the
    // article that was at(4) before.
    EXPECT_EQ(selection(), std::vector<std::uint32_t>{c});
    EXPECT_EQ(listOf(state.results), (std::vector<std::uint32_t>{c, catalogue.at(3)}));
    ASSERT_EQ(messages->shown().size(), 3u);
    const auto& box = messages->shown()[0];
    EXPECT_EQ(box.text, "Delete article 'Article 0002'?");
    EXPECT_EQ(box.caption, "");
    EXPECT_EQ(box.icon, platform::Icon::Question);
    EXPECT_EQ(box.buttons, platform::Buttons::YesNoCancel);
    EXPECT_EQ(box.defaultButton, 1);
    EXPECT_EQ(messages->shown()[1].text, "Delete article 'Article 0003'?");
    EXPECT_EQ(state.topRecord, 0u);
    EXPECT_EQ(state.topIndex, 0u);
    // The others are told once for the whole command, not once per article.
    EXPECT_EQ(host.notifications, 1);
    EXPECT_TRUE(host.menuEnabled.at(kCmdCopy)) << "one article is still selected";
    EXPECT_TRUE(host.menuEnabled.at(kCmdDeleteArticle));
}

TEST_F(ArticleCommandTest, DeletingTheWholeSelectionGraysCopyAndDelete) {
    platform::ScopedRecordingMessages messages;
    catalogue.addNumbered(3);
    paint();
    click(1);
    click(2, kCtrl);
    ASSERT_TRUE(host.menuEnabled.at(kCmdCopy));
    messages->queueAnswer(platform::Answer::Yes);
    // The article answered No is kept but still leaves the selection. Nothing is selected
    // afterwards, so the menu must go gray although two articles remain in the catalogue.
    messages->queueAnswer(platform::Answer::No);
    command(kCmdDeleteArticle);
    EXPECT_TRUE(selection().empty());
    EXPECT_EQ(catalogue.count().value, 2u);
    EXPECT_FALSE(host.menuEnabled.at(kCmdCopy));
    EXPECT_FALSE(host.menuEnabled.at(kCmdDeleteArticle));
}

TEST_F(ArticleCommandTest, AFailedDeleteEndsTheLoop) {
    platform::ScopedRecordingMessages messages;
    catalogue.addNumbered(3);
    state.selection.add(catalogue.at(0));
    state.selection.add(catalogue.at(1));
    // The catalogue refuses to remove the first article. The loop stops there: the second is not
    // asked about, which is why one answer is enough, and both stay selected. The notification is
    // still sent.
    catalogue.failRemove = catalogue.at(0);
    messages->queueAnswer(platform::Answer::Yes);
    command(kCmdDeleteArticle);
    EXPECT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(selection().size(), 2u);
    EXPECT_EQ(catalogue.count().value, 3u);
    EXPECT_EQ(host.notifications, 1);
}

TEST_F(ArticleCommandTest, DisplayAllKeepsTheSelectionAndActivationRestoresTheMenu) {
    catalogue.addNumbered(4);
    state.results.add(catalogue.at(2));
    paint();
    click(1);
    EXPECT_EQ(selection(), std::vector<std::uint32_t>{catalogue.at(2)});
    command(kCmdDisplayAll);
    EXPECT_TRUE(state.results.empty());
    EXPECT_EQ(state.topRecord, 0u);
    EXPECT_EQ(selection(), std::vector<std::uint32_t>{catalogue.at(2)});
    // Display All grays these three although an article is still selected. Only the activation
    // below works them out from the selection again.
    EXPECT_FALSE(host.menuEnabled[kCmdCopy]);
    EXPECT_FALSE(host.menuEnabled[kCmdDeleteArticle]);
    EXPECT_FALSE(host.menuEnabled[kCmdEditArticle]);
    paint();
    EXPECT_EQ(fillColorOfLine(3), platform::SystemColor::Highlight);

    // Set directly in the state, without the command, so the check mark in the menu can come only
    // from the activation.
    state.viewKeywords = true;
    host.focus = false;
    ActivateArticles(state, host, true);
    EXPECT_TRUE(host.focus);
    EXPECT_TRUE(host.frameMenuActive);
    EXPECT_TRUE(host.menuEnabled[kCmdCopy]);
    EXPECT_TRUE(host.menuEnabled[kCmdDeleteArticle]);
    EXPECT_TRUE(host.menuEnabled[kCmdEditArticle]);
    EXPECT_TRUE(host.menuChecked[kCmdViewKeywords]);
    EXPECT_FALSE(host.menuChecked[kCmdViewLocations]);
    ActivateArticles(state, host, false);
    EXPECT_FALSE(host.frameMenuActive);
}

TEST_F(ArticleCommandTest, ViewTogglesFlipCheckAndRepaintWithErasing) {
    catalogue.addNumbered(2);
    command(kCmdViewLocations);
    command(kCmdViewDescriptions);
    command(kCmdViewDescriptions);
    EXPECT_TRUE(state.viewLocations);
    EXPECT_FALSE(state.viewDescriptions);
    EXPECT_TRUE(host.menuChecked[kCmdViewLocations]);
    EXPECT_FALSE(host.menuChecked[kCmdViewDescriptions]);
    // One erasing repaint for each of the three toggles, including the one that turns descriptions
    // off again.
    EXPECT_EQ(host.erasures, 3);
    paint();
    EXPECT_EQ(state.lineTable[3], 1) << "two lines per article now";
}

}  // namespace
}  // namespace articles::test
