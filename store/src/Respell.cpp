// Changing the spelling a keyword or location record keeps. The record's name
// key stays the same (the spellings differ only in letter case and trailing
// blanks), so its name and usage entries keep their keys; a record that
// grows or shrinks moves to a new position, and its entries move with it.
#include <cstring>
#include <vector>

#include "Report.h"
#include "store/Catalogue.h"
#include "store/Changes.h"
#include "tabrixdb/tabrixdb.h"

namespace store {

namespace {

// The status of a search that ended at position 0 with no handler error. Respell turns it into
// Fault::Missing; another nonzero status becomes Fault::Handler.
constexpr int kNotFound = -1;

// Position 0 is a failure even when the handler reports no number. kZeroPosition then takes the
// number's place, so that Rewrite does not hand back a 0 that reads as success.
int PositionError() {
    const int error = tabrixdb::uerr_cod();
    return error != 0 ? error : tabrixdb::kZeroPosition;
}

// Rewrites the record at `position` as `stored`, whose keys are `name` and
// `usage` (unchanged by the new spelling).
template <std::size_t NameLength, std::size_t UsageLength>
int Rewrite(int dataFile, RecPos position, const std::vector<std::uint8_t>& stored,
            const std::array<std::uint8_t, NameLength>& name,
            const std::array<std::uint8_t, UsageLength>& usage) {
    const auto length = static_cast<std::uint32_t>(stored.size());
    const std::uint32_t old = tabrixdb::GTVLEN(dataFile, position);
    if (old == 0)
        return PositionError();
    // A record of unchanged length is overwritten where it lies. Its position stays the same, so
    // neither index has to be touched.
    if (old == length)
        return tabrixdb::WRTVREC(dataFile, position, stored.data(), length);
    // Both entries go before the record's space is released, so that no index entry is left
    // pointing at a released position. Each step runs only while status is 0.
    int status = tabrixdb::DELCHK(dataFile + 1, name.data(), position);
    if (status == 0)
        status = tabrixdb::DELCHK(dataFile + 2, usage.data(), position);
    if (status == 0)
        status = tabrixdb::RETVREC(dataFile, position);
    if (status != 0)
        return status;
    const RecPos moved = tabrixdb::NEWVREC(dataFile, length);
    if (moved == 0)
        return PositionError();
    // The record is written before its keys are added, so that the entries point at a position
    // that already holds the new contents. They reuse the deleted key bytes with the new position.
    status = tabrixdb::WRTVREC(dataFile, moved, stored.data(), length);
    if (status == 0)
        status = tabrixdb::ADDKEY(dataFile + 1, name.data(), moved, 0);
    if (status == 0)
        status = tabrixdb::ADDKEY(dataFile + 2, usage.data(), moved, 0);
    return status;
}

int RespellKeyword(int dataFile, std::string_view name) {
    // The new spelling can find the record stored under the old one only because both give the
    // same name key. A name that differs in more than case or trailing blanks ends as kNotFound or
    // reaches another record.
    const KeywordNameKey key = MakeKeywordNameKey(name);
    const RecPos position = tabrixdb::EQLKEY(dataFile + 1, key.data());
    if (position == 0)
        return tabrixdb::uerr_cod() != 0 ? tabrixdb::uerr_cod() : kNotFound;
    std::uint8_t buffer[kMaxStoredKeywordSize] = {};
    int status = tabrixdb::RDVREC(dataFile, position, buffer, sizeof buffer);
    if (status != 0)
        return status;
    KeywordRecord record;
    DecodeKeywordRecord(buffer, sizeof buffer, &record);
    // This comparison is exact, unlike the key's, so a record already spelt this way costs no
    // write.
    if (TextOf(record.name) == name)
        return 0;
    SetText(record.name, name);
    const KeywordKeys keys = MakeKeywordKeys(record);
    return Rewrite(dataFile, position, EncodeKeywordRecord(record), keys.name, keys.usage);
}

int RespellLocation(int dataFile, const RecordSpelling& s) {
    // The key carries the issue as well as the name, so one call respells the record of a single
    // issue; other issues of the same name keep their spelling.
    const LocationNameKey key =
        MakeLocationNameKey(s.name, s.month, s.day, s.year, s.volumeMajor, s.volumeMinor);
    const RecPos position = tabrixdb::EQLKEY(dataFile + 1, key.data());
    if (position == 0)
        return tabrixdb::uerr_cod() != 0 ? tabrixdb::uerr_cod() : kNotFound;
    std::uint8_t buffer[kMaxStoredLocationSize] = {};
    int status = tabrixdb::RDVREC(dataFile, position, buffer, sizeof buffer);
    if (status != 0)
        return status;
    LocationRecord record;
    DecodeLocationRecord(buffer, sizeof buffer, &record);
    if (TextOf(record.name) == s.name)
        return 0;
    SetText(record.name, s.name);
    const LocationKeys keys = MakeLocationKeys(record);
    return Rewrite(dataFile, position, EncodeLocationRecord(record), keys.name, keys.usage);
}

}  // namespace

// The error box is shown here, and the final true marks the returned failure as already told, so
// that a caller need not show it again.
Status Respell(Catalogue& catalogue, const RecordSpelling& spelling) {
    if (spelling.location) {
        const int status = RespellLocation(catalogue.baseFile() + kLocationData, spelling);
        if (status == 0)
            return {};
        internal::ErrorBoxId("RespellLocationRecord", resources::kRespellLocationError,
                             {spelling.name, status});
        return Status::Failure("RespellLocationRecord",
                               status == kNotFound ? Fault::Missing : Fault::Handler, status, true);
    }
    const int status = RespellKeyword(catalogue.baseFile() + kKeywordData, spelling.name);
    if (status == 0)
        return {};
    internal::ErrorBoxId("RespellKeywordRecord", resources::kRespellKeywordError,
                         {spelling.name, status});
    return Status::Failure("RespellKeywordRecord",
                           status == kNotFound ? Fault::Missing : Fault::Handler, status, true);
}

}  // namespace store
