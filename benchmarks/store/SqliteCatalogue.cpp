/*
 * Keeps a catalogue of articles in an SQLite database and answers searches, pages and counts from
 * it. Texts meant for comparison go through one folding function both when stored and when
 * searched, so lookups are plain byte comparisons. The constructor opens the database, makes the
 * tables if it is new, and prepares most statements; those for issue listings exist only after
 * RunIndex. Import fills the tables and their counts in one transaction, and the query methods
 * then bind, step and reset the shared statements. Because those statements hold their position
 * between steps, a callback must not start the same query again on the same object.
 */
#include "SqliteCatalogue.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "exchange/ExchangeInput.h"
#include "exchange/ExchangeLine.h"
#include "platform/Cp1252.h"

namespace bench {

namespace {

// The yardstick's page cache unless SQLITE_BENCH_CACHE_MIB says otherwise.
constexpr int kDefaultCacheMib = 16;

// SQLITE_ROW and SQLITE_DONE are ordinary outcomes of a step, so they pass along with SQLITE_OK.
// The message text comes from the connection's latest error, so call this before anything else
// uses db.
void Check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
    }
}

// SQLITE_STATIC makes SQLite keep the pointer and not copy the bytes, so the caller's buffer must
// stay alive and unchanged until the statement has been stepped for the last time.
void BindBytes(sqlite3_stmt* st, int i, const void* p, std::size_t n) {
    sqlite3_bind_blob(st, i, p, static_cast<int>(n), SQLITE_STATIC);
}

// Texts are bound as blobs, which compare byte by byte with no collation or encoding involved. An
// empty std::string still has a non-null pointer, so an empty key is stored as a zero-length blob
// and satisfies NOT NULL.
void BindText(sqlite3_stmt* st, int i, std::string_view t) {
    BindBytes(st, i, t.data(), t.size());
}

// The view points into memory owned by the statement and ends with the next step, reset or
// finalize. A NULL or empty column gives an empty view.
std::string_view Column(sqlite3_stmt* st, int i) {
    return std::string_view(static_cast<const char*>(sqlite3_column_blob(st, i)),
                            static_cast<std::size_t>(sqlite3_column_bytes(st, i)));
}

// article.id is an alias of the rowid, which lets Import fetch it after an insert. The unique
// article_name index is what makes a repeated article fail; page is not part of it, so two
// articles differing only in page are duplicates. The location table orders an issue by year,
// month, day, while the article indexes use month, day, year. numrecs gets its rows here because
// Import only updates them.
constexpr const char* kSchema = R"(
CREATE TABLE article(
  id INTEGER PRIMARY KEY, name_k BLOB NOT NULL, location_k BLOB NOT NULL,
  major INT, minor INT, month INT, day INT, year INT, page INT,
  name BLOB, location BLOB, description BLOB, keywords BLOB);
CREATE UNIQUE INDEX article_name ON article(name_k, location_k, major, minor, month, day, year);
CREATE INDEX article_location ON article(location_k, major, minor, month, day, year);
CREATE TABLE article_keyword(keyword_k BLOB NOT NULL, article INT NOT NULL,
  PRIMARY KEY(keyword_k, article)) WITHOUT ROWID;
CREATE TABLE keyword(id INTEGER PRIMARY KEY, name_k BLOB NOT NULL UNIQUE, name BLOB, count INT);
CREATE UNIQUE INDEX keyword_usage ON keyword(count, name_k);
CREATE TABLE location(id INTEGER PRIMARY KEY, name_k BLOB NOT NULL,
  major INT, minor INT, year INT, month INT, day INT, name BLOB, count INT,
  UNIQUE(name_k, major, minor, year, month, day));
CREATE UNIQUE INDEX location_usage ON location(count, name_k, major, minor, year, month, day);
CREATE TABLE numrecs(file INTEGER PRIMARY KEY, n INT);
INSERT INTO numrecs VALUES(2, 0), (6, 0), (9, 0);
)";

// readRow takes these columns by position, so a change of order here must be made there and in the
// keyword join, which spells out the same list.
constexpr const char* kColumns =
    "SELECT name, location, month, day, year, major, minor, page, description, keywords "
    "FROM article ";
