/*
 * Turns article, keyword and location records into the byte strings kept in the data files and
 * back, and builds the fixed-width keys they are looked up by. A stored form is a short binary
 * head followed by text that ends at a NUL; decoding checks the length against that head before it
 * reads on. Key texts go through PutKeyText, which pads and upper-cases them, so records that
 * differ only in letter case get equal keys. The functions share no state, but encoder and decoder
 * must agree on every offset, and so must the two ways of making an article's name key.
 */
#include "store/Records.h"

#include <algorithm>
#include <cassert>

#include "Bytes.h"
#include "platform/Cp1252.h"

namespace store {

using internal::GetLittleEndian32;
using internal::PutLittleEndian16;
using internal::PutLittleEndian32;

namespace {

// Separates the texts of a stored article. A text that held a TAB itself would be read back as two
// pieces.
constexpr std::uint8_t kTab = '\t';

void Append(std::vector<std::uint8_t>* out, std::string_view text) {
    out->insert(out->end(), text.begin(), text.end());
}

// The text that starts at data[0]: up to its NUL or the end of the data.
std::string_view TextAt(const std::uint8_t* data, std::size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    // The view points into the caller's data and lives no longer than it does. Without a NUL it
    // ends after size bytes, so nothing beyond the data is read.
    return std::string_view(text, ::strnlen(text, size));
}

}  // namespace

// The highest byte goes first, so comparing the bytes in order ranks unsigned values by size: 258
// becomes 0, 0, 1, 2 and sorts after 255, which is 0, 0, 0, 255.
void PutBigEndian32(std::uint8_t* dst, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) dst[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

std::uint32_t GetBigEndian32(const std::uint8_t* src) {
    // Each byte is widened to 32 unsigned bits before its shift; as a plain int, a byte of 128 or
    // more moved up 24 places would run into the sign.
    return std::uint32_t{src[0]} << 24 | std::uint32_t{src[1]} << 16 | std::uint32_t{src[2]} << 8 |
           std::uint32_t{src[3]};
}

// ---------------------------------------------------------------------------
// Stored forms.

std::vector<std::uint8_t> EncodeArticleRecord(const ArticleRecord& record) {
    // Seven bytes of head come first: the issue in five, then the page, low byte first. With name
    // A, location B, no description and keywords x and y, the text is A, TAB, B, TAB, blank, TAB,
    // x, TAB, y, TAB, NUL, which makes 18 bytes in all.
    std::vector<std::uint8_t> out(7);
    out[0] = record.month;
    out[1] = record.day;
    out[2] = record.year;
    out[3] = record.volumeMajor;
    out[4] = record.volumeMinor;
    PutLittleEndian16(&out[5], static_cast<std::uint16_t>(record.page));
    Append(&out, TextOf(record.name));
    out.push_back(kTab);
    Append(&out, TextOf(record.location));
    out.push_back(kTab);
    // The description is never stored empty, so that the field separators
    // around it never run together.
    const std::string_view description = TextOf(record.description);
    Append(&out, description.empty() ? std::string_view(" ") : description);
    out.push_back(kTab);
    for (const auto& slot : record.keywords) {
        const std::string_view keyword = TextOf(slot);
        // Empty slots leave no trace, so keywords close up when read back: those in slots 0 and 2
        // return in slots 0 and 1.
        if (keyword.empty())
            continue;
        Append(&out, keyword);
        out.push_back(kTab);
    }
    out.push_back(0);
    assert(out.size() <= kMaxStoredArticleSize);
    return out;
}

std::vector<std::uint8_t> EncodeKeywordRecord(const KeywordRecord& record) {
    std::vector<std::uint8_t> out(4);
    PutLittleEndian32(&out[0], static_cast<std::uint32_t>(record.count));
    Append(&out, TextOf(record.name));
    out.push_back(0);
    return out;
}

std::vector<std::uint8_t> EncodeLocationRecord(const LocationRecord& record) {
    // The issue takes bytes 0 to 4 in the order GetIssue reads them, the count bytes 5 to 8, and
    // the name starts at 9.
    std::vector<std::uint8_t> out(9);
    out[0] = record.month;
    out[1] = record.day;
    out[2] = record.year;
    out[3] = record.volumeMajor;
    out[4] = record.volumeMinor;
    PutLittleEndian32(&out[5], static_cast<std::uint32_t>(record.count));
    Append(&out, TextOf(record.name));
    out.push_back(0);
    return out;
}

namespace {

// Calls part(piece, text) for the pieces of a stored article's text (0 the
// name, 1 the location, 2 the description, 3.. the keyword slots) up to
// piece `last`: the text is split at TABs, runs of TABs counting as one
// separator.
template <typename Part>
void ForEachPiece(const std::uint8_t* data, std::size_t size, std::size_t last, Part part) {
    // The callers make sure that size is at least 7; below that the unsigned subtraction would
    // wrap round to a huge length.
    const std::string_view text = TextAt(data + 7, size - 7);
    std::size_t piece = 0;
    std::size_t i = 0;
    while (i < text.size() && piece <= last) {
        while (i < text.size() && text[i] == '\t') ++i;
        if (i == text.size())
            break;
        std::size_t end = text.find('\t', i);
        if (end == std::string_view::npos)
            end = text.size();
        // Only texts that are found get a number, so an empty field is not reported and the pieces
        // after it move down by one.
        part(piece++, text.substr(i, end - i));
        i = end;
    }
}

// Copies text into a field that is all NULs already.
template <std::size_t N>
void PutText(char (&field)[N], std::string_view text) {
    // At most N - 1 bytes are copied, so the last byte of the field keeps its NUL.
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// The issue in the first five bytes of a stored article or location.
template <typename Record>
void GetIssue(const std::uint8_t* data, Record* record) {
    record->month = data[0];
    record->day = data[1];
    record->year = data[2];
    record->volumeMajor = data[3];
    record->volumeMinor = data[4];
}

}  // namespace

// The record is cleared before the length check, so a false return leaves it empty. A piece too
// long for its field, counting the NUL, is left out rather than cut, and true is still returned; a
// caller who must know that nothing was lost can encode the record again and compare.
bool DecodeArticleRecord(const std::uint8_t* data, std::size_t size, ArticleRecord* record) {
    *record = ArticleRecord{};
    if (size < 7)
        return false;
    GetIssue(data, record);
    // The two bytes are joined as an int and then narrowed to a signed 16-bit page: 255, 255 gives
    // -1.
    record->page = static_cast<std::int16_t>(data[5] | data[6] << 8);
    // Keyword slots start at piece 3, so the last piece wanted is 2 + kKeywordSlots, and piece - 3
    // stays within the array.
    ForEachPiece(data, size, 2 + kKeywordSlots, [&](std::size_t piece, std::string_view part) {
        if (piece == 0) {
            if (part.size() < kNameSize)
                PutText(record->name, part);
        } else if (piece == 1) {
            if (part.size() < kLocationSize)
                PutText(record->location, part);
        } else if (piece == 2) {
            // A single blank stands for an empty description in the stored form and is turned back
            // into one here.
            if (part.size() < kDescriptionSize && part != " ")
                PutText(record->description, part);
        } else if (part.size() < kKeywordSize) {
            PutText(record->keywords[piece - 3], part);
        }
    });
    return true;
}

// Makes the key that MakeArticleNameKey gives for the decoded record, straight from the stored
// bytes. The two must stay in step, or a stored article would no longer match its own key. When
// the data is too short, *key is left as it was.
bool StoredArticleNameKey(const std::uint8_t* data, std::size_t size, ArticleNameKey* key) {
    if (size < 7)
        return false;
    std::string_view name, location;
    // Stops after piece 1, as the key needs neither description nor keywords. An overlong text
    // leaves its view empty, just as decoding leaves the field empty.
    ForEachPiece(data, size, 1, [&](std::size_t piece, std::string_view part) {
        if (piece == 0 && part.size() < kNameSize)
            name = part;
        else if (piece == 1 && part.size() < kLocationSize)
            location = part;
    });
    PutKeyText(&(*key)[0], kNameSize - 1, name);
    PutKeyText(&(*key)[128], kLocationSize - 1, location);
    (*key)[127] = 0;
    (*key)[191] = 0;
    (*key)[192] = data[3];
    (*key)[193] = data[4];
    (*key)[194] = data[0];
    (*key)[195] = data[1];
    (*key)[196] = data[2];
    return true;
}

bool DecodeKeywordRecord(const std::uint8_t* data, std::size_t size, KeywordRecord* record) {
    *record = KeywordRecord{};
    // Four bytes are enough: the text is then empty.
    if (size < 4)
        return false;
    record->count = static_cast<std::int32_t>(GetLittleEndian32(data));
    SetText(record->name, TextAt(data + 4, size - 4));
    return true;
}

bool DecodeLocationRecord(const std::uint8_t* data, std::size_t size, LocationRecord* record) {
    *record = LocationRecord{};
    if (size < 9)
        return false;
    GetIssue(data, record);
    record->count = static_cast<std::int32_t>(GetLittleEndian32(data + 5));
    SetText(record->name, TextAt(data + 9, size - 9));
    return true;
}

// ---------------------------------------------------------------------------
// Keys.

void PutKeyText(std::uint8_t* part, std::size_t width, std::string_view text) {
    // Writes width + 1 bytes, so the caller's array needs room for the NUL at part[width]. With
    // width 5, "ab" becomes "AB", three blanks and the NUL; a longer text is cut to width.
    std::memset(part, ' ', width);
    part[width] = 0;
    const std::size_t n = std::min(text.size(), width);
    if (n != 0)  // an empty view may hold no pointer at all
        std::memcpy(part, text.data(), n);
    // Up to the NUL, as AnsiUpper goes: the text (which holds none) and
    // blanks, which stay as they are.
    const auto nul = static_cast<std::size_t>(std::find(part, part + n, std::uint8_t{0}) - part);
    platform::AnsiUpperBuff(reinterpret_cast<char*>(part), nul);
}

ArticleNameKey MakeArticleNameKey(const ArticleRecord& record) {
    ArticleNameKey key{};
    PutKeyText(&key[0], kNameSize - 1, TextOf(record.name));
    PutKeyText(&key[128], kLocationSize - 1, TextOf(record.location));
    key[192] = record.volumeMajor;
    key[193] = record.volumeMinor;
    key[194] = record.month;
    key[195] = record.day;
    key[196] = record.year;
    return key;
}

// The parameters run month, day, year, volume, while the key holds the volume first. All five are
// single bytes, so the compiler will not notice two that are swapped in a call.
ArticleLocationKey MakeArticleLocationKey(std::string_view location, std::uint8_t month,
                                          std::uint8_t day, std::uint8_t year,
                                          std::uint8_t volumeMajor, std::uint8_t volumeMinor) {
    ArticleLocationKey key{};
    PutKeyText(&key[0], kKeyTextWidth, location);
    key[64] = volumeMajor;
    key[65] = volumeMinor;
    key[66] = month;
    key[67] = day;
    key[68] = year;
    return key;
}

ArticleLocationKey MakeArticleLocationKey(const ArticleRecord& record) {
    return MakeArticleLocationKey(TextOf(record.location), record.month, record.day, record.year,
                                  record.volumeMajor, record.volumeMinor);
}

ArticleKeywordKey MakeArticleKeywordKey(std::string_view keyword) {
    ArticleKeywordKey key{};
    PutKeyText(&key[0], kKeyTextWidth, keyword);
    return key;
}

// Compares the keys and not the spellings, so keywords that differ only in letter case count once
// and the first slot wins: Tax, TAX and Law in slots 0 to 2 give two keys, with slots 0 and 2. The
// slots argument may be null; otherwise its old contents are dropped and entry i tells where key i
// came from.
std::vector<ArticleKeywordKey> DistinctKeywordKeys(const ArticleRecord& record,
                                                   std::vector<std::size_t>* slots) {
    std::vector<ArticleKeywordKey> keys;
    if (slots)
        slots->clear();
    for (std::size_t slot = 0; slot < kKeywordSlots; ++slot) {
        const std::string_view keyword = TextOf(record.keywords[slot]);
        if (keyword.empty())
            continue;
        const ArticleKeywordKey key = MakeArticleKeywordKey(keyword);
        if (std::find(keys.begin(), keys.end(), key) != keys.end())
            continue;
        keys.push_back(key);
        if (slots)
            slots->push_back(slot);
    }
    return keys;
}

KeywordNameKey MakeKeywordNameKey(std::string_view keyword) {
    KeywordNameKey key{};
    PutKeyText(&key[0], kKeyTextWidth, keyword);
    return key;
}

// The year stands before month and day here, unlike in MakeArticleLocationKey. For month 3, day
// 14, year 99, bytes 66 to 68 are 99, 3, 14 here and 3, 14, 99 there, so one key cannot serve for
// the other.
LocationNameKey MakeLocationNameKey(std::string_view location, std::uint8_t month, std::uint8_t day,
                                    std::uint8_t year, std::uint8_t volumeMajor,
                                    std::uint8_t volumeMinor) {
    LocationNameKey key{};
    PutKeyText(&key[0], kKeyTextWidth, location);
    key[64] = volumeMajor;
    key[65] = volumeMinor;
    key[66] = year;
    key[67] = month;
    key[68] = day;
    return key;
}

KeywordKeys MakeKeywordKeys(const KeywordRecord& record) {
    KeywordKeys keys{};
    keys.name = MakeKeywordNameKey(TextOf(record.name));
    // The count leads, highest byte first, so in byte order these keys run by count and then by
    // name. A negative count would come after all the others, as -1 becomes four bytes of 255.
    PutBigEndian32(&keys.usage[0], static_cast<std::uint32_t>(record.count));
    PutKeyText(&keys.usage[4], kKeyTextWidth, TextOf(record.name));
    return keys;
}

LocationKeys MakeLocationKeys(const LocationRecord& record) {
    LocationKeys keys{};
    keys.name = MakeLocationNameKey(TextOf(record.name), record.month, record.day, record.year,
                                    record.volumeMajor, record.volumeMinor);
    PutBigEndian32(&keys.usage[0], static_cast<std::uint32_t>(record.count));
    PutKeyText(&keys.usage[4], kKeyTextWidth, TextOf(record.name));
    // The same tail as in the name key, four bytes further on because of the count in front.
    keys.usage[68] = record.volumeMajor;
    keys.usage[69] = record.volumeMinor;
    keys.usage[70] = record.year;
    keys.usage[71] = record.month;
    keys.usage[72] = record.day;
    return keys;
}

}  // namespace store
