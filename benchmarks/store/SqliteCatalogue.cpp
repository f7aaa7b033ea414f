#include "SqliteCatalogue.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "exchange/ExchangeInput.h"
#include "exchange/ExchangeLine.h"

namespace bench {

namespace {

void Check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
    }
}

void BindBytes(sqlite3_stmt* st, int i, const void* p, std::size_t n) {
    sqlite3_bind_blob(st, i, p, static_cast<int>(n), SQLITE_STATIC);
}

void BindText(sqlite3_stmt* st, int i, std::string_view t) {
    BindBytes(st, i, t.data(), t.size());
}

std::string_view Column(sqlite3_stmt* st, int i) {
    return std::string_view(static_cast<const char*>(sqlite3_column_blob(st, i)),
                            static_cast<std::size_t>(sqlite3_column_bytes(st, i)));
}

constexpr const char* kSchema = R"(
CREATE TABLE article(
  id INTEGER PRIMARY KEY, name BLOB, location BLOB, month INT, day INT, year INT,
  major INT, minor INT, page INT, description BLOB, keywords BLOB,
  name_key BLOB NOT NULL, location_key BLOB NOT NULL);
CREATE UNIQUE INDEX article_name ON article(name_key);
CREATE INDEX article_location ON article(location_key, id);
CREATE TABLE article_keyword(key BLOB NOT NULL, article INT NOT NULL,
  PRIMARY KEY(key, article)) WITHOUT ROWID;
CREATE TABLE keyword(id INTEGER PRIMARY KEY, name BLOB, count INT, name_key BLOB NOT NULL);
CREATE UNIQUE INDEX keyword_name ON keyword(name_key);
CREATE UNIQUE INDEX keyword_usage ON keyword(count, name_key);
CREATE TABLE location(id INTEGER PRIMARY KEY, name BLOB, month INT, day INT, year INT,
  major INT, minor INT, count INT, name_key BLOB NOT NULL);
CREATE UNIQUE INDEX location_name ON location(name_key);
CREATE UNIQUE INDEX location_usage ON location(count, name_key);
CREATE TABLE numrecs(file INTEGER PRIMARY KEY, n INT);
INSERT INTO numrecs VALUES(2, 0), (6, 0), (9, 0);
)";

}  // namespace

SqliteCatalogue::SqliteCatalogue(const std::string& path) {
    std::remove(path.c_str());
    Check(sqlite3_open(path.c_str(), &db_), db_, "open");
    exec(kSchema);
    insertArticle_ = prepare(
        "INSERT INTO article(name, location, month, day, year, major, minor, page, "
        "description, keywords, name_key, location_key) VALUES(?,?,?,?,?,?,?,?,?,?,?,?)");
    insertArticleKeyword_ = prepare("INSERT INTO article_keyword(key, article) VALUES(?, ?)");
    countKeyword_ = prepare("UPDATE keyword SET count = count + 1 WHERE name_key = ?");
    insertKeyword_ = prepare("INSERT INTO keyword(name, count, name_key) VALUES(?, 1, ?)");
    countLocation_ = prepare("UPDATE location SET count = count + 1 WHERE name_key = ?");
    insertLocation_ = prepare(
        "INSERT INTO location(name, month, day, year, major, minor, count, name_key) "
        "VALUES(?,?,?,?,?,?,1,?)");
    bumpCount_ = prepare("UPDATE numrecs SET n = n + 1 WHERE file = ?");
    const char* columns =
        "SELECT name, location, month, day, year, major, minor, page, description, keywords "
        "FROM article ";
    byName_ = prepare((std::string(columns) + "ORDER BY name_key").c_str());
    page_ = prepare((std::string(columns) + "ORDER BY name_key LIMIT ? OFFSET ?").c_str());
    byKeyword_ = prepare("SELECT article FROM article_keyword WHERE key = ? ORDER BY key, article");
    byLocation_ = prepare(
        "SELECT id FROM article WHERE location_key >= ? AND location_key <= ? "
        "ORDER BY location_key, id");
    count_ = prepare("SELECT n FROM numrecs WHERE file = ?");
}

