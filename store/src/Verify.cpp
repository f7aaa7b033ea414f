#include "Verify.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "Ops.h"
#include "Report.h"
#include "store/Records.h"
#include "tabrixdb/tabrixdb.h"

namespace store {

using internal::Format;

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Entry {
    RecPos position;
    Bytes key;
};

// Every entry of an index in key order, walked with the handler's calls
// directly so that nothing is reported to the user.
std::vector<Entry> AllEntries(int indexFile, std::size_t keyLength,
                              std::vector<std::string>* problems) {
    std::vector<Entry> entries;
    Bytes key(kMaxKeyLength, 0);
    for (RecPos p = tabrixdb::FRSKEY(indexFile, key.data()); p != 0;
         p = tabrixdb::NXTKEY(indexFile, key.data())) {
        entries.push_back({p, Bytes(key.begin(), key.begin() + keyLength)});
    }
    if (tabrixdb::uerr_cod() != 0) {
        problems->push_back(
            Format("index %d: walk ended with error %d", indexFile, tabrixdb::uerr_cod()));
    }
    const std::int32_t counted = tabrixdb::IDXENT(indexFile);
    if (counted != static_cast<std::int32_t>(entries.size())) {
        problems->push_back(Format("index %d: holds %zu entries but counts %d", indexFile,
                                   entries.size(), counted));
    }
    return entries;
}

template <std::size_t N>
Bytes ToBytes(const std::array<std::uint8_t, N>& key, std::size_t length = N) {
    return Bytes(key.begin(), key.begin() + length);
}

struct Article {
    std::string name;
    Bytes locationKey;               // ArticleLocationKey without the position
    Bytes locationNameKey;           // the LocationNameKey it counts in
    std::vector<Bytes> keywordKeys;  // ArticleKeywordKeys without the position
    int locationEntries = 0;
    std::map<Bytes, int> keywordEntries;
};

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

// Checks the keyword or location records against the counts recounted from
// the articles. Decode reads a stored record into (name, count, name key,
// usage key).
template <typename Record, typename Decode, typename KeysOf>
void CheckCountedRecords(int dataFile, std::size_t bufferSize, const char* what,
                         std::size_t nameKeyLength, std::size_t usageKeyLength,
                         const std::map<Bytes, int>& expected, Decode decode, KeysOf keysOf,
                         std::vector<std::string>* problems) {
    const std::vector<Entry> names = AllEntries(dataFile + 1, nameKeyLength, problems);
    const std::vector<Entry> usages = AllEntries(dataFile + 2, usageKeyLength, problems);
    std::map<Bytes, RecPos> usageEntries;
    for (const Entry& e : usages) usageEntries[e.key] = e.position;

    std::set<Bytes> seen;
    std::set<RecPos> positions;
    for (const Entry& e : names) {
        if (!positions.insert(e.position).second) {
            problems->push_back(Format("%s at %u has more than one name entry", what, e.position));
            continue;
        }
        Bytes buffer(bufferSize, 0);
        const int rc = tabrixdb::RDVREC(dataFile, e.position, buffer.data(),
                                        static_cast<std::uint32_t>(bufferSize));
        if (rc != 0) {
            problems->push_back(Format("%s at %u cannot be read (error %d)", what, e.position, rc));
            continue;
        }
        Record record;
        decode(buffer.data(), buffer.size(), &record);
        const auto keys = keysOf(record);
        const std::string name(TextOf(record.name));
        if (ToBytes(keys.name) != e.key) {
            problems->push_back(Format("%s '%s' at %u: name entry does not match the record", what,
                                       name.c_str(), e.position));
        }
        seen.insert(e.key);
        const auto usage = usageEntries.find(ToBytes(keys.usage));
        if (usage == usageEntries.end() || usage->second != e.position) {
            problems->push_back(Format("%s '%s' at %u: no usage entry for count %d", what,
                                       name.c_str(), e.position, record.count));
        }
        if (record.count <= 0) {
            problems->push_back(
                Format("%s '%s' at %u has count %d", what, name.c_str(), e.position, record.count));
        }
        const auto want = expected.find(e.key);
        const int used = want == expected.end() ? 0 : want->second;
        if (record.count != used) {
            problems->push_back(Format("%s '%s' at %u: count %d, used by %d articles", what,
                                       name.c_str(), e.position, record.count, used));
        }
    }
    if (usages.size() != names.size()) {
        problems->push_back(Format("%s: %zu name entries but %zu usage entries", what, names.size(),
                                   usages.size()));
    }
    for (const auto& [key, used] : expected) {
        if (seen.count(key) == 0) {
            const std::string name(reinterpret_cast<const char*>(key.data()), kKeyTextWidth);
            problems->push_back(
                Format("%s '%s' used by %d articles has no record", what, name.c_str(), used));
        }
    }
    CheckNumRecs(dataFile, names.size(), what, problems);
}

}  // namespace

