// The yardstick: the same catalogue kept by SQLite. Texts are stored as
// bytes (BLOBs, compared with memcmp), the seven orders of the catalogue's
// indexes are SQLite indexes over the same key bytes, and the same counts
// are kept: each keyword's and location's usage count and the record count
// of each kind. Every statement binds its values.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/Records.h"

namespace bench {

class SqliteCatalogue {
  public:
    // Creates a new database at `path` (an existing file is removed).
    explicit SqliteCatalogue(const std::string& path);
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
    // Reads `rows` articles from about `percent` of the name order.
    std::size_t Page(int percent, int rows, store::ArticleRecord* last);
    // Record count of the catalogue's data file at `offset` (2, 6 or 9).
    std::int64_t Count(int offset);

  private:
    sqlite3_stmt* prepare(const char* sql);
    void exec(const char* sql);
    void readRow(sqlite3_stmt* st, store::ArticleRecord* r);

    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
    sqlite3_stmt* insertArticle_ = nullptr;
    sqlite3_stmt* insertArticleKeyword_ = nullptr;
    sqlite3_stmt* countKeyword_ = nullptr;
    sqlite3_stmt* insertKeyword_ = nullptr;
    sqlite3_stmt* countLocation_ = nullptr;
    sqlite3_stmt* insertLocation_ = nullptr;
    sqlite3_stmt* bumpCount_ = nullptr;
    sqlite3_stmt* byName_ = nullptr;
    sqlite3_stmt* byKeyword_ = nullptr;
    sqlite3_stmt* byLocation_ = nullptr;
    sqlite3_stmt* page_ = nullptr;
    sqlite3_stmt* count_ = nullptr;
};

}  // namespace bench
