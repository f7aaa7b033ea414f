/*
 * Reads a help text of numbered topics into memory and renders a topic, or the result of a word
 * search, as HTML. ParseHelpFile feeds a HelpFileParser one line at a time and then runs its
 * Finish, which builds the index that Find needs and resolves the links collected on the way; the
 * first error ends the parse. Links stay inside the block texts as "[[n|text]]", and
 * SplitHelpLinks takes them apart again for display, search and excerpts alike. In the HTML a link
 * becomes "help:n", which ParseHelpHref turns back into a context number for Find. Context 0
 * stands for "none" or "invalid" throughout, so no topic can have it.
 */
#include "resources/HelpFile.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <iterator>
#include <sstream>

namespace resources {

// Binary search over byContext_, which holds indices into topics_ ordered by context, while
// topics_ itself keeps the order of the file. With contexts 20, 5, 12 in the file the index is 1,
// 2, 0; Find(12) stops at index 2. The result points into topics_, so it is good only as long as
// this HelpFile and its topics stay in place.
const HelpTopic* HelpFile::Find(int context) const {
    auto it = std::lower_bound(
        byContext_.begin(), byContext_.end(), context,
        [this](std::size_t index, int key) { return topics_[index].context < key; });
    // lower_bound gives the first context not below the key, which may be a larger one: looking
    // for 13 among 5, 12, 20 stops at 20, hence the second test.
    if (it == byContext_.end() || topics_[*it].context != context)
        return nullptr;
    return &topics_[*it];
}

namespace {

constexpr std::string_view kBlanks = " \t";

// Strips spaces and tabs at both ends only; a carriage return is not a blank here, which is why
// Line removes it first.
std::string_view Trim(std::string_view s) {
    std::size_t first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    std::size_t last = s.find_last_not_of(kBlanks);
    return s.substr(first, last - first + 1);
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// A context number: decimal digits only, 1 to INT_MAX. 0 when the text is
// anything else.
int ParseContext(std::string_view s) {
    // INT_MAX has ten digits, so longer texts are refused up front. Ten digits always fit a long
    // long, so the sum below cannot overflow before the range check; 2147483648 gets through the
    // loop and then yields 0. Leading zeros count towards the ten.
    if (s.empty() || s.size() > 10)
        return 0;
    long long value = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= INT_MAX ? static_cast<int>(value) : 0;
}

// Splits "word rest" at the first run of blanks.
std::pair<std::string_view, std::string_view> SplitWord(std::string_view s) {
    std::size_t end = s.find_first_of(kBlanks);
    if (end == std::string_view::npos)
        return {s, {}};
    // Blanks inside the rest are kept: "120  Page  setup" gives "120" and "Page  setup". Both
    // parts are views into the caller's text.
    return {s.substr(0, end), Trim(s.substr(end))};
}

// A link noted while its block is checked, to be resolved in Finish, since its target may be a
// topic further down the file. Topic and block are kept as indices because the vectors reallocate
// as they grow, which would invalidate pointers.
struct PendingLink {
    std::size_t topic;
    std::size_t block;
    int target;
    bool needsTitle;  // written [[n]]: takes the target's title as its text
    int line;
};

}  // namespace

// State of one parse, used for a single file. An open block is always the last block of the last
// topic, so whatever adds a block or a topic must call CloseBlock first; otherwise the links of
// the earlier block would go unchecked.
struct HelpFileParser {
    HelpLoadResult result;
    HelpFile file;
    std::vector<PendingLink> links;
    int lineNo = 0;
    // Lines of @contents and @helponhelp, kept because their topics can be looked up only in
    // Finish, when lineNo has moved on to the end of the file.
    int contentsLine = 0;
    int helpOnHelpLine = 0;
    bool inTopic = false;
    bool blockOpen = false;  // the last block may take continuation lines
    // Line on which the open block began. Link errors are reported there, even when the faulty
    // link stands on a continuation line.
    int blockLine = 0;
    bool haveTitle = false;
    int topicLine = 0;  // line of the last @topic

    bool Fail(int line, std::string message) {
        result.errorLine = line;
        result.error = std::move(message);
        return false;
    }

    // Ends the open block and checks its links, which has to wait until now because a link may run
    // over several source lines. Without an open block it does nothing, so it can be called at
    // every possible boundary.
    bool CloseBlock() {
        if (!blockOpen)
            return true;
        blockOpen = false;
        return CheckLinks(file.topics_.size() - 1, file.topics_.back().blocks.size() - 1);
    }

