// Publishing a catalogue, or a search result of it, as a folder of plain
// HTML pages with a style sheet, which a browser opens from the disk without
// a server:
//
//   index.html             the catalogue's counts and its magazines
//   keywords.html          every keyword, with its number of articles
//   style.css
//   magazines/magazine-N-SLUG.html   a magazine's issues in order, each
//                                    with its articles by page
//   keywords/keyword-N-SLUG.html     a keyword's articles in name order
//
// Page names are made from the catalogue, never taken from it: N is the
// place of the magazine or keyword in the catalogue's name order (from 1),
// so that no two are alike, and SLUG the letters and digits of its name
// folded to lower-case ASCII, so that nothing a name holds ('/', "..", a
// leading '.', blanks) reaches the file system. Every text is escaped and
// written as UTF-8.
//
// Memory stays bounded by the largest page, not by the catalogue: the pages
// are written one at a time as the indexes are walked, and a page holds
// only the positions of its articles (a few bytes each) until it is
// written; besides, the export keeps a few bytes per article of what it
// exports (its place in name order) and the page number of each keyword and
// magazine it links to.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "exchange/ExchangeControl.h"
#include "recordlists/RecordList.h"
#include "store/Catalogue.h"
#include "store/Status.h"

namespace exchange {

struct HtmlSource {
    store::Catalogue* catalogue = nullptr;  // null: nothing is written
    // Not null and not empty: only the articles of this list (a search
    // result); otherwise every article of the catalogue.
    const recordlists::RecordList* results = nullptr;
    // The heading of the pages and the start of their titles (code page
    // 1252): the catalogue's name.
    std::string title;
};

enum class HtmlEnd {
    Completed,     // every page was written
    Stopped,       // the stop flag ended the export; the pages written are whole
    ReadFailed,    // an article or an index step could not be read (reported by the store)
    WriteFailed,   // writing a page failed (`error`, `file`)
    CannotCreate,  // the folder, a subfolder or a page could not be made (`error`, `file`)
    NoMemory,      // no memory for the export (out-of-memory box shown)
};

// What the pages cover: the catalogue's counts, or the search result's
// (its articles and the keywords, magazines and issues they use).
struct HtmlCounts {
    std::uint32_t articles = 0;
    std::uint32_t keywords = 0;
    std::uint32_t magazines = 0;
    std::uint32_t issues = 0;
};

struct HtmlReport {
    HtmlEnd end = HtmlEnd::Completed;
    HtmlCounts counts;
    std::uint32_t catalogueArticles = 0;  // the catalogue's articles (for a result's note)
    std::uint32_t pages = 0;              // HTML pages written whole
    std::uint32_t keywordPages = 0;
    std::uint32_t magazinePages = 0;
    std::uint64_t total = 0;  // the rows to write: an article once on its magazine's page and
                              // once on the page of each keyword it has
    std::uint64_t rows = 0;   // rows written
    int error = 0;            // errno for WriteFailed and CannotCreate
    std::string file;         // the file or folder that failed, relative to the folder
    // The first failure of the store while the export ran (reported by it).
    store::Status status;
    bool ran() const { return end != HtmlEnd::CannotCreate && end != HtmlEnd::NoMemory; }
};

// The names the export gives its files.
inline constexpr std::string_view kHtmlIndexPage = "index.html";
inline constexpr std::string_view kHtmlKeywordList = "keywords.html";
inline constexpr std::string_view kHtmlStyleSheet = "style.css";
inline constexpr std::string_view kHtmlKeywordFolder = "keywords";
inline constexpr std::string_view kHtmlMagazineFolder = "magazines";

// The letters and digits of a name folded to lower-case ASCII (accents
// dropped), each run of anything else one '-', at most 40 characters, no
// '-' at either end; "" when nothing is left.
std::string HtmlSlug(std::string_view cp1252);
// "keyword-12-tex.html", "magazine-3-tugboat.html" ("keyword-12.html" for
// a name without a letter or digit); `number` is the place from 1.
std::string KeywordPageName(std::uint32_t number, std::string_view keyword);
std::string MagazinePageName(std::uint32_t number, std::string_view magazine);
// Whether `name` is one that KeywordPageName (or MagazinePageName) gives:
// the pages of an earlier export, which a new export into the folder
// removes.
bool IsKeywordPageName(std::string_view name);
bool IsMagazinePageName(std::string_view name);

// Code page 1252 text as HTML text in UTF-8: &, <, >, " and ' escaped;
// control characters (and the code page's unassigned bytes) become U+FFFD,
// which HTML allows where they are not.
std::string HtmlText(std::string_view cp1252);

// The heading of the pages of a catalogue at `path`: its file name without
// the extension, as code page 1252 text ("Articles" for
// /home/ann/Articles.DAT).
std::string HtmlTitleFor(std::string_view path);

// What is at the path an export is to go to.
enum class HtmlFolder {
    Missing,     // nothing: the export makes the folder
    Empty,       // an empty folder
    NotEmpty,    // a folder that holds something
    NotAFolder,  // a file or anything else that is no folder
    Unreadable,  // a folder that cannot be read, or a path that cannot be looked at (`error`)
};
HtmlFolder InspectHtmlFolder(const std::string& path, int* error = nullptr);

// Writes the pages of `source` into `folder`, making it when it is missing
// (its parent must exist) and the two subfolders in it. Existing files of
// the names the export writes are replaced (the old name is removed, never
// written through), and the pages of an earlier export in the subfolders
// are removed first; other files are left alone. A subfolder that is a link
// is refused, so that no page lands outside the folder.
//
// After each article row, control.progress gets the rows written of
// control.total; the export ends after that row when control.stop is set,
// and the pages are then closed, so that what was written is a whole site
// whose index says it is incomplete. The catalogue must not change while
// the export runs. Progress is not called during the first walk of the
// name order (which takes about a second per million articles), since that
// walk follows the index's current entry.
HtmlReport ExportHtml(const HtmlSource& source, const std::string& folder,
                      ExchangeControl& control);

// From the string table: "completed", "stopped" ...
std::string HtmlEndText(HtmlEnd end);

}  // namespace exchange
