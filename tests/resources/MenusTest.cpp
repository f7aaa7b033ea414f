/*
 * Checks the constant menu and accelerator tables against expectations written out by hand. Layout
 * turns a menu into strings, so its whole order of popups, items and separators can be compared at
 * once. Other tests look up single items with FindMenuItem or walk kMenus for rules that hold in
 * each menu: mnemonics, and the flags at loading. The accelerator test then ties the key tables to
 * the menus through the command ids. The tables are only read, so the tests do not depend on each
 * other.
 */
#include "resources/Menus.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace resources;

// A menu written as popup titles and item ids, "-" for a separator.
std::vector<std::string> Layout(const Menu& menu) {
    // Gives one string for each popup, for example "&Sort: 150 151". The title keeps its
    // ampersand, so a moved popup mnemonic shows up as a difference too.
    std::vector<std::string> out;
    for (const MenuPopup& popup : menu.popups) {
        std::string line = std::string(popup.title) + ":";
        for (const MenuItem& item : popup.items) {
            line += item.IsSeparator() ? " -" : " " + std::to_string(item.id);
        }
        out.push_back(line);
    }
    return out;
}

TEST(Menus, LayoutsOfTheFourMenus) {
    // The parts that several menus share are written once, so a change to a shared popup is made
    // here in one place and has to hold in each menu that uses it.
    const std::string help = "&Help: 170 171 172 173 174 - 175";
    const std::string window = "&Window: 160 161 162 163 - 164";
    EXPECT_EQ(Layout(kMenuInit),
              (std::vector<std::string>{"&File: 100 101 - 108",
                                        "&Edit: 110 121 - 111 112 113 114 115 - 119 120", help}));
    EXPECT_EQ(
        Layout(kMenuArticle),
        (std::vector<std::string>{"&File: 100 101 102 - 103 104 109 - 105 106 107 - 108",
                                  "&Edit: 110 121 - 111 112 113 114 115 - 116 117 118 - 119 120",
                                  "&Search: 130 131 133 - 134 135 - 132",
                                  "&View: 140 141 142 - 143 144 145 146", window, help}));
    // Shared by the keyword and location menus only. The article menu has 103, 104 and 109 as
    // well, and the initial menu lacks 102, so those two are written out.
    const std::string file = "&File: 100 101 102 - 105 106 107 - 108";
    EXPECT_EQ(Layout(kMenuKeyword),
              (std::vector<std::string>{
                  file, "&Edit: 110 121 - 111 112 113 114 115 - 180 181 182 - 119 120",
                  "&Sort: 150 151", window, help}));
    EXPECT_EQ(
        Layout(kMenuLocation),
        (std::vector<std::string>{file, "&Edit: 110 121 - 111 112 113 114 115 - 183 184 - 119 120",
                                  "&Sort: 150 151", window, help}));
}

TEST(Menus, WindowListPopupAndLookupByName) {
    // windowPopup is an index into the menu's popups. The initial menu has no Window popup, so its
    // index leads to File instead; code that uses it must not take the title for granted.
    EXPECT_STREQ(kMenuInit.popups[kMenuInit.windowPopup].title, "&File");
    for (const Menu* menu : {&kMenuArticle, &kMenuKeyword, &kMenuLocation}) {
        EXPECT_STREQ(menu->popups[menu->windowPopup].title, "&Window") << menu->name;
    }
    // The result is compared by address: the lookup returns the table itself, not an equal menu.
    // Names have to match in letter case.
    EXPECT_EQ(FindMenu("MenuLocation"), &kMenuLocation);
    EXPECT_EQ(FindMenu("MenuInit"), &kMenuInit);
    EXPECT_EQ(FindMenu("menuinit"), nullptr);
}

