// The article editor and the search dialog in the real frame, driven from the
// keyboard and by command ids: adding, changing and refusing a duplicate,
// the double click, one dialog at a time with its commands grayed, help,
// fields that refuse what a catalogue cannot store, the remembered position,
// searching into result mode, and the command-line tool finding the same.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <algorithm>

#include "ShellFixture.h"
#include "resources/CommandIds.h"
#include "shell/Application.h"
#include "shell/Help.h"
#include "shell/HelpViewer.h"
#include "shell/Settings.h"
#include "store/Catalogue.h"

namespace {

using namespace resources;
using shell::App;
using shell::ModelessKind;
using support::Article;

// Runs the real application on a four-article catalogue file and checks its modeless article
// editor and search dialog from outside. SetUp writes the file, starts the application on it and
// keeps the article window; a test then opens a dialog by key, click or command id and fills it in
// by widget name. The application owns the dialogs, so a test asks it for the dialog again, and
// null means the dialog has closed. Outcomes are read from the window's state, the open catalogue
// and the message boxes shown. Typing goes to whatever widget has the focus, so a dialog must be
// active before keys are sent.
class ArticleDialogsTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        file_ = path("MAGS.DAT");
        // In name order; Byte's volume 1 is of 1990, volumes 2 and 3 of 1991.
        MakeCatalogueFile(
            file_, {Article("Balanced trees", "Byte", {.month = 5, .year = 91, .volumeMajor = 2},
                            {"Trees", "Algorithms"}),
                    Article("Hash tables", "Byte", {.month = 6, .year = 91, .volumeMajor = 3},
                            {"Hashing"}),
                    Article("Quick sort", "Byte", {.month = 1, .year = 90, .volumeMajor = 1},
                            {"Sorting", "Algorithms"}),
                    Article("Sorting notes", "PC World", {.month = 5, .year = 91, .volumeMajor = 7},
                            {"Sorting"})});
        // The catalogue has to be on disk before the start, because its path is passed as an
        // argument. The asserts stop SetUp here, since the lines below use the window.
        ASSERT_TRUE(start({file_}));
        a_ = article(0);
        ASSERT_NE(a_, nullptr);
        // With these three views off an article takes one line, so clickLine can reach an article
        // by counting. They are switched off before the grab below, which paints the lines in this
        // layout.
        a_->state().viewLocations = a_->state().viewKeywords = a_->state().viewDescriptions = false;
        frame()->mdiArea()->setActiveSubWindow(a_->subWindow());
        QApplication::processEvents();
        a_->clientArea()->grab();  // painted: its lines map clicks to articles
    }
    // A help viewer that a test left open is closed first, while the application that the base
    // class takes down is still there.
    void TearDown() override {
        if (shell::HelpViewer* viewer = shell::CurrentHelpViewer())
            viewer->close();
        ShellTest::TearDown();
    }

    // Null when no dialog of this kind is open, since qobject_cast passes null through. The tests
    // use that as their check that a dialog has closed.
    QDialog* dialog(ModelessKind kind) const {
        return qobject_cast<QDialog*>(App().modeless(kind));
    }
    // Makes the dialog the active window, which has the keyboard.
    static bool activate(QDialog* d) {
        // activateWindow only asks the window system, which may grant the request later, hence the
        // wait. The result is false when the wait runs out, and keys sent after that could miss
        // the dialog.
        d->activateWindow();
        return QTest::qWaitFor([d] { return QApplication::activeWindow() == d; });
    }
    // Opens a dialog by command and waits until it has the keyboard.
    QDialog* open(int command, ModelessKind kind) {
        // Failures are recorded with EXPECT, because gtest's ASSERT macros need a function that
        // returns void. The caller therefore has to check the pointer for null before using it.
        frame()->command(command);
        QDialog* d = dialog(kind);
        EXPECT_NE(d, nullptr);
        if (d) {
            EXPECT_TRUE(activate(d));
        }
        return d;
    }
    // An empty name stands for no focus at all, so a comparison fails with a readable message
    // instead of reading through a null pointer.
    std::string focusName() const {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                           : std::string();
    }
    // Types into the widget that has the focus, one key press per character
    // (also for characters that have no key of their own).
    void type(const QString& text) {
        // The text of the event carries the character, so a capital needs no Shift. The focus is
        // looked up again for each character, and some widget must have it. No key release is
        // sent.
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress,
                            c == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key_unknown, Qt::NoModifier,
                            QString(c));
            QApplication::sendEvent(QApplication::focusWidget(), &press);
        }
    }
    // The target is the widget with the focus at this moment, so after a Tab the next call goes to
    // the next field.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(QApplication::focusWidget(), k, mods);
    }
    void clickLine(int line, bool twice = false) {
        QWidget* client = a_->clientArea();
        const QPoint at(20, line * a_->lineHeight() + a_->lineHeight() / 2);
        if (twice)
            QTest::mouseDClick(client, Qt::LeftButton, {}, at);
        else
            QTest::mouseClick(client, Qt::LeftButton, {}, at);
    }
    // Valid only while the catalogue in slot 0 is open. Whatever a test wants from it, names()
    // included, has to be read before kCmdClose.
    store::Catalogue& files() const { return catalogue(0)->files(); }
    std::int32_t articles() const { return files().recordCount(store::RecordKind::Article).value; }
    // Turns record positions into article names and keeps the order of the list, so that
    // comparisons also check the order. A record that cannot be read fails the test but does not
    // stop the loop.
    std::vector<std::string> names(const recordlists::RecordList& list) const {
        std::vector<std::string> out;
        for (std::uint32_t p : list) {
            store::ArticleRecord r;
            EXPECT_TRUE(files().read(p, r).ok());
            out.emplace_back(store::TextOf(r.name));
        }
        return out;
    }
    // Holds the boxes shown since the last boxes().clear(), oldest first. A test that compares the
    // whole list a second time has to clear it in between.
    std::vector<std::string> shownTexts() {
        std::vector<std::string> out;
        for (const auto& b : boxes().shown()) out.push_back(b.text);
        return out;
    }

    // Kept beyond SetUp because the command-line tool is given the same path.
    std::string file_;
    // Not owned by the fixture. No test uses it after kCmdClose or stop().
    ArticleWindow* a_ = nullptr;
};

