// Changing an article: the old record goes and the new one is added, as one
// change, so that no failure and no crash leaves the catalogue without the
// article or with both.
#include "Ops.h"
#include "Report.h"
#include "store/Catalogue.h"
#include "tabrixdb/tabrixdb.h"

namespace store::internal {

namespace {

constexpr std::string_view kWhere = "EditArticleRecord";

}  // namespace

// Steps, each only when the one before allows it:
//  1. Refuse a new article that would duplicate another one (same name,
//     location and issue in any letter case) before anything is changed; the
//     old article itself is no duplicate.
//  2. Delete the old article and add the new one, as one change: when either
//     fails, both are undone and the old article stays where it was.
Result<Edit> EditArticle(Catalogue& catalogue, RecPos old, const ArticleRecord& record) {
    const Edit unchanged{old, EditEnd::Unchanged};

    const int nameIndex = catalogue.baseFile() + kArticleNameIndex;
    const Found same = FindArticle(nameIndex, record);
    if (!same.status.ok())
        return {unchanged, HandlerError(same.status.where, same.status.error, nameIndex)};
    if (same.position != 0 && same.position != old) {
        FileMessageId(resources::kDuplicateArticle, platform::Buttons::Ok, 0,
                      {TextOf(record.name)});
        return {unchanged, Status::Failure(kWhere, Fault::Duplicate, tabrixdb::kKeyExists, true)};
    }

    const Result<RecPos> replaced = ReplaceArticle(catalogue, old, record);
    if (replaced.value == 0)
        return {unchanged, replaced.status};
    return {{replaced.value, EditEnd::Replaced}, replaced.status};
}

}  // namespace store::internal
