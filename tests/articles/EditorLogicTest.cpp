// The article editor's logic without a display: the field rules, the
// keyword list, the record it builds, the last location and issue of each
// window, and storing, including what happens when a change cannot be
// stored.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "FakeDialogCatalogue.h"
#include "articles/ArticleEditor.h"
#include "articles/ArticleWindow.h"
#include "articles/FieldText.h"
#include "platform/MessageBox.h"
#include "recordlists/RecordList.h"
#include "resources/CommandIds.h"
#include "resources/StringIds.h"
#include "shell/RecordingWindowHost.h"
#include "store/Catalogue.h"
#include "support/Catalogues.h"
#include "support/Files.h"
#include "support/YearCases.h"

namespace articles::test {
namespace {

using namespace resources;

// The call runs while statics are initialised, ahead of the tests; the result is kept only so that
// there is something to initialise.
[[maybe_unused]] const bool kHandler = support::UseFileHandler();

// CutAtBreak changes its argument in place and tells by its result whether anything was cut off;
// DescriptionText keeps all the text and puts blanks where the breaks were.
TEST(FieldText, BreaksAreCutOrFlattened) {
    struct Case {
        std::string text, cut;
    };
    // The row with a NUL gives its length, 5, because a string made from the bare literal would
    // end at the NUL and the case would test nothing.
    const Case cases[] = {
        {"plain", "plain"},     {"before\tafter", "before"},       {"line\r\nnext", "line"},
        {"line\nnext", "line"}, {std::string("nul\0x", 5), "nul"}, {"\tall", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        // The expected result is derived from the row: true exactly when the cut text differs from
        // the input, so "plain" expects false and "\tall", cut down to nothing, expects true.
        EXPECT_EQ(CutAtBreak(text), c.text != c.cut) << c.text;
        EXPECT_EQ(text, c.cut);
    }
    // Each break character becomes one blank of its own, so "\r\n" leaves two blanks after "one",
    // while the tab, the lone "\n" and the NUL leave one each.
    EXPECT_EQ(DescriptionText("one\r\ntwo\nthree\tfour" + std::string(1, '\0') + "five"),
              "one  two three four five");
}

// The two readers differ in what they do with text that is not wholly a number. SignedWholeNumber
// gives no value for it, nor for a plus sign, a trailing blank or anything outside -32768 to
// 32767. DecimalValue takes the leading digits and ignores the rest, so "9x" is 9 and "x" is 0; it
// goes past 16 bits, but 99999999 comes out as 100000.
TEST(FieldText, NumbersAreReadAsTheDialogManagerReadsThem) {
    struct Case {
        const char* text;
        std::optional<int> whole;  // SignedWholeNumber
        int decimal;               // DecimalValue
    };
    const Case cases[] = {
        {"", std::nullopt, 0},
        {"12", 12, 12},
        {"  7", 7, 7},
        {"-1", -1, -1},
        {"007", 7, 7},
        {"9x", std::nullopt, 9},
        {"x", std::nullopt, 0},
        {"3 ", std::nullopt, 3},
        {"-", std::nullopt, 0},
        {"+4", std::nullopt, 4},
        {"32767", 32767, 32767},
        {"32768", std::nullopt, 32768},
        {"-32768", -32768, -32768},
        {"-32769", std::nullopt, -32769},
        {"99999999", std::nullopt, 100000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SignedWholeNumber(c.text), c.whole) << '"' << c.text << '"';
        EXPECT_EQ(DecimalValue(c.text), c.decimal) << '"' << c.text << '"';
    }
}

// The Year field takes the years of the rule and shows, once left, the
// four-digit year it read; the record keeps the rule's byte.
TEST(EditorRules, YearsOfTheRule) {
    EditorFields f;
    f.name = "Trees";
    f.location = "Review";
    for (const years_test::YearCase& c : years_test::kYearCases) {
        SCOPED_TRACE(c.typed);
        f.year = c.typed;
        // The test is for the presence of a byte, not its value: a year that reads as byte 0 is
        // valid and gives no message.
        EXPECT_EQ(EditorMessage(f, 1), c.byte ? std::nullopt : std::optional(kYearRange));
        EXPECT_EQ(YearFieldByte(c.typed), c.byte);
        // Text that gives no year, or the year 0, is expected to stay as typed; other years are
        // replaced by their four-digit form.
        const std::string shown = !c.byte || *c.byte == 0 ? c.typed : c.shown;
        EXPECT_EQ(ShownYearField(c.typed), shown);
        EXPECT_EQ(YearFieldByte(shown), c.byte) << "what is shown reads as what was typed";
    }
    // An empty field counts as year 0 yet stays empty on display, so it is not turned into "0".
    EXPECT_EQ(YearFieldByte(""), 0);
    EXPECT_EQ(ShownYearField(""), "");
    EXPECT_EQ(ShownYearField(" 2024"), "2024");
    EXPECT_EQ(ShownYearField("07"), "1907");
    EXPECT_EQ(ShownYearField("20x4"), "20x4");
    EXPECT_EQ(YearFieldText(0), "0");
    // The byte counts from 1900: 1900 + 124 is 2024. Byte 0 is the exception above and shows as
    // "0", not "1900".
    EXPECT_EQ(YearFieldText(124), "2024");
}

// The first rule that fails names the field; each case changes one field of
// an article that passes every rule.
TEST(EditorRules, TheFirstFailingRuleIsShown) {
    // The number fields keep their defaults, which pass, so name and location are all that a valid
    // article needs here besides a keyword.
    EditorFields good;
    good.name = "Trees";
    good.location = "Review";
    struct Case {
        const char* what;
        void (*change)(EditorFields&);
        // The keyword count is handed to EditorMessage beside the fields, as the keywords are not
        // part of EditorFields.
        std::size_t keywords;
        std::optional<StringId> message;
    };
    // Rows that break several rules at once fix the order of the checks: a missing name is
    // reported before a missing location and a missing keyword, and a bad day before a bad year.
    const Case cases[] = {
        {"all pass", [](EditorFields&) {}, 1, std::nullopt},
        {"empty numbers pass", [](EditorFields& f) { f.day = f.year = f.page = ""; }, 1,
         std::nullopt},
        {"no name", [](EditorFields& f) { f.name.clear(); }, 1, kNameRequired},
        {"no name before no location", [](EditorFields& f) { f.name.clear(), f.location.clear(); },
         0, kNameRequired},
        {"no location", [](EditorFields& f) { f.location.clear(); }, 1, kLocationRequired},
        {"day 32", [](EditorFields& f) { f.day = "32"; }, 1, kDayRange},
        {"day -1", [](EditorFields& f) { f.day = "-1"; }, 1, kDayRange},
        {"day 31", [](EditorFields& f) { f.day = "31"; }, 1, std::nullopt},
        {"year 9x", [](EditorFields& f) { f.year = "9x"; }, 1, kYearRange},
        {"year 100", [](EditorFields& f) { f.year = "100"; }, 1, kYearRange},
        {"year 2024", [](EditorFields& f) { f.year = "2024"; }, 1, std::nullopt},
        {"volume major 256", [](EditorFields& f) { f.volumeMajor = "256"; }, 1, kVolumeMajorRange},
        {"volume minor abc", [](EditorFields& f) { f.volumeMinor = "abc"; }, 1, kVolumeMinorRange},
        {"page 40000", [](EditorFields& f) { f.page = "40000"; }, 1, kPageRange},
        {"page 32767", [](EditorFields& f) { f.page = "32767"; }, 1, std::nullopt},
        {"day before year", [](EditorFields& f) { f.day = "40", f.year = "x"; }, 1, kDayRange},
        {"no keyword", [](EditorFields&) {}, 0, kKeywordRequired},
    };
    for (const Case& c : cases) {
        // Each row starts from a fresh copy, so one row's change cannot make a later row fail.
        EditorFields f = good;
        c.change(f);
        EXPECT_EQ(EditorMessage(f, c.keywords), c.message) << c.what;
    }
}

class EditorTest : public DialogFixture {
  protected:
    // An editor filled in so that OK may be chosen.
    static ArticleEditor Complete(ArticleEditor editor) {
        editor.fields.name = "Trees";
        editor.fields.location = "Review";
        // The keyword has to be typed before it is added, because add() takes the text of the
        // entry and refuses an empty one.
        editor.entryChanged("Graphs");
        editor.add();
        return editor;
    }
    // Collects every box recorded so far, in order, without clearing them, so a test that expects
    // one text also proves that no earlier step showed a box.
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const auto& box : messages->shown()) out.push_back(box.text);
        return out;
    }
};

TEST_F(EditorTest, ANewEditorOffersTheWindowsLastLocationAndIssue) {
    ArticleEditor fresh = ArticleEditor::ForNewArticle(state);
    // Target 0 means that no stored article stands behind the editor.
    EXPECT_EQ(fresh.target(), 0u);
    EXPECT_EQ(fresh.captionId(), kAddArticleCaption);
    // Name, location and keyword are all missing here; the name is reported because its rule comes
    // first.
    EXPECT_EQ(fresh.message(), kNameRequired);
    EXPECT_FALSE(fresh.okEnabled());
    EXPECT_EQ(fresh.fields.month, 0);
    for (const std::string* f : {&fresh.fields.day, &fresh.fields.year, &fresh.fields.volumeMajor,
                                 &fresh.fields.volumeMinor})
        EXPECT_EQ(*f, "0");
    EXPECT_EQ(fresh.fields.page, "");
    EXPECT_EQ(fresh.fields.location, "");
    EXPECT_FALSE(fresh.addEnabled());
    EXPECT_FALSE(fresh.removeEnabled());

    ArticleEditor first = Complete(ArticleEditor::ForNewArticle(state));
    first.fields.month = 14;
    first.fields.year = "91";
    first.fields.volumeMajor = "3";
    // Storing is what writes the location and the issue into the window state, from which the next
    // editor is filled.
    ASSERT_TRUE(first.store(catalogue, state, host));

    // Only the location and the issue carry over; name and keywords start empty. The year was
    // typed as "91" but comes back in its four-digit form.
    const ArticleEditor next = ArticleEditor::ForNewArticle(state);
    EXPECT_EQ(next.fields.location, "Review");
    EXPECT_EQ(next.fields.month, 14);
    EXPECT_EQ(next.fields.year, "1991");
    EXPECT_EQ(next.fields.volumeMajor, "3");
    EXPECT_EQ(next.fields.day, "0");
    EXPECT_EQ(next.fields.name, "");
    EXPECT_TRUE(next.keywords().entries().empty());

    // Another window keeps its own.
    ArticleWindowState other;
    // The remembered values live in the ArticleWindowState passed in, so a state that has stored
    // nothing offers the blank defaults.
    EXPECT_EQ(ArticleEditor::ForNewArticle(other).fields.location, "");
    EXPECT_EQ(ArticleEditor::ForNewArticle(other).fields.year, "0");
}

TEST_F(EditorTest, TheKeywordListRefusesDuplicatesAndAHundredAndFirst) {
    ArticleEditor editor = ArticleEditor::ForNewArticle(state);
    // The trailing blank is deliberate: it is kept in the list, as the sorted entries below show,
    // but ignored when duplicates are looked for.
    editor.entryChanged("graphics ");
    ASSERT_TRUE(editor.add());
    // A keyword just added becomes the selected one, which is why Remove is on and Add is off
    // straight after it.
    EXPECT_EQ(editor.listSelection(), 0u);
    EXPECT_TRUE(editor.removeEnabled());
    EXPECT_FALSE(editor.addEnabled());

    editor.entryChanged("Graphics");  // the same without trailing blanks and case
    EXPECT_FALSE(editor.addEnabled());
    EXPECT_FALSE(editor.removeEnabled());
    EXPECT_EQ(editor.listSelection(), std::nullopt);
    // A mere beginning of an existing keyword is no duplicate.
    editor.entryChanged("Graph");
    EXPECT_TRUE(editor.addEnabled());
    editor.entryChanged("");
    EXPECT_FALSE(editor.addEnabled());
    EXPECT_FALSE(editor.add());

    // Sorted without regard to case, as the list shows them.
    for (const char* k : {"trees", "Algol", "Zebra", "basic"}) {
        editor.entryChanged(k);
        ASSERT_TRUE(editor.add()) << k;
    }
    EXPECT_EQ(editor.keywords().entries(),
              (std::vector<std::string>{"Algol", "basic", "graphics ", "trees", "Zebra"}));
    // "basic" was added last and lands between "Algol" and "graphics ", at index 1.
    EXPECT_EQ(editor.listSelection(), 1u) << "the entry added last, in its sorted place";

    // The list holds five entries here, so n runs from 5 to 99 and adds "k5" to "k99", 95 distinct
    // keywords, which makes exactly 100.
    for (int n = editor.keywords().size(); n < 100; ++n) {
        editor.entryChanged("k" + std::to_string(n));
        ASSERT_TRUE(editor.add());
    }
    EXPECT_EQ(editor.keywords().size(), 100u);
    // The text is no duplicate, so only the full list can be what disables Add.
    editor.entryChanged("anything new");
    EXPECT_FALSE(editor.addEnabled());
}

TEST_F(EditorTest, SelectingAndRemovingAKeyword) {
    ArticleEditor editor = ArticleEditor::ForNewArticle(state);
    for (const char* k : {"Sorting", "Sort", "Trees"}) {
        editor.entryChanged(k);
        editor.add();
    }
    // The list is sorted, not in order of adding: "Sort", "Sorting", "Trees" have the indexes 0, 1
    // and 2.
    editor.selectKeyword(2);
    EXPECT_EQ(editor.entry(), "Trees");
    EXPECT_FALSE(editor.addEnabled());
    EXPECT_TRUE(editor.removeEnabled());

    // Remove takes the first entry that begins with the entry's text.
    editor.entryChanged("SOR");
    EXPECT_FALSE(editor.remove()) << "typing disables Remove";
    editor.selectKeyword(1);  // "Sorting"
    editor.entryChanged("sor");
    // Selecting puts the whole keyword back in the entry in place of "sor". The removal then looks
    // for "Sorting", which "Sort" does not begin with, so the shorter keyword survives.
    editor.selectKeyword(1);
    EXPECT_EQ(editor.entry(), "Sorting");
    ASSERT_TRUE(editor.remove());
    // The removed keyword stays in the entry, and since the list no longer holds it, Add is
    // enabled and can put it back.
    EXPECT_EQ(editor.entry(), "Sorting");
    EXPECT_EQ(editor.keywords().entries(), (std::vector<std::string>{"Sort", "Trees"}));
    EXPECT_TRUE(editor.addEnabled());
    EXPECT_FALSE(editor.removeEnabled());
    EXPECT_EQ(editor.message(), kNameRequired);

    // The last keyword gone: the rule asks for one.
    editor.fields.name = "n";
    editor.fields.location = "l";
    // Index 0 is used twice because the second keyword moves up once the first is removed.
    for (std::size_t i : {0u, 0u}) {
        editor.selectKeyword(i);
        ASSERT_TRUE(editor.remove());
    }
    EXPECT_EQ(editor.message(), kKeywordRequired);
}

TEST_F(EditorTest, TheRecordIsBuiltAsStored) {
    ArticleEditor editor = Complete(ArticleEditor::ForNewArticle(state));
    // Added after "Graphs" but expected in the first slot below: the record takes the keywords in
    // sorted order.
    editor.entryChanged("Algol");
    editor.add();
    // An empty number is stored as 0, and the leading blank in the year is skipped.
    editor.fields.day = "";
    editor.fields.year = " 91";
    editor.fields.volumeMajor = "255";
    editor.fields.volumeMinor = "0";
    editor.fields.page = "32767";
    editor.fields.month = 16;
    editor.fields.description = "first line\nsecond\tline\r\nthird";
    const store::ArticleRecord r = editor.record();
    EXPECT_EQ(store::TextOf(r.name), "Trees");
    EXPECT_EQ(store::TextOf(r.location), "Review");
    EXPECT_EQ(r.day, 0);
    EXPECT_EQ(r.year, 91);
    EXPECT_EQ(r.volumeMajor, 255);
    EXPECT_EQ(r.page, 32767);
    EXPECT_EQ(r.month, 16);
    EXPECT_EQ(store::TextOf(r.keywords[0]), "Algol");
    EXPECT_EQ(store::TextOf(r.keywords[1]), "Graphs");
    // Slots after the last keyword are left empty.
    EXPECT_EQ(store::TextOf(r.keywords[2]), "");
    EXPECT_EQ(store::TextOf(r.description), "first line second line  third");
}

TEST_F(EditorTest, AnExistingArticleFillsTheFields) {
    store::ArticleRecord r;
    store::SetText(r.name, "Trees");
    store::SetText(r.location, "Review");
    r.month = 5;
    r.year = 90;
    r.page = -1;  // imported: shown unsigned, and refused until corrected
    store::SetText(r.keywords[0], "zeta");
    // Slots 1 and 2 stay empty on purpose: the editor must pass over the gap and still find this
    // keyword, then sort it before "zeta".
    store::SetText(r.keywords[3], "Alpha");
    store::SetText(r.description, "About trees");
    catalogue.records[42] = r;

    const std::optional<ArticleEditor> editor = ArticleEditor::ForArticle(catalogue, 42);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->target(), 42u);
    EXPECT_EQ(editor->captionId(), kEditArticleCaption);
    EXPECT_EQ(editor->fields.name, "Trees");
    EXPECT_EQ(editor->fields.month, 5);
    EXPECT_EQ(editor->fields.year, "1990");
    EXPECT_EQ(editor->fields.day, "0");
    // The 16 bits of -1 read unsigned are 65535, which is above the limit of 32767, so the page
    // rule fails although nothing was typed.
    EXPECT_EQ(editor->fields.page, "65535");
    EXPECT_EQ(editor->message(), kPageRange);
    EXPECT_EQ(editor->keywords().entries(), (std::vector<std::string>{"Alpha", "zeta"}));
    EXPECT_EQ(editor->fields.description, "About trees");

