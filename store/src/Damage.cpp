// Damage that a change meets in its own steps: what counts as damage, the
// counts every change leaves in agreement, and the message that refuses the
// change (and, in the program, offers the repair).
#include "Report.h"
#include "platform/PathText.h"
#include "store/Catalogue.h"
#include "store/Records.h"
#include "store/Repair.h"
#include "tabrixdb/tabrixdb.h"

namespace store::internal {

namespace {

int BaseOf(int anyFile) {
    return anyFile - anyFile % kFilesPerCatalogue;
}

resources::StringId DamageText(int error) {
    switch (error) {
        case kDamagedCount:
            return resources::kDamageCount;
        case -1:
        case -2:
        case tabrixdb::kDeleteNotFound:
        case tabrixdb::kKeyExists:
            return resources::kDamageMissingEntry;
        case tabrixdb::kDamagedIndex:
            return resources::kDamageWalk;
        default:
            return resources::kDamageEntry;
    }
}

}  // namespace

bool IsDamage(int status) {
    switch (status) {
        case -1:  // counting out: the keyword or location record is not there
        case -2:  // an index walk did not meet the entry it looked for
        case kDamagedEntry:
        case kDamagedCount:
        case tabrixdb::kKeyExists:       // an entry the step had just taken out, or a new one
        case tabrixdb::kDeleteNotFound:  // an entry built from its record is not there
        case tabrixdb::kFileCorrupt:
        case tabrixdb::kDamagedIndex:
        case tabrixdb::kNotActiveRecord:  // an entry points at no record
        case tabrixdb::kZeroPosition:
        case tabrixdb::kZeroLength:
        case tabrixdb::kBufferTooSmall:
        case tabrixdb::kResourceNotFound:  // "NumRecs"
            return true;
        default:
            return false;
    }
}

int CheckCounts(int anyFile) {
    const int base = BaseOf(anyFile);
    for (const int data : {kArticleData, kKeywordData, kLocationData}) {
        std::int32_t records = 0;
        const int rc = ReadNumRecs(base + data, &records);
        if (rc != 0)
            return IsDamage(rc) ? kDamagedCount : rc;
        // The name index and the other index of the data file (for the
        // articles their location index: one entry per article).
        for (const int index : {base + data + 1, base + data + 2}) {
            const std::int32_t entries = tabrixdb::IDXENT(index);
            if (entries == 0 && tabrixdb::uerr_cod() != 0)
                return IsDamage(tabrixdb::uerr_cod()) ? kDamagedCount : tabrixdb::uerr_cod();
            if (entries != records)
                return kDamagedCount;
        }
    }
    return 0;
}

Status ReportDamage(const Catalogue& catalogue, std::string_view where, int error) {
    const std::string what = platform::LoadText(DamageText(error));
    const std::string shown = platform::PathForText(catalogue.path());
    if (const std::function<void()>& offer = catalogue.repairOffer()) {
        if (FileMessageId(resources::kDamageRepairQuestion, platform::Buttons::YesNo, 0,
                          {shown, what, platform::PathForText(DamagedPath(catalogue.path()))}) ==
            platform::Answer::Yes)
            offer();
    } else {
        FileMessageId(resources::kDamageFound, platform::Buttons::Ok, 0, {shown, what, shown});
    }
    return Status::Failure(where, Fault::Damaged, error, true);
}

}  // namespace store::internal
