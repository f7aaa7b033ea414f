/*
 * Holds the logic behind the dialog that adds or edits an article, apart from the dialog's
 * controls. ForNewArticle or ForArticle fills an editor with text fields and keywords; the keyword
 * methods then change the list, the entry text and the enabled state of the Add and Remove buttons
 * together. EditorMessage checks the fields, and store builds a record from them and hands it to
 * the catalogue. The record is built without range checks, so the fields have to pass
 * EditorMessage first. A target_ of 0 stands for a new article throughout.
 */
#include <algorithm>

#include "Sequence.h"
#include "articles/ArticleEditor.h"
#include "articles/FieldText.h"
#include "display/Year.h"
#include "platform/Cp1252.h"
#include "platform/MessageBox.h"
#include "platform/TextFormat.h"
#include "resources/StringIds.h"

namespace articles {

namespace {

// Only spaces are cut, not tabs; a text of spaces alone becomes empty.
std::string_view WithoutTrailingBlanks(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

// Case is ignored at first and decides only between texts that are otherwise equal, so different
// texts never tie: "Apple" and "apple" match in capitals, and then "Apple" comes first because A
// has the lower code.
bool ListOrder(const std::string& a, const std::string& b) {
    const std::string ua = platform::AnsiUpper(a);
    const std::string ub = platform::AnsiUpper(b);
    return ua != ub ? ua < ub : a < b;
}

// A field that is empty or a whole number from 0 to `high`.
bool EmptyOrUpTo(const std::string& text, int high) {
    if (text.empty())
        return true;
    // Text that is no whole number yields no value and is refused like one out of range.
    const std::optional<int> value = SignedWholeNumber(text);
    return value && *value >= 0 && *value <= high;
}

std::string Decimal(unsigned value) {
    return std::to_string(value);
}

// The cast keeps the low eight bits, so 300 would become 44; the limits in EditorMessage keep such
// values away.
std::uint8_t Byte(const std::string& text) {
    return static_cast<std::uint8_t>(DecimalValue(text));
}

// Before a near duplicate is stored: "A similar article exists: ... Store
// this article all the same?" Yes stores it.
bool StoreAllTheSame(const std::vector<store::SimilarArticle>& similar) {
    platform::MessageBoxRequest box;
    box.owner = platform::Owner::ActiveWindow;
    box.caption = platform::LoadText(resources::kProgramName);
    box.text = store::SimilarArticleQuestion(similar);
    box.icon = platform::Icon::Question;
    box.buttons = platform::Buttons::YesNo;
    box.defaultButton = 1;  // No
    // Any answer other than Yes counts as a refusal.
    return platform::Messages().show(box) == platform::Answer::Yes;
}

}  // namespace

// ---------------------------------------------------------------------------

bool KeywordList::canAdd(std::string_view text) const {
    // A full list takes nothing more, whatever the text.
    if (text.empty() || entries_.size() >= kMaxKeywords)
        return false;
    // Case and trailing blanks do not make a keyword new: with "Birds" in the list, "birds " is
    // refused.
    const std::string wanted = platform::AnsiUpper(WithoutTrailingBlanks(text));
    return std::none_of(entries_.begin(), entries_.end(), [&](const std::string& entry) {
        return platform::AnsiUpper(WithoutTrailingBlanks(entry)) == wanted;
    });
}

// Keeps the list sorted by ListOrder, which the binary search relies on, and returns where the
// text went: "Fish" put into "Birds", "Trees" gives 1. It checks neither the limit nor duplicates;
// that is canAdd's part.
std::size_t KeywordList::insert(std::string text) {
    const auto index = static_cast<std::size_t>(
        std::upper_bound(entries_.begin(), entries_.end(), text, ListOrder) - entries_.begin());
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(index), std::move(text));
    return index;
}

// Takes the first entry in list order that begins with the text, ignoring case; an empty text
// matches the first entry there is.
std::optional<std::size_t> KeywordList::findBeginning(std::string_view text) const {
    const std::string beginning = platform::AnsiUpper(text);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (platform::AnsiUpper(entries_[i]).starts_with(beginning))
            return i;
    }
    return std::nullopt;
}