    // No record lies at 43, so there is no editor at all rather than an empty one.
    EXPECT_FALSE(ArticleEditor::ForArticle(catalogue, 43));
}

// A year after 1999 fills the field as four digits and is stored as it was;
// a month code without a name (older imports kept them) stays as it is
// unless the user chooses a month: it used to show as "None" and be stored
// as 0.
TEST_F(EditorTest, AnEditedArticleKeepsWhatTheUserDidNotTouch) {
    store::ArticleRecord r;
    store::SetText(r.name, "Trees");
    store::SetText(r.location, "Review");
    r.month = 20;
    r.day = 3;
    r.year = 124;
    r.volumeMajor = 7;
    r.page = 12;
    store::SetText(r.keywords[0], "zeta");
    catalogue.records[42] = r;

    std::optional<ArticleEditor> editor = ArticleEditor::ForArticle(catalogue, 42);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->fields.month, 20);
    EXPECT_EQ(editor->fields.year, "2024");
    EXPECT_TRUE(editor->okEnabled());
    editor->fields.description = "changed";
    const store::ArticleRecord built = editor->record();
    EXPECT_EQ(built.month, 20);
    EXPECT_EQ(built.year, 124);
    // The same change is made to the original record, so that comparing whole records also covers
    // the fields not checked one by one.
    store::SetText(r.description, "changed");
    EXPECT_EQ(built, r) << "only the description changed";

    editor->fields.month = 3;  // the user chose March
    EXPECT_EQ(editor->record().month, 3);
}

