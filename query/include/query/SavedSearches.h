// Saved searches: a query or a search dialog's criteria kept under a name
// for one catalogue, listed, run again and deleted; the program and
// tabrix-tool read and write the same place.
//
// They live in the program's settings (TABRIX.INI in the Windows directory,
// platform/Profile.h), not in the catalogue file, whose layout stays as it
// is: so a catalogue open for reading only (a shared one, one on a disk that
// cannot be written) keeps its own searches too, each user has his own, and
// the catalogue's folder gets no file of ours. Each catalogue is named by its
// full path (symbolic links and ".." resolved), so a catalogue that is moved
// or renamed leaves its searches behind under the old path.
//
//   [Saved Searches]            which section holds which catalogue's
//   Catalogue1=/home/anna/BOOKS.DAT
//   [Saved Searches 1]          one catalogue's searches, in the order saved
//   Hyphenation=query:kw:hyph* year:1985..1991
//   TeX in TUGboat=search:TUGboat<TAB>255<TAB>...
//
// A query is kept as typed after "query:". A dialog search is kept after
// "search:" as its fields separated by TAB (criteria hold no TAB): the
// location, the month, day, year, volume major and minor (255 for any), the
// four connectors ("A" And, "O" Or) and the five keywords.
//
// Names and texts are code page 1252. Names are compared without regard to
// letter case (as the settings' keys are): saving under a name that is there
// already replaces that search.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "query/Finder.h"
#include "store/Search.h"

namespace query {

struct SavedSearch {
    enum class Kind { Query, Dialog };
    std::string name;
    Kind kind = Kind::Query;
    std::string query;               // Kind::Query: the query as typed
    store::SearchCriteria criteria;  // Kind::Dialog

    bool operator==(const SavedSearch& other) const;
};

// Why a name cannot be a saved search's name, or nullopt when it can: it
// must not be empty, begin or end with a blank, begin with ";" or "[", hold
// "=", a TAB or a line break, or be longer than 63 characters.
std::optional<std::string> WrongName(std::string_view name);

class SavedSearches {
  public:
    // The searches of the catalogue at `cataloguePath` in the profile file
    // `profile` (a name without "/" is taken in the Windows directory).
    explicit SavedSearches(const std::string& cataloguePath, std::string profile = "TABRIX.INI");

    // Every saved search of the catalogue, in the order saved. One whose
    // text cannot be read (written by hand) is left out.
    std::vector<SavedSearch> list() const;
    std::optional<SavedSearch> find(std::string_view name) const;
    // Saves the search (replacing one of that name). False when the name is
    // wrong (WrongName) or the settings could not be written.
    bool save(const SavedSearch& search);
    // False when there was none of that name, or the settings could not be
    // written.
    bool remove(std::string_view name);

    // The catalogue's path as the settings name it.
    const std::string& catalogue() const { return catalogue_; }

  private:
    // The section of the catalogue's searches; "" when it has none yet
    // (and `make` is false).
    std::string section(bool make) const;

    std::string catalogue_;
    std::string profile_;
};

// The text a saved search is kept as, and the search of a text (nullopt
// when it is none).
std::string Encode(const SavedSearch& search);
std::optional<SavedSearch> Decode(std::string name, std::string_view text);

// Runs a saved search on the catalogue of `finder`: a query through the
// finder; a dialog search as the search dialog runs it
// (store::Catalogue::findMatchingArticles), its articles put in name order.
// A query that no longer parses gives its error in `error` and no
// articles.
struct SavedRun {
    store::Result<Matches> matches;
    std::optional<QueryError> error;
    // A dialog search: how many articles matched; more than `matches` holds
    // only when memory ran out before the result held them all.
    std::uint32_t dialogFound = 0;
};
SavedRun RunSaved(const SavedSearch& search, Finder& finder, store::Catalogue& catalogue);

}  // namespace query