// These are the columns of the unique article_name index, so SQLite can walk the index without
// sorting, and no two articles tie. Page depends on that for stable offsets.
constexpr const char* kNameOrder = "ORDER BY name_k, location_k, major, minor, month, day, year ";

}  // namespace

// For example "Byte  " and "BYTE" both become "BYTE", and a text of blanks alone becomes empty.
// Only the space character is dropped at the end, and leading blanks stay.
std::string KeyText(std::string_view text) {
    std::string k = platform::AnsiUpper(text);
    while (!k.empty() && k.back() == ' ') {
        k.pop_back();
    }
    return k;
}

SqliteCatalogue::SqliteCatalogue(const std::string& path, bool open) {
    if (!open) {
        std::remove(path.c_str());
    }
    // Without SQLITE_OPEN_CREATE a missing file is an error when an existing database was asked
    // for, not a new one without tables.
    Check(sqlite3_open_v2(path.c_str(), &db_,
                          open ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                          nullptr),
          db_, "open");
    // Every statement that may fail half way opens a statement journal whose
    // memory SQLite takes and gives back at once; with glibc's default trim
    // threshold that memory goes back to the kernel and is fetched again on
    // every statement (a brk pair each time: two thirds of an import's time at
    // 100k articles was spent in the kernel). A bulk load is run with the heap
    // kept and a cache that holds the indexes' working set.
    static const bool heapKept = mallopt(M_TRIM_THRESHOLD, 64 << 20) == 1;
    (void)heapKept;
    const char* cache = std::getenv("SQLITE_BENCH_CACHE_MIB");
    const int cacheMib = cache != nullptr ? std::atoi(cache) : kDefaultCacheMib;
    // A negative cache_size is read as KiB rather than pages: 16 MiB gives -16384.
    exec(("PRAGMA cache_size = -" + std::to_string(cacheMib * 1024)).c_str());
    if (!open) {
        exec(kSchema);
    }
    // Preparing resolves table and column names, so the schema has to be in place first.
    prepareAll();
}

void SqliteCatalogue::prepareAll() {
    insertArticle_ = prepare(
        "INSERT INTO article(name_k, location_k, major, minor, month, day, year, page, name, "
        "location, description, keywords) VALUES(?,?,?,?,?,?,?,?,?,?,?,?)");
    insertArticleKeyword_ = prepare("INSERT INTO article_keyword(keyword_k, article) VALUES(?, ?)");
    // RETURNING gives 1 when the row was just inserted and a higher number when it existed, which
    // is how Import recognises a new keyword. The update touches only count, so the first spelling
    // of the name stays.
    countKeyword_ = prepare(
        "INSERT INTO keyword(name_k, name, count) VALUES(?1, ?2, 1) "
        "ON CONFLICT(name_k) DO UPDATE SET count = count + 1 RETURNING count");
    countLocation_ = prepare(
        "INSERT INTO location(name_k, major, minor, year, month, day, name, count) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, 1) "
        "ON CONFLICT(name_k, major, minor, year, month, day) DO UPDATE SET count = count + 1 "
        "RETURNING count");
    addCount_ = prepare("UPDATE numrecs SET n = n + ? WHERE file = ?");
    byName_ = prepare((std::string(kColumns) + kNameOrder).c_str());
    page_ = prepare((std::string(kColumns) + kNameOrder + "LIMIT ? OFFSET ?").c_str());
    byKeyword_ =
        prepare("SELECT article FROM article_keyword WHERE keyword_k = ? ORDER BY article");
    // Articles of the same issue tie on every column before id, so id fixes their order.
    byLocation_ = prepare(
        "SELECT id FROM article WHERE location_k = ? "
        "ORDER BY major, minor, month, day, year, id");
    keywordCount_ = prepare("SELECT count(*) FROM article_keyword WHERE keyword_k = ?");
    keywordRows_ = prepare(
        "SELECT a.name, a.location, a.month, a.day, a.year, a.major, a.minor, a.page, "
        "a.description, a.keywords FROM article_keyword k JOIN article a ON a.id = k.article "
        "WHERE k.keyword_k = ?1 ORDER BY k.article LIMIT ?2");
    locationYearCount_ =
        prepare("SELECT count(*) FROM article WHERE location_k = ?1 AND year = ?2");
    locationYearRows_ =
        prepare((std::string(kColumns) + "WHERE location_k = ?1 AND year = ?2 "
                                         "ORDER BY major, minor, month, day, year, id LIMIT ?3")
                    .c_str());
    count_ = prepare("SELECT n FROM numrecs WHERE file = ?");
    nameOf_ = prepare("SELECT name FROM article WHERE id = ?");
}

// Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
// ones.
SqliteCatalogue::~SqliteCatalogue() {
    for (sqlite3_stmt* st : statements_) {
        sqlite3_finalize(st);
    }
    sqlite3_close(db_);
}

// The statement is noted in statements_ so that the destructor finalizes it; callers keep the
// pointer but must not finalize it themselves.
sqlite3_stmt* SqliteCatalogue::prepare(const char* sql) {
    sqlite3_stmt* st = nullptr;
    Check(sqlite3_prepare_v2(db_, sql, -1, &st, nullptr), db_, sql);
    statements_.push_back(st);
    return st;
}

void SqliteCatalogue::exec(const char* sql) {
    Check(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), db_, sql);
}

// Whatever ends the loop, the articles added up to then are committed and counted.
std::size_t SqliteCatalogue::Import(const std::string& exchangePath) {
    std::unique_ptr<exchange::ExchangeInput> in = exchange::ExchangeInput::Open(exchangePath);
    if (!in) {
        throw std::runtime_error("cannot open " + exchangePath);
    }
    auto record = std::make_unique<store::ArticleRecord>();
    // Steps a statement; with `value` the first column of a returned row.
    auto step = [](sqlite3_stmt* st, std::int64_t* value = nullptr) {
        int rc = sqlite3_step(st);
        if (value != nullptr && rc == SQLITE_ROW) {
            *value = sqlite3_column_int64(st, 0);
            // A RETURNING statement needs a second step to run to its end, so the caller gets
            // SQLITE_DONE as it does from a plain insert.
            rc = sqlite3_step(st);
        }
        // A statement must be reset before values can be bound to it again.
        sqlite3_reset(st);
        return rc;
    };
    std::int64_t newKeywords = 0, newLocations = 0;
    std::size_t added = 0;
    std::string name, location, keywords;
    std::vector<std::string> keys;
    exec("BEGIN");
    for (;;) {
        exchange::LineOutcome o = exchange::ReadExchangeLine(*in, *record);
        if (o.bad() || o.end == exchange::LineEnd::FileEnded) {
            break;
        }
        // A line that ended in any other way adds nothing, and reading goes on with the next.
        if (o.end != exchange::LineEnd::Complete) {
            continue;
        }
        const store::ArticleRecord& r = *record;
        keywords.clear();
        keys.clear();
        // Each used slot is followed by a tab and empty ones are skipped: "DOS", "", "BASIC" is
        // stored as "DOS<TAB>BASIC<TAB>", so the gap is gone when readRow splits it.
        for (const auto& slot : r.keywords) {
            if (slot[0] == '\0') {
                continue;
            }
            keywords += store::TextOf(slot);
            keywords += '\t';
        }
        name = KeyText(store::TextOf(r.name));
        location = KeyText(store::TextOf(r.location));
        sqlite3_stmt* st = insertArticle_;
        BindText(st, 1, name);
        BindText(st, 2, location);
        sqlite3_bind_int(st, 3, r.volumeMajor);
        sqlite3_bind_int(st, 4, r.volumeMinor);
        sqlite3_bind_int(st, 5, r.month);
        sqlite3_bind_int(st, 6, r.day);
        sqlite3_bind_int(st, 7, r.year);
        sqlite3_bind_int(st, 8, r.page);
        BindText(st, 9, store::TextOf(r.name));
        BindText(st, 10, store::TextOf(r.location));
        BindText(st, 11, store::TextOf(r.description));
        BindText(st, 12, keywords);
        // The failed insert is undone by itself while the transaction stays open. No location or
        // keyword has been counted for this article yet, so leaving here keeps the tables in step.
        if (step(st) != SQLITE_DONE) {
            break;  // a duplicate ends the import
        }
        // This must be read before the location is counted, since inserting a location row
        // replaces the last rowid.
        const sqlite3_int64 id = sqlite3_last_insert_rowid(db_);

        std::int64_t count = 0;
        st = countLocation_;
        BindText(st, 1, location);
        sqlite3_bind_int(st, 2, r.volumeMajor);
        sqlite3_bind_int(st, 3, r.volumeMinor);
        sqlite3_bind_int(st, 4, r.year);
        sqlite3_bind_int(st, 5, r.month);
        sqlite3_bind_int(st, 6, r.day);
        BindText(st, 7, store::TextOf(r.location));
        step(st, &count);
        // Three articles of one new issue return 1, 2 and 3, so the issue is added to the total
        // once.
        newLocations += count == 1;

        for (const auto& slot : r.keywords) {
            if (slot[0] == '\0') {
                continue;
            }
            std::string k = KeyText(store::TextOf(slot));
            // Folded keys are compared, so "Dos" and "DOS" in one article count as one. A second
            // insert would also violate the primary key of article_keyword. Both spellings remain
            // in the article's own keyword text.
            if (std::find(keys.begin(), keys.end(), k) != keys.end()) {
                continue;  // counted once per article
            }
            keys.push_back(std::move(k));
            // The key is bound from the vector because k has been moved from. Both statements
            // finish before the next push_back can move the strings.
            BindText(insertArticleKeyword_, 1, keys.back());
            sqlite3_bind_int64(insertArticleKeyword_, 2, id);
            step(insertArticleKeyword_);
            BindText(countKeyword_, 1, keys.back());
            BindText(countKeyword_, 2, store::TextOf(slot));
            step(countKeyword_, &count);
            newKeywords += count == 1;
        }
        ++added;
    }
    // The totals are collected in memory and written once, inside the same transaction as the rows
    // they count.
    const std::pair<int, std::int64_t> counts[] = {{store::kArticleData, added},
                                                   {store::kKeywordData, newKeywords},
                                                   {store::kLocationData, newLocations}};
    for (const auto& [file, n] : counts) {
        sqlite3_bind_int64(addCount_, 1, n);
        sqlite3_bind_int(addCount_, 2, file);
        step(addCount_);
    }
    exec("COMMIT");
    return added;
}

