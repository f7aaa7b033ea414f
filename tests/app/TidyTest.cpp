// Keeping keywords and locations tidy in the running program: the keyword and
// location windows' commands with their dialogs, Edit > Undo and Redo for
// them and for the article window's Delete, the menu states, and the menu of
// the right mouse button.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QValidator>

#include "ShellFixture.h"
#include "platform/qt/Cp1252Text.h"
#include "resources/CommandIds.h"
#include "resources/HelpContexts.h"
#include "shell/Dialogs.h"
#include "shell/Help.h"

namespace {

using namespace resources;

// Presses OK; a dialog that stays open (OK grayed) is a failure and is
// closed, so that the test goes on.
void PressOk(QDialog* d) {
    auto* ok = Child<QPushButton>(d, "okButton");
    EXPECT_TRUE(ok->isEnabled());
    // A click on a disabled button does nothing, so when OK is grayed the dialog is still visible
    // afterwards and the next step has to close it.
    ok->click();
    if (d->isVisible())
        d->reject();
}

using support::Article;

// The fixture for every test below: a catalogue of four articles opened in slot 0, with its
// keyword and location windows at hand. The tests compare whole lists of keywords and locations,
// so a change to the articles in SetUp changes the expected counts in nearly all of them.
class TidyTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        file_ = path("MAGS.DAT");
        // Chosen so that the spellings collide. Three spellings of one keyword stand in three
        // articles, and Ligatures holds two of them. Hyphens and Pixels have a single keyword
        // each. The June issue is written both BYTE and Byte, yet the two share one location
        // record, listed as "BYTE 6 2".
        MakeCatalogueFile(
            file_, {Article("Kerning", "Byte", {.month = 5, .year = 90}, {"Typesetting", "Fonts"}),
                    Article("Hyphens", "Byte", {.month = 5, .year = 90}, {"type-setting"}),
                    Article("Ligatures", "BYTE", {.month = 6, .year = 90},
                            {"TeX typesetting", "type-setting"}),
                    Article("Pixels", "Byte", {.month = 6, .year = 90}, {"Graphics"})});
        // The file has to exist before start-up opens it. A fatal failure in SetUp keeps
        // GoogleTest from running the test body, so the tests may use slot 0 without checking it.
        ASSERT_TRUE(start({file_}));
        // Both windows are found through the article window of the same catalogue. The pointers
        // are only borrowed, for as long as that catalogue stays open.
        keywords_ = KeywordOf(article(0));
        locations_ = LocationOf(article(0));
        ASSERT_NE(keywords_, nullptr);
    }

    store::Catalogue& files() { return catalogue(0)->files(); }

    // The keywords as the keyword window lists them: "name count".
    std::vector<std::string> Keywords() {
        std::vector<std::string> out;
        store::KeywordRecord k;
        // The walk goes by name and hands over record positions, not records, so each one is read
        // into the same buffer k. Returning true asks for the next position.
        files().walk(store::Order::KeywordName, [&](store::RecPos p) {
            EXPECT_TRUE(files().read(p, k).ok());
            out.push_back(std::string(store::TextOf(k.name)) + " " + std::to_string(k.count));
            return true;
        });
        return out;
    }
    std::vector<std::string> Locations() {
        std::vector<std::string> out;
        store::LocationRecord l;
        files().walk(store::Order::LocationName, [&](store::RecPos p) {
            EXPECT_TRUE(files().read(p, l).ok());
            // The month is part of the line because two issues can differ in nothing else, as
            // "Byte 5 2" and "BYTE 6 2" nearly do. The year is left out, since the fixture has
            // only 1990.
            out.push_back(std::string(store::TextOf(l.name)) + " " + std::to_string(l.month) + " " +
                          std::to_string(l.count));
            return true;
        });
        return out;
    }

    // Selects the keywords (or locations) of these names, in this order,
    // and makes the window active.
    void Select(ListWindow* window, std::initializer_list<const char*> names) {
        // Commands sent to the frame act on the active window, so the window is activated before
        // its selection is set.
        frame()->mdiArea()->setActiveSubWindow(window->subWindow());
        window->state().selection.clear();
        // The window alone decides which kind of record is looked up. Keywords are found by name,
        // locations by name, month and year.
        const bool locations = window == locations_;
        for (const char* name : names) {
            store::Found f;
            if (locations) {
                store::LocationRecord l;
                store::SetText(l.name, name);
                // A location is one issue, so the name does not identify it. The lookup is fixed
                // to May 1990, and "Byte" therefore selects the issue of Kerning and Hyphens, not
                // the June one.
                l.month = 5;
                l.year = 90;
                f = files().find(store::LocationOrder::ByName, l);
            } else {
                store::KeywordRecord k;
                store::SetText(k.name, name);
                f = files().find(store::KeywordOrder::ByName, k);
            }
            // A name that is not found fails the test and leaves Select at once, before the menus
            // are brought up to date. ASSERT_ can stand here because the function returns void.
            ASSERT_TRUE(f) << name;
            window->state().selection.add(f.position);
        }
        // The selection was set directly in the window's state, without a key or a click, so the
        // menu states are recomputed here before a test asks for them.
        frame()->updateMenus();
    }

    bool Enabled(ListWindow* window, int id) { return window->menuItemEnabled(id); }

    std::string file_;
    ListWindow* keywords_ = nullptr;
    ListWindow* locations_ = nullptr;
};

