#include "store/Repair.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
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

std::uint32_t MemberId(const std::map<std::string, std::uint32_t>& found,
                       resources::StringId suffixId, std::uint32_t fallback) {
    // The member suffixes are "!ART.DAT" ...; the member records hold the
    // names without the "!".
    const std::string suffix = platform::LoadText(suffixId);
    const auto it = found.find(suffix.substr(1));
    return it != found.end() ? it->second : fallback;
}

// A record that reads back as it is stored, byte for byte.
template <typename Record, typename Decode, typename Encode>
bool Whole(const std::uint8_t* data, std::uint32_t length, Record* record, Decode decode,
           Encode encode) {
    if (!decode(data, length, record))
        return false;
    const std::vector<std::uint8_t> again = encode(*record);
    return again.size() == length && std::equal(again.begin(), again.end(), data);
}

// Gives the record of `kind` in the new catalogue the spelling its
// counterpart `old` had in the damaged file, where the two are keyed alike
// and stored in the same length (the key is upper-cased, so they differ in
// letter case only). Counts it in *found when it reads back whole, in *kept
// when its spelling was kept. Returns 0 or a handler error.
template <typename Record, typename Decode, typename Encode, typename NameKey>
int KeepSpelling(int dataFile, const std::uint8_t* data, std::uint32_t length, Decode decode,
                 Encode encode, NameKey nameKey, std::uint32_t* found, std::uint32_t* kept) {
    Record before;
    if (!Whole(data, length, &before, decode, encode))
        return 0;
    ++*found;
    const auto key = nameKey(before);
    const RecPos at = tabrixdb::EQLKEY(dataFile + 1, key.data());
    if (at == 0)
        return tabrixdb::uerr_cod();  // 0: no article uses it any more
    std::vector<std::uint8_t> buffer(length + 64);
    const int rc =
        tabrixdb::RDVREC(dataFile, at, buffer.data(), static_cast<std::uint32_t>(buffer.size()));
    if (rc != 0)
        return rc;
    Record now;
    decode(buffer.data(), buffer.size(), &now);
    if (TextOf(now.name) == TextOf(before.name))
        return 0;
    before.count = now.count;
    const std::vector<std::uint8_t> respelt = encode(before);
    if (respelt.size() != encode(now).size())
        return 0;
    if (const int w = tabrixdb::WRTVREC(dataFile, at, respelt.data(),
                                        static_cast<std::uint32_t>(respelt.size())))
        return w;
    ++*kept;
    return 0;
}

}  // namespace

