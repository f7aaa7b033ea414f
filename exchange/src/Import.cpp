#include "exchange/Import.h"

#include <cerrno>
#include <memory>
#include <new>

#include "platform/MessageBox.h"
#include "resources/StringIds.h"
#include "store/Records.h"

namespace exchange {

ImportReport ImportArticles(store::Catalogue& catalogue, const std::string& path,
                            ExchangeControl& control) {
    control.stop = false;
    std::unique_ptr<ExchangeInput> in = ExchangeInput::Open(path);
    if (!in) {
        ImportReport report;
        report.end = ImportEnd::CannotOpen;
        report.error = errno;
        return report;
    }
    return ImportArticles(catalogue, *in, control);
}

ImportReport ImportArticles(store::Catalogue& catalogue, ExchangeInput& in,
                            ExchangeControl& control) {
    ImportReport report;
    control.stop = false;
    report.fileSize = in.size();
    std::unique_ptr<store::ArticleRecord> record;
    try {
        record = std::make_unique<store::ArticleRecord>();
    } catch (const std::bad_alloc&) {
        platform::OutOfMemoryBox();
        report.end = ImportEnd::NoMemory;
        return report;
    }

    // The handler keeps the index nodes and headers that the adds change in
    // memory and writes them about once a second, instead of at the end of
    // every call; what the loop has added is all written when it ends.
    store::WriteGroup writes(catalogue, "ImportArticles");
    for (;;) {
        const std::uint64_t line = in.currentLine();
        LineOutcome outcome = ReadExchangeLine(in, *record);
        if (in.failed()) {
            // The input ended early: what was read of this line is not the line.
            report.end = ImportEnd::ReadFailed;
            report.error = in.error();
            break;
        }
        if (outcome.bad()) {
            report.end = ImportEnd::BadLine;
            report.line = line;
            report.badLine = outcome;
            break;
        }
        if (outcome.end == LineEnd::Complete) {
            const store::Result<store::RecPos> added = catalogue.addArticle(*record);
            report.status.keepFirst(added.status);
            if (added.value == 0) {
                report.end = ImportEnd::Refused;
                report.line = line;
                break;
            }
            ++report.added;
        } else if (outcome.end == LineEnd::FileEnded) {
            report.end = ImportEnd::EndOfFile;
            break;
        }
        if (control.progress) {
            control.progress(in.position());
        }
        if (control.stop) {
            report.end = ImportEnd::Stopped;
            break;
        }
    }
    if (const store::Status written = writes.end(); !written.ok()) {
        report.end = ImportEnd::WriteFailed;
        report.error = written.error;
        report.status.keepFirst(written);
    }
    report.position = in.position();
    report.linesRead = in.lines();
    return report;
}

std::string ImportEndText(ImportEnd end) {
    return platform::LoadText(resources::kImportEndBase + static_cast<int>(end));
}

}  // namespace exchange
