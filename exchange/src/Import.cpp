#include "exchange/Import.h"

#include <cerrno>
#include <chrono>
#include <memory>
#include <new>
#include <vector>

#include "TabFormat.h"
#include "platform/MessageBox.h"
#include "resources/StringIds.h"
#include "store/Records.h"

namespace exchange {

ImportReport ImportArticles(store::Catalogue& catalogue, const std::string& path,
                            ExchangeControl& control, const ImportOptions& options) {
    control.stop = false;
    std::unique_ptr<ExchangeInput> in = ExchangeInput::Open(path);
    if (!in) {
        ImportReport report;
        report.end = ImportEnd::CannotOpen;
        report.error = errno;
        return report;
    }
    return ImportArticles(catalogue, *in, control, options);
}

namespace {

// A refused article doomed its group: the group is undone and the articles
// added in it before are added again in a new one (they were added once, so
// they are added again), which stays open for the commit that follows.
// *inGroup becomes the number added again.
void RedoGroup(store::Catalogue& catalogue, store::Transaction& group,
               const std::vector<std::vector<std::uint8_t>>& articles, std::uint32_t* inGroup) {
    group.abort();
    *inGroup = 0;
    if (!group.begin().ok())
        return;
    store::ArticleRecord again;
    for (const std::vector<std::uint8_t>& stored : articles) {
        store::DecodeArticleRecord(stored.data(), stored.size(), &again);
        if (catalogue.addArticle(again).value == 0) {
            group.abort();
            *inGroup = 0;
            return;
        }
        ++*inGroup;
    }
}

}  // namespace

ImportReport ImportArticles(store::Catalogue& catalogue, ExchangeInput& in,
                            ExchangeControl& control, const ImportOptions& options) {
    // A byte-order mark says the file is UTF-8; it is no part of the first
    // name in either character set.
    const bool marked = in.skipPrefix(kUtf8Bom);
    const TextEncoding encoding =
        options.encoding.value_or(marked ? TextEncoding::Utf8 : TextEncoding::Cp1252);
    TabReader reader(in, encoding);
    return ImportArticles(catalogue, reader, control, options);
}

ImportReport ImportArticles(store::Catalogue& catalogue, ArticleReader& reader,
                            ExchangeControl& control, const ImportOptions& options) {
    ImportReport report;
    control.stop = false;
    report.fileSize = reader.size();
    report.countsEntries = !reader.countsLines();
    control.total = report.fileSize;
    std::unique_ptr<store::ArticleRecord> record;
    try {
        record = std::make_unique<store::ArticleRecord>();
    } catch (const std::bad_alloc&) {
        platform::OutOfMemoryBox();
        report.end = ImportEnd::NoMemory;
        return report;
    }

    // A copy first, of a catalogue that holds anything to keep.
    if (catalogue.recordCount(store::RecordKind::Article).value != 0) {
        if (const store::Status kept = catalogue.backUp(); !kept.ok()) {
            report.end = ImportEnd::BackupFailed;
            report.status = kept;
            return report;
        }
    }
    // Groups of about a second, each committed whole. An article that is
    // refused dooms its group; the group is undone and the articles added
    // in it before are added again, so that they are kept.
    store::Transaction group(catalogue, "ImportArticles");
    std::vector<std::vector<std::uint8_t>> groupArticles;  // stored forms, for a redo
    if (!group.running()) {
        report.end = ImportEnd::WriteFailed;
        report.error = group.begun().error;
        report.status = group.begun();
        return report;
    }
    std::uint32_t inGroup = 0;
    auto groupStart = control.clock->now();
    auto commit = [&](bool again) {
        const store::Status written = group.commit(again);
        if (!written.ok()) {
            report.end = ImportEnd::WriteFailed;
            report.error = written.error;
            report.status.keepFirst(written);
            report.undone += inGroup;
        } else {
            report.added += inGroup;
            if (control.committed)
                control.committed(report.added);
        }
        inGroup = 0;
        groupArticles.clear();
        groupStart = control.clock->now();
        return written.ok();
    };
    auto keepNotes = [&](std::vector<EntryNote>& notes) {
        for (EntryNote& note : notes) {
            if (!note.passedOver())
                ++report.warnings;
            if (report.notes.size() < kKeptNotes)
                report.notes.push_back(std::move(note));
        }
    };
    for (;;) {
        ReadEntry entry = reader.next(*record);
        const std::uint64_t line = entry.place.line;
        if (reader.failed() || reader.shrank()) {
            // The input ended early: what was read of this entry is not the entry.
            report.end = reader.failed() ? ImportEnd::ReadFailed : ImportEnd::FileShrank;
            report.error = reader.error();
            report.line = line;
            report.place = entry.place;
            break;
        }
        if (entry.kind == EntryKind::Bad) {
            report.end = ImportEnd::BadLine;
            report.line = line;
            report.place = entry.place;
            report.badLine = entry.fault;
            break;
        }
        if (entry.kind == EntryKind::End) {
            report.end = ImportEnd::EndOfFile;
            break;
        }
        if (entry.kind == EntryKind::PassedOver) {
            ++report.passedOver;
            keepNotes(entry.notes);
        } else if (entry.kind == EntryKind::Article) {
            keepNotes(entry.notes);
            if (options.skipDuplicates && catalogue.find(*record).position != 0) {
                if (report.skippedArticles.size() < kKeptSkipped)
                    report.skippedArticles.push_back(
                        {line, std::string(store::TextOf(record->name)), entry.place});
                ++report.skipped;
            } else {
                const store::Result<store::RecPos> added = catalogue.addArticle(*record);
                report.status.keepFirst(added.status);
                if (added.value == 0) {
                    report.end = ImportEnd::Refused;
                    report.line = line;
                    report.place = entry.place;
                    report.refusedName = store::TextOf(record->name);
                    // The store has said why; the report tells a duplicate from a failure.
                    report.refusedDuplicate = store::Catalogue::IsDuplicate(added.status);
                    RedoGroup(catalogue, group, groupArticles, &inGroup);
                    break;
                }
                try {
                    groupArticles.push_back(store::EncodeArticleRecord(*record));
                } catch (const std::bad_alloc&) {
                    // Without its copy the group could not be done again: it
                    // is committed now instead.
                    ++inGroup;
                    if (!commit(true))
                        break;
                    continue;
                }
                ++inGroup;
            }
        }
        if (control.progress) {
            control.progress(reader.position());
        }
        if (control.stop) {
            report.end = ImportEnd::Stopped;
            report.line = line;
            report.place = entry.place;
            break;
        }
        if ((control.commitEvery != 0 && inGroup >= control.commitEvery) ||
            control.clock->now() - groupStart >= control.commitInterval) {
            if (!commit(true))
                break;
        }
    }
    if (group.running())
        commit(false);
    report.position = reader.position();
    if (report.countsEntries)
        report.entriesRead = reader.read();
    else
        report.linesRead = reader.read();
    return report;
}

std::string ImportEndText(ImportEnd end) {
    switch (end) {
        case ImportEnd::EndOfFile:
            return platform::LoadText(resources::kImportEndEndOfFile);
        case ImportEnd::BadLine:
            return platform::LoadText(resources::kImportEndBadLine);
        case ImportEnd::Refused:
            return platform::LoadText(resources::kImportEndRefused);
        case ImportEnd::Stopped:
            return platform::LoadText(resources::kImportEndStopped);
        case ImportEnd::ReadFailed:
            return platform::LoadText(resources::kImportEndReadFailed);
        case ImportEnd::CannotOpen:
            return platform::LoadText(resources::kImportEndCannotOpen);
        case ImportEnd::NoMemory:
            return platform::LoadText(resources::kImportEndNoMemory);
        case ImportEnd::WriteFailed:
            return platform::LoadText(resources::kImportEndWriteFailed);
        case ImportEnd::FileShrank:
            return platform::LoadText(resources::kImportEndShrank);
        case ImportEnd::BackupFailed:
            return platform::LoadText(resources::kImportEndBackupFailed);
    }
    return {};
}

}  // namespace exchange
