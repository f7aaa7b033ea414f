/*
 * Carries out the commands that tidy names in a catalogue and the listing of similar articles. A
 * change runs in fixed stages: the store computes a plan without this code touching the catalogue,
 * a plan that cannot be used is reported, Make keeps a copy and applies the change set, and the
 * result is printed from the figures in the plan. A dry run takes the same path but leaves Make
 * early, so its figures come from the same plan. The returned int is the exit status, while store
 * failures travel to the caller through the status argument.
 */
#include "Tidy.h"

#include <iostream>

#include "ToolIo.h"
#include "display/Format.h"
#include "store/Catalogue.h"
#include "store/Changes.h"
#include "store/Similar.h"

namespace tool {

namespace {

// Catalogue text is code page 1252 and the output is UTF-8, so names are converted here on their
// way into a message. Quotation marks inside a name are not escaped.
std::string Quoted(const std::string& cp1252) {
    return "\"" + Utf8(cp1252) + "\"";
}

// The singular is used for exactly 1, so zero gives "0 articles".
std::string Articles(std::uint32_t n) {
    return display::FormatCount(n) + (n == 1 ? " article" : " articles");
}

std::string QuotedList(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The separator goes before each name but the first, and the last one gets "and": three
        // names give "A", "B" and "C", two give "A" and "B", one stands alone. An empty list gives
        // an empty string.
        if (i > 0)
            text += i + 1 == names.size() ? " and " : ", ";
        text += Quoted(names[i]);
    }
    return text;
}

// Why a plan cannot be made, as a message; "" when it can.
std::string ProblemText(store::PlanProblem problem, const std::string& missing) {
    // There is no default label, so a compiler that checks enum switches can point out a newly
    // added problem. The return after the switch covers a value outside the enumerators.
    switch (problem) {
        case store::PlanProblem::Ready:
        case store::PlanProblem::Unchanged:
            return "";
        case store::PlanProblem::NoSuchKeyword:
            return "the catalogue has no keyword " + Quoted(missing);
        case store::PlanProblem::NoSuchLocation:
            return "the catalogue has no location " + Quoted(missing) + " with such an issue";
        case store::PlanProblem::EmptyName:
            return "the new name is empty";
        case store::PlanProblem::NameTooLong:
            return "the new name is longer than 63 characters";
        case store::PlanProblem::NameHasTab:
            return "the new name holds a TAB";
        case store::PlanProblem::NothingToMerge:
            return "name at least one keyword other than the one kept";
        // RenameLocationIn reports this case itself, with the names of the articles, before it
        // asks for a text here.
        case store::PlanProblem::Duplicates:
            return "";
    }
    return "";
}

// Makes the change unless it is a dry run. The store tells what failed; the
// outcome decides the exit status.
int Make(store::Catalogue& catalogue, store::ChangeSet& change, bool dryRun,
         store::Status& status) {
    // Leaving here keeps a dry run from writing anything, the backup included. An empty change set
    // counts as success and makes no copy either, so an earlier copy is not replaced for nothing.
    if (dryRun || change.empty())
        return kExitOk;
    // A step over the whole catalogue keeps a copy of it as it was first.
    if (const store::Status kept = catalogue.backUp(); !kept.ok()) {
        status.keepFirst(kept);
        Fail("nothing was changed, because the copy of the catalogue could not be kept");
        return kExitFailed;
    }
    // Reached only once the copy has been kept, so the state before the change can still be found
    // if applying it fails.
    const store::ChangeOutcome outcome =
        store::ApplyChanges(catalogue, change, store::Direction::Forward);
    status.keepFirst(outcome.status);
    if (outcome.done())
        return kExitOk;
    // Each ending tells the user what state the catalogue is in: undone, never started, or, for
    // any remaining outcome, partly changed. The exit status is the same for the three.
    Fail(outcome.end == store::ChangeEnd::RolledBack
             ? "the change failed and was undone; the catalogue is as it was"
         : outcome.end == store::ChangeEnd::Refused
             ? "nothing was changed"
             : "the change failed half-way and could not be undone; check the catalogue");
    return kExitFailed;
}

// What a keyword plan did or would do.
void PrintKeywordPlan(const store::KeywordPlan& plan, bool dryRun) {
    const std::string prefix = dryRun ? "Dry run: " : "";
    const std::string changed = Articles(plan.articles) + (dryRun ? " would change" : " changed");
    std::string text;
    // An empty target marks a deletion. With 5 articles changed and keptLast 1 the line reads:
    // Keyword "X" deleted from 5 articles; 1 article keeps it as its only keyword.
    if (plan.target.empty()) {
        text = "keyword " + Quoted(plan.sources.front()) +
               (dryRun ? " would be deleted from " : " deleted from ") + Articles(plan.articles) +
               "; ";
        text += plan.keptLast == 0 ? std::string("no article keeps it")
                                   : Articles(plan.keptLast) +
                                         (plan.keptLast == 1 ? " keeps it as its only keyword"
                                                             : " keep it as their only keyword");
    } else if (plan.respell) {
        text = "keyword " + Quoted(plan.sources.front()) + " spelled " + Quoted(plan.target) +
               ": " + changed;
    } else {
        // Example of a merge: Keywords "A" and "B" merged into "C": 7 articles changed (2 held
        // more than one of them); "C" is used by 12 articles.
        text = (plan.sources.size() == 1 ? "keyword " : "keywords ") + QuotedList(plan.sources) +
               (plan.merge ? " merged into " : " renamed to ") + Quoted(plan.target) + ": " +
               changed;
        if (plan.keptOne > 0)
            text += " (" + display::FormatCount(plan.keptOne) + " held more than one of them)";
        text += "; " + Quoted(plan.target) + " is used by " + Articles(plan.targetAfter);
    }
    // Each branch above starts with "keyword", so text is not empty here. The cast to unsigned
    // char is needed because toupper is undefined for negative char values.
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    std::cout << prefix << text << ".\n";
}

// Common ending of the three keyword commands. The plan is taken by non-const reference because
// Make needs a change set it may modify.
int FinishKeywordPlan(store::Catalogue& catalogue, store::Result<store::KeywordPlan>& planned,
                      bool dryRun, store::Status& status) {
    status.keepFirst(planned.status);
    if (!planned.status.ok())
        return kExitFailed;
    store::KeywordPlan& plan = planned.value;
    // Tested before ProblemText, which returns an empty string for this case and would let it pass
    // as a plan to carry out. It is a success, not a failure.
    if (plan.problem == store::PlanProblem::Unchanged) {
        std::cout << "Keyword " << Quoted(plan.sources.front())
                  << " is spelled so already; nothing was changed.\n";
        return kExitOk;
    }
    if (const std::string problem = ProblemText(plan.problem, plan.missing); !problem.empty()) {
        Fail(problem + "; nothing was changed");
        return kExitFailed;
    }
    // The report follows the change, so "changed" is printed only after the store has reported
    // success.
    const int exit = Make(catalogue, plan.changes, dryRun, status);
    if (exit == kExitOk)
        PrintKeywordPlan(plan, dryRun);
    return exit;
}

}  // namespace