// The record may be reused from row to row, so every field read here is overwritten, including
// keyword slots the new row leaves empty.
void SqliteCatalogue::readRow(sqlite3_stmt* st, store::ArticleRecord* r) {
    store::SetText(r->name, Column(st, 0));
    store::SetText(r->location, Column(st, 1));
    r->month = static_cast<std::uint8_t>(sqlite3_column_int(st, 2));
    r->day = static_cast<std::uint8_t>(sqlite3_column_int(st, 3));
    r->year = static_cast<std::uint8_t>(sqlite3_column_int(st, 4));
    r->volumeMajor = static_cast<std::uint8_t>(sqlite3_column_int(st, 5));
    r->volumeMinor = static_cast<std::uint8_t>(sqlite3_column_int(st, 6));
    r->page = static_cast<std::int16_t>(sqlite3_column_int(st, 7));
    // As the catalogue reads it back: a description of one space is empty.
    const std::string_view description = Column(st, 8);
    store::SetText(r->description, description == " " ? std::string_view() : description);
    std::string_view keywords = Column(st, 9);
    std::size_t slot = 0;
    while (!keywords.empty() && slot < store::kKeywordSlots) {
        const std::size_t tab = keywords.find('\t');
        store::SetText(r->keywords[slot++], keywords.substr(0, tab));
        // The tab is removed with its keyword, so the one at the end leaves an empty rest and
        // produces no extra slot.
        keywords.remove_prefix(tab == std::string_view::npos ? keywords.size() : tab + 1);
    }
    // Slots are filled from the front without gaps, so the first empty one shows that nothing
    // older follows.
    for (; slot < store::kKeywordSlots && r->keywords[slot][0] != '\0'; ++slot) {
        r->keywords[slot][0] = '\0';  // left from the row before
    }
}

std::size_t SqliteCatalogue::Export(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        throw std::runtime_error("cannot create " + path);
    }
    auto record = std::make_unique<store::ArticleRecord>();
    std::string buffer;
    std::size_t n = 0;
    while (sqlite3_step(byName_) == SQLITE_ROW) {
        readRow(byName_, record.get());
        exchange::AppendExchangeLine(*record, buffer);
        // Lines gather in memory and go out in pieces of a little over 64 KiB; the write after the
        // loop takes the remainder.
        if (buffer.size() > 64 * 1024) {
            std::fwrite(buffer.data(), 1, buffer.size(), f);
            buffer.clear();
        }
        ++n;
    }
    sqlite3_reset(byName_);
    std::fwrite(buffer.data(), 1, buffer.size(), f);
    std::fclose(f);
    return n;
}

