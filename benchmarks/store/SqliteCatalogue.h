// The yardstick: the same catalogue kept by SQLite as its experts would keep
// it. Key texts are upper-cased with their trailing blanks dropped (which
// keeps the padded keys' byte order for texts without control characters),
// the seven orders of the catalogue's indexes are SQLite indexes over the
// same columns, the usage counts are kept with INSERT ... ON CONFLICT DO
// UPDATE, each kind of statement is prepared once and reused, and the import
// runs in one transaction with SQLite's default journal and synchronous
// settings. Every statement binds its values.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "store/Records.h"
#include "store/Runs.h"

namespace bench {

// The text of a key column: upper-cased, trailing blanks dropped.
std::string KeyText(std::string_view text);

class SqliteCatalogue {
  public:
    // Creates a new database at `path` (an existing file is removed), or with
    // `open` opens the existing one.
    explicit SqliteCatalogue(const std::string& path, bool open = false);
    using RowFunction = std::function<void(const store::ArticleRecord&)>;
    ~SqliteCatalogue();
    SqliteCatalogue(const SqliteCatalogue&) = delete;
    SqliteCatalogue& operator=(const SqliteCatalogue&) = delete;

    // Reads the exchange file with the same line reader as the catalogue's
    // import and adds every article in one transaction, stopping where the
    // import stops. Returns the number added.
    std::size_t Import(const std::string& exchangePath);
    // Writes every article in name order as exchange lines. Returns the count.
    std::size_t Export(const std::string& path);
    // The articles carrying the keyword (exact, case ignored), in key order.
    void KeywordSearch(std::string_view keyword, std::vector<std::int64_t>* out);
    // The articles of a location, any issue, in key order.
    void LocationSearch(std::string_view location, std::vector<std::int64_t>* out);
    // Magazine runs: the issues of a location (exact, case ignored) with
    // their counts, in location key order, and the first spelling of its
    // name; and every issue of every location in that order. RunIndex makes
    // the index an expert would make for them (the location's key columns
    // with the count and the name, so that no row is read besides it).
    void RunIndex();
    void Issues(std::string_view location, std::vector<store::RunIssue>* out, std::string* name);
    void EachIssue(const std::function<void(std::string_view nameKey, std::string_view name,
                                            const store::RunIssue& issue)>& visit);
    // The searches as the catalogue's search runs them, for the rows it
    // shows: every match counted, the first `limit` read whole and handed to
    // `row` in the catalogue's order. Returns the number of matches.
    // The keyword (exact, case ignored), in article keyword index order.
    std::size_t KeywordRows(std::string_view keyword, std::size_t limit, const RowFunction& row);
    // A location with one year, every other issue value any: the whole
    // location is looked at, in article location index order.
    std::size_t LocationYearRows(std::string_view location, int year, std::size_t limit,
                                 const RowFunction& row);
    // Reads `rows` articles from the article at `percent` of the name order
    // (the same entry as the catalogue's fraction lookup: ordinal
    // (count - 1) x percent / 100, rounded to nearest). The names of the
    // rows read go to `names`, and each row to `row`, when given.
    std::size_t Page(int percent, int rows, store::ArticleRecord* last,
                     std::vector<std::string>* names = nullptr, const RowFunction& row = {});
    // Every article's id in the order of `orderBy` (the columns of an ORDER
    // BY clause), as one statement sorts them.
    void Sorted(const char* orderBy, std::vector<std::int64_t>* out);
    // The article's name, for comparing results.
    std::string NameOf(std::int64_t id);
    // Record count of the catalogue's data file at `offset` (2, 6 or 9).
    std::int64_t Count(int offset);

  private:
    sqlite3_stmt* prepare(const char* sql);
    void exec(const char* sql);
    void prepareAll();
    void readRow(sqlite3_stmt* st, store::ArticleRecord* r);

    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
    sqlite3_stmt* insertArticle_ = nullptr;
    sqlite3_stmt* insertArticleKeyword_ = nullptr;
    sqlite3_stmt* countKeyword_ = nullptr;
    sqlite3_stmt* countLocation_ = nullptr;
    sqlite3_stmt* addCount_ = nullptr;
    sqlite3_stmt* byName_ = nullptr;
    sqlite3_stmt* byKeyword_ = nullptr;
    sqlite3_stmt* byLocation_ = nullptr;
    sqlite3_stmt* keywordCount_ = nullptr;
    sqlite3_stmt* keywordRows_ = nullptr;
    sqlite3_stmt* locationYearCount_ = nullptr;
    sqlite3_stmt* locationYearRows_ = nullptr;
    sqlite3_stmt* page_ = nullptr;
    sqlite3_stmt* count_ = nullptr;
    sqlite3_stmt* nameOf_ = nullptr;
    sqlite3_stmt* issues_ = nullptr;
    sqlite3_stmt* allIssues_ = nullptr;
};

}  // namespace bench
