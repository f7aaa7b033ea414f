// Catalogue records, their stored forms, the seven index keys and the file
// numbers of a catalogue.
//
// Byte layouts (integers in stored records are little-endian; counts in keys
// and the record positions that the handler appends to keys are most
// significant byte first):
//
//   stored article   0 month | 1 day | 2 year | 3 vol major | 4 vol minor |
//                    5-6 page | 7.. text NUL
//                    text = name TAB location TAB description TAB
//                           { keyword TAB } for every non-empty slot;
//                    an empty description is stored as " ".
//   stored keyword   0-3 usage count | 4.. name NUL
//   stored location  0 month | 1 day | 2 year | 3 vol major | 4 vol minor |
//                    5-8 usage count | 9.. name NUL
//
//   ArticleNameKey     (197) 0-126 name | 127 NUL | 128-190 location | 191 NUL |
//                            192 vol major | 193 vol minor | 194 month | 195 day | 196 year
//   ArticleLocationKey  (73) 0-62 location | 63 NUL | 64 vol major | 65 vol minor |
//                            66 month | 67 day | 68 year | 69-72 position
//   ArticleKeywordKey   (68) 0-62 keyword | 63 NUL | 64-67 position
//   KeywordNameKey      (64) 0-62 keyword | 63 NUL
//   KeywordUsageKey     (68) 0-3 count | 4-66 keyword | 67 NUL
//   LocationNameKey     (69) 0-62 location | 63 NUL | 64 vol major | 65 vol minor |
//                            66 year | 67 month | 68 day
//   LocationUsageKey    (73) 0-3 count | 4-66 location | 67 NUL | 68 vol major |
//                            69 vol minor | 70 year | 71 month | 72 day
//
// Note the two issue orders: article keys run volume major, volume minor,
// month, day, year; location keys volume major, volume minor, year, month, day.
//
// A text part of a key is filled with spaces, closed by a NUL, the text is
// copied over its start and the whole part is upper-cased with code page 1252
// upper-casing, so that texts differing only in letter case give one key.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "store/Status.h"

namespace store {

// ---------------------------------------------------------------------------
// File numbers. A catalogue occupies nBaseFile + 0 .. nBaseFile + 11, where
// nBaseFile = slot * kFilesPerCatalogue.
enum FileOffset : int {
    kHostFile = 0,
    kMemberDirectory = 1,  // kept by the handler; the store asks it nothing but its count
    kArticleData = 2,
    kArticleNameIndex = 3,
    kArticleLocationIndex = 4,
    kArticleKeywordIndex = 5,
    kKeywordData = 6,
    kKeywordNameIndex = 7,
    kKeywordUsageIndex = 8,
    kLocationData = 9,
    kLocationNameIndex = 10,
    kLocationUsageIndex = 11,
};
inline constexpr int kFilesPerCatalogue = 12;
inline constexpr int kMaxCatalogues = 5;

// ---------------------------------------------------------------------------
// Field widths of the in-memory records (each includes the closing NUL).
inline constexpr std::size_t kNameSize = 128;
inline constexpr std::size_t kLocationSize = 64;
inline constexpr std::size_t kKeywordSize = 64;
inline constexpr std::size_t kDescriptionSize = 1024;
inline constexpr std::size_t kKeywordSlots = 100;

// Month codes: 0 none, 1-12 January to December, 13 Spring, 14 Summer,
// 15 Fall, 16 Winter.
inline constexpr std::uint8_t kLastMonthCode = 16;
// Pages run from 0 to the largest 16-bit signed value.
inline constexpr std::int16_t kMaxPage = 32767;

struct ArticleRecord {
    char name[kNameSize] = {};
    char location[kLocationSize] = {};
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint8_t year = 0;  // the year minus 1900, 0 for none (display/Year.h)
    std::uint8_t volumeMajor = 0;
    std::uint8_t volumeMinor = 0;
    std::int16_t page = 0;
    char keywords[kKeywordSlots][kKeywordSize] = {};  // "" = empty slot
    char description[kDescriptionSize] = {};

