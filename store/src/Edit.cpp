// Changing an article: the old record goes and the new one is added, as one
// store operation, so that a failed add never leaves the catalogue without
// the article.
#include "Ops.h"
#include "Report.h"
#include "store/Catalogue.h"
#include "tabrixdb/tabrixdb.h"

namespace store::internal {

namespace {

constexpr std::string_view kWhere = "EditArticleRecord";

}  // namespace

// Steps, each only when the one before allows it:
//  1. Read the old article (kept to put back).
//  2. Refuse a new article that would duplicate another one (same name,
//     location and issue in any letter case) before anything is deleted; the
//     old article itself is no duplicate.
//  3. Delete the old article; when it is not gone, add nothing.
//  4. Add the new article.
//  5. When that fails, add the old article again.
Result<Edit> EditArticle(int nBaseFile, RecPos old, const ArticleRecord& record) {
    const int dataFile = nBaseFile + kArticleData;
    const Edit unchanged{old, EditEnd::Unchanged};

    ArticleRecord before;
    const Status read = ReadArticle(dataFile, old, before);
    if (!read.ok())
        return {unchanged, read};

    const int nameIndex = nBaseFile + kArticleNameIndex;
    const Found same = FindArticle(nameIndex, record);
    if (!same.status.ok())
        return {unchanged, HandlerError(same.status.where, same.status.error, nameIndex)};
    if (same.position != 0 && same.position != old) {
        FileMessageId(resources::kDuplicateArticle, platform::Buttons::Ok, 0,
                      {TextOf(record.name)});
        return {unchanged, Status::Failure(kWhere, tabrixdb::kKeyExists, true)};
    }

    const Result<bool> deleted = DeleteArticle(dataFile, old);
    if (!deleted.value)
        return {unchanged, deleted.status};
    Status status = deleted.status;

    const Result<RecPos> added = AddArticle(dataFile, record);
    status.keepFirst(added.status);
    if (added.value != 0)
        return {{added.value, EditEnd::Replaced}, status};

    const Result<RecPos> restored = AddArticle(dataFile, before);
    status.keepFirst(restored.status);
    if (restored.value != 0)
        return {{restored.value, EditEnd::Restored}, status};
    return {{0, EditEnd::Lost}, status};
}

}  // namespace store::internal
