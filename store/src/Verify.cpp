// The store's invariants, checked without holding the catalogue: every index
// is walked in key order, article records are read once, and what is kept
// is a table of the articles by position with, for each, a sum of 64-bit
// hashes and two counters (14 bytes an article).
//
// Steps (the findings come out in this order, as they always have):
//  1. The article name index: each entry's article is read once; the table
//     keeps the articles that could be read (the first entry of a position
//     that has more than one). Each article adds the hash of its location
//     key and of each of its keyword keys to its sum and counts its one
//     location entry and its keywords.
//  2. The location and keyword indexes: each entry of an article in the
//     table takes the hash of its key from the article's sum and counts one
//     entry off. An article whose sum and counters all end at 0 has exactly
//     the entries it should (different keys give different sums but for a
//     chance of 2^-64); the others, in sound catalogues none, are "suspect":
//     their records are read again and their entries collected by walking
//     the two indexes once more, so that each finding is exact.
//  3. The keyword and location records against the numbers of articles that
//     use them: the entries of the article keyword index with one keyword
//     (those of suspect articles replaced by what the articles hold) are the
//     articles that carry it; the keyword name index runs in the same order,
//     so the two are walked side by side. Likewise the location name index
//     beside the article location index, one location name at a time (the
//     two order the issue differently).
#include "Verify.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "Hash.h"
#include "Ops.h"
#include "Report.h"
#include "store/Records.h"
#include "tabrixdb/tabrixdb.h"

namespace store {

using internal::Format;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A shorter `length` cuts off the end of a key, which is how the callers drop the four position
// bytes.
template <std::size_t N>
Bytes ToBytes(const std::array<std::uint8_t, N>& key, std::size_t length = N) {
    return Bytes(key.begin(), key.begin() + length);
}

// The bytes of a key that name the keyword or location: the text and its NUL.
constexpr std::size_t kNamePart = kKeyTextWidth + 1;
constexpr std::size_t kLocationText = kArticleLocationKeyLength - 4;  // without the position
constexpr std::size_t kKeywordText = kArticleKeywordKeyLength - 4;

// Seeded so that a location key and a keyword key never count as one.
constexpr std::uint64_t kLocationSeed = 0x6c6f636174696f6eull;
constexpr std::uint64_t kKeywordSeed = 0x6b6579776f726473ull;

// An index walked entry by entry with the handler's calls directly, so that
// nothing is reported to the user. The handler's walk never gives an entry
// that does not lie past the one before: keys come strictly ascending.
class IndexWalk {
  public:
    IndexWalk(int indexFile, std::size_t keyLength)
        : index_(indexFile), length_(keyLength), key_(kMaxKeyLength, 0) {}

    // The next entry (the first on the first call); false at the end.
    bool Next() {
        if (ended_)
            return false;
        position_ = started_ ? tabrixdb::NXTKEY(index_, key_.data())
                             : tabrixdb::FRSKEY(index_, key_.data());
        started_ = true;
        if (position_ == 0) {
            ended_ = true;
            error_ = tabrixdb::uerr_cod();
            return false;
        }
        ++count_;
        return true;
    }
    RecPos position() const { return position_; }
    const std::uint8_t* key() const { return key_.data(); }
    std::size_t count() const { return count_; }

    // After the end: how the walk ended and whether the index's count of
    // its entries agrees.
    void Finish(std::vector<std::string>* problems) const {
        if (error_ != 0)
            problems->push_back(Format("index %d: walk ended with error %d", index_, error_));
        const std::int32_t counted = tabrixdb::IDXENT(index_);
        if (counted != static_cast<std::int32_t>(count_)) {
            problems->push_back(
                Format("index %d: holds %zu entries but counts %d", index_, count_, counted));
        }
    }

