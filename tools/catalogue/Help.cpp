/*
 * Builds the tool's help, usage, version and man page texts as strings, printing nothing itself.
 * Text from the command and option tables takes one of two routes: for the terminal, Paragraphs
 * and Words cut it up and Fill sets it anew within a width; for the man page's commands, the
 * source lines are kept and marked up in roff. A usage line is scanned first for its placeholders,
 * so that the details below it can show the same names in italics. Nothing is kept between calls,
 * so the texts can be asked for in whatever order.
 */
#include "Help.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "CommandTable.h"
#include "resources/Version.h"

namespace tool {

namespace {

// The width for text filled from the tables. The fixed text in Help() is broken by hand and does
// not follow a change here.
constexpr std::size_t kWidth = 76;

// Cuts the text at empty lines. The results are views into `text`, so its characters must outlive
// them. Extra newlines between paragraphs give no empty paragraph: "a\n\n\nb" yields "a" and "b".
// A single newline stays inside its paragraph, and one at the very end of the text stays with the
// last paragraph.
std::vector<std::string_view> Paragraphs(std::string_view text) {
    std::vector<std::string_view> paragraphs;
    while (!text.empty()) {
        const std::size_t start = text.find_first_not_of('\n');
        if (start == std::string_view::npos) {
            break;
        }
        // `end` is searched for after the leading newlines are gone, so it cannot be 0 and each
        // round takes at least one character.
        text.remove_prefix(start);
        const std::size_t end = text.find("\n\n");
        paragraphs.push_back(text.substr(0, end));
        // The separating newlines stay in `text`; the next round skips them.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end);
    }
    return paragraphs;
}

// Splits at blanks and newlines, so a paragraph's own line breaks vanish when it is filled again.
// Runs of separators and those at either end give no empty words.
std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == ' ' || c == '\n') {
            if (!word.empty()) {
                words.push_back(word);
            }
            word.clear();
        } else {
            word += c;
        }
    }
    // The last word has no separator after it to push it.
    if (!word.empty()) {
        words.push_back(word);
    }
    return words;
}

// Greedy filling: `first` starts the first line, `indent` every further one.
std::string Fill(const std::vector<std::string>& words, const std::string& first,
                 std::size_t indent, std::size_t width) {
    // `column` is the length of the current line so far. With width 10, `first` and indent of two
    // blanks, "alpha" brings it to 7; "beta" would need 7 + 1 + 4 = 12, so it starts a new line at
    // column 2.
    std::string out = first;
    std::size_t column = first.size();
    // A `first` of blanks only is plain indentation, so no further blank goes before the first
    // word. With a command's name in it, the first word is set off by one.
    bool lineEmpty = first.find_first_not_of(' ') == std::string::npos;
    for (const std::string& w : words) {
        // A word too long for the width goes on a line of its own, uncut. Without the lineEmpty
        // test it would leave a line of bare indentation before it.
        if (!lineEmpty && column + 1 + w.size() > width) {
            out += '\n' + std::string(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out += ' ';
            ++column;
        }
        out += w;
        column += w.size();
        lineEmpty = false;
    }
    return out + '\n';
}

// The usage line's words for filling: an alternative's "|" stays with the
// words on both sides of it.
std::vector<std::string> UsageWords(std::string_view usage) {
    std::vector<std::string> words;
    bool join = false;
    for (const std::string& w : Words(usage)) {
        // "a | b | c" grows into a single entry: "a", "a |", "a | b", "a | b |", "a | b | c". Fill
        // sees one word and cannot break the line inside it. A "|" at the very start has nothing
        // to join and is kept as a word.
        if (w == "|" && !words.empty()) {
            words.back() += " |";
            join = true;
        } else if (join) {
            words.back() += " " + w;
            join = false;
        } else {
            words.push_back(w);
        }
    }
    return words;
}

// The characters that make up an option or placeholder name. The dot is left out because it can
// also end a sentence; callers that accept it test for it themselves. The cast is needed because
// std::isalnum is undefined for negative values, which a byte of UTF-8 text can be as a char.
bool WordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
}