// Merges three keywords into one through the dialog, then takes the step back and does it again.
// The lists taken before and after the merge are what Undo and Redo are measured against.
TEST_F(TidyTest, MergeThreeSpellingsUndoAndRedo) {
    const std::vector<std::string> before = Keywords();
    // The order ignores case: "type-setting" comes before "Typesetting" because '-' sorts before
    // 's', although a capital T would come first in a plain byte comparison.
    EXPECT_EQ(before, (std::vector<std::string>{"Fonts 1", "Graphics 1", "TeX typesetting 1",
                                                "type-setting 2", "Typesetting 1"}));
    // One selected keyword can be renamed but not merged; with three selected below it is the
    // other way round. Nothing has been changed yet, so there is no step to undo or redo.
    Select(keywords_, {"type-setting"});
    EXPECT_TRUE(Enabled(keywords_, kCmdRenameKeyword));
    EXPECT_FALSE(Enabled(keywords_, kCmdMergeKeywords));
    EXPECT_FALSE(Enabled(keywords_, kCmdUndo));
    EXPECT_FALSE(Enabled(keywords_, kCmdRedo));
    Select(keywords_, {"type-setting", "TeX typesetting", "Typesetting"});
    EXPECT_FALSE(Enabled(keywords_, kCmdRenameKeyword));
    EXPECT_FALSE(Enabled(keywords_, kCmdDeleteKeyword));
    EXPECT_TRUE(Enabled(keywords_, kCmdMergeKeywords));

    QString preview;
    // The handler is set before the command is sent, since the command opens the dialog and comes
    // back only after it is closed. The preview text is copied out because the label belongs to
    // the dialog.
    shell::OnNextDialog([&](QDialog* d) {
        auto* list = Child<QListWidget>(d, "keywordList");
        ASSERT_EQ(list->count(), 3);
        // Row 0 is the keyword selected first, not the first by name, which would be TeX
        // typesetting. Select's order therefore matters to the row numbers used here.
        EXPECT_EQ(list->item(0)->text(), QStringLiteral("type-setting (2)"));
        list->setCurrentRow(2);  // keep Typesetting
        preview = Child<QLabel>(d, "previewLabel")->text();
        PressOk(d);
    });
    frame()->command(kCmdMergeKeywords);
    // Two articles change: Hyphens swaps its one keyword, and Ligatures gives up two and gets one,
    // which makes it the article that held more than one. Kerning has Typesetting already, so the
    // total is 3.
    EXPECT_EQ(
        preview.toStdString(),
        std::string("The others are merged into 'Typesetting' in 2 articles; 'Typesetting' will "
                    "then be used by 3 articles. Articles that held more than one of the "
                    "keywords keep one: one article."));
    const std::vector<std::string> merged = {"Fonts 1", "Graphics 1", "Typesetting 3"};
    EXPECT_EQ(Keywords(), merged);
    EXPECT_TRUE(boxes().shown().empty());
    // verify() returns its complaints as a list, so an empty list means that the records and their
    // counts still agree after the merge.
    EXPECT_EQ(files().verify(), std::vector<std::string>{});
    EXPECT_TRUE(Enabled(keywords_, kCmdUndo));
    // The window keeps its place; the keyword the merge kept is selected
    // alone, with the keyboard cursor on it, and the others are gone.
    lists::ListRow typesetting;
    typesetting.name = "Typesetting";
    // The position is looked up after the merge, by name, so that the test does not rely on a
    // position remembered from before it.
    const std::uint32_t kept = lists::StoreKeywordCatalogue(files()).find(typesetting);
    EXPECT_EQ(keywords_->state().selection.size(), 1u);
    EXPECT_EQ(keywords_->state().selection.front(), kept);
    EXPECT_EQ(keywords_->state().cursorRecord, kept);

    // Undo goes in through accelerator() and Redo through command(), so both ways of giving a
    // command are exercised.
    frame()->accelerator(kCmdUndo);
    EXPECT_EQ(Keywords(), before);
    // The merge was a single step. One Undo uses up the history, restores all three spellings with
    // their counts, and leaves only Redo to be offered.
    EXPECT_FALSE(Enabled(keywords_, kCmdUndo));
    EXPECT_TRUE(Enabled(keywords_, kCmdRedo));
    frame()->command(kCmdRedo);
    EXPECT_EQ(Keywords(), merged);
    // Undo is the catalogue's: the article window offers it too.
    frame()->mdiArea()->setActiveSubWindow(article(0)->subWindow());
    // Another window is active now, and the menu states have to be worked out for it before they
    // are asked for.
    frame()->updateMenus();
    EXPECT_TRUE(article(0)->menuItemEnabled(kCmdUndo));
    EXPECT_FALSE(article(0)->menuItemEnabled(kCmdRedo));
}

