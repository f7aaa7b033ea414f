// create, add, delete: making a catalogue, adding and deleting one article.
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "CommandLine.h"
#include "Commands.h"
#include "ToolCatalogue.h"
#include "ToolIo.h"
#include "exchange/Import.h"

namespace tool {

// Refuses a path where something exists before anything is created, unless --replace is given.
// Finish then takes the new catalogue with an untouched Outcome and gives the exit status.
int Create(const Invocation& line) {
    const std::string& path = line.operands()[0];
    if (Exists(path) && !line.has("--replace")) {
        Fail(path + " exists already; give --replace to replace it with an empty catalogue");
        return kExitFailed;
    }
    // Must come before Create, so that a box shown while creating names the path as it was given.
    AddMessagePath(path);
    store::Catalogue::Opened created = store::Catalogue::Create(kSlot, path);
    if (!created.value) {
        return kExitFailed;
    }
    Outcome outcome;
    return Finish(*created.value, outcome);
}

// Reads and checks all of standard input before opening the catalogue, so bad input leaves the
// catalogue untouched. A read error is tested first, because the line it cut short would otherwise
// be blamed on its format.
int Add(const Invocation& line) {
    exchange::ExchangeInput in(STDIN_FILENO, false);
    store::ArticleRecord r;
    const exchange::LineOutcome o = exchange::ReadExchangeLine(in, r);
    if (in.failed()) {
        Fail(std::string("reading standard input failed: ") + std::strerror(in.error()));
        return kExitFailed;
    }
    if (o.bad()) {
        Fail(exchange::LineFaultText(o) + "; nothing was added");
        return kExitFailed;
    }
    // A line without a fault may still have stopped short of its keyword fields, so its end is
    // tested separately.
    if (o.end != exchange::LineEnd::Complete) {
        Fail(
            "the line ends before its keyword fields; an article line has a name, a "
            "location, six numbers, a description and at least one keyword field, "
            "separated by TABs");
        return kExitFailed;
    }
    // Reads what follows the article line. Trailing CR and LF bytes are accepted, so blank lines
    // at the end do no harm; any other byte counts as a second line.
    for (int c; (c = in.next()) >= 0;) {
        if (c != '\r' && c != '\n') {
            Fail(
                "standard input holds more than one line; add takes one article (use import "
                "for a file of them)");
            return kExitFailed;
        }
    }
    std::unique_ptr<store::Catalogue> cat = OpenToChange(line.operands()[0]);
    if (!cat) {
        return kExitFailed;
    }
    Outcome outcome;
    outcome.note(cat->addArticle(r));
    return Finish(*cat, outcome);
}

int Delete(const Invocation& line) {
    const std::vector<std::string>& operands = line.operands();
    // All three are converted before the test, so a bad name and a bad location are both reported
    // in one run.
    auto name = CatalogueText(operands[1], "name");
    auto location = CatalogueText(operands[2], "location");
    auto issue = IssueOptions(line, false);
    if (!name || !location || !issue) {
        return kExitUsage;
    }
    store::ArticleRecord r;
    // The lengths apply to the converted text: é takes two bytes in the argument but one in code
    // page 1252.
    if (!store::SetText(r.name, *name) || !store::SetText(r.location, *location)) {
        Fail("a name has at most 127 characters and a location at most 63");
        return kExitUsage;
    }
    issue->setIn(r);

    std::unique_ptr<store::Catalogue> cat = OpenToChange(operands[0]);
    if (!cat) {
        return kExitFailed;
    }
    Outcome outcome;
    // Position 0 means no article was found, whether because none matches or because the search
    // failed; outcome.ok() tells the two apart.
    const store::RecPos pos = outcome.note(cat->find(r));
    if (pos == 0) {
        if (outcome.ok()) {
            Fail("the catalogue holds no article \"" + operands[1] + "\" at \"" + operands[2] +
                 "\" with that issue; nothing was deleted");
        } else {
            Fail("the catalogue could not be searched for the article; nothing was deleted");
        }
        // The status from Finish is dropped: a search that worked but found nothing leaves the
        // outcome ok, yet the command must fail.
        Finish(*cat, outcome);
        return kExitFailed;
    }
    outcome.note(cat->deleteArticle(pos));
    return Finish(*cat, outcome);
}

}  // namespace tool