TEST_F(ArticleDialogsTest, AnArticleIsAddedFromTheKeyboardOnly) {
    // Ctrl+A in the window takes the place of open() here, so that the way into the dialog is by
    // keyboard too.
    QTest::keyClick(a_->clientArea(), Qt::Key_A, Qt::ControlModifier);
    QDialog* d = dialog(ModelessKind::Editor);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(activate(d));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Add Article"));
    // The label names what is still missing, and OK stays off as long as something is. Further
    // down it moves on to the keyword once name and location are filled in.
    EXPECT_EQ(Child<QLabel>(d, "messageLabel")->text(), QStringLiteral("Article name required"));
    EXPECT_FALSE(Child<QPushButton>(d, "okButton")->isEnabled());
    EXPECT_EQ(Child<QComboBox>(d, "monthCombo")->currentText(), QStringLiteral("None"));
    EXPECT_EQ(Child<QComboBox>(d, "monthCombo")->count(), 17);
    EXPECT_EQ(Child<QLineEdit>(d, "yearEdit")->text(), QStringLiteral("0"));
    EXPECT_EQ(Child<QLineEdit>(d, "nameEdit")->maxLength(), 127);
    EXPECT_EQ(Child<QLineEdit>(d, "keywordEdit")->maxLength(), 63);

    // While it is open Add, Edit and Delete Article stay grayed, whatever a
    // click in the window selects; a second Add brings no second editor.
    frame()->mdiArea()->setActiveSubWindow(a_->subWindow());
    // Selects Balanced trees. Copy being enabled below shows that there is a selection, so Edit
    // and Delete are gray because of the open dialog and not for want of an article.
    clickLine(1);
    for (int id : {kCmdAddArticle, kCmdEditArticle, kCmdDeleteArticle})
        EXPECT_FALSE(a_->menuItemEnabled(id)) << id;
    EXPECT_TRUE(a_->menuItemEnabled(kCmdCopy));
    frame()->command(kCmdAddArticle);
    EXPECT_EQ(dialog(ModelessKind::Editor), d);
    // Activating the article window and clicking in it can take the keyboard from the dialog, so
    // it is fetched back before the Tab round.
    ASSERT_TRUE(activate(d));

    // Tab visits every control that is enabled, in order.
    Child<QLineEdit>(d, "nameEdit")->setFocus();
    std::vector<std::string> visited;
    // The name is noted before each Tab, so 14 rounds show the 13 stops and then nameEdit again,
    // which proves that the order wraps. OK is not among the stops because it is still disabled.
    for (int i = 0; i < 14; ++i) {
        visited.push_back(focusName());
        key(Qt::Key_Tab);
    }
    EXPECT_EQ(visited,
              (std::vector<std::string>{"nameEdit", "locationEdit", "monthCombo", "dayEdit",
                                        "yearEdit", "volumeMajorEdit", "volumeMinorEdit",
                                        "pageEdit", "keywordList", "keywordEdit", "descriptionEdit",
                                        "cancelButton", "helpButton", "nameEdit"}));
    // Each label's letter goes to its field.
    const std::pair<Qt::Key, const char*> mnemonics[] = {
        {Qt::Key_L, "locationEdit"}, {Qt::Key_M, "monthCombo"},      {Qt::Key_D, "dayEdit"},
        {Qt::Key_Y, "yearEdit"},     {Qt::Key_V, "volumeMajorEdit"}, {Qt::Key_U, "volumeMinorEdit"},
        {Qt::Key_P, "pageEdit"},     {Qt::Key_K, "keywordList"},     {Qt::Key_E, "descriptionEdit"},
        {Qt::Key_N, "nameEdit"},
    };
    // The last pair is Alt+N, which leaves the focus in nameEdit, where the typing below has to
    // begin.
    for (const auto& [k, name] : mnemonics) {
        key(k, Qt::AltModifier);
        EXPECT_EQ(focusName(), name);
    }

    type(QStringLiteral("Graph theory"));
    key(Qt::Key_Tab);
    type(QStringLiteral("Byte"));
    key(Qt::Key_Tab);
    for (int i = 0; i < 5; ++i) key(Qt::Key_Down);  // May
    // Two Tabs, from month to day and from day to year, so the day keeps its default. Tabbing into
    // a QLineEdit selects its text, so what is typed replaces the 0 there.
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    type(QStringLiteral("91"));
    key(Qt::Key_Tab);
    type(QStringLiteral("2"));
    // Again two Tabs: the minor volume is passed over and the page is reached.
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    type(QStringLiteral("42"));
    EXPECT_EQ(Child<QLabel>(d, "messageLabel")->text(),
              QStringLiteral("At least one Keyword required"));
    // From the page the first Tab stops at the keyword list and the second at the entry.
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    EXPECT_EQ(focusName(), "keywordEdit");
    // Enter in the keyword entry adds it while Add is enabled.
    type(QStringLiteral("Graphs"));
    key(Qt::Key_Return);
    EXPECT_TRUE(dialog(ModelessKind::Editor)) << "Enter added the keyword, OK was not chosen";
    type(QStringLiteral("algorithms "));  // replaces the selected entry text
    key(Qt::Key_Return);
    // Differs from the "Graphs" in the list only by its case and still counts as the same keyword,
    // so Add goes off and the count stays at 2. The text is left in the entry and is not stored.
    type(QStringLiteral("graphs"));
    EXPECT_FALSE(Child<QPushButton>(d, "addButton")->isEnabled()) << "in the list already";
    EXPECT_EQ(Child<QListWidget>(d, "keywordList")->count(), 2);
    key(Qt::Key_E, Qt::AltModifier);
    type(QStringLiteral("Line one"));
    // Return makes a line break in the description and does not choose OK. The break is stored as
    // a blank, which the check of the description below relies on.
    key(Qt::Key_Return);
    type(QStringLiteral("line two"));
    EXPECT_TRUE(Child<QLabel>(d, "messageLabel")->text().isEmpty());
    // Enter where Add is off chooses OK.
    key(Qt::Key_N, Qt::AltModifier);
    key(Qt::Key_Return);

    EXPECT_EQ(dialog(ModelessKind::Editor), nullptr);
    EXPECT_EQ(articles(), 5);
    store::ArticleRecord added;
    // The lookup goes by name, location and issue: the article passed has no keywords, yet it
    // finds the stored one, which has two. The read is asserted so that the record is not examined
    // unfilled.
    ASSERT_TRUE(files()
                    .read(files()
                              .find(Article("Graph theory", "Byte",
                                            {.month = 5, .year = 91, .volumeMajor = 2}, {}))
                              .position,
                          added)
                    .ok());
    // The keyword entered second comes back first, and its case and trailing blank are kept as
    // typed. The order is not that of the bytes, where "G" (71) would come before "a" (97).
    EXPECT_EQ(store::TextOf(added.keywords[0]), "algorithms ");
    EXPECT_EQ(store::TextOf(added.keywords[1]), "Graphs");
    EXPECT_EQ(store::TextOf(added.description), "Line one line two");
    EXPECT_EQ(added.page, 42);
    // The window keeps its place and shows the new article, selected with the
    // keyboard cursor on it; its commands are back.
    const store::RecPos stored =
        files()
            .find(Article("Graph theory", "Byte", {.month = 5, .year = 91, .volumeMajor = 2}, {}))
            .position;
    EXPECT_EQ(names(a_->state().selection), std::vector<std::string>{"Graph theory"});
    EXPECT_EQ(a_->state().cursorRecord, stored);
    frame()->mdiArea()->setActiveSubWindow(a_->subWindow());
    EXPECT_TRUE(a_->menuItemEnabled(kCmdAddArticle));
    // The window remembers the location and issue of the article just added.
    EXPECT_EQ(a_->state().lastLocation, "Byte");
    EXPECT_EQ(a_->state().lastIssue.year, 91);
    EXPECT_TRUE(boxes().shown().empty());
    // verify() returns the problems it finds, so an empty result means that the addition left the
    // catalogue consistent.
    EXPECT_TRUE(files().verify().empty());
}