  private:
    int index_;
    std::size_t length_;
    Bytes key_;
    RecPos position_ = 0;
    std::size_t count_ = 0;
    bool started_ = false;
    bool ended_ = false;
    int error_ = 0;
};

// Positions that appear more than once among `all`, sorted.
std::vector<RecPos> Repeated(std::vector<RecPos> all) {
    std::sort(all.begin(), all.end());
    std::vector<RecPos> out;
    for (std::size_t i = 1; i < all.size(); ++i)
        if (all[i] == all[i - 1] && (out.empty() || out.back() != all[i]))
            out.push_back(all[i]);
    return out;
}

bool Contains(const std::vector<RecPos>& sorted, RecPos p) {
    return std::binary_search(sorted.begin(), sorted.end(), p);
}

// The articles that could be read, by position.
class ArticleTable {
  public:
    void Reserve(std::size_t n) { rows_.reserve(n); }
    void Add(RecPos position, std::uint64_t sum, int keywords) {
        Row r{position, {0, 0}, 1, Clamp(keywords)};
        r.SetSum(sum);
        rows_.push_back(r);
    }
    // Once every article is in: sorted for finding.
    void Sort() {
        std::sort(rows_.begin(), rows_.end(),
                  [](const Row& a, const Row& b) { return a.position < b.position; });
    }
    std::size_t size() const { return rows_.size(); }
    // The row of the article at `position`, or -1.
    std::ptrdiff_t Find(RecPos position) const {
        const auto it = std::lower_bound(rows_.begin(), rows_.end(), position,
                                         [](const Row& r, RecPos p) { return r.position < p; });
        return it != rows_.end() && it->position == position ? it - rows_.begin() : -1;
    }
    // An entry of the article with this key hash (location or keyword).
    void TakeLocation(std::ptrdiff_t row, std::uint64_t hash) {
        Row& r = rows_[static_cast<std::size_t>(row)];
        r.SetSum(r.Sum() - hash);
        r.locations = Clamp(r.locations - 1);
    }
    void TakeKeyword(std::ptrdiff_t row, std::uint64_t hash) {
        Row& r = rows_[static_cast<std::size_t>(row)];
        r.SetSum(r.Sum() - hash);
        r.keywords = Clamp(r.keywords - 1);
    }
    // The articles whose entries are not exactly those they should have,
    // by position.
    std::vector<RecPos> Suspects() const {
        std::vector<RecPos> out;
        for (const Row& r : rows_)
            if (r.Sum() != 0 || r.locations != 0 || r.keywords != 0)
                out.push_back(r.position);
        return out;
    }

  private:
    // A counter that stays away from 0 once it has left the range.
    static std::int8_t Clamp(int v) { return static_cast<std::int8_t>(std::clamp(v, -100, 100)); }

    // 16 bytes: the sum in two halves keeps the row 4-byte aligned.
    struct Row {
        RecPos position;
        std::uint32_t sum[2];   // hashes of the keys it has, less those of the entries found
        std::int8_t locations;  // location entries it should have, less those found
        std::int8_t keywords;   // keyword entries likewise

