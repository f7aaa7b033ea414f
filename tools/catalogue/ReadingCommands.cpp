// info, articles, keywords, locations, runs, search: what a catalogue holds,
// read without changing it.
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "CommandLine.h"
#include "Commands.h"
#include "Rows.h"
#include "ToolCatalogue.h"
#include "ToolIo.h"
#include "display/Format.h"
#include "platform/MessageBox.h"
#include "platform/TextFormat.h"
#include "recordlists/RecordList.h"
#include "resources/StringIds.h"
#include "runs/RunSummaries.h"
#include "runs/RunText.h"
#include "store/ArticleCursor.h"
#include "store/Runs.h"
#include "store/Search.h"
#include "store/Space.h"

namespace tool {

namespace {

using store::RecPos;

// A whole of 0 gives "0.0 %" instead of a division by zero. 100.0 comes first so that the
// arithmetic is done in floating point: 1 of 8 gives "12.5 %".
std::string Percent(std::uint64_t part, std::uint64_t whole) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f %%", whole ? 100.0 * part / whole : 0.0);
    return b;
}

std::string Bytes(std::uint64_t n) {
    return display::FormatCount(static_cast<std::uint32_t>(n)) + " bytes";
}

// Where the bytes of the file go: one row per kind of space, tab-separated.
int PrintSpace(const std::string& path) {
    // Takes the path and not an open catalogue, because the walk reads the file itself; Info calls
    // this only after Finish has closed the catalogue.
    const store::Result<store::SpaceReport> report = store::SpaceOfCatalogueFile(path);
    if (!report.status.ok()) {
        Fail("cannot walk the records of " + path + ": error " +
             std::to_string(report.status.error) + "; tabrix-tool check tells more");
        return kExitFailed;
    }
    const store::SpaceReport& s = report.value;
    // Every share is of the whole file. The last tab is written only when there is something to
    // follow it, so rows without details have three columns and no tab at the end.
    auto row = [&](const std::string& what, std::uint64_t bytes, const std::string& more) {
        std::cout << what << '\t' << Bytes(bytes) << '\t' << Percent(bytes, s.fileBytes)
                  << (more.empty() ? "" : "\t") << more << '\n';
    };
    // The fill is the bytes in use over the capacity of these nodes, not over the file: 300 bytes
    // used of 400 reads "filled 75.0 %".
    auto nodes = [](const char* what, const store::SpaceNodes& n) {
        return std::string(what) + " " + display::FormatCount(static_cast<std::uint32_t>(n.nodes)) +
               " (" + display::FormatCount(static_cast<std::uint32_t>(n.entries)) +
               " entries, filled " + Percent(n.bytesInUse, n.capacity) + ")";
    };
    std::cout << "Space of " << path << ": " << Bytes(s.fileBytes) << '\n';
    row("header area", s.headerBytes, "");
    // Members of two shapes share this list: an index is described by its leaves and inner nodes,
    // anything else by its record count. The data share is measured against the member's own
    // bytes, while the percentage that row adds is measured against the file.
    for (const store::SpacePart& p : s.members) {
        if (p.index) {
            row(p.name, p.bytes, nodes("leaves", p.leaves) + ", " + nodes("inner nodes", p.inner));
        } else {
            row(p.name, p.bytes,
                display::FormatCount(static_cast<std::uint32_t>(p.records)) + " records, " +
                    Percent(p.dataBytes, p.bytes) + " of it data");
        }
    }
    row("member records", s.hostRecords.bytes, "");
    row("resources", s.resources.bytes, "");
    row("free space of the file", s.hostFree.bytes,
        display::FormatCount(static_cast<std::uint32_t>(s.hostFree.count)) +
            " records (mostly the gaps before index nodes)");
    row("free space of members", s.memberFree.bytes,
        display::FormatCount(static_cast<std::uint32_t>(s.memberFree.count)) + " records");
    row("free-space index", s.freeIndexNodes.bytes,
        display::FormatCount(static_cast<std::uint32_t>(s.freeIndexNodes.count)) + " nodes");
    row("unused tail", s.tailBytes, "");
    return kExitOk;
}

}  // namespace

int Info(const Invocation& line) {
    const std::string& path = line.operands()[0];
    std::unique_ptr<store::Catalogue> cat = Open(path);
    if (!cat) {
        return kExitFailed;
    }
    Outcome outcome;
    // note unwraps the count and remembers a failed status, so a count that could not be read
    // still prints its line but turns the exit status into kExitFailed.
    auto count = [&](store::RecordKind kind) {
        return display::FormatCount(
            static_cast<std::uint32_t>(outcome.note(cat->recordCount(kind))));
    };
    std::cout << "Database File: " << path << '\n'
              << "Number of Articles: " << count(store::RecordKind::Article) << '\n'
              << "Number of Keywords: " << count(store::RecordKind::Keyword) << '\n'
              << "Number of Locations: " << count(store::RecordKind::Location) << '\n';
    // Finish has to come before PrintSpace, and a failure in the counts or in closing skips the
    // space rows.
    const int exit = Finish(*cat, outcome);
    // The walk reads the file once it is closed.
    return exit == kExitOk && line.has("--space") ? PrintSpace(path) : exit;
}

