/*
 * Tests the parsing, rendering and searching of a plain text help format. ParseHelpFile turns text
 * into topics made of blocks, and link markup stays in the block text until SplitHelpLinks or the
 * HTML functions take it apart. A load gives either a file or an error text with a line number, so
 * the tests check r.file before they use it. They share nothing but the constant sample text, so
 * they can run in any order.
 */
#include "resources/HelpFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/Files.h"

namespace {

using namespace resources;

// Mixes what the parser has to take: a byte order mark, CRLF and LF line ends, comments outside
// and inside a topic, and links with and without a caption. A hex escape takes in every hex digit
// that follows it, so the character after \xBF must not be one; the # ends it here.
constexpr const char* kSample =
    "\xEF\xBB\xBF# sample\r\n"
    "@title Sample Help\r\n"
    "@contents 1\n"
    "@helponhelp 2\n"
    "\n"
    "@topic 1 Contents\n"
    "== Start here\n"
    "- [[501]]\n"
    "- [[2|Using <help> & links]]\n"
    "  continued item\n"
    "\n"
    "@topic 501 Open a catalogue\n"
    "First line\n"
    "   second line.\n"
    "# a comment inside a topic\n"
    "\n"
    "Back to [[1]] or [[1|the start]].\n"
    "@topic 2 How to Use Help\n"
    "Click links.\n";

TEST(HelpFile, ParsesTopicsBlocksAndLinks) {
    HelpLoadResult r = ParseHelpFile(kSample);
    ASSERT_TRUE(r.file) << r.errorLine << ": " << r.error;
    // Refers to what r holds, so r has to outlive it.
    const HelpFile& help = *r.file;
    EXPECT_EQ(help.title(), "Sample Help");
    ASSERT_EQ(help.topics().size(), 3u);
    // The sample has the topics in the order 1, 501, 2; sorted by context, index 1 would be 2.
    EXPECT_EQ(help.topics()[1].context, 501);  // file order kept
    EXPECT_EQ(help.contents().context, 1);
    EXPECT_EQ(help.helpOnHelp().title, "How to Use Help");
    EXPECT_EQ(help.Find(3), nullptr);

    const HelpTopic* open = help.Find(501);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->title, "Open a catalogue");
    // Asserted before the blocks are indexed, since a failed assertion leaves the test. The blank
    // line ends the first paragraph, while the # line adds no text to it.
    ASSERT_EQ(open->blocks.size(), 2u);
    EXPECT_EQ(open->blocks[0].kind, HelpBlockKind::kParagraph);
    EXPECT_EQ(open->blocks[0].text, "First line second line.");
    // [[n]] takes the target's title.
    EXPECT_EQ(open->blocks[1].text, "Back to [[1|Contents]] or [[1|the start]].");

    const HelpTopic& contents = help.contents();
    // One heading and two bullets: the indented line after the second bullet joins it instead of
    // starting a paragraph.
    ASSERT_EQ(contents.blocks.size(), 3u);
    EXPECT_EQ(contents.blocks[0].kind, HelpBlockKind::kHeading);
    EXPECT_EQ(contents.blocks[1].kind, HelpBlockKind::kBullet);
    EXPECT_EQ(contents.blocks[1].text, "[[501|Open a catalogue]]");
    EXPECT_EQ(contents.blocks[2].text, "[[2|Using <help> & links]] continued item");
}