TEST_F(ArticleDialogsTest, AnArticleIsChangedAndNotMadeADuplicate) {
    clickLine(2);  // Hash tables
    QDialog* d = open(kCmdEditArticle, ModelessKind::Editor);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Edit Article"));
    EXPECT_EQ(Child<QLineEdit>(d, "nameEdit")->text(), QStringLiteral("Hash tables"));
    EXPECT_EQ(Child<QComboBox>(d, "monthCombo")->currentText(), QStringLiteral("June"));
    EXPECT_EQ(Child<QLineEdit>(d, "volumeMajorEdit")->text(), QStringLiteral("3"));
    EXPECT_EQ(Child<QLineEdit>(d, "pageEdit")->text(), QStringLiteral("0"));

    Child<QLineEdit>(d, "nameEdit")->setFocus();
    Child<QLineEdit>(d, "nameEdit")->selectAll();
    type(QStringLiteral("Hashing explained"));
    // A click on the keyword puts it into the entry; Remove takes it out.
    QListWidget* list = Child<QListWidget>(d, "keywordList");
    // visualItemRect gives viewport coordinates, so the click has to go to the viewport and not to
    // the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(focusName(), "keywordEdit");
    EXPECT_EQ(Child<QLineEdit>(d, "keywordEdit")->text(), QStringLiteral("Hashing"));
    EXPECT_TRUE(Child<QPushButton>(d, "removeButton")->isEnabled());
    key(Qt::Key_R, Qt::AltModifier);  // the button's click comes a moment later
    // QTRY_COMPARE keeps processing events until the count is 0 or its time is up; a plain
    // comparison could run before the button's click.
    QTRY_COMPARE(list->count(), 0);
    EXPECT_EQ(Child<QLabel>(d, "messageLabel")->text(),
              QStringLiteral("At least one Keyword required"));
    // Selecting the text first lets the new keyword replace whatever is in the entry.
    Child<QLineEdit>(d, "keywordEdit")->selectAll();
    type(QStringLiteral("Hash functions"));
    key(Qt::Key_Return);
    Child<QPushButton>(d, "okButton")->click();
    EXPECT_EQ(dialog(ModelessKind::Editor), nullptr);
    // Still 4: a change replaces the article. The lookups below confirm it, with the old name gone
    // and the new one present under the same issue.
    EXPECT_EQ(articles(), 4);
    EXPECT_FALSE(files().find(
        Article("Hash tables", "Byte", {.month = 6, .year = 91, .volumeMajor = 3}, {})));
    const store::Found changed = files().find(
        Article("Hashing explained", "Byte", {.month = 6, .year = 91, .volumeMajor = 3}, {}));
    ASSERT_TRUE(changed);

    // Into a duplicate of Balanced trees: refused, and both articles stay.
    a_->state().selection.add(changed.position);
    d = open(kCmdEditArticle, ModelessKind::Editor);
    ASSERT_NE(d, nullptr);
    // Year 91 and location Byte are left alone. With month 5 and volume 2 the article then equals
    // Balanced trees in all but the case of its name, so the refusal also shows that names are
    // compared without regard to case.
    Child<QLineEdit>(d, "nameEdit")->setText(QStringLiteral("BALANCED TREES"));
    Child<QComboBox>(d, "monthCombo")->setCurrentIndex(5);
    Child<QLineEdit>(d, "volumeMajorEdit")->setText(QStringLiteral("2"));
    Child<QPushButton>(d, "okButton")->click();
    EXPECT_EQ(shownTexts(),
              std::vector<std::string>{"Could not add duplicate article 'BALANCED TREES'"});
    EXPECT_EQ(dialog(ModelessKind::Editor), d) << "the editor stays open";
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Edit Article"));
    EXPECT_EQ(articles(), 4);
    // The same position as before: the refused change did not move the stored article.
    EXPECT_EQ(files()
                  .find(Article("Hashing explained", "Byte",
                                {.month = 6, .year = 91, .volumeMajor = 3}, {}))
                  .position,
              changed.position);
    EXPECT_TRUE(files().verify().empty());

    // Esc is Cancel; then the article goes.
    QTest::keyClick(Child<QLineEdit>(d, "nameEdit"), Qt::Key_Escape);
    EXPECT_EQ(dialog(ModelessKind::Editor), nullptr);
    frame()->mdiArea()->setActiveSubWindow(a_->subWindow());
    EXPECT_TRUE(a_->menuItemEnabled(kCmdDeleteArticle));
    // Without this the message about the duplicate would still be in the list compared below. The
    // answer is queued before the command, because the question is asked while the command runs.
    boxes().clear();
    boxes().queueAnswer(platform::Answer::Yes);
    frame()->command(kCmdDeleteArticle);
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"Delete article 'Hashing explained'?"});
    EXPECT_EQ(articles(), 3);
}

