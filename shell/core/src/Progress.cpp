/*
 * Sends progress reports to one current receiver, a silent one by default, so that callers need no
 * null check; a ProgressScope reports only when its total reaches the threshold.
 */
#include "shell/Progress.h"

#include <algorithm>

namespace shell {

namespace {

class Silent : public TaskProgress {
  public:
    void begin(const std::string&, std::uint64_t) override {}
    void step(std::uint64_t) override {}
    void end() override {}
};

Silent& Nothing() {
    static Silent silent;
    return silent;
}

TaskProgress*& Current() {
    static TaskProgress* current = &Nothing();
    return current;
}

}  // namespace

TaskProgress& Progress() {
    return *Current();
}

// The receiver is not owned and must outlive its use; the returned one can be set again
// afterwards.
TaskProgress* SetProgress(TaskProgress* progress) {
    TaskProgress* before = Current();
    Current() = progress ? progress : &Nothing();
    return before;
}

ProgressScope::ProgressScope(const std::string& what, std::uint64_t total, std::uint64_t threshold)
    : shown_(total >= threshold), total_(total) {
    if (shown_) {
        // A step of one percent: 50 for a total of 5000, and 1 below 200.
        next_ = std::max<std::uint64_t>(total_ / 100, 1);
        Progress().begin(what, total_);
    }
}

ProgressScope::~ProgressScope() {
    if (shown_)
        Progress().end();
}

void ProgressScope::report() {
    Progress().step(done_);
    next_ = done_ + std::max<std::uint64_t>(total_ / 100, 1);
}

}  // namespace shell