TEST(Menus, TextsMnemonicsAndShortcutTexts) {
    struct Case {
        const Menu* menu;
        int id;
        const char* text;
    };
    // A tab parts the label from the shortcut text. Clear has the tab with nothing after it, while
    // Close has no tab at all. One id can have different texts in different menus, as
    // kCmdSortByName does, so each case names its menu.
    const Case cases[] = {
        {&kMenuInit, kCmdExit, "E&xit\tCtrl+Q"},
        {&kMenuKeyword, kCmdNew, "&New...\tCtrl+N"},
        {&kMenuArticle, kCmdOpen, "&Open...\tCtrl+O"},
        {&kMenuArticle, kCmdClose, "&Close"},
        {&kMenuArticle, kCmdUndo, "&Undo\tCtrl+Z"},
        {&kMenuKeyword, kCmdRedo, "&Redo\tCtrl+Y"},
        {&kMenuKeyword, kCmdMergeKeywords, "Mer&ge Selected Keywords..."},
        {&kMenuLocation, kCmdRenameLocation, "Rena&me Location..."},
        {&kMenuLocation, kCmdShowRun, "&Show Run..."},
        {&kMenuKeyword, kCmdMagazineRuns, "Magazine &Runs..."},
        {&kMenuArticle, kCmdClear, "Cl&ear\t"},
        {&kMenuArticle, kCmdAddArticle, "Add Artic&le...\tCtrl+A"},
        {&kMenuArticle, kCmdSelectAll, "Select &All\tCtrl+Shift+A"},
        {&kMenuArticle, kCmdSearchNew, "&New..."},
        {&kMenuArticle, kCmdViewLocations, "&Locations"},
        {&kMenuArticle, kCmdViewKeywords, "&Keywords"},
        {&kMenuArticle, kCmdViewDescriptions, "&Descriptions"},
        {&kMenuArticle, kCmdArticlesByName, "By &Name"},
        {&kMenuArticle, kCmdArticlesByIssue, "By &Magazine and Issue"},
        {&kMenuArticle, kCmdArticlesByDate, "By Da&te"},
        {&kMenuArticle, kCmdArticlesByPage, "By &Page Within Issue"},
        {&kMenuKeyword, kCmdSortByName, "By &Keyword"},
        {&kMenuLocation, kCmdSortByName, "By &Location"},
        {&kMenuLocation, kCmdSortByUsage, "By &Usage"},
        {&kMenuLocation, kCmdArrangeIcons, "Arrange &Icons"},
        {&kMenuInit, kCmdHelpOnHelp, "&How to Use Help"},
        {&kMenuKeyword, kCmdAbout, "&About Tabrix..."},
    };
    for (const Case& c : cases) {
        const MenuItem* item = FindMenuItem(*c.menu, c.id);
        // Leaves the test when the item is missing, as the next line reads through the pointer.
        ASSERT_NE(item, nullptr) << c.menu->name << " " << c.id;
        EXPECT_STREQ(item->text, c.text) << c.menu->name << " " << c.id;
    }
    // The View popup's mnemonics are each its own.
    std::string mnemonics;
    // Index 3 is View in the article menu, after File, Edit and Search; a popup put before it
    // would shift the index. D belongs to "&Descriptions", so "By Da&te" has to take T.
    for (const MenuItem& item : kMenuArticle.popups[3].items) {
        if (item.IsSeparator())
            continue;
        const char* amp = std::strchr(item.text, '&');
        ASSERT_NE(amp, nullptr) << item.text;
        // std::toupper is undefined for negative values other than EOF, and a plain char may be
        // negative, hence the cast to unsigned char first.
        const char key = static_cast<char>(std::toupper(static_cast<unsigned char>(amp[1])));
        EXPECT_EQ(mnemonics.find(key), std::string::npos) << item.text;
        mnemonics += key;
    }
    // A command that a menu does not have gives null, even if another menu has it.
    EXPECT_EQ(FindMenuItem(kMenuKeyword, kCmdAddArticle), nullptr);
    EXPECT_EQ(FindMenuItem(kMenuLocation, kCmdRenameKeyword), nullptr);
    EXPECT_EQ(FindMenuItem(kMenuInit, kCmdClose), nullptr);
}

// Every item and every popup has a mnemonic, and no two items of a popup
// (nor two popups of a menu) share one, so that each is reached by its
// letter.
TEST(Menus, EveryItemHasAMnemonicOfItsOwn) {
    // Returns the letter after the first ampersand in upper case, so "Mer&ge" gives G and letters
    // that differ only in case count as the same. The result is '\0' if there is no ampersand or
    // nothing follows it.
    auto mnemonic = [](const char* text) {
        const char* amp = std::strchr(text, '&');
        return amp && amp[1] ? static_cast<char>(std::toupper(static_cast<unsigned char>(amp[1])))
                             : '\0';
    };
    for (const Menu* menu : kMenus) {
        std::set<char> popups;
        for (const MenuPopup& popup : menu->popups) {
            // The second member of insert's result is false if the letter was already in the set,
            // so a repeated letter fails here.
            EXPECT_TRUE(popups.insert(mnemonic(popup.title)).second)
                << menu->name << " " << popup.title;
            // Starts empty for each popup, since a letter has to be unique only among the items
            // open together. In the article menu, "&New..." and "By &Name" can both use N because
            // they are in different popups.
            std::set<char> items;
            for (const MenuItem& item : popup.items) {
                if (item.IsSeparator())
                    continue;
                const char m = mnemonic(item.text);
                EXPECT_NE(m, '\0') << menu->name << ": " << item.text;
                EXPECT_TRUE(items.insert(m).second) << menu->name << " " << popup.title << ": "
                                                    << item.text << " shares its letter";
            }
        }
    }
}

