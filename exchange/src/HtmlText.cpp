// The text side of the HTML export: escaping, the names of the pages, and
// what is at the folder an export is to go to.
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "exchange/HtmlExport.h"
#include "platform/Cp1252.h"
#include "platform/PathText.h"

namespace exchange {

namespace {

// Counts the joining hyphens as well as the letters and digits.
constexpr std::size_t kMaxSlug = 40;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

bool IsSlugChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Builds the name IsPageName accepts. The number is always there, so a name that slugs to nothing
// still gets a page: number 12 with the name "&&&" gives "keyword-12.html". Two names with the
// same slug differ by their number alone.
std::string PageName(std::string_view prefix, std::uint32_t number, std::string_view name) {
    std::string page(prefix);
    page += '-';
    page += std::to_string(number);
    const std::string slug = HtmlSlug(name);
    if (!slug.empty()) {
        page += '-';
        page += slug;
    }
    page += ".html";
    return page;
}

// PREFIX-DIGITS[-SLUG].html, the slug being runs of [a-z0-9] joined by
// single '-'.
bool IsPageName(std::string_view prefix, std::string_view name) {
    constexpr std::string_view kExtension = ".html";
    // The length test has to come first: it guarantees at least one character between the hyphen
    // and the extension, and keeps name[prefix.size()] and the substr below in range.
    if (name.size() <= prefix.size() + 1 + kExtension.size() || !name.starts_with(prefix) ||
        name[prefix.size()] != '-' || !name.ends_with(kExtension))
        return false;
    const std::string_view rest =
        name.substr(prefix.size() + 1, name.size() - prefix.size() - 1 - kExtension.size());
    std::size_t i = 0;
    while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') ++i;
    // At least one digit is required, so "keyword-.html" and "keyword-jazz.html" are both turned
    // down.
    if (i == 0)
        return false;
    if (i == rest.size())
        return true;
    if (rest[i] != '-')
        return false;
    // The checks on hyphens mirror what HtmlSlug can produce: none at either end and no two
    // together. "keyword-12-big-band.html" passes, "keyword-12-.html" and "keyword-12-a--b.html"
    // do not.
    const std::string_view slug = rest.substr(i + 1);
    if (slug.empty() || slug.front() == '-' || slug.back() == '-' ||
        slug.find("--") != std::string_view::npos)
        return false;
    for (char c : slug)
        if (c != '-' && !IsSlugChar(c))
            return false;
    return true;
}

}  // namespace

// Each byte is folded first and then kept if it is a-z or 0-9; a run of anything else becomes one
// hyphen. Folded text "rock & roll" gives "rock-roll". The result is empty when no byte qualifies,
// which PageName allows for.
std::string HtmlSlug(std::string_view cp1252) {
    std::string slug;
    bool gap = false;
    for (const char byte : cp1252) {
        const char c = static_cast<char>(platform::AnsiFoldChar(static_cast<unsigned char>(byte)));
        if (!IsSlugChar(c)) {
            // The hyphen is only noted here and written once another slug character follows, so a
            // slug neither starts nor ends with one.
            gap = !slug.empty();
            continue;
        }
        // A pending hyphen and its character go in together or not at all. At 39 characters with a
        // gap pending, 39 + 2 exceeds 40 and the slug stays at 39, without a dangling hyphen.
        if (slug.size() + (gap ? 2 : 1) > kMaxSlug)
            break;
        if (gap)
            slug += '-';
        gap = false;
        slug += c;
    }
    return slug;
}

std::string KeywordPageName(std::uint32_t number, std::string_view keyword) {
    return PageName("keyword", number, keyword);
}

std::string MagazinePageName(std::uint32_t number, std::string_view magazine) {
    return PageName("magazine", number, magazine);
}

bool IsKeywordPageName(std::string_view name) {
    return IsPageName("keyword", name);
}

bool IsMagazinePageName(std::string_view name) {
    return IsPageName("magazine", name);
}

// Escapes both kinds of quote as well as the markup characters, so the result fits in attribute
// values as well as in text. The input is Windows-1252 and the output UTF-8; text already escaped
// would have its ampersands escaped again.
std::string HtmlText(std::string_view cp1252) {
    std::string out;
    out.reserve(cp1252.size() + cp1252.size() / 8);
    for (const char byte : cp1252) {
        const auto c = static_cast<unsigned char>(byte);
        switch (c) {
            case '&':
                out += "&amp;";
                continue;
            case '<':
                out += "&lt;";
                continue;
            case '>':
                out += "&gt;";
                continue;
            case '"':
                out += "&quot;";
                continue;
            case '\'':
                out += "&#39;";
                continue;
            // The code page's unassigned bytes stand for C1 controls.
            case 0x81:
            case 0x8D:
            case 0x8F:
            case 0x90:
            case 0x9D:
                out += kReplacement;
                continue;
            default:
                break;
        }
        // Tabs and line breaks fall in this range too, so they come out as U+FFFD and not as white
        // space.
        if (c < 0x20 || c == 0x7F)
            out += kReplacement;
        else if (c < 0x80)
            out += byte;
        else
            out += platform::Cp1252ToUtf8(std::string_view(&byte, 1));
    }
    return out;
}

// Takes the last part of the path without its extension: "/data/press.v2.cat" gives "press.v2".
// Trailing slashes are dropped first, or the last part would be empty. The result is not escaped
// for HTML here.
std::string HtmlTitleFor(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // A dot in first place is part of the name, so ".press" stays whole.
    if (const std::size_t dot = file.rfind('.'); dot != std::string_view::npos && dot > 0)
        file = file.substr(0, dot);
    return platform::PathForText(file);
}

// The error is cleared on entry, so it is 0 for Empty, for NotEmpty and for a path that exists but
// is no folder. Since stat follows symbolic links, a link to a folder counts as that folder.
HtmlFolder InspectHtmlFolder(const std::string& path, int* error) {
    int ignored = 0;
    int& e = error ? *error : ignored;
    e = 0;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // errno is copied at once, before another call can change it. ENOTDIR means that a parent
        // in the path is not a folder.
        e = errno;
        if (e == ENOENT)
            return HtmlFolder::Missing;
        return e == ENOTDIR ? HtmlFolder::NotAFolder : HtmlFolder::Unreadable;
    }
    if (!S_ISDIR(st.st_mode))
        return HtmlFolder::NotAFolder;
    DIR* dir = ::opendir(path.c_str());
    if (!dir) {
        e = errno;
        return HtmlFolder::Unreadable;
    }
    bool empty = true;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            empty = false;
            break;
        }
    }
    ::closedir(dir);
    return empty ? HtmlFolder::Empty : HtmlFolder::NotEmpty;
}

}  // namespace exchange
