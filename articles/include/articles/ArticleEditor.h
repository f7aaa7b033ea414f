// The article editor's logic, without a display: its fields and their rules,
// the keyword list with its entry field and its Add and Remove buttons, the
// record it builds and how it is stored. The editor dialog (articles/qt)
// shows an ArticleEditor, hands it every change the user makes and shows its
// state again; tests drive the same object.
//
// One editor works on one article of one article window: a new one (target
// 0) or the one at a record position. OK stores the article; while storing
// fails the editor stays open with its contents, and its target follows what
// the catalogue really holds.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "articles/ArticleWindowState.h"
#include "articles/DialogCatalogue.h"
#include "resources/StringIds.h"
#include "shell/WindowHost.h"
#include "store/Records.h"

namespace articles {

// Text limits of the editor's fields, in characters (code page 1252 bytes).
inline constexpr std::size_t kNameLimit = store::kNameSize - 1;                // 127
inline constexpr std::size_t kLocationLimit = store::kLocationSize - 1;        // 63
inline constexpr std::size_t kKeywordLimit = store::kKeywordSize - 1;          // 63
inline constexpr std::size_t kDescriptionLimit = store::kDescriptionSize - 1;  // 1023
inline constexpr std::size_t kMaxKeywords = store::kKeywordSlots;              // 100

// The article's keywords, kept sorted as the list box shows them: without
// regard to case (code page 1252 upper-casing), equal ones by their bytes.
class KeywordList {
  public:
    const std::vector<std::string>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }

    // Whether `text` may be added: not empty, fewer than 100 entries, and no
    // entry equal to it once both lose their trailing blanks and letter case
    // is ignored.
    bool canAdd(std::string_view text) const;
    // Inserts the text in its sorted place; its index.
    std::size_t insert(std::string text);
    // The first entry (in list order) that begins with `text`, letter case
    // ignored.
    std::optional<std::size_t> findBeginning(std::string_view text) const;
    std::string removeAt(std::size_t index);

  private:
    std::vector<std::string> entries_;
};

// The text fields as the dialog holds them (before conversion).
struct EditorFields {
    std::string name;
    std::string location;
    // The month code: 0 "None" to 16 "Winter" as the Month list's entries;
    // a code above 16 only as read from an article (older imports kept
    // them), which the dialog shows as an entry of its own.
    int month = 0;
    std::string day;
    std::string year;  // a year as YearFieldByte reads it; shown as four digits
    std::string volumeMajor;
    std::string volumeMinor;
    std::string page;
    std::string description;  // as typed, with its line breaks
};

// The string id of the first rule the fields break (in the order name,
// location, day, year, volume major, volume minor, page, at least one
// keyword), none when they break none.
std::optional<resources::StringId> EditorMessage(const EditorFields& fields,
                                                 std::size_t keywordCount);

class ArticleEditor {
  public:
    // A new article: the location and issue last entered in the window (so
    // "0" in Day, Year and the volumes of a window that stored none), the
    // year as its four digits.
    static ArticleEditor ForNewArticle(const ArticleWindowState& state);
    // The article at `position`; nullopt (the store has reported why) when it
    // cannot be read.
    static std::optional<ArticleEditor> ForArticle(EditorCatalogue& catalogue,
                                                   store::RecPos position);

    // The article edited: its record position, 0 for a new one.
    store::RecPos target() const { return target_; }
    // The caption's string id: "Add Article" or "Edit Article".
    resources::StringId captionId() const;

    // The dialog writes every change of the text fields here (cut with
    // CutAtBreak first), and the Month list's choice.
    EditorFields fields;

    const KeywordList& keywords() const { return keywords_; }
    // The keyword entry under the list, its buttons, and the entry selected
    // in the list (nullopt: none).
    const std::string& entry() const { return entry_; }
    bool addEnabled() const { return addEnabled_; }
    bool removeEnabled() const { return removeEnabled_; }
    std::optional<std::size_t> listSelection() const { return listSelection_; }

    // The user changed the entry (already cut at a break): Remove and the
    // list's selection go, and Add follows canAdd.
    void entryChanged(std::string text);
    // The user selected a list entry: it comes into the entry field; Add
    // off, Remove on.
    void selectKeyword(std::size_t index);
    // Add: the entry goes into the list and is selected there. False when
    // Add is not enabled.
    bool add();
    // Remove: the first entry that begins with the entry's text leaves the
    // list and its full text stands in the entry. False when Remove is not
    // enabled or no entry begins so.
    bool remove();

    // The first failed rule's string id; none when OK may be chosen.
    std::optional<resources::StringId> message() const {
        return EditorMessage(fields, keywords_.size());
    }
    bool okEnabled() const { return !message(); }

    // The record OK stores: the texts as typed, the numbers by the decimal
    // conversion and the year by YearFieldByte, the keywords in list order,
    // the description flattened. A field the user did not touch keeps the
    // value the article had.
    store::ArticleRecord record() const;

    // OK: keeps the location and issue as the window's last ones; when the
    // catalogue has articles similar to it (store/Similar.h) asks "A similar
    // article exists: ... Store this article all the same?" (No keeps the
    // editor open as it is); then adds the article (target 0) or changes the
    // one at the target. True when it is stored (at stored()): the window
    // keeps its place, its other windows are told, and the editor is to
    // close. False keeps the editor open: the store has shown why, and the
    // article is as it was (a change is stored whole or not at all).
    bool store(EditorCatalogue& catalogue, ArticleWindowState& state, shell::WindowHost& host);

    // Where the last store put the article; 0 before one.
    store::RecPos stored() const { return stored_; }

  private:
    store::RecPos target_ = 0;
    store::RecPos stored_ = 0;
    KeywordList keywords_;
    std::string entry_;
    bool addEnabled_ = false;
    bool removeEnabled_ = false;
    std::optional<std::size_t> listSelection_;
};

// The article Edit Article and a double-click open: the first selected one,
// 0 (a new article) when nothing is selected.
store::RecPos EditTargetOf(const ArticleWindowState& state);

}  // namespace articles