// Three commands on one catalogue: a rename that turns into a merge, a delete that is refused
// because it would change nothing, and a delete that reaches only some of the articles. Two Undo
// steps then lead back to the start.
TEST_F(TidyTest, RenameAKeywordAndDeleteOneFromAllArticles) {
    Select(keywords_, {"Typesetting"});
    shell::OnNextDialog([&](QDialog* d) {
        auto* name = Child<QLineEdit>(d, "nameEdit");
        EXPECT_EQ(name->text(), QStringLiteral("Typesetting"));
        // The field starts with the present spelling, and OK stays grayed as long as accepting it
        // would change nothing.
        EXPECT_FALSE(Child<QPushButton>(d, "okButton")->isEnabled());
        EXPECT_EQ(Child<QLabel>(d, "previewLabel")->text().toStdString(),
                  std::string("The keyword is spelled so already"));
        name->setText(QStringLiteral("TYPE-SETTING"));
        // The new name equals an existing keyword except for case, so the rename becomes a merge
        // and the spelling already stored wins. Kerning joins Hyphens and Ligatures, which makes
        // 3.
        EXPECT_EQ(Child<QLabel>(d, "previewLabel")->text().toStdString(),
                  std::string("'Typesetting' is merged into the keyword 'type-setting' in one "
                              "article; 'type-setting' will then be used by 3 articles."));
        // The field takes no TAB, and no character outside code page 1252.
        for (QString typed :
             {QStringLiteral("Type\tsetting"), QStringLiteral("Type\u2192setting")}) {
            // validate() takes both the text and the cursor position by reference, which is why
            // each needs a variable of its own. Invalid, unlike Intermediate, means that further
            // typing could not make the text acceptable.
            int at = 0;
            EXPECT_EQ(name->validator()->validate(typed, at), QValidator::Invalid);
        }
        PressOk(d);
    });
    frame()->command(kCmdRenameKeyword);
    EXPECT_EQ(Keywords(), (std::vector<std::string>{"Fonts 1", "Graphics 1", "TeX typesetting 1",
                                                    "type-setting 3"}));

    // Graphics is the only keyword of its article, so nothing would change.
    Select(keywords_, {"Graphics"});
    // No answer is queued here: the box only states why nothing is done. Pixels is the one article
    // with this keyword and has no other.
    frame()->command(kCmdDeleteKeyword);
    ASSERT_EQ(boxes().shown().size(), 1u);
    EXPECT_EQ(boxes().shown()[0].text,
              "'Graphics' is the only keyword of the articles that carry it (one article), so no "
              "article would change.");
    // Empties the record of boxes, so that the size and index 0 below refer to the next question
    // alone.
    boxes().clear();
    Select(keywords_, {"type-setting"});
    boxes().queueAnswer(platform::Answer::Yes);
    frame()->command(kCmdDeleteKeyword);
    ASSERT_EQ(boxes().shown().size(), 1u);
    // After the rename the keyword is in Kerning, Hyphens and Ligatures. Kerning keeps Fonts and
    // Ligatures keeps TeX typesetting, so those two can lose it; Hyphens would be left without a
    // keyword, so it stays there.
    EXPECT_EQ(boxes().shown()[0].text,
              "Delete the keyword 'type-setting' from 2 articles? It stays with one article, "
              "whose only keyword it is.");
    EXPECT_EQ(boxes().shown()[0].defaultButton, 1);
    EXPECT_EQ(Keywords(), (std::vector<std::string>{"Fonts 1", "Graphics 1", "TeX typesetting 1",
                                                    "type-setting 1"}));
    // The first Undo takes back the delete, the second the rename. Two are enough because the
    // refused delete of Graphics left no step in the history.
    frame()->command(kCmdUndo);
    frame()->command(kCmdUndo);
    EXPECT_EQ(Keywords(), (std::vector<std::string>{"Fonts 1", "Graphics 1", "TeX typesetting 1",
                                                    "type-setting 2", "Typesetting 1"}));
}