SqliteCatalogue::~SqliteCatalogue() {
    for (sqlite3_stmt* st : statements_) {
        sqlite3_finalize(st);
    }
    sqlite3_close(db_);
}

sqlite3_stmt* SqliteCatalogue::prepare(const char* sql) {
    sqlite3_stmt* st = nullptr;
    Check(sqlite3_prepare_v2(db_, sql, -1, &st, nullptr), db_, sql);
    statements_.push_back(st);
    return st;
}

void SqliteCatalogue::exec(const char* sql) {
    Check(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), db_, sql);
}

std::size_t SqliteCatalogue::Import(const std::string& exchangePath) {
    std::unique_ptr<exchange::ExchangeInput> in = exchange::ExchangeInput::Open(exchangePath);
    if (!in) {
        throw std::runtime_error("cannot open " + exchangePath);
    }
    auto record = std::make_unique<store::ArticleRecord>();
    auto step = [this](sqlite3_stmt* st) {
        int rc = sqlite3_step(st);
        sqlite3_reset(st);
        return rc;
    };
    auto bump = [&](int file) {
        sqlite3_bind_int(bumpCount_, 1, file);
        step(bumpCount_);
    };
    std::size_t added = 0;
    exec("BEGIN");
    for (;;) {
        exchange::LineOutcome o = exchange::ReadExchangeLine(*in, *record);
        if (o.bad() || o.end == exchange::LineEnd::FileEnded) {
            break;
        }
        if (o.end != exchange::LineEnd::Complete) {
            continue;
        }
        const store::ArticleRecord& r = *record;
        std::string keywords;
        for (const auto& slot : r.keywords) {
            if (slot[0] != '\0') {
                keywords += store::TextOf(slot);
                keywords += '\t';
            }
        }
        const store::ArticleNameKey nameKey = store::MakeArticleNameKey(r);
        const store::ArticleLocationKey locationKey = store::MakeArticleLocationKey(r);
        sqlite3_stmt* st = insertArticle_;
        BindText(st, 1, store::TextOf(r.name));
        BindText(st, 2, store::TextOf(r.location));
        sqlite3_bind_int(st, 3, r.month);
        sqlite3_bind_int(st, 4, r.day);
        sqlite3_bind_int(st, 5, r.year);
        sqlite3_bind_int(st, 6, r.volumeMajor);
        sqlite3_bind_int(st, 7, r.volumeMinor);
        sqlite3_bind_int(st, 8, r.page);
        BindText(st, 9, store::TextOf(r.description));
        BindText(st, 10, keywords);
        BindBytes(st, 11, nameKey.data(), nameKey.size());
        BindBytes(st, 12, locationKey.data(), 69);  // without the position part
        if (step(st) != SQLITE_DONE) {
            break;  // a duplicate ends the import
        }
        const sqlite3_int64 id = sqlite3_last_insert_rowid(db_);
        bump(store::kArticleData);

        const store::LocationNameKey locationName = store::MakeLocationNameKey(
            store::TextOf(r.location), r.month, r.day, r.year, r.volumeMajor, r.volumeMinor);
        BindBytes(countLocation_, 1, locationName.data(), locationName.size());
        step(countLocation_);
        if (sqlite3_changes(db_) == 0) {
            st = insertLocation_;
            BindText(st, 1, store::TextOf(r.location));
            sqlite3_bind_int(st, 2, r.month);
            sqlite3_bind_int(st, 3, r.day);
            sqlite3_bind_int(st, 4, r.year);
            sqlite3_bind_int(st, 5, r.volumeMajor);
            sqlite3_bind_int(st, 6, r.volumeMinor);
            BindBytes(st, 7, locationName.data(), locationName.size());
            step(st);
            bump(store::kLocationData);
        }

        std::vector<std::size_t> slots;
        const std::vector<store::ArticleKeywordKey> keys = store::DistinctKeywordKeys(r, &slots);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            BindBytes(insertArticleKeyword_, 1, keys[i].data(), store::kKeywordNameKeyLength);
            sqlite3_bind_int64(insertArticleKeyword_, 2, id);
            step(insertArticleKeyword_);
            BindBytes(countKeyword_, 1, keys[i].data(), store::kKeywordNameKeyLength);
            step(countKeyword_);
            if (sqlite3_changes(db_) == 0) {
                BindText(insertKeyword_, 1, store::TextOf(r.keywords[slots[i]]));
                BindBytes(insertKeyword_, 2, keys[i].data(), store::kKeywordNameKeyLength);
                step(insertKeyword_);
                bump(store::kKeywordData);
            }
        }
        ++added;
    }
    exec("COMMIT");
    return added;
}