RepairReport RepairCatalogue(const std::string& damaged, const std::string& output, int slot,
                             const platform::Clock& clock) {
    RepairReport report;
    std::unique_ptr<Catalogue> repaired;
    std::unique_ptr<Transaction> group;
    try {
        // The articles go into the new catalogue as the walk over the
        // damaged file finds them, committed about once a second, as an
        // import is; the new catalogue is made once the walk has found the
        // members.
        tabrixdb::SalvageScan scan;
        bool tried = false;
        std::uint32_t articleId = 0;
        auto started = clock.now();
        auto create = [&] {
            tried = true;
            Catalogue::Opened made = Catalogue::Create(slot, output);
            report.status = made.status;
            if (!report.status.ok())
                return false;
            repaired = std::move(made.value);
            // The articles of the damaged file are no more open in the new one.
            if (const int taken = tabrixdb::TakePermissions(repaired->baseFile(), damaged))
                report.status =
                    internal::OperationError(kWhere, resources::kGroupedWritesError, taken);
            articleId = MemberId(scan.memberIds, resources::kMemberArticleData, kArticleDataId);
            group =
                std::make_unique<Transaction>(*repaired, kWhere, Transaction::Nesting::LargeGroup);
            if (report.status.ok() && !group->running())
                report.status = internal::OperationError(kWhere, resources::kGroupedWritesError,
                                                         group->begun().error);
            started = clock.now();
            return report.status.ok();
        };
        const int walked = tabrixdb::SalvageEach(
            damaged, &scan,
            [&](std::uint32_t owner, RecPos, const std::uint8_t* data, std::uint32_t length) {
                if (!tried && !create())
                    return false;
                if (!report.status.ok())
                    return false;
                if (owner != articleId)
                    return true;
                ArticleRecord article;
                if (!Whole(data, length, &article, DecodeArticleRecord, EncodeArticleRecord)) {
                    ++report.unreadable;
                    return true;
                }
                // An article of the same name, location and issue came first.
                const Found first = repaired->find(article);
                if (!first.status.ok()) {
                    report.status = first.status;
                    return false;
                }
                if (first.position != 0) {
                    ++report.duplicates;
                    return true;
                }
                const Result<RecPos> added = repaired->addArticle(article);
                if (!added.status.ok()) {
                    report.status = added.status;
                    return false;
                }
                ++report.articles;
                if (clock.now() - started > std::chrono::seconds(1)) {
                    report.status = group->commit(true);
                    if (!report.status.ok() && !report.status.reported)  // no new run began
                        report.status = internal::OperationError(
                            kWhere, resources::kGroupedWritesError, report.status.error);
                    started = clock.now();
                }
                return report.status.ok();
            });
        report.damagedSpans = scan.damagedSpans;
        report.skippedBytes = scan.skippedBytes;
        if (walked != 0 && !tried) {
            report.status = Status::Failure(kWhere, Fault::Handler, walked, false);
            return report;
        }
        if (!tried)
            create();
        if (!repaired)
            return report;
        if (walked != 0 && report.status.ok())
            report.status = Status::Failure(kWhere, Fault::Handler, walked, false);
        // Then the spellings of the keyword and location records, once
        // every article stands.
        const int nBaseFile = repaired->baseFile();
        const std::uint32_t keywordId =
            MemberId(scan.memberIds, resources::kMemberKeywordData, kKeywordDataId);
        const std::uint32_t locationId =
            MemberId(scan.memberIds, resources::kMemberLocationData, kLocationDataId);
        int kept = 0;
        if (report.status.ok()) {
            tabrixdb::SalvageScan again;
            const int respelt = tabrixdb::SalvageEach(
                damaged, &again,
                [&](std::uint32_t owner, RecPos, const std::uint8_t* data, std::uint32_t length) {
                    if (owner == keywordId)
                        kept = KeepSpelling<KeywordRecord>(
                            nBaseFile + kKeywordData, data, length, DecodeKeywordRecord,
                            EncodeKeywordRecord,
                            [](const KeywordRecord& k) { return MakeKeywordKeys(k).name; },
                            &report.keywordRecords, &report.spellingsKept);
                    else if (owner == locationId)
                        kept = KeepSpelling<LocationRecord>(
                            nBaseFile + kLocationData, data, length, DecodeLocationRecord,
                            EncodeLocationRecord,
                            [](const LocationRecord& l) { return MakeLocationKeys(l).name; },
                            &report.locationRecords, &report.spellingsKept);
                    return kept == 0;
                });
            if (respelt != 0 && kept == 0)
                report.status = Status::Failure(kWhere, Fault::Handler, respelt, false);
        }
        if (kept != 0) {
            group->abort();
            report.status = internal::OperationError(kWhere, resources::kGroupedWritesError, kept);
        }
        if (report.status.ok())
            report.status = group->commit();
        group->abort();  // what is not committed
        group.reset();
        report.keywords = static_cast<std::uint32_t>(
            std::max(0, repaired->recordCount(RecordKind::Keyword).value));
        report.locations = static_cast<std::uint32_t>(
            std::max(0, repaired->recordCount(RecordKind::Location).value));
    } catch (const std::bad_alloc&) {
        // The group, if any, is undone as it goes.
        report.status = internal::NoMemory(kWhere);
    }
    group.reset();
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
