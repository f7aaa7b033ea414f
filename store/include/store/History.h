// The undo history of one open catalogue: the last changes made through it,
// each one step that Undo takes back and Redo makes again, exactly (articles,
// counts and the spellings of keyword and location records).
//
// Every change of the catalogue while it is open should go through make():
// the maintenance commands, the editor's add and edit, the article window's
// delete. A change made past the history (an import) must call forget(), so
// that no step is undone over articles it does not know.
//
// Steps:
//  1. make() applies the change; when done it becomes the newest step, the
//     steps that were undone are dropped, and the oldest step beyond the
//     limit goes.
//  2. undo() takes the newest step back and keeps it for redo(); redo()
//     makes the last undone step again.
//  3. A step that cannot be undone or made again because the catalogue no
//     longer holds its articles as it left them (Refused), or after which the
//     catalogue may stand between two states (Broken), empties the history.
//     A step that failed and was rolled back stays where it was.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

#include "store/Catalogue.h"
#include "store/Changes.h"

namespace store {

class Catalogue;

// Told of every change that a history makes, undoes or makes again: before
// the catalogue is touched, and afterwards with how it ended (for a change
// that was done, the positions it took away and those it put in). The
// windows of a catalogue note what they show by key before, and follow the
// articles to their new positions after.
class HistoryObserver {
  public:
    virtual ~HistoryObserver() = default;
    virtual void aboutToChange() = 0;
    virtual void changed(const ChangeOutcome& outcome) = 0;
};

class History {
  public:
    static constexpr std::size_t kDefaultLimit = 20;

    explicit History(Catalogue& catalogue, std::size_t limit = kDefaultLimit)
        : catalogue_(catalogue), limit_(limit) {}
    History(const History&) = delete;
    History& operator=(const History&) = delete;

    // Whether make() joins the change to the newest step (the second and
    // later article of one Delete command) or makes a new step.
    enum class Join { NewStep, LastStep };

    // Makes the change (step 1). `name` says what it was ("Rename Keyword").
    // An empty change does nothing and is done.
    ChangeOutcome make(ChangeSet change, std::string name, Join join = Join::NewStep);
    ChangeOutcome undo();
    ChangeOutcome redo();
    void forget();

    // The article editor's add and change as steps ("Add Article", "Edit
    // Article"), with what Catalogue::addArticle and editArticle give. An
    // add: the position of the article stored, 0 when it was refused (a
    // duplicate: "Could not add duplicate article '%s'") or failed and was
    // undone. A change: Replaced (the changed article's new position), or,
    // when it was refused or failed and was undone (which the user has been
    // told), Unchanged with the position of the old article as it stands
    // now. The positions are those the change made (no search after it).
    // The status says what failed.
    Result<RecPos> addArticle(const ArticleRecord& record);
    Result<Edit> changeArticle(RecPos old, const ArticleRecord& record);

    bool canUndo() const { return !done_.empty(); }
    bool canRedo() const { return !undone_.empty(); }
    std::size_t undoSteps() const { return done_.size(); }
    std::size_t redoSteps() const { return undone_.size(); }
    // The name of the step undo() or redo() would take ("" when none).
    std::string undoName() const { return done_.empty() ? std::string() : done_.back().name; }
    std::string redoName() const { return undone_.empty() ? std::string() : undone_.back().name; }

    // The observer told of each change (nullptr: none; not owned).
    void setObserver(HistoryObserver* observer) { observer_ = observer; }

    // Tests: the article steps to use (nullptr: the catalogue's own).
    void setSteps(ChangeSteps* steps) { steps_ = steps; }

  private:
    struct Step {
        std::string name;
        ChangeSet change;
    };
    // Undoes (Backward) or makes again (Forward) the newest step of `from`,
    // which then goes to `to`.
    ChangeOutcome move(std::deque<Step>& from, std::deque<Step>& to, Direction direction);
    // After a failure: empties the history where the step cannot stay.
    void settle(const ChangeOutcome& outcome);
    // Applies the change with the observer told before and after.
    ChangeOutcome apply(ChangeSet& change, Direction direction);

    Catalogue& catalogue_;
    std::size_t limit_;
    std::deque<Step> done_;    // oldest first
    std::deque<Step> undone_;  // the last one undone at the back
    ChangeSteps* steps_ = nullptr;
    HistoryObserver* observer_ = nullptr;
};

}  // namespace store
