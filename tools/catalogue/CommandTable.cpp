// The command table of tabrix-tool. --help, the usage messages and the man
// page's COMMANDS section are made from these entries, and each command's
// command line is read against its entry; see CommandTable.h.
//
// The usage line names every option of the entry, and nothing else that
// starts with "--" (the tool's tests hold the table to that). The details
// are paragraphs separated by an empty line; their line breaks are
// insignificant (--help wraps them, the man page fills them). Words in
// capitals that the usage line names (FILE, NEW.DAT) are set in italics in
// the man page, the command's options in bold.
#include "CommandTable.h"

#include <algorithm>

#include "Commands.h"

namespace tool {

namespace {

// Marking an option wrongly changes how the arguments around it are read. If --format of export
// lacked kValue, "export FILE OUT.bib --format bibtex" would leave bibtex as a third operand, and
// mostOperands = 2 would refuse the line. If --replace had it, "export FILE --replace OUT.bib"
// would take OUT.bib as the option's value and leave one operand where leastOperands asks for two.
// An option written without kValue, such as {"--replace"}, is a flag, and ReadCommandLine stores
// an empty value for it.
constexpr bool kValue = true;  // OptionEntry::takesValue

// Gives the options of a followed by those of b, for entries that add their own options to the
// shared issue options: search puts its four before the five, rename-location puts its two after
// them. Names are not checked for repeats; ReadCommandLine uses the first match, so for a name in
// both lists the takesValue of a would count. The issue option names are also written out in
// IssueOptions, HasIssueOptions and the usage lines of search, delete and rename-location, so a
// new one has to be added in all of these.
std::vector<OptionEntry> Joined(std::vector<OptionEntry> a, const std::vector<OptionEntry>& b) {
    // a is this function's own copy, so kIssueOptions stays as it is even when it is passed first,
    // as for rename-location. For the same reason b is never the vector being extended: if a has
    // to move to larger storage while it grows, the iterators into b stay valid. An empty b leaves
    // a unchanged.
    a.insert(a.end(), b.begin(), b.end());
    // Returning a parameter taken by value moves it, so the joined list is not copied again on its
    // way out.
    return a;
}

// The issue of a location, as search and the commands that name an issue
// take it.
const std::vector<OptionEntry> kIssueOptions = {
    {"--month", kValue}, {"--day", kValue},   {"--year", kValue},
    {"--major", kValue}, {"--minor", kValue},
};

// Builds the entries in the order in which CommandTable() gives them out. Operand counts include
// FILE: "delete FILE NAME LOCATION" has 3 as both limits. An optional operand raises only the
// upper limit, as in runs and query, and kAnyNumber lifts it for the repeated OTHER of
// merge-keywords. ReadCommandLine checks these counts and the option names but not whether a
// needed option is present, whether options go together or whether a value makes sense. "repair
// FILE" without --output gets past it, so such checks are left to the function in .run.
std::vector<CommandEntry> MakeTable() {
    // The members of an entry must be named in the order CommandEntry declares them, and those
    // left out take its defaults; print alone sets usesStore. A usage text in several pieces is
    // joined without a separator, so each piece but the last needs its trailing space. The details
    // are raw strings: a backslash stands for itself, as in the TeX example of import, the text
    // begins with the line break after the opening parenthesis, and a closing parenthesis directly
    // followed by a double quote would end it early.
    return {
        {
            .name = "create",
            .usage = "FILE [--replace]",
            .options = {{"--replace"}},
            .summary = "make an empty catalogue",
            .details = R"(
Creates an empty catalogue. An existing FILE is replaced only with
--replace.)",
            .run = Create,
        },
        {
            .name = "info",
            .usage = "FILE [--space]",
            .options = {{"--space"}},
            .summary = "the numbers of articles, keywords and locations",
            .details = R"(
The file name and the numbers of articles, keywords and locations.
With --space also where the bytes of the file go: the data records of
each data file, the nodes of each index with how full they are (bytes
of entries against the most a node may hold), the free space (the gaps
the file leaves before index nodes, and what members gave back), the
free-space index and the unused tail.)",
            .run = Info,
        },
        {
            .name = "import",
            .usage =
                "FILE TEXTFILE [--format tab|bibtex|ris|csl-json|csv] [--skip-duplicates] "
                "[--encoding utf-8|cp1252] [--authors-in-description] [--map FIELD=COLUMN,...] "
                "[--commit-every N] [--report-commits]",
            .leastOperands = 2,
            .mostOperands = 2,
            .options = {{"--format", kValue},
                        {"--skip-duplicates"},
                        {"--encoding", kValue},
                        {"--authors-in-description"},
                        {"--map", kValue},
                        {"--commit-every", kValue},
                        {"--report-commits"}},
            .summary = "add the articles of an exchange file or a bibliography",
            .details = R"(
Adds the articles of an exchange file (a regular file, or - for
standard input; a pipe or a device named is refused): one article per
line, fields separated by TAB: name, location, month, day, year, volume major,
volume minor, page, description, then one field per keyword (at most
100). The year is 1901 to 2154, or 0 to 99 for no year and 1901 to
1999 as older files hold them; a number field holds digits (a sign and
blanks around them allowed), and a negative number or one out of range
makes its line bad. Lines may end in CR LF, CR or LF; lines without
keyword fields are passed over. The first bad line, or the first
article the catalogue refuses (a duplicate), ends the import; the
articles added before it stay. With --skip-duplicates an article the
catalogue holds already (the same name, location and issue) is passed
over and listed instead, so that an import that ended early can be
finished.

The file is read as code page 1252 unless --encoding utf-8 is given
or it starts with a UTF-8 byte-order mark (which is passed over); read
as UTF-8, a character code page 1252 cannot hold makes its line bad. First a copy of the catalogue is kept as FILE.bak (when it holds
articles). The articles are committed to the disk about once a second
(and after every N articles with --commit-every) and at the end: a
crash loses at most what came after the last commit and never damages
the catalogue. Into a catalogue that holds no articles, unless
--commit-every is given, the import is committed once, at its end: a
crash leaves that catalogue empty, as it was.

Bibliographies: --format, or else the extension of TEXTFILE (.bib,
.ris, .json, .csv; any other is the exchange format), names a BibTeX
or BibLaTeX, RIS, CSL-JSON or CSV file. Their articles (@article,
@inproceedings and @incollection with the book as the location; RIS
JOUR, MGZN, CPAPER, CHAP ...; CSL-JSON article-journal,
paper-conference, chapter ...) are added: the title is the name, the
journal (or book title) the location, the year (1901 to 2154), month
(a number, a name or a season), day, volume, number and first page the
issue and page, the keywords and the authors and editors the keywords
(with --authors-in-description the authors open the description
instead), the abstract (or note) the description. TeX in BibTeX
becomes letters ({\"u}, --); @string macros and crossref are resolved.
Other entries, and those without a title or a journal, are passed over
with their reason. What does not fit is cut or left out with a
warning: texts longer than their field, keywords after the 100th,
characters code page 1252 lacks (each becomes ?), a year, volume,
number or page out of range. Every entry passed over and every warning
is printed with its line (or entry number) and key. A duplicate ends
the import as above unless --skip-duplicates is given. These files are
read as UTF-8 when they are, else as code page 1252; CSL-JSON always as
UTF-8. A CSV file has a header row whose column names say what each
column holds (Title, Journal, Year, Month, Day, Volume, Number, Page,
Keywords, Authors, Description, and names other programs use such as
Publication or Issue); --map name=Title,location=Source,... names them
where that does not work.

Ctrl+C (SIGINT), SIGTERM or SIGHUP ends the import after the line it
is on, as Stop does in the program: what was added is committed, the
catalogue is closed properly, a message says so and the exit status is
128 plus the signal's number (130, 143, 129), as for a program the
signal ended; a second signal ends it at once (the last commit stays).
A catalogue that reaches the largest size a catalogue can have (3.875
GiB) ends the import: what was committed stays, and the message says
how many articles the catalogue holds; the rest goes into a second
catalogue. Prints the lines (or entries) read, the articles added (only
those committed; and skipped), the entries passed over and why the
import ended; --report-commits also prints "Committed N articles."
after every commit.)",
            .run = Import,
        },
        {
            .name = "export",
            .usage = "FILE TEXTFILE [--format tab|bibtex|ris|csl-json|csv] [--replace] "
                     "[--encoding utf-8|cp1252]",
            .leastOperands = 2,
            .mostOperands = 2,
            .options = {{"--format", kValue}, {"--replace"}, {"--encoding", kValue}},
            .summary = "write every article to an exchange file or a bibliography",
            .details = R"(
Writes every article, in name order, to an exchange file (lines ended
by CR LF, code page 1252 or, with --encoding utf-8, UTF-8). An
existing TEXTFILE is replaced only with --replace.

--format, or else the extension of TEXTFILE (.bib, .ris, .json, .csv),
writes a BibTeX file (@article entries with title, journal, year,
month, day, volume, number, pages, keywords and abstract), RIS (JOUR
records: TI, JO, PY, DA, VL, IS, SP, KW, AB), CSL-JSON (an array of
article-journal items) or CSV (a header row, then one row per article,
quoted as RFC 4180 says), all in UTF-8. Keywords are separated by
commas, or in CSV and CSL-JSON by line breaks when a keyword holds a
comma or a semicolon.)",
            .run = Export,
        },
        {
            .name = "merge",
            .usage = "FILE OTHER",
            .leastOperands = 2,
            .mostOperands = 2,
            .summary = "add the articles of another catalogue",
            .details = R"(
Adds every article of the catalogue OTHER to FILE, so that catalogues
kept apart (volunteers who index different magazines) become one.
OTHER is only read, and nothing is written to it or beside it. An
article FILE holds already (the same name, location and issue) is
skipped and listed by its number in OTHER and its name; keywords,
locations and their counts follow the articles added, as for an
import. A catalogue is not merged into itself (also not through a
link or a second name).

As for an import, a copy of FILE is kept first as FILE.bak (when it
holds articles) and the articles are committed about once a second.
Ctrl+C (SIGINT), SIGTERM or SIGHUP ends the merge after the article
it is on, keeping what was committed, with the exit status 128 plus
the signal's number; a second signal ends it at once. Merging again
adds the rest. Prints the articles read, added and skipped and why
the merge ended.)",
            .run = Merge,
        },
        {
            .name = "export-html",
            .usage = "FILE DIR [--replace]",
            .leastOperands = 2,
            .mostOperands = 2,
            .options = {{"--replace"}},
            .summary = "write the catalogue as HTML pages",
            .details = R"(
Writes the catalogue as plain HTML pages into the folder DIR (made
when missing; its parent must exist), to be read in a web browser
from the disk, no server needed: index.html with the counts of
articles, keywords, magazines and issues and a list of the
magazines; keywords.html with every keyword and its number of
articles; a page per magazine (magazines/) with its issues in order,
each with its articles by page; a page per keyword (keywords/) with
its articles in name order; and style.css. Every text is written as
UTF-8 and escaped; the names of the pages are made from a number and
the letters and digits of the keyword or magazine, never from the
name as it stands.

A DIR that holds anything is written into only with --replace: then
index.html, keywords.html, style.css and the pages of an earlier
export are replaced, and other files are left alone. Ctrl+C (SIGINT),
SIGTERM or SIGHUP ends the export after the article it is on, with
the exit status 128 plus the signal's number; the pages written are
then whole, and the index says they are incomplete. Prints the pages
written and the counts.)",
            .run = ExportHtmlPages,
        },
        {
            .name = "articles",
            .usage = "FILE [--at PERCENT] [--count N]",
            .options = {{"--at", kValue}, {"--count", kValue}},
            .summary = "the articles in name order",
            .details = R"(
The articles in name order, one row each: name, location, month, day
and year, volume, page, keywords, description. --at starts at about
that percentage (0 to 100) of the name order; --count stops after N
rows.)",
            .run = Articles,
        },
        {
            .name = "keywords",
            .usage = "FILE [--by-usage]",
            .options = {{"--by-usage"}},
            .summary = "the keywords with the number of articles that carry each",
            .details = R"(
Each keyword with the number of articles that carry it, by name or
from the least used to the most used.)",
            .run = Keywords,
        },
        {
            .name = "locations",
            .usage = "FILE [--by-usage]",
            .options = {{"--by-usage"}},
            .summary = "the locations and their issues, with the articles in each",
            .details = R"(
Each location (a name and an issue) with its month or season, day and
year, volume and the number of articles in it, by location or by
usage.)",
            .run = Locations,
        },
        {
            .name = "runs",
            .usage = "FILE [LOCATION] [--missing-only]",
            .mostOperands = 2,
            .options = {{"--missing-only"}},
            .summary = "the issues held and missing in each magazine's run",
            .details = R"(
Without LOCATION, one row per magazine: its name, its first and last
issue, the pattern its issues follow, the issues held, the issues
missing (empty when no pattern fits) and the articles. With
--missing-only, only the magazines with issues missing.

With LOCATION (a location name, letter case ignored), one row per
issue of that magazine in the order of its run: the date, the
volume, the articles and "held", "missing" or "off the pattern".
Standard error gets the sentence that sums the run up, or says why
no pattern fits. With --missing-only, only the missing issues. A
LOCATION that the catalogue does not hold ends with exit status 1.

The pattern is weekly, monthly, bimonthly (odd or even months),
quarterly, seasonal (Spring to Winter), annual or numbered within
volumes (volume minor 1 to n in each volume major). A pattern fits
when at least three issues lie on its steps, at most one issue in
ten lies off them (a special or a double issue), and the issues
missing between the first and the last issue on it are no more
than the issues on it; of those that fit, the one with the fewest
missing and off-pattern issues is the run's.)",
            .run = Runs,
        },
        {
            .name = "search",
            .usage = "FILE [--keyword K] [--and K | --or K]... [--location L [--month M] "
                     "[--day D] [--year Y] [--major V] [--minor V]]",
            .options = Joined({{"--keyword", kValue},
                               {"--and", kValue},
                               {"--or", kValue},
                               {"--location", kValue}},
                              kIssueOptions),
            .summary = "the articles that match keywords and a location",
            .details = R"(
The articles that match, as the search dialog finds them: up to five
keywords joined strictly from left to right by And or Or (--keyword
gives the first, each --and or --or the next one and its connector; an
empty keyword is skipped with its connector), and a location with an
issue; with both, the articles that match both. Letter case is
ignored; a "*" at the end matches any ending ("SORT*"), and in a
keyword a "*" at the start or inside any run of characters ("*TeX",
"hyph*tion").

The month is a code (0 to 16), a month or season name, "none" (the
default: articles without a month) or "any"; day (0 to 31), year (1901
to 2154, or 0 to 99 for 1900 to 1999) and the volumes (0 to 255) are a
number, "*" for any value, or left out for 0. A volume of 255 means
any volume, as "*" does.

Prints the matching articles as the articles command does, or "No
entries found." on standard error. Every match is printed, however many
there are.)",
            .run = Search,
        },
        {
            .name = "query",
            .usage = "FILE [QUERY] [--save NAME] [--saved NAME] [--forget NAME] [--list-saved]",
            .mostOperands = 2,
            .options =
                {{"--save", kValue}, {"--saved", kValue}, {"--forget", kValue}, {"--list-saved"}},
            .summary = "the articles a query finds; saved searches",
            .details = R"(
Prints the articles that QUERY finds, in name order, as the
articles command does, or "No entries found." on standard error.
Words are found as the start of a word of the name, description,
keywords or location, letter case and accents not counting ("hyph"
finds "Hyphenation", "e" finds an e with an accent). name:, desc:,
kw: and loc: look in one field; year:, month:, day:, vol: and
page: take a value or a range (year:1985..1991, page:100..,
vol:3.1); AND, OR, NOT and parentheses combine terms (two terms
side by side: AND); "quoted phrases" are words one after another;
"*" stands for any letters in a word (*TeX, hyph*tion). A wrong
query is refused with the column where it goes wrong and what was
expected there (exit status 2).

--save NAME keeps the query under NAME for FILE, as the program's
saved searches (in TABRIX.INI, for the catalogue's full path), and
then prints what it finds; --saved NAME runs a saved query or
search dialog search again; --forget NAME deletes one; --list-
saved lists them (name, kind, text).)",
            .run = Query,
        },
        {
            .name = "add",
            .usage = "FILE",
            .summary = "add one exchange line from standard input as an article",
            .details = R"(
Adds one article, given as one exchange line (as import reads it, in
code page 1252) on standard input.)",
            .run = Add,
        },
        {
            .name = "delete",
            .usage = "FILE NAME LOCATION [--month M] [--day D] [--year Y] [--major V] "
                     "[--minor V]",
            .leastOperands = 3,
            .mostOperands = 3,
            .options = kIssueOptions,
            .summary = "delete one article",
            .details = R"(
Deletes the article with that name, location and issue (letter case
ignored; issue values left out are 0; the year as search takes it).)",
            .run = Delete,
        },
        {
            .name = "check",
            .usage = "FILE",
            .summary = "check a catalogue file's structure and contents",
            .details = R"(
Checks the catalogue file's structure and that its contents agree:
every article's index entries, every keyword and location count, and
the record count of each data file. Prints one line per problem, or
"No problems found.". A catalogue that was not closed properly is
named so first, and its contents are checked all the same; when they
are sound a last line says so, and the exit status is 3 (1 when the
catalogue is damaged).)",
            .run = Check,
        },
        {
            .name = "repair",
            .usage = "FILE --output NEW.DAT [--replace]",
            .options = {{"--output", kValue}, {"--replace"}},
            .summary = "build a new catalogue from the articles of a damaged one",
            .details = R"(
Builds a new catalogue from the article records of a damaged one that
can still be read whole, found without its indexes: every index,
keyword and location count and record count is made anew. FILE is
only read and kept as it is. Prints what was kept and what was
dropped (damaged or repeated articles). An existing NEW.DAT is
replaced only with --replace.)",
            .run = Repair,
        },
        {
            .name = "print",
            .usage = "FILE --window articles|keywords|locations [--pdf OUT.pdf] [--copies N] "
                     "[--by-usage] [--locations] [--keywords] [--descriptions]",
            .options = {{"--window", kValue},
                        {"--pdf", kValue},
                        {"--copies", kValue},
                        {"--by-usage"},
                        {"--locations"},
                        {"--keywords"},
                        {"--descriptions"}},
            .summary = "print a window's list to a printer or a PDF file",
            .details = R"(
Prints a window's list as the program's File > Print does, with the
margins of Page Setup (TABRIX.INI) in the units of win.ini: the
articles in name order with the lines that --locations, --keywords
and --descriptions add to each name, or the keywords or locations by
name or, with --by-usage, by usage.

--pdf writes a PDF file (fonts included), replacing OUT.pdf only when
printing ended well. Without --pdf the pages go to the printer of
win.ini's [windows] "Device" (device,driver,port; the driver pdf
writes the file named by the port), else to the system's default
printer, else to Tabrix.pdf in the home folder. Each copy counts its
pages from 1. Prints the number of pages; a page too small for one
entry prints nothing (exit 1). Runs tabrix-print, a helper that is
installed with the program (beside tabrix-tool in the build).)",
            .run = Print,
            .usesStore = false,
        },
        {
            .name = "rename-keyword",
            .usage = "FILE OLD NEW [--dry-run]",
            .leastOperands = 3,
            .mostOperands = 3,
            .options = {{"--dry-run"}},
            .summary = "rename a keyword in every article that carries it",
            .details = R"(
Renames keyword OLD in every article that carries it. When NEW names
another keyword (letter case and trailing blanks ignored), the two are
merged: the articles take that keyword's spelling, and an article that
held both keeps it once. When NEW differs from OLD only in letter case
or trailing blanks, every article and the keyword take the new
spelling. Prints what changed; --dry-run prints what would change and
changes nothing. A change first keeps a copy of the catalogue as it
was as FILE.bak (replacing an older one).)",
            .run = RenameKeyword,
        },
        {
            .name = "merge-keywords",
            .usage = "FILE KEEP OTHER... [--dry-run]",
            .leastOperands = 3,
            .mostOperands = kAnyNumber,
            .options = {{"--dry-run"}},
            .summary = "merge keywords into one",
            .details = R"(
Merges the keywords OTHER into the keyword KEEP, which keeps its
spelling; an article that held more than one of them keeps one.
Prints what changed; --dry-run prints what would change and changes
nothing. A change first keeps a copy of the catalogue as it was as
FILE.bak (replacing an older one).)",
            .run = MergeKeywords,
        },
        {
            .name = "delete-keyword",
            .usage = "FILE NAME [--dry-run]",
            .leastOperands = 2,
            .mostOperands = 2,
            .options = {{"--dry-run"}},
            .summary = "remove a keyword from every article",
            .details = R"(
Removes the keyword from every article, except from the articles whose
only keyword it is (an article needs one); says how many keep it.
Prints what changed; --dry-run prints what would change and changes
nothing. A change first keeps a copy of the catalogue as it was as
FILE.bak (replacing an older one).)",
            .run = DeleteKeyword,
        },
        {
            .name = "rename-location",
            .usage = "FILE OLD NEW [--month M] [--day D] [--year Y] [--major V] [--minor V] | "
                     "--all-issues [--dry-run]",
            .leastOperands = 3,
            .mostOperands = 3,
            .options = Joined(kIssueOptions, {{"--all-issues"}, {"--dry-run"}}),
            .summary = "rename a location in some or all of its issues",
            .details = R"(
Renames location OLD in the issues that the issue options name, as
search reads them ("*" for any value, left out for 0), or in every
issue with --all-issues (a magazine renamed). An issue that exists
under NEW already is merged into it; NEW takes the spelling of a
location of that name the catalogue has already. A rename that would
give two articles the same name, location and issue is refused.
Prints what changed; --dry-run prints what would change and changes
nothing. A change first keeps a copy of the catalogue as it was as
FILE.bak (replacing an older one).)",
            .run = RenameLocation,
        },
        {
            .name = "duplicates",
            .usage = "FILE",
            .summary = "list the pairs of similar articles",
            .details = R"(
Lists the pairs of similar articles, which may be one article entered
twice: names that differ only in letter case, blanks or punctuation in
the same issue of a location, or the same name and page (not 0) in
neighbouring issues of a location (no issue of it lies between them).)",
            .run = Duplicates,
        },
    };
}

}  // namespace

