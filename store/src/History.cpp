#include "store/History.h"

#include <utility>

namespace store {

ChangeOutcome History::make(ChangeSet change, std::string name, Join join) {
    if (change.empty())
        return {};
    const ChangeOutcome outcome = ApplyChanges(catalogue_, change, Direction::Forward, steps_);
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
    if (done_.empty())
        return {};
    const ChangeOutcome outcome =
        ApplyChanges(catalogue_, done_.back().change, Direction::Backward, steps_);
    if (outcome.done()) {
        undone_.push_back(std::move(done_.back()));
        done_.pop_back();
    } else {
        settle(outcome);
    }
    return outcome;
}

ChangeOutcome History::redo() {
    if (undone_.empty())
        return {};
    const ChangeOutcome outcome =
        ApplyChanges(catalogue_, undone_.back().change, Direction::Forward, steps_);
    if (outcome.done()) {
        done_.push_back(std::move(undone_.back()));
        undone_.pop_back();
    } else {
        settle(outcome);
    }
    return outcome;
}

void History::forget() {
    done_.clear();
    undone_.clear();
}

void History::settle(const ChangeOutcome& outcome) {
    // A step that the catalogue no longer matches (its articles are not as it
    // left them, or its new articles would be duplicates), or a catalogue that
    // may be half changed, ends the history. A step refused by a failed read
    // may be tried again.
    const bool stale = outcome.end == ChangeEnd::Refused && outcome.status.where == "ApplyChanges";
    if (stale || outcome.end == ChangeEnd::Broken)
        forget();
}

}  // namespace store