TEST_F(ArticleDialogsTest, ADoubleClickOpensTheEditorAndTheCatalogueClosesIt) {
    // The press of a double click selects, the double click opens.
    clickLine(3);  // Quick sort
    clickLine(3, true);
    QDialog* d = dialog(ModelessKind::Editor);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Child<QLineEdit>(d, "nameEdit")->text(), QStringLiteral("Quick sort"));
    // The editor belongs to the window it was opened from, which is why closing the catalogue
    // below has to take it along.
    EXPECT_EQ(App().modelessOwner(ModelessKind::Editor), a_);
    // With the editor open a double click opens nothing and changes no target.
    clickLine(1);
    clickLine(1, true);
    EXPECT_EQ(dialog(ModelessKind::Editor), d);
    EXPECT_EQ(Child<QLineEdit>(d, "nameEdit")->text(), QStringLiteral("Quick sort"));

    // F1 and Help show the editor's topic.
    shell::ClearHelpLog();
    Child<QPushButton>(d, "helpButton")->click();
    QTest::keyClick(Child<QLineEdit>(d, "nameEdit"), Qt::Key_F1);
    QCoreApplication::processEvents();
    EXPECT_EQ(shell::HelpLog(),
              (std::vector<shell::HelpRequest>{{shell::HelpCommand::Context, 4005},
                                               {shell::HelpCommand::Context, 4005}}));

    // A QPointer turns null when its object is deleted, whereas d would dangle. Closing may either
    // hide or delete the dialog, and the check accepts both.
    QPointer<QDialog> watched = d;
    frame()->command(kCmdClose);
    EXPECT_TRUE(!watched || !watched->isVisible());
    EXPECT_EQ(App().modeless(ModelessKind::Editor), nullptr);
    EXPECT_FALSE(App().slotUsed(0));
}