// The options of the tool itself, which belong to no command. ReadCommandLine does not look here,
// so these have to be picked out before the arguments reach it. Otherwise "info FILE --help" would
// fail with an unknown option, and "info FILE -h" would count -h as a second operand, because an
// argument of two characters is never taken for an option there.
const std::vector<ToolOptionEntry>& ToolOptions() {
    // Built on the first call and kept until the program ends; should two threads make that call
    // together, the language lets one build the list while the other waits. The inner braces hold
    // the spellings of one option and the text after them describes them all, so -h and --help
    // share a single entry. Another spelling of an existing option goes into its inner braces, not
    // into an entry of its own.
    static const std::vector<ToolOptionEntry> options = {
        {{"-h", "--help"}, "describes every command; after a command, that command"},
        {{"--version"}, "prints the version"},
    };
    // Handing out a reference is sound because the list is static. It is also const, so callers
    // share one list that none of them can change, and they may keep references into it.
    return options;
}

// Every caller gets the same table, and other code depends on that: FindCommand returns a pointer
// into it, and an Invocation made from such an entry keeps that pointer for as long as it lives.
// If this returned the table by value, those pointers would be left dangling as soon as the
// temporary copy went away.
const std::vector<CommandEntry>& CommandTable() {
    // MakeTable runs on the first call only, so the cost of building and copying the entries is
    // paid once. It reads kIssueOptions, which is itself set up when the program starts. The first
    // call therefore has to come after that, as any call made from main does; an initialiser of a
    // global object in another source file could run too early and find the list not yet built.
    // Should MakeTable throw, the table counts as not built and the next call tries again.
    static const std::vector<CommandEntry> table = MakeTable();
    // The vector is const and never grows after it is built, so its entries keep their addresses
    // until the program ends.
    return table;
}

