// The help file that ships with the program, against the contexts the
// program requests.
#include "resources/HelpContexts.h"
#include "resources/HelpFile.h"
#include "resources/Menus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

using namespace resources;

TEST(ShippedHelp, EveryRequestedContextHasATopic) {
    HelpLoadResult r = LoadHelpFile(TABRIX_HELP_FILE);
    ASSERT_TRUE(r.file) << TABRIX_HELP_FILE << ":" << r.errorLine << ": " << r.error;
    for (int context : kAllHelpContexts) {
        const HelpTopic* topic = r.file->Find(context);
        // Does not stop at the first gap, so one run names each context that lacks a topic.
        EXPECT_NE(topic, nullptr) << "no topic for context " << context;
    }
}

TEST(ShippedHelp, EveryTopicCanBeReachedFromTheContents) {
    HelpLoadResult r = LoadHelpFile(TABRIX_HELP_FILE);
    ASSERT_TRUE(r.file) << r.error;
    const HelpFile& help = *r.file;
    // Holds each context that has been queued, and the queue those still to be read. The walk
    // takes from the back of the queue; the order does not matter, as only the final set is used.
    std::set<int> seen = {help.contents().context};
    std::vector<int> queue = {help.contents().context};
    while (!queue.empty()) {
        // Used without a null check: the parser refuses a file with a link to a missing topic, so
        // each link followed here has its topic.
        const HelpTopic* topic = help.Find(queue.back());
        queue.pop_back();
        for (const HelpBlock& block : topic->blocks) {
            for (const HelpSpan& span : SplitHelpLinks(block.text)) {
                // Plain text has link 0 and is passed over. Queuing a context only when it is new
                // lets the walk end although topics link back to each other.
                if (span.link != 0 && seen.insert(span.link).second)
                    queue.push_back(span.link);
            }
        }
    }
    for (const HelpTopic& topic : help.topics()) {
        EXPECT_TRUE(seen.count(topic.context))
            << "topic " << topic.context << " \"" << topic.title << "\" has no way in";
    }
}

TEST(ShippedHelp, ContextTablesAgree) {
    // Each context is listed once, and every command table points into the
    // list.
    std::vector<int> all(std::begin(kAllHelpContexts), std::end(kAllHelpContexts));
    // Sorting brings equal contexts together for adjacent_find, and binary_search below needs the
    // order as well.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    auto listed = [&](int c) { return std::binary_search(all.begin(), all.end(), c); };
    // The spans give tables of different lengths one type, so a single loop can go through them.
    for (std::span<const CommandHelp> table :
         {std::span<const CommandHelp>(kFrameCommandHelp),
          std::span<const CommandHelp>(kArticleCommandHelp),
          std::span<const CommandHelp>(kKeywordCommandHelp),
          std::span<const CommandHelp>(kLocationCommandHelp)}) {
        for (const CommandHelp& entry : table) {
            EXPECT_TRUE(listed(entry.context)) << entry.command << " -> " << entry.context;
        }
    }
    for (int kind = 1; kind <= 5; ++kind) EXPECT_TRUE(listed(CommonDialogHelpContext(kind)));
    EXPECT_EQ(CommonDialogHelpContext(3), kHelpImportDialog);
    EXPECT_EQ(CommonDialogHelpContext(4), kHelpExportDialog);
    // 0 stands for no help context, here for an unknown kind and below for a command that its
    // table does not list.
    EXPECT_EQ(CommonDialogHelpContext(0), 0);
    EXPECT_EQ(FindCommandHelp(kArticleCommandHelp, kCmdViewDescriptions), kHelpViewDescriptions);
    EXPECT_EQ(FindCommandHelp(kKeywordCommandHelp, kCmdAddArticle), 0);
}

// The Keyboard topic lists every key of the program's commands that can be
// used (not those of Cut, Paste and Clear, which stay grayed), each in one of
// its lists.
TEST(ShippedHelp, TheKeyboardTopicNamesEveryKeyThatWorks) {
    HelpLoadResult r = LoadHelpFile(TABRIX_HELP_FILE);
    ASSERT_TRUE(r.file) << r.error;
    const HelpTopic* keyboard = r.file->Find(kHelpKeyboard);
    ASSERT_NE(keyboard, nullptr);
    // Only list items are gathered, so a key named just in a paragraph does not count. The line
    // break after each keeps a key's text from matching across two items.
    std::string bullets;
    for (const HelpBlock& block : keyboard->blocks)
        if (block.kind == HelpBlockKind::kBullet)
            bullets += block.text + "\n";
    // Joins both key tables, so the standard keys for New, Open and Exit must be in the topic too.
    std::vector<Accelerator> keys(std::begin(kAccelerators), std::end(kAccelerators));
    keys.insert(keys.end(), std::begin(kStandardShortcuts), std::end(kStandardShortcuts));
    for (const Accelerator& key : keys) {
        if (key.command == kCmdCut || key.command == kCmdPaste || key.command == kCmdClear)
            continue;
        EXPECT_NE(bullets.find(key.portableText), std::string::npos) << key.portableText;
    }
}

}  // namespace