TEST_F(ArticleDialogsTest, FieldsRefuseWhatACatalogueCannotStore) {
    QDialog* d = open(kCmdAddArticle, ModelessKind::Editor);
    ASSERT_NE(d, nullptr);
    QLineEdit* name = Child<QLineEdit>(d, "nameEdit");
    name->setFocus();
    // The characters arrive one by one: "Dvo" is taken and the fourth is refused. Its message
    // stays until the next accepted character, when the label goes back to naming what is missing.
    type(QStringLiteral("Dvo\u0159"));  // r with caron: not in code page 1252
    EXPECT_EQ(name->text(), QStringLiteral("Dvo"));
    EXPECT_EQ(Child<QLabel>(d, "messageLabel")->text(),
              QStringLiteral("The character \"\u0159\" cannot be stored in a catalogue and was not "
                             "taken."));
    type(QStringLiteral("\u00e1k"));  // a with acute is
    EXPECT_EQ(name->text(), QStringLiteral("Dvo\u00e1k"));
    EXPECT_EQ(Child<QLabel>(d, "messageLabel")->text(), QStringLiteral("Location required"));
    // Pasted breaks cut the text, as a TAB does.
    name->clear();
    name->insert(QStringLiteral("first\tsecond"));
    EXPECT_EQ(name->text(), QStringLiteral("first"));
    QLineEdit* location = Child<QLineEdit>(d, "locationEdit");
    location->insert(QStringLiteral("Byte\r\nPC World"));
    EXPECT_EQ(location->text(), QStringLiteral("Byte"));
    location->clear();
    // A NUL character cuts like a break, so of "By", NUL and "te" only "By" remains.
    location->insert(QString(QStringLiteral("By")) + QChar(0) + QStringLiteral("te"));
    EXPECT_EQ(location->text(), QStringLiteral("By"));
    // The euro sign is in code page 1252 and the snowman is not, so only the snowman is dropped.
    Child<QLineEdit>(d, "keywordEdit")->insert(QStringLiteral("\u20acuro\u2603"));
    EXPECT_EQ(Child<QLineEdit>(d, "keywordEdit")->text(), QStringLiteral("\u20acuro"));

    // The description takes line breaks and TABs (stored as blanks) and
    // refuses the rest, up to 1023 characters.
    QPlainTextEdit* description = Child<QPlainTextEdit>(d, "descriptionEdit");
    // A refused character is dropped without cutting the text after it: the TAB, the break and
    // "end" all stay, 9 characters in all.
    description->insertPlainText(QStringLiteral("caf\u00e9\t\u0159\nend"));
    EXPECT_EQ(description->toPlainText(), QStringLiteral("caf\u00e9\t\nend"));
    // With 9 characters there already, 1023 - 9 = 1014 of the 2000 fit. The text is shortened to
    // the limit and not refused as a whole.
    description->insertPlainText(QString(2000, QLatin1Char('x')));
    // characterCount() includes the paragraph separator that ends each QTextDocument, hence the 1
    // taken off.
    EXPECT_EQ(description->document()->characterCount() - 1, 1023);
}

TEST_F(ArticleDialogsTest, TheEditorComesBackWhereItWasKeptOnTheScreen) {
    QDialog* d = open(kCmdAddArticle, ModelessKind::Editor);
    ASSERT_NE(d, nullptr);
    d->move(60, 40);
    d->close();
    EXPECT_EQ(shell::AppSettings().artEditX, 60);
    EXPECT_EQ(shell::AppSettings().artEditY, 40);
    d = open(kCmdAddArticle, ModelessKind::Editor);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->pos(), QPoint(60, 40));
    d->close();

    // A position far outside any screen, as if the monitor it was kept on had gone. The editor
    // must then open wholly inside the available area, its window frame included.
    shell::AppSettings().artEditX = 50000;
    shell::AppSettings().artEditY = 50000;
    d = open(kCmdAddArticle, ModelessKind::Editor);
    ASSERT_NE(d, nullptr);
    const QRect screen = d->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(d->frameGeometry()));
    // Left open at the end, it is kept where it stands.
    d->move(70, 50);
    // The application writes the position as it ends, so the ini file is read only after this. The
    // value holds y before x: moved to x 70, y 50, it reads "50 70".
    stop();
    EXPECT_EQ(iniValue("WinPos", "ArtEditDlgLoc"), "50 70");
}

