// The command table of tabrix-tool: each entry's usage line, operand counts
// and options agree, and what is made from it (the reading of a command
// line, --help, the man page's COMMANDS section) keeps to its form.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "CommandTable.h"
#include "Help.h"

namespace tool {
namespace {

// The words of a usage line outside brackets, with "|" as a word.
std::vector<std::string> TopLevelWords(std::string_view usage) {
    std::vector<std::string> words;
    std::string word;
    int depth = 0;
    for (char c : usage) {
        if (c == '[') {
            ++depth;
        } else if (c == ']') {
            --depth;
        } else if (c == ' ') {
            if (!word.empty() && depth == 0)
                words.push_back(word);
            word.clear();
        } else if (depth == 0) {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

std::vector<std::string> OptionsNamedIn(std::string_view usage) {
    std::vector<std::string> names;
    for (std::size_t at = usage.find("--"); at != std::string_view::npos;
         at = usage.find("--", at + 2)) {
        std::size_t end = at + 2;
        while (end < usage.size() &&
               (std::islower(static_cast<unsigned char>(usage[end])) || usage[end] == '-'))
            ++end;
        names.emplace_back(usage.substr(at, end - at));
        at = end - 2;
    }
    return names;
}

TEST(CommandTable, EachUsageLineNamesExactlyItsOptionsAndOperands) {
    std::set<std::string_view> names;
    for (const CommandEntry& c : CommandTable()) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_TRUE(names.insert(c.name).second) << "named twice";
        EXPECT_NE(c.run, nullptr);
        EXPECT_FALSE(c.details.empty());
        // The short usage: two blanks, the name in 17 columns, the summary.
        EXPECT_LE(2 + std::max<std::size_t>(c.name.size() + 1, 17) + c.summary.size(), 76u);

        std::set<std::string> declared;
        for (const OptionEntry& o : c.options)
            EXPECT_TRUE(declared.insert(std::string(o.name)).second) << o.name << " twice";
        const std::vector<std::string> named = OptionsNamedIn(c.usage);
        EXPECT_EQ(std::set<std::string>(named.begin(), named.end()), declared);

        // Operands: the capitalised words outside brackets that are not the
        // value of an option; "..." after the last means any number more.
        std::size_t operands = 0;
        bool more = false;
        const std::vector<std::string> words = TopLevelWords(c.usage);
        for (std::size_t i = 0; i < words.size(); ++i) {
            const bool value =
                i > 0 && std::any_of(c.options.begin(), c.options.end(), [&](const OptionEntry& o) {
                    return o.takesValue && o.name == words[i - 1];
                });
            if (!value && std::isupper(static_cast<unsigned char>(words[i][0]))) {
                ++operands;
                more = words[i].ends_with("...");
            }
        }
        // An operand that may be left out stands alone in brackets
        // ("[QUERY]").
        std::size_t optional = 0;
        for (std::size_t at = c.usage.find('['); at != std::string_view::npos;
             at = c.usage.find('[', at + 1)) {
            const std::size_t close = c.usage.find(']', at);
            const std::string_view inner = c.usage.substr(at + 1, close - at - 1);
            optional += !inner.empty() && std::all_of(inner.begin(), inner.end(), [](char ch) {
                return std::isupper(static_cast<unsigned char>(ch)) || ch == '.';
            });
        }
        EXPECT_EQ(c.leastOperands, operands);
        EXPECT_EQ(c.mostOperands, more ? kAnyNumber : operands + optional);
    }
}

TEST(CommandTable, ReadsACommandLineAgainstItsEntry) {
    const CommandEntry demo{
        .name = "demo",
        .usage = "FILE [NAME] [--flag] [--value V]",
        .leastOperands = 1,
        .mostOperands = 2,
        .options = {{"--flag"}, {"--value", true}},
        .summary = "demo",
        .details = "Demo.",
        .run = [](const Invocation&) { return 0; },
    };
    struct Case {
        std::vector<std::string> args;
        bool read;
        std::vector<std::string> operands;
        std::string value;  // of --value, "" when not given
        bool flag;
    };
    const std::vector<Case> cases = {
        {{"F"}, true, {"F"}, "", false},
        {{"--flag", "F", "--value", "1", "--value", "2"}, true, {"F"}, "2", true},  // last counts
        {{"F", "--value", "--flag"}, true, {"F"}, "--flag", false},  // a value may look like one
        {{"F", "--", "--flag"}, true, {"F", "--flag"}, "", false},   // "--" ends the options
        {{"F", "-x"}, true, {"F", "-x"}, "", false},  // one dash is no option of ours
        {{}, false, {}, "", false},                   // FILE missing
        {{"F", "G", "H"}, false, {}, "", false},      // one too many
        {{"F", "--other"}, false, {}, "", false},
        {{"F", "--value"}, false, {}, "", false},  // no value
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::PrintToString(k.args));
        const std::optional<Invocation> line = ReadCommandLine(demo, k.args);
        ASSERT_EQ(line.has_value(), k.read);
        if (!line)
            continue;
        EXPECT_EQ(line->operands(), k.operands);
        EXPECT_EQ(line->has("--flag"), k.flag);
        const Option* value = line->find("--value");
        EXPECT_EQ(value ? value->value : "", k.value);
        EXPECT_EQ(line->arguments(), k.args);
    }
    EXPECT_EQ(UsageLine(demo), "usage: tabrix-tool demo FILE [NAME] [--flag] [--value V]");
}

TEST(CommandTable, HelpListsEveryCommandWithinTheWidth) {
    const std::string help = Help();
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
    for (const CommandEntry& c : CommandTable()) {
        EXPECT_NE(help.find("\n  " + std::string(c.name) + " FILE"), std::string::npos) << c.name;
        EXPECT_NE(Usage().find("  " + std::string(c.name) + " "), std::string::npos) << c.name;
    }
    EXPECT_EQ(Wrapped("one two three\nfour\n\nfive", 2, 12), "  one two\n  three four\n\n  five\n");
}

TEST(CommandTable, ManPageSectionIsRoffWithTheOptionsInBold) {
    const std::string roff = ManCommands();
    std::istringstream lines(roff);
    std::size_t tags = 0;
    for (std::string line; std::getline(lines, line);) {
        // Only the two requests; a text line never starts as a request would.
        if (line == ".TP")
            ++tags;
        else
            EXPECT_TRUE(line == ".IP" || (line[0] != '.' && line[0] != '\'')) << line;
        EXPECT_EQ(line.find('"'), std::string::npos) << line;  // quotes are \(dq
    }
    EXPECT_EQ(tags, CommandTable().size());
    for (const char* expected : {
             "\\fBcreate\\fR \\fIFILE\\fR [\\fB\\%\\-\\-replace\\fR]\n",
             "\\fBrepair\\fR \\fIFILE\\fR \\fB\\%\\-\\-output\\fR \\fINEW.DAT\\fR",
             "\\fBmerge\\-keywords\\fR \\fIFILE\\fR \\fIKEEP\\fR \\fIOTHER\\fR...",
             "\\fB\\%\\-\\-encoding\\fR \\fButf\\-8\\fR|\\fBcp1252\\fR",
             "kept as \\fIFILE\\fR.bak",     // a placeholder before an extension
             "An existing \\fINEW.DAT\\fR",  // not NEW
             "\\(dqSORT*\\(dq",
         }) {
        EXPECT_NE(roff.find(expected), std::string::npos) << expected;
    }
}

}  // namespace
}  // namespace tool