    // Checks the link syntax of one finished block and notes its targets.
    bool CheckLinks(std::size_t topic, std::size_t block) {
        const std::string& text = file.topics_[topic].blocks[block].text;
        std::size_t pos = 0;
        for (;;) {
            std::size_t open = text.find("[[", pos);
            std::size_t stray = text.find("]]", pos);
            // npos is the largest value, so the comparison also holds when either mark is absent:
            // a "]]" with no "[[" after it counts as stray, and with neither mark present the test
            // is false.
            if (stray < open)
                return Fail(blockLine, "\"]]\" without \"[[\"");
            if (open == std::string::npos)
                return true;
            std::size_t close = text.find("]]", open + 2);
            if (close == std::string::npos)
                return Fail(blockLine, "link without \"]]\"");
            std::string_view inner(text.data() + open + 2, close - open - 2);
            if (inner.find("[[") != std::string_view::npos) {
                return Fail(blockLine, "link inside a link");
            }
            // Without a bar, substr(0, npos) takes the whole inner text as the number. So
            // "[[12|Printing]]" and "[[12]]" both give target 12, and only the second sets
            // needsTitle.
            std::size_t bar = inner.find('|');
            std::string_view number = inner.substr(0, bar);
            int target = ParseContext(number);
            if (target == 0) {
                return Fail(blockLine,
                            "link target is not a context number: " + std::string(number));
            }
            bool needsTitle = bar == std::string_view::npos;
            if (!needsTitle && Trim(inner.substr(bar + 1)).empty()) {
                return Fail(blockLine, "link without text");
            }
            links.push_back({topic, block, target, needsTitle, blockLine});
            pos = close + 2;
        }
    }

    // Handles the three directives that describe the whole file; each may appear once, in any
    // order among themselves. Only @contents and @helponhelp are required, which Finish checks.
    bool Header(std::string_view directive, std::string_view rest) {
        if (inTopic) {
            return Fail(lineNo,
                        "@" + std::string(directive) + " must come before the first @topic");
        }
        if (directive == "title") {
            if (haveTitle)
                return Fail(lineNo, "second @title");
            haveTitle = true;
            file.title_ = std::string(rest);
            return true;
        }
        int* context = directive == "contents" ? &file.contentsContext_ : &file.helpOnHelpContext_;
        int* line = directive == "contents" ? &contentsLine : &helpOnHelpLine;
        // The context doubles as the "already seen" mark: ParseContext never yields 0 for a valid
        // number, so a nonzero value means the directive came before.
        if (*context != 0)
            return Fail(lineNo, "second @" + std::string(directive));
        *context = ParseContext(rest);
        if (*context == 0) {
            return Fail(lineNo, "@" + std::string(directive) + " needs a context number");
        }
        *line = lineNo;
        return true;
    }

    // Finishes the previous topic before starting the next. The check for an empty topic must come
    // before topicLine is overwritten, since it reports the line of the topic that lacks text.
    bool Topic(std::string_view rest) {
        if (!CloseBlock())
            return false;
        if (inTopic && file.topics_.back().blocks.empty()) {
            return Fail(topicLine,
                        "topic " + std::to_string(file.topics_.back().context) + " has no text");
        }
        auto [number, title] = SplitWord(rest);
        int context = ParseContext(number);
        if (context == 0)
            return Fail(lineNo, "@topic needs a context number");
        if (title.empty())
            return Fail(lineNo, "@topic needs a title");
        inTopic = true;
        topicLine = lineNo;
        file.topics_.push_back({context, std::string(title), {}});
        return true;
    }

    // Gets the line already trimmed, so "- " or "== " with nothing after it arrives as "-" or "=="
    // and matches neither prefix; headings and bullets therefore always have text.
    bool BodyLine(std::string_view line) {
        if (line.empty())
            return CloseBlock();
        std::vector<HelpBlock>& blocks = file.topics_.back().blocks;
        if (StartsWith(line, "== ")) {
            if (!CloseBlock())
                return false;
            blocks.push_back({HelpBlockKind::kHeading, std::string(Trim(line.substr(3)))});
            blockLine = lineNo;
            blockOpen = true;
            // Closing at once keeps the following line from being joined to the heading; it starts
            // a paragraph of its own.
            return CloseBlock();  // a heading is one line
        }
        if (StartsWith(line, "- ")) {
            if (!CloseBlock())
                return false;
            blocks.push_back({HelpBlockKind::kBullet, std::string(Trim(line.substr(2)))});
            blockLine = lineNo;
            blockOpen = true;
            return true;
        }
        // A plain line continues the open paragraph or bullet, joined by one space: "- Press"
        // followed by "the key" gives the bullet "Press the key". A blank line, a heading, a
        // bullet or a new topic ends it.
        if (blockOpen) {
            blocks.back().text += ' ';
            blocks.back().text += line;
            return true;
        }
        blocks.push_back({HelpBlockKind::kParagraph, std::string(line)});
        blockLine = lineNo;
        blockOpen = true;
        return true;
    }