// Renames one issue's location and widens the change to all issues with the check box, then looks
// at the copy on disk and at Undo.
TEST_F(TidyTest, RenameAMagazineForEveryIssue) {
    Select(locations_, {"Byte"});
    EXPECT_TRUE(Enabled(locations_, kCmdRenameLocation));
    shell::OnNextDialog([&](QDialog* d) {
        Child<QLineEdit>(d, "nameEdit")->setText(QStringLiteral("Byte Magazine"));
        // Only the selected May issue is counted so far, with Kerning and Hyphens. Ticking the box
        // adds the June issue with Ligatures and Pixels, hence 4 articles of 2 issues.
        EXPECT_EQ(Child<QLabel>(d, "previewLabel")->text().toStdString(),
                  std::string("'Byte' becomes 'Byte Magazine' in 2 articles of one issue."));
        auto* every = Child<QCheckBox>(d, "everyIssueCheck");
        // The June issue is spelled BYTE and is still counted as the same location, so case does
        // not separate the issues of a magazine.
        EXPECT_EQ(every->text(), QStringLiteral("&Every issue of this location (2 issues)"));
        every->setChecked(true);
        EXPECT_EQ(Child<QLabel>(d, "previewLabel")->text().toStdString(),
                  std::string("'Byte' becomes 'Byte Magazine' in 4 articles of 2 issues."));
        PressOk(d);
    });
    frame()->command(kCmdRenameLocation);
    EXPECT_EQ(Locations(), (std::vector<std::string>{"Byte Magazine 5 2", "Byte Magazine 6 2"}));
    // The catalogue as it was before the step is kept beside it.
    {
        // The copy is opened read-only and under a number other than the open catalogue's slot,
        // while the catalogue itself is still in use by the frame.
        auto copy = store::Catalogue::Open(1, file_ + ".bak", store::Access::ReadOnly);
        ASSERT_NE(copy.value, nullptr);
        std::vector<std::string> names;
        store::LocationRecord l;
        copy.value->walk(store::Order::LocationName, [&](store::RecPos at) {
            // A record that cannot be read ends the walk. The list of names is then too short and
            // the comparison below fails.
            if (!copy.value->read(at, l).ok())
                return false;
            names.push_back(std::string(store::TextOf(l.name)));
            return true;
        });
        EXPECT_EQ(names, (std::vector<std::string>{"Byte", "BYTE"}));
    }
    frame()->command(kCmdUndo);
    // Each issue gets its own spelling back, Byte for May and BYTE for June, although both had
    // been given the same new name.
    EXPECT_EQ(Locations(), (std::vector<std::string>{"Byte 5 2", "BYTE 6 2"}));
    EXPECT_EQ(files().verify(), std::vector<std::string>{});
}

