// Adding the articles of an exchange file to a catalogue.
//
// The import is strict: the first bad line, or the first article that the
// store refuses (a duplicate, or a store failure, both reported by the
// store), ends it; the articles added before stay. Lines that end before
// their keyword fields (empty lines, the LF of each CR LF) are passed over.
// On request, articles the catalogue holds already are passed over and
// counted instead, so that an import that ended early can be finished by
// importing the file again.
//
// It is made of groups of about a second of articles (less when a group
// grows large, so that the import's memory stays bounded), each whole or
// not at all: a crash loses at most the group running, never leaves a
// damaged catalogue, and the report counts only what was committed. Into a
// catalogue that holds no articles, unless control.commitEvery asks for
// commits, the import is one group, committed at its end (a bulk group: a
// crash leaves the catalogue empty, as it was, and the file can simply be
// imported again), which writes each page about once. Before it
// begins, a copy of the catalogue is kept as NAME.DAT.bak (unless it holds
// no articles yet: an older copy is then left as it is).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exchange/ArticleFormat.h"
#include "exchange/ExchangeControl.h"
#include "exchange/ExchangeInput.h"
#include "exchange/ExchangeLine.h"
#include "exchange/TextEncoding.h"
#include "store/Catalogue.h"
#include "store/Status.h"

namespace exchange {

enum class ImportEnd {
    EndOfFile,   // the whole file was read
    BadLine,     // a line failed a field test (`badLine` says which)
    Refused,     // the store did not add the article of `line`
    Stopped,     // the stop flag ended the import
    ReadFailed,  // reading the file failed (`error` holds errno); the line being read was not added
    CannotOpen,  // the file could not be opened (`error` holds errno); nothing shown
    NoMemory,    // no memory for the record (out-of-memory box shown)
    WriteFailed,   // committing a group failed (`error` holds the handler's error number; error
                   // box shown; `status` says so too); that group's articles were undone
    FileShrank,    // the file ended before the size it had at the start: it was cut short
                   // while it was read; the line being read was not added
    BackupFailed,  // the catalogue could not be copied first (message shown); nothing imported
};

struct ImportOptions {
    // The character set of the file. Not given: UTF-8 when the file starts
    // with a UTF-8 byte-order mark, else code page 1252.
    std::optional<TextEncoding> encoding;
    // An article the catalogue holds already (the same name, location and
    // issue) is passed over and counted instead of ending the import.
    bool skipDuplicates = false;
};

// An article passed over because the catalogue holds it already.
struct SkippedArticle {
    std::uint64_t line = 0;  // 0 when the format has no lines (then `place` says where)
    std::string name;        // code page 1252
    EntryPlace place;
};

// The skipped articles a report keeps by name; the rest are only counted.
inline constexpr std::size_t kKeptSkipped = 1000;
// The notes on entries a report keeps; the rest are only counted.
inline constexpr std::size_t kKeptNotes = 100000;

struct ImportReport {
    ImportEnd end = ImportEnd::EndOfFile;
    std::uint64_t fileSize = 0;   // the total for a progress gauge
    std::uint64_t position = 0;   // bytes read
    std::uint64_t linesRead = 0;  // lines begun, a line break being CR LF, CR or LF
    // Formats of entries rather than lines (bibliographies): the entries
    // read, those passed over (not articles, or lacking a title or a
    // location) and the warnings on entries added all the same.
    bool countsEntries = false;
    std::uint64_t entriesRead = 0;
    std::uint64_t passedOver = 0;
    std::uint64_t warnings = 0;
    std::vector<EntryNote> notes;  // the first kKeptNotes reasons and warnings, in file order
    EntryPlace place;              // where `line` is, for formats of entries
    std::uint32_t added = 0;       // articles added and committed
    std::uint32_t undone = 0;      // articles added, then undone with a group whose commit failed
    // BadLine, Refused, ReadFailed, FileShrank, Stopped: the line (from 1)
    // that ended the import (Stopped: the last line read).
    std::uint64_t line = 0;
    LineOutcome badLine;            // BadLine: the field and fault
    std::string refusedName;        // Refused: the article's name (code page 1252)
    bool refusedDuplicate = false;  // Refused: the catalogue holds that article already
    std::uint64_t skipped = 0;      // articles passed over as duplicates (skipDuplicates)
    std::vector<SkippedArticle> skippedArticles;  // the first kKeptSkipped of them
    int error = 0;
    // The first failure of the store while the import ran, reported by the
    // store: the refused article's (Refused), or that of writing a group
    // (WriteFailed: its articles with their keywords and locations, or its
    // commit). Ok when the store had none.
    store::Status status;
    // True when the file was opened and read (also after a bad line, a refused
    // article or a stop).
    bool ran() const { return end != ImportEnd::CannotOpen && end != ImportEnd::NoMemory; }
};

// Reads `path` line by line and adds each complete line to the catalogue
// (a store::ArticleBatch: each article checked when it is read, and written
// with the others of its group before the group commits). After
// each line that does not end the import, control.progress gets the file
// position reached; the import ends after that line when control.stop is set.
// A UTF-8 byte-order mark at the start is passed over, whatever the
// encoding.
ImportReport ImportArticles(store::Catalogue& catalogue, const std::string& path,
                            ExchangeControl& control, const ImportOptions& options = {});
// The same over an input that is already open.
ImportReport ImportArticles(store::Catalogue& catalogue, ExchangeInput& in,
                            ExchangeControl& control, const ImportOptions& options = {});
// The same over any reader: each Article entry is added (or, with
// skipDuplicates, passed over when the catalogue holds it), PassedOver
// entries are counted and their notes kept, a Bad entry ends the import as
// a bad line does, and the end of the file or a read failure ends it. The
// encoding of `options` is the reader's business.
ImportReport ImportArticles(store::Catalogue& catalogue, ArticleReader& reader,
                            ExchangeControl& control, const ImportOptions& options = {});

// From the string table: "end of file", "bad line", "article refused" ...
std::string ImportEndText(ImportEnd end);

// Whether the file at `path` looks like an exchange file: its first line
// that is not empty holds the ten fields of an article at least, with the
// six numbers among them written in digits. (For a file that is opened as
// a catalogue but is one of these.)
bool LooksLikeExchangeFile(const std::string& path);

}  // namespace exchange