    // Every byte of the text fields counts, also after their NUL.
    bool operator==(const ArticleRecord&) const = default;
};

struct KeywordRecord {
    char name[kKeywordSize] = {};
    std::int32_t count = 0;

    bool operator==(const KeywordRecord&) const = default;
};

struct LocationRecord {
    char name[kLocationSize] = {};
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint8_t year = 0;
    std::uint8_t volumeMajor = 0;
    std::uint8_t volumeMinor = 0;
    std::int32_t count = 0;

    bool operator==(const LocationRecord&) const = default;
};

// The issue (month, day, year, volume) of one record or key given to another.
template <typename From, typename To>
void CopyIssue(const From& from, To& to) {
    to.month = from.month;
    to.day = from.day;
    to.year = from.year;
    to.volumeMajor = from.volumeMajor;
    to.volumeMinor = from.volumeMinor;
}

// The text of a fixed-width field: up to its first NUL, at most N - 1 bytes.
template <std::size_t N>
std::string_view TextOf(const char (&field)[N]) {
    return std::string_view(field, ::strnlen(field, N - 1));
}

// Copies text into a fixed-width field, cut to N - 1 bytes and NUL-filled.
// Returns false when the text had to be cut.
template <std::size_t N>
bool SetText(char (&field)[N], std::string_view text) {
    const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), n);
    return n == text.size();
}

// ---------------------------------------------------------------------------
// Stored forms.

// Largest stored article: 7 bytes of issue and page, then a 127-character
// name, a 63-character location, a 1023-character description and 100
// keywords of 63 characters, each followed by its TAB, and the NUL.
inline constexpr std::size_t kMaxStoredArticleSize =
    7 + kNameSize + kLocationSize + kDescriptionSize + kKeywordSlots * kKeywordSize + 1;
static_assert(kMaxStoredArticleSize == 7624);
inline constexpr std::size_t kMaxStoredKeywordSize = 4 + kKeywordSize;    // 68
inline constexpr std::size_t kMaxStoredLocationSize = 9 + kLocationSize;  // 73

// The stored record. Its length is 8 + the length of the text for an
// article, 5 + the length of the name for a keyword and 10 + the length of
// the name for a location (each text cut to its field width).
std::vector<std::uint8_t> EncodeArticleRecord(const ArticleRecord& record);
std::vector<std::uint8_t> EncodeKeywordRecord(const KeywordRecord& record);
std::vector<std::uint8_t> EncodeLocationRecord(const LocationRecord& record);

// Parse a stored record of `size` bytes. Never reads past `size`; a text that
// has no NUL within `size` ends there. A stored article's text is split at
// TABs (runs of TABs count as one): name (kept when shorter than 128, else
// ""), location (shorter than 64), description (shorter than 1024 and not
// " "), then one piece per keyword slot (a piece of 64 or more leaves its slot
// "" but uses it), at most 100. Returns false when `size` is too small for
// the fixed part (the record is then left empty).
bool DecodeArticleRecord(const std::uint8_t* data, std::size_t size, ArticleRecord* record);
bool DecodeKeywordRecord(const std::uint8_t* data, std::size_t size, KeywordRecord* record);
bool DecodeLocationRecord(const std::uint8_t* data, std::size_t size, LocationRecord* record);

// ---------------------------------------------------------------------------
// Keys.
inline constexpr std::size_t kArticleNameKeyLength = 197;
inline constexpr std::size_t kArticleLocationKeyLength = 73;
inline constexpr std::size_t kArticleKeywordKeyLength = 68;
inline constexpr std::size_t kKeywordNameKeyLength = 64;
inline constexpr std::size_t kKeywordUsageKeyLength = 68;
inline constexpr std::size_t kLocationNameKeyLength = 69;
inline constexpr std::size_t kLocationUsageKeyLength = 73;
// Width of the text part of the keyword and location keys (without its NUL).
inline constexpr std::size_t kKeyTextWidth = 63;
// Longest key of any index (a buffer that may receive a key of any index).
inline constexpr std::size_t kMaxKeyLength = kArticleNameKeyLength;