// Ids are appended to whatever out already holds. The folded key needs a named variable because
// the statement refers to its bytes until the loop ends.
void SqliteCatalogue::KeywordSearch(std::string_view keyword, std::vector<std::int64_t>* out) {
    const std::string key = KeyText(keyword);
    BindText(byKeyword_, 1, key);
    while (sqlite3_step(byKeyword_) == SQLITE_ROW) {
        out->push_back(sqlite3_column_int64(byKeyword_, 0));
    }
    sqlite3_reset(byKeyword_);
}

void SqliteCatalogue::LocationSearch(std::string_view location, std::vector<std::int64_t>* out) {
    const std::string key = KeyText(location);
    BindText(byLocation_, 1, key);
    while (sqlite3_step(byLocation_) == SQLITE_ROW) {
        out->push_back(sqlite3_column_int64(byLocation_, 0));
    }
    sqlite3_reset(byLocation_);
}

// Call this before Issues or EachIssue, whose statements are null until then. The index and the
// statistics from ANALYZE come first so that the statements are planned with them. IF NOT EXISTS
// allows for a reopened database that already has the index.
void SqliteCatalogue::RunIndex() {
    exec(
        "CREATE INDEX IF NOT EXISTS location_run ON location(name_k, major, minor, year, month, "
        "day, count, name)");
    exec("ANALYZE");
    constexpr const char* kIssue = "SELECT month, day, year, major, minor, count, name, name_k ";
    issues_ = prepare((std::string(kIssue) +
                       "FROM location WHERE name_k = ? ORDER BY major, minor, year, month, day")
                          .c_str());
    allIssues_ = prepare(
        (std::string(kIssue) + "FROM location ORDER BY name_k, major, minor, year, month, day")
            .c_str());
}

namespace {

// Reads the row the statement stands on without stepping it; the positions are those of kIssue in
// RunIndex.
store::RunIssue IssueAt(sqlite3_stmt* st) {
    store::RunIssue issue;
    issue.month = static_cast<std::uint8_t>(sqlite3_column_int(st, 0));
    issue.day = static_cast<std::uint8_t>(sqlite3_column_int(st, 1));
    issue.year = static_cast<std::uint8_t>(sqlite3_column_int(st, 2));
    issue.volumeMajor = static_cast<std::uint8_t>(sqlite3_column_int(st, 3));
    issue.volumeMinor = static_cast<std::uint8_t>(sqlite3_column_int(st, 4));
    issue.articles = static_cast<std::uint32_t>(sqlite3_column_int64(st, 5));
    return issue;
}

}  // namespace

void SqliteCatalogue::Issues(std::string_view location, std::vector<store::RunIssue>* out,
                             std::string* name) {
    const std::string key = KeyText(location);
    BindText(issues_, 1, key);
    while (sqlite3_step(issues_) == SQLITE_ROW) {
        // The name comes from the first row in issue order, so this test must precede the
        // push_back. With no match, or with a list that was not empty on entry, name is left as it
        // was.
        if (out->empty())
            *name = std::string(Column(issues_, 6));
        out->push_back(IssueAt(issues_));
    }
    sqlite3_reset(issues_);
}

void SqliteCatalogue::EachIssue(
    const std::function<void(std::string_view, std::string_view, const store::RunIssue&)>& visit) {
    // Both views passed to visit end with the next step, so a visitor that keeps a text must copy
    // it.
    while (sqlite3_step(allIssues_) == SQLITE_ROW)
        visit(Column(allIssues_, 7), Column(allIssues_, 6), IssueAt(allIssues_));
    sqlite3_reset(allIssues_);
}