        std::uint64_t Sum() const { return sum[0] | static_cast<std::uint64_t>(sum[1]) << 32; }
        void SetSum(std::uint64_t v) {
            sum[0] = static_cast<std::uint32_t>(v);
            sum[1] = static_cast<std::uint32_t>(v >> 32);
        }
    };
    std::vector<Row> rows_;
};

// What the checks need of one article.
struct Article {
    std::string name;
    Bytes locationKey;               // ArticleLocationKey without the position
    Bytes locationNameKey;           // the LocationNameKey it counts in
    std::vector<Bytes> keywordKeys;  // ArticleKeywordKeys without the position
    int locationEntries = 0;
    // Counted per key, so that a missing, a doubled and a foreign keyword entry can be told apart.
    std::map<Bytes, int> keywordEntries;
};

Article Describe(const ArticleRecord& record) {
    Article a;
    a.name = std::string(TextOf(record.name));
    a.locationKey = ToBytes(MakeArticleLocationKey(record), kLocationText);
    a.locationNameKey =
        ToBytes(MakeLocationNameKey(TextOf(record.location), record.month, record.day, record.year,
                                    record.volumeMajor, record.volumeMinor));
    for (const ArticleKeywordKey& key : DistinctKeywordKeys(record))
        a.keywordKeys.push_back(ToBytes(key, kKeywordText));
    return a;
}

int ReadArticle(int articleData, RecPos position, ArticleRecord* record) {
    Bytes buffer(kMaxStoredArticleSize, 0);
    const int rc = tabrixdb::RDVREC(articleData, position, buffer.data(),
                                    static_cast<std::uint32_t>(buffer.size()));
    if (rc == 0)
        DecodeArticleRecord(buffer.data(), buffer.size(), record);
    return rc;
}

// The location name key an article location key counts in: the same name,
// the issue in the location order (volume major, volume minor, year, month,
// day) instead of the article order (volume major, volume minor, month,
// day, year).
Bytes LocationNameOf(const std::uint8_t* articleLocationKey) {
    Bytes key(articleLocationKey, articleLocationKey + kLocationNameKeyLength);
    key[66] = articleLocationKey[68];
    key[67] = articleLocationKey[66];
    key[68] = articleLocationKey[67];
    return key;
}

void CheckNumRecs(int dataFile, std::size_t records, const char* what,
                  std::vector<std::string>* problems) {
    std::int32_t count = 0;
    const int rc = internal::ReadNumRecs(dataFile, &count);
    if (rc != 0) {
        problems->push_back(Format("%s data file: NumRecs cannot be read (error %d)", what, rc));
    } else if (count != static_cast<std::int32_t>(records)) {
        problems->push_back(
            Format("%s data file: NumRecs is %d but it holds %zu records", what, count, records));
    }
}

// The numbers of articles that use each keyword or location, in the order
// of the name index: keys ascending, each with its count (at least 1).
class UseCounts {
  public:
    virtual ~UseCounts() = default;
    // The next key used by articles; false when there is none.
    virtual bool Next(Bytes* key, int* count) = 0;
};

// Corrections for the suspect articles: their entries taken back, what their
// records hold put in.
using Corrections = std::map<Bytes, int>;

// The walk of an article index with the corrections to merge into it.
class IndexUse : public UseCounts {
  protected:
    IndexUse(int index, std::size_t keyLength, const ArticleTable& articles,
             const Corrections& corrections)
        : walk_(index, keyLength),
          articles_(articles),
          fix_(corrections.begin()),
          fixEnd_(corrections.end()) {
        pending_ = walk_.Next();
    }

    IndexWalk walk_;
    const ArticleTable& articles_;
    Corrections::const_iterator fix_, fixEnd_;
    bool pending_ = false;  // the walk stands on an entry not yet counted
};

// Keywords: the runs of the article keyword index.
class KeywordUse : public IndexUse {
  public:
    KeywordUse(int index, const ArticleTable& articles, const Corrections& corrections)
        : IndexUse(index, kArticleKeywordKeyLength, articles, corrections) {}

    bool Next(Bytes* key, int* count) override {
        while (true) {
            if (!haveRun_ && pending_)
                LoadRun();
            const bool fix = fix_ != fixEnd_;
            if (!haveRun_ && !fix)
                return false;
            int total = 0;
            if (haveRun_ && (!fix || run_ <= fix_->first)) {
                *key = run_;
                total = runCount_;
                haveRun_ = false;
                if (fix && fix_->first == *key)
                    total += (fix_++)->second;
            } else {
                *key = fix_->first;
                total = (fix_++)->second;
            }
            if (total > 0) {
                *count = total;
                return true;
            }
        }
    }

  private:
    void LoadRun() {
        run_.assign(walk_.key(), walk_.key() + kKeywordNameKeyLength);
        runCount_ = 0;
        while (pending_ && std::memcmp(walk_.key(), run_.data(), kKeywordNameKeyLength) == 0) {
            if (articles_.Find(walk_.position()) >= 0)
                ++runCount_;
            pending_ = walk_.Next();
        }
        haveRun_ = true;
    }

