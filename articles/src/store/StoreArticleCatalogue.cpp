#include <memory>

#include "articles/ArticleCatalogue.h"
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
        history_->make(std::move(change), "Delete Article",
                       joinNext_ ? store::History::Join::LastStep : store::History::Join::NewStep);
    joinNext_ = joinNext_ || outcome.done();
    return outcome.done();
}

}  // namespace articles