// Roff for plain text: backslashes and hyphens escaped, quotes as \(dq.
std::string Escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else if (c == '"') {
            out += "\\(dq";
        } else {
            out += c;
        }
    }
    return out;
}

// An option is not hyphenated where a line breaks (\%).
std::string Bold(std::string_view text) {
    // "--output" becomes \fB\%\-\-output\fR. The \% is put in outside Escaped, which would turn
    // its backslash into \e.
    return std::string("\\fB") + (text.starts_with("--") ? "\\%" : "") + Escaped(text) + "\\fR";
}

std::string Italic(std::string_view text) {
    return "\\fI" + Escaped(text) + "\\fR";
}

// The words of a usage line that stand for a value: those that begin with a
// capital (FILE, NEW.DAT, OUT.pdf), without a trailing "...".
std::vector<std::string> Placeholders(std::string_view usage) {
    std::vector<std::string> names;
    std::string word;
    // Ends the current word: trailing dots go, inner ones stay, so "NAME..." gives NAME and
    // NEW.DAT remains whole. A word of dots alone becomes empty and is dropped, as is a name
    // already in the list.
    auto flush = [&] {
        while (!word.empty() && word.back() == '.') {
            word.pop_back();
        }
        if (!word.empty() && std::isupper(static_cast<unsigned char>(word[0])) &&
            std::find(names.begin(), names.end(), word) == names.end()) {
            names.push_back(word);
        }
        word.clear();
    };
    for (char c : usage) {
        if (WordChar(c) || c == '.') {
            word += c;
        } else {
            flush();
        }
    }
    // The usage line may end in a word with nothing after it to trigger the flush.
    flush();
    // The longest first, so that NEW.DAT is not taken for NEW.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    return names;
}

// The usage line in roff: the command and its options and literal values
// in bold, the placeholders in italics.
std::string UsageRoff(const CommandEntry& command) {
    std::string out = Bold(command.name);
    std::string word;
    // Ends the current word and chooses its font by the first letter, the same test as in
    // Placeholders. The dots cut from its end follow in the normal font, so "FILE..." is an italic
    // FILE with plain dots.
    auto flush = [&] {
        std::string dots;
        while (!word.empty() && word.back() == '.') {
            dots += '.';
            word.pop_back();
        }
        if (!word.empty()) {
            out += std::isupper(static_cast<unsigned char>(word[0])) ? Italic(word) : Bold(word);
        }
        out += dots;
        word.clear();
    };
    out += ' ';
    for (char c : command.usage) {
        if (WordChar(c) || c == '.') {
            word += c;
        } else {
            flush();
            // Brackets, bars and blanks pass through as they are. Hyphens never come this way:
            // they count as word characters and are escaped with their word.
            out += c;
        }
    }
    flush();
    return out;
}

// One line of the details in roff: the command's options in bold, the
// placeholders of its usage line in italics.
std::string DetailsRoff(std::string_view text, const CommandEntry& command,
                        const std::vector<std::string>& placeholders) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        // A name can begin only where no word is running. This keeps FILE from matching inside
        // PROFILE, and a name from matching just after the dot in "OUT.pdf".
        const bool boundary = i == 0 || !(WordChar(text[i - 1]) || text[i - 1] == '.');
        if (boundary && text.compare(i, 2, "--") == 0) {
            std::size_t end = i + 2;
            while (end < text.size() && WordChar(text[end])) {
                ++end;
            }
            const std::string_view option = text.substr(i, end - i);
            const bool known =
                std::any_of(command.options.begin(), command.options.end(),
                            [option](const OptionEntry& o) { return o.name == option; });
            // An option that this command does not list stays in the normal font, but is still
            // taken as a whole.
            out += known ? Bold(option) : Escaped(option);
            i = end;
            continue;
        }
        if (boundary) {
            // The list is sorted longest first and the first match wins. The character after a
            // match may be a dot, so "FILE." at the end of a sentence matches, while "FILES" and
            // "FILE-journal" do not.
            const auto name =
                std::find_if(placeholders.begin(), placeholders.end(), [&](const std::string& p) {
                    const std::size_t end = i + p.size();
                    return text.compare(i, p.size(), p) == 0 &&
                           (end == text.size() || !WordChar(text[end]));
                });
            if (name != placeholders.end()) {
                out += Italic(*name);
                i += name->size();
                continue;
            }
        }
        out += Escaped(text.substr(i, 1));
        ++i;
    }
    // A line that roff would take for a request.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) {
        out.insert(0, "\\&");
    }
    return out;
}

}  // namespace

