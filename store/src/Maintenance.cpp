/*
 * Works out what renaming, merging or deleting a keyword, or renaming a location, would do to the
 * articles, and lists stored names and issues. The catalogue is only read: each planner looks up
 * the stored names, gathers article positions from an index walk, reads those articles and puts
 * before and after pairs into the plan's change set. A failed read comes back as the status, while
 * a request that cannot be met sets plan.problem under a good status, so a caller has to look at
 * both. Names are compared by their index keys, not by their spelling.
 */
#include "store/Maintenance.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "Report.h"
#include "Stored.h"
#include "store/Catalogue.h"
#include "tabrixdb/tabrixdb.h"

namespace store {

using internal::StoredKeyword;

namespace {

// The bytes of a key that name the keyword or location: the text part and
// its NUL.
constexpr std::size_t kNamePart = kKeyTextWidth + 1;

KeywordNameKey NameKey(std::string_view text) {
    return MakeKeywordNameKey(text);
}

// Two spellings with one key are the same name to the indexes, which is why the planners treat a
// rename between them as a respelling and not as a merge.
bool SameName(std::string_view a, std::string_view b) {
    return NameKey(a) == NameKey(b);
}

PlanProblem CheckName(std::string_view name) {
    if (name.find('\t') != std::string_view::npos)
        return PlanProblem::NameHasTab;
    // A name of exactly kKeyTextWidth bytes still passes, as that is all the text a key has room
    // for.
    if (name.size() > kKeyTextWidth)
        return PlanProblem::NameTooLong;
    // Nothing but blanks counts as empty; so does a name of no bytes, where the search gives npos
    // too.
    if (name.find_first_not_of(' ') == std::string_view::npos)
        return PlanProblem::EmptyName;
    return PlanProblem::Ready;
}

// A walk error of an index: the error box, and the failure.
Status WalkError(std::string_view where, int indexFile) {
    return internal::HandlerError(where, tabrixdb::uerr_cod(), indexFile);
}

// The positions in the order given, each only where it first comes.
std::vector<RecPos> FirstOfEach(std::vector<RecPos> positions) {
    // Sorting by position and then by index brings equal positions together, the earliest first.
    // The indexes kept are then sorted to bring back the order given: 7, 3, 7, 5 keeps indexes 1,
    // 3 and 0, sorted 0, 1, 3, and gives 7, 3, 5.
    std::vector<std::pair<RecPos, std::uint32_t>> sorted(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i)
        sorted[i] = {positions[i], static_cast<std::uint32_t>(i)};
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::uint32_t> first;
    for (std::size_t i = 0; i < sorted.size(); ++i)
        if (i == 0 || sorted[i].first != sorted[i - 1].first)
            first.push_back(sorted[i].second);
    std::sort(first.begin(), first.end());
    std::vector<RecPos> out(first.size());
    for (std::size_t i = 0; i < first.size(); ++i) out[i] = positions[first[i]];
    return out;
}

// Rewrites the articles that carry one of `sources`: each such keyword (and
// the target itself) becomes `target`, once, in the place of the first.
Status PlanReplace(Catalogue& catalogue, KeywordPlan& plan,
                   const std::vector<KeywordNameKey>& sources) {
    std::vector<RecPos> positions;
    for (const std::string& source : plan.sources) {
        Result<std::vector<RecPos>> found = ArticlesWithKeyword(catalogue, source);
        if (!found.status.ok())
            return found.status;
        positions.insert(positions.end(), found.value.begin(), found.value.end());
    }
    // An article that carries more than one source once, where it first
    // comes (a keyword's entries name each article once).
    if (plan.sources.size() > 1)
        positions = FirstOfEach(std::move(positions));
    // The target's key is matched beside the sources, so an article that already holds the target
    // does not end up with it twice.
    const KeywordNameKey targetKey = NameKey(plan.target);
    auto isSource = [&](const KeywordNameKey& key) {
        return std::find(sources.begin(), sources.end(), key) != sources.end();
    };
    ArticleRecord before, after;
    for (const RecPos position : positions) {
        const Status read = catalogue.read(position, before);
        if (!read.ok())
            return read;
        after = before;
        // All slots are cleared first, so that the kept keywords close up from the front and the
        // slots left over are empty. The index out moves at most once for each slot read and so
        // stays within the array.
        std::memset(after.keywords, 0, sizeof after.keywords);
        std::size_t out = 0;
        bool placed = false, dropped = false, heldTarget = false;
        for (const auto& slot : before.keywords) {
            const std::string_view text = TextOf(slot);
            if (text.empty())
                continue;
            const KeywordNameKey key = NameKey(text);
            heldTarget = heldTarget || key == targetKey;
            // With sources A and C and target T, the keywords A, B, C become T, B: A gives its
            // place to T, B is copied as it stands, and C is dropped because T is already placed.
            if (key == targetKey || isSource(key)) {
                if (placed) {
                    dropped = true;
                    continue;
                }
                placed = true;
                SetText(after.keywords[out++], plan.target);
            } else {
                std::memcpy(after.keywords[out++], slot, kKeywordSize);
            }
        }
        // An article that comes out as it went in, such as one that already has the wanted
        // spelling, is neither changed nor counted.
        if (after == before)
            continue;
        plan.changes.replace(before, after);
        ++plan.articles;
        if (dropped)
            ++plan.keptOne;
        // Articles that held the target before are already in its count; only the others add to
        // it.
        if (!heldTarget)
            ++plan.targetAfter;
    }
    return {};
}

}  // namespace

Result<std::vector<RecPos>> ArticlesWithKeyword(Catalogue& catalogue, std::string_view keyword) {
    const int index = catalogue.baseFile() + kArticleKeywordIndex;
    ArticleKeywordKey probe = MakeArticleKeywordKey(keyword);
    // The walk overwrites the probe with each key found, so the name looked for is kept apart for
    // the comparison.
    const ArticleKeywordKey name = probe;
    ArticleKeywordKey found{};
    std::vector<RecPos> positions;
    // Starts at the first entry not below the keyword's key, then steps strictly past the last key
    // found.
    for (RecPos p = tabrixdb::GTEKEY(index, probe.data(), found.data()); p != 0;
         p = tabrixdb::GTKEY(index, probe.data(), found.data())) {
        // The index holds the entries of all keywords in key order, so the first entry with
        // another name ends this keyword's run.
        if (std::memcmp(found.data(), name.data(), kNamePart) != 0)
            return {std::move(positions), {}};
        positions.push_back(p);
        probe = found;
    }
    // Position 0 means either the end of the index or a handler error; only the error code tells
    // them apart. On an error the positions found so far go back with the failure.
    if (tabrixdb::uerr_cod() != 0)
        return {std::move(positions), WalkError("ArticlesWithKeyword", index)};
    return {std::move(positions), {}};
}

Result<std::vector<RecPos>> ArticlesAtLocation(Catalogue& catalogue, std::string_view location,
                                               const IssueFilter& issues) {
    const int index = catalogue.baseFile() + kArticleLocationIndex;
    // Zeros are the lowest issue bytes, so the walk begins ahead of the name's issues.
    ArticleLocationKey probe = MakeArticleLocationKey(location, 0, 0, 0, 0, 0);
    const ArticleLocationKey name = probe;
    ArticleLocationKey found{};
    std::vector<RecPos> positions;
    LocationRecord issue;
    for (RecPos p = tabrixdb::GTEKEY(index, probe.data(), found.data()); p != 0;
         p = tabrixdb::GTKEY(index, probe.data(), found.data())) {
        if (std::memcmp(found.data(), name.data(), kNamePart) != 0)
            return {std::move(positions), {}};
        // Article key order: volume major, volume minor, month, day, year.
        issue.volumeMajor = found[64];
        issue.volumeMinor = found[65];
        issue.month = found[66];
        issue.day = found[67];
        issue.year = found[68];
        // The filter may leave a leading part of the key open, so matching entries need not lie
        // together. An entry that does not fit is skipped and does not end the walk.
        if (issues.matches(issue))
            positions.push_back(p);
        // Moves on after skipped entries too; otherwise the next search would find the same entry
        // again.
        probe = found;
    }
    if (tabrixdb::uerr_cod() != 0)
        return {std::move(positions), WalkError("ArticlesAtLocation", index)};
    return {std::move(positions), {}};
}

Result<std::vector<LocationRecord>> IssuesOf(Catalogue& catalogue, std::string_view location) {
    std::vector<LocationRecord> issues;
    LocationRecord probe;
    SetText(probe.name, location);
    const KeywordNameKey name = NameKey(location);
    // The exact find comes first because findNext looks strictly past the probe and would miss an
    // entry equal to it. A find that failed is not followed by another search.
    Found at = catalogue.find(LocationOrder::ByName, probe);
    if (!at && at.status.ok())
        at = catalogue.findNext(LocationOrder::ByName, probe);
    LocationRecord record;
    while (at) {
        const Status read = catalogue.read(at.position, record);
        if (!read.ok())
            return {std::move(issues), read};
        // Reaching another name is the normal end, with a good status.
        if (NameKey(TextOf(record.name)) != name)
            return {std::move(issues), {}};
        issues.push_back(record);
        at = catalogue.findNext(LocationOrder::ByName, record);
    }
    // Here the search itself found nothing more: its status is good at the end of the index and
    // otherwise tells what failed.
    return {std::move(issues), at.status};
}

namespace {

// Whether a name key begins with the prefix's (its blanks of padding left out).
bool Begins(const KeywordNameKey& name, const KeywordNameKey& prefix, std::size_t length) {
    // Only the prefix's own length is compared, since the blanks that pad its key would otherwise
    // have to match the rest of a longer name.
    return std::equal(prefix.begin(), prefix.begin() + static_cast<std::ptrdiff_t>(length),
                      name.begin());
}

}  // namespace

namespace {

// The names of the name index from the prefix on while they begin so, at
// most `max`; `pastName` sets the record's key past every entry of its name.
template <typename Record, typename Order, typename PastName>
Result<std::vector<std::string>> NamesBeginning(Catalogue& catalogue, Order order,
                                                std::string_view prefix, std::size_t max,
                                                PastName pastName) {
    std::vector<std::string> names;
    // Capped at the key's text width so that the comparison stays inside the key. An empty prefix
    // has length 0 and fits every name.
    const std::size_t length = std::min(prefix.size(), kKeyTextWidth);
    const KeywordNameKey wanted = NameKey(prefix);
    Record record;
    SetText(record.name, prefix);
    Found at = catalogue.find(order, record);
    if (!at && at.status.ok())
        at = catalogue.findNext(order, record);
    while (at && names.size() < max) {
        const Status read = catalogue.read(at.position, record);
        if (!read.ok())
            return {std::move(names), read};
        if (!Begins(NameKey(TextOf(record.name)), wanted, length))
            return {std::move(names), {}};
        // The name is copied out before the record is changed to serve as the start of the next
        // search.
        names.emplace_back(TextOf(record.name));
        pastName(record);
        at = catalogue.findNext(order, record);
    }
    return {std::move(names), at.status};
}

}  // namespace

Result<std::vector<std::string>> KeywordNamesBeginning(Catalogue& catalogue,
                                                       std::string_view prefix, std::size_t max) {
    // A keyword's name is its whole key.
    return NamesBeginning<KeywordRecord>(catalogue, KeywordOrder::ByName, prefix, max,
                                         [](KeywordRecord&) {});
}

Result<std::vector<std::string>> LocationNamesBeginning(Catalogue& catalogue,
                                                        std::string_view prefix, std::size_t max) {
    // On past every issue of the name: the issue bytes as high as they go.
    return NamesBeginning<LocationRecord>(catalogue, LocationOrder::ByName, prefix, max,
                                          [](LocationRecord& record) {
                                              // A location with several issues has an entry for
                                              // each; searching on from the highest issue bytes
                                              // passes them together, so the name is listed once.
                                              record.month = record.day = record.year = 0xFF;
                                              record.volumeMajor = record.volumeMinor = 0xFF;
                                          });
}

// The values go by position, so their order has to follow the declaration of IssueFilter.
IssueFilter IssueFilter::Of(const LocationRecord& issue) {
    return {issue.month, issue.day, issue.year, issue.volumeMajor, issue.volumeMinor};
}

// Each part has to be equal or left open with kAnyValue. A filter with month 5 and the rest open
// fits day 1 and day 15 of month 5, but nothing in month 6.
bool IssueFilter::matches(const LocationRecord& issue) const {
    auto fits = [](std::uint8_t want, std::uint8_t have) {
        return want == kAnyValue || want == have;
    };
    return fits(month, issue.month) && fits(day, issue.day) && fits(year, issue.year) &&
           fits(volumeMajor, issue.volumeMajor) && fits(volumeMinor, issue.volumeMinor);
}

Result<KeywordPlan> PlanKeywordRename(Catalogue& catalogue, std::string_view from,
                                      std::string_view to) {
    KeywordPlan plan;
    auto old = StoredKeyword(catalogue, from);
    if (!old.status.ok())
        return {std::move(plan), old.status};
    if (!old.value) {
        plan.problem = PlanProblem::NoSuchKeyword;
        plan.missing = std::string(from);
        return {std::move(plan), {}};
    }
    if ((plan.problem = CheckName(to)) != PlanProblem::Ready)
        return {std::move(plan), {}};
    // The spelling comes from the stored record, not from the caller, so the test for a changed
    // spelling further down compares with what the catalogue holds.
    plan.sources = {std::string(TextOf(old.value->name))};
    plan.target = std::string(to);
    if (SameName(from, to)) {
        plan.respell = true;
        plan.targetBefore = static_cast<std::uint32_t>(old.value->count);
    } else {
        auto existing = StoredKeyword(catalogue, to);
        if (!existing.status.ok())
            return {std::move(plan), existing.status};
        if (existing.value) {
            plan.merge = true;
            // When the new name exists already, its stored spelling wins over the one typed, so
            // the merged articles carry the same spelling as the keyword's record.
            plan.target = std::string(TextOf(existing.value->name));
            plan.targetBefore = static_cast<std::uint32_t>(existing.value->count);
        }
    }
    // PlanReplace counts up from here. If three articles carry the old name, one of them also
    // carries the target, and the target had 5, the plan has 3 articles, keptOne 1 and targetAfter
    // 7.
    plan.targetAfter = plan.targetBefore;
    const Status status = PlanReplace(catalogue, plan, {NameKey(from)});
    if (plan.respell) {
        // A respelling takes no article to another keyword, so the count stays as it was.
        plan.targetAfter = plan.targetBefore;
        // The keyword's own record may need the new spelling even when no article changes. Only
        // when neither differs is there nothing to do.
        if (plan.sources[0] != plan.target)
            plan.changes.respell(KeywordSpelling(plan.target));
        else if (plan.articles == 0)
            plan.problem = PlanProblem::Unchanged;
    }
    // After a failed read the plan holds just the changes found up to then, so the status has to
    // be checked before the plan is used.
    return {std::move(plan), status};
}

Result<KeywordPlan> PlanKeywordMerge(Catalogue& catalogue, std::string_view keep,
                                     const std::vector<std::string>& others) {
    KeywordPlan plan;
    auto kept = StoredKeyword(catalogue, keep);
    if (!kept.status.ok())
        return {std::move(plan), kept.status};
    if (!kept.value) {
        plan.problem = PlanProblem::NoSuchKeyword;
        plan.missing = std::string(keep);
        return {std::move(plan), {}};
    }
    plan.merge = true;
    plan.target = std::string(TextOf(kept.value->name));
    plan.targetBefore = plan.targetAfter = static_cast<std::uint32_t>(kept.value->count);
    std::vector<KeywordNameKey> sources;
    for (const std::string& other : others) {
        auto stored = StoredKeyword(catalogue, other);
        if (!stored.status.ok())
            return {std::move(plan), stored.status};
        // One unknown name ends the whole merge before any article is read, and the plan tells
        // which name it was.
        if (!stored.value) {
            plan.problem = PlanProblem::NoSuchKeyword;
            plan.missing = other;
            return {std::move(plan), {}};
        }
        const KeywordNameKey key = NameKey(other);
        // The kept keyword itself and repeated names are passed over quietly: keeping A with
        // others A, B, B leaves B as the only source.
        if (key == NameKey(keep) || std::find(sources.begin(), sources.end(), key) != sources.end())
            continue;
        // The keys serve to match keyword slots, the stored names to walk the index; both lists
        // are filled together.
        sources.push_back(key);
        plan.sources.emplace_back(TextOf(stored.value->name));
    }
    if (sources.empty()) {
        plan.problem = PlanProblem::NothingToMerge;
        return {std::move(plan), {}};
    }
    const Status status = PlanReplace(catalogue, plan, sources);
    return {std::move(plan), status};
}

Result<KeywordPlan> PlanKeywordDelete(Catalogue& catalogue, std::string_view name) {
    KeywordPlan plan;
    auto stored = StoredKeyword(catalogue, name);
    if (!stored.status.ok())
        return {std::move(plan), stored.status};
    if (!stored.value) {
        plan.problem = PlanProblem::NoSuchKeyword;
        plan.missing = std::string(name);
        return {std::move(plan), {}};
    }
    plan.sources = {std::string(TextOf(stored.value->name))};
    plan.targetBefore = static_cast<std::uint32_t>(stored.value->count);
    Result<std::vector<RecPos>> positions = ArticlesWithKeyword(catalogue, name);
    if (!positions.status.ok())
        return {std::move(plan), positions.status};
    const KeywordNameKey key = NameKey(name);
    ArticleRecord before, after;
    for (const RecPos position : positions.value) {
        const Status read = catalogue.read(position, before);
        if (!read.ok())
            return {std::move(plan), read};
        // An article is not left without keywords: if this is its only one, it keeps it. Distinct
        // keys are counted, so the same name in two spellings is still one keyword.
        if (DistinctKeywordKeys(before).size() <= 1) {
            ++plan.keptLast;
            continue;
        }
        after = before;
        std::memset(after.keywords, 0, sizeof after.keywords);
        std::size_t out = 0;
        for (const auto& slot : before.keywords) {
            const std::string_view text = TextOf(slot);
            // Drops every slot with this key, however it is spelled, and moves the remaining
            // keywords up.
            if (!text.empty() && NameKey(text) != key)
                std::memcpy(after.keywords[out++], slot, kKeywordSize);
        }
        plan.changes.replace(before, after);
        ++plan.articles;
    }
    // Only the articles that had no other keyword still carry it. Of five articles, two of them
    // with this keyword alone, three change and targetAfter is 2.
    plan.targetAfter = plan.keptLast;
    return {std::move(plan), {}};
}

Result<LocationPlan> PlanLocationRename(Catalogue& catalogue, std::string_view from,
                                        const IssueFilter& filter, std::string_view to) {
    LocationPlan plan;
    Result<std::vector<LocationRecord>> all = IssuesOf(catalogue, from);
    if (!all.status.ok())
        return {std::move(plan), all.status};
    for (const LocationRecord& issue : all.value)
        if (filter.matches(issue))
            plan.issues.push_back(issue);
    if (plan.issues.empty()) {
        plan.problem = PlanProblem::NoSuchLocation;
        return {std::move(plan), {}};
    }
    // The filter may pick issues with differing spellings; the first one's stands for the source.
    plan.source = std::string(TextOf(plan.issues.front().name));
    if ((plan.problem = CheckName(to)) != PlanProblem::Ready)
        return {std::move(plan), {}};
    plan.target = std::string(to);
    plan.respell = SameName(from, to);
    // Holds the full keys, name and issue, already stored under the target name. It stays empty
    // for a respelling, so merged stays 0 there.
    std::set<LocationNameKey> existing;
    if (!plan.respell) {
        Result<std::vector<LocationRecord>> named = IssuesOf(catalogue, to);
        if (!named.status.ok())
            return {std::move(plan), named.status};
        if (!named.value.empty())
            plan.target = std::string(TextOf(named.value.front().name));
        for (const LocationRecord& l : named.value) existing.insert(MakeLocationKeys(l).name);
    }
    bool respelled = false;
    for (LocationRecord& issue : plan.issues) {
        LocationRecord renamed = issue;
        SetText(renamed.name, plan.target);
        // The issue would fall together with one the target has. If the source has issues 1 and 2
        // and the target has issue 2, merged becomes 1.
        if (existing.count(MakeLocationKeys(renamed).name) != 0)
            ++plan.merged;
        if (plan.respell && TextOf(issue.name) != plan.target) {
            plan.changes.respell(LocationSpelling(renamed));
            respelled = true;
        }
    }

    Result<std::vector<RecPos>> positions = ArticlesAtLocation(catalogue, from, filter);
    if (!positions.status.ok())
        return {std::move(plan), positions.status};
    ArticleRecord before, after;
    for (const RecPos position : positions.value) {
        const Status read = catalogue.read(position, before);
        if (!read.ok())
            return {std::move(plan), read};
        after = before;
        SetText(after.location, plan.target);
        if (after == before)
            continue;
        // The renamed article must not meet one already stored under its new key. A respelling
        // leaves the name's key as it is, so it needs no such search.
        if (!plan.respell) {
            const Found clash = catalogue.find(after);
            if (!clash.status.ok())
                return {std::move(plan), clash.status};
            if (clash) {
                // A clash is noted and left out of the changes, and the loop goes on so that the
                // plan names all the clashing articles, not just the first.
                plan.duplicates.emplace_back(TextOf(before.name));
                continue;
            }
        }
        plan.changes.replace(before, after);
        ++plan.articles;
    }
    // Duplicates go first: the change set then lacks the clashing articles and is not the whole
    // rename.
    if (!plan.duplicates.empty())
        plan.problem = PlanProblem::Duplicates;
    else if (plan.respell && plan.articles == 0 && !respelled)
        plan.problem = PlanProblem::Unchanged;
    return {std::move(plan), {}};
}

}  // namespace store
