#include "lists/Tidy.h"

#include "display/Format.h"
#include "platform/TextFormat.h"
#include "resources/StringIds.h"

namespace lists {

namespace {

using platform::FormatTextId;

std::string Count(std::uint32_t n, resources::StringId one, resources::StringId many) {
    return n == 1 ? FormatTextId(one, {}) : FormatTextId(many, {display::FormatCount(n)});
}

// Names listed as the previews show them: at most three, then "...".
std::string FewNames(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < 3; ++i) text += (i ? ", " : "") + names[i];
    // Four names a, b, c, d give "a, b, c, ..."; exactly three give "a, b, c" with no dots.
    if (names.size() > 3)
        text += ", ...";
    return text;
}

// The line of a keyword plan; ready when OK may make it.
void KeywordPreview(const store::KeywordPlan& plan, std::string& preview, bool& ready,
                    bool merging) {
    // Cleared first, so that each early return below leaves the form not ready; only a plan with
    // no problem reaches the last line, which may set it.
    ready = false;
    switch (plan.problem) {
        case store::PlanProblem::Ready:
            break;
        // The three faults of the name share one message, so the preview does not tell an empty
        // name from one that is too long or holds a tab.
        case store::PlanProblem::EmptyName:
        case store::PlanProblem::NameHasTab:
        case store::PlanProblem::NameTooLong:
            preview = FormatTextId(resources::kKeywordNameRequired, {});
            return;
        case store::PlanProblem::Unchanged:
            preview = FormatTextId(resources::kKeywordSpelledSo, {});
            return;
        case store::PlanProblem::NoSuchKeyword:
            preview = FormatTextId(resources::kKeywordGone, {plan.missing});
            return;
        // A problem that has no wording for keywords shows an empty line, and ready stays false.
        default:
            preview.clear();
            return;
    }
    const std::string articles = ArticleCount(plan.articles);
    // The caller's flag is tested before the plan's own respell and merge flags, so a merge of
    // selected keywords keeps its wording whatever those say. This text names only the target, as
    // there can be several sources.
    if (merging) {
        preview =
            FormatTextId(resources::kMergeKeywordsPreview,
                         {plan.target, articles, plan.target, ArticleCount(plan.targetAfter)});
    } else if (plan.respell) {
        // Tested before plan.merge: a plan with both flags set is worded as a respelling.
        preview = FormatTextId(resources::kRespellKeywordPreview, {plan.target, articles});
    } else if (plan.merge) {
        // A rename that the plan turns into a merge also tells how many articles the target has
        // afterwards. This branch and the next read sources.front(), so a plan without a problem
        // must name at least one source here.
        preview = FormatTextId(resources::kMergeKeywordPreview,
                               {plan.sources.front(), plan.target, articles, plan.target,
                                ArticleCount(plan.targetAfter)});
    } else {
        preview = FormatTextId(resources::kRenameKeywordPreview,
                               {plan.sources.front(), plan.target, articles});
    }
    // A second sentence, added to whichever text was chosen above and left out when the count is
    // 0.
    if (plan.keptOne > 0)
        preview += " " + FormatTextId(resources::kKeptOnePreview, {ArticleCount(plan.keptOne)});
    // A plan can be free of problems and still change nothing; its preview is shown, but ready
    // stays false.
    ready = !plan.changes.empty();
}

}  // namespace

std::string ArticleCount(std::uint32_t n) {
    return Count(n, resources::kTextOneArticle, resources::kTextArticles);
}

std::string IssueCount(std::uint32_t n) {
    return Count(n, resources::kTextOneIssue, resources::kTextIssues);
}

// Joins the parts that are present: month and day-year with a blank, the volume after a comma.
// Parts A, B and C give "A B, C"; without the month they give "B, C", and the volume alone stands
// as "C", so no separator ever leads the text.
std::string IssueText(const store::LocationRecord& issue) {
    std::string text = display::MonthName(issue.month);
    const std::string dayYear = display::FormatDayYear(issue.day, issue.year);
    if (!dayYear.empty())
        text += (text.empty() ? "" : " ") + dayYear;
    const std::string volume = display::FormatVolume(issue.volumeMajor, issue.volumeMinor);
    if (!volume.empty())
        text += (text.empty() ? "" : ", ") + volume;
    return text;
}

void UpdateRenameKeyword(store::Catalogue& catalogue, RenameKeywordForm& form) {
    store::Result<store::KeywordPlan> planned =
        store::PlanKeywordRename(catalogue, form.from, form.to);
    // The plan is replaced even when planning failed. Only the value is moved out, so the status
    // can still be tested below.
    form.plan = std::move(planned.value);
    form.preview.clear();
    form.ready = false;
    if (planned.status.ok())
        KeywordPreview(form.plan, form.preview, form.ready, false);
}

void UpdateMergeKeywords(store::Catalogue& catalogue, MergeKeywordsForm& form) {
    form.preview.clear();
    form.ready = false;
    // keep is an index into keywords. Out of range, or with an empty list, there is no keyword to
    // merge into, so the form stays without a preview and not ready.
    if (form.keep >= form.keywords.size())
        return;
    std::vector<std::string> others;
    // Everything but the kept keyword becomes a source. Exclusion goes by index, not by name: with
    // keep = 1 of three keywords, the first and third are passed on.
    for (std::size_t i = 0; i < form.keywords.size(); ++i)
        if (i != form.keep)
            others.push_back(form.keywords[i].name);
    store::Result<store::KeywordPlan> planned =
        store::PlanKeywordMerge(catalogue, form.keywords[form.keep].name, others);
    form.plan = std::move(planned.value);
    if (planned.status.ok())
        KeywordPreview(form.plan, form.preview, form.ready, true);
}