// Paragraphs are kept apart by one empty line, with none before the first or after the last. Text
// that is empty or only newlines gives an empty string.
std::string Wrapped(std::string_view text, std::size_t indent, std::size_t width) {
    std::string out;
    for (std::string_view paragraph : Paragraphs(text)) {
        if (!out.empty()) {
            out += '\n';
        }
        out += Fill(Words(paragraph), std::string(indent, ' '), indent, width);
    }
    return out;
}

namespace {

// "-h, --help".
std::string OptionNames(const ToolOptionEntry& option) {
    std::string names;
    for (std::string_view name : option.names) {
        names += (names.empty() ? "" : ", ") + std::string(name);
    }
    return names;
}

// The tool's own options, one line each.
std::string OptionLines() {
    std::string out;
    for (const ToolOptionEntry& o : ToolOptions()) {
        std::string names = OptionNames(o);
        // Pads the names to 17 columns, or to one blank more than their length if that is longer,
        // so names and summary never touch. "-h, --help" has 10 characters and gets 7 blanks.
        names.resize(std::max<std::size_t>(names.size() + 1, 17), ' ');
        out += "  " + names + std::string(o.summary) + "\n";
    }
    return out;
}

// The details of a command, as --help shows them.
std::string CommandText(const CommandEntry& c) {
    // The name counts as the start of the usage line, and further lines are indented by 14. The
    // details follow at 6, between the name's 2 and that 14.
    return Fill(UsageWords(c.usage), "  " + std::string(c.name), 14, kWidth) +
           Wrapped(c.details, 6, kWidth);
}

}  // namespace

std::string Usage() {
    std::string out =
        "usage: tabrix-tool COMMAND FILE [ARGUMENTS]\n"
        "       tabrix-tool --help | --version\n"
        "\n"
        "commands:\n";
    for (const CommandEntry& c : CommandTable()) {
        std::string name(c.name);
        // The same padding as in OptionLines, so both lists start their summaries in the same
        // column.
        name.resize(std::max<std::size_t>(name.size() + 1, 17), ' ');
        out += "  " + name + std::string(c.summary) + "\n";
    }
    return out + "\ntabrix-tool --help describes them.\n";
}

std::string Version() {
    return std::string("tabrix-tool (Tabrix) ") + resources::kVersionText + "\n";
}

// Unlike in Help(), the usage stays on one line however long it is; only the details are filled.
std::string CommandHelp(const CommandEntry& command) {
    return "usage: tabrix-tool " + std::string(command.name) + " " + std::string(command.usage) +
           "\n\n" + Wrapped(command.details, 2, kWidth);
}