TEST_F(EditorTest, StoringKeepsTheWindowAndTellsItsOtherWindows) {
    // The window gets a selection, a result and a top article first, so that any reset done by
    // storing would show.
    state.selection.add(7);
    state.results.add(7);
    state.topRecord = 7;
    state.topIndex = 3;
    ArticleEditor editor = Complete(ArticleEditor::ForNewArticle(state));
    ASSERT_TRUE(editor.store(catalogue, state, host));
    EXPECT_EQ(catalogue.adds, 1);
    // The fake catalogue has already moved on to its next free position, so the article just added
    // is one before it.
    EXPECT_EQ(editor.stored(), catalogue.nextPosition - 1);
    // The window stays as it was (its articles follow the change where the
    // undo history tells it; the window's owner shows the stored one).
    EXPECT_EQ(state.selection.front(), 7u);
    EXPECT_EQ(state.results.front(), 7u);
    EXPECT_EQ(state.topRecord, 7u);
    EXPECT_EQ(state.topIndex, 3u);
    EXPECT_EQ(host.notifications, 1);

    // A refused add keeps the editor open; the location and issue are the
    // window's last ones all the same.
    catalogue.refuseAdd = true;
    ArticleEditor refused = Complete(ArticleEditor::ForNewArticle(state));
    refused.fields.location = "Other";
    // The location is remembered even though the add fails, but the other windows are not told:
    // the count of notifications stays at 1.
    EXPECT_FALSE(refused.store(catalogue, state, host));
    EXPECT_EQ(state.lastLocation, "Other");
    EXPECT_EQ(host.notifications, 1);
    // Still 0, so the next OK tries to add again instead of changing some article.
    EXPECT_EQ(refused.target(), 0u);
}