// Deletes two articles with one command and checks that a single Undo brings back both, along with
// the keywords that had gone with them.
TEST_F(TidyTest, TheArticleWindowsDeleteCanBeUndone) {
    ArticleWindow* articles = article(0);
    frame()->mdiArea()->setActiveSubWindow(articles->subWindow());
    for (const char* name : {"Kerning", "Pixels"}) {
        // An article is found by name, location, month and year, so the keywords can be left out.
        // Of the two, Kerning is in the May issue and Pixels in the June one, which is what the
        // test on the first letter picks.
        store::Found f = files().find(
            Article(name, "Byte",
                    {.month = static_cast<std::uint8_t>(name[0] == 'K' ? 5 : 6), .year = 90}));
        ASSERT_TRUE(f);
        articles->state().selection.add(f.position);
    }
    // The command asks once for each selected article, so two answers are queued.
    boxes().queueAnswer(platform::Answer::Yes);
    boxes().queueAnswer(platform::Answer::Yes);
    frame()->command(kCmdDeleteArticle);
    EXPECT_EQ(files().recordCount(store::RecordKind::Article).value, 2);
    EXPECT_TRUE(articles->menuItemEnabled(kCmdUndo));
    // Both deletions of the one command are one step.
    frame()->command(kCmdUndo);
    EXPECT_EQ(files().recordCount(store::RecordKind::Article).value, 4);
    EXPECT_FALSE(articles->menuItemEnabled(kCmdUndo));
    // Fonts, Typesetting and Graphics were used by no article other than the deleted ones. Undo
    // has to restore these keywords as well as the articles, and the count of type-setting must
    // still be 2.
    EXPECT_EQ(Keywords(), (std::vector<std::string>{"Fonts 1", "Graphics 1", "TeX typesetting 1",
                                                    "type-setting 2", "Typesetting 1"}));
}