std::string KeywordList::removeAt(std::size_t index) {
    // at() throws on a bad index, before anything has been moved or erased.
    std::string text = std::move(entries_.at(index));
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
    return text;
}

// ---------------------------------------------------------------------------

std::optional<resources::StringId> EditorMessage(const EditorFields& f, std::size_t keywordCount) {
    using namespace resources;
    // The checks run in a fixed order and the first one that fails gives the message, so the user
    // hears of one fault at a time. No value means the fields can be stored.
    if (f.name.empty())
        return kNameRequired;
    if (f.location.empty())
        return kLocationRequired;
    if (!EmptyOrUpTo(f.day, 31))
        return kDayRange;
    if (!YearFieldByte(f.year))
        return kYearRange;
    if (!EmptyOrUpTo(f.volumeMajor, 255))
        return kVolumeMajorRange;
    if (!EmptyOrUpTo(f.volumeMinor, 255))
        return kVolumeMinorRange;
    // The record keeps the page as a signed 16-bit number, and 32767 is its largest value.
    if (!EmptyOrUpTo(f.page, 32767))
        return kPageRange;
    if (keywordCount == 0)
        return kKeywordRequired;
    return std::nullopt;
}

// Location and issue come from the article stored last, so several articles of one issue can be
// entered without typing them again.
ArticleEditor ArticleEditor::ForNewArticle(const ArticleWindowState& state) {
    ArticleEditor editor;
    editor.fields.location = state.lastLocation;
    editor.fields.month = state.lastIssue.month;
    editor.fields.day = Decimal(state.lastIssue.day);
    editor.fields.year = YearFieldText(state.lastIssue.year);
    editor.fields.volumeMajor = Decimal(state.lastIssue.volumeMajor);
    editor.fields.volumeMinor = Decimal(state.lastIssue.volumeMinor);
    return editor;
}

// Gives no editor when memory runs out or the article cannot be read.
std::optional<ArticleEditor> ArticleEditor::ForArticle(EditorCatalogue& catalogue,
                                                       store::RecPos position) {
    auto record = detail::AllocateRecord();
    if (!record || !catalogue.read(position, *record).ok())
        return std::nullopt;
    ArticleEditor editor;
    editor.target_ = position;
    EditorFields& f = editor.fields;
    f.name = store::TextOf(record->name);
    f.location = store::TextOf(record->location);
    // A code above Winter (older imports kept them) stays unless the user
    // chooses a month: the dialog shows it as an entry of its own.
    f.month = record->month;
    f.day = Decimal(record->day);
    f.year = YearFieldText(record->year);
    f.volumeMajor = Decimal(record->volumeMajor);
    f.volumeMinor = Decimal(record->volumeMinor);
    // Shown without a sign: a stored -1 appears as 65535, which is above what EditorMessage lets
    // through.
    f.page = Decimal(static_cast<std::uint16_t>(record->page));
    f.description = store::TextOf(record->description);
    // Empty slots are passed over, and insert sorts the rest, so the order of the slots in the
    // stored record is not kept.
    for (const auto& slot : record->keywords) {
        const std::string_view keyword = store::TextOf(slot);
        if (!keyword.empty())
            editor.keywords_.insert(std::string(keyword));
    }
    return editor;
}

resources::StringId ArticleEditor::captionId() const {
    return target_ == 0 ? resources::kAddArticleCaption : resources::kEditArticleCaption;
}

// Typing breaks the link to the list: nothing is selected and Remove is off until a keyword is
// picked or added.
void ArticleEditor::entryChanged(std::string text) {
    entry_ = std::move(text);
    removeEnabled_ = false;
    listSelection_.reset();
    addEnabled_ = keywords_.canAdd(entry_);
}