int Articles(const Invocation& line) {
    // Both stay empty when their option is missing, which is different from 0: --count 0 prints no
    // rows, while no --count prints to the end of the list.
    std::optional<int> at, count;
    if (const Option* o = line.find("--at")) {
        if (!(at = WholeNumber(o->value, 0, 100))) {
            Fail("--at takes a percentage from 0 to 100");
            return kExitUsage;
        }
    }
    if (const Option* o = line.find("--count")) {
        if (!(count = WholeNumber(o->value, 0, 1 << 30))) {
            Fail("--count takes a number of articles");
            return kExitUsage;
        }
    }
    std::unique_ptr<store::Catalogue> cat = Open(line.operands()[0]);
    if (!cat) {
        return kExitFailed;
    }
    Outcome outcome;
    const store::ArticleCursor cursor(cat->articles());
    // Starts at the given percentage of the list, or at its first article without --at. A position
    // of 0 means there is no article, so an empty catalogue skips the loop.
    RecPos pos = outcome.note(at ? cursor.atPercent(*at) : cursor.first());
    store::ArticleRecord r;
    // Ends at the end of the list, after count rows, or at the first record that cannot be read.
    // With --count 3 the rows are those for n = 0, 1 and 2.
    for (int n = 0; pos != 0 && (!count || n < *count); ++n) {
        const store::Status read = cursor.read(pos, r);
        outcome.note(read);
        if (!read.ok()) {
            break;
        }
        std::cout << ArticleRow(r) << '\n';
        // The step needs the record just read as well as its position, so r must still hold the
        // article that was printed. A failed step is noted and reaches the exit status through
        // Finish.
        pos = outcome.note(cursor.next(pos, r));
    }
    return Finish(*cat, outcome);
}

namespace {

// The keyword or location records in name order, or by usage with
// --by-usage, one row each.
template <typename Record, typename Order>
int ListInOrder(const Invocation& line, std::string (*row)(const Record&)) {
    std::unique_ptr<store::Catalogue> cat = Open(line.operands()[0]);
    if (!cat) {
        return kExitFailed;
    }
    Outcome outcome;
    // Order is the record's own enumeration, KeywordOrder or LocationOrder, so this one function
    // serves both commands as long as each has ByUsage and ByName.
    const Order order = line.has("--by-usage") ? Order::ByUsage : Order::ByName;
    RecPos pos = outcome.note(cat->first(store::OrderOf(order)));
    Record record;
    while (pos != 0) {
        const store::Status read = cat->read(pos, record);
        outcome.note(read);
        if (!read.ok()) {
            break;
        }
        std::cout << row(record) << '\n';
        // The next record is looked up from the contents of the present one, not from pos, so
        // record must not be changed between the read and this call.
        pos = outcome.note(cat->findNext(order, record));
    }
    return Finish(*cat, outcome);
}

}  // namespace

// Supplies only the record type, its order and its row function; opening, walking and closing are
// done in ListInOrder.
int Keywords(const Invocation& line) {
    return ListInOrder<store::KeywordRecord, store::KeywordOrder>(line, KeywordRow);
}

int Locations(const Invocation& line) {
    return ListInOrder<store::LocationRecord, store::LocationOrder>(line, LocationRow);
}

// With a catalogue alone it prints a summary row for each magazine; with a location as second
// operand, the issues of that one run. --missing-only narrows both: to magazines that lack an
// issue, or to the missing issues.
int Runs(const Invocation& line) {
    std::optional<std::string> location;
    if (line.operands().size() > 1) {
        // The operand arrives in UTF-8 and the store compares in the catalogue's code page, so a
        // name that cannot be converted is refused before the catalogue is opened.
        location = CatalogueText(line.operands()[1], "location");
        if (!location) {
            return kExitUsage;
        }
    }
    std::unique_ptr<store::Catalogue> cat = Open(line.operands()[0]);
    if (!cat) {
        return kExitFailed;
    }
    Outcome outcome;
    const bool missingOnly = line.has("--missing-only");
    if (!location) {
        // One row per magazine, the columns of the run window's summary.
        for (const store::RunSummary& row : outcome.note(store::ReadRunSummaries(*cat))) {
            if (missingOnly && row.missing == 0) {
                continue;
            }
            std::string text;
            for (runs::SummaryColumn column : runs::kSummaryColumns) {
                text += (text.empty() ? "" : "\t") + runs::Cell(row, column);
            }
            std::cout << Utf8(text) << '\n';
        }
        return Finish(*cat, outcome);
    }
    const store::Result<store::Run> read = store::ReadRun(*cat, *location);
    outcome.note(read.status);
    const store::Run& run = read.value;
    // Nothing held counts as an unknown location only when the read succeeded. After a failed read
    // the status is already noted, and this message would give the wrong reason.
    if (run.held == 0 && read.status.ok()) {
        Fail("the catalogue holds no location named \"" + line.operands()[1] + "\"");
        // Called to close the catalogue; its result is not needed, since the command has failed
        // already.
        Finish(*cat, outcome);
        return kExitFailed;
    }
    // The sentence goes to standard error so that standard output holds nothing but the
    // tab-separated rows.
    std::cerr << Utf8(runs::RunSentence(run)) << '\n';
    for (const store::RunIssue& issue : run.issues) {
        if (missingOnly && !issue.missing) {
            continue;
        }
        const std::string note = runs::NoteText(issue);
        // Date, volume, articles, note. A missing issue leaves the third column empty but keeps
        // its tab, so the columns stay in line; an issue without a note of its own gets the text
        // for a held one.
        std::cout << Utf8(runs::DateText(issue) + '\t' +
                          display::FormatVolume(issue.volumeMajor, issue.volumeMinor) + '\t' +
                          (issue.missing ? std::string() : display::FormatCount(issue.articles)) +
                          '\t' +
                          (note.empty() ? platform::LoadText(resources::kRunNoteHeld) : note))
                  << '\n';
    }
    return Finish(*cat, outcome);
}

