#include "store/History.h"

#include <memory>
#include <utility>

#include "platform/MessageBox.h"
#include "resources/StringIds.h"
#include "store/Catalogue.h"

namespace store {

ChangeOutcome History::make(ChangeSet change, std::string name, Join join) {
    if (change.empty())
        return {};
    const ChangeOutcome outcome = apply(change, Direction::Forward);
    if (!outcome.done()) {
        // A new change that was refused leaves the history as it was.
        if (outcome.end == ChangeEnd::Broken)
            forget();
        return outcome;
    }
    undone_.clear();
    if (join == Join::LastStep && !done_.empty()) {
        done_.back().change.append(std::move(change));
        return outcome;
    }
    done_.push_back({std::move(name), std::move(change)});
    while (done_.size() > limit_) done_.pop_front();
    return outcome;
}

ChangeOutcome History::undo() {
    return move(done_, undone_, Direction::Backward);
}

ChangeOutcome History::redo() {
    return move(undone_, done_, Direction::Forward);
}

ChangeOutcome History::move(std::deque<Step>& from, std::deque<Step>& to, Direction direction) {
    if (from.empty())
        return {};
    const ChangeOutcome outcome = apply(from.back().change, direction);
    if (outcome.done()) {
        to.push_back(std::move(from.back()));
        from.pop_back();
    } else {
        settle(outcome);
    }
    return outcome;
}

Result<RecPos> History::addArticle(const ArticleRecord& record) {
    ChangeSet change;
    change.add(record);
    const ChangeOutcome outcome =
        make(std::move(change), platform::LoadText(resources::kTextStepAddArticle));
    if (!outcome.done())
        return {0, outcome.status};
    return {outcome.positions.front(), {}};
}

Result<Edit> History::changeArticle(RecPos old, const ArticleRecord& record) {
    auto before = std::make_unique<ArticleRecord>();
    const Status read = catalogue_.read(old, *before);
    if (!read.ok())
        return {{old, EditEnd::Unchanged}, read};
    ChangeSet change;
    change.replace(*before, record);
    const ChangeOutcome outcome =
        make(std::move(change), platform::LoadText(resources::kTextStepEditArticle));
    if (outcome.done())
        return {{outcome.positions.front(), EditEnd::Replaced}, {}};
    // Refused, or undone (or, when the handler lost track of the file, put
    // back by its journal at the next open): the old article is where it was.
    return {{old, EditEnd::Unchanged}, outcome.status};
}

ChangeOutcome History::apply(ChangeSet& change, Direction direction) {
    if (observer_)
        observer_->aboutToChange();
    ChangeOutcome outcome = ApplyChanges(catalogue_, change, direction, steps_);
    if (observer_)
        observer_->changed(outcome);
    return outcome;
}

void History::forget() {
    done_.clear();
    undone_.clear();
}

void History::settle(const ChangeOutcome& outcome) {
    // A step that the catalogue no longer matches (its articles are not as it
    // left them, or its new articles would be duplicates), a catalogue that
    // takes no change, or one that may be half changed, ends the history. A
    // step refused by a failed read may be tried again.
    const Status& why = outcome.status;
    const bool stale =
        outcome.end == ChangeEnd::Refused &&
        (why.is(Fault::Stale) || why.is(Fault::Duplicate) || why.is(Fault::ReadOnly));
    if (stale || outcome.end == ChangeEnd::Broken)
        forget();
}

}  // namespace store
