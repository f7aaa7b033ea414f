// The HTML export: the walk of the indexes and the pages it writes.
//
// The order of work:
//   1. the articles to export with their places in name order (one walk of
//      the name index, or the reads of a result's articles), and the counts;
//   2. index.html with the counts, and the magazine pages: the location
//      records in name order, one magazine per run of records of one name,
//      its articles found by one location search over all its issues;
//   3. keywords.html and the keyword pages: the keyword records in name
//      order, each keyword's articles found by a keyword search.
// A page's articles are gathered (positions and places) before it is
// written, so that its counts stand at its top and its rows come in order;
// then each is read and written. The searches compare the whole key of each
// entry they reach, so a name holding the search's "*" or an issue value
// of 255 (which the search reads as "any") finds only its own articles.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "WriteAll.h"
#include "display/Format.h"
#include "exchange/HtmlExport.h"
#include "platform/MessageBox.h"
#include "platform/TextFormat.h"
#include "resources/StringIds.h"
#include "resources/Version.h"
#include "store/Records.h"
#include "store/Search.h"

namespace exchange {

using namespace resources;
using store::RecPos;

namespace {

// Pages are gathered and written in chunks of about this size.
constexpr std::size_t kFlushSize = 64 * 1024;

// The text part of a keyword or location key: the upper-cased name, padded,
// with its NUL. Two names are one keyword (or magazine) when these agree.
constexpr std::size_t kTextKeyLength = store::kKeyTextWidth + 1;
using TextKey = std::array<std::uint8_t, kTextKeyLength>;

TextKey TextKeyOf(std::string_view text) {
    TextKey key{};
    store::PutKeyText(key.data(), store::kKeyTextWidth, text);
    return key;
}

template <std::size_t N>
TextKey TextKeyOf(const std::array<std::uint8_t, N>& key) {
    TextKey part{};
    std::memcpy(part.data(), key.data(), kTextKeyLength);
    return part;
}

// The issue bytes of an article location key (volume major, volume minor,
// month, day, year).
constexpr std::size_t kIssueOffset = kTextKeyLength;

struct Issue {
    std::uint8_t volumeMajor = 0, volumeMinor = 0, month = 0, day = 0, year = 0;
    // The location window's order: volumes, then year, month and day.
    auto order() const { return std::array{volumeMajor, volumeMinor, year, month, day}; }
    bool operator==(const Issue&) const = default;
};

Issue IssueOf(const store::ArticleLocationKey& key) {
    return {key[kIssueOffset], key[kIssueOffset + 1], key[kIssueOffset + 2], key[kIssueOffset + 3],
            key[kIssueOffset + 4]};
}

Issue IssueOf(const store::ArticleRecord& a) {
    return {a.volumeMajor, a.volumeMinor, a.month, a.day, a.year};
}

// "March 05, 1992, V03-01", as the windows show an issue.
std::string IssueText(const Issue& issue) {
    std::string date = display::MonthName(issue.month);
    const std::string dayYear = display::FormatDayYear(issue.day, issue.year);
    if (!date.empty() && !dayYear.empty())
        date += ' ';
    date += dayYear;
    const std::string volume = display::FormatVolume(issue.volumeMajor, issue.volumeMinor);
    if (!volume.empty())
        date += date.empty() ? volume : ", " + volume;
    return date.empty() ? platform::LoadText(kHtmlNoDate) : date;
}

// The anchor of an issue on its magazine's page.
std::string IssueAnchor(const Issue& issue) {
    return "i" + std::to_string(issue.year) + "-" + std::to_string(issue.month) + "-" +
           std::to_string(issue.day) + "-" + std::to_string(issue.volumeMajor) + "-" +
           std::to_string(issue.volumeMinor);
}

std::string Count(std::uint64_t n, StringId one, StringId many) {
    if (n == 1)
        return platform::LoadText(one);
    return platform::FormatTextId(many, {display::FormatCount(static_cast<std::uint32_t>(n))});
}

std::string Text(StringId id) {
    return HtmlText(platform::LoadText(id));
}

// One file of the export, written whole or reported.
class Page {
  public:
    Page() = default;
    ~Page() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    // Makes `name` anew in the folder `dir`: an entry of that name is
    // removed first (a link goes, its target stays as it is), and the file
    // is created only where nothing is.
    bool open(int dir, std::string name) {
        name_ = std::move(name);
        buffer_.clear();
        if (::unlinkat(dir, name_.c_str(), 0) != 0 && errno != ENOENT) {
            error_ = errno;
            return false;
        }
        fd_ = ::openat(dir, name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       0666);
        if (fd_ < 0) {
            error_ = errno;
            return false;
        }
        return true;
    }
    bool isOpen() const { return fd_ >= 0; }
    std::string& out() { return buffer_; }
    int error() const { return error_; }
    const std::string& name() const { return name_; }