int Search(const Invocation& line) {
    store::SearchCriteria criteria;
    std::size_t keywords = 0;
    // The options are taken in the order they were typed, since that order decides which connector
    // stands between which keywords.
    for (const Option& o : line.options()) {
        if (o.name != "--keyword" && o.name != "--and" && o.name != "--or") {
            continue;
        }
        // The first keyword option must be --keyword and no later one may be. --and A at the start
        // fails because keywords is 0, a second --keyword because it is not. The last test keeps
        // the index inside criteria.keywords.
        if ((o.name == "--keyword") != (keywords == 0) || keywords == criteria.keywords.size()) {
            Fail("give --keyword once, first, and then up to four --and or --or keywords");
            return kExitUsage;
        }
        auto text = CatalogueText(o.value, "keyword");
        if (!text) {
            return kExitUsage;
        }
        // Measured after the conversion to code page 1252, where a byte is a character; in UTF-8
        // an accented letter would count twice.
        if (text->size() > store::kKeyTextWidth) {
            Fail("a keyword has at most 63 characters");
            return kExitUsage;
        }
        if (keywords > 0) {
            // Connector i joins keywords i and i + 1. --keyword A --or B --and C fills keywords 0
            // to 2 and sets connector 0 to false and connector 1 to true.
            criteria.andConnector[keywords - 1] = o.name == "--and";
        }
        criteria.keywords[keywords++] = *text;
    }
    if (const Option* o = line.find("--location")) {
        auto text = CatalogueText(o->value, "location");
        if (!text) {
            return kExitUsage;
        }
        if (text->size() > store::kKeyTextWidth) {
            Fail("a location has at most 63 characters");
            return kExitUsage;
        }
        criteria.location = *text;
    }
    // Looks at the texts and not at the number of options, because --keyword "" is accepted above
    // but gives nothing to search for.
    bool anyKeyword = false;
    for (const auto& k : criteria.keywords) {
        anyKeyword = anyKeyword || !k.empty();
    }
    if (criteria.location.empty() && !anyKeyword) {
        Fail("Need a Location or at least one Keyword");
        return kExitUsage;
    }
    // The issue options narrow a location, so they are read only when there is one.
    if (!criteria.location.empty()) {
        auto issue = IssueOptions(line, true);
        if (!issue) {
            return kExitUsage;
        }
        issue->setIn(criteria);
    }

    // Opened only after the whole command line has been checked, so a usage error never touches
    // the file.
    std::unique_ptr<store::Catalogue> cat = Open(line.operands()[0]);
    if (!cat) {
        return kExitFailed;
    }
    Outcome outcome;
    recordlists::RecordList results;
    // results receives the positions and the return value is the number of matches; the two differ
    // when not all matches could be held, which is tested after the rows are printed.
    const std::uint32_t found = outcome.note(cat->findMatchingArticles(criteria, results));
    store::ArticleRecord r;
    for (const RecPos position : results) {
        const store::Status read = cat->read(position, r);
        outcome.note(read);
        if (!read.ok()) {
            break;
        }
        std::cout << ArticleRow(r) << '\n';
    }
    // Puts the rows out before the message on standard error, so that the two appear in order on a
    // terminal.
    std::cout.flush();
    const auto shown = static_cast<std::uint32_t>(results.size());
    if (found == 0 && outcome.ok()) {
        std::cerr << Utf8(platform::LoadText(resources::kNoEntriesFound)) << '\n';
    } else if (shown < found) {
        // Memory ran out before the result held every match: the rows
        // printed are those it holds.
        std::cerr << Utf8(platform::LoadText(resources::kNoMemoryText)) << '\n';
        // The rows are incomplete, so the command must not end with kExitOk even though each read
        // succeeded.
        outcome.note(store::Status::Failure("FindMatchingArticles", 0, true));
    }
    return Finish(*cat, outcome);
}

}  // namespace tool