// Finds the entry for a command name as typed. The whole name has to match, letter case included:
// "merge" gives merge and not merge-keywords, while "Merge", "rename" and an empty name give
// nullptr, which the caller must test before using the result. No message is written here, unlike
// in ReadCommandLine, so reporting an unknown command is up to the caller. The view is used only
// during the call, so the text behind it need not live longer.
const CommandEntry* FindCommand(std::string_view name) {
    // This has to stay a reference. With a copy in its place, the search would run over a local
    // vector, and the pointer returned below would lead to an entry destroyed at the end of the
    // function.
    const std::vector<CommandEntry>& table = CommandTable();
    // Goes through the table from the front and stops at the first match, so of two entries with
    // the same name the later could not be reached; names must stay unique. As name is a
    // string_view, the comparison is of the characters, not of addresses. The lambda captures the
    // view by value, which copies no text. The order of the entries does not matter to the lookup,
    // so it can be chosen for the reader.
    const auto it = std::find_if(table.begin(), table.end(),
                                 [name](const CommandEntry& c) { return c.name == name; });
    // The end iterator refers to no entry and must not be dereferenced, so it is tested first.
    // Otherwise &*it turns the iterator into a plain pointer to the entry in the static table; the
    // caller does not own it and must not delete it.
    return it == table.end() ? nullptr : &*it;
}

}  // namespace tool
