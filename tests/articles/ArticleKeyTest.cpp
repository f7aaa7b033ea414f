// The article window's keyboard: the cursor over blocks of different
// heights, its focus frame, Shift selection, Space, Enter, Delete and the
// Menu key, so that a keyboard-only user can select, copy and delete.
#include <gtest/gtest.h>

#include "ArticleFixture.h"
#include "platform/MessageBox.h"
#include "resources/CommandIds.h"

namespace articles::test {
namespace {

using shell::KeyOutcome;
using shell::ListKey;

class ArticleKeyTest : public ArticleWindowTest {
  protected:
    KeyOutcome key(ListKey k, bool shift = false) {
        return ArticleKeyDown(state, catalogue, dc, host, program, k, shift);
    }
    std::vector<std::uint32_t> selection() const { return listOf(state.selection); }
};

TEST_F(ArticleKeyTest, TheCursorStaysWhollyVisibleOverWrappedBlocks) {
    state.viewLocations = true;  // two lines per article: five fit in lines 1 to 10
    catalogue.addNumbered(12);
    paint();
    key(ListKey::Down);
    EXPECT_EQ(state.cursorRecord, catalogue.at(0));
    paint();
    const auto frame = findOp(platform::RecordingDeviceContext::Op::FocusRect, 16);
    ASSERT_TRUE(frame) << "the cursor's block carries the focus frame";
    EXPECT_EQ(frame->rect, (platform::Rect{0, 16, 1200, 3 * 16}));
    for (int i = 0; i < 5; ++i) key(ListKey::Down);
    EXPECT_EQ(state.cursorRecord, catalogue.at(5));
    EXPECT_EQ(state.topRecord, catalogue.at(1)) << "article 6 is the last wholly visible one";
    key(ListKey::PageDown);  // the view pages to article 7, the cursor with it
    EXPECT_EQ(state.topIndex, 7u);
    EXPECT_EQ(state.cursorIndex, 11u);
    key(ListKey::Home);
    EXPECT_EQ(state.topIndex, 1u);
    EXPECT_EQ(state.cursorRecord, catalogue.at(0));
    host.focus = false;
    paint();
    EXPECT_FALSE(findOp(platform::RecordingDeviceContext::Op::FocusRect, 16))
        << "no frame without the focus";
}

TEST_F(ArticleKeyTest, SelectCopyAndDeleteWithTheKeysOnly) {
    catalogue.addNumbered(6);
    paint();
    key(ListKey::Down);
    key(ListKey::Down, true);
    key(ListKey::Down, true);
    EXPECT_EQ(selection(),
              (std::vector<std::uint32_t>{catalogue.at(0), catalogue.at(1), catalogue.at(2)}));
    EXPECT_TRUE(host.menuEnabled[resources::kCmdCopy]);
    key(ListKey::Down);
    key(ListKey::Down);
    key(ListKey::Space);  // adds the fifth article
    EXPECT_EQ(selection().size(), 4u);
    EXPECT_EQ(selection().back(), catalogue.at(4));
    ArticleCommand(state, catalogue, host, resources::kCmdCopy);
    EXPECT_EQ(host.clipboard, "Article 0001\r\nArticle 0002\r\nArticle 0003\r\nArticle 0005\r\n");

    platform::ScopedRecordingMessages boxes;
    for (int i = 0; i < 4; ++i) boxes->queueAnswer(platform::Answer::Yes);
    EXPECT_EQ(key(ListKey::Delete), KeyOutcome::Handled);
    ASSERT_EQ(boxes->shown().size(), 4u) << "every article is asked for";
    EXPECT_EQ(boxes->shown()[0].text, "Delete article 'Article 0001'?");
    EXPECT_EQ(catalogue.count().value, 2u);
    EXPECT_TRUE(selection().empty());
    EXPECT_EQ(state.cursorRecord, 0u) << "the catalogue changed: the cursor starts again";
    EXPECT_EQ(key(ListKey::Delete), KeyOutcome::Handled);
    EXPECT_EQ(boxes->shown().size(), 4u) << "nothing selected, nothing asked";
}

TEST_F(ArticleKeyTest, EnterSelectsTheCursorsArticleAndTheMenuKeyAsksForTheContextMenu) {
    catalogue.addNumbered(4);
    paint();
    EXPECT_EQ(key(ListKey::Enter), KeyOutcome::Handled) << "no cursor yet";
    EXPECT_TRUE(selection().empty());
    key(ListKey::Down);
    key(ListKey::Down);
    key(ListKey::Space);
    key(ListKey::Down);
    // As a double click: the cursor's article alone is selected and is to be
    // edited, unless the editor is open already.
    EXPECT_EQ(key(ListKey::Enter), KeyOutcome::OpenEntry);
    EXPECT_EQ(selection(), std::vector<std::uint32_t>{catalogue.at(2)});
    program.editorOpen = true;
    EXPECT_EQ(key(ListKey::Enter), KeyOutcome::Handled);
    program.editorOpen = false;
    EXPECT_EQ(key(ListKey::Menu), KeyOutcome::ContextMenu);

    host.helpModeOn = true;  // the keys keep their help meaning
    key(ListKey::Down);
    EXPECT_EQ(state.cursorRecord, catalogue.at(2));
    key(ListKey::Space);
    EXPECT_EQ(selection().size(), 1u);
}

TEST_F(ArticleKeyTest, AClickPutsTheCursorOnTheArticleClicked) {
    state.viewDescriptions = true;
    catalogue.addNumbered(8);
    paint();
    ClickArticles(state, catalogue, host, 5 * 16 + 3);  // the third block
    EXPECT_EQ(state.cursorRecord, catalogue.at(2));
    EXPECT_EQ(state.cursorIndex, 3u);
    key(ListKey::Down, true);
    EXPECT_EQ(selection(), (std::vector<std::uint32_t>{catalogue.at(2), catalogue.at(3)}));
}

}  // namespace
}  // namespace articles::test