// Returns the plan together with its text. ask is set only where articles would change; in the
// other cases the text, if there is one, merely informs.
DeleteKeywordQuestion AskDeleteKeyword(store::Catalogue& catalogue, const std::string& name) {
    DeleteKeywordQuestion question;
    store::Result<store::KeywordPlan> planned = store::PlanKeywordDelete(catalogue, name);
    question.plan = std::move(planned.value);
    // Refers to the plan inside question, because planned.value has been moved from.
    const store::KeywordPlan& plan = question.plan;
    if (!planned.status.ok())
        return question;
    if (plan.problem == store::PlanProblem::NoSuchKeyword) {
        // Uses the name asked for; the branches below take the spelling from the plan's first
        // source, which must therefore exist.
        question.text = FormatTextId(resources::kKeywordGone, {name});
    } else if (plan.articles == 0) {
        // No article would change, so ask is not set and the text gives only the number in
        // keptLast.
        question.text = FormatTextId(resources::kDeleteKeywordNothing,
                                     {plan.sources.front(), ArticleCount(plan.keptLast)});
    } else if (plan.keptLast == 0) {
        question.text = FormatTextId(resources::kDeleteKeywordQuestion,
                                     {plan.sources.front(), ArticleCount(plan.articles)});
        question.ask = true;
    } else {
        question.text = FormatTextId(
            resources::kDeleteKeywordKeptQuestion,
            {plan.sources.front(), ArticleCount(plan.articles), ArticleCount(plan.keptLast)});
        question.ask = true;
    }
    return question;
}

void UpdateRenameLocation(store::Catalogue& catalogue, RenameLocationForm& form) {
    // A default filter stands for all issues of the name; otherwise the plan is limited to the one
    // issue the form was opened on.
    const store::IssueFilter filter =
        form.allIssues ? store::IssueFilter{} : store::IssueFilter::Of(form.issue);
    store::Result<store::LocationPlan> planned =
        store::PlanLocationRename(catalogue, store::TextOf(form.issue.name), filter, form.to);
    form.plan = std::move(planned.value);
    form.preview.clear();
    form.ready = false;
    if (!planned.status.ok())
        return;
    const store::LocationPlan& plan = form.plan;
    const std::string issues = IssueCount(static_cast<std::uint32_t>(plan.issues.size()));
    switch (plan.problem) {
        case store::PlanProblem::Ready:
            break;
        case store::PlanProblem::Unchanged:
            form.preview = FormatTextId(resources::kLocationSpelledSo, {});
            return;
        // Duplicates block the rename: the preview gives their full number but lists at most three
        // of the names, and ready stays false.
        case store::PlanProblem::Duplicates:
            form.preview =
                FormatTextId(resources::kLocationDuplicates,
                             {ArticleCount(static_cast<std::uint32_t>(plan.duplicates.size())),
                              plan.target, FewNames(plan.duplicates)});
            return;
        // Every other problem is reported as a missing or unusable name, whatever its exact kind.
        default:
            form.preview = FormatTextId(resources::kLocationNameRequired, {});
            return;
    }
    const std::string articles = ArticleCount(plan.articles);
    // A respelling names only the target, while a rename names both source and target.
    form.preview = plan.respell ? FormatTextId(resources::kRespellLocationPreview,
                                               {plan.target, articles, issues})
                                : FormatTextId(resources::kRenameLocationPreview,
                                               {plan.source, plan.target, articles, issues});
    if (plan.merged > 0)
        form.preview +=
            " " + FormatTextId(resources::kMergedIssuesPreview, {IssueCount(plan.merged)});
    // As with keywords, a plan without changes keeps its preview but cannot be confirmed.
    form.ready = !plan.changes.empty();
}

bool RenameKeywordFormOf(const ListWindowState& state, ListCatalogue& catalogue,
                         RenameKeywordForm& form) {
    ListRow row;
    // The size is tested first, so front() is never called on an empty selection. On false the
    // form is left as it was.
    if (state.selection.size() != 1 || !catalogue.read(state.selection.front(), &row))
        return false;
    form = RenameKeywordForm{};
    form.from = row.name;
    // The new name starts out equal to the old one, ready to be edited.
    form.to = row.name;
    return true;
}

bool MergeKeywordsFormOf(const ListWindowState& state, ListCatalogue& catalogue,
                         MergeKeywordsForm& form) {
    // A merge needs one keyword to keep and at least one to give up.
    if (state.selection.size() < 2)
        return false;
    form = MergeKeywordsForm{};
    ListRow row;
    for (const std::uint32_t position : state.selection) {
        // One unreadable row gives up the whole form. By then it has been reset and perhaps partly
        // filled, so callers may use it only after true.
        if (!catalogue.read(position, &row))
            return false;
        form.keywords.push_back(row);
    }
    return true;
}

bool RenameLocationFormOf(const ListWindowState& state, ListCatalogue& catalogue,
                          store::Catalogue& files, RenameLocationForm& form) {
    ListRow row;
    if (state.selection.size() != 1 || !catalogue.read(state.selection.front(), &row))
        return false;
    form = RenameLocationForm{};
    form.issue = LocationRecordOf(row);
    form.to = row.name;
    // The row stands for a single issue, so the number of issues under its name is asked of the
    // store. A failure here returns false with the form already overwritten.
    const auto issues = store::IssuesOf(files, row.name);
    if (!issues.status.ok())
        return false;
    form.issues = static_cast<std::uint32_t>(issues.value.size());
    return true;
}

}  // namespace lists
