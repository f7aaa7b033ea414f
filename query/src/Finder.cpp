#include "query/Finder.h"

#include <algorithm>
#include <chrono>

#include "query/Match.h"

namespace query {

bool Matches::contains(store::RecPos position) const {
    const std::vector<store::RecPos>& s = sorted();
    return std::binary_search(s.begin(), s.end(), position);
}

const std::vector<store::RecPos>& Matches::sorted() const {
    if (!sortedMade_) {
        sorted_ = inNameOrder_;
        std::sort(sorted_.begin(), sorted_.end());
        sortedMade_ = true;
    }
    return sorted_;
}

Finder::Finder(store::Catalogue& catalogue) : catalogue_(catalogue) {
    catalogue_.watch(this);
}

Finder::~Finder() {
    catalogue_.unwatch(this);
}

store::Status Finder::build() {
    const auto start = std::chrono::steady_clock::now();
    ready_ = false;
    const store::Result<std::int32_t> count = catalogue_.recordCount(store::RecordKind::Article);
    if (!count.status.ok())
        return count.status;
    index_.beginBuild(static_cast<std::size_t>(std::max(count.value, 0)));
    store::ArticleRecord article;
    store::Status failed;
    std::chrono::steady_clock::duration indexing{};
    const store::Status walked =
        catalogue_.walk(store::Order::ArticleName, [&](store::RecPos position) {
            failed = catalogue_.read(position, article);
            if (!failed.ok())
                return false;
            const auto before = std::chrono::steady_clock::now();
            index_.addInNameOrder(position, article);
            indexing += std::chrono::steady_clock::now() - before;
            return true;
        });
    const auto read = std::chrono::steady_clock::now();
    index_.finishBuild();
    failed.keepFirst(walked);
    if (!failed.ok()) {
        index_.clear();
        return failed;
    }
    // The stored count of a damaged catalogue may be off; what counts is
    // that it changes with the index.
    countOffset_ = static_cast<long long>(count.value) - static_cast<long long>(index_.size());
    ready_ = true;
    ++builds_;
    lastBuild_.articles = index_.size();
    lastBuild_.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    lastBuild_.readingSeconds = std::chrono::duration<double>(read - start - indexing).count();
    return {};
}

bool Finder::fits() {
    const store::Result<std::int32_t> count = catalogue_.recordCount(store::RecordKind::Article);
    if (!count.status.ok() ||
        static_cast<long long>(count.value) - static_cast<long long>(index_.size()) != countOffset_)
        return false;
    return index_.settleOrder(
        [&](const store::ArticleNameKey& key) -> std::optional<std::uint32_t> {
            const store::Result<std::int32_t> ordinal = catalogue_.ordinalOf(key);
            if (!ordinal.status.ok() || ordinal.value < 0)
                return std::nullopt;
            return static_cast<std::uint32_t>(ordinal.value);
        });
}

store::Status Finder::prepare() {
    if (ready_ && fits())
        return {};
    return build();
}

store::Result<Matches> Finder::find(const Query& query) {
    if (const store::Status prepared = prepare(); !prepared.ok())
        return {Matches(), prepared};
    return {Matches(PositionsOf(MatchDocs(query.root(), index_), index_)), {}};
}

store::Result<Matches> Finder::inNameOrder(const std::vector<store::RecPos>& positions) {
    if (const store::Status prepared = prepare(); !prepared.ok())
        return {Matches(), prepared};
    std::vector<Doc> docs;
    docs.reserve(positions.size());
    for (const store::RecPos p : positions) {
        if (const std::optional<Doc> d = index_.docOf(p))
            docs.push_back(*d);
    }
    std::sort(docs.begin(), docs.end());
    docs.erase(std::unique(docs.begin(), docs.end()), docs.end());
    return {Matches(PositionsOf(docs, index_)), {}};
}

void Finder::articleAdded(store::RecPos position, const store::ArticleRecord& article) {
    if (ready_)
        index_.add(position, article);
}

void Finder::articleRemoved(store::RecPos position) {
    if (ready_ && !index_.remove(position))
        ready_ = false;  // it did not hold what the catalogue held
}

void Finder::changesUndone() {
    ready_ = false;
    index_.clear();
}

}  // namespace query
