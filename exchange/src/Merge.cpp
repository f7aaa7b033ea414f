/*
 * Feeds the articles of one catalogue into another through the same import loop that reads files.
 * CatalogueReader walks the other catalogue with a cursor and hands over one record per call, and
 * MergeArticles passes it to ImportArticles with duplicates skipped. A failed read ends the stream
 * like a normal end, so the loop tells the two apart by asking the reader whether it failed.
 */
#include "exchange/Merge.h"

#include <sys/stat.h>

#include <cerrno>

namespace exchange {

CatalogueReader::CatalogueReader(store::Catalogue& other) : cursor_(other.articles()) {
    const store::Result<std::uint32_t> count = cursor_.size();
    count_ = count.value;
    status_.keepFirst(count.status);
}

ReadEntry CatalogueReader::next(store::ArticleRecord& record) {
    ReadEntry entry;
    entry.kind = EntryKind::End;
    // Once ended or failed, the reader stays so and leaves the cursor alone.
    if (ended_ || failed_)
        return entry;
    // The cursor continues from both the position and the content of the last article, which is
    // why the two are updated together, and only after a successful read.
    const store::Found at = started_ ? cursor_.next(current_, last_) : cursor_.first();
    started_ = true;
    if (!at.status.ok()) {
        status_.keepFirst(at.status);
        failed_ = true;
        return entry;
    }
    // Position 0 means there are no more articles.
    if (at.position == 0) {
        ended_ = true;
        // An index that holds fewer articles than the catalogue counts is
        // damage: what was read is not the whole catalogue.
        if (read_ < count_) {
            foundFewer_ = true;
            failed_ = true;
        }
        return entry;
    }
    if (const store::Status readStatus = cursor_.read(at.position, record); !readStatus.ok()) {
        status_.keepFirst(readStatus);
        failed_ = true;
        return entry;
    }
    current_ = at.position;
    last_ = record;
    ++read_;
    entry.kind = EntryKind::Article;
    entry.place.entry = read_;
    return entry;
}

int CatalogueReader::error() const {
    return failed_ ? EIO : 0;
}

// Compares device and inode, so two spellings of a path, or links to one file, count as the same.
// If either path cannot be examined the answer is false.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

ImportReport MergeArticles(store::Catalogue& catalogue, store::Catalogue& other,
                           ExchangeControl& control) {
    // Refused before ImportArticles runs, so before its backup or any write.
    if (&catalogue == &other || SameFile(catalogue.path(), other.path())) {
        ImportReport refused;
        refused.end = ImportEnd::CannotOpen;
        refused.error = EINVAL;
        return refused;
    }
    CatalogueReader reader(other);
    ImportOptions options;
    options.skipDuplicates = true;
    ImportReport report = ImportArticles(catalogue, reader, control, options);
    // The import's own status, if it holds a failure, stays ahead of the reader's.
    report.status.keepFirst(reader.status());
    return report;
}

}  // namespace exchange
