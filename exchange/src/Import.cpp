#include "exchange/Import.h"

#include <cerrno>
#include <chrono>
#include <fstream>
#include <memory>
#include <new>
#include <vector>

#include "TabFormat.h"
#include "platform/MessageBox.h"
#include "resources/StringIds.h"
#include "store/ArticleBatch.h"
#include "store/ImportMark.h"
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
    // While it runs, the catalogue's next open after a crash knows of it.
    const store::ImportMark mark(catalogue.path(), path);
    return ImportArticles(catalogue, *in, control, options);
}

namespace {

// The queued articles are written into the group when they take about this
// much memory, and at the group's commit; a group commits before its second
// is up when what it holds for the commit passes kGroupBytes. So the
// import's memory stays bounded however large the catalogue.
constexpr std::size_t kBatchBytes = 4u << 20;
constexpr std::size_t kGroupBytes = 24u << 20;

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
    const bool empty = catalogue.recordCount(store::RecordKind::Article).value == 0;
    if (!empty) {
        if (const store::Status kept = catalogue.backUp(); !kept.ok()) {
            report.end = ImportEnd::BackupFailed;
            report.status = kept;
            return report;
        }
    }
    // Groups of about a second, each committed whole. The articles of a
    // group are queued, each checked as it is read (a duplicate is refused
    // before anything of it is written), and written together before the
    // group commits. Into an empty catalogue, unless commits were asked for
    // every so many articles, the whole import is one bulk group: a crash
    // leaves the catalogue empty, as it was, and nothing of the import is
    // journaled but the catalogue's first few pages.
    store::Transaction group(catalogue, "ImportArticles",
                             empty && control.commitEvery == 0
                                 ? store::Transaction::Nesting::Bulk
                                 : store::Transaction::Nesting::Group);
    const bool bulk = group.bulk();
    if (!group.running()) {
        report.end = ImportEnd::WriteFailed;
        report.error = group.begun().error;
        report.status = group.begun();
        return report;
    }
    store::ArticleBatch batch(catalogue);
    std::uint32_t inGroup = 0;
    auto groupStart = control.clock->now();
    auto commit = [&](bool again) {
        store::Status written = batch.flush();
        if (!written.ok()) {
            group.abort();  // the flush doomed it; the store has said why
        } else {
            written = group.commit(again);
        }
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
            if (options.skipDuplicates && batch.holds(*record)) {
                if (report.skippedArticles.size() < kKeptSkipped)
                    report.skippedArticles.push_back(
                        {line, std::string(store::TextOf(record->name)), entry.place});
                ++report.skipped;
            } else {
                const store::Result<bool> added = batch.add(*record);
                report.status.keepFirst(added.status);
                if (!added.value) {
                    report.end = ImportEnd::Refused;
                    report.line = line;
                    report.place = entry.place;
                    report.refusedName = store::TextOf(record->name);
                    // The store has said why; the report tells a duplicate from a failure.
                    report.refusedDuplicate = store::Catalogue::IsDuplicate(added.status);
                    break;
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
        if (!bulk && ((control.commitEvery != 0 && inGroup >= control.commitEvery) ||
                      control.clock->now() - groupStart >= control.commitInterval)) {
            if (!commit(true))
                break;
        } else if (batch.bytes() >= kBatchBytes) {
            if (const store::Status written = batch.flush(); !written.ok()) {
                group.abort();
                report.end = ImportEnd::WriteFailed;
                report.error = written.error;
                report.status.keepFirst(written);
                report.undone += inGroup;
                inGroup = 0;
                break;
            }
            if (!bulk && group.bytes() >= kGroupBytes && !commit(true))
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

bool LooksLikeExchangeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string head(static_cast<std::size_t>(kMaxExchangeLineLength) + 2, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    if (head.starts_with(kUtf8Bom))
        head.erase(0, kUtf8Bom.size());
    std::size_t start = head.find_first_not_of("\r\n");
    if (start == std::string::npos)
        return false;
    const std::size_t end = head.find_first_of("\r\n", start);
    if (end == std::string::npos && head.size() > kMaxExchangeLineLength)
        return false;  // no line end where an article's line would have one
    const std::string line = head.substr(start, end == std::string::npos ? end : end - start);
    if (line.find('\0') != std::string::npos)
        return false;
    std::vector<std::string> fields;
    for (std::size_t at = 0;;) {
        const std::size_t tab = line.find('\t', at);
        fields.push_back(line.substr(at, tab == std::string::npos ? tab : tab - at));
        if (tab == std::string::npos)
            break;
        at = tab + 1;
    }
    if (fields.size() < 10)
        return false;
    for (std::size_t i = 2; i <= 7; ++i)
        if (fields[i].empty() || fields[i].find_first_not_of("0123456789") != std::string::npos)
            return false;
    return true;
}

}  // namespace exchange