    bool Line(std::string_view raw) {
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        // Tested on the untrimmed line, so only a "#" in the first column makes a comment; an
        // indented one is text. Comments return before BodyLine and so do not end a paragraph they
        // stand in.
        if (StartsWith(raw, "#"))
            return true;  // comment
        std::string_view line = Trim(raw);
        // Tested on the trimmed line, so directives may be indented, and a line of running text
        // cannot begin with "@".
        if (StartsWith(line, "@")) {
            auto [directive, rest] = SplitWord(line.substr(1));
            if (directive == "topic")
                return Topic(rest);
            if (directive == "title" || directive == "contents" || directive == "helponhelp") {
                return Header(directive, rest);
            }
            return Fail(lineNo, "unknown directive @" + std::string(directive));
        }
        if (!inTopic) {
            return line.empty() || Fail(lineNo, "text before the first @topic");
        }
        return BodyLine(line);
    }

    // Runs once, after the last line. The order matters: the last block has to be closed so that
    // its links are in the list, and the index has to be sorted before the first call of Find.
    bool Finish() {
        if (!CloseBlock())
            return false;
        if (!inTopic)
            return Fail(0, "the file has no topics");
        if (file.topics_.back().blocks.empty()) {
            return Fail(topicLine,
                        "topic " + std::to_string(file.topics_.back().context) + " has no text");
        }
        std::vector<std::size_t>& index = file.byContext_;
        index.resize(file.topics_.size());
        for (std::size_t i = 0; i < index.size(); ++i) index[i] = i;
        std::stable_sort(index.begin(), index.end(), [this](std::size_t a, std::size_t b) {
            return file.topics_[a].context < file.topics_[b].context;
        });
        // After sorting, equal contexts are neighbours, so comparing each entry with the one
        // before finds every duplicate.
        for (std::size_t i = 1; i < index.size(); ++i) {
            if (file.topics_[index[i - 1]].context == file.topics_[index[i]].context) {
                return Fail(
                    0, "two topics with context " + std::to_string(file.topics_[index[i]].context));
            }
        }
        if (file.contentsContext_ == 0)
            return Fail(0, "no @contents");
        if (file.helpOnHelpContext_ == 0)
            return Fail(0, "no @helponhelp");
        if (!file.Find(file.contentsContext_)) {
            return Fail(contentsLine,
                        "no topic for @contents " + std::to_string(file.contentsContext_));
        }
        if (!file.Find(file.helpOnHelpContext_)) {
            return Fail(helpOnHelpLine,
                        "no topic for @helponhelp " + std::to_string(file.helpOnHelpContext_));
        }
        for (const PendingLink& link : links) {
            const HelpTopic* target = file.Find(link.target);
            if (!target) {
                return Fail(link.line, "link to missing topic " + std::to_string(link.target));
            }
        }
        // Give [[n]] links their target's title. Done per block from the
        // last link back, so earlier offsets stay valid.
        for (auto it = links.rbegin(); it != links.rend(); ++it) {
            if (!it->needsTitle)
                continue;
            std::string& text = file.topics_[it->topic].blocks[it->block].text;
            std::string plain = "[[" + std::to_string(it->target) + "]]";
            std::size_t at = text.rfind(plain);
            text.replace(
                at, plain.size(),
                "[[" + std::to_string(it->target) + "|" + file.Find(it->target)->title + "]]");
        }
        return true;
    }
};

// Parses a whole text held in memory. On failure the result carries the error and its line, and
// its file member is left as constructed, since the parsed file is moved in only after Finish
// succeeds.
HelpLoadResult ParseHelpFile(std::string_view text) {
    if (StartsWith(text, "\xEF\xBB\xBF"))
        text.remove_prefix(3);  // UTF-8 byte order mark
    HelpFileParser parser;
    std::size_t pos = 0;
    bool ok = true;
    while (ok && pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        ++parser.lineNo;
        ok = parser.Line(text.substr(pos, end - pos));
        // Steps over the newline. When the last line has none, end is text.size() and pos passes
        // the size, which ends the loop; a final newline does not count as an extra line.
        pos = end + 1;
    }
    if (ok && parser.Finish())
        parser.result.file = std::move(parser.file);
    // The explicit move is needed because a member of a local object is not moved implicitly on
    // return; without it the whole result would be copied.
    return std::move(parser.result);
}

HelpLoadResult LoadHelpFile(const std::filesystem::path& path) {
    // Binary mode leaves line ends as they are in the file; Line drops the "\r" of a "\r\n" pair.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    if (in)
        content << in.rdbuf();
    // Looks at the input stream only. An empty file sets the fail bit of the output stream
    // instead, so it goes on to the parser and is reported there as having no topics.
    if (!in || in.bad()) {
        HelpLoadResult failed;
        failed.error = "cannot read " + path.string();
        return failed;
    }
    return ParseHelpFile(content.str());
}

// Same folder and base name as the program: "bin/app.exe" gives "bin/app.hlp", and a name without
// an extension gets ".hlp" appended.
std::filesystem::path HelpFilePathFor(const std::filesystem::path& executable) {
    std::filesystem::path help = executable;
    help.replace_extension(".hlp");
    return help;
}

// Cuts a block text into plain spans (link 0) and link spans. "See [[5|Printing]] now" gives "See
// " with 0, "Printing" with 5 and " now" with 0. It reports no errors: an unclosed "[[" leaves the
// rest as plain text, and a target that is no context number gives a span with link 0.
std::vector<HelpSpan> SplitHelpLinks(std::string_view text) {
    std::vector<HelpSpan> spans;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t open = text.find("[[", pos);
        std::size_t close = open == std::string_view::npos ? open : text.find("]]", open);
        if (close == std::string_view::npos) {
            spans.push_back({std::string(text.substr(pos)), 0});
            break;
        }
        if (open > pos)
            spans.push_back({std::string(text.substr(pos, open - pos)), 0});
        std::string_view inner = text.substr(open + 2, close - open - 2);
        std::size_t bar = inner.find('|');
        int target = ParseContext(inner.substr(0, bar));
        // A link without a bar shows its number as the label.
        std::string_view label = bar == std::string_view::npos ? inner : inner.substr(bar + 1);
        spans.push_back({std::string(label), target});
        pos = close + 2;
    }
    return spans;
}

namespace {

// Escapes the characters that have a meaning in HTML, and the double quote as well. All other
// bytes pass unchanged, so UTF-8 sequences stay whole.
void AppendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
}

void AppendInline(std::string& out, std::string_view text) {
    for (const HelpSpan& span : SplitHelpLinks(text)) {
        if (span.link == 0) {
            AppendEscaped(out, span.text);
            continue;
        }
        out += "<a href=\"help:" + std::to_string(span.link) + "\">";
        AppendEscaped(out, span.text);
        out += "</a>";
    }
}

}  // namespace