// An index past the end is ignored. The keyword picked becomes the entry text, and as it is
// already in the list, Add goes off.
void ArticleEditor::selectKeyword(std::size_t index) {
    if (index >= keywords_.size())
        return;
    entry_ = keywords_.entries()[index];
    listSelection_ = index;
    addEnabled_ = false;
    removeEnabled_ = true;
}

// Relies on addEnabled_, which entryChanged worked out for this very text. The new keyword becomes
// the selected one, so Remove would take it out again at once.
bool ArticleEditor::add() {
    if (!addEnabled_)
        return false;
    listSelection_ = keywords_.insert(entry_);
    removeEnabled_ = true;
    addEnabled_ = false;
    return true;
}

bool ArticleEditor::remove() {
    if (!removeEnabled_)
        return false;
    // Looked up by the entry's text, not by listSelection_. With "Art" and "Arts" in the list,
    // "Art" finds itself, because the shorter text sorts first.
    const std::optional<std::size_t> found = keywords_.findBeginning(entry_);
    if (!found)
        return false;
    // The removed keyword goes back into the entry, ready to be corrected and added again.
    entry_ = keywords_.removeAt(*found);
    listSelection_.reset();
    addEnabled_ = true;
    removeEnabled_ = false;
    return true;
}

store::ArticleRecord ArticleEditor::record() const {
    store::ArticleRecord r;
    store::SetText(r.name, fields.name);
    store::SetText(r.location, fields.location);
    r.month = static_cast<std::uint8_t>(fields.month);
    r.day = Byte(fields.day);
    // A year that cannot be read is stored as having none.
    r.year = YearFieldByte(fields.year).value_or(display::kNoYear);
    r.volumeMajor = Byte(fields.volumeMajor);
    r.volumeMinor = Byte(fields.volumeMinor);
    r.page = static_cast<std::int16_t>(DecimalValue(fields.page));
    std::size_t slot = 0;
    // The slots fill from the front in list order with no bounds check here, so the list must not
    // hold more keywords than the record has slots.
    for (const std::string& keyword : keywords_.entries())
        store::SetText(r.keywords[slot++], keyword);
    store::SetText(r.description, DescriptionText(fields.description));
    return r;
}

// Returns true only when the catalogue has taken the article. On false the editor still holds its
// fields, and the user can try again.
bool ArticleEditor::store(EditorCatalogue& catalogue, ArticleWindowState& state,
                          shell::WindowHost& host) {
    host.showWaitCursor();
    auto built = detail::AllocateRecord();
    if (!built)
        return false;
    *built = record();
    const store::ArticleRecord& r = *built;

    // Remembered before the question about similar articles, so they serve the next new article
    // even if this one is not stored.
    state.lastLocation = store::TextOf(r.location);
    state.lastIssue = {r.month, r.day, r.year, r.volumeMajor, r.volumeMinor};

    // target_ goes along so that the search knows which article is being edited.
    const std::vector<store::SimilarArticle> similar = catalogue.similar(r, target_);
    if (!similar.empty() && !StoreAllTheSame(similar))
        return false;

    if (target_ == 0) {
        // A position of 0 says that nothing was added.
        stored_ = catalogue.add(r).value;
        if (stored_ == 0)
            return false;
    } else {
        const store::Edit edit = catalogue.edit(target_, r).value;
        if (edit.end != store::EditEnd::Replaced) {
            // The position is taken over, so another attempt finds the article even if it has
            // moved.
            target_ = edit.position;  // the store has said why; the article is as it was
            return false;
        }
        // The position after the edit may differ from target_, so this is the one to show.
        stored_ = edit.position;
    }

    // The window keeps its place (the change told its windows, which
    // followed their articles); the caller shows the stored article.
    state.selectionCommandsGrayed = false;
    host.invalidate(false);
    host.updateMenus();
    host.notifyCatalogueChanged();
    return true;
}

// The selection must not be empty; with several articles selected the first one is edited.
store::RecPos EditTargetOf(const ArticleWindowState& state) {
    return state.selection.front();
}

}  // namespace articles