// Checks which items the right button's menu holds, how Undo and Redo name the step they would act
// on, and that help mode catches a command before it does anything.
TEST_F(TidyTest, TheMenuOfTheRightMouseButtonAndHelpMode) {
    frame()->mdiArea()->setActiveSubWindow(keywords_->subWindow());
    keywords_->state().selection.clear();
    // A press on the first row selects it.
    std::unique_ptr<QMenu> menu(keywords_->contextMenu(QPoint(5, keywords_->lineHeight() + 2)));
    EXPECT_EQ(keywords_->state().selection.size(), 1u);
    std::vector<std::string> items;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            items.push_back(a->text().toStdString() + (a->isEnabled() ? "" : " (grayed)"));
    // With one keyword selected, Rename and Delete are offered and Merge is grayed. Undo and Redo
    // carry no step's name while the history is empty.
    EXPECT_EQ(items,
              (std::vector<std::string>{
                  "&Undo\tCtrl+Z (grayed)", "&Redo\tCtrl+Y (grayed)", "&Copy", "Rena&me Keyword...",
                  "Mer&ge Selected Keywords... (grayed)", "&Delete Keyword From All Articles..."}));
    frame()->mdiArea()->setActiveSubWindow(locations_->subWindow());
    std::unique_ptr<QMenu> locationMenu(locations_->contextMenu(QPoint(5, 1)));
    EXPECT_EQ(locationMenu->actions().size(), 7);  // with two separators and Show Run

    // After a change, Undo takes it back from the menu of either window.
    frame()->mdiArea()->setActiveSubWindow(keywords_->subWindow());
    // This handler waits for the next dialog. Building the menu below opens none, so the handler
    // is still there when the rename command runs.
    shell::OnNextDialog([](QDialog* d) {
        Child<QLineEdit>(d, "nameEdit")->setText(QStringLiteral("Typefaces"));
        PressOk(d);
    });
    keywords_->state().selection.clear();
    // The menu is built for its side effect: the press selects the first row again, and the rename
    // needs one selected keyword.
    menu.reset(keywords_->contextMenu(QPoint(5, keywords_->lineHeight() + 2)));
    frame()->command(kCmdRenameKeyword);
    // The casts give both entries the same type; without them the braced list has no common
    // element type for the loop to deduce.
    for (shell::CatalogueWindow* w : {static_cast<shell::CatalogueWindow*>(keywords_),
                                      static_cast<shell::CatalogueWindow*>(article(0))}) {
        frame()->mdiArea()->setActiveSubWindow(w->subWindow());
        QMenu* shown = nullptr;
        if (w == keywords_) {
            menu.reset(keywords_->contextMenu(QPoint(5, 1)));
            shown = menu.get();
        } else {
            // The article window shows its menu itself and keeps it as a child, so the menu is
            // found by object name and only closed afterwards, not deleted.
            w->showContextMenu(QPoint(5, 1));
            shown = w->findChild<QMenu*>(QStringLiteral("contextMenu"));
        }
        ASSERT_NE(shown, nullptr);
        QAction* undo = nullptr;
        // The item is found by the command id in its object name, because its text changes with
        // the step it would undo.
        for (QAction* a : shown->actions())
            if (a->objectName() == QStringLiteral("action%1").arg(kCmdUndo))
                undo = a;
        ASSERT_NE(undo, nullptr) << w->windowTitle().toStdString();
        EXPECT_TRUE(undo->isEnabled());
        EXPECT_EQ(undo->text(), QStringLiteral("&Undo Rename Keyword\tCtrl+Z"));
        if (w != keywords_)
            shown->close();
    }
    // Undone, Redo names it and Undo is plain again.
    frame()->command(kCmdUndo);
    // The loop above ended with the article window active, so these items come from its menu,
    // although the rename was made in the keyword window.
    const shell::CatalogueWindow* active = frame()->activeCatalogueWindow();
    QAction* undo = frame()->menuAction(active->menu(), kCmdUndo);
    QAction* redo = frame()->menuAction(active->menu(), kCmdRedo);
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo\tCtrl+Z"));
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(redo->text(), QStringLiteral("&Redo Rename Keyword\tCtrl+Y"));

    // In help mode the command shows its topic and changes nothing.
    frame()->mdiArea()->setActiveSubWindow(keywords_->subWindow());
    shell::SetHelpMode(true);
    // No dialog handler is set this time, because the command must not get as far as opening its
    // dialog.
    frame()->command(kCmdRenameKeyword);
    EXPECT_FALSE(shell::HelpMode());
    // back() needs an entry in the log, so an empty log has to end the test here.
    ASSERT_FALSE(shell::HelpLog().empty());
    EXPECT_EQ(shell::HelpLog().back().context, kHelpRenameKeyword);
}

