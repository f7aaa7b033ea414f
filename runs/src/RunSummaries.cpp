/*
 * Turns the rows of the runs summary into text: headings and cells, a sorted order, totals and a
 * CSV file. Sorting goes by the values behind the cells and not by their text, so 10 held issues
 * rank above 9. The export checks the path first, asks the user if need be, and only then builds
 * the CSV and puts it on disk. Names and cells stay in Windows-1252 until each field is converted
 * to UTF-8 for the CSV. A row without a pattern has no figure for missing issues; cells, CSV and
 * sort order all keep to that.
 */
#include "runs/RunSummaries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <tuple>

#include "display/Format.h"
#include "platform/Cp1252.h"
#include "platform/MessageBox.h"
#include "platform/PathText.h"
#include "platform/TextFormat.h"
#include "resources/StringIds.h"
#include "runs/RunText.h"
#include "store/FileSet.h"

namespace runs {

namespace {

using store::RunSummary;

bool HasPattern(const RunSummary& row) {
    return row.pattern != store::RunPattern::None;
}

// Ascending, before the names decide.
int Compare(const RunSummary& a, const RunSummary& b, SummaryColumn column) {
    auto three = [](const auto& x, const auto& y) { return x < y ? -1 : (y < x ? 1 : 0); };
    // The date decides before the volume does. The tuple holds references into the row's own
    // issue, so nothing is copied.
    auto issue = [](const store::RunIssue& i) {
        return std::tie(i.year, i.month, i.day, i.volumeMajor, i.volumeMinor);
    };
    switch (column) {
        case SummaryColumn::Magazine:
            // A tie on purpose: SortSummaries then lets CompareNames decide.
            return 0;
        case SummaryColumn::First:
            return three(issue(a.first), issue(b.first));
        case SummaryColumn::Last:
            return three(issue(a.last), issue(b.last));
        case SummaryColumn::Pattern:
            // Rows with the same pattern go by issues per volume, 6 before 12.
            return three(std::make_tuple(a.pattern, a.issuesPerVolume),
                         std::make_tuple(b.pattern, b.issuesPerVolume));
        case SummaryColumn::Held:
            return three(a.held, b.held);
        case SummaryColumn::Missing: {
            auto missing = [](const RunSummary& r) {
                // -1 ranks a row without a pattern below one with 0 missing; the signed 64-bit
                // type keeps it below every count.
                return HasPattern(r) ? std::int64_t{r.missing} : -1;
            };
            return three(missing(a), missing(b));
        }
        case SummaryColumn::Articles:
            return three(a.articles, b.articles);
    }
    return 0;
}

// Case is ignored first. Names that differ only in case then go by their bytes, "ACE" before
// "Ace", so the result is 0 only for identical names.
int CompareNames(const RunSummary& a, const RunSummary& b) {
    const std::string x = platform::AnsiUpper(a.name);
    const std::string y = platform::AnsiUpper(b.name);
    if (x != y)
        return x < y ? -1 : 1;
    return a.name < b.name ? -1 : (b.name < a.name ? 1 : 0);
}

// Quotes a field only if it holds a comma, a quote or a line break, and doubles the quotes inside:
// A "B" becomes "A ""B""". Searching the UTF-8 bytes works because no byte of a multi-byte
// character equals an ASCII one.
std::string CsvField(const std::string& cp1252) {
    const std::string text = platform::Cp1252ToUtf8(cp1252);
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// The text of `id` is given the path alone, or the path and the reason, so each caller must choose
// a text with matching places.
platform::Answer Tell(resources::StringId id, const std::string& path,
                      platform::Buttons buttons = platform::Buttons::Ok,
                      const std::string& reason = {}) {
    platform::MessageBoxRequest box;
    box.owner = platform::Owner::ActiveWindow;
    box.caption = platform::LoadText(resources::kProgramName);
    box.text = reason.empty() ? platform::FormatTextId(id, {platform::PathForText(path)})
                              : platform::FormatTextId(id, {platform::PathForText(path), reason});
    box.icon = platform::Icon::Stop;
    box.buttons = buttons;
    box.defaultButton = buttons == platform::Buttons::OkCancel ? 1 : 0;
    return platform::Messages().show(box);
}

// Writes all of `text` to a new file beside `path`, then renames it there.
// The errno of the step that failed, 0 when the file is in place.
int WriteWhole(const std::string& path, const std::string& text) {
    // The temporary file shares the directory of `path` because rename cannot cross file systems.
    // Until the rename, a file already at `path` keeps its contents. mkstemp writes the final name
    // over the X's.
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return errno;
    int error = 0;
    // A write may take only part of the text: if 4096 of 10000 bytes go out, the next call offers
    // the other 5904. After EINTR `done` is unchanged and the same bytes are offered again.
    for (std::size_t done = 0; done < text.size() && error == 0;) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno != EINTR)
            error = errno;
        else if (n > 0)
            done += static_cast<std::size_t>(n);
    }
    // As an editor would make it: readable by the user's group and others as
    // the umask allows.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // mkstemp creates the file for its owner alone, so the mode is set here; a umask of 022 gives
    // 0644.
    if (error == 0 && ::fchmod(fd, 0666 & ~mask) != 0)
        error = errno;
    // The data must reach the disk before the rename, or a crash could leave the name on an
    // incomplete file.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    // Closes even after a failure, but keeps the first error as the one reported.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0)
        ::unlink(temporary.c_str());
    return error;
}

}  // namespace