TEST(HelpFile, SplitsLinksAndRendersHtml) {
    std::vector<HelpSpan> spans = SplitHelpLinks("See [[240|the caption]], then [[7|x]]");
    // Two links, each with text before it, give four spans. A span's link is the target's context,
    // or 0 for plain text, which no topic can have because the parser refuses context 0.
    ASSERT_EQ(spans.size(), 4u);
    EXPECT_EQ(spans[0].text, "See ");
    EXPECT_EQ(spans[0].link, 0);
    EXPECT_EQ(spans[1].text, "the caption");
    EXPECT_EQ(spans[1].link, 240);
    EXPECT_EQ(spans[2].text, ", then ");
    EXPECT_EQ(spans[3].link, 7);

    HelpLoadResult r = ParseHelpFile(kSample);
    ASSERT_TRUE(r.file);
    std::string html = HelpTopicToHtml(r.file->contents());
    EXPECT_NE(html.find("<h1>Contents</h1>"), std::string::npos);
    EXPECT_NE(html.find("<h2>Start here</h2>"), std::string::npos);
    // Neighbouring bullets share one list. The caption is escaped but the tags are not, and the
    // continued words follow the link outside its element.
    EXPECT_NE(html.find("<ul>\n<li><a href=\"help:501\">Open a catalogue</a></li>\n<li>"
                        "<a href=\"help:2\">Using &lt;help&gt; &amp; links</a> continued item"
                        "</li>\n</ul>"),
              std::string::npos)
        << html;

    EXPECT_EQ(ParseHelpHref("help:4005"), 4005);
    // 0 means that the address names no topic: it has no digits, something after the digits, or
    // another scheme.
    EXPECT_EQ(ParseHelpHref("help:"), 0);
    EXPECT_EQ(ParseHelpHref("help:12x"), 0);
    EXPECT_EQ(ParseHelpHref("http://example.invalid/"), 0);
}

TEST(HelpFile, RejectsMalformedFiles) {
    const std::string head = "@contents 1\n@helponhelp 1\n@topic 1 T\ntext\n";
    struct Case {
        std::string text;
        // 0 where the error belongs to the file as a whole, such as two topics with one context.
        int line;
        const char* message;  // a part of the error text
    };
    const Case cases[] = {
        {"stray\n" + head, 1, "before the first @topic"},
        {head + "@topic 2\nx\n", 5, "needs a title"},
        {head + "@topic 0 Zero\nx\n", 5, "context number"},
        {head + "@topic 2147483648 Big\nx\n", 5, "context number"},
        {head + "@topic -3 Neg\nx\n", 5, "context number"},
        {head + "@topic 2 Empty\n\n@topic 3 Next\nx\n", 5, "has no text"},
        {head + "@topic 2 Last\n", 5, "has no text"},
        {head + "@topic 1 Again\nx\n", 0, "two topics"},
        {head + "@topci 2 Typo\n", 5, "unknown directive"},
        {head + "@contents 2\n", 5, "before the first @topic"},
        {"@contents 1\n@contents 1\n", 2, "second @contents"},
        {"@helponhelp 1\n@topic 1 T\nx\n", 0, "no @contents"},
        {"@contents 1\n@topic 1 T\nx\n", 0, "no @helponhelp"},
        {"@contents 9\n@helponhelp 1\n@topic 1 T\nx\n", 1, "no topic for @contents"},
        {head + "see\n[[1|open\n", 4, "without \"]]\""},
        {head + "a ]] b\n", 4, "without \"[[\""},
        {head + "[[1|a [[1|b]]]]\n", 4, "inside a link"},
        {head + "[[x|text]]\n", 4, "not a context number"},
        {head + "[[1|]]\n", 4, "without text"},
        {head + "\nsee [[77]]\n", 6, "missing topic 77"},
        {"", 0, "no topics"},
        {"@contents 1\n@helponhelp 1\n", 0, "no topics"},
    };
    for (const Case& c : cases) {
        HelpLoadResult r = ParseHelpFile(c.text);
        EXPECT_FALSE(r.file) << c.text;
        EXPECT_EQ(r.errorLine, c.line) << c.text << "\n" << r.error;
        EXPECT_NE(r.error.find(c.message), std::string::npos) << c.text << "\n" << r.error;
    }
}