std::vector<std::string> VerifyCatalogue(int nBaseFile) {
    std::vector<std::string> problems;
    const int articleData = nBaseFile + kArticleData;

    // Articles, by their name entries.
    std::map<RecPos, Article> articles;
    for (const Entry& e :
         AllEntries(nBaseFile + kArticleNameIndex, kArticleNameKeyLength, &problems)) {
        if (articles.count(e.position) != 0) {
            problems.push_back(Format("article at %u has more than one name entry", e.position));
            continue;
        }
        Bytes buffer(kMaxStoredArticleSize, 0);
        const int rc = tabrixdb::RDVREC(articleData, e.position, buffer.data(),
                                        static_cast<std::uint32_t>(buffer.size()));
        if (rc != 0) {
            problems.push_back(Format("article at %u cannot be read (error %d)", e.position, rc));
            continue;
        }
        ArticleRecord record;
        DecodeArticleRecord(buffer.data(), buffer.size(), &record);
        Article& article = articles[e.position];
        article.name = std::string(TextOf(record.name));
        if (ToBytes(MakeArticleNameKey(record)) != e.key) {
            problems.push_back(Format("article '%s' at %u: name entry does not match the record",
                                      article.name.c_str(), e.position));
        }
        article.locationKey =
            ToBytes(MakeArticleLocationKey(record), kArticleLocationKeyLength - 4);
        article.locationNameKey =
            ToBytes(MakeLocationNameKey(TextOf(record.location), record.month, record.day,
                                        record.year, record.volumeMajor, record.volumeMinor));
        for (const ArticleKeywordKey& key : DistinctKeywordKeys(record)) {
            article.keywordKeys.push_back(ToBytes(key, kArticleKeywordKeyLength - 4));
        }
    }

    // Location entries: one per article, matching its location and issue.
    for (const Entry& e :
         AllEntries(nBaseFile + kArticleLocationIndex, kArticleLocationKeyLength, &problems)) {
        const Bytes key(e.key.begin(), e.key.end() - 4);
        const auto it = articles.find(e.position);
        if (GetBigEndian32(&e.key[kArticleLocationKeyLength - 4]) != e.position) {
            problems.push_back(
                Format("location entry at %u: position bytes do not match", e.position));
        }
        if (it == articles.end()) {
            problems.push_back(
                Format("location entry points at %u, which is no article", e.position));
        } else if (it->second.locationKey != key) {
            problems.push_back(Format("article '%s' at %u: location entry does not match",
                                      it->second.name.c_str(), e.position));
        } else {
            ++it->second.locationEntries;
        }
    }

    // Keyword entries: one per distinct keyword of each article.
    for (const Entry& e :
         AllEntries(nBaseFile + kArticleKeywordIndex, kArticleKeywordKeyLength, &problems)) {
        const Bytes key(e.key.begin(), e.key.end() - 4);
        const auto it = articles.find(e.position);
        if (GetBigEndian32(&e.key[kArticleKeywordKeyLength - 4]) != e.position) {
            problems.push_back(
                Format("keyword entry at %u: position bytes do not match", e.position));
        }
        if (it == articles.end()) {
            problems.push_back(
                Format("keyword entry points at %u, which is no article", e.position));
        } else {
            ++it->second.keywordEntries[key];
        }
    }

    std::map<Bytes, int> keywordUse;
    std::map<Bytes, int> locationUse;
    for (const auto& [position, article] : articles) {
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
            ++keywordUse[key];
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
        ++locationUse[article.locationNameKey];
    }
    CheckNumRecs(articleData, articles.size(), "article", &problems);

    CheckCountedRecords<KeywordRecord>(
        nBaseFile + kKeywordData, kMaxStoredKeywordSize, "keyword", kKeywordNameKeyLength,
        kKeywordUsageKeyLength, keywordUse, DecodeKeywordRecord,
        [](const KeywordRecord& r) { return MakeKeywordKeys(r); }, &problems);
    CheckCountedRecords<LocationRecord>(
        nBaseFile + kLocationData, kMaxStoredLocationSize, "location", kLocationNameKeyLength,
        kLocationUsageKeyLength, locationUse, DecodeLocationRecord,
        [](const LocationRecord& r) { return MakeLocationKeys(r); }, &problems);
    return problems;
}

namespace internal {

std::vector<std::string> VerifyContents(const std::string& path, int nBaseFile,
                                        std::vector<std::string>* flagLines) {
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
    problems.insert(problems.begin(), flags.begin(), flags.end());
    return problems;
}

}  // namespace store