void SqliteCatalogue::readRow(sqlite3_stmt* st, store::ArticleRecord* r) {
    *r = store::ArticleRecord{};
    store::SetText(r->name, Column(st, 0));
    store::SetText(r->location, Column(st, 1));
    r->month = static_cast<std::uint8_t>(sqlite3_column_int(st, 2));
    r->day = static_cast<std::uint8_t>(sqlite3_column_int(st, 3));
    r->year = static_cast<std::uint8_t>(sqlite3_column_int(st, 4));
    r->volumeMajor = static_cast<std::uint8_t>(sqlite3_column_int(st, 5));
    r->volumeMinor = static_cast<std::uint8_t>(sqlite3_column_int(st, 6));
    r->page = static_cast<std::int16_t>(sqlite3_column_int(st, 7));
    store::SetText(r->description, Column(st, 8));
    std::string_view keywords = Column(st, 9);
    std::size_t slot = 0;
    while (!keywords.empty() && slot < store::kKeywordSlots) {
        const std::size_t tab = keywords.find('\t');
        store::SetText(r->keywords[slot++], keywords.substr(0, tab));
        keywords.remove_prefix(tab == std::string_view::npos ? keywords.size() : tab + 1);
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

void SqliteCatalogue::KeywordSearch(std::string_view keyword, std::vector<std::int64_t>* out) {
    const store::KeywordNameKey key = store::MakeKeywordNameKey(keyword);
    BindBytes(byKeyword_, 1, key.data(), key.size());
    while (sqlite3_step(byKeyword_) == SQLITE_ROW) {
        out->push_back(sqlite3_column_int64(byKeyword_, 0));
    }
    sqlite3_reset(byKeyword_);
}

void SqliteCatalogue::LocationSearch(std::string_view location, std::vector<std::int64_t>* out) {
    std::uint8_t low[69], high[69];
    store::PutKeyText(low, store::kKeyTextWidth, location);
    std::memcpy(high, low, 64);
    std::memset(low + 64, 0, 5);
    std::memset(high + 64, 0xFF, 5);
    BindBytes(byLocation_, 1, low, sizeof low);
    BindBytes(byLocation_, 2, high, sizeof high);
    while (sqlite3_step(byLocation_) == SQLITE_ROW) {
        out->push_back(sqlite3_column_int64(byLocation_, 0));
    }
    sqlite3_reset(byLocation_);
}

std::size_t SqliteCatalogue::Page(int percent, int rows, store::ArticleRecord* last) {
    const std::int64_t offset = Count(store::kArticleData) * percent / 100;
    sqlite3_bind_int(page_, 1, rows);
    sqlite3_bind_int64(page_, 2, offset);
    std::size_t n = 0;
    while (sqlite3_step(page_) == SQLITE_ROW) {
        readRow(page_, last);
        ++n;
    }
    sqlite3_reset(page_);
    return n;
}

std::int64_t SqliteCatalogue::Count(int offset) {
    sqlite3_bind_int(count_, 1, offset);
    std::int64_t n = sqlite3_step(count_) == SQLITE_ROW ? sqlite3_column_int64(count_, 0) : -1;
    sqlite3_reset(count_);
    return n;
}

}  // namespace bench