    bool haveRun_ = false;
    Bytes run_;
    int runCount_ = 0;
};

// Locations: the article location index one location name at a time, its
// issues put into the location order.
class LocationUse : public IndexUse {
  public:
    LocationUse(int index, const ArticleTable& articles, const Corrections& corrections)
        : IndexUse(index, kArticleLocationKeyLength, articles, corrections) {}

    bool Next(Bytes* key, int* count) override {
        while (true) {
            if (at_ != group_.end()) {
                const auto it = at_++;
                if (it->second > 0) {
                    *key = it->first;
                    *count = it->second;
                    return true;
                }
                continue;
            }
            if (!LoadGroup())
                return false;
        }
    }

  private:
    // The issues of the next location name, of the index and the corrections.
    bool LoadGroup() {
        group_.clear();
        const bool fix = fix_ != fixEnd_;
        if (!pending_ && !fix)
            return false;
        Bytes name;
        if (pending_ && (!fix || std::memcmp(walk_.key(), fix_->first.data(), kNamePart) <= 0))
            name.assign(walk_.key(), walk_.key() + kNamePart);
        else
            name.assign(fix_->first.begin(), fix_->first.begin() + kNamePart);
        while (pending_ && std::memcmp(walk_.key(), name.data(), kNamePart) == 0) {
            if (articles_.Find(walk_.position()) >= 0)
                ++group_[LocationNameOf(walk_.key())];
            pending_ = walk_.Next();
        }
        for (; fix_ != fixEnd_ && std::memcmp(fix_->first.data(), name.data(), kNamePart) == 0;
             ++fix_)
            group_[fix_->first] += fix_->second;
        at_ = group_.begin();
        return true;
    }

    std::map<Bytes, int> group_;
    std::map<Bytes, int>::const_iterator at_ = group_.end();
};

// Checks the keyword or location records against the numbers of articles
// that use them. Decode reads a stored record; KeysOf gives its name and
// usage keys.
template <typename Record, typename Decode, typename KeysOf>
void CheckCountedRecords(int dataFile, std::size_t bufferSize, const char* what,
                         std::size_t nameKeyLength, std::size_t usageKeyLength, UseCounts& used,
                         Decode decode, KeysOf keysOf, std::vector<std::string>* problems) {
    // The name entries' positions first, for those named twice.
    std::vector<RecPos> positions;
    IndexWalk names(dataFile + 1, nameKeyLength);
    while (names.Next()) positions.push_back(names.position());
    names.Finish(problems);
    const std::vector<RecPos> twice = Repeated(std::move(positions));
    // The usage entries: how many, and how far the walk got (an entry past
    // a walk that ended with an error counts as missing).
    IndexWalk usages(dataFile + 2, usageKeyLength);
    Bytes lastUsage;
    while (usages.Next()) lastUsage.assign(usages.key(), usages.key() + usageKeyLength);
    usages.Finish(problems);

    std::set<RecPos> named;  // of the positions named twice, those met
    std::vector<std::string> unused;
    Bytes expectedKey;
    int expectedCount = 0;
    bool expecting = used.Next(&expectedKey, &expectedCount);
    // The articles' keys below `key` have no record; returns the count of
    // articles that use `key` and steps past it.
    auto usersOf = [&](const Bytes& key, bool recorded) {
        while (expecting && expectedKey < key) {
            unused.push_back(
                Format("%s '%s' used by %d articles has no record", what,
                       std::string(reinterpret_cast<const char*>(expectedKey.data()), kKeyTextWidth)
                           .c_str(),
                       expectedCount));
            expecting = used.Next(&expectedKey, &expectedCount);
        }
        int users = 0;
        if (expecting && expectedKey == key) {
            users = expectedCount;
            if (!recorded)
                unused.push_back(Format(
                    "%s '%s' used by %d articles has no record", what,
                    std::string(reinterpret_cast<const char*>(key.data()), kKeyTextWidth).c_str(),
                    users));
            expecting = used.Next(&expectedKey, &expectedCount);
        }
        return users;
    };

    IndexWalk walk(dataFile + 1, nameKeyLength);
    Bytes buffer(bufferSize, 0);
    while (walk.Next()) {
        const RecPos position = walk.position();
        const Bytes entryKey(walk.key(), walk.key() + nameKeyLength);
        if (Contains(twice, position) && !named.insert(position).second) {
            problems->push_back(Format("%s at %u has more than one name entry", what, position));
            usersOf(entryKey, false);
            continue;
        }
        std::fill(buffer.begin(), buffer.end(), 0);
        const int rc = tabrixdb::RDVREC(dataFile, position, buffer.data(),
                                        static_cast<std::uint32_t>(bufferSize));
        if (rc != 0) {
            problems->push_back(Format("%s at %u cannot be read (error %d)", what, position, rc));
            usersOf(entryKey, false);
            continue;
        }
        Record record;
        decode(buffer.data(), buffer.size(), &record);
        const auto keys = keysOf(record);
        const std::string name(TextOf(record.name));
        if (ToBytes(keys.name) != entryKey) {
            problems->push_back(Format("%s '%s' at %u: name entry does not match the record", what,
                                       name.c_str(), position));
        }
        const Bytes usageKey = ToBytes(keys.usage);
        const RecPos usage = lastUsage.empty() || usageKey > lastUsage
                                 ? 0
                                 : tabrixdb::EQLKEY(dataFile + 2, usageKey.data());
        if (usage == 0 || usage != position) {
            problems->push_back(Format("%s '%s' at %u: no usage entry for count %d", what,
                                       name.c_str(), position, record.count));
        }
        if (record.count <= 0) {
            problems->push_back(
                Format("%s '%s' at %u has count %d", what, name.c_str(), position, record.count));
        }
        const int users = usersOf(entryKey, true);
        if (record.count != users) {
            problems->push_back(Format("%s '%s' at %u: count %d, used by %d articles", what,
                                       name.c_str(), position, record.count, users));
        }
    }
    usersOf(Bytes(kMaxKeyLength, 0xFF), false);
    if (usages.count() != names.count()) {
        problems->push_back(Format("%s: %zu name entries but %zu usage entries", what,
                                   names.count(), usages.count()));
    }
    problems->insert(problems->end(), unused.begin(), unused.end());
    CheckNumRecs(dataFile, names.count(), what, problems);
}

}  // namespace

