#include <array>

#include "articles/ArticleCatalogue.h"
#include "store/Read.h"
#include "store/RecordOps.h"

namespace articles {

namespace {
using Key = std::array<std::uint8_t, store::kMaxKeyLength>;
}

std::uint32_t StoreArticleCatalogue::count() {
    const std::int32_t n = store::GetNumRecords(base_ + store::kArticleData);
    return n > 0 ? static_cast<std::uint32_t>(n) : 0;
}

std::uint32_t StoreArticleCatalogue::first() {
    Key key{};
    return store::GetFirstRecord(base_ + store::kArticleNameIndex, key.data());
}

std::uint32_t StoreArticleCatalogue::last() {
    Key key{};
    return store::GetLastRecord(base_ + store::kArticleNameIndex, key.data());
}

bool StoreArticleCatalogue::read(std::uint32_t position, store::ArticleRecord* record) {
    return store::ReadArticleRecord(base_ + store::kArticleData, position, record);
}

std::uint32_t StoreArticleCatalogue::next(std::uint32_t, const store::ArticleRecord& record) {
    return store::FindNextArticleRecord(base_ + store::kArticleNameIndex, store::kIndexArticleName,
                                        record);
}

std::uint32_t StoreArticleCatalogue::previous(std::uint32_t, const store::ArticleRecord& record) {
    return store::FindPreviousArticleRecord(base_ + store::kArticleNameIndex,
                                            store::kIndexArticleName, record);
}

std::uint32_t StoreArticleCatalogue::fraction(int percent) {
    Key key{};
    return store::GetFractionRecord(base_ + store::kArticleNameIndex, key.data(), percent);
}

void StoreArticleCatalogue::walk(const std::function<bool(std::uint32_t)>& visit) {
    Key key{};
    const int index = base_ + store::kArticleNameIndex;
    for (std::uint32_t pos = store::GetFirstRecord(index, key.data()); pos != 0;
         pos = store::GetNextRecord(index, key.data())) {
        if (!visit(pos))
            break;
    }
}

bool StoreArticleCatalogue::remove(std::uint32_t position) {
    return store::DeleteArticleRecord(base_ + store::kArticleData, position);
}

}  // namespace articles