// The count runs as its own query because the second stops at limit: with 500 matches and a limit
// of 100, row is called 100 times and 500 is returned.
std::size_t SqliteCatalogue::KeywordRows(std::string_view keyword, std::size_t limit,
                                         const RowFunction& row) {
    const std::string key = KeyText(keyword);
    BindText(keywordCount_, 1, key);
    const std::int64_t n =
        sqlite3_step(keywordCount_) == SQLITE_ROW ? sqlite3_column_int64(keywordCount_, 0) : 0;
    sqlite3_reset(keywordCount_);
    BindText(keywordRows_, 1, key);
    sqlite3_bind_int64(keywordRows_, 2, static_cast<std::int64_t>(limit));
    auto record = std::make_unique<store::ArticleRecord>();
    while (sqlite3_step(keywordRows_) == SQLITE_ROW) {
        readRow(keywordRows_, record.get());
        row(*record);
    }
    sqlite3_reset(keywordRows_);
    return static_cast<std::size_t>(n);
}

// Counts and then reads as KeywordRows does, with both statements bound to the same location key
// and year so that they cover the same articles.
std::size_t SqliteCatalogue::LocationYearRows(std::string_view location, int year,
                                              std::size_t limit, const RowFunction& row) {
    const std::string key = KeyText(location);
    BindText(locationYearCount_, 1, key);
    sqlite3_bind_int(locationYearCount_, 2, year);
    const std::int64_t n = sqlite3_step(locationYearCount_) == SQLITE_ROW
                               ? sqlite3_column_int64(locationYearCount_, 0)
                               : 0;
    sqlite3_reset(locationYearCount_);
    BindText(locationYearRows_, 1, key);
    sqlite3_bind_int(locationYearRows_, 2, year);
    sqlite3_bind_int64(locationYearRows_, 3, static_cast<std::int64_t>(limit));
    auto record = std::make_unique<store::ArticleRecord>();
    while (sqlite3_step(locationYearRows_) == SQLITE_ROW) {
        readRow(locationYearRows_, record.get());
        row(*record);
    }
    sqlite3_reset(locationYearRows_);
    return static_cast<std::size_t>(n);
}

std::size_t SqliteCatalogue::Page(int percent, int rows, store::ArticleRecord* last,
                                  std::vector<std::string>* names, const RowFunction& row) {
    const std::int64_t n = Count(store::kArticleData);
    // Adding 50 before the division rounds to nearest: 1000 articles at 30 percent give (29970 +
    // 50) / 100 = 300. At 100 percent the result is 999, the last article, so a single row is read
    // however many were asked for. An empty catalogue starts at 0.
    const std::int64_t offset = n > 0 ? ((n - 1) * percent + 50) / 100 : 0;
    sqlite3_bind_int(page_, 1, rows);
    sqlite3_bind_int64(page_, 2, offset);
    std::size_t read = 0;
    while (sqlite3_step(page_) == SQLITE_ROW) {
        // Each row overwrites last, which therefore holds the final row read afterwards and is
        // untouched if there was none.
        readRow(page_, last);
        if (names != nullptr) {
            names->emplace_back(store::TextOf(last->name));
        }
        // The default argument is an empty function, and calling that would throw.
        if (row) {
            row(*last);
        }
        ++read;
    }
    sqlite3_reset(page_);
    return read;
}

// Column names cannot be bound as values, so the order becomes part of the SQL text. The statement
// is therefore prepared for each call and finalized here, outside statements_.
void SqliteCatalogue::Sorted(const char* orderBy, std::vector<std::int64_t>* out) {
    const std::string sql = std::string("SELECT id FROM article ORDER BY ") + orderBy;
    sqlite3_stmt* st = nullptr;
    Check(sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr), db_, sql.c_str());
    while (sqlite3_step(st) == SQLITE_ROW) out->push_back(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
}

std::string SqliteCatalogue::NameOf(std::int64_t id) {
    sqlite3_bind_int64(nameOf_, 1, id);
    std::string name;
    if (sqlite3_step(nameOf_) == SQLITE_ROW) {
        // The assignment copies the bytes, which has to happen before the reset ends the view. An
        // unknown id gives an empty name.
        name = Column(nameOf_, 0);
    }
    sqlite3_reset(nameOf_);
    return name;
}

std::int64_t SqliteCatalogue::Count(int offset) {
    sqlite3_bind_int(count_, 1, offset);
    // -1 marks a file number that has no row, as distinct from a count of 0.
    std::int64_t n = sqlite3_step(count_) == SQLITE_ROW ? sqlite3_column_int64(count_, 0) : -1;
    sqlite3_reset(count_);
    return n;
}

}  // namespace bench
