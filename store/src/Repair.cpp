#include "store/Repair.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <set>
#include <vector>

#include "Ops.h"
#include "Report.h"
#include "platform/PathText.h"
#include "resources/StringIds.h"
#include "store/Catalogue.h"
#include "store/Records.h"
#include "tabrixdb/tabrixdb.h"

namespace store {
namespace {

constexpr std::string_view kWhere = "RepairCatalogue";

// The member ids of a catalogue's data files when their member records
// cannot be found: their place in the order the file set is created.
constexpr std::uint32_t kArticleDataId = 2;
constexpr std::uint32_t kKeywordDataId = 6;
constexpr std::uint32_t kLocationDataId = 9;

std::uint32_t MemberId(const tabrixdb::SalvagedFile& found, resources::StringId suffixId,
                       std::uint32_t fallback) {
    // The member suffixes are "!ART.DAT" ...; the member records hold the
    // names without the "!".
    const std::string suffix = platform::LoadText(suffixId);
    const auto it = found.memberIds.find(suffix.substr(1));
    return it != found.memberIds.end() ? it->second : fallback;
}

const std::vector<tabrixdb::SalvagedRecord>& RecordsOf(const tabrixdb::SalvagedFile& found,
                                                       std::uint32_t id) {
    static const std::vector<tabrixdb::SalvagedRecord> none;
    const auto it = found.records.find(id);
    return it != found.records.end() ? it->second : none;
}

// A record that reads back as it is stored, byte for byte.
template <typename Record, typename Decode, typename Encode>
bool Whole(const std::vector<std::uint8_t>& data, Record* record, Decode decode, Encode encode) {
    return decode(data.data(), data.size(), record) && encode(*record) == data;
}

// Gives the records of `kind` in the new catalogue the spelling their
// counterparts had in the damaged file, where the two are keyed alike and
// stored in the same length (the key is upper-cased, so they differ in
// letter case only). Returns how many it changed, or a handler error.
template <typename Record, typename Decode, typename Encode, typename NameKey>
int KeepSpellings(int dataFile, const std::vector<tabrixdb::SalvagedRecord>& old, Decode decode,
                  Encode encode, NameKey nameKey, std::uint32_t* found, std::uint32_t* kept) {
    for (const tabrixdb::SalvagedRecord& r : old) {
        Record before;
        if (!Whole(r.data, &before, decode, encode))
            continue;
        ++*found;
        const auto key = nameKey(before);
        const RecPos at = tabrixdb::EQLKEY(dataFile + 1, key.data());
        if (at == 0) {
            if (tabrixdb::uerr_cod() != 0)
                return tabrixdb::uerr_cod();
            continue;  // no article uses it any more
        }
        std::vector<std::uint8_t> buffer(r.data.size() + 64);
        const int rc = tabrixdb::RDVREC(dataFile, at, buffer.data(),
                                        static_cast<std::uint32_t>(buffer.size()));
        if (rc != 0)
            return rc;
        Record now;
        decode(buffer.data(), buffer.size(), &now);
        if (TextOf(now.name) == TextOf(before.name))
            continue;
        before.count = now.count;
        const std::vector<std::uint8_t> respelt = encode(before);
        if (respelt.size() != encode(now).size())
            continue;
        if (const int w = tabrixdb::WRTVREC(dataFile, at, respelt.data(),
                                            static_cast<std::uint32_t>(respelt.size())))
            return w;
        ++*kept;
    }
    return 0;
}

}  // namespace

RepairReport RepairCatalogue(const std::string& damaged, const std::string& output, int slot,
                             const platform::Clock& clock) {
    RepairReport report;
    tabrixdb::SalvagedFile found;
    std::unique_ptr<Catalogue> repaired;
    try {
        const int rc = tabrixdb::SalvageFile(damaged, &found);
        if (rc != 0) {
            report.status = Status::Failure(kWhere, Fault::Handler, rc, false);
            return report;
        }
        report.damagedSpans = found.damagedSpans;
        report.skippedBytes = found.skippedBytes;

        Catalogue::Opened made = Catalogue::Create(slot, output);
        report.status = made.status;
        if (!report.status.ok())
            return report;
        repaired = std::move(made.value);
        const int nBaseFile = repaired->baseFile();
        // The articles of the damaged file are no more open in the new one.
        if (const int taken = tabrixdb::TakePermissions(nBaseFile, damaged))
            report.status = internal::OperationError(kWhere, resources::kGroupedWritesError, taken);
        std::set<ArticleNameKey> names;
        // Committed about once a second, as an import is.
        Transaction group(*repaired, kWhere);
        if (report.status.ok() && !group.running())
            report.status = internal::OperationError(kWhere, resources::kGroupedWritesError,
                                                     group.begun().error);
        auto started = clock.now();
        for (const tabrixdb::SalvagedRecord& r :
             RecordsOf(found, MemberId(found, resources::kMemberArticleData, kArticleDataId))) {
            if (!report.status.ok())
                break;
            ArticleRecord article;
            if (!Whole(r.data, &article, DecodeArticleRecord, EncodeArticleRecord)) {
                ++report.unreadable;
                continue;
            }
            if (!names.insert(MakeArticleNameKey(article)).second) {
                ++report.duplicates;
                continue;
            }
            const Result<RecPos> added = repaired->addArticle(article);
            if (!added.status.ok()) {
                report.status = added.status;
                break;
            }
            ++report.articles;
            if (clock.now() - started > std::chrono::seconds(1)) {
                report.status = group.commit(true);
                if (!report.status.ok() && !report.status.reported)  // no new run began
                    report.status = internal::OperationError(kWhere, resources::kGroupedWritesError,
                                                             report.status.error);
                started = clock.now();
            }
        }
        int kept = 0;
        if (report.status.ok())
            kept = KeepSpellings<KeywordRecord>(
                nBaseFile + kKeywordData,
                RecordsOf(found, MemberId(found, resources::kMemberKeywordData, kKeywordDataId)),
                DecodeKeywordRecord, EncodeKeywordRecord,
                [](const KeywordRecord& k) { return MakeKeywordKeys(k).name; },
                &report.keywordRecords, &report.spellingsKept);
        if (kept == 0 && report.status.ok())
            kept = KeepSpellings<LocationRecord>(
                nBaseFile + kLocationData,
                RecordsOf(found, MemberId(found, resources::kMemberLocationData, kLocationDataId)),
                DecodeLocationRecord, EncodeLocationRecord,
                [](const LocationRecord& l) { return MakeLocationKeys(l).name; },
                &report.locationRecords, &report.spellingsKept);
        if (kept != 0) {
            group.abort();
            report.status = internal::OperationError(kWhere, resources::kGroupedWritesError, kept);
        }
        if (report.status.ok())
            report.status = group.commit();
        group.abort();  // what is not committed
        report.keywords = static_cast<std::uint32_t>(
            std::max(0, repaired->recordCount(RecordKind::Keyword).value));
        report.locations = static_cast<std::uint32_t>(
            std::max(0, repaired->recordCount(RecordKind::Location).value));
    } catch (const std::bad_alloc&) {
        // The group, if any, is undone as it goes.
        report.status = internal::NoMemory(kWhere);
    }
    // The new files are closed whatever happened.
    if (repaired)
        report.status.keepFirst(repaired->close());
    return report;
}

std::string DamagedPath(const std::string& path) {
    return path + ".damaged";
}

Status RepairInPlace(const std::string& named, int nBaseFile) {
    const std::string shown = platform::PathForText(named);
    // The file itself, a link that named it resolved: the repaired file
    // takes its place, and the link leads to it.
    char resolved[PATH_MAX];
    const std::string path = ::realpath(named.c_str(), resolved) != nullptr ? resolved : named;
    const std::string repaired = path + "-repaired";
    ::unlink(repaired.c_str());
    const RepairReport r = RepairCatalogue(path, repaired, nBaseFile / kFilesPerCatalogue);
    Status status = r.status;
    if (status.ok()) {
        const std::string damaged = DamagedPath(path);
        if (::rename(path.c_str(), damaged.c_str()) != 0 ||
            ::rename(repaired.c_str(), path.c_str()) != 0) {
            status = Status::Failure(kWhere, Fault::Handler, tabrixdb::kWriteFailed, false);
        } else {
            // The new names outlast a crash.
            const auto slash = path.rfind('/');
            const std::string folder = slash == std::string::npos ? "."
                                       : slash == 0               ? "/"
                                                                  : path.substr(0, slash);
            const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd >= 0) {
                ::fsync(fd);
                ::close(fd);
            }
            internal::FileNoticeId(resources::kRepaired,
                                   {shown, static_cast<unsigned>(r.articles),
                                    static_cast<unsigned>(r.unreadable + r.duplicates),
                                    platform::PathForText(damaged)});
            return {};
        }
    }
    ::unlink(repaired.c_str());
    if (!status.reported)
        internal::FileMessageId(resources::kCannotRepair, platform::Buttons::Ok, 0,
                                {shown, status.error});
    return Status::Failure(kWhere, status.fault, status.error, true);
}

}  // namespace store