using ArticleNameKey = std::array<std::uint8_t, kArticleNameKeyLength>;
using ArticleLocationKey = std::array<std::uint8_t, kArticleLocationKeyLength>;
using ArticleKeywordKey = std::array<std::uint8_t, kArticleKeywordKeyLength>;
using KeywordNameKey = std::array<std::uint8_t, kKeywordNameKeyLength>;
using KeywordUsageKey = std::array<std::uint8_t, kKeywordUsageKeyLength>;
using LocationNameKey = std::array<std::uint8_t, kLocationNameKeyLength>;
using LocationUsageKey = std::array<std::uint8_t, kLocationUsageKeyLength>;

// Writes a key text part: `width` bytes of the text, space-padded and
// upper-cased, followed by a NUL at part[width]. A text longer than `width`
// is cut.
void PutKeyText(std::uint8_t* part, std::size_t width, std::string_view text);

// The article keys. The position bytes of the two duplicates-index keys are
// left 0; the handler writes them when the entry is added.
ArticleNameKey MakeArticleNameKey(const ArticleRecord& record);
ArticleLocationKey MakeArticleLocationKey(const ArticleRecord& record);
ArticleLocationKey MakeArticleLocationKey(std::string_view location, std::uint8_t month,
                                          std::uint8_t day, std::uint8_t year,
                                          std::uint8_t volumeMajor, std::uint8_t volumeMinor);
ArticleKeywordKey MakeArticleKeywordKey(std::string_view keyword);

// The keys of each distinct keyword of an article, in the order of the slot
// in which each first occurs: keywords that differ only in letter case or in
// trailing blanks give one key. `slots` receives the slot of each key.
std::vector<ArticleKeywordKey> DistinctKeywordKeys(const ArticleRecord& record,
                                                   std::vector<std::size_t>* slots = nullptr);

// The ArticleNameKey of the article a stored record of `size` bytes holds,
// without decoding the rest of it: MakeArticleNameKey of what
// DecodeArticleRecord would read. false when `size` is too small for the
// fixed part.
bool StoredArticleNameKey(const std::uint8_t* data, std::size_t size, ArticleNameKey* key);

KeywordNameKey MakeKeywordNameKey(std::string_view keyword);
LocationNameKey MakeLocationNameKey(std::string_view location, std::uint8_t month, std::uint8_t day,
                                    std::uint8_t year, std::uint8_t volumeMajor,
                                    std::uint8_t volumeMinor);

struct KeywordKeys {
    KeywordNameKey name;
    KeywordUsageKey usage;
};
struct LocationKeys {
    LocationNameKey name;
    LocationUsageKey usage;
};
KeywordKeys MakeKeywordKeys(const KeywordRecord& record);
LocationKeys MakeLocationKeys(const LocationRecord& record);

// Most-significant-first 32-bit values, as in count parts of keys and in the
// position part the handler appends to duplicates-index keys.
void PutBigEndian32(std::uint8_t* dst, std::uint32_t value);
std::uint32_t GetBigEndian32(const std::uint8_t* src);

// ---------------------------------------------------------------------------
// Resources kept in the data files.
inline constexpr std::uint32_t kRevisionResourceType = 0x00010001;
inline constexpr std::uint32_t kNumRecsResourceType = 0x00010002;
inline constexpr std::uint32_t kResourceNumber = 1;
inline constexpr std::size_t kRevisionResourceLength = 32;
inline constexpr std::size_t kNumRecsResourceLength = 22;
inline constexpr std::size_t kResourceHeaderLength = 18;  // type, number, 10-byte name

}  // namespace store
