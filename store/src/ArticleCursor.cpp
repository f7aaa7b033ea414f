/*
 * Steps through articles from one of three sources: a sequence, a list of search results, or else
 * the catalogue's own order. The sequence is asked first, then the list. Sequence and list find
 * their place from the current position alone, while the order needs the current article's record
 * too, which is why stepForward() and stepBack() read it before they move. Position 0 means there
 * is no article.
 */
#include "store/ArticleCursor.h"

#include <algorithm>

#include "tabrixdb/errors.h"

namespace store {

namespace {

using recordlists::ListLink;

// A link of 0, for no element, becomes position 0.
Found FoundAt(ListLink link) {
    return {link != 0 ? recordlists::ListData(link) : 0, {}};
}

}  // namespace

Result<std::uint32_t> ArticleCursor::size() const {
    if (sequence_ != nullptr)
        return {sequence_->size(), {}};
    if (list_ != nullptr)
        return {static_cast<std::uint32_t>(list_->size()), {}};
    return order_.count();
}

Found ArticleCursor::first() const {
    if (sequence_ != nullptr)
        return {sequence_->at(0), {}};
    if (list_ != nullptr)
        return {list_->front(), {}};
    return order_.first();
}

Found ArticleCursor::last() const {
    // The size is checked first, since size - 1 would wrap round for an empty sequence.
    if (sequence_ != nullptr)
        return {sequence_->size() > 0 ? sequence_->at(sequence_->size() - 1) : 0, {}};
    if (list_ == nullptr)
        return order_.last();
    return {list_->back(), {}};
}

// `record` must be the article at `current` when the order is used; the other sources ignore it.
Found ArticleCursor::next(RecPos current, const ArticleRecord& record) const {
    if (current == 0)
        return {};
    if (sequence_ != nullptr) {
        const std::uint32_t ordinal = sequence_->ordinalOf(current);
        // Ordinals count from 1 and at() from 0, so the ordinal is already the index of the next
        // one: after the third article, at(3) is the fourth. Ordinal 0 means the article is not in
        // the sequence.
        return {ordinal != 0 ? sequence_->at(ordinal) : 0, {}};
    }
    if (list_ == nullptr)
        return order_.next(current, record);
    const ListLink link = recordlists::ListFind(list_->head(), current);
    return FoundAt(link != 0 ? recordlists::ListNext(link) : 0);
}

Found ArticleCursor::previous(RecPos current, const ArticleRecord& record) const {
    if (current == 0)
        return {};
    if (sequence_ != nullptr) {
        const std::uint32_t ordinal = sequence_->ordinalOf(current);
        // Two less for the same reason: before the third article comes at(1), the second. The
        // first article has none before it.
        return {ordinal > 1 ? sequence_->at(ordinal - 2) : 0, {}};
    }
    if (list_ == nullptr)
        return order_.previous(current, record);
    const ListLink link = recordlists::ListFind(list_->head(), current);
    return FoundAt(link != 0 ? recordlists::ListPrev(list_->head(), link) : 0);
}

// Afterwards `buffer` holds the current article, not the one stepped to, and it is left alone for
// a list or sequence.
Found ArticleCursor::stepForward(RecPos current, ArticleRecord& buffer) const {
    if (current != 0 && list_ == nullptr && sequence_ == nullptr) {
        if (Status read = order_.read(current, buffer); !read.ok())
            return {0, read};
    }
    return next(current, buffer);
}

Found ArticleCursor::stepBack(RecPos current, ArticleRecord& buffer) const {
    if (current != 0 && list_ == nullptr && sequence_ == nullptr) {
        if (Status read = order_.read(current, buffer); !read.ok())
            return {0, read};
    }
    return previous(current, buffer);
}

Found ArticleCursor::atPercent(int percent) const {
    if (list_ == nullptr && sequence_ == nullptr)
        return order_.atPercent(percent);
    // The order checks the range itself; here it is done for the other two, with the handler's own
    // error code.
    if (percent < 0 || percent > 100)
        return {
            0, Status::Failure("GetFractionRecord", Fault::Handler, tabrixdb::kBadFraction, false)};
    if (sequence_ != nullptr) {
        // round((n - 1) * percent / 100), counted from 0, as the handler's
        // fraction of an index.
        const std::uint64_t n = sequence_->size();
        if (n == 0)
            return {};
        // Adding 100 before dividing by 200 rounds to the nearest. With 4 articles, 50 percent
        // gives (2 * 3 * 50 + 100) / 200 = 2, the third article.
        const auto index = static_cast<std::uint32_t>(
            (2 * (n - 1) * static_cast<std::uint64_t>(percent) + 100) / 200);
        return {sequence_->at(index), {}};
    }
    // The element at percent * N / 100, counted from 1; the first for 0.
    const std::uint64_t n = list_->size();
    // Rounds down: 50 percent of 4 elements is the second, and 5 percent of 10 gives 0, which is
    // raised to the first. An empty list has no element to match and falls through to no article.
    const std::uint64_t ordinal = std::max<std::uint64_t>(n * percent / 100, 1);
    std::uint64_t i = 1;
    for (const RecPos position : *list_) {
        if (i++ == ordinal)
            return {position, {}};
    }
    return {};
}

}  // namespace store