int RenameKeywordIn(store::Catalogue& catalogue, const std::string& from, const std::string& to,
                    bool dryRun, store::Status& status) {
    auto plan = store::PlanKeywordRename(catalogue, from, to);
    return FinishKeywordPlan(catalogue, plan, dryRun, status);
}

int MergeKeywordsIn(store::Catalogue& catalogue, const std::string& keep,
                    const std::vector<std::string>& others, bool dryRun, store::Status& status) {
    auto plan = store::PlanKeywordMerge(catalogue, keep, others);
    return FinishKeywordPlan(catalogue, plan, dryRun, status);
}

int DeleteKeywordIn(store::Catalogue& catalogue, const std::string& name, bool dryRun,
                    store::Status& status) {
    auto plan = store::PlanKeywordDelete(catalogue, name);
    return FinishKeywordPlan(catalogue, plan, dryRun, status);
}

// allIssues only selects the wording of one message. Which issues are renamed depends on the
// filter alone, so the caller must pass one that matches every issue when it sets the flag.
int RenameLocationIn(store::Catalogue& catalogue, const std::string& from,
                     const store::IssueFilter& issues, bool allIssues, const std::string& to,
                     bool dryRun, store::Status& status) {
    auto planned = store::PlanLocationRename(catalogue, from, issues, to);
    status.keepFirst(planned.status);
    if (!planned.status.ok())
        return kExitFailed;
    store::LocationPlan& plan = planned.value;
    if (plan.problem == store::PlanProblem::NoSuchLocation) {
        Fail("the catalogue has no location " + Quoted(from) +
             (allIssues ? std::string() : " with that issue (give --all-issues for every issue)") +
             "; nothing was changed");
        return kExitFailed;
    }
    // The whole rename is refused, not just the clashing articles, and nothing has been written at
    // this point.
    if (plan.problem == store::PlanProblem::Duplicates) {
        Fail("renaming would make " + Articles(static_cast<std::uint32_t>(plan.duplicates.size())) +
             " duplicates of articles at " + Quoted(plan.target) +
             " with the same name and issue (" + QuotedList(plan.duplicates) +
             "); nothing was changed");
        return kExitFailed;
    }
    if (plan.problem == store::PlanProblem::Unchanged) {
        std::cout << "Location " << Quoted(plan.source)
                  << " is spelled so already; nothing was changed.\n";
        return kExitOk;
    }
    if (const std::string problem = ProblemText(plan.problem, from); !problem.empty()) {
        Fail(problem + "; nothing was changed");
        return kExitFailed;
    }
    const int exit = Make(catalogue, plan.changes, dryRun, status);
    if (exit != kExitOk)
        return exit;
    const std::size_t n = plan.issues.size();
    std::cout << (dryRun ? "Dry run: location " : "Location ") << Quoted(plan.source)
              << (plan.respell ? " spelled " : " renamed to ") << Quoted(plan.target) << " in " << n
              << (n == 1 ? " issue" : " issues");
    // Example: Location "A" renamed to "B" in 3 issues (1 merged into an issue it had already): 12
    // articles changed.
    if (plan.merged > 0)
        std::cout << " (" << plan.merged << " merged into "
                  << (plan.merged == 1 ? "an issue" : "issues") << " it had already)";
    std::cout << ": " << Articles(plan.articles) << (dryRun ? " would change" : " changed")
              << ".\n";
    return kExitOk;
}

// Reads and prints without changing anything. Finding no pairs is a success too.
int ListDuplicates(store::Catalogue& catalogue, store::Status& status) {
    const auto pairs = store::FindSimilarPairs(catalogue);
    status.keepFirst(pairs.status);
    if (!pairs.status.ok())
        return kExitFailed;
    // One row per pair with three TAB-separated columns: the two articles and the rule that
    // matched them. The closing count goes to the same stream, so a script has to expect that
    // extra line.
    for (const store::SimilarPair& p : pairs.value) {
        std::cout << Utf8(store::DescribeArticle(p.first)) << '\t'
                  << Utf8(store::DescribeArticle(p.second)) << '\t'
                  << (p.rule == store::SimilarRule::SameIssue
                          ? "names alike in the same issue"
                          : "same name and page in neighbouring issues")
                  << '\n';
    }
    if (pairs.value.empty())
        std::cout << "No similar articles found.\n";
    else
        std::cout << pairs.value.size() << (pairs.value.size() == 1 ? " pair" : " pairs")
                  << " of similar articles.\n";
    return kExitOk;
}

}  // namespace tool
