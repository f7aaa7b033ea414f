#include "exchange/Export.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>

#include "exchange/ExchangeLine.h"
#include "platform/MessageBox.h"
#include "store/Read.h"
#include "store/Records.h"
#include "tabrixdb/tabrixdb.h"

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
        const char* p = buffer_.data();
        std::size_t left = buffer_.size();
        while (left > 0) {
            ssize_t n = write(fd_, p, left);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                error_ = n < 0 ? errno : EIO;
                buffer_.clear();
                return false;
            }
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        buffer_.clear();
        return true;
    }

    bool close() {
        if (fd_ < 0) {
            return true;
        }
        int rc = ::close(fd_);
        fd_ = -1;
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

// The articles of the set, one after the other.
class ArticleWalk {
  public:
    ArticleWalk(const ExportSource& source) : source_(source) {
        if (source.nBaseFile < 0) {
            return;
        }
        if (source.onlySelected || source.results != 0) {
            link_ = source.onlySelected ? source.selection : source.results;
            total_ = static_cast<std::uint32_t>(recordlists::ListNum(link_));
            position_ = link_ != 0 ? recordlists::ListData(link_) : 0;
        } else {
            byName_ = true;
            total_ = static_cast<std::uint32_t>(
                store::GetNumRecords(source.nBaseFile + store::kArticleData));
            std::uint8_t key[store::kArticleNameKeyLength];
            position_ = store::GetFirstRecord(source.nBaseFile + store::kArticleNameIndex, key);
            failed_ = position_ == 0 && tabrixdb::uerr_cod() != 0;
        }
    }

    std::uint32_t total() const { return total_; }
    store::RecPos current() const { return position_; }
    bool failed() const { return failed_; }

    // Moves on from the article just read.
    void next(const store::ArticleRecord& current) {
        if (byName_) {
            position_ = store::FindNextArticleRecord(source_.nBaseFile + store::kArticleNameIndex,
                                                     store::kIndexArticleName, current);
            failed_ = position_ == 0 && tabrixdb::uerr_cod() != 0;
        } else {
            link_ = recordlists::ListNext(link_);
            position_ = link_ != 0 ? recordlists::ListData(link_) : 0;
        }
    }

  private:
    const ExportSource& source_;
    bool byName_ = false;
    bool failed_ = false;
    recordlists::ListLink link_ = 0;
    store::RecPos position_ = 0;
    std::uint32_t total_ = 0;
};

}  // namespace

ExportReport ExportArticles(const ExportSource& source, const std::string& path,
                            ExchangeControl& control) {
    ExportReport report;
    control.stop = false;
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

    ArticleWalk walk(source);
    report.total = walk.total();
    std::uint32_t buffered = 0;  // lines in the buffer, not yet in the file
    while (walk.current() != 0) {
        if (!store::ReadArticleRecord(source.nBaseFile + store::kArticleData, walk.current(),
                                      record.get())) {
            report.end = ExportEnd::ReadFailed;
            break;
        }
        AppendExchangeLine(*record, out.buffer());
        ++buffered;
        if (out.buffer().size() >= kFlushSize) {
            if (!out.flush(true)) {
                report.end = ExportEnd::WriteFailed;
                buffered = 0;
                break;
            }
            report.written += buffered;
            buffered = 0;
        }
        walk.next(*record);
        if (control.progress) {
            control.progress(report.written + buffered);
        }
        if (control.stop && walk.current() != 0) {
            report.end = ExportEnd::Stopped;
            break;
        }
    }
    if (walk.failed() && report.end == ExportEnd::Completed) {
        report.end = ExportEnd::ReadFailed;
    }
    if (report.end != ExportEnd::WriteFailed) {
        if (out.flush(true)) {
            report.written += buffered;
        } else {
            report.end = ExportEnd::WriteFailed;
        }
    }
    if (!out.close() && report.end != ExportEnd::WriteFailed) {
        report.end = ExportEnd::WriteFailed;
    }
    if (report.end == ExportEnd::WriteFailed) {
        report.error = out.error();
    }
    return report;
}

const char* ExportEndText(ExportEnd end) {
    switch (end) {
        case ExportEnd::Completed:
            return "completed";
        case ExportEnd::Stopped:
            return "stopped";
        case ExportEnd::ReadFailed:
            return "an article could not be read";
        case ExportEnd::WriteFailed:
            return "writing the file failed";
        case ExportEnd::CannotCreate:
            return "the file could not be created";
        case ExportEnd::NoMemory:
            return "not enough memory";
    }
    return "";
}

}  // namespace exchange
