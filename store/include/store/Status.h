// What a store operation tells its caller besides the message box it may have
// shown: whether something failed, where, with which error number, and
// whether the user has been told. Callers decide from it (give up, go on,
// set an exit status); they never show a second box for a reported failure.
#pragma once

#include <cstdint>
#include <string_view>

namespace store {

// The 32-bit position by which the handler addresses a record; 0 = none.
using RecPos = std::uint32_t;

// What kind of failure a status stands for: what callers decide on. The
// caption (`where`) and the number (`error`) say where and how, for the
// boxes and the messages; code never compares them to choose what to do.
enum class Fault {
    None,       // nothing failed
    Handler,    // the handler failed; `error` is its number
    Missing,    // a keyword or location record (-1) or an index entry (-2)
                // that should be there is not
    Duplicate,  // the catalogue holds an article of that name, location and
                // issue already
    ReadOnly,   // a change refused: the catalogue is open for reading only
    Stale,      // a change refused: its articles are no longer as it left
                // them (an undo or redo after other changes)
    NoMemory,   // memory, or a text of the string table, could not be had
    Damaged,    // a change refused: its steps met damage in the catalogue;
                // it was undone, and the user was told to repair it
    Full,       // a change refused: it would have carried the catalogue's file
                // past the largest size a catalogue can have; it was undone
    Declined,   // the user answered Cancel
    Other,      // none of these: a file that could not be deleted, a full
                // record-list pool, a bad parameter
};

struct Status {
    // The name of the operation in which the failure happened, as in its
    // error box caption ("ReadArticleRecord", "AddKeywordRecord") or, for the
    // boxes about whole files, the file-set operation ("OpenDatabaseFiles").
    // Always a static text. Empty: nothing failed.
    std::string_view where;
    Fault fault = Fault::None;
    // The handler's error number (tabrixdb/errors.h), or the store's own
    // numbers as its boxes show them: -1 for a keyword or location record
    // that should be there and is not, -2 for an index entry that should be
    // there and is not. 0 when the failure has no number (no memory, a full
    // record-list pool, a refusal by the user, a text that could not be
    // loaded, a file that could not be deleted).
    int error = 0;
    // True when a message box has told the user (the operation's own box, or
    // the out-of-memory box).
    bool reported = false;

    bool ok() const { return where.empty(); }
    bool is(Fault kind) const { return fault == kind; }

    static Status Failure(std::string_view where, Fault fault, int error, bool reported) {
        return Status{where, fault, error, reported};
    }
    // A failure of the handler with its error number, or, for 0, one of no
    // particular kind.
    static Status Failure(std::string_view where, int error, bool reported) {
        return Status{where, error != 0 ? Fault::Handler : Fault::Other, error, reported};
    }
    // Keeps the first failure: `later` counts only while this is ok.
    void keepFirst(const Status& later) {
        if (ok())
            *this = later;
    }
};

// A value and the status of the operation that gave it.
template <typename T>
struct Result {
    T value{};
    Status status;
};

// A record position found by a search or walk: 0 when there is none, which
// is an end (status ok) or a failure (status says which).
struct Found {
    RecPos position = 0;
    Status status;

    explicit operator bool() const { return position != 0; }
};

}  // namespace store