TEST(Menus, GrayedAsLoaded) {
    for (const Menu* menu : kMenus) {
        for (const MenuPopup& popup : menu->popups) {
            for (const MenuItem& item : popup.items) {
                if (item.IsSeparator())
                    continue;
                // The range takes in whatever id lies between kCmdUndo and kCmdClear, so a new
                // command numbered there would be expected grayed as well. Select All and Get Info
                // are grayed in the initial menu only.
                bool grayed =
                    (item.id >= kCmdUndo && item.id <= kCmdClear) || item.id == kCmdRedo ||
                    (menu == &kMenuInit && (item.id == kCmdSelectAll || item.id == kCmdGetInfo));
                EXPECT_EQ((item.flags & kMenuGrayed) != 0, grayed) << menu->name << " " << item.id;
                EXPECT_EQ(item.flags & kMenuChecked, 0u) << menu->name << " " << item.id;
                // This too relies on the numbering: the commands from kCmdViewLocations to
                // kCmdArticlesByPage have to stay in one run. Checkable is a separate flag from
                // checked, which no item has at loading.
                bool checkable = (item.id >= kCmdViewLocations && item.id <= kCmdArticlesByPage) ||
                                 item.id == kCmdSortByName || item.id == kCmdSortByUsage;
                EXPECT_EQ((item.flags & kMenuCheckable) != 0, checkable)
                    << menu->name << " " << item.id;
            }
        }
    }
}

TEST(Menus, AcceleratorTable) {
    struct Key {
        int key;
        unsigned modifiers;
        int command;
    };
    // The rows are compared by index, so their order counts as well as their content. A command
    // may have several rows: Undo has Alt+Backspace and Ctrl+Z.
    const Key expected[] = {
        {kVkBack, kAccelAlt, kCmdUndo},    {'Z', kAccelCtrl, kCmdUndo},
        {'Y', kAccelCtrl, kCmdRedo},       {kVkDelete, kAccelShift, kCmdCut},
        {'X', kAccelCtrl, kCmdCut},        {kVkInsert, kAccelCtrl, kCmdCopy},
        {'C', kAccelCtrl, kCmdCopy},       {kVkInsert, kAccelShift, kCmdPaste},
        {'V', kAccelCtrl, kCmdPaste},      {kVkDelete, 0, kCmdClear},
        {'A', kAccelCtrl, kCmdAddArticle}, {'F', kAccelCtrl, kCmdFilter},
        {kVkF4, kAccelShift, kCmdTile},    {kVkF5, kAccelShift, kCmdCascade},
    };
    // Has to stop the test if the sizes differ, or the loop could read past the end of the shorter
    // table.
    ASSERT_EQ(std::size(kAccelerators), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(kAccelerators[i].key, expected[i].key) << i;
        EXPECT_EQ(kAccelerators[i].modifiers, expected[i].modifiers) << i;
        EXPECT_EQ(kAccelerators[i].command, expected[i].command) << i;
    }
    // Every accelerated command is an item of the article menu.
    for (const Accelerator& a : kAccelerators) {
        // The article menu is the one to ask because the table includes kCmdAddArticle, which the
        // keyword menu does not have.
        EXPECT_NE(FindMenuItem(kMenuArticle, a.command), nullptr) << a.portableText;
    }
    // The standard keys for New, Open and Exit take no key of the table, and
    // their commands are in every menu.
    for (const Accelerator& s : kStandardShortcuts) {
        // Two entries clash only if both key and modifiers are equal. Delete, for example, is in
        // the table twice, alone for Clear and with Shift for Cut.
        for (const Accelerator& a : kAccelerators)
            EXPECT_FALSE(a.key == s.key && a.modifiers == s.modifiers) << s.portableText;
        for (const Menu* menu : kMenus)
            EXPECT_NE(FindMenuItem(*menu, s.command), nullptr) << s.portableText;
    }
}

}  // namespace