std::string Help() {
    std::string out = R"(tabrix-tool: script, check and time Tabrix catalogues without the program.

usage: tabrix-tool COMMAND FILE [ARGUMENTS]
       tabrix-tool --help | --version

FILE is a catalogue (.DAT). Every command but create opens an existing
catalogue and never creates one. The commands that only read (info, export,
articles, keywords, locations, search, check) open it for reading only and
write nothing to it, nor beside it, so they work on a catalogue that cannot
be written; import, add and delete need to change it. Each change is whole
or not at all, whatever moment the program dies or the machine loses its
power: a change that a crash left unfinished is undone the next time the
catalogue is opened (a message says so); by a command that only reads, for
its reading only, leaving the journal (FILE-journal) for the next command
that changes the catalogue. The journal and the copies (FILE.bak) stand
beside the catalogue file itself, also when FILE is a link to it, and take
its permissions; a link or anything but a regular file where the journal
goes, or a catalogue with a second name (a hard link), lets the catalogue be
read but not changed (a message says why). A change that meets damage in
the catalogue is refused and says so. Messages that the program would show
in a box are written to standard error as "caption: text"; a question is
answered with its default button (Cancel for a write-protected file, which
is then only read; No for repairing a catalogue that a crash left damaged).
A FILE that is not there is said as "FILE: no such catalogue" (exit 1).
Catalogue text is written as UTF-8; arguments are read as UTF-8 and must
fit code page 1252. Rows are tab-separated, with dates, volumes and counts
written as the windows show them (the [intl] settings of win.ini apply).

Exit status: 0 when the command did what was asked, 1 when it did not (a
message says why), 2 for a wrong command line, 3 when check finds the
catalogue sound but not closed properly (a crash; the next open for changes
clears it), 128 plus the signal's number when SIGTERM, SIGINT or SIGHUP
ended an import (143, 130, 129; what it committed stays, and the catalogue
is closed properly).

A catalogue file can grow to 3.875 GiB (record positions are 32 bits): about
2.66 million articles with descriptions of 1,000 characters, about 6 million
with short ones. A change that would pass that is refused and says that the
catalogue is full; keep further articles in a second catalogue.

Options:
)";
    out += OptionLines();
    out += "\nCommands:\n";
    for (const CommandEntry& c : CommandTable()) {
        // The newline sets each command off from the one before it, since CommandText ends with
        // just its own line end.
        out += '\n' + CommandText(c);
    }
    return out;
}

std::string ManOptions() {
    std::string out;
    for (const ToolOptionEntry& o : ToolOptions()) {
        // .TP takes the next line as the tag, so all names of an option must stand on one line,
        // with the summary starting on the next.
        out += ".TP\n";
        std::string names;
        for (std::string_view name : o.names) {
            names += (names.empty() ? "" : ", ") + Bold(name);
        }
        std::string summary(o.summary);
        // The table's summaries are printed unchanged in OptionLines; here they become sentences,
        // with a capital and a full stop.
        summary[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(summary[0])));
        out += names + "\n" + Escaped(summary) + ".\n";
    }
    out += "\nEnvironment:\n\n  TABRIX_CACHE_MB\n";
    out += Wrapped(
        "The memory the catalogue keeps of its indexes while a command runs, in MiB (1 to "
        "4096; 16 when not set). More makes a command that looks up many index entries faster "
        "on a large catalogue, at the cost of as much memory; the program takes the same "
        "setting from the key CacheSizeMB of TABRIX.INI.",
        6, kWidth);
    out += "\n  TABRIX_WINDIR\n";
    out += Wrapped("The folder of the settings (TABRIX.INI, win.ini); without it ~/.config/tabrix.",
                   6, kWidth);
    return out;
}

std::string ManCommands() {
    std::string out;
    for (const CommandEntry& c : CommandTable()) {
        // Collected once per command, since every line of its details is searched for the same
        // names.
        const std::vector<std::string> placeholders = Placeholders(c.usage);
        out += ".TP\n" + UsageRoff(c) + "\n";
        bool first = true;
        for (std::string_view paragraph : Paragraphs(c.details)) {
            if (!first) {
                // .IP starts a new paragraph at the indentation of the .TP entry. The first
                // paragraph needs none, being the body of the .TP itself.
                out += ".IP\n";
            }
            first = false;
            while (!paragraph.empty()) {
                const std::size_t end = paragraph.find('\n');
                // Lines are converted one by one because a dot or apostrophe is special to roff at
                // the start of each. None is empty here: Paragraphs has already split at empty
                // lines.
                out += DetailsRoff(paragraph.substr(0, end), c, placeholders) + "\n";
                // Steps over the newline too; the last line may have none, and then the rest is
                // used up.
                paragraph.remove_prefix(end == std::string_view::npos ? paragraph.size() : end + 1);
            }
        }
    }
    return out;
}

}  // namespace tool