std::vector<std::string> VerifyCatalogue(int nBaseFile) {
    std::vector<std::string> problems;
    const int articleData = nBaseFile + kArticleData;
    const int nameIndex = nBaseFile + kArticleNameIndex;
    const int locationIndex = nBaseFile + kArticleLocationIndex;
    const int keywordIndex = nBaseFile + kArticleKeywordIndex;

    // 1. Articles, by their name entries: first where they are, for the
    // positions named twice.
    std::vector<RecPos> positions;
    {
        IndexWalk names(nameIndex, kArticleNameKeyLength);
        while (names.Next()) positions.push_back(names.position());
        names.Finish(&problems);
    }
    ArticleTable articles;
    articles.Reserve(positions.size());
    const std::vector<RecPos> twice = Repeated(std::move(positions));
    {
        std::set<RecPos> read;  // of the positions named twice, those read
        IndexWalk names(nameIndex, kArticleNameKeyLength);
        ArticleRecord record;
        while (names.Next()) {
            const RecPos position = names.position();
            const bool repeated = Contains(twice, position);
            if (repeated && read.count(position) != 0) {
                problems.push_back(Format("article at %u has more than one name entry", position));
                continue;
            }
            const int rc = ReadArticle(articleData, position, &record);
            if (rc != 0) {
                problems.push_back(Format("article at %u cannot be read (error %d)", position, rc));
                continue;
            }
            if (repeated)
                read.insert(position);
            if (std::memcmp(MakeArticleNameKey(record).data(), names.key(),
                            kArticleNameKeyLength) != 0) {
                problems.push_back(
                    Format("article '%s' at %u: name entry does not match the record",
                           std::string(TextOf(record.name)).c_str(), position));
            }
            const ArticleLocationKey location = MakeArticleLocationKey(record);
            std::uint64_t sum = internal::HashBytes(location.data(), kLocationText, kLocationSeed);
            const std::vector<ArticleKeywordKey> keywords = DistinctKeywordKeys(record);
            for (const ArticleKeywordKey& k : keywords)
                sum += internal::HashBytes(k.data(), kKeywordText, kKeywordSeed);
            articles.Add(position, sum, static_cast<int>(keywords.size()));
        }
    }
    articles.Sort();

    // 2. The location and keyword entries against the articles.
    std::vector<std::string> locationWalk, locationEntries, keywordWalk, keywordEntries;
    auto walkEntries = [&](int index, std::size_t keyLength, const char* what,
                           std::vector<std::string>* walkProblems,
                           std::vector<std::string>* entryProblems, auto take) {
        IndexWalk walk(index, keyLength);
        while (walk.Next()) {
            const RecPos position = walk.position();
            if (GetBigEndian32(walk.key() + keyLength - 4) != position) {
                entryProblems->push_back(
                    Format("%s entry at %u: position bytes do not match", what, position));
            }
            const std::ptrdiff_t row = articles.Find(position);
            if (row < 0) {
                entryProblems->push_back(
                    Format("%s entry points at %u, which is no article", what, position));
            } else {
                take(row, walk.key());
            }
        }
        walk.Finish(walkProblems);
    };
    walkEntries(locationIndex, kArticleLocationKeyLength, "location", &locationWalk,
                &locationEntries, [&](std::ptrdiff_t row, const std::uint8_t* key) {
                    articles.TakeLocation(row,
                                          internal::HashBytes(key, kLocationText, kLocationSeed));
                });
    walkEntries(keywordIndex, kArticleKeywordKeyLength, "keyword", &keywordWalk, &keywordEntries,
                [&](std::ptrdiff_t row, const std::uint8_t* key) {
                    articles.TakeKeyword(row, internal::HashBytes(key, kKeywordText, kKeywordSeed));
                });

    // The suspects, read again, and their entries collected exactly.
    std::map<RecPos, Article> suspects;
    for (const RecPos position : articles.Suspects()) {
        ArticleRecord record;
        if (ReadArticle(articleData, position, &record) == 0)
            suspects.emplace(position, Describe(record));
    }
    Corrections keywordFix, locationFix;
    if (!suspects.empty()) {
        // The location findings are made again, now that the articles whose
        // entries do not match are known.
        locationEntries.clear();
        IndexWalk walk(locationIndex, kArticleLocationKeyLength);
        while (walk.Next()) {
            const RecPos position = walk.position();
            if (GetBigEndian32(walk.key() + kLocationText) != position) {
                locationEntries.push_back(
                    Format("location entry at %u: position bytes do not match", position));
            }
            if (articles.Find(position) < 0) {
                locationEntries.push_back(
                    Format("location entry points at %u, which is no article", position));
                continue;
            }
            const auto suspect = suspects.find(position);
            if (suspect == suspects.end())
                continue;  // its one entry, which matches
            Article& a = suspect->second;
            const Bytes key(walk.key(), walk.key() + kLocationText);
            --locationFix[LocationNameOf(walk.key())];
            if (a.locationKey != key) {
                locationEntries.push_back(Format(
                    "article '%s' at %u: location entry does not match", a.name.c_str(), position));
            } else {
                ++a.locationEntries;
            }
        }
        IndexWalk keywords(keywordIndex, kArticleKeywordKeyLength);
        while (keywords.Next()) {
            const auto suspect = suspects.find(keywords.position());
            if (suspect == suspects.end())
                continue;
            const Bytes key(keywords.key(), keywords.key() + kKeywordText);
            ++suspect->second.keywordEntries[key];
            --keywordFix[key];
        }
    }
    problems.insert(problems.end(), locationWalk.begin(), locationWalk.end());
    problems.insert(problems.end(), locationEntries.begin(), locationEntries.end());
    problems.insert(problems.end(), keywordWalk.begin(), keywordWalk.end());
    problems.insert(problems.end(), keywordEntries.begin(), keywordEntries.end());

    // Every other article has its one location entry and one entry for each
    // of its keywords.
    for (const auto& [position, article] : suspects) {
        if (article.locationEntries != 1) {
            problems.push_back(Format("article '%s' at %u has %d location entries",
                                      article.name.c_str(), position, article.locationEntries));
        }
        for (const Bytes& key : article.keywordKeys) {
            const auto found = article.keywordEntries.find(key);
            const int n = found == article.keywordEntries.end() ? 0 : found->second;
            if (n != 1) {
                const std::string keyword(reinterpret_cast<const char*>(key.data()), kKeyTextWidth);
                problems.push_back(Format("article '%s' at %u has %d entries for keyword '%s'",
                                          article.name.c_str(), position, n, keyword.c_str()));
            }
            // The keyword name key is the article keyword key's text part.
            ++keywordFix[key];
        }
        for (const auto& [key, n] : article.keywordEntries) {
            if (std::find(article.keywordKeys.begin(), article.keywordKeys.end(), key) ==
                article.keywordKeys.end()) {
                problems.push_back(
                    Format("article '%s' at %u has %d entries for a keyword it "
                           "does not carry",
                           article.name.c_str(), position, n));
            }
        }
        ++locationFix[article.locationNameKey];
    }
    CheckNumRecs(articleData, articles.size(), "article", &problems);

    // 3. The records and their counts.
    KeywordUse keywordUse(keywordIndex, articles, keywordFix);
    CheckCountedRecords<KeywordRecord>(
        nBaseFile + kKeywordData, kMaxStoredKeywordSize, "keyword", kKeywordNameKeyLength,
        kKeywordUsageKeyLength, keywordUse, DecodeKeywordRecord,
        [](const KeywordRecord& r) { return MakeKeywordKeys(r); }, &problems);
    LocationUse locationUse(locationIndex, articles, locationFix);
    CheckCountedRecords<LocationRecord>(
        nBaseFile + kLocationData, kMaxStoredLocationSize, "location", kLocationNameKeyLength,
        kLocationUsageKeyLength, locationUse, DecodeLocationRecord,
        [](const LocationRecord& r) { return MakeLocationKeys(r); }, &problems);
    return problems;
}