// The editor's add and edit are steps of the same history, and an article
// much like one the catalogue has is stored only when the user says so.
TEST_F(TidyTest, TheEditorsStoresAreStepsAndNearDuplicatesAsk) {
    ArticleWindow* articles = article(0);
    frame()->mdiArea()->setActiveSubWindow(articles->subWindow());
    frame()->command(kCmdAddArticle);
    // The editor is modeless: the command returns while it is open, so the test fills in its
    // fields directly instead of using OnNextDialog.
    auto* d = qobject_cast<QDialog*>(shell::App().modeless(shell::ModelessKind::Editor));
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(articles->menuItemEnabled(kCmdUndo));  // not while the editor is open
    Child<QLineEdit>(d, "nameEdit")->setText(QStringLiteral("Kerning."));
    Child<QLineEdit>(d, "locationEdit")->setText(QStringLiteral("BYTE"));
    Child<QComboBox>(d, "monthCombo")->setCurrentIndex(5);
    Child<QLineEdit>(d, "yearEdit")->setText(QStringLiteral("90"));
    Child<QLineEdit>(d, "keywordEdit")->setText(QStringLiteral("Fonts"));
    Child<QPushButton>(d, "addButton")->click();
    // The question is put during the click on OK, so its answer must be queued beforehand.
    boxes().queueAnswer(platform::Answer::No);
    Child<QPushButton>(d, "okButton")->click();
    ASSERT_EQ(boxes().shown().size(), 1u);
    EXPECT_EQ(boxes().shown()[0].text,
              "A similar article exists: Kerning, Byte, May 1990. Store this article all the "
              "same?");
    EXPECT_EQ(boxes().shown()[0].defaultButton, 1);
    EXPECT_EQ(files().recordCount(store::RecordKind::Article).value, 4);
    // The same dialog is still there with its fields as typed. The second OK can therefore store
    // the article without filling anything in again.
    ASSERT_EQ(shell::App().modeless(shell::ModelessKind::Editor), d);  // still open
    boxes().queueAnswer(platform::Answer::Yes);
    Child<QPushButton>(d, "okButton")->click();
    EXPECT_EQ(files().recordCount(store::RecordKind::Article).value, 5);
    // The editor is gone, so d must not be used again until it is fetched anew for the edit below.
    EXPECT_EQ(shell::App().modeless(shell::ModelessKind::Editor), nullptr);
    frame()->updateMenus();
    EXPECT_TRUE(articles->menuItemEnabled(kCmdUndo));

    // An edit: the keyword goes, and Undo brings it back.
    store::Found kerning = files().find(Article("Kerning", "Byte", {.month = 5, .year = 90}, {}));
    ASSERT_TRUE(kerning);
    // Edit Article works on one article, so whatever the add left selected is cleared first.
    articles->state().selection.clear();
    articles->state().selection.add(kerning.position);
    frame()->command(kCmdEditArticle);
    d = qobject_cast<QDialog*>(shell::App().modeless(shell::ModelessKind::Editor));
    ASSERT_NE(d, nullptr);
    Child<QLineEdit>(d, "nameEdit")->setText(QStringLiteral("Kerning in practice"));
    Child<QPushButton>(d, "okButton")->click();
    EXPECT_EQ(shell::App().modeless(shell::ModelessKind::Editor), nullptr);
    // "Kerning." and "Kerning in practice" are both stored at this point. The lookup compares the
    // whole name, so neither counts as "Kerning".
    EXPECT_FALSE(files().find(Article("Kerning", "Byte", {.month = 5, .year = 90}, {})));
    frame()->command(kCmdUndo);
    EXPECT_TRUE(files().find(Article("Kerning", "Byte", {.month = 5, .year = 90}, {})));
    // The first Undo took back the edit and this one takes back the add: 5 articles become 4, and
    // the count of Fonts returns to 1.
    frame()->command(kCmdUndo);
    EXPECT_EQ(files().recordCount(store::RecordKind::Article).value, 4);
    EXPECT_EQ(Keywords(), (std::vector<std::string>{"Fonts 1", "Graphics 1", "TeX typesetting 1",
                                                    "type-setting 2", "Typesetting 1"}));
    EXPECT_EQ(files().verify(), std::vector<std::string>{});
}

// Typing in the keyword window goes to the keyword that begins so; a blank
// belongs to the name while typing goes on, and is Space again after a pause.
TEST_F(TidyTest, TypingGoesToTheKeywordThatBeginsSo) {
    frame()->mdiArea()->setActiveSubWindow(keywords_->subWindow());
    keywords_->takeFocus();
    // The focus may arrive only once events have been handled, and keys typed before that would
    // not test the window as a user has it.
    ASSERT_TRUE(WaitUntil([&] { return keywords_->clientHasFocus(); }));
    keywords_->state().selection.clear();
    // The name under the keyboard cursor. Record 0 means that there is no cursor; that and a
    // failed read both give an empty string.
    auto cursorName = [&] {
        store::KeywordRecord k;
        return keywords_->state().cursorRecord != 0 &&
                       files().read(keywords_->state().cursorRecord, k).ok()
                   ? std::string(store::TextOf(k.name))
                   : std::string();
    };
    // The five keys form one prefix, matched without regard to case. Were the blank taken as
    // Space, it would select the row, which is what the empty selection below rules out.
    QTest::keyClicks(keywords_->clientArea(), QStringLiteral("tex t"));
    EXPECT_EQ(cursorName(), "TeX typesetting");
    EXPECT_TRUE(keywords_->state().selection.empty()) << "the blank typed no selection";
    // The wait has to be longer than the pause after which the window stops adding keys to the
    // typed name; shortening it can turn the Space below into part of that name.
    QTest::qWait(1100);
    QTest::keyClick(keywords_->clientArea(), Qt::Key_Space);
    EXPECT_EQ(keywords_->state().selection.size(), 1u) << "after a pause Space selects";
}

}  // namespace