// A change that cannot be stored: the editor stays open on the same
// article, keeps what was typed, and its next OK changes that article.
TEST_F(EditorTest, AChangeThatCannotBeStoredKeepsTheTarget) {
    catalogue.records[42] = Complete(ArticleEditor::ForNewArticle(state)).record();
    // The editor can be taken out without a check because the record was put at 42 just above.
    ArticleEditor editor = *ArticleEditor::ForArticle(catalogue, 42);
    editor.fields.name = "Forests";

    catalogue.editEnd = store::EditEnd::Unchanged;
    EXPECT_FALSE(editor.store(catalogue, state, host));
    EXPECT_EQ(editor.target(), 42u);
    EXPECT_EQ(editor.fields.name, "Forests");
    EXPECT_TRUE(texts().empty()) << "the store has told why";
    EXPECT_EQ(host.notifications, 0);

    catalogue.editEnd = store::EditEnd::Replaced;
    ASSERT_TRUE(editor.store(catalogue, state, host));
    // Both attempts went to 42, and the second was again an edit: the failed one did not turn the
    // editor into one for a new article.
    EXPECT_EQ(catalogue.edits, (std::vector<store::RecPos>{42, 42}));
    EXPECT_EQ(catalogue.adds, 0);
    EXPECT_EQ(host.notifications, 1);
}

