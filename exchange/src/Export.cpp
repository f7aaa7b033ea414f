/*
 * Writes a sequence of articles to a newly created or emptied file, in whatever format the given
 * writer produces. A cursor walks the sequence, each record read is turned into text in the output
 * buffer, and the buffer goes to the file in large chunks. The report counts an article as written
 * only once its chunk has reached the file, so lines still in the buffer are counted apart and
 * handed back for the final flush. The control object carries the total and the progress out, and
 * the wish to stop in.
 */
#include "exchange/Export.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>

#include "TabFormat.h"
#include "WriteAll.h"
#include "exchange/ExchangeLine.h"
#include "platform/MessageBox.h"
#include "resources/StringIds.h"
#include "store/ArticleCursor.h"
#include "store/Records.h"

namespace exchange {

namespace {

// Lines are gathered and written in chunks of about this size.
constexpr std::size_t kFlushSize = 64 * 1024;

class OutputFile {
  public:
    explicit OutputFile(const std::string& path)
        : fd_(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) {
        if (fd_ < 0) {
            error_ = errno;
        }
        // The buffer is tested after each article, so it can pass kFlushSize by one article; the
        // extra room avoids a reallocation for lines up to kMaxExchangeLineLength.
        buffer_.reserve(kFlushSize + kMaxExchangeLineLength);
    }
    ~OutputFile() { close(); }

    bool isOpen() const { return fd_ >= 0; }
    int error() const { return error_; }
    std::string& buffer() { return buffer_; }

    // Writes the buffer when it is full enough (or always, with `all`).
    bool flush(bool all) {
        if (!all && buffer_.size() < kFlushSize) {
            return true;
        }
        const int error = WriteAll(fd_, buffer_);
        // The buffer is emptied after a failed write too, so its text is not offered to the file
        // again.
        buffer_.clear();
        if (error != 0) {
            error_ = error;
            return false;
        }
        return true;
    }

    bool close() {
        if (fd_ < 0) {
            return true;
        }
        int rc = ::close(fd_);
        // Forgetting the descriptor at once keeps the destructor from closing it a second time; a
        // repeated close() returns true.
        fd_ = -1;
        // An earlier write error is kept, as it came first; the error of close is noted only when
        // there is none.
        if (rc != 0 && error_ == 0) {
            error_ = errno;
            return false;
        }
        return rc == 0;
    }