namespace internal {

std::vector<std::string> VerifyContents(const std::string& path, int nBaseFile,
                                        std::vector<std::string>* flagLines) {
    // Any finding here ends the check, because walking indexes in a file with a damaged structure
    // would give no dependable answers.
    std::vector<std::string> problems = tabrixdb::CheckFileContents(path, flagLines);
    if (!problems.empty())
        return problems;
    // The store's own invariants, read through a read-only open, which
    // writes nothing (not even the update flag) and needs no check first.
    const int rc = OpenFilesQuietly(nBaseFile, path, tabrixdb::kOpenReadOnly);
    if (rc != 0) {
        problems.push_back(Format("%s cannot be opened (error %d)", path.c_str(), rc));
        return problems;
    }
    problems = VerifyCatalogue(nBaseFile);
    // The files are closed whatever the check found, and a failed close is added to the findings
    // instead of replacing them.
    const int closed = CloseFilesQuietly(nBaseFile);
    if (closed != 0) {
        problems.push_back(Format("%s could not be closed (error %d)", path.c_str(), closed));
    }
    return problems;
}

}  // namespace internal

std::vector<std::string> VerifyCatalogueFile(const std::string& path, int nBaseFile) {
    // A file that was not closed properly says so, and its contents are
    // checked all the same.
    std::vector<std::string> flags;
    std::vector<std::string> problems = internal::VerifyContents(path, nBaseFile, &flags);
    // The flag lines go in front of the findings. They are kept in a list of their own until now
    // because VerifyContents stops early on problems, but not on flags.
    problems.insert(problems.begin(), flags.begin(), flags.end());
    return problems;
}

}  // namespace store
