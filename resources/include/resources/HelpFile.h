// The help file: topics by context number, in the text format described in
// docs/help-format.md. Plain C++; the help viewer renders what this reads.
//
//     resources::HelpLoadResult r = resources::LoadHelpFile(path);
//     if (!r.file) show(r.error, r.errorLine);
//     else if (const HelpTopic* t = r.file->Find(context)) show(HelpTopicToHtml(*t));
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace resources {

enum class HelpBlockKind {
    kParagraph,  // running text
    kBullet,     // one item of a bulleted list
    kHeading,    // a heading inside a topic
};

// One block of a topic's body. The text is UTF-8, lines joined by single
// blanks, and may hold links written [[context|text]] (see SplitHelpLinks).
struct HelpBlock {
    HelpBlockKind kind;
    std::string text;
};

struct HelpTopic {
    int context;
    std::string title;
    std::vector<HelpBlock> blocks;  // never empty
};

// A parsed help file. Every link in it leads to one of its topics, and it has
// a contents topic and a help-on-help topic.
class HelpFile {
  public:
    // The file's title (for the viewer's caption); "" when it gives none.
    const std::string& title() const { return title_; }
    // All topics in file order.
    const std::vector<HelpTopic>& topics() const { return topics_; }
    // The topic with this context number, or nullptr. The pointer stays valid
    // as long as this HelpFile is neither destroyed nor assigned to.
    const HelpTopic* Find(int context) const;
    const HelpTopic& contents() const { return *Find(contentsContext_); }
    const HelpTopic& helpOnHelp() const { return *Find(helpOnHelpContext_); }

  private:
    friend struct HelpFileParser;
    std::string title_;
    std::vector<HelpTopic> topics_;
    std::vector<std::size_t> byContext_;  // topic indexes sorted by context
    int contentsContext_ = 0;
    int helpOnHelpContext_ = 0;
};

// Either a file, or the first error found with its 1-based line number (0
// when the error belongs to no line, such as a file that cannot be read).
struct HelpLoadResult {
    std::optional<HelpFile> file;
    int errorLine = 0;
    std::string error;
};

HelpLoadResult ParseHelpFile(std::string_view text);
HelpLoadResult LoadHelpFile(const std::filesystem::path& path);

// The help file that belongs to a program: the executable's path with the
// extension of its file name (if any) replaced by ".hlp". A dot in a
// directory name does not count: /opt/t.d/tabrix gives /opt/t.d/tabrix.hlp.
std::filesystem::path HelpFilePathFor(const std::filesystem::path& executable);

// A piece of a block's text: plain text (link 0) or the text of a link to
// the topic with context `link`.
struct HelpSpan {
    std::string text;
    int link = 0;
};
// Splits a parsed block's text into plain and link spans, in order.
std::vector<HelpSpan> SplitHelpLinks(std::string_view text);

// The topic as a small HTML document (title heading, paragraphs, lists,
// headings), with text escaped and each link written <a href="help:N">.
std::string HelpTopicToHtml(const HelpTopic& topic);
// The context number of a "help:N" link target, or 0 for anything else.
int ParseHelpHref(std::string_view href);

// The help viewer's search. A topic is found when every word of the query
// (letter case ignored, for ASCII letters) stands in its title or its text;
// those with every word in the title come first, then in file order. Empty
// for a query without words.
std::vector<const HelpTopic*> SearchHelpTopics(const HelpFile& file, std::string_view query);
// The page of the topics found: a heading with the query, then one link to
// each topic with the first words of its text, or a line that says nothing
// was found. `heading` and `none` are the page's texts (UTF-8, "%s" for the
// query in each).
std::string HelpSearchToHtml(std::string_view query, const std::vector<const HelpTopic*>& found,
                             std::string_view heading, std::string_view none);

}  // namespace resources