TEST_F(EditorTest, EditTargetIsTheFirstSelectedArticle) {
    EXPECT_EQ(EditTargetOf(state), 0u);
    state.selection.add(30);
    state.selection.add(10);
    // The first in order of selecting, not the lowest position: 30 was selected before 10.
    EXPECT_EQ(EditTargetOf(state), 30u);
}

// Through the store's own catalogue: an edit into a duplicate of another
// article keeps both, and the editor stays open on the same article.
TEST_F(EditorTest, AnEditIntoADuplicateKeepsBothArticles) {
    // Declared outside the block, so the directory outlives the catalogue whose file lies in it.
    const support::TempDir dir("editor");
    {
        auto files = support::NewCatalogue(1, dir.path("E.DAT"));
        ASSERT_TRUE(files);
        StoreDialogCatalogue real(*files);
        ArticleEditor a = Complete(ArticleEditor::ForNewArticle(state));
        ASSERT_TRUE(a.store(real, state, host));
        ArticleEditor b = Complete(ArticleEditor::ForNewArticle(state));
        b.fields.name = "Forests";
        ASSERT_TRUE(b.store(real, state, host));
        // The position is looked up by the article's content; 0 would mean that it was not found.
        const store::RecPos forests = files->find(b.record()).position;
        ASSERT_NE(forests, 0u);

        ArticleEditor edit = *ArticleEditor::ForArticle(real, forests);
        // Now the article differs from the first one only in the case of its name, which the store
        // still counts as a duplicate.
        edit.fields.name = "TREES";
        EXPECT_FALSE(edit.store(real, state, host));
        EXPECT_EQ(texts(), std::vector<std::string>{"Could not add duplicate article 'TREES'"});
        EXPECT_EQ(edit.target(), forests);
        EXPECT_EQ(files->recordCount(store::RecordKind::Article).value, 2);
        // The old content is still found at its old position, so the refused edit neither removed
        // nor moved the article.
        EXPECT_EQ(files->find(b.record()).position, forests);
        EXPECT_EQ(files->verify(), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace articles::test
