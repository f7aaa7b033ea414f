#include <memory>

#include "articles/ArticleCatalogue.h"
#include "platform/MessageBox.h"
#include "resources/StringIds.h"
#include "store/Changes.h"

namespace articles {

bool StoreArticleCatalogue::remove(store::RecPos position) {
    if (!history_)
        return catalogue_.deleteArticle(position).value;
    auto article = std::make_unique<store::ArticleRecord>();
    if (!catalogue_.read(position, *article).ok())
        return false;
    store::ChangeSet change;
    change.remove(*article);
    const store::ChangeOutcome outcome =
        history_->make(std::move(change), platform::LoadText(resources::kTextStepDeleteArticle),
                       joinNext_ ? store::History::Join::LastStep : store::History::Join::NewStep);
    joinNext_ = joinNext_ || outcome.done();
    return outcome.done();
}

// The place of an article in name order, from the handler: ORDKEY gives the
// number of entries below a key in one descent of the index (as FRCKEY gives
// the entry at exactly a percentage).
std::uint32_t StoreArticleCatalogue::ordinal(store::RecPos, const store::ArticleRecord& record) {
    const std::int32_t below = catalogue_.ordinalOf(record).value;
    return below >= 0 ? static_cast<std::uint32_t>(below) + 1 : 0;
}

}  // namespace articles
