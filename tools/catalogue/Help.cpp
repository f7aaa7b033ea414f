#include "Help.h"

namespace tool {

std::string Usage() {
    return "usage: tabrix-tool COMMAND FILE [ARGUMENTS]\n"
           "commands: create info import export articles keywords locations search add "
           "delete check repair print rename-keyword merge-keywords delete-keyword "
           "rename-location duplicates\n"
           "tabrix-tool --help describes them.\n";
}

std::string Help() {
    return R"(tabrix-tool: script, check and time Tabrix catalogues without the program.

usage: tabrix-tool COMMAND FILE [ARGUMENTS]

FILE is a catalogue (.DAT). Every command but create opens an existing
catalogue and never creates one. The commands that only read (info, export,
articles, keywords, locations, search, check) open it for reading only and
write nothing to it, so they work on a catalogue that cannot be written;
import, add and delete need to change it. Each change is whole or not at
all, whatever moment the program dies or the machine loses its power: a
change that a crash left unfinished is undone the next time the catalogue
is opened (a message says so). Messages that the program would show in a
box are written to standard error as "caption: text"; a question is answered
with its default button (Cancel for "does not exist. Create it?" and for a
write-protected file, which is then only read; No for repairing a catalogue
that a crash left damaged). Catalogue text is written as UTF-8; arguments are
read as UTF-8 and must fit code page 1252. Rows are tab-separated, with dates,
volumes and counts written as the windows show them (the [intl] settings of
win.ini apply).

Exit status: 0 when the command did what was asked, 1 when it did not (a
message says why), 2 for a wrong command line.

Commands:

  create FILE [--replace]
      Creates an empty catalogue. An existing FILE is replaced only with
      --replace.

  info FILE [--space]
      The file name and the numbers of articles, keywords and locations.
      With --space also where the bytes of the file go: the data records
      of each data file, the nodes of each index with how full they are
      (bytes of entries against the most a node may hold), the free space
      (the gaps the file leaves before index nodes, and what members gave
      back), the free-space index and the unused tail.

  import FILE TEXTFILE [--skip-duplicates] [--encoding utf-8|cp1252]
              [--commit-every N] [--report-commits]
      Adds the articles of an exchange file: one article per line, fields
      separated by TAB: name, location, month, day, year, volume major,
      volume minor, page, description, then one field per keyword (at most
      100). The year is 1901 to 2154, or 0 to 99 for no year and 1901 to
      1999 as older files hold them; a number field holds digits (a sign
      and blanks around them allowed), and a negative number or one out of
      range makes its line bad. Lines may end in CR LF, CR or LF; lines
      without keyword fields are passed over. The first bad line, or the first article the
      catalogue refuses (a duplicate), ends the import; the articles added
      before it stay. With --skip-duplicates an article the catalogue holds
      already (the same name, location and issue) is passed over and
      listed instead, so that an import that ended early can be finished.
      The file is read as code page 1252 unless --encoding utf-8 is given
      or it starts with a UTF-8 byte-order mark (which is passed over);
      read as UTF-8, a character code page 1252 cannot hold makes its line
      bad. First a copy of the catalogue is kept as FILE.bak (when it holds
      articles). The articles are committed to the disk about once a
      second (and after every N articles with --commit-every) and at the
      end: a crash loses at most what came after the last commit and never
      damages the catalogue.
      Ctrl+C (SIGINT) or SIGTERM ends the import after the line it is on,
      keeping what was added. Prints the lines read, the articles added
      (only those committed; and skipped) and why the import ended;
      --report-commits also prints "Committed N articles." after every
      commit.

  export FILE TEXTFILE [--replace] [--encoding utf-8|cp1252]
      Writes every article, in name order, to an exchange file (lines
      ended by CR LF, code page 1252 or, with --encoding utf-8, UTF-8). An
      existing TEXTFILE is replaced only with --replace.

  articles FILE [--at PERCENT] [--count N]
      The articles in name order, one row each: name, location, month,
      day and year, volume, page, keywords, description. --at starts at
      about that percentage (0 to 100) of the name order; --count stops
      after N rows.

  keywords FILE [--by-usage]
      Each keyword with the number of articles that carry it, by name or
      from the least used to the most used.

  locations FILE [--by-usage]
      Each location (a name and an issue) with its month or season, day
      and year, volume and the number of articles in it, by location or
      by usage.

  search FILE [--keyword K] [--and K | --or K]... [--location L [--month M]
              [--day D] [--year Y] [--major V] [--minor V]]
      The articles that match, as the search dialog finds them: up to five
      keywords joined strictly from left to right by And or Or (--keyword
      gives the first, each --and or --or the next one and its connector;
      an empty keyword is skipped with its connector), and a location with
      an issue; with both, the articles that match both. Letter case is
      ignored; a "*" matches any ending ("SORT*"). The month is a code (0
      to 16), a month or season name, "none" (the default: articles without
      a month) or "any"; day (0 to 31), year (1901 to 2154, or 0 to 99 for
      1900 to 1999) and the volumes (0 to 255) are a number, "*" for any
      value, or left out for 0. A volume
      of 255 means any volume, as "*" does. Prints the matching articles
      as the articles command does, or "No entries found." on standard
      error. A result holds at most 9999 articles, as in the program: when
      more match, the first 9999 are printed, standard error says how many
      matched, and the exit status is 1.

  add FILE
      Adds one article, given as one exchange line (as import reads it, in
      code page 1252) on standard input.

  delete FILE NAME LOCATION [--month M] [--day D] [--year Y] [--major V]
              [--minor V]
      Deletes the article with that name, location and issue (letter case
      ignored; issue values left out are 0; the year as search takes it).

  check FILE
      Checks the catalogue file's structure and that its contents agree:
      every article's index entries, every keyword and location count,
      and the record count of each data file. Prints one line per problem,
      or "No problems found.". A catalogue that was not closed properly is
      named so first, and its contents are checked all the same; when they
      are sound a last line says so.

  repair FILE --output NEW.DAT [--replace]
      Builds a new catalogue from the article records of a damaged one
      that can still be read whole, found without its indexes: every
      index, keyword and location count and record count is made anew.
      FILE is only read and kept as it is. Prints what was kept and what
      was dropped (damaged or repeated articles). An existing NEW.DAT is
      replaced only with --replace.

  print FILE --window articles|keywords|locations [--pdf OUT.pdf]
             [--copies N] [--by-usage] [--locations] [--keywords]
             [--descriptions]
      Prints a window's list as the program's File > Print does, with the
      margins of Page Setup (TABRIX.INI) in the units of win.ini: the
      articles in name order with the lines that --locations, --keywords
      and --descriptions add to each name, or the keywords or locations by
      name or, with --by-usage, by usage. --pdf writes a PDF file (fonts
      included), replacing OUT.pdf only when printing ended well. Without
      --pdf the pages go to the printer of win.ini's [windows] "Device"
      (device,driver,port; the driver pdf writes the file named by the
      port), else to the system's default printer, else to Tabrix.pdf in
      the home folder. Each copy counts its pages from 1. Prints the number
      of pages; a page too small for one entry prints nothing (exit 1).
      Runs tabrix-print, which is built beside tabrix-tool with the
      program.

  rename-keyword FILE OLD NEW [--dry-run]
      Renames keyword OLD in every article that carries it. When NEW names
      another keyword (letter case and trailing blanks ignored), the two are
      merged: the articles take that keyword's spelling, and an article
      that held both keeps it once. When NEW differs from OLD only in letter
      case or trailing blanks, every article and the keyword take the new
      spelling. Prints what changed; --dry-run prints what would change and
      changes nothing.

  merge-keywords FILE KEEP OTHER... [--dry-run]
      Merges the keywords OTHER into the keyword KEEP, which keeps its
      spelling; an article that held more than one of them keeps one.

  delete-keyword FILE NAME [--dry-run]
      Removes the keyword from every article, except from the articles whose
      only keyword it is (an article needs one); says how many keep it.

  rename-location FILE OLD NEW [--month M] [--day D] [--year Y] [--major V]
              [--minor V] | --all-issues [--dry-run]
      Renames location OLD in the issues that the issue options name, as
      search reads them ("*" for any value, left out for 0), or in every
      issue with --all-issues (a magazine renamed). An issue that exists
      under NEW already is merged into it; NEW takes the spelling of a
      location of that name the catalogue has already. A rename that would
      give two articles the same name, location and issue is refused.

      Each of these four, when it changes the catalogue, first keeps a copy
      of it as it was as FILE.bak (replacing an older one).

  duplicates FILE
      Lists the pairs of similar articles, which may be one article entered
      twice: names that differ only in letter case, blanks or punctuation in
      the same issue of a location, or the same name and page (not 0) in
      neighbouring issues of a location (no issue of it lies between them).
)";
}

}  // namespace tool
