// check, repair, and the commands that keep keywords and locations tidy
// (rename-keyword, merge-keywords, delete-keyword, rename-location) with the
// list of similar articles (duplicates); Tidy.cpp plans and makes their
// changes.
#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Commands.h"
#include "Tidy.h"
#include "ToolCatalogue.h"
#include "ToolIo.h"
#include "store/Repair.h"

namespace tool {

// Carries out the maintenance commands, each taking a parsed command line and returning the tool's
// exit status. Check and Repair work on file paths through the store and print their own results.
// The others pass a small function to Tidy, which converts the names, opens the catalogue in the
// right mode, runs the function and closes the catalogue again. Mistakes in the command line are
// looked for before a catalogue is opened, so they leave it untouched. Operands are indexed
// without a test of their number, so enough of them must be there by the time these functions run.
int Check(const Invocation& line) {
    const std::string& path = line.operands()[0];
    if (NoSuchCatalogue(path)) {
        return kExitFailed;
    }
    // The check shows no boxes: what it finds is its output.
    const std::vector<std::string> problems = store::Catalogue::VerifyFile(path, kSlot);
    for (const auto& p : problems) {
        std::cout << Utf8(p) << '\n';
    }
    // Must come before the test for flags: std::all_of is true for an empty list, and a sound file
    // would be reported as not closed.
    if (problems.empty()) {
        std::cout << "No problems found.\n";
        return kExitOk;
    }
    // A crash leaves the update flags set on a file that is sound otherwise:
    // a status of its own, so that a script can tell it from damage.
    const bool onlyFlags = std::all_of(problems.begin(), problems.end(), [](const std::string& p) {
        return p.find("update flag is ") != std::string::npos;
    });
    if (onlyFlags) {
        std::cout << "Apart from its update flags the catalogue is sound: it was not closed "
                     "properly, and the next open for changes (the program, add, delete or "
                     "import) clears them.\n";
        return kExitNotClosed;
    }
    return kExitFailed;
}

int Repair(const Invocation& line) {
    // Makes sure of the option first, because the result of find() is dereferenced below without a
    // test.
    if (!line.has("--output")) {
        return line.usageFailure();
    }
    const std::string& damaged = line.operands()[0];
    const std::string& output = line.find("--output")->value;
    if (NoSuchCatalogue(damaged)) {
        return kExitFailed;
    }
    // Comes before the question of replacing, so that --replace cannot be used to write over the
    // damaged file. It is a usage error, whereas an output that exists without --replace is an
    // ordinary failure.
    if (SameFile(damaged, output)) {
        Fail("the new catalogue must be another file; the damaged one is kept as it is");
        return kExitUsage;
    }
    if (Exists(output) && !line.has("--replace")) {
        Fail(output + " exists already; give --replace to replace it");
        return kExitFailed;
    }
    const store::RepairReport r = store::RepairCatalogue(damaged, output, kSlot);
    if (!r.status.ok()) {
        // A status marked as reported has had its message already; a second one would only repeat
        // it.
        if (!r.status.reported)
            Fail("cannot read " + damaged + " (error " + std::to_string(r.status.error) +
                 "); it is not a catalogue, or it is open elsewhere");
        return kExitFailed;
    }
    std::cout << "Wrote " << output << " from " << damaged << " (kept as it was).\n"
              << "Articles: " << r.articles << " kept, " << r.unreadable << " dropped as damaged, "
              << r.duplicates << " dropped as repeated.\n"
              << "Keywords: " << r.keywords << ", Locations: " << r.locations
              << " (counted anew from the articles; " << r.keywordRecords << " keyword and "
              << r.locationRecords << " location records were readable, " << r.spellingsKept
              << " spellings taken from them).\n"
              << "Unreadable stretches: " << r.damagedSpans << " (" << r.skippedBytes
              << " bytes).\n";
    return kExitOk;
}

namespace {

// The names after FILE as catalogue text; `run` on the opened catalogue. A
// command that takes --dry-run changes the catalogue unless it is given.
using TidyRun = std::function<int(store::Catalogue&, const std::vector<std::string>& names,
                                  bool dryRun, store::Status&)>;
int Tidy(const Invocation& line, const TidyRun& run) {
    const std::vector<std::string>& operands = line.operands();
    std::vector<std::string> names;
    // Starts at 1 because operand 0 is the file, so names[0] is operand 1. A name that cannot be
    // converted ends the command before the catalogue is opened.
    for (std::size_t i = 1; i < operands.size(); ++i) {
        auto text = CatalogueText(operands[i], "name");
        if (!text)
            return kExitUsage;
        names.push_back(*text);
    }
    const std::vector<OptionEntry>& options = line.command().options;
    // The command's own option list decides how the catalogue is opened: one that lists --dry-run
    // gets OpenToChange unless the option is given, and one that does not list it gets Open. A new
    // command that changes the catalogue must therefore list --dry-run, or it will not be opened
    // for changes.
    const bool takesDryRun = std::any_of(
        options.begin(), options.end(), [](const OptionEntry& o) { return o.name == "--dry-run"; });
    const bool dryRun = line.has("--dry-run");
    std::unique_ptr<store::Catalogue> cat =
        takesDryRun && !dryRun ? OpenToChange(operands[0]) : Open(operands[0]);
    if (!cat) {
        return kExitFailed;
    }
    Outcome outcome;
    store::Status status;
    const int exit = run(*cat, names, dryRun, status);
    // The status is noted before Finish, which takes the outcome along with the catalogue. Finish
    // is called even when `run` failed.
    outcome.note(status);
    const int closed = Finish(*cat, outcome);
    // The command's own failure wins over that of closing; the result of closing counts only when
    // the command succeeded.
    return exit != kExitOk ? exit : closed;
}

}  // namespace

int RenameKeyword(const Invocation& line) {
    return Tidy(line, [](store::Catalogue& c, const auto& names, bool dryRun, auto& status) {
        return RenameKeywordIn(c, names[0], names[1], dryRun, status);
    });
}

int MergeKeywords(const Invocation& line) {
    return Tidy(line, [](store::Catalogue& c, const auto& names, bool dryRun, auto& status) {
        // The first name is passed apart from the rest: for FILE A B C, names[0] is A and `others`
        // holds B and C. At least one name must be there, or begin() + 1 would pass the end.
        const std::vector<std::string> others(names.begin() + 1, names.end());
        return MergeKeywordsIn(c, names[0], others, dryRun, status);
    });
}

int DeleteKeyword(const Invocation& line) {
    return Tidy(line, [](store::Catalogue& c, const auto& names, bool dryRun, auto& status) {
        return DeleteKeywordIn(c, names[0], dryRun, status);
    });
}

int RenameLocation(const Invocation& line) {
    const bool all = line.has("--all-issues");
    // Tested before the issue options are read, so that giving both is reported as the conflict it
    // is.
    if (all && HasIssueOptions(line)) {
        Fail("give the issue options or --all-issues, not both");
        return kExitUsage;
    }
    // The issue as search takes it ("*" any value, left out 0).
    auto issue = IssueOptions(line, true);
    if (!issue) {
        return kExitUsage;
    }
    // With --all-issues the filter keeps its default state and `all` is handed on beside it. The
    // values below are matched to the fields by position, so their order must follow IssueFilter.
    store::IssueFilter filter;
    if (!all) {
        filter = {issue->month, issue->day, issue->year, issue->volumeMajor, issue->volumeMinor};
    }
    // Capturing by reference is sound here because Tidy calls the function before it returns,
    // while `filter` and `all` still exist. The filter goes between the two names in the call.
    return Tidy(line, [&](store::Catalogue& c, const auto& names, bool dryRun, auto& status) {
        return RenameLocationIn(c, names[0], filter, all, names[1], dryRun, status);
    });
}

int Duplicates(const Invocation& line) {
    // Names and the dry-run flag are ignored, as the listing uses only the catalogue and the
    // status.
    return Tidy(line, [](store::Catalogue& c, const auto&, bool, auto& status) {
        return ListDuplicates(c, status);
    });
}

}  // namespace tool
