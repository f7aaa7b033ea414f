// query: the articles that a query of the query language finds, and the
// saved searches of a catalogue, as the program keeps them.
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "CommandLine.h"
#include "Commands.h"
#include "Rows.h"
#include "ToolCatalogue.h"
#include "ToolIo.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/TextFormat.h"
#include "query/Finder.h"
#include "query/SavedSearches.h"
#include "resources/StringIds.h"

namespace tool {

namespace {

// The query and, under it, a mark at the column where it went wrong.
void ShowWrongQuery(const std::string& text, const query::QueryError& error) {
    // The text is in code page 1252, one byte to a character, so the byte offset is also the
    // column of the mark: an offset of 3 puts three spaces after the indent and the mark under the
    // fourth character.
    Fail(Utf8(query::Describe(error)));
    std::cerr << "  " << Utf8(text) << "\n  " << std::string(error.offset, ' ') << "^\n";
}

int ListSaved(const query::SavedSearches& saved) {
    for (const query::SavedSearch& s : saved.list()) {
        std::cout << Utf8(s.name) << '\t'
                  << (s.kind == query::SavedSearch::Kind::Query ? "query" : "search") << '\t';
        std::string text = query::Encode(s);
        // Cuts everything through the first colon. Without a colon, find gives npos and npos + 1
        // wraps to 0, so nothing is erased.
        text.erase(0, text.find(':') + 1);
        // A tab inside the search would read as one more column of the row.
        for (char& c : text) {
            if (c == '\t')
                c = ' ';
        }
        std::cout << Utf8(text) << '\n';
    }
    return kExitOk;
}

}  // namespace

int Query(const Invocation& line) {
    const std::string& path = line.operands()[0];
    const bool given = line.operands().size() > 1;
    const Option* saved = line.find("--saved");
    const Option* save = line.find("--save");
    const Option* forget = line.find("--forget");
    const bool list = line.has("--list-saved");
    // --saved, --forget and --list-saved exclude each other, and neither a QUERY nor --save goes
    // with them. --saved A with --forget B adds up to 2 and is refused; with none of the three the
    // sum is 0 and a QUERY must be there.
    const int actions = (saved != nullptr) + (forget != nullptr) + list;
    if (actions > 1 || (actions == 1 && (given || save)) || (actions == 0 && !given)) {
        Fail(
            "give a QUERY (with --save NAME to keep it), or one of --saved NAME, --forget NAME "
            "and --list-saved");
        return line.usageFailure();
    }
    query::SavedSearches searches(path);
    if (list)
        return ListSaved(searches);

    std::optional<std::string> name;
    // The check above lets at most one of these three options through, so their order here decides
    // nothing. A plain query leaves name empty; it is dereferenced below only where one of the
    // options was given.
    if (const Option* o = saved ? saved : forget ? forget : save) {
        name = CatalogueText(o->value, "search name");
        if (!name)
            return kExitUsage;
    }
    // Like listing, forgetting returns before the call of Open and works through the saved
    // searches alone.
    if (forget) {
        if (!searches.remove(*name)) {
            Fail(Utf8(platform::FormatTextId(resources::kSavedSearchMissing,
                                             {*name, searches.catalogue()})));
            return kExitFailed;
        }
        return kExitOk;
    }

    query::SavedSearch search;
    if (saved) {
        std::optional<query::SavedSearch> found = searches.find(*name);
        if (!found) {
            Fail(Utf8(platform::FormatTextId(resources::kSavedSearchMissing,
                                             {*name, searches.catalogue()})));
            return kExitFailed;
        }
        search = std::move(*found);
    } else {
        const std::optional<std::string> text = CatalogueText(line.operands()[1], "query");
        if (!text)
            return kExitUsage;
        search.query = *text;
        // Parsed before the catalogue is opened: a query that is wrong as typed ends with the
        // usage status, one that fails in the run below with kExitFailed.
        const query::Parsed parsed = query::Query::Parse(search.query);
        if (!parsed.ok()) {
            ShowWrongQuery(search.query, parsed.error);
            return kExitUsage;
        }
        if (save) {
            search.name = *name;
            if (const std::optional<std::string> wrong = query::WrongName(search.name)) {
                Fail(Utf8(*wrong));
                return kExitUsage;
            }
            // Written before the run, so the search stays saved even if the catalogue then cannot
            // be opened or read.
            if (!searches.save(search)) {
                Fail(Utf8(
                    platform::FormatTextId(resources::kSavedSearchNotWritten,
                                           {search.name, platform::ProfilePath("TABRIX.INI")})));
                return kExitFailed;
            }
        }
    }

    std::unique_ptr<store::Catalogue> cat = Open(path);
    if (!cat)
        return kExitFailed;
    Outcome outcome;
    query::Finder finder(*cat);
    const query::SavedRun run = query::RunSaved(search, finder, *cat);
    if (run.error) {
        ShowWrongQuery(search.query, *run.error);
        Finish(*cat, outcome);
        return kExitFailed;
    }
    // note returns the matches by value; the const reference keeps that temporary alive to the end
    // of the function.
    const query::Matches& matches = outcome.note(run.matches);
    store::ArticleRecord r;
    for (const store::RecPos position : matches.inNameOrder()) {
        const store::Status read = cat->read(position, r);
        outcome.note(read);
        if (!read.ok())
            break;
        std::cout << ArticleRow(r) << '\n';
    }
    std::cout.flush();
    // Finding nothing is not a failure: the message goes to standard error and the exit status
    // stays kExitOk.
    if (matches.empty() && run.dialogFound == 0 && outcome.ok()) {
        std::cerr << Utf8(platform::LoadText(resources::kNoEntriesFound)) << '\n';
    } else if (run.dialogFound > matches.size()) {
        // Memory ran out before a saved dialog search's result held every
        // match, as the search command says.
        std::cerr << Utf8(platform::LoadText(resources::kNoMemoryText)) << '\n';
        // Makes Finish return kExitFailed although rows were printed, for example 80 rows when 120
        // articles were found.
        outcome.note(store::Status::Failure("FindMatchingArticles", 0, true));
    }
    return Finish(*cat, outcome);
}

}  // namespace tool