std::string HelpTopicToHtml(const HelpTopic& topic) {
    std::string out = "<html><head><meta charset=\"utf-8\"><title>";
    AppendEscaped(out, topic.title);
    out += "</title></head><body>\n<h1>";
    AppendEscaped(out, topic.title);
    out += "</h1>\n";
    bool inList = false;
    for (const HelpBlock& block : topic.blocks) {
        bool bullet = block.kind == HelpBlockKind::kBullet;
        // Opens or closes the list only where bullets begin or end. Paragraph, bullet, bullet,
        // paragraph gives p, ul, li, li, end of ul, p; a list still open after the last block is
        // closed behind the loop.
        if (bullet != inList) {
            out += bullet ? "<ul>\n" : "</ul>\n";
            inList = bullet;
        }
        const char* tag = bullet ? "li" : block.kind == HelpBlockKind::kHeading ? "h2" : "p";
        out += std::string("<") + tag + ">";
        AppendInline(out, block.text);
        out += std::string("</") + tag + ">\n";
    }
    if (inList)
        out += "</ul>\n";
    out += "</body></html>\n";
    return out;
}

// Counterpart of the links written by AppendInline and HelpSearchToHtml: "help:12" gives 12. Any
// other scheme, or a bad number after the colon, gives 0.
int ParseHelpHref(std::string_view href) {
    if (!StartsWith(href, "help:"))
        return 0;
    return ParseContext(href.substr(5));
}

