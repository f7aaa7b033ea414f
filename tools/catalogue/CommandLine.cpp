/*
 * Turns the arguments after a command's name into an Invocation and reads the issue options out of
 * it. ReadCommandLine sorts the arguments into operands and options by the command's table entry;
 * IssueOptions later looks options up through Invocation::find and converts their text to bytes.
 * The first step knows only names, whether a value follows and how many operands fit, so a bad
 * month or year comes to light only in the second. Both write their message with Fail before they
 * return nullopt, so a caller need only stop.
 */
#include "CommandLine.h"

#include <algorithm>

#include "ToolIo.h"
#include "display/Format.h"
#include "display/Year.h"
#include "platform/Cp1252.h"
#include "platform/TextFormat.h"
#include "resources/StringIds.h"
#include "store/Search.h"

namespace tool {

// Keeps the address of the entry, not a copy, so the entry must outlive the Invocation; those of
// CommandTable() do.
Invocation::Invocation(const CommandEntry& command, std::vector<std::string> arguments,
                       std::vector<std::string> operands, std::vector<Option> options)
    : command_(&command),
      arguments_(std::move(arguments)),
      operands_(std::move(operands)),
      options_(std::move(options)) {}

// The result points into options_ and holds only while this Invocation does. For an option that
// may be repeated, such as --and in a search, walk options() instead.
const Option* Invocation::find(const std::string& name) const {
    const Option* found = nullptr;
    for (const auto& o : options_) {
        if (o.name == name) {
            found = &o;  // the last one given counts
        }
    }
    return found;
}

int Invocation::usageFailure() const {
    Fail(UsageLine(*command_));
    return kExitUsage;
}

std::string UsageLine(const CommandEntry& command) {
    return "usage: tabrix-tool " + std::string(command.name) + " " + std::string(command.usage);
}

std::optional<Invocation> ReadCommandLine(const CommandEntry& command,
                                          const std::vector<std::string>& args) {
    std::vector<std::string> operands;
    std::vector<Option> options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Anything shorter than three characters is no option, so "-" can name standard input and
        // "-5" is an operand.
        if (optionsEnded || a.size() < 3 || a.compare(0, 2, "--") != 0) {
            if (a == "--") {
                optionsEnded = true;
                continue;
            }
            operands.push_back(a);
            continue;
        }
        // Names are compared whole: "--year=1985" is an unknown option.
        const auto option = std::find_if(command.options.begin(), command.options.end(),
                                         [&a](const OptionEntry& o) { return o.name == a; });
        if (option == command.options.end()) {
            Fail("unknown option " + a);
            return std::nullopt;
        }
        if (!option->takesValue) {
            options.push_back({a, ""});
        } else if (i + 1 >= args.size()) {
            Fail("the option " + a + " needs a value");
            return std::nullopt;
        } else {
            // The next argument is taken as it stands, even one that starts with "--": "--keyword
            // --and" gives --keyword the value "--and". Advancing i keeps it from being read a
            // second time.
            options.push_back({a, args[++i]});
        }
    }
    if (operands.size() < command.leastOperands || operands.size() > command.mostOperands) {
        Fail(UsageLine(command));
        return std::nullopt;
    }
    return Invocation(command, args, std::move(operands), std::move(options));
}

namespace {

// A month code: a number, a month or season name, "none"; with `allowAny`
// also "any" (255).
std::optional<std::uint8_t> MonthArgument(const std::string& text, bool allowAny, int high) {
    if (auto v = WholeNumber(text, 0, high)) {
        return static_cast<std::uint8_t>(*v);
    }
    const std::string upper = platform::AnsiUpper(text);
    if (allowAny && upper == "ANY") {
        return store::kAnyValue;
    }
    if (upper == "NONE") {
        return 0;
    }
    // Starts at 1 because code 0 is "none", handled above.
    for (int code = 1; code <= display::MonthWinter; ++code) {
        if (platform::AnsiUpper(display::MonthName(code)) == upper) {
            return static_cast<std::uint8_t>(code);
        }
    }
    Fail("the month \"" + text + "\" is not a month code (0 to " + std::to_string(high) +
         "), a month or season name" + (allowAny ? ", none or any" : " or none"));
    return std::nullopt;
}

}  // namespace

std::optional<Issue> IssueOptions(const Invocation& line, bool search) {
    Issue issue;
    if (const Option* o = line.find("--month")) {
        auto m = MonthArgument(o->value, search, search ? display::MonthWinter : 255);
        if (!m) {
            return std::nullopt;
        }
        issue.month = *m;
    }
    struct Field {
        const char* option;
        std::uint8_t* value;
        int high;
        const char* message;
    };
    const Field fields[] = {
        {"--day", &issue.day, 31, "Day must be between 0 and 31"},
        {"--year", &issue.year, 0, nullptr},  // the year rule, below
        {"--major", &issue.volumeMajor, 255, "Volume Major must be between 0 and 255"},
        {"--minor", &issue.volumeMinor, 255, "Volume Minor must be between 0 and 255"},
    };
    for (const Field& f : fields) {
        const Option* o = line.find(f.option);
        // An empty value counts as left out, so the field stays 0.
        if (!o || o->value.empty()) {
            continue;
        }
        if (search && o->value == "*") {
            *f.value = store::kAnyValue;
            continue;
        }
        auto v = WholeNumber(o->value, -32768, 32767);
        // The year is told apart by its address in issue; the 0 and nullptr of its row are not
        // used.
        if (f.value == &issue.year) {
            std::optional<std::uint8_t> byte;
            // 2155 less 1900 is 255, which a search would take for any value, so this way in is
            // open only when naming an article.
            if (v)
                byte = !search && *v == display::kYearBase + 255 ? std::optional<std::uint8_t>(255)
                                                                 : display::ByteOfYear(*v);
            if (!byte) {
                // The editor's and the search dialog's own messages.
                Fail(Utf8(platform::LoadText(search ? resources::kSearchYearRange
                                                    : resources::kYearRange)));
                return std::nullopt;
            }
            issue.year = *byte;
            continue;
        }
        // "--day 40" is refused in a search but stored when naming an article.
        const int high = search ? f.high : 255;
        if (!v || *v < 0 || *v > high) {
            if (search) {
                Fail(std::string(f.message) + " or '*'");
            } else {
                Fail(std::string(f.option) + " must be between 0 and 255");
            }
            return std::nullopt;
        }
        *f.value = static_cast<std::uint8_t>(*v);
    }
    return issue;
}

// True for an option with an empty value too. It tells "no issue given" from an issue of zeros,
// which an Issue alone cannot show.
bool HasIssueOptions(const Invocation& line) {
    return line.has("--month") || line.has("--day") || line.has("--year") || line.has("--major") ||
           line.has("--minor");
}

}  // namespace tool