TEST(HelpFile, LoadsFromDiskAndNamesTheProgramsFile) {
    const support::TempDir dir("tabrix-help");
    const std::filesystem::path path = dir.path() / "sample.hlp";
    support::WriteFile(path, kSample);
    HelpLoadResult r = LoadHelpFile(path);
    EXPECT_TRUE(r.file) << r.error;
    // This file was never written. A failed read has no line to point to, so the line is 0 and the
    // error text carries the file name.
    HelpLoadResult missing = LoadHelpFile(dir.path() / "none.hlp");
    EXPECT_FALSE(missing.file);
    EXPECT_EQ(missing.errorLine, 0);
    EXPECT_NE(missing.error.find("none.hlp"), std::string::npos);

    // Only the last part of the path is searched for an extension, so the dot in t.d stays. A name
    // without one gets .hlp added, and .EXE is replaced.
    EXPECT_EQ(HelpFilePathFor("/usr/local/bin/tabrix"), "/usr/local/bin/tabrix.hlp");
    EXPECT_EQ(HelpFilePathFor("/opt/t.d/tabrix"), "/opt/t.d/tabrix.hlp");
    EXPECT_EQ(HelpFilePathFor("/opt/apps/TABRIX.EXE"), "/opt/apps/TABRIX.hlp");
}

// The search finds the topics with every word, in the title or the text
// (not in a link's target), title matches first, letter case ignored.
TEST(HelpFile, SearchFindsTheTopicsWithEveryWord) {
    // Topic 3 has "printing" in its title, topic 1 in a link's caption, topic 4 in its text, and
    // topic 5 has only "print".
    HelpLoadResult r = ParseHelpFile(
        "@contents 1\n@helponhelp 2\n"
        "@topic 1 Contents\nSee [[3|printing]] and [[4]].\n"
        "@topic 2 How to use help\nClick a link.\n"
        "@topic 3 Printing lists\nPrints the list of the active window.\n"
        "@topic 4 Page Setup\nMargins for printing, in inches or millimetres.\n"
        "@topic 5 Keyboard\n== Commands\n- Ctrl+N: a new catalogue.\n- Ctrl+P: [[3|print]] it.\n");
    ASSERT_TRUE(r.file) << r.error;
    // Keeps the order of the search, so each comparison checks the ranking too.
    auto contexts = [&](const char* query) {
        std::vector<int> out;
        for (const HelpTopic* t : SearchHelpTopics(*r.file, query)) out.push_back(t->context);
        return out;
    };
    EXPECT_EQ(contexts("PRINTING"), (std::vector<int>{3, 1, 4})) << "the title's first";
    EXPECT_EQ(contexts("printing margins"), std::vector<int>{4});
    EXPECT_EQ(contexts("link"), std::vector<int>{2}) << "a link's target is no text";
    // A query without words finds nothing, not every topic.
    EXPECT_TRUE(contexts("  ").empty());
    EXPECT_TRUE(contexts("printing nowhere").empty());

    // The query given here is not the one searched for, which shows that the heading is filled
    // from the first argument and the links from the topics passed.
    const std::string page = HelpSearchToHtml("a <b>", SearchHelpTopics(*r.file, "printing"),
                                              "Topics with %s", "None: %s");
    EXPECT_NE(page.find("<h1>Topics with a &lt;b&gt;</h1>"), std::string::npos) << page;
    EXPECT_NE(page.find("<a href=\"help:3\">Printing lists</a>"), std::string::npos) << page;
    // Each topic with the words of its text that hold what was searched for,
    // not its heading.
    const std::string keys =
        HelpSearchToHtml("print", SearchHelpTopics(*r.file, "print"), "%s", "%s");
    EXPECT_NE(keys.find("<a href=\"help:5\">Keyboard</a>: Ctrl+P: print it.</li>"),
              std::string::npos)
        << keys;
    // "print" also matches inside "printing", the only form in which topic 4 has it.
    EXPECT_NE(keys.find("<a href=\"help:4\">Page Setup</a>: Margins for printing"),
              std::string::npos)
        << keys;
    EXPECT_NE(HelpSearchToHtml("x", {}, "Topics with %s", "None: %s").find("<p>None: x</p>"),
              std::string::npos);
}

}  // namespace