    bool flush(bool all = false) {
        if (!all && buffer_.size() < kFlushSize)
            return true;
        const int error = WriteAll(fd_, buffer_);
        buffer_.clear();
        if (error != 0) {
            error_ = error;
            return false;
        }
        return true;
    }
    bool close() {
        const bool flushed = flush(true);
        const int rc = ::close(fd_);
        fd_ = -1;
        if (rc != 0 && flushed)
            error_ = errno;
        return flushed && rc == 0;
    }

  private:
    int fd_ = -1;
    int error_ = 0;
    std::string name_;
    std::string buffer_;
};

// A folder held open while the export runs.
class Folder {
  public:
    ~Folder() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int fd() const { return fd_; }
    void take(int fd) { fd_ = fd; }

  private:
    int fd_ = -1;
};

const char kStyleSheet[] = R"(body {
  font-family: "DejaVu Sans", Verdana, sans-serif;
  line-height: 1.45;
  max-width: 62em;
  margin: 0 auto;
  padding: 0 1em 2em;
  color: #1d1d1d;
  background: #fdfdfb;
}
nav.site { margin: 1em 0; font-size: 0.9em; }
nav.site a { margin-right: 1.2em; }
h1 { font-size: 1.7em; margin: 0.4em 0 0.2em; }
h2 { font-size: 1.2em; margin: 1.6em 0 0.4em; border-bottom: 1px solid #c8c8c0; }
a { color: #1a4f8b; }
p.note { background: #fff6d8; border: 1px solid #e5cf7a; padding: 0.4em 0.7em; }
table { border-collapse: collapse; width: 100%; }
th, td { text-align: left; vertical-align: top; padding: 0.3em 0.6em; }
thead th { border-bottom: 2px solid #c8c8c0; font-size: 0.9em; }
tbody tr { border-bottom: 1px solid #e4e4de; }
table.counts { width: auto; }
table.counts th { font-weight: normal; color: #555; padding-left: 0; }
table.counts td { text-align: right; }
td.page, th.page { text-align: right; white-space: nowrap; width: 4em; }
.name { font-weight: bold; }
.keywords { font-size: 0.88em; color: #4a4a4a; }
.description { margin: 0.2em 0 0; }
.count { color: #666; font-size: 0.9em; }
ul.list { columns: 18em; padding-left: 1.2em; }
ul.list li { break-inside: avoid; }
footer { margin-top: 3em; font-size: 0.8em; color: #777; }
@media (prefers-color-scheme: dark) {
  body { color: #e4e4e4; background: #1c1d1f; }
  a { color: #8cb8ee; }
  p.note { background: #3a3320; border-color: #6b5a25; }
  .keywords, .count, table.counts th, footer { color: #b0b0b0; }
  thead th, h2 { border-color: #555; }
  tbody tr { border-color: #333; }
}
)";

struct Placed {
    RecPos position = 0;
    std::uint32_t ordinal = 0;  // the place in name order
    bool operator<(const Placed& o) const { return position < o.position; }
};

// An article of a magazine page: its issue, its place in name order and,
// once read, its page.
struct IssueRow {
    Issue issue;
    std::uint32_t ordinal = 0;
    RecPos position = 0;
    std::int16_t page = 0;
};

class Exporter {
  public:
    Exporter(const HtmlSource& source, ExchangeControl& control, HtmlReport& report)
        : source_(source), catalogue_(*source.catalogue), control_(control), report_(report) {}

    void run(const std::string& folder);

  private:
    bool openFolders(const std::string& folder);
    bool placeArticles();
    void count();
    void writeStyleSheet();
    void writeMagazines();
    void writeKeywords();

    bool magazinePage(const store::LocationRecord& first, const TextKey& key);
    // Writes the keyword's page when it has articles to show; *listed gets
    // their number (0: no page).
    bool keywordPage(const store::KeywordRecord& keyword, std::uint32_t* listed);

    // The head of a page up to its <main> and the tail after it. `up` is
    // the way from the page to the folder ("" or "../").
    std::string head(const std::string& title, std::string_view up) const;
    std::string tail() const;
    // The links of an article row: its keywords and its magazine's issue.
    std::string keywordLinks(const store::ArticleRecord& a, std::string_view toKeywords);
    std::string issueLink(const store::ArticleRecord& a, std::string_view toMagazines);

    std::optional<std::uint32_t> ordinalOf(RecPos position) const;
    bool included(const TextKey& key, const std::vector<TextKey>& set) const {
        return !subset_ || std::binary_search(set.begin(), set.end(), key);
    }
    std::uint32_t keywordNumber(std::string_view keyword);
    std::uint32_t magazineNumber(std::string_view magazine);

    bool read(RecPos position, store::ArticleRecord& record);
    bool openPage(Page& page, int dir, std::string name, std::string_view inFolder);
    bool closePage(Page& page, std::string_view inFolder);
    bool flush(Page& page, std::string_view inFolder);
    // After a row: the gauge, and whether the export goes on.
    bool rowDone();
    bool going() const { return report_.end == HtmlEnd::Completed; }
    void failStore(const store::Status& status) {
        report_.status.keepFirst(status);
        if (going())
            report_.end = HtmlEnd::ReadFailed;
    }

    const HtmlSource& source_;
    store::Catalogue& catalogue_;
    ExchangeControl& control_;
    HtmlReport& report_;
    bool subset_ = false;
    Folder root_, keywords_, magazines_;
    std::vector<Placed> placed_;            // by position
    std::vector<TextKey> subsetKeywords_;   // sorted: the keywords a result's articles have
    std::vector<TextKey> subsetMagazines_;  // sorted: their locations
    std::uint64_t subsetRows_ = 0;
    // The page numbers of the keywords and magazines looked up so far: every
    // link of every row names one.
    std::map<TextKey, std::uint32_t> keywordNumbers_, magazineNumbers_;
    Page index_;
    store::ArticleRecord record_;
};

std::optional<std::uint32_t> Exporter::ordinalOf(RecPos position) const {
    const auto it = std::lower_bound(placed_.begin(), placed_.end(), Placed{position, 0});
    if (it == placed_.end() || it->position != position)
        return std::nullopt;
    return it->ordinal;
}

bool Exporter::read(RecPos position, store::ArticleRecord& record) {
    const store::Status status = catalogue_.read(position, record);
    if (!status.ok())
        failStore(status);
    return status.ok();
}

bool Exporter::openPage(Page& page, int dir, std::string name, std::string_view inFolder) {
    if (page.open(dir, std::move(name)))
        return true;
    report_.end = HtmlEnd::CannotCreate;
    report_.error = page.error();
    report_.file = std::string(inFolder) + page.name();
    return false;
}

bool Exporter::flush(Page& page, std::string_view inFolder) {
    if (page.flush())
        return true;
    report_.end = HtmlEnd::WriteFailed;
    report_.error = page.error();
    report_.file = std::string(inFolder) + page.name();
    return false;
}

bool Exporter::closePage(Page& page, std::string_view inFolder) {
    if (page.close()) {
        ++report_.pages;
        return true;
    }
    if (report_.end != HtmlEnd::WriteFailed) {
        report_.end = HtmlEnd::WriteFailed;
        report_.error = page.error();
        report_.file = std::string(inFolder) + page.name();
    }
    return false;
}

bool Exporter::rowDone() {
    ++report_.rows;
    if (control_.progress)
        control_.progress(report_.rows);
    if (control_.stop && going())
        report_.end = HtmlEnd::Stopped;
    return going();
}

// The folder (made when missing) and its two subfolders, held open; the
// pages of an earlier export in the subfolders are removed.
bool Exporter::openFolders(const std::string& folder) {
    auto cannot = [this](std::string_view file, int error) {
        report_.end = HtmlEnd::CannotCreate;
        report_.error = error;
        report_.file = file;
        return false;
    };
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
        return cannot("", errno);
    root_.take(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (root_.fd() < 0)
        return cannot("", errno);
    for (const auto& [name, held, isPage] :
         {std::tuple{kHtmlKeywordFolder, &keywords_, &IsKeywordPageName},
          std::tuple{kHtmlMagazineFolder, &magazines_, &IsMagazinePageName}}) {
        const std::string sub(name);
        if (::mkdirat(root_.fd(), sub.c_str(), 0777) != 0 && errno != EEXIST)
            return cannot(sub, errno);
        // A link in the folder's place could lead the pages anywhere.
        held->take(
            ::openat(root_.fd(), sub.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (held->fd() < 0)
            return cannot(sub, errno == ELOOP ? ENOTDIR : errno);
        const int listing = ::dup(held->fd());
        DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
        if (!dir) {
            if (listing >= 0)
                ::close(listing);
            return cannot(sub, errno);
        }
        std::vector<std::string> earlier;
        while (const dirent* entry = ::readdir(dir))
            if (isPage(entry->d_name))
                earlier.emplace_back(entry->d_name);
        ::closedir(dir);
        for (const std::string& page : earlier)
            if (::unlinkat(held->fd(), page.c_str(), 0) != 0 && errno != ENOENT)
                return cannot(sub + "/" + page, errno);
    }
    return true;
}

// The articles to export with their places in name order, by position.
bool Exporter::placeArticles() {
    if (!subset_) {
        // One walk of the name index; it reads no records. It follows the
        // index's current entry, so nothing else may use the catalogue while
        // it runs: progress is not called.
        std::uint32_t ordinal = 0;
        const store::Status walked = catalogue_.walk(store::Order::ArticleName, [&](RecPos p) {
            placed_.push_back({p, ordinal++});
            return true;
        });
        if (!walked.ok()) {
            failStore(walked);
            return false;
        }
    } else {
        std::vector<store::ArticleLocationKey> issues;
        for (const RecPos position : *source_.results) {
            if (!read(position, record_))
                return false;
            const store::Result<std::int32_t> place = catalogue_.ordinalOf(record_);
            if (!place.status.ok() || place.value < 0) {
                failStore(place.status);
                return false;
            }
            placed_.push_back({position, static_cast<std::uint32_t>(place.value)});
            const std::vector<store::ArticleKeywordKey> keys = store::DistinctKeywordKeys(record_);
            for (const store::ArticleKeywordKey& key : keys)
                subsetKeywords_.push_back(TextKeyOf(key));
            subsetRows_ += keys.size();
            subsetMagazines_.push_back(TextKeyOf(store::TextOf(record_.location)));
            store::ArticleLocationKey issue = store::MakeArticleLocationKey(record_);
            std::memset(issue.data() + kIssueOffset + 5, 0, 4);
            issues.push_back(issue);
        }
        std::sort(issues.begin(), issues.end());
        report_.counts.issues =
            static_cast<std::uint32_t>(std::unique(issues.begin(), issues.end()) - issues.begin());
        for (std::vector<TextKey>* set : {&subsetKeywords_, &subsetMagazines_}) {
            std::sort(set->begin(), set->end());
            set->erase(std::unique(set->begin(), set->end()), set->end());
        }
    }
    std::sort(placed_.begin(), placed_.end());
    // A result names each article once; a list given twice counts once.
    placed_.erase(
        std::unique(placed_.begin(), placed_.end(),
                    [](const Placed& a, const Placed& b) { return a.position == b.position; }),
        placed_.end());
    return true;
}

// The counts the index shows and the gauge's total.
void Exporter::count() {
    HtmlCounts& counts = report_.counts;
    counts.articles = static_cast<std::uint32_t>(placed_.size());
    const store::Result<std::int32_t> all = catalogue_.recordCount(store::RecordKind::Article);
    report_.status.keepFirst(all.status);
    report_.catalogueArticles = static_cast<std::uint32_t>(std::max(all.value, 0));
    if (subset_) {
        counts.keywords = static_cast<std::uint32_t>(subsetKeywords_.size());
        counts.magazines = static_cast<std::uint32_t>(subsetMagazines_.size());
        report_.total = counts.articles + subsetRows_;
    } else {
        const store::Result<std::int32_t> keywords =
            catalogue_.recordCount(store::RecordKind::Keyword);
        const store::Result<std::int32_t> issues =
            catalogue_.recordCount(store::RecordKind::Location);
        const store::Result<std::int32_t> entries =
            catalogue_.entryCount(store::Order::ArticleKeyword);
        for (const store::Status& s : {keywords.status, issues.status, entries.status})
            report_.status.keepFirst(s);
        counts.keywords = static_cast<std::uint32_t>(std::max(keywords.value, 0));
        counts.issues = static_cast<std::uint32_t>(std::max(issues.value, 0));
        // The magazines: the runs of location records of one name.
        store::LocationRecord location;
        store::Found at = catalogue_.first(store::Order::LocationName);
        while (at.position != 0 && catalogue_.read(at.position, location).ok()) {
            ++counts.magazines;
            location.volumeMajor = location.volumeMinor = location.year = location.month =
                location.day = 0xFF;
            at = catalogue_.findNext(store::LocationOrder::ByName, location);
        }
        report_.status.keepFirst(at.status);
        report_.total = counts.articles + static_cast<std::uint64_t>(std::max(entries.value, 0));
    }
    control_.total = report_.total;
}

std::string Exporter::head(const std::string& title, std::string_view up) const {
    const std::string up_(up);
    std::string out = "<!DOCTYPE html>\n<html lang=\"" + Text(kHtmlLanguage) +
                      "\">\n<head>\n<meta charset=\"utf-8\">\n"
                      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                      "<meta name=\"generator\" content=\"Tabrix " +
                      std::string(kVersionText) + "\">\n<title>" + title +
                      "</title>\n<link rel=\"stylesheet\" href=\"" + up_ +
                      std::string(kHtmlStyleSheet) + "\">\n</head>\n<body>\n";
    out += "<nav class=\"site\"><a href=\"" + up_ + std::string(kHtmlIndexPage) + "\">" +
           HtmlText(source_.title) + "</a><a href=\"" + up_ + std::string(kHtmlKeywordList) +
           "\">" + Text(kHtmlKeywords) + "</a></nav>\n<main>\n";
    return out;
}

std::string Exporter::tail() const {
    return "</main>\n<footer>" +
           HtmlText(platform::FormatTextId(kHtmlFooter, {std::string(kVersionText)})) +
           "</footer>\n</body>\n</html>\n";
}

std::uint32_t Exporter::keywordNumber(std::string_view keyword) {
    const TextKey key = TextKeyOf(keyword);
    if (const auto known = keywordNumbers_.find(key); known != keywordNumbers_.end())
        return known->second;
    store::KeywordRecord k;
    store::SetText(k.name, keyword);
    const store::Result<std::int32_t> place = catalogue_.ordinalOf(store::KeywordOrder::ByName, k);
    if (!place.status.ok()) {
        failStore(place.status);
        return 1;
    }
    const std::uint32_t number = static_cast<std::uint32_t>(std::max(place.value, 0)) + 1;
    keywordNumbers_.emplace(key, number);
    return number;
}

std::uint32_t Exporter::magazineNumber(std::string_view magazine) {
    const TextKey key = TextKeyOf(magazine);
    if (const auto known = magazineNumbers_.find(key); known != magazineNumbers_.end())
        return known->second;
    // The place of the magazine's first issue: every issue's key is at or
    // after that of the name with an issue of zeros.
    store::LocationRecord l;
    store::SetText(l.name, magazine);
    const store::Result<std::int32_t> place = catalogue_.ordinalOf(store::LocationOrder::ByName, l);
    if (!place.status.ok()) {
        failStore(place.status);
        return 1;
    }
    const std::uint32_t number = static_cast<std::uint32_t>(std::max(place.value, 0)) + 1;
    magazineNumbers_.emplace(key, number);
    return number;
}

std::string Exporter::keywordLinks(const store::ArticleRecord& a, std::string_view toKeywords) {
    std::vector<std::size_t> slots;
    store::DistinctKeywordKeys(a, &slots);
    if (slots.empty())
        return {};
    std::string out = "<div class=\"keywords\">" + Text(kHtmlKeywordsOf);
    bool first = true;
    for (const std::size_t slot : slots) {
        const std::string_view keyword = store::TextOf(a.keywords[slot]);
        if (!first)
            out += ", ";
        first = false;
        out += "<a href=\"" + std::string(toKeywords) +
               KeywordPageName(keywordNumber(keyword), keyword) + "\">" + HtmlText(keyword) +
               "</a>";
    }
    return out + "</div>";
}

std::string Exporter::issueLink(const store::ArticleRecord& a, std::string_view toMagazines) {
    const std::string_view location = store::TextOf(a.location);
    const Issue issue = IssueOf(a);
    return "<a href=\"" + std::string(toMagazines) +
           MagazinePageName(magazineNumber(location), location) + "#" + IssueAnchor(issue) + "\">" +
           HtmlText(location) + "</a><br>" + HtmlText(IssueText(issue));
}

// The name (or a stand-in for an empty one), the links and the description
// of an article.
std::string ArticleCell(const store::ArticleRecord& a, const std::string& links) {
    const std::string_view name = store::TextOf(a.name);
    std::string out = "<span class=\"name\">" +
                      (name.empty() ? Text(kHtmlNoName) : HtmlText(name)) + "</span>" + links;
    if (const std::string_view description = store::TextOf(a.description);
        !description.empty() && description != " ")
        out += "<p class=\"description\">" + HtmlText(description) + "</p>";
    return out;
}

std::string PageCell(std::int16_t page) {
    return "<td class=\"page\">" + (page != 0 ? std::to_string(page) : std::string()) + "</td>";
}

void Exporter::writeStyleSheet() {
    Page css;
    if (!openPage(css, root_.fd(), std::string(kHtmlStyleSheet), ""))
        return;
    css.out() = kStyleSheet;
    if (!css.close()) {
        report_.end = HtmlEnd::WriteFailed;
        report_.error = css.error();
        report_.file = kHtmlStyleSheet;
    }
}

bool Exporter::magazinePage(const store::LocationRecord& first, const TextKey& key) {
    const std::string_view name = store::TextOf(first.name);
    // Its articles: one search over every issue of the name.
    std::vector<IssueRow> rows;
    store::LocationCriterion criterion;
    criterion.location = name;
    store::ArticleLocationKey at{};
    store::Found step = catalogue_.searchFirst(at, criterion);
    for (; step.position != 0; step = catalogue_.searchNext(at, criterion)) {
        if (TextKeyOf(at) != key)
            continue;
        if (const std::optional<std::uint32_t> ordinal = ordinalOf(step.position))
            rows.push_back({IssueOf(at), *ordinal, step.position, 0});
    }
    if (!step.status.ok()) {
        failStore(step.status);
        return false;
    }
    if (rows.empty())
        return true;
    std::sort(rows.begin(), rows.end(), [](const IssueRow& a, const IssueRow& b) {
        return a.issue.order() != b.issue.order() ? a.issue.order() < b.issue.order()
                                                  : a.ordinal < b.ordinal;
    });
    // Within each issue the articles go by page (then by name): their pages
    // are read first.
    for (IssueRow& row : rows) {
        if (!read(row.position, record_))
            return false;
        row.page = record_.page;
    }
    std::vector<std::pair<std::size_t, std::size_t>> issues;  // [begin, end) of each issue
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i;
        while (j < rows.size() && rows[j].issue == rows[i].issue) ++j;
        std::stable_sort(rows.begin() + static_cast<std::ptrdiff_t>(i),
                         rows.begin() + static_cast<std::ptrdiff_t>(j),
                         [](const IssueRow& a, const IssueRow& b) { return a.page < b.page; });
        issues.emplace_back(i, j);
        i = j;
    }

    const std::uint32_t number = magazineNumber(name);
    const std::string file = MagazinePageName(number, name);
    const std::string folder = std::string(kHtmlMagazineFolder) + "/";
    Page page;
    if (!going() || !openPage(page, magazines_.fd(), file, folder))
        return false;
    const std::string counts = platform::FormatTextId(
        kHtmlCountsJoin, {Count(issues.size(), kHtmlOneIssue, kHtmlIssueCount),
                          Count(rows.size(), kHtmlOneArticle, kHtmlArticleCount)});
    std::string& out = page.out();
    out = head(HtmlText(platform::FormatTextId(kHtmlPageTitle, {name, source_.title})), "../");
    out += "<h1>" + HtmlText(name) + "</h1>\n<p class=\"count\">" + HtmlText(counts) + "</p>\n";
    out += "<nav>\n<ul class=\"list\">\n";
    for (const auto& [begin, end] : issues) {
        out += "<li><a href=\"#" + IssueAnchor(rows[begin].issue) + "\">" +
               HtmlText(IssueText(rows[begin].issue)) + "</a> <span class=\"count\">(" +
               std::to_string(end - begin) + ")</span></li>\n";
    }
    out += "</ul>\n</nav>\n";
    for (const auto& [begin, end] : issues) {
        if (!going())
            break;
        out += "<section id=\"" + IssueAnchor(rows[begin].issue) + "\">\n<h2>" +
               HtmlText(IssueText(rows[begin].issue)) + " <span class=\"count\">" +
               HtmlText(Count(end - begin, kHtmlOneArticle, kHtmlArticleCount)) +
               "</span></h2>\n<table>\n<thead><tr><th scope=\"col\">" + Text(kHtmlArticleColumn) +
               "</th><th scope=\"col\" class=\"page\">" + Text(kHtmlPageColumn) +
               "</th></tr></thead>\n<tbody>\n";
        for (std::size_t r = begin; r < end; ++r) {
            if (!read(rows[r].position, record_))
                break;
            out += "<tr><td>" + ArticleCell(record_, keywordLinks(record_, "../keywords/")) +
                   "</td>" + PageCell(record_.page) + "</tr>\n";
            if (!flush(page, folder))
                return false;
            if (!rowDone())
                break;
        }
        out += "</tbody>\n</table>\n</section>\n";
    }
    out += tail();
    if (!closePage(page, folder))
        return false;
    // Its line in the index (the list begins with its first magazine: an
    // empty list is no HTML).
    if (++report_.magazinePages == 1)
        index_.out() += "<ul class=\"list\">\n";
    index_.out() += "<li><a href=\"" + folder + file + "\">" + HtmlText(name) +
                    "</a> <span class=\"count\">" + HtmlText(counts) + "</span></li>\n";
    return flush(index_, "");
}

void Exporter::writeMagazines() {
    if (!openPage(index_, root_.fd(), std::string(kHtmlIndexPage), ""))
        return;
    const HtmlCounts& c = report_.counts;
    std::string& out = index_.out();
    out = head(HtmlText(source_.title), "");
    out += "<h1>" + HtmlText(source_.title) + "</h1>\n";
    if (subset_) {
        out += "<p class=\"note\">" +
               HtmlText(platform::FormatTextId(kHtmlResultNote,
                                               {display::FormatCount(c.articles),
                                                display::FormatCount(report_.catalogueArticles)})) +
               "</p>\n";
    }
    out += "<table class=\"counts\">\n";
    for (const auto& [label, n] :
         {std::pair{kHtmlArticles, c.articles}, std::pair{kHtmlKeywords, c.keywords},
          std::pair{kHtmlMagazines, c.magazines}, std::pair{kHtmlIssues, c.issues}})
        out += "<tr><th scope=\"row\">" + Text(label) + "</th><td>" +
               HtmlText(display::FormatCount(n)) + "</td></tr>\n";
    out += "</table>\n<h2>" + Text(kHtmlKeywords) + "</h2>\n<p><a href=\"" +
           std::string(kHtmlKeywordList) + "\">" +
           HtmlText(platform::FormatTextId(kHtmlAllKeywords, {display::FormatCount(c.keywords)})) +
           "</a></p>\n<h2>" + Text(kHtmlMagazines) + "</h2>\n";

    store::LocationRecord location;
    store::Found at = catalogue_.first(store::Order::LocationName);
    while (going() && at.position != 0) {
        if (const store::Status s = catalogue_.read(at.position, location); !s.ok()) {
            failStore(s);
            break;
        }
        const TextKey key = TextKeyOf(store::TextOf(location.name));
        if (included(key, subsetMagazines_)) {
            if (!magazinePage(location, key))
                break;
        }
        // On to the next name: past every issue of this one.
        location.volumeMajor = location.volumeMinor = location.year = location.month =
            location.day = 0xFF;
        at = catalogue_.findNext(store::LocationOrder::ByName, location);
    }
    if (!at.status.ok())
        failStore(at.status);
}

bool Exporter::keywordPage(const store::KeywordRecord& keyword, std::uint32_t* listed) {
    *listed = 0;
    const std::string_view name = store::TextOf(keyword.name);
    const TextKey key = TextKeyOf(name);
    std::vector<Placed> rows;  // by place in name order
    store::ArticleKeywordKey at{};
    store::Found step = catalogue_.searchFirst(at, name);
    for (; step.position != 0; step = catalogue_.searchNext(at, name)) {
        if (TextKeyOf(at) != key)
            continue;
        if (const std::optional<std::uint32_t> ordinal = ordinalOf(step.position))
            rows.push_back({step.position, *ordinal});
    }
    if (!step.status.ok()) {
        failStore(step.status);
        return false;
    }
    if (rows.empty())
        return true;
    std::sort(rows.begin(), rows.end(),
              [](const Placed& a, const Placed& b) { return a.ordinal < b.ordinal; });

    const std::string file = KeywordPageName(keywordNumber(name), name);
    const std::string folder = std::string(kHtmlKeywordFolder) + "/";
    Page page;
    if (!openPage(page, keywords_.fd(), file, folder))
        return false;
    std::string& out = page.out();
    out = head(HtmlText(platform::FormatTextId(kHtmlPageTitle, {name, source_.title})), "../");
    out += "<h1>" + HtmlText(name) + "</h1>\n<p class=\"count\">" +
           HtmlText(Count(rows.size(), kHtmlOneArticle, kHtmlArticleCount)) + "</p>\n";
    out += "<table>\n<thead><tr><th scope=\"col\">" + Text(kHtmlArticleColumn) +
           "</th><th scope=\"col\">" + Text(kHtmlIssueColumn) +
           "</th><th scope=\"col\" class=\"page\">" + Text(kHtmlPageColumn) +
           "</th></tr></thead>\n<tbody>\n";
    for (const Placed& row : rows) {
        if (!read(row.position, record_))
            break;
        out += "<tr><td>" + ArticleCell(record_, keywordLinks(record_, "")) + "</td><td>" +
               issueLink(record_, "../magazines/") + "</td>" + PageCell(record_.page) + "</tr>\n";
        if (!flush(page, folder))
            return false;
        if (!rowDone())
            break;
    }
    out += "</tbody>\n</table>\n" + tail();
    if (!closePage(page, folder))
        return false;
    ++report_.keywordPages;
    *listed = static_cast<std::uint32_t>(rows.size());
    return true;
}

void Exporter::writeKeywords() {
    Page list;
    if (!openPage(list, root_.fd(), std::string(kHtmlKeywordList), ""))
        return;
    const std::string title = platform::LoadText(kHtmlKeywords);
    std::string& out = list.out();
    out = head(HtmlText(platform::FormatTextId(kHtmlPageTitle, {title, source_.title})), "");
    out += "<h1>" + HtmlText(title) + "</h1>\n";
    bool listed = false;

    store::KeywordRecord keyword;
    store::Found at = catalogue_.first(store::Order::KeywordName);
    // A stopped export still closes this list, so that its links all lead
    // to pages.
    const bool wasGoing = going();
    while (wasGoing && going() && at.position != 0) {
        if (const store::Status s = catalogue_.read(at.position, keyword); !s.ok()) {
            failStore(s);
            break;
        }
        const std::string_view name = store::TextOf(keyword.name);
        if (included(TextKeyOf(name), subsetKeywords_)) {
            std::uint32_t articles = 0;
            if (!keywordPage(keyword, &articles))
                break;
            if (articles > 0) {
                if (!listed) {
                    out += "<ul class=\"list\">\n";
                    listed = true;
                }
                out += "<li><a href=\"" + std::string(kHtmlKeywordFolder) + "/" +
                       KeywordPageName(keywordNumber(name), name) + "\">" + HtmlText(name) +
                       "</a> <span class=\"count\">(" + HtmlText(display::FormatCount(articles)) +
                       ")</span></li>\n";
            }
        }
        at = catalogue_.findNext(store::KeywordOrder::ByName, keyword);
        if (!flush(list, ""))
            return;
    }
    if (!at.status.ok())
        failStore(at.status);
    if (listed)
        out += "</ul>\n";
    out += tail();
    closePage(list, "");
}

void Exporter::run(const std::string& folder) {
    subset_ = source_.results != nullptr && !source_.results->empty();
    if (!openFolders(folder) || !placeArticles())
        return;
    count();
    if (!going())
        return;
    writeStyleSheet();
    if (!going())
        return;
    writeMagazines();
    if (!index_.isOpen())
        return;
    writeKeywords();
    // The index closes whatever ended the pages, saying so when they are
    // incomplete.
    if (report_.end != HtmlEnd::WriteFailed && report_.end != HtmlEnd::CannotCreate) {
        std::string& out = index_.out();
        if (report_.magazinePages > 0)
            out += "</ul>\n";
        if (!going())
            out += "<p class=\"note\">" + Text(kHtmlStoppedNote) + "</p>\n";
        out += tail();
        closePage(index_, "");
    }
}

}  // namespace

HtmlReport ExportHtml(const HtmlSource& source, const std::string& folder,
                      ExchangeControl& control) {
    HtmlReport report;
    control.stop = false;
    control.total = 0;
    if (source.catalogue == nullptr)
        return report;
    try {
        Exporter exporter(source, control, report);
        exporter.run(folder);
    } catch (const std::bad_alloc&) {
        platform::OutOfMemoryBox();
        report.end = HtmlEnd::NoMemory;
    }
    return report;
}

std::string HtmlEndText(HtmlEnd end) {
    switch (end) {
        case HtmlEnd::Completed:
            return platform::LoadText(kHtmlEndCompleted);
        case HtmlEnd::Stopped:
            return platform::LoadText(kHtmlEndStopped);
        case HtmlEnd::ReadFailed:
            return platform::LoadText(kHtmlEndReadFailed);
        case HtmlEnd::WriteFailed:
            return platform::LoadText(kHtmlEndWriteFailed);
        case HtmlEnd::CannotCreate:
            return platform::LoadText(kHtmlEndCannotCreate);
        case HtmlEnd::NoMemory:
            return platform::LoadText(kHtmlEndNoMemory);
    }
    return {};
}

}  // namespace exchange