TEST_F(ArticleDialogsTest, ASearchPutsTheWindowIntoResultModeUntilDisplayAll) {
    QDialog* s = open(kCmdSearchNew, ModelessKind::Search);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->windowTitle(), QStringLiteral("Search"));
    // One entry more than in the editor: ANY comes last, at index 17, the index that the searches
    // below select.
    EXPECT_EQ(Child<QComboBox>(s, "monthCombo")->count(), 18);
    EXPECT_EQ(Child<QComboBox>(s, "monthCombo")->itemText(17), QStringLiteral("ANY"));
    EXPECT_EQ(Child<QLabel>(s, "messageLabel")->text(),
              QStringLiteral("Need a Location or at least one Keyword"));
    frame()->mdiArea()->setActiveSubWindow(a_->subWindow());
    for (int id : {kCmdSearchNew, kCmdSearchNarrow, kCmdDisplayAll})
        EXPECT_FALSE(a_->menuItemEnabled(id)) << id;
    ASSERT_TRUE(activate(s));

    // From the keyboard: Algorithms And trees.
    QTest::keyClick(s, Qt::Key_K, Qt::AltModifier);
    EXPECT_EQ(focusName(), "keyword1Edit");
    type(QStringLiteral("Algorithms"));
    Child<QRadioButton>(s, "and1Radio")->click();
    EXPECT_FALSE(Child<QRadioButton>(s, "or1Radio")->isChecked());
    Child<QLineEdit>(s, "keyword2Edit")->setFocus();
    // Case does not matter: "trees" finds the keyword "Trees". Quick sort has Algorithms as well
    // but not Trees, so And leaves Balanced trees alone.
    type(QStringLiteral("trees"));
    key(Qt::Key_Return);
    EXPECT_EQ(dialog(ModelessKind::Search), nullptr);
    EXPECT_EQ(names(a_->state().results), std::vector<std::string>{"Balanced trees"});
    frame()->mdiArea()->setActiveSubWindow(a_->subWindow());
    EXPECT_TRUE(a_->menuItemEnabled(kCmdDisplayAll));

    // Narrow shows the criteria; a location with a year and "*" elsewhere.
    s = open(kCmdSearchNarrow, ModelessKind::Search);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Child<QLineEdit>(s, "keyword1Edit")->text(), QStringLiteral("Algorithms"));
    EXPECT_TRUE(Child<QRadioButton>(s, "and1Radio")->isChecked());
    // The keywords carried over would still limit the search, so they are cleared to leave only
    // the location and issue.
    for (const char* k : {"keyword1Edit", "keyword2Edit"}) Child<QLineEdit>(s, k)->clear();
    Child<QLineEdit>(s, "locationEdit")->setText(QStringLiteral("byte"));
    Child<QComboBox>(s, "monthCombo")->setCurrentIndex(17);
    Child<QLineEdit>(s, "dayEdit")->setText(QStringLiteral("32"));
    EXPECT_FALSE(Child<QPushButton>(s, "okButton")->isEnabled());
    EXPECT_EQ(Child<QLabel>(s, "messageLabel")->text(),
              QStringLiteral("Day must be between 0 and 31 or '*'"));
    // The "*" also replaces the 32 that kept OK disabled.
    for (const char* f : {"dayEdit", "volumeMajorEdit", "volumeMinorEdit"})
        Child<QLineEdit>(s, f)->setText(QStringLiteral("*"));
    Child<QLineEdit>(s, "yearEdit")->setText(QStringLiteral("91"));
    Child<QPushButton>(s, "okButton")->click();
    // Hash tables was not in the result before, so Narrow starts from the old criteria but
    // searches the whole catalogue again, not just the articles shown. Quick sort is left out
    // because its year is 90.
    EXPECT_EQ(names(a_->state().results),
              (std::vector<std::string>{"Balanced trees", "Hash tables"}));

    // Nothing found: said so, the dialog stays, the window shows everything.
    a_->state().selection.add(a_->state().results.front());
    s = open(kCmdSearchNarrow, ModelessKind::Search);
    ASSERT_NE(s, nullptr);
    Child<QLineEdit>(s, "keyword1Edit")->setText(QStringLiteral("Nothing"));
    Child<QPushButton>(s, "okButton")->click();
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"No entries found."});
    EXPECT_EQ(dialog(ModelessKind::Search), s);
    EXPECT_TRUE(a_->state().results.empty());
    EXPECT_TRUE(a_->state().selection.empty());
    shell::ClearHelpLog();
    QTest::keyClick(Child<QLineEdit>(s, "keyword1Edit"), Qt::Key_F1);
    QCoreApplication::processEvents();
    EXPECT_EQ(shell::HelpLog(),
              (std::vector<shell::HelpRequest>{{shell::HelpCommand::Context, 4006}}));
    QTest::keyClick(Child<QLineEdit>(s, "keyword1Edit"), Qt::Key_Escape);
    EXPECT_EQ(dialog(ModelessKind::Search), nullptr);

    // New starts again with every issue field any: a magazine alone finds
    // its articles.
    clickLine(1);
    s = open(kCmdSearchNew, ModelessKind::Search);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Child<QLineEdit>(s, "locationEdit")->text(), QString());
    EXPECT_EQ(Child<QComboBox>(s, "monthCombo")->currentText(), QStringLiteral("ANY"));
    for (const char* f : {"dayEdit", "yearEdit", "volumeMajorEdit", "volumeMinorEdit"})
        EXPECT_EQ(Child<QLineEdit>(s, f)->text(), QStringLiteral("*")) << f;
    Child<QLineEdit>(s, "locationEdit")->setText(QStringLiteral("byte"));
    Child<QPushButton>(s, "okButton")->click();
    EXPECT_EQ(dialog(ModelessKind::Search), nullptr);
    // In the window's order (by name), not in the order the location index
    // gave them (by issue); View > By Date puts the result by date.
    EXPECT_EQ(names(a_->state().results),
              (std::vector<std::string>{"Balanced trees", "Hash tables", "Quick sort"}));
    frame()->mdiArea()->setActiveSubWindow(a_->subWindow());
    frame()->command(kCmdArticlesByDate);
    // The result on display is put in date order without a new search: January 1990, May 1991,
    // June 1991.
    EXPECT_EQ(names(a_->state().results),
              (std::vector<std::string>{"Quick sort", "Balanced trees", "Hash tables"}));
}

