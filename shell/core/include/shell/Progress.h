// The progress of a long task (Select All or Copy over thousands of
// entries, an import, an export, a print job), shown in the frame's status
// bar while it runs. The logic reports through Progress(); the frame puts its
// status bar there, tests a recording one. Without one, nothing is shown.
#pragma once

#include <cstdint>
#include <string>

namespace shell {

class TaskProgress {
  public:
    virtual ~TaskProgress() = default;
    // A task called `what` begins, with `total` steps (0: unknown).
    virtual void begin(const std::string& what, std::uint64_t total) = 0;
    virtual void step(std::uint64_t done) = 0;
    virtual void end() = 0;
};

// The progress in use (one that shows nothing when none was set).
TaskProgress& Progress();
// Sets it; nullptr puts the silent one back. Returns the one before.
TaskProgress* SetProgress(TaskProgress* progress);

// Reports one task from construction to destruction: tasks of fewer than
// `threshold` steps show nothing, and the others report about a hundred
// steps in all, so that counting costs nothing.
class ProgressScope {
  public:
    ProgressScope(const std::string& what, std::uint64_t total, std::uint64_t threshold = 2000);
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
    // One more step done.
    void advance() {
        if (shown_ && ++done_ >= next_)
            report();
    }

  private:
    void report();
    bool shown_;
    std::uint64_t total_;
    std::uint64_t done_ = 0;
    std::uint64_t next_ = 0;
};

}  // namespace shell