std::string Heading(SummaryColumn column) {
    using namespace resources;
    switch (column) {
        case SummaryColumn::Magazine:
            return platform::LoadText(kRunHeadMagazine);
        case SummaryColumn::First:
            return platform::LoadText(kRunHeadFirst);
        case SummaryColumn::Last:
            return platform::LoadText(kRunHeadLast);
        case SummaryColumn::Pattern:
            return platform::LoadText(kRunHeadPattern);
        case SummaryColumn::Held:
            return platform::LoadText(kRunHeadHeld);
        case SummaryColumn::Missing:
            return platform::LoadText(kRunHeadMissing);
        case SummaryColumn::Articles:
            return platform::LoadText(kRunHeadArticles);
    }
    return {};
}

// Counts come in their display form here; SummaryCsv writes its own plain digits for them.
std::string Cell(const RunSummary& row, SummaryColumn column) {
    switch (column) {
        case SummaryColumn::Magazine:
            return row.name;
        case SummaryColumn::First:
            return IssueText(row.first);
        case SummaryColumn::Last:
            return IssueText(row.last);
        case SummaryColumn::Pattern:
            return PatternName(row.pattern, row.issuesPerVolume);
        case SummaryColumn::Held:
            return display::FormatCount(row.held);
        case SummaryColumn::Missing:
            return HasPattern(row) ? display::FormatCount(row.missing) : std::string();
        case SummaryColumn::Articles:
            return display::FormatCount(row.articles);
    }
    return {};
}

void SortSummaries(std::vector<RunSummary>& rows, SummaryOrder order) {
    std::stable_sort(rows.begin(), rows.end(), [&](const RunSummary& a, const RunSummary& b) {
        int c = Compare(a, b, order.column);
        if (c == 0)
            c = CompareNames(a, b);
        // After the names have been consulted, `c` no longer tells which comparison decided, so
        // the column is compared again. Only the column's order is reversed: A with 5 held, B with
        // 5 and C with 9 give C, A, B when descending.
        if (order.column == SummaryColumn::Magazine || Compare(a, b, order.column) != 0)
            return order.descending ? c > 0 : c < 0;
        return c < 0;  // the names decide, always ascending
    });
}

SummaryTotals TotalsOf(const std::vector<RunSummary>& rows) {
    SummaryTotals totals;
    for (const RunSummary& row : rows) {
        ++totals.magazines;
        // The comparison adds 0 or 1: rows missing 0, 3 and 2 give two magazines with gaps and
        // five missing issues.
        totals.withGaps += row.missing > 0;
        totals.missing += row.missing;
    }
    return totals;
}

std::string SummaryCsv(const std::vector<RunSummary>& rows) {
    std::string csv;
    // Headings and rows both pass through here, which keeps their columns in the same order.
    auto line = [&](auto&& field) {
        for (std::size_t k = 0; k < kSummaryColumns.size(); ++k) {
            if (k > 0)
                csv += ',';
            csv += CsvField(field(kSummaryColumns[k]));
        }
        csv += "\r\n";
    };
    line([](SummaryColumn c) { return Heading(c); });
    for (const RunSummary& row : rows) {
        line([&](SummaryColumn c) {
            switch (c) {
                case SummaryColumn::Held:
                    return std::to_string(row.held);
                case SummaryColumn::Missing:
                    return HasPattern(row) ? std::to_string(row.missing) : std::string();
                case SummaryColumn::Articles:
                    return std::to_string(row.articles);
                default:
                    return Cell(row, c);
            }
        });
    }
    return csv;
}

// True only when the new file is in place; a refusal, a Cancel and a failed write all give false.
bool ExportSummaryCsv(const std::string& path, const std::vector<RunSummary>& rows,
                      bool dialogAsked) {
    using namespace resources;
    // Comes before everything else and applies even if the file dialog has asked, since the rename
    // would replace a file of an open catalogue.
    if (store::IsOpenCatalogueFile(path)) {
        Tell(kExportOntoCatalogue, path);
        return false;
    }
    struct stat st;
    // lstat also finds a symbolic link whose target is gone, which the rename would replace.
    if (!dialogAsked && ::lstat(path.c_str(), &st) == 0 &&
        Tell(kReplaceExistingFile, path, platform::Buttons::OkCancel) != platform::Answer::Ok)
        return false;
    if (const int error = WriteWhole(path, SummaryCsv(rows)); error != 0) {
        Tell(kRunsCsvCannotWrite, path, platform::Buttons::Ok, std::strerror(error));
        return false;
    }
    return true;
}

}  // namespace runs