  private:
    int fd_;
    int error_ = 0;
    std::string buffer_;
};

// The sequence to export: the selection when only the selection counts,
// else the search result when there is one, else the whole name order.
const recordlists::RecordList* ExportedList(const ExportSource& source) {
    // Null stands for the whole name order, so "only the selection" without a selection must give
    // an empty list, or everything would be exported.
    static const recordlists::RecordList kNothing;
    if (source.onlySelected)
        return source.selection != nullptr ? source.selection : &kNothing;
    if (source.results != nullptr && !source.results->empty())
        return source.results;
    return nullptr;
}

// Writes the articles of the sequence; gives the number of lines still in
// the buffer (not yet counted as written).
std::uint32_t WriteArticles(const ExportSource& source, ArticleWriter& writer,
                            store::ArticleRecord& record, OutputFile& out, ExchangeControl& control,
                            ExportReport& report) {
    const store::ArticleCursor cursor(source.catalogue->articles(), ExportedList(source));
    const store::Result<std::uint32_t> total = cursor.size();
    report.total = total.value;
    control.total = total.value;
    report.status.keepFirst(total.status);
    bool stepFailed = false;  // the first article or a next one could not be found
    // Each move of the cursor passes through here, so its status reaches the report before the
    // position is used; position 0 ends the loop.
    auto step = [&](const store::Found& found) {
        stepFailed = stepFailed || !found.status.ok();
        report.status.keepFirst(found.status);
        return found.position;
    };
    std::uint32_t buffered = 0;  // lines in the buffer, not yet in the file
    for (store::RecPos at = step(cursor.first()); at != 0;) {
        if (const store::Status read = cursor.read(at, record); !read.ok()) {
            report.status.keepFirst(read);
            report.end = ExportEnd::ReadFailed;
            break;
        }
        writer.write(record, out.buffer());
        ++buffered;
        if (out.buffer().size() >= kFlushSize) {
            if (!out.flush(true)) {
                report.end = ExportEnd::WriteFailed;
                return 0;
            }
            // Counted only after the flush succeeded. If 500 lines are in the file and 20 more in
            // the buffer, progress shows 520, but a write failing then leaves written at 500.
            report.written += buffered;
            buffered = 0;
        }
        at = step(cursor.next(at, record));
        if (control.progress) {
            control.progress(report.written + buffered);
        }
        // A stop asked for at the last article changes nothing: with no next position the export
        // is complete.
        if (control.stop && at != 0) {
            report.end = ExportEnd::Stopped;
            break;
        }
    }
    // A failed step can end the loop just as the end of the sequence does; the flag tells them
    // apart, without replacing a Stopped or an earlier failure.
    if (stepFailed && report.end == ExportEnd::Completed) {
        report.end = ExportEnd::ReadFailed;
    }
    return buffered;
}

}  // namespace

ExportReport ExportArticles(const ExportSource& source, const std::string& path,
                            ExchangeControl& control, TextEncoding encoding) {
    TabWriter writer(encoding);
    return ExportArticles(source, path, control, writer);
}

ExportReport ExportArticles(const ExportSource& source, const std::string& path,
                            ExchangeControl& control, ArticleWriter& writer) {
    ExportReport report;
    // A stop left over from an earlier run would end this one after its first article.
    control.stop = false;
    control.total = 0;
    OutputFile out(path);
    if (!out.isOpen()) {
        report.end = ExportEnd::CannotCreate;
        report.error = out.error();
        return report;
    }
    std::unique_ptr<store::ArticleRecord> record;
    try {
        record = std::make_unique<store::ArticleRecord>();
    } catch (const std::bad_alloc&) {
        platform::OutOfMemoryBox();
        report.end = ExportEnd::NoMemory;
        return report;
    }

    // begin and finish run even without a catalogue, so the writer can still put out whatever
    // opens and closes its format.
    writer.begin(out.buffer());
    const std::uint32_t buffered =
        source.catalogue != nullptr ? WriteArticles(source, writer, *record, out, control, report)
                                    : 0;
    // A stopped walk or a failed read still gets its finish text and its last buffered lines;
    // after a failed write nothing more is added.
    if (report.end != ExportEnd::WriteFailed) {
        writer.finish(out.buffer());
        if (out.flush(true)) {
            report.written += buffered;
        } else {
            report.end = ExportEnd::WriteFailed;
        }
    }
    // close can report a write error that the system held back, so its failure replaces any other
    // end, even Completed or Stopped.
    if (!out.close() && report.end != ExportEnd::WriteFailed) {
        report.end = ExportEnd::WriteFailed;
    }
    // The walk came to its end without writing every article it set out to:
    // the index holds fewer than the catalogue counts, which is damage.
    if (report.end == ExportEnd::Completed && report.written < report.total) {
        report.end = ExportEnd::Incomplete;
    }
    if (report.end == ExportEnd::WriteFailed) {
        report.error = out.error();
    }
    return report;
}

// A value outside the enumeration gives an empty text.
std::string ExportEndText(ExportEnd end) {
    switch (end) {
        case ExportEnd::Completed:
            return platform::LoadText(resources::kExportEndCompleted);
        case ExportEnd::Stopped:
            return platform::LoadText(resources::kExportEndStopped);
        case ExportEnd::ReadFailed:
            return platform::LoadText(resources::kExportEndReadFailed);
        case ExportEnd::WriteFailed:
            return platform::LoadText(resources::kExportEndWriteFailed);
        case ExportEnd::CannotCreate:
            return platform::LoadText(resources::kExportEndCannotCreate);
        case ExportEnd::NoMemory:
            return platform::LoadText(resources::kExportEndNoMemory);
        case ExportEnd::Incomplete:
            return platform::LoadText(resources::kExportEndIncomplete);
    }
    return {};
}

}  // namespace exchange