// The dialog and tabrix-tool search through the same core and find the same
// articles; the window shows them in its order, the tool as found.
TEST_F(ArticleDialogsTest, TheToolFindsWhatTheDialogFinds) {
    // One search written twice: as the dialog's fields and as the tool's arguments. The two must
    // be kept in step by hand, or the comparison means nothing. An empty location leaves the issue
    // fields as the dialog opens them.
    struct Case {
        const char* keyword1;
        bool andConnector;
        const char* keyword2;
        const char* location;
        const char* year;  // with every other issue field "*" and month ANY
        std::vector<const char*> tool;
    };
    const Case cases[] = {
        {"", true, "Algorithms", "", "", {"--keyword", "", "--and", "Algorithms"}},
        {"sort*", false, "hashing", "", "", {"--keyword", "sort*", "--or", "hashing"}},
        {"",
         false,
         "",
         "Byte",
         "91",
         {"--location", "Byte", "--month", "any", "--day", "*", "--year", "91", "--major", "*",
          "--minor", "*"}},
        {"Algorithms",
         false,
         "",
         "Byte",
         "90",
         {"--keyword", "Algorithms", "--location", "Byte", "--month", "any", "--day", "*", "--year",
          "90", "--major", "*", "--minor", "*"}},
    };
    std::vector<std::vector<std::string>> found;
    for (const Case& c : cases) {
        QDialog* s = open(kCmdSearchNew, ModelessKind::Search);
        ASSERT_NE(s, nullptr);
        Child<QLineEdit>(s, "keyword1Edit")->setText(QLatin1String(c.keyword1));
        Child<QLineEdit>(s, "keyword2Edit")->setText(QLatin1String(c.keyword2));
        Child<QRadioButton>(s, c.andConnector ? "and1Radio" : "or1Radio")->click();
        if (*c.location) {
            Child<QLineEdit>(s, "locationEdit")->setText(QLatin1String(c.location));
            Child<QComboBox>(s, "monthCombo")->setCurrentIndex(17);
            for (const char* f : {"dayEdit", "volumeMajorEdit", "volumeMinorEdit"})
                Child<QLineEdit>(s, f)->setText(QStringLiteral("*"));
            Child<QLineEdit>(s, "yearEdit")->setText(QLatin1String(c.year));
        }
        Child<QPushButton>(s, "okButton")->click();
        // A search that finds nothing leaves the dialog open, so this also makes sure that each
        // case has a result to compare.
        ASSERT_EQ(dialog(ModelessKind::Search), nullptr) << c.keyword1 << c.keyword2;
        // Read at once, because the next search replaces the results and the catalogue is closed
        // before the tool runs.
        found.push_back(names(a_->state().results));
    }
    // The first case has its result written out; the empty first keyword does not restrict the
    // And. The other cases are only required to agree with the tool.
    EXPECT_EQ(found[0], (std::vector<std::string>{"Balanced trees", "Quick sort"}));
    frame()->command(kCmdClose);  // the tool needs the file
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        QProcess tool;
        QStringList args{QStringLiteral("search"), QString::fromStdString(file_)};
        for (const char* a : cases[i].tool) args << QString::fromUtf8(a);
        // QProcess hands over the arguments without a shell, so "*" is not expanded and an empty
        // keyword arrives as an empty argument.
        tool.start(QStringLiteral(TABRIX_TOOL), args);
        ASSERT_TRUE(tool.waitForFinished(10000));
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        std::vector<std::string> rows;
        // The name is the part of a row before its first TAB. The output's last line break leaves
        // an empty piece, which is skipped.
        for (const QByteArray& row : tool.readAllStandardOutput().split('\n'))
            if (!row.isEmpty())
                rows.push_back(row.left(row.indexOf('\t')).toStdString());
        // The window lists by name and the tool in the order found, so both sides are sorted and
        // only the set of names is compared.
        std::sort(rows.begin(), rows.end());
        std::sort(found[i].begin(), found[i].end());
        EXPECT_EQ(rows, found[i]) << i;
    }
}