namespace {

// Lowers ASCII letters only, independent of the locale. Bytes of UTF-8 sequences stay as they are,
// so accented letters match only in the same case.
std::string Lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A topic's text without its link marks, lowered.
std::string PlainTextOf(const HelpTopic& topic) {
    std::string text;
    for (const HelpBlock& block : topic.blocks) {
        for (const HelpSpan& span : SplitHelpLinks(block.text)) text += span.text;
        // The space keeps the last word of one block and the first of the next from running
        // together into a false match.
        text += ' ';
    }
    return Lowered(text);
}

// Splits at spaces and tabs and lowers each word; runs of blanks give no empty words. A query of
// blanks only gives an empty list.
std::vector<std::string> WordsOf(std::string_view query) {
    std::vector<std::string> words;
    std::string word;
    for (char c : query) {
        if (c == ' ' || c == '\t') {
            if (!word.empty())
                words.push_back(Lowered(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(Lowered(word));
    return words;
}

// The text (without link marks) of the topic's first block, not a heading,
// that holds one of the words; else of its first block that is no heading.
std::string ExcerptBlockOf(const HelpTopic& topic, const std::vector<std::string>& words) {
    auto plain = [](const HelpBlock& block) {
        std::string text;
        for (const HelpSpan& span : SplitHelpLinks(block.text)) text += span.text;
        return text;
    };
    const HelpBlock* first = nullptr;
    for (const HelpBlock& block : topic.blocks) {
        if (block.kind == HelpBlockKind::kHeading)
            continue;
        if (!first)
            first = &block;
        const std::string text = plain(block);
        const std::string lowered = Lowered(text);
        for (const std::string& w : words)
            if (lowered.find(w) != std::string::npos)
                return text;
    }
    // front() requires a topic with at least one block, which the parser guarantees. It is reached
    // when every block is a heading.
    return plain(first ? *first : topic.blocks.front());
}

// "%s" of a page text replaced by the escaped query.
std::string WithQuery(std::string_view text, std::string_view query) {
    std::string out;
    // Only the first "%s" is replaced. The query is appended rather than inserted and searched
    // again, so a "%s" typed by the user stays as text.
    const std::size_t at = text.find("%s");
    if (at == std::string_view::npos) {
        AppendEscaped(out, text);
        return out;
    }
    AppendEscaped(out, text.substr(0, at));
    AppendEscaped(out, query);
    AppendEscaped(out, text.substr(at + 2));
    return out;
}

}  // namespace

// Finds the topics that hold every word of the query, in the title or the text, as parts of words
// too: "print" finds "printing". Topics with all words in the title come first, and each group
// keeps the order of the file. The results are pointers, so the topics must outlive them.
std::vector<const HelpTopic*> SearchHelpTopics(const HelpFile& file, std::string_view query) {
    const std::vector<std::string> words = WordsOf(query);
    std::vector<const HelpTopic*> inTitle, inText;
    if (words.empty())
        return {};
    for (const HelpTopic& topic : file.topics()) {
        const std::string title = Lowered(topic.title);
        const std::string text = PlainTextOf(topic);
        bool allInTitle = true, all = true;
        for (const std::string& w : words) {
            const bool t = title.find(w) != std::string::npos;
            allInTitle = allInTitle && t;
            // A word may be found in either place, so a topic also matches when one word is in its
            // title and another only in its text.
            all = all && (t || text.find(w) != std::string::npos);
        }
        if (allInTitle)
            inTitle.push_back(&topic);
        else if (all)
            inText.push_back(&topic);
    }
    inTitle.insert(inTitle.end(), inText.begin(), inText.end());
    return inTitle;
}

// Builds the result page for topics found by SearchHelpTopics; the query is split again in the
// same way so that the excerpts look for the same words. Both heading and none may contain "%s"
// for the query.
std::string HelpSearchToHtml(std::string_view query, const std::vector<const HelpTopic*>& found,
                             std::string_view heading, std::string_view none) {
    const std::vector<std::string> words = WordsOf(query);
    std::string out = "<html><head><meta charset=\"utf-8\"></head><body>\n<h1>";
    out += WithQuery(heading, query);
    out += "</h1>\n";
    if (found.empty()) {
        out += "<p>" + WithQuery(none, query) + "</p>\n";
    } else {
        out += "<ul>\n";
        for (const HelpTopic* topic : found) {
            out += "<li><a href=\"help:" + std::to_string(topic->context) + "\">";
            AppendEscaped(out, topic->title);
            out += "</a>";
            // The first words of the block that holds a word searched for
            // (else of its first block of text): a heading says too little.
            std::string text = ExcerptBlockOf(*topic, words);
            if (text.size() > 120) {
                // Cuts at the last space at or before position 120, so that no word is split: with
                // spaces at 114 and 121 the excerpt keeps 114 bytes. The cut comes before
                // escaping, so it cannot fall inside an entity such as "&amp;". The bytes added
                // are an ellipsis in UTF-8, the page's declared encoding.
                std::size_t cut = text.rfind(' ', 120);
                text = text.substr(0, cut == std::string::npos ? 120 : cut) + " \xE2\x80\xA6";
            }
            out += ": ";
            AppendEscaped(out, text);
            out += "</li>\n";
        }
        out += "</ul>\n";
    }
    out += "</body></html>\n";
    return out;
}

}  // namespace resources
