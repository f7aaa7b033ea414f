/*
 * Turns the outcome of one ReadExchangeLine call into a ReadEntry, so that a caller can step
 * through a tab-separated file.
 */
#include "TabFormat.h"

namespace exchange {

ReadEntry TabReader::next(store::ArticleRecord& record) {
    ReadEntry entry;
    entry.place.line = in_.currentLine();
    entry.place.entry = entry.place.line;
    const LineOutcome outcome = ReadExchangeLine(in_, record, encoding_);
    // Tested first: a line with a fault is Bad, however it ended.
    if (outcome.bad()) {
        entry.kind = EntryKind::Bad;
        entry.fault = outcome;
    } else if (outcome.end == LineEnd::Complete) {
        entry.kind = EntryKind::Article;
    } else if (outcome.end == LineEnd::FileEnded) {
        entry.kind = EntryKind::End;
    } else {
        entry.kind = EntryKind::Blank;
    }
    return entry;
}

}  // namespace exchange