// The number fields of the editor and the search dialog show their longest
// numbers whole, with the dialog at its smallest.
TEST_F(ArticleDialogsTest, NumberFieldsShowTheirLongestNumbersWhole) {
    struct Case {
        int command;
        ModelessKind kind;
        std::vector<const char*> fields;
        const char* longest;
    };
    const Case cases[] = {
        {kCmdAddArticle,
         ModelessKind::Editor,
         {"dayEdit", "yearEdit", "volumeMajorEdit", "volumeMinorEdit", "pageEdit"},
         "32767"},
        {kCmdSearchNew,
         ModelessKind::Search,
         {"dayEdit", "yearEdit", "volumeMajorEdit", "volumeMinorEdit"},
         "2154"},
    };
    for (const Case& c : cases) {
        QDialog* d = open(c.command, c.kind);
        ASSERT_NE(d, nullptr);
        // The smallest size the layout allows is where a field is most likely to cut its number.
        // The events are processed so that the new size has reached the fields before they are
        // measured.
        d->resize(d->minimumSizeHint());
        QApplication::processEvents();
        for (const char* name : c.fields) {
            auto* edit = d->findChild<QLineEdit*>(QLatin1String(name));
            ASSERT_NE(edit, nullptr) << name;
            const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
            // What is left for text after the frame on both sides and 2 pixels of margin left and
            // right: a field 50 wide with a frame of 2 has 50 - 4 - 4 = 42.
            const int room = edit->width() - 2 * frame - 4;  // QLineEdit's margins
            EXPECT_GE(room, edit->fontMetrics().horizontalAdvance(QLatin1String(c.longest)))
                << name;
        }
        d->close();
    }
}

// The editor offers the keywords and magazines that the catalogue has as
// they are typed, and Enter takes the one chosen.
TEST_F(ArticleDialogsTest, TheEditorCompletesKeywordsAndMagazines) {
    QDialog* d = open(kCmdAddArticle, ModelessKind::Editor);
    ASSERT_NE(d, nullptr);
    // completionModel() holds just the rows that match what has been typed so far, so reading it
    // gives the offers without going through the popup.
    auto offered = [](QLineEdit* field) {
        QStringList names;
        QAbstractItemModel* model = field->completer()->completionModel();
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, 0).data().toString();
        return names;
    };
    auto* location = d->findChild<QLineEdit*>(QStringLiteral("locationEdit"));
    ASSERT_NE(location, nullptr);
    location->clear();
    location->setFocus();
    // Small letters find "PC World", so the match ignores case.
    type(QStringLiteral("pc"));
    EXPECT_EQ(offered(location), QStringList{QStringLiteral("PC World")});
    auto* keyword = d->findChild<QLineEdit*>(QStringLiteral("keywordEdit"));
    ASSERT_NE(keyword, nullptr);
    keyword->setFocus();
    type(QStringLiteral("a"));
    EXPECT_EQ(offered(keyword), QStringList{QStringLiteral("Algorithms")});
    type(QStringLiteral("x"));
    EXPECT_TRUE(offered(keyword).isEmpty());
    keyword->clear();
    // Two articles have this keyword, but it is offered once.
    type(QStringLiteral("S"));
    ASSERT_EQ(offered(keyword), QStringList{QStringLiteral("Sorting")});
    ASSERT_TRUE(keyword->completer()->popup()->isVisible());
    // While the popup is open the keys go to it and not to the field. Down marks the first offer
    // and Return puts it into the field.
    QTest::keyClick(keyword->completer()->popup(), Qt::Key_Down);
    QTest::keyClick(keyword->completer()->popup(), Qt::Key_Return);
    EXPECT_EQ(keyword->text(), QStringLiteral("Sorting"));
    d->close();
}

// Search > New opens empty and offers the last criteria with Last Search;
// a New that is cancelled leaves them for Narrow.
TEST_F(ArticleDialogsTest, NewSearchOffersTheLastCriteria) {
    QDialog* s = open(kCmdSearchNew, ModelessKind::Search);
    ASSERT_NE(s, nullptr);
    auto* last = s->findChild<QPushButton*>(QStringLiteral("lastSearchButton"));
    ASSERT_NE(last, nullptr);
    EXPECT_FALSE(last->isEnabled()) << "no search yet";
    auto* keyword = s->findChild<QLineEdit*>(QStringLiteral("keyword1Edit"));
    ASSERT_NE(keyword, nullptr);
    keyword->setText(QStringLiteral("Sorting"));
    s->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    ASSERT_EQ(dialog(ModelessKind::Search), nullptr);

    // The second round shows that cancelling the first, after Last Search had filled the fields,
    // left the criteria as they were.
    for (int round = 0; round < 2; ++round) {
        s = open(kCmdSearchNew, ModelessKind::Search);
        ASSERT_NE(s, nullptr);
        keyword = s->findChild<QLineEdit*>(QStringLiteral("keyword1Edit"));
        EXPECT_TRUE(keyword->text().isEmpty());
        last = s->findChild<QPushButton*>(QStringLiteral("lastSearchButton"));
        ASSERT_TRUE(last->isEnabled());
        last->click();
        EXPECT_EQ(keyword->text(), QStringLiteral("Sorting"));
        s->close();  // cancelled: the criteria stay
    }
    // Narrow fills in the criteria by itself, with no click on Last Search, and they still come
    // from the one search that was carried out.
    s = open(kCmdSearchNarrow, ModelessKind::Search);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->findChild<QLineEdit*>(QStringLiteral("keyword1Edit"))->text(),
              QStringLiteral("Sorting"));
    s->close();
}

}  // namespace
